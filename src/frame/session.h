#pragma once
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <functional>

// The session component: owns the one database connection of the module.
class TGlobal_Library : public QObject {
    Q_OBJECT
public:
    explicit TGlobal_Library(QObject *parent = nullptr);
    ~TGlobal_Library() override;

    // The main connection. Every query of the module runs on it.
    QSqlDatabase DBXConnection() const;
    QString connectionName() const { return m_connectionName; }

    // Connection settings from the host; the password goes to the driver only.
    void setConnectionSettings(const QString &serverName, const QString &userName,
                               const QString &password, const QString &defaultCompany);
    QString defaultCompany() const { return m_defaultCompany; }

    // Opens the connection and runs the session set-up (role, language settings,
    // default company). On failure the connection stays closed and TmError carries
    // the database's message. A connection lost later is opened again by itself,
    // with the same set-up and the company the session had.
    void open();
    void close();
    bool isOpen() const;

    void SetEmpresa(double codigo_empresa);

    // The login's user name as the database gives it (vanto.usuario()): read once
    // per connection, as it cannot change while the connection lasts.
    QString usuario();

    // A connection of its own to the same database, with the same login, role and
    // language settings but no company; statements on it commit one by one. The
    // caller owns the name (QSqlDatabase::removeDatabase). TmError on failure.
    QSqlDatabase openSideConnection(const QString &name) const;


private:
    // replacesLost: after a lost connection, taking over that session's rows.
    void sessionSetup(bool replacesLost = false);
    QString connectOptions(const QString &sslMode) const;

    QString m_connectionName;
    QString m_defaultCompany;
    QString m_usuario;
    QString m_portList;
    double m_company = 0; // the session's company, set again after a reconnection
    // the session whose private rows a reconnection takes over, and its secret
    QString m_handoverSession;
    QString m_handoverSecret;
};

// Module-wide reference to the session component.
extern TGlobal_Library *Global_Library;

// Company code from the "DEFAULT COMPANY" text: 0 when empty or not a number.
double companyFromText(const QString &text);

// Runs a statement with bound values on the main connection; TmError with the
// database's message on failure.
QSqlQuery execSql(const QString &sql, const QVariantMap &params = {});
QSqlQuery execSqlOn(const QSqlDatabase &db, const QString &sql, const QVariantMap &params = {});

// Sees each statement execSqlOn and the datasets send (their reads and their
// writes), and the BEGIN and COMMIT of a Transaction, with its bound values, just
// before it runs (measurements record what a screen sends; tests break the
// connection at a chosen statement). A dataset's write has positional values keyed
// "1", "2", ... None by default.
using StatementObserver = std::function<void(const QString &sql, const QVariantMap &values)>;
void setStatementObserver(StatementObserver observer);
bool statementObserved();
void observeStatement(const QString &sql, const QVariantMap &values);
// The database's own message of an error, without the server's severity prefix.
QString dbErrorMessage(const QSqlError &error);

// Value as datasets receive it (numbers as doubles, 16/32/64-bit integers kept,
// dates as date-times).
QVariant datasetValue(const QVariant &raw, int pgTypeOid);
