// Finishing an order with the module's connection ended by the server before
// each statement in turn: the order is either closed with its store orders or
// open with every item, never half. The step completes on the session found
// again, or the operator is told once that the connection was lost, and
// finishing again completes it once.
#include "attendance/finalization.h"
#include "controls/TReconcileErrorForm.h"
#include "dataset/dataset.h"
#include "desk/attendancestart.h"
#include "desk/finishattendance.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "support/connectionfaults.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QLabel>
#include <QScopeGuard>
#include <algorithm>

namespace {

QVariantMap key(int pedido)
{
    return {{QStringLiteral("P"), pedido}};
}

// The order as the database holds it: "closed" (closed into its three store
// orders), "open" (open, both items, no store order), or what it is otherwise.
QString orderOutcome(int pedido)
{
    const QString s = adminValue(QStringLiteral(
                                     "SELECT concat_ws('|', p.situacao, p.fechado,"
                                     " (SELECT count(*) FROM vanto_ven.item_pedido i WHERE i.sequencial_pedido = p.sequencial_pedido),"
                                     " (SELECT count(*) FROM vanto_ven.pedido o WHERE o.sequencial_pedido_origem = p.sequencial_pedido),"
                                     " (SELECT count(*) FROM vanto_ven.item_pedido i JOIN vanto_ven.pedido o USING (sequencial_pedido)"
                                     "   WHERE o.sequencial_pedido_origem = p.sequencial_pedido))"
                                     " FROM vanto_ven.pedido p WHERE p.sequencial_pedido = :P"),
                                 key(pedido))
                          .toString();
    if (s == QLatin1String("C|1|2|3|4"))
        return QStringLiteral("closed");
    if (s == QLatin1String("A|0|2|0|0"))
        return QStringLiteral("open");
    return s;
}

} // namespace

class TestFinalizacaoConexao : public QObject {
    Q_OBJECT

    // A new order of client 12 in mode "Insert" with two items, the first split
    // over stores 13 and 14: closing it makes three store orders (the rest of the
    // items goes to the client's own).
    struct Run {
        std::unique_ptr<FixtureAttendance> a;
        std::unique_ptr<OrderFinalization> f;
        int pedido = 0;
    };
    Run newOrder()
    {
        Run r;
        r.a = std::make_unique<FixtureAttendance>();
        r.pedido = int(r.a->storeOrder(true));
        // open as an earlier finish leaves it
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET fechado = 0 WHERE sequencial_pedido = :P"),
                                      key(r.pedido));
        r.a->add(1, 6, 10);
        r.a->add(2, 1, 20, QStringLiteral("KG"));
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido,"
            " codigo_cliente_1, quantidade_1, codigo_cliente_2, quantidade_2)"
            " SELECT i.sequencial_item_pedido, i.sequencial_item_pedido, 13, 2, 14, 1 FROM vanto_ven.item_pedido i"
            " WHERE i.sequencial_pedido = :P AND i.sequencial_produto = 1"),
            key(r.pedido));
        r.f = std::make_unique<OrderFinalization>(r.a->dm());
        r.f->empresa = 1;
        r.f->descartaPedidoVazio = [] { QFAIL("the order was discarded"); };
        r.f->verificaPrecoMinimo = [] { return false; };
        return r;
    }

    // An attendance of client 12 for the finish dialog, with an order as newOrder makes.
    int newAttendance(AttendanceContext &context, Run &r)
    {
        r = newOrder();
        const int id = r.pedido;
        TestDatabase::instance().exec(
            QStringLiteral("INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa,"
                           " codigo_cliente, id_agente_vendas, inicio_atendimento) VALUES (:P, 1, 12, 100, now())"),
            key(id));
        context = AttendanceContext{};
        context.codigo_cliente = 12;
        context.codigoRepresentante = 100;
        context.id_atendimento_callcenter = id;
        return id;
    }

    static FinishAttendance::Entry sale()
    {
        FinishAttendance::Entry e;
        e.tipo = 1;
        e.venda = true;
        e.ativa = true;
        e.observacao = QStringLiteral("VENDA");
        return e;
    }

    // One row per statement the flow sends on a clean run, recorded on a fresh order.
    static void statementRows(const QStringList &sent)
    {
        QTest::addColumn<int>("at");
        for (int i = 0; i < sent.size(); ++i)
            QTest::addRow("%d %s", i + 1, qPrintable(sent[i].left(60))) << i + 1;
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        // keys made by the module and by the store orders stay clear of the fixture's
        db.exec(QStringLiteral("SELECT setval('vanto_ven.sq_item_pedido', 50000), setval('vanto_ven.sq_pedido', 50000)"));
        db.connectModule(QStringLiteral("1"));
    }

    // The whole flow without a fault: closed into its store orders, and the
    // finish dialog's sale after it asks nothing and records the occurrence once.
    void cleanRun()
    {
        AttendanceContext context;
        Run r;
        const int id = newAttendance(context, r);
        QVERIFY(r.f->finalizarPedido());
        QCOMPARE(orderOutcome(id), QStringLiteral("closed"));
        FinishAttendance f(context, 1);
        f.finalizar = true;
        f.sequencial_pedido = id;
        DialogScript script;
        QVERIFY(f.confirma(sale()));
        VERIFY_SCRIPT(script);
        QCOMPARE(orderOutcome(id), QStringLiteral("closed"));
        QCOMPARE(adminValue(QStringLiteral("SELECT count(sequencial_pedido) FROM vanto_crm.historico_ocorrencia"
                                           " WHERE id_atendimento_callcenter = :P"),
                            key(id))
                     .toInt(),
                 1);
    }

    void finalizacao_data()
    {
        Run r = newOrder();
        Breaker record(0);
        QVERIFY(r.f->finalizarPedido());
        statementRows(record.sent());
    }
    void finalizacao()
    {
        QFETCH(int, at);
        Run r = newOrder();
        Operator op;
        QString error;
        bool finished = false;
        {
            Breaker breaker(at);
            try {
                finished = r.f->finalizarPedido();
            } catch (const TmError &e) {
                error = e.message();
            } catch (const SilentAbort &) {
                error = QStringLiteral("silent abort");
            }
        }
        const QString outcome = orderOutcome(r.pedido);
        QVERIFY2(outcome == QLatin1String("closed") || outcome == QLatin1String("open"), qPrintable(outcome));
        // finished only when closed
        QVERIFY(!finished || outcome == QLatin1String("closed"));
        QStringList told = op.seen;
        if (!error.isEmpty())
            told << error;
        checkToldOnce(finished, told);

        // the operator's retry, on the session the module found again
        DialogScript script;
        QVERIFY(r.f->finalizarPedido());
        VERIFY_SCRIPT(script);
        QCOMPARE(orderOutcome(r.pedido), QStringLiteral("closed"));
    }

    void finishDialog_data()
    {
        AttendanceContext context;
        Run r;
        const int id = newAttendance(context, r);
        FinishAttendance f(context, 1);
        f.finalizar = true;
        f.sequencial_pedido = id;
        Breaker record(0);
        QVERIFY(f.confirma(sale()));
        statementRows(record.sent());
    }
    // The dialog of an order the desk lets it close: validation and closing,
    // then the call type and the occurrence.
    void finishDialog()
    {
        QFETCH(int, at);
        AttendanceContext context;
        Run r;
        const int id = newAttendance(context, r);
        FinishAttendance f(context, 1);
        f.finalizar = true;
        f.sequencial_pedido = id;
        Operator op;
        QString error;
        bool done = false;
        {
            Breaker breaker(at);
            try {
                done = f.confirma(sale());
            } catch (const TmError &e) {
                error = e.message();
            }
        }
        const QString outcome = orderOutcome(id);
        QVERIFY2(outcome == QLatin1String("closed") || outcome == QLatin1String("open"), qPrintable(outcome));
        const QString occurrences = QStringLiteral("SELECT count(*) FROM vanto_crm.historico_ocorrencia WHERE id_atendimento_callcenter = :P");
        QCOMPARE(adminValue(occurrences, key(id)).toInt(), done ? 1 : 0);
        QStringList told = op.seen;
        if (!error.isEmpty())
            told << error;
        checkToldOnce(done, told);
        if (done) {
            QCOMPARE(outcome, QStringLiteral("closed"));
            return;
        }

        // the operator's retry, on the session the module found again
        DialogScript script;
        QVERIFY(f.confirma(sale()));
        VERIFY_SCRIPT(script);
        QCOMPARE(orderOutcome(id), QStringLiteral("closed"));
        QCOMPARE(adminValue(occurrences, key(id)).toInt(), 1);
        QCOMPARE(adminValue(QStringLiteral("SELECT sequencial_pedido FROM vanto_crm.historico_ocorrencia WHERE id_atendimento_callcenter = :P"),
                            key(id))
                     .toInt(),
                 id);
    }

    // The validation cannot answer, twice (the connection is lost before each
    // try): that is no refusal of the order, so the operator is not asked to
    // cancel it; it is told, the order stays open, and the next try closes it.
    void lostValidationIsNoRefusal()
    {
        AttendanceContext context;
        Run r;
        const int id = newAttendance(context, r);
        FinishAttendance f(context, 1);
        f.finalizar = true;
        f.sequencial_pedido = id;
        Operator op;
        QString error;
        bool done = false;
        {
            setStatementObserver([](const QString &sql, const QVariantMap &) {
                if (sql.contains(QLatin1String("VALIDAR_PEDIDO")))
                    adminValue(QStringLiteral("SELECT count(pg_terminate_backend(pid, 10000)) FROM pg_stat_activity"
                                              " WHERE datname = current_database() AND usename = :U"),
                               {{QStringLiteral("U"), TestCluster::get().login}});
            });
            const auto unobserve = qScopeGuard([] { setStatementObserver({}); });
            try {
                done = f.confirma(sale());
            } catch (const TmError &e) {
                error = e.message();
            }
        }
        QVERIFY(!done);
        QVERIFY2(op.seen.isEmpty(), qPrintable(op.seen.join(QLatin1String(" / "))));
        QVERIFY2(error.startsWith(QStringLiteral("O pedido [ %1 ] não pôde ser validado agora e não foi alterado.").arg(id)),
                 qPrintable(error));
        QVERIFY2(tellsConnectionLost(error), qPrintable(error));
        QCOMPARE(orderOutcome(id), QStringLiteral("open"));

        DialogScript script;
        QVERIFY(f.confirma(sale()));
        VERIFY_SCRIPT(script);
        QCOMPARE(orderOutcome(id), QStringLiteral("closed"));
    }
};

TM_TEST_MAIN(TestFinalizacaoConexao)
#include "tst_finalizacaoconexao.moc"
