#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

struct pg_conn;

// The statement as the server takes it: every ":name" outside quotes becomes $1,
// $2... in order, a name used twice taking two numbers. Without names, each "?"
// outside quotes is numbered instead (positional values); with names a "?" stays
// as it is. questionMarks counts the "?" seen outside quotes.
void toPositional(const QString &sql, QString &out, QStringList &names, int *questionMarks = nullptr);

// A value the driver sends as SQL NULL.
bool isNullParam(const QVariant &v);

// The text the database refuses inside a value, as the operator is told of it.
QString nulCharacterMessage();

// A parameter's value as text that the server reads, for the parameter's type,
// as the value a literal of it gives (numbers cast to integers round half away
// from zero, date-times are read in the session's time zone).
class ParamText {
public:
    explicit ParamText(pg_conn *conn) : m_conn(conn) {}

    // False when there is no such text for this value and type. TmError for a
    // text the database cannot hold (a NUL character).
    bool format(const QVariant &v, int type, QByteArray &out);
    // format(), or the value's plain text when format() has none.
    QByteArray text(const QVariant &v, int type);

private:
    bool formatDateTime(const QDateTime &dt, int type, QByteArray &out);

    pg_conn *m_conn;
    bool m_zoneRead = false;
    QTimeZone m_zone;
};
