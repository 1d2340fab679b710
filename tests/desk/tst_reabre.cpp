// Reopening an order: the guards and what reopening writes.
#include "desk/reabrepedido.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

using ReabrePedido::Pedido;

// Calls ReabrePedido on orders 2 and 7 of the small fixture and checks both the dialog it shows
// and the fechado, revalidar_pedido and distribution rows left behind.
class TestReabre : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.connectModule(QStringLiteral("1"));
    }

    void guards_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<int>("permissao");
        QTest::addColumn<int>("especie");
        QTest::addColumn<QString>("cartao");
        QTest::addColumn<bool>("transferencia");
        QTest::addColumn<int>("kind"); // -1: reopened, else the message kind
        QTest::addColumn<QString>("message");
        const QString semPermissao = QStringLiteral("Atenção! Usuário sem permissão para Reabrir pedido. Verifique!");
        const QString cartao = QStringLiteral(
            "Operação não permitida! Não é permitido Reabrir e/ou Alterar um Pedido que possui Pagamento por meio de "
            "Cartão de Crédito, porque já foi enviado Requisição de Pré-Autorização para a Operadora do Cartão!");
        const QString transf = QStringLiteral(
            "Operação não permitida! O Pedido selecionado é proveniente de uma transferência e não pode ser alterado nesta tela.");
        QTest::newRow("incomplete needs no permission") << "I" << 0 << 1 << "" << false << -1 << "";
        // An order in situacao A needs the permission; without it a warning is shown and nothing
        // changes.
        QTest::newRow("approved needs permission") << "A" << 0 << 1 << "" << false << int(Dialogs::Kind::Warning) << semPermissao;
        QTest::newRow("approved with permission") << "A" << 1 << 1 << "" << false << -1 << "";
        // Especie 2 with cartao P blocks with an error; the next row shows the same especie
        // passing when cartao is empty.
        QTest::newRow("card already sent") << "I" << 0 << 2 << "P" << false << int(Dialogs::Kind::Error) << cartao;
        QTest::newRow("card not yet sent") << "I" << 0 << 2 << "" << false << -1 << "";
        // An order named by a transfer order is blocked regardless of its situacao or permission.
        QTest::newRow("from a transfer") << "I" << 0 << 1 << "" << true << int(Dialogs::Kind::Error) << transf;
    }
    void guards()
    {
        QFETCH(QString, situacao);
        QFETCH(int, permissao);
        QFETCH(int, especie);
        QFETCH(QString, cartao);
        QFETCH(bool, transferencia);
        QFETCH(int, kind);
        QFETCH(QString, message);
        TestDatabase &db = TestDatabase::instance();
        // No WHERE clause: the permission is set for every employee, so whoever the session user
        // is gets it.
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET permite_reabrir_pedido = :p"), {{QStringLiteral("p"), permissao}});
        // Each row starts again from order 2 closed, not flagged for revalidation and with no
        // transfer, so no row depends on the one before it.
        db.exec(QStringLiteral("UPDATE vanto_ven.pedido SET fechado = 1, revalidar_pedido = 0 WHERE sequencial_pedido = 2;"
                               "DELETE FROM vanto_pcp.ordem_transferencia;"));
        // The transfer row points at order 2 through transf_sequencial_pedido.
        if (transferencia)
            db.exec(QStringLiteral("INSERT INTO vanto_pcp.ordem_transferencia (id_ordem_transferencia, transf_sequencial_pedido) VALUES (1, 2)"));
        Pedido p;
        p.sequencialPedido = 2;
        p.situacaoPedFiltro = situacao;
        p.idEspecieCobranca = especie;
        p.cartaoSituacao = cartao;
        DialogScript script;
        // A negative kind means no dialog is expected at all.
        if (kind >= 0)
            script.expect(Dialogs::Kind(kind), message);
        // reabrir returns true only when the order was reopened.
        QCOMPARE(ReabrePedido::reabrir(p), kind < 0);
        VERIFY_SCRIPT(script);
        // Reopening sets fechado to 0 and revalidar_pedido to 1; every refusal leaves the 1 and 0
        // written above.
        QCOMPARE(adminValue(QStringLiteral("SELECT fechado FROM vanto_ven.pedido WHERE sequencial_pedido = 2")).toInt(), kind < 0 ? 0 : 1);
        QCOMPARE(adminValue(QStringLiteral("SELECT revalidar_pedido FROM vanto_ven.pedido WHERE sequencial_pedido = 2")).toInt(), kind < 0 ? 1 : 0);
    }

    // Reopening an order that generated store orders undoes them and sets it back to 'A'.
    void distributedOrderIsUndone()
    {
        // the split: the original cancelled for the network, one store order made from it
        TestDatabase::instance().exec(QStringLiteral(
            "UPDATE vanto_ven.pedido SET situacao = 'C', sequencial_motivo_cancelamento = 1, data_cancelamento = now()"
            " WHERE sequencial_pedido = 7;"
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, situacao,"
            " origem, sequencial_pedido_origem) VALUES (300, '300', 1, 11, 'A', 'T', 7);"));
        // Checks the setup: at least one order has 7 as its origin.
        QVERIFY(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 7")).toInt() > 0);
        Pedido p;
        p.sequencialPedido = 7;
        p.situacaoPedFiltro = QStringLiteral("I");
        p.idEspecieCobranca = 1;
        p.distribuicaoRede = 1;
        // Order 7 with distribuicaoRede 1 and a child order counts as distributed.
        QVERIFY(ReabrePedido::possuiPedidosDistribuidos(p));
        Pedido store = p;
        store.sequencialPedidoOrigem = 7; // a store order is not itself distributed
        QVERIFY(!ReabrePedido::possuiPedidosDistribuidos(store));
        DialogScript script;
        // The undo runs without any question or warning.
        QVERIFY(ReabrePedido::reabrir(p));
        VERIFY_SCRIPT(script);
        // The store order is deleted, and order 7 reads A01: situacao A, fechado 0,
        // revalidar_pedido 1.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 7")).toInt(), 0);
        QCOMPARE(adminValue(QStringLiteral("SELECT situacao || fechado || revalidar_pedido FROM vanto_ven.pedido WHERE sequencial_pedido = 7")).toString(),
                 QStringLiteral("A01"));
        // With its children gone, order 7 is no longer distributed.
        QVERIFY(!ReabrePedido::possuiPedidosDistribuidos(p));
    }

    // An invoiced store order makes the reopening fail with the database's message,
    // and the order keeps its state: nothing of the reopening block is kept.
    void distributedOrderWithInvoicedStoreOrderStays()
    {
        TestDatabase &db = TestDatabase::instance();
        // Order 7 is made closed and cancelled, and store order 310 derived from it is set to
        // situacao F.
        db.exec(QStringLiteral(
            "UPDATE vanto_ven.pedido SET situacao = 'C', sequencial_motivo_cancelamento = 1, data_cancelamento = now(),"
            " fechado = 1, revalidar_pedido = 0 WHERE sequencial_pedido = 7;"
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, situacao,"
            " origem, sequencial_pedido_origem) VALUES (310, '310', 1, 11, 'F', 'T', 7);"));
        Pedido p;
        p.sequencialPedido = 7;
        p.situacaoPedFiltro = QStringLiteral("I");
        p.idEspecieCobranca = 1;
        p.distribuicaoRede = 1;
        DialogScript script;
        QString message;
        // The TmError is caught so the state can still be checked; if nothing is thrown, message
        // stays empty and the compare below fails.
        try {
            ReabrePedido::reabrir(p);
        } catch (const TmError &e) {
            // The text is the database's message naming both the store order and the origin order.
            message = e.message();
        }
        VERIFY_SCRIPT(script);
        QCOMPARE(message, QStringLiteral("O pedido 310 da rede de lojas já foi faturado. A distribuição do pedido 7 não pode ser desfeita."));
        // The store order is still there.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 7")).toInt(), 1);
        // C110 is situacao C, cancellation reason 1, fechado 1 and revalidar_pedido 0: all as set
        // before the call.
        QCOMPARE(adminValue(QStringLiteral("SELECT situacao || sequencial_motivo_cancelamento || fechado || revalidar_pedido"
                                           " FROM vanto_ven.pedido WHERE sequencial_pedido = 7")).toString(),
                 QStringLiteral("C110"));
    }
};

TM_TEST_MAIN(TestReabre)
#include "tst_reabre.moc"
