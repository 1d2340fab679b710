/*
 * Implements DataSet, an in-memory cursor over the rows of one SQL statement. open reads every row
 * through readRows (native statement first, QSqlQuery otherwise), builds the Field list and sorts
 * by the read order. It then fills m_view with the visible rows: not deleted and passing the
 * filter. m_cur indexes m_view. edit, insert and append copy values into m_buffer, which post
 * writes back to the RowStore and cancel drops. revertRecord, cancelUpdates and applyUpdates work
 * on the store's pending changes. Every change goes through notify, which withholds signals while
 * the set is frozen.
 */
#include "dataset/dataset.h"
#include "dataset/resolver.h"
#include "frame/errors.h"
#include "frame/session.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// An invalid variant and a typed null both count as null.
bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

TmError notEditing()
{
    return TmError(QStringLiteral("O conjunto de dados não está em edição ou inclusão"));
}

// Raises the freeze counter for one scope and lowers it on exit, even when an exception passes
// through.
struct Freeze {
    int &count;
    explicit Freeze(int &c) : count(c) { ++count; }
    ~Freeze() { --count; }
};

} // namespace

template <typename Emit>
void DataSet::notify(Emit &&emitSignals, Missed missed)
{
    // While frozen, only the strongest missed kind is kept (std::max over the enum), so several
    // changes collapse into one replay in enableControls.
    if (m_frozen == 0)
        emitSignals();
    else
        m_missed = std::max(m_missed, missed);
}

void DataSet::notifyReset()
{
    notify([this] {
        emit dataReset();
        emit currentChanged(m_cur);
    });
}

QString updateKindText(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Modify: return QStringLiteral("Alteração");
    case UpdateKind::Insert: return QStringLiteral("Inclusão");
    case UpdateKind::Delete: return QStringLiteral("Exclusão");
    }
    // A value outside the three kinds gives an empty string.
    return {};
}

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::DataSet(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

DataSet::~DataSet() = default;

// --- statement and parameters

void DataSet::setSql(const QString &sql)
{
    // Changing the statement closes an open set first, so rows never outlive the SQL that produced
    // them. m_params is rebuilt from the new text.
    if (isActive())
        close();
    m_sql = sql;
    m_params.parse(m_sql);
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    // An unknown parameter name throws instead of being ignored.
    if (!m_params.set(name, value))
        throw TmError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

void DataSet::setDate(const QString &name, const QDate &value)
{
    // A date is sent as midnight of that day; an invalid date becomes a typed null QDateTime.
    setParam(name, value.isValid() ? QVariant(QDateTime(value, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime)));
}

void DataSet::setNull(const QString &name, QMetaType::Type type)
{
    setParam(name, QVariant(QMetaType(type)));
}

QSqlDatabase DataSet::database() const
{
    // A connection set on the data set itself takes precedence over the library's shared
    // connection.
    if (m_hasDb)
        return m_db;
    if (!Global_Library)
        throw TmError(QStringLiteral("Conexão com o banco de dados não iniciada"));
    return Global_Library->DBXConnection();
}

void DataSet::setUpdateTable(const QString &table)
{
    m_updateTable = table;
}

// --- open and close

void DataSet::buildFields(const std::vector<ColumnInfo> &columns)
{
    const size_t n = columns.size();
    // When the new columns match the old ones by name and type, in order, the existing Field
    // objects are kept, so pointers to them stay valid across a reopen.
    bool same = m_fields.size() == n;
    for (size_t i = 0; same && i < n; ++i)
        same = m_fields[i]->name() == columns[i].name && m_fields[i]->pgType() == columns[i].pgType;
    if (same)
        return;
    m_fields.clear();
    m_fieldIndex.clear();
    for (size_t i = 0; i < n; ++i) {
        const ColumnInfo &c = columns[i];
        m_fields.push_back(std::make_unique<Field>(this, int(i), c.name, fieldTypeOf(c.pgType), c.size, c.pgType));
        // The index is keyed in lower case, which makes findField case-insensitive.
        m_fieldIndex.insert(c.name.toLower(), int(i));
    }
}

void DataSet::readRows(const std::function<void(const std::vector<ColumnInfo> &)> &checkColumns)
{
    const QSqlDatabase db = database();
    if (statementObserved())
        observeStatement(m_sql, m_params.values());
    NativeStatement native(db);
    // Only when the native exec returns false does the statement run through QSqlQuery below, with
    // the same parameters.
    if (native.exec(m_sql, m_params)) {
        checkColumns(native.columns());
        native.fetch(m_rows);
        return;
    }
    // other drivers, and statements the driver must send itself
    QSqlQuery q(db);
    // Rows are read once into m_rows, so no backward scrolling is needed.
    q.setForwardOnly(true);
    if (!q.prepare(m_sql))
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
    m_params.bind(q);
    if (!q.exec())
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
    const QSqlRecord rec = q.record();
    std::vector<ColumnInfo> columns;
    std::vector<int> pgTypes;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        // A length of zero or less is stored as 0.
        columns.push_back({f.name(), f.typeID(), f.length() > 0 ? f.length() : 0});
        pgTypes.push_back(f.typeID());
    }
    // checkColumns runs before the rows are fetched into m_rows.
    checkColumns(columns);
    m_rows.fetch(q, pgTypes);
}

void DataSet::open()
{
    // Opening an open set does nothing, and beforeOpen is not run.
    if (isActive())
        return;
    if (m_sql.trimmed().isEmpty())
        throw TmError(QStringLiteral("Comando SQL não definido para %1").arg(objectName()));
    run(events.beforeOpen);
    readRows([this](const std::vector<ColumnInfo> &columns) { buildFields(columns); });
    std::vector<const Field *> order;
    try {
        // If a read-order field is missing from the result, the rows just read are cleared and the
        // error rethrown; the state stays Inactive.
        order = readOrderFields();
    } catch (...) {
        m_rows.clear();
        throw;
    }
    sortReadRows(order);
    m_state = DataSetState::Browse;
    m_modified = false;
    m_insertRow = nullptr;
    // The filter is bound to the freshly built fields, so an active filter already applies to the
    // first view.
    m_bound = m_filtered ? BoundFilter(m_filter, m_fields) : BoundFilter();
    rebuildView();
    // With rows, the first one is current and only bof is set; with none, the position is -1 and
    // eof is set as well.
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    run(events.afterOpen);
    // Signals follow afterOpen; stateChange and afterScroll run last.
    emit activeChanged(true);
    notifyReset();
    run(events.stateChange);
    run(events.afterScroll);
}

std::vector<const Field *> DataSet::readOrderFields() const
{
    std::vector<const Field *> fields;
    for (const QString &name : m_readOrder) {
        const Field *f = findField(name);
        if (!f)
            throw TmError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
        fields.push_back(f);
    }
    return fields;
}

void DataSet::sortReadRows(const std::vector<const Field *> &fields)
{
    // Without a read order, rows keep the order in which the statement returned them.
    if (!fields.empty())
        m_rows.reorder(filterColumns().order(fields));
}

void DataSet::close()
{
    if (!isActive())
        return;
    // Closing discards the edit buffer and every row, without posting.
    m_state = DataSetState::Inactive;
    m_modified = false;
    m_insertRow = nullptr;
    m_buffer.clear();
    m_view.clear();
    m_rows.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    emit activeChanged(false);
    notifyReset();
    emit stateChanged(m_state);
    run(events.stateChange);
}

void DataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    // Pending changes block a refresh, since reading again would replace them.
    if (changeCount() > 0)
        throw TmError(QStringLiteral("Há alterações não gravadas em %1").arg(objectName()));
    QList<QPair<QString, QVariant>> key;
    // The key-field values of the current row are saved so that row can be found again after
    // reading.
    if (Row *r = currentRow())
        for (const auto &f : m_fields)
            if (f->providerFlags() & ProviderFlag::InKey)
                key << qMakePair(f->name(), r->values[size_t(f->index())]);
    const int oldCur = m_cur;
    const std::vector<const Field *> order = readOrderFields();
    const quint64 before = m_rows.generation();
    try {
        readRows([this](const std::vector<ColumnInfo> &columns) {
            if (columns.size() != m_fields.size())
                throw TmError(QStringLiteral("A estrutura de %1 mudou; feche e abra de novo").arg(objectName()));
        });
    } catch (...) {
        // The store's generation counter reveals whether readRows replaced the rows before
        // failing. If it did, the view is rebuilt so it holds no pointers to discarded rows.
        if (m_rows.generation() != before) { // the old rows are gone: show what is left
            rebuildView();
            m_cur = m_view.empty() ? -1 : 0;
            m_bof = m_eof = m_view.empty();
            notifyReset();
        }
        throw;
    }
    sortReadRows(order);
    rebuildView();
    // The old position is clamped to the new row count, e.g. old row 7 with 5 rows gives 4; locate
    // below may move it to the saved key.
    m_cur = m_view.empty() ? -1 : std::clamp(oldCur, 0, int(m_view.size()) - 1);
    {
        // Signals raised by locate are not emitted while frozen; the notifyReset below reports the
        // final position.
        Freeze f(m_frozen);
        if (!key.isEmpty())
            locate(key);
    }
    m_bof = m_eof = m_view.empty();
    notifyReset();
    run(events.afterScroll);
}

// --- fields

Field *DataSet::findField(const QString &name) const
{
    const auto it = m_fieldIndex.constFind(name.toLower());
    // Returns null when no field has that name, in any case.
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

Field *DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw TmError(QStringLiteral("%1: campo '%2' não encontrado").arg(objectName(), name));
    return f;
}

QVariant DataSet::currentValue(int field) const
{
    // While editing, values come from the edit buffer rather than the stored row.
    if (isEditing())
        return m_buffer[size_t(field)];
    const Row *r = currentRow();
    return r ? r->values[size_t(field)] : QVariant();
}

void DataSet::setCurrentValue(int field, const QVariant &v)
{
    if (!isEditing())
        throw notEditing();
    m_buffer[size_t(field)] = v;
    m_modified = true;
    notify([&] {
        emit fieldChanged(field);
        emit rowChanged(m_cur);
    });
}

QVariant DataSet::currentOldValue(int field) const
{
    const Row *r = state() == DataSetState::Insert ? m_insertRow : currentRow();
    // An old value exists only for stored rows that were not inserted; a row being inserted or
    // already inserted gives an invalid variant.
    if (!r || r == m_insertRow || r->status == UpdateStatus::Inserted)
        return {};
    return r->oldValues()[size_t(field)];
}

bool DataSet::currentChangedInEdit(int field) const
{
    // Compares against the values at the start of this edit, not against the original stored
    // values.
    return isEditing() && !sameValue(m_buffer[size_t(field)], m_editStart[size_t(field)]);
}

QVariant DataSet::rowValue(int row, int field) const
{
    // row is a view index; the current row in edit shows its buffer.
    if (row == m_cur && isEditing())
        return m_buffer[size_t(field)];
    return m_view[size_t(row)]->values[size_t(field)];
}

const QVariant *DataSet::rowData(int row) const
{
    if (row == m_cur && isEditing())
        return m_buffer.data();
    return m_view[size_t(row)]->values.data();
}

bool DataSet::rowMatches(int row, const BoundFilter &filter) const
{
    return filter.matches(rowData(row));
}

FilterColumns &DataSet::filterColumns() const
{
    // The columns are resynchronised with the store on every access, even from const methods.
    m_columns.sync(m_rows);
    return m_columns;
}

void DataSet::matchRows(const BoundFilter &filter, std::vector<quint8> &out) const
{
    // Every visible row starts as matching, so an empty filter or an empty view leaves all ones.
    out.assign(m_view.size(), 1);
    if (filter.isEmpty() || m_view.empty())
        return;
    filter.select(filterColumns(), m_pass);
    for (size_t i = 0; i < m_view.size(); ++i)
        out[i] = m_pass[m_view[i]->pos];
    if (isEditing() && m_cur >= 0)
        out[size_t(m_cur)] = filter.matches(m_buffer.data());
}

// --- states

void DataSet::checkActive() const
{
    if (!isActive())
        throw TmError(QStringLiteral("Operação não permitida: %1 está fechado").arg(objectName()));
}

void DataSet::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    // While frozen, a state change is recorded as a missed Current.
    notify([&] { emit stateChanged(s); }, Missed::Current);
    run(events.stateChange);
}

void DataSet::checkBrowseMode()
{
    // Leaving an edit posts it when something was changed and cancels it otherwise; navigation and
    // most operations call this first.
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::append()
{
    checkActive();
    checkBrowseMode();
    run(events.beforeInsert);
    // The new row goes at the end of both the store and the view.
    Row *r = m_rows.append(m_fields.size());
    m_view.push_back(r);
    startInsert(r, int(m_view.size()) - 1);
}

// The new row r, at visible position idx, becomes the record being inserted.
void DataSet::startInsert(Row *r, int idx)
{
    m_insertRow = r;
    // The insert buffer starts all null, and m_editStart matches it, so any value set afterwards
    // counts as changed in this edit.
    m_buffer.assign(m_fields.size(), QVariant());
    m_editStart = m_buffer;
    m_modified = false;
    m_cur = idx;
    m_bof = m_eof = false;
    notify([&] { emit rowInserted(idx); });
    setState(DataSetState::Insert);
    notify([this] { emit currentChanged(m_cur); });
    try {
        // A failing afterInsert handler undoes the insert through cancel before the error is
        // rethrown.
        run(events.afterInsert);
    } catch (...) {
        cancel();
        throw;
    }
    run(events.afterScroll);
}

void DataSet::insert()
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty()) {
        append();
        return;
    }
    run(events.beforeInsert);
    // The new row is placed before the current one and takes its view position.
    Row *r = m_rows.insertBefore(currentRow(), m_fields.size());
    const int idx = m_cur;
    m_view.insert(m_view.begin() + idx, r);
    startInsert(r, idx);
}

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    // Editing an empty set starts an append.
    if (m_view.empty()) {
        append();
        return;
    }
    run(events.beforeEdit);
    // The buffer is a copy of the current row's values; the row itself is untouched until post.
    m_buffer = currentRow()->values.toVector();
    m_editStart = m_buffer;
    m_modified = false;
    setState(DataSetState::Edit);
}

void DataSet::post()
{
    if (!isEditing())
        throw notEditing();
    emit aboutToPost();
    run(events.beforePost);
    // A required field left null stops the post with an error, and the set stays in edit with its
    // buffer.
    for (const auto &f : m_fields)
        if (f->isRequired() && isNullValue(m_buffer[size_t(f->index())]))
            throw TmError(QStringLiteral("O campo '%1' deve ser informado").arg(f->displayLabel()));
    Row *r = currentRow();
    if (m_state == DataSetState::Insert) {
        m_rows.postInsert(r, std::move(m_buffer));
        m_insertRow = nullptr;
    } else {
        m_rows.postEdit(r, std::move(m_buffer));
    }
    m_buffer.clear();
    m_modified = false;
    const int idx = m_cur;
    m_state = DataSetState::Browse; // signalled below, after the row settles
    // A posted row that no longer passes an active filter leaves the view. The following row takes
    // its place, or the previous one if it was last.
    const bool leaves = m_filtered && !passes(r);
    if (leaves) {
        m_view.erase(m_view.begin() + idx);
        m_cur = m_view.empty() ? -1 : std::min(idx, int(m_view.size()) - 1);
    }
    // stateChanged is emitted after the row signals, so listeners see the settled view.
    notify([&] {
        if (leaves) {
            emit rowRemoved(idx);
            emit currentChanged(m_cur);
        } else {
            emit rowChanged(idx);
        }
        emit stateChanged(m_state);
    });
    run(events.stateChange);
    run(events.afterPost);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    int idx = m_cur;
    if (inserting) {
        Row *r = m_insertRow;
        m_insertRow = nullptr;
        // The inserted row is found in the view by pointer rather than taken from m_cur.
        idx = viewIndexOf(r);
        if (idx >= 0)
            m_view.erase(m_view.begin() + idx);
        m_rows.remove(r);
        // For example, cancelling an insert at position 3 of 4 rows leaves 3 rows and position 2.
        m_cur = m_view.empty() ? -1 : std::clamp(idx, 0, int(m_view.size()) - 1);
    }
    notify([&] {
        if (inserting) {
            emit rowRemoved(idx);
            emit currentChanged(m_cur);
        } else {
            emit rowChanged(m_cur);
        }
        emit stateChanged(m_state);
    });
    run(events.stateChange);
    run(events.afterCancel);
    if (inserting)
        run(events.afterScroll);
}

void DataSet::remove()
{
    checkActive();
    // Removing the row being inserted only cancels it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw TmError(QStringLiteral("Não há registro para excluir em %1").arg(objectName()));
    // An unposted edit is dropped before deleting.
    if (m_state == DataSetState::Edit)
        cancel();
    run(events.beforeDelete);
    Row *r = currentRow();
    const int idx = m_cur;
    m_view.erase(m_view.begin() + idx);
    // The row stays in the store with a deleted mark; rebuildView skips such rows.
    m_rows.markDeleted(r);
    m_cur = m_view.empty() ? -1 : std::min(idx, int(m_view.size()) - 1);
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    notify([&] {
        emit rowRemoved(idx);
        emit currentChanged(m_cur);
    });
    run(events.afterDelete);
    run(events.afterScroll);
}

// --- navigation

int DataSet::viewIndexOf(const Row *row) const
{
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

// Takes a row out of the visible rows and the store.
void DataSet::dropRow(Row *row)
{
    const int idx = viewIndexOf(row);
    if (idx >= 0)
        m_view.erase(m_view.begin() + idx);
    m_rows.remove(row);
}

void DataSet::setCurrent(int row, bool scrollEvent)
{
    const Row *before = currentRow();
    m_cur = row;
    // When the same row stays current, no signal or afterScroll follows.
    if (currentRow() == before && before)
        return;
    notify([this] { emit currentChanged(m_cur); }, Missed::Current);
    if (scrollEvent)
        run(events.afterScroll);
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    setCurrent(0);
    m_bof = true;
    m_eof = false;
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    setCurrent(int(m_view.size()) - 1);
    m_bof = false;
    m_eof = true;
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    // At the last row, next only sets eof; the position does not move.
    if (m_cur + 1 >= int(m_view.size())) {
        m_eof = true;
        return;
    }
    setCurrent(m_cur + 1);
    m_bof = false;
    m_eof = false;
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_cur <= 0) {
        m_bof = true;
        return;
    }
    setCurrent(m_cur - 1);
    m_bof = false;
    m_eof = false;
}

void DataSet::moveTo(int row)
{
    checkActive();
    // An out-of-range position is ignored without error.
    if (row < 0 || row >= int(m_view.size()))
        return;
    if (row == m_cur)
        return;
    checkBrowseMode();
    if (row >= int(m_view.size()))
        row = int(m_view.size()) - 1;
    setCurrent(row);
    m_bof = m_eof = false;
}

DataSet::Bookmark DataSet::bookmark() const
{
    const Row *r = currentRow();
    // The bookmark is the row's id; 0 means there is no current row, and bookmarkValid rejects 0.
    return r ? r->id : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    return b && std::any_of(m_view.begin(), m_view.end(), [b](const Row *r) { return r->id == b; });
}

bool DataSet::gotoBookmark(Bookmark b)
{
    // A pending edit is posted or cancelled even when the bookmark is not found.
    checkBrowseMode();
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_view[i]->id == b) {
            setCurrent(int(i));
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

void DataSet::disableControls()
{
    ++m_frozen;
}

void DataSet::enableControls()
{
    // An enableControls without a matching disableControls is ignored.
    if (m_frozen == 0)
        return;
    // Only the outermost enableControls replays anything. A missed filter emits rowsFiltered and
    // any other miss emits dataReset; each is followed by currentChanged and stateChanged.
    if (--m_frozen == 0 && m_missed != Missed::Nothing) {
        const Missed missed = m_missed;
        m_missed = Missed::Nothing;
        if (missed == Missed::Filter)
            emit rowsFiltered();
        else
            emit dataReset();
        emit currentChanged(m_cur);
        emit stateChanged(m_state);
    }
}

// --- filter

bool DataSet::passes(const Row *row) const
{
    // With filtering off, every row passes.
    return !m_filtered || m_bound.matches(row->values.data());
}

// The current row becomes keep when it is visible; otherwise the current
// position is kept within the rows.
void DataSet::rebuildView(const Row *keep)
{
    const RowStore::Rows &rows = m_rows.rows();
    m_view.clear();
    m_view.reserve(rows.size());
    // A filter with no conditions is treated as no filter.
    if (m_filtered && !m_bound.isEmpty()) {
        m_bound.select(filterColumns(), m_pass);
        for (size_t i = 0; i < rows.size(); ++i)
            if (m_pass[i] && rows[i]->status != UpdateStatus::Deleted)
                m_view.push_back(rows[i]);
    } else {
        for (Row *r : rows)
            if (r->status != UpdateStatus::Deleted)
                m_view.push_back(r);
    }
    const int i = keep ? viewIndexOf(keep) : -1;
    // For example, with keep not visible, m_cur 9 and 6 visible rows, the position becomes 5.
    m_cur = i >= 0 ? i : (m_view.empty() ? -1 : std::clamp(m_cur, 0, int(m_view.size()) - 1));
}

// Shows the rows that pass; the current row stays when it is still visible,
// else the first row becomes current.
void DataSet::applyFilter(BoundFilter bound, bool filtered)
{
    const Row *keep = currentRow();
    m_filtered = filtered;
    m_bound = std::move(bound);
    rebuildView(keep);
    // When the old current row was filtered out, the first row becomes current.
    if (!keep || currentRow() != keep)
        m_cur = m_view.empty() ? -1 : 0;
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    notify(
        [this] {
            emit rowsFiltered();
            emit currentChanged(m_cur);
        },
        Missed::Filter);
    run(events.afterScroll);
}

void DataSet::setFilter(const Filter &filter)
{
    if (isActive() && m_filtered) {
        checkBrowseMode();
        // With filtering off or the set closed, the filter is only stored; it is bound at the next
        // open or setFiltered(true).
        BoundFilter bound(filter, m_fields); // may throw: the old filter stays
        m_filter = filter;
        applyFilter(std::move(bound), true);
    } else {
        m_filter = filter;
    }
}

void DataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (!isActive()) {
        m_filtered = on;
        return;
    }
    checkBrowseMode();
    applyFilter(on ? BoundFilter(m_filter, m_fields) : BoundFilter(), on);
}

// --- locate

bool DataSet::findInView(const std::function<bool(const Row *)> &pred)
{
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (pred(m_view[i])) {
            setCurrent(int(i));
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

bool DataSet::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    return locate(QList<QPair<QString, QVariant>>{qMakePair(field, value)}, options);
}

bool DataSet::locate(const QList<QPair<QString, QVariant>> &keyValues, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    struct Key {
        int field;
        bool null;
        bool text;
        QVariant value;
    };
    std::vector<Key> keys;
    for (const auto &kv : keyValues) {
        const Field *f = fieldByName(kv.first);
        if (isNullValue(kv.second)) {
            keys.push_back({f->index(), true, false, {}});
            continue;
        }
        // The value is first converted to the field's type.
        const QVariant c = f->coerce(kv.second);
        if (!c.isValid())
            return false; // a typed text that is no value of the field matches nothing
        keys.push_back({f->index(), false, f->isText(), c});
    }
    const Qt::CaseSensitivity cs = options & CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & PartialKey;
    return findInView([&](const Row *r) {
        for (const Key &k : keys) {
            const QVariant &v = r->values[size_t(k.field)];
            if (k.null) {
                if (!isNullValue(v))
                    return false;
                continue;
            }
            if (isNullValue(v))
                return false;
            if (k.text) {
                // Text keys follow the options: PartialKey accepts a prefix, and CaseInsensitive
                // ignores case.
                const QString s = v.toString(), t = k.value.toString();
                if (partial ? !s.startsWith(t, cs) : s.compare(t, cs) != 0)
                    return false;
            } else if (k.value.typeId() == QMetaType::Double || v.typeId() == QMetaType::Double
                       || k.value.typeId() == QMetaType::LongLong || k.value.typeId() == QMetaType::Int
                       || k.value.typeId() == QMetaType::Short) {
                // Numeric keys compare as doubles, so 5 and 5.0 match.
                if (v.toDouble() != k.value.toDouble())
                    return false;
            } else if (!sameValue(v, k.value)) {
                return false;
            }
        }
        return true;
    });
}

// --- change log

UpdateStatus DataSet::updateStatus() const
{
    // During an insert the status reads Inserted even before post.
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const Row *r = currentRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

void DataSet::revertRow(Row *row)
{
    if (row->status == UpdateStatus::Inserted)
        dropRow(row);
    else
        m_rows.revert(row);
}

void DataSet::revertRecord()
{
    checkActive();
    if (isEditing())
        cancel();
    Row *r = currentRow();
    if (!r || r->status == UpdateStatus::Unmodified)
        return;
    // A reverted inserted row leaves the store, so the position is clamped instead of kept.
    const Row *keep = r->status == UpdateStatus::Inserted ? nullptr : r; // an inserted row goes
    revertRow(r);
    rebuildView(keep);
    notifyReset();
}

void DataSet::cancelUpdates()
{
    if (!isActive())
        return;
    if (isEditing())
        cancel();
    const Row *keep = currentRow();
    const std::vector<Row *> pending = m_rows.pending();
    if (pending.empty())
        return;
    for (Row *r : pending) {
        // An inserted current row is dropped, so no row is kept.
        if (r == keep && r->status == UpdateStatus::Inserted)
            keep = nullptr;
        revertRow(r);
    }
    rebuildView(keep);
    notifyReset();
}

int DataSet::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    // A nested call while applying returns 0. The Reset guard clears the flag on every exit,
    // including exceptions.
    if (m_applying)
        return 0;
    m_applying = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_applying};

    const Row *current = currentRow();
    Resolver resolver(*this, m_rows, [this](Row *row) { dropRow(row); });
    const Resolver::Outcome out = resolver.apply(current);
    if (out.rowsChanged) {
        // If the current row was refused, the row now at m_cur is kept instead.
        const Row *keep = out.currentRefused ? nullptr : current;
        if (!keep && m_cur >= 0 && m_cur < int(m_view.size()))
            keep = m_view[size_t(m_cur)];
        rebuildView(keep);
        notifyReset();
    }
    // Returns the count of refused changes reported by the Resolver.
    return out.refused;
}

void DataSet::reopen(const QVariantMap &params)
{
    close();
    setParamsFrom(params);
    open();
}

double DataSet::number(const QString &name, double fallback) const
{
    // A closed or empty set, an unknown field or a null value each give fallback.
    if (!isActive() || isEmpty())
        return fallback;
    const Field *f = findField(name);
    if (!f)
        return fallback;
    const QVariant v = f->value();
    return v.isNull() ? fallback : v.toDouble();
}
