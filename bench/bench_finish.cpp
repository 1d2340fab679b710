// Finalizing a 50-item order distributed over 5 stores, on the demo data at
// scale 10: finalizarPedido as the attendance runs it (mode "Insert"), from the
// stored header to the closing into the store orders and the redeemed cuts.
// Client side: the routine's time and the statements it sends. Server side: the
// same statements, recorded as the routine sends them, replayed bare on a twin
// of the order (the stand-in cluster does not load pg_stat_statements), so that
// bare_ms is the database's work plus one loopback round trip per statement.
// Each iteration builds two identical orders outside the timed part.
#include "benchsupport.h"
#include "attendance/finalization.h"
#include "dataset/dataset.h"
#include "frame/session.h"
#include "orders/TDMTelemarketing.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kScale = 10;
constexpr int kItems = 50;
constexpr int kStores = 5;


QString demoName;

QSqlDatabase admin() { return adminConnection(QStringLiteral("bench-demo"), demoName); }

QSqlQuery adminRun(const QString &sql, const QVariantMap &values = {})
{
    QSqlQuery q(admin());
    bool ok = q.prepare(sql);
    for (auto it = values.constBegin(); ok && it != values.constEnd(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!ok || !q.exec())
        qFatal("fixture: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    return q;
}

// A demo order the ERP would close as it stands, its client, company and 5 stores.
struct Scene {
    double modelo = 0, cliente = 0, empresa = 0;
    QList<double> lojas;
};
Scene scene;

void startScene()
{
    demoName = createBenchDemo("finish", kScale);
    QSqlQuery q = adminRun(QStringLiteral(
        "SELECT p.sequencial_pedido, p.codigo_cliente, p.codigo_empresa FROM vanto_ven.pedido p"
        " WHERE p.situacao = 'A' AND p.sequencial_pedido_origem IS NULL"
        "   AND EXISTS (SELECT 1 FROM vanto_ven.item_pedido i WHERE i.sequencial_pedido = p.sequencial_pedido)"
        "   AND vanto_ven_pkg_pedido.validar_pedido(p.sequencial_pedido) IS NULL"
        " ORDER BY p.sequencial_pedido LIMIT 1"));
    if (!q.next())
        qFatal("no demo order the ERP would close");
    scene.modelo = q.value(0).toDouble();
    scene.cliente = q.value(1).toDouble();
    scene.empresa = q.value(2).toDouble();
    // the client's network first, then other clients
    q = adminRun(QStringLiteral("SELECT o.codigo_cliente FROM vanto_fin.cliente o, vanto_fin.cliente c"
                                " WHERE c.codigo_cliente = :C AND o.codigo_cliente <> c.codigo_cliente"
                                " ORDER BY (o.cgc_matriz = c.cgc_matriz) DESC NULLS LAST, o.codigo_cliente LIMIT :N"),
                 {{QStringLiteral("C"), scene.cliente}, {QStringLiteral("N"), kStores}});
    while (q.next())
        scene.lojas << q.value(0).toDouble();
    if (scene.lojas.size() != kStores)
        qFatal("fewer than %d stores", kStores);
    openModuleOn(demoName, QString::number(scene.empresa));
}

// A new open order like the model with kItems products of its price table, 10
// units each, one unit of each split to every store; the key.
double buildOrder()
{
    QSqlQuery q = adminRun(QStringLiteral("SELECT nextval('vanto_ven.sq_pedido')"));
    q.next();
    const double pedido = q.value(0).toDouble();
    const QVariantMap keys = {{QStringLiteral("P"), pedido}, {QStringLiteral("M"), scene.modelo}};
    adminRun(QStringLiteral(
                 "INSERT INTO vanto_ven.pedido SELECT (jsonb_populate_record(p, jsonb_build_object("
                 " 'sequencial_pedido', CAST(:P AS integer), 'numero_pedido', CAST(:P AS integer)::text, 'fechado', 0,"
                 " 'situacao', 'A', 'distribuicao_rede', 1, 'revalidar_pedido', 1, 'quantidade_prevista', NULL,"
                 " 'cartao_situacao', NULL))).* FROM vanto_ven.pedido p WHERE p.sequencial_pedido = :M"),
             keys);
    adminRun(QStringLiteral(
                 "INSERT INTO vanto_ven.item_pedido"
                 " SELECT (jsonb_populate_record(NULL::vanto_ven.item_pedido, to_jsonb(m) || jsonb_build_object("
                 "   'sequencial_item_pedido', nextval('vanto_ven.sq_item_pedido'), 'sequencial_pedido', CAST(:P AS integer),"
                 "   'sequencial_produto', t.sequencial_produto, 'tipo_unidade_medida', 'U', 'quantidade', 10,"
                 "   'quantidade_original', 10, 'valor_unitario', 10, 'quantidade_corte', NULL,"
                 "   'quantidade_resgatada', NULL, 'rotulo', NULL))).*"
                 "   FROM (SELECT * FROM vanto_ven.item_pedido WHERE sequencial_pedido = :M"
                 "          ORDER BY sequencial_item_pedido LIMIT 1) m,"
                 "        (SELECT i.sequencial_produto FROM vanto_ven.item_tabela_preco i JOIN vanto_ven.pedido p"
                 "             ON p.sequencial_tabela_preco = i.sequencial_tabela_preco"
                 "          WHERE p.sequencial_pedido = :M AND i.venda_liberada = 1"
                 "          ORDER BY i.sequencial_produto LIMIT :N) t"),
             {{QStringLiteral("P"), pedido}, {QStringLiteral("M"), scene.modelo}, {QStringLiteral("N"), kItems}});
    QVariantMap split = {{QStringLiteral("P"), pedido}};
    QStringList cols, vals;
    for (int i = 0; i < kStores; ++i) {
        cols << QStringLiteral("codigo_cliente_%1, quantidade_%1").arg(i + 1);
        vals << QStringLiteral(":L%1, 1").arg(i + 1);
        split.insert(QStringLiteral("L%1").arg(i + 1), scene.lojas[i]);
    }
    adminRun(QStringLiteral("INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede,"
                            " sequencial_item_pedido, %1) SELECT sequencial_item_pedido, sequencial_item_pedido, %2"
                            " FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P")
                 .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))),
             split);
    q = adminRun(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"), {{QStringLiteral("P"), pedido}});
    q.next();
    if (q.value(0).toInt() != kItems)
        qFatal("the price table sells fewer than %d products", kItems);
    return pedido;
}

// The attendance's data module on the order in mode "Insert", its items in the
// session's temporary set as the item entry leaves them.
std::unique_ptr<TDMTelemarketing> openOrder(double pedido)
{
    execSql(QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
    execSql(QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, quantidade, valor_unitario,"
                           " valor_total, tipo_unidade_medida, sequencial_item_pedido)"
                           " SELECT sequencial_produto, quantidade, valor_unitario, quantidade * valor_unitario,"
                           " tipo_unidade_medida, sequencial_item_pedido FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"),
            {{QStringLiteral("P"), pedido}});
    auto dm = std::make_unique<TDMTelemarketing>();
    dm->setQueryState(QStringLiteral("Insert"));
    dm->CDS_Pedido->setParamsFrom({{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                   {QStringLiteral("CODIGO_CLIENTE"), scene.cliente},
                                   {QStringLiteral("CODIGO_EMPRESA"), scene.empresa}});
    dm->CDS_Pedido->open();
    dm->CDS_TempItemPedido->open();
    if (dm->CDS_Pedido->isEmpty() || dm->CDS_TempItemPedido->recordCount() != kItems)
        qFatal("the order %.0f did not open with its items", pedido);
    return dm;
}


// The statements run bare on the main connection, the order's key replaced by
// the twin's; every value of every row read.
void runBare(const QList<Statement> &statements, double from, double to)
{
    const QSqlDatabase db = Global_Library->DBXConnection();
    const bool list = qEnvironmentVariableIsSet("TM_BENCH_LIST_STATEMENTS");
    const auto twin = [from, to](const QVariant &v) {
        return v.canConvert<double>() && !v.isNull() && v.toDouble() == from ? QVariant(to) : v;
    };
    for (const Statement &s : statements) {
        QElapsedTimer t;
        t.start();
        runStatementBare(db, s, twin);
        if (list)
            std::fprintf(stderr, "%8.2f ms  %s\n", msSince(t), qPrintable(s.sql.simplified().left(100)));
    }
}

// The order closed into its store orders: 1 when so.
int closedIntoStores(double pedido)
{
    QSqlQuery q = adminRun(QStringLiteral("SELECT p.fechado = 1 AND p.situacao = 'C' AND (SELECT count(*) FROM vanto_ven.pedido o"
                                          " WHERE o.sequencial_pedido_origem = p.sequencial_pedido) = :N"
                                          " FROM vanto_ven.pedido p WHERE p.sequencial_pedido = :P"),
                           {{QStringLiteral("P"), pedido}, {QStringLiteral("N"), kStores + 1}});
    return q.next() && q.value(0).toBool() ? 1 : 0;
}

void BM_FinishOrder(benchmark::State &state)
{
    if (scene.modelo == 0)
        startScene();
    double bareMs = 0;
    int statements = 0, closed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double pedido = buildOrder();
        const double gemeo = buildOrder();
        auto dm = openOrder(pedido);
        OrderFinalization f(*dm);
        f.empresa = scene.empresa;
        f.verificaPrecoMinimo = [] { return false; };
        QList<Statement> sent;
        setStatementObserver([&sent](const QString &sql, const QVariantMap &values) { sent.append({sql, values}); });
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        const bool ok = f.finalizarPedido();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);

        setStatementObserver({});
        if (!ok)
            qFatal("the order %.0f was not finalized", pedido);
        closed += closedIntoStores(pedido);
        statements = int(sent.size());
        dm.reset();
        auto twin = openOrder(gemeo);
        t.restart();
        runBare(sent, pedido, gemeo);
        bareMs += msSince(t);
        closed += closedIntoStores(gemeo);
    }
    const double it = double(state.iterations());
    state.counters["statements"] = statements;
    state.counters["bare_ms"] = bareMs / it;
    state.counters["closed_ratio"] = double(closed) / (2 * it);
    state.SetLabel(QStringLiteral("%1 items, %2 stores, model order %3").arg(kItems).arg(kStores).arg(scene.modelo).toStdString());
}
BENCHMARK(BM_FinishOrder)->ArgName("scale")->Arg(kScale)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    return runDeskBenchmarks(argc, argv, [] {}, [] { dropBenchDemo(demoName); });
}
