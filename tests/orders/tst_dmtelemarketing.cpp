// The order data module on the stand-in database: derived columns and totals,
// write rules, mode, ownership, forwarding and the session's temporary items.
#include "controls/TReconcileErrorForm.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "orders/TDMTelemarketing.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QLabel>
#include <QPushButton>
#include <memory>

namespace {

// Counts the rows of temp_item_pedido visible on that connection;
// temporaryItemsStayWithTheirSession shows each session sees only its own.
int tempRowsOf(const QSqlDatabase &db)
{
    return sqlValueOn(db, QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt();
}

// Written through the given connection, so the row belongs to that connection's session; price 10
// and unit 'U' are fixed.
void addTempItem(const QSqlDatabase &db, int produto, double quantidade)
{
    execSqlOn(db, QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, quantidade, valor_unitario, "
                                 "tipo_unidade_medida) VALUES (:p, :q, 10, 'U')"),
              {{QStringLiteral("p"), produto}, {QStringLiteral("q"), quantidade}});
}

void openOrder(TDMTelemarketing &dm, int cliente, int pedido)
{
    DataSet *p = dm.CDS_Pedido;
    // Closed first so the new parameter values are used when the set opens again; the company is
    // always 1, and order 0 loads no row.
    p->close();
    p->setNumber(QStringLiteral("CODIGO_CLIENTE"), cliente);
    p->setNumber(QStringLiteral("CODIGO_EMPRESA"), 1);
    p->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido);
    p->open();
}

// An attendance as far as the data module sees it: records the handlers run.
class FakeAttendance : public QObject, public AttendanceEvents {
public:
    // The module is created with this object as its Qt parent, so it is deleted with the fake;
    // each handler below only appends its name to calls, in the order the module invokes them.
    FakeAttendance() { dm = new TDMTelemarketing(this); }
    TDMTelemarketing *dm;
    QStringList calls;
    // When set, CDS_PedidoBeforePost throws SilentAbort, the way a handler refuses a post.
    bool refusePost = false;

    void CDS_PedidoAfterInsert(DataSet &) override { calls << QStringLiteral("CDS_PedidoAfterInsert"); }
    void CDS_PedidoBeforePost(DataSet &) override
    {
        calls << QStringLiteral("CDS_PedidoBeforePost");
        if (refusePost)
            throw SilentAbort();
    }
    void CDS_TempItemPedidoBeforePost(DataSet &) override { calls << QStringLiteral("CDS_TempItemPedidoBeforePost"); }
    void CDS_TempItemPedidoAfterPost(DataSet &) override { calls << QStringLiteral("CDS_TempItemPedidoAfterPost"); }
    void CDS_TempItemPedidoAfterOpen(DataSet &) override { calls << QStringLiteral("CDS_TempItemPedidoAfterOpen"); }
    void Q_TempItemPedidoBeforeOpen(DataSet &) override { calls << QStringLiteral("Q_TempItemPedidoBeforeOpen"); }
};

} // namespace

class TestDMTelemarketing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Loaded once for all tests; cleanup restores what each test changes.
        TestDatabase &db = TestDatabase::instance();
        db.loadFixture(QStringLiteral("orders"));
        db.connectModule();
    }

    // an unexpected message box or dialog fails the test instead of waiting
    void init() { m_script = std::make_unique<DialogScript>(); }

    void cleanup()
    {
        // Read before the script is destroyed; the check itself comes last so the tables are reset
        // even when the script failed.
        const bool done = m_script->done();
        const QString report = m_script->report();
        m_script.reset();
        // Undoes every kind of change the tests make: items, session items, the edited columns of
        // order 1, the orders from key 50 up that defaultChargeKind inserts, charge kinds, price
        // table links and the default charge kind parameter.
        TestDatabase::instance().exec(QStringLiteral(
            "DELETE FROM vanto_ven.item_pedido; DELETE FROM vanto_crm.temp_item_pedido_sessao;"
            "UPDATE vanto_ven.pedido SET quantidade_prevista = NULL, cartao_situacao = NULL, comissao = NULL,"
            " observacao = 'INICIAL', situacao = 'A' WHERE sequencial_pedido = 1;"
            "DELETE FROM vanto_ven.pedido WHERE sequencial_pedido >= 50; DELETE FROM vanto_fin.especie_cobranca_cliente;"
            "DELETE FROM vanto_fin.cliente_tabela_preco; DELETE FROM vanto_ven.tabela_preco_representante;"
            "UPDATE vanto_ven.parametros SET id_especie_cobranca_padrao = NULL"));
        QVERIFY2(done, qPrintable(report));
    }

    // One item per row; "-" leaves a cell empty.
    void orderTotals_data()
    {
        QTest::addColumn<QString>("item"); // produto, tipo, expedido, qtde, qtde_peso, qtde_expedido, peso_medio, valor
        QTest::addColumn<QVariant>("prevista");
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("peso");
        QTest::addColumn<double>("qtde");
        QTest::addColumn<QVariant>("restante");

        // No item: every total is 0 and the remainder is the whole forecast, 20.
        QTest::newRow("no items") << QString() << QVariant(20) << 0.0 << 0.0 << 0.0 << QVariant(20.0);
        // 12 units at 10 give 120; the expected weight 18 puts product 1 at 1.5 per unit;
        // remainder 20 − 12 = 8.
        QTest::newRow("unit") << "1 U 0 12 0 0 - 10" << QVariant(20) << 120.0 << 18.0 << 12.0 << QVariant(8.0);
        // Product 2 sold by unit but priced on weight: 4 units weigh 10, and 10 × 20 = 200; the
        // remainder counts units, 20 − 4 = 16.
        QTest::newRow("unit by weight") << "2 U 0 4 0 0 - 20" << QVariant(20) << 200.0 << 10.0 << 4.0 << QVariant(16.0);
        // With stock weight 2 the weight is 4 × 2 = 8 and the value 8 × 20 = 160; a null forecast
        // counts as 0, so the remainder is 0 − 4 = −4.
        QTest::newRow("unit by weight, stock weight") << "2 U 0 4 0 0 2 20" << QVariant() << 160.0 << 8.0 << 4.0 << QVariant(-4.0);
        // A weight item's quantity is counted in boxes: 30 / 1.5 = 20, leaving 20 − 20 = 0.
        QTest::newRow("weight") << "1 P 0 30 0 0 - 3" << QVariant(20) << 90.0 << 30.0 << 20.0 << QVariant(0.0);
        // 1.2 / 1.5 = 0.8 boxes shows as 1 in the quantity, while the remainder uses 0.8: 20 − 0.8
        // = 19.2.
        QTest::newRow("weight under one box") << "1 P 0 1.2 0 0 - 5" << QVariant(20) << 6.0 << 1.2 << 1.0 << QVariant(19.2);
        // Without a product weight the box count is 1 and the remainder is null.
        QTest::newRow("weight, product without weight") << "3 P 0 5 0 0 - 2" << QVariant(20) << 10.0 << 5.0 << 1.0 << QVariant();
        QTest::newRow("unit, no quantity") << "1 U 0 0 0 0 - 10" << QVariant(5) << 0.0 << 0.0 << 0.0 << QVariant(5.0);
        QTest::newRow("unit, no price") << "1 U 0 3 0 0 - -" << QVariant(5) << 0.0 << 4.5 << 3.0 << QVariant(2.0);
        // 3 × 0.3333 = 0.9999 is expected as 1.0.
        QTest::newRow("rounded value") << "1 U 0 3 0 0 - 0.3333" << QVariant(5) << 1.0 << 4.5 << 3.0 << QVariant(2.0);
        // Third field 1 marks the item shipped: the shipped quantity 10 replaces the ordered 12,
        // giving value 100, quantity 10, remainder 10 and weight 12.
        QTest::newRow("shipped unit") << "1 U 1 12 0 10 - 10" << QVariant(20) << 100.0 << 12.0 << 10.0 << QVariant(10.0);
        // A shipped quantity of 0 falls back to the ordered 12.
        QTest::newRow("shipped unit, nothing shipped") << "1 U 1 12 0 0 - 10" << QVariant(20) << 120.0 << 12.0 << 12.0 << QVariant(8.0);
        // Shipped by weight: the weighed 9.5 gives 9.5 × 20 = 190 and a weight of 9.5.
        QTest::newRow("shipped unit by weight") << "2 U 1 4 9.5 0 - 20" << QVariant(20) << 190.0 << 9.5 << 4.0 << QVariant(16.0);
        QTest::newRow("shipped unit by weight, no weight") << "2 U 1 4 0 0 - 20" << QVariant(20) << 200.0 << 4.0 << 4.0 << QVariant(16.0);
        // The shipped weight 28 gives value 28 × 3 = 84 and weight 28, while quantity and
        // remainder keep the ordered 30: 20 − 30 = −10.
        QTest::newRow("shipped weight") << "1 P 1 30 28 0 - 3" << QVariant(20) << 84.0 << 28.0 << 30.0 << QVariant(-10.0);
        QTest::newRow("shipped weight, product without weight") << "3 P 1 5 4 0 - 2" << QVariant(20) << 8.0 << 4.0 << 5.0 << QVariant(15.0);
    }

    void orderTotals()
    {
        QFETCH(QString, item);
        QFETCH(QVariant, prevista);
        QFETCH(double, valor);
        QFETCH(double, peso);
        QFETCH(double, qtde);
        QFETCH(QVariant, restante);

        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("UPDATE vanto_ven.pedido SET quantidade_prevista = :p WHERE sequencial_pedido = 1"),
                {{QStringLiteral("p"), prevista}});
        if (!item.isEmpty()) {
            const QStringList c = item.split(QLatin1Char(' '));
            // "-" becomes a null variant; every other field is bound as text, hence the CASTs in
            // the insert.
            auto v = [&](int i) { return c[i] == QLatin1String("-") ? QVariant() : QVariant(c[i]); };
            db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                                   " tipo_unidade_medida, expedido, quantidade, quantidade_peso, quantidade_expedido,"
                                   " peso_medio_estoque, valor_unitario) VALUES (1, 1, CAST(:pr AS int), :t, CAST(:e AS int),"
                                   " CAST(:q AS numeric), CAST(:qp AS numeric), CAST(:qe AS numeric), CAST(:pm AS numeric),"
                                   " CAST(:vu AS numeric))"),
                    {{QStringLiteral("pr"), v(0)}, {QStringLiteral("t"), v(1)}, {QStringLiteral("e"), v(2)},
                     {QStringLiteral("q"), v(3)}, {QStringLiteral("qp"), v(4)}, {QStringLiteral("qe"), v(5)},
                     {QStringLiteral("pm"), v(6)}, {QStringLiteral("vu"), v(7)}});
        }
        // Built after the rows are written, so the derived columns are computed from this data
        // row's state.
        TDMTelemarketing dm;
        openOrder(dm, 10, 1);
        QCOMPARE(dm.CDS_Pedido->recordCount(), 1);
        // A null value never counts as near, so a null total fails instead of passing as 0.
        auto near = [](const QVariant &a, double b) { return !a.isNull() && qAbs(a.toDouble() - b) < 1e-6; };
        QVERIFY2(near(dm.CDS_Pedido->value(QStringLiteral("VALOR_TOTAL")), valor), qPrintable(dm.CDS_Pedido->value(QStringLiteral("VALOR_TOTAL")).toString()));
        QVERIFY2(near(dm.CDS_Pedido->value(QStringLiteral("PESO_TOTAL")), peso), qPrintable(dm.CDS_Pedido->value(QStringLiteral("PESO_TOTAL")).toString()));
        QVERIFY2(near(dm.CDS_Pedido->value(QStringLiteral("QTDE_TOTAL")), qtde), qPrintable(dm.CDS_Pedido->value(QStringLiteral("QTDE_TOTAL")).toString()));
        const QVariant r = dm.CDS_Pedido->value(QStringLiteral("RESTANTE_MIX_PRODUTO"));
        if (restante.isNull())
            QVERIFY2(r.isNull(), qPrintable(r.toString()));
        else
            QVERIFY2(near(r, restante.toDouble()), qPrintable(r.toString()));
    }

    void addressTexts_data()
    {
        QTest::addColumn<QStringList>("parts"); // street, number, district, city, state
        QTest::addColumn<QString>("text");
        QTest::newRow("complete") << QStringList{"Rua A", "10", "Centro", "Goiânia", "GO"}
                                  << QStringLiteral("Endereço: Rua A 10 Bairro: Centro Cidade: Goiânia UF: GO");
        // Without a street the "Endereço: " label goes, but the space before the number stays.
        QTest::newRow("no street") << QStringList{"", "10", "Centro", "Goiânia", "GO"}
                                   << QStringLiteral(" 10 Bairro: Centro Cidade: Goiânia UF: GO");
        // Empty district and state drop their labels entirely.
        QTest::newRow("no district or state") << QStringList{"Rua A", "10", "", "Goiânia", ""}
                                              << QStringLiteral("Endereço: Rua A 10 Cidade: Goiânia");
        // An empty number leaves two spaces between the street and the district label.
        QTest::newRow("no number") << QStringList{"Rua A", "", "Centro", "", "GO"}
                                   << QStringLiteral("Endereço: Rua A  Bairro: Centro UF: GO");
        // All parts empty still give a single space.
        QTest::newRow("nothing") << QStringList{"", "", "", "", ""} << QStringLiteral(" ");
    }

    void addressTexts()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, text);
        QVariantMap p;
        const QStringList keys{"e", "n", "b", "c", "u"};
        for (int i = 0; i < 5; ++i) // an empty part is stored as null in one address and as '' in the other
            p[keys[i]] = parts[i];
        TestDatabase::instance().exec(
            QStringLiteral("UPDATE vanto_fin.cliente SET endereco = NULLIF(:e, ''), numero = NULLIF(:n, ''), bairro = NULLIF(:b, ''),"
                           " cidade = NULLIF(:c, ''), uf = NULLIF(:u, ''), endereco_cobranca = :e, numero_cobranca = :n,"
                           " bairro_cobranca = :b, cidade_cobranca = :c, uf_cobranca = :u WHERE codigo_cliente = 10"),
            p);
        TDMTelemarketing dm;
        openOrder(dm, 10, 1);
        QCOMPARE(dm.CDS_Pedido->value(QStringLiteral("LOCAL_ENTREGA")).toString(), text);
        QCOMPARE(dm.CDS_Pedido->value(QStringLiteral("COBRANCA")).toString(), text);
    }

    void cardSituation_data()
    {
        QTest::addColumn<QVariant>("situacao");
        QTest::addColumn<QVariant>("texto");
        QTest::newRow("P") << QVariant("P") << QVariant("Aguardando Aprovação Financeira");
        QTest::newRow("A") << QVariant("A") << QVariant("Financeiro Aprovado");
        QTest::newRow("R") << QVariant("R") << QVariant("Financeiro Reprovado");
        QTest::newRow("C") << QVariant("C") << QVariant("Aprovação Cancelado");
        // Null and unknown situations both give a null description.
        QTest::newRow("none") << QVariant() << QVariant();
        QTest::newRow("other") << QVariant("X") << QVariant();
    }

    void cardSituation()
    {
        QFETCH(QVariant, situacao);
        QFETCH(QVariant, texto);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET cartao_situacao = :s WHERE sequencial_pedido = 1"),
                                      {{QStringLiteral("s"), situacao}});
        TDMTelemarketing dm;
        openOrder(dm, 10, 1);
        QCOMPARE(dm.CDS_Pedido->value(QStringLiteral("DESCRICAO_CARTAO_SITUACAO")), texto);
    }

    void orderSelectionAndDescriptions()
    {
        TDMTelemarketing dm;
        openOrder(dm, 10, 0);
        QCOMPARE(dm.CDS_Pedido->recordCount(), 0); // 0 is a new order: none of the client's is loaded
        openOrder(dm, 10, 1);
        DataSet *p = dm.CDS_Pedido;
        QCOMPARE(p->recordCount(), 1);
        // Each description reads "code - name".
        QCOMPARE(p->value(QStringLiteral("PED_DESCRICAO_CATEGORIA")).toString(), QStringLiteral("7 - VENDA"));
        QCOMPARE(p->value(QStringLiteral("PED_DESCRICAO_TABELA_PRECO")).toString(), QStringLiteral("T10 - TABELA"));
        QCOMPARE(p->value(QStringLiteral("PED_DESCRICAO_COND_PGTO")).toString(), QStringLiteral("30 - 30 DIAS"));
        QCOMPARE(p->value(QStringLiteral("TIPO")).toString(), QStringLiteral("CT"));
        QCOMPARE(p->fieldByName(QStringLiteral("VALOR_TOTAL"))->displayFormat(), QStringLiteral("###,###0.00"));
        openOrder(dm, 10, 2); // no payment condition or charge kind: outer joins
        QCOMPARE(p->recordCount(), 1);
        QVERIFY(p->value(QStringLiteral("PED_DESCRICAO_COND_PGTO")).isNull());
    }

    // A post writes only the changed columns; never-written ones stay out even when changed.
    void postWritesChangedColumnsOnly_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("valor");
        QTest::newRow("card situation") << QStringLiteral("CARTAO_SITUACAO") << QVariant("A");
        QTest::newRow("commission") << QStringLiteral("COMISSAO") << QVariant(5.0);
        // VALOR_TOTAL is derived; changing it still posts with nothing left pending, like the two
        // stored columns.
        QTest::newRow("derived total") << QStringLiteral("VALOR_TOTAL") << QVariant(99.0);
    }

    void postWritesChangedColumnsOnly()
    {
        QFETCH(QString, campo);
        QFETCH(QVariant, valor);
        TDMTelemarketing dm;
        openOrder(dm, 10, 1);
        // another user changes a column meanwhile; it must survive our post
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET observacao_nota = 'DE OUTRO' WHERE sequencial_pedido = 1"));
        DataSet *p = dm.CDS_Pedido;
        // One post carries OBSERVACAO plus the column this data row changes.
        p->edit();
        p->setValue(QStringLiteral("OBSERVACAO"), QStringLiteral("NOVA"));
        p->setValue(campo, valor);
        p->post();
        // Nothing left pending after a successful post.
        QCOMPARE(p->changeCount(), 0);
        QCOMPARE(adminValue(QStringLiteral("SELECT observacao FROM vanto_ven.pedido WHERE sequencial_pedido = 1")).toString(), QStringLiteral("NOVA"));
        QCOMPARE(adminValue(QStringLiteral("SELECT observacao_nota FROM vanto_ven.pedido WHERE sequencial_pedido = 1")).toString(), QStringLiteral("DE OUTRO"));
        // Whichever of the two columns the row set, both stay null in the table.
        QVERIFY(adminValue(QStringLiteral("SELECT cartao_situacao FROM vanto_ven.pedido WHERE sequencial_pedido = 1")).isNull());
        QVERIFY(adminValue(QStringLiteral("SELECT comissao FROM vanto_ven.pedido WHERE sequencial_pedido = 1")).isNull());
    }

    // Item sets: the note goes to its column, new rows get their key and defaults, deletes are written.
    void itemWrites()
    {
        // Product 4 is the one outside the stock function, so the set lists only item 1.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
            " valor_unitario) VALUES (1, 1, 1, 2, 10), (2, 1, 4, 1, 1)"));
        TDMTelemarketing dm;
        DataSet *i = dm.CDS_ItemPedidoEdicao;
        i->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), 1);
        i->open();
        QCOMPARE(i->recordCount(), 1); // the product outside the stock function is not listed
        i->edit();
        i->setValue(QStringLiteral("OBSERVACAO_ITEM"), QStringLiteral("SEM GELO"));
        i->setValue(QStringLiteral("QUANTIDADE"), 3.0);
        i->post();
        // Note and quantity from the same post both reached the row.
        QCOMPARE(adminValue(QStringLiteral("SELECT observacao || '/' || quantidade::int FROM vanto_ven.item_pedido WHERE sequencial_item_pedido = 1")).toString(),
                 QStringLiteral("SEM GELO/3"));

        i->append();
        // A new row gets key 1001 and these defaults before any value is set.
        QCOMPARE(i->value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).toDouble(), 1001.0);
        QCOMPARE(i->value(QStringLiteral("TIPO_UNIDADE_MEDIDA")).toString(), QStringLiteral("U"));
        QCOMPARE(i->value(QStringLiteral("DESC_TIPO_ACRESCIMO_DESCONTO")).toString(), QStringLiteral("-$"));
        i->setValue(QStringLiteral("SEQUENCIAL_PEDIDO"), 1);
        i->setValue(QStringLiteral("SEQUENCIAL_PRODUTO"), 1);
        i->setValue(QStringLiteral("FORMA_EXPEDICAO_PADRAO"), QStringLiteral("C"));
        i->setValue(QStringLiteral("QUANTIDADE"), 1.0);
        i->post();
        // The row displayed "-$", but the table receives DV.
        QCOMPARE(adminValue(QStringLiteral("SELECT tipo_acrescimo_desconto FROM vanto_ven.item_pedido WHERE sequencial_item_pedido = 1001")).toString(),
                 QStringLiteral("DV"));
        // The delete is written at once, with no separate apply step.
        i->remove();
        QVERIFY(!adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_item_pedido = 1001")).toBool());
    }

    void refusedRowReachesReconcileDialog()
    {
        TDMTelemarketing dm;
        openOrder(dm, 10, 1);
        QString error;
        // The script stands in for the user: it reads the message, presses Cancel and returns the
        // form's result as the dialog's.
        m_script->onModal([&](QWidget *w) {
            auto *form = qobject_cast<TReconcileErrorForm *>(w);
            error = form->ErrorMsg->text();
            form->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
            return form->result();
        });
        DataSet *p = dm.CDS_Pedido;
        p->edit();
        p->setValue(QStringLiteral("SITUACAO"), QStringLiteral("X")); // refused by the table's check
        p->post();
        // Fails unless the reconcile dialog appeared as scripted.
        VERIFY_SCRIPT(*m_script);
        QVERIFY2(error.contains(QStringLiteral("pedido_situacao_check")), qPrintable(error));
        QCOMPARE(p->changeCount(), 1); // kept pending
        // The table keeps its 'A'.
        QCOMPARE(adminValue(QStringLiteral("SELECT situacao FROM vanto_ven.pedido WHERE sequencial_pedido = 1")).toString(), QStringLiteral("A"));
    }

    void itemSetFollowsMode_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("set");
        QTest::newRow("Insert") << QStringLiteral("Insert") << QStringLiteral("CDS_TempItemPedido");
        QTest::newRow("Edit") << QStringLiteral("Edit") << QStringLiteral("CDS_ItemPedidoEdicao");
        // Lower-case "insert" is not recognised: the state names are case sensitive.
        QTest::newRow("other") << QStringLiteral("insert") << QString();
    }

    void itemSetFollowsMode()
    {
        QFETCH(QString, state);
        QFETCH(QString, set);
        TDMTelemarketing dm;
        // Starting from Edit shows that an unknown state clears the item set rather than leaving
        // the previous one.
        dm.setQueryState(QStringLiteral("Edit"));
        dm.setQueryState(state);
        // The state text is kept even when it is not recognised.
        QCOMPARE(dm.Query_State, state);
        QCOMPARE(dm.CDS_Item ? dm.CDS_Item->objectName() : QString(), set);
        // In each row the data source follows the item set, null included.
        QCOMPARE(dm.DTS_Item, dm.CDS_Item);
    }

    // Temporary items belong to the session, and only the attendance's module empties them.
    void temporaryItemsStayWithTheirSession()
    {
        const QSqlDatabase mine = Global_Library->DBXConnection();
        // A second connection, hence a second session on the same database.
        auto other = TestDatabase::instance().openOtherSession();
        const QSqlDatabase theirs = other->DBXConnection();
        addTempItem(theirs, 1, 7);
        addTempItem(mine, 2, 1);

        auto attendance = std::make_unique<FakeAttendance>();
        // Creating a module sets the global DMTelemarketing to it.
        QCOMPARE(DMTelemarketing, attendance->dm);
        QCOMPARE(tempRowsOf(mine), 0); // emptied on creation
        QCOMPARE(tempRowsOf(theirs), 1);

        addTempItem(mine, 1, 2);
        addTempItem(mine, 4, 1); // no row in the stock function: not listed
        DataSet *t = attendance->dm->CDS_TempItemPedido;
        t->setNumber(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), 1);
        // With PESO_MEDIO left null the set still opens.
        t->setNull(QStringLiteral("PESO_MEDIO"));
        t->open();
        // Only product 1 of this session's rows; the other session's row is not listed.
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(t->value(QStringLiteral("QUANTIDADE")).toDouble(), 2.0);

        {
            // the client profile's module neither empties them nor keeps the reference once released
            auto profile = std::make_unique<TDMTelemarketing>();
            // The newer module takes over the global while it exists.
            QCOMPARE(DMTelemarketing, profile.get());
            QCOMPARE(tempRowsOf(mine), 2);
        }
        QCOMPARE(tempRowsOf(mine), 2);
        // Once released, the profile module leaves the global pointing back at the attendance's
        // module.
        QCOMPARE(DMTelemarketing, attendance->dm);

        attendance.reset();
        QCOMPARE(tempRowsOf(mine), 0); // emptied on destruction
        QCOMPARE(tempRowsOf(theirs), 1);
        QCOMPARE(DMTelemarketing, nullptr);
    }

    // Events reach the attendance that owns the module while it listens; a module
    // without an attendance, or one whose attendance does not listen, keeps them.
    void forwardsOnlyToTheListeningOwner()
    {
        // attendance listens; closed owns a module but never listens; profile has no attendance at
        // all.
        FakeAttendance attendance;
        FakeAttendance closed;
        TDMTelemarketing profile;
        attendance.setListening(true);

        for (TDMTelemarketing *dm : {closed.dm, &profile}) {
            openOrder(*dm, 10, 1);
            dm->CDS_Pedido->edit();
            dm->CDS_Pedido->setValue(QStringLiteral("OBSERVACAO"), QStringLiteral("X"));
            dm->CDS_Pedido->post();
        }
        // The closed attendance received none of its module's events.
        QVERIFY(closed.calls.isEmpty());

        TDMTelemarketing *dm = attendance.dm;
        openOrder(*dm, 10, 1);
        attendance.refusePost = true;
        dm->CDS_Pedido->edit();
        dm->CDS_Pedido->setValue(QStringLiteral("OBSERVACAO"), QStringLiteral("RECUSADA"));
        // The handler's exception propagates out of post.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, dm->CDS_Pedido->post());
        QVERIFY(dm->CDS_Pedido->isEditing()); // nothing written
        // X is the last value the loop wrote; the refused post changed nothing.
        QCOMPARE(adminValue(QStringLiteral("SELECT observacao FROM vanto_ven.pedido WHERE sequencial_pedido = 1")).toString(), QStringLiteral("X"));
        dm->CDS_Pedido->cancel();

        addTempItem(Global_Library->DBXConnection(), 1, 2);
        DataSet *t = dm->CDS_TempItemPedido;
        t->setNumber(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), 1);
        t->open();
        t->edit();
        t->post(); // nothing changed: the rules run, nothing is written or forwarded after
        t->edit();
        t->setValue(QStringLiteral("QUANTIDADE"), 5.0);
        t->post();
        // One BeforePost for the refused order post and no AfterInsert, as nothing was inserted;
        // then the open events; BeforePost for both item posts, but AfterPost only for the one
        // that changed a value.
        QCOMPARE(attendance.calls, (QStringList{QStringLiteral("CDS_PedidoBeforePost"), QStringLiteral("Q_TempItemPedidoBeforeOpen"),
                                                QStringLiteral("CDS_TempItemPedidoAfterOpen"),
                                                QStringLiteral("CDS_TempItemPedidoBeforePost"),
                                                QStringLiteral("CDS_TempItemPedidoBeforePost"),
                                                QStringLiteral("CDS_TempItemPedidoAfterPost")}));
        // The edited quantity is stored in temp_item_pedido_sessao.
        QCOMPARE(adminValue(QStringLiteral("SELECT quantidade::int FROM vanto_crm.temp_item_pedido_sessao")).toInt(), 5);
    }

    // Lists, parameters and client sets open with bound parameters ('text', numbers).
    // Links are "category:default"; the list reads "category:Padrão[:TIPO]" in order.
    void orderCategory_data()
    {
        QTest::addColumn<int>("filtro"); // FILTRO_CATEGORIA_PEDIDO of company 1
        QTest::addColumn<int>("empresa");
        QTest::addColumn<QString>("agente");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("aviso"); // end of the warning's second check, empty for none

        // Filter 0 lists the agent's links with the default first; the first listed category is
        // the one returned.
        QTest::newRow("agent: default link first") << 0 << 1 << "11:1 12:0" << "13:1" << "11:1 12:0" << "";
        // With equal defaults, 12 comes before 11.
        QTest::newRow("agent: main category breaks a tie") << 0 << 1 << "11:0 12:0" << "" << "12:0 11:0" << "";
        // With no agent link the client's links are ignored and the warning ends with "Agente.".
        QTest::newRow("agent: none") << 0 << 1 << "" << "13:1" << "" << "Agente.";
        // Filter 1 lists the client's links instead, its default 11 first.
        QTest::newRow("client") << 1 << 1 << "12:1" << "13:0 11:1" << "11:1 13:0" << "";
        QTest::newRow("client: none") << 1 << 1 << "12:1" << "" << "" << "Cliente.";
        // Category 11 is in both lists and appears once with the agent's default 0; TIPO is R on
        // agent rows and C on client rows.
        QTest::newRow("agent first: shared category once, agent's default")
            << 2 << 1 << "11:0 12:0" << "11:1 13:1" << "12:0:R 11:0:R 13:1:C" << "";
        // With the client first, 11 keeps the client's default 1 and the client's rows lead.
        QTest::newRow("client first: shared category once, client's default")
            << 3 << 1 << "11:0 12:0" << "11:1 13:1" << "11:1:C 13:1:C 12:0:R" << "";
        QTest::newRow("agent first: none") << 2 << 1 << "" << "" << "" << "Cliente ou Agente.";
        QTest::newRow("client first: none") << 3 << 1 << "" << "" << "" << "Cliente ou Agente.";
        // Of categories 14 to 16 only 16 is listed.
        QTest::newRow("company permission, inactive left out") << 0 << 1 << "14:1 15:1 16:0" << "" << "16:0" << "";
        // company 2 has no parameter row: the filter counts as 0, not as company 1's
        QTest::newRow("other company, no parameters") << 1 << 2 << "14:0 16:1" << "13:1" << "14:0" << "";
        // An unknown filter value behaves like 0.
        QTest::newRow("unknown filter as agent") << 7 << 1 << "12:0" << "13:0" << "12:0" << "";
    }

    void orderCategory()
    {
        QFETCH(int, filtro);
        QFETCH(int, empresa);
        QFETCH(QString, agente);
        QFETCH(QString, cliente);
        QFETCH(QString, lista);
        QFETCH(QString, aviso);

        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("DELETE FROM vanto_ven.categoria_pedido_representante; DELETE FROM vanto_ven.categoria_pedido_cliente"));
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET filtro_categoria_pedido = :f WHERE codigo_empresa = 1"),
                {{QStringLiteral("f"), filtro}});
        // Each "category:default" pair becomes one link row; "default" is quoted because it is an
        // SQL keyword.
        auto link = [&](const QString &table, const QString &column, int code, const QString &links) {
            for (const QString &l : links.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                db.exec(QStringLiteral("INSERT INTO vanto_ven.%1 (sequencial_categoria_pedido, %2, \"default\")"
                                       " VALUES (CAST(:c AS int), :k, CAST(:d AS int))").arg(table, column),
                        {{QStringLiteral("c"), l.section(QLatin1Char(':'), 0, 0)}, {QStringLiteral("k"), code},
                         {QStringLiteral("d"), l.section(QLatin1Char(':'), 1, 1)}});
        };
        link(QStringLiteral("categoria_pedido_representante"), QStringLiteral("codigo_representante"), 100, agente);
        link(QStringLiteral("categoria_pedido_cliente"), QStringLiteral("codigo_cliente"), 10, cliente);
        // Rows without a warning add no expectation, so any warning there fails the test in
        // cleanup.
        if (!aviso.isEmpty())
            m_script->expect(Dialogs::Kind::Aviso,
                             QStringLiteral("Categoria de Pedido não localizada! \rVerifique: \r1) Se a Categoria está ativa\r"
                                            "2) Se existe Categoria parametrizada para o %1\r"
                                            "3) Se a Categoria é permitida para a empresa do Pedido").arg(aviso));

        TDMTelemarketing dm;
        const double categoria = dm.buscaCategoriasPedido(10, 100, empresa);
        QCOMPARE(categoria, lista.section(QLatin1Char(':'), 0, 0).toDouble());
        DataSet *c = dm.CDS_Categoria;
        QStringList rows;
        for (c->first(); !c->eof(); c->next()) {
            QString row = c->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toString() + QLatin1Char(':')
                          + c->value(QStringLiteral("Padrão")).toString();
            // Only the merged lists of filters 2 and 3 carry TIPO, so its presence is checked
            // first.
            if (c->findField(QStringLiteral("TIPO")))
                row += QLatin1Char(':') + c->value(QStringLiteral("TIPO")).toString();
            rows << row;
        }
        QCOMPARE(rows.join(QLatin1Char(' ')), lista);
        // When the returned category is listed, its description reads "<n> - CAT<n>".
        if (c->locate(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), categoria))
            QCOMPARE(c->value(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("%1 - CAT%1").arg(categoria));
    }

    void defaultChargeKind_data()
    {
        QTest::addColumn<QString>("especies"); // client's kinds "kind:default", "-" for an empty default
        QTest::addColumn<QString>("pedidos");  // orders of category 1, company 1: "kind@days ago@situation", "-" no kind
        QTest::addColumn<QVariant>("padrao");  // ID_ESPECIE_COBRANCA_PADRAO
        QTest::addColumn<double>("especie");

        // Client kinds 3 (default 0) and 4 (default 1): the default 4 wins over the order and the
        // parameter.
        QTest::newRow("client's default") << "3:0 4:1" << "2@1@F" << QVariant(2) << 4.0;
        // With no default set, the lowest kind, 3, is chosen.
        QTest::newRow("no default: lowest kind") << "4:- 3:0" << "" << QVariant(2) << 3.0;
        // Kind 5 is the client's default but not allowed for the payment condition, so 3 is used.
        QTest::newRow("kind not allowed for the condition") << "5:1 3:0" << "" << QVariant() << 3.0;
        // No client kind: of two invoiced orders, the one from 1 day ago is newer, giving 4.
        QTest::newRow("no client kind: latest invoiced order") << "" << "3@2@F 4@1@F" << QVariant(2) << 4.0;
        // The newer order has situation A, so the older invoiced one gives 3; kind 5 is still
        // excluded.
        QTest::newRow("only invoiced orders count") << "5:1" << "3@2@F 4@1@A" << QVariant(2) << 3.0;
        // The latest invoiced order has no kind, so the parameter's 2 is returned.
        QTest::newRow("invoiced order without kind: parameter") << "" << "-@1@F" << QVariant(2) << 2.0;
        // Nothing anywhere gives 0.
        QTest::newRow("nothing") << "" << "" << QVariant() << 0.0;
    }

    void defaultChargeKind()
    {
        QFETCH(QString, especies);
        QFETCH(QString, pedidos);
        QFETCH(QVariant, padrao);
        QFETCH(double, especie);
        TestDatabase &db = TestDatabase::instance();
        for (const QString &e : especies.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            db.exec(QStringLiteral("INSERT INTO vanto_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao)"
                                   " VALUES (10, CAST(:e AS int), CAST(NULLIF(:p, '-') AS int))"),
                    {{QStringLiteral("e"), e.section(QLatin1Char(':'), 0, 0)}, {QStringLiteral("p"), e.section(QLatin1Char(':'), 1, 1)}});
        // Orders start at key 50 so cleanup's "sequencial_pedido >= 50" removes them; each row's
        // number equals its key.
        int seq = 50;
        for (const QString &p : pedidos.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            db.exec(QStringLiteral("INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                                   " codigo_representante, sequencial_categoria_pedido, sequencial_tabela_preco, id_especie_cobranca,"
                                   " situacao, data_criacao) VALUES (:s, :s, 1, 10, 100, 1, 1, CAST(NULLIF(:e, '-') AS int), :f,"
                                   " localtimestamp(0) - CAST(:d AS int) * interval '1 day')"),
                    {{QStringLiteral("s"), seq++}, {QStringLiteral("e"), p.section(QLatin1Char('@'), 0, 0)},
                     {QStringLiteral("d"), p.section(QLatin1Char('@'), 1, 1)}, {QStringLiteral("f"), p.section(QLatin1Char('@'), 2, 2)}});
        }
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET id_especie_cobranca_padrao = :p WHERE codigo_empresa = 1"),
                {{QStringLiteral("p"), padrao}});
        TDMTelemarketing dm;
        QCOMPARE(dm.buscaEspecieCobrancaPadrao(1, 1, 10, 1), especie);
    }

    void priceTables_data()
    {
        QTest::addColumn<QString>("cliente"); // client's tables "table:default", "-" for an empty default
        QTest::addColumn<QString>("agente");  // agent's tables "table:cancelled"
        QTest::addColumn<double>("tabela");
        QTest::addColumn<double>("descentralizada");
        QTest::addColumn<QString>("lista");   // "table:default:situation" in order

        // The client's tables plus the given table 3; a null default reads as 0 through toInt.
        QTest::newRow("client's tables with the given one") << "2:1 1:-" << "3:0" << 3.0 << 0.0 << "1:0:L 2:1:L 3:0:L";
        // The given table is already linked, so it appears once with its default 1.
        QTest::newRow("given table linked: its default kept") << "2:1" << "" << 2.0 << 0.0 << "2:1:L";
        QTest::newRow("latest situation") << "4:0" << "" << 0.0 << 0.0 << "4:0:B";
        // The agent table marked cancelled (3) is left out; the rest come ordered by table, 1
        // before 2.
        QTest::newRow("agent's tables, cancelled left out") << "" << "2:0 3:1 1:0" << 0.0 << 0.0 << "1:0:L 2:0:L";
        // With the decentralised flag set, only table 2 of the agent's three is listed.
        QTest::newRow("agent's tables, decentralised") << "" << "1:0 2:0 3:0" << 0.0 << 1.0 << "2:0:L";
    }

    void priceTables()
    {
        QFETCH(QString, cliente);
        QFETCH(QString, agente);
        QFETCH(double, tabela);
        QFETCH(double, descentralizada);
        QFETCH(QString, lista);
        TestDatabase &db = TestDatabase::instance();
        for (const QString &t : cliente.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            db.exec(QStringLiteral("INSERT INTO vanto_fin.cliente_tabela_preco (codigo_cliente, sequencial_tabela_preco, padrao)"
                                   " VALUES (10, CAST(:t AS int), CAST(NULLIF(:p, '-') AS int))"),
                    {{QStringLiteral("t"), t.section(QLatin1Char(':'), 0, 0)}, {QStringLiteral("p"), t.section(QLatin1Char(':'), 1, 1)}});
        for (const QString &t : agente.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            db.exec(QStringLiteral("INSERT INTO vanto_ven.tabela_preco_representante (codigo_representante, sequencial_tabela_preco,"
                                   " cancelado) VALUES (100, CAST(:t AS int), CAST(:c AS int))"),
                    {{QStringLiteral("t"), t.section(QLatin1Char(':'), 0, 0)}, {QStringLiteral("c"), t.section(QLatin1Char(':'), 1, 1)}});
        TDMTelemarketing dm;
        dm.ConsultaTabelaPreco(tabela, 1, descentralizada, 100, 10);
        DataSet *t = dm.cds_tabelapreco;
        QStringList rows;
        for (t->first(); !t->eof(); t->next())
            rows << QStringLiteral("%1:%2:%3").arg(t->value(QStringLiteral("SEQUENCIAL_TABELA_PRECO")).toInt())
                        .arg(t->value(QStringLiteral("PADRAO")).toInt()).arg(t->value(QStringLiteral("SITUACAO")).toString());
        QCOMPARE(rows.join(QLatin1Char(' ')), lista);
    }

    void readOnlySetsOpen_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("params");
        QTest::addColumn<int>("rows");
        QTest::newRow("agents") << "CDS_Agente" << "CODIGO_CLIENTE=10" << 1;
        QTest::newRow("payment conditions") << "CDS_CondicaoPagamento" << "codigo_cliente=11;codigo_empresa=1;numero_tabela=10" << 1;
        QTest::newRow("payment conditions, other table") << "CDS_CondicaoPagamento" << "codigo_cliente=11;codigo_empresa=1;numero_tabela=99" << 0;
        QTest::newRow("charge kinds") << "CDS_Cobranca" << "codigo_cliente=10;codigo_representante=100;ID_ESPECIE_COBRANCA=2;SEQUENCIAL_CONDICAO_PAGAMENTO=1" << 1;
        QTest::newRow("charge kinds, none given") << "CDS_Cobranca" << "codigo_cliente=10;codigo_representante=100;ID_ESPECIE_COBRANCA=0;SEQUENCIAL_CONDICAO_PAGAMENTO=1" << 0;
        QTest::newRow("freight, old invoice layout") << "CDS_ModalidadePadrao" << "CODIGO_EMPRESA=1;codigo_cliente=10" << 2;
        QTest::newRow("sales parameters") << "Q_ParametrosVendas" << "CODIGO_EMPRESA=1" << 1;
        QTest::newRow("sales parameter row") << "Q_ParametroVenda" << "CODIGO_EMPRESA=1" << 1;
        QTest::newRow("agent commission") << "Q_Representante" << "codigo_representante=100" << 1;
        QTest::newRow("client's own agent") << "Q_ClienteSintegra" << "CODIGO_CLIENTE=10" << 0;
        QTest::newRow("charge kind") << "Q_EspecieCobranca" << "ID_ESPECIE_COBRANCA=2" << 1;
        QTest::newRow("product line") << "Q_Linha" << "CODIGO_PRODUTO='1'" << 1;
        QTest::newRow("temporary total") << "Q_ValorTotalPedido" << "SEQUENCIAL_PRODUTO=1" << 1;
        QTest::newRow("client limit") << "Q_LimiteCliente" << "CLIENTE=11;SEQUENCIAL_PEDIDO=0;TOLERANCIA=10" << 1;
        QTest::newRow("category limit") << "Q_Categoria_Limite" << "SEQUENCIAL_CATEGORIA_PEDIDO=1" << 1;
        QTest::newRow("order items") << "Q_ItemPedido" << "p_sequencial_pedido=1" << 0;
        QTest::newRow("bought products") << "Q_ItensComprados" << "CODIGO_CLIENTE=10;CODIGO_EMPRESA=1" << 0;
        QTest::newRow("client credit, no situation") << "CDS_Credito_Cliente" << "CODIGO_CLIENTE=10;CODIGO_EMPRESA=1;SEQUENCIAL_PEDIDO=0" << 0;
        QTest::newRow("client credit") << "CDS_Credito_Cliente" << "CODIGO_CLIENTE=11;CODIGO_EMPRESA=1;SEQUENCIAL_PEDIDO=0" << 1;
        QTest::newRow("network credit") << "CDS_Credito_Rede" << "CODIGO_CLIENTE=11;CODIGO_EMPRESA=1;SEQUENCIAL_PEDIDO=0" << 1;
        QTest::newRow("client figures") << "CDS_Financeiro" << "CODIGO_CLIENTE=10;CODIGO_EMPRESA=1" << 1;
        QTest::newRow("network figures") << "CDS_FinanceiroRede" << "CODIGO_CLIENTE=11;CODIGO_EMPRESA=1" << 1;
        QTest::newRow("network members") << "Q_MatrizFilial" << "CGC='11';CGC_MATRIZ='10'" << 2;
        QTest::newRow("blocks") << "CDS_Bloqueio" << "CODIGO_CLIENTE=10" << 0;
        QTest::newRow("occurrences") << "CDS_Ocorrencias" << "codigo_cliente=10" << 0;
        QTest::newRow("client record") << "CDS_Cliente" << "CODIGO_CLIENTE=10;CODIGO_EMPRESA=1" << 1;
        QTest::newRow("credit logo") << "CDS_logoTipoAnaliseCredito" << "codigo_cliente=10" << 0;
        QTest::newRow("delivery places") << "CDS_LocalEntrega" << "CODIGO_CLIENTE=10" << 0;
        // An empty parameter list opens the set with nothing bound.
        QTest::newRow("credit data, empty list") << "CDS_DadosCredito" << "" << 0;
        QTest::newRow("receivables") << "CDS_TitulosReceber" << "CODIGO_CLIENTE=10;CODIGO_EMPRESA=1;LIQUIDADOS=1;ABERTOS=1" << 0;
        QTest::newRow("returns") << "CDS_BO" << "CODIGO_CLIENTE=10" << 0;
        QTest::newRow("invoicing chart, no months listed") << "Q_GraficoFaturamento" << "codigo_empresa=1" << 0;
        QTest::newRow("weight chart, no months listed") << "Q_GraficoProdutoMes" << "codigo_empresa=1" << 0;
        QTest::newRow("products chart") << "Q_GraficoProdutos" << "codigo_empresa=1" << 0;
        QTest::newRow("campaigns: none but the first row") << "CDS_Campanha" << "CODIGO_EMPRESA=1;CODIGO_ENTIDADE_REPRESENTANTE=100;NUMERO_TABELA=10" << 1;
        QTest::newRow("catalogue") << "CDS_ConsultaPrecos" << "codigo_representante=100;codigo_cliente=10;codigo_empresa=1;sequencial_condicao_pagamento=1;sequencial_tabela_preco=1;condicao_desconto_valor=5;condicao_desconto_acrescer=1;cond_desconto_acrescer_fifo=0;id_campanha_fifo=0" << 1;
        QTest::newRow("catalogue, campaign not valid") << "CDS_ConsultaPrecos" << "codigo_representante=100;codigo_cliente=10;codigo_empresa=1;sequencial_condicao_pagamento=1;sequencial_tabela_preco=1;condicao_desconto_valor=0;condicao_desconto_acrescer=0;cond_desconto_acrescer_fifo=0;id_campanha_fifo=7" << 0;
        QTest::newRow("commercial agreement") << "CDS_AcordoComercial" << "CODIGO_EMPRESA=1;CODIGO_CLIENTE=10;CODIGO_REPRESENTANTE=100;SEQ_ESPECIE_COBRANCA=2;SEQ_CONDICAO_PAGAMENTO=1;ID_SECAO_COMERCIAL=0" << 1;
        QTest::newRow("commercial agreement, other client") << "CDS_AcordoComercial" << "CODIGO_EMPRESA=1;CODIGO_CLIENTE=11;CODIGO_REPRESENTANTE=100;SEQ_ESPECIE_COBRANCA=2;SEQ_CONDICAO_PAGAMENTO=1;ID_SECAO_COMERCIAL=0" << 0;
        QTest::newRow("last purchases of a product") << "CDS_UltimasComprasProduto" << "CODIGO_CLIENTE=10;CODIGO_PRODUTO=1;NUMERO_LINHAS=10" << 0;
    }

    void readOnlySetsOpen()
    {
        QFETCH(QString, set);
        QFETCH(QString, params);
        QFETCH(int, rows);
        TDMTelemarketing dm;
        // Sets are found by object name; a name that is not a child of the module fails here.
        auto *ds = dm.findChild<DataSet *>(set);
        QVERIFY(ds);
        for (const QString &p : params.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Everything after the first '=' is the value; a quoted value is bound as text without
            // its quotes, so '1' binds the text 1, and anything else binds as a number.
            const QString name = p.section(QLatin1Char('='), 0, 0), value = p.section(QLatin1Char('='), 1);
            if (value.startsWith(QLatin1Char('\'')))
                ds->setText(name, value.mid(1, value.size() - 2));
            else
                ds->setNumber(name, value.toDouble());
        }
        ds->open();
        QCOMPARE(ds->recordCount(), rows);
    }

    // Every month of the window is listed, the invoiced one with its value.
    void invoicingChart()
    {
        // One invoice of 50 dated today for client 10.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, sequencial_pedido,"
            " nota_saida, valor_total, data_emissao) VALUES (1, 1, 10, 1, 123, 50, date_trunc('day', localtimestamp(0)))"));
        TDMTelemarketing dm;
        // The IN list is emptied and given the value 10 before the module builds its clauses from
        // it.
        LimpaClausulaIn(19);
        InsereClausulaIn(19, 10);
        dm.ClausulaInGraficos();
        dm.ClausulaInGraficos(); // refilled, not doubled
        DataSet *g = dm.Q_GraficoFaturamento;
        g->setNumber(QStringLiteral("codigo_empresa"), 1);
        g->open();
        // Removed once the set is open; the checks below still see the invoice, so they read what
        // the open fetched.
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_mat.nota_saida"));
        const QDate today = DataHoraServidor().date();
        QStringList months;
        // The expected labels: each month touched by the 336 days ending today, once, oldest
        // first.
        for (QDate d = today.addDays(-335); d <= today; d = d.addDays(1))
            if (!months.contains(d.toString(QStringLiteral("MM/yyyy"))))
                months << d.toString(QStringLiteral("MM/yyyy"));
        QStringList labels;
        for (g->first(); !g->eof(); g->next())
            labels << g->value(QStringLiteral("LABEL")).toString();
        QCOMPARE(labels, months);
        // The newest month holds today's invoice; the month before it is listed with 0 rather than
        // left out.
        g->last();
        QCOMPARE(g->value(QStringLiteral("VALOR")).toDouble(), 50.0);
        g->prior();
        QCOMPARE(g->value(QStringLiteral("VALOR")).toDouble(), 0.0);
    }

    void creditRecord()
    {
        TDMTelemarketing dm;
        DataSet *c = dm.CDS_Credito_Cliente;
        c->setNumber(QStringLiteral("CODIGO_CLIENTE"), 11);
        c->setNumber(QStringLiteral("CODIGO_EMPRESA"), 1);
        c->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), 0);
        c->open();
        // Client 11's credit row carries its state registration and balance from the fixture.
        QCOMPARE(c->value(QStringLiteral("INSCRICAO_ESTADUAL")).toString(), QStringLiteral("102030"));
        QCOMPARE(c->value(QStringLiteral("SALDO")).toDouble(), 1000.0);
        // The balance has its own display pattern.
        QCOMPARE(c->fieldByName(QStringLiteral("SALDO"))->displayFormat(), QStringLiteral("#,###,###,##0.00"));
    }

    // The other editable sets and the price row open with their parameters.
    void otherSetsOpen()
    {
        // Item 1 (product 1, unit) and item 2 (product 3, weight), plus a distribution of 1.5 of
        // item 1 to client 11.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,"
            " valor_unitario, tipo_unidade_medida) VALUES (1, 1, 1, 2, 10, 'U'), (2, 1, 3, 1, 1, 'P');"
            "INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido,"
            " codigo_cliente_2, quantidade_2) VALUES (1, 1, 11, 1.5)"));
        TDMTelemarketing dm;
        DataSet *d = dm.CDS_ItemDistribuicaoRede;
        d->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), 1);
        d->open();
        // Both items are listed, even the one with no distribution.
        QCOMPARE(d->recordCount(), 2);
        QCOMPARE(d->value(QStringLiteral("NOME_FANTASIA_2")).toString(), QStringLiteral("REMESSA"));
        QCOMPARE(d->value(QStringLiteral("TOTAL_DISTRIBUIDO")).toDouble(), 1.5);
        d->last(); // weight item of a product without weight: one box
        QCOMPARE(d->value(QStringLiteral("QUANTIDADE_ITEM")).toDouble(), 1.0);
        d->first();
        d->edit();
        d->setValue(QStringLiteral("QUANTIDADE_2"), 2.0);
        d->post();
        // The edit reaches the distribution table.
        QCOMPARE(adminValue(QStringLiteral("SELECT quantidade_2 FROM vanto_ven.pedido_distribuicao_rede")).toDouble(), 2.0);

        DataSet *i = dm.CDS_ItemPedidoEdicao;
        i->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), 1);
        i->open();
        i->last(); // the same item: the quotients by its weight are empty, the set still opens
        QVERIFY(i->value(QStringLiteral("QTDE_UN")).isNull());
        QVERIFY(i->value(QStringLiteral("QUANTIDADE_ITEM_FATOR")).isNull());
        // The total quantity is still filled: 2.0.
        QCOMPARE(i->value(QStringLiteral("TOTAL_QUANTIDADE_ITEM")).toDouble(), 2.0);

        DataSet *c = dm.Q_LocalizaColuna;
        c->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), 1);
        c->open();
        QCOMPARE(c->recordCount(), 1);
        // A single row, with column 2.
        QCOMPARE(c->value(QStringLiteral("COLUNA")).toInt(), 2);

        DataSet *u = dm.CDS_UltimasCompras;
        u->setNumber(QStringLiteral("CODIGO_CLIENTE"), 10);
        u->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), 0);
        // QTD 1 asks for the latest order with items.
        u->setNumber(QStringLiteral("QTD"), 1);
        u->open();
        // the latest order with items: order 1's lines; order 2, without items, gives none
        QCOMPARE(u->recordCount(), 2);
        for (u->first(); !u->eof(); u->next())
            QCOMPARE(u->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toInt(), 1);
        u->first();
        // The situation text is read through its accented column label.
        QCOMPARE(u->value(QStringLiteral("Situação")).toString(), QStringLiteral("Aprovado"));

        DataSet *preco = dm.Q_PPL_TABELA_PRECO;
        // Every parameter is set null first, so those not set below are bound as null.
        for (const QString &name : preco->paramNames())
            preco->setNull(name);
        preco->setNumber(QStringLiteral("SEQ_TABELA_PRECO"), 1);
        preco->setNumber(QStringLiteral("SEQ_PRODUTO"), 1);
        preco->setNumber(QStringLiteral("CODIGO_EMPRESA"), 1);
        preco->setNumber(QStringLiteral("CODIGO_CLIENTE"), 10);
        preco->setDate(QStringLiteral("DATA"), QDate::currentDate());
        preco->open();
        QCOMPARE(preco->value(QStringLiteral("VENDA_LIBERADA")).toInt(), 1);
        // Product 1 in table 1 is released for sale at 10.
        QCOMPARE(preco->value(QStringLiteral("PRECO_TABELA")).toDouble(), 10.0);
    }

    // A product's history is the history of that code alone: "12", "012" and "A12" differ.
    void lastPurchasesOfAProduct_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<int>("rows");
        QTest::newRow("12") << "12" << 1;
        QTest::newRow("012") << "012" << 1;
        QTest::newRow("A12") << "A12" << 1;
        QTest::newRow("1, twice bought") << "1" << 2;
        QTest::newRow("never bought") << "112" << 0;
    }
    void lastPurchasesOfAProduct()
    {
        QFETCH(QString, codigo);
        QFETCH(int, rows);
        TestDatabase &db = TestDatabase::instance();
        // Three products coded 12, 012 and A12, and order 60 buying each of them once and product
        // 1 twice.
        db.exec(QStringLiteral(
            "INSERT INTO vanto_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,"
            " codigo_unidade_medida, peso_liquido) VALUES (912, '12', 'A', 500, 'CX', 1), (913, '012', 'B', 500, 'CX', 1),"
            " (914, 'A12', 'C', 500, 'CX', 1);"
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
            " codigo_representante, situacao) VALUES (60, '60', 1, 10, 100, 'F');"
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
            " tipo_unidade_medida, quantidade, valor_unitario) VALUES (912, 60, 912, 'U', 1, 1), (913, 60, 913, 'U', 1, 1),"
            " (914, 60, 914, 'U', 1, 1), (915, 60, 1, 'U', 2, 10), (916, 60, 1, 'U', 3, 10);"));
        TDMTelemarketing dm;
        DataSet *u = dm.CDS_UltimasComprasProduto;
        u->setNumber(QStringLiteral("CODIGO_CLIENTE"), 10);
        u->setText(QStringLiteral("CODIGO_PRODUTO"), codigo);
        // NUMERO_LINHAS 0 does not cap the result: the "1" row still finds 2.
        u->setNumber(QStringLiteral("NUMERO_LINHAS"), 0);
        u->open();
        const int found = u->recordCount();
        QStringList codes;
        for (u->first(); !u->eof(); u->next())
            codes << u->value(QStringLiteral("CODIGO_PRODUTO")).toString();
        // Deleted before the comparisons, which return on failure, so the tables are clean either
        // way.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 60;"
                               "DELETE FROM vanto_ven.produto WHERE sequencial_produto BETWEEN 912 AND 914;"));
        QCOMPARE(found, rows);
        for (const QString &c : codes)
            QCOMPARE(c, codigo);
    }

private:
    // Created in init for each test, then checked and destroyed in cleanup.
    std::unique_ptr<DialogScript> m_script;
};

TM_TEST_MAIN(TestDMTelemarketing)
#include "tst_dmtelemarketing.moc"
