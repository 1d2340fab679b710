// The stored units of the stand-in ERP database, run as the module runs them: on the
// module's connection and role, over the small data set of fixture.sql.
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/transaction.h"
#include "support/testdb.h"

#include <QFile>
#include <QSqlError>

namespace {

// Runs a statement that must fail; returns the error.
TmError failure(const QString &sql, const QVariantMap &params = {})
{
    // Only TmError is caught, so any other exception still leaves the test. A statement that
    // unexpectedly succeeds keeps whatever it did. The caller then gets a TmError with the text
    // "(no error)", and the comparison of code or message fails with a readable mismatch.
    try {
        execSql(sql, params);
    } catch (const TmError &e) {
        return e;
    }
    return TmError(QStringLiteral("(no error)"));
}

// The item-inclusion call shared by several tests. Only :produto, :pedido, :tipo and :qtde vary,
// and every other argument is fixed. The quantity refusal test replaces these placeholder names as
// plain text, so they must stay spelled exactly as here.
const QString incluirItem = QStringLiteral(
    "SELECT vanto_crm_pkg_atendimento_callcenter.incluir_item_pedido(1, :produto, 1, 12, 2, "
    "date_trunc('day', vanto.sysdate()), 1, NULL, 100, :pedido, 0, :tipo, 'C', 10, :qtde, 0, 'DV', 0, 9, '', 0)");

} // namespace

// The slots share one database loaded once, and QtTest runs them in declaration order. Changes one
// slot commits stay for the later ones: order 4 gains items, order 6 is cancelled, and client 12
// gets block entries. Slots that alter fixture rows for a case restore them at their end.
class TestUnits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Every slot below reads the small fixture through the module connection opened here with
        // the argument "1". The helpers execSql and sqlValue run their statements on that
        // connection.
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.connectModule(QStringLiteral("1"));
    }

    // Credit limit and debit expected for each client. Clients 10 and 11 share one pool, so both
    // report the same pair, while 13 keeps its own 700 limit and 70 debit.
    void credit_data()
    {
        QTest::addColumn<int>("cliente");
        QTest::addColumn<double>("limite");
        QTest::addColumn<double>("debito");
        // network 10/11 pools titles and cheques of both; company 2 takes no part in credit
        QTest::newRow("head office") << 10 << 10000.0 << 1700.0;
        QTest::newRow("store uses the head office's") << 11 << 10000.0 << 1700.0;
        QTest::newRow("no network, settled cheque") << 12 << 3000.0 << 0.0;
        QTest::newRow("store ignoring the network") << 13 << 700.0 << 70.0;
    }
    void credit()
    {
        // QCOMPARE on doubles uses Qt's fuzzy comparison, so sums such as 1700 need not match to
        // the last bit.
        QFETCH(int, cliente);
        QFETCH(double, limite);
        QFETCH(double, debito);
        // The single key "c" binds :c in both calls below, so limit and debit are read for the
        // same client.
        const QVariantMap p{{QStringLiteral("c"), cliente}};
        QCOMPARE(sqlValue(QStringLiteral("SELECT vanto_fin_pkg_cliente.limite_credito(:c)"), p).toDouble(), limite);
        QCOMPARE(sqlValue(QStringLiteral("SELECT vanto_fin_pkg_cliente.valor_debito(:c)"), p).toDouble(), debito);
    }

    // Columns are the client, the company (0 for every company, as the rows show), an order left
    // out of the sum, and the expected pending value.
    void pendingOrders_data()
    {
        QTest::addColumn<int>("cliente");
        QTest::addColumn<int>("empresa");
        QTest::addColumn<int>("fora");
        QTest::addColumn<double>("valor");
        // order 1: 12 boxes x 10 + 4 units of 2.5 kg x 20; order 6: 1 x 10; orders 4, 5 of the same client
        QTest::newRow("all of the client") << 12 << 1 << 0 << 320.0 + 60.0 + 10.0;
        // Leaving out order 1 leaves 60 + 10 = 70. The next row shows that company 0 gives the
        // same 70 as company 1.
        QTest::newRow("order 1 left out") << 12 << 1 << 1 << 70.0;
        QTest::newRow("every company") << 12 << 0 << 1 << 70.0;
        // For client 10 the network's pending value without order 7 is 60. The row name says the
        // invoiced order is not counted either.
        QTest::newRow("network, invoiced left out") << 10 << 1 << 7 << 60.0;
        QTest::newRow("other company") << 12 << 2 << 0 << 0.0;
    }
    void pendingOrders()
    {
        QFETCH(int, cliente);
        QFETCH(int, empresa);
        QFETCH(int, fora);
        QFETCH(double, valor);
        // Three named parameters go to pedidos_pendentes. The result is read as a double because
        // the rows expect fractional values.
        QCOMPARE(sqlValue(QStringLiteral("SELECT vanto_fin_pkg_cliente.pedidos_pendentes(:c, :e, :p)"),
                          {{QStringLiteral("c"), cliente}, {QStringLiteral("e"), empresa}, {QStringLiteral("p"), fora}})
                     .toDouble(),
                 valor);
    }

    // Each row is a charge kind, a payment condition and whether the pair is allowed (1) or not
    // (0).
    void chargeKinds_data()
    {
        QTest::addColumn<int>("especie");
        QTest::addColumn<int>("condicao");
        QTest::addColumn<int>("permitida");
        QTest::newRow("slip, cash") << 1 << 1 << 1;
        QTest::newRow("slip, term") << 1 << 2 << 1;
        QTest::newRow("card, cash") << 2 << 1 << 1;
        QTest::newRow("card, term") << 2 << 2 << 0;
        QTest::newRow("cheque, cash") << 3 << 1 << 0;
        // Condition 2 runs 60 days, over the 30 a cheque allows, so the pair is refused, just as
        // cheque with cash is.
        QTest::newRow("cheque, 60 days over its 30") << 3 << 2 << 0;
        // Even the slip, allowed with conditions 1 and 2, is refused for condition 3, which has no
        // instalments.
        QTest::newRow("condition without instalments") << 1 << 3 << 0;
        // An unknown kind answers 0 instead of raising an error, so the function can be used as a
        // plain filter.
        QTest::newRow("unknown kind") << 99 << 1 << 0;
    }
    void chargeKinds()
    {
        QFETCH(int, especie);
        QFETCH(int, condicao);
        QFETCH(int, permitida);
        // The result is read with toInt, so the function's answer has to convert to 0 or 1.
        QCOMPARE(sqlValue(QStringLiteral("SELECT vanto_fin_pkg_especie_cobranca.especie_cobranca_permitida(:e, :c)"),
                          {{QStringLiteral("e"), especie}, {QStringLiteral("c"), condicao}})
                     .toInt(),
                 permitida);
    }

    // Each row is a price table, product, agent and condition, followed by the expected release
    // flag and the table, minimum and promotional prices.
    void priceRow_data()
    {
        QTest::addColumn<int>("tabela");
        QTest::addColumn<int>("produto");
        QTest::addColumn<int>("agente");
        QTest::addColumn<int>("condicao");
        QTest::addColumn<int>("liberada");
        QTest::addColumn<double>("tabelaPreco");
        QTest::addColumn<double>("minimo");
        QTest::addColumn<double>("promocao");
        QTest::newRow("with the agent's promotion") << 1 << 1 << 100 << 1 << 1 << 10.0 << 9.0 << 8.5;
        QTest::newRow("other agent, no promotion") << 1 << 1 << 101 << 1 << 1 << 10.0 << 9.0 << 0.0;
        // Product 2 has no minimum of its own, so the minimum falls back to the table price of 20.
        QTest::newRow("no minimum: the table price") << 1 << 2 << 100 << 1 << 1 << 20.0 << 20.0 << 0.0;
        // Table 2 prices by condition: condition 2 adds 5%, so 10 x 1.05 = 10.5, and the minimum
        // follows it.
        QTest::newRow("by condition, 5% on term") << 2 << 1 << 100 << 2 << 1 << 10.5 << 10.5 << 0.0;
        QTest::newRow("by condition, no rule for cash") << 2 << 1 << 100 << 1 << 1 << 10.0 << 10.0 << 0.0;
        // A product not released, or not in the table, still yields a row, with the flag and all
        // three prices at 0.
        QTest::newRow("not released") << 1 << 3 << 100 << 1 << 0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("not in the table") << 2 << 2 << 100 << 1 << 0 << 0.0 << 0.0 << 0.0;
    }
    void priceRow()
    {
        QFETCH(int, tabela);
        QFETCH(int, produto);
        QFETCH(int, agente);
        QFETCH(int, condicao);
        // ppl_tabela_preco returns a set, so its columns are read by name instead of position. The
        // client is fixed at 12 and the date at the start of the server's day.
        QSqlQuery q = execSql(
            QStringLiteral("SELECT * FROM vanto_ven_pkg_tabela_preco.ppl_tabela_preco(:t, :p, 1, 12, :c, "
                           "date_trunc('day', vanto.sysdate()), 1, NULL, :a, 1, 0, 0, 0, 0, 0)"),
            {{QStringLiteral("t"), tabela}, {QStringLiteral("p"), produto}, {QStringLiteral("a"), agente},
             {QStringLiteral("c"), condicao}});
        // Exactly one row is required, and that holds for the not-released cases too, as the final
        // check proves.
        QVERIFY(q.next());
        // QTEST compares each value with the data column of that name in the current row.
        QTEST(q.value(QStringLiteral("venda_liberada")).toInt(), "liberada");
        QTEST(q.value(QStringLiteral("preco_tabela")).toDouble(), "tabelaPreco");
        QTEST(q.value(QStringLiteral("preco_minimo")).toDouble(), "minimo");
        QTEST(q.value(QStringLiteral("preco_promocao")).toDouble(), "promocao");
        QVERIFY(!q.next());
    }

    void stockAfterOrder()
    {
        // Available quantity and weight of material 600 for one warehouse. Passing 0 counts every
        // warehouse, as the later product 1 check shows.
        const QString saldo = QStringLiteral(
            "SELECT qtde_disponivel_producao, peso_disponivel_producao "
            "FROM vanto_mat_pkg_saldo_estoque.ppl_saldo_disponivel(1, :a, 600, date_trunc('day', vanto.sysdate()))");
        // Returns (-1, -1) when no row comes back, so the comparison reports a mismatch instead of
        // reading an invalid row.
        auto read = [&](int almoxarifado) {
            QSqlQuery q = execSql(saldo, {{QStringLiteral("a"), almoxarifado}});
            if (!q.next())
                return QPair<double, double>(-1, -1);
            return qMakePair(q.value(0).toDouble(), q.value(1).toDouble());
        };
        // product 2: 40 units / 100 kg on hand; orders 1 and 7 hold 4 and 10 units of 2.5 kg
        QCOMPARE(read(0), qMakePair(26.0, 65.0));
        // 5 kg more by weight: two units at 2.5 kg
        execSql(incluirItem, {{QStringLiteral("produto"), 2}, {QStringLiteral("pedido"), 4},
                              {QStringLiteral("tipo"), QStringLiteral("P")}, {QStringLiteral("qtde"), 5}});
        QCOMPARE(read(0), qMakePair(24.0, 60.0));
        // a product of the material without stock still has its row; product 1 counts both warehouses
        QSqlQuery q = execSql(QStringLiteral(
            "SELECT sequencial_produto, qtde_disponivel_producao FROM "
            "vanto_mat_pkg_saldo_estoque.ppl_saldo_disponivel(1, 0, 500, NULL) ORDER BY 1"));
        // Rows come ordered by product, so the first is product 1 of material 500, queried with a
        // NULL date.
        QVERIFY(q.next());
        // 120 − 12 − 6 − 6 − 1 − 12 = 83 units.
        QCOMPARE(q.value(1).toDouble(), 120.0 - 12 - 6 - 6 - 1 - 12); // orders 1, 2, 5, 6, 7 (3 is invoiced)
        QVERIFY(q.next());
        // Product 3 is in the material but has no stock. It still appears, with 0 available.
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toDouble(), 0.0);
    }

    void itemInclusionKeepsOneItem()
    {
        // Counts the rows of product 1 in order 4 and takes their largest quantity. The result
        // must be one row holding the latest quantity.
        const QString itens = QStringLiteral(
            "SELECT count(*), max(quantidade) FROM vanto_ven.item_pedido WHERE sequencial_pedido = 4 AND sequencial_produto = 1");
        // a duplicate left by someone else is removed too
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) "
            "VALUES (50, 4, 1, 1), (51, 4, 1, 2)"));
        // The second inclusion, of 12, must replace the 6 rather than add to it. Each pass
        // therefore expects one row and a maximum equal to that pass's quantity, not 18.
        for (int qtde : {6, 12}) {
            execSql(incluirItem, {{QStringLiteral("produto"), 1}, {QStringLiteral("pedido"), 4},
                                  {QStringLiteral("tipo"), QStringLiteral("U")}, {QStringLiteral("qtde"), qtde}});
            QSqlQuery q = execSql(itens);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QCOMPARE(q.value(1).toDouble(), double(qtde));
        }
        // Of the two duplicates inserted above, row 50 survives and row 51 is gone.
        QCOMPARE(sqlValue(QStringLiteral("SELECT sequencial_item_pedido FROM vanto_ven.item_pedido "
                                         "WHERE sequencial_pedido = 4 AND sequencial_produto = 1"))
                     .toInt(),
                 50); // the existing item keeps its key
        // The inclusion fills in the table unit price: 10, the same as product 1 in table 1 in the
        // price tests.
        QCOMPARE(sqlValue(QStringLiteral("SELECT valor_unitario_tabela FROM vanto_ven.item_pedido WHERE sequencial_item_pedido = 50"))
                     .toDouble(),
                 10.0);
    }

    // All three quantities use type 'U'. Whole multiples of 6, such as the 6 and 12 accepted
    // earlier, pass, while these three do not.
    void quantityRefusal_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<double>("qtde");
        QTest::newRow("zero") << "U" << 0.0;
        QTest::newRow("fraction of a unit") << "U" << 2.5;
        QTest::newRow("not a multiple of the package of 6") << "U" << 7.0;
    }
    void quantityRefusal()
    {
        QFETCH(QString, tipo);
        QFETCH(double, qtde);
        const TmError e = failure(incluirItem, {{QStringLiteral("produto"), 1}, {QStringLiteral("pedido"), 4},
                                                {QStringLiteral("tipo"), tipo}, {QStringLiteral("qtde"), qtde}});
        // Quantity refusals carry their own SQLSTATE, unlike the other refusals, which use P0001.
        QCOMPARE(e.code(), QStringLiteral("P0Q01"));
        const QString prefix = QStringLiteral("ATENÇÃO: A quantidade informada do produto");
        QVERIFY2(e.message().startsWith(prefix), qPrintable(e.message()));
        // The product code follows the prefix padded to a fixed width: one space, "1001", then six
        // spaces, 11 characters in all.
        QCOMPARE(e.message().mid(prefix.size(), 11), QStringLiteral(" 1001      "));
        // A refused quantity leaves no item with that quantity in order 4.
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = 4 "
                                         "AND sequencial_produto = 1 AND quantidade = :q"),
                          {{QStringLiteral("q"), qtde}})
                     .toInt(),
                 0);
        // the product code also comes alone in the error's detail
        QSqlQuery raw(Global_Library->DBXConnection());
        // The statement is copied before replace, because replace edits in place. Three
        // placeholders become literals, so only :qtde is left to bind.
        raw.prepare(QString(incluirItem).replace(QStringLiteral(":tipo"), QStringLiteral("'U'"))
                        .replace(QStringLiteral(":produto"), QStringLiteral("1")).replace(QStringLiteral(":pedido"), QStringLiteral("4")));
        // 7 is not a multiple of the package of 6, so the statement must fail.
        raw.bindValue(QStringLiteral(":qtde"), 7);
        QVERIFY(!raw.exec());
        // The detail holds just the product code. The two spaces after "DETAIL:" are part of the
        // text as it arrives.
        QVERIFY2(raw.lastError().databaseText().contains(QStringLiteral("DETAIL:  1001")), qPrintable(raw.lastError().databaseText()));
    }

    void otherRefusals_data()
    {
        QTest::addColumn<int>("pedido");
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("mensagem");
        // An order key that is not found, an invoiced order (3) and a product key that is not
        // registered. Each is refused with its own message.
        QTest::newRow("unknown order") << 999 << 1 << "Pedido 999 não encontrado.";
        QTest::newRow("invoiced order") << 3 << 1 << "Pedido 3 faturado: os itens não podem ser alterados.";
        QTest::newRow("unknown product") << 4 << 999 << "Produto 999 não cadastrado.";
    }
    void otherRefusals()
    {
        QFETCH(int, pedido);
        QFETCH(int, produto);
        const TmError e = failure(incluirItem, {{QStringLiteral("produto"), produto}, {QStringLiteral("pedido"), pedido},
                                                {QStringLiteral("tipo"), QStringLiteral("U")}, {QStringLiteral("qtde"), 6}});
        QTEST(e.message(), "mensagem");
        // P0001 is the SQLSTATE PL/pgSQL gives a RAISE EXCEPTION that names none.
        QCOMPARE(e.code(), QStringLiteral("P0001"));
    }

    void validation_data()
    {
        QTest::addColumn<int>("pedido");
        QTest::addColumn<QVariant>("resposta");
        // A null answer means the order is valid. SETAR_INCOMPLETO marks the order as incomplete,
        // and the other answers are messages shown as they are.
        QTest::newRow("valid") << 2 << QVariant();
        QTest::newRow("no order") << 0 << QVariant(QStringLiteral("SETAR_INCOMPLETO"));
        // Order 6 falls below its agent's minimum. The data-dependent validation test flips this
        // same case by changing a parameter.
        QTest::newRow("below the agent's minimum") << 6 << QVariant(QStringLiteral("SETAR_INCOMPLETO"));
        QTest::newRow("charge kind not allowed")
            << 5 << QVariant(QStringLiteral("Espécie de cobrança não permitida para a condição de pagamento do pedido."));
        QTest::newRow("invoiced") << 3 << QVariant(QStringLiteral("Pedido 3 já foi faturado."));
        QTest::newRow("unknown") << 999 << QVariant(QStringLiteral("Pedido 999 não encontrado."));
    }
    void validation()
    {
        QFETCH(int, pedido);
        QFETCH(QVariant, resposta);
        // The second argument is fixed at 0 for every row.
        const QVariant v = sqlValue(QStringLiteral("SELECT vanto_ven_pkg_pedido.validar_pedido(:p, 0)"),
                                    {{QStringLiteral("p"), pedido}});
        // Null-ness is compared first, because a null QVariant's toString is empty and would not
        // tell "valid" from an empty message.
        QCOMPARE(v.isNull(), resposta.isNull());
        if (!resposta.isNull())
            QCOMPARE(v.toString(), resposta.toString());
    }

    // Keys arrive as numbers; one that is not whole names no row, never the key it
    // would round to (orders 2 and 6, client 12 and occurrence type 1 exist).
    void fractionalKeysNameNoRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("resposta");
        QTest::newRow("validation")
            << QStringLiteral("SELECT vanto_ven_pkg_pedido.validar_pedido(2.4)") << QStringLiteral("Pedido 2.4 não encontrado.");
        QTest::newRow("cancellation")
            << QStringLiteral("SELECT vanto_ven_pkg_pedido.cancelar(6.4, vanto.sysdate(), 3)")
            << QStringLiteral("Pedido 6.4 não encontrado.");
        QTest::newRow("manual block")
            << QStringLiteral("SELECT vanto_fin_pkg_cliente.bloqueio_desbloqueio_manual(12.4, 'X', 1, 'B', 1, 1)")
            << QStringLiteral("Cliente 12.4 não cadastrado.");
        QTest::newRow("occurrence")
            << QStringLiteral("SELECT vanto_crm_pkg_historico_ocorrencia.incluir_hist_ocorrencia_ped("
                              "0, 1.4, '', 1, 11, NULL, '', '', 0, 0, 0, 0, NULL)")
            << QStringLiteral("Ocorrência 1.4 não cadastrada.");
    }
    void fractionalKeysNameNoRow()
    {
        QFETCH(QString, sql);
        QFETCH(QString, resposta);
        // validation answers with its text, the others refuse
        const QString v = sql.contains(QStringLiteral("validar_pedido")) ? sqlValue(sql).toString() : failure(sql).message();
        QCOMPARE(v, resposta);
    }

    void validationFollowsData()
    {
        const QString validar = QStringLiteral("SELECT vanto_ven_pkg_pedido.validar_pedido(:p)");
        const QVariantMap p{{QStringLiteral("p"), 6}};
        // Order 6 starts out incomplete, as in the validation rows.
        QCOMPARE(sqlValue(validar, p).toString(), QStringLiteral("SETAR_INCOMPLETO"));
        // With corte_automatico_pedido set to 1 the same order is accepted. The value is put back
        // to 0 right after, so later tests see the fixture's setting.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 1"));
        QVERIFY(sqlValue(validar, p).isNull());
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 0"));
        // A block entry for client 11, the client of order 2, dated a minute after now().
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo) "
            "VALUES (60, 11, now() + interval '1 minute', 'B')"));
        // The block makes order 2, valid in the validation rows, fail to close.
        QCOMPARE(sqlValue(validar, {{QStringLiteral("p"), 2}}).toString(),
                 QStringLiteral("Cliente 11 bloqueado. O pedido não pode ser fechado."));
        // The entry is removed so client 11 is not blocked in later tests.
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_fin.historico_bloqueio_cliente WHERE id_historico_bloqueio = 60"));
    }

    void storeSlotsAndOrders()
    {
        // Order 7 is distributed across the stores of its client's network. Its items 7 and 8 each
        // get one distribution row.
        TestDatabase &db = TestDatabase::instance();
        // the distribution dialog writes every newly chosen store into slot 50
        execSql(QStringLiteral("INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_item_pedido) "
                               "SELECT nextval('vanto_ven.sq_pedido_distribuicao_rede'), sequencial_item_pedido "
                               "FROM vanto_ven.item_pedido WHERE sequencial_pedido = 7"));
        const QString toSlot50 = QStringLiteral(
            "UPDATE vanto_ven.pedido_distribuicao_rede SET codigo_cliente_50 = :loja WHERE sequencial_item_pedido IN "
            "(SELECT sequencial_item_pedido FROM vanto_ven.item_pedido WHERE sequencial_pedido = 7)");
        // The store numbers are written into slot 50 in turn: 11, then 14, then 11 again.
        for (int loja : {11, 14, 11})
            execSql(toSlot50, {{QStringLiteral("loja"), loja}});
        // Slot 50 ends empty: each store moved to the first free slot, 11 to slot 1 and 14 to slot
        // 2. The second 11 took no new slot, so slot 3 stays unused.
        QSqlQuery q = execSql(QStringLiteral(
            "SELECT count(DISTINCT codigo_cliente_1), min(codigo_cliente_1), count(DISTINCT codigo_cliente_2), "
            "min(codigo_cliente_2), count(codigo_cliente_3), count(codigo_cliente_50) FROM vanto_ven.pedido_distribuicao_rede"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 11);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 14);
        QCOMPARE(q.value(4).toInt(), 0);
        QCOMPARE(q.value(5).toInt(), 0);
        // item 7 (12 boxes): 5 to store 11, 4 to store 14, 3 left; item 8 (10 units): 10 to store 14
        db.exec(QStringLiteral("UPDATE vanto_ven.pedido_distribuicao_rede SET quantidade_1 = 5, quantidade_2 = 4 "
                               "WHERE sequencial_item_pedido = 7; "
                               "UPDATE vanto_ven.pedido_distribuicao_rede SET quantidade_2 = 10 WHERE sequencial_item_pedido = 8"));
        // One string for every store order made from order 7, sorted by client and product. The
        // cast to float8 prints 3 rather than 3.000.
        const QString lojas = QStringLiteral(
            "SELECT string_agg(p.codigo_cliente || ':' || i.sequencial_produto || 'x' || i.quantidade::float8, ' ' "
            "ORDER BY p.codigo_cliente, i.sequencial_produto) FROM vanto_ven.pedido p "
            "JOIN vanto_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido WHERE p.sequencial_pedido_origem = 7");
        // Running the generation twice must give the same three orders, so a second run replaces
        // the first instead of adding to it.
        for (int vez = 0; vez < 2; ++vez) {
            execSql(QStringLiteral("SELECT vanto_ven_pkg_pedido.gera_pedido_distribuicao_rede(7)"));
            // Store 11 takes 5 boxes and store 14 takes 4 boxes plus 10 units of product 2. The 12
            // − 5 − 4 = 3 boxes left go to client 10.
            QCOMPARE(sqlValue(lojas).toString(), QStringLiteral("10:1x3 11:1x5 14:1x4 14:2x10"));
            QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 7")).toInt(), 3);
        }
        // The distributed order itself becomes 'C' with cancellation reason 1.
        QCOMPARE(sqlValue(QStringLiteral("SELECT situacao || sequencial_motivo_cancelamento FROM vanto_ven.pedido "
                                         "WHERE sequencial_pedido = 7")).toString(),
                 QStringLiteral("C1"));
        // reopening undoes the store orders and the order is approved again
        execSql(QStringLiteral("SELECT vanto_ven_pkg_pedido.desfaz_pedido_distrib_rede(7)"));
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 7")).toInt(), 0);
        QCOMPARE(sqlValue(QStringLiteral("SELECT situacao FROM vanto_ven.pedido WHERE sequencial_pedido = 7")).toString(),
                 QStringLiteral("A"));
        // an order without distribution has no store orders
        execSql(QStringLiteral("SELECT vanto_ven_pkg_pedido.gera_pedido_distribuicao_rede(2)"));
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 2")).toInt(), 0);
    }

    void cancel()
    {
        // Order 6 is cancelled with reason 3 and the server's current date.
        const QString cancelar = QStringLiteral("SELECT vanto_ven_pkg_pedido.cancelar(:p, vanto.sysdate(), :m)");
        execSql(cancelar, {{QStringLiteral("p"), 6}, {QStringLiteral("m"), 3}});
        QSqlQuery q = execSql(QStringLiteral("SELECT situacao, sequencial_motivo_cancelamento, data_cancelamento "
                                             "FROM vanto_ven.pedido WHERE sequencial_pedido = 6"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("C"));
        QCOMPARE(q.value(1).toInt(), 3);
        // The cancellation date is filled in, not left null.
        QVERIFY(!q.value(2).isNull());
        // A second cancellation of the same order is refused.
        QCOMPARE(failure(cancelar, {{QStringLiteral("p"), 6}, {QStringLiteral("m"), 3}}).message(),
                 QStringLiteral("Pedido 6 já está cancelado."));
        // Order 3 is invoiced, so it cannot be cancelled.
        QCOMPARE(failure(cancelar, {{QStringLiteral("p"), 3}, {QStringLiteral("m"), 3}}).message(),
                 QStringLiteral("Pedido 3 já foi faturado e não pode ser cancelado."));
    }

    // A store order that has moved on is never deleted: reopening, cancelling and
    // regenerating the distributed order are refused, and nothing is undone.
    void undoRefusedWhenAStoreOrderMovedOn_data()
    {
        // Each row gives a statement that moves store order 301 on, the unit to call, and the
        // expected refusal.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("message"); // empty: allowed
        const QString desfaz = QStringLiteral("SELECT vanto_ven_pkg_pedido.desfaz_pedido_distrib_rede(7)");
        const QString cancelar = QStringLiteral("SELECT vanto_ven_pkg_pedido.cancelar(7, vanto.sysdate(), 3)");
        const QString gera = QStringLiteral("SELECT vanto_ven_pkg_pedido.gera_pedido_distribuicao_rede(7)");
        const QString faturado = QStringLiteral("O pedido 301 da rede de lojas já foi faturado. A distribuição do pedido 7 não pode ser desfeita.");
        const QString expedido = QStringLiteral("O pedido 301 da rede de lojas já foi expedido. A distribuição do pedido 7 não pode ser desfeita.");
        const QString invoiced = QStringLiteral("UPDATE vanto_ven.pedido SET situacao = 'F' WHERE sequencial_pedido = 301");
        const QString note = QStringLiteral("INSERT INTO vanto_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente,"
                                            " sequencial_pedido, nota_saida, valor_total, data_emissao) VALUES (301, 1, 11, 301, 9, 1, now())");
        const QString shipped = QStringLiteral("UPDATE vanto_ven.item_pedido SET expedido = 1 WHERE sequencial_pedido = 301");
        // A filled weight counts the same as the shipped flag: both give the "expedido" message.
        const QString weighed = QStringLiteral("UPDATE vanto_ven.item_pedido SET quantidade_peso = 2 WHERE sequencial_pedido = 301");
        QTest::newRow("reopen, invoiced") << invoiced << desfaz << faturado;
        QTest::newRow("cancel, invoiced") << invoiced << cancelar << faturado;
        QTest::newRow("regenerate, invoiced") << invoiced << gera << faturado;
        QTest::newRow("reopen, invoice issued") << note << desfaz << faturado;
        QTest::newRow("cancel, shipped") << shipped << cancelar << expedido;
        QTest::newRow("reopen, weighed") << weighed << desfaz << expedido;
        QTest::newRow("reopen, store order still open") << QString() << desfaz << QString();
        QTest::newRow("cancel, store order still open") << QString() << cancelar << QString();
        // A store order that was itself cancelled does not stop the cancellation of the
        // distributed order.
        QTest::newRow("cancel, store order cancelled") << QStringLiteral("UPDATE vanto_ven.pedido SET situacao = 'C' WHERE sequencial_pedido = 301")
                                                       << cancelar << QString();
    }
    void undoRefusedWhenAStoreOrderMovedOn()
    {
        QFETCH(QString, how);
        QFETCH(QString, call);
        QFETCH(QString, message);
        TestDatabase &db = TestDatabase::instance();
        // Sets up order 7 as already distributed: cancelled with reason 1, with store order 301
        // holding one item.
        db.exec(QStringLiteral(
            "UPDATE vanto_ven.pedido SET situacao = 'C', sequencial_motivo_cancelamento = 1, data_cancelamento = now()"
            " WHERE sequencial_pedido = 7;"
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, situacao, origem,"
            " fechado, sequencial_pedido_origem) VALUES (301, '301', 1, 11, 'A', 'T', 1, 7);"
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
            " tipo_unidade_medida, quantidade, valor_unitario) VALUES (301, 301, 1, 'U', 5, 10);"));
        if (!how.isEmpty())
            db.exec(how);
        // Order 7's situacao and reason, plus the number of items in order 301. "C1 1" means
        // nothing was undone.
        const QString state = QStringLiteral(
            "SELECT (SELECT situacao || COALESCE(sequencial_motivo_cancelamento::text, '') FROM vanto_ven.pedido"
            " WHERE sequencial_pedido = 7) || ' ' || (SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = 301)");
        if (message.isEmpty()) {
            execSql(call);
            // An allowed call must remove store order 301 completely.
            QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido = 301")).toInt(), 0);
        } else {
            QCOMPARE(failure(call).message(), message);
            QCOMPARE(sqlValue(state).toString(), QStringLiteral("C1 1"));
        }
        // Restores order 7 and removes 301 and its note, so every data row starts from the same
        // state.
        db.exec(QStringLiteral("DELETE FROM vanto_mat.nota_saida WHERE sequencial_nota_saida = 301;"
                               "DELETE FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 7;"
                               "UPDATE vanto_ven.pedido SET situacao = 'A', sequencial_motivo_cancelamento = NULL,"
                               " data_cancelamento = NULL WHERE sequencial_pedido = 7;"));
    }

    // An order cancelled by the operator is refused before its store orders are touched.
    void cancelRefusesACancelledOrderFirst()
    {
        TestDatabase &db = TestDatabase::instance();
        // Reason 3, as given by the operator, not the reason 1 left by distribution. Store order
        // 302 stands for one made earlier.
        db.exec(QStringLiteral(
            "UPDATE vanto_ven.pedido SET situacao = 'C', sequencial_motivo_cancelamento = 3 WHERE sequencial_pedido = 7;"
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, situacao, origem,"
            " sequencial_pedido_origem) VALUES (302, '302', 1, 11, 'A', 'T', 7);"));
        QCOMPARE(failure(QStringLiteral("SELECT vanto_ven_pkg_pedido.cancelar(7, vanto.sysdate(), 3)")).message(),
                 QStringLiteral("Pedido 7 já está cancelado."));
        // Store order 302 is still there, so the refusal came before any store order was deleted.
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 7")).toInt(), 1);
        db.exec(QStringLiteral("DELETE FROM vanto_ven.pedido WHERE sequencial_pedido_origem = 7;"
                               "UPDATE vanto_ven.pedido SET situacao = 'A', sequencial_motivo_cancelamento = NULL"
                               " WHERE sequencial_pedido = 7;"));
    }

    void occurrenceHistory()
    {
        const QString incluir = QStringLiteral(
            "SELECT vanto_crm_pkg_historico_ocorrencia.incluir_hist_ocorrencia_ped(:atendimento, :tipo, :obs, :empresa, "
            ":cliente, :data, :contato, :telefone, :pedido, :agente, :sem_fechar, :cancelar, :ocorr_cancel)");
        // Three days ahead at 10:30, a future date for the scheduling check.
        const QDateTime proxima = QDateTime(QDate::currentDate().addDays(3), QTime(10, 30));
        QVariantMap a{{QStringLiteral("atendimento"), 3}, {QStringLiteral("tipo"), 2},
                      {QStringLiteral("obs"), QStringLiteral("Retornar na quinta")}, {QStringLiteral("empresa"), 1},
                      {QStringLiteral("cliente"), 12}, {QStringLiteral("data"), proxima},
                      {QStringLiteral("contato"), QStringLiteral("Ana")}, {QStringLiteral("telefone"), QStringLiteral("(11)5555")},
                      {QStringLiteral("pedido"), 6.0}, {QStringLiteral("agente"), 100}, {QStringLiteral("sem_fechar"), 1},
                      {QStringLiteral("cancelar"), 1}, {QStringLiteral("ocorr_cancel"), 3}};
        execSql(incluir, a);
        QSqlQuery q = execSql(QStringLiteral(
            "SELECT id_atendimento_callcenter, id_tipo_ocorrencia, observacao, codigo_empresa, codigo_cliente, data_agenda, "
            "nome_contato, telefone, sequencial_pedido, id_agente_vendas, finalizar_venda_sem_fechar_ped, "
            "cancelar_fechamento_ped, id_ocorrenciacancelamento, usuario, id_agenda_callcenter "
            "FROM vanto_crm.historico_ocorrencia WHERE id_historico_ocorrencia = (SELECT max(id_historico_ocorrencia) "
            "FROM vanto_crm.historico_ocorrencia)"));
        QVERIFY(q.next());
        const QStringList args{QStringLiteral("atendimento"), QStringLiteral("tipo"), QStringLiteral("obs"),
                               QStringLiteral("empresa"), QStringLiteral("cliente"), QStringLiteral("data"),
                               QStringLiteral("contato"), QStringLiteral("telefone"), QStringLiteral("pedido"),
                               QStringLiteral("agente"), QStringLiteral("sem_fechar"), QStringLiteral("cancelar"),
                               QStringLiteral("ocorr_cancel")};
        // The first 13 selected columns are listed in the same order as args. Dates are compared
        // as QDateTime because their string forms would differ.
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == QStringLiteral("data"))
                QCOMPARE(q.value(i).toDateTime(), proxima);
            else
                QCOMPARE(q.value(i).toString(), a.value(args[i]).toString());
        }
        // Column 13, the recording user, is the login in upper case.
        QCOMPARE(q.value(13).toString(), TestCluster::get().login.toUpper());
        // a type that requires scheduling leaves one schedule of the client at that date
        const int agenda = q.value(14).toInt();
        QSqlQuery s = execSql(QStringLiteral("SELECT data_agenda, nome_contato, count(*) OVER () FROM vanto_crm.agenda_callcenter "
                                             "WHERE codigo_cliente = 12 AND id_agenda_callcenter = :a"),
                              {{QStringLiteral("a"), agenda}});
        QVERIFY(s.next());
        QCOMPARE(s.value(0).toDateTime(), proxima);
        // The schedule keeps the contact in upper case, while the history row keeps "Ana" exactly
        // as given.
        QCOMPARE(s.value(1).toString(), QStringLiteral("ANA"));
        // A second identical call still leaves one schedule of client 12 from today on, so no
        // duplicate schedule is made.
        execSql(incluir, a);
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_crm.agenda_callcenter WHERE codigo_cliente = 12 "
                                         "AND data_agenda >= date_trunc('day', vanto.sysdate())")).toInt(),
                 1);
        // without a future date the ERP refuses; a type without scheduling needs none
        a[QStringLiteral("data")] = QDateTime(QDate::currentDate().addDays(-1), QTime(10, 0));
        QVERIFY(failure(incluir, a).message().startsWith(QStringLiteral("A data do próximo contato")));
        // Type 3 needs no schedule, so the past date, an empty contact and a null order are all
        // accepted.
        a[QStringLiteral("tipo")] = 3;
        a[QStringLiteral("contato")] = QString();
        // A null variant of type double, bound as SQL NULL.
        a[QStringLiteral("pedido")] = QVariant(QMetaType::fromType<double>());
        execSql(incluir, a);
    }

    void proposedCallDate()
    {
        // Proposed call date for arguments 2 and 26. It must be in the future, at 09:00 and not on
        // a Sunday.
        const QDateTime d = sqlValue(QStringLiteral("SELECT vanto_crm_pkg_historico_ocorrencia.retorna_data_agendamento(2, 26)"))
                                .toDateTime();
        QVERIFY(d > QDateTime::currentDateTime());
        QCOMPARE(d.time(), QTime(9, 0));
        QVERIFY(d.date().dayOfWeek() != Qt::Sunday); // client 26 buys Monday to Saturday
    }

    void blockAndUnblock()
    {
        // The block type is the only argument that varies. 'B' blocks and 'D' unblocks client 12.
        const QString bloquear = QStringLiteral(
            "SELECT vanto_fin_pkg_cliente.bloqueio_desbloqueio_manual(12, 'CLIENTE NAO HABILITADO NO SITE DO SINTEGRA', 1, :t, 1, 1)");
        // The latest entry wins. Entries of the same time are ordered by their key, so the later
        // insert counts.
        const QString ultimo = QStringLiteral(
            "SELECT tipo FROM vanto_fin.historico_bloqueio_cliente WHERE codigo_cliente = 12 "
            "ORDER BY data DESC, id_historico_bloqueio DESC LIMIT 1");
        execSql(bloquear, {{QStringLiteral("t"), QStringLiteral("B")}});
        QCOMPARE(sqlValue(ultimo).toString(), QStringLiteral("B"));
        execSql(bloquear, {{QStringLiteral("t"), QStringLiteral("D")}}); // same second: the later entry wins
        QCOMPARE(sqlValue(ultimo).toString(), QStringLiteral("D"));
        // Any type other than those accepted is refused with a message starting with this text.
        QVERIFY(failure(bloquear, {{QStringLiteral("t"), QStringLiteral("X")}}).message().startsWith(QStringLiteral("Tipo de bloqueio inválido")));
    }

    void worklist_data()
    {
        // "meus" 1 limits the list to the session's own clients. The view is "T" for every kind or
        // "A" for scheduled only.
        QTest::addColumn<int>("meus");
        QTest::addColumn<QString>("visualizacao");
        QTest::addColumn<QString>("tipos");
        QTest::newRow("mine, all kinds") << 1 << "T" << "20:A 21:B 22:M 23:L 24:X 25:Z 26:C 27:N 28:N";
        // The scheduled view drops clients 26 to 28, which the full view lists with kinds C and N.
        QTest::newRow("mine, scheduled only") << 1 << "A" << "20:A 21:B 22:M 23:L 24:X 25:Z";
    }
    void worklist()
    {
        QFETCH(int, meus);
        QFETCH(QString, visualizacao);
        // The date passed is the Monday of the current week. A Wednesday (dow 3) goes back 2 days,
        // while a Sunday (dow 0) moves 1 day ahead to the next Monday.
        QSqlQuery q = execSql(
            QStringLiteral("SELECT string_agg(DISTINCT codigo_cliente || ':' || tipo, ' ') FROM "
                           "vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(:m, :v, "
                           "date_trunc('day', vanto.sysdate()) + (1 - extract(dow FROM vanto.sysdate()))::int * interval '1 day') "
                           "WHERE codigo_cliente BETWEEN 20 AND 28"),
            {{QStringLiteral("m"), meus}, {QStringLiteral("v"), visualizacao}});
        QVERIFY(q.next());
        QTEST(q.value(0).toString(), "tipos");
    }

    void worklistColumns()
    {
        // With meus 0 and view "T", other agents' clients are listed too. Ordering by client gives
        // 13, 20, 28 in turn.
        QSqlQuery q = execSql(QStringLiteral(
            "SELECT * FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(0, 'T', "
            "date_trunc('day', vanto.sysdate()) + (1 - extract(dow FROM vanto.sysdate()))::int * interval '1 day') "
            "WHERE codigo_cliente IN (13, 20, 28) ORDER BY codigo_cliente"));
        QVERIFY(q.next()); // another agent's client, listed with "all"
        QCOMPARE(q.value(QStringLiteral("meu_cliente")).toInt(), 0);
        QCOMPARE(q.value(QStringLiteral("id_agente_vendas")).toInt(), 101);
        // Client 13's limit of 700 matches the credit test.
        QCOMPARE(q.value(QStringLiteral("limite_credito")).toDouble(), 700.0);
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("meu_cliente")).toInt(), 1);
        // Client 20's schedule is listed with the time 23:59, schedule 1 and the scheduling
        // agent's name.
        QCOMPARE(q.value(QStringLiteral("hora_agenda")).toString(), QStringLiteral("23:59"));
        QCOMPARE(q.value(QStringLiteral("id_agenda_callcenter")).toInt(), 1);
        QCOMPARE(q.value(QStringLiteral("nome_agente_agenda")).toString(), QStringLiteral("AGENTE OPERADOR"));
        QVERIFY(q.next());
        // Client 28 shows the status "Bloqueado".
        QCOMPARE(q.value(QStringLiteral("status")).toString(), QStringLiteral("Bloqueado"));
    }

    // Latest date wins, then the latest order of that date; cancelled orders do not count.
    void worklistLastPurchase()
    {
        // The four orders are inserted inside this transaction and rolled back before any
        // comparison. Otherwise order keys 902 to 905 would also clash with the keys the
        // sales-team test counts up from 901.
        Transaction t; // undone at the end
        // Orders 905 (10 days ago, agent 101), 903 (3 days, 100) and 902 (3 days, 101) are
        // invoiced; 904 (1 day ago) is cancelled. The expected winner is 903: 904 is ignored
        // despite being newest, and 903 is picked over 902 on the same date.
        execSql(QStringLiteral(
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, "
            "codigo_representante, sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, "
            "id_especie_cobranca, situacao, fechado, origem, data_emissao) "
            "SELECT s, s::text, 1, 27, r, 1, 1, 2, 1, st, 1, 'T', date_trunc('day', vanto.sysdate()) - d * interval '1 day' "
            "  FROM (VALUES (905, 101, 'F', 10), (903, 100, 'F', 3), (902, 101, 'F', 3), (904, 101, 'C', 1)) x(s, r, st, d)"));
        QSqlQuery q = execSql(QStringLiteral(
            "SELECT ultima_compra, dias_ultima_compra, codigo_agente_ultima_compra, nome_agente_ultima_compra "
            "  FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(0, 'T', NULL) WHERE codigo_cliente = 27"));
        QVERIFY(q.next());
        // The expected date comes from the server's sysdate, not the client clock, so both sides
        // agree near midnight.
        const QDate esperado = sqlValue(QStringLiteral("SELECT date_trunc('day', vanto.sysdate())")).toDate().addDays(-3);
        const QDateTime ultima = q.value(0).toDateTime();
        const int dias = q.value(1).toInt(), agente = q.value(2).toInt();
        const QString nome = q.value(3).toString();
        // Every value was copied into a local first, so rolling back here loses nothing that the
        // checks below use.
        t.rollback();
        QCOMPARE(ultima, QDateTime(esperado, QTime(0, 0)));
        QCOMPARE(dias, 3);
        QCOMPARE(agente, 100);
        // The name is read after the rollback from the representative's row, which the rollback
        // does not touch.
        QCOMPARE(nome, sqlValue(QStringLiteral("SELECT razao_social FROM vanto_fin.representante WHERE codigo_representante = 100")).toString());
    }

    // A new order takes its typist's sales team unless it names one.
    void salesTeamOfNewOrders_data()
    {
        QTest::addColumn<QVariant>("typist");
        QTest::addColumn<QVariant>("team");
        QTest::addColumn<QVariant>("expected");
        // A null int variant, bound as SQL NULL for the team or expected as a null result.
        const QVariant none(QMetaType::fromType<int>());
        const QString login = TestCluster::get().login.toUpper();
        // Team 2 is expected although the user's link to team 3 is inserted first.
        QTest::newRow("typist's first team") << QVariant(login) << none << QVariant(2);
        // A null typist means the session's own user is used, which gives the same team 2.
        QTest::newRow("session's user") << QVariant(QMetaType::fromType<QString>()) << none << QVariant(2);
        QTest::newRow("named team kept") << QVariant(login) << QVariant(3) << QVariant(3);
        // NINGUEM belongs to no team, so the order's team stays null.
        QTest::newRow("typist without team") << QVariant(QStringLiteral("NINGUEM")) << none << none;
    }
    void salesTeamOfNewOrders()
    {
        QFETCH(QVariant, typist);
        QFETCH(QVariant, team);
        QFETCH(QVariant, expected);
        // ON CONFLICT DO NOTHING lets every data row repeat this set-up without failing.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES"
            " (2, 2, 'TELEVENDAS'), (3, 3, 'CAMPO') ON CONFLICT DO NOTHING"));
        // The same :login is bound in both value tuples, and the stored username is upper-cased.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES (3, upper(:login)), (2, upper(:login))"
            " ON CONFLICT DO NOTHING"), {{QStringLiteral("login"), TestCluster::get().login}});
        // The static counter gives each data row a fresh order key, 901 onwards, since the
        // inserted orders are never removed.
        static int pedido = 900;
        ++pedido;
        // RETURNING gives the team the row holds after the insert, whether it came from the
        // statement or was filled in on the server.
        const QVariant got = sqlValue(QStringLiteral(
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
            " codigo_representante, sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento,"
            " id_especie_cobranca, situacao, fechado, origem, usuario_digitacao, id_equipe_venda)"
            " VALUES (:pedido, :numero, 1, 12, 100, 1, 1, 2, 1, 'A', 0, 'T', :typist, :team) RETURNING id_equipe_venda"),
            {{QStringLiteral("pedido"), pedido}, {QStringLiteral("numero"), QString::number(pedido)}, {QStringLiteral("typist"), typist}, {QStringLiteral("team"), team}});
        QCOMPARE(got.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(got.toInt(), expected.toInt());
    }

    void sessionPrivateRows()
    {
        // A second module session, so rows written by one can be checked against the other.
        auto other = TestDatabase::instance().openOtherSession();
        const QSqlDatabase mine = Global_Library->DBXConnection();
        const QSqlDatabase theirs = other->DBXConnection();
        // Both tables are emptied from each session first, so leftovers from either side do not
        // skew the counts.
        for (const QSqlDatabase &db : {mine, theirs}) {
            execSqlOn(db, QStringLiteral("DELETE FROM vanto.clausula_in WHERE chave = 91"));
            execSqlOn(db, QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
        }
        execSqlOn(mine, QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (91, 1), (91, 2)"));
        execSqlOn(theirs, QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (91, 3)"));
        // the same product in both sessions: one row each
        for (const QSqlDatabase &db : {mine, theirs})
            execSqlOn(db, QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, quantidade) VALUES (1, 6)"));
        execSqlOn(theirs, QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, quantidade) VALUES (2, 1)"));
        // every statement was committed; each session sees its own rows only
        QCOMPARE(sqlValueOn(mine, QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 91")).toInt(), 2);
        QCOMPARE(sqlValueOn(theirs, QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 91")).toInt(), 1);
        QCOMPARE(sqlValueOn(mine, QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), 1);
        QCOMPARE(sqlValueOn(theirs, QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), 2);
        // another session's set-up clears only rows of sessions that ended
        execSqlOn(mine, QStringLiteral("SELECT vanto.set_nls_parameters()"));
        QCOMPARE(sqlValueOn(theirs, QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), 2);
        // emptying one session's rows leaves the other's
        execSqlOn(theirs, QStringLiteral("DELETE FROM vanto.clausula_in WHERE chave = 91"));
        execSqlOn(theirs, QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
        // This update from 'theirs' must not reach 'mine': its sum stays at 6.
        execSqlOn(theirs, QStringLiteral("UPDATE vanto_crm.temp_item_pedido SET quantidade = 0"));
        QCOMPARE(sqlValueOn(mine, QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 91")).toInt(), 2);
        QCOMPARE(sqlValueOn(mine, QStringLiteral("SELECT sum(quantidade) FROM vanto_crm.temp_item_pedido")).toInt(), 6);
        // a reconnected session starts empty
        other->open();
        QCOMPARE(sqlValueOn(other->DBXConnection(), QStringLiteral("SELECT count(*) FROM vanto.clausula_in")).toInt(), 0);
    }
};

TM_TEST_MAIN(TestUnits)
#include "tst_units.moc"
