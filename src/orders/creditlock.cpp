/*
 * Implements a counted server lock on a client's network. The first hold runs a statement that
 * returns a key and whether the network was locked. Nested holds only raise the count, and the
 * last release frees the lock by that key. A client found unlocked is remembered and not queried
 * again.
 */
#include "orders/creditlock.h"
#include "frame/session.h"
#include "frame/sqlres.h"

#include <QSqlQuery>

CreditLock::~CreditLock()
{
    try {
        releaseAll();
    } catch (...) {
        // a closed connection took the lock with it
    }
}

void CreditLock::hold(double cliente)
{
    if (m_count > 0) {
        ++m_count;
        return;
    }
    m_locked = false;
    // A client whose last hold found no lock skips the query and holds only by count; client 0 is
    // always queried.
    if (cliente != m_unlimitedClient || cliente == 0) {
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("orders/trava_credito_rede")),
                              {{QStringLiteral("CODIGO_CLIENTE"), cliente}});
        if (q.next()) {
            m_key = q.value(0).toInt();
            m_locked = q.value(1).toInt() == 1;
        }
        m_unlimitedClient = m_locked ? 0 : cliente;
    }
    m_count = 1;
}

void CreditLock::release()
{
    if (m_count == 0)
        return;
    if (--m_count == 0 && m_locked) {
        m_locked = false;
        execSql(sqlStatement(QStringLiteral("orders/libera_credito_rede")), {{QStringLiteral("CHAVE"), m_key}});
    }
}

void CreditLock::releaseAll()
{
    if (m_count == 0)
        return;
    // Setting the count to one makes the single release drop the last hold and free the server
    // lock.
    m_count = 1;
    release();
}
