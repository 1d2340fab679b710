// Dataset and grid speed: opening a large statement against a bare query,
// in-memory filter and locate over 100,000 rows, and the grid's cost per frame.
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "frame/session.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

// Must equal the generate_series bound in createFixture, because libpqIteration and
// BM_OpenVersusBareQuery check the fetched row count against it.
const int kRows = 100000;

// 20 mixed columns: codes, money, quantities, texts, dates.
const char *const kStatement =
    "SELECT id, codigo_empresa, codigo_cliente, tipo, situacao, nome, cidade, uf, data_agenda, data_criacao, "
    "valor, peso, quantidade, desconto, preco, limite, obs, status, agente, sequencial FROM bench_ds.linha ORDER BY id";

// Rebuilds the table on every run by dropping it first, so each run starts from the same 100,000
// rows generated from g. Every value derives from g: for g = 7, codigo_empresa is 7 % 5 = 2 and
// tipo is array element 1 + 7 % 6 = 2, 'B'. The grants let the module's connection read the table,
// and ANALYZE gives the planner statistics before any timing.
void createFixture()
{
    TestDatabase::instance().exec(QStringLiteral(R"(
        CREATE SCHEMA IF NOT EXISTS bench_ds;
        GRANT USAGE ON SCHEMA bench_ds TO PUBLIC;
        DROP TABLE IF EXISTS bench_ds.linha;
        CREATE TABLE bench_ds.linha AS
        SELECT g AS id, (g % 5)::int AS codigo_empresa, (g * 7 % 90001)::numeric(10) AS codigo_cliente,
               (ARRAY['A','B','C','L','M','N'])[1 + g % 6]::varchar(1) AS tipo,
               (ARRAY['P','I','X','E','A','C','F','R'])[1 + g % 8]::varchar(1) AS situacao,
               ('CLIENTE ' || g)::varchar(60) AS nome, ('CIDADE ' || (g % 300))::varchar(40) AS cidade,
               'SP'::varchar(2) AS uf, (date '2024-01-01' + (g % 7))::timestamp(0) AS data_agenda,
               (timestamp '2024-01-01 08:00' + g * interval '1 minute')::timestamp(0) AS data_criacao,
               (g * 1.25)::numeric(14,2) AS valor, (g * 0.125)::numeric(14,3) AS peso, (g % 100)::numeric(11,3) AS quantidade,
               (g % 10)::numeric(5,2) AS desconto, (g % 1000 * 0.5)::numeric(12,4) AS preco, 10000::numeric(14,2) AS limite,
               CASE WHEN g % 10 = 0 THEN 'observação' END::text AS obs, 'Liberado'::varchar(20) AS status,
               ('AGENTE ' || (g % 50))::varchar(40) AS agente, g::numeric(10) AS sequencial
        FROM generate_series(1, 100000) g;
        GRANT SELECT ON ALL TABLES IN SCHEMA bench_ds TO PUBLIC;
        ANALYZE bench_ds.linha;
    )"));
}

void bareIteration()
{
    QSqlQuery q(Global_Library->DBXConnection());
    // Forward-only lets the driver drop each row once read instead of keeping it for backward
    // moves, which makes this the plain Qt reference reading.
    q.setForwardOnly(true);
    q.prepare(QString::fromLatin1(kStatement));
    q.exec();
    // The column count comes from the record after exec, so the inner loop reads every column of
    // every row.
    const int n = q.record().count();
    qint64 touched = 0;
    while (q.next())
        for (int i = 0; i < n; ++i) {
            // Each value is converted to a QVariant and passed through DoNotOptimize, so the
            // conversion cost cannot be optimised away.
            QVariant v = q.value(i);
            benchmark::DoNotOptimize(v);
            ++touched;
        }
    benchmark::DoNotOptimize(touched);
}

// libpq's own fetch of the same rows on the same connection, every value touched:
// the floor any reader of this statement can reach.
bool libpqIteration()
{
    // The handle holds a PGconn pointer only under the PostgreSQL driver, which may report either
    // type name. Any other handle returns false, and the benchmark then records an error.
    const QVariant h = Global_Library->DBXConnection().driver()->handle();
    if (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)
        return false;
    PGconn *conn = *static_cast<PGconn *const *>(h.constData());
    // With no parameters and result format 0, the whole result arrives in client memory as text
    // before the loop reads it.
    PGresult *r = PQexecParams(conn, kStatement, 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        return false;
    }
    const int rows = PQntuples(r), cols = PQnfields(r);
    qint64 bytes = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const char *v = PQgetvalue(r, i, j);
            benchmark::DoNotOptimize(v);
            bytes += PQgetlength(r, i, j);
        }
    benchmark::DoNotOptimize(bytes);
    PQclear(r);
    // Succeeds only when the full fixture came back.
    return rows == kRows;
}

DataSet &bigDataSet()
{
    // Built once on first call and parented to qApp. The filter and locate benchmarks therefore
    // share one opened set, and its open cost stays outside their timings.
    static DataSet *ds = [] {
        auto *d = new DataSet(QStringLiteral("CDS_Bench"), qApp);
        d->setSql(QString::fromLatin1(kStatement));
        d->open();
        return d;
    }();
    return *ds;
}

// All three in the same iteration, so the ratios compare like with like.
void BM_OpenVersusBareQuery(benchmark::State &state)
{
    // Totals across iterations, divided by the iteration count after the loop. Ratio divides the
    // totals: for example, 1500 ms of opens against 500 ms of bare reads gives 3.
    double libpqMs = 0, bareMs = 0, openMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // SkipWithError does not leave the loop, so the remaining steps of this iteration still
        // run and are timed.
        if (!libpqIteration())
            state.SkipWithError("libpq fetch failed");
        libpqMs += t.nsecsElapsed() / 1e6;
        t.restart();
        bareIteration();
        bareMs += t.nsecsElapsed() / 1e6;
        t.restart();
        // A new DataSet each iteration, so every open starts from an empty set. Its destruction
        // comes after openMs is taken.
        DataSet ds;
        ds.setSql(QString::fromLatin1(kStatement));
        ds.open();
        openMs += t.nsecsElapsed() / 1e6;
        if (ds.recordCount() != kRows)
            state.SkipWithError("wrong row count");
    }
    state.counters["libpq_ms"] = libpqMs / double(state.iterations());
    state.counters["bare_ms"] = bareMs / double(state.iterations());
    state.counters["dataset_ms"] = openMs / double(state.iterations());
    state.counters["ratio"] = openMs / bareMs;
}
BENCHMARK(BM_OpenVersusBareQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FilterWorklist(benchmark::State &state)
{
    DataSet &ds = bigDataSet();
    // Keeps rows whose TIPO is one of three codes and whose DATA_AGENDA equals the given text,
    // both conditions together.
    const Filter f = Filter::in(QStringLiteral("TIPO"), {QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("C")})
                     && Filter::eq(QStringLiteral("DATA_AGENDA"), QStringLiteral("03/01/2024"));
    int shown = 0;
    for (auto _ : state) {
        ds.setFilter(f);
        ds.setFiltered(true);
        shown = ds.recordCount();
        // Only applying the filter is timed; clearing it is paused out, so the next iteration
        // filters the full set again.
        state.PauseTiming();
        ds.setFiltered(false);
        state.ResumeTiming();
    }
    state.counters["rows"] = shown;
}
BENCHMARK(BM_FilterWorklist)->Unit(benchmark::kMillisecond);

void BM_FilterProductKeys(benchmark::State &state)
{
    DataSet &ds = bigDataSet();
    QVariantList keys;
    // Keys 1, 98, 195, … up to 99910, which is 1031 keys. They are stored as doubles to match the
    // numeric column.
    for (int i = 1; i <= kRows; i += 97)
        keys << double(i);
    const Filter f = Filter::in(QStringLiteral("SEQUENCIAL"), keys);
    for (auto _ : state) {
        ds.setFilter(f);
        ds.setFiltered(true);
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        ds.setFiltered(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterProductKeys)->Unit(benchmark::kMillisecond);

void BM_FilterLikeName(benchmark::State &state)
{
    DataSet &ds = bigDataSet();
    const Filter f = Filter::like(QStringLiteral("NOME"), QStringLiteral("%ente 999%"));
    for (auto _ : state) {
        ds.setFilter(f);
        ds.setFiltered(true);
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        ds.setFiltered(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FilterLikeName)->Unit(benchmark::kMillisecond);

void BM_LocateTypedCode(benchmark::State &state)
{
    DataSet &ds = bigDataSet();
    for (auto _ : state) {
        // Each search starts from the first row, so every iteration does the same work.
        ds.first();
        if (!ds.locate(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("62993"))) // near the end
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_LocateTypedCode)->Unit(benchmark::kMillisecond);

// One frame of the grid scrolled to the middle, with a colour callback; the
// rows drawn per frame stay the same whatever the row count.
void BM_GridFrame(benchmark::State &state)
{
    const int rows = int(state.range(0));
    DataSet ds;
    // The fixture's ids run from 1 to 100,000, so the outer WHERE yields exactly the requested row
    // count, for example 1000 rows for Arg(1000).
    ds.setSql(QStringLiteral("SELECT * FROM (%1) t WHERE id <= %2").arg(QString::fromLatin1(kStatement)).arg(rows));
    ds.open();
    DataGrid grid;
    grid.resize(1200, 700);
    const int band = grid.addBand(QStringLiteral("Cliente"));
    for (const char *f : {"ID", "CODIGO_CLIENTE", "TIPO", "NOME", "CIDADE", "DATA_AGENDA", "VALOR", "PESO", "QUANTIDADE",
                          "PRECO", "STATUS", "AGENTE"})
        grid.addColumn(QString::fromLatin1(f), QString::fromLatin1(f), 90, band);
    grid.setSummary(6, SummaryKind::Sum, QStringLiteral(",0.00"));
    // Runs for cells as they are painted, so its cost falls inside the timed render.
    grid.setCellColor([](const GridCell &cell, GridCellStyle &style) {
        if (cell.value(QStringLiteral("TIPO")).toString() == QLatin1String("B"))
            style.text = Qt::magenta;
    });
    grid.setDataSet(&ds);
    grid.show();
    // Lets the shown grid lay out, so the scroll bar's maximum is known before scrolling to the
    // middle.
    QApplication::processEvents();
    grid.view()->verticalScrollBar()->setValue(grid.view()->verticalScrollBar()->maximum() / 2);
    QPixmap frame(grid.view()->viewport()->size());
    for (auto _ : state) {
        // Only painting the visible rows is timed; the data, columns and scroll position are set
        // up before the loop.
        grid.view()->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
    // The viewport height divided by the default row height, rounded down. It sits below the
    // 700-pixel window height because of the headers.
    const int shown = grid.view()->viewport()->height() / grid.view()->verticalHeader()->defaultSectionSize();
    state.counters["rows_per_frame"] = shown;
}
BENCHMARK(BM_GridFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is built, so widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sends standard paths to test locations, so the run leaves the user's own folders untouched.
    QStandardPaths::setTestModeEnabled(true);
    TestDatabase::instance().connectModule();
    // The fixture must exist before any benchmark runs; bigDataSet and every statement read from
    // it.
    createFixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after every benchmark has finished using the connection.
    TestDatabase::release();
    return 0;
}
