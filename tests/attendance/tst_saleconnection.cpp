// The steps of a sale (start, an item, the store distribution, the sales panel's
// reopening for an alteration, the cancellation) with the module's backend ended
// by the server before each of their statements in turn: the step completes on the session the module
// finds again, or the operator is told once and the retry completes it; nothing
// is written twice.
#include "attendance/distribution.h"
#include "desk/attendancestart.h"
#include "desk/reabrepedido.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "followup/cancellation.h"
#include "support/connectionfaults.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

namespace {

QVariantMap key(int pedido)
{
    // The map binds the order number to the :P parameter of the queries below.
    return {{QStringLiteral("P"), pedido}};
}

int count(const QString &sql, int pedido)
{
    // Runs the counting query through adminValue with :P bound to the order and returns the count
    // as an int.
    return adminValue(sql, key(pedido)).toInt();
}

// One step of a sale on a fresh order: what it does, and what the database
// holds after it, as text.
struct Sale {
    int pedido = 0;
    // Used only by the start step, which builds an AttendanceStart over it.
    AttendanceContext context;
    // Set only for the item and distribution steps, whose order is stored through the fixture.
    std::unique_ptr<FixtureAttendance> a;
    // Must be safe to call twice: after a refused attempt the test calls it again and expects no
    // duplicate rows.
    std::function<void()> run;
    // Reads the database into one string, so a clean run and a retried run can be compared with a
    // single QCOMPARE.
    std::function<QString()> outcome;
};

} // namespace

class TestSaleConnection : public QObject {
    Q_OBJECT

    int m_next = 700;

    std::unique_ptr<Sale> newSale(const QString &step)
    {
        auto owned = std::make_unique<Sale>();
        Sale &s = *owned;
        // The lambdas capture this raw pointer. The Sale lives on the heap, so it keeps its
        // address when the unique_ptr is returned and moved.
        Sale *self = owned.get();
        // Each call takes the next number from 701 upward. The item and distribution steps
        // overwrite it with the id that storeOrder returns.
        s.pedido = ++m_next;
        const int p = s.pedido;
        if (step == QLatin1String("start")) {
            // the attendance record of a client, written once
            TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = 12"));
            s.run = [self] {
                WorklistRow row;
                row.codigoCliente = 12;
                row.idAgenteVendas = 100;
                row.status = QStringLiteral("Liberado");
                row.cgcMatriz = QStringLiteral("10");
                row.nomeFantasia = QStringLiteral("CLIENTE");
                // The price callback returns its second argument, the agent's price. A false
                // return is turned into SilentAbort, so the test records no message for it.
                if (!AttendanceStart(self->context).startAttendance(row, [](double, double agent, double) { return agent; }))
                    throw SilentAbort();
            };
            s.outcome = [] {
                return adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = 12"))
                    .toString();
            };
            return owned;
        }
        if (step == QLatin1String("reopen")) {
            // a closed order of the sales panel, reopened to be altered
            insertOpenOrder(p);
            // The order is closed (fechado = 1) before reopening. The outcome joins situacao and
            // fechado with "|".
            TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET fechado = 1 WHERE sequencial_pedido = :P"), key(p));
            s.run = [p] {
                ReabrePedido::Pedido order;
                order.sequencialPedido = p;
                order.situacaoPedFiltro = QStringLiteral("I");
                order.idEspecieCobranca = 1;
                order.distribuicaoRede = 0;
                if (!ReabrePedido::reabrir(order))
                    throw SilentAbort();
            };
            s.outcome = [p] {
                return adminValue(QStringLiteral("SELECT concat_ws('|', situacao, fechado) FROM vanto_ven.pedido WHERE sequencial_pedido = :P"),
                                  key(p))
                    .toString();
            };
            return owned;
        }
        if (step == QLatin1String("cancellation")) {
            insertOpenOrder(p);
            s.run = [self] {
                Cancellation c;
                c.pedido = self->pedido;
                // Cancels with reason 3. The outcome joins situacao and the cancellation reason.
                if (!c.confirmar(3))
                    throw SilentAbort();
            };
            s.outcome = [p] {
                return adminValue(QStringLiteral("SELECT concat_ws('|', situacao, sequencial_motivo_cancelamento)"
                                                 " FROM vanto_ven.pedido WHERE sequencial_pedido = :P"),
                                  key(p))
                    .toString();
            };
            return owned;
        }
        // a new order of the attendance, stored as its first product does
        const bool distribution = step == QLatin1String("distribution");
        s.a = std::make_unique<FixtureAttendance>();
        s.pedido = int(s.a->storeOrder(distribution));
        const int stored = s.pedido;
        if (step == QLatin1String("item")) {
            s.run = [self] { self->a->add(1, 6, 10); };
            // The outcome is "item rows of the order|all temp_item_pedido rows", which catches a
            // duplicate in either table.
            s.outcome = [stored] {
                return QStringLiteral("%1|%2").arg(count(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"), stored))
                    .arg(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt());
            };
        } else {
            // Both items are added during setup, outside run, so the step under test only inserts
            // the distribution rows for them.
            s.a->add(1, 6, 10);
            s.a->add(2, 1, 20, QStringLiteral("KG"));
            s.run = [self] { NetworkDistribution(self->a->dm()).inserePedidoDistribuicao(self->pedido); };
            s.outcome = [stored] {
                return QString::number(count(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido_distribuicao_rede d"
                                                            " JOIN vanto_ven.item_pedido i USING (sequencial_item_pedido)"
                                                            " WHERE i.sequencial_pedido = :P"),
                                             stored));
            };
        }
        return owned;
    }

    static const QStringList &steps()
    {
        // The data rows are produced in this order, one group per step.
        static const QStringList s = {QStringLiteral("start"), QStringLiteral("item"), QStringLiteral("distribution"),
                                      QStringLiteral("reopen"), QStringLiteral("cancellation")};
        return s;
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        // Both sequences are set to 50000, so the keys generated in these tests start at 50001.
        db.exec(QStringLiteral("SELECT setval('vanto_ven.sq_item_pedido', 50000), setval('vanto_ven.sq_pedido', 50000)"));
        // Every employee row gets cancelar_pedido = 1 before the module connects.
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET cancelar_pedido = 1"));
        db.connectModule(QStringLiteral("1"));
    }

    void stepAcrossLostSession_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("expected");
        for (const QString &step : steps()) {
            // The temporary items are cleared before each step, so the item outcome counts only
            // this run's rows.
            execSql(QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
            const std::unique_ptr<Sale> s = newSale(step);
            // This Breaker is used to record the statements of one run of the step. Its outcome
            // becomes the expected value for every row of that step.
            Breaker record(0);
            DialogScript script;
            s->run();
            const QString expected = s->outcome();
            for (int i = 0; i < record.sent().size(); ++i)
                QTest::addRow("%s %d %s", qPrintable(step), i + 1, qPrintable(record.sent()[i].left(50))) << step << i + 1 << expected;
        }
    }
    void stepAcrossLostSession()
    {
        QFETCH(QString, step);
        QFETCH(int, at);
        QFETCH(QString, expected);
        execSql(QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
        const std::unique_ptr<Sale> s = newSale(step);
        bool completed = false;
        QStringList told;
        {
            Operator op;
            Breaker breaker(at);
            try {
                s->run();
                completed = true;
            } catch (const TmError &e) {
                // A TmError counts as the operator being told. A SilentAbort adds no message.
                told << e.message();
            } catch (const SilentAbort &) {
            }
            // What the operator saw comes first, followed by the exception message, if any.
            told = op.seen + told;
        }
        // Gets whether the step completed and every message shown, so it can check the operator
        // was told once when the step did not complete.
        checkToldOnce(completed, told);
        if (!completed) {
            // the operator does it again, on the session the module found again
            DialogScript script;
            // The retry runs under an empty script, so VERIFY_SCRIPT checks that it finishes
            // without showing anything.
            s->run();
            VERIFY_SCRIPT(script);
        }
        // Equal to the clean run's outcome, so a statement already executed before the break was
        // not written twice.
        QCOMPARE(s->outcome(), expected);
    }
};

TM_TEST_MAIN(TestSaleConnection)
#include "tst_saleconnection.moc"
