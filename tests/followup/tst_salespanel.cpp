// The sales panel: periods, situation boxes, buttons and colours as tables; who
// sees which orders; the derived situation and value of the panel and of the
// order query side by side; the tab's actions on the selected order.
#include "attendance/attendancerules.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "desk/screens/TF_Telemarketing.h"
#include "followup/orderquery.h"
#include "followup/salespanel.h"
#include "followup/screens/TF_TelemarketingConsultaPedido.h"
#include "followup/screens/TF_TelemarketingPedidoCancelamento.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace SalesPanel;

namespace {

// Builds the bind map for statements that take :login and apply upper() to it, so rows match the
// cluster login in upper case.
QVariantMap login()
{
    return {{QStringLiteral("login"), TestCluster::get().login}};
}

// An order of the login's team, emitted today, with one item of product 1.
void order(int seq, const QString &situacao, int fechado, double quantidade, double preco, int tabela = 3,
           int cliente = 12, const QVariant &sintegra = {})
{
    // The order goes to company 1, representative 100, team 1, origin 'T', with its number being
    // the sequence as text and its emission at the start of the server's current day; an empty
    // sintegra binds SQL null.
    TestDatabase &db = TestDatabase::instance();
    db.exec(QStringLiteral(
                "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                " codigo_representante, sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento,"
                " id_especie_cobranca, situacao, fechado, origem, sequencial_regiao_venda, id_equipe_venda, usuario_digitacao,"
                " situacao_sintegra, data_emissao) VALUES (:s, CAST(:s AS varchar), 1, :c, 100, 1, :t, 1, 1, :sit, :f, 'T', 1, 1,"
                " upper(:login), :sin, date_trunc('day', now()))"),
            {{QStringLiteral("s"), seq}, {QStringLiteral("c"), cliente}, {QStringLiteral("t"), tabela},
             {QStringLiteral("sit"), situacao}, {QStringLiteral("f"), fechado}, {QStringLiteral("sin"), sintegra},
             {QStringLiteral("login"), TestCluster::get().login}});
    // A quantity of zero leaves the order with no items, as the "no items" row and averageWeight
    // need. The item key is the sequence times ten, so order 600 gets item 6000, which
    // furtherData's distribution row refers to.
    if (quantidade > 0)
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " tipo_unidade_medida, quantidade, valor_unitario) VALUES (:s * 10, :s, 1, 'U', :q, :p)"),
                {{QStringLiteral("s"), seq}, {QStringLiteral("q"), quantidade}, {QStringLiteral("p"), preco}});
}

} // namespace

// Each slot sets up the rows it needs under sequences 500–700 and deletes them at the end, so
// fixture orders below 500 stay untouched.
class TestSalesPanel : public QObject {
    Q_OBJECT

    void membership(int visualiza)
    {
        // There is no WHERE clause, so every membership row in the table gets the flag, not only
        // the login's row.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.equipe_venda_usuario SET visualiza_pedido_equipe = :v"),
                                      {{QStringLiteral("v"), visualiza}});
    }
    // Opens the panel over the given dates and returns the sequences of this test's own orders
    // (500 and up), sorted so the comparison does not depend on the list's order.
    QList<int> listed(bool agente, const QDate &de, const QDate &ate)
    {
        SalesPanelList list;
        list.open(1, de, ate, agente);
        QList<int> seqs;
        DataSet *o = list.orders();
        // The loop walks the whole dataset from its first row, and the `>= 500` filter drops
        // fixture orders that fall in the same dates.
        for (o->first(); !o->eof(); o->next())
            if (o->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toInt() >= 500)
                seqs << o->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toInt();
        std::sort(seqs.begin(), seqs.end());
        return seqs;
    }

private slots:
    // Grants company 1 to the login and makes it a member of team 1. These match the
    // codigo_empresa and id_equipe_venda written by order(), so the login's own orders are
    // visible.
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("followup"));
        db.exec(QStringLiteral("INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper(:login), 1)"), login());
        db.exec(QStringLiteral("INSERT INTO vanto_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES (1, upper(:login))"),
                login());
        db.connectModule(QStringLiteral("1"));
    }

    // Weeks run Sunday to Saturday: 2024-03-10 is a Sunday, and 10–16 March is the week for any
    // day in it. March 2024 also exercises the leap February, for "yesterday" from the 1st and for
    // "last month" from the 31st.
    void periods_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<int>("periodo");
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        const QDate sunday(2024, 3, 10), wednesday(2024, 3, 13), january(2024, 1, 15), leap(2024, 3, 31);
        QTest::newRow("today") << wednesday << int(Periodo::Hoje) << wednesday << wednesday;
        QTest::newRow("yesterday over a month") << QDate(2024, 3, 1) << int(Periodo::Ontem) << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        QTest::newRow("this week on a Sunday") << sunday << int(Periodo::EstaSemana) << sunday << QDate(2024, 3, 16);
        QTest::newRow("this week midweek") << wednesday << int(Periodo::EstaSemana) << sunday << QDate(2024, 3, 16);
        QTest::newRow("this week on a Saturday") << QDate(2024, 3, 16) << int(Periodo::EstaSemana) << sunday << QDate(2024, 3, 16);
        QTest::newRow("last week on a Sunday") << sunday << int(Periodo::SemanaPassada) << QDate(2024, 3, 3) << QDate(2024, 3, 9);
        QTest::newRow("this month") << leap << int(Periodo::EsteMes) << QDate(2024, 3, 1) << leap;
        QTest::newRow("last month in January") << january << int(Periodo::MesPassado) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        QTest::newRow("last month in March, leap year") << leap << int(Periodo::MesPassado) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // A custom period is expected to yield null start and end dates, leaving the range to the
        // user.
        QTest::newRow("custom") << wednesday << int(Periodo::Personalizado) << QDate() << QDate();
    }
    void periods()
    {
        QFETCH(QDate, hoje);
        QFETCH(int, periodo);
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        // The period is stored as an int in the data table and cast back to the enum here.
        const Range r = SalesPanel::periodo(Periodo(periodo), hoje);
        QCOMPARE(r.inicio, inicio);
        QCOMPARE(r.fim, fim);
    }

    // The eight boxes map in order to P, I, X, E, A, C, F, R. With nothing checked, the list holds
    // the single code "VAZIO" instead of being empty. For example, only the third box checked
    // gives ["X"].
    void situationCodes_data()
    {
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("all") << QList<bool>(8, true) << QStringList{"P", "I", "X", "E", "A", "C", "F", "R"};
        QTest::newRow("none") << QList<bool>(8, false) << QStringList{"VAZIO"};
        QTest::newRow("in shipping only") << QList<bool>{false, false, true, false, false, false, false, false} << QStringList{"X"};
    }
    void situationCodes()
    {
        QFETCH(QList<bool>, checked);
        QFETCH(QStringList, codes);
        QStringList got;
        for (const QVariant &v : SalesPanel::situationCodes(checked))
            got << v.toString();
        QCOMPARE(got, codes);
    }

    // Each row pairs the cancel and alter outcomes for one situation, cancel permission, network
    // flag and origin. A null rede or origin is passed as an invalid QVariant.
    void buttons_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<bool>("permissao");
        QTest::addColumn<QVariant>("rede");
        QTest::addColumn<QVariant>("origem");
        QTest::addColumn<bool>("cancelar");
        QTest::addColumn<bool>("alterar");
        QTest::newRow("approved") << "A" << true << QVariant() << QVariant() << true << true;
        QTest::newRow("no cancel permission") << "A" << false << QVariant() << QVariant() << false << true;
        QTest::newRow("invoiced") << "F" << true << QVariant() << QVariant() << false << false;
        QTest::newRow("cancelled") << "C" << true << QVariant(0) << QVariant(0) << false << false;
        // A network order stays alterable even when invoiced. In the next row, origin 7 blocks
        // altering an approved order while cancelling stays open.
        QTest::newRow("network order, invoiced") << "F" << true << QVariant(1) << QVariant() << false << true;
        QTest::newRow("store order") << "A" << true << QVariant(0) << QVariant(7) << true << false;
    }
    void buttons()
    {
        QFETCH(QString, situacao);
        QFETCH(bool, permissao);
        QFETCH(QVariant, rede);
        QFETCH(QVariant, origem);
        QFETCH(bool, cancelar);
        QFETCH(bool, alterar);
        QCOMPARE(cancelarEnabled(situacao, permissao, 10), cancelar);
        QVERIFY(!cancelarEnabled(situacao, permissao, 0));
        QCOMPARE(alterarEnabled(rede, origem, situacao), alterar);
    }

    // An unknown situation text gives an invalid colour on the panel, while OrderQuery falls back
    // to its initial colour. The footer is empty for zero orders and otherwise shows the formatted
    // count followed by " Pedidos".
    void colours()
    {
        QCOMPARE(situationColor(QStringLiteral("Pendente")), QColor(30, 144, 255));
        QCOMPARE(situationColor(QStringLiteral("Reprovado")), QColor(255, 111, 40));
        QCOMPARE(situationColor(QStringLiteral("Em Expedição")), QColor(60, 179, 113));
        QVERIFY(!situationColor(QStringLiteral("Outro")).isValid());
        QCOMPARE(OrderQuery::corSituacao(QStringLiteral("Outro")), OrderQuery::corInicial());
        QCOMPARE(footerCount(0, QStringLiteral("0")), QString());
        QCOMPARE(footerCount(1234, QStringLiteral("1.234")), QStringLiteral("1.234 Pedidos"));
    }

    // Own orders, the team's with the membership's permission, never another team's;
    // the last second of the final day counts.
    void visibility_data()
    {
        // The agente flag is the request to see the team's orders; visualiza is the permission
        // stored on the membership. Only both together add order 501.
        QTest::addColumn<int>("visualiza");
        QTest::addColumn<bool>("agente");
        QTest::addColumn<QList<int>>("today");
        QTest::newRow("own") << 0 << false << QList<int>{500};
        QTest::newRow("asked, not allowed") << 0 << true << QList<int>{500};
        QTest::newRow("allowed, not asked") << 1 << false << QList<int>{500};
        QTest::newRow("team") << 1 << true << QList<int>{500, 501};
    }
    void visibility()
    {
        QFETCH(int, visualiza);
        QFETCH(bool, agente);
        QFETCH(QList<int>, today);
        TestDatabase &db = TestDatabase::instance();
        // The orders are created only when 500 is absent. Each row deletes them at its end, but a
        // failed comparison returns early and skips that delete; the guard keeps the next row from
        // inserting duplicate keys.
        if (adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido = 500")).toInt() == 0) {
            order(500, QStringLiteral("A"), 1, 6, 10);
            order(501, QStringLiteral("A"), 1, 6, 10);
            order(502, QStringLiteral("A"), 1, 6, 10);
            order(503, QStringLiteral("A"), 1, 6, 10);
            // Order 500 moves to 23:59:59 today and 501 is typed by another user of the same team.
            // Order 502 belongs to team 2 and is never listed. Order 503 moves to one second
            // before today, so only a range that includes yesterday shows it.
            db.exec(QStringLiteral("UPDATE vanto_ven.pedido SET data_emissao = date_trunc('day', now()) + interval '23:59:59'"
                                   " WHERE sequencial_pedido = 500;"
                                   "UPDATE vanto_ven.pedido SET usuario_digitacao = 'OUTRO' WHERE sequencial_pedido = 501;"
                                   "UPDATE vanto_ven.pedido SET id_equipe_venda = 2 WHERE sequencial_pedido = 502;"
                                   "UPDATE vanto_ven.pedido SET data_emissao = date_trunc('day', now()) - interval '1 second'"
                                   " WHERE sequencial_pedido = 503;"));
        }
        membership(visualiza);
        // The server's date is used because data_emissao comes from the server's now(), which may
        // differ from the client clock.
        const QDate hoje = DataHoraServidor().date();
        QCOMPARE(listed(agente, hoje, hoje), today);
        // Order 503 is the login's own order from yesterday, so every row sees it in the two-day
        // range. For the "team" row that gives 500, 501, 503.
        QList<int> twoDays = today;
        twoDays << 503;
        std::sort(twoDays.begin(), twoDays.end());
        QCOMPARE(listed(agente, hoje.addDays(-1), hoje), twoDays);
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido BETWEEN 500 AND 503"));
    }

    // The panel's situation (code and text) and value next to the order query's,
    // order by order. The query counts a price table without a variation as no
    // kind of order at all, waives the minimum for a client of one charge kind,
    // weighs by the item's average weight and rounds each item.
    void derivedSituation_data()
    {
        // The code and panel columns come from the panel's list, and query from OrderQuery's
        // header. The two values are each side's VALOR_TOTAL for the same order 600.
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<int>("fechado");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("preco");
        QTest::addColumn<int>("tabela");
        QTest::addColumn<int>("cliente");
        QTest::addColumn<QString>("sintegra");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("query");
        QTest::addColumn<double>("panelValue");
        QTest::addColumn<double>("queryValue");
        QTest::newRow("open") << "A" << 0 << 6.0 << 10.0 << 3 << 12 << "" << "I" << "Incompleto" << "Incompleto" << 60.0 << 60.0;
        QTest::newRow("no items") << "A" << 1 << 0.0 << 0.0 << 3 << 12 << "" << "I" << "Incompleto" << "Incompleto" << 0.0 << 0.0;
        QTest::newRow("pending") << "E" << 1 << 6.0 << 10.0 << 3 << 12 << "" << "P" << "Pendente" << "Pendente" << 60.0 << 60.0;
        // Table 1 is the price table without a variation, so the query leaves the situation text
        // empty while the panel still says "Pendente".
        QTest::newRow("pending, table without variation") << "E" << 1 << 6.0 << 10.0 << 1 << 12 << "" << "P" << "Pendente" << "" << 60.0 << 60.0;
        QTest::newRow("approved") << "A" << 1 << 6.0 << 10.0 << 3 << 12 << "" << "A" << "Aprovado" << "Aprovado" << 60.0 << 60.0;
        QTest::newRow("below the minimum") << "A" << 1 << 1.0 << 10.0 << 3 << 12 << "" << "I" << "Incompleto" << "Incompleto" << 10.0 << 10.0;
        // Client 11 has exactly one charge kind (set up in derivedSituation). The query waives the
        // minimum and says "Aprovado" for 1 × 10 = 10, but the panel keeps "Incompleto".
        QTest::newRow("below the minimum, one charge kind") << "A" << 1 << 1.0 << 10.0 << 3 << 11 << "" << "I" << "Incompleto" << "Aprovado" << 10.0 << 10.0;
        QTest::newRow("registry not consulted") << "A" << 1 << 6.0 << 10.0 << 3 << 12 << "N" << "I" << "Incompleto" << "Incompleto" << 60.0 << 60.0;
        // Here 3 × 3.3333 = 9.9999 stays unrounded on the panel, while the query rounds the item
        // to 10.0.
        QTest::newRow("rounded per item") << "A" << 1 << 3.0 << 3.3333 << 3 << 12 << "" << "I" << "Incompleto" << "Incompleto" << 9.9999 << 10.0;
        QTest::newRow("cancelled") << "C" << 1 << 6.0 << 10.0 << 3 << 12 << "" << "C" << "Cancelado" << "Cancelado" << 60.0 << 60.0;
        QTest::newRow("invoiced") << "F" << 1 << 6.0 << 10.0 << 3 << 12 << "" << "F" << "Faturado" << "Faturado" << 60.0 << 60.0;
        QTest::newRow("rejected") << "R" << 0 << 6.0 << 10.0 << 3 << 12 << "" << "R" << "Reprovado" << "Reprovado" << 60.0 << 60.0;
    }
    void derivedSituation()
    {
        QFETCH(QString, situacao);
        QFETCH(int, fechado);
        QFETCH(double, quantidade);
        QFETCH(double, preco);
        QFETCH(int, tabela);
        QFETCH(int, cliente);
        QFETCH(QString, sintegra);
        QFETCH(QString, code);
        QFETCH(QString, panel);
        QFETCH(QString, query);
        QFETCH(double, panelValue);
        QFETCH(double, queryValue);
        TestDatabase &db = TestDatabase::instance();
        // Clears order 600 from the previous row and gives client 11 exactly one charge kind,
        // species 1. The delete first keeps the insert from duplicating when rows repeat.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 600;"
                               "DELETE FROM vanto_fin.especie_cobranca_cliente WHERE codigo_cliente = 11;"
                               "INSERT INTO vanto_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca) VALUES (11, 1)"));
        // An empty sintegra cell becomes SQL null rather than an empty string, so only "N" marks
        // the registry as not consulted.
        order(600, situacao, fechado, quantidade, preco, tabela, cliente, sintegra.isEmpty() ? QVariant() : QVariant(sintegra));
        const QDate hoje = DataHoraServidor().date();
        SalesPanelList list;
        list.open(1, hoje, hoje, false);
        // Positions the cursor on order 600 so the following value() calls read that row, not the
        // first one.
        QVERIFY(list.orders()->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 600));
        // SITUACAO_PED_FILTRO holds the one-letter code the situation boxes filter on;
        // SITUACAO_PED holds the displayed text.
        QCOMPARE(list.orders()->value(QStringLiteral("SITUACAO_PED_FILTRO")).toString(), code);
        QCOMPARE(list.orders()->value(QStringLiteral("SITUACAO_PED")).toString(), panel);
        QCOMPARE(list.orders()->value(QStringLiteral("VALOR_TOTAL")).toDouble(), panelValue);
        OrderQuery q;
        // The header query must return exactly one row for order 600 in company 1 before its
        // fields are compared.
        q.abreCabecalho(600, 1);
        QCOMPARE(q.Q_DetalhesPedido->recordCount(), 1);
        QCOMPARE(q.Q_DetalhesPedido->value(QStringLiteral("SITUACAO_PED")).toString(), query);
        QCOMPARE(q.Q_DetalhesPedido->value(QStringLiteral("VALOR_TOTAL")).toDouble(), queryValue);
    }

    // The further data: an order distributed over its network with distribution rows
    // counts as invoiced; the shipping mode of its items; the client's own table.
    void furtherData_data()
    {
        // The plataforma expected equals the network flag in every row. CONDICAO_PEDIDO turns to
        // "FATURADO" only when distribution rows exist, not from the flag alone.
        QTest::addColumn<int>("rede");
        QTest::addColumn<bool>("distribuido");
        QTest::addColumn<int>("plataforma");
        QTest::addColumn<QString>("condicao");
        QTest::newRow("plain order") << 0 << false << 0 << "ABERTO";
        QTest::newRow("network order, not distributed yet") << 1 << false << 1 << "ABERTO";
        QTest::newRow("network order with distribution rows") << 1 << true << 1 << "FATURADO";
    }
    void furtherData()
    {
        QFETCH(int, rede);
        QFETCH(bool, distribuido);
        QFETCH(int, plataforma);
        QFETCH(QString, condicao);
        TestDatabase &db = TestDatabase::instance();
        // Gives client 12 two price tables: 1 not default and 3 default. The TABELA_CLIENTE check
        // below depends on this pair.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 600;"
                               "DELETE FROM vanto_fin.cliente_tabela_preco WHERE codigo_cliente = 12;"
                               "INSERT INTO vanto_fin.cliente_tabela_preco (codigo_cliente, sequencial_tabela_preco, padrao)"
                               " VALUES (12, 1, 0), (12, 3, 1)"));
        order(600, QStringLiteral("A"), 1, 6, 10);
        // Every item of order 600 gets shipping mode 'P', which the panel must report as
        // MODO_EMBARQUE.
        db.exec(QStringLiteral("UPDATE vanto_ven.pedido SET distribuicao_rede = :r WHERE sequencial_pedido = 600;"
                               "UPDATE vanto_ven.item_pedido SET modo_embarque = 'P' WHERE sequencial_pedido = 600"),
                {{QStringLiteral("r"), rede}});
        // The distribution row points at item 6000, the single item order() created for sequence
        // 600. It splits 6 units to client 13.
        if (distribuido)
            db.exec(QStringLiteral("INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede,"
                                   " sequencial_item_pedido, codigo_cliente_1, quantidade_1) VALUES (6000, 6000, 13, 6)"));
        const QDate hoje = DataHoraServidor().date();
        SalesPanelList list;
        list.open(1, hoje, hoje, false);
        QVERIFY(list.orders()->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 600));
        DataSet *o = list.orders();
        QCOMPARE(o->value(QStringLiteral("V_PEDIDO_PLATAFORMA")).toInt(), plataforma);
        QCOMPARE(o->value(QStringLiteral("CONDICAO_PEDIDO")).toString(), condicao);
        QCOMPARE(o->value(QStringLiteral("MODO_EMBARQUE")).toString(), QStringLiteral("P"));
        QCOMPARE(o->value(QStringLiteral("TABELA_CLIENTE")).toInt(), 30);
        // Removes the order and client 12's price tables so later slots see the fixture's tables
        // again.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 600;"
                               "DELETE FROM vanto_fin.cliente_tabela_preco WHERE codigo_cliente = 12"));
    }

    // The weight of an order: the item's average weight for the query, the product's for the panel.
    void averageWeight()
    {
        // The order is created without items, so the only item is the one inserted next, with
        // product 2 and a stored average weight of 3.
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 600"));
        order(600, QStringLiteral("A"), 1, 0, 0);
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " tipo_unidade_medida, quantidade, valor_unitario, peso_medio_estoque) VALUES (6001, 600, 2, 'U', 4, 20, 3)"));
        const QDate hoje = DataHoraServidor().date();
        SalesPanelList list;
        list.open(1, hoje, hoje, false);
        QVERIFY(list.orders()->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 600));
        // The panel weighs by product 2's weight: 4 × 2.5 × 20 = 200.
        QCOMPARE(list.orders()->value(QStringLiteral("VALOR_TOTAL")).toDouble(), 200.0); // 4 x 2.5 kg x 20
        OrderQuery q;
        q.abreCabecalho(600, 1);
        // The query uses the item's own peso_medio_estoque: 4 × 3 × 20 = 240.
        QCOMPARE(q.Q_DetalhesPedido->value(QStringLiteral("VALOR_TOTAL")).toDouble(), 240.0); // 4 x 3 kg x 20
        // a cancelled item is worth nothing to the panel; the query's header still counts it
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " tipo_unidade_medida, quantidade, valor_unitario, rotulo) VALUES (6002, 600, 1, 'U', 5, 99, 'CANCELADO')"));
        // The list is opened again so it reads the new item; the previous dataset still holds the
        // old totals.
        list.open(1, hoje, hoje, false);
        QVERIFY(list.orders()->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 600));
        QCOMPARE(list.orders()->value(QStringLiteral("VALOR_TOTAL")).toDouble(), 200.0);
        q.abreCabecalho(600, 1);
        // The query adds the cancelled item at its plain quantity times price: 240 + 5 × 99 = 735.
        QCOMPARE(q.Q_DetalhesPedido->value(QStringLiteral("VALOR_TOTAL")).toDouble(), 735.0); // + 5 x 99
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 600"));
    }

    // The tab: boxes filter (none leaves nothing), buttons follow the row, the
    // footer counts, and the tab renders.
    void tab()
    {
        // Three of the login's orders: 610 approved, 611 cancelled, 612 in the situation E. Every
        // employee row gets cancel permission, so only the situation decides the cancel button.
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido BETWEEN 600 AND 700"));
        order(610, QStringLiteral("A"), 1, 6, 10);
        order(611, QStringLiteral("C"), 1, 6, 10);
        order(612, QStringLiteral("E"), 1, 6, 10);
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET cancelar_pedido = 1"));
        TF_Telemarketing desk;
        DialogScript script;
        // FormShow loads the desk, and page index 1 is the sales tab. VERIFY_SCRIPT fails if any
        // dialog came up that the script did not expect.
        desk.FormShow();
        desk.PageControl()->setCurrentIndex(1);
        VERIFY_SCRIPT(script);
        DataSet *v = desk.CDS_MinhasVendas();
        // The tab starts on "Hoje" with every situation box checked, so all three of today's
        // orders are listed.
        QCOMPARE(desk.cmbPeriodo()->currentText(), QStringLiteral("Hoje"));
        QCOMPARE(v->recordCount(), 3);
        QCOMPARE(desk.View_MinhasVendas()->footerText(desk.View_MinhasVendas()->columnOf(QStringLiteral("NUMERO_PEDIDO"))),
                 QStringLiteral("3 Pedidos"));
        QVERIFY(desk.btn_consultapedido()->isEnabled());
        // Moving the cursor to the cancelled order 611 disables both cancel and alter. Moving back
        // to 610 enables them, showing the buttons follow the current row.
        QVERIFY(v->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 611));
        QVERIFY(!desk.btnCancelarPedidos()->isEnabled());
        QVERIFY(!desk.btnAlterarPedido()->isEnabled());
        QVERIFY(v->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 610));
        QVERIFY(desk.btnCancelarPedidos()->isEnabled());
        QVERIFY(desk.btnAlterarPedido()->isEnabled());
        // A screenshot is taken only when TM_SHOTS_DIR is set. The tab is shown at a fixed size,
        // and the page is set again after show().
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty()) {
            desk.resize(1366, 700);
            desk.show();
            desk.PageControl()->setCurrentIndex(1);
            VERIFY_SCRIPT(script);
            desk.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/minhas-vendas.png"));
        }
        // Each click toggles a box that started checked, leaving none checked. The filter code
        // "VAZIO" then matches no order, the footer empties and consult is disabled.
        for (QCheckBox *b : desk.situationBoxes())
            b->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(v->recordCount(), 0);
        QCOMPARE(desk.View_MinhasVendas()->footerText(desk.View_MinhasVendas()->columnOf(QStringLiteral("NUMERO_PEDIDO"))),
                 QString());
        QVERIFY(!desk.btn_consultapedido()->isEnabled());
        // Box 5 is the sixth code, "C", so only the cancelled order 611 comes back.
        desk.situationBoxes()[5]->click(); // "Cancelados"
        QCOMPARE(v->recordCount(), 1);
        QCOMPARE(v->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toInt(), 611);
        VERIFY_SCRIPT(script);
        desk.close();
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido BETWEEN 600 AND 700"));
    }

    // The three actions on the selected order (not the list's first row): the
    // question and the permission that stop them, the screen each opens on that
    // order, and what the order is left with (situation|closed|revalidate).
    void actions_data()
    {
        // The button column holds the object name looked up with findChild. The after column is
        // the state of order 621 once the action finishes.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer"); // to the cancel question; 0 when none is asked
        QTest::addColumn<int>("alterarPedidos");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("screen"); // the modal screen's class, empty for none
        QTest::addColumn<QString>("after");
        const QString consulta = QStringLiteral("TF_TelemarketingConsultaPedido");
        const QString cancelamento = QStringLiteral("TF_TelemarketingPedidoCancelamento");
        const QString atendimento = QStringLiteral("TF_TelemarketingAtendimento");
        const QString semPermissao = QString::fromUtf8(SemPermissaoAlterar);
        // Consult and cancel run with alterarPedidos 1 and leave permission to alter untouched.
        // Only the alter rows vary it, and 0 raises the SemPermissaoAlterar warning instead of
        // opening a screen.
        QTest::newRow("consult") << "btn_consultapedido" << 0 << 1 << "" << consulta << "A|1|0";
        QTest::newRow("cancel, answered no") << "btnCancelarPedidos" << int(QMessageBox::No) << 1 << "" << "" << "A|1|0";
        QTest::newRow("cancel, answered yes") << "btnCancelarPedidos" << int(QMessageBox::Yes) << 1 << "" << cancelamento
                                              << "C|1|0";
        QTest::newRow("alter, not permitted") << "btnAlterarPedido" << 0 << 0 << semPermissao << "" << "A|1|0";
        // Altering reopens the order before the attendance screen appears: fechado drops to 0 and
        // revalidar_pedido is set to 1.
        QTest::newRow("alter") << "btnAlterarPedido" << 0 << 1 << "" << atendimento << "A|0|1";
    }
    void actions()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        QFETCH(int, alterarPedidos);
        QFETCH(QString, warning);
        QFETCH(QString, screen);
        QFETCH(QString, after);
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido BETWEEN 600 AND 700"));
        // Three equal orders are created so that 621 sits in the middle. An action that used the
        // first row instead of the selected one would act on 620.
        for (int seq : {620, 621, 622})
            order(seq, QStringLiteral("A"), 1, 6, 10);
        // The employee row gets cancel and reopen permission and no permission to alter approved
        // orders. alterar_pedidos comes from the row.
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET cancelar_pedido = 1, permite_reabrir_pedido = 1,"
                               " alterar_pedidos = :a, altera_pedido_aprovado = 0"),
                {{QStringLiteral("a"), alterarPedidos}});
        // Reads order 621 as situation|fechado|revalidar. COALESCE makes a null revalidar read as
        // 0, so the initial state is "A|1|0".
        const QString state = QStringLiteral("SELECT concat_ws('|', situacao, fechado, COALESCE(revalidar_pedido, 0))"
                                             "  FROM vanto_ven.pedido WHERE sequencial_pedido = 621");
        TF_Telemarketing desk;
        DialogScript script;
        desk.FormShow();
        desk.PageControl()->setCurrentIndex(1);
        VERIFY_SCRIPT(script);
        DataSet *v = desk.CDS_MinhasVendas();
        QVERIFY(v->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 621));
        // Confirms that the cursor sits on a positioned record after the locate.
        QVERIFY(v->recNo() > 0);

        // An answer of 0 means no question is expected. Otherwise it is the QMessageBox button the
        // script returns to the cancel confirmation.
        if (answer)
            script.expect(Dialogs::Kind::Confirmation, QStringLiteral("Deseja cancelar o pedido selecionado ?"),
                          QMessageBox::StandardButton(answer));
        if (!warning.isEmpty())
            script.expect(Dialogs::Kind::Warning, warning);
        QString opened, reopened;
        double onOrder = 0;
        if (!screen.isEmpty()) {
            // The handler records the class of the modal screen and the order it was opened on. It
            // returns Rejected for every screen, so what is checked comes from the actions taken
            // inside the handler.
            script.onModal([&](QWidget *w) {
                opened = QString::fromLatin1(w->metaObject()->className());
                if (auto *c = qobject_cast<TF_TelemarketingConsultaPedido *>(w)) {
                    c->show();
                    DataSet *h = c->query()->Q_DetalhesPedido;
                    // A count other than one yields -1, so a consult screen opened on no order or
                    // several orders fails the comparison with 621.
                    onOrder = h->recordCount() == 1 ? h->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble() : -1;
                    c->close();
                } else if (auto *c = qobject_cast<TF_TelemarketingPedidoCancelamento *>(w)) {
                    c->show();
                    onOrder = c->pedido;
                    // Picks the reason whose item data is 3 and confirms. This confirmation is
                    // what turns the order to "C|1|0".
                    c->cmbMotivo->setCurrentIndex(c->cmbMotivo->findData(3));
                    c->B_Confirmar->click();
                } else if (auto *a = qobject_cast<TF_TelemarketingAtendimento *>(w)) {
                    // The order number is taken only in edit mode, so an attendance opened in
                    // another mode leaves onOrder at 0 and fails the check.
                    if (a->session().mode() == AttendanceRules::Mode::Edit)
                        onOrder = a->session().SequencialPedidoEdicao;
                    reopened = adminValue(state).toString(); // before the attendance comes up
                    // Marking the attendance as finished lets the modal end without further
                    // prompts from the attendance screen.
                    a->atendimentoFinalizado = true;
                }
                return int(QDialog::Rejected);
            });
        }
        auto *b = desk.findChild<QPushButton *>(button);
        // The button must exist under that object name and be enabled for the selected order
        // before it is clicked.
        QVERIFY(b && b->isEnabled());
        b->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(opened, screen);
        if (!screen.isEmpty())
            QCOMPARE(onOrder, 621.0);
        QCOMPARE(adminValue(state).toString(), after);
        // After altering, the desk context carries the order's client 12, representative 100 and
        // company 1, the values order() wrote.
        if (screen == QLatin1String("TF_TelemarketingAtendimento")) {
            QCOMPARE(reopened, QStringLiteral("A|0|1"));
            QCOMPARE(desk.context.codigo_cliente, 12.0);
            QCOMPARE(desk.context.codigoRepresentante, 100.0);
            QCOMPARE(desk.context.empresa_selecionada, 1.0);
        }
        // the list read again after a cancellation screen shows its outcome
        if (screen == QLatin1String("TF_TelemarketingPedidoCancelamento")) {
            // The locate must run again because the list was reloaded, and the cursor may not be
            // on 621 anymore.
            QVERIFY(v->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), 621));
            QCOMPARE(v->value(QStringLiteral("SITUACAO_PED")).toString(), QStringLiteral("Cancelado"));
        }
        desk.close();
        // Removes the three orders so the next row starts from the same 620–622 set.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido BETWEEN 600 AND 700"));
    }
};

TM_TEST_MAIN(TestSalesPanel)
#include "tst_salespanel.moc"
