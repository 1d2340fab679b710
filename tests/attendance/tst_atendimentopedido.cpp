// What an attendance writes of its order: the items of an altered order keep
// their units, the catalogue keeps the order's products across a campaign
// close-up, the proposed price finds its product whatever the code, and a
// discarded order leaves a new one to take.
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "orders/TDMTelemarketing.h"
#include "orders/orderitems.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QScopeGuard>

namespace {

QVariant value(const QString &sql, const QVariantMap &params = {}) { return adminValue(sql, params); }

void setProductCode(const QString &codigo)
{
    TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.produto SET codigo_produto = :C WHERE sequencial_produto = 1"),
                                  {{QStringLiteral("C"), codigo}});
}

DataSet *catalogueRow(FixtureAttendance &a, int produto)
{
    DataSet *cat = a.dm().CDS_ConsultaPrecos;
    cat->setFiltered(false);
    return cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto) ? cat : nullptr;
}

} // namespace

class TestAtendimentoPedido : public QObject {
    Q_OBJECT

    int m_next = 700;

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.exec(QStringLiteral("INSERT INTO vanto.config_vanto (utiliza_tabela_preco) VALUES (1)"));
        db.connectModule(QStringLiteral("1"));
    }

    void cleanup() { setProductCode(QStringLiteral("1001")); }

    // Reopening an item of an altered order and storing it again keeps its unit:
    // the catalogue row takes the item's "UN"/"KG", not its stored 'U'/'P'.
    void alteredOrderKeepsUnits_data()
    {
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<double>("preco");
        QTest::newRow("by unit") << 1 << "U" << "UN" << 10.0;
        QTest::newRow("by weight") << 2 << "P" << "KG" << 25.0;
    }
    void alteredOrderKeepsUnits()
    {
        QFETCH(int, produto);
        QFETCH(QString, tipo);
        QFETCH(QString, unidade);
        QFETCH(double, preco);
        const int pedido = ++m_next;
        insertOpenOrder(pedido);
        TestDatabase::instance().exec(
            QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                           " tipo_unidade_medida, quantidade, valor_unitario)"
                           " VALUES (nextval('vanto_ven.sq_item_pedido'), :P, :R, :T, 24, :V)"),
            {{"P", pedido}, {"R", produto}, {"T", tipo}, {"V", preco}});
        FixtureAttendance a(QStringLiteral("Edit"), pedido);
        DataSet *cat = catalogueRow(a, produto);
        QVERIFY(cat);
        QCOMPARE(cat->value(QStringLiteral("UNIDADE_MEDIDA_PEDIDO")).toString(), unidade);
        QCOMPARE(cat->value(QStringLiteral("QUANTIDADE")).toDouble(), 24.0);

        DialogScript script;
        cat->edit();
        try {
            a.items().InsereProdutos(*cat);
        } catch (const SilentAbort &) {
            QFAIL(qPrintable(script.report()));
        }
        VERIFY_SCRIPT(script);
        QCOMPARE(value(QStringLiteral("SELECT string_agg(tipo_unidade_medida, ',') FROM vanto_ven.item_pedido"
                                      " WHERE sequencial_pedido = :P"), {{"P", pedido}}).toString(), tipo);
    }

    // Leaving the campaign box ("Nenhuma" unchanged) after the catalogue was read
    // again keeps the order's product listed with the item's quantity, whatever
    // its code.
    void campaignCloseUpKeepsTheOrdersProducts_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::newRow("numeric code") << "1001";
        QTest::newRow("code with letters") << "P-1001";
    }
    void campaignCloseUpKeepsTheOrdersProducts()
    {
        QFETCH(QString, codigo);
        setProductCode(codigo);
        FixtureAttendance a;
        a.storeOrder();
        DialogScript script;
        a.add(1, 6, 10);
        VERIFY_SCRIPT(script);
        // the catalogue read again, as by a filter or a header change
        DataSet *catalogo = a.dm().CDS_ConsultaPrecos;
        catalogo->close();
        catalogo->open();
        a.a.campanhaCloseUp(QVariant(0.0));
        DataSet *cat = catalogueRow(a, 1);
        QVERIFY2(cat, "the order's product left the catalogue");
        QCOMPARE(cat->value(QStringLiteral("QUANTIDADE")).toDouble(), 6.0);
        a.a.encerra();
    }

    // The proposed price of the item dialog is the product's, found by its key,
    // and is recorded on the product's temporary row.
    void proposedPriceFindsTheProduct_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::newRow("numeric code") << "1001";
        QTest::newRow("leading zero") << "01001";
        QTest::newRow("code with letters") << "P-1001";
    }
    void proposedPriceFindsTheProduct()
    {
        QFETCH(QString, codigo);
        setProductCode(codigo);
        FixtureAttendance a;
        a.storeOrder();
        DialogScript script;
        a.add(1, 6, 10);
        VERIFY_SCRIPT(script);
        DataSet *cat = catalogueRow(a, 1);
        QVERIFY(cat);
        // the agent's promotion for the product in the fixture (product 0 has no price)
        const double proposto = a.items().calculaPrecoMinimoItem(*cat, 6, 1.5, 0);
        QCOMPARE(proposto, 8.5);
        QCOMPARE(sqlValue(QStringLiteral("SELECT valor_unitario_minimo FROM vanto_crm.temp_item_pedido"
                                         " WHERE sequencial_produto = 1")).toDouble(), 8.5);
        a.a.encerra();
    }

    // An altered order of a table without a mix keeps its open flag, so its
    // items get their minimum prices and one below its minimum keeps the order
    // open when it is finished (items are not held to the table here).
    void alteredOrderSeesItsItemsBelowMinimum()
    {
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("UPDATE vanto.config_vanto SET utiliza_tabela_preco = 0"));
        const auto restore = qScopeGuard([&db] { db.exec(QStringLiteral("UPDATE vanto.config_vanto SET utiliza_tabela_preco = 1")); });
        const int pedido = ++m_next;
        insertOpenOrder(pedido);
        TestDatabase::instance().exec(
            QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                           " tipo_unidade_medida, quantidade, valor_unitario)"
                           " VALUES (nextval('vanto_ven.sq_item_pedido'), :P, 1, 'U', 6, 5)"),
            {{"P", pedido}});
        FixtureAttendance a(QStringLiteral("Edit"), pedido);
        QCOMPARE(a.dm().CDS_Pedido->value(QStringLiteral("FECHADO")).toInt(), 0);
        QVERIFY(!a.dm().CDS_Pedido->value(QStringLiteral("FECHADO")).isNull());
        QVERIFY(!a.dm().CDS_Item->value(QStringLiteral("PRECO_MINIMO")).toString().isEmpty());
        QVERIFY(a.items().verificaPrecoMinimo());
    }

    // "Sim" to finishing without items discards the order; when the finish
    // dialog is then cancelled the attendance goes on and takes a new order.
    void discardedOrderLeavesANewOne()
    {
        FixtureAttendance a;
        const double primeiro = a.storeOrder();
        QVERIFY(primeiro > 0);
        DialogScript script;
        script.expect(Notices::Kind::Confirmation,
                      QStringLiteral("Atenção! Não foram informados itens para o atendimento. Confirma o encerramento do "
                                     "atendimento?"),
                      QMessageBox::Yes);
        QVERIFY(a.a.fechaPedido(false).segue);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido = :P"),
                       {{"P", primeiro}}).toInt(), 0);

        const double segundo = a.storeOrder();
        a.add(1, 6, 10);
        VERIFY_SCRIPT(script);
        QVERIFY(segundo > 0 && segundo != primeiro);
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"),
                       {{"P", segundo}}).toInt(), 1);
        a.a.encerra();
    }
};

QTEST_MAIN(TestAtendimentoPedido)
#include "tst_atendimentopedido.moc"
