// A room of operators on the demo data at scale 10: K child processes of this
// program, each with its own connection, running M attendances of N items
// through the module's own code; the step times and the rows left checked.
//   TM_BENCH_OPERATORS (K, default 20), TM_BENCH_ATTENDANCES (M, default 3),
//   TM_BENCH_ITEMS (N, default 10)
#include "attendance/finalization.h"
#include "dataset/dataset.h"
#include "desk/attendancestart.h"
#include "desk/finishattendance.h"
#include "desk/worklist.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int kScale = 10;

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// --- the operator (child process): argv database, M, clients "c:a:cat:tab:cond:esp,...",
// products "p:code:price:unit,...". Prints "t <step> <ms>" and "order <id>".
int runOperator(const QStringList &args)
{
    const TestCluster &c = TestCluster::get();
    Global_Library = new TGlobal_Library();
    Global_Library->setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(args[0]), c.login,
                                          c.loginPassword, QStringLiteral("1"));
    Global_Library->open();
    const int m = args[1].toInt();
    const QStringList clients = args[2].split(QLatin1Char(','));
    const QStringList products = args[3].split(QLatin1Char(','));
    auto step = [](const char *name, const QElapsedTimer &t) {
        std::printf("t %s %.3f\n", name, msSince(t));
    };
    for (int i = 0; i < m; ++i) {
        const QStringList cl = clients[i % clients.size()].split(QLatin1Char(':'));
        QElapsedTimer t;
        t.start();
        Worklist w;
        w.openCompanies();
        w.load(false, w.tipoVisualizacao(1), QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek()));
        step("worklist", t);

        t.restart();
        AttendanceContext context;
        WorklistRow row;
        row.codigoCliente = cl[0].toDouble();
        row.idAgenteVendas = cl[1].toDouble();
        row.status = QStringLiteral("Liberado");
        if (!AttendanceStart(context).startAttendance(row, [](double, double a, double) { return a; })) {
            std::printf("refused start %s\n", qPrintable(cl[0]));
            continue;
        }
        const double pedido = ProximoSequencial(QStringLiteral("VANTO_VEN.SQ_PEDIDO"));
        execSql(QStringLiteral(
                    "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,"
                    " sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,"
                    " situacao, fechado, origem, data_emissao, revalidar_pedido)"
                    " VALUES (:P, :N, 1, :C, :A, :CAT, :TAB, :COND, :ESP, 'A', 0, 'T', date_trunc('day', now()), 1)"),
                {{"P", pedido}, {"N", QString::number(qint64(pedido))}, {"C", cl[0].toDouble()}, {"A", context.codigoRepresentante},
                 {"CAT", cl[2].toDouble()}, {"TAB", cl[3].toDouble()}, {"COND", cl[4].toDouble()}, {"ESP", cl[5].toDouble()}});
        step("start", t);
        std::printf("order %.0f %.0f\n", pedido, context.id_atendimento_callcenter);

        ItemsAttendance a;
        a.items.cliente = cl[0].toDouble();
        a.dm->setQueryState(QStringLiteral("Insert"));
        a.dm->CDS_Pedido->close();
        a.dm->CDS_Pedido->setParamsFrom({{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                         {QStringLiteral("CODIGO_CLIENTE"), cl[0].toDouble()},
                                         {QStringLiteral("CODIGO_EMPRESA"), 1}});
        a.dm->CDS_Pedido->open();
        a.dm->CDS_TempItemPedido->open();
        for (int n = 0; n < products.size(); ++n) {
            const QStringList p = products[(n + i) % products.size()].split(QLatin1Char(':'));
            t.restart();
            try {
                a.items.InsereProdutos(*catalogueRow(p[0].toInt(), p[1], QStringLiteral("P"), 12, p[2].toDouble(), p[3]));
            } catch (const SilentAbort &) {
                std::printf("refused item\n");
            } catch (const TmError &) {
                std::printf("refused item\n");
            }
            step("item", t);
        }
        a.dm->CDS_TempItemPedido->refresh();
        std::printf("seen %.0f %d\n", pedido, a.dm->CDS_TempItemPedido->recordCount());

        t.restart();
        OrderFinalization f(*a.dm);
        f.empresa = 1;
        f.descartaPedidoVazio = [] {};
        f.verificaPrecoMinimo = [] { return false; };
        bool closed = false;
        try {
            closed = f.finalizarPedido();
        } catch (const TmError &) {
        } catch (const SilentAbort &) {
        }
        step("finalize", t);

        t.restart();
        FinishAttendance finish(context, 1);
        finish.finalizar = true;
        finish.sequencial_pedido = pedido;
        FinishAttendance::Entry e;
        e.tipo = 1;
        e.venda = true;
        e.ativa = true;
        e.observacao = QStringLiteral("CLIENTE ATENDIDO");
        try {
            if (closed)
                finish.confirma(e);
        } catch (const TmError &) {
        }
        step("occurrence", t);
        std::fflush(stdout);
    }
    std::printf("dialogs %d\n", unexpectedDialogs());
    std::fflush(stdout);
    Global_Library->close();
    return 0;
}

// --- the room (parent)

QString demoName;

QSqlDatabase demo() { return adminConnection(QStringLiteral("bench-demo"), demoName); }

QString joined(const QString &sql)
{
    QSqlQuery q(demo());
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out.join(QLatin1Char(','));
}

double adminNumber(const QString &sql)
{
    QSqlQuery q(demo());
    if (!q.exec(sql) || !q.next())
        qFatal("%s", qPrintable(sql));
    return q.value(0).toDouble();
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_CallCentre(benchmark::State &state)
{
    const int k = int(state.range(0));
    const int m = envInt("TM_BENCH_ATTENDANCES", 3);
    const int n = envInt("TM_BENCH_ITEMS", 10);
    // clients the desk lists unblocked, each with its agent and the header of its last order
    const QString clients = joined(QStringLiteral(
        "SELECT concat_ws(':', p.codigo_cliente, p.codigo_representante, p.sequencial_categoria_pedido,"
        "       p.sequencial_tabela_preco, p.sequencial_condicao_pagamento, p.id_especie_cobranca)"
        "  FROM (SELECT DISTINCT ON (codigo_cliente) * FROM vanto_ven.pedido WHERE codigo_empresa = 1 AND situacao <> 'C'"
        "          AND id_especie_cobranca <> 2 ORDER BY codigo_cliente, sequencial_pedido DESC) p"
        " ORDER BY p.codigo_cliente LIMIT %1").arg(k * m));
    const QString products = joined(QStringLiteral(
        "SELECT concat_ws(':', i.sequencial_produto, pr.codigo_produto, i.preco,"
        "       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'KG' ELSE 'UN' END)"
        "  FROM vanto_ven.item_tabela_preco i JOIN vanto_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
        " ORDER BY i.sequencial_tabela_preco, i.sequencial_produto LIMIT %1").arg(n));
    std::map<std::string, std::vector<double>> times;
    QStringList orders, attendances;
    int crossSeen = 0, refusedItems = 0, dialogs = 0, failed = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> ops;
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; i < k; ++i) {
            auto p = std::make_unique<QProcess>();
            QStringList own; // each operator its own clients
            const QStringList all = clients.split(QLatin1Char(','));
            for (int j = i; j < all.size(); j += k)
                own << all[j];
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--operator"), demoName, QString::number(m), own.join(QLatin1Char(',')), products});
            ops.push_back(std::move(p));
        }
        std::map<QString, int> items;
        for (auto &p : ops) {
            p->waitForFinished(30 * 60 * 1000);
            if (p->exitCode() != 0)
                ++failed, std::fprintf(stderr, "%s\n", p->readAllStandardError().constData());
            for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
                const QList<QByteArray> f = line.split(' ');
                if (f[0] == "t" && f.size() == 3)
                    times[f[1].toStdString()].push_back(f[2].toDouble());
                else if (f[0] == "order" && f.size() == 3)
                    orders << QString::fromLatin1(f[1]), attendances << QString::fromLatin1(f[2]);
                else if (f[0] == "seen" && f.size() == 3)
                    items[QString::fromLatin1(f[1])] = f[2].toInt();
                else if (f[0] == "refused")
                    ++refusedItems;
                else if (f[0] == "dialogs" && f.size() == 2)
                    dialogs += f[1].toInt();
            }
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        state.counters["attendances_per_min"] = double(orders.size()) / (double(wall.nsecsElapsed()) / 6e10);
        // a session that saw more temporary items than its order has saw another's
        for (const auto &[pedido, seen] : items)
            if (seen != int(adminNumber(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = %1").arg(pedido))))
                ++crossSeen;
    }
    const QString in = orders.isEmpty() ? QStringLiteral("(0)") : QStringLiteral("(%1)").arg(orders.join(QLatin1Char(',')));
    for (const auto &[step, v] : times) {
        state.counters[step + "_p50_ms"] = percentile(v, 0.5);
        state.counters[step + "_p95_ms"] = percentile(v, 0.95);
    }
    state.counters["operators"] = k;
    state.counters["attendances"] = orders.size();
    state.counters["failed_operators"] = failed;
    state.counters["refused_items"] = refusedItems;
    state.counters["unexpected_dialogs"] = dialogs;
    state.counters["v_duplicate_numbers"] =
        orders.size() - adminNumber(QStringLiteral("SELECT count(DISTINCT numero_pedido) FROM vanto_ven.pedido WHERE sequencial_pedido IN ") + in);
    state.counters["v_cross_session_items"] = crossSeen;
    state.counters["v_closed_without_items"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido p WHERE p.fechado = 1 AND p.sequencial_pedido IN %1"
        " AND NOT EXISTS (SELECT 1 FROM vanto_ven.item_pedido i WHERE i.sequencial_pedido = p.sequencial_pedido)").arg(in));
    state.counters["v_store_order_sets"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM (SELECT sequencial_pedido_origem FROM vanto_ven.pedido WHERE sequencial_pedido_origem IN %1"
        " GROUP BY 1 HAVING count(*) <> count(DISTINCT codigo_cliente)) x").arg(in));
    state.counters["v_occurrence_not_once"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido p WHERE p.fechado = 1 AND p.sequencial_pedido IN %1"
        " AND (SELECT count(*) FROM vanto_crm.historico_ocorrencia h WHERE h.sequencial_pedido = p.sequencial_pedido) <> 1").arg(in));
    state.counters["v_half_closed"] = adminNumber(QStringLiteral(
        "SELECT count(*) FROM vanto_ven.pedido p WHERE p.sequencial_pedido IN %1 AND p.fechado = 1 AND p.situacao NOT IN ('A', 'E')").arg(in));
    state.counters["closed"] = adminNumber(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE fechado = 1 AND sequencial_pedido IN ") + in);
    state.SetLabel(QStringLiteral("K=%1 M=%2 N=%3").arg(k).arg(m).arg(n).toStdString());
}
BENCHMARK(BM_CallCentre)
    ->ArgName("operators")->Arg(envInt("TM_BENCH_OPERATORS", 20))
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    installStrictDialogs();
    if (argc == 6 && QByteArray(argv[1]) == "--operator") {
        try {
            return runOperator(QCoreApplication::arguments().mid(2));
        } catch (const TmError &e) {
            std::fprintf(stderr, "operator failed: %s\n", qPrintable(e.message()));
            return 20;
        }
    }
    demoName = QStringLiteral("tm_b_callcentre_s%1_%2").arg(kScale).arg(QCoreApplication::applicationPid());
    createDemoDatabase(demoName, kScale);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QSqlDatabase::database(QStringLiteral("bench-demo"), false).close();
    dropClusterDatabase(demoName);
    return 0;
}
