/*
 * Loads SQL statements from the ":/sql" resource tree and lists their names; sqlStatement keeps
 * each loaded, trimmed text in a static cache.
 */
#include "frame/sqlres.h"
#include "frame/errors.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>

QString sqlStatement(const QString &name)
{
    static QHash<QString, QString> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QFile f(QStringLiteral(":/sql/%1.sql").arg(name));
    // A missing resource throws TmError and is not cached, so each later call tries again.
    if (!f.open(QIODevice::ReadOnly))
        throw TmError(QStringLiteral("Instrução SQL %1 não encontrada").arg(name));
    const QString text = QString::fromUtf8(f.readAll()).trimmed();
    cache.insert(name, text);
    return text;
}

QStringList sqlStatementNames()
{
    QStringList names;
    QDirIterator it(QStringLiteral(":/sql"), {QStringLiteral("*.sql")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString path = it.next();
        // With ".sql" chopped too, ":/sql/orders/q_linha.sql" becomes "orders/q_linha".
        path.remove(0, 6); // ":/sql/"
        path.chop(4);
        names << path;
    }
    names.sort();
    return names;
}
