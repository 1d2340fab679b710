// The desk's worklist on the demo data at scale 1 and 10: generating the data,
// loading the list with its counters (the login's clients and all clients), and
// the day filter and a name search over the loaded rows.
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "desk/screens/TF_Telemarketing.h"
#include "frame/helpers.h"
#include "frame/sqlres.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"
#include "benchsupport.h"

#include <ctime>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {


// The process's resident memory in bytes, as /proc/self/status gives it.
double residentBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// The repaint and deferred work a change leaves for the event loop.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall time of the pending events (the repaint); their CPU time, which a loaded
// machine inflates less, is added to *cpuMs when given.
double processEventsMs(double *cpuMs = nullptr)
{
    QElapsedTimer t;
    const double cpu = processCpuMs();
    t.start();
    QCoreApplication::processEvents();
    if (cpuMs)
        *cpuMs += processCpuMs() - cpu;
    return msSince(t);
}

// Rows loaded, whatever the dataset's filter shows.
int loadedRows(DataSet *ds)
{
    if (!ds->isFiltered())
        return ds->recordCount();
    ds->setFiltered(false);
    const int n = ds->recordCount();
    ds->setFiltered(true);
    return n;
}

// One database per scale, from the template with the demo files applied as
// scripts/db applies them; dropped when the program ends.
struct DemoDb {
    QString name;
    double generatorMs = 0;
    int clients = 0;
};
QMap<int, DemoDb> demoDbs;

const DemoDb &demoDatabase(int scale)
{
    auto it = demoDbs.find(scale);
    if (it != demoDbs.end())
        return *it;
    const TestCluster &c = TestCluster::get();
    DemoDb d;
    QElapsedTimer t;
    t.start();
    d.name = createBenchDemo("worklist", scale);
    d.generatorMs = msSince(t);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-count"));
    db.setHostName(c.socket);
    db.setPort(c.port);
    db.setUserName(c.admin);
    db.setDatabaseName(d.name);
    if (db.open()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM vanto_fin.cliente")) && q.next())
            d.clients = q.value(0).toInt();
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-count"));
    return *demoDbs.insert(scale, d);
}

void dropDemoDatabases()
{
    QSqlDatabase::database(QStringLiteral("bench-worklist-admin"), false).close();
    for (const DemoDb &d : std::as_const(demoDbs))
        dropClusterDatabase(d.name);
    demoDbs.clear();
}

// The desk open on one scale's database; reopened when another scale is asked for.
struct OpenDesk {
    int scale = 0;
    std::unique_ptr<TF_Telemarketing> desk;
    double formShowMs = 0;
};
OpenDesk current;

TF_Telemarketing &deskOn(int scale)
{
    if (current.desk && current.scale == scale)
        return *current.desk;
    current.desk.reset();
    const DemoDb &d = demoDatabase(scale);
    openModuleOn(d.name);
    current.scale = scale;
    current.desk = std::make_unique<TF_Telemarketing>();
    QElapsedTimer t;
    t.start();
    current.desk->resize(1280, 800);
    current.desk->show(); // FormShow
    QCoreApplication::processEvents();
    current.formShowMs = msSince(t);
    return *current.desk;
}

void setTodos(TF_Telemarketing &desk, bool todos)
{
    desk.ckbTodos()->setChecked(todos);
    desk.ckbMeusClientes()->setChecked(!todos);
}

// Loads the list with its counters and switches the desk to all clients.
TF_Telemarketing &deskWithAllClients(int scale)
{
    TF_Telemarketing &desk = deskOn(scale);
    if (desk.ckbMeusClientes()->isChecked() || !desk.CDS_Telemarketing()->isActive()) {
        setTodos(desk, true);
        desk.AtualizaListaClientes();
    }
    return desk;
}

void BM_DemoGenerator(benchmark::State &state)
{
    const int scale = int(state.range(0));
    const bool fresh = !demoDbs.contains(scale);
    const DemoDb &d = demoDatabase(scale);
    for (auto _ : state)
        state.SetIterationTime(d.generatorMs / 1e3);
    state.counters["clients"] = d.clients;
    if (!fresh)
        state.SetLabel("built earlier in this run");
}
BENCHMARK(BM_DemoGenerator)->Arg(1)->Arg(10)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// AtualizaListaClientes: the statement, the dataset, the counters and the
// day filter they end with. Also: the counters alone, and the statement
// fetched by a bare query.
void BM_WorklistLoad(benchmark::State &state)
{
    const int scale = int(state.range(0));
    const bool todos = state.range(1) != 0;
    TF_Telemarketing &desk = deskOn(scale);
    setTodos(desk, todos);
    double countersMs = 0, bareMs = 0;
    for (auto _ : state) {
        desk.AtualizaListaClientes();
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        desk.AtualizaContadores();
        countersMs += msSince(t);
        t.restart();
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_telemarketing")),
                              {{QStringLiteral("MEUS_CLIENTES"), todos ? 0 : 1},
                               {QStringLiteral("P_TIPO_VISUALIZACAO"), desk.ParametroCallcenterTipoVisualizacao()},
                               {QStringLiteral("P_DATA_INICIO_SEMANA"), QDateTime(desk.V_DataInicioSemana, QTime(0, 0))},
                               {QStringLiteral("P_CLIENTES"), QVariant(QMetaType::fromType<QString>())}});
        int n = 0;
        while (q.next())
            ++n;
        bareMs += msSince(t);
        QCoreApplication::processEvents();
        if (n != loadedRows(desk.CDS_Telemarketing()))
            state.SkipWithError("bare query and desk disagree on the row count");
        state.ResumeTiming();
    }
    const double it = double(state.iterations());
    state.counters["shown_today"] = desk.CDS_Telemarketing()->recordCount();
    state.counters["rows"] = loadedRows(desk.CDS_Telemarketing());
    state.counters["counters_ms"] = countersMs / it;
    state.counters["bare_sql_ms"] = bareMs / it;
    state.counters["formshow_ms"] = current.formShowMs;
}
BENCHMARK(BM_WorklistLoad)
    ->ArgNames({"scale", "todos"})
    ->Args({1, 0})->Args({1, 1})->Args({10, 0})->Args({10, 1})
    ->Iterations(5)->Unit(benchmark::kMillisecond);

// The desk's reload after an attendance, all clients: a listed client without
// a row of today attended (another one each time), then AtualizaListaClientes
// for that client, which reads again the rows the day may have changed.
void BM_WorklistReloadDay(benchmark::State &state)
{
    const int scale = int(state.range(0));
    TF_Telemarketing &desk = deskWithAllClients(scale);
    DataSet *w = desk.CDS_Telemarketing();
    w->setFiltered(false);
    QList<double> unattended;
    for (int r = 0; r < w->recordCount() && unattended.size() < 100; ++r)
        if (w->rowData(r)[w->fieldByName(QStringLiteral("TIPO"))->index()].toString() == QLatin1String("N"))
            unattended << w->rowData(r)[w->fieldByName(QStringLiteral("CODIGO_CLIENTE"))->index()].toDouble();
    if (unattended.isEmpty()) {
        state.SkipWithError("no unattended client in the list");
        return;
    }
    QSqlQuery admin(adminConnection(QStringLiteral("bench-worklist-admin"), demoDatabase(scale).name));
    admin.prepare(QStringLiteral(
        "INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa, codigo_cliente,"
        " inicio_atendimento, telefone)"
        " VALUES (nextval('vanto_crm.sq_atendimento_callcenter'), 1, :c, vanto.sysdate(), 'BENCH')"));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double cliente = unattended[i++ % unattended.size()];
        admin.bindValue(QStringLiteral(":c"), cliente);
        if (!admin.exec())
            state.SkipWithError(qPrintable(admin.lastError().text()));
        state.ResumeTiming();
        desk.AtualizaListaClientes({cliente});
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = loadedRows(w);
    (void)admin.exec(QStringLiteral("DELETE FROM vanto_crm.atendimento_callcenter WHERE telefone = 'BENCH'"));
    desk.AtualizaListaClientes();
}
BENCHMARK(BM_WorklistReloadDay)->ArgName("scale")->Arg(10)->Iterations(10)->Unit(benchmark::kMillisecond);

// Picking a day: today (late and unscheduled rows too) and tomorrow, in turn.
// The time is the call; the repaint that follows is repaint_ms.
void BM_FiltraDia(benchmark::State &state)
{
    TF_Telemarketing &desk = deskWithAllClients(int(state.range(0)));
    desk.grid()->clearFilter();
    const QDate days[2] = {desk.dataAtual, desk.dataAtual.addDays(1)};
    int i = 0, rowsToday = 0;
    double eventsMs = 0, eventsCpuMs = 0;
    for (auto _ : state) {
        desk.FiltraDia(days[i]);
        state.PauseTiming();
        eventsMs += processEventsMs(&eventsCpuMs);
        if (i == 0)
            rowsToday = desk.CDS_Telemarketing()->recordCount();
        i ^= 1;
        state.ResumeTiming();
    }
    state.counters["repaint_ms"] = eventsMs / double(state.iterations());
    state.counters["repaint_cpu_ms"] = eventsCpuMs / double(state.iterations());
    state.counters["rows_loaded"] = loadedRows(desk.CDS_Telemarketing());
    desk.FiltraDia(desk.dataAtual);
    state.counters["rows_today"] = rowsToday;
}
BENCHMARK(BM_FiltraDia)->ArgName("scale")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Search by trade name over today's rows, as typed in the search box: a word
// many names share and one client's whole name, in turn.
void BM_NameSearch(benchmark::State &state)
{
    TF_Telemarketing &desk = deskWithAllClients(int(state.range(0)));
    DataSet *w = desk.CDS_Telemarketing();
    desk.FiltraDia(desk.dataAtual);
    w->moveTo(w->recordCount() / 2);
    const QString name = w->value(QStringLiteral("NOME_FANTASIA")).toString();
    const QString texts[2] = {name.section(QLatin1Char(' '), 0, 0), name};
    int i = 0, broad = 0, narrow = 0;
    double eventsMs = 0;
    for (auto _ : state) {
        desk.LocalizaRegistro(QStringLiteral("NOME_FANTASIA"), false, texts[i]);
        state.PauseTiming();
        eventsMs += processEventsMs();
        (i == 0 ? broad : narrow) = desk.grid()->visibleRowCount();
        i ^= 1;
        state.ResumeTiming();
    }
    state.counters["repaint_ms"] = eventsMs / double(state.iterations());
    desk.grid()->clearFilter();
    state.counters["rows_searched"] = w->recordCount();
    state.counters["found_word"] = broad;
    state.counters["found_name"] = narrow;
}
BENCHMARK(BM_NameSearch)->ArgName("scale")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Resident memory of the desk with the all-clients list loaded, and what the
// list's rows add per loaded field (the list closed and freed memory returned
// to the system first).
void BM_WorklistMemory(benchmark::State &state)
{
    const int scale = int(state.range(0));
    TF_Telemarketing &desk = deskWithAllClients(scale);
    DataSet *w = desk.CDS_Telemarketing();
    double before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->close();
        QCoreApplication::processEvents();
        malloc_trim(0);
        before = residentBytes();
        state.ResumeTiming();
        desk.AtualizaListaClientes();
        state.PauseTiming();
        QCoreApplication::processEvents();
        after = residentBytes();
        state.ResumeTiming();
    }
    const double fields = double(loadedRows(w)) * w->fieldCount();
    state.counters["rows"] = loadedRows(w);
    state.counters["fields"] = fields;
    state.counters["rss_mb"] = after / 1048576.0;
    state.counters["list_mb"] = (after - before) / 1048576.0;
    state.counters["bytes_per_field"] = fields > 0 ? (after - before) / fields : 0;
}
BENCHMARK(BM_WorklistMemory)->ArgName("scale")->Arg(1)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    return runDeskBenchmarks(argc, argv, [] { current.desk.reset(); }, dropDemoDatabases);
}
