#include "controls/clientcharts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QStackedLayout>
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
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis), delete axis;
    m_count = int(bars.size());
    if (bars.isEmpty()) {
        showCaption(QStringLiteral("Cliente sem pedidos faturados..."));
        return;
    }
    auto *set = new QBarSet(QString());
    QStringList labels;
    double top = 0;
    // a horizontal chart lists the largest bar at the top
    const bool horizontal = m_orientation == Orientation::Horizontal;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const auto &b = horizontal ? bars[bars.size() - 1 - i] : bars[i];
        *set << b.second;
        labels << b.first;
        top = std::max(top, b.second);
    }
    set->setColor(QColor(0x4f, 0x81, 0xbd));
    set->setLabelColor(Qt::black);
    QAbstractBarSeries *series = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                            : static_cast<QAbstractBarSeries *>(new QBarSeries);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    m_chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    if (!m_axisTitle.isEmpty())
        categories->setTitleText(m_axisTitle);
    auto *values = new QValueAxis;
    values->setRange(0, top > 0 ? top * 1.15 : 1);
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->applyNiceNumbers();
    m_chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    m_chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
    m_stack->setCurrentWidget(m_view);
}
