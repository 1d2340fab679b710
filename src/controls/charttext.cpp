/*
 * Formats chart texts in the pt_BR conventions, using Fmt for values. It also builds category
 * labels that are wrapped, shortened and kept unique.
 */
#include "controls/charttext.h"
#include "frame/format.h"

#include <QSet>

namespace ChartText {

QLocale locale()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

QString axisFormat()
{
    return QStringLiteral("%.0f");
}

QString value(double v)
{
    return Fmt::number(v, 2);
}

namespace {
// Two lines of about maxChars / 2, cut between words; when the name is longer,
// the second line keeps its end (sizes and packs tell products apart).
QString shortened(const QString &name, int maxChars)
{
    const QString s = name.simplified();
    // With the default maxChars of 40, each line holds about 20 characters, and a name of 20 or
    // fewer comes back unchanged.
    const int line = maxChars / 2;
    if (s.size() <= line)
        return s;
    // The cut goes at the last space at or before index 20; with no such space, or one only at
    // index 0, the name is cut hard at 20.
    qsizetype split = s.lastIndexOf(u' ', line);
    if (split <= 0)
        split = line;
    const QString first = s.left(split).trimmed();
    QString second = s.mid(split).trimmed();
    if (second.size() > line) {
        // A second line longer than 20 keeps its end from the first space at or after index size -
        // 18. The start is cut to fit, so start, "… " and end together come to about 20
        // characters.
        qsizetype tail = second.indexOf(u' ', second.size() - line + 2);
        if (tail < 0)
            tail = second.size() - line + 2;
        const QString end = second.mid(tail).trimmed();
        const int room = line - int(end.size()) - 2;
        second = (room > 0 ? second.left(room).trimmed() : QString()) + QChar(0x2026) + QLatin1Char(' ') + end;
    }
    return first + QStringLiteral("<br>") + second;
}
} // namespace

QStringList categoryLabels(const QStringList &names, int maxChars)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &name : names) {
        QString label = shortened(name, maxChars);
        // A label already used gets " (2)", then " (3)" and so on, until the text is unused.
        for (int n = 2; seen.contains(label); ++n)
            label = shortened(name, maxChars) + QStringLiteral(" (%1)").arg(n);
        seen.insert(label);
        out << label;
    }
    return out;
}

QString barToolTip(const QString &name, double v)
{
    return name.simplified() + QStringLiteral(": ") + value(v);
}

} // namespace ChartText
