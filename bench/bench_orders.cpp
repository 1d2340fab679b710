// Orders on the demo data at scale 10: the price catalogue of an attendance
// grown to 20,000 products (opening it with its prices next to its statement
// run bare, one search keystroke and one filter-box toggle over its rows).
#include "benchsupport.h"
#include "attendance/attendancesession.h"
#include "attendance/catalogue.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "desk/attendancestart.h"
#include "desk/screens/TF_Telemarketing.h"
#include "frame/session.h"
#include "orders/TDMTelemarketing.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Scale handed to createBenchDemo together with the name "orders"; the template it returns is kept
// in demoName and dropped by main's second teardown lambda.
constexpr int kScale = 10;


// The template with the demo files applied at the scale.
QString demoName;

// The desk on the demo data with all clients, and the attendance started for the
// client with the most item lines that the desk lists unblocked with an agent.
struct Scene {
    // The attendance window is parented to this desk (openAttendance passes desk.get()), so main's
    // first teardown lambda resets catalogueAttendance before desk.
    std::unique_ptr<TF_Telemarketing> desk;
    // Keys and counts are doubles because the desk's datasets are located and compared by double;
    // cliente left at 0 means no client qualified, which startScene treats as fatal.
    double cliente = 0, agente = 0, itemLines = 0, orders = 0;
};
Scene scene;

void startScene()
{
    // Order matters: the module must be open on the demo template before the desk is built, and
    // the desk is shown and given one event pass before its boxes are set.
    demoName = createBenchDemo("orders", kScale);
    openModuleOn(demoName);
    scene.desk = std::make_unique<TF_Telemarketing>();
    TF_Telemarketing &desk = *scene.desk;
    desk.resize(1280, 800);
    desk.show();
    QCoreApplication::processEvents();
    // All clients, not only the agent's own, so AtualizaListaClientes fills the worklist with
    // every client the query below may pick.
    desk.ckbTodos()->setChecked(true);
    desk.ckbMeusClientes()->setChecked(false);
    desk.AtualizaListaClientes();

    DataSet *w = desk.CDS_Telemarketing();
    const bool filtered = w->isFiltered();
    // Filter lifted so locate can reach rows the current filter hides; the previous state is put
    // back after the search.
    w->setFiltered(false);
    QSqlQuery q(adminConnection(QStringLiteral("bench-demo"), demoName));
    // One row per client: its item-line count, its distinct orders and its lowest-coded
    // representative link with no exclusion date. Rows come by line count descending, then by
    // client code, so the first row that passes the checks is the busiest usable client and ties
    // go to the lowest code.
    q.exec(QStringLiteral(
        "SELECT p.codigo_cliente, count(*), count(DISTINCT p.sequencial_pedido),"
        "       (SELECT cr.codigo_representante FROM vanto_fin.cliente_representante cr"
        "         WHERE cr.codigo_cliente = p.codigo_cliente AND cr.data_exclusao IS NULL"
        "         ORDER BY cr.codigo_representante LIMIT 1)"
        "  FROM vanto_ven.pedido p JOIN vanto_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido"
        " GROUP BY p.codigo_cliente ORDER BY 2 DESC, 1"));
    WorklistRow row;
    while (q.next()) {
        // Skipped when the client has no live representative or is not in the desk's list.
        if (q.value(3).isNull() || !w->locate(QStringLiteral("CODIGO_CLIENTE"), q.value(0).toDouble()))
            continue;
        row = WorklistRow::current(*w);
        // Blocked clients are skipped; the status is compared upper-cased, so "Bloqueado" matches
        // too.
        if (row.status.toUpper() == QLatin1String("BLOQUEADO"))
            continue;
        scene.cliente = q.value(0).toDouble();
        scene.itemLines = q.value(1).toDouble();
        scene.orders = q.value(2).toDouble();
        scene.agente = q.value(3).toDouble();
        break;
    }
    w->setFiltered(filtered);
    // Reached when no row passes the checks; row may then hold the last located client, but it is
    // never started.
    if (scene.cliente == 0)
        qFatal("no demo client to attend");
    // the agent the operator would choose: the client's own
    const double agente = scene.agente;
    // The chooser ignores its three arguments and always answers with the client's own
    // representative found by the query.
    const bool started = AttendanceStart(desk.context)
                             .startAttendance(row, [agente](double, double, double) { return agente; });
    if (!started)
        qFatal("the attendance of client %.0f did not start", scene.cliente);
}

// The opening as the desk does it, without the modal loop.
std::unique_ptr<TF_TelemarketingAtendimento> openAttendance()
{
    auto a = std::make_unique<TF_TelemarketingAtendimento>(scene.desk.get());
    // Put in insert state before show, as the desk would; show runs the form's show handling
    // without the modal loop, so the caller keeps control.
    a->setQueryState(QStringLiteral("Insert"), 0);
    a->show(); // FormShow
    return a;
}



// Row count the catalogue is grown to; growCatalogue stops with qFatal if the catalogue already
// lists this many rows or more.
constexpr int kCatalogueProducts = 20000;

// Products copied from those the catalogue already lists (same line, material
// and prices, so the agent's lines and the table's conditions keep them) until it
// lists kCatalogueProducts; the table's key.
double growCatalogue(TF_TelemarketingAtendimento &a)
{
    // The price table is read from the current record of cds_tabelapreco, so the catalogue must
    // already be loaded; only that table's price items are copied.
    const double tabela = a.session().dm.cds_tabelapreco->value(QStringLiteral("SEQUENCIAL_TABELA_PRECO")).toDouble();
    DataSet *cat = a.session().dm.CDS_ConsultaPrecos;
    // Unfiltered so every row counts; set back to filtered afterwards, whatever it was before.
    cat->setFiltered(false);
    QSet<qlonglong> seen;
    QStringList modelos;
    const int field = cat->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->index();
    // Distinct product keys in row order; a product listed on several rows is a model once, while
    // rows counts every row.
    for (int r = 0; r < cat->recordCount(); ++r) {
        const qlonglong p = cat->rowValue(r, field).toLongLong();
        if (!seen.contains(p)) {
            seen.insert(p);
            modelos << QString::number(p);
        }
    }
    const int rows = cat->recordCount();
    cat->setFiltered(true);
    // With 1,200 rows over 400 products, for example, N is 20,000 - 1,200 = 18,800 new products,
    // copied in turn from the 400 models.
    if (modelos.isEmpty() || rows >= kCatalogueProducts)
        qFatal("the catalogue lists %d rows of %lld products", rows, qlonglong(modelos.size()));
    QSqlQuery q(adminConnection(QStringLiteral("bench-demo"), demoName));
    // Without values the SQL runs directly; with values it is prepared, each key bound with a
    // leading colon, then run. Any failure ends the process with the error and the statement.
    auto run = [&q](const QString &sql, const QVariantMap &values = {}) {
        bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
        for (auto it = values.constBegin(); ok && it != values.constEnd(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), it.value());
        if (!ok || (!values.isEmpty() && !q.exec()))
            qFatal("catalogue fixture: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    };
    // All statements share q's connection inside one transaction, so the temporary table lives
    // through the three inserts and is dropped at COMMIT.
    run(QStringLiteral("BEGIN"));
    run(QStringLiteral("CREATE TEMP TABLE bench_produto (g integer, novo integer, modelo integer) ON COMMIT DROP"));
    // Models get rn 0..n-1 by key and g runs 1..N, so g % n cycles through them: with n = 3, g = 1
    // takes rn 1, g = 3 takes rn 0. New keys are the current maximum plus g, all above existing
    // ones.
    run(QStringLiteral(
            "INSERT INTO bench_produto"
            " WITH m AS (SELECT x AS sequencial_produto, row_number() OVER (ORDER BY x) - 1 AS rn, count(*) OVER () AS n"
            "              FROM unnest(CAST(:M AS integer[])) x)"
            " SELECT g AS g, (SELECT max(sequencial_produto) FROM vanto_ven.produto) + g AS novo, m.sequencial_produto AS modelo"
            "   FROM generate_series(1, :N) g JOIN m ON m.rn = g % m.n"),
        {{QStringLiteral("M"), QStringLiteral("{%1}").arg(modelos.join(QLatin1Char(',')))},
         {QStringLiteral("N"), kCatalogueProducts - rows}});
    // Each copy keeps every column of its model except key, code 7000000 + g and description
    // "PRODUTO BENCH g", which the search case's texts "BENCH 1" and "BENCH 12" match.
    run(QStringLiteral(
        "INSERT INTO vanto_ven.produto"
        " SELECT (jsonb_populate_record(NULL::vanto_ven.produto, to_jsonb(p) || jsonb_build_object("
        "          'sequencial_produto', b.novo, 'codigo_produto', (7000000 + b.g)::text,"
        "          'descricao', 'PRODUTO BENCH ' || b.g))).*"
        "   FROM bench_produto b JOIN vanto_ven.produto p ON p.sequencial_produto = b.modelo"));
    // Only the model's item on the table found above is copied, keyed to the new product.
    run(QStringLiteral(
            "INSERT INTO vanto_ven.item_tabela_preco"
            " SELECT (jsonb_populate_record(NULL::vanto_ven.item_tabela_preco, to_jsonb(i) || jsonb_build_object("
            "          'sequencial_produto', b.novo))).*"
            "   FROM bench_produto b JOIN vanto_ven.item_tabela_preco i"
            "     ON i.sequencial_produto = b.modelo AND i.sequencial_tabela_preco = :T"),
        {{QStringLiteral("T"), tabela}});
    run(QStringLiteral("COMMIT"));
    (void)q.exec(QStringLiteral("ANALYZE vanto_ven.produto"));
    (void)q.exec(QStringLiteral("ANALYZE vanto_ven.item_tabela_preco"));
    return tabela;
}

// The attendance open on the grown catalogue, for the cases that follow.
std::unique_ptr<TF_TelemarketingAtendimento> catalogueAttendance;
double catalogueTabela = 0;

TF_TelemarketingAtendimento &attendanceWithCatalogue()
{
    // Built once and shared by the three cases that follow, which is why each case puts its search
    // text or box back before returning.
    if (catalogueAttendance)
        return *catalogueAttendance;
    if (!scene.desk)
        startScene();
    catalogueAttendance = openAttendance();
    // The first load sets the current price table and rows that growCatalogue reads; the second
    // makes the dataset list the grown catalogue.
    if (!catalogueAttendance->session().carregaConsultaPrecos())
        qFatal("the catalogue did not load");
    catalogueTabela = growCatalogue(*catalogueAttendance);
    if (!catalogueAttendance->session().carregaConsultaPrecos())
        qFatal("the catalogue did not load");
    QCoreApplication::processEvents();
    return *catalogueAttendance;
}

// carregaConsultaPrecos: the agreement, the category, the catalogue with its
// prices and the product list kept for later statements. open_ms is the
// catalogue dataset alone; bare_ms its statement run bare.
void BM_OrdersCatalogueOpen(benchmark::State &state)
{
    TF_TelemarketingAtendimento &a = attendanceWithCatalogue();
    AttendanceSession &s = a.session();
    DataSet *cat = s.dm.CDS_ConsultaPrecos;
    // One untimed call records its statements; the one naming V_TABELA_PRECO_VARIACAO is kept for
    // the bare runs and must occur exactly once.
    const QList<Statement> sent = recordStatements([&s] { s.carregaConsultaPrecos(); });
    QList<Statement> catalogueStatement;
    for (const Statement &st : std::as_const(sent))
        if (st.sql.contains(QLatin1String("V_TABELA_PRECO_VARIACAO")))
            catalogueStatement << st;
    if (catalogueStatement.size() != 1)
        qFatal("expected the catalogue statement once, got %lld", qlonglong(catalogueStatement.size()));
    double bareMs = 0, openMs = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Only this call is the iteration time; the event pass, the bare run and the reopen are
        // timed apart and summed into bare_ms and open_ms.
        s.carregaConsultaPrecos();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        QCoreApplication::processEvents();
        t.restart();
        rows = runBare(catalogueStatement);
        bareMs += msSince(t);
        // Saved because close and open may change the filter, which is put back after each reopen.
        const bool filtered = cat->isFiltered();
        t.restart();
        cat->close();
        cat->open();
        openMs += msSince(t);
        cat->setFiltered(filtered);
    }
    const double it = double(state.iterations());
    // Filter lifted for the count so catalogue_rows shows every row, not only the visible ones.
    cat->setFiltered(false);
    state.counters["catalogue_rows"] = cat->recordCount();
    cat->setFiltered(true);
    state.counters["bare_rows"] = rows;
    state.counters["bare_ms"] = bareMs / it;
    state.counters["open_ms"] = openMs / it;
    state.counters["statements"] = sent.size();
    state.SetLabel(QStringLiteral("price table %1").arg(catalogueTabela).toStdString());
}
BENCHMARK(BM_OrdersCatalogueOpen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// One keystroke in the description search: a text many rows share and one more
// character, in turn. repaint_ms is the grid update that follows.
void BM_OrdersCatalogueSearch(benchmark::State &state)
{
    TF_TelemarketingAtendimento &a = attendanceWithCatalogue();
    a.ComboOpcaoPesquisa->setCurrentIndex(1);
    a.edtPesquisa->clear();
    QCoreApplication::processEvents();
    const QString texts[2] = {QStringLiteral("BENCH 1"), QStringLiteral("BENCH 12")};
    int i = 0, found[2] = {0, 0};
    double eventsMs = 0;
    for (auto _ : state) {
        // Only setText is timed; the event pass after it, with the grid update, is paused and
        // summed as repaint_ms. Iterations alternate the short text and the long one, and found[i]
        // is stored before i flips.
        a.edtPesquisa->setText(texts[i]);
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        eventsMs += msSince(t);
        found[i] = a.gridCatalogo->visibleRowCount();
        i ^= 1;
        state.ResumeTiming();
    }
    a.edtPesquisa->clear();
    QCoreApplication::processEvents();
    state.counters["repaint_ms"] = eventsMs / double(state.iterations());
    state.counters["found_short"] = found[0];
    state.counters["found_long"] = found[1];
    // the first, one-iteration run sees only the short text
    if (state.iterations() > 1 && (found[0] <= found[1] || found[1] == 0))
        state.SkipWithError("the search did not narrow the rows");
}
BENCHMARK(BM_OrdersCatalogueSearch)->Unit(benchmark::kMillisecond);

// "TODOS" clicked off (three boxes checked) and on again, in turn.
void BM_OrdersCatalogueToggle(benchmark::State &state)
{
    TF_TelemarketingAtendimento &a = attendanceWithCatalogue();
    int shown[2] = {0, 0}, i = 0;
    double eventsMs = 0;
    for (auto _ : state) {
        // Each click flips the box; visible rows are stored under the state reached, so shown[1]
        // is with the box checked and shown[0] without.
        a.ckbTodosProdutos->click();
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        eventsMs += msSince(t);
        shown[a.ckbTodosProdutos->isChecked() ? 1 : 0] = a.gridCatalogo->visibleRowCount();
        i ^= 1;
        state.ResumeTiming();
    }
    // Left checked so later runs start from all products.
    if (!a.ckbTodosProdutos->isChecked())
        a.ckbTodosProdutos->click();
    state.counters["repaint_ms"] = eventsMs / double(state.iterations());
    state.counters["shown_boxes"] = shown[0];
    state.counters["shown_todos"] = shown[1];
}
BENCHMARK(BM_OrdersCatalogueToggle)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    return runDeskBenchmarks(
        argc, argv, [] { catalogueAttendance.reset(); scene.desk.reset(); }, [] { dropBenchDemo(demoName); });
}
