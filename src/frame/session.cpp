#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/errors.h"
#include "frame/format.h"
#include "frame/pgdriver.h"
#include "frame/settings.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <libpq-fe.h>
#include <cstdlib>
#include <ctime>
#include <memory>

TGlobal_Library *Global_Library = nullptr;

namespace {
// With TZ unset, the C library checks /etc/localtime on disk at every local
// date-time it builds: a system call for each date-time value read from the
// database. Naming that same file once makes the zone fixed for the process,
// as Qt's own system zone already is. Runs before main, before any thread.
void pinLocalZone()
{
    if (!std::getenv("TZ")) {
        setenv("TZ", ":/etc/localtime", 0);
        tzset();
    }
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(pinLocalZone)

TGlobal_Library::TGlobal_Library(QObject *parent)
    : QObject(parent),
      m_connectionName(QStringLiteral("telemarketing-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("Global_Library"));
}

TGlobal_Library::~TGlobal_Library()
{
    close();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
    if (Global_Library == this)
        Global_Library = nullptr;
}

QSqlDatabase TGlobal_Library::DBXConnection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void TGlobal_Library::setConnectionSettings(const QString &serverName, const QString &userName,
                                            const QString &password, const QString &defaultCompany)
{
    // the driver is a plugin: added once an application object exists
    if (!QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase added = QSqlDatabase::addDatabase(PgDriver::driverName(), m_connectionName);
        added.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }
    QSqlDatabase db = DBXConnection();
    if (db.isOpen())
        db.close();
    const ServerTarget t = ServerTarget::parse(serverName);
    db.setHostName(t.hostList());
    db.setPort(t.hosts.size() > 1 ? -1 : t.port);
    db.setDatabaseName(t.database);
    db.setUserName(userName);
    db.setPassword(password);
    m_portList = t.portList.join(QLatin1Char(','));
    db.setConnectOptions(connectOptions(QStringLiteral("prefer")));
    m_defaultCompany = defaultCompany;
}

bool TGlobal_Library::isOpen() const
{
    return DBXConnection().isOpen();
}

QString TGlobal_Library::connectOptions(const QString &sslMode) const
{
    // of several servers, the one that accepts writes: the primary, also after a failover
    QString options = QStringLiteral("connect_timeout=15;target_session_attrs=read-write;sslmode=") + sslMode;
    if (!m_portList.isEmpty())
        options += QStringLiteral(";port=") + m_portList;
    return options;
}

void TGlobal_Library::open()
{
    m_usuario.clear();
    QSqlDatabase db = DBXConnection();
    if (!db.isValid())
        throw TmError(QStringLiteral("Conexão com o banco de dados não configurada"));
    if (db.isOpen())
        db.close();
    const ModuleSettings settings = ModuleSettings::load();
    db.setConnectOptions(connectOptions(settings.sslMode));
    m_company = companyFromText(m_defaultCompany);
    m_handoverSession.clear();
    m_handoverSecret.clear();
    if (!db.open()) {
        const QString msg = dbErrorMessage(db.lastError());
        db.close();
        throw TmError(msg);
    }
    try {
        sessionSetup();
    } catch (...) {
        db.close();
        throw;
    }
    if (PgDriver *driver = moduleDriver(db)) {
        driver->setReconnectWindow(settings.reconnectSeconds * 1000);
        // the session as it was: role, language, the company it had switched to
        driver->setSessionSetup([this] { sessionSetup(true); });
    }
}

void TGlobal_Library::close()
{
    m_usuario.clear();
    QSqlDatabase db = DBXConnection();
    if (db.isValid() && db.isOpen())
        db.close();
}

QString TGlobal_Library::usuario()
{
    if (m_usuario.isEmpty()) {
        QSqlQuery q = execSqlOn(DBXConnection(), sqlStatement(QStringLiteral("frame/retorna_usuario")));
        if (q.next())
            m_usuario = q.value(0).toString();
    }
    return m_usuario;
}

double companyFromText(const QString &text)
{
    double v = 0;
    if (!Fmt::parseNumber(text, &v))
        return 0;
    return v;
}

namespace {

PGconn *nativeConnection(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // the name the driver declares, or the one the compiler gives the struct
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

// Checks the role password in the database. The password goes as an out-of-line
// parameter: the driver would paste it into the statement text, where the
// server's activity view and log show it.
void enableRole(const QSqlDatabase &db, const QString &role, const QString &password)
{
    PGconn *conn = nativeConnection(db);
    if (!conn)
        throw TmError(QStringLiteral("Conexão com o banco de dados não aberta"));
    const QByteArray roleText = role.toUtf8();
    const QByteArray passwordText = password.toUtf8();
    const char *values[2] = {roleText.constData(), password.isNull() ? nullptr : passwordText.constData()};
    const std::unique_ptr<PGresult, void (*)(PGresult *)> result(
        PQexecParams(conn, "SELECT vanto.habilitar_papel($1, $2)", 2, nullptr, values, nullptr, nullptr, 0), PQclear);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return;
    const char *text = result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn);
    const char *code = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const QString sqlState = QString::fromLatin1(code ? code : "");
    const QSqlError error(QStringLiteral("QPSQL: Unable to create query"), QString::fromUtf8(text),
                          QSqlError::StatementError, sqlState);
    throw TmError(dbErrorMessage(error), sqlState);
}

// The module's role (password checked by the database), time zone and language
// settings on an open connection.
void roleAndLanguage(const QSqlDatabase &db)
{
    const ModuleSettings settings = ModuleSettings::load();
    // Role names are identifiers: only plain names are accepted, never pasted text.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!ident.match(settings.roleName).hasMatch())
        throw TmError(QStringLiteral("Nome de papel inválido nas configurações do módulo"));
    enableRole(db, settings.roleName, settings.rolePassword);
    const QString role = db.driver()->escapeIdentifier(settings.roleName.toLower(), QSqlDriver::FieldName);
    execSqlOn(db, QStringLiteral("SET ROLE ") + role);
    // No JIT compiling: the module's statements are interactive, and compiling the
    // worklist's plan alone would take seconds. Index reads are priced as the cached
    // reads they are on an ERP's working tables, so that an operator's few hundred
    // clients are looked up rather than every client hashed.
    execSqlOn(db,
              QStringLiteral("SELECT set_config('TimeZone', :tz, false), set_config('jit', 'off', false), "
                             "set_config('random_page_cost', '1.1', false)"),
              {{QStringLiteral("tz"), settings.timeZone}});
    execSqlOn(db, QStringLiteral("SELECT vanto.set_nls_parameters()"));
}

} // namespace

namespace {

// A statement no observer sees: its values are secrets.
QSqlQuery execUnobserved(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (auto it = params.constBegin(); ok && it != params.constEnd(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!ok || !q.exec())
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
    return q;
}

} // namespace

void TGlobal_Library::sessionSetup(bool replacesLost)
{
    QSqlDatabase db = DBXConnection();
    roleAndLanguage(db);
    execSqlOn(db, QStringLiteral("SELECT vanto_pkg_vanto.set_empresa(:empresa)"),
            {{QStringLiteral("empresa"), m_company}});
    if (replacesLost && !m_handoverSession.isEmpty()) {
        // the lost session's keyed lists and temporary items come along; a refusal
        // (its rows already gone) leaves this session as a new one
        try {
            execUnobserved(db, QStringLiteral("SELECT vanto.assume_sessao(CAST(:sessao AS uuid), :segredo)"),
                           {{QStringLiteral("sessao"), m_handoverSession}, {QStringLiteral("segredo"), m_handoverSecret}});
        } catch (const TmError &e) {
            if (isConnectionLoss(e.code()))
                throw;
        }
    }
    QSqlQuery q = execUnobserved(db, QStringLiteral("SELECT id_sessao::text, segredo FROM vanto.abre_repasse_sessao()"), {});
    m_handoverSession = q.next() ? q.value(0).toString() : QString();
    m_handoverSecret = m_handoverSession.isEmpty() ? QString() : q.value(1).toString();
}

QSqlDatabase TGlobal_Library::openSideConnection(const QString &name) const
{
    QSqlDatabase db = QSqlDatabase::cloneDatabase(DBXConnection(), name);
    if (!db.isValid())
        throw TmError(QStringLiteral("Conexão com o banco de dados não configurada"));
    if (!db.open()) {
        const QString msg = dbErrorMessage(db.lastError());
        db.close();
        throw TmError(msg);
    }
    try {
        roleAndLanguage(db);
    } catch (...) {
        db.close();
        throw;
    }
    if (PgDriver *driver = moduleDriver(db))
        driver->setSessionSetup([name] { roleAndLanguage(QSqlDatabase::database(name, false)); });
    return db;
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    execSqlOn(DBXConnection(), QStringLiteral("SELECT vanto_pkg_vanto.set_empresa(:empresa)"),
            {{QStringLiteral("empresa"), codigo_empresa}});
    m_company = codigo_empresa;
}

QString dbErrorMessage(const QSqlError &e)
{
    QString m = e.databaseText().trimmed();
    if (m.isEmpty())
        return e.text();
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    m.remove(severity);
    // the message itself, without the server's position, detail and context lines
    static const QRegularExpression tail(QStringLiteral("\n(LINE \\d+:|DETAIL:|HINT:|CONTEXT:|QUERY:)"));
    const auto match = tail.match(m);
    if (match.hasMatch())
        m.truncate(match.capturedStart());
    return m.trimmed();
}

namespace {
StatementObserver statementObserver;
}

void setStatementObserver(StatementObserver observer)
{
    statementObserver = std::move(observer);
}

bool statementObserved()
{
    return bool(statementObserver);
}

void observeStatement(const QString &sql, const QVariantMap &values)
{
    if (statementObserver)
        statementObserver(sql, values);
}

QSqlQuery execSqlOn(const QSqlDatabase &db, const QString &sql, const QVariantMap &params)
{
    observeStatement(sql, params);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                q.bindValue(QLatin1Char(':') + it.key(), it.value());
            ok = q.exec();
        }
    }
    if (!ok)
        throw TmError(dbErrorMessage(q.lastError()), q.lastError().nativeErrorCode());
    return q;
}

QSqlQuery execSql(const QString &sql, const QVariantMap &params)
{
    if (!Global_Library)
        throw TmError(QStringLiteral("Conexão com o banco de dados não iniciada"));
    return execSqlOn(Global_Library->DBXConnection(), sql, params);
}

QVariant datasetValue(const QVariant &raw, int pgTypeOid)
{
    if (raw.isNull())
        return raw;
    switch (pgTypeOid) {
    case 21: // int2
        return QVariant::fromValue<qint16>(qint16(raw.toInt()));
    case 23: // int4
        return QVariant::fromValue<qint32>(raw.toInt());
    case 20: // int8
        return QVariant::fromValue<qint64>(raw.toLongLong());
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return raw.toDouble();
    case 1082: // date
        return QDateTime(raw.toDate(), QTime(0, 0));
    default:
        return raw;
    }
}
