// The desk's sales panel on the demo data at scale 10, for an operator who typed
// thousands of orders in the last 30 days: the list's opening next to its
// statement run bare, and one situation box toggled.
#include "benchsupport.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "desk/screens/TF_Telemarketing.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Scale of the demo database that createBenchDemo builds, and the value reported as the
// benchmarks' "scale" argument.
constexpr int kScale = 10;
// busyOperator tops the month up to this count, and salesTab stops the run when the panel lists
// fewer than 90% of it (3000 * 9 / 10 = 2700).
constexpr int kOrders = 3000; // the operator's orders of the month, at least


// Empty until salesTab's first call builds the database; main's drop callback passes it to
// dropBenchDemo, which does nothing on an empty name.
QString demoName;

// Runs one statement and ends the process on failure, printing the error and the SQL; the query is
// left before its first row, so callers call next() to read a result.
void run(QSqlQuery &q, const QString &sql, const QVariantMap &values = {})
{
    // Without values the text is executed at once; with values it is only prepared here, and a
    // failed prepare skips the binding loop below.
    bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
    for (auto it = values.constBegin(); ok && it != values.constEnd(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!ok || (!values.isEmpty() && !q.exec()))
        qFatal("sales fixture: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
}

// The operator's typed orders of company 1 in the last 30 days, topped up to
// kOrders with copies of the demo's orders (items included) spread over the
// month; the operator's orders before and after.
std::pair<int, int> busyOperator()
{
    // Named "bench-demo" so that dropBenchDemo can close this connection before dropping the
    // database.
    QSqlQuery q(adminConnection(QStringLiteral("bench-demo"), demoName));
    // Counts company 1's orders typed by entity 1's employees since midnight 30 days ago; the same
    // text is run again after the top-up.
    const QString month = QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido p, vanto_rh.funcionario f"
        " WHERE f.id_entidade = 1 AND p.usuario_digitacao = f.username AND p.codigo_empresa = 1"
        "   AND p.sequencial_pedido > 0 AND p.data_emissao >= date_trunc('day', now()) - interval '30 days'");
    run(q, month);
    q.next();
    const int before = q.value(0).toInt();
    if (before >= kOrders)
        return {before, before};
    // The temp table is dropped at COMMIT, so every step up to the COMMIT has to run inside this
    // one transaction.
    run(q, QStringLiteral("BEGIN"));
    run(q, QStringLiteral("CREATE TEMP TABLE bench_pedido (g integer, novo integer, modelo integer) ON COMMIT DROP"));
    // Each g in 1..N gets the number max + g and a template order picked round robin, rn = g % n:
    // with 4 demo orders and N = 6, g = 1..6 picks ranks 1, 2, 3, 0, 1, 2.
    run(q,
        QStringLiteral(
            "INSERT INTO bench_pedido"
            " WITH m AS (SELECT sequencial_pedido, row_number() OVER (ORDER BY sequencial_pedido) - 1 AS rn,"
            "                   count(*) OVER () AS n"
            "              FROM vanto_ven.pedido WHERE codigo_empresa = 1 AND sequencial_pedido > 0)"
            " SELECT g, (SELECT max(sequencial_pedido) FROM vanto_ven.pedido) + g, m.sequencial_pedido"
            "   FROM generate_series(1, :N) g JOIN m ON m.rn = g % m.n"),
        {{QStringLiteral("N"), kOrders - before}});
    // Copies each template row through jsonb, overriding its keys, operator and dates. Emission
    // goes back g % 31 days, which stays inside the month window: g = 40 gives 9 days back,
    // created 40 minutes after that midnight.
    run(q, QStringLiteral(
               "INSERT INTO vanto_ven.pedido"
               " SELECT (jsonb_populate_record(NULL::vanto_ven.pedido, to_jsonb(p) || jsonb_build_object("
               "          'sequencial_pedido', b.novo, 'numero_pedido', b.novo::text, 'id_equipe_venda', 1,"
               "          'usuario_digitacao', f.username, 'usuario_criacao', f.username,"
               "          'data_emissao', date_trunc('day', now()) - (b.g % 31) * interval '1 day',"
               "          'data_criacao', date_trunc('day', now()) - (b.g % 31) * interval '1 day'"
               "                          + (b.g % 600) * interval '1 minute'))).*"
               "   FROM bench_pedido b JOIN vanto_ven.pedido p ON p.sequencial_pedido = b.modelo,"
               "        vanto_rh.funcionario f WHERE f.id_entidade = 1"));
    // Each new order gets its template's items, numbered past the current maximum in order of new
    // order, then original item.
    run(q, QStringLiteral(
               "INSERT INTO vanto_ven.item_pedido"
               " SELECT (jsonb_populate_record(NULL::vanto_ven.item_pedido, to_jsonb(i) || jsonb_build_object("
               "          'sequencial_item_pedido', (SELECT max(sequencial_item_pedido) FROM vanto_ven.item_pedido)"
               "                                    + row_number() OVER (ORDER BY b.novo, i.sequencial_item_pedido),"
               "          'sequencial_pedido', b.novo))).*"
               "   FROM bench_pedido b JOIN vanto_ven.item_pedido i ON i.sequencial_pedido = b.modelo"));
    // Moves both sequences past the copied keys, so later inserts through nextval do not collide
    // with them.
    run(q, QStringLiteral("SELECT setval('vanto_ven.sq_pedido', (SELECT max(sequencial_pedido) FROM vanto_ven.pedido)),"
                          " setval('vanto_ven.sq_item_pedido', (SELECT max(sequencial_item_pedido) FROM vanto_ven.item_pedido))"));
    run(q, QStringLiteral("COMMIT"));
    // Refreshes planner statistics after the bulk insert, so the timed queries are planned on the
    // tables' new sizes.
    run(q, QStringLiteral("ANALYZE vanto_ven.pedido"));
    run(q, QStringLiteral("ANALYZE vanto_ven.item_pedido"));
    run(q, month);
    q.next();
    return {before, q.value(0).toInt()};
}

// The desk on the sales tab, with the last 30 days as a custom period.
struct Scene {
    // Built once and shared by both benchmarks; main's release callback resets it before the
    // session closes and the database is dropped.
    std::unique_ptr<TF_Telemarketing> desk;
    // demoOrders is the month's count before the top-up, reported as demo_orders; orders is the
    // count after it.
    int demoOrders = 0, orders = 0;
};
Scene scene;

TF_Telemarketing &salesTab()
{
    if (scene.desk)
        return *scene.desk;
    // The order matters: the database is created and topped up before the session opens on it and
    // the desk is built.
    demoName = createBenchDemo("sales", kScale);
    std::tie(scene.demoOrders, scene.orders) = busyOperator();
    openModuleOn(demoName);
    scene.desk = std::make_unique<TF_Telemarketing>();
    TF_Telemarketing &desk = *scene.desk;
    desk.resize(1280, 800);
    desk.show();
    // Lets the work that show() posted run before the tab and period are changed.
    QCoreApplication::processEvents();
    desk.PageControl()->setCurrentIndex(1);
    desk.cmbPeriodo()->setCurrentIndex(desk.cmbPeriodo()->findText(QStringLiteral("Personalizado")));
    // Calls the combo's close-up handler directly, because setting the index by code opens no list
    // to close.
    desk.cmbPeriodoCloseUp();
    // Uses the server's date, so the window lines up with now() in busyOperator's query.
    const QDate hoje = DataHoraServidor().date();
    desk.DataVendas()->setDate(hoje.addDays(-30));
    desk.DataFinal()->setDate(hoje);
    desk.AbreMinhasVendas();
    QCoreApplication::processEvents();
    if (desk.CDS_MinhasVendas()->recordCount() < kOrders * 9 / 10)
        qFatal("the sales panel lists %d orders", desk.CDS_MinhasVendas()->recordCount());
    return desk;
}




// Prints the recorded statements only when TM_BENCH_LIST_STATEMENTS is set: each one's
// whitespace-collapsed SQL cut to 160 characters, then its parameter names.
void listStatements(const QList<Statement> &statements)
{
    if (!std::getenv("TM_BENCH_LIST_STATEMENTS"))
        return;
    for (const Statement &s : statements)
        std::fprintf(stderr, "%s\n  %s\n", qPrintable(s.sql.simplified().left(160)),
                     qPrintable(QStringList(s.values.keys()).join(QLatin1Char(' '))));
}

// AbreMinhasVendas: the list read with its parameters and filtered by the boxes.
// bare_ms is the statements it sends, run bare; paint_ms the grid update after.
void BM_SalesPanelOpen(benchmark::State &state)
{
    TF_Telemarketing &desk = salesTab();
    // The statements of one opening are recorded here and replayed bare on every iteration.
    const QList<Statement> statements = recordStatements([&desk] { desk.AbreMinhasVendas(); });
    listStatements(statements);
    // Drains the events left by the recorded call, so the first iteration's paint is not inflated.
    QCoreApplication::processEvents();
    double bareMs = 0, paintMs = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        desk.AbreMinhasVendas();
        // With UseManualTime only the AbreMinhasVendas call counts as iteration time; the paint
        // and the bare run are measured apart.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        t.restart();
        QCoreApplication::processEvents();
        paintMs += msSince(t);
        t.restart();
        // Keeps only the last iteration's row count.
        rows = runBare(statements);
        bareMs += msSince(t);
    }
    const double it = double(state.iterations());
    state.counters["bare_ms"] = bareMs / it;
    state.counters["paint_ms"] = paintMs / it;
    state.counters["statements"] = statements.size();
    state.counters["bare_rows"] = rows;
    state.counters["orders"] = desk.CDS_MinhasVendas()->recordCount();
    state.counters["demo_orders"] = scene.demoOrders;
}
BENCHMARK(BM_SalesPanelOpen)
    ->ArgName("scale")->Arg(kScale)
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// "Faturados" clicked off and on, in turn, as the operator does it. bare_ms is
// the statements a click sends, run bare; filter_ms the same box applied to the
// rows already loaded, without reading them again; repaint_ms the grid update.
void BM_SalesPanelToggle(benchmark::State &state)
{
    TF_Telemarketing &desk = salesTab();
    QCheckBox *box = nullptr;
    for (QCheckBox *b : desk.situationBoxes())
        if (b->text() == QLatin1String("Faturados"))
            box = b;
    DataSet *v = desk.CDS_MinhasVendas();
    // Recording toggles the box once, and the click below restores its starting state.
    const QList<Statement> statements = recordStatements([box] { box->click(); });
    listStatements(statements);
    box->click();
    QCoreApplication::processEvents();
    double bareMs = 0, filterMs = 0, eventsMs = 0;
    // Index 0 holds the rows shown with the box unchecked, index 1 with it checked, indexed by the
    // state after each click.
    int shown[2] = {0, 0};
    for (auto _ : state) {
        box->click();
        // Only the click is timed; the events, the row count and the bare run are paused.
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        eventsMs += msSince(t);
        shown[box->isChecked() ? 1 : 0] = v->recordCount();
        // A click that only filters rows already loaded sends no statements, and then there is
        // nothing to run bare.
        if (!statements.isEmpty()) {
            t.restart();
            runBare(statements);
            bareMs += msSince(t);
        }
        state.ResumeTiming();
    }
    // the filter alone over the loaded rows, both ways
    const int n = 10;
    for (int i = 0; i < n; ++i) {
        // Changes the box without a click, then applies the filter directly, timing the filter
        // alone.
        box->setChecked(!box->isChecked());
        QElapsedTimer t;
        t.start();
        desk.aplicaFiltroSituacao(false);
        filterMs += msSince(t);
        QCoreApplication::processEvents();
    }
    // Leaves the box checked for whatever later runs on the shared desk.
    if (!box->isChecked())
        box->click();
    const double it = double(state.iterations());
    state.counters["bare_ms"] = bareMs / it;
    state.counters["filter_ms"] = filterMs / n;
    state.counters["repaint_ms"] = eventsMs / it;
    state.counters["statements"] = statements.size();
    state.counters["shown_all"] = shown[1];
    state.counters["shown_without"] = shown[0];
    // Checking the box must show more rows than leaving it unchecked.
    if (shown[0] >= shown[1])
        state.SkipWithError("the box did not change the rows shown");
}
// an even count: as many clicks off as on
BENCHMARK(BM_SalesPanelToggle)->ArgName("scale")->Arg(kScale)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists, since the platform plugin is chosen when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    // release frees the desk before runDeskBenchmarks closes the session; the drop callback then
    // removes the demo database.
    return runDeskBenchmarks(argc, argv, [] { scene.desk.reset(); }, [] { dropBenchDemo(demoName); });
}
