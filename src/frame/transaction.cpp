/*
 * Wraps a unit of work in BEGIN and COMMIT, counting the Transactions open on each connection name
 * on this thread. While one is open, each further one becomes a savepoint named after the depth it
 * starts at. Inner objects must finish before outer ones, because the names and the counter follow
 * a stack.
 */
#include "frame/transaction.h"
#include "frame/errors.h"
#include "frame/session.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Open transactions per connection name (screens run on one thread).
thread_local QHash<QString, int> openDepth;

void execOrThrow(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
}

} // namespace

Transaction::Transaction()
    : Transaction(Global_Library ? Global_Library->DBXConnection() : QSqlDatabase())
{
}

Transaction::Transaction(const QSqlDatabase &db) : m_db(db)
{
    begin();
}

void Transaction::begin()
{
    if (!m_db.isValid() || !m_db.isOpen())
        throw TmError(QStringLiteral("Conexão com o banco de dados não iniciada"));
    // The first Transaction on a connection starts the real transaction; the second gets
    // tm_savepoint_1, the third tm_savepoint_2.
    int &depth = openDepth[m_db.connectionName()];
    if (depth == 0) {
        observeStatement(QStringLiteral("BEGIN"), {});
        if (!m_db.transaction())
            throw TmError(dbErrorMessage(m_db.lastError()), m_db.lastError().nativeErrorCode());
    } else {
        m_savepoint = QStringLiteral("tm_savepoint_%1").arg(depth);
        execOrThrow(m_db, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++depth;
    m_open = true;
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        rollback();
    } catch (...) {
        // a destructor never throws: the connection's own error stays for the caller
    }
}

void Transaction::commit()
{
    if (!m_open)
        return;
    m_open = false;
    // The depth drops before any statement runs, so a failing commit still leaves the count right.
    --openDepth[m_db.connectionName()];
    if (isNested()) {
        execOrThrow(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        return;
    }
    observeStatement(QStringLiteral("COMMIT"), {});
    if (!m_db.commit()) {
        // The error is kept before rollback() can replace it.
        const QSqlError e = m_db.lastError();
        m_db.rollback();
        throw TmError(dbErrorMessage(e), e.nativeErrorCode());
    }
}

void Transaction::rollback()
{
    if (!m_open)
        return;
    m_open = false;
    --openDepth[m_db.connectionName()];
    if (isNested())
        execOrThrow(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
    else
        m_db.rollback();
}
