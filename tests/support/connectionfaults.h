#pragma once
// Faults of the module's connection for tests: the backend ended by the server
// before a chosen statement, and what the operator is told meanwhile.
#include "controls/TReconcileErrorForm.h"
#include "controls/dialogs.h"
#include "frame/session.h"
#include "support/testdb.h"

#include <QLabel>
#include <QStringList>

// Ends the module's backend from the superuser connection just before the
// at-th statement the module sends (0: never), waiting until it is gone.
class Breaker {
public:
    explicit Breaker(int at) : m_at(at)
    {
        const qint64 pid = sqlValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        setStatementObserver([this, pid](const QString &sql, const QVariantMap &) {
            m_sent << sql.simplified();
            if (int(m_sent.size()) != m_at)
                return;
            if (!adminValue(QStringLiteral("SELECT pg_terminate_backend(:P, 10000)"), {{QStringLiteral("P"), pid}}).toBool())
                qFatal("the module's backend %lld did not end", pid);
        });
    }
    ~Breaker() { setStatementObserver({}); }
    const QStringList &sent() const { return m_sent; }

private:
    int m_at;
    QStringList m_sent;
};

// Every message and modal screen the operator would see, answered No / Cancel.
class Operator : public Dialogs::Handler {
public:
    Operator() : m_previous(Dialogs::handler()) { Dialogs::setHandler(this); }
    ~Operator() override { Dialogs::setHandler(m_previous); }

    QMessageBox::StandardButton message(const Dialogs::Message &m) override
    {
        seen << m.text;
        return m.kind == Dialogs::Kind::Confirmation ? QMessageBox::No : QMessageBox::Ok;
    }
    int execModal(QWidget *screen) override
    {
        if (auto *form = qobject_cast<TReconcileErrorForm *>(screen))
            seen << form->ErrorMsg->text();
        else
            seen << QStringLiteral("modal %1").arg(screen ? screen->objectName() : QString());
        return 0;
    }
    QStringList seen;

private:
    Dialogs::Handler *m_previous;
};

// What the module says of a lost connection.
inline bool tellsConnectionLost(const QString &text)
{
    return text.contains(QStringLiteral("Conexão com o banco de dados perdida"));
}

// Told once of the lost connection and of nothing else, or nothing at all when
// the step completed (a follow-up after the closing may still tell its failure).
inline void checkToldOnce(bool completed, const QStringList &told)
{
    QVERIFY2(told.size() == (completed ? told.size() : 1) && told.size() <= 1, qPrintable(told.join(QLatin1String(" / "))));
    if (!told.isEmpty())
        QVERIFY2(tellsConnectionLost(told.first()), qPrintable(told.first()));
}

