/*
 * Formats and parses dates and numbers in pt_BR style: dd/MM/yyyy dates, a dot for thousands and a
 * comma for decimals. number prints fixed decimals with optional grouping. formatFloat splits a
 * pattern into up to three ';'-separated sections (positive, negative, zero), reads each through
 * parseSection and prints it with render, and both formatting paths group digits with
 * groupThousands. parseNumber accepts either grouped comma decimals or a plain dot decimal.
 */
#include "frame/format.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace Fmt {

QString date(const QDate &d)
{
    // An invalid or null date gives an empty string.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString date(const QDateTime &dt)
{
    return dt.isValid() ? date(dt.date()) : QString();
}

QString dateTime(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

QDate parseDate(const QString &text)
{
    // Parsing is strict dd/MM/yyyy after trimming; any other shape gives an invalid QDate.
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

static QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A dot goes before each digit that starts a group of three counted from the right:
        // "1234567" (n=7) gets dots before i=1 and i=4, giving "1.234.567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

QString number(double value, int decimals, bool thousands)
{
    // The absolute value is formatted so the sign can be added once at the end, after grouping.
    QString s = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = s.section(QLatin1Char('.'), 0, 0);
    QString frac = decimals > 0 ? s.section(QLatin1Char('.'), 1, 1) : QString();
    QString out = thousands ? groupThousands(intPart) : intPart;
    if (decimals > 0)
        out += QLatin1Char(',') + frac;
    // The minus is kept only if a nonzero digit survives rounding, so -0.004 with two decimals
    // prints "0,00".
    const bool negative = value < 0 && out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? QLatin1Char('-') + out : out;
}

namespace {
struct Section {
    QString prefix, suffix;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool thousands = false;
};

// The core runs from the first to the last of 0 # . , and the text around it becomes prefix and
// suffix; a section with none of these characters is all prefix.
Section parseSection(const QString &f)
{
    Section s;
    int first = -1, last = -1;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        s.prefix = f;
        return s;
    }
    s.prefix = f.left(first);
    s.suffix = f.mid(last + 1);
    const QString core = f.mid(first, last - first + 1);
    const int dot = core.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? core : core.left(dot);
    const QString decPart = dot < 0 ? QString() : core.mid(dot + 1);
    s.thousands = core.contains(QLatin1Char(','));
    // Integer digits count toward minInt only from the first 0 on, so "#,##0" gives minInt 1 and
    // "0000" gives 4.
    const int firstZero = intPart.indexOf(QLatin1Char('0'));
    if (firstZero >= 0) {
        for (int i = firstZero; i < intPart.size(); ++i)
            if (intPart[i] == QLatin1Char('0') || intPart[i] == QLatin1Char('#'))
                ++s.minInt;
    }
    int lastZero = -1;
    // maxDec counts every decimal 0 or #, and minDec reaches the last 0, so ".0#" gives minDec 1
    // and maxDec 2.
    for (int i = 0; i < decPart.size(); ++i) {
        if (decPart[i] == QLatin1Char('0') || decPart[i] == QLatin1Char('#')) {
            ++s.maxDec;
            if (decPart[i] == QLatin1Char('0'))
                lastZero = s.maxDec;
        }
    }
    s.minDec = lastZero < 0 ? 0 : lastZero;
    return s;
}

QString render(const Section &s, double absValue)
{
    QString txt = QString::number(absValue, 'f', s.maxDec);
    QString intPart = txt.section(QLatin1Char('.'), 0, 0);
    QString dec = s.maxDec > 0 ? txt.section(QLatin1Char('.'), 1, 1) : QString();
    // Trailing zeros beyond minDec are dropped: with "0.0#", 2.5 first prints as "2.50" and ends
    // as "2,5".
    while (dec.size() > s.minDec && dec.endsWith(QLatin1Char('0')))
        dec.chop(1);
    // A lone zero integer part is dropped when the pattern has no 0 before the decimal point, so
    // "#.00" renders 0.5 as ",50".
    if (intPart == QLatin1String("0") && s.minInt == 0)
        intPart.clear();
    while (intPart.size() < s.minInt)
        intPart.prepend(QLatin1Char('0'));
    QString out = s.thousands ? groupThousands(intPart) : intPart;
    if (!dec.isEmpty())
        out += QLatin1Char(',') + dec;
    return s.prefix + out + s.suffix;
}
} // namespace

QString formatFloat(const QString &format, double value)
{
    const QStringList sections = format.split(QLatin1Char(';'));
    const Section pos = parseSection(sections.value(0));
    // A zero value uses the third section only if that section exists and is not empty; otherwise
    // it falls through to the positive section.
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return render(parseSection(sections[2]), 0);
    if (value < 0) {
        // A negative section is rendered with the absolute value and no minus added, so any sign
        // must be written in that section's own text.
        if (sections.size() > 1 && !sections[1].isEmpty())
            return render(parseSection(sections[1]), -value);
        const QString r = render(pos, -value);
        // "-0,00" is shown as "0,00"
        return r.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? QLatin1Char('-') + r : r;
    }
    return render(pos, value);
}

bool parseNumber(const QString &text, double *value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // "1.234,5" (pt_BR) or "1234.5"
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // value may be null when only checking the text, and on failure it is left untouched.
    if (ok && value)
        *value = v;
    return ok;
}

} // namespace Fmt
