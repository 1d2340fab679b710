/*
 * Field holds no values itself: value, setValue, oldValue and changedInEdit pass the field's index
 * to the DataSet's current-record methods, so the field reads the current row, or the edit buffer
 * while editing. Incoming values go through coerce, which brings texts and other variants to the
 * field's type, and setValue turns any value coerce cannot convert into TmError. Outgoing values
 * go through text for plain text with a comma decimal separator, or through displayText when a
 * display format is set. The as* getters give zero-like defaults for nulls, and sameValue and
 * fieldTypeOf are free helpers used beside the class.
 */
#include "dataset/field.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/format.h"

#include <cmath>

Field::Field(DataSet *dataSet, int index, const QString &name, FieldType type, int size, int pgType)
    : m_dataSet(dataSet), m_index(index), m_name(name), m_type(type), m_size(size), m_pgType(pgType)
{
}

FieldType fieldTypeOf(int oid)
{
    // Several OIDs share the Float and DateTime types, and any OID not listed falls back to
    // String, so a column of an unknown type still reads and writes as text.
    switch (oid) {
    case 16: return FieldType::Boolean;
    case 21: return FieldType::SmallInt;
    case 23: return FieldType::Integer;
    case 20: return FieldType::LargeInt;
    case 700:
    case 701:
    case 1700: return FieldType::Float;
    case 1082:
    case 1114:
    case 1184: return FieldType::DateTime;
    case 1083: return FieldType::Time;
    case 17: return FieldType::Blob;
    case 25: return FieldType::Memo;
    default: return FieldType::String;
    }
}

bool Field::isNumeric() const
{
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float: return true;
    default: return false;
    }
}

static bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Invalid and null variants count as the same null, and they equal nothing else; two
    // date-times compare by dateTimeKey, so only the date and the clock time count, not the time
    // spec.
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an && bn;
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return dateTimeKey(a.toDateTime()) == dateTimeKey(b.toDateTime());
    return a == b;
}

QVariant Field::value() const
{
    return m_dataSet->currentValue(m_index);
}

void Field::setValue(const QVariant &v)
{
    // A null reaches the record as an invalid QVariant, without coercion or the text check, for
    // every field type.
    if (isNullValue(v)) {
        m_dataSet->setCurrentValue(m_index, QVariant());
        return;
    }
    const QVariant c = coerce(v);
    if (!c.isValid())
        throw TmError(QStringLiteral("'%1' não é um valor válido para o campo %2").arg(v.toString(), m_name));
    // a half of a UTF-16 pair is no character: the database would get '?' for it
    if (isText() && c.typeId() == QMetaType::QString && !c.toString().isValidUtf16())
        throw TmError(QStringLiteral("O campo '%1' contém um caractere inválido.").arg(displayLabel()));
    m_dataSet->setCurrentValue(m_index, c);
}

bool Field::isNull() const
{
    return isNullValue(value());
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return 0;
    // Text values are parsed with Fmt::parseNumber, so a text column holding a number still reads
    // as one; text that fails to parse reads as 0.
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        return Fmt::parseNumber(v.toString(), &d) ? d : 0;
    }
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (isNullValue(v))
        return 0;
    // llround rounds half away from zero: 2.5 gives 3 and -2.5 gives -3; other types go through
    // toLongLong.
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

QString Field::asString() const
{
    return text(value());
}

QDateTime Field::asDateTime() const
{
    return value().toDateTime();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    // Text is true only for "true" in any case or exactly "1"; any other text is false, and a null
    // gives false through toBool.
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v.toString() == QLatin1String("1");
    return v.toBool();
}

void Field::setAsString(const QString &text)
{
    // An empty text clears a non-text field to null instead of failing coercion; String and Memo
    // fields store it as an empty string, so empty and null stay distinct there.
    if (text.isEmpty() && !isText()) {
        clear();
        return;
    }
    setValue(text);
}

QVariant Field::coerce(const QVariant &v) const
{
    if (isNullValue(v))
        return QVariant();
    const bool isString = v.typeId() == QMetaType::QString;
    switch (m_type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float: {
        double d = 0;
        // Integer types reject fractions: 3.0 becomes 3 of the field's width, and 3.2 gives an
        // invalid QVariant.
        if (isString) {
            if (!Fmt::parseNumber(v.toString().trimmed(), &d))
                return QVariant();
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok)
                return QVariant();
        }
        if (m_type == FieldType::Float)
            return d;
        if (d != std::floor(d))
            return QVariant();
        if (m_type == FieldType::SmallInt)
            return QVariant::fromValue<qint16>(qint16(d));
        if (m_type == FieldType::Integer)
            return QVariant::fromValue<qint32>(qint32(d));
        return QVariant::fromValue<qint64>(qint64(d));
    }
    case FieldType::DateTime: {
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        // Texts are tried in order: Fmt::parseDate as a date at midnight, then the day-first date
        // and time pattern, then ISO; only when all three fail is the text invalid.
        if (isString) {
            const QString s = v.toString().trimmed();
            const QDate d = Fmt::parseDate(s);
            if (d.isValid())
                return QDateTime(d, QTime(0, 0));
            const QDateTime dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
            if (dt.isValid())
                return dt;
            const QDateTime iso = QDateTime::fromString(s, Qt::ISODate);
            return iso.isValid() ? QVariant(iso) : QVariant();
        }
        return QVariant();
    }
    case FieldType::Time: {
        if (v.typeId() == QMetaType::QTime)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time();
        const QTime t = QTime::fromString(v.toString().trimmed(), QStringLiteral("hh:mm:ss"));
        // Seconds are optional: "08:15" fails hh:mm:ss and is read by hh:mm as 08:15:00.
        const QTime t2 = t.isValid() ? t : QTime::fromString(v.toString().trimmed(), QStringLiteral("hh:mm"));
        return t2.isValid() ? QVariant(t2) : QVariant();
    }
    case FieldType::Boolean:
        // Only true, false, 1 and 0 are accepted after trimming and lower-casing; any other text
        // is invalid rather than false.
        if (isString) {
            const QString s = v.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1"))
                return true;
            if (s == QLatin1String("false") || s == QLatin1String("0"))
                return false;
            return QVariant();
        }
        return v.toBool();
    case FieldType::Blob:
        return v.toByteArray();
    case FieldType::String:
    case FieldType::Memo:
        // A double goes through text, so it is stored in the comma form of floatText and not in
        // QVariant's form with a point.
        if (v.typeId() == QMetaType::Double)
            return text(v);
        return v.toString();
    }
    return v;
}

static QString floatText(double d)
{
    // The value gets 15 significant digits, and exponent notation is replaced by 6 fixed decimals
    // before trimming: 1.50 gives "1,5", 1e20 gives "100000000000000000000", and 1e-7 becomes
    // "0.000000" and then "0".
    QString s = QString::number(d, 'g', 15);
    if (s.contains(QLatin1Char('e')))
        s = QString::number(d, 'f', 6);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString Field::text(const QVariant &v) const
{
    if (isNullValue(v))
        return QString();
    switch (m_type) {
    case FieldType::Float:
        return floatText(v.toDouble());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as a date alone, otherwise as date and time.
        return dt.time() == QTime(0, 0) ? Fmt::date(dt) : Fmt::dateTime(dt);
    }
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        if (v.typeId() == QMetaType::Double)
            return floatText(v.toDouble());
        return v.toString();
    }
}

QString Field::displayText(const QVariant &v) const
{
    if (isNullValue(v))
        return QString();
    // The display format applies only to numeric and date-time fields; every numeric type is
    // formatted as a double, and other fields or an empty format fall back to text.
    if (!m_displayFormat.isEmpty()) {
        if (isNumeric())
            return Fmt::formatFloat(m_displayFormat, v.toDouble());
        if (m_type == FieldType::DateTime)
            return v.toDateTime().toString(m_displayFormat);
    }
    return text(v);
}

QVariant Field::oldValue() const
{
    return m_dataSet->currentOldValue(m_index);
}

bool Field::changedInEdit() const
{
    return m_dataSet->currentChangedInEdit(m_index);
}
