/*
 * Turns plain item values into numbers and verdicts, with no database or widgets involved. The
 * rounding helpers feed the price comparisons, and numberOf reads nullable or text values as
 * numbers. Each check returns either nothing or a Refusal built by warning or aviso. checkPrices
 * runs its steps in a fixed order, leaving early on the first refusal or on an allowance that ends
 * the checks, and finishes with verificaPrecoMaximo. The dialog helpers propose a price, compute
 * totals and weights, and check the typed values before saving.
 */
#include "orders/itemrules.h"

#include "frame/format.h"

#include <charconv>
#include <cmath>

namespace ItemRules {

double arredondaDecimais(int places, double value)
{
    // nearbyint follows the current floating-point rounding mode, which by default sends ties to
    // even, so the result depends on that mode being left at its default.
    const double scaled = std::nearbyint(value * std::pow(10.0, places)); // ties to even
    return scaled / (places == 2 ? 100.0 : 10000.0);
}

double TruncarDecimais(int places, double value)
{
    if (!std::isfinite(value))
        return value;
    char buf[400];
    // Without a precision, fixed to_chars writes the shortest text that reads back to the same
    // double, so the digits cut below are those a person would see, not the binary expansion; 400
    // bytes fit the 309 integer digits of the largest double.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // On a conversion error the truncation falls back to arithmetic on the scaled value, which can
    // keep binary artefacts.
    if (res.ec != std::errc())
        return std::trunc(value * std::pow(10.0, places)) / std::pow(10.0, places);
    char *end = res.ptr;
    // Keeps at most places digits after the point; a value with fewer decimals is read back whole.
    // Example at 4 places: -2.56789 becomes "-2.5678", so negatives also lose digits toward zero.
    for (char *p = buf; p < end; ++p) {
        if (*p == '.') {
            end = std::min(end, p + 1 + places);
            break;
        }
    }
    double out = 0;
    std::from_chars(buf, end, out);
    return out;
}

double s4(double value)
{
    // Adding or subtracting a half before trunc rounds halves away from zero: 1.23456 gives
    // 12345.6 + 0.5 = 12346.1, truncated to 12346, so 1.2346; -1.23456 gives -1.2346 the same way.
    const double n = std::trunc(value / 0.0001 + (value < 0 ? -0.5 : 0.5));
    return n / 10000.0;
}

namespace {

// "%.4F" of the messages: four decimals, decimal comma, no thousands.
QString fixed4(double v) { return Fmt::number(v, 4, false); }
// Currency with four decimals.
QString currency4(double v) { return QStringLiteral("R$ ") + Fmt::number(v, 4, true); }
// A number as the operator's messages write it.
QString plainNumber(double v) { return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')); }

// warning uses the warning box with no focus unless one is given; aviso always uses the
// ".:Aviso:." box with no focus.
Refusal warning(const QString &m, Focus f = Focus::None) { return {m, BoxKind::Warning, f}; }
Refusal aviso(const QString &m) { return {m, BoxKind::Aviso, Focus::None}; }

// Reports through ok whether there was a number: null and blank text give ok false and 0, other
// text goes through Fmt::parseNumber after trimming, and any other type uses QVariant's own
// conversion. Callers treat ok false as no value.
double numberOf(const QVariant &v, bool *ok)
{
    *ok = false;
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        double d = 0;
        *ok = !text.isEmpty() && Fmt::parseNumber(text, &d);
        return d;
    }
    return v.toDouble(ok);
}

} // namespace

QString tipoAcrescimoDesconto(const QString &descricao, const QString &current)
{
    if (descricao == QLatin1String("+%")) return QStringLiteral("AP");
    if (descricao == QLatin1String("+$")) return QStringLiteral("AV");
    if (descricao == QLatin1String("-%")) return QStringLiteral("DP");
    if (descricao == QLatin1String("-$")) return QStringLiteral("DV");
    return current;
}

std::optional<Refusal> checkQuantityAndPrice(double quantidade, double valorUnitario)
{
    // Zero and negative quantities are refused with the focus on the quantity, the value shown
    // with a decimal comma, e.g. -1.5 as "-1,5".
    if (quantidade <= 0)
        return warning(QStringLiteral("Valor inválido para o campo quantidade.\rValor informado: ") + plainNumber(quantidade),
                       Focus::Quantity);
    if (valorUnitario == 0)
        return Refusal{QStringLiteral("O item está com o valor unitário zerado. Verifique!"), BoxKind::Error, Focus::None};
    return std::nullopt;
}

double calculaValorItem(const QString &tipoUnidadeMedida, const QString &unidadeProduto,
                        double quantidade, double valorUnitario, double xPeso)
{
    double value = quantidade * valorUnitario;
    // The weight factor applies to any measure type other than "P" when the product's unit is
    // "KG": quantity 3 at 10.5 with xPeso 2 gives 63, kept as 63.00 by the rounding to cents.
    if (tipoUnidadeMedida != QLatin1String("P") && unidadeProduto == QLatin1String("KG"))
        value *= xPeso;
    return arredondaDecimais(2, value);
}

std::optional<Refusal> checkLimits(const LimitCheck &c)
{
    // Only when both the category and the client block by limit, and the charge kind is not "CT",
    // is the order checked at all.
    if (!c.categoriaBloqueiaPorLimite || !c.clienteBloqueioLimite || c.tipoCobranca == QLatin1String("CT"))
        return std::nullopt;
    if (c.valorTotalPedido > c.disponivel)
        return aviso(QStringLiteral("Pedido Ultrapassou o limite de Crédito do Cliente !"));
    // A client limit of 0 falls back to the network's, and a resulting limit of 0 or less means no
    // per-order cap: limits 0 and 5000 with a total of 6000 refuse the order.
    const double limite = c.limitePedidoCliente != 0 ? c.limitePedidoCliente : c.limitePedidoRede;
    if (limite > 0 && c.valorTotalPedido > limite)
        return aviso(QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
    return std::nullopt;
}

std::optional<Refusal> verificaPrecoMaximo(const QVariant &maximo, double liberado, double tabela,
                                           double preco, bool fifoCampaignSelected,
                                           const QString &codigoProduto, const QString &descricao)
{
    Q_UNUSED(tabela);
    bool ok = false;
    const double max = numberOf(maximo, &ok);
    // No ceiling applies when the maximum is absent or not positive, when the price is 0, when a
    // FIFO campaign is selected, or when the price at four decimals does not exceed the maximum.
    if (!ok || max <= 0 || preco == 0 || fifoCampaignSelected || r4(max) >= r4(preco))
        return std::nullopt;
    const QString head = QStringLiteral("O valor máximo permitido do produto (") + codigoProduto
                         + QStringLiteral(" - ") + descricao;
    // Without a released price the maximum is the cap quoted; with one, the released price is the
    // cap. Maximum 10 and price 12 pass with a released price of 15 and are refused quoting 11
    // when it is 11.
    if (liberado <= 0)
        return aviso(head + QStringLiteral(")  é de ") + currency4(max));
    if (r4(liberado) < r4(preco))
        return aviso(head + QStringLiteral(") é de ") + currency4(liberado));
    return std::nullopt;
}

PriceVerdict checkPrices(const PriceCheck &item, const PriceRow &row)
{
    PriceVerdict v;
    const bool fifo = item.fifoCampaignSelected;
    const double vu = item.valorUnitario;

    if (row.vendaLiberada != 1) {
        v.refusal = warning(QStringLiteral("Este produto não está liberado na tabela de preço ! "));
        return v;
    }
    bool codeOk = false;
    const double codeNumber = item.codigoProduto.trimmed().toDouble(&codeOk);
    // The FIFO floor applies only to a product code reading as a positive number, on an item tied
    // to a campaign with a positive FIFO price. Both prices are truncated, then rounded, to four
    // decimals: 5.00009 against 4.99999 compares 5.0000 with 4.9999 and refuses.
    if (codeOk && codeNumber > 0 && item.idCampanhaFifo > 0 && row.precoFifo > 0
        && r4(t4(row.precoFifo)) > r4(t4(vu))) {
        v.refusal = warning(QStringLiteral("Valor unitário não pode ser menor que o valor cadastrado na Campanha Fifo (R$ %1 ) !")
                                .arg(fixed4(row.precoFifo)));
        return v;
    }
    // An item allowed below the table only takes the table minimum as its table price; no later
    // check, the maximum included, runs for it.
    if (item.abaixoTabela) {
        v.effects.valorUnitarioTabela = row.precoMinimoTabela;
        return v;
    }
    const auto belowAgreed = [](double price) {
        return warning(QStringLiteral("Valor unitário não pode ser menor que %1 !").arg(fixed4(price)));
    };
    // Under an adding or discounting condition the released price, when positive, is the floor and
    // brings the negotiated minimum weight; otherwise the agreed price is. The table checks are
    // skipped either way.
    if (item.condicaoDescontoAcrescer) {
        if (row.precoLiberado <= 0) {
            if (r4(row.precoAcordo) > r4(t4(vu)) && !fifo)
                v.refusal = belowAgreed(row.precoAcordo);
        } else {
            v.effects.pesoMinimoNegociado = row.pesoMinimoNegociado;
            if (r4(row.precoLiberado) > r4(t4(vu)) && !fifo)
                v.refusal = belowAgreed(row.precoLiberado);
        }
        return v;
    }
    if (!item.validaTabelaPreco)
        return v;

    const auto minimumWarning = [&](double price) {
        return warning(QStringLiteral("Valor unitário do produto (") + item.codigoProduto + QStringLiteral(" - ")
                           + item.descricao + QStringLiteral(") não pode ser menor que %1 !").arg(fixed4(price)),
                       Focus::UnitPriceColumn);
    };
    // With a base table the product must be listed in it; minimums are checked only when the base
    // price exceeds the unit price, otherwise the item goes straight to the final step.
    if (row.tabelaPrecoBase != 0) {
        if (row.sequencialProdutoBase.isNull() || row.sequencialProdutoBase.toString().isEmpty()) {
            v.refusal = warning(QStringLiteral("O Produto ") + item.codigoProduto + QStringLiteral(" não está informado na Tabela Base ")
                                    + row.numeroTabelaBase + QStringLiteral(" .Verifique!"),
                                Focus::UnitPriceColumn);
            return v;
        }
        if (r4(row.precoBase) > r4(vu)) {
            // The plain minimum is the floor when neither a released nor a promotion price is
            // positive, the promotion when only it is, and the released price whenever it is
            // positive.
            if (row.precoLiberado <= 0 && row.precoPromocao <= 0) {
                if (r4(row.precoMinimo) > r4(vu) && !fifo)
                    v.refusal = minimumWarning(row.precoMinimo);
            } else if (row.precoLiberado <= 0 && row.precoPromocao > 0) {
                if (r4(vu) < row.precoPromocao && !fifo)
                    v.refusal = minimumWarning(row.precoPromocao);
            } else {
                v.effects.pesoMinimoNegociado = row.pesoMinimoNegociado;
                if (r4(row.precoLiberado) > r4(vu) && !fifo)
                    v.refusal = minimumWarning(row.precoLiberado);
            }
            if (v.refusal)
                return v;
        }
    } else if (r4(row.precoMinimo) > r4(vu) && !fifo) {
        v.refusal = minimumWarning(row.precoMinimo);
        return v;
    }
    // The effects are set before the maximum check, so a verdict refused by it still carries the
    // negotiated weight and the minimum price.
    v.effects.pesoMinimoNegociado = row.pesoMinimoNegociado;
    v.effects.valorUnitarioMinimo = row.precoMinimo;
    v.refusal = verificaPrecoMaximo(row.precoMaximo, r4(row.precoLiberado), r4(row.precoTabela), r4(vu), fifo,
                                    item.codigoProduto, item.descricao);
    return v;
}

std::optional<Refusal> checkDelete(bool modeEdit, double quantidadeCorte, double quantidade)
{
    if (modeEdit && quantidadeCorte > 0 && quantidade == 0)
        return aviso(QStringLiteral("Não é permitido deletar este produto pois o mesmo possui corte automático"));
    return std::nullopt;
}

double minimumPriceQuantity(bool mix, double quantidadePrevista, double totalQuantidadeItem,
                            double quantidadeItemFator)
{
    if (!mix)
        return quantidadeItemFator;
    return quantidadePrevista >= totalQuantidadeItem ? quantidadePrevista : totalQuantidadeItem;
}

double restanteMix(bool hasItems, double quantidadePrevista, double totalQuantidadeItem)
{
    if (!hasItems)
        return 0;
    // Expected 100 with 30 in items leaves 70; with 120 in items it leaves 0, not -20.
    return std::max(0.0, quantidadePrevista - totalQuantidadeItem);
}

bool orderOpenForMinimum(const QVariant &fechado)
{
    bool ok = false;
    const double f = numberOf(fechado, &ok);
    // A null or unreadable FECHADO counts as closed; 0 or any negative value counts as open.
    return ok && f <= 0;
}

bool belowMinimum(const QVariant &precoMinimo, double valorUnitario)
{
    bool ok = false;
    const double min = numberOf(precoMinimo, &ok);
    return ok && valorUnitario < min;
}

double precoProposto(const PriceRow &row)
{
    const double floor = s4(row.precoMinimo) > 0 ? s4(row.precoMinimo) : s4(row.precoTabela);
    const bool released = s4(row.precoLiberado) > 0;
    double price = 0;
    if (released)
        price = s4(row.precoLiberado);
    else if (s4(row.precoPromocao) > 0)
        price = s4(row.precoPromocao);
    if (price == 0)
        price = floor;
    // An agreed price overrides the promotion and the floor but never a released price: released
    // 13 with agreed 11 proposes 13, while minimum 0, table 12.5 and agreed 11 propose 11.
    if (s4(row.precoAcordo) > 0 && !released)
        price = s4(row.precoAcordo);
    return price;
}

bool proposedPriceReplaces(double valorUnitario, double quantidade, double quantidadeOld, bool mix)
{
    // The proposal is kept out only when a unit price is set and the quantity is unchanged or the
    // mix is on: price 10 with the quantity going from 5 to 6 outside mix is replaced.
    return !(valorUnitario > 0 && (quantidade == quantidadeOld || mix));
}

double totalItem(const ItemTotalInput &in)
{
    if (in.unidadeLinha == QLatin1String("KG"))
        return in.quantidade * in.valorUnitario;
    // A unit row of a product measured and billed in "KG" is priced by weight: 3 units of 12 kg at
    // 2.5 give 90.
    if (in.unidadeProduto == QLatin1String("KG") && in.unidadeFaturamento == QLatin1String("KG"))
        return in.valorUnitario * in.quantidade * in.pesoUnitario;
    return in.quantidade * in.valorUnitario;
}

std::optional<double> pesoExibido(const ItemTotalInput &in)
{
    if (in.unidadeLinha == QLatin1String("KG"))
        return std::nullopt;
    if (in.unidadeFaturamento == QLatin1String("KG"))
        return in.pesoUnitario * in.quantidade;
    if (in.quantidadeEmbalagem == 0)
        return std::nullopt;
    // Otherwise the weight is spread over the package size: weight 12, quantity 3 and 6 per
    // package show 6.
    return in.pesoUnitario * in.quantidade / in.quantidadeEmbalagem;
}

std::optional<Refusal> checkGrava(const QString &quantidadeText, double quantidade,
                                  const QString &valorUnitarioText, double valorUnitario)
{
    if (quantidade <= 0)
        return warning(QStringLiteral("Valor inválido para o campo quantidade.\rValor informado: [") + quantidadeText
                           + QStringLiteral("]"),
                       Focus::Quantity);
    // Here a negative price is refused as well as zero, with the focus on the unit price column.
    if (valorUnitario <= 0)
        return Refusal{QStringLiteral("O item está com o valor unitário [") + valorUnitarioText
                           + QStringLiteral("] zerado. Verifique!"),
                       BoxKind::Error, Focus::UnitPriceColumn};
    return std::nullopt;
}

bool saldoCobre(double disponivel, double quantidade)
{
    // Both values are rounded half to even before comparing: 2.5 available covers 2.5 requested,
    // both becoming 2, while 2.4 against 2.6 compares 2 with 3 and fails.
    return static_cast<long long>(std::nearbyint(disponivel)) >= static_cast<long long>(std::nearbyint(quantidade));
}

} // namespace ItemRules
