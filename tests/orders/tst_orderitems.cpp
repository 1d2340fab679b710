// Order items on the stand-in database: storing a chosen product under the item
// rules, refusals and what they leave behind, deleting, the blocked client.
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "orders/TDMTelemarketing.h"
#include "orders/orderitems.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QSqlQuery>

namespace {

// Runs the query through adminValue and returns the value as a double. Besides counts, it also
// reads quantities and item keys.
double count(const QString &sql, const QVariantMap &params = {})
{
    return adminValue(sql, params).toDouble();
}

} // namespace

class TestOrderItems : public QObject {
    Q_OBJECT

    int m_next = 900;
    // Order numbers start after 900 and grow by one per call, so orders made here never repeat
    // within a run. distribuicao is passed through to insertOpenOrder.
    int newOrder(int distribuicao = 0)
    {
        const int pedido = ++m_next;
        insertOpenOrder(pedido, distribuicao);
        return pedido;
    }

private slots:
    // Fixtures and the config row with utiliza_tabela_preco = 1 go in before connectModule, so
    // every case runs against them.
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.exec(QStringLiteral("INSERT INTO vanto.config_vanto (utiliza_tabela_preco) VALUES (1)"));
        db.connectModule(QStringLiteral("1"));
    }

    // Each row stores one product at the given quantity and price. kind is the notice expected
    // before a refusal, and message is its text or, for 99, a fragment of the raised error.
    void addProduct_data()
    {
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("preco");
        QTest::addColumn<int>("kind"); // -1: none; else Notices::Kind; 99: the database's error
        QTest::addColumn<QString>("message");
        const QString box = "CAIXA DE PARAFUSOS";
        QTest::newRow("stored") << 1 << "1001" << box << 6.0 << 10.0 << -1 << QString();
        QTest::newRow("at the minimum") << 1 << "1001" << box << 12.0 << 9.0 << -1 << QString();
        QTest::newRow("below the minimum")
            << 1 << "1001" << box << 6.0 << 8.9 << int(Notices::Kind::Warning)
            << "Valor unitário do produto (1001 - CAIXA DE PARAFUSOS) não pode ser menor que 9,0000 !";
        // 13 is over the maximum of 12, and this refusal is an Aviso rather than a Warning.
        QTest::newRow("above the maximum")
            << 1 << "1001" << box << 6.0 << 13.0 << int(Notices::Kind::Aviso)
            << "O valor máximo permitido do produto (1001 - CAIXA DE PARAFUSOS)  é de R$ 12,0000";
        QTest::newRow("no quantity") << 1 << "1001" << box << 0.0 << 10.0 << int(Notices::Kind::Warning)
                                     << "Valor inválido para o campo quantidade.\rValor informado: 0";
        QTest::newRow("not released") << 3 << "1003" << "CAIXA DE PREGOS" << 1.0 << 5.0 << int(Notices::Kind::Warning)
                                      << "Este produto não está liberado na tabela de preço ! ";
        // Quantity 5 gets past the item rules but the database refuses it. Kind 99 expects no
        // dialog and a raised error containing this text.
        QTest::newRow("package multiple refused by the database")
            << 1 << "1001" << box << 5.0 << 10.0 << 99 << "ATENÇÃO: A quantidade informada do produto 1001";
    }
    void addProduct()
    {
        QFETCH(int, produto);
        QFETCH(QString, codigo);
        QFETCH(QString, descricao);
        QFETCH(double, quantidade);
        QFETCH(double, preco);
        QFETCH(int, kind);
        QFETCH(QString, message);

        // a product released when the catalogue is read and no longer when it is stored
        const bool blocked = produto == 3;
        TestDatabase &db = TestDatabase::instance();
        const QString release = QStringLiteral("UPDATE vanto_ven.item_tabela_preco SET venda_liberada = :L"
                                               " WHERE sequencial_tabela_preco = 1 AND sequencial_produto = 3");
        // Product 3 is released before storeOrder reads the catalogue and blocked again right
        // after, so it is offered but then refused when stored.
        if (blocked)
            db.exec(release, {{"L", 1}});
        FixtureAttendance a;
        const double pedido = a.storeOrder();
        if (blocked)
            db.exec(release, {{"L", 0}});
        // choose returns the catalogue row for the product with quantity and price filled in, and
        // InsereProdutos stores that row.
        DataSet *cat = a.choose(produto, quantidade, preco);
        QVERIFY(cat);
        QCOMPARE(cat->value(QStringLiteral("CODIGO_PRODUTO")).toString(), codigo);
        QCOMPARE(cat->value(QStringLiteral("DESCRICAO")).toString(), descricao);
        DialogScript script;
        // Only rule refusals expect a dialog. Success and the database error (99) must show none.
        if (kind >= 0 && kind != 99)
            script.expect(Notices::Kind(kind), message);
        QString raised;
        // A SilentAbort marks a refusal already shown in a dialog, while a TmError carries the
        // database's message. Either one is kept in raised for the checks below.
        try {
            a.items().InsereProdutos(*cat);
        } catch (const SilentAbort &) {
            raised = QStringLiteral("silent");
        } catch (const TmError &e) {
            raised = e.message();
        }
        VERIFY_SCRIPT(script);
        const QVariantMap key = {{"P", pedido}, {"S", produto}};
        const double stored = count("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P AND sequencial_produto = :S", key);
        if (kind < 0) {
            QVERIFY2(raised.isEmpty(), qPrintable(raised));
            QCOMPARE(stored, 1.0);
            // The stored quantity is the typed one, e.g. 6 for the first row.
            QCOMPARE(count("SELECT quantidade FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P AND sequencial_produto = :S", key),
                     quantidade);
            // the temporary row carries the order item's key
            QVERIFY(a.dm().CDS_TempItemPedido->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto));
            // The order holds one item, so the single-value query returns its key, and the
            // temporary row must carry that same key.
            QCOMPARE(a.dm().CDS_TempItemPedido->value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).toDouble(),
                     count("SELECT sequencial_item_pedido FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", key));
            // The temporary total is quantity × price, e.g. 6 × 10 = 60.
            QCOMPARE(a.dm().CDS_TempItemPedido->value(QStringLiteral("VALOR_TOTAL")).toDouble(), quantidade * preco);
            return;
        }
        // refused: nothing of the product stays, the catalogue row loses its quantity
        if (kind == 99)
            QVERIFY2(raised.contains(message), qPrintable(raised));
        else
            QCOMPARE(raised, QStringLiteral("silent"));
        QCOMPARE(stored, 0.0);
        QVERIFY(!a.dm().CDS_TempItemPedido->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto));
        // The catalogue row's quantity and order unit are cleared to null after the refusal.
        QVERIFY(cat->value(QStringLiteral("QUANTIDADE")).isNull());
        QVERIFY(cat->value(QStringLiteral("UNIDADE_MEDIDA_PEDIDO")).isNull());
    }

    // Storing the same product again leaves one item with the new quantity.
    void sameProductTwice()
    {
        FixtureAttendance a;
        const double pedido = a.storeOrder();
        // Adds 6 of product 1 at 10, then 18. The second add replaces the first instead of adding
        // a row.
        a.add(1, 6, 10);
        a.add(1, 18, 10);
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}}), 1.0);
        QCOMPARE(count("SELECT quantidade FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}}), 18.0);
        // There is likewise one temporary row, not one per add.
        QCOMPARE(a.dm().CDS_TempItemPedido->recordCount(), 1);
        // the temporary row follows the item stored anew, so deleting it deletes that item
        a.dm().CDS_TempItemPedido->refresh();
        QVERIFY(a.dm().CDS_TempItemPedido->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        // The key read after refresh must be the key of the item stored by the second add.
        const double item = a.dm().CDS_TempItemPedido->value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).toDouble();
        QCOMPARE(item, count("SELECT sequencial_item_pedido FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P",
                             {{"P", pedido}}));
        // Deleting by that key removes the order's only item.
        a.items().excluiItemPedido(item);
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}}), 0.0);
    }

    // Storing a distributed product again keeps its split over the stores on the new item.
    void restoringKeepsTheStoreSplit()
    {
        FixtureAttendance a;
        const double pedido = a.storeOrder(true);
        a.add(1, 6, 10);
        // A split row is attached by hand to the item just stored, with stores 13 and 14 taking 2
        // and 3 units.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido,"
            " codigo_cliente_1, codigo_cliente_2, quantidade_1, quantidade_2)"
            " SELECT 9100, sequencial_item_pedido, 13, 14, 2, 3 FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"),
            {{QStringLiteral("P"), pedido}});
        // Storing 12 of the same product replaces the item.
        a.add(1, 12, 10);
        const QString split = QStringLiteral(
            "SELECT concat_ws(',', d.codigo_cliente_1, d.quantidade_1, d.codigo_cliente_2, d.quantidade_2)"
            "  FROM vanto_ven.pedido_distribuicao_rede d JOIN vanto_ven.item_pedido i USING (sequencial_item_pedido)"
            " WHERE i.sequencial_pedido = :P AND i.quantidade = 12");
        // The split now hangs off the item with quantity 12 and keeps the same stores and
        // quantities. Numeric quantities print with three decimals.
        QCOMPARE(adminValue(split, {{QStringLiteral("P"), pedido}}).toString(), QStringLiteral("13,2.000,14,3.000"));
        // Only one split row remains for the order, so the replaced item's row did not stay
        // behind.
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.pedido_distribuicao_rede d JOIN vanto_ven.item_pedido i"
                       " USING (sequencial_item_pedido) WHERE i.sequencial_pedido = :P", {{"P", pedido}}), 1.0);
    }

    // The credit check of an order being altered counts its stored items.
    void creditCountsStoredItemsWhenAltering()
    {
        TestDatabase &db = TestDatabase::instance();
        const int pedido = newOrder();
        // Both the category and client 12 must block by limit for the credit check to run. Both
        // are reset at the end.
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 1 WHERE sequencial_categoria_pedido = 1"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 1 WHERE codigo_cliente = 12"));
        FixtureAttendance a(QStringLiteral("Edit"), pedido);
        DataSet *limite = a.dm().Q_LimiteCliente;
        // The available credit is read for this order with no tolerance, before any item exists.
        limite->setParamsFrom({{"CLIENTE", 12}, {"SEQUENCIAL_PEDIDO", pedido}, {"TOLERANCIA", 0}});
        limite->open();
        const double disponivel = limite->value(QStringLiteral("DISPONIVEL")).toDouble();
        // More than 100 keeps the quantity inserted below well above zero.
        QVERIFY(disponivel > 100);
        // a stored item of another product leaving less than six boxes (60.00) of room
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " tipo_unidade_medida, quantidade, valor_unitario)"
                               " VALUES (nextval('vanto_ven.sq_item_pedido'), :P, 2, 'P', round(CAST(:Q AS numeric), 3), 20)"),
                {{"P", pedido}, {"Q", (disponivel - 30) / 20}});
        // Refresh so the edit dataset sees the inserted item, worth about disponivel − 30. With
        // 500 available, 23.5 × 20 = 470 leaves 30, less than the 60 of six boxes at 10.
        a.dm().CDS_ItemPedidoEdicao->refresh();

        // The Aviso is expected, and the add must end in a SilentAbort.
        DialogScript script;
        script.expect(Notices::Kind::Aviso, QStringLiteral("Pedido Ultrapassou o limite de Crédito do Cliente !"));
        QVERIFY_THROWS_EXCEPTION(SilentAbort, a.add(1, 6, 10));
        VERIFY_SCRIPT(script);
        // the stored item of the order being altered is still there
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}}), 1.0);

        // The database is shared by the cases that follow, so both blocking flags are switched off
        // again.
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 0 WHERE sequencial_categoria_pedido = 1"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 0 WHERE codigo_cliente = 12"));
    }

    // The item rules' available credit is the client's limit figure: less the
    // open orders of the client, or of every client of its network, but the
    // order being entered.
    void creditOfTheRulesIsTheLimitFigure_data()
    {
        QTest::addColumn<int>("cliente");
        QTest::addColumn<int>("pedido");
        QTest::addColumn<bool>("counted"); // the order left out counts when it is not
        // Setting aside an empty order changes nothing, so counted is false.
        QTest::newRow("client without network, an empty order") << 12 << 4 << false;
        QTest::newRow("client without network, its order") << 12 << 1 << true;
        QTest::newRow("head office, another client's order") << 10 << 1 << false;
        QTest::newRow("store, the head office's order") << 11 << 7 << true;
        QTest::newRow("store, its own order") << 11 << 2 << true;
        QTest::newRow("store apart from the network's credit") << 13 << 7 << true;
    }
    void creditOfTheRulesIsTheLimitFigure()
    {
        QFETCH(int, cliente);
        QFETCH(int, pedido);
        QFETCH(bool, counted);
        TestDatabase &db = TestDatabase::instance();
        // Category 1 blocks with a tolerance of 10, the same tolerance passed to the limit query
        // below.
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 1, tolerancia = 10"
                               " WHERE sequencial_categoria_pedido = 1"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 1 WHERE codigo_cliente = :C"), {{"C", cliente}});
        // Runs the item rules query for product 1001 and this client, with leftOut as the order
        // set aside. Returns an invalid variant when the query yields no row.
        auto rules = [cliente](int leftOut) {
            QSqlQuery q = execSql(sqlStatement(QStringLiteral("orders/regras_item")),
                                  {{"CODIGO_PRODUTO", "1001"}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1}, {"SEQUENCIAL_TABELA_PRECO", 1},
                                   {"CODIGO_CLIENTE", cliente}, {"SEQUENCIAL_PEDIDO", leftOut}, {"ITENS_GRAVADOS", 1}});
            return q.next() ? q.value(QStringLiteral("disponivel")) : QVariant();
        };
        // First the row's order is set aside, then none (order 0).
        const QVariant disponivel = rules(pedido);
        const QVariant todos = rules(0);
        QSqlQuery limite = execSql(sqlStatement(QStringLiteral("orders/q_limite_cliente")),
                                   {{"CLIENTE", cliente}, {"SEQUENCIAL_PEDIDO", pedido}, {"TOLERANCIA", 10}});
        const QVariant expected = limite.next() ? limite.value(QStringLiteral("disponivel")) : QVariant();
        // The flags are reset before any comparison, so a failing row does not leave them set for
        // later cases.
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 0, tolerancia = 0"
                               " WHERE sequencial_categoria_pedido = 1"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 0 WHERE codigo_cliente = :C"), {{"C", cliente}});
        QVERIFY(!disponivel.isNull() && !expected.isNull());
        // The rules query must agree with the client limit query for the same order.
        QCOMPARE(disponivel.toDouble(), expected.toDouble());
        // Setting the order aside raises the figure only when that order was counted.
        QCOMPARE(disponivel.toDouble() > todos.toDouble(), counted);
    }

    // The order limit of a new order counts the other temporary rows: the
    // client's own limit, the head office's when the client's is 0, none for a
    // client without a situation.
    void orderLimit_data()
    {
        QTest::addColumn<double>("limiteCliente");
        QTest::addColumn<double>("limiteMatriz"); // -1: the client has no head office
        QTest::addColumn<bool>("situacao");
        QTest::addColumn<bool>("stored");
        // the other row is worth 50.00 and the product 60.00
        QTest::newRow("client limit exceeded") << 100.0 << -1.0 << true << false;
        // The other row's 50 plus 6 × 10 makes 110, and a total equal to the limit passes, while
        // 100 above refuses.
        QTest::newRow("within the client limit") << 110.0 << -1.0 << true << true;
        // A client limit of 0 falls back to the head office's 100, which 110 exceeds.
        QTest::newRow("head office limit exceeded") << 0.0 << 100.0 << true << false;
        QTest::newRow("within the head office limit") << 0.0 << 120.0 << true << true;
        // A nonzero client limit of 120 is used even though the head office's limit is lower.
        QTest::newRow("client limit over the head office") << 120.0 << 100.0 << true << true;
        // With no situation the per-order limit does not apply, even at 100.
        QTest::newRow("no situation, no limit") << 100.0 << -1.0 << false << true;
    }
    void orderLimit()
    {
        QFETCH(double, limiteCliente);
        QFETCH(double, limiteMatriz);
        QFETCH(bool, situacao);
        QFETCH(bool, stored);
        TestDatabase &db = TestDatabase::instance();
        // the client's record changes while the order is entered
        FixtureAttendance a;
        const double pedido = a.storeOrder();
        // a tolerance wide enough that the available credit never refuses here
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 1, tolerancia = 900"
                               " WHERE sequencial_categoria_pedido = 1"));
        // Sets the limit, sets cgc_matriz to '10' unless M is negative, and sets the situation to
        // 1 or NULL.
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 1, limite_pedido = :L,"
                               " cgc_matriz = CASE WHEN :M < 0 THEN NULL ELSE '10' END,"
                               " sequencial_situacao_cliente = CASE WHEN :S THEN 1 END WHERE codigo_cliente = 12"),
                {{"L", limiteCliente}, {"M", limiteMatriz}, {"S", situacao}});
        // Client 10 gets the limiteMatriz column, never below 0.
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET limite_pedido = GREATEST(:M, 0) WHERE codigo_cliente = 10"), {{"M", limiteMatriz}});
        // A temporary row worth 50 that counts toward the new order's total.
        execSql(QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, quantidade, valor_total) VALUES (2, 1, 50)"));
        DialogScript script;
        if (!stored)
            script.expect(Notices::Kind::Aviso, QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
        bool refused = false;
        try {
            a.add(1, 6, 10);
        } catch (const SilentAbort &) {
            refused = true;
        }
        // Reset before the checks to the values the other cases use, including a limit of 1500 for
        // client 12.
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 0, tolerancia = 0"
                               " WHERE sequencial_categoria_pedido = 1"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 0, limite_pedido = 1500, cgc_matriz = NULL,"
                               " sequencial_situacao_cliente = 1 WHERE codigo_cliente = 12"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET limite_pedido = 0 WHERE codigo_cliente = 10"));
        VERIFY_SCRIPT(script);
        // The item is stored exactly when no refusal happened, and the order then holds that one
        // item.
        QCOMPARE(!refused, stored);
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}}), stored ? 1.0 : 0.0);
    }

    // The per-order limit is the one of the order being entered: a data module
    // that took an item of an earlier order reads the limit again for the next.
    void orderLimitOfTheNextOrder()
    {
        TestDatabase &db = TestDatabase::instance();
        // The client's limit is saved and put back at the end.
        const QVariant limitePedido = adminValue(QStringLiteral("SELECT limite_pedido FROM vanto_fin.cliente WHERE codigo_cliente = 12"));
        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 1 WHERE sequencial_categoria_pedido = 1"));
        // A limit of 0 lets the first order through, and 100000 more credit keeps the credit check
        // from refusing either order.
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 1, limite_pedido = 0,"
                               " limite_credito = limite_credito + 100000 WHERE codigo_cliente = 12"));
        FixtureAttendance a;
        a.storeOrder();
        // The first order takes 6 × 10 = 60 with no per-order limit.
        a.add(1, 6, 10);

        // The limit drops to 50 between orders, and the next order must read it again.
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET limite_pedido = 50 WHERE codigo_cliente = 12"));
        // Opening in Insert again starts the next order on the same fixture.
        a.open(QStringLiteral("Insert"));
        const double pedido = a.storeOrder();
        DialogScript script;
        script.expect(Notices::Kind::Aviso, QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
        // 60 against the new limit of 50 is refused, and nothing is stored.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, a.add(1, 6, 10));
        VERIFY_SCRIPT(script);
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}}), 0.0);

        db.exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 0 WHERE sequencial_categoria_pedido = 1"));
        // Restores the saved limit and takes back the added credit.
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET bloqueio_limite = 0, limite_pedido = :L,"
                               " limite_credito = limite_credito - 100000 WHERE codigo_cliente = 12"),
                {{"L", limitePedido}});
    }

    // Deleting an item deletes its temporary row, the order item and its
    // distribution row; a temporary row never stored goes by its product.
    void deleting()
    {
        FixtureAttendance a;
        const double pedido = a.storeOrder(true);
        a.add(1, 6, 10);
        // The key of the order's only item.
        const double item = count("SELECT sequencial_item_pedido FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}});
        // A split row for that item with one store, to be removed along with it.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido, codigo_cliente_1)"
            " VALUES (nextval('vanto_ven.sq_pedido_distribuicao_rede'), :I, 11)"), {{"I", item}});
        // One call removes the order item, its split row and the temporary row, checked in turn
        // below.
        a.items().excluiItemPedido(item);
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}}), 0.0);
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.pedido_distribuicao_rede WHERE sequencial_item_pedido = :I", {{"I", item}}), 0.0);
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), 0);

        // A temporary row that was never stored as an order item.
        execSql(QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, quantidade) VALUES (2, 1)"));
        // Deleted by product 2, since it has no item key.
        a.items().excluiTempProduto(2);
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), 0);
    }

    // An order item of a distributed order gets its distribution row once,
    // with the stores of the order's other items.
    void distributionRowOnItemPost()
    {
        const int pedido = newOrder(1);
        TestDatabase &db = TestDatabase::instance();
        // Item 7001 already has a split row over stores 11 and 14. Item 7002 has none.
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " tipo_unidade_medida, quantidade, valor_unitario) VALUES (7001, :P, 2, 'P', 1, 20), (7002, :P, 1, 'U', 6, 10)"),
                {{"P", pedido}});
        db.exec(QStringLiteral("INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido,"
                               " codigo_cliente_1, codigo_cliente_2) VALUES (nextval('vanto_ven.sq_pedido_distribuicao_rede'), 7001, 11, 14)"));
        FixtureAttendance a(QStringLiteral("Edit"), pedido);
        DataSet *items = a.dm().CDS_ItemPedidoEdicao;
        QVERIFY(items->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 7002));
        // Two posts, 12 then 18, so the checks show the split row is created once and not once per
        // post.
        for (int i = 0; i < 2; ++i) {
            items->edit();
            items->setValue(QStringLiteral("QUANTIDADE"), 12 + 6 * i);
            items->post();
        }
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.pedido_distribuicao_rede WHERE sequencial_item_pedido = 7002"), 1.0);
        // The new row takes its second store, 14, from the order's other item.
        QCOMPARE(count("SELECT codigo_cliente_2 FROM vanto_ven.pedido_distribuicao_rede WHERE sequencial_item_pedido = 7002"), 14.0);
        // The quantity of the last post, 18, is stored.
        QCOMPARE(count("SELECT quantidade FROM vanto_ven.item_pedido WHERE sequencial_item_pedido = 7002"), 18.0);
    }

    void blockedClient()
    {
        TestDatabase &db = TestDatabase::instance();
        FixtureAttendance a;
        a.storeOrder();
        QString tipo = QStringLiteral("BL");
        // tipoCobranca is replaced by a function that reads tipo by reference, so changing tipo
        // later changes what clienteBloqueado sees.
        a.items().tipoCobranca = [&] { return tipo; };
        // the latest entry releases the client
        QVERIFY(!a.items().clienteBloqueado(12));
        // two entries at the same latest time: the highest key decides
        db.exec(QStringLiteral("INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo)"
                               " VALUES (31, 12, date_trunc('minute', now()), 'D'), (32, 12, date_trunc('minute', now()), 'B')"));
        {
            // The script is scoped so it is verified before the card-sale call below.
            DialogScript script;
            script.expect(Notices::Kind::Error, QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"));
            // Entry 32, of type B, has the higher key at the same minute, so the client counts as
            // blocked and an Error box is shown.
            QVERIFY(a.items().clienteBloqueado(12));
            VERIFY_SCRIPT(script);
        }
        // With billing CT the same history does not block.
        tipo = QStringLiteral("CT");
        QVERIFY(!a.items().clienteBloqueado(12)); // a card sale goes on
        // Removes the two entries so later cases see the history as it was.
        db.exec(QStringLiteral("DELETE FROM vanto_fin.historico_bloqueio_cliente WHERE id_historico_bloqueio IN (31, 32)"));
    }

    void cutItemCannotBeDeleted()
    {
        const int pedido = newOrder();
        // Item 7101 has no quantity left but a cut of 6. Item 7102 keeps 2 besides a cut of 1.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,"
            " quantidade, quantidade_corte, valor_unitario) VALUES (7101, :P, 1, 'U', 0, 6, 10), (7102, :P, 2, 'P', 2, 1, 20)"),
            {{"P", pedido}});
        FixtureAttendance a(QStringLiteral("Edit"), pedido);
        DataSet *items = a.dm().CDS_ItemPedidoEdicao;
        QVERIFY(items->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 7101));
        DialogScript script;
        script.expect(Notices::Kind::Aviso, QStringLiteral("Não é permitido deletar este produto pois o mesmo possui corte automático"));
        // Removing 7101 shows the Aviso and aborts silently.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, items->remove());
        VERIFY_SCRIPT(script);
        QVERIFY(items->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 7102));
        items->remove(); // a remaining quantity may go
        // Only 7101 stays.
        QCOMPARE(count("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P", {{"P", pedido}}), 1.0);
    }
};

TM_TEST_MAIN(TestOrderItems)
#include "tst_orderitems.moc"
