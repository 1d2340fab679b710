#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "support/testdb.h"

#include <QTemporaryDir>

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDatabase::instance().connectModule(); }

    void defaultCompany_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("company");
        QTest::newRow("twelve") << "12" << 12.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("missing") << QString() << 0.0;
        QTest::newRow("not a number") << "abc" << 0.0;
    }
    void defaultCompany()
    {
        QFETCH(QString, setting);
        QFETCH(double, company);
        TestDatabase::instance().connectModule(setting);
        QCOMPARE(RetornaEmpresa().toDouble(), company);
    }

    void switchThenReconnectReturnsToDefault()
    {
        TestDatabase::instance().connectModule(QStringLiteral("3"));
        Global_Library->SetEmpresa(5);
        QCOMPARE(RetornaEmpresa().toDouble(), 5.0);
        Global_Library->SetEmpresa(7.25); // fractional codes pass unchanged
        QCOMPARE(RetornaEmpresa().toDouble(), 7.25);
        Global_Library->open();
        QCOMPARE(RetornaEmpresa().toDouble(), 3.0);
    }

    void userIsTheLoginNotTheRole()
    {
        TestDatabase::instance().connectModule();
        QCOMPARE(RetornaUsuario(), TestCluster::get().login.toUpper());
        // the session runs as the module's role
        QSqlQuery q = execSql(QStringLiteral("SELECT current_user"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("vanto_user"));
    }

    void settingsParsing()
    {
        const auto s = ConnectionSettings::parse(
            "server name=host:5433/erp\r\nUSER NAME=Ana\nPassword=a=b\nDEFAULT COMPANY=12\nother=1\n");
        QCOMPARE(s.value(QStringLiteral("SERVER NAME")), QStringLiteral("host:5433/erp"));
        QCOMPARE(s.value(QStringLiteral("user name")), QStringLiteral("Ana"));
        QCOMPARE(s.value(QStringLiteral("PASSWORD")), QStringLiteral("a=b"));
        QCOMPARE(s.value(QStringLiteral("MISSING")), QString());
        const auto t = ServerTarget::parse(QStringLiteral("host:5433/erp"));
        QCOMPARE(t.host, QStringLiteral("host"));
        QCOMPARE(t.port, 5433);
        QCOMPARE(t.database, QStringLiteral("erp"));
        QCOMPARE(ServerTarget::parse(QStringLiteral("erp")).database, QStringLiteral("erp"));
        QCOMPARE(ServerTarget::parse(QStringLiteral("db1/erp")).host, QStringLiteral("db1"));
    }

    void wrongRolePasswordLeavesConnectionClosed()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("tm.ini"));
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("role/name"), QStringLiteral("VANTO_USER"));
        s.setValue(QStringLiteral("role/password"), QStringLiteral("wrong"));
        s.sync();
        const QByteArray saved = qgetenv("TELEMARKETING_SETTINGS");
        qputenv("TELEMARKETING_SETTINGS", ini.toUtf8());
        QString message;
        try {
            Global_Library->open();
        } catch (const TmError &e) {
            message = e.message();
        }
        qputenv("TELEMARKETING_SETTINGS", saved);
        QVERIFY2(message.contains(QStringLiteral("senha ausente ou inválida")), qPrintable(message));
        QVERIFY(!Global_Library->isOpen());
        TestDatabase::instance().connectModule();
        QVERIFY(Global_Library->isOpen());
    }

    void wrongLoginPasswordReportsDatabaseMessage()
    {
        const TestCluster &c = TestCluster::get();
        TGlobal_Library lib;
        lib.setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(TestDatabase::instance().name()),
                                  c.login, QStringLiteral("not-the-password"), QStringLiteral("1"));
        QString message;
        try {
            lib.open();
        } catch (const TmError &e) {
            message = e.message();
        }
        QVERIFY2(message.contains(QStringLiteral("password authentication failed")), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("not-the-password")));
        QVERIFY(!lib.isOpen());
    }
};

TM_TEST_MAIN(TestSession)
#include "tst_session.moc"
