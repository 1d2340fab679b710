// Writing a dataset's change log to its update table, row by row, by key.
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/session.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

// Carries a row's write failure from writeRow to applyUpdates: the message, the DETAIL text as
// context, and the native error code.
struct DataSet::Failure {
    QString message;
    QString context;
    QString code;
};

namespace {

bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Empty text is written as NULL.
QVariant writeValue(const Field *f, const QVariant &v)
{
    if (isNullValue(v))
        return QVariant();
    // After this step an empty string and NULL compare equal for text fields, so clearing a NULL
    // text to "" is not seen as a change.
    if (f->isText() && v.toString().isEmpty())
        return QVariant();
    return v;
}

QString detailOf(const QSqlError &e)
{
    // Takes the rest of the line after "DETAIL:" in the server text. A message without such a line
    // gives an empty context.
    static const QRegularExpression detail(QStringLiteral("\\bDETAIL:\\s*([^\\n]*)"));
    const auto m = detail.match(e.databaseText());
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

void execOn(QSqlQuery &q, const QString &sql, const std::vector<QVariant> &values)
{
    // Values bind by position in the order given, matching the "?" marks of sql. A failed prepare
    // or exec throws the QSqlError for the caller to catch.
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

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const std::vector<QVariant> &values)
{
    QSqlQuery q(db);
    execOn(q, sql, values);
    return q;
}

// The savepoint calls below ignore the boolean result.
bool plainExec(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

// Inside an explicit transaction the transaction began before this statement.
bool inTransaction(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    // transaction_timestamp is when the transaction began and statement_timestamp is when this
    // statement began. In autocommit each statement is its own transaction, so the two are equal.
    if (!q.exec(QStringLiteral("SELECT transaction_timestamp() <> statement_timestamp()")))
        return true; // an aborted transaction refuses every statement
    return q.next() && q.value(0).toBool();
}

// Reported when an update or delete touches no row, because the key no longer matches.
const QString kNotFound = QStringLiteral("Registro não encontrado ou alterado por outro usuário");

} // namespace

QString DataSet::quotedTable() const
{
    // Each dot-separated part must be a plain identifier. It is lowercased, as the server folds
    // unquoted names, and then quoted by the driver, so "Vendas.Pedido" becomes quoted vendas and
    // pedido joined by a dot.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (m_updateTable.isEmpty())
        throw TmError(QStringLiteral("Tabela de atualização não definida para %1").arg(objectName()));
    QStringList parts;
    for (const QString &p : m_updateTable.split(QLatin1Char('.'))) {
        if (!ident.match(p).hasMatch())
            throw TmError(QStringLiteral("Nome de tabela inválido: %1").arg(m_updateTable));
        parts << database().driver()->escapeIdentifier(p.toLower(), QSqlDriver::TableName);
    }
    return parts.join(QLatin1Char('.'));
}

QString DataSet::quotedColumn(const Field *f) const
{
    // Column names are quoted as stored, without lowercasing.
    return database().driver()->escapeIdentifier(f->originName(), QSqlDriver::FieldName);
}

std::vector<DataSet::Row *> DataSet::pendingRows() const
{
    std::vector<Row *> out;
    // Unchanged rows are left out, and so is m_insertRow.
    for (const auto &r : m_rows)
        if (r->status != UpdateStatus::Unmodified && r.get() != m_insertRow)
            out.push_back(r.get());
    // Rows are written in changeSeq order, which is the order in which they were changed.
    std::sort(out.begin(), out.end(), [](const Row *a, const Row *b) { return a->changeSeq < b->changeSeq; });
    return out;
}

void DataSet::writeRow(Row *row, UpdateKind kind, QSqlQuery &q)
{
    const QString table = quotedTable();
    // Rows without a saved original, such as inserts, compare against their current values.
    const std::vector<QVariant> &old = row->original ? *row->original : row->values;
    QStringList where;
    std::vector<QVariant> whereValues;
    // The WHERE clause uses the key fields' original values, so a row whose key was edited is
    // still found by its old key.
    if (kind != UpdateKind::Insert) {
        for (const auto &f : m_fields) {
            if (!(f->providerFlags() & ProviderFlag::InKey))
                continue;
            where << quotedColumn(f.get()) + QStringLiteral(" = ?");
            whereValues.push_back(old[size_t(f->index())]);
        }
        if (where.isEmpty())
            throw Failure{QStringLiteral("Nenhum campo chave definido para gravar em %1").arg(m_updateTable), {}, {}};
    }
    QString sql;
    std::vector<QVariant> values;
    switch (kind) {
    case UpdateKind::Modify: {
        QStringList sets;
        for (const auto &f : m_fields) {
            const size_t i = size_t(f->index());
            if (!(f->providerFlags() & ProviderFlag::InUpdate))
                continue;
            const QVariant now = writeValue(f.get(), row->values[i]);
            // Unchanged fields are left out of SET, with empty text and NULL treated as equal.
            if (sameValue(now, writeValue(f.get(), old[i])))
                continue;
            sets << quotedColumn(f.get()) + QStringLiteral(" = ?");
            values.push_back(now);
        }
        // When no field changed, no statement runs, and applyUpdates still marks the row as
        // applied.
        if (sets.isEmpty())
            return; // nothing to write
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
        break;
    }
    case UpdateKind::Insert: {
        QStringList cols, marks;
        for (const auto &f : m_fields) {
            if (!(f->providerFlags() & ProviderFlag::InUpdate))
                continue;
            const QVariant v = writeValue(f.get(), row->values[size_t(f->index())]);
            // NULL values are omitted so the table's column defaults apply. With no values left,
            // DEFAULT VALUES is used.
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
    // Key values follow the SET values, matching the order of the "?" marks in the statement.
    values.insert(values.end(), whereValues.begin(), whereValues.end());
    try {
        execOn(q, sql, values);
        // An update or delete that matched no row counts as a failure, because the row was changed
        // or removed elsewhere.
        if (kind != UpdateKind::Insert && q.numRowsAffected() == 0)
            throw Failure{kNotFound, {}, {}};
    } catch (const QSqlError &e) {
        // Database errors become Failures that carry the server's detail and native code.
        throw Failure{dbErrorMessage(e), detailOf(e), e.nativeErrorCode()};
    }
}

// The row as the table holds it now, found by the key values of keySource.
// present[i] tells which fields the table has.
std::optional<std::vector<QVariant>> DataSet::readServerRow(const std::vector<QVariant> &keySource, std::vector<bool> *present)
{
    // Every written or key field is selected so the handler can compare them all. present records
    // which fields came back.
    QStringList cols, where;
    std::vector<int> idx;
    std::vector<QVariant> keyValues;
    for (const auto &f : m_fields) {
        if (f->providerFlags() & (ProviderFlag::InUpdate | ProviderFlag::InKey)) {
            cols << quotedColumn(f.get());
            idx.push_back(f->index());
        }
        if (f->providerFlags() & ProviderFlag::InKey) {
            where << quotedColumn(f.get()) + QStringLiteral(" = ?");
            keyValues.push_back(keySource[size_t(f->index())]);
        }
    }
    // With no key or no columns, the row cannot be looked up.
    if (where.isEmpty() || cols.isEmpty())
        return std::nullopt;
    try {
        QSqlQuery q = exec(database(), QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                           .arg(cols.join(QStringLiteral(", ")), quotedTable(), where.join(QStringLiteral(" AND "))),
                           keyValues);
        if (!q.next())
            return std::nullopt;
        std::vector<QVariant> out(m_fields.size());
        // present is filled only when a row is found, and callers read it only in that case.
        present->assign(m_fields.size(), false);
        for (size_t c = 0; c < idx.size(); ++c) {
            const int i = idx[c];
            const QVariant v = q.value(int(c));
            // Values are brought to the dataset's type for the field's pgType, and NULLs become
            // invalid variants as in the rows.
            out[size_t(i)] = v.isNull() ? QVariant() : datasetValue(v, m_fields[size_t(i)]->pgType());
            (*present)[size_t(i)] = true;
        }
        return out;
    } catch (const QSqlError &) {
        return std::nullopt; // the current values stay unknown
    }
}

void DataSet::applied(Row *row, UpdateKind kind)
{
    // A deleted row leaves the store. Other rows drop their original and sequence, so pendingRows
    // skips them.
    if (kind == UpdateKind::Delete) {
        removeRowFromStore(row);
        return;
    }
    row->original.reset();
    row->status = UpdateStatus::Unmodified;
    row->changeSeq = 0;
}

ReconcileAction DataSet::reconcile(Row *row, UpdateKind kind, const Failure &failure)
{
    const size_t n = m_fields.size();
    const std::vector<QVariant> &old = row->original ? *row->original : row->values;
    ReconcileError err;
    err.message = failure.message;
    err.context = failure.context;
    err.sqlState = failure.code;
    // newValues holds every value for an insert, only the changed ones for a modify, and none for
    // a delete. oldValues is empty for an insert.
    for (size_t i = 0; i < n; ++i) {
        const Field *f = m_fields[i].get();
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
    // An insert has no original, so it is looked up by its own values; other rows are looked up by
    // their original key.
    const auto server = readServerRow(kind == UpdateKind::Insert ? row->values : old, &present);
    for (size_t i = 0; i < n; ++i) {
        std::optional<QVariant> cv;
        // curValues lists only server values that differ from what this client read or sent.
        if (server && present[i]) {
            const QVariant &mine = kind == UpdateKind::Insert ? row->values[i] : old[i];
            if (!sameValue((*server)[i], mine))
                cv = (*server)[i];
        }
        err.curValues << cv;
    }

    // The handler reads err and may fill err.corrections; its answer decides what happens to the
    // row.
    const ReconcileAction action = events.reconcileError(*this, kind, err);
    switch (action) {
    case ReconcileAction::Skip:
    case ReconcileAction::Abort:
        break;
    case ReconcileAction::Cancel:
        revertRow(row);
        break;
    case ReconcileAction::Correct:
        // Corrections are keyed by field index, and out-of-range keys are ignored. The row keeps
        // its status, so it stays pending for a later apply.
        for (auto it = err.corrections.constBegin(); it != err.corrections.constEnd(); ++it) {
            if (it.key() < 0 || size_t(it.key()) >= n)
                continue;
            const QVariant v = isNullValue(it.value()) ? QVariant() : m_fields[size_t(it.key())]->coerce(it.value());
            row->values[size_t(it.key())] = v;
        }
        break;
    case ReconcileAction::Merge:
        // Merge gives the server values to the fields this user left unchanged, and the server row
        // becomes the new original, so the next UPDATE compares against it and finds the row by
        // it. Without a server row nothing changes.
        if (server) {
            auto base = std::make_unique<std::vector<QVariant>>(old);
            for (size_t i = 0; i < n; ++i) {
                if (!present[i])
                    continue;
                if (kind == UpdateKind::Modify && sameValue(row->values[i], old[i]))
                    row->values[i] = (*server)[i];
                (*base)[i] = (*server)[i];
            }
            if (kind != UpdateKind::Insert)
                row->original = std::move(base);
        }
        break;
    case ReconcileAction::Refresh:
        // Refresh gives the row the server values and restores fields the table lacks from the
        // original. The row then counts as unchanged.
        if (server) {
            for (size_t i = 0; i < n; ++i)
                if (present[i])
                    row->values[i] = (*server)[i];
            if (row->original)
                for (size_t i = 0; i < n; ++i)
                    if (!present[i])
                        row->values[i] = (*row->original)[i];
            row->original.reset();
            row->status = UpdateStatus::Unmodified;
            row->changeSeq = 0;
        } else {
            // With no server row, the row is dropped from both the view and the store.
            const int idx = viewIndexOf(row);
            if (idx >= 0)
                m_view.erase(m_view.begin() + idx);
            removeRowFromStore(row);
        }
        break;
    }
    return action;
}

int DataSet::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    // A call made while updates are being applied returns 0.
    if (m_applying)
        return 0;
    const std::vector<Row *> rows = pendingRows();
    if (rows.empty())
        return 0;
    m_applying = true;
    // Clears m_applying whenever the function leaves, including when it throws.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_applying};

    const QSqlDatabase db = database();
    quotedTable(); // a missing or invalid table name fails before anything is written
    // Savepoints are used only inside an explicit transaction, so a failed row rolls back alone
    // and the transaction stays usable. In autocommit each statement already stands alone.
    const bool savepoints = inTransaction(db);
    Row *current = currentRow();
    int errors = 0;
    bool viewChanged = false;
    Failure first;
    for (Row *row : rows) {
        const UpdateKind kind = row->status == UpdateStatus::Inserted ? UpdateKind::Insert
                                : row->status == UpdateStatus::Deleted ? UpdateKind::Delete
                                                                       : UpdateKind::Modify;
        if (savepoints)
            plainExec(db, QStringLiteral("SAVEPOINT tm_apply"));
        // the statement is freed after a failed row is rolled back, not inside the aborted transaction
        QSqlQuery q(db);
        try {
            writeRow(row, kind, q);
            if (savepoints)
                plainExec(db, QStringLiteral("RELEASE SAVEPOINT tm_apply"));
            applied(row, kind);
        } catch (const Failure &failure) {
            if (savepoints)
                plainExec(db, QStringLiteral("ROLLBACK TO SAVEPOINT tm_apply"));
            // Without a handler, every row is still tried, and the first failure is thrown at the
            // end.
            ++errors;
            if (!events.reconcileError) {
                if (first.message.isEmpty())
                    first = failure;
                continue;
            }
            // A failed row is not kept as current through the rebuild, since the reconcile action
            // may remove it.
            if (row == current)
                current = nullptr;
            const ReconcileAction action = reconcile(row, kind, failure);
            // Only actions that can change or remove rows force the view to be rebuilt.
            viewChanged = viewChanged || (action != ReconcileAction::Skip && action != ReconcileAction::Abort);
            // Abort stops at this row, and the rows after it stay pending.
            if (action == ReconcileAction::Abort)
                break;
        }
    }
    if (viewChanged) {
        Row *keep = current ? current : nullptr;
        // If the current row was dropped, the row now at the cursor position is kept instead.
        if (!keep && m_cur >= 0 && m_cur < int(m_view.size()))
            keep = m_view[size_t(m_cur)];
        rebuildView(keep);
        if (!keep || viewIndexOf(keep) < 0)
            m_cur = m_view.empty() ? -1 : std::clamp(m_cur, 0, int(m_view.size()) - 1);
        notifyReset();
    }
    // Without a handler, the first failure surfaces as a TmError.
    if (errors > 0 && !events.reconcileError)
        throw TmError(first.message, first.code);
    // The count covers every row that failed, including those a handler resolved.
    return errors;
}
