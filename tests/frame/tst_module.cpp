/*
 * Tests the module's entry points and its shell program against the test cluster.
 * Module::exTelemarketing opens the desk modally or modelessly, and the tests check the clock-skew
 * rule, the warning it causes and how each desk is released. The shell executable runs as a child
 * process with settings files written into the private temporary directory m_dir, and each failure
 * must leave one bounded line on stderr. Tests that change the module's connection or unload the
 * library reconnect at their end, so the tests after them find the module connected again.
 */
#include "desk/screens/TF_Telemarketing.h"
#include "frame/helpers.h"
#include "module/module.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sys/stat.h>

class TestModule : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call writes to a new file named by a fresh UUID, so the data rows of one test never
    // overwrite each other's settings.
    QString settingsFile(const QByteArray &text)
    {
        const QString path = m_dir.filePath(QStringLiteral("settings-%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128)));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        // Owner-only because the shell refuses settings open to the group or to other users; rows
        // that test that refusal loosen the mode afterwards.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    // Returns the shell's exit code, or -1 if it runs past 120 s. On a timeout stderrText is left
    // untouched, so a hang shows up as an empty error text.
    int runShell(const QStringList &args, QString *stderrText = nullptr)
    {
        QProcess p;
        p.setProgram(QStringLiteral(TM_SHELL_PATH));
        p.setArguments(args);
        p.start();
        if (!p.waitForFinished(120000))
            return -1;
        if (stderrText)
            *stderrText = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    }

private slots:
    // The shared cluster is obtained and the module connected before any test, because every
    // Module entry point below relies on that connection.
    void initTestCase()
    {
        TestCluster::get();
        TestDatabase::instance().connectModule();
    }

    void clockCheck_data()
    {
        QTest::addColumn<int>("serverAheadSeconds");
        QTest::addColumn<bool>("tooFar");
        // The limit is inclusive: exactly 3 h apart in either direction still counts as close
        // enough, and one more second is too far.
        QTest::newRow("same") << 0 << false;
        QTest::newRow("exactly 3h ahead") << 3 * 3600 << false;
        QTest::newRow("exactly 3h behind") << -3 * 3600 << false;
        QTest::newRow("3h and 1s ahead") << 3 * 3600 + 1 << true;
        QTest::newRow("3h and 1s behind") << -3 * 3600 - 1 << true;
    }
    void clockCheck()
    {
        QFETCH(int, serverAheadSeconds);
        QFETCH(bool, tooFar);
        // 23:00 on the last day of the year, so the rows that move the server ahead cross into the
        // next year (for example, +3 h gives 02:00 on 1 January).
        const QDateTime local(QDate(2026, 12, 31), QTime(23, 0));
        QCOMPARE(Module::clocksTooFarApart(local.addSecs(serverAheadSeconds), local), tooFar);
    }

    void modalDeskOpensAndIsReleased()
    {
        DialogScript script;
        QPointer<QWidget> seen;
        // Returning 0 from the handler closes the modal desk, so exTelemarketing can return.
        script.onModal([&](QWidget *w) {
            seen = w;
            return 0;
        });
        Module::exTelemarketing(true);
        VERIFY_SCRIPT(script);
        QVERIFY(seen.isNull()); // destroyed before returning
        QVERIFY(!F_Telemarketing);
    }

    void modalDeskShowsCaption()
    {
        DialogScript script;
        QString caption;
        script.onModal([&](QWidget *w) {
            caption = w->windowTitle();
            return 0;
        });
        Module::exTelemarketing(true);
        QCOMPARE(caption, QStringLiteral("Telemarketing"));
    }

    // The server clock read 4 hours away (session time zone) keeps the modal desk closed;
    // the modeless desk opens whatever the clocks say.
    void clockTooFarWarns()
    {
        // Whole hours only. Etc/GMT names count with the opposite sign, so a local offset of +1
        // gives a server offset of +5 and the zone "Etc/GMT-5"; a local offset of -4 gives 0,
        // which is named "UTC".
        const int localOffset = QDateTime::currentDateTime().offsetFromUtc() / 3600;
        const int serverOffset = localOffset + 4;
        const QString zone = serverOffset == 0 ? QStringLiteral("UTC")
                                               : QStringLiteral("Etc/GMT%1%2").arg(serverOffset > 0 ? "-" : "+").arg(qAbs(serverOffset));
        QFile base(qEnvironmentVariable("TELEMARKETING_SETTINGS"));
        QVERIFY(base.open(QIODevice::ReadOnly));
        const QString ini = m_dir.filePath(QStringLiteral("skew.ini"));
        QFile out(ini);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The base settings are copied and a [session] time_zone entry is appended, so only the
        // session zone differs from the normal connection.
        out.write(base.readAll() + "\n[session]\ntime_zone=" + zone.toUtf8() + "\n");
        out.close();
        QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The environment points at the skewed file only while connectModule reads it, and is then
        // restored, so later reconnects use the base settings.
        const QByteArray saved = qgetenv("TELEMARKETING_SETTINGS");
        qputenv("TELEMARKETING_SETTINGS", ini.toUtf8());
        TestDatabase::instance().connectModule();
        qputenv("TELEMARKETING_SETTINGS", saved);

        {
            DialogScript script;
            // The modal desk must stop at the clock warning and never be created.
            script.expect(Dialogs::Kind::Warning, QString::fromUtf8(Module::ClockWarning));
            Module::exTelemarketing(true);
            VERIFY_SCRIPT(script);
            QVERIFY(!F_Telemarketing);
        }
        {
            DialogScript script; // nothing shown
            Module::exTelemarketing(false);
            VERIFY_SCRIPT(script);
            QVERIFY(F_Telemarketing && F_Telemarketing->isVisible());
        }
        // Reconnects with the normal settings so the following tests run without the skewed time
        // zone.
        TestDatabase::instance().connectModule();
    }

    void modelessDeskIsReplacedAndReleased()
    {
        Module::exTelemarketing(false);
        QPointer<TF_Telemarketing> first = F_Telemarketing;
        QVERIFY(first && first->isVisible());
        // close() only hides the desk, so the pointer stays valid until the next call replaces the
        // desk.
        first->close(); // closing hides it
        QVERIFY(first);
        // A second modeless call deletes the hidden desk and makes a new one.
        Module::exTelemarketing(false);
        QVERIFY(first.isNull());
        QPointer<TF_Telemarketing> second = F_Telemarketing;
        QVERIFY(second);
        // libExit deletes the current desk and clears Global_Library, which is why the module is
        // reconnected afterwards.
        Module::libExit();
        QVERIFY(second.isNull());
        QVERIFY(!Global_Library);
        TestDatabase::instance().connectModule();
    }

    void shellEndToEnd()
    {
        const QString png = m_dir.filePath(QStringLiteral("desk.png"));
        QString err;
        // The settings come from the test database, so the shell reaches a working server and
        // writes a screenshot of the desk.
        const int rc = runShell({QStringLiteral("--screenshot"), png,
                                 settingsFile(TestDatabase::instance().settingsText())}, &err);
        QVERIFY2(rc == 0, qPrintable(err));
        QImage img(png);
        QVERIFY(!img.isNull());
        QVERIFY(img.width() > 300 && img.height() > 200);
    }

    void shellErrors_data()
    {
        const QByteArray server = "SERVER NAME=127.0.0.1:1/erp\n";
        const QByteArray user = "USER NAME=ana\n";
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no settings file") << QStringList{} << "usage:";
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus"), QStringLiteral("x")} << "usage:";
        QTest::newRow("unreadable settings") << QStringList{QStringLiteral("/nonexistent/settings.txt")} << "cannot read settings file";
        // A 5000-character path checks that the message stays within the 500-byte line bound
        // checked in shellErrors.
        QTest::newRow("long path") << QStringList{QStringLiteral("/nonexistent/") + QString(5000, QLatin1Char('x'))}
                                   << "cannot read settings file";
        // A device would never reach end of file, so it must be refused by its type before it is
        // read.
        QTest::newRow("device") << QStringList{QStringLiteral("/dev/zero")} << "not a regular file";
        const QString fifo = m_dir.filePath(QStringLiteral("settings.fifo"));
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::newRow("fifo") << QStringList{fifo} << "not a regular file";
        // The 64 KiB of '#' plus the two header lines push the file just past the limit.
        QTest::newRow("oversized") << QStringList{settingsFile(server + user + QByteArray(64 * 1024, '#'))}
                                   << "larger than 64 KiB";
        QTest::newRow("NUL byte") << QStringList{settingsFile(server + QByteArray(1, '\0') + user)} << "contains a NUL byte";
        // the file holds the login's password
        const QString shared = settingsFile(server + user);
        // Mode 0644 gives read access to the group and to others.
        QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);
        QTest::newRow("readable by others") << QStringList{shared} << "open to the group or to other users (use chmod 600)";
        const QString group = settingsFile(server + user);
        // Mode 0620 adds group write only.
        QFile::setPermissions(group, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup);
        QTest::newRow("writable by the group") << QStringList{group} << "open to the group or to other users (use chmod 600)";
        // Only root can give a file to another uid, so this row exists only when the tests run as
        // root.
        if (::geteuid() == 0) {
            const QString given = settingsFile(server + user);
            ::chown(QFile::encodeName(given).constData(), 65534, 65534);
            QTest::newRow("someone else's") << QStringList{given} << "owned by another user";
        }
        QTest::newRow("no server") << QStringList{settingsFile(user + "DEFAULT COMPANY=1\n")} << "SERVER NAME is missing";
        QTest::newRow("company not a number") << QStringList{settingsFile(server + user + "DEFAULT COMPANY=x\n")}
                                              << "DEFAULT COMPANY is not a number";
        QTest::newRow("long user")
            << QStringList{settingsFile(server + "USER NAME=" + QByteArray(3000, 'u') + "\nDEFAULT COMPANY=1\n")}
            << "USER NAME is longer than 63 bytes";
        QTest::newRow("bad watchdog") << QStringList{QStringLiteral("--watchdog"), QStringLiteral("0"), QStringLiteral("x")} << "usage:";
    }
    // One bounded line of ours, naming what is wrong, and no wait on a FIFO or a device.
    void shellErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QString err;
        // A shell that hangs past runShell's bound returns -1 with an empty error text, so the
        // message check, not the exit check, catches it.
        QVERIFY(runShell(args, &err) != 0);
        QVERIFY2(err.contains(message), qPrintable(err));
        // Exactly one prefixed line: the shell must report one error and stop.
        QCOMPARE(err.count(QStringLiteral("telemarketing-shell:")), 1); // one line of ours
        for (const QString &line : err.split(QLatin1Char('\n')))
            QVERIFY2(line.toUtf8().size() <= 500, qPrintable(line.left(100)));
    }

    // Without an operator a message box does not wait: it is printed and the shell
    // fails. Here the desk's first query fails as it opens.
    void shellScreenshotPrintsMessages()
    {
        TestDatabase &db = TestDatabase::instance();
        // Renaming the table makes the desk's first query fail as the desk opens.
        db.exec(QStringLiteral("ALTER TABLE vanto_ven.parametros RENAME TO parametros_fora"));
        const QString png = m_dir.filePath(QStringLiteral("message.png"));
        QString err;
        const int rc = runShell({QStringLiteral("--screenshot"), png, settingsFile(db.settingsText())}, &err);
        // Renamed back before any check, so a failed check cannot leave the table missing for
        // later tests.
        db.exec(QStringLiteral("ALTER TABLE vanto_ven.parametros_fora RENAME TO parametros"));
        // A value above zero excludes runShell's -1, so a timeout does not count as the expected
        // failure.
        QVERIFY2(rc > 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("telemarketing-shell: Erro: ")) && err.contains(QStringLiteral("parametros")),
                 qPrintable(err));
        QVERIFY(!QFile::exists(png));
    }

    // A screenshot that never comes ends the shell: here the session set-up waits
    // on a table another session holds.
    void shellWatchdog()
    {
        QSqlDatabase admin = TestDatabase::instance().admin();
        // The admin transaction keeps the ACCESS EXCLUSIVE lock until the rollback below, so the
        // shell's session set-up blocks on that table.
        QVERIFY(admin.transaction());
        QSqlQuery lock(admin);
        QVERIFY(lock.exec(QStringLiteral("LOCK TABLE vanto.papel_senha IN ACCESS EXCLUSIVE MODE")));
        const QString png = m_dir.filePath(QStringLiteral("late.png"));
        QString err;
        const int rc = runShell({QStringLiteral("--screenshot"), png, QStringLiteral("--watchdog"), QStringLiteral("2"),
                                 settingsFile(TestDatabase::instance().settingsText())},
                                &err);
        // Released right after the shell returns and before the checks, so a failed check cannot
        // leave the table locked.
        admin.rollback();
        QVERIFY2(rc > 0, qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("no screenshot after 2 seconds")), qPrintable(err));
        QVERIFY(!QFile::exists(png));
    }

    void shellReportsConnectionFailure()
    {
        QByteArray text = TestDatabase::instance().settingsText();
        // Inserting "x" after "PASSWORD=" prefixes the real password, so the login is rejected by
        // the server.
        text.replace("PASSWORD=", "PASSWORD=x");
        QString err;
        QVERIFY(runShell({QStringLiteral("--screenshot"), m_dir.filePath(QStringLiteral("no.png")), settingsFile(text)}, &err) != 0);
        QVERIFY2(err.contains(QStringLiteral("password authentication failed")), qPrintable(err));
        QCOMPARE(err.count(QStringLiteral("telemarketing-shell:")), 1); // one line of ours
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("no.png"))));
    }

    void libraryExportsOnlyTheEntryPoints()
    {
        QProcess nm;
        // -D with --defined-only lists only the symbols the shared library defines in its dynamic
        // table.
        nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(TM_LIBRARY_PATH)});
        QVERIFY(nm.waitForFinished());
        QStringList names;
        for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names << line.section(QLatin1Char(' '), -1);
        names.sort();
        // After sorting, the list must equal exactly these four names, so any extra export fails
        // the test.
        QCOMPARE(names, (QStringList{QStringLiteral("DBSyncXE"), QStringLiteral("Ex_F_Telemarketing"),
                                     QStringLiteral("LibExit"), QStringLiteral("SetEmpresa")}));
    }
};

TM_TEST_MAIN(TestModule)
#include "tst_module.moc"
