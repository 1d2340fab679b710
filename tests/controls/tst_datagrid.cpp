/*
 * Drives a DataGrid against one shared DataSet over a small orders table and checks editor limits,
 * column sizing, the kept operator layout, header sorting, Enter navigation, footers, filters,
 * paint callbacks, the check column and run-time columns. initTestCase creates the table and opens
 * the dataset once. Its afterOpen hook sets the flag key and display formats, and its afterPost
 * hook applies updates, so a posted edit reaches the table at once. init clears the dataset filter
 * before each test, and makeGrid builds a fresh six-column, two-band grid bound to that dataset,
 * so tests share rows but never a grid.
 */
#include "rules/colors.h"
#include "controls/DataGrid.h"
#include "controls/datasetmodel.h"
#include "dataset/dataset.h"
#include "dataset/flags.h"
#include "frame/format.h"
#include "frame/errors.h"
#include "frame/notices.h"
#include "support/boxanswers.h"
#include "support/testdb.h"

#include <QLineEdit>
#include <QScopeGuard>

#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>

class TestDataGrid : public QObject {
    Q_OBJECT

    DataSet *ds = nullptr;

    // Pedido | Cliente | Peso | Valor | Situação | Flag, in bands "Pedido" and "Valores"
    std::unique_ptr<DataGrid> makeGrid()
    {
        auto g = std::make_unique<DataGrid>();
        g->resize(640, 260);
        const int pedido = g->addBand(QStringLiteral("Pedido"));
        const int valores = g->addBand(QStringLiteral("Valores"));
        g->addColumn(QStringLiteral("NUMERO"), QStringLiteral("Nº Pedido"), 70, pedido);
        g->addColumn(QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 140, pedido);
        g->addColumn(QStringLiteral("PESO"), QStringLiteral("Peso\nTotal"), 90, valores);
        g->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor Total"), 100, valores);
        g->addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 90, valores);
        g->addColumn(QStringLiteral("FLAG"), QStringLiteral("..."), 30, valores);
        // Column 5 is FLAG. Making it the check column and editable lets a single click toggle it,
        // which checkColumnWritesAtOnce relies on.
        g->setCheckColumn(5);
        g->setColumnEditable(5, true);
        g->applyStyleSheet(GridStyles::Default2());
        g->setDataSet(ds);
        return g;
    }

private slots:
    void initTestCase()
    {
        // Orders 1 and 3 share a client, order 2 has situation C and order 4 has F, so sorts,
        // filters and colours each have rows to tell apart. The cliente column is varchar(40), the
        // limit the text editor must keep to.
        TestDatabase::instance().exec(QStringLiteral(R"(
            CREATE SCHEMA tst_grid;
            GRANT USAGE ON SCHEMA tst_grid TO PUBLIC;
            CREATE TABLE tst_grid.pedido (numero numeric(10) PRIMARY KEY, cliente varchar(40),
                peso numeric(12,3), valor numeric(12,2), situacao varchar(1), flag int);
            GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA tst_grid TO PUBLIC;
            INSERT INTO tst_grid.pedido VALUES
              (1, 'MERCADO CENTRAL', 10.5, 100, 'A', 0), (2, 'PADARIA BOM PÃO', 2.25, 1234.5, 'C', 1),
              (3, 'MERCADO CENTRAL', 7, 50.25, 'A', 0), (4, 'AÇOUGUE SUL', 100, 9000, 'F', 0);
        )"));
        TestDatabase::instance().connectModule();
        ds = new DataSet(QStringLiteral("CDS_Pedidos"), this);
        ds->setSql(QStringLiteral("SELECT numero, cliente, peso, valor, situacao, flag FROM tst_grid.pedido ORDER BY numero"));
        ds->setUpdateTable(QStringLiteral("tst_grid.pedido"));
        // Runs on every open. The VALOR and PESO formats set here are what footers and text
        // filters are compared against, e.g. 50.25 shown as 50,25.
        ds->events.afterOpen = [](DataSet &d) {
            SetFlagKey(d, {QStringLiteral("NUMERO")});
            d.fieldByName(QStringLiteral("VALOR"))->setDisplayFormat(QStringLiteral(",0.00;(,0.00)"));
            d.fieldByName(QStringLiteral("PESO"))->setDisplayFormat(QStringLiteral(",0.000"));
        };
        // Applying after each post sends an edit straight to the table, which is why
        // checkColumnWritesAtOnce finds no pending changes.
        ds->events.afterPost = [](DataSet &d) { d.applyUpdates(); };
        ds->open();
    }

    void init()
    {
        // Clearing here means a test that fails before its own clearFilter cannot leave rows
        // hidden from the next test.
        ds->clearFilter();
    }

    // A cell editor of a text column takes no more characters than the column.
    void cellEditorTakesTheColumnsWidth()
    {
        auto g = makeGrid();
        // CLIENTE is varchar(40), so the line editor's maximum length must come from the field
        // size.
        g->setColumnEditable(1, true);
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        const QModelIndex cell = g->view()->model()->index(0, 1);
        g->view()->setCurrentIndex(cell);
        g->view()->edit(cell);
        QLineEdit *editor = nullptr;
        // Polled rather than checked once, so an editor that appears a little after edit() still
        // counts.
        QTRY_VERIFY((editor = g->view()->findChild<QLineEdit *>()) != nullptr);
        QCOMPARE(editor->maxLength(), 40);
        g->view()->closePersistentEditor(cell);
    }

    // Texts are not cut, and a wide screen's room goes to the columns.
    void columnsFitAndShareTheRoom_data()
    {
        // The design widths add up to 520 (70+140+90+100+90+30). A width of 420 is below that, and
        // 1400 is well above it.
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1400;
    }
    void columnsFitAndShareTheRoom()
    {
        QFETCH(int, width);
        auto g = makeGrid();
        g->resize(width, 260);
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        QTRY_VERIFY(g->view()->columnWidth(1) > 0);
        const QFontMetrics fm(g->view()->font());
        // The longest client name must fit whole with 8 pixels to spare, so no cell text is cut.
        QTRY_VERIFY(g->view()->columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("PADARIA BOM PÃO")) + 8);
        int total = 0;
        for (int i = 0; i < g->columnCount(); ++i) {
            // No column may shrink below its design width, whatever the window width.
            QVERIFY(g->view()->columnWidth(i) >= g->column(i).designWidth);
            total += g->view()->columnWidth(i);
        }
        // a caption set later, as the distribution names its stores
        g->setColumnCaption(4, QStringLiteral("LOJA 12 - SUPERMERCADO BOA VISTA"));
        const QFontMetrics hm(g->view()->horizontalHeader()->font());
        // A caption set after the grid is shown must still widen its column to the caption's full
        // text.
        QTRY_VERIFY(g->view()->columnWidth(4) >= hm.horizontalAdvance(g->column(4).caption));
        // The caption "Peso\nTotal" spans two lines, so the column is measured against one line,
        // not the whole caption.
        QVERIFY(g->view()->columnWidth(2) >= hm.horizontalAdvance(QStringLiteral("Total")));
        total = 0;
        for (int i = 0; i < g->columnCount(); ++i)
            total += g->view()->columnWidth(i);
        // At 1400 the spare room is shared out until the columns fill the viewport exactly. At 420
        // the columns keep the widths they need and overflow the viewport.
        if (width > 1000)
            QCOMPARE(total, g->view()->viewport()->width());
        else
            QVERIFY(total > g->view()->viewport()->width()); // scrolls instead of cutting
    }

    // Widths and order the operator chose come back in the next grid of the screen;
    // a column keeps to its band.
    void operatorLayoutIsKept()
    {
        // The window and the grid get the same object names for both grids, so the second grid is
        // a grid of the same screen.
        QWidget window;
        window.setObjectName(QStringLiteral("TF_Teste"));
        // The grid is released from the unique_ptr and handed to the window as a child. The
        // explicit delete ends it before the second grid is built under the same window and name.
        auto *g = makeGrid().release();
        g->setParent(&window);
        g->setObjectName(QStringLiteral("gridPedidos"));
        window.resize(700, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QHeaderView *h = g->view()->horizontalHeader();
        h->resizeSection(1, 333);
        h->moveSection(3, 2);                  // "Valor Total" before "Peso Total", in its band
        h->moveSection(h->visualIndex(4), 0);  // "Situação" into the band "Pedido": refused
        // Band Valores covers logical columns 2 to 5. After the first move the visual order is
        // 0,1,3,2,4,5, so column 4 still at visual 4 shows the move into Pedido was undone.
        QCOMPARE(h->visualIndex(4), 4);
        delete g;

        auto again = makeGrid();
        again->setParent(&window);
        again->setObjectName(QStringLiteral("gridPedidos"));
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again.get()));
        h = again->view()->horizontalHeader();
        // The second grid starts from makeGrid's 140 for column 1, so 333 and the swapped order
        // can only come from the first grid's layout.
        QCOMPARE(again->view()->columnWidth(1), 333);
        QCOMPARE(h->visualIndex(3), 2);
        QCOMPARE(h->visualIndex(2), 3);
        // Detaching the grid leaves the unique_ptr as its only owner.
        again->setParent(nullptr);
    }

    // A header click sorts by the values (numbers as numbers, names as the language
    // orders them); the third click gives the rows' own order back.
    void headerClickSorts_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("ascending");
        // VALOR is 100, 1234.5, 50.25 and 9000 for orders 1 to 4, giving 3,1,2,4 ascending. By
        // client, AÇOUGUE SUL (4) comes first, then the two MERCADO CENTRAL rows (1, 3), then
        // PADARIA (2).
        QTest::newRow("value") << 3 << QList<int>{3, 1, 2, 4};
        QTest::newRow("client") << 1 << QList<int>{4, 1, 3, 2};
    }
    void headerClickSorts()
    {
        QFETCH(int, column);
        QFETCH(QList<int>, ascending);
        auto g = makeGrid();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        QHeaderView *h = g->view()->horizontalHeader();
        // Maps each visible row through sourceRow to its dataset row and reads NUMERO, so the list
        // shows the order the operator sees.
        auto order = [&] {
            QList<int> numbers;
            for (int r = 0; r < g->visibleRowCount(); ++r)
                numbers << ds->rowValue(g->sourceRow(r), 0).toInt();
            return numbers;
        };
        QVERIFY(!g->isSorted());
        const QList<int> own = order();
        QCOMPARE(own, (QList<int>{1, 2, 3, 4}));
        auto click = [&] {
            // Clicks the middle of the column's header section, inside the header's own viewport.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
        };
        click();
        QVERIFY(g->isSorted());
        QCOMPARE(order(), ascending);
        click();
        QList<int> descending = ascending;
        std::reverse(descending.begin(), descending.end());
        // Reversing {4,1,3,2} would give 2,3,1,4. Ties keep orders 1 and 3 in their own order, so
        // the result is 2,1,3,4.
        if (column == 1) // the two rows of one client keep their own order
            descending = {2, 1, 3, 4};
        QCOMPARE(order(), descending);
        // A third click turns sorting off rather than sorting ascending again.
        click();
        QVERIFY(!g->isSorted());
        QCOMPARE(order(), own);
    }

    void enterMovesToNextColumnAndWraps()
    {
        auto g = makeGrid();
        g->setColumnVisible(4, false); // hidden columns are skipped
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        // Dataset row 1 is order 2, and the view's current row follows the record.
        ds->moveTo(1);
        g->setCurrentColumn(3);
        // From column 3, Enter passes over hidden column 4 and lands on 5.
        QTest::keyClick(g->view(), Qt::Key_Return);
        QCOMPARE(g->currentColumn(), 5);
        // From the last column, keypad Enter goes back to column 0 on the same row. The checks
        // show that neither the view row nor the record moves.
        QTest::keyClick(g->view(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(g->currentColumn(), 0);
        QCOMPARE(g->view()->currentIndex().row(), 1);
        QCOMPARE(ds->recNo(), 1);
    }

    // A refused value in a cell, Enter, the real message box, OK: the editor closes
    // once, the value stays as it was and Enter has moved on.
    void enterOnRefusedCellClosesItsEditorOnce()
    {
        auto g = makeGrid();
        g->setColumnEditable(3, true);
        const QString refused = QStringLiteral("Valor acima do limite do pedido.");
        // Refuses any VALOR above 5000. It raises an error notice and then throws SilentAbort, so
        // the post fails without a second message.
        ds->events.beforePost = [&](DataSet &d) {
            if (d.value(QStringLiteral("VALOR")).toDouble() > 5000) {
                Notices::error(refused);
                throw SilentAbort{};
            }
        };
        // ds is shared, so the hook must be cleared even when a check below fails and the test
        // returns early.
        auto restore = qScopeGuard([this] { ds->events.beforePost = nullptr; });
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        BoxAnswers boxes;
        // The real message box must show exactly this text and is answered by BoxAnswers.
        boxes.expect(refused);
        ds->moveTo(0);
        g->setCurrentColumn(3);
        g->view()->edit(g->view()->currentIndex());
        QPointer<QLineEdit> editor = g->view()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        // 6000 is above the 5000 limit, so the post that Enter starts is refused.
        QTest::keyClicks(editor, QStringLiteral("6000"));
        QTest::keyClick(editor, Qt::Key_Return);
        VERIFY_BOXES(boxes);
        QTRY_VERIFY(editor.isNull());
        // Enter still moved from column 3 to 4 after the refusal.
        QCOMPARE(g->currentColumn(), 4);
        QCOMPARE(ds->value(QStringLiteral("VALOR")).toDouble(), 100.0);
        // The table still holds 100 for order 1, so the refused value never reached the database.
        QCOMPARE(adminValue(QStringLiteral("SELECT valor FROM tst_grid.pedido WHERE numero = 1")).toDouble(), 100.0);
    }

    void footerFollowsFilters()
    {
        auto g = makeGrid();
        g->setSummary(2, SummaryKind::Sum, QStringLiteral(",0.000"));
        g->setSummary(3, SummaryKind::Average, QStringLiteral(",0.00"));
        // A count of "0" gives an empty footer, so a grid with no rows shows nothing. Any other
        // count gets " Pedidos" appended.
        g->setSummary(0, SummaryKind::Count, QStringLiteral(",0"), [](double, const QString &t) {
            return t == QLatin1String("0") ? QString() : t + QStringLiteral(" Pedidos");
        });
        // PESO adds up to 10.5+2.25+7+100 = 119.75, which the format shows with a comma decimal as
        // 119,750.
        QCOMPARE(g->footerText(2), QStringLiteral("119,750"));
        QCOMPARE(g->footerText(0), QStringLiteral("4 Pedidos"));
        ds->setFilter(Filter::eq(QStringLiteral("SITUACAO"), QStringLiteral("A")));
        ds->setFiltered(true);
        QCOMPARE(g->visibleRowCount(), 2);
        // Situation A leaves orders 1 and 3: PESO 10.5+7 = 17.5, and VALOR averages (100+50.25)/2
        // = 75.125, rounded to 75,13 below.
        QCOMPARE(g->footerText(2), QStringLiteral("17,500"));
        QCOMPARE(g->footerText(3), QStringLiteral("75,13"));
        // The grid's own condition is applied on top of the dataset filter, leaving order 3 with
        // PESO 7.
        g->addFilterCondition(QStringLiteral("NUMERO"), Filter::Op::Eq, QStringLiteral("3"));
        QCOMPARE(g->visibleRowCount(), 1);
        QCOMPARE(g->footerText(2), QStringLiteral("7,000"));
        QCOMPARE(ds->recordCount(), 2); // the grid's filter leaves the dataset alone
        ds->setFilter(Filter::eq(QStringLiteral("SITUACAO"), QStringLiteral("X")));
        // With the dataset filter on X no rows remain, so the count is 0 and the callback returns
        // an empty text.
        QCOMPARE(g->footerText(0), QString());
        g->clearFilter();
        ds->clearFilter();
        QCOMPARE(g->footerText(0), QStringLiteral("4 Pedidos"));
    }

    void operatorColumnFilterAndCodeClears()
    {
        auto g = makeGrid();
        // Orders 1 and 3 match, so visible row 1 maps back to dataset row 2.
        g->filterColumnByText(1, QStringLiteral("MERCADO CENTRAL"));
        QVERIFY(g->isFiltered());
        QCOMPARE(g->visibleRowCount(), 2);
        QCOMPARE(g->sourceRow(1), 2);
        // Under the ,0.00 format only order 3's VALOR reads 50,25. The new condition adds to the
        // first, narrowing to one row.
        g->filterColumnByText(3, QStringLiteral("50,25")); // by the text the operator sees
        QCOMPARE(g->visibleRowCount(), 1);
        // Order 3's client has no "pão", so the combined conditions leave no rows.
        g->addFilterCondition(QStringLiteral("CLIENTE"), Filter::Op::Like, QStringLiteral("%pão%"));
        QCOMPARE(g->visibleRowCount(), 0);
        g->clearFilter();
        QCOMPARE(g->visibleRowCount(), 4);
    }

    void filtersKeepModelAndCurrentRow()
    {
        auto g = makeGrid();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        ds->moveTo(2); // order 3
        // Filtering must never reset either model, because a reset would lose the current row that
        // the checks below follow.
        QSignalSpy proxyResets(g->proxy(), &QAbstractItemModel::modelReset);
        QSignalSpy modelResets(g->proxy()->sourceModel(), &QAbstractItemModel::modelReset);
        auto currentOrder = [&] {
            const QModelIndex i = g->view()->currentIndex();
            // Reads NUMERO through the proxy for the view's current row, or -1 when there is no
            // current index.
            return i.isValid() ? g->proxy()->index(i.row(), 0).data(DataSetModel::RawValueRole).toInt() : -1;
        };
        ds->setFilter(Filter::eq(QStringLiteral("SITUACAO"), QStringLiteral("A")));
        ds->setFiltered(true);
        QCOMPARE(g->visibleRowCount(), 2);
        QCOMPARE(currentOrder(), 3);
        g->addFilterCondition(QStringLiteral("CLIENTE"), Filter::Op::Like, QStringLiteral("%central%"));
        QCOMPARE(g->visibleRowCount(), 2);
        QCOMPARE(currentOrder(), 3);
        g->addFilterCondition(QStringLiteral("NUMERO"), Filter::Op::Eq, QStringLiteral("3"));
        QCOMPARE(g->visibleRowCount(), 1);
        QCOMPARE(currentOrder(), 3);
        g->clearFilter();
        ds->clearFilter();
        QCOMPARE(g->visibleRowCount(), 4);
        QCOMPARE(currentOrder(), 3);
        // With every filter cleared, both the view's current row and the dataset record are still
        // order 3.
        QCOMPARE(ds->value(QStringLiteral("NUMERO")).toInt(), 3);
        // accents count, case does not
        g->addFilterCondition(QStringLiteral("CLIENTE"), Filter::Op::Like, QStringLiteral("%pão%"));
        // Only PADARIA BOM PÃO matches, although the pattern is lower case and the name upper
        // case.
        QCOMPARE(g->visibleRowCount(), 1);
        g->clearFilter();
        g->addFilterCondition(QStringLiteral("CLIENTE"), Filter::Op::Like, QStringLiteral("%pao%"));
        // Without the tilde, "pao" matches no name.
        QCOMPARE(g->visibleRowCount(), 0);
        g->clearFilter();
        QCOMPARE(proxyResets.count(), 0);
        QCOMPARE(modelResets.count(), 0);
    }

    void colourCallbackAndLook()
    {
        auto g = makeGrid();
        g->setFixedFirstBand(true);
        g->setSummary(3, SummaryKind::Sum, QStringLiteral(",0.00"));
        int calls = 0;
        // Called once per painted cell. A selected cell takes the first branch before its
        // situation is looked at.
        g->setCellColor([&](const GridCell &cell, GridCellStyle &style) {
            ++calls;
            if (cell.isSelected()) {
                style.background = bgrColor(0x6A240A);
                style.text = Qt::white;
            } else if (cell.value(QStringLiteral("SITUACAO")).toString() == QLatin1String("C")) {
                style.text = bgrColor(0x8C008C);
            } else if (cell.value(QStringLiteral("SITUACAO")).toString() == QLatin1String("F")) {
                style.background = QColor(Qt::yellow);
            }
        });
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        ds->moveTo(0);
        const QImage img = g->render();
        // The saved image is only for looking at. Nothing below reads the file.
        img.save(QStringLiteral("datagrid.png"));
        QVERIFY(calls > 0);
        const int changes = ds->changeCount();
        // Calling the callback and reading cell values must leave no pending changes in the
        // dataset.
        QCOMPARE(changes, 0); // painting changes nothing
        auto colourAt = [&](int row, int column) {
            const QRect r = g->view()->visualRect(g->proxy()->index(row, column));
            // Samples 3 pixels in from the cell's top-right corner, away from the text, mapped
            // from the viewport into the rendered grid image.
            const QPoint p = g->view()->viewport()->mapTo(g.get(), r.topLeft() + QPoint(r.width() - 3, 3));
            return QColor(img.pixel(p));
        };
        // moveTo(0) made row 0 current, so it shows the selection colours.
        QCOMPARE(colourAt(0, 1), bgrColor(0x6A240A));
        // Row 3 is order 4 with situation F, so its background is yellow.
        QCOMPARE(colourAt(3, 2), QColor(Qt::yellow));
        // Row 1 is order 2 with situation C, whose branch changes only the text colour.
        QCOMPARE(colourAt(1, 2), bgrColor(0xEDF0F1)); // second row: the even content colour
        QVERIFY(!g->view()->horizontalHeader()->isSectionHidden(5));
        g->setBandVisible(1, false);
        // Band 1 is Valores, so hiding it hides VALOR, column 3.
        QVERIFY(g->view()->isColumnHidden(3));
        g->setBandVisible(1, true);
        g->setBandWidth(1, 400);
        QCOMPARE(g->bandWidth(1), 400);
    }

    void checkColumnWritesAtOnce()
    {
        auto g = makeGrid();
        g->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.get()));
        // Row 2, column 5 is order 3's FLAG, stored as 0 in initTestCase.
        const QRect r = g->view()->visualRect(g->proxy()->index(2, 5));
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(ds->recNo(), 2);
        QCOMPARE(ds->value(QStringLiteral("FLAG")).toInt(), 1);
        // No changes are pending, because the afterPost hook applied the toggle at once.
        QCOMPARE(ds->changeCount(), 0);
        // Reading the table directly confirms the click was written, not just held in the dataset.
        QSqlQuery q = TestDatabase::instance().exec(QStringLiteral("SELECT flag FROM tst_grid.pedido WHERE numero = 3"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void fiftyRunTimeColumnsWithTwoLineCaptions()
    {
        DataSet wide;
        QStringList cols;
        for (int i = 1; i <= 50; ++i)
            cols << QStringLiteral("%1::numeric AS quantidade_%1").arg(i);
        // One product column plus fifty numeric columns whose names are known only when the query
        // runs.
        wide.setSql(QStringLiteral("SELECT 'P1' AS produto, ") + cols.join(QStringLiteral(", ")));
        wide.open();
        DataGrid g;
        g.resize(700, 160);
        const int fixed = g.addBand(QString());
        const int dist = g.addBand(QStringLiteral("Distribuição"));
        g.addColumn(QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 80, fixed);
        for (int i = 1; i <= 50; ++i)
            g.setColumnVisible(g.addColumn(QStringLiteral("QUANTIDADE_%1").arg(i), QString(), 80, dist), false);
        g.setFixedFirstBand(true);
        g.setDataSet(&wide);
        // Grid indices 1, 2 and 7 are QUANTIDADE_1, _2 and _7, because index 0 is PRODUTO.
        for (int i : {1, 2, 7}) {
            // Gives captions such as "107\rLOJA 107", with a carriage return between the lines.
            g.setColumnCaption(i, QStringLiteral("%1\rLOJA %1").arg(100 + i));
            g.setColumnVisible(i, true);
        }
        g.setBandWidth(dist, 240);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.render().save(QStringLiteral("datagrid-bands.png"));
        QCOMPARE(g.bandWidth(dist), 240);
        // The header data carries the carriage return as a newline.
        QCOMPARE(g.proxy()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("107\nLOJA 107"));
        // A two-line caption must make the header at least two text lines tall.
        QVERIFY(g.view()->horizontalHeader()->height() >= 2 * g.view()->horizontalHeader()->fontMetrics().height());
    }
};

TM_TEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
