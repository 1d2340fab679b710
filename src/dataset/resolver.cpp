/*
 * Writes a dataset's pending row changes to its update table, one row at a time, as UPDATE, INSERT
 * or DELETE statements with positional parameters built from the fields' provider flags. apply
 * takes the pending rows from the RowStore in change order. When a transaction is already open, it
 * puts each row behind a savepoint and calls writeRow. A written row is settled or removed through
 * RowStore::written. A refused row becomes a Failure: with a reconcile handler, reconcile hands
 * the handler the new, old and current server values and carries out its answer on the row.
 * Without a handler, the first failure is thrown as a TmError after all rows are tried.
 */
#include "dataset/resolver.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/session.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

// What a refused row carries to reconcile or to the final TmError: a message for the user, the
// DETAIL text of the server error (empty when there is none) and the driver's native error code,
// which reconcile reports as sqlState.
struct Resolver::Failure {
    QString message;
    QString context;
    QString code;
};

namespace {

// An invalid QVariant and a typed null both count as null.
bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Empty text is written as NULL.
QVariant writeValue(const Field *f, const QVariant &v)
{
    // Normalises a value before it is written or compared, so a text field's "" and NULL count as
    // the same value and an edit from NULL to "" writes nothing.
    if (isNullValue(v))
        return QVariant();
    if (f->isText() && v.toString().isEmpty())
        return QVariant();
    return v;
}

// Takes the text after "DETAIL:" up to the end of its line in the server message; for example
// "...\nDETAIL: Key (id)=(5) already exists." gives "Key (id)=(5) already exists.", and no such
// line gives an empty string.
QString detailOf(const QSqlError &e)
{
    // Built once and shared by every call.
    static const QRegularExpression detail(QStringLiteral("\\bDETAIL:\\s*([^\\n]*)"));
    const auto m = detail.match(e.databaseText());
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Forward-only is set before prepare; values bind in order to the ? marks. A failed prepare or
// exec is thrown as the QSqlError, which writeRow turns into a Failure and readServerRow swallows.
void execOn(QSqlQuery &q, const QString &sql, const std::vector<QVariant> &values)
{
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        throw q.lastError();
}

// Returns the executed query positioned before its first row.
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const std::vector<QVariant> &values)
{
    QSqlQuery q(db);
    execOn(q, sql, values);
    return q;
}

// Runs unprepared SQL; the result is ignored by every caller in apply.
bool plainExec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

// Inside an explicit transaction the transaction began before this statement.
bool inTransaction(const QSqlDatabase &db)
{
    // Outside an explicit transaction each statement is its own transaction, so both timestamps
    // are equal and this answers false.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT transaction_timestamp() <> statement_timestamp()")))
        return true; // an aborted transaction refuses every statement
    return q.next() && q.value(0).toBool();
}

// Message for an UPDATE or DELETE whose key matched no row.
const QString kNotFound = QStringLiteral("Registro não encontrado ou alterado por outro usuário");

} // namespace

// m_dataSet and m_rows are referenced, not owned, and must outlive the resolver.
Resolver::Resolver(DataSet &dataSet, RowStore &rows, std::function<void(StoredRow *)> dropRow)
    : m_dataSet(dataSet), m_rows(rows), m_dropRow(std::move(dropRow))
{
}

// Each dot-separated part must be a plain identifier; it is lower-cased and then quoted by the
// driver. "Sales.Orders" gives the quoted sales and orders joined by a dot, while "a b" or "x..y"
// (an empty part fails the pattern) throws TmError, as does an empty update table.
QString Resolver::quotedTable() const
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    const QString table = m_dataSet.updateTable();
    if (table.isEmpty())
        throw TmError(QStringLiteral("Tabela de atualização não definida para %1").arg(m_dataSet.objectName()));
    QStringList parts;
    for (const QString &p : table.split(QLatin1Char('.'))) {
        if (!ident.match(p).hasMatch())
            throw TmError(QStringLiteral("Nome de tabela inválido: %1").arg(table));
        parts << m_dataSet.database().driver()->escapeIdentifier(p.toLower(), QSqlDriver::TableName);
    }
    return parts.join(QLatin1Char('.'));
}

QString Resolver::quotedColumn(const Field *f) const
{
    // The origin name is quoted as it stands, with no lower-casing, unlike the table name.
    return m_dataSet.database().driver()->escapeIdentifier(f->originName(), QSqlDriver::FieldName);
}

// The WHERE uses the key values from before the change, so a row whose key was edited is still
// found under its old key. Parameters go in statement order, SET values first: "UPDATE t SET a =
// ?, b = ? WHERE id = ?" binds [a, b, id].
void Resolver::writeRow(StoredRow *row, UpdateKind kind, QSqlQuery &q)
{
    const QString table = quotedTable();
    const QVariant *old = row->oldValues();
    QStringList where;
    std::vector<QVariant> whereValues;
    if (kind != UpdateKind::Insert) {
        for (const auto &f : m_dataSet.fields()) {
            if (!(f->providerFlags() & ProviderFlag::InKey))
                continue;
            where << quotedColumn(f.get()) + QStringLiteral(" = ?");
            whereValues.push_back(old[size_t(f->index())]);
        }
        // Only Modify and Delete need a key; an Insert never throws here.
        if (where.isEmpty())
            throw Failure{QStringLiteral("Nenhum campo chave definido para gravar em %1").arg(m_dataSet.updateTable()), {}, {}};
    }
    QString sql;
    std::vector<QVariant> values;
    switch (kind) {
    // Only InUpdate fields whose normalised value changed are set; if none changed, the method
    // returns before executing, and apply still counts the row as written.
    case UpdateKind::Modify: {
        QStringList sets;
        for (const auto &f : m_dataSet.fields()) {
            const size_t i = size_t(f->index());
            if (!(f->providerFlags() & ProviderFlag::InUpdate))
                continue;
            const QVariant now = writeValue(f.get(), row->values[i]);
            if (sameValue(now, writeValue(f.get(), old[i])))
                continue;
            sets << quotedColumn(f.get()) + QStringLiteral(" = ?");
            values.push_back(now);
        }
        if (sets.isEmpty())
            return; // nothing to write
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        break;
    }
    // Null values are left out so the table's column defaults apply; with no column left, DEFAULT
    // VALUES is used.
    case UpdateKind::Insert: {
        QStringList cols, marks;
        for (const auto &f : m_dataSet.fields()) {
            if (!(f->providerFlags() & ProviderFlag::InUpdate))
                continue;
            const QVariant v = writeValue(f.get(), row->values[size_t(f->index())]);
            if (isNullValue(v))
                continue;
            cols << quotedColumn(f.get());
            marks << QStringLiteral("?");
            values.push_back(v);
        }
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        break;
    }
    case UpdateKind::Delete:
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND ")));
        break;
    }
    // The WHERE marks follow the SET marks, so the key values go last; for Insert whereValues is
    // empty.
    values.insert(values.end(), whereValues.begin(), whereValues.end());
    if (statementObserved()) {
        // positional values, keyed by their position from 1
        QVariantMap observed;
        for (size_t i = 0; i < values.size(); ++i)
            observed.insert(QString::number(i + 1), values[i]);
        observeStatement(sql, observed);
    }
    try {
        execOn(q, sql, values);
        // No row affected means the key matched nothing, because the row was deleted or its key
        // changed since it was read. The row is refused with the not-found message. That Failure
        // is not a QSqlError, so it passes the catch below unchanged.
        if (kind != UpdateKind::Insert && q.numRowsAffected() == 0)
            throw Failure{kNotFound, {}, {}};
    } catch (const QSqlError &e) {
        // Server errors become a Failure: the readable message, the DETAIL line and the native
        // code.
        throw Failure{dbErrorMessage(e), detailOf(e), e.nativeErrorCode()};
    }
}

// The row as the table holds it now, found by the key values of keySource.
// present[i] tells which fields the table has.
std::optional<std::vector<QVariant>> Resolver::readServerRow(const QVariant *keySource, std::vector<bool> *present)
{
    // The selected columns are the InUpdate and InKey fields; idx maps result column c back to the
    // field index.
    const auto &fields = m_dataSet.fields();
    QStringList cols, where;
    std::vector<int> idx;
    std::vector<QVariant> keyValues;
    for (const auto &f : fields) {
        if (f->providerFlags() & (ProviderFlag::InUpdate | ProviderFlag::InKey)) {
            cols << quotedColumn(f.get());
            idx.push_back(f->index());
        }
        if (f->providerFlags() & ProviderFlag::InKey) {
            where << quotedColumn(f.get()) + QStringLiteral(" = ?");
            keyValues.push_back(keySource[size_t(f->index())]);
        }
    }
    // Without a key or any column there is nothing to look up; the row stays unknown.
    if (where.isEmpty() || cols.isEmpty())
        return std::nullopt;
    try {
        QSqlQuery q = exec(m_dataSet.database(), QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                                     .arg(cols.join(QStringLiteral(", ")), quotedTable(), where.join(QStringLiteral(" AND "))),
                           keyValues);
        // When no row is found, present is left untouched, so callers must test the result before
        // reading present.
        if (!q.next())
            return std::nullopt;
        std::vector<QVariant> out(fields.size());
        // Fields not selected stay absent and unset in out.
        present->assign(fields.size(), false);
        for (size_t c = 0; c < idx.size(); ++c) {
            const int i = idx[c];
            const QVariant v = q.value(int(c));
            // Values come converted to the dataset's type by the field's pgType, with NULL as an
            // invalid QVariant, as in a fetched row.
            out[size_t(i)] = v.isNull() ? QVariant() : datasetValue(v, fields[size_t(i)]->pgType());
            (*present)[size_t(i)] = true;
        }
        return out;
    } catch (const QSqlError &) {
        return std::nullopt; // the current values stay unknown
    }
}

// Fills a ReconcileError with three value lists, one entry per field. New values: all fields for
// an Insert, only the changed ones for a Modify, none for a Delete. Old values: every field except
// for an Insert. Current values: only the server values that differ from ours. It then asks the
// dataset's handler and applies its answer to the row and the store.
ReconcileAction Resolver::reconcile(StoredRow *row, UpdateKind kind, const Failure &failure)
{
    const auto &fields = m_dataSet.fields();
    const size_t n = fields.size();
    const QVariant *old = row->oldValues();
    ReconcileError err;
    err.message = failure.message;
    err.context = failure.context;
    err.sqlState = failure.code;
    for (size_t i = 0; i < n; ++i) {
        const Field *f = fields[i].get();
        std::optional<QVariant> nv, ov;
        if (kind == UpdateKind::Insert)
            nv = row->values[i];
        else if (kind == UpdateKind::Modify && !sameValue(writeValue(f, row->values[i]), writeValue(f, old[i])))
            nv = row->values[i];
        if (kind != UpdateKind::Insert)
            ov = old[i];
        err.newValues << nv;
        err.oldValues << ov;
    }
    std::vector<bool> present;
    // A new row is looked up by the key in its new values, since it has no old ones; other rows by
    // their old key.
    const auto server = readServerRow(kind == UpdateKind::Insert ? row->values.data() : old, &present);
    for (size_t i = 0; i < n; ++i) {
        std::optional<QVariant> cv;
        if (server && present[i]) {
            const QVariant &mine = kind == UpdateKind::Insert ? row->values[i] : old[i];
            // An empty current entry means unchanged or unknown. mine is the inserted value or the
            // pre-change value.
            if (!sameValue((*server)[i], mine))
                cv = (*server)[i];
        }
        err.curValues << cv;
    }

    const ReconcileAction action = m_dataSet.events.reconcileError(m_dataSet, kind, err);
    switch (action) {
    // Skip and Abort leave the row pending as it is, so it is tried again at the next apply.
    case ReconcileAction::Skip:
    case ReconcileAction::Abort:
        break;
    case ReconcileAction::Cancel:
        // An inserted row never reached the table, so it is dropped from the dataset; any other
        // row gets back its original values and its change is dropped.
        if (row->status == UpdateStatus::Inserted)
            m_dropRow(row);
        else
            m_rows.revert(row);
        break;
    case ReconcileAction::Correct:
        // Corrections are keyed by field index; out-of-range keys are ignored. Values are coerced
        // to the field's type. The row stays pending with its status, to be written again at the
        // next apply.
        for (auto it = err.corrections.constBegin(); it != err.corrections.constEnd(); ++it) {
            if (it.key() < 0 || size_t(it.key()) >= n)
                continue;
            const QVariant v = isNullValue(it.value()) ? QVariant() : fields[size_t(it.key())]->coerce(it.value());
            row->values[size_t(it.key())] = v;
        }
        m_rows.touch();
        break;
    case ReconcileAction::Merge:
        if (server) {
            // base starts as the pre-change values; the fields found on the server overwrite it.
            auto base = std::make_unique<std::vector<QVariant>>(old, old + n);
            for (size_t i = 0; i < n; ++i) {
                if (!present[i])
                    continue;
                // For a Modify, a field the user left unchanged takes the server value, while the
                // user's edits stay.
                if (kind == UpdateKind::Modify && sameValue(row->values[i], old[i]))
                    row->values[i] = (*server)[i];
                (*base)[i] = (*server)[i];
            }
            // The server values become the row's original, so the next write finds the row by the
            // server's key and sends only the fields that differ from the server. An inserted row
            // gets no original.
            if (kind != UpdateKind::Insert)
                row->original = std::move(base);
            m_rows.touch();
        }
        break;
    case ReconcileAction::Refresh:
        if (server) {
            for (size_t i = 0; i < n; ++i)
                if (present[i])
                    row->values[i] = (*server)[i];
            // Fields the server row lacks fall back to their original values, when there are any.
            if (row->original)
                for (size_t i = 0; i < n; ++i)
                    if (!present[i])
                        row->values[i] = (*row->original)[i];
            m_rows.touch();
            // The row now matches the server, so its pending change is dropped.
            RowStore::settle(row);
        } else {
            // No current server row, because it was not found or could not be read, so the row
            // leaves the dataset.
            m_dropRow(row);
        }
        break;
    }
    return action;
}

Resolver::Outcome Resolver::apply(const StoredRow *current)
{
    Outcome out;
    // Rows come in the order their changes were made, so for example an insert made before an edit
    // is written first.
    const std::vector<StoredRow *> rows = m_rows.pending();
    if (rows.empty())
        return out;
    const QSqlDatabase db = m_dataSet.database();
    quotedTable(); // a missing or invalid table name fails before anything is written
    // Outside a transaction each statement commits alone, so a refused row cannot undo others and
    // no savepoint is needed.
    const bool savepoints = inTransaction(db);
    const bool handled = bool(m_dataSet.events.reconcileError);
    Failure first;
    for (StoredRow *row : rows) {
        const UpdateKind kind = row->pendingKind();
        // The savepoint name is reused: each row's savepoint is released or rolled back before the
        // next one is set.
        if (savepoints)
            plainExec(db, QStringLiteral("SAVEPOINT tm_apply"));
        // the statement is freed after a failed row is rolled back, not inside the aborted transaction
        QSqlQuery q(db);
        try {
            writeRow(row, kind, q);
            if (savepoints)
                plainExec(db, QStringLiteral("RELEASE SAVEPOINT tm_apply"));
            // A written delete leaves the store; any other written row becomes unmodified.
            m_rows.written(row, kind);
        } catch (const Failure &failure) {
            if (savepoints)
                plainExec(db, QStringLiteral("ROLLBACK TO SAVEPOINT tm_apply"));
            // refused counts every refused row, whether or not a handler saw it.
            ++out.refused;
            if (!handled) {
                // Only the first refusal is kept for the final error.
                if (first.message.isEmpty())
                    first = failure;
                continue;
            }
            if (row == current)
                out.currentRefused = true;
            const ReconcileAction action = reconcile(row, kind, failure);
            out.rowsChanged = out.rowsChanged || (action != ReconcileAction::Skip && action != ReconcileAction::Abort);
            // Abort leaves this row and every later row pending and unwritten.
            if (action == ReconcileAction::Abort)
                break;
        }
    }
    // Thrown only after every row was tried, so the rows already written stay written.
    if (out.refused > 0 && !handled)
        throw TmError(first.message, first.code);
    return out;
}
