// Header lists of the order data module: the lists and parameters the order's
// header is filled from.
#include "frame/notices.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "orders/dmsets.h"
#include "orders/orderheader.h"

using namespace dm;

// The first two entries name only a starting statement; the two methods below swap it for the one
// they choose before opening.
const std::vector<SetSpec> &dm::headerLists()
{
    static const std::vector<SetSpec> sets = {
        {DM_SET(CDS_Categoria), "q_categoria_agente"}, // statement chosen by buscaCategoriasPedido
        {DM_SET(cds_tabelapreco), "q_tabela_preco_representante"}, // statement chosen by ConsultaTabelaPreco
        {DM_SET(Q_VerificaTabelaPrecoCliente), "q_verifica_tabela_preco_cliente"},
        {DM_SET(CDS_Agente), "q_agente"},
        {DM_SET(CDS_CondicaoPagamento), "q_condicao_pagamento"},
        {DM_SET(CDS_Cobranca), "q_cobranca"},
        {DM_SET(CDS_ModalidadePadrao), "q_modalidade_padrao"},
        {DM_SET(Q_ParametrosVendas), "q_parametros_vendas"},
        {DM_SET(Q_ParametroVenda), "q_parametro_venda"},
        {DM_SET(Q_Representante), "q_representante"},
        {DM_SET(Q_ClienteSintegra), "q_cliente_sintegra"},
        {DM_SET(Q_EspecieCobranca), "q_especie_cobranca"},
        {DM_SET(CDS_ClientePedido), "q_cliente_pedido"},
        {DM_SET(Q_Parametros), "q_parametros"},
        {DM_SET(cds_parametro), "q_parametro"},
        {DM_SET(Q_ParametroCallcenter), "q_parametro_callcenter"},
        {DM_SET(Q_ParametrosCallCenter), "q_parametros_callcenter"},
        {DM_SET(Q_TabelaCliente), "q_tabela_cliente"},
        {DM_SET(Q_UltimoPedido), "q_ultimo_pedido"},
    };
    return sets;
}

// Reads the company's category filter parameter and lets OrderHeader pick the statement for it. It
// then reopens CDS_Categoria with company, agent and client and returns the first row's category
// sequence, or 0 after a notice when no row matches.
double TDMTelemarketing::buscaCategoriasPedido(double cliente, double agente, double empresa)
{
    int filtro = 0;
    try {
        filtro = BuscaValor(QStringLiteral("VANTO_VEN.PARAMETROS"), QStringLiteral("FILTRO_CATEGORIA_PEDIDO"),
                            QStringLiteral("CODIGO_EMPRESA"), empresa)
                     .toInt();
    } catch (const TmError &) {
        // A TmError from the parameter read falls back to filter 0 instead of stopping the order
        // header.
        filtro = 0;
    }
    const OrderHeader::CategoriaFiltro escolha = OrderHeader::categoriaFiltro(filtro);

    DataSet *ds = CDS_Categoria;
    // The set is closed before its SQL is replaced, so the open below runs the chosen statement.
    ds->close();
    ds->setSql(sql(escolha.statement));
    ds->setParamsFrom({{QStringLiteral("CODIGO_EMPRESA"), empresa},
                       {QStringLiteral("CODIGO_REPRESENTANTE"), agente},
                       {QStringLiteral("CODIGO_CLIENTE"), cliente}});
    ds->open();
    if (ds->isEmpty()) {
        Notices::aviso(OrderHeader::msgCategoriaNaoLocalizada(filtro));
        return 0;
    }
    ds->first();
    return ds->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toDouble();
}

// Looks first for the client's species of the payment condition, and only when that has no row,
// for the billed species of client, category and company. A zero from either path, or no row at
// all, falls through to the company's default parameter; e.g. a found species of 0 still returns
// the parameter.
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

// Checks whether the price table is tied to the client; if so, cds_tabelapreco is filled by the
// same client statement the check ran, otherwise by the agent statement.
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
    // FILTRA_EMPRESA is 1 only when descentralizada is 1 and tabela is 0; descentralizada 1 with
    // tabela 5 gives 0, and so does descentralizada 0 with tabela 0.
    ds->setParamsFrom({{QStringLiteral("CODIGO_CLIENTE"), cliente},
                       {QStringLiteral("CODIGO_REPRESENTANTE"), agente},
                       {QStringLiteral("CODIGO_EMPRESA"), empresa},
                       {QStringLiteral("SEQUENCIAL_TABELA_PRECO"), tabela},
                       {QStringLiteral("FILTRA_EMPRESA"), descentralizada == 1 && tabela == 0 ? 1.0 : 0.0}});
    ds->open();
}
