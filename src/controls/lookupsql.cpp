/*
 * Scans lookup statements by hand. parameterNames walks the text once and flips a quote flag at
 * each apostrophe, so colons inside string literals are ignored; it collects each ':name' once.
 * captions pulls out double-quoted column aliases with one regular expression and returns the
 * statement with each alias replaced by a blank. The two functions share no state and can be
 * called in any order.
 */
#include "controls/lookupsql.h"

#include <QRegularExpression>

namespace LookupSql {

QStringList parameterNames(const QString &sql)
{
    QStringList names;
    bool inQuote = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote || c != QLatin1Char(':'))
            continue;
        // For 'x::int' the second colon is jumped over, so 'int' is never read as a parameter.
        if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            ++i; // a cast
            continue;
        }
        if (i > 0 && sql[i - 1] == QLatin1Char(':'))
            continue;
        int j = i + 1;
        while (j < sql.size() && !sql[j].isSpace() && sql[j] != QLatin1Char(')') && sql[j] != QLatin1Char(',')
               && sql[j] != QLatin1Char(';'))
            ++j;
        const QString name = sql.mid(i + 1, j - i - 1).trimmed();
        // Duplicates compare without case: ':Id' and ':ID' give one name, spelled as first seen.
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names << name;
        // The loop's ++i then lands on the terminator j. For example, ':a,:b' yields 'a', resumes
        // at the comma, then yields 'b'.
        i = j - 1;
    }
    return names;
}

Captioned captions(const QString &sql)
{
    Captioned c;
    // An optional AS before the alias is matched as well, so 'nome AS "Nome"' leaves 'nome'
    // followed by a blank.
    static const QRegularExpression quoted(QStringLiteral("(\\s+AS)?\\s*\"([^\"]*)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    auto it = quoted.globalMatch(sql);
    while (it.hasNext()) {
        const QString caption = it.next().captured(2);
        if (!c.captions.contains(caption))
            c.captions << caption;
    }
    c.statement = sql;
    c.statement.replace(quoted, QStringLiteral(" "));
    return c;
}

} // namespace LookupSql
