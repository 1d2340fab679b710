#include "dataset/rowstore.h"
#include "dataset/field.h"
#include "frame/session.h"

#include <QSqlQuery>
#include <algorithm>

// The driver already gives most columns in the dataset's type; those values are
// kept as they come.
void RowStore::fetch(QSqlQuery &q, const std::vector<int> &pgTypes)
{
    const size_t n = pgTypes.size();
    std::vector<signed char> passThrough(n, -1); // -1 unknown, 0 convert, 1 keep
    clear();
    while (q.next()) {
        auto r = std::make_unique<Row>();
        r->id = m_nextId++;
        r->values.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            QVariant v = q.value(int(i));
            if (v.isNull()) {
                r->values.emplace_back();
            } else if (passThrough[i] == 1) {
                r->values.push_back(std::move(v));
            } else {
                QVariant c = datasetValue(v, pgTypes[i]);
                if (passThrough[i] < 0)
                    passThrough[i] = c.typeId() == v.typeId() ? 1 : 0;
                r->values.push_back(std::move(c));
            }
        }
        m_rows.push_back(std::move(r));
    }
}

RowStore::Row *RowStore::append(size_t width)
{
    auto r = std::make_unique<Row>();
    r->id = m_nextId++;
    r->values.resize(width);
    touch();
    Row *p = r.get();
    m_rows.push_back(std::move(r));
    return p;
}

RowStore::Row *RowStore::insertBefore(const Row *before, size_t width)
{
    const size_t at = indexOf(before);
    Row *p = append(width);
    auto owned = std::move(m_rows.back());
    m_rows.pop_back();
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(at), std::move(owned));
    return p;
}

size_t RowStore::indexOf(const Row *row) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [row](const auto &p) { return p.get() == row; });
    return size_t(it - m_rows.begin());
}

void RowStore::remove(const Row *row)
{
    const size_t i = indexOf(row);
    if (i < m_rows.size()) {
        m_rows.erase(m_rows.begin() + std::ptrdiff_t(i));
        touch();
    }
}

void RowStore::mark(Row *row, UpdateStatus status)
{
    if (row->status == UpdateStatus::Unmodified)
        row->changeSeq = ++m_changeSeq;
    row->status = status;
}

void RowStore::postInsert(Row *row, std::vector<QVariant> values)
{
    row->values = std::move(values);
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
        row->original = std::make_unique<std::vector<QVariant>>(row->values);
        mark(row, UpdateStatus::Modified);
    }
    row->values = std::move(values);
    touch();
}

void RowStore::markDeleted(Row *row)
{
    if (row->status == UpdateStatus::Inserted)
        remove(row);
    else
        mark(row, UpdateStatus::Deleted);
}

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
        if (row->original) {
            row->values = *row->original;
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
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            out.push_back(r.get());
    std::sort(out.begin(), out.end(), [](const Row *a, const Row *b) { return a->changeSeq < b->changeSeq; });
    return out;
}
