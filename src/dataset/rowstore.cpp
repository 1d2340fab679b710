/*
 * Holds a dataset's rows and the log of their pending changes. The rows read together by fetch or
 * load share one allocation: the Row headers first, then all their values. Rows added later are
 * separate heap objects, and inBlock decides which rows may be deleted one by one. mark gives a
 * row a change number on its first change, and pending orders rows by that number. postEdit keeps
 * the values as read in original until the change is written, reverted or settled. Every change to
 * rows or values bumps the generation through touch.
 */
#include "dataset/rowstore.h"
#include "dataset/field.h"
#include "frame/session.h"

#include <QSqlQuery>
#include <algorithm>
#include <cstdlib>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

// --- values of a row

void RowValues::allocate(size_t width)
{
    // Owned storage from an earlier allocate is freed first; new[] leaves every value null.
    release();
    m_data = new QVariant[width];
    m_size = width;
    m_owned = true;
}

void RowValues::assign(std::vector<QVariant> &&values)
{
    // The width must match; this is only asserted in debug builds.
    Q_ASSERT(values.size() == m_size);
    std::move(values.begin(), values.end(), m_data);
}

void RowValues::assign(const std::vector<QVariant> &values)
{
    Q_ASSERT(values.size() == m_size);
    std::copy(values.begin(), values.end(), m_data);
}

// --- the block of the rows read together

namespace {
// 2 MiB, the huge page size that blocks are aligned to.
constexpr size_t kHugePage = size_t(2) << 20;
}

void RowStore::allocateBlock(size_t count, size_t width)
{
    static_assert(alignof(Row) <= alignof(std::max_align_t) && alignof(QVariant) <= alignof(std::max_align_t));
    // The row part is rounded up so that the values start aligned; for example, 156 bytes of rows
    // with an alignment of 8 become 160.
    const size_t rowBytes = (count * sizeof(Row) + alignof(QVariant) - 1) / alignof(QVariant) * alignof(QVariant);
    const size_t bytes = rowBytes + count * width * sizeof(QVariant);
    // With no rows or no columns no memory is taken, and the block stays empty.
    if (bytes == 0)
        return;
    void *memory = nullptr;
    if (bytes >= 2 * kHugePage) {
        // a large block on huge pages where the system gives them: the first
        // touch of each small page is what costs most when reading many rows
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        memory = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
        if (memory)
            madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    } else {
        memory = std::malloc(bytes);
    }
    if (!memory)
        throw std::bad_alloc();
    m_block.memory = memory;
    m_block.rows = static_cast<Row *>(memory);
    m_block.values = reinterpret_cast<QVariant *>(static_cast<char *>(memory) + rowBytes);
}

void RowStore::freeBlock()
{
    // Only the rows and values actually constructed are destroyed, so a load that threw midway
    // destroys exactly what it built. Block rows hold their values through place and do not own
    // them, which is why the values are destroyed separately here.
    for (size_t i = 0; i < m_block.rowsBuilt; ++i)
        m_block.rows[i].~Row();
    for (size_t i = 0; i < m_block.valuesBuilt; ++i)
        m_block.values[i].~QVariant();
    std::free(m_block.memory);
    m_block = Block();
}

void RowStore::clear()
{
    // Block rows are left to freeBlock; rows added later are deleted here.
    for (Row *r : m_rows)
        if (!inBlock(r))
            delete r;
    m_rows.clear();
    freeBlock();
    touch();
}

// The driver already gives most columns in the dataset's type; those values are
// kept as they come.
void RowStore::fetch(QSqlQuery &q, const std::vector<int> &pgTypes)
{
    // Each column's first non-null value decides whether that column is converted. If datasetValue
    // returns the driver's type unchanged, later values of the column are kept as they come, on
    // the rule that a column converts the same way in every row.
    const size_t n = pgTypes.size();
    std::vector<signed char> passThrough(n, -1); // -1 unknown, 0 convert, 1 keep
    // All values are buffered row after row (count * n) and then moved into the block one row at a
    // time.
    std::vector<QVariant> all;
    size_t count = 0;
    while (q.next()) {
        ++count;
        for (size_t i = 0; i < n; ++i) {
            QVariant v = q.value(int(i));
            if (v.isNull()) {
                all.emplace_back();
            } else if (passThrough[i] == 1) {
                all.push_back(std::move(v));
            } else {
                QVariant c = datasetValue(v, pgTypes[i]);
                if (passThrough[i] < 0)
                    passThrough[i] = c.typeId() == v.typeId() ? 1 : 0;
                all.push_back(std::move(c));
            }
        }
    }
    load(count, n, [&](size_t row, QVariant *values) {
        std::move(all.begin() + std::ptrdiff_t(row * n), all.begin() + std::ptrdiff_t((row + 1) * n), values);
    });
}

RowStore::Row *RowStore::append(size_t width)
{
    // The unique_ptr frees the row if allocate or push_back throws.
    auto r = std::make_unique<Row>();
    // Ids keep growing across clear, so no two rows of one store ever get the same bookmark.
    r->id = m_nextId++;
    r->values.allocate(width);
    touch();
    m_rows.push_back(r.get());
    return r.release();
}

RowStore::Row *RowStore::insertBefore(const Row *before, size_t width)
{
    // A row not in the store gives size(), so the new row goes last.
    const size_t at = indexOf(before);
    // With room reserved, neither the push_back in append nor the insert below reallocates, so p
    // is never lost.
    m_rows.reserve(m_rows.size() + 1); // the moves below cannot fail then
    Row *p = append(width);
    m_rows.pop_back();
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), p);
    return p;
}

void RowStore::appendCopies(const RowStore &other)
{
    m_rows.reserve(m_rows.size() + other.m_rows.size());
    for (const Row *o : other.m_rows) {
        Row *r = append(o->values.size());
        std::copy(o->values.begin(), o->values.end(), r->values.begin());
    }
}

size_t RowStore::indexOf(const Row *row) const
{
    // Linear search; returns size() when the row is absent.
    return size_t(std::find(m_rows.begin(), m_rows.end(), row) - m_rows.begin());
}

void RowStore::remove(const Row *row)
{
    const size_t i = indexOf(row);
    if (i < m_rows.size()) {
        Row *r = m_rows[i];
        m_rows.erase(m_rows.begin() + std::ptrdiff_t(i));
        // A block row is only unlinked; its memory lasts until freeBlock.
        if (!inBlock(r))
            delete r;
        touch();
    }
}

void RowStore::mark(Row *row, UpdateStatus status)
{
    // Only the first change numbers a row, so later edits keep its place; for example, A edited
    // (1), then B inserted (2), then A edited again still comes first.
    if (row->status == UpdateStatus::Unmodified)
        row->changeSeq = ++m_changeSeq;
    row->status = status;
}

void RowStore::postInsert(Row *row, std::vector<QVariant> values)
{
    row->values.assign(std::move(values));
    touch();
    mark(row, UpdateStatus::Inserted);
}

void RowStore::postEdit(Row *row, std::vector<QVariant> values)
{
    bool changed = false;
    for (size_t i = 0; i < values.size() && !changed; ++i)
        changed = !sameValue(values[i], row->values[i]);
    if (!changed)
        return;
    if (row->status == UpdateStatus::Unmodified) {
        // original is taken only on the first change, so it keeps the values as read; an inserted
        // row that is edited stays Inserted and gets no original.
        row->original = std::make_unique<std::vector<QVariant>>(row->values.toVector());
        mark(row, UpdateStatus::Modified);
    }
    row->values.assign(std::move(values));
    touch();
}

void RowStore::markDeleted(Row *row)
{
    // An inserted row was never written, so it just leaves the store; a modified row that is then
    // deleted keeps its original and its change number.
    if (row->status == UpdateStatus::Inserted)
        remove(row);
    else
        mark(row, UpdateStatus::Deleted);
}

// Static and does not touch the generation, so callers that changed values call touch themselves,
// as Refresh does.
void RowStore::settle(Row *row)
{
    row->original.reset();
    row->status = UpdateStatus::Unmodified;
    row->changeSeq = 0;
}

void RowStore::revert(Row *row)
{
    switch (row->status) {
    case UpdateStatus::Unmodified: return;
    case UpdateStatus::Inserted: remove(row); return;
    case UpdateStatus::Modified:
    case UpdateStatus::Deleted:
        // A delete of an unchanged row has no original; its values are already the unchanged ones.
        if (row->original) {
            row->values.assign(*row->original);
            touch();
        }
        settle(row);
        return;
    }
}

void RowStore::written(Row *row, UpdateKind kind)
{
    if (kind == UpdateKind::Delete)
        remove(row);
    else
        settle(row);
}

int RowStore::changeCount() const
{
    int n = 0;
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            ++n;
    return n;
}

std::vector<RowStore::Row *> RowStore::pending() const
{
    std::vector<Row *> out;
    for (Row *r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            out.push_back(r);
    std::sort(out.begin(), out.end(), [](const Row *a, const Row *b) { return a->changeSeq < b->changeSeq; });
    return out;
}

void RowStore::reorder(const std::vector<quint32> &order)
{
    // order must list every present index once and have as many entries as there are rows; for
    // example, {2,0,1} puts old row 2 first.
    Rows sorted(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = m_rows[order[i]];
    m_rows.swap(sorted);
    touch();
}
