#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractBarSeries;
class QBarCategoryAxis;
class QValueAxis;
class QChart;
class QGraphicsSimpleTextItem;
class QChartView;
class QLabel;
class QStackedLayout;

// One chart of the client's last twelve months in its panel: the panel's caption
// shows while the chart is hidden (loading, or nothing to draw).
class ClientChartPanel : public QWidget {
    Q_OBJECT
public:
    enum class Orientation { Vertical, Horizontal };
    ClientChartPanel(const QString &objectName, const QString &title, Orientation orientation,
                     const QString &axisTitle = {}, QWidget *parent = nullptr);

    // "Aguarde carregando dados..." while the data is read.
    void showLoading();
    // Draws the bars; an empty list shows "Cliente sem pedidos faturados...".
    void setBars(const QList<QPair<QString, double>> &bars);

    bool chartVisible() const;
    QString caption() const;
    int barCount() const { return m_count; }
    QChart *chart() const { return m_chart; }
    // The value written at each bar, in the order of the bars on the axis.
    QStringList valueTexts() const;
    // What hovering bar index (order of the axis) shows: its full name and value.
    QString barToolTip(int index) const;

private:
    void showCaption(const QString &text);
    void placeValueLabels();

    Orientation m_orientation;
    QString m_axisTitle;
    QChart *m_chart;
    QChartView *m_view;
    QLabel *m_caption;
    QStackedLayout *m_stack;
    int m_count = 0;
    QList<QPair<QString, double>> m_bars; // in the order of the axis
    QAbstractBarSeries *m_series = nullptr;
    QBarCategoryAxis *m_categories = nullptr;
    QValueAxis *m_values = nullptr;
    QList<QGraphicsSimpleTextItem *> m_valueLabels;
};
