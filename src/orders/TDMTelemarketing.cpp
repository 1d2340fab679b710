#include "orders/TDMTelemarketing.h"
#include "controls/TReconcileErrorForm.h"
#include "dataset/flags.h"
#include "frame/dialogs.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"

#include <QList>

TDMTelemarketing *DMTelemarketing = nullptr;

namespace {

AttendanceEvents *g_openAttendance = nullptr;
// Live modules, oldest first: the reference falls back to the newest survivor.
QList<TDMTelemarketing *> g_modules;

QString sql(const char *name)
{
    return sqlStatement(QStringLiteral("orders/") + QLatin1String(name));
}

void formato(DataSet &ds, const QStringList &fields, const QString &format)
{
    for (const QString &name : fields)
        if (Field *f = ds.findField(name))
            f->setDisplayFormat(format);
}

// Order columns never written by the module, computed ones included.
const QStringList &camposNaoGravadosPedido()
{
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

void formatosItens(DataSet &ds)
{
    formato(ds, {QStringLiteral("VALOR_UNITARIO"), QStringLiteral("VALOR_ULTIMA_COMPRA")}, QStringLiteral("#,####0.0000"));
    formato(ds, {QStringLiteral("VALOR_TOTAL")}, QStringLiteral(",0.00"));
    formato(ds, {QStringLiteral("QUANTIDADE"), QStringLiteral("PESO")}, QStringLiteral(",0.000"));
    formato(ds, {QStringLiteral("PESO_DISPONIVEL_PRODUCAO")}, QStringLiteral("#,###,###,##0.000"));
    formato(ds, {QStringLiteral("QTDE_UN"), QStringLiteral("QTDE_UN_TOTAL")}, QStringLiteral("#,###,###,##0.##"));
    formato(ds, {QStringLiteral("PESO_TOTAL")}, QStringLiteral(",0.0"));
    formato(ds, {QStringLiteral("VALOR_TOTAL_PEDIDO")}, QStringLiteral("#,####0.00"));
}

// Defaults of a new item, temporary or of an order.
void padroesItem(DataSet &ds)
{
    ds.setValue(QStringLiteral("DESC_TIPO_UNIDADE_MEDIDA"), QStringLiteral("Unidade"));
    ds.setValue(QStringLiteral("TIPO_UNIDADE_MEDIDA"), QStringLiteral("U"));
    ds.setValue(QStringLiteral("DESC_TIPO_ACRESCIMO_DESCONTO"), QStringLiteral("-$"));
    ds.setValue(QStringLiteral("TIPO_ACRESCIMO_DESCONTO"), QStringLiteral("DV"));
    ds.setValue(QStringLiteral("ACRESCIMO_DESCONTO"), 0.0);
}

} // namespace

// --- AttendanceEvents

AttendanceEvents::~AttendanceEvents()
{
    if (g_openAttendance == this)
        g_openAttendance = nullptr;
}

AttendanceEvents *AttendanceEvents::open()
{
    return g_openAttendance;
}

void AttendanceEvents::setOpen(AttendanceEvents *attendance)
{
    g_openAttendance = attendance;
}

// --- TDMTelemarketing

TDMTelemarketing::TDMTelemarketing(QObject *owner)
    : QObject(owner), m_attendance(dynamic_cast<AttendanceEvents *>(owner))
{
    setObjectName(QStringLiteral("DMTelemarketing"));
    CDS_Pedido = dataSet(QStringLiteral("CDS_Pedido"), sql("q_pedido"));
    CDS_ItemPedidoEdicao = dataSet(QStringLiteral("CDS_ItemPedidoEdicao"), sql("q_item_pedido_edicao"));
    CDS_TempItemPedido = dataSet(QStringLiteral("CDS_TempItemPedido"), sql("q_temp_item_pedido"));
    CDS_ItemDistribuicaoRede = dataSet(QStringLiteral("CDS_ItemDistribuicaoRede"), sql("q_item_distribuicao_rede"));
    CDS_UltimasCompras = dataSet(QStringLiteral("CDS_UltimasCompras"), sql("q_ultimas_compras"));
    Q_PPL_TABELA_PRECO = dataSet(QStringLiteral("Q_PPL_TABELA_PRECO"), sql("q_ppl_tabela_preco"));
    Q_LocalizaColuna = dataSet(QStringLiteral("Q_LocalizaColuna"), sql("q_localiza_coluna"));

    CDS_Categoria = dataSet(QStringLiteral("CDS_Categoria"), sql("q_categoria_agente"));
    cds_tabelapreco = dataSet(QStringLiteral("cds_tabelapreco"), sql("q_tabela_preco_representante"));
    Q_VerificaTabelaPrecoCliente =
        dataSet(QStringLiteral("Q_VerificaTabelaPrecoCliente"), sql("q_verifica_tabela_preco_cliente"));
    CDS_Agente = dataSet(QStringLiteral("CDS_Agente"), sql("q_agente"));
    CDS_CondicaoPagamento = dataSet(QStringLiteral("CDS_CondicaoPagamento"), sql("q_condicao_pagamento"));
    CDS_Cobranca = dataSet(QStringLiteral("CDS_Cobranca"), sql("q_cobranca"));
    CDS_ModalidadePadrao = dataSet(QStringLiteral("CDS_ModalidadePadrao"), sql("q_modalidade_padrao"));
    Q_ParametrosVendas = dataSet(QStringLiteral("Q_ParametrosVendas"), sql("q_parametros_vendas"));
    Q_ParametroVenda = dataSet(QStringLiteral("Q_ParametroVenda"), sql("q_parametro_venda"));
    Q_Representante = dataSet(QStringLiteral("Q_Representante"), sql("q_representante"));
    Q_ClienteSintegra = dataSet(QStringLiteral("Q_ClienteSintegra"), sql("q_cliente_sintegra"));
    Q_EspecieCobranca = dataSet(QStringLiteral("Q_EspecieCobranca"), sql("q_especie_cobranca"));

    Q_Linha = dataSet(QStringLiteral("Q_Linha"), sql("q_linha"));
    Q_ValorTotalPedido = dataSet(QStringLiteral("Q_ValorTotalPedido"), sql("q_valor_total_pedido"));
    Q_LimiteCliente = dataSet(QStringLiteral("Q_LimiteCliente"), sql("q_limite_cliente"));
    Q_Categoria_Limite = dataSet(QStringLiteral("Q_Categoria_Limite"), sql("q_categoria_limite"));
    Q_ItemPedido = dataSet(QStringLiteral("Q_ItemPedido"), sql("q_item_pedido"));
    Q_ItensComprados = dataSet(QStringLiteral("Q_ItensComprados"), sql("q_itens_comprados"));

    CDS_Credito_Cliente = dataSet(QStringLiteral("CDS_Credito_Cliente"), sql("q_credito_cliente"));
    CDS_Credito_Rede = dataSet(QStringLiteral("CDS_Credito_Rede"), sql("q_credito_rede"));
    CDS_Financeiro = dataSet(QStringLiteral("CDS_Financeiro"), sql("q_financeiro"));
    CDS_FinanceiroRede = dataSet(QStringLiteral("CDS_FinanceiroRede"), sql("q_financeiro_rede"));
    Q_MatrizFilial = dataSet(QStringLiteral("Q_MatrizFilial"), sql("q_matriz_filial"));
    CDS_Bloqueio = dataSet(QStringLiteral("CDS_Bloqueio"), sql("q_bloqueio"));
    CDS_Ocorrencias = dataSet(QStringLiteral("CDS_Ocorrencias"), sql("q_ocorrencias"));
    CDS_Cliente = dataSet(QStringLiteral("CDS_Cliente"), sql("q_cliente"));
    CDS_logoTipoAnaliseCredito = dataSet(QStringLiteral("CDS_logoTipoAnaliseCredito"), sql("q_logotipo_analise_credito"));
    CDS_LocalEntrega = dataSet(QStringLiteral("CDS_LocalEntrega"), sql("q_local_entrega"));
    CDS_DadosCredito = dataSet(QStringLiteral("CDS_DadosCredito"), sql("q_dados_credito"));
    CDS_TitulosReceber = dataSet(QStringLiteral("CDS_TitulosReceber"), sql("q_titulos_receber"));
    CDS_BO = dataSet(QStringLiteral("CDS_BO"), sql("q_bo"));
    Q_GraficoFaturamento = dataSet(QStringLiteral("Q_GraficoFaturamento"), sql("q_grafico_faturamento"));
    Q_GraficoProdutoMes = dataSet(QStringLiteral("Q_GraficoProdutoMes"), sql("q_grafico_produto_mes"));
    Q_GraficoProdutos = dataSet(QStringLiteral("Q_GraficoProdutos"), sql("q_grafico_produtos"));
    CDS_Campanha = dataSet(QStringLiteral("CDS_Campanha"), sql("q_campanha"));
    CDS_ConsultaPrecos = dataSet(QStringLiteral("CDS_ConsultaPrecos"), sql("q_consulta_precos"));
    CDS_AcordoComercial = dataSet(QStringLiteral("CDS_AcordoComercial"), sql("q_acordo_comercial"));
    CDS_UltimasComprasProduto = dataSet(QStringLiteral("CDS_UltimasComprasProduto"), sql("q_ultimas_compras_produto"));
    CDS_TitulosReceber->events.afterOpen = [](DataSet &d) {
        formato(d, {QStringLiteral("VALOR"), QStringLiteral("VALOR_TOTAL_TITULO"), QStringLiteral("VALOR_RECEBIDO"),
                    QStringLiteral("VALOR_ATUALIZADO"), QStringLiteral("TOTAL_ABERTO")},
                QStringLiteral("##,###,##0.00"));
        formato(d, {QStringLiteral("QUANTIDADE_TITULO")}, QStringLiteral("##,###,##0"));
    };
    CDS_DadosCredito->events.afterOpen = [](DataSet &d) {
        formato(d, {QStringLiteral("LIMITE_CREDITO"), QStringLiteral("VENCIDO"), QStringLiteral("VINCENDO"),
                    QStringLiteral("A_VENCER"), QStringLiteral("LIMITE_DISPONIVEL"), QStringLiteral("ULTIMA_COMPRA"),
                    QStringLiteral("MAIOR_ACUMULO"), QStringLiteral("MAIOR_COMPRA")},
                QStringLiteral("##,###,##0.00"));
        formato(d, {QStringLiteral("MEDIA_DIAS_ATRASO")}, QStringLiteral("##,###,##0.##"));
    };
    CDS_BO->events.afterOpen = [](DataSet &d) { formato(d, {QStringLiteral("PESO")}, QStringLiteral("###,###0.0")); };
    CDS_UltimasComprasProduto->events.afterOpen = [](DataSet &d) {
        formato(d, {QStringLiteral("Total"), QStringLiteral("valor")}, QStringLiteral("#,###,###,##0.00"));
        formato(d, {QStringLiteral("peso_exibicao")}, QStringLiteral("#,###0.000"));
    };
    CDS_ConsultaPrecos->events.afterOpen = [this](DataSet &d) {
        formato(d, {QStringLiteral("PRECO"), QStringLiteral("PRECO_PROMOCIONAL"), QStringLiteral("VALOR_UNITARIO")},
                QStringLiteral("#,##0.0000"));
        formato(d, {QStringLiteral("PESO_DISPONIVEL_PRODUCAO"), QStringLiteral("PESO_ITEM_ULTIMA")},
                QStringLiteral("#,###,###,##0.000"));
        formato(d, {QStringLiteral("VALOR_TOTAL")}, QStringLiteral("#,##0.00"));
        formato(d, {QStringLiteral("PRECO_FAIXA1"), QStringLiteral("PRECO_FAIXA2"), QStringLiteral("PRECO_FAIXA3"),
                    QStringLiteral("PRECO_FAIXA4"), QStringLiteral("PRECO_FAIXA5"), QStringLiteral("PRECO_FAIXA6")},
                QStringLiteral(",0.0000"));
        formato(d, {QStringLiteral("QUANTIDADE_ITEM_ULTIMA")}, QStringLiteral("#,###,###,##0"));
        if (AttendanceEvents *a = receiver())
            a->CDS_ConsultaPrecosAfterOpen(d);
    };
    for (DataSet *ds : {CDS_Credito_Cliente, CDS_Credito_Rede, CDS_Financeiro, CDS_FinanceiroRede}) {
        ds->events.afterOpen = [](DataSet &d) {
            formato(d, {QStringLiteral("LIMITE_CREDITO"), QStringLiteral("LIMITE_PEDIDO"), QStringLiteral("LIMITE_DEBITO"),
                        QStringLiteral("SALDO"), QStringLiteral("PEDIDOS_PENDENTES")},
                    QStringLiteral("#,###,###,##0.00"));
        };
    }

    configuraPedido();
    configuraItens();
    configuraTempItens();
    configuraDistribuicao();
    configuraUltimasCompras();

    if (m_attendance)
        limpaTempItens();
    g_modules.append(this);
    DMTelemarketing = this;
}

TDMTelemarketing::~TDMTelemarketing()
{
    g_modules.removeAll(this);
    if (DMTelemarketing == this)
        DMTelemarketing = g_modules.isEmpty() ? nullptr : g_modules.last();
    if (m_attendance) {
        try {
            limpaTempItens();
        } catch (const TmError &) {
            // the connection is gone: its session's rows are out of reach anyway
        }
    }
}

// A handler that passes the event on to the open attendance, when it owns this module.
DataSetEvent TDMTelemarketing::forward(void (AttendanceEvents::*handler)(DataSet &)) const
{
    return [this, handler](DataSet &d) {
        if (AttendanceEvents *a = receiver())
            (a->*handler)(d);
    };
}

AttendanceEvents *TDMTelemarketing::receiver() const
{
    return m_attendance && m_attendance == AttendanceEvents::open() ? m_attendance : nullptr;
}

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

void TDMTelemarketing::limpaTempItens()
{
    execSql(sql("limpa_temp_item_pedido"));
}

void TDMTelemarketing::ClausulaInGraficos()
{
    execSql(sql("clausula_in_graficos"));
}

double TDMTelemarketing::buscaCategoriasPedido(double cliente, double agente, double empresa)
{
    int filtro = 0;
    try {
        filtro = BuscaValor(QStringLiteral("VANTO_VEN.PARAMETROS"), QStringLiteral("FILTRO_CATEGORIA_PEDIDO"),
                            QStringLiteral("CODIGO_EMPRESA"), empresa)
                     .toInt();
    } catch (const TmError &) {
        filtro = 0;
    }
    const char *statement = "q_categoria_agente";
    QString vinculo = QStringLiteral("Agente.");
    switch (filtro) {
    case 1:
        statement = "q_categoria_cliente";
        vinculo = QStringLiteral("Cliente.");
        break;
    case 2:
        statement = "q_categoria_agente_cliente";
        vinculo = QStringLiteral("Cliente ou Agente.");
        break;
    case 3:
        statement = "q_categoria_cliente_agente";
        vinculo = QStringLiteral("Cliente ou Agente.");
        break;
    default: // 0, and any value the parameter should not hold
        break;
    }

    DataSet *ds = CDS_Categoria;
    ds->close();
    ds->setSql(sql(statement));
    const QList<QPair<QString, double>> params = {{QStringLiteral("CODIGO_EMPRESA"), empresa},
                                                  {QStringLiteral("CODIGO_REPRESENTANTE"), agente},
                                                  {QStringLiteral("CODIGO_CLIENTE"), cliente}};
    for (const auto &[name, value] : params)
        if (ds->hasParam(name))
            ds->setNumber(name, value);
    ds->open();
    if (ds->isEmpty()) {
        Dialogs::aviso(QStringLiteral("Categoria de Pedido não localizada! \rVerifique: \r1) Se a Categoria está ativa\r"
                                      "2) Se existe Categoria parametrizada para o ")
                       + vinculo
                       + QStringLiteral("\r3) Se a Categoria é permitida para a empresa do Pedido"));
        return 0;
    }
    ds->first();
    return ds->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toDouble();
}

double TDMTelemarketing::buscaEspecieCobrancaPadrao(double condicao, double categoria, double cliente, double empresa)
{
    double especie = 0;
    QSqlQuery q = execSql(sql("q_especie_cobranca_padrao"),
                          {{QStringLiteral("CODIGO_CLIENTE"), cliente},
                           {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), condicao}});
    if (q.next()) {
        especie = q.value(0).toDouble();
    } else {
        QSqlQuery f = execSql(sql("q_especie_cobranca_faturada"),
                              {{QStringLiteral("CODIGO_CLIENTE"), cliente},
                               {QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), categoria},
                               {QStringLiteral("CODIGO_EMPRESA"), empresa}});
        if (f.next())
            especie = f.value(0).toDouble();
    }
    if (especie != 0)
        return especie;
    return BuscaValor(QStringLiteral("VANTO_VEN.PARAMETROS"), QStringLiteral("ID_ESPECIE_COBRANCA_PADRAO"),
                      QStringLiteral("CODIGO_EMPRESA"), empresa)
        .toDouble();
}

void TDMTelemarketing::ConsultaTabelaPreco(double tabela, double empresa, double descentralizada, double agente,
                                           double cliente)
{
    DataSet *v = Q_VerificaTabelaPrecoCliente;
    v->close();
    v->setNumber(QStringLiteral("CODIGO_CLIENTE"), cliente);
    v->setNumber(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), tabela);
    v->open();
    const bool doCliente = !v->isEmpty();

    DataSet *ds = cds_tabelapreco;
    ds->close();
    ds->setSql(doCliente ? sql("q_verifica_tabela_preco_cliente") : sql("q_tabela_preco_representante"));
    const QList<QPair<QString, double>> params = {
        {QStringLiteral("CODIGO_CLIENTE"), cliente},
        {QStringLiteral("CODIGO_REPRESENTANTE"), agente},
        {QStringLiteral("CODIGO_EMPRESA"), empresa},
        {QStringLiteral("SEQUENCIAL_TABELA_PRECO"), tabela},
        {QStringLiteral("FILTRA_EMPRESA"), descentralizada == 1 && tabela == 0 ? 1 : 0}};
    for (const auto &[name, value] : params)
        if (ds->hasParam(name))
            ds->setNumber(name, value);
    ds->open();
}

DataSet *TDMTelemarketing::dataSet(const QString &name, const QString &statement)
{
    auto *ds = new DataSet(name, this);
    ds->setSql(statement);
    return ds;
}

// Written to its table at every post and delete; refused rows go to the reconcile dialog.
void TDMTelemarketing::editavel(DataSet *ds, const QString &table)
{
    ds->setUpdateTable(table);
    ds->events.afterPost = [](DataSet &d) { d.applyUpdates(); };
    ds->events.afterDelete = [](DataSet &d) { d.applyUpdates(); };
    ds->events.reconcileError = TrataErroReconciliacao;
}

void TDMTelemarketing::configuraPedido()
{
    DataSet *ds = CDS_Pedido;
    editavel(ds, QStringLiteral("VANTO_VEN.PEDIDO"));
    ds->events.afterDelete = nullptr; // orders are removed by their own statements
    ds->events.afterOpen = [](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("SEQUENCIAL_PEDIDO")});
        SetFlagField(d, camposNaoGravadosPedido());
        formato(d, {QStringLiteral("DESCONTO_PROMOCIONAL"), QStringLiteral("DESCONTO_ESPECIAL"),
                    QStringLiteral("DESCONTO_DUPLICATA"), QStringLiteral("VALOR_FRETE")},
                QStringLiteral(",0.00"));
        formato(d, {QStringLiteral("QTDE_TOTAL")}, QStringLiteral("###,###0"));
        formato(d, {QStringLiteral("PESO_TOTAL")}, QStringLiteral("###,###0.0"));
        formato(d, {QStringLiteral("VALOR_TOTAL")}, QStringLiteral("###,###0.00"));
    };
    ds->events.afterInsert = forward(&AttendanceEvents::CDS_PedidoAfterInsert);
    ds->events.beforePost = forward(&AttendanceEvents::CDS_PedidoBeforePost);
}

void TDMTelemarketing::configuraItens()
{
    DataSet *ds = CDS_ItemPedidoEdicao;
    editavel(ds, QStringLiteral("VANTO_VEN.ITEM_PEDIDO"));
    ds->events.afterOpen = [](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")});
        SetFlagField(d, camposNaoGravadosItem());
        // the last purchase is read from other orders here (temporary items keep their own)
        SetFlagField(d, {QStringLiteral("DATA_ULTIMA_COMPRA"), QStringLiteral("VALOR_ULTIMA_COMPRA")});
        d.fieldByName(QStringLiteral("OBSERVACAO_ITEM"))->setOriginName(QStringLiteral("observacao"));
        d.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"))->setRequired(true);
        d.fieldByName(QStringLiteral("FORMA_EXPEDICAO_PADRAO"))->setRequired(true);
        formatosItens(d);
    };
    ds->events.afterInsert = [](DataSet &d) {
        d.setValue(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), ProximoSequencial(QStringLiteral("VANTO_VEN.SQ_ITEM_PEDIDO")));
        padroesItem(d);
    };
    ds->events.beforePost = forward(&AttendanceEvents::CDS_ItemPedidoEdicaoBeforePost);
    ds->events.beforeDelete = forward(&AttendanceEvents::CDS_ItemPedidoEdicaoBeforeDelete);
}

void TDMTelemarketing::configuraTempItens()
{
    DataSet *ds = CDS_TempItemPedido;
    editavel(ds, QStringLiteral("VANTO_CRM.TEMP_ITEM_PEDIDO"));
    ds->events.beforeOpen = forward(&AttendanceEvents::Q_TempItemPedidoBeforeOpen);
    ds->events.afterOpen = [this](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("SEQUENCIAL_PRODUTO")});
        SetFlagField(d, camposNaoGravadosItem());
        d.fieldByName(QStringLiteral("OBSERVACAO_ITEM"))->setOriginName(QStringLiteral("observacao"));
        d.fieldByName(QStringLiteral("FORMA_EXPEDICAO_PADRAO"))->setRequired(true);
        formatosItens(d);
        formato(d, {QStringLiteral("QTDE_ULTIMA_COMPRA")}, QStringLiteral(",0.00"));
        if (AttendanceEvents *a = receiver())
            a->CDS_TempItemPedidoAfterOpen(d);
    };
    ds->events.afterInsert = [](DataSet &d) { padroesItem(d); };
    // the row being posted is a pending change: the item rules run for every post
    ds->events.beforePost = forward(&AttendanceEvents::CDS_TempItemPedidoBeforePost);
    ds->events.afterPost = [this](DataSet &d) {
        if (d.changeCount() == 0)
            return;
        d.applyUpdates();
        if (AttendanceEvents *a = receiver())
            a->CDS_TempItemPedidoAfterPost(d);
    };
    ds->events.afterScroll = [this](DataSet &d) {
        if (AttendanceEvents *a = receiver()) {
            a->CDS_TempItemPedidoAfterScroll(d);
            a->Q_TempItemPedidoAfterScroll(d);
        }
    };
}

void TDMTelemarketing::configuraDistribuicao()
{
    DataSet *ds = CDS_ItemDistribuicaoRede;
    editavel(ds, QStringLiteral("VANTO_VEN.PEDIDO_DISTRIBUICAO_REDE"));
    ds->events.afterDelete = nullptr;
    // without a reconcile handler a refused row stays pending and its error is raised
    ds->events.reconcileError = nullptr;
    ds->events.afterOpen = [](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("ID_PEDIDO_DISTRIBUICAO_REDE")});
        QStringList computed = {QStringLiteral("TOTAL_DISTRIBUIDO"), QStringLiteral("CODIGO_PRODUTO"),
                                QStringLiteral("DESCRICAO"), QStringLiteral("PESO_ITEM"),
                                QStringLiteral("QUANTIDADE_ITEM"), QStringLiteral("QUANTIDADE"),
                                QStringLiteral("TIPO_UNIDADE_MEDIDA")};
        for (int i = 1; i <= 50; ++i) {
            computed << QStringLiteral("NOME_FANTASIA_%1").arg(i);
            if (i <= 15)
                computed << QStringLiteral("RAZAO_SOCIAL_%1").arg(i);
        }
        SetFlagField(d, computed);
        formato(d, {QStringLiteral("TOTAL_DISTRIBUIDO"), QStringLiteral("PESO_ITEM")}, QStringLiteral("###,###0.000"));
        formato(d, {QStringLiteral("QUANTIDADE_ITEM")}, QStringLiteral("###,###0"));
    };
    ds->events.beforePost = forward(&AttendanceEvents::CDS_ItemDistribuicaoRedeBeforePost);
}

void TDMTelemarketing::configuraUltimasCompras()
{
    DataSet *ds = CDS_UltimasCompras;
    editavel(ds, QStringLiteral("VANTO_VEN.PEDIDO"));
    ds->events.afterOpen = [](DataSet &d) {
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
        QStringList outras;
        for (const auto &f : d.fields())
            if (!proprias.contains(f->name(), Qt::CaseInsensitive))
                outras << f->name();
        SetFlagField(d, outras);
        SetFlagKey(d, {QStringLiteral("SEQUENCIAL_PEDIDO")});
        formato(d, {QStringLiteral("Valor")}, QStringLiteral("#,###,###,##0.00"));
        formato(d, {QStringLiteral("DESCONTO_PROMOCIONAL"), QStringLiteral("DESCONTO_ESPECIAL"),
                    QStringLiteral("DESCONTO_DUPLICATA"), QStringLiteral("Valor_Unitario"), QStringLiteral("Valor_Total")},
                QStringLiteral(",0.00"));
        formato(d, {QStringLiteral("PESO_EXIBICAO"), QStringLiteral("QUANTIDADE_ORIGINAL"), QStringLiteral("PESO_CORTE")},
                QStringLiteral(",0.000"));
        formato(d, {QStringLiteral("QTDE_CORTE")}, QStringLiteral(",0"));
    };
}
