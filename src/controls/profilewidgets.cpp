/*
 * Small factories for profile screens. Each builder creates a widget owned by the given parent,
 * styles it with a Qt style sheet built from the passed colours, and returns it. fieldText reads a
 * field of the current row as display text. readOnlyGrid binds a DataGrid to a data set and
 * applies the shared default sheet only when Global_Library is set.
 */
#include "controls/profilewidgets.h"

#include "controls/DataGrid.h"
#include "controls/gridstyle.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "frame/session.h"

#include <QLabel>

namespace ProfileWidgets {

QColor titleStrong()
{
    return QColor(113, 184, 255);
}

QColor titleLight()
{
    return QColor(179, 217, 255);
}

QLabel *valueLabel(QWidget *parent, const QString &name, const QColor &color)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    // color.name() gives the '#rrggbb' form that the style sheet expects.
    l->setStyleSheet(QStringLiteral("color: %1; background: white; padding: 1px 4px;").arg(color.name()));
    l->setMinimumWidth(90);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLabel *blockTitle(const QString &text, const QColor &bg, const QColor &fg, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("background: %1; color: %2; font-weight: bold; padding: 2px;")
                         .arg(bg.name(), fg.name()));
    return l;
}

QString fieldText(const DataSet *ds, const QString &name)
{
    // A null pointer also yields an empty string.
    if (!ds || !ds->isActive() || ds->isEmpty())
        return {};
    const Field *f = ds->findField(name);
    // An unknown field name gives an empty string rather than an error.
    return f ? f->displayText() : QString();
}

void addColumns(DataGrid *g, const QList<std::tuple<const char *, const char *, int>> &columns, int band)
{
    // The same band is passed for every column; the default -1 reaches addColumn unchanged.
    for (const auto &[field, caption, width] : columns)
        g->addColumn(QLatin1String(field), QString::fromUtf8(caption), width, band);
}

DataGrid *readOnlyGrid(QWidget *parent, const QString &name, DataSet *ds)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    g->setDataSet(ds);
    if (Global_Library)
        g->applyStyleSheet(GridStyles::Default());
    return g;
}

} // namespace ProfileWidgets
