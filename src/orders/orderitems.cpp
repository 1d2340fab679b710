/*
 * Checks and stores the items of a telemarketing order, working on the datasets of the
 * TDMTelemarketing module held in dm. beforePost puts an item row through the product, value,
 * credit-limit and price rules and writes the derived fields back onto it. InsereProdutos,
 * P_Incluir_item_Pedido and InsereItemPedido turn temporary rows into order items inside a
 * CreditLock scope for the client and a Transaction; on a failure they revert the temporary rows
 * and remove the product's items unless the order is being altered (modeEdit). Every refusal goes
 * through refuse, which ends the caller by throwing SilentAbort. The remaining methods delete
 * items, fill minimum prices and keep the mix remainder and mix prices up to date.
 */
#include "orders/orderitems.h"

#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/format.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"
#include "orders/TDMTelemarketing.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace ItemRules;

namespace {

// Every named statement below, such as stmt("regras_item"), is taken from this folder and handed
// to execSql as its SQL text.
const SqlFolder stmt("orders");

// Yields a null QVariant when the dataset is closed, empty or has no such field, so optional
// columns can go straight into parameter maps; with CDS_Pedido closed, every header value passed
// on is null.
QVariant val(const DataSet &ds, const char *field)
{
    const QString name = QLatin1String(field);
    if (!ds.isActive() || ds.isEmpty() || !ds.findField(name))
        return {};
    return ds.value(name);
}

// Null or whitespace-only text counts as blank; a number such as 0 does not, because its text is
// "0".
bool blank(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// The first row of a statement by upper-case column name; empty without rows.
QVariantMap firstRow(const QString &sql, const QVariantMap &params)
{
    QSqlQuery q = execSql(sql, params);
    QVariantMap row;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toUpper(), q.value(i));
    }
    return row;
}

// SQLSTATE of the item procedure's quantity refusal.
const QString kQuantityRefusal = QStringLiteral("P0Q01");

// The item procedure for a temporary row: the order's header, the row's values,
// and the campaign given.
void incluirItemPedido(const DataSet &p, const DataSet &temp, double pedido, double produto, const QVariant &campanha)
{
    // Header values come from p and row values from temp; MODO_EMBARQUE is filled from the row's
    // FORMA_EXPEDICAO_PADRAO and OBSERVACAO from OBSERVACAO_ITEM, and a missing field reaches the
    // procedure as null through val.
    execSql(stmt("incluir_item_pedido"), {
        {QStringLiteral("SEQUENCIAL_TABELA_PRECO"), val(p, "SEQUENCIAL_TABELA_PRECO")},
        {QStringLiteral("SEQUENCIAL_PRODUTO"), produto},
        {QStringLiteral("CODIGO_EMPRESA"), val(p, "CODIGO_EMPRESA")},
        {QStringLiteral("CODIGO_CLIENTE"), val(p, "CODIGO_CLIENTE")},
        {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), val(p, "SEQUENCIAL_CONDICAO_PAGAMENTO")},
        {QStringLiteral("DATA_EMISSAO"), val(p, "DATA_EMISSAO").toDateTime()},
        {QStringLiteral("SEQUENCIAL_LINHA"), val(temp, "SEQUENCIAL_LINHA")},
        {QStringLiteral("SEQUENCIAL_REGIAO_VENDA"), val(p, "SEQUENCIAL_REGIAO_VENDA")},
        {QStringLiteral("CODIGO_REPRESENTANTE"), val(p, "CODIGO_REPRESENTANTE")},
        {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
        {QStringLiteral("SEQUENCIAL_PRODUTO_FATURAMENTO"), val(temp, "SEQUENCIAL_PRODUTO_FATURAMENTO")},
        {QStringLiteral("TIPO_UNIDADE_MEDIDA"), val(temp, "TIPO_UNIDADE_MEDIDA")},
        {QStringLiteral("MODO_EMBARQUE"), val(temp, "FORMA_EXPEDICAO_PADRAO")},
        {QStringLiteral("VALOR_UNITARIO"), val(temp, "VALOR_UNITARIO")},
        {QStringLiteral("QUANTIDADE"), val(temp, "QUANTIDADE")},
        {QStringLiteral("ACRESCIMO_DESCONTO"), val(temp, "ACRESCIMO_DESCONTO")},
        {QStringLiteral("TIPO_ACRESCIMO_DESCONTO"), val(temp, "TIPO_ACRESCIMO_DESCONTO")},
        {QStringLiteral("PESO_MINIMO_NEGOCIADO"), val(temp, "PESO_MINIMO_NEGOCIADO")},
        {QStringLiteral("VALOR_UNITARIO_MINIMO"), val(temp, "VALOR_UNITARIO_MINIMO")},
        {QStringLiteral("OBSERVACAO"), val(temp, "OBSERVACAO_ITEM")},
        {QStringLiteral("ID_CAMPANHA_FIFO"), campanha},
    });
}

} // namespace

OrderItems::OrderItems(TDMTelemarketing &module) : dm(module) {}

// Never returns normally: after the message and the optional handler it throws, so the post or
// delete that called it is abandoned. Values already written to the row stay in its edit buffer.
void OrderItems::refuse(const Refusal &r)
{
    // no other operator waits for the client's credit while the message is open
    dm.creditLock.releaseAll();
    switch (r.kind) {
    case BoxKind::Warning: Notices::warning(r.message); break;
    case BoxKind::Error: Notices::error(r.message); break;
    case BoxKind::Aviso: Notices::aviso(r.message); break;
    }
    // The handler is optional and runs only once the box has been shown.
    if (refused)
        refused(r);
    throw SilentAbort{};
}

bool OrderItems::fifoCampaignSelected() const
{
    // Any non-zero ID_CAMPANHA_FIFO on the campaign dataset counts as selected.
    return dm.CDS_Campanha->number(QStringLiteral("ID_CAMPANHA_FIFO")) != 0;
}

double OrderItems::itemPedidoAbaixoTabela()
{
    // Reopened only while closed, so an open Q_ParametrosVendas keeps the rows of whichever
    // company opened it, even if empresa changes afterwards.
    if (!dm.Q_ParametrosVendas->isActive())
        dm.Q_ParametrosVendas->reopen({{QStringLiteral("CODIGO_EMPRESA"), empresa}});
    return dm.Q_ParametrosVendas->number(QStringLiteral("ITEM_PEDIDO_ABAIXO_TABELA"));
}

void OrderItems::reopenTemp()
{
    // An open dataset is refreshed instead of reopened; both storing paths call this after every
    // write, whether it succeeds or fails.
    DataSet *t = dm.CDS_TempItemPedido;
    if (t->isActive())
        t->refresh();
    else
        t->open();
}

double OrderItems::cashCondition(double tabela)
{
    // Column 0 of condicao_vista is the price kind and column 1 the cash condition; with no row
    // the result is 0, which openPriceRow takes as "use the order's condition".
    QSqlQuery q = execSql(stmt("condicao_vista"), {{QStringLiteral("SEQUENCIAL_TABELA_PRECO"), tabela}});
    return q.next() ? cashCondition(q.value(0).toString(), q.value(1)) : 0;
}

double OrderItems::cashCondition(const QString &tipoPreco, const QVariant &condicaoVista)
{
    // Only the price kinds "CA" and "CO" with a non-null condition give one: "CA" with 12 returns
    // 12, while "CA" with null, or any other kind, returns 0.
    if ((tipoPreco == QLatin1String("CA") || tipoPreco == QLatin1String("CO")) && !condicaoVista.isNull())
        return condicaoVista.toDouble();
    return 0;
}

DataSet &OrderItems::openPriceRow(double tabela, double produto, double condicao, double linha, double peso,
                                  double quantidadePrevista, double item, double campanha)
{
    const DataSet &p = *dm.CDS_Pedido;
    DataSet *row = dm.Q_PPL_TABELA_PRECO;
    // The same shared Q_PPL_TABELA_PRECO is reopened on every call, so the returned reference
    // shows this product's price row only until the next call. A non-zero condicao replaces the
    // order's payment condition.
    row->reopen({
        {QStringLiteral("SEQ_TABELA_PRECO"), tabela},
        {QStringLiteral("SEQ_PRODUTO"), produto},
        {QStringLiteral("CODIGO_EMPRESA"), empresa},
        {QStringLiteral("CODIGO_CLIENTE"), val(p, "CODIGO_CLIENTE")},
        {QStringLiteral("SEQ_CONDICAO_PAGAMENTO"), condicao != 0 ? QVariant(condicao) : val(p, "SEQUENCIAL_CONDICAO_PAGAMENTO")},
        {QStringLiteral("DATA"), val(p, "DATA_EMISSAO")},
        {QStringLiteral("SEQUENCIAL_LINHA"), linha},
        {QStringLiteral("SEQUENCIAL_REGIAO_VENDA"), val(p, "SEQUENCIAL_REGIAO_VENDA")},
        {QStringLiteral("CODIGO_REPRESENTANTE"), val(p, "CODIGO_REPRESENTANTE")},
        {QStringLiteral("SEQ_ESPECIE_COBRANCA"), val(p, "ID_ESPECIE_COBRANCA")},
        {QStringLiteral("ID_SECAO_COMERCIAL"), val(p, "ID_SECAO_COMERCIAL")},
        {QStringLiteral("PESO"), peso},
        {QStringLiteral("QUANTIDADE_PREVISTA"), quantidadePrevista},
        {QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), item},
        {QStringLiteral("ID_CAMPANHA_FIFO"), campanha},
    });
    return *row;
}

namespace {

// PRECO_MAXIMO, SEQUENCIAL_PRODUTO_BASE and PESO_MINIMO_NEGOCIADO are read through val as
// variants, so a null stays distinct from zero; the other columns go through number.
PriceRow priceRowOf(const DataSet &r)
{
    PriceRow row;
    row.vendaLiberada = r.number(QStringLiteral("VENDA_LIBERADA"));
    row.precoFifo = r.number(QStringLiteral("PRECO_FIFO"));
    row.precoAcordo = r.number(QStringLiteral("PRECO_ACORDO"));
    row.precoLiberado = r.number(QStringLiteral("PRECO_LIBERADO"));
    row.precoMinimo = r.number(QStringLiteral("PRECO_MINIMO"));
    row.precoMinimoTabela = r.number(QStringLiteral("PRECO_MINIMO_TABELA"));
    row.precoBase = r.number(QStringLiteral("PRECO_BASE"));
    row.precoPromocao = r.number(QStringLiteral("PRECO_PROMOCAO"));
    row.precoMaximo = val(r, "PRECO_MAXIMO");
    row.precoTabela = r.number(QStringLiteral("PRECO_TABELA"));
    row.tabelaPrecoBase = r.number(QStringLiteral("TABELA_PRECO_BASE"));
    row.sequencialProdutoBase = val(r, "SEQUENCIAL_PRODUTO_BASE");
    row.numeroTabelaBase = val(r, "NUMERO_TABELA_BASE").toString();
    row.pesoMinimoNegociado = val(r, "PESO_MINIMO_NEGOCIADO");
    return row;
}

} // namespace

// temporary marks a row of CDS_TempItemPedido rather than a stored item. The steps run in a fixed
// order: discount kind, context read, product and line, quantity and price of a temporary row,
// product required, item value, order total, limits, prices, billing product, then the
// distribution row. The first refusal throws through refuse, and the steps after it do not run.
void OrderItems::beforePost(DataSet &it, bool temporary)
{
    const DataSet &p = *dm.CDS_Pedido;
    const double pedido = p.number(QStringLiteral("SEQUENCIAL_PEDIDO"));

    // discount kind follows its text
    if (it.findField(QStringLiteral("DESC_TIPO_ACRESCIMO_DESCONTO")) && it.findField(QStringLiteral("TIPO_ACRESCIMO_DESCONTO")))
        it.setValue(QStringLiteral("TIPO_ACRESCIMO_DESCONTO"),
                    tipoAcrescimoDesconto(it.value(QStringLiteral("DESC_TIPO_ACRESCIMO_DESCONTO")).toString(),
                                          it.value(QStringLiteral("TIPO_ACRESCIMO_DESCONTO")).toString()));

    // one read: the product, the order's context, the other items' value, the limits
    const QString codigo = it.value(QStringLiteral("CODIGO_PRODUTO")).toString();
    const double quantidade = it.value(QStringLiteral("QUANTIDADE")).toDouble();
    const double valorUnitario = it.value(QStringLiteral("VALOR_UNITARIO")).toDouble();
    const QVariant clientePedido = val(p, "CODIGO_CLIENTE");
    QVariantMap ctx = firstRow(stmt("regras_item"), {
        {QStringLiteral("CODIGO_PRODUTO"), codigo},
        {QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), val(p, "SEQUENCIAL_CATEGORIA_PEDIDO")},
        {QStringLiteral("SEQUENCIAL_TABELA_PRECO"), val(p, "SEQUENCIAL_TABELA_PRECO")},
        {QStringLiteral("CODIGO_CLIENTE"), clientePedido},
        {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
        // an order being altered counts its stored items, not only the rows added in this attendance
        {QStringLiteral("ITENS_GRAVADOS"), temporary && !modeEdit ? 0 : 1},
    });
    auto col = [&ctx](const char *name) { return ctx.value(QLatin1String(name)); };

    // line, product key and net weight of the product being posted
    const QVariant produto = col("SEQUENCIAL_PRODUTO");
    xPeso = col("PESO_LIQUIDO").toDouble();
    const QString unidadeProduto = col("CODIGO_UNIDADE_MEDIDA").toString();
    // The line is taken only when the product was found; otherwise sequencial_linha and the row's
    // line keep their old values, while SEQUENCIAL_PRODUTO is still overwritten with null.
    if (!produto.isNull()) {
        sequencial_linha = col("SEQUENCIAL_LINHA").toDouble();
        it.setValue(QStringLiteral("SEQUENCIAL_LINHA"), col("SEQUENCIAL_LINHA"));
    }
    it.setValue(QStringLiteral("SEQUENCIAL_PRODUTO"), produto);
    // Price-table validation holds only for a stored value of 1; null or any other value turns it
    // off.
    const bool utilizaTabela = !col("UTILIZA_TABELA_PRECO").isNull() && col("UTILIZA_TABELA_PRECO").toInt() == 1;

    // Temporary rows have their quantity and price checked before the product-required check, so a
    // row with no product can be refused here first.
    if (temporary) {
        if (auto r = checkQuantityAndPrice(quantidade, valorUnitario))
            refuse(*r);
    }

    // item value
    if (blank(produto))
        refuse({QStringLiteral("É necessário informar um produto!"), BoxKind::Aviso, Focus::None});
    const QString tipoUnidade = it.value(QStringLiteral("TIPO_UNIDADE_MEDIDA")).toString();
    // The total depends on both the row's unit type and the product's unit, and it uses the net
    // weight read into xPeso.
    it.setValue(QStringLiteral("VALOR_TOTAL"), calculaValorItem(tipoUnidade, unidadeProduto, quantidade, valorUnitario, xPeso));

    // order value: the other items plus this one
    valor_total_pedido = col("VALOR_OUTROS_ITENS").toDouble() + it.value(QStringLiteral("VALOR_TOTAL")).toDouble();

    // limits
    LimitCheck limits;
    // Both flags block only when they equal 1; a null flag reads as 0 and does not block.
    limits.categoriaBloqueiaPorLimite = col("BLOQUEIO_POR_LIMITE").toDouble() == 1;
    limits.clienteBloqueioLimite = col("BLOQUEIO_LIMITE").toDouble() == 1;
    // The tipoCobranca callback, when set, takes precedence over the order's TIPO.
    limits.tipoCobranca = tipoCobranca ? tipoCobranca() : val(p, "TIPO").toString();
    limits.valorTotalPedido = valor_total_pedido;
    limits.disponivel = col("DISPONIVEL").toDouble();
    limits.limitePedidoCliente = col("LIMITE_PEDIDO").toDouble();
    limits.limitePedidoRede = col("LIMITE_PEDIDO_REDE").toDouble();
    if (auto r = checkLimits(limits))
        refuse(*r);

    // prices
    if (quantidade > 0) {
        const double tabela = p.number(QStringLiteral("SEQUENCIAL_TABELA_PRECO"));
        double peso = 0;
        double prevista = 0;
        // In a mix the expected quantity drives the price, taken from the header for temporary
        // rows or from TOTAL_QUANTIDADE_ITEM for stored ones, and the weight stays 0. Otherwise a
        // "P" row uses its quantity as weight, and any other row multiplies: 10 units at 2.5 kg
        // give 25.
        if (mix) {
            prevista = temporary ? p.number(QStringLiteral("QUANTIDADE_PREVISTA"))
                                 : it.number(QStringLiteral("TOTAL_QUANTIDADE_ITEM"));
        } else {
            peso = tipoUnidade == QLatin1String("P") ? quantidade : quantidade * xPeso;
        }
        // A cash condition of 0 makes openPriceRow use the order's payment condition.
        const DataSet &row = openPriceRow(tabela, produto.toDouble(),
                                          cashCondition(col("TIPO_PRECO").toString(), col("CONDICAO_PAGAMENTO_VISTA")),
                                          it.value(QStringLiteral("SEQUENCIAL_LINHA")).toDouble(), peso, prevista,
                                          it.number(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")),
                                          it.number(QStringLiteral("ID_CAMPANHA_FIFO")));
        PriceCheck check;
        check.codigoProduto = codigo;
        check.descricao = it.findField(QStringLiteral("DESCRICAO")) ? it.value(QStringLiteral("DESCRICAO")).toString() : QString();
        check.valorUnitario = valorUnitario;
        check.idCampanhaFifo = it.number(QStringLiteral("ID_CAMPANHA_FIFO"));
        check.fifoCampaignSelected = fifoCampaignSelected();
        check.abaixoTabela = itemPedidoAbaixoTabela() != 0;
        check.condicaoDescontoAcrescer = p.number(QStringLiteral("CONDICAO_DESCONTO_ACRESCER")) == 1;
        check.validaTabelaPreco = utilizaTabela;
        // The verdict's effects are written before its refusal is raised, so a refused row still
        // carries the table price, negotiated weight and minimum it was given.
        const PriceVerdict v = checkPrices(check, priceRowOf(row));
        // The table price is written only where the row has a VALOR_UNITARIO_TABELA column.
        if (v.effects.valorUnitarioTabela && it.findField(QStringLiteral("VALOR_UNITARIO_TABELA")))
            it.setValue(QStringLiteral("VALOR_UNITARIO_TABELA"), *v.effects.valorUnitarioTabela);
        if (v.effects.pesoMinimoNegociado)
            it.setValue(QStringLiteral("PESO_MINIMO_NEGOCIADO"), *v.effects.pesoMinimoNegociado);
        if (v.effects.valorUnitarioMinimo)
            it.setValue(QStringLiteral("VALOR_UNITARIO_MINIMO"), *v.effects.valorUnitarioMinimo);
        if (v.refusal)
            refuse(*v.refusal);
    }

    // billing product
    if (it.findField(QStringLiteral("CODIGO_PRODUTO_FATURAMENTO"))) {
        const QString faturamento = it.value(QStringLiteral("CODIGO_PRODUTO_FATURAMENTO")).toString();
        // An empty billing code clears the key; otherwise the key is looked up in
        // VANTO_VEN.PRODUTO by product code.
        it.setValue(QStringLiteral("SEQUENCIAL_PRODUTO_FATURAMENTO"),
                    faturamento.isEmpty() ? QVariant()
                                          : BuscaValor(QStringLiteral("VANTO_VEN.PRODUTO"), QStringLiteral("SEQUENCIAL_PRODUTO"),
                                                       QStringLiteral("CODIGO_PRODUTO"), faturamento));
    }

    // a distributed order keeps one distribution row per item
    if (!temporary && p.number(QStringLiteral("DISTRIBUICAO_REDE")) == 1 && !blank(it.value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")))) {
        // Items that have no SEQUENCIAL_ITEM_PEDIDO yet are skipped, and so are temporary rows and
        // orders whose DISTRIBUICAO_REDE is not 1.
        execSql(stmt("garante_distribuicao_item"),
                {{QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), it.value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"))},
                 {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
    }
}

void OrderItems::CDS_ItemPedidoEdicaoBeforeDelete(DataSet &item)
{
    // A refusal throws from refuse, so the dataset's delete does not go ahead.
    if (auto r = checkDelete(modeEdit, item.number(QStringLiteral("QUANTIDADE_CORTE")), item.number(QStringLiteral("QUANTIDADE"))))
        refuse(*r);
}

// --- storing

void OrderItems::InsereProdutos(DataSet &cat)
{
    // The catalogue row is written to the temporary items before the try, so a failure of that
    // write leaves nothing to undo. "UN" becomes unit type "U"; anything else, even empty, becomes
    // "P".
    const double produto = cat.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble();
    const double pedido = dm.CDS_Pedido->number(QStringLiteral("SEQUENCIAL_PEDIDO"));
    execSql(stmt("grava_temp_item"), {
        {QStringLiteral("SEQUENCIAL_PRODUTO"), produto},
        {QStringLiteral("QUANTIDADE"), cat.value(QStringLiteral("QUANTIDADE"))},
        {QStringLiteral("VALOR_UNITARIO"), cat.value(QStringLiteral("VALOR_UNITARIO"))},
        {QStringLiteral("VALOR_TOTAL"), cat.value(QStringLiteral("VALOR_TOTAL"))},
        {QStringLiteral("TIPO_UNIDADE_MEDIDA"),
         cat.value(QStringLiteral("UNIDADE_MEDIDA_PEDIDO")).toString() == QLatin1String("UN") ? QStringLiteral("U") : QStringLiteral("P")},
        {QStringLiteral("ID_CAMPANHA_FIFO"), cat.value(QStringLiteral("ID_CAMPANHA_FIFO"))},
        {QStringLiteral("OBSERVACAO"), cat.value(QStringLiteral("OBSERVACAO_ITEM"))},
    });
    DataSet *temp = dm.CDS_TempItemPedido;
    try {
        // the item's credit check and its write, one network at a time
        CreditLock::Scope credit(dm.creditLock, dm.CDS_Pedido->number(QStringLiteral("CODIGO_CLIENTE")));
        reopenTemp();
        // A product the temporary items do not contain stores nothing and raises no error. When it
        // is found, the row is posted and then left in edit while P_Incluir_item_Pedido stores it.
        if (temp->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto)) {
            temp->edit();
            temp->post();
            temp->edit();
            P_Incluir_item_Pedido();
        }
    } catch (...) {
        // the product leaves the order; an item stored before this attendance stays
        if (temp->isActive())
            temp->cancelUpdates();
        if (dm.CDS_Item && dm.CDS_Item->isActive() && dm.CDS_Item->isEditing())
            dm.CDS_Item->cancel();
        try {
            Transaction t;
            execSql(stmt("exclui_temp_produto"), {{QStringLiteral("SEQUENCIAL_PRODUTO"), produto}});
            if (!modeEdit)
                execSql(stmt("exclui_itens_produto"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                                       {QStringLiteral("SEQUENCIAL_PRODUTO"), produto}});
            t.commit();
            // A pending edit of the catalogue row is cancelled first, so that only the cleared
            // quantity and unit are posted.
            if (cat.isEditing())
                cat.cancel();
            cat.edit();
            cat.setValue(QStringLiteral("QUANTIDADE"), QVariant());
            cat.setValue(QStringLiteral("UNIDADE_MEDIDA_PEDIDO"), QVariant());
            cat.post();
            reopenTemp();
            if (dm.CDS_ItemPedidoEdicao->isActive())
                dm.CDS_ItemPedidoEdicao->refresh();
        } catch (const TmError &) {
            // the first error is the one the operator must see
        }
        throw;
    }
    // P_Incluir_item_Pedido left the temporary items reopened
}

// Works on the current temporary row and does nothing when there is none. Rows with zero quantity
// or zero table price are not written, yet localizaItemPedido still runs for them inside the same
// transaction.
void OrderItems::P_Incluir_item_Pedido()
{
    DataSet *temp = dm.CDS_TempItemPedido;
    if (!temp->isActive() || temp->isEmpty())
        return;
    const DataSet &p = *dm.CDS_Pedido;
    const double pedido = p.number(QStringLiteral("SEQUENCIAL_PEDIDO"));
    const double produto = temp->value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble();
    try {
        Transaction t;
        if (temp->number(QStringLiteral("QUANTIDADE")) > 0 && temp->number(QStringLiteral("VALOR_UNITARIO_TABELA")) > 0) {
            const QVariantMap chave = {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                       {QStringLiteral("SEQUENCIAL_PRODUTO"), produto}};
            // the split over the stores goes with the item it belongs to: kept for the new one
            QSqlQuery split = execSql(stmt("q_distribuicao_item_produto"), chave);
            // Only column 0 of the first distribution row is kept; it is null when the product had
            // no split.
            const QVariant linha = split.next() ? split.value(0) : QVariant();
            execSql(stmt("exclui_itens_produto"), chave);
            // The campaign comes from CDS_Campanha here, whereas InsereItemPedido takes each
            // temporary row's own ID_CAMPANHA_FIFO.
            incluirItemPedido(p, *temp, pedido, produto, QVariant(dm.CDS_Campanha->number(QStringLiteral("ID_CAMPANHA_FIFO"))));
            // With a split, the distribution now on the product is deleted and the line read
            // before is written back, keyed by order and product.
            if (!linha.isNull()) {
                execSql(stmt("exclui_distribuicao_produto"), chave);
                QVariantMap restaura = chave;
                restaura.insert(QStringLiteral("LINHA"), linha);
                execSql(stmt("restaura_distribuicao_produto"), restaura);
            }
        }
        localizaItemPedido(produto, pedido);
        t.commit();
    } catch (const TmError &e) {
        temp->cancelUpdates();
        {
            Transaction t;
            // Only a quantity refusal drops the product's temporary row; after any other error the
            // row stays for the operator to correct.
            if (isQuantityRefusal(e))
                excluiTempProduto(produto);
            // an order being altered keeps the item it had before this attendance
            if (!modeEdit)
                execSql(stmt("exclui_itens_produto"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                                       {QStringLiteral("SEQUENCIAL_PRODUTO"), produto}});
            t.commit();
        }
        // The rows are reopened and their updates cancelled again, so the reopened set holds no
        // pending change when the error is rethrown.
        reopenTemp();
        temp->cancelUpdates();
        throw;
    }
    reopenTemp();
}

// Stores every temporary row. The credit scope spans the whole method, so the lock is held through
// the error message below and released only on return or rethrow.
void OrderItems::InsereItemPedido()
{
    DataSet *temp = dm.CDS_TempItemPedido;
    if (!temp->isActive() || temp->isEmpty())
        return;
    const double pedido = dm.CDS_Pedido->number(QStringLiteral("SEQUENCIAL_PEDIDO"));
    // the items' credit checks and their writes, one network at a time
    CreditLock::Scope credit(dm.creditLock, dm.CDS_Pedido->number(QStringLiteral("CODIGO_CLIENTE")));
    // Each row is edited and posted once before any write, in a separate loop.
    for (temp->first(); !temp->eof(); temp->next()) {
        temp->edit();
        temp->post();
    }
    // Holds the product of the row being written, so the catch knows which one failed; it stays 0
    // when the failure comes before the first row is read.
    double produto = 0;
    try {
        Transaction t;
        for (temp->first(); !temp->eof(); temp->next()) {
            produto = temp->value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble();
            // Rows with zero quantity or zero table price are passed over without a write and
            // without localizaItemPedido.
            if (temp->number(QStringLiteral("QUANTIDADE")) <= 0 || temp->number(QStringLiteral("VALOR_UNITARIO_TABELA")) <= 0)
                continue;
            QSqlQuery q = execSql(stmt("atualiza_item_pedido"), {
                {QStringLiteral("QUANTIDADE"), val(*temp, "QUANTIDADE")},
                {QStringLiteral("VALOR_UNITARIO"), val(*temp, "VALOR_UNITARIO")},
                {QStringLiteral("TIPO_UNIDADE_MEDIDA"), val(*temp, "TIPO_UNIDADE_MEDIDA")},
                {QStringLiteral("OBSERVACAO"), val(*temp, "OBSERVACAO_ITEM")},
                {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                {QStringLiteral("SEQUENCIAL_PRODUTO"), produto},
            });
            // No row updated means the order has no stored item for this product yet, so it is
            // inserted through the item procedure.
            if (q.numRowsAffected() == 0) {
                incluirItemPedido(*dm.CDS_Pedido, *temp, pedido, produto, val(*temp, "ID_CAMPANHA_FIFO"));
            }
            localizaItemPedido(produto, pedido);
        }
        t.commit();
    } catch (const TmError &e) {
        temp->cancelUpdates();
        // A quantity refusal drops the product's temporary row without a message here; every other
        // error is shown before the rethrow.
        const bool quantity = isQuantityRefusal(e);
        if (quantity)
            excluiTempProduto(produto);
        if (!quantity)
            Notices::error(e.message());
        reopenTemp();
        temp->cancelUpdates();
        throw;
    }
    reopenTemp();
}

void OrderItems::localizaItemPedido(double produto, double pedido)
{
    // written directly: a post here would run the item rules again
    execSql(stmt("localiza_item_pedido"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                           {QStringLiteral("SEQUENCIAL_PRODUTO"), produto}});
}

bool OrderItems::isQuantityRefusal(const TmError &e)
{
    return e.code() == kQuantityRefusal;
}

// --- deleting

void OrderItems::excluiItemPedido(double sequencialItemPedido)
{
    // The temporary row and the stored item are removed in one transaction, both keyed by the
    // item's sequence.
    Transaction t;
    const QVariantMap key = {{QStringLiteral("SEQ_ITEM_PEDIDO"), sequencialItemPedido}};
    execSql(stmt("exclui_temp_item"), key);
    execSql(stmt("exclui_item_pedido"), key); // its distribution row goes with it
    t.commit();
}

void OrderItems::excluiTempProduto(double produto)
{
    // Has no transaction of its own; the storing paths call it inside theirs.
    execSql(stmt("exclui_temp_produto"), {{QStringLiteral("SEQUENCIAL_PRODUTO"), produto}});
}

void OrderItems::limpaTempItem()
{
    // An order being altered keeps its temporary rows.
    if (modeEdit)
        return;
    DataSet *temp = dm.CDS_TempItemPedido;
    // The module's limpaTempItens runs only when rows exist, but an open dataset is refreshed
    // either way.
    if (temp->isActive() && !temp->isEmpty())
        dm.limpaTempItens();
    if (temp->isActive())
        temp->refresh();
}

// --- client and parameters

bool OrderItems::clienteBloqueado(double codigoCliente)
{
    // Charge type "CT" is never treated as blocked; otherwise only the status "B" blocks, showing
    // an error and returning true. A client with no row is not blocked.
    const QString tipo = tipoCobranca ? tipoCobranca() : val(*dm.CDS_Pedido, "TIPO").toString();
    if (tipo == QLatin1String("CT"))
        return false;
    QSqlQuery q = execSql(stmt("bloqueio_cliente"), {{QStringLiteral("CODIGO_CLIENTE"), codigoCliente}});
    if (q.next() && q.value(0).toString() == QLatin1String("B")) {
        Notices::error(QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"));
        return true;
    }
    return false;
}

bool OrderItems::ValidaTabelaPreco()
{
    try {
        // Only a stored 1 enables the price table; null, any other value or a TmError gives false.
        const QVariant v = BuscaConfigVanto(QStringLiteral("UTILIZA_TABELA_PRECO"));
        return !v.isNull() && v.toInt() == 1;
    } catch (const TmError &) {
        return false;
    }
}

// --- minimum prices and the negotiated mix

void OrderItems::ItemPreenchePrecoMinimo(double tabelaSelecionada, double campanhaSelecionada)
{
    const DataSet &p = *dm.CDS_Pedido;
    // Nothing is filled while orderOpenForMinimum rejects the order's FECHADO value, nor when the
    // items dataset is closed or empty.
    if (!orderOpenForMinimum(val(p, "FECHADO")))
        return;
    DataSet *items = dm.CDS_Item;
    if (!items || !items->isActive() || items->isEmpty())
        return;
    // A missing field gives index -1, which number reads as 0, as it does any value that is not
    // numeric.
    auto column = [items](const char *name) {
        const Field *f = items->findField(QLatin1String(name));
        return f ? f->index() : -1;
    };
    auto number = [items](int row, int field) {
        bool ok = false;
        const double v = field < 0 ? 0 : items->rowValue(row, field).toDouble(&ok);
        return ok ? v : 0;
    };
    const int fProduto = column("SEQUENCIAL_PRODUTO"), fLinha = column("SEQUENCIAL_LINHA"),
              fTotal = column("TOTAL_QUANTIDADE_ITEM"), fFator = column("QUANTIDADE_ITEM_FATOR"),
              fItem = column("SEQUENCIAL_ITEM_PEDIDO"), fCampanha = column("ID_CAMPANHA_FIFO"),
              fMinimo = column("PRECO_MINIMO");
    // An altered order uses its stored table and each row's own campaign; a new order uses the
    // table and campaign selected.
    const double tabela = modeEdit ? p.number(QStringLiteral("SEQUENCIAL_TABELA_PRECO")) : tabelaSelecionada;
    const double prevista = p.number(QStringLiteral("QUANTIDADE_PREVISTA"));
    QStringList rows, produtos, linhas, quantidades, itens, campanhas;
    // With 17 significant digits an integral key prints in full, e.g. 1234567 as "1234567".
    auto text = [](double v) { return QString::number(v, 'g', 17); };
    for (int r = 0; r < items->recordCount(); ++r) {
        rows << QString::number(r);
        produtos << text(number(r, fProduto));
        linhas << text(number(r, fLinha));
        quantidades << text(minimumPriceQuantity(mix, prevista, number(r, fTotal), number(r, fFator)));
        itens << text(number(r, fItem));
        campanhas << text(modeEdit ? number(r, fCampanha) : campanhaSelecionada);
    }
    // Each list becomes one array literal: rows 0, 1 and 2 give "{0,1,2}", so a single statement
    // prices every row.
    auto array = [](const QStringList &values) { return QLatin1Char('{') + values.join(QLatin1Char(',')) + QLatin1Char('}'); };
    QSqlQuery q = execSql(stmt("precos_minimos"), {
        {QStringLiteral("LINHAS_ITEM"), array(rows)},
        {QStringLiteral("PRODUTOS"), array(produtos)},
        {QStringLiteral("LINHAS"), array(linhas)},
        {QStringLiteral("QUANTIDADES"), array(quantidades)},
        {QStringLiteral("ITENS"), array(itens)},
        {QStringLiteral("CAMPANHAS"), array(campanhas)},
        {QStringLiteral("SEQ_TABELA_PRECO"), tabela},
        {QStringLiteral("CODIGO_EMPRESA"), empresa},
        {QStringLiteral("CODIGO_CLIENTE"), val(p, "CODIGO_CLIENTE")},
        {QStringLiteral("SEQ_CONDICAO_PAGAMENTO"), val(p, "SEQUENCIAL_CONDICAO_PAGAMENTO")},
        {QStringLiteral("DATA"), val(p, "DATA_EMISSAO")},
        {QStringLiteral("SEQUENCIAL_REGIAO_VENDA"), val(p, "SEQUENCIAL_REGIAO_VENDA")},
        {QStringLiteral("CODIGO_REPRESENTANTE"), val(p, "CODIGO_REPRESENTANTE")},
        {QStringLiteral("SEQ_ESPECIE_COBRANCA"), val(p, "ID_ESPECIE_COBRANCA")},
        {QStringLiteral("ID_SECAO_COMERCIAL"), val(p, "ID_SECAO_COMERCIAL")},
    });
    // a display column: written into the rows as read, so no item rule runs again
    while (q.next()) {
        // Column 0 is the row index sent in LINHAS_ITEM and column 1 its minimum; zero or negative
        // minima leave the row's column as it was.
        const double minimo = q.value(1).toDouble();
        if (minimo > 0)
            items->setReadValue(q.value(0).toInt(), fMinimo, Fmt::formatFloat(QStringLiteral("###,##0.0000"), minimo));
    }
}

bool OrderItems::verificaPrecoMinimo()
{
    // While the order is not open for minimums, the flag from the last check is returned
    // unchanged.
    if (!orderOpenForMinimum(val(*dm.CDS_Pedido, "FECHADO")))
        return vExisteValorAbaixoMinimo;
    vExisteValorAbaixoMinimo = false;
    DataSet *items = dm.CDS_Item;
    // A closed items dataset resets the flag and reports no price below minimum.
    if (!items || !items->isActive())
        return false;
    const int minimo = items->fieldByName(QStringLiteral("PRECO_MINIMO"))->index();
    const int preco = items->fieldByName(QStringLiteral("VALOR_UNITARIO"))->index();
    for (int r = 0; r < items->recordCount(); ++r) {
        // The loop does not stop at the first hit; once any row is below its minimum the flag
        // stays true.
        if (belowMinimum(items->rowValue(r, minimo), items->rowValue(r, preco).toDouble()))
            vExisteValorAbaixoMinimo = true;
    }
    return vExisteValorAbaixoMinimo;
}

void OrderItems::atualizaRestanteMix()
{
    DataSet *p = dm.CDS_Pedido;
    if (!p->isActive() || p->isEmpty())
        return;
    const QVariant fechado = p->value(QStringLiteral("FECHADO"));
    // Only an order whose FECHADO is blank or 0 gets its remainder recomputed.
    if (!blank(fechado) && fechado.toDouble() != 0)
        return;
    DataSet *items = modeEdit ? dm.CDS_ItemPedidoEdicao : dm.CDS_TempItemPedido;
    const bool hasItems = items->isActive() && !items->isEmpty();
    // When items exist, the remainder is written only while the header is being edited; with no
    // items it is written even outside edit, through its own edit and post.
    if (hasItems && !p->isEditing())
        return;
    // TOTAL_QUANTIDADE_ITEM is read from the items dataset's current row.
    const double restante = restanteMix(hasItems, p->number(QStringLiteral("QUANTIDADE_PREVISTA")),
                                        hasItems ? items->number(QStringLiteral("TOTAL_QUANTIDADE_ITEM")) : 0);
    const bool editing = p->isEditing();
    if (!editing)
        p->edit();
    p->setValue(QStringLiteral("RESTANTE_MIX_PRODUTO"), restante);
    if (!editing)
        p->post();
}

void OrderItems::recalculaPrecosMix(DataSet &s, DataSet *catalogue)
{
    const DataSet &p = *dm.CDS_Pedido;
    const double pedido = p.number(QStringLiteral("SEQUENCIAL_PEDIDO"));
    const double tabela = p.number(QStringLiteral("SEQUENCIAL_TABELA_PRECO"));
    // The cash condition is looked up once for the whole loop; the weight is passed as 0 and the
    // header's expected quantity drives every row's price.
    const double condicao = cashCondition(tabela);
    ControlsFreezer freeze(&s);
    for (s.first(); !s.eof(); s.next()) {
        const DataSet &row = openPriceRow(tabela, s.number(QStringLiteral("SEQUENCIAL_PRODUTO")), condicao,
                                          s.number(QStringLiteral("SEQUENCIAL_LINHA")), 0,
                                          p.number(QStringLiteral("QUANTIDADE_PREVISTA")),
                                          s.number(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")),
                                          s.number(QStringLiteral("ID_CAMPANHA_FIFO")));
        const double minimo = row.number(QStringLiteral("PRECO_MINIMO"));
        // Rows with no positive minimum are left as they are.
        if (minimo > 0) {
            const QVariant peso = val(row, "PESO_MINIMO_NEGOCIADO");
            const double minimoTabela = row.number(QStringLiteral("PRECO_MINIMO_TABELA"));
            DataSet *item = dm.CDS_Item;
            // the direct update and the post stand or fall together
            Transaction t;
            execSql(stmt("atualiza_preco_mix"), {{QStringLiteral("PRECO_MINIMO"), minimo},
                                                  {QStringLiteral("PESO_MINIMO_NEGOCIADO"), peso},
                                                  {QStringLiteral("PRECO_MINIMO_TABELA"), minimoTabela},
                                                  {QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), val(s, "SEQUENCIAL_ITEM_PEDIDO")},
                                                  {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
            if (item && item->isActive()) {
                item->edit();
                item->setValue(QStringLiteral("VALOR_UNITARIO"), minimo);
                item->setValue(QStringLiteral("PESO_MINIMO_NEGOCIADO"), peso);
                item->setValue(QStringLiteral("VALOR_UNITARIO_TABELA"), minimoTabela);
                item->setValue(QStringLiteral("VALOR_UNITARIO_MINIMO"), minimo);
                try {
                    // If the post is refused, the row is cancelled and the exception leaves the
                    // loop, so the commit is not reached and the rows after it are not repriced.
                    item->post();
                } catch (...) {
                    // refused: the row goes back as it was and the repricing stops here
                    if (item->isEditing())
                        item->cancel();
                    throw;
                }
            }
            t.commit();
            // The catalogue is updated only after the commit, and only while it is open, not in
            // edit and holds the product.
            if (catalogue && catalogue->isActive() && !catalogue->isEditing()
                && catalogue->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), s.value(QStringLiteral("SEQUENCIAL_PRODUTO")))) {
                catalogue->edit();
                catalogue->setValue(QStringLiteral("VALOR_UNITARIO"), minimo);
                catalogue->post();
            }
        }
        // A pending edit on s is discarded before moving to the next row.
        if (s.isEditing())
            s.cancel();
    }
}

double OrderItems::calculaPrecoMinimoItem(DataSet &r, double quantidade, double pesoMedio, double campanhaSelecionada)
{
    const DataSet &p = *dm.CDS_Pedido;
    // The item defaults to 0 and the campaign to the selected one when the row has no such column.
    const double item = r.findField(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")) ? r.number(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")) : 0;
    const double campanha = r.findField(QStringLiteral("ID_CAMPANHA_FIFO")) ? r.number(QStringLiteral("ID_CAMPANHA_FIFO"))
                                                                          : campanhaSelecionada;
    const double tabela = p.number(QStringLiteral("SEQUENCIAL_TABELA_PRECO"));
    // The row's product by its key: a code need not be a number ("01001", "P-0010").
    double produto = 0;
    double linha = 0;
    {
        QSqlQuery q = execSql(stmt("produto_item"), {{QStringLiteral("SEQUENCIAL_PRODUTO"), r.number(QStringLiteral("SEQUENCIAL_PRODUTO"))}});
        if (q.next()) {
            produto = q.value(0).toDouble();
            // Column 0 is the product key and column 3 its line; with no row both stay 0.
            linha = q.value(3).toDouble();
        }
    }
    const bool porPeso = r.value(QStringLiteral("UNIDADE_MEDIDA_PEDIDO")).toString() == QLatin1String("KG");
    // In a mix the weight is 0; otherwise a "KG" row uses its quantity and any other row
    // multiplies: 12 units at 1.5 give 18.
    const double peso = mix ? 0 : (porPeso ? quantidade : quantidade * pesoMedio);
    const double prevista = mix ? p.number(QStringLiteral("QUANTIDADE_PREVISTA")) : 0;
    const DataSet &row = openPriceRow(tabela, produto, cashCondition(tabela), linha, peso, prevista, item, campanha);
    const double price = precoProposto(priceRowOf(row));
    // The proposed price is stored as the temporary row's minimum before it is returned.
    execSql(stmt("grava_preco_minimo_temp"), {{QStringLiteral("VALOR_UNITARIO_MINIMO"), price},
                                              {QStringLiteral("SEQUENCIAL_PRODUTO"), produto}});
    return price;
}

OrderItems::ProdutoItem OrderItems::dadosProdutoItem(double sequencialProduto)
{
    ProdutoItem d;
    // The emission date is the server's current date and time, not the order's DATA_EMISSAO.
    QSqlQuery q = execSql(stmt("produto_item_dialogo"), {{QStringLiteral("codigo_empresa"), empresa},
                                                         {QStringLiteral("data_emissao"), DataHoraServidor()},
                                                         {QStringLiteral("sequencial_produto"), sequencialProduto}});
    // With no row, the ProdutoItem keeps its default values.
    if (q.next()) {
        d.unidadeFaturamento = q.value(0).toString();
        d.unidadePeso = q.value(1).toString();
        d.unidadeMedida = q.value(2).toString();
        d.quantidadeEmbalagem = q.value(3).toDouble();
        d.pesoLiquido = q.value(4).toDouble();
    }
    return d;
}
