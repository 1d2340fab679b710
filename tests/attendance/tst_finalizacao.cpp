// Finishing an attendance's order: the checks, the closing by the ERP, the
// pending writes that never undo it, the stock of cut orders, the card link.
#include "attendance/finalization.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "orders/TDMTelemarketing.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <cmath>

namespace {

QString orderState(int pedido)
{
    // Gives "situacao|fechado|revalidar_pedido", read as admin. For example, "A|0|1" is the state
    // insertOrder leaves: open and marked for revalidation.
    return adminValue(QStringLiteral("SELECT concat_ws('|', situacao, fechado, revalidar_pedido) FROM vanto_ven.pedido"
                                     " WHERE sequencial_pedido = :P"),
                      {{QStringLiteral("P"), pedido}})
        .toString();
}

} // namespace

class TestFinalizacao : public QObject {
    Q_OBJECT

    struct Run {
        // a is declared before f, so f is destroyed first. Each time a is replaced in this file, f
        // is reset before it.
        std::unique_ptr<FixtureAttendance> a;
        std::unique_ptr<OrderFinalization> f;
        int pedido = 0;
        // Set only by the descartaPedidoVazio callback that insertOrder installs.
        bool discarded = false;
    };

    // A new order of the client in mode "Insert" with the products given (product,
    // quantity, price), stored as the attendance stores them.
    Run insertOrder(const QList<std::tuple<int, double, double>> &products, int especie = 1, int cliente = 12)
    {
        Run r;
        r.a = std::make_unique<FixtureAttendance>(QStringLiteral("Insert"), 0, cliente);
        // the charge kind chosen in the summary
        r.a->dm().CDS_Pedido->setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), especie);
        r.a->dm().CDS_Cobranca->locate(QStringLiteral("ID_ESPECIE_COBRANCA"), especie);
        r.pedido = int(r.a->storeOrder());
        // After storing, the order is put in the state of a stored but unfinished order: fechado
        // 0, revalidar_pedido 1. A refused finish must leave exactly this state, "A|0|1".
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET revalidar_pedido = 1, fechado = 0"
                                                     " WHERE sequencial_pedido = :P"),
                                      {{"P", r.pedido}});
        for (const auto &[produto, quantidade, preco] : products)
            r.a->add(produto, quantidade, preco, produto == 1 ? QStringLiteral("UN") : QStringLiteral("KG"));
        r.f = std::make_unique<OrderFinalization>(r.a->dm());
        r.f->empresa = 1;
        r.f->descartaPedidoVazio = [&r] { r.discarded = true; };
        // By default no item counts as below its minimum price; closedFlag replaces this.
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
        // The module connects here, after the fixtures are loaded.
        db.connectModule(QStringLiteral("1"));
    }

    // A valid order is closed by the ERP; the held header's open flag is not
    // written back over it.
    void closesValidOrder()
    {
        Run r = insertOrder({{1, 6, 10}});
        QVERIFY(r.f->finalizarPedido());
        // The finalization reports the stored order's number as a double.
        QCOMPARE(r.f->sequencial_pedido, double(r.pedido));
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|1|0"));
        // The database says closed (1), while the attendance's held header still says 0. This
        // shows the finish did not write the header's flag back over the ERP's.
        QCOMPARE(r.a->dm().CDS_Pedido->value(QStringLiteral("FECHADO")).toInt(), 0);
    }

    // Valid but incomplete (below the agent's minimum order): kept open, no error.
    void incompleteOrderStaysOpen()
    {
        // Quantity 1 at price 20 is valid but below the minimum order, so finalizarPedido still
        // returns true and the order stays "A|0|1".
        Run r = insertOrder({{2, 1, 20}});
        QVERIFY(r.f->finalizarPedido());
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|0|1"));
    }

    void validationErrorLeavesOrderOpen()
    {
        Run r = insertOrder({{1, 6, 10}});
        // the order's charge kind no longer allowed with any condition
        TestDatabase &db = TestDatabase::instance();
        // One named value :V is bound to both flags, switching the kind off for cash and for term
        // at once.
        const QString kind = QStringLiteral("UPDATE vanto_fin.especie_cobranca SET permite_a_vista = :V, permite_a_prazo = :V"
                                            " WHERE id_especie_cobranca = 1");
        db.exec(kind, {{"V", 0}});
        QVERIFY_THROWS_EXCEPTION(TmError, r.f->finalizarPedido());
        // The kind is allowed again before the state check, so later tests find it as the fixture
        // left it.
        db.exec(kind, {{"V", 1}});
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|0|1"));
    }

    void emptyOrderIsDiscarded()
    {
        // With no items the order goes to descartaPedidoVazio; finalizarPedido still returns true.
        Run r = insertOrder({});
        QVERIFY(r.f->finalizarPedido());
        QVERIFY(r.discarded);
    }

    void alteringCardOrderRefused()
    {
        // Charge kind 2 makes this a card order.
        Run r = insertOrder({{1, 6, 10}}, 2);
        // the card order altered in a later attendance
        r.f.reset();
        // The attendance is reopened in "Edit" on the stored order, as a later attendance would
        // be.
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
        // Traced through the rows: "Edit" with open orders allowed closes (1) unless an item is
        // below its minimum (0). "Insert" with open orders allowed stays 0. When open orders are
        // not allowed, the ERP's close (1) stands either way.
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
        // For "Edit", the stored order is loaded into a new attendance, and a new finalization is
        // built on that attendance.
        if (mode == QLatin1String("Edit")) {
            // an order stored before, altered in this attendance
            r.f.reset();
            r.a.reset();
            r.a = std::make_unique<FixtureAttendance>(mode, r.pedido);
            r.f = std::make_unique<OrderFinalization>(r.a->dm());
            r.f->empresa = 1;
        }
        r.f->permiteFinalizarVendaSemFecharPedido = permiteAberto;
        // The minimum-price check answers with the row's value, which decides the last two "Edit"
        // rows.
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
        // Order 880 gets three items whose cut quantities are 3, 4 and 5.
        insertOpenOrder(880);
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " quantidade, valor_unitario, quantidade_corte) VALUES"
                               " (8801, 880, 1, 3, 10, 3), (8802, 880, 1, 4, 10, 4), (8803, 880, 2, 5, 20, 5)"));
        // The trigger refuses any mark on item 8803 only, so one finish meets one refused mark
        // among others that would succeed.
        db.exec(QStringLiteral(
            "CREATE FUNCTION tst_recusa_resgate() RETURNS trigger LANGUAGE plpgsql AS $$"
            " BEGIN RAISE EXCEPTION 'resgate recusado'; END $$;"
            "CREATE TRIGGER tst_recusa_resgate BEFORE UPDATE OF quantidade_resgatada ON vanto_ven.item_pedido"
            " FOR EACH ROW WHEN (NEW.sequencial_item_pedido = 8803) EXECUTE FUNCTION tst_recusa_resgate()"));
        // A null quantidade_resgatada prints as nothing, so "8801=" means unmarked.
        const QString resgatadas = QStringLiteral(
            "SELECT string_agg(concat(sequencial_item_pedido, '=', quantidade_resgatada::integer), ',' ORDER BY sequencial_item_pedido)"
            " FROM vanto_ven.item_pedido WHERE sequencial_pedido = 880");
        const QString lista = QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 91");
        const QString replicacao = QStringLiteral("SELECT current_setting('vanto.replicacao', true)");
        // List 91 names 8801 and 8803; 8802 is never listed and must stay unmarked.
        InsereClausulaInNumeros(91, {8801, 8803});

        Run r = insertOrder({{1, 6, 10}});
        {
            DialogScript script;
            script.expect(Notices::Kind::Erro, QStringLiteral("resgate recusado"));
            // The refusal is shown as an error, but the finish still succeeds and the order closes
            // ("A|1|0").
            QVERIFY(r.f->finalizarPedido());
            VERIFY_SCRIPT(script);
        }
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|1|0"));
        // Nothing was marked, not even 8801, and both list entries remain for the next finish.
        QCOMPARE(adminValue(resgatadas).toString(), QStringLiteral("8801=,8802=,8803="));
        QCOMPARE(sqlValue(lista).toInt(), 2);
        // current_setting with true returns null rather than failing when unset; "0" means
        // replication mode was left off.
        QCOMPARE(sqlValue(replicacao).toString(), QStringLiteral("0"));

        db.exec(QStringLiteral("DROP TRIGGER tst_recusa_resgate ON vanto_ven.item_pedido"));
        DialogScript script;
        // Once the trigger is gone, a second call marks each listed item with its cut quantity
        // (8801=3, 8803=5), empties the list and shows nothing.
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
            // A card order (kind 2) tries to make its card link before closing.
            r.f->finalizarPedido();
            QFAIL("no error");
        } catch (const TmError &e) {
            // The message must begin with the card service's text followed by a carriage return.
            // On failure the full message is printed.
            QVERIFY2(e.message().startsWith(QStringLiteral("Erro ao comunicar com a Cielo \r")), qPrintable(e.message()));
        }
        // The error comes before closing, so the order stays "A|0|1".
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|0|1"));
    }

    // The per-order limit: the client's, or the network's when the client's is 0;
    // 0 in both is no limit; an order paid by card is not held by it.
    void orderLimit_data()
    {
        QTest::addColumn<double>("cliente");
        QTest::addColumn<double>("rede");
        QTest::addColumn<bool>("cartao");
        QTest::addColumn<bool>("recusado");
        // The order is worth 60 (6 × 10). Client 50 < 60 is refused. Client 100 covers it, and the
        // network's 30 is ignored. Client 0 falls back to the network's 50 < 60, refused. Both at
        // 0 mean no limit. A card order passes despite 50.
        QTest::newRow("over the client's limit") << 50.0 << 0.0 << false << true;
        QTest::newRow("the client's limit covers, the network's not used") << 100.0 << 30.0 << false << false;
        QTest::newRow("the network's when the client has none") << 0.0 << 50.0 << false << true;
        QTest::newRow("none in both: no limit") << 0.0 << 0.0 << false << false;
        QTest::newRow("card charge kind") << 50.0 << 0.0 << true << false;
    }
    void orderLimit()
    {
        QFETCH(double, cliente);
        QFETCH(double, rede);
        QFETCH(bool, cartao);
        QFETCH(bool, recusado);
        TestDatabase &db = TestDatabase::instance();
        // an order worth 60 of store 11 of head office 10
        Run r = insertOrder({{1, 6, 10}}, 1, 11);
        // The limit holds only when both the order's category and the client have their block
        // flags set.
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 1 WHERE sequencial_categoria_pedido = 1"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 1, limite_pedido = :C WHERE codigo_cliente = 11"),
                {{"C", cliente}});
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET limite_pedido = :R WHERE codigo_cliente = 10"), {{"R", rede}});
        TDMTelemarketing &dm = r.a->dm();
        // The credit datasets are reopened for client 11, company 1 and this order, so they read
        // the limits just written.
        for (DataSet *c : {dm.CDS_Credito_Cliente, dm.CDS_Credito_Rede}) {
            c->close();
            c->setParamsFrom({{QStringLiteral("CODIGO_CLIENTE"), 11}, {QStringLiteral("CODIGO_EMPRESA"), 1},
                              {QStringLiteral("SEQUENCIAL_PEDIDO"), r.pedido}});
            c->open();
        }
        // opened by the finalization for the order's category and client
        dm.Q_Categoria_Limite->close();
        dm.Q_LimiteCliente->close();
        // "CT" marks a card charge; any other code leaves the limit in force.
        r.f->tipoCobranca = [cartao] { return cartao ? QStringLiteral("CT") : QStringLiteral("BL"); };
        DialogScript script;
        if (recusado) {
            script.expect(Notices::Kind::Aviso, QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
            // A refused order shows the notice and ends with SilentAbort, not with false.
            QVERIFY_THROWS_EXCEPTION(SilentAbort, r.f->finalizarPedido());
        } else {
            QVERIFY(r.f->finalizarPedido());
        }
        VERIFY_SCRIPT(script);
        QCOMPARE(orderState(r.pedido), recusado ? QStringLiteral("A|0|1") : QStringLiteral("A|1|0"));
        // The flags and limits go back to 0 so the next row and later tests start without limits.
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 0 WHERE sequencial_categoria_pedido = 1;"
                               "UPDATE vanto_fin.cliente SET bloqueio_limite = 0, limite_pedido = 0 WHERE codigo_cliente IN (10, 11)"));
    }

    // A mix order: a foreseen quantity above the items' is refused before closing;
    // one they reach is closed with the items' quantity as the foreseen one.
    void mixQuantity_data()
    {
        QTest::addColumn<double>("prevista");
        QTest::addColumn<bool>("recusado");
        QTest::newRow("not reached") << 1000.0 << true;
        QTest::newRow("reached") << 1.0 << false;
    }
    void mixQuantity()
    {
        QFETCH(double, prevista);
        QFETCH(bool, recusado);
        Run r = insertOrder({{1, 6, 10}});
        // Only a mix negotiation compares the foreseen quantity with the items' total.
        r.f->negotiation.mix = true;
        DataSet *p = r.a->dm().CDS_Pedido;
        p->edit();
        p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), prevista);
        // The items' total is read before finishing (6 here), so the stored foreseen quantity can
        // be compared with it.
        const double itens = r.a->dm().CDS_TempItemPedido->value(QStringLiteral("TOTAL_QUANTIDADE_ITEM")).toDouble();
        QVERIFY(itens > 0);
        DialogScript script;
        if (recusado) {
            script.expect(Notices::Kind::Aviso,
                          QStringLiteral("Atenção! O Total de itens do Pedido não atingiu a quantidade Prevista! Ajuste a "
                                         "Quantidade Prevista para realizar o Fechamento do Pedido!"));
            QVERIFY_THROWS_EXCEPTION(SilentAbort, r.f->finalizarPedido());
        } else {
            QVERIFY(r.f->finalizarPedido());
            // With 1.0 foreseen, the order closes and the stored foreseen quantity becomes the
            // items' total, 6.
            QCOMPARE(adminValue(QStringLiteral("SELECT quantidade_prevista FROM vanto_ven.pedido WHERE sequencial_pedido = :P"),
                                {{"P", r.pedido}}).toDouble(),
                     itens);
        }
        VERIFY_SCRIPT(script);
        QCOMPARE(orderState(r.pedido), recusado ? QStringLiteral("A|0|1") : QStringLiteral("A|1|0"));
    }

    // Items in the attendance but none stored with the order: discarded, not finished.
    void noStoredItems()
    {
        Run r = insertOrder({{1, 6, 10}});
        // The attendance still holds its item, but none is stored with the order.
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"),
                                      {{"P", r.pedido}});
        // Such an order goes to descartaPedidoVazio and returns false, unlike the empty order,
        // which returns true.
        QVERIFY(!r.f->finalizarPedido());
        QVERIFY(r.discarded);
        QCOMPARE(orderState(r.pedido), QStringLiteral("A|0|1"));
    }

    // An altered network order is closed into one set of store orders, though the
    // generation runs again after the pending writes.
    void alteredNetworkOrderGeneratesOneSet()
    {
        TestDatabase &db = TestDatabase::instance();
        Run r = insertOrder({{1, 6, 10}});
        // The order is marked for network distribution.
        db.exec(QStringLiteral("UPDATE vanto_ven.pedido SET distribuicao_rede = 1 WHERE sequencial_pedido = :P"), {{"P", r.pedido}});
        // Each stored item is split between stores 13 (quantity 2) and 14 (quantity 4). The id is
        // offset by the order number so rows from different orders do not clash.
        db.exec(QStringLiteral("INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido,"
                               " codigo_cliente_1, codigo_cliente_2, quantidade_1, quantidade_2)"
                               " SELECT 8900 + :P, sequencial_item_pedido, 13, 14, 2, 4 FROM vanto_ven.item_pedido"
                               " WHERE sequencial_pedido = :P"),
                {{"P", r.pedido}});
        r.f.reset();
        r.a = std::make_unique<FixtureAttendance>(QStringLiteral("Edit"), r.pedido);
        r.f = std::make_unique<OrderFinalization>(r.a->dm());
        r.f->empresa = 1;
        r.f->verificaPrecoMinimo = [] { return false; };
        // The trigger counts each time the order turns to situacao 'C' with motive 1. PUBLIC may
        // insert because the trigger runs as the module's login.
        db.exec(QStringLiteral("CREATE TABLE tst_geracoes (n integer); GRANT INSERT, SELECT ON tst_geracoes TO PUBLIC;"
                               "CREATE FUNCTION tst_conta_geracao() RETURNS trigger LANGUAGE plpgsql AS $$"
                               " BEGIN IF NEW.sequencial_motivo_cancelamento = 1 AND NEW.situacao = 'C' AND OLD.situacao <> 'C' THEN"
                               " INSERT INTO tst_geracoes VALUES (1); END IF; RETURN NEW; END $$;"
                               "CREATE TRIGGER tst_conta_geracao AFTER UPDATE ON vanto_ven.pedido FOR EACH ROW"
                               " EXECUTE FUNCTION tst_conta_geracao()"));
        QVERIFY(r.f->finalizarPedido());
        const QVariantMap key{{"P", r.pedido}};
        // Exactly one order for each store, 13 and 14, comes from the original.
        QCOMPARE(adminValue(QStringLiteral("SELECT string_agg(codigo_cliente::text, ',' ORDER BY codigo_cliente)"
                                           " FROM vanto_ven.pedido WHERE sequencial_pedido_origem = :P"), key).toString(),
                 QStringLiteral("13,14"));
        QCOMPARE(adminValue(QStringLiteral("SELECT situacao || sequencial_motivo_cancelamento FROM vanto_ven.pedido"
                                           " WHERE sequencial_pedido = :P"), key).toString(),
                 QStringLiteral("C1"));
        // A count of 2 shows the generation ran twice, yet the check above finds a single set of
        // store orders.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM tst_geracoes")).toInt(), 2);
        db.exec(QStringLiteral("DROP TRIGGER tst_conta_geracao ON vanto_ven.pedido; DROP FUNCTION tst_conta_geracao();"
                               "DROP TABLE tst_geracoes"));
    }

    // The stock of a cut order, in whole units rounded half to even; a product the
    // stock does not list has nothing available.
    void stockRows_data()
    {
        // The quantity is rounded half to even before the comparison. 10.4 and 10.5 both become
        // 10, which is covered by 10. 11.5 becomes 12, which exceeds 11. Without a stock row, 0 is
        // available.
        QTest::addColumn<int>("disponivel"); // -1: no stock row
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<bool>("cobre");
        QTest::newRow("10.4 against 10") << 10 << 10.4 << true;
        QTest::newRow("10.5 against 10") << 10 << 10.5 << true;
        QTest::newRow("11.5 against 11") << 11 << 11.5 << false;
        QTest::newRow("no stock row") << -1 << 1.0 << false;
    }
    void stockRows()
    {
        QFETCH(int, disponivel);
        QFETCH(double, quantidade);
        QFETCH(bool, cobre);
        TestDatabase &db = TestDatabase::instance();
        const QString atual = QStringLiteral("SELECT qtde_disponivel_producao FROM"
                                             " vanto_mat_pkg_saldo_estoque.ppl_saldo_disponivel(1, 0, 500, now()::date)"
                                             " WHERE sequencial_produto = 1");
        // The stock is shifted by the difference from the current availability, so availability
        // equals disponivel exactly. The same difference is taken back at the end.
        const double antes = adminValue(atual).toDouble();
        if (disponivel >= 0)
            db.exec(QStringLiteral("UPDATE vanto_mat.saldo_estoque SET quantidade = quantidade + :D"
                                   " WHERE sequencial_produto = 1 AND codigo_almoxarifado = 1"),
                    {{"D", disponivel - antes}});
        QCOMPARE(adminValue(atual).toDouble(), disponivel >= 0 ? double(disponivel) : antes);
        FixtureAttendance a;
        OrderFinalization f(a.dm());
        f.empresa = 1;
        DialogScript script;
        if (!cobre)
            script.expect(Notices::Kind::Erro,
                          QStringLiteral("Operação não permitida! Foram informadas %1 unidades para o produto (X) e a digitação "
                                         "de pedidos está configurado para Corte Automático de Pedido e o Produto (X) possui %2 "
                                         "no estoque.)")
                              .arg(qint64(std::nearbyint(quantidade)))
                              .arg(disponivel >= 0 ? disponivel : 0));
        // Product 1 has a stock row; 99999 stands for a product the stock does not list.
        QCOMPARE(f.verificaSaldoCorte(QStringLiteral("X"), 0, disponivel >= 0 ? 1 : 99999, quantidade), cobre);
        VERIFY_SCRIPT(script);
        if (disponivel >= 0)
            db.exec(QStringLiteral("UPDATE vanto_mat.saldo_estoque SET quantidade = quantidade - :D"
                                   " WHERE sequencial_produto = 1 AND codigo_almoxarifado = 1"),
                    {{"D", disponivel - antes}});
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
        // Automatic cut is switched on for company 1, and product 1's stock is set to 10000.
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 1 WHERE codigo_empresa = 1"));
        db.exec(QStringLiteral("UPDATE vanto_mat.saldo_estoque SET quantidade = 10000 WHERE sequencial_produto = 1 AND codigo_almoxarifado = 1"));
        // available without this order, plus its own quantity
        const int disponivel = adminValue(QStringLiteral("SELECT qtde_disponivel_producao FROM"
                                                         " vanto_mat_pkg_saldo_estoque.ppl_saldo_disponivel(1, 0, 500, now()::date)"
                                                         " WHERE sequencial_produto = 1")).toInt();
        Run r = insertOrder({{1, quantidade, 10}});
        // The sales parameters are opened for company 1, so the finalization sees automatic cut
        // switched on.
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
        // 12000 is always short, while 60 is covered.
        QVERIFY(disponivel < 12000);
        // With distribution to the network, the shortage also brings this warning and ends in
        // SilentAbort instead of false.
        if (outcome < 0)
            script.expect(Notices::Kind::Aviso,
                          QStringLiteral("Pedido não possui saldo, para seguir desmarque a opção \"Distribuição de Rede\"! "));
        if (outcome < 0)
            QVERIFY_THROWS_EXCEPTION(SilentAbort, r.f->finalizarPedido());
        else
            QCOMPARE(r.f->finalizarPedido(), outcome == 1);
        VERIFY_SCRIPT(script);
        // Automatic cut is switched off again, and the stock goes back to 100.
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 0 WHERE codigo_empresa = 1"));
        db.exec(QStringLiteral("UPDATE vanto_mat.saldo_estoque SET quantidade = 100 WHERE sequencial_produto = 1 AND codigo_almoxarifado = 1"));
    }
};

TM_TEST_MAIN(TestFinalizacao)
#include "tst_finalizacao.moc"
