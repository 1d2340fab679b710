#pragma once
#include <QString>
#include <QStringList>

// SQL statements are kept as resources, one file per statement:
// ":/sql/<folder>/<name>.sql". Name is "<folder>/<name>".
QString sqlStatement(const QString &name);
// Every statement name compiled into the module.
QStringList sqlStatementNames();

// The statements of one folder: SqlFolder stmt("orders"); stmt("q_linha") is
// sqlStatement("orders/q_linha").
class SqlFolder {
public:
    explicit SqlFolder(const char *folder) : m_prefix(QLatin1String(folder) + QLatin1Char('/')) {}
    QString operator()(const char *name) const { return sqlStatement(m_prefix + QLatin1String(name)); }

private:
    QString m_prefix;
};
