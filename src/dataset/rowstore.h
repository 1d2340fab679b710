#pragma once
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };

// One row of a dataset. While a change of it is pending, original holds the
// values as read or last written (none for an insert, nor for a delete of an
// unchanged row).
struct StoredRow {
    std::vector<QVariant> values;
    std::unique_ptr<std::vector<QVariant>> original;
    UpdateStatus status = UpdateStatus::Unmodified;
    quint64 id = 0;        // bookmark
    quint64 changeSeq = 0; // order of the pending change
    quint32 pos = 0;       // place in the store when the filter columns were built
    // The values before the pending change.
    const std::vector<QVariant> &oldValues() const { return original ? *original : values; }
    UpdateKind pendingKind() const
    {
        return status == UpdateStatus::Inserted ? UpdateKind::Insert
               : status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                 : UpdateKind::Modify;
    }
};

// The rows of a dataset in their order, deleted ones included until written,
// and its change log: the pending change of each row, in the order the changes
// were made, with the values from before it.
class RowStore {
public:
    using Row = StoredRow;
    using Rows = std::vector<std::unique_ptr<Row>>;

    const Rows &rows() const { return m_rows; }
    void clear() { m_rows.clear(); touch(); }
    // Changes whenever rows come or go or their values change; copies of the
    // values made at one generation are stale at another.
    quint64 generation() const { return m_generation; }
    // Values of a row were written directly.
    void touch() { ++m_generation; }
    // Replaces the rows with those of an executed query; pgTypes are the
    // columns' type OIDs.
    void fetch(QSqlQuery &q, const std::vector<int> &pgTypes);
    // Replaces the rows with count new ones; fill(i, values) appends the width
    // values of row i.
    template <typename Fill>
    void load(size_t count, size_t width, Fill &&fill)
    {
        clear();
        m_rows.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            auto r = std::make_unique<Row>();
            r->id = m_nextId++;
            r->values.reserve(width);
            fill(i, r->values);
            m_rows.push_back(std::move(r));
        }
    }
    // A new row of empty values, last or in front of another row.
    Row *append(size_t width);
    Row *insertBefore(const Row *before, size_t width);
    void remove(const Row *row);

    // --- change log
    // A new row posted with its values.
    void postInsert(Row *row, std::vector<QVariant> values);
    // An edit posted; a change is logged when a value differs.
    void postEdit(Row *row, std::vector<QVariant> values);
    // A row deleted; an inserted one just leaves the store.
    void markDeleted(Row *row);
    // Drops the pending change of a row; an inserted one leaves the store.
    void revert(Row *row);
    // The row's change is written; a deleted row leaves the store.
    void written(Row *row, UpdateKind kind);
    // The row's values become its unchanged state.
    static void settle(Row *row);
    int changeCount() const;
    // Rows with a pending change, in the order of the changes.
    std::vector<Row *> pending() const;

private:
    void mark(Row *row, UpdateStatus status);
    size_t indexOf(const Row *row) const;

    Rows m_rows;
    quint64 m_nextId = 1;
    quint64 m_changeSeq = 0;
    quint64 m_generation = 1;
};
