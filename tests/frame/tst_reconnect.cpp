// The module's connection on a real server: values never inside the statement
// text, and a session the server ended found again with its set-up, once, with
// a transaction in flight failing whole.
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/pgdriver.h"
#include "frame/pgparams.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frame/transaction.h"
#include "support/testdb.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

namespace {

// Ends the module's backend from the superuser connection, waiting until it is gone.
void endModuleSession(const QSqlDatabase &db = Global_Library->DBXConnection())
{
    const qint64 pid = sqlValueOn(db, QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    // The second argument makes the server wait up to 10000 ms for the backend to exit, and the
    // result is true only if it exited, so the next module statement surely meets an ended
    // session.
    QVERIFY(adminValue(QStringLiteral("SELECT pg_terminate_backend(:P, 10000)"), {{QStringLiteral("P"), pid}}).toBool());
}

// The module settings of the cluster with more lines, in a private file named
// by the environment while it lives.
class ExtraSettings {
public:
    // The current value is kept before the new path is set, so the destructor can put it back.
    explicit ExtraSettings(const QByteArray &lines) : m_saved(qgetenv("TELEMARKETING_SETTINGS"))
    {
        QFile base(QString::fromLocal8Bit(m_saved));
        QVERIFY(base.open(QIODevice::ReadOnly));
        const QString path = m_dir.filePath(QStringLiteral("tm.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The base file is copied whole and the extra lines are added after it.
        f.write(base.readAll() + "\n" + lines + "\n");
        f.close();
        // Owner-only, as the file carries the login's password like the base settings.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The path stays valid while the object lives because m_dir owns the file; the destructor
        // restores the saved path and m_dir then removes the file.
        qputenv("TELEMARKETING_SETTINGS", QFile::encodeName(path));
    }
    ~ExtraSettings() { qputenv("TELEMARKETING_SETTINGS", m_saved); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// Every status text the operator is shown while it lives.
class StatusWatch {
public:
    StatusWatch()
    {
        // The sink captures this, so the destructor must clear it before the object goes.
        Notices::setStatusSink([this](const QString &text) { shown << text; });
    }
    ~StatusWatch() { Notices::setStatusSink({}); }
    // An empty string records the status line being cleared; the tests expect the wait message
    // followed by an empty entry.
    QStringList shown;
};

// Closes a session and waits until the server has let its backend go.
void closeAndWait(TGlobal_Library &session)
{
    // The pid is read before closing, because the connection cannot be queried afterwards.
    const qint64 pid = sqlValueOn(session.DBXConnection(), QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    session.close();
    // Polls until the server no longer lists the backend, so a later claim or clearing sees the
    // session as ended.
    QTRY_COMPARE(adminValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :P"), {{QStringLiteral("P"), pid}}).toInt(), 0);
}

QString serverLog()
{
    QFile log(TestCluster::get().dataDir + QStringLiteral("/server.log"));
    // An unreadable log gives an empty string.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// A statement of a path of the module: plain, inside a transaction, a dataset's
// read, or on the side connection of the payment requests.
void runThrough(const QString &path, const QString &sql, const QVariantMap &values)
{
    if (path == QLatin1String("statement")) {
        execSql(sql, values);
    } else if (path == QLatin1String("transaction")) {
        Transaction t;
        execSql(sql, values);
        t.commit();
    } else if (path == QLatin1String("dataset")) {
        DataSet d;
        d.setSql(sql);
        d.setParamsFrom(values);
        d.open();
    } else {
        // The guards run in reverse order: the side connection is closed, then the side handle is
        // destroyed, then the name is removed, so no handle to it is alive when removeDatabase
        // runs, even if the statement throws.
        const QString name = QStringLiteral("tm-side-test");
        const auto removing = qScopeGuard([&name] { QSqlDatabase::removeDatabase(name); });
        QSqlDatabase side = Global_Library->openSideConnection(name);
        const auto closing = qScopeGuard([&side] { side.close(); });
        execSqlOn(side, sql, values);
    }
}

// One row per path of runThrough; "side connection" reaches its last branch.
void pathRows()
{
    QTest::addColumn<QString>("path");
    for (const char *p : {"statement", "transaction", "dataset", "side connection"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

// Returns the message of a TmError thrown by run, or an empty string if none is thrown; other
// exceptions pass through.
QString errorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const TmError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestReconnect : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDatabase::instance().loadSmallFixture();
        // Companies 3 and 5 are the ones severalAddresses and endedSessionIsFoundAgain set.
        for (const char *company : {"3", "5"}) // the companies these sessions use
            TestDatabase::instance().allowCompany(QLatin1String(company));
        TestDatabase::instance().connectModule();
    }
    void init()
    {
        // Some tests leave the module's session closed, so each test starts with an open one.
        if (!Global_Library->isOpen())
            TestDatabase::instance().connectModule();
        // Every test that uses key 77 counts its rows from zero.
        execSql(QStringLiteral("DELETE FROM vanto.clausula_in WHERE chave = 77"));
    }

    void failingStatementLeavesNoValueInLog_data() { pathRows(); }
    void failingStatementLeavesNoValueInLog()
    {
        QFETCH(QString, path);
        // A unique value per run, so finding it in the log can only come from this statement.
        const QString secret = QStringLiteral("segredo-") + QUuid::createUuid().toString(QUuid::Id128);
        const QString error = errorOf([&] {
            // The value takes part in the WHERE clause, so it is sent to the server, and the
            // division by zero fails at run time.
            runThrough(path, QStringLiteral("SELECT 1 / 0 WHERE :S <> ''"), {{QStringLiteral("S"), secret}});
        });
        QVERIFY2(error.contains(QStringLiteral("division by zero")), qPrintable(error));
        const QString log = serverLog();
        // Checks that the failure was logged, so the absence of the secret below cannot come from
        // an empty or unreadable log.
        QVERIFY(log.contains(QStringLiteral("division by zero")));
        QVERIFY2(!log.contains(secret), "a bound value is in the server log");
    }

    // While a statement waits on a row another session holds (past its parsing),
    // a third session sees its text but not its value, and then cancels it.
    void runningStatementShowsNoValue_data() { pathRows(); }
    void runningStatementShowsNoValue()
    {
        QFETCH(QString, path);
        const QString secret = QStringLiteral("segredo-") + QUuid::createUuid().toString(QUuid::Id128);
        // ON CONFLICT DO NOTHING lets reruns reuse row 990.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa, codigo_cliente,"
            " id_agente_vendas, inicio_atendimento) VALUES (990, 1, 12, 100, now()) ON CONFLICT DO NOTHING"));
        QSqlDatabase admin = TestDatabase::instance().admin();
        QVERIFY(admin.transaction());
        QSqlQuery lock(admin);
        // The admin session holds row 990 until the rollback, so the module's FOR UPDATE below
        // waits on a lock.
        QVERIFY(lock.exec(QStringLiteral("SELECT 1 FROM vanto_crm.atendimento_callcenter WHERE id_atendimento_callcenter = 990 FOR UPDATE")));
        const TestCluster &c = TestCluster::get();
        const QString database = TestDatabase::instance().name();
        QString statement;
        // The watcher uses its own named connection because a QSqlDatabase connection belongs to
        // the thread that made it. It polls for up to 60 s for a statement waiting on a lock,
        // keeps its text, then cancels every such backend, which ends the module's wait with a
        // cancel error.
        std::unique_ptr<QThread> watcher(QThread::create([&] {
            {
                QSqlDatabase watch = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tm-watch"));
                watch.setHostName(c.socket);
                watch.setPort(c.port);
                watch.setUserName(c.admin);
                watch.setDatabaseName(database);
                if (!watch.open())
                    return;
                QDeadlineTimer deadline(60000);
                // statement is written by the watcher and read by the main thread only after
                // wait() returns.
                while (statement.isEmpty() && !deadline.hasExpired()) {
                    QSqlQuery q(watch);
                    q.exec(QStringLiteral("SELECT query FROM pg_stat_activity WHERE datname = current_database() "
                                          "AND wait_event_type = 'Lock'"));
                    if (q.next())
                        statement = q.value(0).toString();
                    else
                        QThread::msleep(20);
                }
                QSqlQuery cancel(watch);
                cancel.exec(QStringLiteral("SELECT pg_cancel_backend(pid) FROM pg_stat_activity "
                                           "WHERE datname = current_database() AND wait_event_type = 'Lock'"));
                watch.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("tm-watch"));
        }));
        watcher->start();
        const QString error = errorOf([&] {
            runThrough(path, QStringLiteral("SELECT id_atendimento_callcenter FROM vanto_crm.atendimento_callcenter"
                                            " WHERE id_atendimento_callcenter = 990 AND :S <> '' FOR UPDATE"),
                       {{QStringLiteral("S"), secret}});
        });
        // The main thread waits for the watcher before releasing the admin lock.
        watcher->wait();
        admin.rollback();
        QVERIFY2(error.contains(QStringLiteral("canceling statement")), qPrintable(error));
        // The text holds a placeholder, which shows the value travelled as a parameter and not
        // inside the statement.
        QVERIFY2(statement.contains(QStringLiteral("$1")), qPrintable(statement));
        QVERIFY2(!statement.contains(secret), qPrintable(statement));
    }

    // A statement with values is prepared once per session and then run by name,
    // also by the session found again after a lost one.
    void repeatedStatementIsPreparedOnce()
    {
        const QString sql = QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = :K AND numero > :N");
        const QString prepared = QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE :S");
        // Matches the server's form of the statement, with its placeholders $1 and $2.
        const QVariantMap like{{QStringLiteral("S"), QStringLiteral("%clausula_in WHERE chave = $1 AND numero > $2")}};
        for (int i = 0; i < 3; ++i)
            execSql(sql, {{QStringLiteral("K"), 77}, {QStringLiteral("N"), i}});
        // Three runs with different values leave one prepared statement in the session's
        // pg_prepared_statements.
        QCOMPARE(sqlValue(prepared, like).toInt(), 1);
        // The next execSql meets the ended session and runs on the new one, whose view must again
        // hold exactly one entry.
        endModuleSession();
        for (int i = 0; i < 3; ++i)
            execSql(sql, {{QStringLiteral("K"), 77}, {QStringLiteral("N"), i}});
        QCOMPARE(sqlValue(prepared, like).toInt(), 1);
    }

    void nulCharacterIsRefusedClearly_data() { pathRows(); }
    void nulCharacterIsRefusedClearly()
    {
        QFETCH(QString, path);
        // PostgreSQL text cannot hold a NUL character, so the module must refuse the value with
        // its own message.
        const QString text = QStringLiteral("antes") + QChar(0) + QStringLiteral("depois");
        const QString error = errorOf([&] {
            runThrough(path, QStringLiteral("SELECT length(:S)"), {{QStringLiteral("S"), text}});
        });
        QCOMPARE(error, nulCharacterMessage());
        // After the refusal the same session still runs statements.
        QCOMPARE(sqlValue(QStringLiteral("SELECT 1")).toInt(), 1);
    }

    // The session ended by the server before a statement: the statement runs on a
    // new session set up as the first (role, time zone, language, company), and the
    // operator was shown one status line while it was sought.
    void endedSessionIsFoundAgain_data() { pathRows(); }
    void endedSessionIsFoundAgain()
    {
        QFETCH(QString, path);
        if (path == QLatin1String("side connection"))
            QSKIP("a side connection lives for one request");
        // The company is set before the session ends, so the new session must carry company 5
        // (checked at the end).
        Global_Library->SetEmpresa(5);
        // The zone and pid of the first session are compared with those of the session that
        // replaces it.
        const QString zone = sqlValue(QStringLiteral("SHOW TimeZone")).toString();
        const qint64 before = sqlValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        StatusWatch status;
        endModuleSession();
        // With N = 3 the condition holds, so exactly one row is inserted on the new session.
        runThrough(path, QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) SELECT 77, :N WHERE :N > 0"),
                   {{QStringLiteral("N"), 3}});
        QCOMPARE(status.shown, QStringList({connectionLostWaitMessage(), QString()}));
        QVERIFY(sqlValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() != before);
        QCOMPARE(sqlValue(QStringLiteral("SELECT current_user")).toString(), QStringLiteral("vanto_user"));
        QCOMPARE(sqlValue(QStringLiteral("SHOW TimeZone")).toString(), zone);
        QCOMPARE(sqlValue(QStringLiteral("SHOW DateStyle")).toString(), QStringLiteral("ISO, DMY"));
        QCOMPARE(sqlValue(QStringLiteral("SHOW jit")).toString(), QStringLiteral("off"));
        QCOMPARE(RetornaEmpresa().toDouble(), 5.0);
        if (path != QLatin1String("dataset"))
            QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 77")).toInt(), 1);
    }

    // A transaction in flight fails whole: the statement and every later one of it
    // are refused with one clear message, nothing of it is kept, and the next unit
    // of work runs on the new session.
    void transactionInFlightFailsWhole()
    {
        StatusWatch status;
        QStringList errors;
        {
            Transaction t;
            // This insert succeeds on the old session and is lost with it.
            execSql(QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (77, 1)"));
            endModuleSession();
            // Both later inserts and the commit fail, giving three errors with the same message.
            for (int i = 2; i <= 3; ++i)
                errors << errorOf([i] {
                    execSql(QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (77, :N)"),
                            {{QStringLiteral("N"), i}});
                });
            errors << errorOf([&t] { t.commit(); });
        }
        QCOMPARE(errors, QStringList(3, transactionLostMessage()));
        QCOMPARE(status.shown, QStringList({connectionLostWaitMessage(), QString()}));
        // Nothing of the transaction is kept, not even the row inserted before the session ended.
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 77")).toInt(), 0);
        {
            // A new unit of work runs on the new session with no error.
            Transaction t;
            execSql(QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (77, 4)"));
            t.commit();
        }
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 77")).toInt(), 1);
    }

    // The session's keyed lists and temporary order items are handed to the session
    // that replaces it, and nothing of them stays under the old identity.
    void privateRowsFollowTheSession()
    {
        execSql(QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
        execSql(QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (77, 1), (77, 2)"));
        execSql(QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, observacao) VALUES (1, 'item')"));
        // The first session's identity, used below to look for rows left under it.
        const QString before = sqlValue(QStringLiteral("SELECT vanto.sessao_id()::text")).toString();
        endModuleSession();
        // Reading after the end reconnects, and the new session sees the rows the old one wrote.
        QCOMPARE(sqlValue(QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM vanto.clausula_in"
                                         " WHERE chave = 77")).toString(),
                 QStringLiteral("1,2"));
        QCOMPARE(sqlValue(QStringLiteral("SELECT observacao FROM vanto_crm.temp_item_pedido WHERE sequencial_produto = 1")).toString(),
                 QStringLiteral("item"));
        QVERIFY(sqlValue(QStringLiteral("SELECT vanto.sessao_id()::text")).toString() != before);
        const QVariantMap old{{QStringLiteral("S"), before}};
        // Counted from the admin connection across the two per-session row tables and the
        // hand-over table: all must be empty under the old identity.
        QCOMPARE(adminValue(QStringLiteral("SELECT (SELECT count(*) FROM vanto.clausula_in_sessao WHERE sessao = CAST(:S AS uuid))"
                                           " + (SELECT count(*) FROM vanto_crm.temp_item_pedido_sessao WHERE sessao = CAST(:S AS uuid))"
                                           " + (SELECT count(*) FROM vanto.sessao_repasse WHERE sessao = CAST(:S AS uuid))"),
                            old).toInt(),
                 0);
        execSql(QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
    }

    // Another session of the same login claims a session's rows: only with its
    // secret, only once it has ended, and only once.
    void otherSessionCannotClaimRows_data()
    {
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("rightSecret");
        QTest::addColumn<int>("claims");
        // -1 means the claim raised an error; otherwise it is the number of rows handed over.
        QTest::addColumn<int>("moved"); // rows handed over; -1: refused
        QTest::newRow("session alive") << false << true << 1 << -1;
        QTest::newRow("wrong secret") << true << false << 1 << -1;
        QTest::newRow("ended, its secret") << true << true << 1 << 2;
        QTest::newRow("claimed twice") << true << true << 2 << -1;
    }
    void otherSessionCannotClaimRows()
    {
        QFETCH(bool, ended);
        QFETCH(bool, rightSecret);
        QFETCH(int, claims);
        QFETCH(int, moved);
        std::unique_ptr<TGlobal_Library> other = TestDatabase::instance().openOtherSession();
        QSqlDatabase second = other->DBXConnection();
        // The second session opens its hand-over record and gets its id and the secret needed to
        // claim its rows.
        QSqlQuery q = execSqlOn(second, QStringLiteral("SELECT id_sessao::text, segredo FROM vanto.abre_repasse_sessao()"));
        QVERIFY(q.next());
        const QString id = q.value(0).toString();
        const QString secret = rightSecret ? q.value(1).toString() : QStringLiteral("0").repeated(64);
        execSqlOn(second, QStringLiteral("INSERT INTO vanto.clausula_in (chave, caracter) VALUES (78, 'segredo')"));
        execSqlOn(second, QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto) VALUES (2)"));
        // Only rows with ended set close the second session before the claim.
        if (ended)
            closeAndWait(*other);
        // the clearing of ended sessions runs between the end and the claim
        execSql(QStringLiteral("SELECT vanto.limpa_sessoes_encerradas()"));
        QString error;
        int result = -1;
        // An error sets result to -1. For "claimed twice" the first claim returns 2, the second
        // raises, and result ends at -1 while both rows already belong to this session.
        for (int i = 0; i < claims; ++i) {
            error = errorOf([&] {
                result = sqlValue(QStringLiteral("SELECT vanto.assume_sessao(CAST(:S AS uuid), :T)"),
                                  {{QStringLiteral("S"), id}, {QStringLiteral("T"), secret}})
                             .toInt();
            });
            if (!error.isEmpty())
                result = -1;
        }
        QCOMPARE(result, moved);
        const int mine = sqlValue(QStringLiteral("SELECT (SELECT count(*) FROM vanto.clausula_in WHERE chave = 78)"
                                                 " + (SELECT count(*) FROM vanto_crm.temp_item_pedido WHERE sequencial_produto = 2)"))
                             .toInt();
        if (moved < 0) {
            QCOMPARE(error, QStringLiteral("Os dados da sessão anterior não podem ser assumidos por esta sessão"));
            // After two claims the first one has moved both rows here; after a single refused
            // claim none have.
            QCOMPARE(mine, claims > 1 ? 2 : 0);
        } else {
            QCOMPARE(mine, 2);
        }
        execSql(QStringLiteral("DELETE FROM vanto.clausula_in WHERE chave = 78"));
        execSql(QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido WHERE sequencial_produto = 2"));
    }

    // An ended module session's rows wait out the grace period for the session
    // that replaces it, then go with the next clearing.
    void clearingWaitsOutTheGrace()
    {
        std::unique_ptr<TGlobal_Library> other = TestDatabase::instance().openOtherSession();
        QSqlDatabase second = other->DBXConnection();
        const QString id = sqlValueOn(second, QStringLiteral("SELECT vanto.sessao_id()::text")).toString();
        execSqlOn(second, QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (79, 1)"));
        execSqlOn(second, QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto) VALUES (1)"));
        closeAndWait(*other);
        const QVariantMap key{{QStringLiteral("S"), id}};
        const QString rows = QStringLiteral("SELECT (SELECT count(*) FROM vanto.clausula_in_sessao WHERE sessao = CAST(:S AS uuid))"
                                            " + (SELECT count(*) FROM vanto_crm.temp_item_pedido_sessao WHERE sessao = CAST(:S AS uuid))");
        // A clearing right after the end keeps both rows, as the grace period has not passed.
        execSql(QStringLiteral("SELECT vanto.limpa_sessoes_encerradas()"));
        QCOMPARE(adminValue(rows, key).toInt(), 2);
        // Moves the end time 6 minutes back, past the grace period, so the next clearing removes
        // the rows and the hand-over record.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto.sessao_repasse SET encerrada_em = encerrada_em - interval '6 minutes'"
                                                     " WHERE sessao = CAST(:S AS uuid)"),
                                      key);
        execSql(QStringLiteral("SELECT vanto.limpa_sessoes_encerradas()"));
        QCOMPARE(adminValue(rows, key).toInt(), 0);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto.sessao_repasse WHERE sessao = CAST(:S AS uuid)"), key).toInt(), 0);
    }

    // No server to be had within the bound: one clear message, then the next
    // statement finds the server back.
    void givesUpAfterTheBound()
    {
        // reconnect_s=1 bounds the search for a new session to one second; connectModule reads it
        // from the extra settings.
        ExtraSettings settings("[database]\nreconnect_s=1\n");
        TestDatabase::instance().connectModule();
        const QString name = TestDatabase::instance().name();
        const auto allowConnections = [&name](bool allow) {
            // Runs from the postgres database, so the change does not depend on a connection to
            // the database being closed.
            QSqlQuery q(adminConnection(QStringLiteral("tm-admin-postgres"), QStringLiteral("postgres")));
            QVERIFY(q.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2").arg(name, allow ? "true" : "false")));
        };
        allowConnections(false);
        // The guard reopens the database if a check fails early; it is dismissed below once the
        // database is reopened explicitly.
        auto allow = qScopeGuard([&] { allowConnections(true); });
        StatusWatch status;
        endModuleSession();
        const QString error = errorOf([] { execSql(QStringLiteral("SELECT 1")); });
        // The message names the one-second bound and carries the server's reason.
        QVERIFY2(error.startsWith(connectionLostMessage(1, QString())), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("not currently accepting connections")), qPrintable(error));
        QCOMPARE(status.shown, QStringList({connectionLostWaitMessage(), QString()}));
        allow.dismiss();
        allowConnections(true);
        // With connections allowed again, the next statement finds a new session.
        QCOMPARE(sqlValue(QStringLiteral("SELECT 1")).toInt(), 1);
    }

    // Of several addresses the first that answers and accepts writes.
    void severalAddresses()
    {
        const TestCluster &c = TestCluster::get();
        TGlobal_Library lib;
        // The first address is at port 1 and does not answer, so the session must move on to the
        // cluster's address; company "3" must then be active there.
        lib.setConnectionSettings(QStringLiteral("127.0.0.1:1,127.0.0.1:%1/%2").arg(c.port).arg(TestDatabase::instance().name()),
                                  c.login, c.loginPassword, QStringLiteral("3"));
        lib.open();
        QCOMPARE(sqlValueOn(lib.DBXConnection(), QStringLiteral("SELECT vanto_pkg_vanto.get_empresa()")).toDouble(), 3.0);
        const ServerTarget t = ServerTarget::parse(QStringLiteral("db1:5432,db2/erp"));
        QCOMPARE(t.hosts, QStringList({QStringLiteral("db1"), QStringLiteral("db2")}));
        // A host given without a port gets an empty entry, so hosts and ports stay paired by
        // index.
        QCOMPARE(t.portList, QStringList({QStringLiteral("5432"), QString()}));
        QCOMPARE(t.database, QStringLiteral("erp"));
    }

    void tlsSetting_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("problem"); // empty: the session opens
        QTest::newRow("default") << QByteArray() << "";
        QTest::newRow("disable") << QByteArray("disable") << "";
        QTest::newRow("require, on a server without TLS") << QByteArray("require") << "server does not support SSL";
        QTest::newRow("unknown mode") << QByteArray("sempre") << "[database] sslmode deve ser um de";
    }
    void tlsSetting()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, problem);
        // An empty mode adds no lines, so the default setting is used.
        ExtraSettings settings(mode.isEmpty() ? QByteArray() : "[database]\nsslmode=" + mode + "\n");
        const TestCluster &c = TestCluster::get();
        TGlobal_Library lib;
        lib.setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(TestDatabase::instance().name()),
                                  c.login, c.loginPassword, QStringLiteral("1"));
        // The open is run through errorOf so that both a refusal from the settings and a failure
        // from the server become a message to check.
        const QString error = errorOf([&lib] { lib.open(); });
        if (problem.isEmpty())
            QVERIFY2(error.isEmpty() && lib.isOpen(), qPrintable(error));
        else
            QVERIFY2(error.contains(problem) && !lib.isOpen(), qPrintable(error));
    }
};

TM_TEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
