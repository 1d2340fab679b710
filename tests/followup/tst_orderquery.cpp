// The order query: an order the user may not see shows nothing in any set; one
// the user may see shows its items, minimum prices and the store slots.
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "desk/creditrequest.h"
#include "followup/orderquery.h"
#include "followup/screens/TF_TelemarketingConsultaPedido.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

// All slots share one database. Most slots put back at their end what they changed, but only when
// every check before that passed.
class TestOrderQuery : public QObject {
    Q_OBJECT

    static void setTeam(int pedido, const QVariant &team)
    {
        // A null QVariant writes NULL, leaving the order with no team.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET id_equipe_venda = :t WHERE sequencial_pedido = :p"),
                                      {{QStringLiteral("t"), team}, {QStringLiteral("p"), pedido}});
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("followup"));
        // Allows the test login company 1 and puts it in team 1, upper-cased as the tables store
        // it. visualizar_pedidos and permite_liberar_preco_venda are then turned on for every
        // funcionario.
        const QVariantMap login{{QStringLiteral("login"), TestCluster::get().login}};
        db.exec(QStringLiteral("INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper(:login), 1)"), login);
        db.exec(QStringLiteral("INSERT INTO vanto_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES (1, upper(:login))"),
                login);
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET visualizar_pedidos = 1, permite_liberar_preco_venda = 1"));
        db.connectModule(QStringLiteral("1"));
    }

    // Order 1 through each road: no team (by the employee's flags), the user's team, another team.
    void visibility_data()
    {
        // Columns: the team written on order 1, the visualizar_pedidos value for every
        // funcionario, and whether the order is expected to show.
        QTest::addColumn<QVariant>("team");
        QTest::addColumn<int>("visualizar");
        QTest::addColumn<bool>("visible");
        QTest::newRow("no team, sees every order") << QVariant() << 1 << true;
        QTest::newRow("no team, region not the user's") << QVariant() << 0 << false;
        QTest::newRow("the user's team") << QVariant(1) << 0 << true;
        // Another team's order stays hidden even with visualizar_pedidos on.
        QTest::newRow("another team") << QVariant(2) << 1 << false;
    }
    void visibility()
    {
        QFETCH(QVariant, team);
        QFETCH(int, visualizar);
        QFETCH(bool, visible);
        // Changes order 1 before the screen opens it.
        setTeam(1, team);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_rh.funcionario SET visualizar_pedidos = :v"),
                                      {{QStringLiteral("v"), visualizar}});
        TF_TelemarketingConsultaPedido screen;
        screen.abre(1, 1);
        DialogScript script;
        screen.show();
        VERIFY_SCRIPT(script);
        OrderQuery *q = screen.query();
        // The details set holds the order's single row when visible and none otherwise.
        QCOMPARE(q->Q_DetalhesPedido->recordCount(), visible ? 1 : 0);
        // nothing of the order leaks through the other sets
        for (DataSet *ds : {q->Q_Empresas, q->Q_Cliente, q->Q_Credito_Cliente, q->Q_Item_Pedido, q->Q_LocalEntrega,
                            q->Q_ModalidadePadrao, q->Q_Categoria, q->Q_Descontos})
            QVERIFY2((!ds->isActive() || ds->isEmpty()) == !visible, qPrintable(ds->objectName()));
        // The observations set has one row whether the order shows or not.
        QCOMPARE(q->Q_Observacoes->recordCount(), 1);
        QCOMPARE(screen.lblPedido->text(), visible ? QStringLiteral("1") : QString());
        QCOMPARE(screen.lblSituacao->text(), visible ? QStringLiteral("Incompleto") : QString());
        QCOMPARE(screen.gridItens->visibleRowCount(), visible ? 3 : 0);
        screen.close();
        // Clears the team again; this runs only if every check above passed.
        setTeam(1, QVariant());
    }

    // "Detalhe Pedido" fits the screen it opens on and scrolls what does not fit.
    void fitsTheScreen()
    {
        TF_TelemarketingConsultaPedido screen;
        screen.abre(1, 1);
        DialogScript script;
        screen.show();
        VERIFY_SCRIPT(script);
        const QRect available = screen.screen()->availableGeometry();
        // Precondition: the test only means something on a screen smaller than 1325 × 760. On a
        // larger one it fails with this message.
        QVERIFY2(available.width() < 1325 || available.height() < 760, "a screen smaller than the order's details");
        // The window's frame must fit inside the screen's available area.
        QVERIFY(screen.frameGeometry().width() <= available.width());
        QVERIFY(screen.frameGeometry().height() <= available.height());
        auto *scroll = screen.findChild<QScrollArea *>(QStringLiteral("ClientAreaScroll"));
        QVERIFY(scroll);
        // At least one scroll bar must have a range, showing that content was pushed into the
        // scroll area.
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0 || scroll->verticalScrollBar()->maximum() > 0);
        screen.close();
    }

    // An open order gets the minimum prices of its table; item 1 sells at 10 over a minimum of 9.
    void minimumPrices()
    {
        OrderQuery q;
        q.abreCabecalho(1, 1);
        // prepara fills the minimum prices. permiteLiberarPreco reflects the flag set for every
        // funcionario in initTestCase.
        const OrderQuery::View v = q.prepara();
        QVERIFY(v.permiteLiberarPreco);
        QVERIFY(q.Q_Item_Pedido->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 1));
        const QString minimo = q.Q_Item_Pedido->value(QStringLiteral("PRECO_MINIMO")).toString();
        double m = 0;
        QVERIFY2(!minimo.isEmpty(), "minimum price filled");
        // Prices come as text with a decimal comma. 10 against the filled minimum is not below it.
        QVERIFY(!OrderQuery::abaixoMinimo(0, true, QStringLiteral("10,0000"), minimo));
        // 8,5 against a minimum of 9 is below.
        QVERIFY(OrderQuery::abaixoMinimo(0, true, QStringLiteral("8,5000"), QStringLiteral("9,0000")));
        QVERIFY(!OrderQuery::abaixoMinimo(3, true, QStringLiteral("8,5000"), QStringLiteral("9,0000"))); // FIFO campaign
        // With the second argument false, no price counts as below.
        QVERIFY(!OrderQuery::abaixoMinimo(0, false, QStringLiteral("8,5000"), QStringLiteral("9,0000")));
        // An unreadable minimum counts as not below.
        QVERIFY(!OrderQuery::abaixoMinimo(0, true, QStringLiteral("8,5000"), QStringLiteral("x")));
        Q_UNUSED(m);
        // a closed order keeps the zero placeholder
        OrderQuery closed;
        // Order 2 is a closed order; each of its items keeps a minimum of 0.
        closed.abreCabecalho(2, 1);
        closed.prepara();
        for (closed.Q_Item_Pedido->first(); !closed.Q_Item_Pedido->eof(); closed.Q_Item_Pedido->next())
            QCOMPARE(closed.Q_Item_Pedido->value(QStringLiteral("PRECO_MINIMO")).toString().toDouble(), 0.0);
    }

    // Stores in slots 1, 2 and 7 give three captioned columns and a band of 240.
    void distributionSlots()
    {
        TestDatabase &db = TestDatabase::instance();
        // Adds one distribution row for item 7, with clients 11, 13 and 14 in slots 1, 2 and 7 and
        // 4 units each.
        db.exec(QStringLiteral(
            "INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido,"
            " codigo_cliente_1, codigo_cliente_2, codigo_cliente_7, quantidade_1, quantidade_2, quantidade_7)"
            " VALUES (900, 7, 11, 13, 14, 4, 4, 4)"));
        TF_TelemarketingConsultaPedido screen;
        screen.abre(7, 1);
        DialogScript script;
        screen.show();
        VERIFY_SCRIPT(script);
        const OrderQuery::View &v = screen.view();
        // One entry per filled slot, three in all.
        QCOMPARE(v.lojas.size(), 3);
        // The caption is the client code and a second line joined by "\r".
        QCOMPARE(v.lojas[0].caption, QStringLiteral("11\rLOJA"));
        // Entries follow slot order, with the empty slots skipped, so the third entry is slot 7.
        QCOMPARE(v.lojas[2].slot, 7);
        QCOMPARE(v.lojas[1].caption, QStringLiteral("13\rLOJA IND"));
        QVERIFY(screen.PageControl->isTabVisible(screen.PageControl->indexOf(screen.tabDistribuicao)));
        QCOMPARE(screen.gridDistribuicao->bandWidth(1), 240);
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty()) {
            screen.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/consulta-pedido.png"));
            screen.PageControl->setCurrentWidget(screen.tabDistribuicao);
            screen.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/consulta-pedido-distribuicao.png"));
        }
        screen.close();
    }
    // The credit figures are the package credit's: a store of a network (credit
    // 10000 of the head office, 500 of its own) under a category with a 10 %
    // tolerance shows what the credit request shows for it with that tolerance.
    void creditFiguresFollowThePackageCredit_data()
    {
        // Columns: the client, and the tolerance expected at 10 %.
        QTest::addColumn<double>("cliente");
        QTest::addColumn<double>("tolerancia");
        // The network store uses the head office's credit: 10 % of 10000 is 1000.
        QTest::newRow("network store") << 11.0 << 1000.0;
        QTest::newRow("store on its own limit") << 13.0 << 70.0;
        QTest::newRow("single client") << 12.0 << 300.0;
    }
    void creditFiguresFollowThePackageCredit()
    {
        QFETCH(double, cliente);
        QFETCH(double, tolerancia);
        // Sets a 10 % tolerance on every category; the slot puts back 0 at its end.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET tolerancia = 10"));
        OrderQuery q;
        DataSet *c = q.Q_Credito_Cliente;
        // Parameters: the client, category 1, no delivery date, payment condition 1, company 1.
        c->setParamsFrom({{QStringLiteral("CODIGO_CLIENTE"), cliente},
                          {QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), 1},
                          {QStringLiteral("DATA_ENTREGA"), QVariant()},
                          {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), 1},
                          {QStringLiteral("CODIGO_EMPRESA"), 1}});
        c->open();
        // The credit request computes the same figures separately. Its situation is reopened with
        // TOLERANCIA 10, so both sides use the same tolerance.
        CreditRequest request;
        request.dadosCliente(cliente);
        request.abreSituacao();
        DataSet *s = request.Q_SituacaoCliente;
        s->close();
        s->setNumber(QStringLiteral("TOLERANCIA"), 10);
        s->open();
        QCOMPARE(c->value(QStringLiteral("VALOR_TOLERANCIA_CTG")).toDouble(), tolerancia);
        // Adding 1 lets qFuzzyCompare handle zero values, which it can't compare on their own.
        for (const char *f : {"VALOR_LIMITE_PEDIDO_REDE", "VALOR_CREDITO_TOTAL", "VALOR_TOLERANCIA_CTG",
                              "VALOR_DEBITO_FINANCEIRO", "VALOR_DEBITO_PED_EXIBICAO", "VALOR_DISPONIVEL_EXIBICAO"})
            QVERIFY2(qFuzzyCompare(1 + c->value(QLatin1String(f)).toDouble(), 1 + s->value(QLatin1String(f)).toDouble()), f);
        // The available figure must equal its display form.
        QCOMPARE(c->value(QStringLiteral("VALOR_DISPONIVEL")).toDouble(),
                 c->value(QStringLiteral("VALOR_DISPONIVEL_EXIBICAO")).toDouble());
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.categoria_pedido SET tolerancia = 0"));
    }

    void suframa_data()
    {
        QTest::addColumn<QVariant>("suframa");
        QTest::addColumn<QVariant>("validade");
        QTest::addColumn<bool>("valido");
        // Every row's date is set relative to one fixed emission time, which the test slot passes
        // again.
        const QDateTime emissao(QDate(2026, 3, 10), QTime(9, 0));
        QTest::newRow("no suframa") << QVariant() << QVariant(emissao.addDays(5)) << false;
        QTest::newRow("no validity date") << QVariant(QStringLiteral("123")) << QVariant() << false;
        QTest::newRow("valid after emission") << QVariant(QStringLiteral("123")) << QVariant(emissao.addDays(5)) << true;
        // A validity equal to the emission time still counts as valid.
        QTest::newRow("valid on the day") << QVariant(QStringLiteral("123")) << QVariant(emissao) << true;
        // A validity one day before emission is expired.
        QTest::newRow("expired") << QVariant(QStringLiteral("123")) << QVariant(emissao.addDays(-1)) << false;
    }
    void suframa()
    {
        QFETCH(QVariant, suframa);
        QFETCH(QVariant, validade);
        QFETCH(bool, valido);
        QCOMPARE(OrderQuery::suframaValido(suframa, validade, QDateTime(QDate(2026, 3, 10), QTime(9, 0))), valido);
    }

    // The items' "Nº Itens" hint, the mix quantities formatted, and the focus on a tab change.
    void itemsAndTabs()
    {
        // 1234.5 exercises both the thousands separator and the decimal comma in the display text
        // "1.234,5".
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET quantidade_prevista = 1234.5 WHERE sequencial_pedido = 1"));
        TF_TelemarketingConsultaPedido screen;
        screen.abre(1, 1);
        DialogScript script;
        screen.show();
        // Waits until the window is exposed, so the focus checks further down have a shown window
        // to work in.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        VERIFY_SCRIPT(script);
        // The hint sits on the QUANTIDADE_ITEM_FATOR column only; the column to its left has none.
        const int fator = screen.gridItens->columnOf(QStringLiteral("QUANTIDADE_ITEM_FATOR"));
        QAbstractItemModel *m = screen.gridItens->view()->model();
        QCOMPARE(m->index(0, fator).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Base de calculo para variação de preços por unidade vendida"));
        QVERIFY(m->index(0, fator - 1).data(Qt::ToolTipRole).isNull());
        QCOMPARE(screen.query()->Q_DetalhesPedido->fieldByName(QStringLiteral("QUANTIDADE_PREVISTA"))->displayText(),
                 QStringLiteral("1.234,5"));
        // the further item columns, formatted
        DataSet *itens = screen.query()->Q_Item_Pedido;
        QVERIFY(itens->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 1));
        QCOMPARE(itens->fieldByName(QStringLiteral("VALOR_UNITARIO_FATURAMENTO"))->displayText(), QStringLiteral("10,0000"));
        // These fields are only checked for presence, not for their values.
        for (const char *f : {"PRECO_CUSTO", "ACRESCIMO_DESCONTO", "COMISSAO", "ID_CONTRATO", "QUANTIDADE_FATURAMENTO",
                              "VALOR_TOTAL_FATURAMENTO", "PESO_MINIMO_EXPEDICAO"})
            QVERIFY2(itens->findField(QLatin1String(f)), f);
        // Switching to the observations tab opens its inner tab widget on the first tab and puts
        // focus on that inner tab bar.
        screen.PageControl->setCurrentWidget(screen.tabObservacoes);
        auto *inner = screen.tabObservacoes->findChild<QTabWidget *>();
        QCOMPARE(inner->currentIndex(), 0);
        QCOMPARE(screen.focusWidget(), inner->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly));
        screen.PageControl->setCurrentIndex(0);
        // Going back to the first tab puts focus on the outer tab bar.
        QCOMPARE(screen.focusWidget(), screen.PageControl->findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly));
        screen.close();
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET quantidade_prevista = NULL WHERE sequencial_pedido = 1"));
    }

    // Two rows with the head office's tax number: the network limit is the lower code's.
    void networkOrderLimitOfTheLowestCode()
    {
        TestDatabase &db = TestDatabase::instance();
        // Clients 30 and 9 share tax number '10' with limits 999 and 5, and client 10 gets 77
        // below.
        db.exec(QStringLiteral("INSERT INTO vanto_fin.cliente (codigo_cliente, razao_social, cgc, limite_pedido)"
                               " VALUES (30, 'MATRIZ REPETIDA', '10', 999), (9, 'MATRIZ REPETIDA', '10', 5)"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET limite_pedido = 77 WHERE codigo_cliente = 10"));
        OrderQuery q;
        q.Q_Credito_Cliente->setParamsFrom({{QStringLiteral("CODIGO_CLIENTE"), 11},
                                            {QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), 1},
                                            {QStringLiteral("DATA_ENTREGA"), QVariant()},
                                            {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), 1},
                                            {QStringLiteral("CODIGO_EMPRESA"), 1}});
        q.Q_Credito_Cliente->open();
        // Code 9 is the lowest, so client 11's network limit is 5 rather than 77 or 999.
        QCOMPARE(q.Q_Credito_Cliente->value(QStringLiteral("VALOR_LIMITE_PEDIDO_REDE")).toDouble(), 5.0);
        // Removes the two extra rows and sets client 10's limit back to 0.
        db.exec(QStringLiteral("DELETE FROM vanto_fin.cliente WHERE codigo_cliente IN (9, 30);"
                               "UPDATE vanto_fin.cliente SET limite_pedido = 0 WHERE codigo_cliente = 10"));
    }
};

TM_TEST_MAIN(TestOrderQuery)
#include "tst_orderquery.moc"
