#pragma once
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QString>
#include <QVariantMap>
#include <QtTest>
#include <memory>
#include "support/dialogscript.h"

class TGlobal_Library;

// Where the throw-away cluster of scripts/test is, read from its env file.
struct TestCluster {
    QString dataDir, socket, admin, templateName, login, loginPassword;
    int port = 0;
    static const TestCluster &get();
};

// This test program's own database, created from the template on first use and
// dropped when the program ends.
class TestDatabase {
public:
    static TestDatabase &instance();
    static void release();

    QString name() const { return m_name; }
    // The host's settings text for this database.
    QByteArray settingsText(const QString &defaultCompany = QStringLiteral("1")) const;
    // Lets the login use the company (a whole code above 0), as an operator's login is.
    void allowCompany(const QString &company) const;
    // Opens the module's connection (Global_Library) through the session code, the
    // login allowed to use the default company.
    void connectModule(const QString &defaultCompany = QStringLiteral("1"));
    // Superuser connection to this database, for fixtures.
    QSqlDatabase admin() const;
    // Runs fixture SQL as superuser (several statements allowed when params is empty).
    QSqlQuery exec(const QString &sql, const QVariantMap &params = {}) const;
    // Runs tests/db/<name>.sql as superuser.
    void loadFixture(const QString &name) const;
    // The small data set of tests/db/fixture.sql, with the login as the employee of agent 100,
    // allowed to use company 1.
    void loadSmallFixture() const;
    // A second, independent session on this database, set up as the module's is
    // (runs on any thread: the login must already be allowed its default company).
    std::unique_ptr<TGlobal_Library> openOtherSession(const QString &defaultCompany = QStringLiteral("1")) const;

private:
    TestDatabase();
    ~TestDatabase();
    QString m_name;
};

// The first column of the first row a statement returns, null when it returns none.
// As superuser on this program's database, through TestDatabase::exec:
QVariant adminValue(const QString &sql, const QVariantMap &params = {});
// On the module's connection and role, through execSql:
QVariant sqlValue(const QString &sql, const QVariantMap &params = {});
// On a given session's connection, through execSqlOn:
QVariant sqlValueOn(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});

// A superuser connection to a database of the test cluster, opened once by name.
QSqlDatabase adminConnection(const QString &connName, const QString &database);
// A database of the cluster made from the template with the demo files applied at
// the scale, as scripts/db applies them; the program stops when it cannot be made.
void createDemoDatabase(const QString &name, int scale);
void dropClusterDatabase(const QString &name);

// Gives the program private cache and configuration folders.
void usePrivateUserFolders();

// Entry point of a test program: offscreen application, private user folders,
// the database dropped at the end.
#define TM_TEST_MAIN(TestClass)                                     \
    int main(int argc, char **argv)                                 \
    {                                                               \
        usePrivateUserFolders();                                    \
        QApplication app(argc, argv);                               \
        installStrictDialogs();                                     \
        int rc = 0;                                                 \
        {                                                           \
            TestClass tc;                                           \
            rc = QTest::qExec(&tc, argc, argv);                     \
        }                                                           \
        TestDatabase::release();                                    \
        if (rc == 0 && unexpectedDialogs() > 0)                     \
            rc = 1;                                                 \
        return rc;                                                  \
    }
