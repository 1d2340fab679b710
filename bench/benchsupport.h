#pragma once
// What the benchmarks share: recording the statements a call sends, and
// running them again bare through QSqlQuery, every value of every row read.
#include "frame/session.h"

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <functional>

inline double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

struct Statement {
    QString sql;
    QVariantMap values;
};

// The statements the action sends, as the statement observer sees them.
inline QList<Statement> recordStatements(const std::function<void()> &action)
{
    QList<Statement> sent;
    setStatementObserver([&sent](const QString &sql, const QVariantMap &values) { sent.append({sql, values}); });
    action();
    setStatementObserver({});
    return sent;
}

// One statement as execSqlOn runs it: positional values (a dataset's write,
// keyed "1", "2", ...) in their order, named ones by name, each passed through
// `value` when given. Fatal when refused; the rows read.
inline int runStatementBare(const QSqlDatabase &db, const Statement &s,
                            const std::function<QVariant(const QVariant &)> &value = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = s.values.isEmpty() ? q.exec(s.sql) : q.prepare(s.sql);
    if (ok && !s.values.isEmpty()) {
        QStringList names = s.values.keys();
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const QString &name : std::as_const(names)) {
            const QVariant v = value ? value(s.values.value(name)) : s.values.value(name);
            bool positional = false;
            name.toInt(&positional);
            if (positional)
                q.addBindValue(v);
            else
                q.bindValue(QLatin1Char(':') + name, v);
        }
        ok = q.exec();
    }
    if (!ok)
        qFatal("bare statement failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(s.sql));
    const int n = q.record().count();
    int rows = 0;
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            (void)q.value(i);
        ++rows;
    }
    return rows;
}

// Each statement on the module's connection; the rows read.
inline int runBare(const QList<Statement> &statements)
{
    const QSqlDatabase db = Global_Library->DBXConnection();
    int rows = 0;
    for (const Statement &s : statements)
        rows += runStatementBare(db, s);
    return rows;
}
