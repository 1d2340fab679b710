#pragma once
#include "dataset/rowstore.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class Field;

// An in-memory row filter built from structured predicates: field equals,
// comparisons, field in a set, like (with % and _), null, and, or, not.
// Values are brought to the field's type when the filter is bound to a dataset,
// so a typed text matches a numeric code.
class Filter {
public:
    enum class Op { None, Eq, Ne, Lt, Le, Gt, Ge, In, Like, IsNull, And, Or, Not };

    Filter() = default; // empty: every row passes

    static Filter eq(const QString &field, const QVariant &value); // a null value tests for null
    static Filter ne(const QString &field, const QVariant &value);
    static Filter lt(const QString &field, const QVariant &value);
    static Filter le(const QString &field, const QVariant &value);
    static Filter gt(const QString &field, const QVariant &value);
    static Filter ge(const QString &field, const QVariant &value);
    static Filter in(const QString &field, const QVariantList &values);
    static Filter like(const QString &field, const QString &pattern, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    static Filter isNull(const QString &field);
    // Comparison chosen at run time (grid conditions).
    static Filter compare(const QString &field, Op op, const QVariant &value);

    Filter operator&&(const Filter &other) const;
    Filter operator||(const Filter &other) const;
    Filter operator!() const;

    bool isEmpty() const { return !m_node; }
    // Every field name the filter names.
    QStringList fieldNames() const;

    struct Node {
        Op op = Op::None;
        QString field;
        QVariantList values;
        Qt::CaseSensitivity cs = Qt::CaseSensitive;
        std::vector<std::shared_ptr<const Node>> children;
    };
    const std::shared_ptr<const Node> &node() const { return m_node; }

private:
    explicit Filter(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    static Filter leaf(Op op, const QString &field, const QVariantList &values, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    static Filter combine(Op op, const Filter &a, const Filter &b);
    std::shared_ptr<const Node> m_node;
};

// Typed copies of the columns filters read, taken from the rows of a store
// once and kept while its generation stays the same: numbers, date keys, and
// texts as codes into their distinct values (with a case-folded copy of those
// built the first time a match without case needs it).
class FilterColumns {
public:
    struct Numbers {
        std::vector<double> values;
        std::vector<quint8> nulls;
    };
    struct Dates {
        std::vector<qint64> keys;
        std::vector<quint8> nulls;
    };
    // Distinct texts one after the other, each ended by a nul, and where each starts.
    struct TextBuffer {
        QString chars;
        std::vector<qsizetype> starts; // one more than the texts: the end
        bool built = false;
    };
    struct Texts {
        std::vector<quint32> codes;    // per row: 0 null, else 1 + index into distinct
        std::vector<QString> distinct;
        TextBuffer plain, folded;
    };

    // Drops the copies unless they were taken from this generation of rows;
    // numbers the rows by their place (StoredRow::pos).
    void sync(const RowStore &store);
    size_t size() const { return m_rows.size(); }
    const QVariant *row(size_t i) const { return m_rows[i]; }

    const Numbers &numbers(int field);
    const Dates &dates(int field);
    // Texts of a text field as they are, of other fields as Field::text gives them.
    Texts &texts(const Field *field);
    // The places of the rows sorted by the fields: ascending, nulls last, rows
    // that tie in their present order. Texts compare by code point, as the
    // database's C collations do.
    std::vector<quint32> order(const std::vector<const Field *> &fields);
    // How order() ranks the values of two rows: negative, zero or positive.
    static int compareRows(const std::vector<const Field *> &fields, const QVariant *a, const QVariant *b);
    static const TextBuffer &buffer(Texts &t, bool folded);

private:
    quint64 m_generation = 0;
    std::vector<const QVariant *> m_rows;
    std::vector<std::unique_ptr<Numbers>> m_numbers;
    std::vector<std::unique_ptr<Dates>> m_dates;
    std::vector<std::unique_ptr<Texts>> m_texts;
};

// A filter bound to the fields of a dataset, ready to test rows.
class BoundFilter {
public:
    BoundFilter();
    // Throws TmError when the filter names a field the dataset does not have.
    BoundFilter(const Filter &filter, const std::vector<std::unique_ptr<Field>> &fields);
    ~BoundFilter();
    BoundFilter(BoundFilter &&) noexcept;
    BoundFilter &operator=(BoundFilter &&) noexcept;

    bool isEmpty() const { return !m_root; }
    bool matches(const QVariant *row) const;
    // Tests every row of the columns in one pass per condition: out[i] is 1
    // when row i passes.
    void select(FilterColumns &columns, std::vector<quint8> &out) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};
