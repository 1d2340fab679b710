#pragma once
// Pieces of the client's profile that the attendance and the client profile
// window build alike: value labels, block titles, read-only grids.
#include <QColor>
#include <QList>
#include <QString>
#include <tuple>

class DataGrid;
class DataSet;
class QLabel;
class QWidget;

namespace ProfileWidgets {

// Background of a block's title: strong for the main blocks, light for the small ones.
QColor titleStrong();
QColor titleLight();
// A figure on white, right aligned, named for the tests.
QLabel *valueLabel(QWidget *parent, const QString &name, const QColor &color = QColor(Qt::darkBlue));
QLabel *blockTitle(const QString &text, const QColor &bg, const QColor &fg, QWidget *parent);
// The field of the current row as its format shows it; empty for a closed or empty set.
QString fieldText(const DataSet *ds, const QString &name);
inline QString fieldText(const DataSet *ds, const char *name) { return fieldText(ds, QLatin1String(name)); }
// Columns (field, caption, width) in the band.
void addColumns(DataGrid *g, const QList<std::tuple<const char *, const char *, int>> &columns, int band = -1);
DataGrid *readOnlyGrid(QWidget *parent, const QString &name, DataSet *ds);

} // namespace ProfileWidgets
