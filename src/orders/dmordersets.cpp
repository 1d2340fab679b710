// Order sets of the order data module: the editable order, item and
// distribution sets, the price row, the distribution slots and the item rules.
#include "dataset/flags.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "orders/dmsets.h"

#include <memory>

using namespace dm;

namespace {

// Order columns never written by the module, computed ones included.
const QStringList &camposNaoGravadosPedido()
{
    // Built once on first use and handed to SetFlagField when the order set opens, marking each
    // name as not written.
    static const QStringList names = {
        // columns of the order that other programs keep
        QStringLiteral("SEQUENCIAL_COTA"), QStringLiteral("SEQUENCIAL_TRANSPORTADORA"),
        QStringLiteral("SEQUENCIAL_REDESPACHO"), QStringLiteral("SEQUENCIAL_MOTIVO_CANCELAMENTO"),
        QStringLiteral("COMISSAO"), QStringLiteral("DATA_APROVACAO"), QStringLiteral("DATA_CANCELAMENTO"),
        QStringLiteral("PREFERENCIA_FATURAMENTO"), QStringLiteral("DATA_FATURAMENTO"),
        QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("CODIGO_NATUREZA_REMESSA"),
        QStringLiteral("SEQUENCIAL_FATURA"), QStringLiteral("IMPRESSO"), QStringLiteral("FORMA_PEDIDO"),
        QStringLiteral("CODIGO_ERRO"), QStringLiteral("HORA_CHEGADA"), QStringLiteral("DATA_AGENDAMENTO"),
        QStringLiteral("USUARIO_AGENDAMENTO"), QStringLiteral("MOTIVO_AGENDAMENTO"), QStringLiteral("HORA_INICIAL"),
        QStringLiteral("HORA_FINAL"), QStringLiteral("REIMPRIMIR_NOTA"), QStringLiteral("SEQUENCIAL_PEDIDO_ORIGEM"),
        QStringLiteral("DATA_IMPRESSAO_NOTA"), QStringLiteral("MOTIVO_PENDENCIA"),
        QStringLiteral("SEQUENCIAL_PEDIDO_PRINCIPAL"), QStringLiteral("ID_MOVIMENTO_CHEQUE"),
        QStringLiteral("FORMATO_TROCA"), QStringLiteral("ID_CHEQUE_TROCA"), QStringLiteral("DATA_VENCIMENTO"),
        QStringLiteral("ID_SAFRA_CULTURA"), QStringLiteral("ID_PROPRIEDADE_RURAL"),
        QStringLiteral("ID_TIPO_FATURAMENTO"), QStringLiteral("QUANTIDADE_ITENS"), QStringLiteral("ENTREGA_IMEDIATA"),
        QStringLiteral("VALOR_NEGOCIADO"), QStringLiteral("CODIGO_EMPRESA_TRANSFERENCIA"),
        QStringLiteral("PERCENTUAL_FRETE"), QStringLiteral("MARGEM_PEDIDO"), QStringLiteral("USUARIO_ALTERACAO"),
        QStringLiteral("ID_CONTRATO"), QStringLiteral("EXPEDIDO"),
        // derived columns
        QStringLiteral("RAZAO_SOCIAL_CLIENTE"), QStringLiteral("DESCRICAO_CATEGORIA"), QStringLiteral("NUMERO_TABELA"),
        QStringLiteral("DESCRICAO_TABELA"), QStringLiteral("ESPECIE_COBRANCA"), QStringLiteral("DESCRICAO_CONDICAO"),
        QStringLiteral("COBRANCA"), QStringLiteral("LOCAL_ENTREGA"), QStringLiteral("RESTANTE_MIX_PRODUTO"),
        QStringLiteral("PED_DESCRICAO_CATEGORIA"), QStringLiteral("PED_DESCRICAO_TABELA_PRECO"),
        QStringLiteral("PED_DESCRICAO_COND_PGTO"), QStringLiteral("VALOR_TOTAL"), QStringLiteral("PESO_TOTAL"),
        QStringLiteral("QTDE_TOTAL"), QStringLiteral("CARTAO_SITUACAO"), QStringLiteral("DESCRICAO_CARTAO_SITUACAO"),
        QStringLiteral("TIPO"),
        // joined from other tables
        QStringLiteral("NOME_FANTAZIA"), QStringLiteral("VARIACAO_UNIDADE_VENDIDA"),
        QStringLiteral("TIPO_QTDE_NEGOCIADA"), QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"),
        QStringLiteral("RAZAO_CLIENTE_REMESSA"), QStringLiteral("FANTASIA_CLIENTE_REMESSA"),
    };
    return names;
}

// Item columns never written: the listed ones and every other computed or joined one.
const QStringList &camposNaoGravadosItem()
{
    // Shared by the order items and the temporary items; the order-item open flags the
    // last-purchase and total columns on top of these.
    static const QStringList names = {
        QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("VALOR_UNITARIO_TABELA"), QStringLiteral("DESCRICAO"),
        QStringLiteral("DESC_TIPO_UNIDADE_MEDIDA"), QStringLiteral("SEQUENCIAL_LINHA"),
        QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QStringLiteral("DESC_TIPO_ACRESCIMO_DESCONTO"),
        QStringLiteral("CODIGO_PRODUTO_FATURAMENTO"), QStringLiteral("NOME_PRODUTO_FATURAMENTO"),
        QStringLiteral("QTDE_DISPONIVEL_PRODUCAO"), QStringLiteral("PESO_DISPONIVEL_PRODUCAO"),
        QStringLiteral("QTDE_ULTIMA_COMPRA"), QStringLiteral("QTDE_UN"), QStringLiteral("QTDE_UN_TOTAL"),
        QStringLiteral("PESO"),
        QStringLiteral("UNIDADE_MEDIDA_PEDIDO"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CODIGO_CLIENTE"),
        QStringLiteral("FORMA_EXPEDICAO_PADRAO"), QStringLiteral("QUANTIDADE_ITEM_FATOR"),
        QStringLiteral("PRECO_MINIMO"), QStringLiteral("PESO_TOTAL"), QStringLiteral("VALOR_TOTAL_PEDIDO"),
        QStringLiteral("TOTAL_QUANTIDADE_ITEM"),
    };
    return names;
}

// Formats of both item sets, with those of one of them.
Formats formatosItens(Formats extra = {})
{
    // Extra groups are appended after the common ones; the temporary item set passes one for
    // QTDE_ULTIMA_COMPRA, the order item set passes none.
    Formats f = {
        {{"VALOR_UNITARIO", "VALOR_ULTIMA_COMPRA"}, "#,####0.0000"},
        {{"VALOR_TOTAL"}, ",0.00"},
        {{"QUANTIDADE", "PESO"}, ",0.000"},
        {{"PESO_DISPONIVEL_PRODUCAO"}, "#,###,###,##0.000"},
        {{"QTDE_UN", "QTDE_UN_TOTAL"}, "#,###,###,##0.##"},
        {{"PESO_TOTAL"}, ",0.0"},
        {{"VALOR_TOTAL_PEDIDO"}, "#,####0.00"},
    };
    f.insert(f.end(), extra.begin(), extra.end());
    return f;
}

// Defaults of a new item, temporary or of an order.
void padroesItem(DataSet &ds)
{
    // Each code column is set together with its description column, and the adjustment amount to
    // 0, so a row is consistent from insert on.
    ds.setValue(QStringLiteral("DESC_TIPO_UNIDADE_MEDIDA"), QStringLiteral("Unidade"));
    ds.setValue(QStringLiteral("TIPO_UNIDADE_MEDIDA"), QStringLiteral("U"));
    ds.setValue(QStringLiteral("DESC_TIPO_ACRESCIMO_DESCONTO"), QStringLiteral("-$"));
    ds.setValue(QStringLiteral("TIPO_ACRESCIMO_DESCONTO"), QStringLiteral("DV"));
    ds.setValue(QStringLiteral("ACRESCIMO_DESCONTO"), 0.0);
}

// Written to its table at every post and delete; refused rows go to the reconcile dialog.
void editavel(DataSet &ds, const QString &table)
{
    // The after-post and after-delete handlers apply pending changes at once, so each edit reaches
    // the table one row at a time; callers may replace these handlers afterwards.
    ds.setUpdateTable(table);
    ds.events.afterPost = [](DataSet &d) { d.applyUpdates(); };
    ds.events.afterDelete = [](DataSet &d) { d.applyUpdates(); };
    // The reconcile handler is set only when the module has one; otherwise the set's own reconcile
    // event is left as it was.
    if (const auto &handler = TDMTelemarketing::reconcileHandler())
        ds.events.reconcileError = handler;
}

// --- the order

void pedidoAberto(TDMTelemarketing &, DataSet &d)
{
    // Marks SEQUENCIAL_PEDIDO as the key and every listed order column as not written.
    SetFlagKey(d, {QStringLiteral("SEQUENCIAL_PEDIDO")});
    SetFlagField(d, camposNaoGravadosPedido());
}

void configuraPedido(TDMTelemarketing &dm, DataSet &ds)
{
    // editavel must run first, because the lines below overwrite events it sets, afterDelete among
    // them.
    editavel(ds, QStringLiteral("VANTO_VEN.PEDIDO"));
    ds.events.afterDelete = nullptr; // orders are removed by their own statements
    ds.events.afterInsert = dm.forward(&AttendanceEvents::CDS_PedidoAfterInsert);
    ds.events.beforePost = dm.forward(&AttendanceEvents::CDS_PedidoBeforePost);
}

// --- items of an order

void itensAbertos(TDMTelemarketing &, DataSet &d)
{
    // Items are keyed by SEQUENCIAL_ITEM_PEDIDO; that key and FORMA_EXPEDICAO_PADRAO are then
    // marked required.
    SetFlagKey(d, {QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")});
    SetFlagField(d, camposNaoGravadosItem());
    // the last purchase is read from other orders here (temporary items keep their own)
    SetFlagField(d, {QStringLiteral("DATA_ULTIMA_COMPRA"), QStringLiteral("VALOR_ULTIMA_COMPRA")});
    // the item value is computed here; the item rules set it for the limits
    SetFlagField(d, {QStringLiteral("VALOR_TOTAL")});
    // OBSERVACAO_ITEM is matched to the table column observacao through its origin name.
    d.fieldByName(QStringLiteral("OBSERVACAO_ITEM"))->setOriginName(QStringLiteral("observacao"));
    d.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"))->setRequired(true);
    d.fieldByName(QStringLiteral("FORMA_EXPEDICAO_PADRAO"))->setRequired(true);
}

void configuraItens(TDMTelemarketing &dm, DataSet &ds)
{
    editavel(ds, QStringLiteral("VANTO_VEN.ITEM_PEDIDO"));
    // A new item takes the next value of the item sequence as its key before the defaults, so the
    // key exists before its first post.
    ds.events.afterInsert = [](DataSet &d) {
        d.setValue(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), ProximoSequencial(QStringLiteral("VANTO_VEN.SQ_ITEM_PEDIDO")));
        padroesItem(d);
    };
    // an item's credit check and its write hold the client's network; a post that
    // stops between the two lets it go at the next post, or with the module
    auto holding = std::make_shared<bool>(false);
    // The hold is taken at most once per post cycle, and only when an order row is loaded. The
    // flag shared with afterPost stops a second beforePost, after a post that failed, from taking
    // a second hold. The item rules run after the hold, so they run inside the lock.
    ds.events.beforePost = [&dm, holding, rules = dm.forward(&AttendanceEvents::CDS_ItemPedidoEdicaoBeforePost)](DataSet &d) {
        const DataSet *pedido = dm.CDS_Pedido;
        if (!*holding && pedido->isActive() && !pedido->isEmpty()) {
            dm.creditLock.hold(pedido->value(QStringLiteral("CODIGO_CLIENTE")).toDouble());
            *holding = true;
        }
        if (rules)
            rules(d);
    };
    ds.events.afterPost = [&dm, holding](DataSet &d) {
        // The release runs in a destructor, so the hold goes even when applyUpdates throws; e.g. a
        // hold taken for client 7 in beforePost ends as this handler returns or unwinds.
        struct Release {
            TDMTelemarketing &dm;
            bool &holding;
            ~Release()
            {
                // The flag is cleared before the release, so a release that throws leaves no hold
                // to release again.
                if (holding) {
                    holding = false;
                    dm.creditLock.release();
                }
            }
        } release{dm, *holding};
        // The lock is freed only after this apply, so another session's credit check reads the
        // written item.
        d.applyUpdates();
    };
    // The dialog is wrapped only when editavel installed one; with none, the set keeps no
    // reconcile handler.
    if (ds.events.reconcileError) {
        ds.events.reconcileError = [&dm, dialog = ds.events.reconcileError](DataSet &d, UpdateKind k, ReconcileError &e) {
            dm.creditLock.releaseAll(); // the dialog waits for the operator
            return dialog(d, k, e);
        };
    }
    ds.events.beforeDelete = dm.forward(&AttendanceEvents::CDS_ItemPedidoEdicaoBeforeDelete);
}

// --- temporary items of the session

void tempItensAbertos(TDMTelemarketing &dm, DataSet &d)
{
    // Temporary items are keyed by SEQUENCIAL_PRODUTO and share the item exclusions, but not the
    // order items' last-purchase and total flags.
    SetFlagKey(d, {QStringLiteral("SEQUENCIAL_PRODUTO")});
    SetFlagField(d, camposNaoGravadosItem());
    d.fieldByName(QStringLiteral("OBSERVACAO_ITEM"))->setOriginName(QStringLiteral("observacao"));
    d.fieldByName(QStringLiteral("FORMA_EXPEDICAO_PADRAO"))->setRequired(true);
    // The receiver, when present, sees the set only after the flags and field settings are in
    // place.
    if (AttendanceEvents *a = dm.receiver())
        a->CDS_TempItemPedidoAfterOpen(d);
}

void configuraTempItens(TDMTelemarketing &dm, DataSet &ds)
{
    editavel(ds, QStringLiteral("VANTO_CRM.TEMP_ITEM_PEDIDO"));
    ds.events.beforeOpen = dm.forward(&AttendanceEvents::Q_TempItemPedidoBeforeOpen);
    ds.events.afterInsert = [](DataSet &d) { padroesItem(d); };
    // the row being posted is a pending change: the item rules run for every post
    ds.events.beforePost = dm.forward(&AttendanceEvents::CDS_TempItemPedidoBeforePost);
    ds.events.afterPost = [&dm](DataSet &d) {
        // A post that left no pending change skips both the apply and the receiver's after-post,
        // e.g. posting a row that was not changed.
        if (d.changeCount() == 0)
            return;
        d.applyUpdates();
        if (AttendanceEvents *a = dm.receiver())
            a->CDS_TempItemPedidoAfterPost(d);
    };
    // Every scroll calls both receiver scroll handlers in a fixed order, the CDS one then the Q
    // one.
    ds.events.afterScroll = [&dm](DataSet &d) {
        if (AttendanceEvents *a = dm.receiver()) {
            a->CDS_TempItemPedidoAfterScroll(d);
            a->Q_TempItemPedidoAfterScroll(d);
        }
    };
}

// --- distribution of the items over the network's stores

void distribuicaoAberta(TDMTelemarketing &, DataSet &d)
{
    SetFlagKey(d, {QStringLiteral("ID_PEDIDO_DISTRIBUICAO_REDE")});
    QStringList computed = {QStringLiteral("TOTAL_DISTRIBUIDO"), QStringLiteral("CODIGO_PRODUTO"),
                            QStringLiteral("DESCRICAO"), QStringLiteral("PESO_ITEM"),
                            QStringLiteral("QUANTIDADE_ITEM"), QStringLiteral("QUANTIDADE"),
                            QStringLiteral("TIPO_UNIDADE_MEDIDA")};
    // Adds NOME_FANTASIA_1 to _50 and RAZAO_SOCIAL_1 to _15, so with the seven names above, 72
    // columns are flagged.
    for (int i = 1; i <= 50; ++i) {
        computed << QStringLiteral("NOME_FANTASIA_%1").arg(i);
        if (i <= 15)
            computed << QStringLiteral("RAZAO_SOCIAL_%1").arg(i);
    }
    SetFlagField(d, computed);
}

void configuraDistribuicao(TDMTelemarketing &dm, DataSet &ds)
{
    // Distribution rows are written at each post, but deletions are not applied here.
    editavel(ds, QStringLiteral("VANTO_VEN.PEDIDO_DISTRIBUICAO_REDE"));
    ds.events.afterDelete = nullptr;
    // without a reconcile handler a refused row stays pending and its error is raised
    ds.events.reconcileError = nullptr;
    ds.events.beforePost = dm.forward(&AttendanceEvents::CDS_ItemDistribuicaoRedeBeforePost);
}

// --- last orders of the client

void ultimasComprasAbertas(TDMTelemarketing &, DataSet &d)
{
    // only the order's own header columns reach the order, found by its key
    static const QStringList proprias = {
        QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA_EMISSAO"),
        QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("SITUACAO"), QStringLiteral("CODIGO_REPRESENTANTE"),
        QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"),
        QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QStringLiteral("SEQUENCIAL_TABELA_PRECO"),
        QStringLiteral("ID_ESPECIE_COBRANCA"), QStringLiteral("ID_SECAO_COMERCIAL"),
        QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), QStringLiteral("DESCONTO_PROMOCIONAL"),
        QStringLiteral("DESCONTO_ESPECIAL"), QStringLiteral("DESCONTO_DUPLICATA"), QStringLiteral("OBSERVACAO_NOTA"),
        QStringLiteral("OBSERVACAO"), QStringLiteral("OBSERVACAO_CORPO_NOTA"), QStringLiteral("SEQUENCIAL_REGIAO_VENDA"),
    };
    // Every field missing from the list is flagged, compared case-insensitively, so a field named
    // sequencial_pedido still counts as its listed name.
    QStringList outras;
    for (const auto &f : d.fields())
        if (!proprias.contains(f->name(), Qt::CaseInsensitive))
            outras << f->name();
    SetFlagField(d, outras);
    SetFlagKey(d, {QStringLiteral("SEQUENCIAL_PEDIDO")});
}

void configuraUltimasCompras(TDMTelemarketing &, DataSet &ds)
{
    // Written to the same order table as CDS_Pedido, but keeping the after-delete apply that
    // configuraPedido removes.
    editavel(ds, QStringLiteral("VANTO_VEN.PEDIDO"));
}

} // namespace

const std::vector<SetSpec> &dm::orderSets()
{
    // Built once; each entry lists the set, its statement name and column formats, and the
    // editable ones also an open handler and a configure handler.
    static const std::vector<SetSpec> sets = {
        // editable sets
        {DM_SET(CDS_Pedido), "q_pedido",
         {{{"DESCONTO_PROMOCIONAL", "DESCONTO_ESPECIAL", "DESCONTO_DUPLICATA", "VALOR_FRETE"}, ",0.00"},
          {{"QTDE_TOTAL"}, "###,###0"},
          {{"PESO_TOTAL"}, "###,###0.0"},
          {{"VALOR_TOTAL"}, "###,###0.00"}},
         pedidoAberto, configuraPedido},
        {DM_SET(CDS_ItemPedidoEdicao), "q_item_pedido_edicao", formatosItens(), itensAbertos, configuraItens},
        {DM_SET(CDS_TempItemPedido), "q_temp_item_pedido", formatosItens({{{"QTDE_ULTIMA_COMPRA"}, ",0.00"}}),
         tempItensAbertos, configuraTempItens},
        {DM_SET(CDS_ItemDistribuicaoRede), "q_item_distribuicao_rede",
         {{{"TOTAL_DISTRIBUIDO", "PESO_ITEM"}, "###,###0.000"}, {{"QUANTIDADE_ITEM"}, "###,###0"}},
         distribuicaoAberta, configuraDistribuicao},
        {DM_SET(CDS_UltimasCompras), "q_ultimas_compras",
         {{{"Valor"}, "#,###,###,##0.00"},
          {{"DESCONTO_PROMOCIONAL", "DESCONTO_ESPECIAL", "DESCONTO_DUPLICATA", "Valor_Unitario", "Valor_Total"}, ",0.00"},
          {{"PESO_EXIBICAO", "QUANTIDADE_ORIGINAL", "PESO_CORTE"}, ",0.000"},
          {{"QTDE_CORTE"}, ",0"}},
         ultimasComprasAbertas, configuraUltimasCompras},
        // price row of an item, distribution slots of an order
        {DM_SET(Q_PPL_TABELA_PRECO), "q_ppl_tabela_preco"},
        {DM_SET(Q_LocalizaColuna), "q_localiza_coluna"},
        // item rules
        {DM_SET(Q_Linha), "q_linha"},
        {DM_SET(Q_ValorTotalPedido), "q_valor_total_pedido"},
        {DM_SET(Q_LimiteCliente), "q_limite_cliente"},
        {DM_SET(Q_Categoria_Limite), "q_categoria_limite"},
        {DM_SET(Q_ItemPedido), "q_item_pedido"},
        {DM_SET(Q_ItensComprados), "q_itens_comprados"},
    };
    return sets;
}

// Chooses the item set by state: Insert works on the temporary items, Edit on the order items, and
// any other state leaves no item set. DTS_Item always follows CDS_Item.
void TDMTelemarketing::setQueryState(const QString &state)
{
    Query_State = state;
    if (state == QLatin1String("Insert"))
        CDS_Item = CDS_TempItemPedido;
    else if (state == QLatin1String("Edit"))
        CDS_Item = CDS_ItemPedidoEdicao;
    else
        CDS_Item = nullptr;
    DTS_Item = CDS_Item;
}

// Runs the statement that empties the temporary items; no set is closed or refreshed here.
void TDMTelemarketing::limpaTempItens()
{
    execSql(sql("limpa_temp_item_pedido"));
}
