#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/session.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

TmError notEditing()
{
    return TmError(QStringLiteral("O conjunto de dados não está em edição ou inclusão"));
}

struct Freeze {
    int &count;
    explicit Freeze(int &c) : count(c) { ++count; }
    ~Freeze() { --count; }
};

} // namespace

QString updateKindText(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Modify: return QStringLiteral("Alteração");
    case UpdateKind::Insert: return QStringLiteral("Inclusão");
    case UpdateKind::Delete: return QStringLiteral("Exclusão");
    }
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
    if (isActive())
        close();
    m_sql = sql;
    parseParams();
}

// Parameter names of the statement: ":NAME" outside quotes and comments, not a "::" cast.
void DataSet::parseParams()
{
    std::vector<ParamSlot> old;
    old.swap(m_params);
    const QString &s = m_sql;
    const int n = s.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = s.indexOf(c, i + 1);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            const int end = s.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && s[i + 1] == QLatin1Char(':')) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            if (j > i + 1) {
                const QString name = s.mid(i + 1, j - i - 1);
                const bool known = std::any_of(m_params.begin(), m_params.end(), [&](const ParamSlot &p) {
                    return p.name == name;
                });
                if (!known) {
                    ParamSlot slot{name, QVariant()};
                    for (const ParamSlot &o : old)
                        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                            slot.value = o.value;
                    // an earlier spelling in another case shares the value
                    for (const ParamSlot &p : m_params)
                        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                            slot.value = p.value;
                    m_params.push_back(slot);
                }
            }
            i = j - 1;
        }
    }
}

QStringList DataSet::paramNames() const
{
    QStringList out;
    for (const ParamSlot &p : m_params)
        if (!out.contains(p.name, Qt::CaseInsensitive))
            out << p.name;
    return out;
}

bool DataSet::hasParam(const QString &name) const
{
    return std::any_of(m_params.begin(), m_params.end(), [&](const ParamSlot &p) {
        return p.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    bool found = false;
    for (ParamSlot &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            found = true;
        }
    }
    if (!found)
        throw TmError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

void DataSet::setDate(const QString &name, const QDate &value)
{
    setParam(name, value.isValid() ? QVariant(QDateTime(value, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime)));
}

void DataSet::setNull(const QString &name, QMetaType::Type type)
{
    setParam(name, QVariant(QMetaType(type)));
}

QVariant DataSet::param(const QString &name) const
{
    for (const ParamSlot &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    return {};
}

QSqlDatabase DataSet::database() const
{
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

void DataSet::buildFields(const QSqlRecord &rec)
{
    const int n = rec.count();
    bool same = int(m_fields.size()) == n;
    for (int i = 0; same && i < n; ++i)
        same = m_fields[size_t(i)]->name() == rec.fieldName(i)
               && m_fields[size_t(i)]->pgType() == rec.field(i).typeID();
    if (same)
        return;
    m_fields.clear();
    m_fieldIndex.clear();
    for (int i = 0; i < n; ++i) {
        const QSqlField f = rec.field(i);
        const int oid = f.typeID();
        m_fields.push_back(std::make_unique<Field>(this, i, f.name(), fieldTypeOf(oid), f.length() > 0 ? f.length() : 0, oid));
        m_fieldIndex.insert(f.name().toLower(), i);
    }
}

DataSet::Row *DataSet::newRow()
{
    auto r = std::make_unique<Row>();
    r->id = m_nextId++;
    Row *p = r.get();
    r->values.resize(m_fields.size());
    m_rows.push_back(std::move(r));
    return p;
}

// Reads every row of an executed query. The driver already gives most columns
// in the dataset's type; those values are kept as they come.
void DataSet::fetchRows(QSqlQuery &q)
{
    const size_t n = m_fields.size();
    std::vector<int> oids(n);
    std::vector<signed char> passThrough(n, -1); // -1 unknown, 0 convert, 1 keep
    for (size_t i = 0; i < n; ++i)
        oids[i] = m_fields[i]->pgType();
    m_rows.clear();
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
                QVariant c = datasetValue(v, oids[i]);
                if (passThrough[i] < 0)
                    passThrough[i] = c.typeId() == v.typeId() ? 1 : 0;
                r->values.push_back(std::move(c));
            }
        }
        m_rows.push_back(std::move(r));
    }
}

void DataSet::open()
{
    if (isActive())
        return;
    if (m_sql.trimmed().isEmpty())
        throw TmError(QStringLiteral("Comando SQL não definido para %1").arg(objectName()));
    if (events.beforeOpen)
        events.beforeOpen(*this);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(m_sql))
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
    for (const ParamSlot &p : m_params)
        q.bindValue(QLatin1Char(':') + p.name, p.value);
    if (!q.exec())
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
    buildFields(q.record());
    fetchRows(q);
    m_state = DataSetState::Browse;
    m_modified = false;
    m_insertRow = nullptr;
    m_bound = m_filtered ? BoundFilter(m_filter, m_fields) : BoundFilter();
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (events.afterOpen)
        events.afterOpen(*this);
    emit activeChanged(true);
    notifyReset();
    if (events.stateChange)
        events.stateChange(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

void DataSet::close()
{
    if (!isActive())
        return;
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
    if (events.stateChange)
        events.stateChange(*this);
}

void DataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    if (changeCount() > 0)
        throw TmError(QStringLiteral("Há alterações não gravadas em %1").arg(objectName()));
    QList<QPair<QString, QVariant>> key;
    if (Row *r = currentRow())
        for (const auto &f : m_fields)
            if (f->providerFlags() & ProviderFlag::InKey)
                key << qMakePair(f->name(), r->values[size_t(f->index())]);
    const int oldCur = m_cur;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(m_sql))
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
    for (const ParamSlot &p : m_params)
        q.bindValue(QLatin1Char(':') + p.name, p.value);
    if (!q.exec())
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
    const int n = fieldCount();
    if (q.record().count() != n)
        throw TmError(QStringLiteral("A estrutura de %1 mudou; feche e abra de novo").arg(objectName()));
    fetchRows(q);
    rebuildView();
    m_cur = m_view.empty() ? -1 : std::clamp(oldCur, 0, int(m_view.size()) - 1);
    {
        Freeze f(m_frozen);
        if (!key.isEmpty())
            locate(key);
    }
    m_bof = m_eof = m_view.empty();
    notifyReset();
    if (events.afterScroll)
        events.afterScroll(*this);
}

// --- fields

Field *DataSet::findField(const QString &name) const
{
    const auto it = m_fieldIndex.constFind(name.toLower());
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
    if (m_frozen == 0) {
        emit fieldChanged(field);
        emit rowChanged(m_cur);
    } else {
        m_frozenDirty = true;
    }
}

QVariant DataSet::currentOldValue(int field) const
{
    const Row *r = state() == DataSetState::Insert ? m_insertRow : currentRow();
    if (!r || r == m_insertRow || r->status == UpdateStatus::Inserted)
        return {};
    return r->original ? (*r->original)[size_t(field)] : r->values[size_t(field)];
}

bool DataSet::currentChangedInEdit(int field) const
{
    return isEditing() && !sameValue(m_buffer[size_t(field)], m_editStart[size_t(field)]);
}

QVariant DataSet::rowValue(int row, int field) const
{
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
    if (m_frozen == 0)
        emit stateChanged(s);
    else
        m_frozenDirty = true;
    if (events.stateChange)
        events.stateChange(*this);
}

void DataSet::checkBrowseMode()
{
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
    if (events.beforeInsert)
        events.beforeInsert(*this);
    Row *r = newRow(); // at the end of the store
    m_view.push_back(r);
    startInsert(r, int(m_view.size()) - 1);
}

// The new row r, at visible position idx, becomes the record being inserted.
void DataSet::startInsert(Row *r, int idx)
{
    m_insertRow = r;
    m_buffer.assign(m_fields.size(), QVariant());
    m_editStart = m_buffer;
    m_modified = false;
    m_cur = idx;
    m_bof = m_eof = false;
    if (m_frozen == 0)
        emit rowInserted(idx);
    else
        m_frozenDirty = true;
    setState(DataSetState::Insert);
    notifyCurrent();
    try {
        if (events.afterInsert)
            events.afterInsert(*this);
    } catch (...) {
        cancel();
        throw;
    }
    if (events.afterScroll)
        events.afterScroll(*this);
}

void DataSet::insert()
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty()) {
        append();
        return;
    }
    if (events.beforeInsert)
        events.beforeInsert(*this);
    Row *before = currentRow();
    Row *r = newRow();
    // move the new row (stored last) in front of the current one
    auto owned = std::move(m_rows.back());
    m_rows.pop_back();
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(rowsIndexOf(before)), std::move(owned));
    const int idx = m_cur;
    m_view.insert(m_view.begin() + idx, r);
    startInsert(r, idx);
}

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (m_view.empty()) {
        append();
        return;
    }
    if (events.beforeEdit)
        events.beforeEdit(*this);
    m_buffer = currentRow()->values;
    m_editStart = m_buffer;
    m_modified = false;
    setState(DataSetState::Edit);
}

void DataSet::markChanged(Row *row, UpdateStatus status)
{
    if (row->status == UpdateStatus::Unmodified)
        row->changeSeq = ++m_changeSeq;
    row->status = status;
}

void DataSet::post()
{
    if (!isEditing())
        throw notEditing();
    emit aboutToPost();
    if (events.beforePost)
        events.beforePost(*this);
    for (const auto &f : m_fields)
        if (f->isRequired() && isNullValue(m_buffer[size_t(f->index())]))
            throw TmError(QStringLiteral("O campo '%1' deve ser informado").arg(f->displayLabel()));
    Row *r = currentRow();
    if (m_state == DataSetState::Insert) {
        r->values = m_buffer;
        markChanged(r, UpdateStatus::Inserted);
        m_insertRow = nullptr;
    } else {
        bool changed = false;
        for (size_t i = 0; i < m_buffer.size() && !changed; ++i)
            changed = !sameValue(m_buffer[i], r->values[i]);
        if (changed) {
            if (r->status == UpdateStatus::Unmodified) {
                r->original = std::make_unique<std::vector<QVariant>>(r->values);
                markChanged(r, UpdateStatus::Modified);
            }
            r->values = m_buffer;
        }
    }
    m_buffer.clear();
    m_modified = false;
    const int idx = m_cur;
    m_state = DataSetState::Browse; // signalled below, after the row settles
    if (m_filtered && !passes(r)) {
        m_view.erase(m_view.begin() + idx);
        m_cur = m_view.empty() ? -1 : std::min(idx, int(m_view.size()) - 1);
        if (m_frozen == 0) {
            emit rowRemoved(idx);
            emit currentChanged(m_cur);
        } else {
            m_frozenDirty = true;
        }
    } else if (m_frozen == 0) {
        emit rowChanged(idx);
    } else {
        m_frozenDirty = true;
    }
    if (m_frozen == 0)
        emit stateChanged(m_state);
    if (events.stateChange)
        events.stateChange(*this);
    if (events.afterPost)
        events.afterPost(*this);
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    const bool inserting = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    if (inserting) {
        Row *r = m_insertRow;
        m_insertRow = nullptr;
        const int idx = viewIndexOf(r);
        if (idx >= 0)
            m_view.erase(m_view.begin() + idx);
        removeRowFromStore(r);
        m_cur = m_view.empty() ? -1 : std::clamp(idx, 0, int(m_view.size()) - 1);
        if (m_frozen == 0) {
            emit rowRemoved(idx);
            emit currentChanged(m_cur);
        } else {
            m_frozenDirty = true;
        }
    } else if (m_frozen == 0) {
        emit rowChanged(m_cur);
    } else {
        m_frozenDirty = true;
    }
    if (m_frozen == 0)
        emit stateChanged(m_state);
    if (events.stateChange)
        events.stateChange(*this);
    if (events.afterCancel)
        events.afterCancel(*this);
    if (inserting && events.afterScroll)
        events.afterScroll(*this);
}

void DataSet::remove()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw TmError(QStringLiteral("Não há registro para excluir em %1").arg(objectName()));
    if (m_state == DataSetState::Edit)
        cancel();
    if (events.beforeDelete)
        events.beforeDelete(*this);
    Row *r = currentRow();
    const int idx = m_cur;
    m_view.erase(m_view.begin() + idx);
    if (r->status == UpdateStatus::Inserted)
        removeRowFromStore(r);
    else
        markChanged(r, UpdateStatus::Deleted);
    m_cur = m_view.empty() ? -1 : std::min(idx, int(m_view.size()) - 1);
    m_eof = m_view.empty();
    m_bof = m_view.empty();
    if (m_frozen == 0) {
        emit rowRemoved(idx);
        emit currentChanged(m_cur);
    } else {
        m_frozenDirty = true;
    }
    if (events.afterDelete)
        events.afterDelete(*this);
    if (events.afterScroll)
        events.afterScroll(*this);
}

// --- navigation

int DataSet::viewIndexOf(const Row *row) const
{
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

size_t DataSet::rowsIndexOf(const Row *row) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [row](const auto &p) { return p.get() == row; });
    return size_t(it - m_rows.begin());
}

void DataSet::removeRowFromStore(Row *row)
{
    const size_t i = rowsIndexOf(row);
    if (i < m_rows.size())
        m_rows.erase(m_rows.begin() + std::ptrdiff_t(i));
}

void DataSet::notifyCurrent()
{
    if (m_frozen == 0)
        emit currentChanged(m_cur);
    else
        m_frozenDirty = true;
}

void DataSet::notifyReset()
{
    if (m_frozen > 0) {
        m_frozenDirty = true;
        return;
    }
    emit dataReset();
    emit currentChanged(m_cur);
}

void DataSet::setCurrent(int row, bool scrollEvent)
{
    const Row *before = currentRow();
    m_cur = row;
    if (currentRow() == before && before)
        return;
    notifyCurrent();
    if (scrollEvent && events.afterScroll)
        events.afterScroll(*this);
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
    return r ? r->id : 0;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    return b && std::any_of(m_view.begin(), m_view.end(), [b](const Row *r) { return r->id == b; });
}

bool DataSet::gotoBookmark(Bookmark b)
{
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
    if (m_frozen == 0)
        return;
    if (--m_frozen == 0 && m_frozenDirty) {
        m_frozenDirty = false;
        emit dataReset();
        emit currentChanged(m_cur);
        emit stateChanged(m_state);
    }
}

// --- filter

bool DataSet::passes(const Row *row) const
{
    return !m_filtered || m_bound.matches(row->values.data());
}

void DataSet::rebuildView(Row *keep)
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Deleted && passes(r.get()))
            m_view.push_back(r.get());
    if (keep) {
        const int i = viewIndexOf(keep);
        m_cur = i >= 0 ? i : (m_view.empty() ? -1 : std::clamp(m_cur, 0, int(m_view.size()) - 1));
    }
}

void DataSet::setFilter(const Filter &filter)
{
    if (isActive() && m_filtered) {
        checkBrowseMode();
        BoundFilter bound(filter, m_fields); // may throw: the old filter stays
        m_filter = filter;
        m_bound = std::move(bound);
        rebuildView();
        m_cur = m_view.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_view.empty();
        notifyReset();
        if (events.afterScroll)
            events.afterScroll(*this);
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
    BoundFilter bound = on ? BoundFilter(m_filter, m_fields) : BoundFilter();
    m_filtered = on;
    m_bound = std::move(bound);
    rebuildView();
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset();
    if (events.afterScroll)
        events.afterScroll(*this);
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
                const QString s = v.toString(), t = k.value.toString();
                if (partial ? !s.startsWith(t, cs) : s.compare(t, cs) != 0)
                    return false;
            } else if (k.value.typeId() == QMetaType::Double || v.typeId() == QMetaType::Double
                       || k.value.typeId() == QMetaType::LongLong || k.value.typeId() == QMetaType::Int
                       || k.value.typeId() == QMetaType::Short) {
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

int DataSet::changeCount() const
{
    int n = 0;
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            ++n;
    return n;
}

UpdateStatus DataSet::updateStatus() const
{
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const Row *r = currentRow();
    return r ? r->status : UpdateStatus::Unmodified;
}

void DataSet::revertRow(Row *row)
{
    switch (row->status) {
    case UpdateStatus::Unmodified: return;
    case UpdateStatus::Inserted: {
        const int idx = viewIndexOf(row);
        if (idx >= 0)
            m_view.erase(m_view.begin() + idx);
        removeRowFromStore(row);
        return;
    }
    case UpdateStatus::Modified:
    case UpdateStatus::Deleted:
        if (row->original)
            row->values = *row->original;
        row->original.reset();
        row->status = UpdateStatus::Unmodified;
        row->changeSeq = 0;
        return;
    }
}

void DataSet::revertRecord()
{
    checkActive();
    if (isEditing())
        cancel();
    Row *r = currentRow();
    if (!r || r->status == UpdateStatus::Unmodified)
        return;
    revertRow(r);
    Row *keep = r->status == UpdateStatus::Unmodified ? r : nullptr;
    rebuildView(keep);
    if (!keep)
        m_cur = m_view.empty() ? -1 : std::clamp(m_cur, 0, int(m_view.size()) - 1);
    notifyReset();
}

void DataSet::cancelUpdates()
{
    if (!isActive())
        return;
    if (isEditing())
        cancel();
    Row *keep = currentRow();
    std::vector<Row *> pending;
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified)
            pending.push_back(r.get());
    if (pending.empty())
        return;
    for (Row *r : pending) {
        if (r == keep && r->status == UpdateStatus::Inserted)
            keep = nullptr;
        revertRow(r);
    }
    rebuildView(keep);
    if (!keep)
        m_cur = m_view.empty() ? -1 : std::clamp(m_cur, 0, int(m_view.size()) - 1);
    notifyReset();
}
