/*
 * A data-bound grid widget: a QTableView over a DataSetModel wrapped in GridFilterProxy, with an
 * optional band header above it and a summary footer below it. m_columns holds one GridColumn per
 * model column, in the same index order, and every setter works on that list and then pushes it to
 * the view. setDataSet rebuilds the model and the proxy and keeps the dataset's current record and
 * the view's current row in step both ways, with m_syncing breaking the loop. Column filters are
 * joined with AND and bound to the dataset's fields by the proxy, which tests all rows in bulk
 * when it can. Operator widths and column order are saved per window and grid name and restored on
 * first show.
 */
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "controls/databinder.h"
#include "controls/datasetmodel.h"
#include "controls/dialogs.h"
#include "frame/errors.h"
#include "frame/format.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QSortFilterProxyModel>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QSet>
#include <map>

// --- the grid's own row filter and header texts

class GridFilterProxy : public QSortFilterProxyModel {
public:
    // Text columns sort with a Brazilian Portuguese collator.
    explicit GridFilterProxy(DataGrid *grid)
        : QSortFilterProxyModel(grid), m_grid(grid), m_collator(QLocale(QLocale::Portuguese, QLocale::Brazil))
    {
    }

    // A layout change, not row by row: scattered rows come and go at once and
    // the current row stays when it passes.
    void setGridFilter(const Filter &f)
    {
        // The filter is rebound before invalidate, so filterAcceptsRow already sees the new bound
        // filter and a fresh match cache.
        m_filter = f;
        rebind();
        invalidate();
    }
    const Filter &gridFilter() const { return m_filter; }

    void rebind()
    {
        // With no dataset, a closed dataset or no filter, the bound filter stays empty and every
        // row passes.
        DataSet *ds = m_grid->dataSet();
        m_bound = BoundFilter();
        m_passValid = false;
        if (!ds || !ds->isActive() || m_filter.isEmpty())
            return;
        try {
            m_bound = BoundFilter(m_filter, ds->fields());
        } catch (const TmError &) {
            // a field the dataset does not have: no grid filter
        }
        matchAll();
    }

    // Every row tested at once before the rows are filtered again as a whole.
    void matchAll()
    {
        DataSet *ds = m_grid->dataSet();
        // The cache is valid only for a non-empty bound filter over an active dataset, and
        // matchRows fills m_pass with one entry per dataset row.
        m_passValid = !m_bound.isEmpty() && ds && ds->isActive();
        if (m_passValid)
            ds->matchRows(m_bound, m_pass);
    }
    // Rows were added, removed or changed one by one: tested one by one.
    void forgetMatches() { m_passValid = false; }

    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        if (m_bound.isEmpty())
            return true;
        // Cached results are used only for rows inside the cache; any other row, e.g. one inserted
        // after the last matchAll, is tested directly against the dataset.
        if (m_passValid && size_t(sourceRow) < m_pass.size())
            return m_pass[size_t(sourceRow)];
        return m_grid->dataSet()->rowMatches(sourceRow, m_bound);
    }

    // By the rows' values, not their texts: numbers and dates in their order, names
    // as the language sorts them, empty values first.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        DataSet *ds = m_grid->dataSet();
        // A column past the grid's own columns, or a field the dataset lacks, falls back to the
        // base comparison of display data.
        const Field *f = ds && left.column() < m_grid->columnCount()
                             ? ds->findField(m_grid->column(left.column()).field)
                             : nullptr;
        if (!f)
            return QSortFilterProxyModel::lessThan(left, right);
        const QVariant a = ds->rowValue(left.row(), f->index()), b = ds->rowValue(right.row(), f->index());
        // Nulls sort first: null before a value is true, a value before null is false, and two
        // nulls compare equal.
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        // If either side is a string, both are compared as text by the collator.
        if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
            return m_collator.compare(a.toString(), b.toString()) < 0;
        // Numbers and dates compare by value; values that cannot be ordered count as not less.
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A column's hint is its cells' tooltip.
        if (role == Qt::ToolTipRole && index.column() >= 0 && index.column() < m_grid->columnCount()
            && !m_grid->column(index.column()).hint.isEmpty())
            return m_grid->column(index.column()).hint;
        return QSortFilterProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->columnCount())
            return QSortFilterProxyModel::headerData(section, orientation, role);
        const GridColumn &c = m_grid->column(section);
        switch (role) {
        case Qt::DisplayRole: {
            // \r\n and lone \r in a caption become \n so the header draws separate lines;
            // applyVisibility gives such captions two lines of header height.
            QString t = c.caption;
            t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            return t;
        }
        case Qt::FontRole: {
            QFont f = m_grid->view()->horizontalHeader()->font();
            // A column with a filter shows its caption bold and italic.
            const bool filtered = m_grid->m_columnFilters.contains(section);
            f.setBold(c.headerBold || filtered);
            f.setItalic(filtered);
            return f;
        }
        case Qt::BackgroundRole: return c.headerColor.isValid() ? QVariant(c.headerColor) : QVariant();
        case Qt::ForegroundRole: return c.headerTextColor.isValid() ? QVariant(c.headerTextColor) : QVariant();
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        default: return {};
        }
    }

private:
    DataGrid *m_grid;
    QCollator m_collator;
    Filter m_filter;
    BoundFilter m_bound;
    std::vector<quint8> m_pass; // per dataset row, while m_passValid
    bool m_passValid = false;
};

// --- painting of cells

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The cell's colours are built in layers: alternating sheet colours, the column's content and
    // text colours, the selection colours, and last the grid's cell-colour callback, which may
    // change any of them.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column();
        if (col < 0 || col >= m_grid->columnCount())
            return;
        const GridColumn &c = m_grid->column(col);
        const GridStyleSheet &s = m_grid->m_sheet;
        const bool selected = option.state & QStyle::State_Selected;
        // True for odd visible indices: row 0 takes contentOdd and row 1 takes contentEven,
        // counting rows from one.
        const bool even = index.row() % 2 == 1;
        GridCellStyle style;
        style.background = even ? s.contentEven : s.contentOdd;
        style.text = s.contentText;
        if (c.contentColor.isValid())
            style.background = c.contentColor;
        if (c.textColor.isValid())
            style.text = c.textColor;
        style.bold = c.bold;
        if (selected) {
            style.background = s.selection;
            style.text = s.selectionText;
        }
        // The callback gets the source row, so under sorting and filtering it still reads the
        // dataset row it is painting.
        const int source = m_grid->m_proxy->mapToSource(index).row();
        if (m_grid->m_cellColor)
            m_grid->m_cellColor(GridCell(m_grid, index.row(), source, col, selected, even), style);

        p->save();
        p->fillRect(option.rect, style.background);
        const QRect r = option.rect.adjusted(3, 0, -3, 0);
        switch (c.kind) {
        case GridColumn::Kind::Check: {
            const QVariant v = index.data(DataSetModel::RawValueRole);
            QStyleOptionButton box;
            // The box is at most 14 px on a side and 4 px shorter than the row.
            const int side = qMin(option.rect.height() - 4, 14);
            box.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
            // Ticked when the raw value is the same as checkedValue or, when not null, equal to it
            // as a number, e.g. a stored 1.0 against a checked value of 1.
            box.state = QStyle::State_Enabled
                        | (sameValue(v, c.checkedValue) || (v.isValid() && !v.isNull() && v.toDouble() == c.checkedValue.toDouble())
                               ? QStyle::State_On
                               : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, m_grid->m_view);
            break;
        }
        case GridColumn::Kind::Image: {
            // The display text picks an icon index; a text without an entry, or an index outside
            // the icon list, draws nothing.
            const int i = c.imageIndex.value(index.data(Qt::DisplayRole).toString(), -1);
            if (i >= 0 && i < c.images.size()) {
                const int side = qMin(option.rect.height() - 2, 16);
                c.images[i].paint(p, QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side));
            }
            break;
        }
        case GridColumn::Kind::Text: {
            QFont f = option.font;
            f.setBold(style.bold);
            p->setFont(f);
            p->setPen(style.text);
            const int align = index.data(Qt::TextAlignmentRole).toInt();
            // With no alignment from the model, text is placed at the left and centred vertically.
            drawCellText(p, option.font, f, r, align ? align : int(Qt::AlignLeft | Qt::AlignVCenter),
                         index.data(Qt::DisplayRole).toString());
            break;
        }
        }
        p->restore();
    }

    // A cell of a text column takes no more characters than the column.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            limitToField(line, m_grid->m_model->fieldAt(m_grid->m_proxy->mapToSource(index).column()));
        return editor;
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const int col = index.column();
        // The delegate handles check columns itself: a release inside the cell or a Space toggles
        // an editable column between checkedValue and uncheckedValue, and any value not
        // numerically equal to checkedValue counts as unchecked.
        if (col >= 0 && col < m_grid->columnCount() && m_grid->column(col).kind == GridColumn::Kind::Check) {
            const GridColumn &c = m_grid->column(col);
            const bool toggle = (event->type() == QEvent::MouseButtonRelease && option.rect.contains(static_cast<QMouseEvent *>(event)->pos()))
                                || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space);
            if (toggle && c.editable) {
                const QVariant v = index.data(DataSetModel::RawValueRole);
                const bool on = v.isValid() && !v.isNull() && v.toDouble() == c.checkedValue.toDouble();
                model->setData(index, on ? c.uncheckedValue : c.checkedValue, Qt::EditRole);
            }
            // Releases and double clicks are consumed even when nothing toggles, so the view does
            // not start an editor on a check cell.
            return event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick || toggle;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // Enter in a cell editor commits, closes and moves on in one go. Left to the
    // base class, the close is queued behind the commit; a message box shown while
    // committing runs that queued close and deletes the editor, and the view then
    // closes it a second time.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // An input the line edit's validator does not accept keeps the editor open and
                // swallows the key.
                if (auto *line = qobject_cast<QLineEdit *>(editor); line && !line->hasAcceptableInput())
                    return true;
                // The QPointer shows whether committing already deleted the editor, so closeEditor
                // is sent only for a live one.
                QPointer<QWidget> alive(editor);
                emit commitData(editor);
                if (alive)
                    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->moveToNextColumn();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // A cell's text, elided to the width, laid out once: many cells of a list repeat
    // the same values, and laying text out is most of what painting a cell costs.
    void drawCellText(QPainter *p, const QFont &base, const QFont &f, const QRect &r, int align,
                      const QString &text) const
    {
        if (text.isEmpty())
            return;
        // The cache belongs to the view's base font; a change of font throws away every stored
        // layout.
        if (!(base == m_textFont)) {
            m_texts.clear();
            m_textFont = base;
        }
        // Elision depends on the width and bold widens the glyphs, so both are part of the key.
        TextKey key{text, r.width(), f.bold()};
        auto it = m_texts.constFind(key);
        if (it == m_texts.constEnd()) {
            // The cache is capped at 8192 texts by clearing it completely.
            if (m_texts.size() >= 8192)
                m_texts.clear();
            QStaticText st(QFontMetrics(f).elidedText(text, Qt::ElideRight, r.width()));
            st.setTextFormat(Qt::PlainText);
            st.setPerformanceHint(QStaticText::AggressiveCaching);
            st.prepare(QTransform(), f);
            it = m_texts.insert(key, st);
        }
        const QSizeF size = it->size();
        qreal x = r.left();
        // r.right()+1 is the exclusive right edge, e.g. a 40 px text in a rect from x 3 with width
        // 100 starts at 103 - 40 = 63.
        if (align & Qt::AlignRight)
            x = r.right() + 1 - size.width();
        else if (align & Qt::AlignHCenter)
            x = r.left() + (r.width() - size.width()) / 2;
        // Without a vertical flag the text is centred.
        qreal y = r.top();
        if (align & Qt::AlignBottom)
            y = r.bottom() + 1 - size.height();
        else if (!(align & Qt::AlignTop))
            y = r.top() + (r.height() - size.height()) / 2;
        p->drawStaticText(QPointF(x, y), *it);
    }

    struct TextKey {
        QString text;
        int width;
        bool bold;
        bool operator==(const TextKey &o) const { return width == o.width && bold == o.bold && text == o.text; }
    };
    friend size_t qHash(const TextKey &k, size_t seed = 0) { return qHashMulti(seed, k.text, k.width, k.bold); }

    DataGrid *m_grid;
    mutable QHash<TextKey, QStaticText> m_texts;
    mutable QFont m_textFont;
};

// --- band captions over column groups

class BandHeader : public QWidget {
public:
    explicit BandHeader(DataGrid *grid) : QWidget(grid), m_grid(grid) {}
    // The bar is one line of the band font tall, plus 6 px.
    QSize sizeHint() const override { return {0, QFontMetrics(m_grid->m_bandFont).height() + 6}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const GridStyleSheet &s = m_grid->m_sheet;
        p.fillRect(rect(), s.bandHeader.isValid() ? s.bandHeader : palette().button().color());
        p.setFont(m_grid->m_bandFont);
        // Each visible band spans from the left of its leftmost shown column to the right of its
        // rightmost, measured through sectionRect so moved and frozen columns count; a band with
        // no shown column leaves left above right and is skipped.
        for (int b = 0; b < m_grid->bandCount(); ++b) {
            if (!m_grid->band(b).visible)
                continue;
            int left = INT_MAX, right = INT_MIN;
            for (int c = 0; c < m_grid->columnCount(); ++c) {
                if (m_grid->column(c).band != b || !m_grid->columnShown(c))
                    continue;
                const QRect r = m_grid->sectionRect(c);
                left = qMin(left, r.left());
                right = qMax(right, r.right());
            }
            if (left > right)
                continue;
            const QRect r(left, 0, right - left + 1, height() - 1);
            p.save();
            // The clip starts one pixel to the right of the frozen view when that view is shown.
            if (b != 0 || !m_grid->m_fixedFirstBand) // scrolling bands stay right of the fixed one
                p.setClipRect(QRect(m_grid->m_frozen && m_grid->m_frozen->isVisible() ? m_grid->m_frozen->width() + 1 : 0, 0, width(), height()));
            p.setPen(s.bandHeaderText.isValid() ? s.bandHeaderText : palette().buttonText().color());
            p.drawText(r, Qt::AlignCenter, m_grid->band(b).caption);
            p.setPen(palette().mid().color());
            p.drawRect(r);
            p.restore();
        }
    }

private:
    DataGrid *m_grid;
};

// --- summaries under their columns

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) {}
    QSize sizeHint() const override { return {0, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const GridStyleSheet &s = m_grid->m_sheet;
        p.fillRect(rect(), s.footer.isValid() ? s.footer : palette().button().color());
        p.setPen(s.footerText.isValid() ? s.footerText : palette().buttonText().color());
        // Each summarised, shown column gets its footer text right-aligned inside its header
        // section, inset by 2 px.
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            if (m_grid->column(c).summary == SummaryKind::None || !m_grid->columnShown(c))
                continue;
            const QRect sr = m_grid->sectionRect(c);
            const QRect r(sr.left() + 2, 2, sr.width() - 4, height() - 4);
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, m_grid->footerText(c));
        }
    }

private:
    DataGrid *m_grid;
};

// --- cells seen by the colour callback

GridCell::GridCell(const DataGrid *grid, int visibleRow, int sourceRow, int column, bool selected, bool even)
    : m_grid(grid), m_row(visibleRow), m_source(sourceRow), m_column(column), m_selected(selected), m_even(even)
{
}

QString GridCell::field() const
{
    return m_grid->column(m_column).field;
}

QVariant GridCell::value(const QString &field) const
{
    // Reads any field of the cell's dataset row through the source row; an unknown field or a
    // missing dataset gives an invalid QVariant.
    const DataSet *ds = m_grid->dataSet();
    const Field *f = ds ? ds->findField(field) : nullptr;
    return f ? ds->rowValue(m_source, f->index()) : QVariant();
}

QString GridCell::text() const
{
    const DataSet *ds = m_grid->dataSet();
    const Field *f = ds ? ds->findField(field()) : nullptr;
    // The field's own display text, not the proxy's, of the cell's source row.
    return f ? f->displayText(ds->rowValue(m_source, f->index())) : QString();
}

// --- the grid

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bandFont = font();
    m_bandFont.setPointSize(10);
    m_bandHeader = new BandHeader(this);
    m_bandHeader->hide();
    layout->addWidget(m_bandHeader);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click, F2 or any typed key opens an editor on an editable cell.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 6 px; applyStyleSheet sets it again for its
    // own font.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setHighlightSections(false);
    // A right-click on the header opens the value filter menu from showHeaderMenu.
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setWordWrap(false);
    m_view->installEventFilter(this);
    m_view->setItemDelegate(new GridDelegate(this));
    layout->addWidget(m_view, 1);
    m_footer = new GridFooter(this);
    m_footer->hide();
    layout->addWidget(m_footer);
    // Focus given to the grid goes to the table.
    setFocusProxy(m_view);

    auto *header = m_view->horizontalHeader();
    connect(header, &QHeaderView::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    auto repaintBars = [this] {
        m_bandHeader->update();
        m_footer->update();
    };
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    // A clearable indicator lets clicks cycle ascending, descending and back to unsorted.
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_view->setSortingEnabled(true);
    // Only a resize made by the operator (m_programmatic at zero) marks the column userSized and
    // saves the layout; the frozen view follows every width change.
    connect(header, &QHeaderView::sectionResized, this, [this, repaintBars](int logical, int, int size) {
        if (logical >= 0 && logical < m_columns.size() && size > 0) {
            m_columns[logical].width = size;
            if (!m_programmatic) {
                m_columns[logical].userSized = true;
                saveLayout();
            }
        }
        if (m_frozen)
            m_frozen->setColumnWidth(logical, size);
        updateFrozen();
        repaintBars();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this, repaintBars](int logical, int oldVisual, int newVisual) {
        userMovedColumn(logical, oldVisual, newVisual);
        repaintBars();
    });
    // Scrolling moves the sections, so the band captions and footer texts must be repainted.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintBars);
    connect(m_view, &QTableView::doubleClicked, this, &DataGrid::doubleClicked);
    applyStyleSheet(GridStyles::Default());
}

DataGrid::~DataGrid()
{
    // the views go first: while they are torn down they still talk to the grid
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    // Every path from the view back to the grid is cut before the view is deleted.
    m_view->removeEventFilter(this);
    m_view->horizontalHeader()->disconnect(this);
    m_view->horizontalScrollBar()->disconnect(this);
    delete m_view;
    m_view = nullptr;
    // m_frozen is a child of m_view, so deleting the view has already deleted it and only the
    // pointer is cleared.
    m_frozen = nullptr;
    // The proxy and the model go after the view that used them.
    delete m_proxy;
    delete m_model;
}

QSortFilterProxyModel *DataGrid::proxy() const
{
    return m_proxy;
}

void DataGrid::setDataSet(DataSet *ds)
{
    // Signals from the old dataset are dropped; model and proxy are rebuilt on every call, while
    // the column settings in m_columns carry over.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = ds;
    delete m_proxy;
    delete m_model;
    m_model = new DataSetModel(ds, this);
    m_proxy = new GridFilterProxy(this);
    // before the proxy hears of the model's changes
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_proxy->rebind(); });
    // A layout change refreshes the bulk results; inserts, removals and edits only drop the cache,
    // so the affected rows are tested one by one.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_proxy->matchAll(); });
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { m_proxy->forgetMatches(); });
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_proxy->forgetMatches(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { m_proxy->forgetMatches(); });
    m_proxy->setSourceModel(m_model);
    m_view->setModel(m_proxy);
    rebuildModelColumns();
    // The dataset's record moves the view, and the view's current cell moves the dataset.
    connect(ds, &DataSet::currentChanged, this, &DataGrid::syncCurrentFromDataSet);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { syncDataSetFromView(current); });
    // Any change the proxy reports marks the footer summaries for recomputing.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::scheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::scheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::scheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::scheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::scheduleSummaries);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        applyVisibility();
        scheduleFit();
    });
    applyVisibility();
    scheduleFit();
    syncCurrentFromDataSet();
}

// --- columns

int DataGrid::addColumn(const QString &field, const QString &caption, int width, int band)
{
    // Appends a column and returns its index, which is also its model column; the given width is
    // also designWidth, the lower limit that fitColumns keeps to.
    GridColumn c;
    c.field = field;
    c.caption = caption;
    c.width = width;
    c.designWidth = width;
    c.band = band;
    m_columns << c;
    rebuildModelColumns();
    return int(m_columns.size()) - 1;
}

void DataGrid::rebuildModelColumns()
{
    // Before setDataSet there is no model, and columns only collect in m_columns.
    if (!m_model)
        return;
    QStringList fields;
    for (const GridColumn &c : m_columns)
        fields << c.field;
    m_model->setColumns(fields);
    for (int i = 0; i < m_columns.size(); ++i)
        m_model->setColumnEditable(i, m_columns[i].editable);
    applyVisibility();
}

int DataGrid::columnOf(const QString &field) const
{
    // Matching ignores case; the first match wins and -1 means none.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DataGrid::columnShown(int i) const
{
    const GridColumn &c = m_columns[i];
    // A column shows when it is visible and its band is visible; a band index outside m_bands,
    // e.g. -1, means no band.
    return c.visible && (c.band < 0 || c.band >= m_bands.size() || m_bands[c.band].visible);
}

void DataGrid::applyVisibility()
{
    for (int i = 0; i < m_columns.size(); ++i) {
        m_view->setColumnHidden(i, !columnShown(i));
        // Widths are pushed only when they differ, and through setViewColumnWidth so they do not
        // count as the operator's.
        if (columnShown(i) && m_view->columnWidth(i) != m_columns[i].width)
            setViewColumnWidth(i, m_columns[i].width);
    }
    int headerHeight = 0;
    for (const GridColumn &c : m_columns)
        headerHeight = qMax(headerHeight, c.caption.contains(QLatin1Char('\r')) || c.caption.contains(QLatin1Char('\n')) ? 2 : 1);
    m_view->horizontalHeader()->setFixedHeight(headerHeight * m_view->horizontalHeader()->fontMetrics().height() + 8);
    m_bandHeader->setVisible(isBanded());
    updateFrozen();
    m_bandHeader->update();
    m_footer->update();
}

void DataGrid::updateColumns()
{
    rebuildModelColumns();
    m_view->horizontalHeader()->viewport()->update();
    m_view->viewport()->update();
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    m_columns[index].visible = visible;
    applyVisibility();
}

void DataGrid::setColumnCaption(int index, const QString &caption)
{
    m_columns[index].caption = caption;
    applyVisibility();
    // The header repaints the changed caption at once.
    if (m_proxy)
        emit m_proxy->headerDataChanged(Qt::Horizontal, index, index);
    scheduleFit(); // a longer caption gets its room

}

void DataGrid::setColumnWidth(int index, int width)
{
    // An explicit width also resets designWidth; it does not mark the column userSized.
    m_columns[index].width = width;
    m_columns[index].designWidth = width;
    setViewColumnWidth(index, width);
}

void DataGrid::setColumnEditable(int index, bool editable)
{
    m_columns[index].editable = editable;
    if (m_model)
        m_model->setColumnEditable(index, editable);
}

void DataGrid::setCheckColumn(int index, const QVariant &checkedValue, const QVariant &uncheckedValue)
{
    // The delegate paints this column as a box and toggles it between the two values.
    m_columns[index].kind = GridColumn::Kind::Check;
    m_columns[index].checkedValue = checkedValue;
    m_columns[index].uncheckedValue = uncheckedValue;
}

void DataGrid::setImageColumn(int index, const QList<QIcon> &images, const QHash<QString, int> &imageIndex)
{
    // imageIndex maps a cell's display text to a position in images.
    m_columns[index].kind = GridColumn::Kind::Image;
    m_columns[index].images = images;
    m_columns[index].imageIndex = imageIndex;
}

// --- bands

int DataGrid::addBand(const QString &caption)
{
    // New bands start visible.
    m_bands << GridBand{caption, true};
    applyVisibility();
    return int(m_bands.size()) - 1;
}

void DataGrid::setBandVisible(int index, bool visible)
{
    m_bands[index].visible = visible;
    applyVisibility();
}

void DataGrid::setBandCaption(int index, const QString &caption)
{
    m_bands[index].caption = caption;
    m_bandHeader->update();
}

int DataGrid::bandWidth(int index) const
{
    // Only shown columns of the band count towards its width.
    int w = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].band == index && columnShown(i))
            w += m_columns[i].width;
    return w;
}

void DataGrid::setBandWidth(int index, int width)
{
    // Splits the width over the band's shown columns in proportion to their current widths, the
    // last column taking the rounding rest, each column at least 8 px. E.g. 100 and 300 set to
    // 200: 100*200/400 = 50, then 200 - 50 = 150.
    QList<int> cols;
    int total = 0;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].band == index && columnShown(i)) {
            cols << i;
            total += m_columns[i].width;
        }
    // A band with no shown column, or with zero total width, is left unchanged.
    if (cols.isEmpty() || total <= 0)
        return;
    int given = 0;
    for (int k = 0; k < cols.size(); ++k) {
        const int w = k + 1 == cols.size() ? width - given : m_columns[cols[k]].width * width / total;
        m_columns[cols[k]].width = qMax(w, 8);
        m_columns[cols[k]].designWidth = m_columns[cols[k]].width;
        given += m_columns[cols[k]].width;
    }
    applyVisibility();
}

void DataGrid::setFixedFirstBand(bool fixed)
{
    m_fixedFirstBand = fixed;
    updateFrozen();
}

// The fixed band is a second view over the same model laid on the left of the main one.
void DataGrid::updateFrozen()
{
    // The frozen view appears only with a fixed first band set, bands in use, band 0 visible and
    // wider than zero, and a model with a selection model; otherwise it is hidden, not deleted.
    const bool want = m_fixedFirstBand && isBanded() && m_bands[0].visible && m_proxy && m_view->selectionModel()
                      && bandWidth(0) > 0;
    if (!want) {
        if (m_frozen)
            m_frozen->hide();
        return;
    }
    if (!m_frozen) {
        // A child of the main view, laid over its left edge.
        m_frozen = new QTableView(m_view);
        m_frozen->setObjectName(QStringLiteral("fixedBand"));
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->verticalHeader()->setDefaultSectionSize(m_view->verticalHeader()->defaultSectionSize());
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setHighlightSections(false);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // It shares the delegate, so its cells paint like the main view's, and it never edits.
        m_frozen->setItemDelegate(m_view->itemDelegate());
        m_frozen->setPalette(m_view->palette());
        m_frozen->horizontalHeader()->setPalette(m_view->horizontalHeader()->palette());
        m_frozen->setModel(m_proxy);
        // A shared selection model keeps the current row the same in both views.
        m_frozen->setSelectionModel(m_view->selectionModel());
        // The vertical scroll bars follow each other both ways.
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen, &QTableView::doubleClicked, this, &DataGrid::doubleClicked);
        // The main viewport is stacked below, so the frozen view stays on top of it.
        m_view->viewport()->stackUnder(m_frozen);
    }
    // After setDataSet replaced the proxy, the existing frozen view is pointed at the new proxy
    // and its selection model.
    if (m_frozen->model() != m_proxy) {
        m_frozen->setModel(m_proxy);
        m_frozen->setSelectionModel(m_view->selectionModel());
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        const bool fixedCol = m_columns[i].band == 0 && columnShown(i);
        m_frozen->setColumnHidden(i, !fixedCol);
        if (fixedCol)
            m_frozen->setColumnWidth(i, m_columns[i].width);
    }
    m_frozen->horizontalHeader()->setFixedHeight(m_view->horizontalHeader()->height());
    const int f = m_view->frameWidth();
    // Placed inside the frame, as wide as band 0, and tall enough to cover the header and the
    // viewport.
    m_frozen->setGeometry(f, f, bandWidth(0), m_view->viewport()->height() + m_view->horizontalHeader()->height());
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
    m_frozen->show();
}

QRect DataGrid::sectionRect(int column) const
{
    // Band-0 columns are measured on the frozen header while that view shows, all others on the
    // main header; the result is in grid coordinates with height 0, and callers supply their own
    // height.
    const bool frozen = m_frozen && m_frozen->isVisible() && m_columns[column].band == 0;
    const QHeaderView *h = frozen ? m_frozen->horizontalHeader() : m_view->horizontalHeader();
    const int x = h->sectionViewportPosition(column) + h->viewport()->mapTo(this, QPoint(0, 0)).x();
    return QRect(x, 0, h->sectionSize(column), 0);
}

void DataGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a change of width refits the columns; the frozen view follows every resize.
    if (event->size().width() != event->oldSize().width())
        fitColumns();
    updateFrozen();
}

void DataGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The saved layout is restored once, at first show, and the fit follows; from then on
    // saveLayout is allowed to write.
    if (!m_layoutRestored) {
        m_layoutRestored = true;
        restoreLayout();
        fitColumns();
    }
}

// --- sizing, order and sorting

void DataGrid::setViewColumnWidth(int column, int width)
{
    // A counter rather than a flag, so nested programmatic changes do not clear it too early.
    ++m_programmatic;
    m_view->setColumnWidth(column, width);
    --m_programmatic;
}

void DataGrid::scheduleFit()
{
    // Several requests within one event loop turn lead to a single fit.
    if (m_fitScheduled)
        return;
    m_fitScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_fitScheduled = false;
        fitColumns();
    });
}

void DataGrid::fitColumns()
{
    if (!m_proxy)
        return;
    // Each shown column starts at designWidth. A text column the operator has not sized grows to
    // its widest header line (+18 px for the sort arrow) or cell text (+10 px) among the first 200
    // visible rows, capped at min(max(3 × design, 160), 420) but never below design. E.g. design
    // 60 caps at 180, so content of 250 px gives 180.
    const QFontMetrics fm(m_view->font());
    const QFontMetrics hm(m_view->horizontalHeader()->font());
    const int rows = qMin(m_proxy->rowCount(), 200);
    QList<int> fitted; // columns that may grow
    QHash<int, int> want;
    int total = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (!columnShown(i))
            continue;
        const GridColumn &c = m_columns[i];
        int w = c.designWidth;
        if (!c.userSized && c.kind == GridColumn::Kind::Text) {
            int content = 0;
            for (const QString &line : m_proxy->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().split(u'\n'))
                content = qMax(content, hm.horizontalAdvance(line) + 18); // room for the sort arrow
            for (int r = 0; r < rows; ++r)
                content = qMax(content, fm.horizontalAdvance(m_proxy->index(r, i).data(Qt::DisplayRole).toString()) + 10);
            const int bound = qMin(qMax(c.designWidth * 3, 160), 420);
            w = qBound(c.designWidth, content, qMax(bound, c.designWidth));
            fitted << i;
        } else if (c.userSized) {
            w = c.width;
        }
        want[i] = w;
        total += w;
    }
    // When rows are about to overflow and no scroll bar shows yet, the scroll bar's width is taken
    // from the room before it appears.
    int room = m_view->viewport()->width();
    // rows about to overflow take a vertical scroll bar's width from the room
    if (!m_view->verticalScrollBar()->isVisible()
        && m_proxy->rowCount() * m_view->verticalHeader()->defaultSectionSize() > m_view->viewport()->height())
        room -= m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    // When the grid is visible and the columns fall short of the viewport, the spare pixels go to
    // the fitted columns in proportion to their widths, the last column taking the rounding rest.
    // E.g. room 500, total 400, two fitted columns of 100: 100*100/200 = 50 to the first and 50 to
    // the last.
    if (room > 0 && m_view->isVisible() && total < room && !fitted.isEmpty()) {
        // the room left goes to the fitted columns, as wide as they are
        int grown = 0;
        for (int i : fitted)
            grown += want[i];
        int extra = room - total, given = 0;
        for (int k = 0; k < fitted.size(); ++k) {
            const int i = fitted[k];
            const int add = k + 1 == fitted.size() ? extra - given : extra * want[i] / qMax(grown, 1);
            want[i] += add;
            given += add;
        }
    }
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        if (m_view->columnWidth(it.key()) != it.value())
            setViewColumnWidth(it.key(), it.value());
}

bool DataGrid::isSorted() const
{
    // Section -1 means no sort.
    return m_view->horizontalHeader()->sortIndicatorSection() >= 0;
}

// Within a banded header a column moves only inside its band.
bool DataGrid::bandsContiguous() const
{
    if (!isBanded())
        return true;
    // Walks the shown columns in visual order; a band that returns after another band began means
    // it was split, e.g. bands 0, 0, 1, 0 give false.
    const QHeaderView *h = m_view->horizontalHeader();
    QSet<int> closed;
    int current = -2;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical < 0 || logical >= m_columns.size() || !columnShown(logical))
            continue;
        const int band = m_columns[logical].band;
        if (band != current) {
            if (closed.contains(band))
                return false;
            closed.insert(current);
            current = band;
        }
    }
    return true;
}

void DataGrid::userMovedColumn(int, int oldVisual, int newVisual)
{
    if (m_programmatic)
        return;
    // A move that would split a band is undone at once, with m_programmatic raised; only an
    // allowed move is saved.
    if (!bandsContiguous()) {
        ++m_programmatic;
        m_view->horizontalHeader()->moveSection(newVisual, oldVisual);
        --m_programmatic;
        return;
    }
    saveLayout();
}

QString DataGrid::layoutKey() const
{
    // An explicit m_layoutKey wins. Otherwise the key is "window/grid" from the object names, e.g.
    // TF_TelemarketingAtendimentoRede/cxGridRedesLojas, and it is empty, so nothing is saved, when
    // either name is empty or the grid is its own window.
    if (!m_layoutKey.isEmpty())
        return m_layoutKey;
    const QString w = window() ? window()->objectName() : QString();
    if (w.isEmpty() || objectName().isEmpty() || window() == this)
        return {};
    return w + u'/' + objectName();
}

namespace {
QString gridLayoutsFile()
{
    // One INI file under the user's generic configuration location holds the layouts of all grids.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/telemarketing/grids.ini");
}
} // namespace

// The operator's widths (field=width) and the visual order of the fields.
void DataGrid::saveLayout() const
{
    const QString key = layoutKey();
    // Nothing is written before the first show has restored the saved layout.
    if (key.isEmpty() || !m_layoutRestored)
        return;
    QSettings s(gridLayoutsFile(), QSettings::IniFormat);
    s.beginGroup(key);
    QStringList widths, order;
    // Only operator-sized widths are saved, as field=width, e.g. CGC=150; the order lists every
    // column's field in visual order.
    for (const GridColumn &c : m_columns)
        if (c.userSized)
            widths << c.field + u'=' + QString::number(c.width);
    const QHeaderView *h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (const int l = h->logicalIndex(v); l >= 0 && l < m_columns.size())
            order << m_columns[l].field;
    s.setValue(QStringLiteral("widths"), widths);
    s.setValue(QStringLiteral("order"), order);
}

void DataGrid::restoreLayout()
{
    const QString key = layoutKey();
    if (key.isEmpty())
        return;
    QSettings s(gridLayoutsFile(), QSettings::IniFormat);
    s.beginGroup(key);
    for (const QString &entry : s.value(QStringLiteral("widths")).toStringList()) {
        const QString field = entry.section(u'=', 0, 0);
        const int w = entry.section(u'=', 1).toInt();
        const int i = columnOf(field);
        // Unknown fields and widths outside 8..2000 are ignored; an accepted width marks the
        // column userSized.
        if (i >= 0 && w >= 8 && w <= 2000) {
            m_columns[i].width = w;
            m_columns[i].userSized = true;
            setViewColumnWidth(i, w);
        }
    }
    // fields no longer in the grid are skipped; new ones stay where the screen put them
    QHeaderView *h = m_view->horizontalHeader();
    ++m_programmatic;
    int visual = 0;
    // Each known saved field is moved in turn into the next visual slot, so the saved fields come
    // first in their saved order.
    for (const QString &field : s.value(QStringLiteral("order")).toStringList()) {
        const int l = columnOf(field);
        if (l < 0 || l >= h->count())
            continue;
        const int from = h->visualIndex(l);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
    }
    --m_programmatic;
    if (!bandsContiguous()) { // a layout from another version of the screen
        ++m_programmatic;
        // Every section goes back to its logical index, the order in which the screen added the
        // columns.
        for (int l = 0; l < h->count(); ++l)
            h->moveSection(h->visualIndex(l), l);
        --m_programmatic;
    }
}

// --- footer

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
}

void DataGrid::setSummary(int column, SummaryKind kind, const QString &format,
                          std::function<QString(double, const QString &)> text, const QString &field)
{
    // summaryField, when given, is summed instead of the column's own field; any kind other than
    // None shows the footer.
    GridColumn &c = m_columns[column];
    c.summary = kind;
    c.summaryFormat = format;
    c.summaryText = std::move(text);
    c.summaryField = field;
    if (kind != SummaryKind::None)
        setFooterVisible(true);
    m_summariesDirty = true;
    m_footer->update();
}

void DataGrid::scheduleSummaries()
{
    // Only marks and repaints; the values are recomputed lazily when the footer asks for its text.
    m_summariesDirty = true;
    if (m_summaryScheduled)
        return;
    m_summaryScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_summaryScheduled = false;
        m_footer->update();
    });
}

void DataGrid::recalcSummaries() const
{
    // Sums and counts the non-null values of each summarised field over the rows the proxy shows,
    // so filters apply. E.g. Average over 2, 4 and null is 6/2 = 3, and a field missing from the
    // dataset gives 0.
    m_summariesDirty = false;
    m_summaryValues.clear();
    m_summaryTexts.clear();
    // A closed dataset or a missing proxy leaves every footer text empty.
    if (!m_dataSet || !m_dataSet->isActive() || !m_proxy)
        return;
    struct Acc {
        int column, field;
        double sum = 0;
        int count = 0;
    };
    std::vector<Acc> accs;
    for (int i = 0; i < m_columns.size(); ++i) {
        const GridColumn &c = m_columns[i];
        if (c.summary == SummaryKind::None)
            continue;
        const Field *f = m_dataSet->findField(c.summaryField.isEmpty() ? c.field : c.summaryField);
        accs.push_back({i, f ? f->index() : -1});
    }
    if (accs.empty())
        return;
    const int rows = m_proxy->rowCount();
    for (int r = 0; r < rows; ++r) {
        const int src = m_proxy->mapToSource(m_proxy->index(r, 0)).row();
        for (Acc &a : accs) {
            if (a.field < 0)
                continue;
            const QVariant v = m_dataSet->rowValue(src, a.field);
            if (!v.isValid() || v.isNull())
                continue;
            a.sum += v.toDouble();
            ++a.count;
        }
    }
    for (const Acc &a : accs) {
        const GridColumn &c = m_columns[a.column];
        double value = 0;
        switch (c.summary) {
        case SummaryKind::Sum: value = a.sum; break;
        case SummaryKind::Count: value = a.count; break;
        case SummaryKind::Average: value = a.count ? a.sum / a.count : 0; break;
        case SummaryKind::None: break;
        }
        // Without a format the value is shown with ",0.##"; the summary text callback, if set,
        // gets both the value and this text.
        const QString formatted = Fmt::formatFloat(c.summaryFormat.isEmpty() ? QStringLiteral(",0.##") : c.summaryFormat, value);
        m_summaryValues.insert(a.column, value);
        m_summaryTexts.insert(a.column, c.summaryText ? c.summaryText(value, formatted) : formatted);
    }
}

QString DataGrid::footerText(int column) const
{
    if (m_summariesDirty)
        recalcSummaries();
    return m_summaryTexts.value(column);
}

double DataGrid::summaryValue(int column) const
{
    if (m_summariesDirty)
        recalcSummaries();
    return m_summaryValues.value(column);
}

// --- style

void DataGrid::applyStyleSheet(const GridStyleSheet &sheet)
{
    m_sheet = sheet;
    // Fills every missing sheet colour from the palette, even rows falling back to the odd colour,
    // so paint can use them without checks.
    if (!m_sheet.contentOdd.isValid())
        m_sheet.contentOdd = palette().base().color();
    if (!m_sheet.contentEven.isValid())
        m_sheet.contentEven = m_sheet.contentOdd;
    if (!m_sheet.contentText.isValid())
        m_sheet.contentText = palette().text().color();
    if (!m_sheet.selection.isValid())
        m_sheet.selection = palette().highlight().color();
    if (!m_sheet.selectionText.isValid())
        m_sheet.selectionText = palette().highlightedText().color();
    QFont f = font();
    // Cells and footer use 8 pt, and the row height follows that font.
    f.setPointSize(8);
    m_view->setFont(f);
    m_footer->setFont(f);
    m_view->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    QPalette hp = m_view->horizontalHeader()->palette();
    // Only a sheet header colour overrides the palette of the header, and of the frozen header
    // too.
    if (m_sheet.header.isValid()) {
        hp.setColor(QPalette::Button, m_sheet.header);
        hp.setColor(QPalette::Window, m_sheet.header);
    }
    m_view->horizontalHeader()->setPalette(hp);
    if (m_frozen)
        m_frozen->horizontalHeader()->setPalette(hp);
    m_bandFont = font();
    m_bandFont.setPointSize(10);
    m_bandHeader->updateGeometry();
    applyVisibility();
    update();
}

// --- grid filter

void DataGrid::setColumnFilter(int column, const Filter &filter)
{
    // One filter per column; an empty filter removes that column's entry.
    if (filter.isEmpty())
        m_columnFilters.remove(column);
    else
        m_columnFilters.insert(column, filter);
    // The proxy gets all filters joined with AND, and every header repaints its bold and italic
    // state.
    if (m_proxy) {
        m_proxy->setGridFilter(gridFilter());
        emit m_proxy->headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    }
    // The current record is selected again, since filtering may have hidden or shown its row.
    syncCurrentFromDataSet();
    scheduleSummaries();
    emit filterChanged();
}

void DataGrid::addFilterCondition(const QString &field, Filter::Op op, const QVariant &value)
{
    const int col = columnOf(field);
    const Filter cond = Filter::compare(field, op, value);
    // Adds the condition to the column's existing filter with AND, e.g. > 10 then < 50 on one
    // field keeps 10 < value < 50; a field without a column is stored under key -1.
    setColumnFilter(col, m_columnFilters.contains(col) ? (m_columnFilters.value(col) && cond) : cond);
}

void DataGrid::clearFilter()
{
    if (m_columnFilters.isEmpty())
        return;
    m_columnFilters.clear();
    // The map is already empty, so this call only runs the refresh; -2 names no column.
    setColumnFilter(-2, Filter());
}

bool DataGrid::isFiltered() const
{
    return !m_columnFilters.isEmpty();
}

Filter DataGrid::gridFilter() const
{
    Filter all;
    // Starts from an empty Filter and joins each column's filter with AND.
    for (const Filter &f : m_columnFilters)
        all = all && f;
    return all;
}

void DataGrid::filterColumnByText(int column, const QString &displayText)
{
    if (!m_dataSet || column < 0 || column >= m_columns.size())
        return;
    const Field *f = m_dataSet->findField(m_columns[column].field);
    if (!f)
        return;
    // Filters on the raw value of the first dataset row whose display text matches, so the filter
    // compares values, not texts; with no match the filters are left unchanged.
    for (int r = 0; r < m_dataSet->recordCount(); ++r) {
        const QVariant v = m_dataSet->rowValue(r, f->index());
        if (f->displayText(v) == displayText) {
            setColumnFilter(column, Filter::eq(f->name(), v));
            return;
        }
    }
}

void DataGrid::showHeaderMenu(const QPoint &pos)
{
    const int col = m_view->horizontalHeader()->logicalIndexAt(pos);
    if (col < 0 || !m_dataSet || !m_dataSet->isActive())
        return;
    const Field *f = m_dataSet->findField(m_columns[col].field);
    if (!f)
        return;
    std::map<QString, int> texts; // sorted distinct texts of the dataset's rows
    // Texts come from every dataset row, not only the visible ones, are sorted by std::map and
    // stop at 200 distinct values.
    for (int r = 0; r < m_dataSet->recordCount() && texts.size() < 200; ++r)
        texts.emplace(f->displayText(m_dataSet->rowValue(r, f->index())), r);
    QMenu menu(this);
    menu.addAction(QStringLiteral("(Todos)"), this, [this, col] { setColumnFilter(col, Filter()); });
    if (isFiltered())
        menu.addAction(QStringLiteral("(Limpar filtros)"), this, &DataGrid::clearFilter);
    menu.addSeparator();
    for (const auto &t : texts)
        menu.addAction(t.first.isEmpty() ? QStringLiteral("(Vazio)") : t.first, this,
                       [this, col, text = t.first] { filterColumnByText(col, text); });
    menu.exec(m_view->horizontalHeader()->mapToGlobal(pos));
}

// --- rows and current record

int DataGrid::visibleRowCount() const
{
    return m_proxy ? m_proxy->rowCount() : 0;
}

int DataGrid::sourceRow(int visibleRow) const
{
    // -1 without a proxy.
    return m_proxy ? m_proxy->mapToSource(m_proxy->index(visibleRow, 0)).row() : -1;
}

int DataGrid::currentColumn() const
{
    return m_view->currentIndex().column();
}

void DataGrid::setCurrentColumn(int column)
{
    if (!m_proxy)
        return;
    // With no current row the column is set on row 0.
    const int row = qMax(0, m_view->currentIndex().row());
    m_view->setCurrentIndex(m_proxy->index(row, column));
}

void DataGrid::syncCurrentFromDataSet()
{
    // Selects the dataset's current record in the view, keeping the view's column when it is shown
    // and otherwise taking the first shown column; a closed dataset, a filtered-out record or no
    // shown column clears the selection. m_syncing keeps the view's resulting currentChanged from
    // moving the dataset back.
    if (m_syncing || !m_dataSet || !m_proxy)
        return;
    m_syncing = true;
    const int row = m_dataSet->isActive() ? m_dataSet->recNo() : -1;
    int col = m_view->currentIndex().column();
    if (col < 0 || m_view->isColumnHidden(col))
        for (col = 0; col < columnCount() && m_view->isColumnHidden(col); ++col) {
        }
    const QModelIndex idx = row >= 0 && col < columnCount() ? m_proxy->mapFromSource(m_model->index(row, col)) : QModelIndex();
    if (idx.isValid()) {
        m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view->scrollTo(idx);
    } else {
        m_view->selectionModel()->clear();
    }
    m_syncing = false;
}

void DataGrid::syncDataSetFromView(const QModelIndex &current)
{
    if (m_syncing || !m_dataSet || !m_dataSet->isActive() || !current.isValid())
        return;
    // The source row under the new current cell; nothing happens when the dataset is already on
    // it.
    const int src = m_proxy->mapToSource(current).row();
    if (src == m_dataSet->recNo())
        return;
    m_syncing = true;
    Dialogs::guarded([&] { m_dataSet->moveTo(src); });
    m_syncing = false;
    // If the dataset did not end up on that row, the view goes back to the dataset's record on the
    // next event loop turn.
    if (m_dataSet->recNo() != src)
        QTimer::singleShot(0, this, &DataGrid::syncCurrentFromDataSet);
}

bool DataGrid::moveToNextColumn()
{
    // Moves to the next shown column in visual order on the same row, wrapping to the first shown
    // column after the last; false with no current cell or no shown column.
    const QHeaderView *h = m_view->horizontalHeader();
    const QModelIndex cur = m_view->currentIndex();
    if (!cur.isValid())
        return false;
    int first = -1, next = -1;
    const int curVisual = h->visualIndex(cur.column());
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        if (first < 0)
            first = logical;
        if (v > curVisual && next < 0)
            next = logical;
    }
    const int target = next >= 0 ? next : first;
    if (target < 0)
        return false;
    m_view->setCurrentIndex(cur.sibling(cur.row(), target));
    return true;
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter without modifiers other than the keypad moves across instead of down; when there
        // is nothing to move to, false lets the view handle the key.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return moveToNextColumn();
    }
    return QWidget::eventFilter(watched, event);
}

QImage DataGrid::render()
{
    // Pending summaries are computed before the widget is grabbed into an image.
    if (m_summariesDirty)
        recalcSummaries();
    return grab().toImage();
}
