// The private cluster of scripts/db: crash-safe unless its caller asks for speed.
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QHash<QString, QString> readEnvFile(const QString &path)
{
    QHash<QString, QString> env;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                env.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
        }
    }
    return env;
}

// Runs scripts/db with the cluster in `dataDir`; TM_FAST_CLUSTER as given, or unset.
bool runDb(const QString &dataDir, const QString &command, const QString &fast, QString *errors)
{
    // Starts from the test's own environment, so PATH and other settings reach the script
    // unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TM_DATA_DIR"), dataDir);
    // The variable is removed before it may be set again, so a value in the test's own environment
    // never leaks into a row that expects it unset. A null `fast` leaves it unset, while an empty
    // but non-null string would set it to empty.
    env.remove(QStringLiteral("TM_FAST_CLUSTER"));
    if (!fast.isNull())
        env.insert(QStringLiteral("TM_FAST_CLUSTER"), fast);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TM_SOURCE_DIR "/scripts/db"), {command});
    // Success needs all three: the script ends within 180 s, it is not killed or crashed, and its
    // exit code is 0. A timeout gives false.
    const bool ok = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *errors = QString::fromUtf8(p.readAllStandardError());
    return ok;
}

} // namespace

class TestDurability : public QObject {
    Q_OBJECT
private slots:
    // Three ways of calling the script: with the variable unset, set to something other than "1",
    // and set to "1". Only "1" is expected to turn the three settings off.
    void durability_data()
    {
        QTest::addColumn<QString>("fast");
        // The words follow the order of the three settings in the query below, joined by single
        // spaces.
        QTest::addColumn<QString>("expected"); // fsync, synchronous_commit, full_page_writes
        QTest::newRow("demo or site cluster") << QString() << "on on on";
        QTest::newRow("asked for anything but 1") << "yes" << "on on on";
        QTest::newRow("test or bench cluster") << "1" << "off off off";
    }
    void durability()
    {
        QFETCH(QString, fast);
        QFETCH(QString, expected);
        // the folder itself holds the cluster: the server's user may enter it
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString errors;
        QVERIFY2(runDb(dir.path(), QStringLiteral("start"), fast, &errors), qPrintable(errors));
        // The script's start command writes this file. Its keys give the socket, port and admin
        // credentials used below. If the file is unreadable the values come back empty, and the
        // open below fails.
        const auto env = readEnvFile(dir.path() + QStringLiteral("/env"));
        QString seen;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cluster"));
            db.setHostName(env.value(QStringLiteral("TM_SOCKET")));
            db.setPort(env.value(QStringLiteral("TM_PORT")).toInt());
            db.setUserName(env.value(QStringLiteral("TM_ADMIN")));
            db.setPassword(env.value(QStringLiteral("TM_ADMIN_PASSWORD")));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT concat_ws(' ', current_setting('fsync'), current_setting('synchronous_commit'),"
                                          " current_setting('full_page_writes'))")) && q.next())
                    seen = q.value(0).toString();
            } else {
                // A failed open puts the driver's message in `seen`, so the final comparison shows
                // why no settings were read.
                seen = db.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cluster"));
        // The cluster is stopped before the comparison. A wrong setting therefore still leaves no
        // server running behind the test.
        QVERIFY2(runDb(dir.path(), QStringLiteral("stop"), fast, &errors), qPrintable(errors));
        QCOMPARE(seen, expected);
    }
};

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_cluster.moc"
