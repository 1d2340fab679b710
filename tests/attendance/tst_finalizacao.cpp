// Finishing an attendance's order: the checks, the closing by the ERP, the
// pending writes that never undo it, the stock of cut orders, the card link.
#include "attendance/finalization.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

namespace {

QString orderState(int pedido)
{
    return adminValue(QStringLiteral("SELECT concat_ws('|', situacao, fechado, revalidar_pedido) FROM vanto_ven.pedido"
                                     " WHERE sequencial_pedido = :P"),
                      {{QStringLiteral("P"), pedido}})
        .toString();
}

} // namespace

class TestFinalizacao : public QObject {
    Q_OBJECT

    struct Run {
        std::unique_ptr<FixtureAttendance> a;
        std::unique_ptr<OrderFinalization> f;
        int pedido = 0;
        bool discarded = false;
    };

    // A new order of client 12 in mode "Insert" with the products given (product,
    // quantity, price), stored as the attendance stores them.
    Run insertOrder(const QList<std::tuple<int, double, double>> &products, int especie = 1)
    {
        Run r;
        r.a = std::make_unique<FixtureAttendance>();
        // the charge kind chosen in the summary
        r.a->dm().CDS_Pedido->setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), especie);
        r.a->dm().CDS_Cobranca->locate(QStringLiteral("ID_ESPECIE_COBRANCA"), especie);
        r.pedido = int(r.a->storeOrder());
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET revalidar_pedido = 1, fechado = 0"
                                                     " WHERE sequencial_pedido = :P"),
                                      {{"P", r.pedido}});
        for (const auto &[produto, quantidade, preco] : products)
            r.a->add(produto, quantidade, preco, produto == 1 ? QStringLiteral("UN") : QStringLiteral("KG"));
        r.f = std::make_unique<OrderFinalization>(r.a->dm());
        r.f->empresa = 1;
        r.f->descartaPedidoVazio = [&r] { r.discarded = true; };
        r.f->verificaPrecoMinimo = [] { return false; };
        return r;
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.loadFixture(QStringLiteral("payments"));
        db.connectModule(QStringLiteral("1"));
    }

    // A valid order is closed by the ERP; the held header's open flag is not
    // written back over it.
    void closesValidOrder()
    {
        Run r = insertOrder({{1, 6, 10}});
        QVERIFY(r.f->finalizarPedido());
        QCOMPARE(r.f->sequencial_pedido, double(r.pedido));
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|1|0"));
        QCOMPARE(r.a->dm().CDS_Pedido->value(QStringLiteral("FECHADO")).toInt(), 0);
    }

    // Valid but incomplete (below the agent's minimum order): kept open, no error.
    void incompleteOrderStaysOpen()
    {
        Run r = insertOrder({{2, 1, 20}});
        QVERIFY(r.f->finalizarPedido());
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|0|1"));
    }

    void validationErrorLeavesOrderOpen()
    {
        Run r = insertOrder({{1, 6, 10}});
        // the order's charge kind no longer allowed with any condition
        TestDatabase &db = TestDatabase::instance();
        const QString kind = QStringLiteral("UPDATE vanto_fin.especie_cobranca SET permite_a_vista = :V, permite_a_prazo = :V"
                                            " WHERE id_especie_cobranca = 1");
        db.exec(kind, {{"V", 0}});
        QVERIFY_THROWS_EXCEPTION(TmError, r.f->finalizarPedido());
        db.exec(kind, {{"V", 1}});
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|0|1"));
    }

    void emptyOrderIsDiscarded()
    {
        Run r = insertOrder({});
        QVERIFY(r.f->finalizarPedido());
        QVERIFY(r.discarded);
    }

    void alteringCardOrderRefused()
    {
        Run r = insertOrder({{1, 6, 10}}, 2);
        // the card order altered in a later attendance
        r.f.reset();
        r.a = std::make_unique<FixtureAttendance>(QStringLiteral("Edit"), r.pedido);
        r.f = std::make_unique<OrderFinalization>(r.a->dm());
        r.f->empresa = 1;
        // a pending header change stays unwritten
        r.a->dm().CDS_Pedido->edit();
        r.a->dm().CDS_Pedido->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), 99);
        DialogScript script;
        script.expect(Notices::Kind::Aviso,
                      QStringLiteral("Operação não permitida! Não é permitido Reabrir eou Alterar um Pedido que possui "
                                     "Pagamento por meio de Cartão de Crédito, porque já foi enviado Requisição de "
                                     "Pré-Autorização para a Operadora do Cartão! "));
        QVERIFY(!r.f->finalizarPedido());
        VERIFY_SCRIPT(script);
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|0|1"));
        QVERIFY(adminValue(QStringLiteral("SELECT quantidade_prevista FROM vanto_ven.pedido WHERE sequencial_pedido = :P"),
                           {{"P", r.pedido}})
                    .isNull());
    }

    // The closed flag the database keeps: what the ERP's closing wrote is never
    // undone by the pending header write; with open orders allowed, an altered
    // order is closed by that write only when no item is below its minimum.
    void closedFlag_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("permiteAberto");
        QTest::addColumn<bool>("abaixoMinimo");
        QTest::addColumn<int>("fechado");
        QTest::newRow("Edit, closed by the ERP") << "Edit" << 0 << false << 1;
        QTest::newRow("Edit, closed by the ERP, an item below its minimum") << "Edit" << 0 << true << 1;
        QTest::newRow("Edit, open allowed") << "Edit" << 1 << false << 1;
        QTest::newRow("Edit, open allowed, an item below its minimum") << "Edit" << 1 << true << 0;
        QTest::newRow("Insert, open allowed") << "Insert" << 1 << false << 0;
    }
    void closedFlag()
    {
        QFETCH(QString, mode);
        QFETCH(int, permiteAberto);
        QFETCH(bool, abaixoMinimo);
        QFETCH(int, fechado);
        Run r = insertOrder({{1, 6, 10}});
        if (mode == QLatin1String("Edit")) {
            // an order stored before, altered in this attendance
            r.f.reset();
            r.a.reset();
            r.a = std::make_unique<FixtureAttendance>(mode, r.pedido);
            r.f = std::make_unique<OrderFinalization>(r.a->dm());
            r.f->empresa = 1;
        }
        r.f->permiteFinalizarVendaSemFecharPedido = permiteAberto;
        r.f->verificaPrecoMinimo = [abaixoMinimo] { return abaixoMinimo; };
        QVERIFY(r.f->finalizarPedido());
        QCOMPARE(adminValue(QStringLiteral("SELECT fechado FROM vanto_ven.pedido WHERE sequencial_pedido = :P"), {{"P", r.pedido}})
                     .toInt(),
                 fechado);
    }

    // Keyed list 91 marks the items whose cuts came back into the order. A refused
    // mark is told, leaves the list for the next finish and the replication mode off.
    void redeemedCuts()
    {
        TestDatabase &db = TestDatabase::instance();
        insertOpenOrder(880);
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " quantidade, valor_unitario, quantidade_corte) VALUES"
                               " (8801, 880, 1, 3, 10, 3), (8802, 880, 1, 4, 10, 4), (8803, 880, 2, 5, 20, 5)"));
        db.exec(QStringLiteral(
            "CREATE FUNCTION tst_recusa_resgate() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN RAISE EXCEPTION 'resgate recusado'; END $$;"
            "CREATE TRIGGER tst_recusa_resgate BEFORE UPDATE OF quantidade_resgatada ON vanto_ven.item_pedido"
            " FOR EACH ROW WHEN (NEW.sequencial_item_pedido = 8803) EXECUTE FUNCTION tst_recusa_resgate()"));
        const QString resgatadas = QStringLiteral(
            "SELECT string_agg(concat(sequencial_item_pedido, '=', quantidade_resgatada::integer), ',' ORDER BY sequencial_item_pedido)"
            " FROM vanto_ven.item_pedido WHERE sequencial_pedido = 880");
        const QString lista = QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 91");
        const QString replicacao = QStringLiteral("SELECT current_setting('vanto.replicacao', true)");
        InsereClausulaInNumeros(91, {8801, 8803});

        Run r = insertOrder({{1, 6, 10}});
        {
            DialogScript script;
            script.expect(Notices::Kind::Erro, QStringLiteral("resgate recusado"));
            QVERIFY(r.f->finalizarPedido());
            VERIFY_SCRIPT(script);
        }
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|1|0"));
        QCOMPARE(adminValue(resgatadas).toString(), QStringLiteral("8801=,8802=,8803="));
        QCOMPARE(sqlValue(lista).toInt(), 2);
        QCOMPARE(sqlValue(replicacao).toString(), QStringLiteral("0"));

        db.exec(QStringLiteral("DROP TRIGGER tst_recusa_resgate ON vanto_ven.item_pedido"));
        DialogScript script;
        r.f->registraResgateCortes();
        VERIFY_SCRIPT(script);
        QCOMPARE(adminValue(resgatadas).toString(), QStringLiteral("8801=3,8802=,8803=5"));
        QCOMPARE(sqlValue(lista).toInt(), 0);
        QCOMPARE(sqlValue(replicacao).toString(), QStringLiteral("0"));
    }

    // A card order whose link cannot be made stays open with the service's answer.
    void cardLinkFailureStopsBeforeClosing()
    {
        Run r = insertOrder({{1, 6, 10}}, 2);
        try {
            r.f->finalizarPedido();
            QFAIL("no error");
        } catch (const TmError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Erro ao comunicar com a Cielo \r")), qPrintable(e.message()));
        }
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|0|1"));
    }

    // Automatic cut: the order's own stored quantity counts as available.
    void stockOfCutOrders_data()
    {
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<bool>("rede");
        QTest::addColumn<int>("outcome"); // 1 finished, 0 refused, -1 silent abort
        QTest::newRow("covered") << 60.0 << false << 1;
        QTest::newRow("short") << 12000.0 << false << 0;
        QTest::newRow("short, distributed") << 12000.0 << true << -1;
    }
    void stockOfCutOrders()
    {
        QFETCH(double, quantidade);
        QFETCH(bool, rede);
        QFETCH(int, outcome);
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 1 WHERE codigo_empresa = 1"));
        db.exec(QStringLiteral("UPDATE vanto_mat.saldo_estoque SET quantidade = 10000 WHERE sequencial_produto = 1 AND codigo_almoxarifado = 1"));
        // available without this order, plus its own quantity
        const int disponivel = adminValue(QStringLiteral("SELECT qtde_disponivel_producao FROM"
                                                         " vanto_mat_pkg_saldo_estoque.ppl_saldo_disponivel(1, 0, 500, now()::date)"
                                                         " WHERE sequencial_produto = 1")).toInt();
        Run r = insertOrder({{1, quantidade, 10}});
        r.a->dm().Q_ParametrosVendas->setParam(QStringLiteral("CODIGO_EMPRESA"), 1);
        r.a->dm().Q_ParametrosVendas->open();
        r.f->negotiation.porItem = true;
        r.f->distribuicaoRede = rede;
        DialogScript script;
        if (outcome <= 0)
            script.expect(Notices::Kind::Erro,
                          QStringLiteral("Operação não permitida! Foram informadas 12000 unidades para o produto (1001-CAIXA DE PARAFUSOS) e a "
                                         "digitação de pedidos está configurado para Corte Automático de Pedido e o Produto "
                                         "(1001-CAIXA DE PARAFUSOS) possui %1 no estoque.)")
                              .arg(adminValue(QStringLiteral("SELECT qtde_disponivel_producao FROM"
                                                             " vanto_mat_pkg_saldo_estoque.ppl_saldo_disponivel(1, 0, 500, now()::date)"
                                                             " WHERE sequencial_produto = 1")).toInt() + 12000));
        QVERIFY(disponivel < 12000);
        if (outcome < 0)
            script.expect(Notices::Kind::Aviso,
                          QStringLiteral("Pedido não possui saldo, para seguir desmarque a opção \"Distribuição de Rede\"! "));
        if (outcome < 0)
            QVERIFY_THROWS_EXCEPTION(SilentAbort, r.f->finalizarPedido());
        else
            QCOMPARE(r.f->finalizarPedido(), outcome == 1);
        VERIFY_SCRIPT(script);
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 0 WHERE codigo_empresa = 1"));
        db.exec(QStringLiteral("UPDATE vanto_mat.saldo_estoque SET quantidade = 100 WHERE sequencial_produto = 1 AND codigo_almoxarifado = 1"));
    }
};

TM_TEST_MAIN(TestFinalizacao)
#include "tst_finalizacao.moc"
