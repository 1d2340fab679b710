// An attendance while its database server restarts, and while the primary of a
// streaming-replication pair gives way to its standby: the operator's order goes
// on with its items and closes once. Both servers are copies of the test cluster
// (with this program's database in it) on ports of their own, so that the other
// test programs keep theirs.
#include "attendance/finalization.h"
#include "frame/errors.h"
#include "frame/notices.h"
#include "frame/pgdriver.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Picks the highest PostgreSQL version directory by numeric order, so "16" sorts after "9". The
// path keeps its trailing slash, so tool names are appended directly. It is empty when no version
// is installed, and initTestCase then skips the whole program.
const QString kPgBin = [] {
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return versions.isEmpty() ? QString() : QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(versions.last());
}();

// Reads the cluster's env file line by line and returns what follows the 18-character prefix
// "TM_ADMIN_PASSWORD=", trimmed. It returns an empty string when the file cannot be opened or has
// no such line.
QString adminPassword()
{
    QFile f(TestCluster::get().dataDir + QStringLiteral("/env"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("TM_ADMIN_PASSWORD="))
            return QString::fromUtf8(line.mid(18)).trimmed();
    return {};
}

int freePort()
{
    // Listening on port 0 lets the system choose an unused port. The listener closes when s is
    // destroyed, so the port is released for the server to bind.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A server of its own: a base backup of a running one, started on a free port.
class OwnServer {
public:
    // A copy of the server at socket/port; with standby, one that follows it.
    OwnServer(const QString &socket, int port, bool standby) : m_port(freePort())
    {
        QVERIFY(m_dir.isValid());
        // The data directory and the socket directory both live in the temporary directory. That
        // directory goes away with the object, after the destructor body has stopped the server.
        m_cluster = m_dir.filePath(QStringLiteral("cluster"));
        m_socket = m_dir.filePath(QStringLiteral("socket"));
        QDir().mkpath(m_socket);
        // As root, the tools run through runuser as the postgres user (see pg()), and the server
        // does not run as root. So the whole directory must belong to postgres.
        if (::geteuid() == 0)
            QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres"), m_dir.path()}) == 0);
        // "-X stream" streams WAL during the copy so the copy can start on its own. "-c fast" asks
        // the source for an immediate checkpoint. With standby, "-R" writes the settings that make
        // the started copy follow its source.
        QStringList args = {QStringLiteral("-D"), m_cluster, QStringLiteral("-h"), socket, QStringLiteral("-p"),
                            QString::number(port), QStringLiteral("-U"), TestCluster::get().admin,
                            QStringLiteral("-X"), QStringLiteral("stream"), QStringLiteral("-c"), QStringLiteral("fast"),
                            QStringLiteral("--no-sync")};
        if (standby)
            args << QStringLiteral("-R");
        // pg_basebackup connects as the cluster's admin; the password reaches it through
        // PGPASSWORD, set in pg().
        QVERIFY2(pg(QStringLiteral("pg_basebackup"), args), "base backup failed");
        start();
    }
    // Immediate mode stops without a shutdown checkpoint, which is enough for a throwaway copy. -w
    // waits until the server is down, before m_dir removes its files.
    ~OwnServer() { pg(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_cluster, QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")}); }

    int port() const { return m_port; }
    QString socket() const { return m_socket; }

    bool start()
    {
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c TimeZone=UTC"
                                               " -c log_parameter_max_length=0 -c log_parameter_max_length_on_error=0")
                                    .arg(m_port)
                                    .arg(m_socket);
        QStringList args = {QStringLiteral("-D"), m_cluster, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")),
                            QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), options};
        // on the tests' faked clock, as the test cluster's server is (pg_ctl itself on the real one)
        const QByteArray preload = qgetenv("LD_PRELOAD"), faked = qgetenv("FAKETIME");
        // pg() strips LD_PRELOAD from pg_ctl's environment. So when FAKETIME is set, a wrapper
        // script puts it back for the postgres binary alone and is passed to pg_ctl with -p. The
        // wrapper must be readable and executable by others, because under root the server runs as
        // postgres.
        if (!faked.isEmpty()) {
            const QString wrapper = m_dir.filePath(QStringLiteral("postgres-faketime"));
            QFile w(wrapper);
            if (!w.open(QIODevice::WriteOnly))
                return false;
            w.write("#!/bin/sh\nexport LD_PRELOAD='" + preload + "' FAKETIME='" + faked
                    + "' FAKETIME_DONT_FAKE_MONOTONIC=1\nexec " + kPgBin.toUtf8() + "postgres \"$@\"\n");
            w.close();
            w.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                             | QFileDevice::ExeOther);
            args << QStringLiteral("-p") << wrapper;
        }
        return pg(QStringLiteral("pg_ctl"), args << QStringLiteral("start"));
    }
    // Fast restart ends every session, which is the fault serverRestart injects between two items.
    // No -o is given here: pg_ctl restart reuses the options the server last started with.
    bool restart()
    {
        return pg(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_cluster, QStringLiteral("-l"),
                                             m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-m"),
                                             QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("restart")});
    }
    bool stop()
    {
        return pg(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_cluster, QStringLiteral("-m"), QStringLiteral("fast"),
                                             QStringLiteral("-w"), QStringLiteral("stop")});
    }
    bool promote()
    {
        // -w waits until promotion finishes, so the standby accepts writes when this returns.
        return pg(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_cluster, QStringLiteral("-w"), QStringLiteral("promote")});
    }

    // A superuser's first value of a statement on this server's copy of the database
    // (any statement: an update runs too).
    QVariant value(const QString &sql) const
    {
        // The connection name carries the port, so the primary's and the standby's connections
        // never share a name. A host name that is a directory makes the driver use the Unix socket
        // in it.
        const QString name = QStringLiteral("tm-own-%1").arg(m_port);
        QVariant v;
        {
            // The handle lives in its own block so it is gone before removeDatabase; otherwise Qt
            // would report the connection still in use.
            QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(m_socket);
            db.setPort(m_port);
            db.setUserName(TestCluster::get().admin);
            db.setPassword(adminPassword());
            db.setDatabaseName(TestDatabase::instance().name());
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(sql) && q.next())
                    v = q.value(0);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        // The result is invalid when the connection or the statement fails or no row comes back.
        // Callers then get "" from toString and false from toBool.
        return v;
    }

private:
    bool pg(const QString &tool, const QStringList &args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), adminPassword());
        // Matches the comment in start(): pg_ctl itself runs on the real clock, and only the
        // server gets the faked one.
        env.remove(QStringLiteral("LD_PRELOAD"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                                          kPgBin + tool} + args);
        else
            p.start(kPgBin + tool, args);
        // A tool gets 120 seconds. A timeout or a nonzero exit prints the merged output and
        // returns false.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning("%s: %s", qPrintable(tool), p.readAll().constData());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    QString m_cluster, m_socket;
    int m_port;
};

QString orderOutcome(const OwnServer &server, int pedido)
{
    // Gives "situacao|fechado|item count" for the order as stored on that server; for example,
    // "A|1|2" is an order closed with two items. The result is empty when the server cannot be
    // reached or the order is absent.
    return server
        .value(QStringLiteral("SELECT concat_ws('|', p.situacao, p.fechado,"
                              " (SELECT count(*) FROM vanto_ven.item_pedido i WHERE i.sequencial_pedido = p.sequencial_pedido))"
                              " FROM vanto_ven.pedido p WHERE p.sequencial_pedido = %1")
                   .arg(pedido))
        .toString();
}

} // namespace

class TestFailover : public QObject {
    Q_OBJECT

    std::unique_ptr<OwnServer> m_primary, m_standby;

    void connectTo(const QString &addresses)
    {
        const TestCluster &c = TestCluster::get();
        // The module's library object is created once and reused by both tests. Each call only
        // replaces its connection settings and reopens it.
        if (!Global_Library)
            Global_Library = new TGlobal_Library();
        // A comma-separated list of host:port entries gives the module more than one server to
        // try, in the order given.
        Global_Library->setConnectionSettings(addresses + QLatin1Char('/') + TestDatabase::instance().name(), c.login,
                                              c.loginPassword, QStringLiteral("1"));
        Global_Library->open();
    }

    // A new order of the attendance: one item, the server's fault, one more item,
    // then the finalization; the order closes with both items, once.
    void sellAcross(const std::function<void()> &fault, const OwnServer &after)
    {
        FixtureAttendance fa;
        const int pedido = int(fa.storeOrder());
        // open as an earlier finish leaves it
        after.value(QStringLiteral("UPDATE vanto_ven.pedido SET fechado = 0 WHERE sequencial_pedido = %1").arg(pedido));
        fa.add(1, 6, 10);
        DialogScript script;
        QStringList shown;
        // Every status text the module shows is collected. The scope guard removes the sink on
        // every way out of this function, including a failed check that returns early.
        Notices::setStatusSink([&shown](const QString &text) { shown << text; });
        const auto unwatch = qScopeGuard([] { Notices::setStatusSink({}); });
        fault();
        fa.add(2, 1, 20, QStringLiteral("KG"));
        // Exactly two texts are expected: the wait message once while the server was gone, then an
        // empty text clearing it once the module reconnected.
        QCOMPARE(shown, QStringList({connectionLostWaitMessage(), QString()}));
        // Reloading from the server makes the count of 2 prove that both item writes, one on each
        // side of the fault, reached the database.
        fa.dm().CDS_TempItemPedido->refresh();
        QCOMPARE(fa.dm().CDS_TempItemPedido->recordCount(), 2);
        OrderFinalization f(fa.dm());
        f.empresa = 1;
        f.descartaPedidoVazio = [] { QFAIL("the order was discarded"); };
        f.verificaPrecoMinimo = [] { return false; };
        QVERIFY(f.finalizarPedido());
        VERIFY_SCRIPT(script);
        // The outcome is read from `after`, the server that holds the data once the fault is over:
        // the primary after a restart, the promoted standby after failover.
        QCOMPARE(orderOutcome(after, pedido), QStringLiteral("A|1|2"));
    }

private slots:
    void initTestCase()
    {
        if (kPgBin.isEmpty())
            QSKIP("no PostgreSQL server programs");
        TestDatabase &db = TestDatabase::instance();
        // The fixtures go into the test cluster's database before the base backup, so both own
        // servers start with them.
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        // The next order and item numbers start at 50001.
        db.exec(QStringLiteral("SELECT setval('vanto_ven.sq_item_pedido', 50000), setval('vanto_ven.sq_pedido', 50000)"));
        const TestCluster &c = TestCluster::get();
        m_primary = std::make_unique<OwnServer>(c.socket, c.port, false);
        // The standby is copied from the primary rather than from the cluster, so it follows the
        // primary.
        m_standby = std::make_unique<OwnServer>(m_primary->socket(), m_primary->port(), true);
        QVERIFY(m_standby->value(QStringLiteral("SELECT pg_is_in_recovery()")).toBool());
    }

    void cleanupTestCase()
    {
        if (Global_Library)
            Global_Library->close();
        // The standby, which follows the primary, is stopped before the primary.
        m_standby.reset();
        m_primary.reset();
    }

    // The server restarts (fast) between two items.
    void serverRestart()
    {
        connectTo(QStringLiteral("127.0.0.1:%1").arg(m_primary->port()));
        sellAcross([this] { QVERIFY(m_primary->restart()); }, *m_primary);
    }

    // Given both addresses, the module follows the primary to the promoted standby.
    void failoverToStandby()
    {
        // The primary comes first, so the module connects to it until it stops.
        connectTo(QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(m_primary->port()).arg(m_standby->port()));
        const auto failover = [this] {
            // the standby has what the primary wrote, then takes its place
            const QString lsn = m_primary->value(QStringLiteral("SELECT pg_current_wal_lsn()::text")).toString();
            QTRY_VERIFY_WITH_TIMEOUT(
                m_standby->value(QStringLiteral("SELECT pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(lsn)).toBool(), 60000);
            QVERIFY(m_primary->stop());
            QVERIFY(m_standby->promote());
        };
        sellAcross(failover, *m_standby);
        // The module's session now answers from the standby's port.
        QCOMPARE(sqlValue(QStringLiteral("SELECT inet_server_port()")).toInt(), m_standby->port());
    }
};

TM_TEST_MAIN(TestFailover)
#include "tst_failover.moc"
