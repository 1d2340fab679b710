/*
 * Gives each test program a database of its own in a throwaway PostgreSQL cluster, together with
 * the superuser connections and fixture helpers around it. TestCluster::get reads the cluster's
 * env file once and exports the password and settings file locations. TestDatabase::instance
 * copies the cluster's template into a database named after the program on first use.
 * connectModule points Global_Library at that database, and exec, loadFixture and adminValue fill
 * it as superuser through the "tm-admin-db" connection. release closes every session and drops the
 * database through the "tm-admin-postgres" connection, which must therefore stay open until last.
 */
#include "support/testdb.h"
#include "frame/errors.h"
#include "frame/session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QThread>
#include <QTimeZone>
#include <QUuid>
#include <QTemporaryDir>

const TestCluster &TestCluster::get()
{
    // The lambda runs once per process, on the first call, so the env file is read and the
    // environment variables are set only once.
    static TestCluster c = [] {
        TestCluster t;
        t.dataDir = qEnvironmentVariable("TM_DATA_DIR", QStringLiteral(TM_SOURCE_DIR "/.data/test"));
        QFile f(t.dataDir + QStringLiteral("/env"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("test cluster not found in %s: run scripts/test (or scripts/db with TM_DATA_DIR)",
                   qPrintable(t.dataDir));
        QHash<QString, QString> env;
        // Each line is read as KEY=VALUE. Lines without "=" or starting with it are skipped, and
        // only the value is trimmed. "TM_PORT=5433" gives port 5433, while a missing key leaves an
        // empty string and port 0.
        for (const QByteArray &line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                env.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
        }
        t.port = env.value(QStringLiteral("TM_PORT")).toInt();
        t.socket = env.value(QStringLiteral("TM_SOCKET"));
        t.admin = env.value(QStringLiteral("TM_ADMIN"));
        t.templateName = env.value(QStringLiteral("TM_TEMPLATE"));
        t.login = env.value(QStringLiteral("TM_LOGIN"));
        t.loginPassword = env.value(QStringLiteral("TM_LOGIN_PASSWORD"));
        // the admin's password, for this program's connections and the psql it starts
        if (qEnvironmentVariableIsEmpty("PGPASSFILE"))
            qputenv("PGPASSFILE", QFile::encodeName(t.dataDir + QStringLiteral("/pgpass")));
        // As with PGPASSFILE, a value already in the environment wins over the cluster's file.
        if (qEnvironmentVariableIsEmpty("TELEMARKETING_SETTINGS"))
            qputenv("TELEMARKETING_SETTINGS", QFile::encodeName(t.dataDir + QStringLiteral("/telemarketing.ini")));
        return t;
    }();
    return c;
}

void usePrivateUserFolders()
{
    // The static folder outlives every call and is removed at program exit. TM_TEST_MAIN calls
    // this before the application exists, so the variables are in place before any standard path
    // is looked up.
    static QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + QStringLiteral("/cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
}

QSqlDatabase adminConnection(const QString &connName, const QString &database)
{
    const TestCluster &c = TestCluster::get();
    // An existing connection of that name is reused without being opened, and its settings are
    // applied again on every call.
    QSqlDatabase db = QSqlDatabase::contains(connName) ? QSqlDatabase::database(connName, false)
                                                       : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connName);
    db.setHostName(c.socket);
    db.setPort(c.port);
    db.setUserName(c.admin);
    db.setDatabaseName(database);
    // Numeric columns then arrive as double values rather than strings.
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // The time zone is set only when the connection is opened here. A connection that is already
    // open keeps its session setting.
    if (!db.isOpen()) {
        if (!db.open())
            qFatal("cannot connect to the test cluster: %s", qPrintable(db.lastError().text()));
        // fixtures' "today" is the module's: its session runs in the machine's time zone
        QSqlQuery tz(db);
        tz.prepare(QStringLiteral("SELECT set_config('TimeZone', :tz, false)"));
        tz.bindValue(QStringLiteral(":tz"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        if (!tz.exec())
            qFatal("cannot set the time zone: %s", qPrintable(tz.lastError().text()));
    }
    return db;
}

static TestDatabase *theInstance = nullptr;

TestDatabase &TestDatabase::instance()
{
    // The database is created on the first call. After release a later call builds a new one.
    if (!theInstance)
        theInstance = new TestDatabase();
    return *theInstance;
}

void TestDatabase::release()
{
    delete theInstance;
    theInstance = nullptr;
}

TestDatabase::TestDatabase()
{
    const TestCluster &c = TestCluster::get();
    // For example, the application "Tst Payment-Links" with pid 4242 gives "tst_payment_links" and
    // then "tm_t_tst_payment_links_4242". Only the first 30 characters of the cleaned name are
    // kept, and the pid separates programs that run at once.
    QString app = QCoreApplication::applicationName().toLower();
    app.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    m_name = QStringLiteral("tm_t_%1_%2").arg(app.left(30)).arg(QCoreApplication::applicationPid());
    QSqlDatabase pg = adminConnection(QStringLiteral("tm-admin-postgres"), QStringLiteral("postgres"));
    QSqlQuery q(pg);
    // Any database already holding the name is dropped, with its connections forced off, so that
    // the CREATE does not fail on it.
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    // several test programs may copy the template at once: retry while it is busy
    for (int attempt = 0;; ++attempt) {
        if (q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, c.templateName)))
            break;
        // Up to 52 tries are made with 200 ms between them, about ten seconds in all, before the
        // program stops.
        if (attempt > 50)
            qFatal("cannot create the test database: %s", qPrintable(q.lastError().text()));
        QThread::msleep(200);
    }
}

// The module's session and every other connection are closed first, so that the drop below has
// nothing of this program's left on the database.
TestDatabase::~TestDatabase()
{
    if (Global_Library)
        Global_Library->close();
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // This connection is spared because the drop is issued on it.
        if (name == QLatin1String("tm-admin-postgres"))
            continue;
        QSqlDatabase::database(name, false).close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tm-admin-db"));
    QSqlDatabase pg = adminConnection(QStringLiteral("tm-admin-postgres"), QStringLiteral("postgres"));
    QSqlQuery q(pg);
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

QByteArray TestDatabase::settingsText(const QString &defaultCompany) const
{
    const TestCluster &c = TestCluster::get();
    QString text = QStringLiteral("SERVER NAME=127.0.0.1:%1/%2\nUSER NAME=%3\nPASSWORD=%4\n")
                       .arg(c.port).arg(m_name, c.login, c.loginPassword);
    // A null company leaves the line out. An empty but non-null one writes "DEFAULT COMPANY=" with
    // no value.
    if (!defaultCompany.isNull())
        text += QStringLiteral("DEFAULT COMPANY=") + defaultCompany + QLatin1Char('\n');
    return text.toUtf8();
}

void TestDatabase::allowCompany(const QString &company) const
{
    bool whole = false;
    // " 7 " is trimmed and accepted. "1a", "0" and "-3" are ignored.
    const int code = company.trimmed().toInt(&whole);
    if (!whole || code <= 0)
        return;
    // a database without fixtures gets the company itself
    exec(QStringLiteral("INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social) VALUES (:e, 'EMPRESA ' || :e)"
                        " ON CONFLICT DO NOTHING"),
         {{QStringLiteral("e"), code}});
    // The login is stored upper-cased, and ON CONFLICT DO NOTHING makes repeated calls harmless.
    exec(QStringLiteral("INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper(:login), :e)"
                        " ON CONFLICT DO NOTHING"),
         {{QStringLiteral("login"), TestCluster::get().login}, {QStringLiteral("e"), code}});
}

void TestDatabase::connectModule(const QString &defaultCompany)
{
    // The company is allowed before the session opens, since the session opens with it as its
    // default.
    allowCompany(defaultCompany);
    const TestCluster &c = TestCluster::get();
    // One Global_Library is kept across calls; each call only replaces its settings and opens it
    // again.
    if (!Global_Library)
        Global_Library = new TGlobal_Library();
    Global_Library->setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(m_name), c.login,
                                          c.loginPassword, defaultCompany);
    try {
        Global_Library->open();
    } catch (const TmError &e) {
        // A failure to open stops the whole program instead of failing a single test.
        qFatal("cannot open the module's connection: %s", qPrintable(e.message()));
    }
}

void TestDatabase::loadFixture(const QString &name) const
{
    const QString path = QStringLiteral(TM_SOURCE_DIR "/tests/db/") + name + QStringLiteral(".sql");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    // The file is run without parameters, so it may hold several statements.
    exec(QString::fromUtf8(f.readAll()));
}

void TestDatabase::loadSmallFixture() const
{
    loadFixture(QStringLiteral("fixture"));
    const QVariantMap login{{QStringLiteral("login"), TestCluster::get().login}};
    // This ties the login to agent 100 as its employee.
    exec(QStringLiteral("INSERT INTO vanto_rh.funcionario (username, id_entidade) VALUES (upper(:login), 100)"), login);
    exec(QStringLiteral("INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper(:login), 1)"), login);
}

QSqlDatabase TestDatabase::admin() const
{
    return adminConnection(QStringLiteral("tm-admin-db"), m_name);
}

QSqlQuery TestDatabase::exec(const QString &sql, const QVariantMap &params) const
{
    // Each call goes through admin(), so the superuser connection is opened on first use.
    QSqlQuery q(admin());
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        ok = q.exec();
    }
    if (!ok)
        qFatal("fixture SQL failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    // The query is returned positioned before its first row.
    return q;
}

std::unique_ptr<TGlobal_Library> TestDatabase::openOtherSession(const QString &defaultCompany) const
{
    const TestCluster &c = TestCluster::get();
    // Unlike connectModule, this neither allows the company nor catches a failure to open:
    // whatever open throws reaches the caller.
    auto other = std::make_unique<TGlobal_Library>();
    other->setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(m_name), c.login,
                                 c.loginPassword, defaultCompany);
    other->open();
    return other;
}

static QVariant firstValue(QSqlQuery &&q)
{
    // The result is a null QVariant when the statement returns no rows.
    return q.next() ? q.value(0) : QVariant();
}

QVariant adminValue(const QString &sql, const QVariantMap &params)
{
    return firstValue(TestDatabase::instance().exec(sql, params));
}

QVariant sqlValue(const QString &sql, const QVariantMap &params)
{
    return firstValue(execSql(sql, params));
}

QVariant sqlValueOn(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    return firstValue(execSqlOn(db, sql, params));
}

static void adminExec(const QString &sql)
{
    // This runs on the maintenance database "postgres", since a database cannot be created or
    // dropped from a session inside it.
    QSqlQuery q(adminConnection(QStringLiteral("tm-admin-postgres"), QStringLiteral("postgres")));
    if (!q.exec(sql))
        qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
}

void createDemoDatabase(const QString &name, int scale)
{
    const TestCluster &c = TestCluster::get();
    // Any earlier database of that name is replaced.
    dropClusterDatabase(name);
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, c.templateName));
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (versions.isEmpty())
        qFatal("no PostgreSQL binaries in /usr/lib/postgresql");
    // -X skips the user's psqlrc, -1 runs all files as one transaction, and ON_ERROR_STOP ends the
    // run at the first error. The scale and login reach the scripts as psql variables.
    QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-1"),
                     QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                     QStringLiteral("-v"), QStringLiteral("scale=%1").arg(scale),
                     QStringLiteral("-v"), QStringLiteral("login=") + c.login,
                     QStringLiteral("-h"), c.socket, QStringLiteral("-p"), QString::number(c.port),
                     QStringLiteral("-U"), c.admin, QStringLiteral("-d"), name};
    const QDir demo(QStringLiteral(TM_SOURCE_DIR "/db/demo"));
    // The demo files are applied in order of file name. The psql used is the one from the version
    // directory that comes last by name.
    for (const QString &f : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        args << QStringLiteral("-f") << demo.filePath(f);
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This hides the server's notices below warning level.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("--client-min-messages=warning"));
    psql.setProcessEnvironment(env);
    psql.start(QStringLiteral("/usr/lib/postgresql/") + versions.last() + QStringLiteral("/bin/psql"), args);
    // The run stops the program if it takes longer than 30 minutes or exits with an error.
    if (!psql.waitForFinished(30 * 60 * 1000) || psql.exitCode() != 0)
        qFatal("demo generator failed: %s", psql.readAllStandardError().constData());
    // vacuumed as an ERP's tables are: index-only scans then need no heap visits
    // whether or not the server's autovacuum got to the new rows yet
    args = args.mid(0, args.indexOf(QStringLiteral("-f")));
    args.removeAll(QStringLiteral("-1"));
    args << QStringLiteral("-c") << QStringLiteral("VACUUM (ANALYZE)");
    psql.start(psql.program(), args);
    if (!psql.waitForFinished(30 * 60 * 1000) || psql.exitCode() != 0)
        qFatal("demo vacuum failed: %s", psql.readAllStandardError().constData());
}

void dropClusterDatabase(const QString &name)
{
    // Other sessions on the database are forced off, so the drop does not wait for them or fail.
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}
