/*
 * Validates CPF and CNPJ numbers, lays them over display masks and builds input masks. Each
 * function first reduces the value with plain(). Validation then sums weighted character codes in
 * checkDigit, while formatting fills a mask's "9" places with the plain characters.
 */
#include "frame/taxid.h"

namespace TaxId {
namespace {

bool separator(QChar c)
{
    return c == u'.' || c == u'/' || c == u'-' || c.isSpace();
}

bool baseCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// Module 11 over weights 2..maxWeight from the right, as both ids compute it.
int checkDigit(const QString &chars, int maxWeight)
{
    int sum = 0, weight = 2;
    for (qsizetype i = chars.size() - 1; i >= 0; --i) {
        // A character counts as its code minus 48 (digits 0 to 9, "A" 17); weights run 2, 3, … up
        // to maxWeight from the right, then restart at 2.
        sum += (chars.at(i).unicode() - 48) * weight;
        weight = weight == maxWeight ? 2 : weight + 1;
    }
    const int r = sum % 11;
    // Remainders 0 and 1 give 0, others 11 minus the remainder: "11" sums 1×2+1×3=5, remainder 5,
    // digit 6.
    return r < 2 ? 0 : 11 - r;
}

bool allSame(const QString &s)
{
    // True for a non-empty run of one repeated character, such as eleven zeros.
    return !s.isEmpty() && s.count(s.at(0)) == s.size();
}

} // namespace

QString plain(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value)
        if (!separator(c))
            out += c.toUpper();
    return out;
}

QString cnpjCheckDigits(const QString &base12)
{
    if (base12.size() != 12)
        return {};
    for (const QChar c : base12)
        if (!baseCharacter(c))
            return {};
    const int first = checkDigit(base12, 9);
    // The second digit is computed over the twelve characters followed by the first digit.
    const int second = checkDigit(base12 + QChar(u'0' + first), 9);
    return QString(QChar(u'0' + first)) + QChar(u'0' + second);
}

bool cnpjValid(const QString &value)
{
    const QString p = plain(value);
    if (p.size() != 14 || allSame(p) || !p.at(12).isDigit() || !p.at(13).isDigit())
        return false;
    return cnpjCheckDigits(p.left(12)) == p.right(2);
}

bool cpfValid(const QString &value)
{
    const QString p = plain(value);
    if (p.size() != 11 || allSame(p))
        return false;
    for (const QChar c : p)
        if (c < u'0' || c > u'9')
            return false;
    const int first = checkDigit(p.left(9), 11);
    const int second = checkDigit(p.left(10), 11);
    return p.at(9) == QChar(u'0' + first) && p.at(10) == QChar(u'0' + second);
}

bool valid(const QString &value)
{
    // Any plain length other than 11 goes to the CNPJ check, which refuses all but 14.
    return plain(value).size() == 11 ? cpfValid(value) : cnpjValid(value);
}

QString formatted(const QString &value, const QString &mask)
{
    const QString p = plain(value);
    if (mask.isEmpty() || p.size() != mask.count(u'9'))
        return value;
    QString out;
    qsizetype i = 0;
    for (const QChar m : mask)
        out += m == u'9' ? p.at(i++) : m;
    return out;
}

QString formattedPrefix(const QString &value, const QString &mask)
{
    const QString p = plain(value);
    if (p.size() > mask.count(u'9'))
        return {};
    QString out;
    qsizetype i = 0;
    for (const QChar m : mask) {
        // Stops after the last character, so no separator trails it; an empty value gives an empty
        // result.
        if (i == p.size())
            break;
        out += m == u'9' ? p.at(i++) : m;
    }
    return out;
}

QString editMask(const QString &mask)
{
    const QString display = mask.section(u';', 0, 0);
    if (display.count(u'9') != 14)
        return display + QStringLiteral(";_");
    // the twelve places before the check digits take letters or digits
    QString out = QStringLiteral(">");
    int places = 0;
    for (const QChar m : display) {
        // Only "9" places are counted, so the first twelve become "N" and the last two stay "9":
        // the CNPJ mask gives ">NN.NNN.NNN/NNNN-99;_".
        if (m == u'9' && places++ < 12)
            out += u'N';
        else
            out += m;
    }
    return out + QStringLiteral(";_");
}

} // namespace TaxId
