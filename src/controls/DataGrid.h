#pragma once
#include "dataset/filter.h"
#include "controls/gridstyle.h"
#include "frame/session.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <functional>

class DataSet;
class DataSetModel;
class DataGrid;
class GridFilterProxy;
class QSortFilterProxyModel;

enum class SummaryKind { None, Sum, Count, Average };

struct GridColumn {
    enum class Kind { Text, Check, Image };
    QString field;
    QString caption;  // a line break ('\n' or '\r') makes a two-line caption
    int width = 80;       // as shown
    int designWidth = 80; // as the screen asked: the least a fitted column gets
    bool userSized = false; // the operator dragged it: kept as it is
    bool visible = true;
    int band = -1;
    Kind kind = Kind::Text;
    bool editable = false;
    QVariant checkedValue = 1, uncheckedValue = 0; // check-box columns
    QList<QIcon> images;                             // image columns
    QHash<QString, int> imageIndex;                  // field text -> image
    QColor contentColor, textColor;                  // column content style, when set
    bool bold = false;
    QString hint;                                    // tooltip of the column's cells
    QColor headerColor, headerTextColor;
    bool headerBold = false;
    // footer summary
    SummaryKind summary = SummaryKind::None;
    QString summaryField; // the column's field when empty
    QString summaryFormat;
    // Text shown for the summary: (value, formatted text) -> text.
    std::function<QString(double, const QString &)> summaryText;
};

struct GridBand {
    QString caption;
    bool visible = true;
};

// What a cell colour callback sees: the row's values (read only) and its state.
class GridCell {
public:
    GridCell(const DataGrid *grid, int visibleRow, int sourceRow, int column, bool selected, bool even);
    int row() const { return m_row; }         // visible row
    int sourceRow() const { return m_source; } // row of the dataset
    int column() const { return m_column; }
    QString field() const;
    bool isSelected() const { return m_selected; }
    bool isEven() const { return m_even; }
    QVariant value(const QString &field) const; // a field of the same row
    QString text() const;                       // the cell's display text

private:
    const DataGrid *m_grid;
    int m_row, m_source, m_column;
    bool m_selected, m_even;
};

struct GridCellStyle {
    QColor background;
    QColor text;
    bool bold = false;
};

// Grid over a dataset: plain or banded header (band captions over column
// groups, a fixed left band), footer summaries over the rows it shows,
// per-cell colours from a callback (painting only), check-box and image
// columns, editable columns, column filters, and Enter moving to the next
// column (wrapping to the first).
class DataGrid : public QWidget {
    Q_OBJECT
public:
    using CellColor = std::function<void(const GridCell &, GridCellStyle &)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }
    QTableView *view() const { return m_view; }
    QSortFilterProxyModel *proxy() const;

    // --- columns and bands
    int addColumn(const QString &field, const QString &caption, int width = 80, int band = -1);
    int columnCount() const { return int(m_columns.size()); }
    GridColumn &column(int index) { return m_columns[index]; }
    const GridColumn &column(int index) const { return m_columns[index]; }
    int columnOf(const QString &field) const; // first column of the field, -1 when none
    void setColumnVisible(int index, bool visible);
    void setColumnCaption(int index, const QString &caption);
    void setColumnWidth(int index, int width);
    void setColumnEditable(int index, bool editable);
    void setCheckColumn(int index, const QVariant &checkedValue = 1, const QVariant &uncheckedValue = 0);
    void setImageColumn(int index, const QList<QIcon> &images, const QHash<QString, int> &imageIndex);
    // Column changes made through column() take effect here.
    void updateColumns();

    int addBand(const QString &caption);
    int bandCount() const { return int(m_bands.size()); }
    const GridBand &band(int index) const { return m_bands[index]; }
    void setBandVisible(int index, bool visible);
    void setBandCaption(int index, const QString &caption);
    // Spreads the width over the band's visible columns.
    void setBandWidth(int index, int width);
    int bandWidth(int index) const;
    // The first band stays at the left while the grid scrolls sideways.
    void setFixedFirstBand(bool fixed);
    bool isBanded() const { return !m_bands.isEmpty(); }

    // --- footer
    void setFooterVisible(bool visible);
    void setSummary(int column, SummaryKind kind, const QString &format = {},
                    std::function<QString(double, const QString &)> text = {}, const QString &field = {});
    QString footerText(int column) const;
    double summaryValue(int column) const;

    // --- colours and style
    void setCellColor(CellColor callback) { m_cellColor = std::move(callback); }
    void applyStyleSheet(const GridStyleSheet &sheet);
    const GridStyleSheet &styleSheetColors() const { return m_sheet; }

    // --- grid filter (independent of the dataset's own filter)
    void setColumnFilter(int column, const Filter &filter);
    void addFilterCondition(const QString &field, Filter::Op op, const QVariant &value);
    void clearFilter();
    bool isFiltered() const;
    Filter gridFilter() const;
    // Operator's choice from the header menu: the column equals the text shown.
    void filterColumnByText(int column, const QString &displayText);

    // --- rows the grid shows
    int visibleRowCount() const;
    int sourceRow(int visibleRow) const;
    int currentColumn() const;
    void setCurrentColumn(int column);

    // Renders the whole grid (band header, view, footer) for checks and pictures.
    QImage render();

    // --- sizing, order and sorting
    // Columns the operator has not sized fit their texts (header and the first
    // rows), between the screen's width and a bound, and share the room left.
    // Done when the rows change and when the grid is resized.
    void fitColumns();
    // Where the operator's widths and column order are kept, "window/grid"; by
    // default the window's and the grid's object names (none when either is empty).
    void setLayoutKey(const QString &key) { m_layoutKey = key; }
    QString layoutKey() const;
    // A click on a header sorts by that column (again: the other way, a third time:
    // the rows' own order, which is the initial one).
    bool isSorted() const;

signals:
    void filterChanged();
    void doubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class GridDelegate;
    friend class GridFilterProxy;
    friend class GridCell;
    friend class BandHeader;
    friend class GridFooter;
    void rebuildModelColumns();
    void applyVisibility();
    void syncCurrentFromDataSet();
    void syncDataSetFromView(const QModelIndex &current);
    void recalcSummaries() const;
    void scheduleSummaries();
    void updateFrozen();
    void showHeaderMenu(const QPoint &pos);
    bool columnShown(int index) const;
    QRect sectionRect(int column) const; // in the grid's coordinates, -1 width when hidden
    bool moveToNextColumn();
    void setViewColumnWidth(int column, int width); // not the operator's choice
    void scheduleFit();
    void userMovedColumn(int logical, int oldVisual, int newVisual);
    bool bandsContiguous() const;
    void saveLayout() const;
    void restoreLayout();

    QPointer<DataSet> m_dataSet;
    DataSetModel *m_model = nullptr;
    GridFilterProxy *m_proxy = nullptr;
    QTableView *m_view = nullptr;
    QTableView *m_frozen = nullptr;
    QWidget *m_bandHeader = nullptr;
    QWidget *m_footer = nullptr;
    QList<GridColumn> m_columns;
    QList<GridBand> m_bands;
    QHash<int, Filter> m_columnFilters;
    bool m_fixedFirstBand = false;
    bool m_footerVisible = false;
    CellColor m_cellColor;
    GridStyleSheet m_sheet;
    QFont m_bandFont;
    bool m_syncing = false;
    mutable bool m_summariesDirty = true;
    mutable QHash<int, double> m_summaryValues;
    mutable QHash<int, QString> m_summaryTexts;
    bool m_summaryScheduled = false;
    int m_programmatic = 0; // column widths and moves the code makes, not the operator
    bool m_fitScheduled = false;
    bool m_layoutRestored = false;
    QString m_layoutKey;
};
