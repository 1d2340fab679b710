// Cancelling an order: the motive and permission checks, the card payment undone
// through the real client against the service mock, and a consistent order when
// any card step fails (a retry finishes the job without a second void).
#include "dataset/dataset.h"
#include "followup/cancellation.h"
#include "followup/screens/TF_TelemarketingPedidoCancelamento.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/paymentmock.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QToolButton>

namespace {

const QString SemMotivo = QStringLiteral("É Necessário Informar o Motivo de Cancelamento!");
const QString SemPermissao = QStringLiteral("Usuário sem pemissão para cancelar o pedido!");
const QString NaoIntegrada = QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");

QString state(int pedido)
{
    return adminValue(QStringLiteral("SELECT concat_ws('|', situacao, coalesce(sequencial_motivo_cancelamento::text, ''),"
                                     " coalesce(cartao_situacao, ''), coalesce(id_link, ''), coalesce(order_number_link, ''))"
                                     " FROM vanto_ven.pedido WHERE sequencial_pedido = :p"),
                      {{QStringLiteral("p"), pedido}})
        .toString();
}

} // namespace

class TestCancellation : public QObject {
    Q_OBJECT

    PaymentMock m_mock;

    // Order 21 with a link and, when given, the processor's order number.
    void linkedOrder(const QString &orderNumber)
    {
        TestDatabase::instance().exec(
            QStringLiteral("UPDATE vanto_ven.pedido SET id_link = 'L21', url_link = 'https://l/21', order_number_link = :n,"
                           " cartao_situacao = 'P', situacao = 'E' WHERE sequencial_pedido = 21;"),
            {{QStringLiteral("n"), orderNumber.isEmpty() ? QVariant() : QVariant(orderNumber)}});
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, data,"
            " vigencia_autorizacao, valor, status) VALUES (nextval('vanto_ven.sq_historico_transacao_cartao'), 21, 'A', now(),"
            " now() + interval '2 days', 320, 1)"));
    }
    bool confirma(double pedido, double motivo)
    {
        Cancellation c;
        c.pedido = pedido;
        return c.confirmar(motivo);
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("payments"));
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET cancelar_pedido = 1"));
        db.connectModule(QStringLiteral("1"));
        m_mock.setCredentials(QStringLiteral("cliente-id"), QStringLiteral("segredo-do-cliente"));
        QVERIFY(m_mock.start());
        db.exec(QStringLiteral("UPDATE vanto_mat.integracao_api SET url = :u WHERE id_integracao_api = 1"),
                {{QStringLiteral("u"), m_mock.baseUrl().toString()}});
    }

    void init()
    {
        TestDatabase::instance().exec(QStringLiteral(
            "DELETE FROM vanto_ven.historico_transacao_cartao; DELETE FROM vanto_mat.integracao_log;"
            "DELETE FROM vanto_ven.operacao_cartao_pendente;"
            "UPDATE vanto_ven.pedido SET id_link = NULL, url_link = NULL, order_number_link = NULL, cartao_situacao = NULL,"
            " situacao = 'A', data_cancelamento = NULL, sequencial_motivo_cancelamento = NULL"
            " WHERE sequencial_pedido IN (2, 20, 21, 22);"
            "UPDATE vanto_rh.funcionario SET cancelar_pedido = 1"));
        m_mock.clearScripts();
        m_mock.clearRequests();
    }

    // The motive list leaves out motive 1 and starts on the blank row, which cannot be confirmed.
    void motivesAndChecks()
    {
        TF_TelemarketingPedidoCancelamento screen;
        screen.pedido = 2;
        DialogScript script;
        script.expect(Dialogs::Kind::Warning, SemMotivo);
        screen.show();
        QCOMPARE(screen.cmbMotivo->currentData().toInt(), 0);
        QCOMPARE(screen.cmbMotivo->findData(1), -1);
        QVERIFY(screen.cmbMotivo->findData(3) > 0);
        screen.B_Confirmar->click();
        VERIFY_SCRIPT(script);
        QVERIFY(screen.isVisible());
        // no permission: the same screen, another motive
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_rh.funcionario SET cancelar_pedido = 0"));
        script.expect(Dialogs::Kind::Warning, SemPermissao);
        screen.cmbMotivo->setCurrentIndex(screen.cmbMotivo->findData(3));
        screen.B_Confirmar->click();
        VERIFY_SCRIPT(script);
        QVERIFY(screen.isVisible());
        QCOMPARE(state(2), QStringLiteral("A||||"));
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_rh.funcionario SET cancelar_pedido = 1"));
        screen.B_Confirmar->click();
        VERIFY_SCRIPT(script);
        QVERIFY(!screen.isVisible());
        QCOMPARE(state(2), QStringLiteral("C|3|||"));
        QVERIFY(m_mock.requests().isEmpty());
    }

    // A card order whose charge kind is not integrated stays as it was, with a warning.
    void notIntegratedCardKindIsLeftAlone()
    {
        DialogScript script;
        script.expect(Dialogs::Kind::Warning, NaoIntegrada);
        QVERIFY(!confirma(22, 3));
        VERIFY_SCRIPT(script);
        QCOMPARE(state(22), QStringLiteral("A||||"));
        QVERIFY(m_mock.requests().isEmpty());
    }

    // A link never paid: the query finds no order number, no void goes out, the link goes.
    void unpaidLink()
    {
        linkedOrder(QString());
        m_mock.script(QStringLiteral("ConsultarPagamentoIDLink"), PaymentMock::Reply::json(200, "{\"orders\":[]}"));
        m_mock.script(QStringLiteral("ExcluirLinkPagamento"), PaymentMock::Reply::empty(204));
        DialogScript script;
        QVERIFY(confirma(21, 3));
        VERIFY_SCRIPT(script);
        QCOMPARE(m_mock.requestsOf(QStringLiteral("ConsultarPagamentoIDLink")).size(), 1);
        QCOMPARE(m_mock.requestsOf(QStringLiteral("CancelarTransacao")).size(), 0);
        QCOMPARE(m_mock.requestsOf(QStringLiteral("ExcluirLinkPagamento")).size(), 1);
        QCOMPARE(state(21), QStringLiteral("C|3|C||"));
    }

    // Each card step failing once: the error names the service, the order is not
    // cancelled, and the retry completes with one void in all.
    void stepFails_data()
    {
        QTest::addColumn<QString>("orderNumber"); // known before the cancellation
        QTest::addColumn<QString>("route");       // the step that fails
        QTest::addColumn<QString>("afterFailure"); // the order between the two attempts
        QTest::addColumn<int>("voids");           // voids sent in all, the refused one included
        QTest::newRow("payment query") << "" << "ConsultarPagamentoIDLink" << "E||P|L21|" << 1;
        QTest::newRow("void") << "ON21" << "CancelarTransacao" << "E||P|L21|ON21" << 2;
        QTest::newRow("link deletion after the void") << "ON21" << "ExcluirLinkPagamento" << "E||C|L21|ON21" << 1;
        // the service voided and the connection closed before its answer: the
        // retry asks the service and does not void again
        QTest::newRow("void carried out, answer lost") << "ON21" << "CancelarTransacao!" << "E||P|L21|ON21" << 1;
    }
    void stepFails()
    {
        QFETCH(QString, orderNumber);
        QFETCH(QString, route);
        QFETCH(QString, afterFailure);
        QFETCH(int, voids);
        linkedOrder(orderNumber);
        m_mock.setPayment(QStringLiteral("L21"), QStringLiteral("ON21"), QStringLiteral("Authorized"), 32000);
        if (route.endsWith(QLatin1Char('!'))) {
            route.chop(1);
            m_mock.script(route, PaymentMock::Reply::withFault(PaymentMock::Fault::HandleThenClose));
        } else {
            m_mock.script(route, PaymentMock::Reply::json(500, "{\"message\":\"falhou\"}"));
        }
        m_mock.script(QStringLiteral("ExcluirLinkPagamento"), PaymentMock::Reply::empty(204));
        try {
            confirma(21, 3);
            QFAIL("the failed step must stop the cancellation");
        } catch (const TmError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Erro ao comunicar com a Cielo \r")), qPrintable(e.message()));
        }
        QCOMPARE(state(21), afterFailure);
        DialogScript script;
        QVERIFY(confirma(21, 3));
        VERIFY_SCRIPT(script);
        QCOMPARE(m_mock.requestsOf(QStringLiteral("CancelarTransacao")).size(), voids);
        QCOMPARE(state(21), QStringLiteral("C|3|C||ON21"));
    }

    // The database refusing the cancellation after the card steps: a retry finds
    // nothing left to do at the processor and cancels.
    void databaseFailsAfterTheCardSteps()
    {
        linkedOrder(QStringLiteral("ON21"));
        m_mock.setPayment(QStringLiteral("L21"), QStringLiteral("ON21"), QStringLiteral("Authorized"), 32000);
        m_mock.script(QStringLiteral("ExcluirLinkPagamento"), PaymentMock::Reply::empty(204));
        QVERIFY_THROWS_EXCEPTION(TmError, confirma(21, 99)); // no such motive
        QCOMPARE(state(21), QStringLiteral("E||C||ON21"));
        QVERIFY(confirma(21, 3));
        QCOMPARE(m_mock.requestsOf(QStringLiteral("CancelarTransacao")).size(), 1);
        QCOMPARE(m_mock.requestsOf(QStringLiteral("ExcluirLinkPagamento")).size(), 1);
        QCOMPARE(state(21), QStringLiteral("C|3|C||ON21"));
    }
};

TM_TEST_MAIN(TestCancellation)
#include "tst_cancellation.moc"
