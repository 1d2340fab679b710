/*
 * Tests the session set-up of the module: opening a connection from connection settings, the
 * default and switched company, the user it reports against the database role it runs as, and the
 * parsing and checks of connection and module settings. Most tests share the one global session,
 * Global_Library, which TestDatabase::connectModule opens. Tests that leave it closed reconnect it
 * before they end, so the next test finds it open. The helpers writeModuleSettings and
 * openWithSettings point TELEMARKETING_SETTINGS at a temporary ini file for a single open and then
 * put the variable back. Further tests check that the role password never shows in server
 * activity, the server log or an error message.
 */
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "support/testdb.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

// A module settings file with this role password, private to the user.
static QString writeModuleSettings(const QTemporaryDir &dir, const QString &password)
{
    // The file lives inside the caller's temporary directory, so the returned path is only good
    // while that QTemporaryDir is alive.
    const QString ini = dir.filePath(QStringLiteral("tm.ini"));
    {
        // The QSettings sits in its own scope, so it is synced and destroyed before the
        // permissions are set on the file it wrote.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("role/name"), QStringLiteral("VANTO_USER"));
        s.setValue(QStringLiteral("role/password"), password);
        s.sync();
    }
    // Owner read and write only; moduleSettingsFile shows that a file open to the group or to
    // others is refused, so anything looser would fail the load.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ini;
}

// Runs the session set-up with another module settings file; the error it raises.
static QString openWithSettings(TGlobal_Library &lib, const QString &ini)
{
    // The current value is kept so the variable can be put back after the open, whether the open
    // throws or not.
    const QByteArray saved = qgetenv("TELEMARKETING_SETTINGS");
    qputenv("TELEMARKETING_SETTINGS", QFile::encodeName(ini));
    // Stays empty when the open succeeds, so callers compare against an empty string to mean
    // success.
    QString message;
    try {
        lib.open();
    } catch (const TmError &e) {
        message = e.message();
    }
    qputenv("TELEMARKETING_SETTINGS", saved);
    return message;
}

// Qt Test runs these slots in declaration order, after initTestCase has opened the global session.
class TestSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestDatabase::instance().connectModule(); }

    // Each row pairs the DEFAULT COMPANY text with the company the session reports. Empty, missing
    // (a null QString) and non-numeric text all come out as 0.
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
        // Reconnects the global session with this default company, so each row starts from a fresh
        // open.
        TestDatabase::instance().connectModule(setting);
        QCOMPARE(RetornaEmpresa().toDouble(), company);
    }

    void switchThenReconnectReturnsToDefault()
    {
        // The default company is 3 and the login is allowed company 5, so the switch to 5 is
        // legal.
        TestDatabase::instance().connectModule(QStringLiteral("3"));
        TestDatabase::instance().allowCompany(QStringLiteral("5"));
        Global_Library->SetEmpresa(5);
        QCOMPARE(RetornaEmpresa().toDouble(), 5.0);
        // a fractional code is no company the login may use
        QVERIFY_THROWS_EXCEPTION(TmError, Global_Library->SetEmpresa(7.25));
        // The rejected switch leaves the session on company 5, not on 7.25 and not back on 3.
        QCOMPARE(RetornaEmpresa().toDouble(), 5.0);
        // Reopening drops the switched company: the session goes back to the default 3 from the
        // settings.
        Global_Library->open();
        QCOMPARE(RetornaEmpresa().toDouble(), 3.0);
    }

    // A company the login may not use opens no session and is not switched to:
    // one line names the company and the login.
    void companyTheLoginMayNotUse_data()
    {
        // A negative switchTo means the row opens a new session with defaultCompany. Otherwise the
        // row switches the global session to switchTo. The company column is the code as the
        // message writes it.
        QTest::addColumn<QString>("defaultCompany");
        QTest::addColumn<double>("switchTo");
        QTest::addColumn<QString>("company");
        QTest::newRow("default 99") << "99" << -1.0 << "99";
        // 1e9 as a default is written as the whole number 1000000000 in the message.
        QTest::newRow("default 1e9") << "1e9" << -1.0 << "1000000000";
        QTest::newRow("switch to 99") << "1" << 99.0 << "99";
        QTest::newRow("switch to 1e9") << "1" << 1e9 << "1000000000";
        // Company 2 exists and is allowed, but only to another login, so this row checks the
        // permission of this login and not just that the company exists.
        QTest::newRow("switch to 2, allowed to another login") << "1" << 2.0 << "2";
    }
    void companyTheLoginMayNotUse()
    {
        QFETCH(QString, defaultCompany);
        QFETCH(double, switchTo);
        QFETCH(QString, company);
        TestDatabase &db = TestDatabase::instance();
        // ON CONFLICT DO NOTHING lets every data row run this set-up again without a duplicate-key
        // error.
        db.exec(QStringLiteral("INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'DOIS')"
                               " ON CONFLICT DO NOTHING;"
                               "INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES ('OUTRO', 2)"
                               " ON CONFLICT DO NOTHING"));
        db.connectModule(QStringLiteral("1"));
        const TestCluster &c = TestCluster::get();
        // The message names the login in upper case, matching what RetornaUsuario returns.
        const QString expected = QStringLiteral("Empresa %1 não permitida para o usuário %2.").arg(company, c.login.toUpper());
        QString message;
        if (switchTo < 0) {
            // A separate library object, so the failed open does not close the global session the
            // other tests use.
            TGlobal_Library lib;
            // The server target is written as host:port/database, the form ServerTarget::parse
            // reads in settingsParsing.
            lib.setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(db.name()), c.login,
                                      c.loginPassword, defaultCompany);
            try {
                lib.open();
            } catch (const TmError &e) {
                message = e.message();
            }
            QVERIFY(!lib.isOpen());
        } else {
            try {
                Global_Library->SetEmpresa(switchTo);
            } catch (const TmError &e) {
                message = e.message();
            }
            QCOMPARE(RetornaEmpresa().toDouble(), 1.0);
        }
        // If nothing was thrown, message is empty and this comparison fails. A silently accepted
        // company therefore fails the row too.
        QCOMPARE(message, expected);
    }

    // The session reports the login as its user, while the database runs the statements as the
    // module's role.
    void userIsTheLoginNotTheRole()
    {
        TestDatabase::instance().connectModule();
        QCOMPARE(RetornaUsuario(), TestCluster::get().login.toUpper());
        // the session runs as the module's role
        QSqlQuery q = execSql(QStringLiteral("SELECT current_user"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("vanto_user"));
        // read once per connection: again after a reconnection only
        int reads = 0;
        // Counts the statements that call vanto.usuario(); the bool from contains adds 0 or 1 per
        // statement.
        setStatementObserver([&reads](const QString &sql, const QVariantMap &) {
            reads += sql.contains(QLatin1String("vanto.usuario()"));
        });
        RetornaUsuario();
        Global_Library->open();
        QCOMPARE(RetornaUsuario(), TestCluster::get().login.toUpper());
        RetornaUsuario();
        // Clears the observer before the local reads goes out of scope, so later statements do not
        // write through a dangling reference.
        setStatementObserver({});
        QCOMPARE(reads, 1);
    }

    void settingsParsing()
    {
        // Keys match whatever their case, CRLF and LF line ends both work, and a value is split
        // only at its first '=', so Password keeps "a=b".
        const auto s = ConnectionSettings::parse(
            "server name=host:5433/erp\r\nUSER NAME=Ana\nPassword=a=b\nDEFAULT COMPANY=12\nother=1\n");
        QCOMPARE(s.value(QStringLiteral("SERVER NAME")), QStringLiteral("host:5433/erp"));
        QCOMPARE(s.value(QStringLiteral("user name")), QStringLiteral("Ana"));
        QCOMPARE(s.value(QStringLiteral("PASSWORD")), QStringLiteral("a=b"));
        // A key that is not in the text reads as a null QString.
        QCOMPARE(s.value(QStringLiteral("MISSING")), QString());
        const auto t = ServerTarget::parse(QStringLiteral("host:5433/erp"));
        QCOMPARE(t.host, QStringLiteral("host"));
        QCOMPARE(t.port, 5433);
        QCOMPARE(t.database, QStringLiteral("erp"));
        // Host and port are optional: "erp" alone is a database, and "db1/erp" has a host but no
        // port.
        QCOMPARE(ServerTarget::parse(QStringLiteral("erp")).database, QStringLiteral("erp"));
        QCOMPARE(ServerTarget::parse(QStringLiteral("db1/erp")).host, QStringLiteral("db1"));
    }

    void wrongRolePasswordLeavesConnectionClosed()
    {
        QTemporaryDir dir;
        // dir outlives the call, so the settings file is still there while lib.open() reads it.
        const QString message = openWithSettings(*Global_Library, writeModuleSettings(dir, QStringLiteral("wrong")));
        QCOMPARE(message, QStringLiteral("ORA-01979: senha ausente ou inválida para o papel 'VANTO_USER'"));
        // A failed role check closes the global session instead of leaving it half open.
        QVERIFY(!Global_Library->isOpen());
        // Reopens with the usual settings so the tests that follow have a session.
        TestDatabase::instance().connectModule();
        QVERIFY(Global_Library->isOpen());
    }

    // While the role check waits on the password table, another session sees the
    // statement but not the password.
    void rolePasswordNotInActivity()
    {
        // Reads the module settings named by the environment as it stands, the same file the other
        // session will use.
        const QString password = ModuleSettings::load().rolePassword;
        QVERIFY(!password.isEmpty());
        QSqlDatabase admin = TestDatabase::instance().admin();
        QVERIFY(admin.transaction());
        QSqlQuery lock(admin);
        QVERIFY(lock.exec(QStringLiteral("LOCK TABLE vanto.papel_senha IN ACCESS EXCLUSIVE MODE")));

        QString error;
        // The thread blocks inside openOtherSession until the lock is released. error is written
        // there and read only after checker->wait(), so the two never touch it at the same time.
        std::unique_ptr<QThread> checker(QThread::create([&error] {
            try {
                TestDatabase::instance().openOtherSession();
            } catch (const TmError &e) {
                error = e.message();
            }
        }));
        checker->start();

        // a connection of its own: activity is read once per transaction
        QSqlDatabase watch = QSqlDatabase::cloneDatabase(admin, QStringLiteral("tm-watch"));
        // A third connection cloned from admin, so the activity query does not run inside admin's
        // open transaction.
        QVERIFY(watch.open());
        QString statement;
        // Finds a session of this database waiting on a lock and keeps its query text; it returns
        // true once one is found.
        const auto waitingStatement = [&] {
            QSqlQuery q(watch);
            q.exec(QStringLiteral("SELECT query FROM pg_stat_activity WHERE datname = current_database() "
                                  "AND wait_event_type = 'Lock'"));
            statement = q.next() ? q.value(0).toString() : QString();
            return !statement.isEmpty();
        };
        // Polls for up to 60 seconds until the blocked role check shows in pg_stat_activity.
        QTRY_VERIFY_WITH_TIMEOUT(waitingStatement(), 60000);
        // The rollback must come before the wait: the thread cannot finish while the lock is held,
        // so waiting first would hang.
        admin.rollback();
        checker->wait();
        watch.close();
        // The blocked open must still succeed once the lock is gone; the message is printed if it
        // did not.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Checks that the captured statement is the role check itself and not some other waiting
        // query.
        QVERIFY2(statement.contains(QStringLiteral("habilitar_papel")), qPrintable(statement));
        QVERIFY2(!statement.contains(password), "the role password is in the statement text");
    }

    // A failed check is logged by the server without the password tried.
    void failedRoleCheckLeavesNoPasswordInLog()
    {
        // A random password, so finding it in the log can only come from this run.
        const QString tried = QStringLiteral("tentativa-") + QUuid::createUuid().toString(QUuid::Id128);
        QTemporaryDir dir;
        const QString message = openWithSettings(*Global_Library, writeModuleSettings(dir, tried));
        // Only the prefix is checked here; the exact text is covered by
        // wrongRolePasswordLeavesConnectionClosed.
        QVERIFY2(message.startsWith(QStringLiteral("ORA-01979")), qPrintable(message));
        // Reconnects before reading the log, so the session is open even if a check below fails.
        TestDatabase::instance().connectModule();

        // The server writes server.log in the cluster's data directory.
        QFile log(TestCluster::get().dataDir + QStringLiteral("/server.log"));
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("ORA-01979")); // the failure is there
        // Searches the whole log as raw bytes for the UTF-8 form of the tried password.
        QVERIFY2(!text.contains(tried.toUtf8()), "the password tried is in the server log");
    }

    void moduleSettingsFile_data()
    {
        // kind is either an octal file mode such as "0604" or a named set-up that
        // moduleSettingsFile builds.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem"); // empty: the file is read
        QTest::newRow("private file") << "0600" << "";
        QTest::newRow("link to a private file") << "link" << "";
        QTest::newRow("missing") << "missing" << "não existe";
        QTest::newRow("readable by others") << "0604" << "está aberto ao grupo ou a outros usuários";
        QTest::newRow("readable by the group") << "0640" << "está aberto ao grupo ou a outros usuários";
        QTest::newRow("writable by the group") << "0620" << "está aberto ao grupo ou a outros usuários";
        QTest::newRow("folder") << "folder" << "não é um arquivo comum";
        QTest::newRow("fifo") << "fifo" << "não é um arquivo comum";
        QTest::newRow("device") << "device" << "não é um arquivo comum";
        QTest::newRow("link loop") << "loop" << "não pode ser lido";
        QTest::newRow("someone else's") << "owner" << "pertence a outro usuário";
        QTest::newRow("no read permission") << "0200" << "não pode ser lido";
        // The limit is exactly 64 KiB: 65536 bytes load, and 65537 are refused.
        QTest::newRow("64 KiB") << "size 65536" << "";
        QTest::newRow("a byte over 64 KiB") << "size 65537" << "é maior que 64 KiB";
        // A 1 GiB file is refused by its size; the test makes it sparse so it takes no real disk
        // space.
        QTest::newRow("1 GiB") << "size 1073741824" << "é maior que 64 KiB";
    }
    void moduleSettingsFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("tm.ini"));
        // Writes a valid settings file with role PAPEL_X and password segredo, then sets its mode
        // through chmod.
        const auto writeFile = [&](mode_t mode) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[role]\nname=PAPEL_X\npassword=segredo\n");
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
        };
        // The kind text is read in base 8: "0640" gives owner read and write plus group read.
        if (kind.startsWith(QLatin1Char('0'))) {
            // The superuser can read a file without read permission, so the refusal could not
            // happen.
            if (kind == QLatin1String("0200") && ::geteuid() == 0)
                QSKIP("the superuser reads any file");
            writeFile(mode_t(kind.toUInt(nullptr, 8)));
        } else if (kind == QLatin1String("link")) {
            writeFile(0600);
            const QString link = dir.filePath(QStringLiteral("link.ini"));
            // A symbolic link to a private file is accepted; the load follows it.
            QVERIFY(QFile::link(path, link));
            path = link;
        } else if (kind == QLatin1String("missing")) {
            path = dir.filePath(QStringLiteral("nenhum.ini"));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tm.ini")));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // /dev/zero is a character device that already exists, so no device has to be created.
            path = QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("loop")) {
            // A link that points to itself, so resolving the path loops.
            QVERIFY(QFile::link(path, path));
        } else if (kind.startsWith(QLatin1String("size "))) {
            // padded with a comment line; a big one is a sparse file
            writeFile(0600);
            // "size 65537" gives 65537.
            const qint64 size = kind.mid(5).toLongLong();
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            // Traced for 65536: the file holds 37 bytes, so ';' plus 65536 - 37 - 2 x's plus '\n'
            // brings it to exactly 65536. Larger sizes skip the padding.
            if (size <= 1024 * 1024)
                f.write(";" + QByteArray(size - f.size() - 2, 'x') + "\n");
            f.close();
            // For padded sizes this changes nothing. For 1 GiB it extends the file with a hole, so
            // no gigabyte is written.
            QVERIFY(QFile::resize(path, size));
        } else if (kind == QLatin1String("owner")) {
            // Only the superuser can chown a file to another user.
            if (::geteuid() != 0)
                QSKIP("only the superuser can give a file away");
            writeFile(0600);
            // Gives the file to another user and group id, so the owner check fails.
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }

        const QByteArray saved = qgetenv("TELEMARKETING_SETTINGS");
        qputenv("TELEMARKETING_SETTINGS", QFile::encodeName(path));
        QString message;
        // Stays default-constructed when load throws. It is read only in the success branch.
        ModuleSettings m;
        try {
            m = ModuleSettings::load();
        } catch (const TmError &e) {
            message = e.message();
        }
        // Put back before the checks below, since a failing QVERIFY returns from the test at once.
        qputenv("TELEMARKETING_SETTINGS", saved);
        if (problem.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(m.roleName, QStringLiteral("PAPEL_X"));
            QCOMPARE(m.rolePassword, QStringLiteral("segredo"));
            return;
        }
        // The message must name both the path and the problem, on one line, and must not contain
        // the password held in the file.
        QVERIFY2(message.contains(path) && message.contains(problem), qPrintable(message));
        QVERIFY(!message.contains(QLatin1Char('\n')));
        QVERIFY(!message.contains(QStringLiteral("segredo")));
    }

    // What a host checks before it connects: the first wrong setting, named.
    void connectionSettingsProblem_data()
    {
        // Each row joins valid server, user and company lines; a row leaves out or replaces
        // exactly one of them.
        const QByteArray server = "SERVER NAME=127.0.0.1:5432/erp\n";
        const QByteArray user = "USER NAME=ana\n";
        const QByteArray company = "DEFAULT COMPANY=1\n";
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("complete") << server + user + company << "";
        // A decimal comma is accepted: "12,0" is company 12.
        QTest::newRow("decimal comma company") << server + user + "DEFAULT COMPANY=12,0\n" << "";
        QTest::newRow("largest company") << server + user + "DEFAULT COMPANY=2147483647\n" << "";
        // 63 bytes is the most a user name may have; the 64-byte row below is refused.
        QTest::newRow("63-byte user") << server + "USER NAME=" + QByteArray(63, 'u') + "\n" + company << "";
        QTest::newRow("no server") << user + company << "SERVER NAME is missing";
        // A value of spaces only counts as missing, not as text.
        QTest::newRow("blank server") << "SERVER NAME=   \n" + user + company << "SERVER NAME is missing";
        QTest::newRow("long server") << "SERVER NAME=" + QByteArray(513, 's') + "\n" + user + company
                                     << "SERVER NAME is longer than 512 bytes";
        QTest::newRow("control in server") << "SERVER NAME=erp\x01\n" + user + company
                                           << "SERVER NAME contains control characters";
        QTest::newRow("no user") << server + company << "USER NAME is missing";
        QTest::newRow("64-byte user") << server + "USER NAME=" + QByteArray(64, 'u') + "\n" + company
                                      << "USER NAME is longer than 63 bytes";
        // 32 copies of U+00E9 are 32 characters but 64 UTF-8 bytes, so the limit counts bytes, not
        // characters.
        QTest::newRow("multibyte user over 63 bytes") << server + "USER NAME=" + QString(32, QChar(0xE9)).toUtf8() + "\n" + company
                                                      << "USER NAME is longer than 63 bytes";
        QTest::newRow("no company") << server + user << "DEFAULT COMPANY is missing";
        QTest::newRow("empty company") << server + user + "DEFAULT COMPANY=\n" << "DEFAULT COMPANY is missing";
        QTest::newRow("text company") << server + user + "DEFAULT COMPANY=abc\n" << "DEFAULT COMPANY is not a number";
        // inf, nan and 1e400 (too large for a double) are all refused as not a number, not as out
        // of range.
        QTest::newRow("infinite company") << server + user + "DEFAULT COMPANY=inf\n" << "DEFAULT COMPANY is not a number";
        QTest::newRow("nan company") << server + user + "DEFAULT COMPANY=nan\n" << "DEFAULT COMPANY is not a number";
        QTest::newRow("overflowing company") << server + user + "DEFAULT COMPANY=1e400\n" << "DEFAULT COMPANY is not a number";
        // Forty 1s are numeric text, but they are refused as not a number rather than as out of
        // range.
        QTest::newRow("long company") << server + user + "DEFAULT COMPANY=" + QByteArray(40, '1') + "\n"
                                      << "DEFAULT COMPANY is not a number";
        // The range is 0 to 2147483647: -1 and 2147483648 are numbers but fall outside it.
        QTest::newRow("negative company") << server + user + "DEFAULT COMPANY=-1\n"
                                          << "DEFAULT COMPANY is out of range (0 to 2147483647)";
        QTest::newRow("company beyond 32 bits") << server + user + "DEFAULT COMPANY=2147483648\n"
                                                << "DEFAULT COMPANY is out of range (0 to 2147483647)";
    }
    void connectionSettingsProblem()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, problem);
        QCOMPARE(ConnectionSettings::parse(text).problem(), problem);
    }

    // A wrong login password gives the database's authentication message, without the password in
    // it.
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
