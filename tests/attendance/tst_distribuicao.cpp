// An order split over the client's stores: the store choice, the slots on every
// item, the quantity checks.
#include "attendance/distribution.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "attendance/screens/TF_TelemarketingAtendimentoDistribuicao.h"
#include "attendance/screens/TF_TelemarketingAtendimentoRede.h"
#include "frame/helpers.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "support/dialogscript.h"
#include "orders/TDMTelemarketing.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Order 600, inserted by initTestCase for client 11 with items 6001 and 6002; every helper and
// test works on it, and choosingStores adds item 6003 to it.
const int kPedido = 600;

// Gives the item's three store slots joined by commas; concat_ws skips NULLs, so an emptied slot
// drops out: stores 14, NULL and 13 read "14,13", and the same string comes from slots 1 and 2
// filled.
QString storesOf(int item)
{
    return adminValue(QStringLiteral("SELECT concat_ws(',', codigo_cliente_1, codigo_cliente_2, codigo_cliente_3)"
                                     " FROM vanto_ven.pedido_distribuicao_rede WHERE sequencial_item_pedido = :I"),
                      {{QStringLiteral("I"), item}})
        .toString();
}

// Ticks (or unticks) the store of the list.
bool tick(NetworkDistribution &d, int cliente, bool marcado)
{
    // Moves the list's current record to the store; a store missing from the network list returns
    // false, so no other row gets toggled and the caller's QVERIFY fails.
    if (!d.Q_RedesLojas->locate(QStringLiteral("CODIGO_CLIENTE"), cliente))
        return false;
    // alteraSelecao acts on the current record and returns false when the tick is refused, as
    // blockedStoreRefused shows for a blocked store.
    return d.alteraSelecao(marcado);
}

// The order without any distribution row.
void clearDistribution()
{
    // Covers 6003 too, the item choosingStores inserts, so a test starting here finds none of
    // order 600's items with a slot taken.
    TestDatabase::instance().exec(
        QStringLiteral("DELETE FROM vanto_ven.pedido_distribuicao_rede WHERE sequencial_item_pedido IN (6001, 6002, 6003)"));
}

// Ticks (or unticks) the stores in the dialog's list and confirms.
void confirm(NetworkDistribution &d, const QList<int> &lojas, bool marcado = true)
{
    // The list has to be reopened for the order before each round of ticks, so it reflects the
    // stores already saved.
    d.abreLojas(kPedido);
    for (int loja : lojas)
        QVERIFY(tick(d, loja, marcado));
    // Only this call writes the ticks to the distribution rows; ticking alone changes just the
    // list.
    d.aplicaSelecaoLojas(kPedido);
}

} // namespace

// QtTest runs the slots in declaration order against one database, so state carries over:
// decimalQuantities starts from what choosingStores left, and the later tests clear the
// distribution first and put back the rows they change.
class TestDistribuicao : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test: the fixtures, order 600 with distribuicao_rede set to 1, item
    // 6001 of 12 units and item 6002 of 5.
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        // an order of store 11 of the network of head office 10, two items
        db.exec(QStringLiteral(
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,"
            " sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,"
            " situacao, fechado, origem, data_emissao, distribuicao_rede) VALUES (600, '600', 1, 11, 100, 1, 1, 2, 1, 'A', 0, 'T', now(), 1);"
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,"
            " quantidade, valor_unitario) VALUES (6001, 600, 1, 'U', 12, 10), (6002, 600, 2, 'P', 5, 20)"));
        // Must come after the inserts, which go straight to the database.
        db.connectModule(QStringLiteral("1"));
    }

    // recusaSelecao takes the tick flag, the client's situation and how many stores are already
    // ticked, and gives the refusal text or an empty string: 49 ticked lets the 50th through, 50
    // refuses the 51st, and unticking passes even for a blocked store at 50.
    void tickRules_data()
    {
        QTest::addColumn<bool>("marcado");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<int>("qtde");
        QTest::addColumn<QString>("message");
        QTest::newRow("free store") << true << "D" << 3 << QString();
        QTest::newRow("blocked store") << true << "B" << 3 << "ATENÇÃO! O Cliente está Bloqueado. Por favor verifique.";
        QTest::newRow("the 50th") << true << "D" << 49 << QString();
        QTest::newRow("the 51st")
            << true << "D" << 50 << "ATENÇÃO! É permitido selecionar apenas 50 Lojas para a distribuição. Por favor verifique.";
        QTest::newRow("untick a blocked store") << false << "B" << 50 << QString();
    }
    void tickRules()
    {
        QFETCH(bool, marcado);
        QFETCH(QString, situacao);
        QFETCH(int, qtde);
        QFETCH(QString, message);
        // A static call: no dataset or database is involved.
        QCOMPARE(NetworkDistribution::recusaSelecao(marcado, situacao, qtde), message);
    }

    // Stores chosen together get slots of their own on every item; one taken out
    // leaves its slot empty with its quantities; none deletes the distribution.
    void choosingStores()
    {
        // The distribution works on this data module's datasets; CDS_ItemDistribuicaoRede is read
        // from dm further on.
        TDMTelemarketing dm;
        NetworkDistribution d(dm);
        d.abreLojas(kPedido);
        // the network of head office 10: stores 10, 11, 13, 14
        QCOMPARE(d.Q_RedesLojas->recordCount(), 4);
        // No distribution row exists for the order yet, so the count of ticked stores starts at
        // zero.
        QCOMPARE(d.qtdeAdicionada, 0);
        QVERIFY(tick(d, 13, true));
        QVERIFY(tick(d, 14, true));
        d.aplicaSelecaoLojas(kPedido);
        // in list order: "LOJA DOIS" (14) before "LOJA INDEPENDENTE" (13)
        QCOMPARE(storesOf(6001), QStringLiteral("14,13"));
        // Item 6002 gets the same stores in the same slots as 6001.
        QCOMPARE(storesOf(6002), QStringLiteral("14,13"));

        // ticked stores come first, in slot order, in the list and in the grid
        d.abreLojas(kPedido);
        // Reopening reads the saved slots back as ticks, so the count is 2 with no new tick.
        QCOMPARE(d.qtdeAdicionada, 2);
        // Read without locating, so it is the list's first record: store 14 of slot 1.
        QCOMPARE(d.Q_RedesLojas->value(QStringLiteral("CODIGO_CLIENTE")).toInt(), 14);
        // Builds the grid's store columns from the slots in use, one column each, in slot order.
        d.abreDistribuicao(kPedido);
        const auto colunas = d.colunas();
        QCOMPARE(colunas.size(), 2);
        QCOMPARE(colunas[0].slot, 1);
        // The caption is the code, a carriage return, then the shortened name, here of store 13 in
        // slot 2.
        QCOMPARE(colunas[1].caption, QStringLiteral("13\rLOJA IND"));

        // quantities: equal to the item's passes, one more is refused
        DataSet *rows = dm.CDS_ItemDistribuicaoRede;
        QVERIFY(rows->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 6001));
        // Slot 1 at 13 on item 6001 goes past its 12 units, so the refusal text comes back.
        QCOMPARE(NetworkDistribution::validaQuantidade(*rows, 1, 13), NetworkDistribution::kExcedeQuantidade);
        rows->edit();
        rows->setValue(QStringLiteral("QUANTIDADE_1"), 7);
        rows->setValue(QStringLiteral("QUANTIDADE_2"), 5);
        // Adds the slots into TOTAL_DISTRIBUIDO: 7 + 5 = 12, equal to the item's 12 units, so the
        // post may go on.
        NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(*rows);
        QCOMPARE(rows->value(QStringLiteral("TOTAL_DISTRIBUIDO")).toDouble(), 12.0);
        // Now 7 + 6 = 13, one unit over.
        rows->setValue(QStringLiteral("QUANTIDADE_2"), 6);
        {
            DialogScript script;
            script.expect(Notices::Kind::Error, NetworkDistribution::kExcedeQuantidade);
            // The refusal shows an error notice and throws SilentAbort, which stops the post; the
            // script checks the notice text.
            QVERIFY_THROWS_EXCEPTION(SilentAbort, NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(*rows));
            VERIFY_SCRIPT(script);
        }
        rows->setValue(QStringLiteral("QUANTIDADE_2"), 5);
        rows->post();
        // Writes the row to the database, so the queries below read 7 and 5.
        rows->applyUpdates();

        // store 13 out: its slot is empty on every item, its quantity stays
        d.abreLojas(kPedido);
        // Store 13 held slot 2.
        QVERIFY(tick(d, 13, false));
        d.aplicaSelecaoLojas(kPedido);
        QCOMPARE(storesOf(6001), QStringLiteral("14"));
        const QString quantidades = QStringLiteral("SELECT concat_ws(',', quantidade_1, quantidade_2) FROM vanto_ven.pedido_distribuicao_rede"
                                                   " WHERE sequencial_item_pedido = 6001");
        // Slot 2's 5 units stay in the row after its store leaves; the numeric columns print with
        // three decimals.
        QCOMPARE(adminValue(quantidades).toString(), QStringLiteral("7.000,5.000"));
        // a store taken in gets the free slot, with empty quantities
        d.abreLojas(kPedido);
        QVERIFY(tick(d, 10, true));
        // Store 10 takes freed slot 2, and slot 2's old 5 units are cleared, so only "7.000" is
        // left.
        d.aplicaSelecaoLojas(kPedido);
        QCOMPARE(storesOf(6001), QStringLiteral("14,10"));
        QCOMPARE(adminValue(quantidades).toString(), QStringLiteral("7.000"));

        // an item added afterwards gets the same stores
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,"
            " quantidade, valor_unitario) VALUES (6003, 600, 3, 'U', 2, 5)"));
        // Gives the new item 6003 a row with the stores the other items hold, as the comparison
        // checks.
        d.inserePedidoDistribuicao(kPedido);
        QCOMPARE(storesOf(6003), QStringLiteral("14,10"));

        // the dialog shows the stores (the picture for a look)
        {
            // The store dialog is built over the same distribution and order.
            TF_TelemarketingAtendimentoRede rede(d, kPedido);
            rede.show();
            QCOMPARE(rede.windowTitle(), QStringLiteral("Rede Lojas"));
            // All four stores of the network are listed, ticked or not.
            QCOMPARE(rede.cxGridRedesLojas->visibleRowCount(), 4);
            // The picture is saved as rede-lojas.png only when TM_SHOTS_DIR is set.
            if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
                rede.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("rede-lojas.png")));
        }

        // no store at all: the distribution goes
        d.abreLojas(kPedido);
        QVERIFY(tick(d, 10, false));
        QVERIFY(tick(d, 14, false));
        // Unticking both brings the count back to zero before anything is applied.
        QCOMPARE(d.qtdeAdicionada, 0);
        d.aplicaSelecaoLojas(kPedido);
        // The count joins through item_pedido, so it covers every item of order 600, 6003
        // included.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido_distribuicao_rede d JOIN vanto_ven.item_pedido i"
                                           " USING (sequencial_item_pedido) WHERE i.sequencial_pedido = 600")).toInt(),
                 0);
    }

    // Quantities with decimals add up at the item's precision: a total equal to
    // the item's passes, a thousandth more is refused.
    void decimalQuantities_data()
    {
        // Item 6002 is set to 2.4 for each row; in doubles, 0.8 + 0.8 + 0.8 comes to slightly more
        // than 2.4, so the first rows fail a plain comparison, while 0.8 + 0.8 + 0.801 = 2.401 is
        // truly over.
        QTest::addColumn<QList<double>>("quantidades");
        QTest::addColumn<bool>("cabe");
        QTest::newRow("2.4 as three 0.8") << QList<double>{0.8, 0.8, 0.8} << true;
        QTest::newRow("2.4 as two 1.2") << QList<double>{1.2, 1.2} << true;
        QTest::newRow("2.4 as 0.1 + 1.1 + 1.2") << QList<double>{0.1, 1.1, 1.2} << true;
        QTest::newRow("a thousandth over") << QList<double>{0.8, 0.8, 0.801} << false;
    }
    void decimalQuantities()
    {
        QFETCH(QList<double>, quantidades);
        QFETCH(bool, cabe);
        TestDatabase &db = TestDatabase::instance();
        // Put back to 5 at the end, so the later tests see the item as initTestCase made it.
        db.exec(QStringLiteral("UPDATE vanto_ven.item_pedido SET quantidade = 2.4 WHERE sequencial_item_pedido = 6002"));
        TDMTelemarketing dm;
        NetworkDistribution d(dm);
        d.abreLojas(kPedido);
        // Skips stores already ticked, so every data row ends with stores 10, 13 and 14 in three
        // slots: the first row starts from no distribution, and the later ones find the ticks the
        // row before saved.
        for (int loja : {10, 13, 14})
            if (d.Q_RedesLojas->locate(QStringLiteral("CODIGO_CLIENTE"), loja)
                && d.Q_RedesLojas->value(QStringLiteral("SELECIONADO")).toInt() == 0)
                QVERIFY(tick(d, loja, true));
        d.aplicaSelecaoLojas(kPedido);
        d.abreDistribuicao(kPedido);
        DataSet *rows = dm.CDS_ItemDistribuicaoRede;
        QVERIFY(rows->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 6002));
        rows->edit();
        for (int n = 1; n <= 3; ++n)
            rows->setValue(QStringLiteral("QUANTIDADE_%1").arg(n), n <= quantidades.size() ? QVariant(quantidades[n - 1]) : QVariant());
        const int last = int(quantidades.size());
        // The last slot is checked with its own value; an empty message means the total fits.
        QCOMPARE(NetworkDistribution::validaQuantidade(*rows, last, quantidades.last()).isEmpty(), cabe);
        DialogScript script;
        if (cabe) {
            NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(*rows);
            // 2.4 comes from each accepted row, whichever split it uses.
            QCOMPARE(rows->value(QStringLiteral("TOTAL_DISTRIBUIDO")).toDouble(), 2.4);
        } else {
            script.expect(Notices::Kind::Error, NetworkDistribution::kExcedeQuantidade);
            QVERIFY_THROWS_EXCEPTION(SilentAbort, NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(*rows));
        }
        VERIFY_SCRIPT(script);
        // Discards the edit, so only the ticks saved by aplicaSelecaoLojas stay in the database.
        rows->cancel();
        db.exec(QStringLiteral("UPDATE vanto_ven.item_pedido SET quantidade = 5 WHERE sequencial_item_pedido = 6002"));
    }

    // A store taken out keeps its quantities in the row, but they no longer count:
    // the total shows what the visible stores hold and the freed units can go elsewhere.
    void untickedStoreDoesNotCount()
    {
        clearDistribution();
        TDMTelemarketing dm;
        NetworkDistribution d(dm);
        // List order puts 14 in slot 1 and 13 in slot 2.
        confirm(d, {13, 14});
        // Fills both slots to the item's 12 units straight in the database.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido_distribuicao_rede SET quantidade_1 = 7,"
                                                     " quantidade_2 = 5 WHERE sequencial_item_pedido = 6001"));
        confirm(d, {13}, false); // slot 2
        d.abreDistribuicao(kPedido);
        DataSet *rows = dm.CDS_ItemDistribuicaoRede;
        QVERIFY(rows->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 6001));
        // Only slot 1's 7 counts; the 5 kept in empty slot 2 is left out.
        QCOMPARE(rows->value(QStringLiteral("TOTAL_DISTRIBUIDO")).toDouble(), 7.0);
        // Called with 0 and an empty value, it gives the same 7 from the row as stored.
        QCOMPARE(NetworkDistribution::calculaTotalDistribuido(*rows, 0, {}), 7.0);
        // Slot 1 at 12 fits, since the hidden 5 is not added; counted, it would make 17 against
        // 12.
        QVERIFY(NetworkDistribution::validaQuantidade(*rows, 1, 12).isEmpty());
    }

    // A slot held by a store that has left the network list is not free.
    void slotOfAStoreOutOfTheNetworkIsTaken()
    {
        TestDatabase &db = TestDatabase::instance();
        clearDistribution();
        TDMTelemarketing dm;
        NetworkDistribution d(dm);
        // Store 14 takes slot 1.
        confirm(d, {14});
        // client 12 is in no network: its slot stays its own
        db.exec(QStringLiteral("UPDATE vanto_ven.pedido_distribuicao_rede SET codigo_cliente_2 = 12, quantidade_2 = 3"
                               " WHERE sequencial_item_pedido IN (SELECT sequencial_item_pedido FROM vanto_ven.item_pedido"
                               " WHERE sequencial_pedido = 600)"));
        // Store 13 skips slot 2 and takes slot 3, leaving client 12 and its 3 units in place.
        confirm(d, {13});
        QCOMPARE(storesOf(6001), QStringLiteral("14,12,13"));
        QCOMPARE(adminValue(QStringLiteral("SELECT quantidade_2 FROM vanto_ven.pedido_distribuicao_rede"
                                           " WHERE sequencial_item_pedido = 6001")).toDouble(), 3.0);
        clearDistribution();
    }

    // Through the attendance of store 11: the switch and its tab, "Destinos" with
    // the store dialog, the grid's captions, the stock check on entering the tab.
    void throughTheWindow()
    {
        TestDatabase &db = TestDatabase::instance();
        // Starts with no distribution, sets alterar_pedidos on every employee row and renames
        // store 14 so its caption is cut from the longer name.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido_distribuicao_rede WHERE sequencial_item_pedido IN (6001, 6002, 6003);"
                               "UPDATE vanto_rh.funcionario SET alterar_pedidos = 1;"
                               "UPDATE vanto_fin.cliente SET nome_fantazia = 'LOJA DOIS CENTRO' WHERE codigo_cliente = 14"));
        auto a = std::make_unique<TF_TelemarketingAtendimento>();
        AttendanceContext &c = a->session().context;
        // Clears the whole context first, so only the values set below are in effect.
        c = AttendanceContext{};
        c.codigo_cliente = 11;
        c.cgc_matriz = QStringLiteral("10");
        c.codigoRepresentante = 100;
        c.id_atendimento_callcenter = 3;
        c.inicio_atendimento = DataHoraServidor();
        a->session().empresa = 1;
        // Opens order 600 in Edit state for client 11 of head office 10.
        a->setQueryState(QStringLiteral("Edit"), kPedido);
        {
            // Showing the window may bring up notices; when the script reports it is not done, its
            // report goes to the log as a warning and the test goes on.
            DialogScript quiet;
            a->show();
            if (!quiet.done())
                qWarning("%s", qPrintable(quiet.report()));
        }
        QTabWidget *pages = a->pageControlDetalhePedido;
        const int tab = pages->indexOf(a->tabDistribuicaoRede);
        // a network store whose order is distributed: the switch is on, with its tab
        QVERIFY(a->ckbDistribuicaoRede->isEnabled());
        // Order 600 was inserted with distribuicao_rede set to 1, so the switch starts on with its
        // tab.
        QVERIFY(a->ckbDistribuicaoRede->isChecked());
        QVERIFY(pages->isTabVisible(tab));
        pages->setCurrentWidget(a->tabDistribuicaoRede);
        QCOMPARE(pages->currentWidget(), a->tabDistribuicaoRede);
        auto *destinos = a->tabDistribuicaoRede->findChild<QPushButton *>(QStringLiteral("btnDestinos"));
        DataGrid *g = a->tabDistribuicaoRede->findChild<DataGrid *>(QStringLiteral("cxGridDistribuicaoRede"));
        // Both are found by object name and checked before use.
        QVERIFY(destinos && g);
        QCOMPARE(destinos->toolTip(), QStringLiteral("Adicionar Clientes Distribuição"));
        // Band 1 holds the store columns and stays hidden while no store is chosen.
        QVERIFY(!g->band(1).visible); // no store yet

        // "Destinos": stores 14 and 13 chosen and confirmed in the dialog
        {
            DialogScript script;
            // Takes the modal widget; anything other than the store dialog is rejected.
            script.onModal([](QWidget *w) {
                auto *rede = qobject_cast<TF_TelemarketingAtendimentoRede *>(w);
                if (!rede)
                    return int(QDialog::Rejected);
                rede->show();
                DataSet *lojas = rede->cxGridRedesLojas->dataSet();
                // Each store is located, then alternaSelecao toggles the current record.
                for (int loja : {14, 13})
                    if (lojas->locate(QStringLiteral("CODIGO_CLIENTE"), loja))
                        rede->alternaSelecao();
                // Confirms the ticks as the dialog's add button would.
                rede->B_AdicionarClick();
                return int(QDialog::Accepted);
            });
            // Clicking opens the store dialog, which the script above handles.
            destinos->click();
            VERIFY_SCRIPT(script);
        }
        QStringList captions;
        for (int col = 0; col < g->columnCount(); ++col)
            if (g->column(col).visible && g->column(col).band == 1)
                captions << g->column(col).caption;
        // Store 14's caption shows the renamed "LOJA DOIS CENTRO" cut to "LOJA DOIS C".
        QCOMPARE(captions, (QStringList{QStringLiteral("14\rLOJA DOIS C"), QStringLiteral("13\rLOJA IND")}));
        QVERIFY(g->band(1).visible);
        QCOMPARE(g->bandWidth(1), 160);

        // the switch off: the order no longer distributed, the tab hidden, the rows kept
        pages->setCurrentWidget(a->tabProdutos);
        // setChecked emits no clicked signal, so the handler is called by hand after each change.
        a->ckbDistribuicaoRede->setChecked(false);
        a->ckbDistribuicaoRedeClick();
        QVERIFY(!pages->isTabVisible(tab));
        QCOMPARE(a->dm()->CDS_Pedido->value(QStringLiteral("DISTRIBUICAO_REDE")).toInt(), 0);
        // Turning the switch off keeps the saved stores in the distribution rows.
        QCOMPARE(storesOf(6001), QStringLiteral("14,13"));
        a->ckbDistribuicaoRede->setChecked(true);
        a->ckbDistribuicaoRedeClick();
        QVERIFY(pages->isTabVisible(tab));
        QCOMPARE(a->dm()->CDS_Pedido->value(QStringLiteral("DISTRIBUICAO_REDE")).toInt(), 1);

        // automatic cut with no stock: entering the tab is refused
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 1 WHERE codigo_empresa = 1;"
                               "UPDATE vanto_mat.saldo_estoque SET quantidade = 0 WHERE sequencial_produto = 1"));
        a->dm()->Q_ParametrosVendas->refresh();
        a->session().negotiation.porItem = true;
        // The expected figure in the message is the function's available quantity plus 12, the
        // item's quantity, read after stock was zeroed.
        const int disponivel = adminValue(QStringLiteral(
            "SELECT qtde_disponivel_producao FROM vanto_mat_pkg_saldo_estoque.ppl_saldo_disponivel(1, 0, 500, now()::date)"
            " WHERE sequencial_produto = 1")).toInt() + 12;
        {
            DialogScript script;
            script.expect(Notices::Kind::Erro,
                          QStringLiteral("Operação não permitida! Foram informadas 12 unidades para o produto (1001-CAIXA DE "
                                         "PARAFUSOS) e a digitação de pedidos está configurado para Corte Automático de Pedido e "
                                         "o Produto (1001-CAIXA DE PARAFUSOS) possui %1 no estoque.)").arg(disponivel));
            script.expect(Notices::Kind::Aviso,
                          QStringLiteral("Pedido não possui saldo, para seguir desmarque a opção \"Distribuição de Rede\"! "));
            // Changing tab runs the stock check, which shows the error and then the warning.
            pages->setCurrentWidget(a->tabDistribuicaoRede);
            VERIFY_SCRIPT(script);
        }
        // The refusal leaves the products tab current.
        QCOMPARE(pages->currentWidget(), a->tabProdutos);
        // Puts back the parameters, stock and name, and removes the rows, so later tests start as
        // initTestCase left things.
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 0 WHERE codigo_empresa = 1;"
                               "UPDATE vanto_mat.saldo_estoque SET quantidade = CASE codigo_almoxarifado WHEN 1 THEN 100 ELSE 20 END"
                               " WHERE sequencial_produto = 1;"
                               "UPDATE vanto_fin.cliente SET nome_fantazia = 'LOJA DOIS' WHERE codigo_cliente = 14;"
                               "DELETE FROM vanto_ven.pedido_distribuicao_rede WHERE sequencial_item_pedido IN (6001, 6002, 6003)"));
        // Drops the order's unsaved edits before the window is hidden.
        a->dm()->CDS_Pedido->cancel();
        a->hide();
    }

    // A block record for store 14 makes it blocked, so ticking it is refused with an error notice.
    void blockedStoreRefused()
    {
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo)"
            " VALUES (60, 14, now(), 'B')"));
        TDMTelemarketing dm;
        NetworkDistribution d(dm);
        d.abreLojas(kPedido);
        DialogScript script;
        script.expect(Notices::Kind::Error, QStringLiteral("ATENÇÃO! O Cliente está Bloqueado. Por favor verifique."));
        QVERIFY(!tick(d, 14, true));
        VERIFY_SCRIPT(script);
        // The refused tick leaves the store unticked and the count at zero.
        QCOMPARE(d.Q_RedesLojas->value(QStringLiteral("SELECIONADO")).toInt(), 0);
        QCOMPARE(d.qtdeAdicionada, 0);
        // Removes the block, so store 14 is free again for any later run.
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_fin.historico_bloqueio_cliente WHERE id_historico_bloqueio = 60"));
    }
};

TM_TEST_MAIN(TestDistribuicao)
#include "tst_distribuicao.moc"
