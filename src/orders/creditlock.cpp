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
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("orders/trava_credito_rede")),
                          {{QStringLiteral("CODIGO_CLIENTE"), cliente}});
    m_key = q.next() ? q.value(1).toInt() : 0;
    m_count = 1;
}

void CreditLock::release()
{
    if (m_count == 0)
        return;
    if (--m_count == 0)
        execSql(sqlStatement(QStringLiteral("orders/libera_credito_rede")), {{QStringLiteral("CHAVE"), m_key}});
}

void CreditLock::releaseAll()
{
    if (m_count == 0)
        return;
    m_count = 1;
    release();
}
