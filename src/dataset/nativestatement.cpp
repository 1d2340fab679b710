/*
 * Runs a statement straight through libpq on the module driver's connection and loads the
 * text-form result into a RowStore. exec rewrites named parameters to positional ones, sends them
 * through the driver, keeps the PGresult and records each column's name, type OID and declared
 * width. fetch then converts every cell by its column's Kind and frees the result. The two calls
 * must come in that order, and a second fetch without a new exec loads no rows. Text, date and
 * date-time cells go through RepeatedValues, so equal cells in a column are converted once.
 */
#include "dataset/nativestatement.h"
#include "dataset/params.h"
#include "dataset/rowstore.h"
#include "frame/errors.h"
#include "frame/pgdriver.h"
#include "frame/pgparams.h"
#include "frame/session.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include <libpq-fe.h>

namespace {

// Type OIDs of the values read or sent here.
enum Oid : int {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, RegprocOid = 24, TextOid = 25,
    XidOid = 28, CidOid = 29, Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042,
    VarcharOid = 1043, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestamptzOid = 1184,
    TimetzOid = 1266, NumericOid = 1700, BitOid = 1560, VarbitOid = 1562, VoidOid = 2278,
};

// How the values of a column become dataset values (those the driver's value
// brought to the dataset's type gives).
enum class Kind { Bool, Int2, Int4, Int8, SmallCode, Double, Date, Time, DateTime, Bytes, Text };

// Any OID not listed, varchar, bpchar and bit included, falls to Text and is read as UTF-8.
Kind kindOf(int oid)
{
    switch (oid) {
    case BoolOid: return Kind::Bool;
    case Int2Oid: return Kind::Int2;
    case Int4Oid: return Kind::Int4;
    case Int8Oid: return Kind::Int8;
    case RegprocOid: // the driver reads these as integers, 2278 (void) among them
    case XidOid:
    case CidOid:
    case VoidOid: return Kind::SmallCode;
    case NumericOid:
    case Float4Oid:
    case Float8Oid: return Kind::Double;
    case DateOid: return Kind::Date;
    case TimeOid:
    case TimetzOid: return Kind::Time;
    case TimestampOid:
    case TimestamptzOid: return Kind::DateTime;
    case ByteaOid: return Kind::Bytes;
    default: return Kind::Text;
    }
}

// Reads exactly n decimal digits. For a non-digit the unsigned subtraction wraps to a value above
// 9, so any character outside 0 to 9 gives -1. For "07" with n = 2 the result is 7.
int digits(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned d = unsigned(p[i] - '0');
        if (d > 9)
            return -1;
        v = v * 10 + int(d);
    }
    return v;
}

// "YYYY-MM-DD"
QDate isoDate(const char *p)
{
    // Only the fixed layout is parsed here; any failure returns an invalid date so callers fall
    // back to Qt's ISO parser. QDate also gives an invalid date for parts out of range, such as
    // month 13.
    if (p[4] != '-' || p[7] != '-')
        return {};
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y < 0 || m < 0 || d < 0)
        return {};
    return QDate(y, m, d);
}

QVariant readDouble(const char *p, int len)
{
    double d = 0;
    // from_chars must consume the whole value. A value it cannot read to its end is compared with
    // the special words, and anything else becomes a null variant.
    const auto r = std::from_chars(p, p + len, d);
    if (r.ec == std::errc() && r.ptr == p + len)
        return d;
    if (qstricmp(p, "NaN") == 0)
        return qQNaN();
    if (qstricmp(p, "Infinity") == 0)
        return qInf();
    if (qstricmp(p, "-Infinity") == 0)
        return -qInf();
    return {};
}

QVariant readDate(const char *p, int len)
{
    // Ten characters take the fast path; other lengths, or a failed fast parse, go to
    // QDate::fromString. The date comes back as a date-time at midnight, so date columns hold
    // QDateTime values.
    QDate d = len == 10 ? isoDate(p) : QDate();
    if (!d.isValid())
        d = QDate::fromString(QString::fromLatin1(p, len), Qt::ISODate);
    return QDateTime(d, QTime(0, 0));
}

QVariant readTime(const char *p, int len)
{
    // Exactly "HH:MM:SS" is built directly; anything longer, such as fractional seconds, goes to
    // QTime::fromString.
    if (len == 8 && p[2] == ':' && p[5] == ':') {
        const int h = digits(p, 2), m = digits(p + 3, 2), s = digits(p + 6, 2);
        if (h >= 0 && m >= 0 && s >= 0 && h < 24)
            return QTime(h, m, s);
    }
    return QTime::fromString(QString::fromLatin1(p, len), Qt::ISODate);
}

QVariant readDateTime(const char *p, int len)
{
    // A 19-character "YYYY-MM-DD HH:MM:SS" becomes a local date-time without any parser.
    if (len == 19 && p[10] == ' ' && p[13] == ':' && p[16] == ':') {
        const QDate d = isoDate(p);
        const int h = digits(p + 11, 2), m = digits(p + 14, 2), s = digits(p + 17, 2);
        if (d.isValid() && h >= 0 && m >= 0 && s >= 0)
            return QDateTime(d, QTime(h, m, s));
    }
    QString text = QString::fromLatin1(p, len);
    // Text shorter than a date cannot hold a value, so an invalid date-time is returned.
    if (text.size() < 10)
        return QDateTime();
    // A short offset such as "-03" at the end is widened to "-03:00" for the ISO parser. The
    // parsed moment is then expressed in local time.
    const QChar sign = text[text.size() - 3];
    if (sign == u'-' || sign == u'+')
        text += QLatin1String(":00");
    return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
}

QVariant readBytes(const char *p)
{
    size_t len = 0;
    // bytea arrives escaped as text. PQunescapeBytea allocates the raw bytes, and they are copied
    // into the QByteArray before PQfreemem releases them.
    unsigned char *data = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &len);
    QByteArray ba(reinterpret_cast<const char *>(data), qsizetype(len));
    PQfreemem(data);
    return ba;
}

// Values of a column that repeat are converted once and then shared (texts
// share one string, and a date-time is built once: building a local one asks
// the C library for the time zone each time). A column whose values are
// mostly different stops looking after its first rows.
class RepeatedValues {
public:
    // Looks up the raw bytes as a string_view key, first against the last hit and then in the map.
    // A miss converts the value and stores it.
    template <typename Convert>
    QVariant read(const char *p, int len, Convert convert)
    {
        if (!m_sharing)
            return convert(p, len);
        const std::string_view key(p, size_t(len));
        if (m_last && m_last->first == key) // runs of one value, as in sorted columns
            return m_last->second;
        const auto it = m_seen.find(key);
        if (it != m_seen.end()) {
            m_last = &*it;
            return it->second;
        }
        QVariant v = convert(p, len);
        m_last = &*m_seen.emplace(key, v).first;
        // Sharing stops when kProbe misses leave more than half of the entries distinct, or when
        // the map passes kMaxDistinct entries. The map is then cleared and later values are
        // converted one by one.
        if ((++m_misses == kProbe && m_seen.size() > kProbe / 2) || m_seen.size() > kMaxDistinct) {
            m_sharing = false;
            m_last = nullptr;
            m_seen.clear();
        }
        return v;
    }

private:
    static constexpr size_t kProbe = 1024;
    static constexpr size_t kMaxDistinct = 65536;
    bool m_sharing = true;
    size_t m_misses = 0;
    std::unordered_map<std::string_view, QVariant> m_seen; // keys point into the result
    // Points at a map node. std::unordered_map keeps element addresses across rehashes, so the
    // pointer stays valid until clear().
    const std::pair<const std::string_view, QVariant> *m_last = nullptr;
};

QVariant readText(const char *p, int len)
{
    return QString::fromUtf8(p, len);
}

} // namespace

// PQclear is the result's deleter, so a replaced or reset result is freed. m_driver stays null for
// a closed connection, and exec then returns false.
NativeStatement::NativeStatement(const QSqlDatabase &db) : m_result(nullptr, PQclear)
{
    if (db.isOpen())
        m_driver = moduleDriver(db);
    // numbers come as doubles only with the module's precision policy
    m_lowPrecision = db.numericalPrecisionPolicy() == QSql::LowPrecisionDouble;
}

NativeStatement::~NativeStatement() = default;

bool NativeStatement::exec(const QString &sql, const StatementParams &params)
{
    // Without the module driver, or with any precision policy other than LowPrecisionDouble, exec
    // returns false and the caller uses the driver path.
    if (!m_driver || !m_lowPrecision)
        return false;
    QString text;
    QStringList names;
    int marks = 0;
    // When toPositional reports marks but no names, the statement is handed back to the driver
    // path.
    toPositional(sql, text, names, &marks);
    if (names.isEmpty() && marks > 0)
        return false;
    QList<QVariant> values;
    values.reserve(names.size());
    // Values follow the order of names. A name that params does not hold is passed as an invalid
    // QVariant.
    for (const QString &name : std::as_const(names))
        values << params.value(name);
    QSqlError error;
    PGresult *r = m_driver->run(text, &values, &error);
    // A null result means the run failed; its error becomes a TmError carrying the native code.
    if (!r)
        throw TmError(dbErrorMessage(error), error.nativeErrorCode());
    const ExecStatusType status = PQresultStatus(r);
    // The previous result, if any, is freed by the deleter here.
    m_result.reset(r);
    m_columns.clear();
    // Commands that return no rows get zero columns, so a later fetch loads nothing.
    const int cols = status == PGRES_TUPLES_OK ? PQnfields(r) : 0;
    m_columns.reserve(size_t(cols));
    for (int i = 0; i < cols; ++i) {
        // the driver's reading of the declared width
        const int type = int(PQftype(r, i));
        int len = PQfsize(r, i);
        const int mod = PQfmod(r, i);
        // Numeric's type modifier holds the precision in its high 16 bits. For numeric(12,2) the
        // modifier is ((12 << 16) | 2) + 4, and >> 16 gives 12. A numeric without precision keeps
        // PQfsize, -1, which is stored as 0.
        if (type == NumericOid) {
            if (mod != -1)
                len = mod >> 16;
        } else if (type == BitOid || type == VarbitOid) {
            // Bit types keep their length in the modifier itself.
            len = mod;
        } else if (type != TimestampOid && type != TimestamptzOid && len == -1 && mod >= 4) {
            // Variable-width types such as varchar(30) report size -1 and modifier 34; removing
            // the 4-byte header gives 30. Timestamps are excluded because their modifier holds
            // fractional-second precision.
            len = mod - 4;
        }
        // Fixed-size types keep PQfsize, so int4 records 4. A negative width is stored as 0.
        m_columns.push_back({QString::fromUtf8(PQfname(r, i)), type, len > 0 ? len : 0});
    }
    return true;
}

void NativeStatement::fetch(RowStore &store)
{
    PGresult *r = m_result.get();
    const size_t width = m_columns.size();
    // With no result or no columns, zero rows are loaded.
    const int rows = r && width ? PQntuples(r) : 0;
    // Each column's Kind is worked out once rather than for every cell.
    std::vector<Kind> kinds(width);
    for (size_t c = 0; c < width; ++c)
        kinds[c] = kindOf(m_columns[c].pgType);
    // There is one cache per column. Its string_view keys point into the result, which lives until
    // the reset after load.
    std::vector<RepeatedValues> repeated(width);
    store.load(size_t(rows), width, [&](size_t row, QVariant *values) {
        const int i = int(row);
        for (size_t c = 0; c < width; ++c) {
            const int col = int(c);
            // A null cell leaves its slot as load handed it over.
            if (PQgetisnull(r, i, col))
                continue;
            const char *p = PQgetvalue(r, i, col);
            const int len = PQgetlength(r, i, col);
            QVariant &v = values[c];
            switch (kinds[c]) {
            // Booleans arrive as "t" or "f".
            case Kind::Bool: v = QVariant(p[0] == 't'); break;
            // int2 is narrowed to qint16 so the variant carries that type.
            case Kind::Int2: v = QVariant::fromValue<qint16>(qint16(std::atoi(p))); break;
            case Kind::Int4: v = QVariant::fromValue<qint32>(std::atoi(p)); break;
            case Kind::Int8: {
                qint64 n = 0;
                // from_chars leaves n at 0 when it reads nothing.
                std::from_chars(p, p + len, n);
                v = QVariant::fromValue<qint64>(n);
                break;
            }
            // Codes such as void become plain int variants.
            case Kind::SmallCode: v = QVariant(std::atoi(p)); break;
            case Kind::Double: v = readDouble(p, len); break;
            case Kind::Date: v = repeated[c].read(p, len, readDate); break;
            case Kind::Time: v = readTime(p, len); break;
            case Kind::DateTime: v = repeated[c].read(p, len, readDateTime); break;
            case Kind::Bytes: v = readBytes(p); break;
            case Kind::Text: v = repeated[c].read(p, len, readText); break;
            }
        }
    });
    // The result is freed after loading, while columns() stays available.
    m_result.reset();
}
