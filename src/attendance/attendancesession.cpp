/*
 * Runs one telemarketing attendance over the TDMTelemarketing module's shared datasets. It opens
 * the client panels, builds the order header (agent, price table, payment condition, category,
 * campaign), loads the price catalogue, creates or edits the order row, and finally checks or
 * discards it. The methods share session fields such as header, negotiation, approval and the
 * ultima* keys, so their order matters. abreDadosCliente places the last purchases on the edited
 * order before preparaCabecalhoAtendimento and abreQuerys read that row, and the header keys must
 * be settled before abreQuerys and carregaConsultaPrecos use them. Numbered IN-clause lists carry
 * client and product codes into later queries, and plain decisions go to AttendanceRules.
 */
#include "attendance/attendancesession.h"
#include "attendance/catalogue.h"

#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"
#include "orders/TDMTelemarketing.h"

#include <QSqlQuery>

using namespace AttendanceRules;

namespace {

// Every execSql below takes its statement by name from this folder.
const SqlFolder stmt("attendance");

const QString kCliente = QStringLiteral("CODIGO_CLIENTE");
const QString kEmpresa = QStringLiteral("CODIGO_EMPRESA");

} // namespace

AttendanceSession::AttendanceSession(TDMTelemarketing &module, AttendanceContext &ctx)
    : dm(module), context(ctx)
{
}

Mode AttendanceSession::mode() const
{
    // Recomputed from Query_State on each call, so the result changes as soon as setQueryState
    // runs in preparaCabecalhoAtendimento.
    return modeOf(dm.Query_State);
}

// ---------------------------------------------------------------- permissions

void AttendanceSession::reabre(DataSet *ds, const QVariantMap &params)
{
    // The reopen is skipped only while abrindo is set, with the set open, browsing and free of
    // pending changes. Example: CDS_Cliente already open for the same client and company keeps its
    // rows and cursor.
    if (abrindo && ds->isActive() && ds->state() == DataSetState::Browse && ds->changeCount() == 0) {
        bool same = true;
        for (auto it = params.constBegin(); same && it != params.constEnd(); ++it)
            same = ds->hasParam(it.key()) && ds->param(it.key()) == it.value();
        if (same)
            return;
    }
    ds->reopen(params);
}

void AttendanceSession::lePermissoes()
{
    // Reset first, so an operator with no row keeps both flags false, which pedidoTravado treats
    // as locked.
    permissions = {};
    QSqlQuery q = execSql(stmt("permissoes_operador"), {{QStringLiteral("USUARIO"), RetornaUsuario()}});
    if (q.next()) {
        permissions.alterarPedido = q.value(0).toInt() == 1;
        permissions.alterarPedidoAprovado = q.value(1).toInt() == 1;
    }
    // Uses the current mode, so an insert gets no approval flags whatever the two filter strings
    // hold.
    approval = approvalOf(mode(), situacaoPedFiltro, catgNecessitaAprovacao);
    // COALESCE makes a null permission read as 0, so only an explicit 1 grants price release.
    vPERMITE_LIBERAR_PRECO_VENDA =
        BuscaValor(QStringLiteral("VANTO_RH.FUNCIONARIO"), QStringLiteral("COALESCE(PERMITE_LIBERAR_PRECO_VENDA, 0)"),
                   QStringLiteral("USERNAME"), RetornaUsuario())
            .toInt()
        == 1;
}

// ---------------------------------------------------------------- client panel

void AttendanceSession::abreDadosCliente(bool liquidados, bool abertos)
{
    const double cliente = context.codigo_cliente;
    // Passes the edited order's sequence and then, when there is one, moves the cursor onto it;
    // abreQuerys and preparaCabecalhoAtendimento later read this current row.
    dm.CDS_UltimasCompras->reopen({{kCliente, cliente},
                                   {QStringLiteral("QTD"), 10},
                                   {QStringLiteral("SEQUENCIAL_PEDIDO"), SequencialPedidoEdicao}});
    if (SequencialPedidoEdicao > 0)
        dm.CDS_UltimasCompras->locate(QStringLiteral("SEQUENCIAL_PEDIDO"), SequencialPedidoEdicao);
    dm.CDS_Financeiro->reopen({{kCliente, cliente}, {kEmpresa, empresa}});
    dm.CDS_logoTipoAnaliseCredito->reopen({{QStringLiteral("codigo_cliente"), cliente}});
    dm.CDS_FinanceiroRede->reopen({{kCliente, cliente}, {kEmpresa, empresa}});
    dm.CDS_TitulosReceber->reopen({{kCliente, cliente},
                                   {kEmpresa, empresa},
                                   {QStringLiteral("LIQUIDADOS"), liquidados ? 1 : 0},
                                   {QStringLiteral("ABERTOS"), abertos ? 1 : 0}});
    // Sets IgnorarLimiteCreditoMatriz, which redeMode below reads, so it must come before the
    // clause-19 choice.
    configuraPainelLimite();

    // Closed before clauses 1 and 19 are rebuilt and reopened only afterwards, so the credit data
    // is read with the new lists.
    dm.CDS_DadosCredito->close();
    LimpaClausulaIn(1);
    InsereClausulaIn(1, cliente);
    LimpaClausulaIn(19);
    if (redeMode()) {
        // the network of the attendance's own client, whatever row the desk shows
        const QVariant cgc = BuscaValor(QStringLiteral("VANTO_FIN.CLIENTE"), QStringLiteral("CGC"), kCliente, cliente);
        // Every client code found under this CGC and matrix CGC goes into clause 19; no rows leave
        // the list empty.
        dm.Q_MatrizFilial->reopen({{QStringLiteral("CGC"), cgc.toString()},
                                   {QStringLiteral("CGC_MATRIZ"), context.cgc_matriz.trimmed()}});
        QList<double> rede;
        for (dm.Q_MatrizFilial->first(); !dm.Q_MatrizFilial->eof(); dm.Q_MatrizFilial->next())
            rede << dm.Q_MatrizFilial->value(QStringLiteral("CODIGO_CLIENTE")).toDouble();
        InsereClausulaInNumeros(19, rede);
    } else {
        InsereClausulaIn(19, cliente);
    }
    dm.CDS_DadosCredito->open();

    dm.CDS_Bloqueio->reopen({{kCliente, cliente}});
    dm.CDS_Ocorrencias->reopen({{QStringLiteral("codigo_cliente"), cliente}});
    dm.CDS_BO->reopen({{kCliente, cliente}});
    // configuraPainelLimite may already have opened CDS_Cliente, and reabre can then keep it as
    // is.
    reabre(dm.CDS_Cliente, {{kCliente, cliente}, {kEmpresa, empresa}});
}

bool AttendanceSession::redeMode() const
{
    // Network mode needs a non-blank matrix CGC after trimming and an ignore flag other than 1.
    return !context.cgc_matriz.trimmed().isEmpty() && IgnorarLimiteCreditoMatriz != 1;
}

void AttendanceSession::configuraPainelLimite()
{
    if (!dm.CDS_Cliente->isActive())
        dm.CDS_Cliente->reopen({{kCliente, context.codigo_cliente}, {kEmpresa, empresa}});
    // An empty client row gives 0, so network mode then depends only on the matrix CGC.
    IgnorarLimiteCreditoMatriz =
        dm.CDS_Cliente->isEmpty() ? 0 : dm.CDS_Cliente->value(QStringLiteral("IGNORAR_LIMITE_CREDITO_MATRIZ")).toInt();
}

void AttendanceSession::atualizaLimiteCredito()
{
    // Refreshes the flag and the two financial sets only; clause 19 built by abreDadosCliente is
    // not rebuilt.
    configuraPainelLimite();
    dm.CDS_Financeiro->reopen({{kCliente, context.codigo_cliente}, {kEmpresa, empresa}});
    dm.CDS_FinanceiroRede->reopen({{kCliente, context.codigo_cliente}, {kEmpresa, empresa}});
}

void AttendanceSession::listarTodasAsCompras()
{
    // QTD and SEQUENCIAL_PEDIDO are both 0 here, in place of the 10 and the edited sequence that
    // abreDadosCliente passes, and the cursor goes to the first row.
    dm.CDS_UltimasCompras->reopen({{kCliente, context.codigo_cliente},
                                   {QStringLiteral("QTD"), 0},
                                   {QStringLiteral("SEQUENCIAL_PEDIDO"), 0}});
    dm.CDS_UltimasCompras->first();
}

double AttendanceSession::idEntidadeCliente() const
{
    return BuscaValor(QStringLiteral("VANTO_FIN.CLIENTE"), QStringLiteral("ID_ENTIDADE"), kCliente,
                      context.codigo_cliente)
        .toDouble();
}

QList<AttendanceSession::Bar> AttendanceSession::chartBars(Chart chart)
{
    QList<Bar> bars;
    // All charts are filtered by RetornaEmpresa rather than the session's empresa field.
    const QVariantMap empresaAtual = {{QStringLiteral("codigo_empresa"), RetornaEmpresa()}};
    DataSet *ds = nullptr;
    switch (chart) {
    case Chart::FaturamentoMes:
        // Only the two monthly charts rebuild their clause before reopening.
        dm.ClausulaInGraficos();
        ds = dm.Q_GraficoFaturamento;
        break;
    case Chart::PesoMes:
        dm.ClausulaInGraficos();
        ds = dm.Q_GraficoProdutoMes;
        break;
    case Chart::Produtos:
        ds = dm.Q_GraficoProdutos;
        break;
    }
    ds->reopen(empresaAtual);
    bool anyValue = false;
    for (ds->first(); !ds->eof(); ds->next()) {
        if (chart == Chart::Produtos) {
            // The products chart stops at 20 bars; the monthly charts take every row.
            if (bars.size() == 20)
                break;
            bars.append({ds->value(QStringLiteral("DESCRICAO_GRAFICO")).toString(),
                         ds->value(QStringLiteral("PESO_GRAFICO")).toDouble()});
            anyValue = true;
        } else {
            const double v = ds->value(QStringLiteral("VALOR")).toDouble();
            bars.append({ds->value(QStringLiteral("LABEL")).toString(), v});
            // A product row always counts as a value, while a monthly row counts only when above
            // zero.
            anyValue = anyValue || v > 0;
        }
    }
    // Example: twelve months all at zero return an empty list rather than twelve empty bars.
    if (!anyValue)
        bars.clear();
    return bars;
}

// ---------------------------------------------------------------- header

double AttendanceSession::numeroTabelaAtual() const
{
    return dm.cds_tabelapreco->number(QStringLiteral("NUMERO_TABELA"));
}

double AttendanceSession::selectedCondicao() const
{
    return header.condicao.key;
}

double AttendanceSession::agenteAtendimento() const
{
    return dm.CDS_Agente->number(QStringLiteral("CODIGO_REPRESENTANTE"));
}

void AttendanceSession::preparaCabecalhoAtendimento()
{
    try {
        const bool edit = mode() == Mode::Edit;
        const double cliente = context.codigo_cliente;
        // The saved selections and the header are cleared first, so nothing from a previous
        // attendance leaks into this one.
        ultimaTabelaSelecionada = ultimaCategoriaSelecionada = 0;
        ultimaCondicaoPagamentoSelecionada = ultimaCampanhaSelecionada = 0;
        header = {};

        dm.cds_parametro->reopen({{QStringLiteral("Codigo_Empresa"), empresa}});
        dm.Q_ParametrosVendas->reopen({{kEmpresa, empresa}});

        dm.CDS_Agente->reopen({{kCliente, cliente}});
        // With no agent row for this client the operator gets an error and SilentAbort is thrown;
        // the catch below cancels any pending order edit.
        if (dm.CDS_Agente->isEmpty()) {
            Notices::error(QStringLiteral("O usuário que está operando o Sistema necessita ser um Agente de Vendas! "));
            throw SilentAbort{};
        }
        header.agente = {context.codigoRepresentante, true};
        dm.CDS_Agente->locate(QStringLiteral("CODIGO_REPRESENTANTE"), context.codigoRepresentante);

        DataSet *ultimas = dm.CDS_UltimasCompras;
        const bool temUltima = ultimas->isActive() && !ultimas->isEmpty();
        // Yields 0 when the last purchases are closed or empty, which triggers the context
        // fallbacks below.
        auto ultima = [&](const char *field) { return temUltima ? ultimas->value(QLatin1String(field)).toDouble() : 0.0; };
        if (edit) {
            header.agente.enabled = false;
            // In edit mode the table search starts from the edited order's table, falling back to
            // context.tab_preco; an insert passes 0.
            ultimaTabelaSelecionada = ultima("SEQUENCIAL_TABELA_PRECO");
            if (ultimaTabelaSelecionada == 0)
                ultimaTabelaSelecionada = context.tab_preco;
        }

        const double descentralizada = dm.Q_ParametrosVendas->number(QStringLiteral("TABELA_PRECO_DESCENTRALIZADA"));
        dm.ConsultaTabelaPreco(ultimaTabelaSelecionada, empresa, descentralizada, context.codigoRepresentante,
                               cliente);

        DataSet *tabelas = dm.cds_tabelapreco;
        // In an insert only tables with SITUACAO "L" are tried. Each table's payment conditions
        // are reopened, and the first table that has any stops the loop with the cursor left on
        // it.
        for (tabelas->first(); !tabelas->eof(); tabelas->next()) {
            if (!edit && tabelas->value(QStringLiteral("SITUACAO")).toString() != QLatin1String("L"))
                continue;
            dm.CDS_CondicaoPagamento->reopen({{QStringLiteral("codigo_empresa"), empresa},
                                              {QStringLiteral("codigo_cliente"), cliente},
                                              {QStringLiteral("numero_tabela"), numeroTabelaAtual()}});
            if (dm.CDS_CondicaoPagamento->isEmpty())
                continue;
            // An insert takes the first condition and keeps the combo enabled; an edit locates the
            // order's condition, falling back to context.cond_pagamento, and disables it.
            if (!edit) {
                dm.CDS_CondicaoPagamento->first();
                header.condicao = {dm.CDS_CondicaoPagamento->number(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")), true};
            } else {
                double c = ultima("SEQUENCIAL_CONDICAO_PAGAMENTO");
                if (c == 0)
                    c = context.cond_pagamento;
                dm.CDS_CondicaoPagamento->locate(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), c);
                header.condicao = {c, false};
            }
            break;
        }

        header.tabela.enabled = header.categoria.enabled = true;
        const bool disponivel = !tabelas->isEmpty();
        if (disponivel) {
            // Example: three tables, none with conditions, leave the cursor at eof with condition
            // 0; it goes back to the first table so its key is used.
            if (tabelas->eof() && !tabelas->isEmpty() && header.condicao.key == 0)
                tabelas->first();
            if (!edit) {
                header.tabela = {tabelas->number(QStringLiteral("SEQUENCIAL_TABELA_PRECO")), true};
            } else {
                double t = ultima("SEQUENCIAL_TABELA_PRECO");
                // A table key that is 0 or no longer listed falls back to context.tab_preco.
                if (t == 0 || !tabelas->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), t))
                    t = context.tab_preco;
                tabelas->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), t);
                header.tabela = {t, false};
            }
            // carregaCampanhas and carregaConsultaPrecos read the current table row, so the locate
            // above must come first.
            ultimaTabelaSelecionada = header.tabela.key;
            carregaCampanhas();
            carregaConsultaPrecos();
        } else {
            // Without tables the category still gets filled: looked up for an insert, or taken
            // from the order or context for an edit. The catalogue is then hidden with a caption
            // saying what is missing.
            if (!edit) {
                const double c = dm.buscaCategoriasPedido(cliente, agenteAtendimento(), empresa);
                if (c > 0)
                    header.categoria.key = c;
            } else {
                double c = ultima("SEQUENCIAL_CATEGORIA_PEDIDO");
                header.categoria = {c == 0 ? context.cat_pedido : c, false};
            }
            header.catalogueVisible = false;
            header.catalogueCaption = catalogueCaption(header.tabela.key != 0, header.condicao.key != 0);
        }

        // Read from the current table row; configuraQuantidadePretendida reads negotiation.mix
        // right after.
        negotiation = disponivel ? negotiationOf(tabelas->value(QStringLiteral("VARIACAO_UNIDADE_VENDIDA")),
                                                 tabelas->value(QStringLiteral("TIPO_QTDE_NEGOCIADA")))
                                 : Negotiation{};
        // before the order is read: an altered order keeps its open flag
        configuraQuantidadePretendida();

        dm.Q_ParametroVenda->reopen({{kEmpresa, empresa}});
        dm.CDS_ClientePedido->reopen({{kCliente, cliente},
                                      {QStringLiteral("PEDIDO"), QStringLiteral("N")},
                                      {QStringLiteral("ATENDIMENTO"), QStringLiteral("S")}});
        header.campanha.enabled = true;
        // abreQuerys reads the client from CDS_ClientePedido and the category and condition from
        // the header, so both must be ready here.
        abreQuerys();

        // Setting Query_State here changes what mode() returns for every later call.
        if (edit) {
            if (!dm.CDS_Pedido->isEmpty())
                dm.CDS_Pedido->edit();
            dm.setQueryState(QStringLiteral("Edit"));
            header.cobranca = dm.CDS_Pedido->number(QStringLiteral("ID_ESPECIE_COBRANCA"));
            configuraFrete();
        } else {
            dm.setQueryState(QStringLiteral("Insert"));
            dm.CDS_Pedido->append();
        }
        // Reopened after the edit or append, so the items follow the order row now current.
        dm.CDS_ItemPedidoEdicao->reopen(
               {{QStringLiteral("SEQUENCIAL_PEDIDO"), dm.CDS_Pedido->number(QStringLiteral("SEQUENCIAL_PEDIDO"))}});
        // Recorded only after every step succeeded, as the header really loaded.
        ultimaCategoriaSelecionada = header.categoria.key;
        ultimaCampanhaSelecionada = header.campanha.key;
        ultimaCondicaoPagamentoSelecionada = header.condicao.key;
    } catch (...) {
        // Any failure cancels a pending insert or edit of the order before the exception goes on.
        if (dm.CDS_Pedido->isActive() && dm.CDS_Pedido->isEditing())
            dm.CDS_Pedido->cancel();
        throw;
    }
}

void AttendanceSession::abreQuerys()
{
    const bool edit = mode() == Mode::Edit;
    const double cliente = dm.CDS_ClientePedido->number(QStringLiteral("CODIGO_CLIENTE"));
    double pedido = 0;
    if (edit) {
        DataSet *u = dm.CDS_UltimasCompras;
        // In edit mode the order comes from the last purchases' current row, else
        // SequencialPedidoEdicao; an insert opens sequence 0.
        pedido = u->isActive() && !u->isEmpty() ? u->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble() : 0;
        if (pedido == 0)
            pedido = SequencialPedidoEdicao;
    }
    dm.CDS_Pedido->reopen({{kEmpresa, empresa}, {kCliente, cliente}, {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
    dm.Q_UltimoPedido->reopen({{kEmpresa, empresa}, {kCliente, cliente}});
    reabre(dm.Q_ParametrosVendas, {{kEmpresa, empresa}});
    reabre(dm.Q_Parametros, {{kEmpresa, empresa}});
    reabre(dm.CDS_LocalEntrega, {{kCliente, cliente}});
    const bool buscaEspecie = dm.Q_ParametrosVendas->number(QStringLiteral("BUSCA_ESPECIE_COBRANCA_VENDA")) != 0;
    // The default collection kind is looked up only when the parameter is non-zero; otherwise 0 is
    // passed.
    const double especie = buscaEspecie ? dm.buscaEspecieCobrancaPadrao(selectedCondicao(), header.categoria.key,
                                                                         cliente, empresa)
                                        : 0;
    dm.CDS_Cobranca->reopen({{QStringLiteral("codigo_cliente"), cliente},
                             {QStringLiteral("codigo_representante"), agenteAtendimento()},
                             {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), selectedCondicao()},
                             {QStringLiteral("ID_ESPECIE_COBRANCA"), especie}});
    reabre(dm.CDS_LocalEntrega, {{kCliente, cliente}});
    reabre(dm.CDS_Cliente, {{kCliente, cliente}, {kEmpresa, empresa}});
    reabre(dm.Q_ParametrosCallCenter, {{kEmpresa, empresa}});
    dm.Q_TabelaCliente->reopen({{kCliente, cliente}});
    // Example: a parameter of 2 both looks up the default and leaves the combo enabled; only 1
    // disables it.
    header.cobrancaEnabled = dm.Q_ParametrosVendas->number(QStringLiteral("BUSCA_ESPECIE_COBRANCA_VENDA")) != 1;
}

void AttendanceSession::carregaCampanhas()
{
    dm.CDS_Campanha->reopen({{QStringLiteral("CODIGO_ENTIDADE_REPRESENTANTE"), context.codigoRepresentante},
                             {QStringLiteral("NUMERO_TABELA"), numeroTabelaAtual()},
                             {kEmpresa, empresa}});
    dm.CDS_Campanha->first();
    // With fewer than two campaigns the combo is hidden and its key reset to 0, which then reaches
    // the catalogue's id_campanha_fifo.
    if (dm.CDS_Campanha->recordCount() < 2) {
        header.campanhaVisible = false;
        header.campanha = {};
        return;
    }
    header.campanhaVisible = true;
    // The first campaign is chosen, editable only outside Edit mode.
    header.campanha = {dm.CDS_Campanha->number(QStringLiteral("ID_CAMPANHA_FIFO")), mode() != Mode::Edit};
}

bool AttendanceSession::carregaConsultaPrecos()
{
    // Without payment conditions the agreement and catalogue are left untouched and the caller
    // gets false.
    if (!dm.CDS_CondicaoPagamento->isActive() || dm.CDS_CondicaoPagamento->isEmpty()) {
        Notices::atencao(CatalogueRules::msgCondicaoInvalida());
        return false;
    }
    const double cobranca = dm.CDS_Cobranca->number(QStringLiteral("ID_ESPECIE_COBRANCA"));
    dm.CDS_AcordoComercial->reopen({{kEmpresa, empresa},
                                    {kCliente, context.codigo_cliente},
                                    {QStringLiteral("CODIGO_REPRESENTANTE"), context.codigoRepresentante},
                                    {QStringLiteral("SEQ_ESPECIE_COBRANCA"), cobranca},
                                    {QStringLiteral("SEQ_CONDICAO_PAGAMENTO"), selectedCondicao()},
                                    {QStringLiteral("ID_SECAO_COMERCIAL"), 0}});
    // The agreement row's discount values are kept in session fields and passed into the catalogue
    // query below.
    vCondicaoDescontoValor = dm.CDS_AcordoComercial->number(QStringLiteral("CONDICAO_DESCONTO_VALOR"));
    vCondicaoDescontoAcrescer = dm.CDS_AcordoComercial->number(QStringLiteral("CONDICAO_DESCONTO_ACRESCER"));
    vCondicaoDescontoAcrescerFifo = dm.CDS_AcordoComercial->number(QStringLiteral("DESCONTO_ACRESCIDO_FIFO"));

    if (mode() == Mode::Insert) {
        const double c = dm.buscaCategoriasPedido(context.codigo_cliente, agenteAtendimento(), empresa);
        if (c > 0)
            header.categoria.key = c;
    } else {
        DataSet *u = dm.CDS_UltimasCompras;
        double c = u->isActive() && !u->isEmpty() ? u->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toDouble() : 0;
        header.categoria = {c == 0 ? context.cat_pedido : c, false};
    }

    DataSet *cat = dm.CDS_ConsultaPrecos;
    // The filter is saved and cleared so the reopened set and recordCount cover every product; it
    // is restored after the list is written.
    const Filter filtro = cat->filter();
    const bool filtrado = cat->isFiltered();
    cat->clearFilter();
    cat->close();
    if (onCarregandoCatalogo)
        onCarregandoCatalogo(QStringLiteral("Aguarde carregando dados..."));
    cat->reopen({{QStringLiteral("codigo_representante"), context.codigoRepresentante},
                 {QStringLiteral("codigo_cliente"), context.codigo_cliente},
                 {QStringLiteral("codigo_empresa"), empresa},
                 {QStringLiteral("sequencial_condicao_pagamento"), selectedCondicao()},
                 {QStringLiteral("sequencial_tabela_preco"), dm.cds_tabelapreco->number(QStringLiteral("SEQUENCIAL_TABELA_PRECO"))},
                 {QStringLiteral("condicao_desconto_valor"), vCondicaoDescontoValor},
                 {QStringLiteral("condicao_desconto_acrescer"), vCondicaoDescontoAcrescer},
                 {QStringLiteral("cond_desconto_acrescer_fifo"), vCondicaoDescontoAcrescerFifo},
                 {QStringLiteral("id_campanha_fifo"), header.campanha.key}});
    QList<double> produtos;
    produtos.reserve(cat->recordCount());
    const int produto = cat->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->index();
    // Reads by row index, so the cursor does not move while collecting.
    for (int r = 0; r < cat->recordCount(); ++r)
        produtos << cat->rowValue(r, produto).toDouble();
    gravaListaCatalogo(produtos);
    cat->first();
    cat->setFilter(filtro);
    cat->setFiltered(filtrado);
    header.catalogueVisible = true;
    header.catalogueCaption.clear();
    return true;
}

void AttendanceSession::gravaListaCatalogo(const QList<double> &produtos)
{
    // the same products as last written, and the list still whole: nothing to write
    if (!m_listaCatalogo.isEmpty() && produtos == m_listaCatalogo) {
        // A matching cache is trusted only while the stored list still has as many rows. Example:
        // 120 cached products but a count of 0 forces a rewrite.
        QSqlQuery q = execSql(stmt("lista_catalogo_linhas"));
        if (q.next() && q.value(0).toLongLong() == produtos.size())
            return;
    }
    // Cleared before writing, so an exception while writing leaves it empty and the next call
    // writes again.
    m_listaCatalogo.clear();
    LimpaClausulaIn(12);
    InsereClausulaInNumeros(12, produtos);
    m_listaCatalogo = produtos;
}

void AttendanceSession::configuraQuantidadePretendida()
{
    // A mix negotiation keeps FECHADO and QUANTIDADE_PREVISTA; otherwise both are nulled, and only
    // on an order row being edited.
    if (negotiation.mix)
        return;
    DataSet *p = dm.CDS_Pedido;
    if (p->isActive() && !p->isEmpty() && p->isEditing()) {
        p->setValue(QStringLiteral("FECHADO"), QVariant());
        p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), QVariant());
    }
}

void AttendanceSession::carregaItensPedidoEdicao()
{
    dm.CDS_ItemPedidoEdicao->reopen(
           {{QStringLiteral("SEQUENCIAL_PEDIDO"), dm.CDS_Pedido->number(QStringLiteral("SEQUENCIAL_PEDIDO"))}});
    DataSet *cat = dm.CDS_ConsultaPrecos;
    // The items are reopened in any case; copying into the catalogue needs it open.
    if (!cat->isActive())
        return;
    const Filter filtro = cat->filter();
    const bool filtrado = cat->isFiltered();
    cat->clearFilter();
    DataSet *itens = dm.CDS_ItemPedidoEdicao;
    // Pairs of catalogue field and item field; a pair missing from either set is skipped.
    static const char *campos[][2] = {{"UNIDADE_MEDIDA_PEDIDO", "UNIDADE_MEDIDA_PEDIDO"},
                                      {"VALOR_UNITARIO", "VALOR_UNITARIO"},
                                      {"VALOR_TOTAL", "VALOR_TOTAL"},
                                      {"QUANTIDADE", "QUANTIDADE"},
                                      {"OBSERVACAO_ITEM", "OBSERVACAO_ITEM"}};
    for (itens->first(); !itens->eof(); itens->next()) {
        // The filter was cleared above, so products hidden by it are still found; items whose
        // product is not in the catalogue are skipped.
        if (!cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), itens->value(QStringLiteral("SEQUENCIAL_PRODUTO"))))
            continue;
        cat->edit();
        for (const auto &c : campos) {
            if (cat->findField(QLatin1String(c[0])) && itens->findField(QLatin1String(c[1])))
                cat->setValue(QLatin1String(c[0]), itens->value(QLatin1String(c[1])));
        }
        // Each matched catalogue row is posted on its own before the next item.
        cat->post();
    }
    cat->setFilter(filtro);
    cat->setFiltered(filtrado);
}

std::optional<bool> AttendanceSession::configuraColunasTabelaPreco(double numeroTabela, double emp, double agente,
                                                                    double cliente)
{
    const double descentralizada = dm.Q_ParametrosVendas->number(QStringLiteral("TABELA_PRECO_DESCENTRALIZADA"));
    QSqlQuery q = execSql(stmt("tabela_preco_colunas"), {{QStringLiteral("NUMERO_TABELA"), numeroTabela},
                                                         {QStringLiteral("REPRESENTANTE"), agente},
                                                         {kCliente, cliente},
                                                         {kEmpresa, emp},
                                                         {QStringLiteral("DESCENTRALIZADA"), descentralizada}});
    // No row gives nullopt, so the caller can tell "no table" apart from "columns hidden".
    if (!q.next())
        return std::nullopt;
    // The fourth column of the result decides visibility.
    return factorColumnsVisible(q.value(3));
}

void AttendanceSession::novoPedido(DataSet &p)
{
    const double cliente = dm.CDS_ClientePedido->number(QStringLiteral("CODIGO_CLIENTE"));
    p.setValue(QStringLiteral("CODIGO_REPRESENTANTE"), context.codigoRepresentante);
    p.setValue(kCliente, cliente);
    reabre(dm.CDS_Cliente, {{kCliente, cliente}, {kEmpresa, empresa}});
    // The same sequence becomes SEQUENCIAL_PEDIDO, the text NUMERO_PEDIDO (1234 gives "1234") and
    // the key of both credit sets below.
    const double seq = ProximoSequencial(QStringLiteral("VANTO_VEN.SQ_PEDIDO"));
    p.setValue(QStringLiteral("SEQUENCIAL_PEDIDO"), seq);
    p.setValue(kEmpresa, empresa);
    const QString usuario = RetornaUsuario();
    p.setValue(QStringLiteral("USUARIO_DIGITACAO"), usuario);
    p.setValue(QStringLiteral("SEQUENCIAL_REGIAO_VENDA"), dm.CDS_ClientePedido->value(QStringLiteral("SEQUENCIAL_REGIAO_VENDA")));
    p.setValue(QStringLiteral("MERCADO"), QStringLiteral("I"));
    p.setValue(QStringLiteral("SITUACAO"), QStringLiteral("A"));
    // Emission and arrival take the server's date at midnight, not the local clock.
    const QDateTime hoje(DataHoraServidor().date(), QTime(0, 0));
    p.setValue(QStringLiteral("DATA_CHEGADA"), hoje);
    p.setValue(QStringLiteral("DATA_EMISSAO"), hoje);
    p.setValue(QStringLiteral("PERCENTUAL_FATURAMENTO"), 0);
    p.setValue(QStringLiteral("PERCENTUAL_RECEBIMENTO"), 0);
    p.setValue(QStringLiteral("NUMERO_PEDIDO"), QString::number(qint64(seq)));
    p.setValue(QStringLiteral("ORDEM_CARREGAMENTO"), 0);
    p.setValue(QStringLiteral("TIPO_FRETE"), QStringLiteral("C"));
    for (const char *f : {"DESCONTO_PROMOCIONAL", "DESCONTO_ESPECIAL", "DESCONTO_DUPLICATA", "COBRAR_FRETE_VENDA"})
        p.setValue(QLatin1String(f), 0);
    p.setValue(QStringLiteral("PEDIDO_CLIENTE"), QVariant());
    p.setValue(QStringLiteral("OBS_CONT"), QVariant());
    carregaEspeciesCobranca();
    configuraFrete();
    // A default freight mode is applied only when its set has a row, and modalidadeFreteCloseUp
    // gets the value just written.
    if (dm.CDS_ModalidadePadrao->isActive() && !dm.CDS_ModalidadePadrao->isEmpty()) {
        p.setValue(QStringLiteral("CODIGO_MODALIDADE_FRETE"),
                   dm.CDS_ModalidadePadrao->value(QStringLiteral("CODIGO_MODALIDADE_FRETE")));
        modalidadeFreteCloseUp(p.value(QStringLiteral("CODIGO_MODALIDADE_FRETE")));
    }
    const double categoria = dm.buscaCategoriasPedido(cliente, context.codigoRepresentante, empresa);
    // A category of 0 throws SilentAbort after the fields above were already set on the row.
    if (categoria == 0)
        throw SilentAbort{};
    p.setValue(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), categoria);
    if (dm.CDS_Categoria->isActive() && !dm.CDS_Categoria->isEmpty())
        p.setValue(QStringLiteral("DESCRICAO_CATEGORIA"), dm.CDS_Categoria->value(QStringLiteral("DESCRICAO")));
    // Delivery place and billing are copied only when the client row exists.
    if (!dm.CDS_Cliente->isEmpty()) {
        p.setValue(QStringLiteral("LOCAL_ENTREGA"), dm.CDS_Cliente->value(QStringLiteral("LOCAL_ENTREGA")));
        p.setValue(QStringLiteral("COBRANCA"), dm.CDS_Cliente->value(QStringLiteral("COBRANCA")));
    }
    p.setValue(QStringLiteral("USUARIO_CRIACAO"), usuario);
    if (dm.cds_tabelapreco->isActive() && !dm.cds_tabelapreco->isEmpty())
        p.setValue(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), dm.cds_tabelapreco->number(QStringLiteral("SEQUENCIAL_TABELA_PRECO")));
    const QVariantMap credito = {{kCliente, cliente}, {kEmpresa, empresa}, {QStringLiteral("SEQUENCIAL_PEDIDO"), seq}};
    dm.CDS_Credito_Cliente->reopen(credito);
    dm.CDS_Credito_Rede->reopen(credito);
    if (dm.CDS_CondicaoPagamento->isActive() && !dm.CDS_CondicaoPagamento->isEmpty())
        p.setValue(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"),
                   dm.CDS_CondicaoPagamento->number(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")));
    // the texts the three combos show
    auto texto = [](DataSet *list, const char *key, double value) {
        // A closed list or a missing key gives a null text; a successful locate leaves the list on
        // that key.
        return list->isActive() && list->locate(QLatin1String(key), value)
                   ? list->value(QStringLiteral("DESCRICAO"))
                   : QVariant();
    };
    // The category text falls back to the one just looked up when the header has none.
    p.setValue(QStringLiteral("PED_DESCRICAO_CATEGORIA"),
               texto(dm.CDS_Categoria, "SEQUENCIAL_CATEGORIA_PEDIDO", header.categoria.key != 0 ? header.categoria.key : categoria));
    p.setValue(QStringLiteral("PED_DESCRICAO_TABELA_PRECO"),
               texto(dm.cds_tabelapreco, "SEQUENCIAL_TABELA_PRECO", header.tabela.key));
    p.setValue(QStringLiteral("PED_DESCRICAO_COND_PGTO"),
               texto(dm.CDS_CondicaoPagamento, "SEQUENCIAL_CONDICAO_PAGAMENTO", header.condicao.key));
    p.setValue(QStringLiteral("ORIGEM"), QStringLiteral("T"));
}

bool AttendanceSession::visualizaFretePedido() const
{
    QSqlQuery q = execSql(stmt("visualiza_frete_pedido"), {{QStringLiteral("USUARIO"), RetornaUsuario()}});
    // No row means freight is not shown.
    return q.next() && q.value(0).toInt() != 0;
}

// ---------------------------------------------------------------- finishing

QString AttendanceSession::verificaEncerramento(bool remessaTabVisible)
{
    DataSet *p = dm.CDS_Pedido;
    // A pending insert is posted first and the row put back into edit, so the checks read stored
    // values and the order stays editable.
    if (p->state() == DataSetState::Insert)
        p->post();
    if (!p->isEditing())
        p->edit();
    FinishCheck c;
    c.layoutExportacaoDados = int(dm.Q_ParametrosVendas->number(QStringLiteral("LAYOUT_EXPORTACAO_DADOS")));
    c.dataEntrega = p->value(QStringLiteral("DATA_ENTREGA"));
    c.dataEmissao = p->value(QStringLiteral("DATA_EMISSAO")).toDateTime();
    c.remessaTabVisible = remessaTabVisible;
    c.codigoClienteRemessa = p->value(QStringLiteral("CODIGO_CLIENTE_REMESSA")).toDouble();
    c.diasMaximoEntrega = int(dm.Q_ParametrosVendas->number(QStringLiteral("DIAS_MAXIMO_ENTREGA")));
    return finishRefusal(c);
}

void AttendanceSession::descartaPedidoVazio()
{
    DataSet *p = dm.CDS_Pedido;
    // The key is read before any cancel, since the deletes below need the order's sequence.
    const double pedido = p->number(QStringLiteral("SEQUENCIAL_PEDIDO"));
    for (DataSet *itens : {dm.CDS_Item, dm.CDS_ItemPedidoEdicao}) {
        if (itens && itens->isActive() && itens->isEditing())
            itens->cancel();
    }
    if (p->isActive() && p->isEditing())
        p->cancel();
    {
        // Distribution, items and order are deleted child first, and the temporary items cleared,
        // all in one transaction committed only when every step returned.
        Transaction t;
        const QVariantMap key = {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}};
        execSql(stmt("descarta_distribuicao"), key);
        execSql(stmt("descarta_itens"), key);
        execSql(stmt("descarta_pedido"), key);
        dm.limpaTempItens();
        t.commit();
    }
    // Refreshed so the grids drop the deleted rows.
    for (DataSet *ds : {dm.CDS_ItemPedidoEdicao, dm.CDS_TempItemPedido}) {
        if (ds->isActive())
            ds->refresh();
    }
    if (dm.CDS_UltimasCompras->isActive())
        dm.CDS_UltimasCompras->refresh();
    LimpaClausulaIn(91);
    // Only an insert gets a fresh blank order; an edited order is not reopened here.
    if (mode() == Mode::Insert)
        abreNovoPedido();
}

// The attendance goes on after a discarded order (the finish dialog cancelled):
// the next product starts a new order, as at the opening.
void AttendanceSession::abreNovoPedido()
{
    // Reopened with sequence 0 for the current client before the new row is appended.
    dm.CDS_Pedido->reopen({{kEmpresa, empresa},
                           {kCliente, dm.CDS_ClientePedido->number(QStringLiteral("CODIGO_CLIENTE"))},
                           {QStringLiteral("SEQUENCIAL_PEDIDO"), 0}});
    dm.CDS_Pedido->append();
}

void AttendanceSession::gravaFinalAtendimento()
{
    // Keyed only by the call-centre attendance id from the context.
    execSql(stmt("final_atendimento"),
            {{QStringLiteral("ID_ATENDIMENTO_CALLCENTER"), context.id_atendimento_callcenter}});
}
