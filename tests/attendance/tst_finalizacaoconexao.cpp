// Finishing an order with the module's connection ended by the server before
// each statement in turn: the order is either closed with its store orders or
// open with every item, never half; the operator is told the database's message;
// after reconnecting, finishing again completes it once.
#include "attendance/finalization.h"
#include "controls/TReconcileErrorForm.h"
#include "dataset/dataset.h"
#include "desk/attendancestart.h"
#include "desk/finishattendance.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QLabel>
#include <algorithm>

namespace {

// Ends the module's backend from the superuser connection just before the
// at-th statement the module sends (0: never), waiting until it is gone.
class Breaker {
public:
    explicit Breaker(int at) : m_at(at)
    {
        const qint64 pid = sqlValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        setStatementObserver([this, pid](const QString &sql, const QVariantMap &) {
            m_sent << sql.simplified();
            if (int(m_sent.size()) != m_at)
                return;
            if (!adminValue(QStringLiteral("SELECT pg_terminate_backend(:P, 10000)"), {{QStringLiteral("P"), pid}}).toBool())
                qFatal("the module's backend %lld did not end", pid);
        });
    }
    ~Breaker() { setStatementObserver({}); }
    const QStringList &sent() const { return m_sent; }

private:
    int m_at;
    QStringList m_sent;
};

// Every message and modal screen the operator would see, answered No / Cancel.
class Operator : public Dialogs::Handler {
public:
    Operator() : m_previous(Dialogs::handler()) { Dialogs::setHandler(this); }
    ~Operator() override { Dialogs::setHandler(m_previous); }

    QMessageBox::StandardButton message(const Dialogs::Message &m) override
    {
        seen << m.text;
        return m.kind == Dialogs::Kind::Confirmation ? QMessageBox::No : QMessageBox::Ok;
    }
    int execModal(QWidget *screen) override
    {
        if (auto *form = qobject_cast<TReconcileErrorForm *>(screen))
            seen << form->ErrorMsg->text();
        else
            seen << QStringLiteral("modal %1").arg(screen ? screen->objectName() : QString());
        return 0;
    }
    QStringList seen;

private:
    Dialogs::Handler *m_previous;
};

// What the server or the client library says of an ended connection.
bool tellsConnectionLost(const QString &text)
{
    return text.contains(QLatin1String("terminating connection due to administrator command"))
           || text.contains(QLatin1String("server closed the connection unexpectedly"))
           || text.contains(QLatin1String("no connection to the server"));
}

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

void reconnect()
{
    Global_Library->open();
    QCOMPARE(sqlValue(QStringLiteral("SELECT 1")).toInt(), 1);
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
        // finished only when closed, and never without the operator being told
        QVERIFY(!finished || outcome == QLatin1String("closed"));
        QStringList told = op.seen;
        if (!error.isEmpty())
            told << error;
        QVERIFY2(std::any_of(told.cbegin(), told.cend(), tellsConnectionLost), qPrintable(told.join(QLatin1String(" / "))));

        reconnect();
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
        QVERIFY(!done);
        const QString outcome = orderOutcome(id);
        QVERIFY2(outcome == QLatin1String("closed") || outcome == QLatin1String("open"), qPrintable(outcome));
        const QString occurrences = QStringLiteral("SELECT count(*) FROM vanto_crm.historico_ocorrencia WHERE id_atendimento_callcenter = :P");
        QCOMPARE(adminValue(occurrences, key(id)).toInt(), 0);
        QStringList told = op.seen;
        if (!error.isEmpty())
            told << error;
        QVERIFY2(std::any_of(told.cbegin(), told.cend(), tellsConnectionLost), qPrintable(told.join(QLatin1String(" / "))));

        reconnect();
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
};

TM_TEST_MAIN(TestFinalizacaoConexao)
#include "tst_finalizacaoconexao.moc"
