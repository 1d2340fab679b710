/*
 * ClientChartPanel stacks a caption label and a chart view, and shows one of the two. setBars
 * rebuilds the single bar series on each load, reuses the axes made on the first load and adds one
 * text item per bar carrying its formatted value. placeValueLabels puts those items at the bar
 * ends and runs again whenever the plot area changes. m_bars, the category labels and the value
 * items all share the axis order, which for a horizontal chart is the input reversed, so tooltips
 * and labels use the same index.
 */
#include "controls/clientcharts.h"
#include "controls/charttext.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QStackedLayout>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>

ClientChartPanel::ClientChartPanel(const QString &objectName, const QString &title, Orientation orientation,
                                   const QString &axisTitle, QWidget *parent)
    : QWidget(parent), m_orientation(orientation), m_axisTitle(axisTitle)
{
    setObjectName(objectName);
    m_chart = new QChart;
    m_chart->setTitle(title);
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    // Localised numbers in the pt_BR locale make the axis format "%.0f" read with a thousands dot.
    m_chart->setLocalizeNumbers(true);
    m_chart->setLocale(ChartText::locale());
    // A resize moves the bars, so the value labels are placed again after every change of the plot
    // area.
    connect(m_chart, &QChart::plotAreaChanged, this, &ClientChartPanel::placeValueLabels);
    m_view = new QChartView(m_chart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("color: grey; font-size: 14pt;"));
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_caption);
    m_stack->addWidget(m_view);
}

void ClientChartPanel::showCaption(const QString &text)
{
    m_caption->setText(text);
    m_stack->setCurrentWidget(m_caption);
}

void ClientChartPanel::showLoading()
{
    showCaption(QStringLiteral("Aguarde carregando dados..."));
}

bool ClientChartPanel::chartVisible() const
{
    return m_stack->currentWidget() == m_view;
}

QString ClientChartPanel::caption() const
{
    return m_caption->text();
}

void ClientChartPanel::setBars(const QList<QPair<QString, double>> &bars)
{
    // The value labels are deleted before the series goes. m_series is cleared so that a plot-area
    // change during the reload does not reach a series that removeAllSeries has deleted.
    qDeleteAll(m_valueLabels);
    m_valueLabels.clear();
    m_bars.clear();
    m_series = nullptr;
    m_chart->removeAllSeries();
    // barCount is the size of the input, including zero when nothing was drawn.
    m_count = int(bars.size());
    if (bars.isEmpty()) {
        showCaption(QStringLiteral("Cliente sem pedidos faturados..."));
        return;
    }
    auto *set = new QBarSet(QString());
    QStringList names;
    double top = 0;
    // a horizontal chart lists the largest bar at the top
    const bool horizontal = m_orientation == Orientation::Horizontal;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        // For a horizontal chart the input is reversed: input [A 10, B 5] becomes axis [B, A], and
        // a horizontal category axis draws its last category at the top, so A, the first input,
        // sits at the top.
        const auto &b = horizontal ? bars[bars.size() - 1 - i] : bars[i];
        *set << b.second;
        names << b.first;
        m_bars << b;
        // top starts at 0, so negative values never lower it.
        top = std::max(top, b.second);
    }
    set->setColor(QColor(0x4f, 0x81, 0xbd));
    QAbstractBarSeries *series = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->append(set);
    m_chart->addSeries(series);
    m_series = series;
    // The hovered index is the bar's index in the set, which follows m_bars.
    connect(series, &QAbstractBarSeries::hovered, this, [this](bool on, int index) {
        if (on)
            QToolTip::showText(QCursor::pos(), barToolTip(index), m_view);
        else
            QToolTip::hideText();
    });
    // the axes stay from one load to the next: a removed axis is drawn until the
    // event loop deletes its items
    if (!m_categories) {
        m_categories = new QBarCategoryAxis(this);
        if (!m_axisTitle.isEmpty())
            m_categories->setTitleText(m_axisTitle);
        m_values = new QValueAxis(this);
        m_values->setLabelFormat(ChartText::axisFormat());
        // The axes are attached on the first load only; the orientation is fixed for the panel, so
        // their sides never change.
        m_chart->addAxis(m_categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
        m_chart->addAxis(m_values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    }
    m_categories->clear();
    m_categories->append(ChartText::categoryLabels(names));
    // The 15% headroom leaves room for the value labels: a top of 8000 gives 9200 before the
    // nice-number rounding. With no positive value, the range is 0 to 1.
    m_values->setRange(0, top > 0 ? top * 1.15 : 1);
    m_values->applyNiceNumbers();
    series->attachAxis(m_categories);
    series->attachAxis(m_values);
    // the values in the session's format, at the end of each bar
    for (const auto &b : std::as_const(m_bars)) {
        // Each label is a child of the chart item, so it is drawn in the chart's scene above the
        // bars.
        auto *label = new QGraphicsSimpleTextItem(ChartText::value(b.second), m_chart);
        label->setZValue(10);
        m_valueLabels << label;
    }
    placeValueLabels();
    // The view is shown only after the labels are in place.
    m_stack->setCurrentWidget(m_view);
}

QStringList ClientChartPanel::valueTexts() const
{
    QStringList out;
    for (const QGraphicsSimpleTextItem *l : m_valueLabels)
        out << l->text();
    return out;
}

QString ClientChartPanel::barToolTip(int index) const
{
    // An index outside the bars, including any index after an empty load, gives an empty text.
    if (index < 0 || index >= m_bars.size())
        return {};
    return ChartText::barToolTip(m_bars[index].first, m_bars[index].second);
}

void ClientChartPanel::placeValueLabels()
{
    if (!m_series)
        return;
    const bool horizontal = m_orientation == Orientation::Horizontal;
    for (qsizetype i = 0; i < m_valueLabels.size(); ++i) {
        QGraphicsSimpleTextItem *label = m_valueLabels[i];
        const double v = m_bars[i].second;
        // The value and the index are mapped through the series: in a horizontal chart the label
        // sits 4 px right of the bar end and is centred vertically; in a vertical chart it is
        // centred and sits 2 px above the end.
        const QPointF end = m_chart->mapToPosition(horizontal ? QPointF(v, i) : QPointF(i, v), m_series);
        const QRectF r = label->boundingRect();
        label->setPos(horizontal ? QPointF(end.x() + 4, end.y() - r.height() / 2)
                                 : QPointF(end.x() - r.width() / 2, end.y() - r.height() - 2));
    }
}
