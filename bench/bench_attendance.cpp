// Opening the attendance on the demo data at scale 10, for the client with the
// longest history: the screen from its creation to FormShow done in mode "Insert",
// next to the same statements, recorded as the opening sends them, run bare.
#include "benchsupport.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "dataset/dataset.h"
#include "desk/attendancestart.h"
#include "desk/screens/TF_Telemarketing.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kScale = 10;


// The template with the demo files applied at the scale.
QString demoName;

// The desk on the demo data with all clients, and the attendance started for the
// client with the most item lines that the desk lists unblocked with an agent.
struct Scene {
    std::unique_ptr<TF_Telemarketing> desk;
    double cliente = 0, agente = 0, itemLines = 0, orders = 0;
};
Scene scene;

void startScene()
{
    demoName = createBenchDemo("attendance", kScale);
    openModuleOn(demoName);
    scene.desk = std::make_unique<TF_Telemarketing>();
    TF_Telemarketing &desk = *scene.desk;
    desk.resize(1280, 800);
    desk.show();
    QCoreApplication::processEvents();
    desk.ckbTodos()->setChecked(true);
    desk.ckbMeusClientes()->setChecked(false);
    desk.AtualizaListaClientes();

    DataSet *w = desk.CDS_Telemarketing();
    const bool filtered = w->isFiltered();
    w->setFiltered(false);
    QSqlQuery q(adminConnection(QStringLiteral("bench-demo"), demoName));
    q.exec(QStringLiteral(
        "SELECT p.codigo_cliente, count(*), count(DISTINCT p.sequencial_pedido),"
        "       (SELECT cr.codigo_representante FROM vanto_fin.cliente_representante cr"
        "         WHERE cr.codigo_cliente = p.codigo_cliente AND cr.data_exclusao IS NULL"
        "         ORDER BY cr.codigo_representante LIMIT 1)"
        "  FROM vanto_ven.pedido p JOIN vanto_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido"
        " GROUP BY p.codigo_cliente ORDER BY 2 DESC, 1"));
    WorklistRow row;
    while (q.next()) {
        if (q.value(3).isNull() || !w->locate(QStringLiteral("CODIGO_CLIENTE"), q.value(0).toDouble()))
            continue;
        row = WorklistRow::current(*w);
        if (row.status.toUpper() == QLatin1String("BLOQUEADO"))
            continue;
        scene.cliente = q.value(0).toDouble();
        scene.itemLines = q.value(1).toDouble();
        scene.orders = q.value(2).toDouble();
        scene.agente = q.value(3).toDouble();
        break;
    }
    w->setFiltered(filtered);
    if (scene.cliente == 0)
        qFatal("no demo client to attend");
    // the agent the operator would choose: the client's own
    const double agente = scene.agente;
    const bool started = AttendanceStart(desk.context)
                             .startAttendance(row, [agente](double, double, double) { return agente; });
    if (!started)
        qFatal("the attendance of client %.0f did not start", scene.cliente);
}

// The opening as the desk does it, without the modal loop.
std::unique_ptr<TF_TelemarketingAtendimento> openAttendance()
{
    auto a = std::make_unique<TF_TelemarketingAtendimento>(scene.desk.get());
    a->setQueryState(QStringLiteral("Insert"), 0);
    a->show(); // FormShow
    return a;
}


QList<Statement> recordOpening()
{
    QList<Statement> sent;
    setStatementObserver([&sent](const QString &sql, const QVariantMap &values) { sent.append({sql, values}); });
    auto a = openAttendance();
    setStatementObserver({});
    a.reset();
    return sent;
}


void BM_AttendanceOpen(benchmark::State &state)
{
    if (!scene.desk)
        startScene();
    const QList<Statement> statements = recordOpening();
    if (std::getenv("TM_BENCH_LIST_STATEMENTS")) {
        for (const Statement &s : statements)
            std::fprintf(stderr, "%s\n  %s\n", qPrintable(s.sql.simplified().left(160)),
                         qPrintable(QStringList(s.values.keys()).join(QLatin1Char(' '))));
    }
    double bareMs = 0, paintMs = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto a = openAttendance();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        t.restart();
        QCoreApplication::processEvents();
        paintMs += msSince(t);
        a.reset();
        QCoreApplication::processEvents();
        t.restart();
        rows = runBare(statements);
        bareMs += msSince(t);
    }
    const double it = double(state.iterations());
    state.counters["bare_ms"] = bareMs / it;
    state.counters["paint_ms"] = paintMs / it;
    state.counters["statements"] = statements.size();
    state.counters["rows"] = rows;
    state.counters["client_item_lines"] = scene.itemLines;
    state.counters["client_orders"] = scene.orders;
    state.SetLabel(QStringLiteral("client %1, agent %2").arg(scene.cliente).arg(scene.agente).toStdString());
}
BENCHMARK(BM_AttendanceOpen)
    ->ArgName("scale")->Arg(kScale)
    ->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    return runDeskBenchmarks(
        argc, argv, [] { scene.desk.reset(); }, [] { dropBenchDemo(demoName); });
}
