/*
 * Rewrites a statement's placeholders into libpq's $n form and renders each bound value as the
 * parameter text the server reads for a given type OID. toPositional runs once per statement.
 * ParamText then formats each value, and format() chooses by the value's Qt type and the target
 * OID, with formatNumber and formatDateTime for the cases that need rounding or a time zone.
 * text() falls back to a plain rendering when format() declines. The session's TimeZone is read
 * from the connection only on the first date-time that needs it, then kept for the object's life.
 */
#include "frame/pgparams.h"
#include "frame/errors.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

#include <libpq-fe.h>

namespace {

// Type OIDs of the values sent here.
enum Oid : int {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimeOid = 1083, TimestampOid = 1114, TimestamptzOid = 1184, NumericOid = 1700,
};

// Only ASCII letters, digits and underscore count, so a non-ASCII letter ends a name: ":nomé"
// yields the name "nom".
bool isAsciiWord(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isTextType(int oid)
{
    return oid == TextOid || oid == VarcharOid || oid == BpcharOid;
}

bool isIntegerType(int oid)
{
    return oid == Int2Oid || oid == Int4Oid || oid == Int8Oid;
}

bool isNumberType(int oid)
{
    return isIntegerType(oid) || oid == NumericOid || oid == Float4Oid || oid == Float8Oid;
}

// A number as a literal the server casts to the parameter's type: to an
// integer rounding half away from zero.
bool formatNumber(const QVariant &v, int type, QByteArray &out)
{
    const double d = v.toDouble();
    if (std::isnan(d) || std::isinf(d)) {
        if (type != NumericOid && type != Float4Oid && type != Float8Oid)
            return false;
        out = std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity";
        return true;
    }
    if (isIntegerType(type)) {
        // Just below the qint64 limit (about 9.22e18), so llround cannot overflow; larger
        // magnitudes give no text.
        if (std::fabs(d) >= 9.2e18)
            return false;
        // Half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        out = QByteArray::number(qint64(std::llround(d)));
        return true;
    }
    // A large double may print in exponent form such as "1e+20"; for a text parameter that is
    // refused, so text() falls back to its 17-digit form.
    out = v.toString().toLatin1();
    if (isTextType(type))
        return !out.contains('e');
    return type == NumericOid || type == Float4Oid || type == Float8Oid;
}

} // namespace

void toPositional(const QString &sql, QString &out, QStringList &names, int *questionMarks)
{
    const qsizetype n = sql.size();
    out.clear();
    out.reserve(n + 16);
    int marks = 0;
    // the "?" are numbered only when the text has no names: a second pass
    QList<qsizetype> markAt;
    QChar closing;
    // Inside a quote every character is copied unchanged until the same quote character returns,
    // so placeholders in literals and quoted identifiers are left alone.
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            out += c;
            ++i;
        } else if (c == u':' && (i == 0 || sql[i - 1] != u':') && i + 1 < n && isAsciiWord(sql[i + 1])) {
            qsizetype end = i + 2;
            while (end < n && isAsciiWord(sql[end]))
                ++end;
            names << sql.mid(i + 1, end - i - 1);
            // Each occurrence takes a new number, so ":a = :a" gives "$1 = $2" with names ["a",
            // "a"].
            out += u'$' + QString::number(names.size());
            i = end;
        } else {
            if (c == u'?') {
                ++marks;
                // Positions are recorded in out, where the "?" will be replaced if no names turn
                // up.
                markAt << out.size();
            } else if (c == u'\'' || c == u'"' || c == u'`') {
                closing = c;
            }
            out += c;
            ++i;
        }
    }
    if (questionMarks)
        *questionMarks = marks;
    if (!names.isEmpty() || markAt.isEmpty())
        return;
    // Replacing from the last mark backwards keeps earlier offsets valid, since "$10" is longer
    // than "?".
    for (qsizetype k = markAt.size(); k-- > 0;)
        out.replace(markAt[k], 1, u'$' + QString::number(k + 1));
}

bool isNullParam(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    // An empty but non-null string is a value, not NULL.
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::QTime: return v.toTime().isNull();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

QString nulCharacterMessage()
{
    return QStringLiteral("O texto informado contém um caractere nulo (código 0), que o banco de dados não aceita. "
                          "Apague-o e tente novamente.");
}

bool ParamText::format(const QVariant &v, int type, QByteArray &out)
{
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        // Text parameters go to libpq as NUL-terminated strings, so an embedded NUL is refused
        // with SQLSTATE 22021.
        if (s.contains(QChar(0)))
            throw TmError(nulCharacterMessage(), QStringLiteral("22021"));
        out = s.toUtf8();
        return true;
    }
    case QMetaType::QByteArray:
        if (type == ByteaOid) {
            // Bytea is sent in hex form, so zero bytes are carried safely here.
            out = "\\x" + v.toByteArray().toHex();
            return true;
        }
        out = v.toByteArray();
        if (out.contains('\0'))
            throw TmError(nulCharacterMessage(), QStringLiteral("22021"));
        return true;
    case QMetaType::QDate:
        out = v.toDate().toString(Qt::ISODate).toLatin1();
        return true;
    case QMetaType::QTime:
        out = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
        return true;
    case QMetaType::Bool:
        // For a numeric parameter, true and false become 1 and 0.
        if (isNumberType(type)) {
            out = v.toBool() ? "1" : "0";
            return true;
        }
        if (type != BoolOid && !isTextType(type))
            return false;
        out = v.toBool() ? "true" : "false";
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        // An integer has no text for a bool, date or other non-number, non-text parameter.
        if (!isNumberType(type) && !isTextType(type))
            return false;
        out = v.toString().toLatin1();
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(v, type, out);
    case QMetaType::QDateTime:
        return formatDateTime(v.toDateTime(), type, out);
    default:
        return false;
    }
}

QByteArray ParamText::text(const QVariant &v, int type)
{
    QByteArray out;
    if (format(v, type, out))
        return out;
    // The fallback date-time carries no zone suffix.
    if (v.typeId() == QMetaType::QDateTime)
        return QLocale::c().toString(v.toDateTime(), u"yyyy-MM-ddThh:mm:ss.zzz").toLatin1();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QByteArray::number(v.toDouble(), 'g', 17);
    const QString s = v.toString();
    if (s.contains(QChar(0)))
        throw TmError(nulCharacterMessage(), QStringLiteral("22021"));
    return s.toUtf8();
}

// A date-time as a time stamp with time zone that the server brings to the
// parameter's type in the session's time zone.
bool ParamText::formatDateTime(const QDateTime &dt, int type, QByteArray &out)
{
    if (type == TimestamptzOid) {
        // UTC with a "Z" gives the exact instant whatever the session's zone.
        out = (QLocale::c().toString(dt.toUTC(), u"yyyy-MM-ddThh:mm:ss.zzz") + u'Z').toLatin1();
        return true;
    }
    if (type != TimestampOid && type != DateOid && type != TimeOid)
        return false;
    // If the connection reports no zone, or an unknown name, m_zone stays invalid and every later
    // date, time or timestamp parameter returns false here.
    if (!m_zoneRead) {
        m_zoneRead = true;
        const char *name = m_conn ? PQparameterStatus(m_conn, "TimeZone") : nullptr;
        if (name)
            m_zone = QTimeZone(QByteArray(name));
    }
    if (!m_zone.isValid())
        return false;
    // Converting to the session's zone makes the zone-less literal name the same wall-clock time
    // the server would produce.
    const QDateTime local = dt.toTimeZone(m_zone);
    const QString format = type == DateOid   ? QStringLiteral("yyyy-MM-dd")
                           : type == TimeOid ? QStringLiteral("hh:mm:ss.zzz")
                                             : QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz");
    out = QLocale::c().toString(local, format).toLatin1();
    return true;
}
