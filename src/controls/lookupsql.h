#pragma once
#include <QString>
#include <QStringList>

// Reading a lookup statement: its parameters and the captions of its columns.
namespace LookupSql {

// Names of the parameters: every ":" starts one, running to the next blank, line
// break, ")" or ","; "::" casts are not parameters. Each name once, in order.
QStringList parameterNames(const QString &sql);

struct Captioned {
    QStringList captions; // double-quoted aliases, in order, without repeats
    QString statement;    // the statement without those aliases
};
Captioned captions(const QString &sql);

} // namespace LookupSql
