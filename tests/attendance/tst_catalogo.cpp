// The price catalogue: its statement on a small fixture, the filter boxes and
// the search over the loaded rows, the bands and the painting rule.
#include "attendance/attendancesession.h"
#include "attendance/catalogue.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "orders/TDMTelemarketing.h"
#include "support/testdb.h"

#include <QSet>

using namespace CatalogueRules;

using Products = QList<int>;

class TestCatalogo : public QObject {
    Q_OBJECT

    std::unique_ptr<TDMTelemarketing> m_dm;
    AttendanceContext m_context;
    std::unique_ptr<AttendanceSession> m_session;

    struct Load {
        double tabela = 10, condicao = 1, campanha = 0, acrescer = 0, valor = 0, acrescerFifo = 0, cliente = 12;
    };
    DataSet *load(const Load &l)
    {
        DataSet *cat = m_dm->CDS_ConsultaPrecos;
        cat->close();
        cat->clearFilter();
        cat->setParamsFrom({{QStringLiteral("codigo_representante"), 100},
                            {QStringLiteral("codigo_cliente"), l.cliente},
                            {QStringLiteral("codigo_empresa"), 1},
                            {QStringLiteral("sequencial_condicao_pagamento"), l.condicao},
                            {QStringLiteral("sequencial_tabela_preco"), l.tabela},
                            {QStringLiteral("condicao_desconto_valor"), l.valor},
                            {QStringLiteral("condicao_desconto_acrescer"), l.acrescer},
                            {QStringLiteral("cond_desconto_acrescer_fifo"), l.acrescerFifo},
                            {QStringLiteral("id_campanha_fifo"), l.campanha}});
        cat->open();
        m_context.codigo_cliente = l.cliente;
        return cat;
    }

    // Products of the rows that pass, in order.
    static Products shown(DataSet *cat, const Filter &f = {})
    {
        Products out;
        const BoundFilter bound(f, cat->fields());
        const int p = cat->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->index();
        for (int r = 0; r < cat->recordCount(); ++r)
            if (bound.isEmpty() || cat->rowMatches(r, bound))
                out << cat->rowValue(r, p).toInt();
        return out;
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.loadFixture(QStringLiteral("catalogue"));
        db.connectModule(QStringLiteral("1"));
        m_dm = std::make_unique<TDMTelemarketing>();
        m_context.codigoRepresentante = 100;
        m_session = std::make_unique<AttendanceSession>(*m_dm, m_context);
        m_session->empresa = 1;
    }

    // --- the statement, value by value
    void statement_data()
    {
        QTest::addColumn<double>("tabela");
        QTest::addColumn<double>("condicao");
        QTest::addColumn<double>("campanha");
        QTest::addColumn<double>("acrescer"); // agreement: surcharge on, its percent, on campaign rows too
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("fifo");
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected"); // invalid: the product is not in the catalogue
        const QVariant none;
        const QVariant null = QVariant(QMetaType::fromType<double>());
        auto row = [](const char *name, double t, double c, double camp, int p, const char *f, const QVariant &v,
                      double acr = 0, double val = 0, double fifo = 0) {
            QTest::newRow(name) << t << c << camp << acr << val << fifo << p << QString::fromLatin1(f) << v;
        };
        row("UN: price less the granted discount", 10, 1, 0, 10, "PRECO", 9.0);
        row("UN: condition of every price", 10, 1, 0, 10, "CODICAO_PAGAMENTO", QStringLiteral("TODAS"));
        row("UN: code read as digits", 10, 1, 0, 10, "CODIGO_PRODUTO", 10.0);
        row("UN: promotion of the agent", 10, 1, 0, 10, "PRECO_PROMOCIONAL", 8.5);
        row("UN: promotion flag", 10, 1, 0, 10, "PROMOCOES", 1.0);
        row("UN: no promotion", 10, 1, 0, 11, "PRECO_PROMOCIONAL", null);
        row("CA: percent rule rounded to its precision", 11, 1, 0, 10, "PRECO", 10.33);
        row("CA: condition described", 11, 1, 0, 10, "CODICAO_PAGAMENTO", QStringLiteral("A VISTA"));
        row("CA: line exception, value rule to 4 decimals", 11, 1, 0, 11, "PRECO", 21.2346);
        row("CA: rule without type or surcharge", 11, 2, 0, 10, "PRECO", 10.0);
        row("campaign drops the surcharge", 11, 1, 50, 10, "PRECO", 10.0);
        row("campaign price as promotion", 11, 1, 50, 10, "PRECO_PROMOCIONAL", 8.75);
        row("campaign of the row", 11, 1, 50, 10, "ID_CAMPANHA_FIFO", 50.0);
        row("campaign: products outside it left out", 11, 1, 50, 11, "PRECO", none);
        row("expired campaign: nothing", 11, 1, 51, 11, "PRECO", none);
        row("agreement surcharge truncated to 4 decimals", 10, 1, 0, 10, "PRECO", 9.2999, 1, 3.33333);
        row("agreement surcharge clears the promotion", 10, 1, 0, 10, "PRECO_PROMOCIONAL", 0.0, 1, 3.33333);
        row("agreement surcharge off for campaign rows", 11, 1, 50, 10, "PRECO", 10.0, 1, 10, 0);
        row("agreement surcharge on campaign rows", 11, 1, 50, 10, "PRECO", 11.0, 1, 10, 1);
        row("band 1 price", 12, 1, 0, 10, "PRECO_FAIXA1", 9.5);
        row("band 2 price", 12, 1, 0, 10, "PRECO_FAIXA2", 9.0);
        row("missing band price", 12, 1, 0, 10, "PRECO_FAIXA3", 0.0);
        row("band 1 title, more bands", 12, 1, 0, 10, "TITULO_FAIXA1", QStringLiteral("Até 5 Un."));
        row("last band title", 12, 1, 0, 10, "TITULO_FAIXA2", QStringLiteral("6 Un. ou mais"));
        row("missing band title", 12, 1, 0, 10, "TITULO_FAIXA3", QVariant(QMetaType::fromType<QString>()));
        row("single band title", 12, 1, 0, 14, "TITULO_FAIXA1", QStringLiteral("3 Un. ou mais"));
        row("single band price", 12, 1, 0, 14, "PRECO_FAIXA1", 4.75);
        row("blocked material left out", 10, 1, 0, 12, "PRECO", none);
        row("material released again", 10, 1, 0, 14, "PRECO", 5.0);
        row("line the agent lacks left out", 10, 1, 0, 13, "PRECO", none);
        row("open cut in boxes", 10, 1, 0, 10, "QTDE_CORTE_CAIXA", 4.0);
        row("open cut in weight", 10, 1, 0, 10, "QTDE_CORTE_PESO", 10.0);
        row("open cut observation", 10, 1, 0, 10, "OBSERVACAO_ITEM", QStringLiteral("FALTOU"));
        row("weight cut without average weight: weight", 10, 1, 0, 15, "QTDE_CORTE_PESO", 3.0);
        row("weight cut without average weight: no boxes", 10, 1, 0, 15, "QTDE_CORTE_CAIXA", null);
        row("redeemed cut is not open", 10, 1, 0, 14, "CORTES", 0.0);
        row("last purchase shipped: weight", 10, 1, 0, 10, "PESO_ITEM_ULTIMA", 12.5);
        row("last purchase shipped: boxes", 10, 1, 0, 10, "QUANTIDADE_ITEM_ULTIMA", 5.0);
        row("last purchase by weight, no weight: weight", 10, 1, 0, 15, "PESO_ITEM_ULTIMA", 7.0);
        row("last purchase by weight, no weight: one box", 10, 1, 0, 15, "QUANTIDADE_ITEM_ULTIMA", 1.0);
        row("last purchase by unit: net weight", 10, 1, 0, 14, "PESO_ITEM_ULTIMA", 6.0);
        row("not in the last purchase", 10, 1, 0, 11, "PESO_ITEM_ULTIMA", null);
        row("working columns start at 0", 10, 1, 0, 10, "VALOR_UNITARIO", 0.0);
    }
    void statement()
    {
        QFETCH(double, tabela);
        QFETCH(double, condicao);
        QFETCH(double, campanha);
        QFETCH(double, acrescer);
        QFETCH(double, valor);
        QFETCH(double, fifo);
        QFETCH(int, produto);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        DataSet *cat = load({tabela, condicao, campanha, acrescer, valor, fifo});
        const bool found = cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto);
        QCOMPARE(found, expected.isValid());
        if (!found)
            return;
        const QVariant v = cat->value(field);
        if (expected.isNull()) {
            QVERIFY2(v.isNull(), qPrintable(v.toString()));
        } else if (expected.typeId() == QMetaType::Double) {
            QVERIFY2(!v.isNull(), "null");
            QCOMPARE(v.toDouble(), expected.toDouble());
        } else {
            QCOMPARE(v.toString(), expected.toString());
        }
    }

    // Every load fills keyed list 12 with the catalogue's products.
    void keyedListFollowsEveryLoad()
    {
        m_dm->cds_tabelapreco->close();
        m_dm->ConsultaTabelaPreco(0, 1, 0, 100, 12);
        m_dm->CDS_CondicaoPagamento->close();
        m_dm->CDS_CondicaoPagamento->setParamsFrom({{QStringLiteral("codigo_empresa"), 1},
                                                    {QStringLiteral("codigo_cliente"), 12},
                                                    {QStringLiteral("numero_tabela"), 110}});
        m_dm->CDS_CondicaoPagamento->open();
        QVERIFY(m_dm->cds_tabelapreco->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), 10));
        m_session->header.condicao.key = 1;
        m_session->header.campanha.key = 0;
        QVERIFY(m_session->carregaConsultaPrecos());
        const QString lista = QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM vanto.clausula_in"
                                             " WHERE chave = 12");
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,11,14,15,16"));
        QVERIFY(m_dm->cds_tabelapreco->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), 12));
        QVERIFY(m_session->carregaConsultaPrecos());
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,14"));
        // the same products again: the list is kept; emptied meanwhile, it is written again
        QVERIFY(m_session->carregaConsultaPrecos());
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,14"));
        LimpaClausulaIn(12);
        QVERIFY(m_session->carregaConsultaPrecos());
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,14"));
        QVERIFY(m_dm->cds_tabelapreco->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), 10));
        QVERIFY(m_session->carregaConsultaPrecos());
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,11,14,15,16"));
    }

    // --- the filter boxes over the loaded rows
    void todosRules_data()
    {
        QTest::addColumn<bool>("todos");       // clicked: TODOS' new state; else a box
        QTest::addColumn<QList<int>>("before"); // the six boxes checked before (after, for a box click)
        QTest::addColumn<bool>("todosAfter");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("TODOS checked clears the six") << true << QList<int>{PedidoAtual, Promocoes} << true << QList<int>{};
        QTest::newRow("TODOS unchecked checks three")
            << false << QList<int>{} << false << QList<int>{PedidoAtual, UltimaCompra, Cortes};
    }
    void todosRules()
    {
        QFETCH(bool, todos);
        QFETCH(QList<int>, before);
        QFETCH(bool, todosAfter);
        QFETCH(QList<int>, after);
        Boxes b;
        b.todos = todos;
        for (int i : before)
            b.box[size_t(i)] = true;
        const Boxes r = todosClicked(b);
        QCOMPARE(r.todos, todosAfter);
        for (int i = 0; i < BoxCount; ++i)
            QCOMPARE(r.box[size_t(i)], after.contains(i));
    }

    void boxRules()
    {
        Boxes b;
        b.todos = true;
        b.box[Promocoes] = true;
        QVERIFY(!boxClicked(b).todos);
        b.box[Promocoes] = false;
        b.todos = false;
        QVERIFY(boxClicked(b).todos); // the last box unchecked: TODOS again
    }

    void filterBoxes_data()
    {
        QTest::addColumn<double>("cliente");
        QTest::addColumn<QList<int>>("boxes"); // empty: TODOS
        QTest::addColumn<Products>("expected");
        const Products all{10, 11, 14, 15, 16};
        QTest::newRow("TODOS") << 12.0 << QList<int>{} << all;
        QTest::newRow("current order") << 12.0 << QList<int>{PedidoAtual} << Products{11};
        QTest::newRow("promotions") << 12.0 << QList<int>{Promocoes} << Products{10};
        QTest::newRow("open cuts") << 12.0 << QList<int>{Cortes} << Products{10, 15};
        QTest::newRow("last purchase") << 12.0 << QList<int>{UltimaCompra} << Products{10, 14, 15};
        QTest::newRow("bought") << 12.0 << QList<int>{JaComprados} << Products{10, 14, 15};
        QTest::newRow("never bought") << 12.0 << QList<int>{NuncaComprados} << Products{11, 16};
        QTest::newRow("union: bought or never") << 12.0 << QList<int>{JaComprados, NuncaComprados} << all;
        QTest::newRow("union: order or promotion") << 12.0 << QList<int>{PedidoAtual, Promocoes} << Products{10, 11};
        QTest::newRow("buyer of nothing: never bought") << 11.0 << QList<int>{NuncaComprados} << all;
        QTest::newRow("buyer of nothing: bought") << 11.0 << QList<int>{JaComprados} << Products{};
    }
    void filterBoxes()
    {
        QFETCH(double, cliente);
        QFETCH(QList<int>, boxes);
        QFETCH(Products, expected);
        Load l;
        l.cliente = cliente;
        DataSet *cat = load(l);
        // product 11 is in the current order
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 11));
        cat->edit();
        cat->setValue(QStringLiteral("QUANTIDADE"), 3);
        cat->post();
        Catalogue catalogue(*m_dm, *m_session);
        catalogue.boxes.todos = boxes.isEmpty();
        for (int i : boxes)
            catalogue.boxes.box[size_t(i)] = true;
        catalogue.aplicaFiltroProdutos();
        Products got = shown(cat);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
    }

    // --- the search: typed text is matched, never read as a pattern
    void search_data()
    {
        QTest::addColumn<bool>("codigo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Products>("expected");
        const Products all{10, 11, 14, 15, 16};
        QTest::newRow("empty") << false << "" << all;
        QTest::newRow("zero shows all") << false << "0" << all;
        QTest::newRow("zero shows all, code") << true << " 0 " << all;
        QTest::newRow("part of a description") << false << "ARROZ" << Products{10};
        QTest::newRow("any case") << false << "arroz" << Products{10};
        QTest::newRow("two matches") << false << "LEITE 1" << Products{15, 16};
        QTest::newRow("percent is a character") << false << "100%" << Products{15};
        QTest::newRow("percent alone") << false << "%" << Products{15};
        QTest::newRow("underscore is a character") << false << "_INTEGRAL" << Products{15};
        QTest::newRow("a quote is harmless") << false << "D'AGUA" << Products{14};
        QTest::newRow("whole code") << true << "10" << Products{10};
        QTest::newRow("code with zeros") << true << "0011" << Products{11};
        QTest::newRow("part of a code matches nothing") << true << "1" << Products{};
        QTest::newRow("a text is no code") << true << "ARROZ" << Products{};
    }
    void search()
    {
        QFETCH(bool, codigo);
        QFETCH(QString, text);
        QFETCH(Products, expected);
        DataSet *cat = load({});
        Catalogue catalogue(*m_dm, *m_session);
        const Filter f = catalogue.filtraGradeProdutos(codigo ? SearchOption::Codigo : SearchOption::Descricao, text);
        QCOMPARE(shown(cat, f), expected);
    }

    // --- bands, default price and colours
    void bands_data()
    {
        QTest::addColumn<QVariantList>("faixas");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<int>("faixa");
        const QVariantList duas{5, 10};
        QTest::newRow("below the first bound") << duas << 5.0 << 1;
        QTest::newRow("between") << duas << 7.0 << 2;
        QTest::newRow("above the last bound") << duas << 50.0 << 2;
        QTest::newRow("nothing wanted") << duas << 0.0 << 1;
        QTest::newRow("third band") << QVariantList{5, 10, 20} << 11.0 << 3;
        QTest::newRow("single band") << QVariantList{3} << 9.0 << 1;
    }
    void bands()
    {
        QFETCH(QVariantList, faixas);
        QFETCH(double, quantidade);
        QFETCH(int, faixa);
        std::array<QVariant, 6> f, t;
        for (int k = 0; k < 6; ++k) {
            f[k] = k < faixas.size() ? faixas[k] : QVariant();
            t[k] = k < faixas.size() ? QVariant(QStringLiteral("title")) : QVariant();
        }
        QCOMPARE(CatalogueRules::faixa(f, t, quantidade), faixa);
    }

    void defaultPrice()
    {
        QCOMPARE(precoUnitarioPadrao(false, 10, 9, 8.5), 8.5);  // a lower promotion wins
        QCOMPARE(precoUnitarioPadrao(false, 10, 9, 12), 10.0);  // a higher one does not
        QCOMPARE(precoUnitarioPadrao(true, 10, 9, 0), 9.0);     // mix: the band's price
        QCOMPARE(precoUnitarioPadrao(true, 10, 9, 9.5), 9.0);
    }

    void painting_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("pedido");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("peso");
        QTest::addColumn<QVariant>("promocao");
        QTest::addColumn<QColor>("text");
        const QVariant semPromo(QMetaType::fromType<double>());
        QTest::newRow("in the order") << false << false << 2.0 << 0.0 << semPromo << QColor(Qt::blue);
        QTest::newRow("available") << false << false << 0.0 << 5.0 << semPromo << QColor(Qt::black);
        QTest::newRow("available, promotion") << false << false << 0.0 << 5.0 << QVariant(8.5) << QColor(Qt::darkGreen);
        QTest::newRow("not available") << false << false << 0.0 << 0.0 << QVariant(8.5) << QColor(Qt::red);
        QTest::newRow("order column, none") << false << true << 0.0 << 5.0 << semPromo << QColor(Qt::gray);
        QTest::newRow("order column, some") << false << true << 1.0 << 5.0 << semPromo << QColor(Qt::yellow);
        QTest::newRow("selected") << true << false << 0.0 << 0.0 << semPromo << QColor(Qt::white);
        QTest::newRow("selected order column, none") << true << true << 0.0 << 0.0 << semPromo << SelectedBackground;
    }
    void painting()
    {
        QFETCH(bool, selected);
        QFETCH(bool, pedido);
        QFETCH(double, quantidade);
        QFETCH(double, peso);
        QFETCH(QVariant, promocao);
        QFETCH(QColor, text);
        const CellPaint p = pinta(selected, pedido, quantidade, peso, promocao);
        QCOMPARE(p.text, text);
        QCOMPARE(p.background.isValid(), selected);
    }
};

TM_TEST_MAIN(TestCatalogo)
#include "tst_catalogo.moc"
