// The demo data set at scale 1, loaded into this program's database as scripts/db
// loads it, seen through the module's session of the demo login.
#include "frame/helpers.h"
#include "frame/session.h"
#include "support/testdb.h"

#include <QDir>
#include <QProcess>
#include <QTimeZone>

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const TestCluster &c = TestCluster::get();
        TestDatabase &db = TestDatabase::instance();
        const QStringList bins = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(!bins.isEmpty());
        QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-1"),
                         QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                         QStringLiteral("-v"), QStringLiteral("scale=1"),
                         QStringLiteral("-v"), QStringLiteral("login=") + c.login,
                         QStringLiteral("-h"), c.socket, QStringLiteral("-p"), QString::number(c.port),
                         QStringLiteral("-U"), c.admin, QStringLiteral("-d"), db.name()};
        const QDir demo(QStringLiteral(TM_SOURCE_DIR "/db/demo"));
        const QStringList files = demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        for (const QString &f : files)
            args << QStringLiteral("-f") << demo.filePath(f);
        QProcess psql;
        // the demo's "today" is the module's
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGTZ"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("/usr/lib/postgresql/") + bins.last() + QStringLiteral("/bin/psql"), args);
        QVERIFY(psql.waitForFinished(300000));
        QVERIFY2(psql.exitCode() == 0, psql.readAllStandardError().constData());
        db.connectModule(QStringLiteral("1"));
    }

    void everyWorklistKindToday_data()
    {
        QTest::addColumn<int>("meus");
        QTest::newRow("the login's clients") << 1;
        QTest::newRow("all clients") << 0;
    }
    void everyWorklistKindToday()
    {
        QFETCH(int, meus);
        // the desk lists late and unscheduled rows under today
        QSqlQuery q = execSql(
            QStringLiteral("SELECT string_agg(DISTINCT tipo, '') FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing("
                           ":m, 'T', date_trunc('day', vanto.sysdate()) + (1 - extract(dow FROM vanto.sysdate()))::int * interval '1 day') "
                           "WHERE data_agenda IS NULL OR data_agenda < date_trunc('day', vanto.sysdate()) + interval '1 day'"),
            {{QStringLiteral("m"), meus}});
        QVERIFY(q.next());
        // purchase days run Monday to Saturday: no purchase-day row today on a Sunday
        const bool sunday = DataHoraServidor().date().dayOfWeek() == Qt::Sunday;
        QCOMPARE(q.value(0).toString(), sunday ? QStringLiteral("ABLMNXZ") : QStringLiteral("ABCLMNXZ"));
    }

    void blockedClientsAndCardKind()
    {
        QSqlQuery q = execSql(QStringLiteral(
            "SELECT (SELECT count(*) FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(1, 'T', "
            "        date_trunc('day', vanto.sysdate())) WHERE status = 'Bloqueado'), "
            "       (SELECT count(*) FROM vanto_fin.especie_cobranca WHERE tipo = 'CT' AND tipo_integracao_api = 1), "
            "       (SELECT count(*) FROM vanto_ven.pedido WHERE data_emissao < date_trunc('day', vanto.sysdate()) - interval '330 days')"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() > 0);
        QCOMPARE(q.value(1).toInt(), 1);
        QVERIFY(q.value(2).toInt() > 0); // a year of history
    }
};

TM_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
