#pragma once
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };

// The values of one row, of a fixed width: in the block of the rows read
// together, or of their own for a row added later. Not copyable; toVector()
// gives a copy.
class RowValues {
public:
    RowValues() = default;
    RowValues(const RowValues &) = delete;
    RowValues &operator=(const RowValues &) = delete;
    ~RowValues() { release(); }

    // Values of their own, null ones.
    void allocate(size_t width);
    // Values constructed elsewhere, at data.
    void place(QVariant *data, size_t width)
    {
        release();
        m_data = data;
        m_size = width;
    }

    size_t size() const { return m_size; }
    QVariant *data() { return m_data; }
    const QVariant *data() const { return m_data; }
    QVariant &operator[](size_t i) { return m_data[i]; }
    const QVariant &operator[](size_t i) const { return m_data[i]; }
    QVariant *begin() { return m_data; }
    QVariant *end() { return m_data + m_size; }
    const QVariant *begin() const { return m_data; }
    const QVariant *end() const { return m_data + m_size; }

    // Takes the values, of the same width.
    void assign(std::vector<QVariant> &&values);
    void assign(const std::vector<QVariant> &values);
    std::vector<QVariant> toVector() const { return std::vector<QVariant>(begin(), end()); }

private:
    void release()
    {
        if (m_owned)
            delete[] m_data;
        m_owned = false;
    }

    QVariant *m_data = nullptr;
    size_t m_size = 0;
    bool m_owned = false;
};

// One row of a dataset. While a change of it is pending, original holds the
// values as read or last written (none for an insert, nor for a delete of an
// unchanged row).
struct StoredRow {
    RowValues values;
    std::unique_ptr<std::vector<QVariant>> original;
    UpdateStatus status = UpdateStatus::Unmodified;
    quint64 id = 0;        // bookmark
    quint64 changeSeq = 0; // order of the pending change
    quint32 pos = 0;       // place in the store when the filter columns were built
    // The values before the pending change, as many as values.
    const QVariant *oldValues() const { return original ? original->data() : values.data(); }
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
//
// The rows read together, and their values, are one block; rows added later
// are of their own.
class RowStore {
public:
    using Row = StoredRow;
    using Rows = std::vector<Row *>;

    RowStore() = default;
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;
    ~RowStore() { clear(); }

    const Rows &rows() const { return m_rows; }
    void clear();
    // Changes whenever rows come or go or their values change; copies of the
    // values made at one generation are stale at another.
    quint64 generation() const { return m_generation; }
    // Values of a row were written directly.
    void touch() { ++m_generation; }
    // Replaces the rows with those of an executed query; pgTypes are the
    // columns' type OIDs.
    void fetch(QSqlQuery &q, const std::vector<int> &pgTypes);
    // Replaces the rows with count new ones; fill(i, values) sets the width
    // values of row i, null until then.
    template <typename Fill>
    void load(size_t count, size_t width, Fill &&fill)
    {
        clear();
        allocateBlock(count, width);
        m_rows.resize(count);
        QVariant *values = m_block.values;
        try {
            for (size_t i = 0; i < count; ++i, values += width) {
                for (size_t c = 0; c < width; ++c)
                    new (values + c) QVariant;
                m_block.valuesBuilt += width;
                fill(i, values);
                Row *r = new (m_block.rows + i) Row;
                r->id = m_nextId++;
                r->values.place(values, width);
                m_rows[i] = r;
                ++m_block.rowsBuilt;
            }
        } catch (...) {
            clear();
            throw;
        }
    }
    // Puts the rows in a new order: order[i] is the present place of row i.
    void reorder(const std::vector<quint32> &order);
    // A new row of empty values, last or in front of another row.
    Row *append(size_t width);
    Row *insertBefore(const Row *before, size_t width);
    void remove(const Row *row);
    // Drops, in one pass, every row for which drop(row) holds.
    template <typename Drop>
    void removeIf(Drop &&drop)
    {
        size_t kept = 0;
        for (Row *r : m_rows) {
            if (!drop(static_cast<const Row *>(r)))
                m_rows[kept++] = r;
            else if (!inBlock(r))
                delete r;
        }
        if (kept != m_rows.size()) {
            m_rows.resize(kept);
            touch();
        }
    }
    // Adds copies of the rows of another store, of the same width, last.
    void appendCopies(const RowStore &other);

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
    // The rows read together and their values: count rows, then count * width
    // values, in one allocation.
    struct Block {
        void *memory = nullptr;
        size_t bytes = 0;
        Row *rows = nullptr;
        QVariant *values = nullptr;
        size_t rowsBuilt = 0;
        size_t valuesBuilt = 0;
    };
    void allocateBlock(size_t count, size_t width);
    void freeBlock();
    bool inBlock(const Row *row) const { return row >= m_block.rows && row < m_block.rows + m_block.rowsBuilt; }
    void mark(Row *row, UpdateStatus status);
    size_t indexOf(const Row *row) const;

    Rows m_rows;
    Block m_block;
    quint64 m_nextId = 1;
    quint64 m_changeSeq = 0;
    quint64 m_generation = 1;
};
