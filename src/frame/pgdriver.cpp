/*
 * A Qt SQL driver built directly on libpq. PgResult sends statements through PgDriver::run or
 * prepare and turns each text-format cell into a QVariant according to the column's type OID.
 * PgDriver keeps one connection and caches server-side prepared statements by SQL text. Every send
 * is wrapped in attempt, which rebuilds a dropped link outside a transaction and resends. Inside a
 * transaction, a lost link marks the transaction lost, and later statements are refused until its
 * owner ends it. reconnect blocks with growing pauses until m_reconnectMs runs out and shows its
 * progress through Notices::status.
 */
#include "frame/pgdriver.h"
#include "frame/errors.h"
#include "frame/notices.h"
#include "frame/pgparams.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QSqlDatabase>
#include <QSqlDriverCreator>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QScopeGuard>
#include <QThread>
#include <QTime>

#include <libpq-fe.h>
#include <algorithm>
#include <cstdlib>
#include <memory>

Q_DECLARE_OPAQUE_POINTER(PGconn *)
Q_DECLARE_METATYPE(PGconn *)

namespace {

// These are type OIDs as PQftype and PQparamtype report them; metaTypeOf maps them to Qt types.
enum Oid : int {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, RegprocOid = 24,
    XidOid = 28, CidOid = 29, Float4Oid = 700, Float8Oid = 701, DateOid = 1082, TimeOid = 1083,
    TimestampOid = 1114, TimestamptzOid = 1184, TimetzOid = 1266, NumericOid = 1700, BitOid = 1560,
    VarbitOid = 1562, VoidOid = 2278,
};
// Typmods of variable-length types include this 4-byte header; record() subtracts it to get the
// declared length or scale.
constexpr int kVarHeader = 4;
// Statements prepared by name per session; beyond, statements go unnamed.
constexpr int kMaxPrepared = 512;

// The context text for every statement error.
const QString kDriverText = QStringLiteral("QPSQL: Unable to create query");

// OIDs not listed here fall to QString, so data() hands their text over unchanged.
QMetaType::Type metaTypeOf(int oid)
{
    switch (oid) {
    case BoolOid: return QMetaType::Bool;
    case Int8Oid: return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
    case VoidOid:
    case RegprocOid:
    case XidOid:
    case CidOid: return QMetaType::Int;
    case NumericOid:
    case Float4Oid:
    case Float8Oid: return QMetaType::Double;
    case DateOid: return QMetaType::QDate;
    case TimeOid:
    case TimetzOid: return QMetaType::QTime;
    case TimestampOid:
    case TimestamptzOid: return QMetaType::QDateTime;
    case ByteaOid: return QMetaType::QByteArray;
    default: return QMetaType::QString;
    }
}

// Frees a PGresult through PQclear on every return path.
struct ResultFree {
    void operator()(PGresult *r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultFree>;

// A null result counts as a fatal error, and an empty query string counts as success.
bool succeeded(const PGresult *r)
{
    const ExecStatusType s = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK || s == PGRES_EMPTY_QUERY;
}

QString sqlStateOf(const PGresult *r)
{
    // The code is empty when there is no result or the server sent no SQLSTATE field.
    const char *code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return QString::fromLatin1(code ? code : "");
}

// The statement ends a transaction (its owner's rollback or commit).
bool endsTransaction(const QString &sql)
{
    // ROLLBACK TO only returns to a savepoint, so it is excluded. Matching is on the trimmed,
    // upper-cased start, so "commit;" and "End Work" both count.
    const QString s = sql.trimmed().toUpper();
    return (s.startsWith(QLatin1String("ROLLBACK")) && !s.contains(QLatin1String(" TO ")))
           || s.startsWith(QLatin1String("COMMIT")) || s.startsWith(QLatin1String("END"))
           || s.startsWith(QLatin1String("ABORT"));
}

class PgResult : public QSqlResult {
public:
    explicit PgResult(const PgDriver *driver) : QSqlResult(driver) {}
    ~PgResult() override { clearResult(); }

protected:
    // Direct execution: run gets no value list, so send uses PQexec.
    bool reset(const QString &query) override
    {
        clearResult();
        QSqlError error;
        return take(owner()->run(query, nullptr, &error), error);
    }

    bool prepare(const QString &query) override
    {
        QSqlResult::prepare(query); // where each named value goes
        m_names.clear();
        // toPositional fills m_text, the text the server prepares, and m_names, the order in which
        // exec binds values.
        toPositional(query, m_text, m_names);
        QSqlError error;
        // This step only checks that the server accepts the text; exec later finds the same text
        // in the driver's cache.
        if (owner()->prepare(m_text, &error))
            return true;
        setLastError(error);
        return false;
    }

    bool exec() override
    {
        clearResult();
        QList<QVariant> values;
        // With no names, values go in bind order. Otherwise each entry of m_names fetches its
        // value by name, so the values follow the placeholder order of m_text.
        if (m_names.isEmpty()) {
            values = boundValues();
        } else {
            values.reserve(m_names.size());
            for (const QString &name : std::as_const(m_names))
                values << boundValue(QLatin1Char(':') + name);
        }
        QSqlError error;
        return take(owner()->run(m_text, &values, &error), error);
    }

    bool fetch(int i) override
    {
        // All rows are already on the client, so any index from 0 to m_rows-1 can be reached in
        // any order.
        if (!isActive() || !isSelect() || i < 0 || i >= m_rows)
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }

    bool isNull(int field) override
    {
        // No result, or no current row, reads as null.
        return !m_result || at() < 0 || PQgetisnull(m_result, at(), field);
    }

    QVariant data(int field) override
    {
        if (!m_result || field < 0 || field >= PQnfields(m_result) || at() < 0)
            return {};
        const int type = int(PQftype(m_result, field));
        const QMetaType meta(metaTypeOf(type));
        // A null cell still carries the column's Qt type.
        if (PQgetisnull(m_result, at(), field))
            return QVariant(meta, nullptr);
        const char *val = PQgetvalue(m_result, at(), field);
        switch (meta.id()) {
        case QMetaType::Bool:
            // In text format, booleans arrive as "t" or "f".
            return QVariant(val[0] == 't');
        case QMetaType::QString:
            return QString::fromUtf8(val);
        case QMetaType::LongLong:
            return QByteArray::fromRawData(val, qsizetype(qstrlen(val))).toLongLong();
        case QMetaType::Int:
            return std::atoi(val);
        case QMetaType::Double: {
            // Under HighPrecision a numeric keeps its exact text, such as
            // "12345678901234567890.12".
            if (type == NumericOid && numericalPrecisionPolicy() == QSql::HighPrecision)
                return QString::fromLatin1(val);
            bool ok = false;
            double d = QByteArray::fromRawData(val, qsizetype(qstrlen(val))).toDouble(&ok);
            // The special values are matched case-insensitively; any other text that cannot be
            // parsed gives an invalid QVariant.
            if (!ok) {
                if (qstricmp(val, "NaN") == 0)
                    d = qQNaN();
                else if (qstricmp(val, "Infinity") == 0)
                    d = qInf();
                else if (qstricmp(val, "-Infinity") == 0)
                    d = -qInf();
                else
                    return {};
            }
            // The low-precision integer policies truncate toward zero: 2.9 becomes 2 and -2.9
            // becomes -2.
            if (type == NumericOid) {
                if (numericalPrecisionPolicy() == QSql::LowPrecisionInt64)
                    return QVariant(qlonglong(d));
                if (numericalPrecisionPolicy() == QSql::LowPrecisionInt32)
                    return QVariant(int(d));
            }
            return d;
        }
        case QMetaType::QDate:
            return QDate::fromString(QString::fromLatin1(val), Qt::ISODate);
        case QMetaType::QTime:
            return QTime::fromString(QString::fromLatin1(val), Qt::ISODate);
        case QMetaType::QDateTime: {
            QString text = QString::fromLatin1(val);
            // A bare whole-hour offset gets minutes added ("-03" becomes "-03:00") so the ISO
            // parser accepts it. The result is then converted to local time.
            if (!text.endsWith(QLatin1Char('Z')) && text.size() > 10) {
                const QChar sign = text.at(text.size() - 3);
                if (sign == u'-' || sign == u'+')
                    text += QLatin1String(":00");
            }
            return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
        }
        case QMetaType::QByteArray: {
            size_t len = 0;
            // The unescaped bytes live in a libpq buffer. They are copied into the QByteArray
            // before PQfreemem releases it.
            unsigned char *data = PQunescapeBytea(reinterpret_cast<const unsigned char *>(val), &len);
            QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(len));
            PQfreemem(data);
            return bytes;
        }
        default:
            return {};
        }
    }

    int size() override { return isSelect() ? m_rows : -1; }
    // PQcmdTuples is empty for a statement with no count, and atoi reads that as 0.
    int numRowsAffected() override { return m_result ? std::atoi(PQcmdTuples(m_result)) : -1; }

    QSqlRecord record() const override
    {
        QSqlRecord rec;
        if (!isActive() || !isSelect() || !m_result)
            return rec;
        const int n = PQnfields(m_result);
        for (int i = 0; i < n; ++i) {
            const int type = int(PQftype(m_result, i));
            QSqlField f(QString::fromUtf8(PQfname(m_result, i)), QMetaType(metaTypeOf(type)));
            int len = PQfsize(m_result, i);
            int precision = PQfmod(m_result, i);
            switch (type) {
            case TimestampOid:
            case TimestamptzOid:
                // Timestamps report millisecond precision whatever their typmod is.
                precision = 3;
                break;
            case NumericOid:
                // numeric(10,2) has typmod ((10 << 16) | 2) + 4 = 655366, so len is 655366 >> 16 =
                // 10 and precision is (655366 - 4) & 0xffff = 2.
                if (precision != -1) {
                    len = precision >> 16;
                    precision = (precision - kVarHeader) & 0xffff;
                }
                break;
            case BitOid:
            case VarbitOid:
                // bit(n) and varbit(n) keep n in the typmod itself, with no header.
                len = precision;
                precision = -1;
                break;
            default:
                // varchar(30) reports size -1 and typmod 34, so len becomes 30.
                if (len == -1 && precision >= kVarHeader) {
                    len = precision - kVarHeader;
                    precision = -1;
                }
            }
            f.setLength(len);
            f.setPrecision(precision);
            f.setSqlType(type);
            rec.append(f);
        }
        return rec;
    }

    // Frees the libpq result as soon as Qt has finished with it.
    void detachFromResultSet() override { clearResult(); }

private:
    PgDriver *owner() const { return static_cast<PgDriver *>(const_cast<QSqlDriver *>(driver())); }

    // A null result means failure, and error is already filled. Otherwise the result is owned here
    // until clearResult, and only PGRES_TUPLES_OK counts as a select with rows.
    bool take(PGresult *r, const QSqlError &error)
    {
        if (!r) {
            setLastError(error);
            return false;
        }
        m_result = r;
        m_rows = PQresultStatus(r) == PGRES_TUPLES_OK ? PQntuples(r) : 0;
        setSelect(PQresultStatus(r) == PGRES_TUPLES_OK);
        setActive(true);
        return true;
    }

    void clearResult()
    {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
    }

    PGresult *m_result = nullptr;
    int m_rows = 0;
    QString m_text;
    QStringList m_names;
};

} // namespace

QString PgDriver::driverName()
{
    // The static initialiser registers the driver on the first call only, even if several threads
    // call at once.
    static const QString name = [] {
        const QString n = QStringLiteral("TMPSQL");
        QSqlDatabase::registerSqlDriver(n, new QSqlDriverCreator<PgDriver>);
        return n;
    }();
    return name;
}

PgDriver::PgDriver(QObject *parent) : QSqlDriver(parent) {}

PgDriver::~PgDriver()
{
    dropConnection();
}

bool PgDriver::hasFeature(DriverFeature f) const
{
    switch (f) {
    case Transactions:
    case QuerySize:
    case NamedPlaceholders:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
    case Unicode:
    case BLOB:
        return true;
    default:
        return false;
    }
}

// The parameter list is rebuilt on every open because reconnect reuses m_keys and m_values later.
bool PgDriver::open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
                    const QString &options)
{
    close();
    m_keys.clear();
    m_values.clear();
    const auto add = [this](const char *key, const QString &value) {
        // Empty values are left out so that libpq falls back to its defaults.
        if (value.isEmpty())
            return;
        m_keys << QByteArray(key);
        m_values << value.toUtf8();
    };
    add("host", host);
    // A negative port, such as Qt's -1 for an unset port, adds no port entry.
    if (port >= 0)
        add("port", QString::number(port));
    add("dbname", db);
    add("user", user);
    add("password", password);
    // "name=value" pairs separated by ';', as the Qt driver takes them
    for (const QString &part : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // Parts with no '=', or with nothing before it, are skipped. A key already present, from
        // the arguments or an earlier part, takes the later value: "host=a" overrides the host
        // argument.
        if (eq <= 0)
            continue;
        const QByteArray key = part.left(eq).trimmed().toUtf8();
        const QString value = part.mid(eq + 1).trimmed();
        const qsizetype at = m_keys.indexOf(key);
        if (at >= 0)
            m_values[at] = value.toUtf8();
        else
            add(key.constData(), value);
    }
    add("client_encoding", QStringLiteral("UTF8"));
    const qsizetype timeoutAt = m_keys.indexOf("connect_timeout");
    // A connect_timeout from the options also bounds the first connection; 0 leaves libpq with no
    // limit of its own.
    const int timeout = timeoutAt >= 0 ? m_values[timeoutAt].toInt() : 0;
    QString problem;
    m_conn = connect(timeout, &problem);
    if (!m_conn) {
        setLastError(QSqlError(QStringLiteral("QPSQL: Unable to connect"), problem, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    // A fresh open restarts the reconnection count.
    m_reconnections = 0;
    setOpen(true);
    setOpenError(false);
    return true;
}

// Only data pointers into m_keys and m_values are passed, so they must not change during the call.
pg_conn *PgDriver::connect(int timeoutSeconds, QString *problem) const
{
    std::vector<const char *> keys, values;
    const QByteArray timeout = QByteArray::number(timeoutSeconds);
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        keys.push_back(m_keys[i].constData());
        // An existing connect_timeout is replaced by timeoutSeconds so that reconnect can set its
        // own limit. When there is none and timeoutSeconds is 0, nothing is added.
        values.push_back(m_keys[i] == "connect_timeout" ? timeout.constData() : m_values[i].constData());
    }
    if (!m_keys.contains("connect_timeout") && timeoutSeconds > 0) {
        keys.push_back("connect_timeout");
        values.push_back(timeout.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // The final 0 stops libpq from expanding dbname as a connection string.
    PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (conn && PQstatus(conn) == CONNECTION_OK) {
        // dates as the driver reads them
        PQclear(PQexec(conn, "SET DateStyle TO 'ISO'"));
        return conn;
    }
    *problem = QString::fromUtf8(conn ? PQerrorMessage(conn) : "out of memory").trimmed();
    if (conn)
        PQfinish(conn);
    return nullptr;
}

void PgDriver::dropConnection()
{
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    // Statement names belong to the old session, so the cache empties along with the connection.
    m_prepared.clear();
}

void PgDriver::close()
{
    dropConnection();
    // Both transaction flags are cleared, so a lost transaction does not outlive close.
    m_transaction = false;
    m_lostTransaction = false;
    if (isOpen()) {
        setOpen(false);
        setOpenError(false);
    }
}

QSqlResult *PgDriver::createResult() const
{
    return new PgResult(this);
}

QVariant PgDriver::handle() const
{
    return QVariant::fromValue(m_conn);
}

QString PgDriver::escapeIdentifier(const QString &identifier, IdentifierType) const
{
    QString res = identifier;
    // Names that start or end with a double quote pass unchanged. Otherwise inner quotes are
    // doubled and dots split the parts: schema.table becomes "schema"."table".
    if (!identifier.isEmpty() && !identifier.startsWith(QLatin1Char('"')) && !identifier.endsWith(QLatin1Char('"'))) {
        res.replace(QLatin1Char('"'), QLatin1String("\"\""));
        res.prepend(QLatin1Char('"')).append(QLatin1Char('"'));
        res.replace(QLatin1Char('.'), QLatin1String("\".\""));
    }
    return res;
}

QSqlError PgDriver::errorOf(const QString &context, PGresult *result) const
{
    // the Qt driver's form: the connection's message and the SQLSTATE
    QString message = QString::fromUtf8(m_conn ? PQerrorMessage(m_conn) : "no connection to the server\n");
    const QString code = sqlStateOf(result);
    // The SQLSTATE is appended in parentheses only when a result exists, so the message ends with,
    // for example, "(42P01)".
    if (result)
        message += QStringLiteral("(%1)").arg(code);
    return QSqlError(context, message, QSqlError::StatementError, code);
}

bool PgDriver::beginTransaction()
{
    QSqlError error;
    // BEGIN goes through run, so a dropped idle link is rebuilt first; m_transaction is set only
    // after the server accepts BEGIN.
    ResultPtr r(run(QStringLiteral("BEGIN"), nullptr, &error));
    if (!r) {
        setLastError(error);
        return false;
    }
    m_transaction = true;
    return true;
}

bool PgDriver::commitTransaction()
{
    // A transaction lost along with its connection cannot be committed. The flags clear and the
    // call fails with 08006 without reaching the server.
    if (m_lostTransaction) {
        m_lostTransaction = m_transaction = false;
        setLastError(QSqlError(kDriverText, transactionLostMessage(), QSqlError::TransactionError, QStringLiteral("08006")));
        return false;
    }
    // m_transaction is cleared whatever COMMIT's outcome.
    m_transaction = false;
    QSqlError error;
    ResultPtr r(run(QStringLiteral("COMMIT"), nullptr, &error));
    if (!r) {
        setLastError(error);
        return false;
    }
    // an aborted transaction answers COMMIT with ROLLBACK
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0) {
        setLastError(QSqlError(QStringLiteral("QPSQL: Could not commit transaction"),
                               QStringLiteral("a transação foi desfeita pelo servidor"), QSqlError::TransactionError));
        return false;
    }
    return true;
}

bool PgDriver::rollbackTransaction()
{
    // The flag is cleared first, so even a failed ROLLBACK leaves the driver outside a
    // transaction.
    m_transaction = false;
    if (m_lostTransaction) {
        // nothing of it is left on the server
        m_lostTransaction = false;
        return true;
    }
    QSqlError error;
    ResultPtr r(run(QStringLiteral("ROLLBACK"), nullptr, &error));
    if (!r) {
        setLastError(error);
        return false;
    }
    return true;
}

bool PgDriver::prepare(const QString &sql, QSqlError *error)
{
    // send prepares and describes the text without executing it; the placeholder result is freed
    // at once and only success is reported.
    PGresult *r = attempt(sql, [this, &sql](QSqlError *e) { return send(sql.toUtf8(), nullptr, e, true); }, error);
    PQclear(r);
    return r != nullptr;
}

pg_result *PgDriver::run(const QString &sql, const QList<QVariant> *values, QSqlError *error)
{
    const QByteArray text = sql.toUtf8();
    return attempt(sql, [this, &text, values](QSqlError *e) { return send(text, values, e, false); }, error);
}

pg_result *PgDriver::attempt(const QString &sql, const std::function<pg_result *(QSqlError *)> &sendOnce, QSqlError *error)
{
    // While a lost transaction is pending, only a statement that ends it gets through. ROLLBACK,
    // END or ABORT gets an empty success without reaching the server. COMMIT clears the state but
    // still fails with 08006. Statements run by m_sessionSetup during reconnect are exempt.
    if (m_lostTransaction && !m_reconnecting) {
        if (!endsTransaction(sql)) {
            *error = QSqlError(kDriverText, transactionLostMessage(), QSqlError::TransactionError, QStringLiteral("08006"));
            return nullptr;
        }
        m_lostTransaction = m_transaction = false;
        if (sql.trimmed().toUpper().startsWith(QLatin1String("COMMIT"))) {
            *error = QSqlError(kDriverText, transactionLostMessage(), QSqlError::TransactionError, QStringLiteral("08006"));
            return nullptr;
        }
        return PQmakeEmptyPGresult(m_conn, PGRES_COMMAND_OK);
    }
    for (int attempt = 0;; ++attempt) {
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            // A link that is already down inside a transaction is not rebuilt; the transaction is
            // marked lost and the statement is refused.
            if (m_transaction && !m_reconnecting) {
                m_lostTransaction = true;
                *error = QSqlError(kDriverText, transactionLostMessage(), QSqlError::TransactionError, QStringLiteral("08006"));
                return nullptr;
            }
            if (!reconnect(error))
                return nullptr;
        }
        // Read before sending. During COMMIT, m_transaction is already false, but the server
        // status still shows the open transaction.
        const bool inTransaction = m_transaction || PQtransactionStatus(m_conn) != PQTRANS_IDLE;
        PGresult *r = sendOnce(error);
        if (r)
            return r;
        // A failure counts as a lost link when the connection is no longer OK or the SQLSTATE is a
        // connection-loss code. Any other error, and any failure during reconnect, returns at
        // once.
        const bool lost = PQstatus(m_conn) != CONNECTION_OK || isConnectionLoss(error->nativeErrorCode());
        if (!lost || m_reconnecting)
            return nullptr;
        if (inTransaction) {
            // the transaction is gone with its session: refused until its owner ends it.
            // A session the server ended while it waited never ran the statement; a
            // connection that broke under a COMMIT may have committed it.
            const QString code = error->nativeErrorCode();
            const bool endedByServer = code.startsWith(QLatin1String("57P0"));
            const bool committing = sql.trimmed().startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive);
            // After COMMIT nothing is left to end, since its outcome is unknown. Any other
            // statement leaves the transaction lost so that later ones are refused.
            m_lostTransaction = !committing;
            if (committing)
                m_transaction = false;
            QSqlError ignored;
            // The session is rebuilt anyway and its error is dropped, so that once the owner ends
            // the transaction, the next statement finds a working link.
            reconnect(&ignored);
            *error = QSqlError(kDriverText, committing && !endedByServer ? commitLostMessage() : transactionLostMessage(),
                               QSqlError::TransactionError, QStringLiteral("08006"));
            return nullptr;
        }
        // Outside a transaction the statement is resent on a new link, on attempts 1 and 2, so it
        // is sent at most three times.
        if (attempt >= 2 || !reconnect(error))
            return nullptr;
    }
}

pg_result *PgDriver::send(const QByteArray &sql, const QList<QVariant> *values, QSqlError *error, bool prepareOnly)
{
    // Statements with no value list skip preparation and run once through PQexec.
    if (!values && !prepareOnly) {
        PGresult *r = PQexec(m_conn, sql.constData());
        if (succeeded(r))
            return r;
        *error = errorOf(kDriverText, r);
        PQclear(r);
        return nullptr;
    }
    // The cache is keyed by SQL text, so a text is prepared once per session. The loop makes a
    // second pass only after a stale statement has been dropped.
    for (int again = 0;; ++again) {
        auto it = m_prepared.find(sql);
        if (it == m_prepared.end()) {
            Prepared p;
            // Once 512 texts are cached, p.name stays empty. The text then goes to the unnamed
            // statement, which the next unnamed prepare replaces, so it is executed straight away
            // and not cached.
            if (m_prepared.size() < kMaxPrepared)
                p.name = "tm_" + QByteArray::number(++m_nextPrepared);
            ResultPtr prepared(PQprepare(m_conn, p.name.constData(), sql.constData(), 0, nullptr));
            if (!succeeded(prepared.get())) {
                *error = errorOf(kDriverText, prepared.get());
                return nullptr;
            }
            ResultPtr described(PQdescribePrepared(m_conn, p.name.constData()));
            if (!succeeded(described.get())) {
                *error = errorOf(kDriverText, described.get());
                return nullptr;
            }
            // The parameter types the server inferred decide how ParamText writes each value.
            for (int i = 0; i < PQnparams(described.get()); ++i)
                p.types << int(PQparamtype(described.get(), i));
            if (p.name.isEmpty()) {
                // beyond the bound: the unnamed statement, used once
                return prepareOnly ? PQmakeEmptyPGresult(m_conn, PGRES_COMMAND_OK) : execPrepared(p, *values, error);
            }
            it = m_prepared.insert(sql, p);
        }
        if (prepareOnly)
            return PQmakeEmptyPGresult(m_conn, PGRES_COMMAND_OK);
        PGresult *r = execPrepared(*it, *values, error);
        // A retry happens only on the first pass, for SQLSTATE 0A000, and only when no transaction
        // is open.
        if (r || again > 0 || error->nativeErrorCode() != QLatin1String("0A000") || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            return r;
        // the tables changed under a kept statement: prepared again
        PQclear(PQexec(m_conn, ("DEALLOCATE " + it->name).constData()));
        m_prepared.erase(it);
    }
}

pg_result *PgDriver::execPrepared(const Prepared &p, const QList<QVariant> &values, QSqlError *error)
{
    const qsizetype n = p.types.size();
    std::vector<QByteArray> texts(static_cast<size_t>(n));
    std::vector<const char *> params(size_t(n), nullptr);
    try {
        ParamText writer(m_conn);
        // Values beyond the parameter count are ignored. Missing values, and those isNullParam
        // accepts, keep a null pointer and go as SQL NULL. texts keeps the bytes alive while
        // params points into it.
        for (qsizetype i = 0; i < n && i < values.size(); ++i) {
            const QVariant &v = values[i];
            if (isNullParam(v))
                continue;
            texts[size_t(i)] = writer.text(v, p.types[i]);
            params[size_t(i)] = texts[size_t(i)].constData();
        }
    } catch (const TmError &e) {
        *error = QSqlError(kDriverText, e.message(), QSqlError::StatementError, e.code());
        return nullptr;
    }
    // Parameters go as text (null lengths and formats), and results come back as text for data()
    // to parse.
    PGresult *r = PQexecPrepared(m_conn, p.name.constData(), int(n), params.data(), nullptr, nullptr, 0);
    if (succeeded(r))
        return r;
    *error = errorOf(kDriverText, r);
    PQclear(r);
    return nullptr;
}

bool PgDriver::reconnect(QSqlError *error)
{
    // A nested call, from statements that m_sessionSetup runs, fails at once instead of recursing.
    if (m_reconnecting) {
        *error = QSqlError(kDriverText, QStringLiteral("no connection to the server"), QSqlError::ConnectionError,
                           QStringLiteral("08006"));
        return false;
    }
    m_reconnecting = true;
    Notices::status(connectionLostWaitMessage());
    // The guard clears the flag and the status line on every exit, including the returns inside
    // the loop.
    const auto done = qScopeGuard([this] {
        m_reconnecting = false;
        Notices::status(QString());
    });
    dropConnection();
    QElapsedTimer clock;
    clock.start();
    int delay = 50;
    QString problem;
    for (;;) {
        const qint64 left = m_reconnectMs - clock.elapsed();
        // Each connect gets the time left in whole seconds, clamped to 2..15: 40000 ms left gives
        // 15, 3000 gives 3 and 500 gives 2.
        const int timeout = int(std::clamp<qint64>(left / 1000, 2, 15));
        m_conn = connect(timeout, &problem);
        if (m_conn) {
            try {
                // Per-session setup runs on every new link. If it fails because the link dropped
                // again, the loop tries another connection; any other failure ends reconnect with
                // the setup's message.
                if (m_sessionSetup)
                    m_sessionSetup();
                ++m_reconnections;
                return true;
            } catch (const TmError &e) {
                problem = e.message();
                const bool lostAgain = PQstatus(m_conn) != CONNECTION_OK || isConnectionLoss(e.code());
                dropConnection();
                if (!lostAgain) {
                    *error = QSqlError(kDriverText, connectionLostMessage(0, problem), QSqlError::ConnectionError, e.code());
                    return false;
                }
            }
        }
        // Pauses double from 50 ms up to 1 s (50, 100, 200, 400, 800, 1000), and the loop stops
        // when the next pause would reach m_reconnectMs. The final message rounds the limit up to
        // whole seconds, so 2500 ms reads as 3 s.
        if (clock.elapsed() + delay >= m_reconnectMs)
            break;
        QThread::msleep(ulong(delay));
        delay = std::min(delay * 2, 1000);
    }
    *error = QSqlError(kDriverText, connectionLostMessage((m_reconnectMs + 999) / 1000, problem),
                       QSqlError::ConnectionError, QStringLiteral("08006"));
    return false;
}

PgDriver *moduleDriver(const QSqlDatabase &db)
{
    // Null when the connection does not use this driver.
    return qobject_cast<PgDriver *>(db.driver());
}

bool isConnectionLoss(const QString &sqlState)
{
    // Class 08 and the shutdown and startup codes 57P01 to 57P03 count as a lost link.
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01")
           || sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

bool isTransientFailure(const QString &sqlState)
{
    // Adds serialization failure (40001) and deadlock (40P01) to the connection-loss codes.
    return isConnectionLoss(sqlState) || sqlState == QLatin1String("40001") || sqlState == QLatin1String("40P01");
}

QString connectionLostWaitMessage()
{
    return QStringLiteral("Conexão com o banco de dados perdida. Reconectando…");
}

QString connectionLostMessage(int seconds, const QString &reason)
{
    // A seconds value of 0 or less picks the wording for a failed session setup. The reason is
    // appended with its whitespace collapsed.
    QString text = seconds > 0
                       ? QStringLiteral("Conexão com o banco de dados perdida. Não foi possível reconectar em %1 s.").arg(seconds)
                       : QStringLiteral("Conexão com o banco de dados perdida. Não foi possível refazer a sessão.");
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason.simplified();
    return text;
}

QString commitLostMessage()
{
    return QStringLiteral("Conexão com o banco de dados perdida enquanto a operação era gravada: confira se ela foi "
                          "concluída antes de repeti-la.");
}

QString transactionLostMessage()
{
    return QStringLiteral("Conexão com o banco de dados perdida durante a operação: nada dela foi gravado. "
                          "Repita a operação.");
}
