// The order query: an order the user may not see shows nothing in any set; one
// the user may see shows its items, minimum prices and the store slots.
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "followup/orderquery.h"
#include "followup/screens/TF_TelemarketingConsultaPedido.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <QLabel>
#include <QTabWidget>

class TestOrderQuery : public QObject {
    Q_OBJECT

    static void setTeam(int pedido, const QVariant &team)
    {
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET id_equipe_venda = :t WHERE sequencial_pedido = :p"),
                                      {{QStringLiteral("t"), team}, {QStringLiteral("p"), pedido}});
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("followup"));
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
        QTest::addColumn<QVariant>("team");
        QTest::addColumn<int>("visualizar");
        QTest::addColumn<bool>("visible");
        QTest::newRow("no team, sees every order") << QVariant() << 1 << true;
        QTest::newRow("no team, region not the user's") << QVariant() << 0 << false;
        QTest::newRow("the user's team") << QVariant(1) << 0 << true;
        QTest::newRow("another team") << QVariant(2) << 1 << false;
    }
    void visibility()
    {
        QFETCH(QVariant, team);
        QFETCH(int, visualizar);
        QFETCH(bool, visible);
        setTeam(1, team);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_rh.funcionario SET visualizar_pedidos = :v"),
                                      {{QStringLiteral("v"), visualizar}});
        TF_TelemarketingConsultaPedido screen;
        screen.abre(1, 1);
        DialogScript script;
        screen.show();
        VERIFY_SCRIPT(script);
        OrderQuery *q = screen.query();
        QCOMPARE(q->Q_DetalhesPedido->recordCount(), visible ? 1 : 0);
        // nothing of the order leaks through the other sets
        for (DataSet *ds : {q->Q_Empresas, q->Q_Cliente, q->Q_Credito_Cliente, q->Q_Item_Pedido, q->Q_LocalEntrega,
                            q->Q_ModalidadePadrao, q->Q_Categoria, q->Q_Descontos})
            QVERIFY2((!ds->isActive() || ds->isEmpty()) == !visible, qPrintable(ds->objectName()));
        QCOMPARE(q->Q_Observacoes->recordCount(), 1);
        QCOMPARE(screen.lblPedido->text(), visible ? QStringLiteral("1") : QString());
        QCOMPARE(screen.lblSituacao->text(), visible ? QStringLiteral("Incompleto") : QString());
        QCOMPARE(screen.gridItens->visibleRowCount(), visible ? 3 : 0);
        screen.close();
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
        QVERIFY2(available.width() < 1325 || available.height() < 760, "a screen smaller than the order's details");
        QVERIFY(screen.frameGeometry().width() <= available.width());
        QVERIFY(screen.frameGeometry().height() <= available.height());
        auto *scroll = screen.findChild<QScrollArea *>(QStringLiteral("ClientAreaScroll"));
        QVERIFY(scroll);
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0 || scroll->verticalScrollBar()->maximum() > 0);
        screen.close();
    }

    // An open order gets the minimum prices of its table; item 1 sells at 10 over a minimum of 9.
    void minimumPrices()
    {
        OrderQuery q;
        q.abreCabecalho(1, 1);
        const OrderQuery::View v = q.prepara();
        QVERIFY(v.permiteLiberarPreco);
        QVERIFY(q.Q_Item_Pedido->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 1));
        const QString minimo = q.Q_Item_Pedido->value(QStringLiteral("PRECO_MINIMO")).toString();
        double m = 0;
        QVERIFY2(!minimo.isEmpty(), "minimum price filled");
        QVERIFY(!OrderQuery::abaixoMinimo(0, true, QStringLiteral("10,0000"), minimo));
        QVERIFY(OrderQuery::abaixoMinimo(0, true, QStringLiteral("8,5000"), QStringLiteral("9,0000")));
        QVERIFY(!OrderQuery::abaixoMinimo(3, true, QStringLiteral("8,5000"), QStringLiteral("9,0000"))); // FIFO campaign
        QVERIFY(!OrderQuery::abaixoMinimo(0, false, QStringLiteral("8,5000"), QStringLiteral("9,0000")));
        QVERIFY(!OrderQuery::abaixoMinimo(0, true, QStringLiteral("8,5000"), QStringLiteral("x")));
        Q_UNUSED(m);
        // a closed order keeps the zero placeholder
        OrderQuery closed;
        closed.abreCabecalho(2, 1);
        closed.prepara();
        for (closed.Q_Item_Pedido->first(); !closed.Q_Item_Pedido->eof(); closed.Q_Item_Pedido->next())
            QCOMPARE(closed.Q_Item_Pedido->value(QStringLiteral("PRECO_MINIMO")).toString().toDouble(), 0.0);
    }

    // Stores in slots 1, 2 and 7 give three captioned columns and a band of 240.
    void distributionSlots()
    {
        TestDatabase &db = TestDatabase::instance();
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
        QCOMPARE(v.lojas.size(), 3);
        QCOMPARE(v.lojas[0].caption, QStringLiteral("11\rLOJA"));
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
};

TM_TEST_MAIN(TestOrderQuery)
#include "tst_orderquery.moc"
