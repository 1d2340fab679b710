#pragma once
#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QVariant>

class DataSet;

enum class FieldType {
    SmallInt, // 16-bit
    Integer,  // 32-bit
    LargeInt, // 64-bit
    Float,    // 64-bit floating point (numbers with decimals and Oracle NUMBER)
    Boolean,
    String,   // text with a declared width
    Memo,     // long text
    DateTime, // dates and timestamps
    Time,
    Blob,     // binary and large objects
};

// How the provider uses a field when it writes a row.
enum class ProviderFlag {
    InUpdate = 0x1, // written by inserts and updates
    InWhere = 0x2,  // used to find the row
    InKey = 0x4,    // part of the key
};
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

// One column of a dataset. Values are read from and written to the dataset's
// current record (its edit buffer while editing).
class Field {
public:
    Field(DataSet *dataSet, int index, const QString &name, FieldType type, int size, int pgType);

    DataSet *dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    QString name() const { return m_name; }
    FieldType type() const { return m_type; }
    int size() const { return m_size; }
    int pgType() const { return m_pgType; }
    bool isNumeric() const;
    bool isText() const { return m_type == FieldType::String || m_type == FieldType::Memo; }
    // Characters a text column takes (its declared width), 0 when unbounded.
    int maxLength() const { return isText() && m_size > 0 ? m_size : 0; }

    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    ProviderFlags providerFlags() const { return m_flags; }
    void setProviderFlags(ProviderFlags flags) { m_flags = flags; }
    // Display format in the screens' style (",0.00", "#,###,###,##0.00",
    // ",0.000;(,0.000)") for numbers, a Qt date format for dates.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    // Column of the update table that receives the field, when its name differs
    // (as the database spells it: unquoted names are lower case).
    QString originName() const { return m_origin.isEmpty() ? m_name : m_origin; }
    void setOriginName(const QString &column) { m_origin = column; }

    QVariant value() const;
    void setValue(const QVariant &value);
    bool isNull() const;
    void clear() { setValue(QVariant()); }

    double asFloat() const;
    qint64 asInteger() const;
    QString asString() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    // Text typed by an operator, converted to the field's type; TmError when it
    // is not a valid value.
    void setAsString(const QString &text);

    // Formatted for display (display format, pt_BR separators).
    QString displayText() const { return displayText(value()); }
    QString displayText(const QVariant &v) const;
    // Plain text of a value (no display format).
    QString text(const QVariant &v) const;
    // A value brought to the field's type; an invalid value (a text that is not
    // a number for a numeric field) gives an invalid QVariant.
    QVariant coerce(const QVariant &v) const;

    // Value before the pending change of the record, and whether the current
    // edit changed this field.
    QVariant oldValue() const;
    bool changedInEdit() const;

private:
    DataSet *m_dataSet;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size;
    int m_pgType;
    bool m_required = false;
    ProviderFlags m_flags = ProviderFlag::InUpdate | ProviderFlag::InWhere;
    QString m_displayFormat;
    QString m_displayLabel;
    QString m_origin;
};

// Field type of a PostgreSQL type OID.
FieldType fieldTypeOf(int pgTypeOid);
// Two dataset values equal (nulls equal each other only).
bool sameValue(const QVariant &a, const QVariant &b);
// A date-time as a number that orders like it, without time-zone work
// (dataset date-times are all in local time).
inline qint64 dateTimeKey(const QDateTime &dt)
{
    return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
}
