#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>

// Texts of the client charts in the session's pt_BR formats.
namespace ChartText {

// The locale a chart formats its axes in ("8.000").
QLocale locale();
// The axis format that, in a chart localising its numbers, reads "8.000".
QString axisFormat();
// A bar's value: "546,12", "5.705,28".
QString value(double v);
// Category labels short enough to read at a bar: a long name goes on two lines
// (rich text), shortened in the middle with "…" when it is longer still; labels
// that come out equal get a number, since a category axis keeps one per text.
QStringList categoryLabels(const QStringList &names, int maxChars = 40);
// What hovering a bar shows: the full name and the value.
QString barToolTip(const QString &name, double v);

} // namespace ChartText
