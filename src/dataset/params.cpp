/*
 * Keeps the named parameters of one statement, found in a single scan of its text, each with a
 * value. parse must run first. The other calls look names up without regard to case, so set
 * reaches every spelling of a name while value returns the first one. bind and values work on each
 * spelling as written.
 */
#include "dataset/params.h"

#include <QSqlQuery>
#include <algorithm>

void StatementParams::parse(const QString &s)
{
    // Old values are moved aside so that a name kept across statements, matched without regard to
    // case, carries its value into the new list.
    std::vector<Param> old;
    old.swap(m_params);
    const int n = s.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = s.indexOf(c, i + 1);
            // The loop's ++i then steps past the closing quote. An unclosed quote skips the rest
            // of the text.
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            const int end = s.indexOf(QLatin1Char('\n'), i);
            // i lands on the newline. A comment on the last line ends the scan.
            i = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && s[i + 1] == QLatin1Char(':')) {
                // Both colons of a "::" cast are skipped, so "x::int" adds no parameter.
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            // A lone colon, followed by a space or ending the text, names nothing.
            if (j > i + 1) {
                const QString name = s.mid(i + 1, j - i - 1);
                // An exact repeat of a name is kept once, while ":id" and ":ID" become two entries
                // sharing one value.
                const bool known = std::any_of(m_params.begin(), m_params.end(), [&](const Param &p) {
                    return p.name == name;
                });
                if (!known) {
                    Param param{name, QVariant()};
                    // When several old spellings match, the value of the last one is taken.
                    for (const Param &o : old)
                        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                            param.value = o.value;
                    // an earlier spelling in another case shares the value
                    for (const Param &p : m_params)
                        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                            param.value = p.value;
                    m_params.push_back(param);
                }
            }
            // i is set to j - 1 so the loop's increment resumes at the first character after the
            // name.
            i = j - 1;
        }
    }
}

QStringList StatementParams::names() const
{
    QStringList out;
    // Only the first spelling of each name is listed.
    for (const Param &p : m_params)
        if (!out.contains(p.name, Qt::CaseInsensitive))
            out << p.name;
    return out;
}

bool StatementParams::contains(const QString &name) const
{
    return std::any_of(m_params.begin(), m_params.end(), [&](const Param &p) {
        return p.name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Returns true when at least one spelling matched.
bool StatementParams::set(const QString &name, const QVariant &value)
{
    bool found = false;
    for (Param &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            found = true;
        }
    }
    return found;
}

void StatementParams::setFrom(const QVariantMap &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        set(it.key(), it.value());
}

QVariant StatementParams::value(const QString &name) const
{
    for (const Param &p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    return {};
}

QVariantMap StatementParams::values() const
{
    QVariantMap out;
    for (const Param &p : m_params)
        out.insert(p.name, p.value);
    return out;
}

void StatementParams::bind(QSqlQuery &q) const
{
    // Every spelling is bound under its own ":" name.
    for (const Param &p : m_params)
        q.bindValue(QLatin1Char(':') + p.name, p.value);
}
