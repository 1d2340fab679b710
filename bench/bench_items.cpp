// Adding one product from the catalogue to an open order of 50 items, on the demo
// data at scale 10, through the attendance as its screen runs it once the item
// dialog saves: the packaging and blocked-client checks, the temporary row, its
// post under the item rules, the item procedure, the item set reopened, the
// client's financial figures and the minimum prices of every item refreshed. The product is deleted again outside
// the timed part, so every iteration adds the same product to the same order.
//   TM_BENCH_LIST_STATEMENTS: print the statements of one add
#include "benchsupport.h"
#include "attendance/attendance.h"
#include "dataset/dataset.h"
#include "desk/attendancestart.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "orders/TDMTelemarketing.h"
#include "orders/orderitems.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kScale = 10;
constexpr int kItems = 50;


QString demoName;

QSqlDatabase demo() { return adminConnection(QStringLiteral("bench-demo"), demoName); }

QSqlQuery adminQuery(const QString &sql)
{
    QSqlQuery q(demo());
    if (!q.exec(sql))
        qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    return q;
}

const QString kProduto = QStringLiteral("SEQUENCIAL_PRODUTO");

// The order of the first unblocked client (its agent, category, table, condition
// and charge kind those of its last order), with kItems products stored in an
// attendance in mode "Insert", and the product that each iteration adds.
struct Scene {
    AttendanceContext context;
    std::unique_ptr<Attendance> attendance;
    double pedido = 0, produto = 0, quantidade = 0;
    QMap<double, double> embalagem; // package quantity of each catalogue product
};
Scene *scene = nullptr;

// Adds the catalogue's product as the operator does, the item dialog saving it
// with the quantity; false when the rules refused it.
bool addProduct(double produto, double quantidade)
{
    Attendance &a = *scene->attendance;
    DataSet *cat = a.dm().CDS_ConsultaPrecos;
    if (!cat->locate(kProduto, produto))
        qFatal("product %.0f is not in the catalogue", produto);
    try {
        a.adicionaProduto(0, false, [cat, quantidade](const std::function<void()> &store) {
            // what the dialog writes into the row before the catalogue stores it
            const double preco = cat->value(QStringLiteral("VALOR_UNITARIO")).toDouble();
            cat->setValue(QStringLiteral("QUANTIDADE"), quantidade);
            cat->setValue(QStringLiteral("VALOR_TOTAL"), quantidade * preco);
            cat->post();
            cat->edit();
            store();
            return true;
        });
        return true;
    } catch (const SilentAbort &) {
    } catch (const TmError &) {
    }
    return false;
}

// The item grid's delete of the product, and its catalogue row cleared.
void removeProduct(double produto)
{
    TDMTelemarketing &dm = scene->attendance->dm();
    DataSet *temp = dm.CDS_TempItemPedido;
    if (!temp->locate(kProduto, produto))
        qFatal("product %.0f was not stored", produto);
    scene->attendance->items().excluiItemPedido(temp->value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).toDouble());
    DataSet *cat = dm.CDS_ConsultaPrecos;
    if (cat->locate(kProduto, produto)) {
        cat->edit();
        for (const char *f : {"QUANTIDADE", "VALOR_TOTAL", "VALOR_UNITARIO"})
            cat->setValue(QLatin1String(f), QVariant());
        cat->post();
    }
    temp->refresh();
}

double countItems()
{
    QSqlQuery q = adminQuery(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = %1")
                                 .arg(qint64(scene->pedido)));
    q.next();
    return q.value(0).toDouble();
}

void startScene()
{
    demoName = createBenchDemo("items", kScale);
    openModuleOn(demoName);
    scene = new Scene;
    Scene &s = *scene;
    DialogScript refusals; // products the rules refuse are left out

    // unblocked clients with the header of their last order, most item lines first
    QSqlQuery q = adminQuery(QStringLiteral(
        "SELECT p.codigo_cliente, p.codigo_representante, p.sequencial_categoria_pedido, p.sequencial_tabela_preco,"
        "       p.sequencial_condicao_pagamento, p.id_especie_cobranca, c.cgc_matriz"
        "  FROM (SELECT DISTINCT ON (codigo_cliente) * FROM vanto_ven.pedido WHERE codigo_empresa = 1 AND situacao <> 'C'"
        "          AND id_especie_cobranca <> 2 ORDER BY codigo_cliente, sequencial_pedido DESC) p"
        "  JOIN vanto_fin.cliente c ON c.codigo_cliente = p.codigo_cliente"
        " WHERE COALESCE((SELECT h.tipo FROM vanto_fin.historico_bloqueio_cliente h WHERE h.codigo_cliente = p.codigo_cliente"
        "                  ORDER BY h.data DESC, h.id_historico_bloqueio DESC LIMIT 1), 'L') <> 'B'"
        "   AND (SELECT count(*) FROM vanto_ven.item_tabela_preco i"
        "         WHERE i.sequencial_tabela_preco = p.sequencial_tabela_preco AND i.venda_liberada = 1) > %1"
        " ORDER BY (SELECT count(*) FROM vanto_ven.item_pedido i JOIN vanto_ven.pedido o USING (sequencial_pedido)"
        "            WHERE o.codigo_cliente = p.codigo_cliente) DESC, p.codigo_cliente")
                                 .arg(kItems + 10));
    TDMTelemarketing *dm = nullptr;
    while (q.next()) {
        s.context = {};
        s.context.codigo_cliente = q.value(0).toDouble();
        s.context.codigoRepresentante = q.value(1).toDouble();
        s.context.cgc_matriz = q.value(6).toString();
        s.context.empresa_selecionada = 1;
        // the attendance as its screen opens it, with the header of the last order
        s.attendance = std::make_unique<Attendance>(s.context);
        Attendance &a = *s.attendance;
        a.session().empresa = 1;
        a.setQueryState(QStringLiteral("Insert"), 0);
        try {
            a.start(true, true);
            a.completeStart();
            AttendanceSession &h = a.session();
            if (h.header.tabela.key != q.value(3).toDouble())
                h.tabelaCloseUp(q.value(3));
            if (h.header.condicao.key != q.value(4).toDouble())
                h.condicaoCloseUp(q.value(4));
            a.aplicaFiltroProdutos();
        } catch (const SilentAbort &) {
            continue;
        } catch (const TmError &) {
            continue;
        }
        dm = &a.dm();
        if (!dm->CDS_Pedido->isEditing() || !dm->CDS_ConsultaPrecos->isActive())
            continue;
        dm->CDS_Pedido->setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), q.value(5));
        dm->CDS_Cobranca->locate(QStringLiteral("ID_ESPECIE_COBRANCA"), q.value(5));
        s.pedido = a.pedido();

        // the catalogue's products in order, each at its package quantity
        QList<double> produtos;
        DataSet *cat = dm->CDS_ConsultaPrecos;
        for (cat->first(); !cat->eof(); cat->next())
            produtos << cat->value(kProduto).toDouble();
        QSqlQuery e = adminQuery(QStringLiteral("SELECT sequencial_produto, GREATEST(COALESCE(quantidade_embalagem, 1), 1)"
                                                "  FROM vanto_ven.produto"));
        while (e.next())
            s.embalagem[e.value(0).toDouble()] = e.value(1).toDouble();
        int stored = 0;
        for (double produto : std::as_const(produtos)) {
            const double quantidade = s.embalagem.value(produto, 1);
            if (!addProduct(produto, quantidade))
                continue;
            if (stored++ < kItems)
                continue;
            // the product of the iterations: stored once, then deleted again
            removeProduct(produto);
            s.produto = produto;
            s.quantidade = quantidade;
            break;
        }
        if (s.produto != 0)
            return;
        std::fprintf(stderr, "client %.0f: %d products stored, another client\n", s.context.codigo_cliente, stored);
    }
    qFatal("no demo client takes %d items", kItems + 1);
}

// The frontend's protocol messages on the module's connection that make the
// server run something: simple queries and extended-protocol executes.
class WireCount {
public:
    WireCount()
    {
        const QVariant h = Global_Library->DBXConnection().driver()->handle();
        const bool pq = h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0);
        m_conn = pq ? *static_cast<PGconn *const *>(h.constData()) : nullptr;
        if (!m_conn)
            return;
        m_file = open_memstream(&m_buffer, &m_size);
        PQtrace(m_conn, m_file);
        PQsetTraceFlags(m_conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    }
    ~WireCount() { stop(); free(m_buffer); }
    // Executes and simple queries since the start.
    int stop()
    {
        if (m_file) {
            PQuntrace(m_conn);
            std::fclose(m_file);
            m_file = nullptr;
            const QList<QByteArray> lines = QByteArray(m_buffer, qsizetype(m_size)).split('\n');
            for (const QByteArray &l : lines) {
                if (l.startsWith("F\t") && (l.contains("\tQuery\t") || l.contains("\tExecute\t")))
                    ++m_count;
            }
        }
        return m_count;
    }

private:
    PGconn *m_conn = nullptr;
    FILE *m_file = nullptr;
    char *m_buffer = nullptr;
    size_t m_size = 0;
    int m_count = 0;
};


// Each recorded statement as execSqlOn runs it, in one transaction rolled back;
// the time of each in `ms` when given.
void replayRolledBack(const QList<Statement> &statements, QList<double> *ms = nullptr)
{
    const QSqlDatabase db = Global_Library->DBXConnection();
    QSqlQuery(db).exec(QStringLiteral("BEGIN"));
    for (const Statement &s : statements) {
        QElapsedTimer t;
        t.start();
        runStatementBare(db, s);
        if (ms)
            ms->append(msSince(t));
    }
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
}

void BM_ItemAdd(benchmark::State &state)
{
    if (!scene)
        startScene();
    Scene &s = *scene;
    DataSet *temp = s.attendance->dm().CDS_TempItemPedido;

    // one add recorded: the statements and the wire messages; the transaction
    // bounds are left out (the replay runs in a transaction of its own)
    WireCount wire;
    QList<Statement> sent = recordStatements([&s] {
        if (!addProduct(s.produto, s.quantidade))
            qFatal("the product was refused");
    });
    const int wireMessages = wire.stop();
    sent.removeIf([](const Statement &st) { return st.sql == QLatin1String("BEGIN") || st.sql == QLatin1String("COMMIT"); });
    removeProduct(s.produto);
    if (std::getenv("TM_BENCH_LIST_STATEMENTS")) {
        QList<double> ms;
        replayRolledBack(sent, &ms);
        for (qsizetype i = 0; i < sent.size(); ++i)
            std::fprintf(stderr, "%8.2f ms  %s\n             %s\n", ms.value(i), qPrintable(sent[i].sql.simplified().left(150)),
                         qPrintable(QStringList(sent[i].values.keys()).join(QLatin1Char(' '))));
    }

    double bareMs = 0;
    int refused = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const bool added = addProduct(s.produto, s.quantidade);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!added) {
            ++refused;
            continue;
        }
        removeProduct(s.produto);
        t.restart();
        replayRolledBack(sent);
        bareMs += msSince(t);
    }
    // what the screen runs after an add, apart: the minimum prices of every item
    int minimumStatements = 0;
    double minimumMs = 0;
    if (addProduct(s.produto, s.quantidade)) {
        setStatementObserver([&minimumStatements](const QString &, const QVariantMap &) { ++minimumStatements; });
        QElapsedTimer t;
        t.start();
        s.attendance->items().ItemPreenchePrecoMinimo(
            s.attendance->dm().CDS_Pedido->value(QStringLiteral("SEQUENCIAL_TABELA_PRECO")).toDouble(), 0);
        minimumMs = msSince(t);
        setStatementObserver({});
        removeProduct(s.produto);
    }

    const double it = double(state.iterations());
    state.counters["minimum_prices_statements"] = minimumStatements;
    state.counters["minimum_prices_ms"] = minimumMs;
    state.counters["statements"] = sent.size();
    state.counters["wire_statements"] = wireMessages;
    state.counters["bare_ms"] = bareMs / it;
    state.counters["order_items"] = countItems();
    state.counters["temp_rows"] = temp->recordCount();
    state.counters["refused"] = refused;
    if (refused > 0)
        state.SkipWithError("the product was refused");
    state.SetLabel(QStringLiteral("client %1, order %2, product %3")
                       .arg(s.context.codigo_cliente).arg(s.pedido).arg(s.produto).toStdString());
}
BENCHMARK(BM_ItemAdd)
    ->ArgName("scale")->Arg(kScale)
    ->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    usePrivateUserFolders();
    QApplication app(argc, argv);
    return runDeskBenchmarks(
        argc, argv,
        [] {
            delete scene;
            scene = nullptr;
        },
        [] { dropBenchDemo(demoName); });
}
