// An order split over the client's stores: the store choice, the slots on every
// item, the quantity checks.
#include "attendance/distribution.h"
#include "attendance/screens/TF_TelemarketingAtendimentoRede.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "support/dialogscript.h"
#include "orders/TDMTelemarketing.h"
#include "support/testdb.h"

#include <QDir>

namespace {

const int kPedido = 600;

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
    if (!d.Q_RedesLojas->locate(QStringLiteral("CODIGO_CLIENTE"), cliente))
        return false;
    return d.alteraSelecao(marcado);
}

} // namespace

class TestDistribuicao : public QObject {
    Q_OBJECT

private slots:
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
        db.connectModule(QStringLiteral("1"));
    }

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
        QCOMPARE(NetworkDistribution::recusaSelecao(marcado, situacao, qtde), message);
    }

    // Stores chosen together get slots of their own on every item; one taken out
    // leaves its slot empty with its quantities; none deletes the distribution.
    void choosingStores()
    {
        TDMTelemarketing dm;
        NetworkDistribution d(dm);
        d.abreLojas(kPedido);
        // the network of head office 10: stores 10, 11, 13, 14
        QCOMPARE(d.Q_RedesLojas->recordCount(), 4);
        QCOMPARE(d.qtdeAdicionada, 0);
        QVERIFY(tick(d, 13, true));
        QVERIFY(tick(d, 14, true));
        d.aplicaSelecaoLojas(kPedido);
        // in list order: "LOJA DOIS" (14) before "LOJA INDEPENDENTE" (13)
        QCOMPARE(storesOf(6001), QStringLiteral("14,13"));
        QCOMPARE(storesOf(6002), QStringLiteral("14,13"));

        // ticked stores come first, in slot order, in the list and in the grid
        d.abreLojas(kPedido);
        QCOMPARE(d.qtdeAdicionada, 2);
        QCOMPARE(d.Q_RedesLojas->value(QStringLiteral("CODIGO_CLIENTE")).toInt(), 14);
        d.abreDistribuicao(kPedido);
        const auto colunas = d.colunas();
        QCOMPARE(colunas.size(), 2);
        QCOMPARE(colunas[0].slot, 1);
        QCOMPARE(colunas[1].caption, QStringLiteral("13\rLOJA IND"));

        // quantities: equal to the item's passes, one more is refused
        DataSet *rows = dm.CDS_ItemDistribuicaoRede;
        QVERIFY(rows->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 6001));
        QCOMPARE(NetworkDistribution::validaQuantidade(*rows, 1, 13), NetworkDistribution::kExcedeQuantidade);
        rows->edit();
        rows->setValue(QStringLiteral("QUANTIDADE_1"), 7);
        rows->setValue(QStringLiteral("QUANTIDADE_2"), 5);
        NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(*rows);
        QCOMPARE(rows->value(QStringLiteral("TOTAL_DISTRIBUIDO")).toDouble(), 12.0);
        rows->setValue(QStringLiteral("QUANTIDADE_2"), 6);
        {
            DialogScript script;
            script.expect(Notices::Kind::Error, NetworkDistribution::kExcedeQuantidade);
            QVERIFY_THROWS_EXCEPTION(SilentAbort, NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(*rows));
            VERIFY_SCRIPT(script);
        }
        rows->setValue(QStringLiteral("QUANTIDADE_2"), 5);
        rows->post();
        rows->applyUpdates();

        // store 13 out: its slot is empty on every item, its quantity stays
        d.abreLojas(kPedido);
        QVERIFY(tick(d, 13, false));
        d.aplicaSelecaoLojas(kPedido);
        QCOMPARE(storesOf(6001), QStringLiteral("14"));
        const QString quantidades = QStringLiteral("SELECT concat_ws(',', quantidade_1, quantidade_2) FROM vanto_ven.pedido_distribuicao_rede"
                                                   " WHERE sequencial_item_pedido = 6001");
        QCOMPARE(adminValue(quantidades).toString(), QStringLiteral("7.000,5.000"));
        // a store taken in gets the free slot, with empty quantities
        d.abreLojas(kPedido);
        QVERIFY(tick(d, 10, true));
        d.aplicaSelecaoLojas(kPedido);
        QCOMPARE(storesOf(6001), QStringLiteral("14,10"));
        QCOMPARE(adminValue(quantidades).toString(), QStringLiteral("7.000"));

        // an item added afterwards gets the same stores
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,"
            " quantidade, valor_unitario) VALUES (6003, 600, 3, 'U', 2, 5)"));
        d.inserePedidoDistribuicao(kPedido);
        QCOMPARE(storesOf(6003), QStringLiteral("14,10"));

        // the dialog shows the stores (the picture for a look)
        {
            TF_TelemarketingAtendimentoRede rede(d, kPedido);
            rede.show();
            QCOMPARE(rede.windowTitle(), QStringLiteral("Rede Lojas"));
            QCOMPARE(rede.cxGridRedesLojas->visibleRowCount(), 4);
            if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
                rede.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("rede-lojas.png")));
        }

        // no store at all: the distribution goes
        d.abreLojas(kPedido);
        QVERIFY(tick(d, 10, false));
        QVERIFY(tick(d, 14, false));
        QCOMPARE(d.qtdeAdicionada, 0);
        d.aplicaSelecaoLojas(kPedido);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido_distribuicao_rede d JOIN vanto_ven.item_pedido i"
                                           " USING (sequencial_item_pedido) WHERE i.sequencial_pedido = 600")).toInt(),
                 0);
    }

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
        QCOMPARE(d.Q_RedesLojas->value(QStringLiteral("SELECIONADO")).toInt(), 0);
        QCOMPARE(d.qtdeAdicionada, 0);
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_fin.historico_bloqueio_cliente WHERE id_historico_bloqueio = 60"));
    }
};

TM_TEST_MAIN(TestDistribuicao)
#include "tst_distribuicao.moc"
