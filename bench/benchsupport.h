#pragma once
// What the benchmarks share: a demo database of the run's own with the module's
// session on it, the program's run with every dialog counted as unexpected,
// recording the statements a call sends, and running them again bare through
// QSqlQuery, every value of every row read.
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

inline double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// The demo data at the scale in a database of this run, named after the bench.
inline QString createBenchDemo(const char *bench, int scale)
{
    const QString name = QStringLiteral("tm_b_%1_s%2_%3")
                             .arg(QLatin1String(bench)).arg(scale).arg(QCoreApplication::applicationPid());
    createDemoDatabase(name, scale);
    return name;
}

// Drops a bench's demo database, closing the admin connection kept on it.
inline void dropBenchDemo(const QString &name)
{
    if (name.isEmpty())
        return;
    QSqlDatabase::database(QStringLiteral("bench-demo"), false).close();
    dropClusterDatabase(name);
}

// The module's session, as the test cluster's operator, on one of its databases.
inline void openModuleOn(const QString &database, const QString &empresa = QStringLiteral("1"))
{
    const TestCluster &c = TestCluster::get();
    if (!Global_Library)
        Global_Library = new TGlobal_Library();
    Global_Library->close();
    Global_Library->setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(database), c.login,
                                          c.loginPassword, empresa);
    Global_Library->open();
}

// Runs the program's benchmarks with every dialog counted as unexpected; then
// release() frees what they keep on screen, the module's session closes and
// drop() removes their databases. Status 1 when a dialog showed.
inline int runDeskBenchmarks(int &argc, char **argv, const std::function<void()> &release,
                             const std::function<void()> &drop)
{
    installStrictDialogs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    release();
    if (Global_Library)
        Global_Library->close();
    drop();
    const int dialogs = unexpectedDialogs();
    if (dialogs > 0)
        qWarning("%d unexpected dialog(s) during the run", dialogs);
    return dialogs > 0 ? 1 : 0;
}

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
