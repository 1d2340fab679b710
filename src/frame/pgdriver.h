#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <functional>

struct pg_conn;
struct pg_result;

// The driver of the module's connections, on libpq: every value goes to the
// server out of line (never inside the statement text, so neither the server's
// log nor its activity view shows it), and a statement with values is prepared
// once per session and then executed by name.
//
// A connection the server ended (or that broke) is opened again with the same
// settings and the session set-up runs again; the statement is sent once more
// when it was not inside a transaction. A transaction in flight fails: every
// statement of it is refused until its owner ends it, and nothing of it remains.
// The operator sees one status line while the connection is sought and one
// error when the bound of the wait passes.
class PgDriver : public QSqlDriver {
    Q_OBJECT
public:
    // The name the module's connections are added with; registered on first use.
    static QString driverName();

    explicit PgDriver(QObject *parent = nullptr);
    ~PgDriver() override;

    bool hasFeature(DriverFeature f) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
              const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QString escapeIdentifier(const QString &identifier, IdentifierType type) const override;
    QVariant handle() const override;

    pg_conn *connection() const { return m_conn; }

    // Runs one statement. values null: the text as it stands (several statements
    // allowed); otherwise a statement with $1... and these values. The result on
    // success (the caller frees it), null with *error on failure.
    pg_result *run(const QString &sql, const QList<QVariant> *values, QSqlError *error);
    // Prepares a statement with $1... for this session (kept for its later runs);
    // false with *error when the server refuses it.
    bool prepare(const QString &sql, QSqlError *error);

    // Runs on a new connection after a lost one, before the statement is sent
    // again: the session set-up. Throws TmError when the session cannot be set up.
    void setSessionSetup(std::function<void()> setup) { m_sessionSetup = std::move(setup); }
    // How long a lost connection is sought before the statement fails.
    void setReconnectWindow(int ms) { m_reconnectMs = ms; }
    // Reconnections made since the connection was opened.
    int reconnections() const { return m_reconnections; }

private:
    struct Prepared {
        QByteArray name;
        QList<int> types;
    };

    pg_conn *connect(int timeoutSeconds, QString *problem) const;
    pg_result *attempt(const QString &sql, const std::function<pg_result *(QSqlError *)> &sendOnce, QSqlError *error);
    pg_result *send(const QByteArray &sql, const QList<QVariant> *values, QSqlError *error, bool prepareOnly);
    pg_result *execPrepared(const Prepared &p, const QList<QVariant> &values, QSqlError *error);
    bool reconnect(QSqlError *error);
    void dropConnection();
    QSqlError errorOf(const QString &context, pg_result *result) const;

    pg_conn *m_conn = nullptr;
    QList<QByteArray> m_keys, m_values; // connection keywords and values
    QHash<QByteArray, Prepared> m_prepared;
    int m_nextPrepared = 0;
    bool m_transaction = false;     // a transaction of beginTransaction() is open
    bool m_lostTransaction = false; // it was lost with the connection
    bool m_reconnecting = false;
    int m_reconnectMs = 30000;
    int m_reconnections = 0;
    std::function<void()> m_sessionSetup;
};

// The module driver of a connection, null for a connection of another driver.
PgDriver *moduleDriver(const QSqlDatabase &db);

// A statement failed because the connection is gone: SQLSTATE class 08, or the
// server ending the session (57P01 to 57P03).
bool isConnectionLoss(const QString &sqlState);
// A failure that says nothing of the statement itself: a lost connection, a
// deadlock or a serialization failure. Repeating the action may succeed.
bool isTransientFailure(const QString &sqlState);

// The operator's texts of a lost connection.
QString connectionLostWaitMessage();
QString connectionLostMessage(int seconds, const QString &reason);
QString transactionLostMessage();
QString commitLostMessage();
