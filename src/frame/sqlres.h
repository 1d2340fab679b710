#pragma once
#include <QString>
#include <QStringList>

// SQL statements are kept as resources, one file per statement:
// ":/sql/<folder>/<name>.sql". Name is "<folder>/<name>".
QString sqlStatement(const QString &name);
// Every statement name compiled into the module.
QStringList sqlStatementNames();
