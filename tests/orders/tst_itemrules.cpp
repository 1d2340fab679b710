/*
 * Table-driven QtTest cases pin down item rules that run on plain values, with no database or
 * dialog: rounding and truncation, item value, quantity and price refusals, credit and per-order
 * limits, price-table checks with what they write, the proposed price, dialog totals and the mix
 * and minimum helpers. Most cases pair a *_data slot, which builds named rows of inputs and
 * expected results, with a slot of the same name that fetches one row at a time, calls the rule
 * and compares. The checks return a result that is empty when the input passes and otherwise
 * carries a message, a box kind and a focus. plainRow and item supply the product that most price
 * rows start from.
 */
#include "orders/itemrules.h"

#include <QtTest>

using namespace ItemRules;

// QTest::addColumn and QFETCH need every struct used as a column type registered with Qt's
// meta-type system, so these four declarations are required.
Q_DECLARE_METATYPE(ItemRules::PriceRow)
Q_DECLARE_METATYPE(ItemRules::PriceCheck)
Q_DECLARE_METATYPE(ItemRules::LimitCheck)
Q_DECLARE_METATYPE(ItemRules::ItemTotalInput)

namespace {

// A released product with a plain table price of 10 and a minimum of 9.
PriceRow plainRow()
{
    PriceRow r;
    r.vendaLiberada = 1;
    r.precoMinimo = 9;
    r.precoMinimoTabela = 8.5;
    r.precoTabela = 10;
    // A ceiling of 12: the maximum rows refuse 12.5 against it unless a released price raises it.
    r.precoMaximo = 12;
    // prices() expects this 3.0 to be written as the negotiated minimum weight in every row that
    // writes a minimum.
    r.pesoMinimoNegociado = 3.0;
    return r;
}

// Product code 1001 and its description reappear inside the expected refusal texts, so changing
// them means changing those texts too.
PriceCheck item(double price)
{
    PriceCheck c;
    c.codigoProduto = QStringLiteral("1001");
    c.descricao = QStringLiteral("ARROZ 5KG");
    c.valorUnitario = price;
    c.validaTabelaPreco = true;
    return c;
}

} // namespace

class TestItemRules : public QObject {
    Q_OBJECT
private slots:
    // fn names the helper. places feeds round and trunc, while s4 ignores it.
    void rounding_data()
    {
        QTest::addColumn<QString>("fn");
        QTest::addColumn<int>("places");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // halves to the even cent
        QTest::newRow("round 0.125") << "round" << 2 << 0.125 << 0.12;
        // 0.375 rounds up to 0.38 because 8 is the even neighbour, just as 0.125 rounds down to
        // the even 2.
        QTest::newRow("round 0.375") << "round" << 2 << 0.375 << 0.38;
        QTest::newRow("round 4 places") << "round" << 4 << 1.23456 << 1.2346;
        // Ties go to the even digit below zero as well: -0.125 gives -0.12, not -0.13.
        QTest::newRow("round negative") << "round" << 2 << -0.125 << -0.12;
        // truncation keeps what the value's decimal text holds
        QTest::newRow("trunc 1.13") << "trunc" << 4 << 1.13 << 1.13;
        // These values have no exact double, so each row checks that cutting at four places keeps
        // the written digits and does not fall one unit short.
        QTest::newRow("trunc 0.57") << "trunc" << 4 << 0.57 << 0.57;
        QTest::newRow("trunc 2.01") << "trunc" << 4 << 2.01 << 2.01;
        QTest::newRow("trunc 1.1") << "trunc" << 4 << 1.1 << 1.1;
        // The fifth decimal is dropped, not rounded: 1.12349 gives 1.1234, where rounding would
        // give 1.1235.
        QTest::newRow("trunc fifth decimal") << "trunc" << 4 << 1.12349 << 1.1234;
        // Negative values are cut toward zero: -1.12349 gives -1.1234.
        QTest::newRow("trunc negative") << "trunc" << 4 << -1.12349 << -1.1234;
        QTest::newRow("trunc 2 places") << "trunc" << 2 << 0.999 << 0.99;
        QTest::newRow("trunc whole") << "trunc" << 4 << 7.0 << 7.0;
        // s4: halves away from zero
        QTest::newRow("s4 up") << "s4" << 4 << 1.23456 << 1.2346;
        // The fifth decimal 4 is under the half, so 1.23454 stays at 1.2345.
        QTest::newRow("s4 down") << "s4" << 4 << 1.23454 << 1.2345;
        QTest::newRow("s4 negative") << "s4" << 4 << -1.23456 << -1.2346;
        QTest::newRow("s4 exact") << "s4" << 4 << 2.5 << 2.5;
    }
    void rounding()
    {
        QFETCH(QString, fn);
        QFETCH(int, places);
        QFETCH(double, value);
        QFETCH(double, expected);
        // Any fn other than round or trunc goes to s4, which takes no places argument.
        const double got = fn == "round" ? arredondaDecimais(places, value)
                         : fn == "trunc" ? TruncarDecimais(places, value)
                                         : s4(value);
        QCOMPARE(got, expected); // exact: the nearest double of the decimal
    }

    void itemValue_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("preco");
        QTest::addColumn<double>("peso");
        QTest::addColumn<double>("expected");
        // A 'U' item sold in KG multiplies in the weight: 2 × 10 × 1.5 = 30.
        QTest::newRow("unit item sold in KG uses the weight") << "U" << "KG" << 2.0 << 10.0 << 1.5 << 30.0;
        // A 'P' item in KG leaves the weight out: 2 × 10 = 20.
        QTest::newRow("weight item in KG") << "P" << "KG" << 2.0 << 10.0 << 1.5 << 20.0;
        // Outside KG the weight of 9 plays no part: 3 × 2.5 = 7.5.
        QTest::newRow("unit item not in KG") << "U" << "UN" << 3.0 << 2.5 << 9.0 << 7.5;
        // The value is rounded to cents with ties to even, as in the round rows: 0.125 gives 0.12
        // and 0.375 gives 0.38.
        QTest::newRow("half cent to even, down") << "U" << "UN" << 1.0 << 0.125 << 0.0 << 0.12;
        QTest::newRow("half cent to even, up") << "U" << "UN" << 1.0 << 0.375 << 0.0 << 0.38;
    }
    void itemValue()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, unidade);
        QFETCH(double, quantidade);
        QFETCH(double, preco);
        QFETCH(double, peso);
        QFETCH(double, expected);
        QCOMPARE(calculaValorItem(tipo, unidade, quantidade, preco, peso), expected);
    }

    void quantityAndPriceRefusals()
    {
        auto r = checkQuantityAndPrice(0, 5);
        QVERIFY(r);
        // The message quotes the typed value after a carriage return, and focus goes back to the
        // quantity field.
        QCOMPARE(r->message, QStringLiteral("Valor inválido para o campo quantidade.\rValor informado: 0"));
        QCOMPARE(r->focus, Focus::Quantity);
        r = checkQuantityAndPrice(-1.5, 5);
        // A negative quantity is refused like zero, and the value is shown with a decimal comma.
        QCOMPARE(r->message, QStringLiteral("Valor inválido para o campo quantidade.\rValor informado: -1,5"));
        r = checkQuantityAndPrice(2, 0);
        QVERIFY(r);
        QCOMPARE(r->kind, BoxKind::Error);
        QCOMPARE(r->message, QStringLiteral("O item está com o valor unitário zerado. Verifique!"));
        // Any positive price, down to one cent, passes.
        QVERIFY(!checkQuantityAndPrice(2, 0.01));
        // '-%' gives DP even when the second argument is AV, '+$' gives AV, and an unknown code
        // such as 'x' returns the second argument.
        QCOMPARE(tipoAcrescimoDesconto("-%", "AV"), QStringLiteral("DP"));
        QCOMPARE(tipoAcrescimoDesconto("+$", ""), QStringLiteral("AV"));
        QCOMPARE(tipoAcrescimoDesconto("x", "AV"), QStringLiteral("AV"));
    }

    void limits_data()
    {
        QTest::addColumn<LimitCheck>("check");
        QTest::addColumn<QString>("message");
        LimitCheck base;
        base.categoriaBloqueiaPorLimite = true;
        base.clienteBloqueioLimite = true;
        base.tipoCobranca = "BO";
        base.valorTotalPedido = 1000;
        base.disponivel = 2000;
        const QString credit = "Pedido Ultrapassou o limite de Crédito do Cliente !";
        const QString perOrder = "Valor do Pedido Ultrapassou o limite por Pedido do Cliente !";
        QTest::newRow("within") << base << QString();
        LimitCheck c = base;
        // 999.99 available against a 1000 total falls short by one cent.
        c.disponivel = 999.99;
        QTest::newRow("credit exceeded") << c << credit;
        // Billing CT skips the credit check even with the same shortfall.
        c.tipoCobranca = "CT";
        QTest::newRow("card skips the credit check") << c << QString();
        c = base;
        c.disponivel = 10;
        // When the category does not block, even 10 available passes.
        c.categoriaBloqueiaPorLimite = false;
        QTest::newRow("category does not block") << c << QString();
        c = base;
        // A client limit of 900 refuses the 1000 total even though the network allows 5000, so the
        // client's own limit comes first.
        c.limitePedidoCliente = 900;
        c.limitePedidoRede = 5000;
        QTest::newRow("client order limit") << c << perOrder;
        // A client limit of 0 counts as none, so the network's 900 applies.
        c.limitePedidoCliente = 0;
        c.limitePedidoRede = 900;
        QTest::newRow("network limit when the client has none") << c << perOrder;
        // A total equal to the limit passes. Only a total above the limit is refused.
        c.limitePedidoRede = 1000;
        QTest::newRow("equal to the limit passes") << c << QString();
    }
    void limits()
    {
        QFETCH(LimitCheck, check);
        QFETCH(QString, message);
        const auto r = checkLimits(check);
        QCOMPARE(r ? r->message : QString(), message);
        // Every refusal in these rows is an Aviso box.
        if (r)
            QCOMPARE(r->kind, BoxKind::Aviso);
    }

    void prices_data()
    {
        QTest::addColumn<PriceCheck>("check");
        QTest::addColumn<PriceRow>("row");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("minimo"); // VALOR_UNITARIO_MINIMO written, invalid: none
        QTest::addColumn<QVariant>("tabela"); // VALOR_UNITARIO_TABELA written, invalid: none

        // %1 takes the floor written with four decimals and a decimal comma, e.g. 9 gives 9,0000.
        const QString minimumOf = "Valor unitário do produto (1001 - ARROZ 5KG) não pode ser menor que %1 !";
        PriceRow row = plainRow();
        QTest::newRow("at the minimum") << item(9) << row << QString() << QVariant(9.0) << QVariant();
        // 8.9999 is under 9 at four places, so it is refused quoting 9,0000.
        QTest::newRow("below the minimum") << item(8.9999) << row << minimumOf.arg("9,0000") << QVariant() << QVariant();
        // 8.99996 rounds to 9.0000 at four places, so prices are compared after rounding and this
        // row passes.
        QTest::newRow("equal after rounding to 4 places") << item(8.99996) << row << QString() << QVariant(9.0) << QVariant();
        PriceCheck fifo = item(5);
        fifo.fifoCampaignSelected = true;
        // A selected FIFO campaign with no campaign price lets 5 pass under the minimum of 9,
        // which is still written.
        QTest::newRow("FIFO campaign lifts the minimum") << fifo << row << QString() << QVariant(9.0) << QVariant();
        fifo.idCampanhaFifo = 7;
        PriceRow fifoRow = row;
        fifoRow.precoFifo = 6.5;
        // Once a campaign id and a FIFO price of 6.5 are set, 5 is refused against 6.5 instead of
        // against the minimum.
        QTest::newRow("FIFO price still enforced") << fifo << fifoRow
                                                   << "Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ 6,5000 ) !"
                                                   << QVariant() << QVariant();
        PriceRow notReleased = row;
        notReleased.vendaLiberada = 0;
        // A product that is not released is refused even at its table price of 10. The expected
        // text ends in a space.
        QTest::newRow("not released") << item(10) << notReleased << "Este produto não está liberado na tabela de preço ! "
                                      << QVariant() << QVariant();
        PriceCheck below = item(1);
        below.abaixoTabela = true;
        // The below-table allowance lets 1 pass. It writes no minimum but writes the row's
        // precoMinimoTabela of 8.5 as the table value.
        QTest::newRow("below-table allowance") << below << row << QString() << QVariant() << QVariant(8.5);
        PriceCheck noTable = item(1);
        noTable.validaTabelaPreco = false;
        // With price-table checks off, nothing is refused or written, even at a price of 1.
        QTest::newRow("price tables off") << noTable << row << QString() << QVariant() << QVariant();

        // agreed prices: the operator's price is truncated before the comparison
        PriceCheck agreed = item(1.13);
        agreed.condicaoDescontoAcrescer = true;
        PriceRow agreedRow = row;
        agreedRow.precoAcordo = 1.13;
        QTest::newRow("equal to the agreed price") << agreed << agreedRow << QString() << QVariant() << QVariant();
        agreed.valorUnitario = 1.1299;
        // 1.1299 is below the agreed 1.13, and the message quotes the agreed price.
        QTest::newRow("below the agreed price") << agreed << agreedRow << "Valor unitário não pode ser menor que 1,1300 !"
                                                << QVariant() << QVariant();
        // A released price of 1.2 replaces the agreed price as the floor, so the same 1.1299 is
        // now refused quoting 1,2000.
        agreedRow.precoLiberado = 1.2;
        QTest::newRow("below the released price") << agreed << agreedRow << "Valor unitário não pode ser menor que 1,2000 !"
                                                  << QVariant() << QVariant();

        // base table
        PriceRow base = row;
        // A base table is set but sequencialProdutoBase is not, so the product counts as absent
        // from it and the message names T-3.
        base.tabelaPrecoBase = 3;
        base.numeroTabelaBase = "T-3";
        QTest::newRow("missing from the base table") << item(10) << base
                                                     << "O Produto 1001 não está informado na Tabela Base T-3 .Verifique!"
                                                     << QVariant() << QVariant();
        // With the product in the base table at 11, a price of 8 is still refused against the
        // minimum of 9.
        base.sequencialProdutoBase = 55;
        base.precoBase = 11;
        QTest::newRow("base: below the minimum") << item(8) << base << minimumOf.arg("9,0000") << QVariant() << QVariant();
        // A promotion of 9.5 lifts the floor above the minimum, so 9.2 is refused quoting 9,5000.
        base.precoPromocao = 9.5;
        QTest::newRow("base: below the promotion") << item(9.2) << base << minimumOf.arg("9,5000") << QVariant() << QVariant();
        // A released price of 8 overrides the promotion, so 8.5 passes and the minimum of 9 is
        // still written.
        base.precoLiberado = 8;
        QTest::newRow("base: released price wins") << item(8.5) << base << QString() << QVariant(9.0) << QVariant();
        base.precoLiberado = 0;
        base.precoPromocao = 0;
        // With no released or promotion price and a base price of 8, 8.5 passes even though it is
        // under the minimum of 9.
        base.precoBase = 8;
        QTest::newRow("base: above the base price") << item(8.5) << base << QString() << QVariant(9.0) << QVariant();

        // maximum
        QTest::newRow("above the maximum")
            << item(12.5) << row << "O valor máximo permitido do produto (1001 - ARROZ 5KG)  é de R$ 12,0000" << QVariant() << QVariant();
        // A released price of 12.2 becomes the ceiling in place of the maximum of 12. Its message
        // has one space after the parenthesis, while the plain maximum message above has two.
        PriceRow released = row;
        released.precoLiberado = 12.2;
        QTest::newRow("above the released price")
            << item(12.5) << released << "O valor máximo permitido do produto (1001 - ARROZ 5KG) é de R$ 12,2000" << QVariant() << QVariant();
        // A released price of 13, above the maximum, lets 12.5 pass.
        released.precoLiberado = 13;
        QTest::newRow("above the maximum, within the released") << item(12.5) << released << QString() << QVariant(9.0) << QVariant();
        PriceRow noCeiling = row;
        // A null maximum, like the 0 below, sets no ceiling, so 50 passes.
        noCeiling.precoMaximo = QVariant();
        QTest::newRow("null maximum is no ceiling") << item(50) << noCeiling << QString() << QVariant(9.0) << QVariant();
        noCeiling.precoMaximo = 0.0;
        QTest::newRow("zero maximum is no ceiling") << item(50) << noCeiling << QString() << QVariant(9.0) << QVariant();
    }
    void prices()
    {
        QFETCH(PriceCheck, check);
        QFETCH(PriceRow, row);
        QFETCH(QString, message);
        QFETCH(QVariant, minimo);
        QFETCH(QVariant, tabela);
        const PriceVerdict v = checkPrices(check, row);
        QCOMPARE(v.refusal ? v.refusal->message : QString(), message);
        // Refusals for a low price or for a product absent from the base table send focus to the
        // unit price column, and maximum refusals are Aviso boxes.
        if (message.startsWith("Valor unitário do produto") || message.startsWith("O Produto"))
            QCOMPARE(v.refusal->focus, Focus::UnitPriceColumn);
        if (message.startsWith("O valor máximo"))
            QCOMPARE(v.refusal->kind, BoxKind::Aviso);
        // The effects of a refused item are not inspected, which is why the refusal rows carry
        // invalid variants.
        if (!message.isEmpty())
            return;
        QCOMPARE(v.effects.valorUnitarioMinimo.has_value(), minimo.isValid());
        if (minimo.isValid()) {
            QCOMPARE(*v.effects.valorUnitarioMinimo, minimo.toDouble());
            // The negotiated minimum weight is written together with the minimum.
            QCOMPARE(v.effects.pesoMinimoNegociado->toDouble(), 3.0);
        }
        QCOMPARE(v.effects.valorUnitarioTabela.has_value(), tabela.isValid());
        if (tabela.isValid())
            QCOMPARE(*v.effects.valorUnitarioTabela, tabela.toDouble());
    }

    // The rows fix the order of precedence: a released price over an agreed one, an agreed price
    // over a promotion, a promotion over the minimum, and the table price only when the minimum is
    // 0.
    void proposedPrice_data()
    {
        QTest::addColumn<double>("minimo");
        QTest::addColumn<double>("tabela");
        QTest::addColumn<double>("liberado");
        QTest::addColumn<double>("promocao");
        QTest::addColumn<double>("acordo");
        QTest::addColumn<double>("expected");
        QTest::newRow("floor is the minimum") << 9.0 << 10.0 << 0.0 << 0.0 << 0.0 << 9.0;
        QTest::newRow("floor is the table without a minimum") << 0.0 << 10.0 << 0.0 << 0.0 << 0.0 << 10.0;
        QTest::newRow("promotion") << 9.0 << 10.0 << 0.0 << 8.0 << 0.0 << 8.0;
        QTest::newRow("agreed wins over the promotion") << 9.0 << 10.0 << 0.0 << 8.0 << 7.5 << 7.5;
        QTest::newRow("released wins over the agreed") << 9.0 << 10.0 << 8.8 << 8.0 << 7.5 << 8.8;
        // The result is rounded to four places: 9.00005 gives 9.0001.
        QTest::newRow("rounded to 4 places") << 9.00005 << 0.0 << 0.0 << 0.0 << 0.0 << 9.0001;
    }
    void proposedPrice()
    {
        QFETCH(double, minimo);
        QFETCH(double, tabela);
        QFETCH(double, liberado);
        QFETCH(double, promocao);
        QFETCH(double, acordo);
        QFETCH(double, expected);
        PriceRow r;
        r.precoMinimo = minimo;
        r.precoTabela = tabela;
        r.precoLiberado = liberado;
        r.precoPromocao = promocao;
        r.precoAcordo = acordo;
        QCOMPARE(precoProposto(r), expected);
    }

    void quantityExitReplacesPrice()
    {
        QVERIFY(proposedPriceReplaces(5, 3, 2, false));  // quantity changed
        QVERIFY(!proposedPriceReplaces(5, 2, 2, false)); // unchanged: typed price kept
        QVERIFY(!proposedPriceReplaces(5, 3, 2, true));  // mix keeps a positive price
        QVERIFY(proposedPriceReplaces(0, 2, 2, true));   // a zero price is always replaced
    }

    void dialogTotals_data()
    {
        QTest::addColumn<ItemTotalInput>("in");
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("peso"); // invalid: hidden or undefined
        ItemTotalInput kgKg{"UN", "KG", "KG", 1.5, 0, 4, 10};
        // 60 is 1.5 × 4 × 10, and the shown weight 6 is 1.5 × 4.
        QTest::newRow("UN of a KG product billed in KG") << kgKg << 60.0 << QVariant(6.0);
        ItemTotalInput byWeight{"KG", "KG", "KG", 1.5, 0, 4, 10};
        // Sold by weight, the total is 4 × 10 = 40 and no weight is shown.
        QTest::newRow("sold by weight") << byWeight << 40.0 << QVariant();
        ItemTotalInput box{"UN", "CX", "CX", 12.0, 6, 3, 2};
        // The weight 12 × 3 = 36 is divided by the package size of 6, giving 6. The total is 3 ×
        // 2.
        QTest::newRow("package size divides the weight") << box << 6.0 << QVariant(6.0);
        ItemTotalInput noPackage{"UN", "CX", "CX", 12.0, 0, 3, 2};
        // A package size of 0 leaves the weight undefined instead of dividing by it, and the total
        // stays 6.
        QTest::newRow("no package size") << noPackage << 6.0 << QVariant();
    }
    void dialogTotals()
    {
        QFETCH(ItemTotalInput, in);
        QFETCH(double, total);
        QFETCH(QVariant, peso);
        QCOMPARE(totalItem(in), total);
        const auto p = pesoExibido(in);
        QCOMPARE(p.has_value(), peso.isValid());
        if (p)
            QCOMPARE(*p, peso.toDouble());
    }

    void mixAndMinimum()
    {
        // With the flag set the larger quantity wins (100 over 80, 120 over 100). Without it the
        // last argument is returned.
        QCOMPARE(minimumPriceQuantity(true, 100, 80, 5), 100.0);
        QCOMPARE(minimumPriceQuantity(true, 100, 120, 5), 120.0);
        QCOMPARE(minimumPriceQuantity(false, 100, 120, 5), 5.0);
        // Outside a mix nothing remains. Inside one, 100 − 30 = 70 remains, and an overrun of 130
        // gives 0, not −30.
        QCOMPARE(restanteMix(false, 100, 0), 0.0);
        QCOMPARE(restanteMix(true, 100, 30), 70.0);
        QCOMPARE(restanteMix(true, 100, 130), 0.0);
        // Only 0 counts as open. 1, a null variant and an empty string do not.
        QVERIFY(orderOpenForMinimum(0));
        QVERIFY(!orderOpenForMinimum(1));
        QVERIFY(!orderOpenForMinimum(QVariant()));
        QVERIFY(!orderOpenForMinimum(QString()));
        // numbers, not display text: 1.000,0000 and up compare right
        QVERIFY(belowMinimum(QStringLiteral("1.234,5000"), 999.99));
        QVERIFY(!belowMinimum(QStringLiteral("1.234,5000"), 1234.5));
        // Plain numbers work too: 1234.4999 is below 1234.5, and a null minimum is never above
        // anything.
        QVERIFY(belowMinimum(1234.5, 1234.4999));
        QVERIFY(!belowMinimum(QVariant(), 1));
        // In these cases deleting is allowed only when the flag is set and the third argument is
        // 0.
        QVERIFY(checkDelete(true, 5, 0));
        QVERIFY(!checkDelete(true, 5, 2));
        QVERIFY(!checkDelete(false, 5, 0));
        QVERIFY(saldoCobre(9.5, 10));   // both round to 10
        QVERIFY(!saldoCobre(10.5, 11)); // 10 (even) against 11
    }
};

// Runs the cases under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestItemRules)
#include "tst_itemrules.moc"
