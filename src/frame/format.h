#pragma once
#include <QDateTime>
#include <QString>

// pt_BR formatting: "dd/mm/yyyy" dates, "." thousands, "," decimals.
namespace Fmt {
QString date(const QDate &d);
QString date(const QDateTime &dt);
QString dateTime(const QDateTime &dt);
QDate parseDate(const QString &text); // invalid date when not "dd/mm/yyyy"
// Fixed decimals with thousands separators.
QString number(double value, int decimals, bool thousands = true);
// Display formats as the screens write them: ",0.00", "#,###,###,##0.00",
// ",0.000;(,0.000)" (positive;negative;zero sections, "0" mandatory and "#"
// optional digits, "," anywhere turns thousands separators on).
QString formatFloat(const QString &format, double value);
// Number typed by an operator: accepts "1.234,5" and "1234.5".
bool parseNumber(const QString &text, double *value);
} // namespace Fmt
