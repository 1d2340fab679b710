/*
 * Reads one order for display and gathers what its screen should show into a View. abreCabecalho
 * opens the order header first, and header() then supplies parameters to almost every other query.
 * prepara runs the readers in a fixed order: typing parameters, currency index, client and credit,
 * items with their minimum prices, default modality, limits, discounts, delivery, category and
 * network distribution. Static rules for colours, the discount tab, Suframa validity, the minimum
 * price and the distribution slots work on plain values or one row. Display formats are set on
 * each open, except the items' formats, which are set after their reopen because they depend on
 * the currency.
 */
#include "followup/orderquery.h"

#include "dataset/dataset.h"
#include "frame/format.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "followup/salespanel.h"
#include "rules/colors.h"

namespace {

DataSet *makeSet(QObject *parent, const char *name, const char *statement)
{
    auto *ds = new DataSet(QLatin1String(name), parent);
    // Each statement is looked up by name through sqlStatement.
    ds->setSql(sqlStatement(QLatin1String(statement)));
    return ds;
}

void formats(DataSet &ds, const QStringList &fields, const QString &format)
{
    // A field the query lacks is skipped, so one list can serve sets that hold only some of these
    // columns.
    for (const QString &f : fields)
        if (Field *field = ds.findField(f))
            field->setDisplayFormat(format);
}

double num(const QVariant &v)
{
    // Null reads as 0, so a missing flag never equals 1 and a missing amount counts as not
    // positive.
    return v.isNull() ? 0 : v.toDouble();
}

} // namespace

OrderQuery::OrderQuery(QObject *parent) : QObject(parent)
{
    Q_DetalhesPedido = makeSet(this, "Q_DetalhesPedido", "followup/q_detalhes_pedido");
    Q_Empresas = makeSet(this, "Q_Empresas", "followup/q_empresas_pedido");
    Q_Cliente = makeSet(this, "Q_Cliente", "followup/q_cliente_pedido");
    Q_Credito_Cliente = makeSet(this, "Q_Credito_Cliente", "followup/q_credito_cliente_pedido");
    Q_Observacoes = makeSet(this, "Q_Observacoes", "followup/q_observacoes_pedido");
    Q_Item_Pedido = makeSet(this, "Q_Item_Pedido", "followup/q_item_pedido_consulta");
    Q_PPL_TABELA_PRECO = makeSet(this, "Q_PPL_TABELA_PRECO", "orders/q_ppl_tabela_preco");
    Q_ModalidadePadrao = makeSet(this, "Q_ModalidadePadrao", "orders/q_modalidade_padrao");
    Q_LocalEntrega = makeSet(this, "Q_LocalEntrega", "followup/q_local_entrega_pedido");
    Q_HistoricoReentrega = makeSet(this, "Q_HistoricoReentrega", "followup/q_historico_reentrega");
    Q_Categoria = makeSet(this, "Q_Categoria", "followup/q_categoria_pedido");
    Q_ItemDistribuicaoRede = makeSet(this, "Q_ItemDistribuicaoRede", "orders/q_item_distribuicao_rede");
    Q_Descontos = makeSet(this, "Q_Descontos", "followup/q_descontos_pedido");

    // These formats are reapplied on every open of the header.
    Q_DetalhesPedido->events.afterOpen = [](DataSet &ds) {
        formats(ds, {QStringLiteral("DESCONTO_PROMOCIONAL")}, QStringLiteral(",0.000000"));
        formats(ds, {QStringLiteral("DESCONTO_ESPECIAL"), QStringLiteral("DESCONTO_DUPLICATA"), QStringLiteral("VALOR_FRETE")},
                QStringLiteral(",0.00"));
        formats(ds, {QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_ENTREGA"), QStringLiteral("DATA_EMBARQUE")},
                QStringLiteral("dd/MM/yyyy"));
        // The mix quantities take their format from formatoMix().
        formats(ds, {QStringLiteral("QUANTIDADE_PREVISTA"), QStringLiteral("RESTANTE_MIX_PRODUTO")}, formatoMix());
    };
    Q_Credito_Cliente->events.afterOpen = [](DataSet &ds) {
        // Every field whose name begins with VALOR_, in any case, gets the money format.
        for (const auto &f : ds.fields())
            if (f->name().startsWith(QLatin1String("VALOR_"), Qt::CaseInsensitive))
                f->setDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    };
    Q_ItemDistribuicaoRede->events.afterOpen = [](DataSet &ds) {
        formats(ds, {QStringLiteral("TOTAL_DISTRIBUIDO"), QStringLiteral("PESO_ITEM")}, QStringLiteral("###,###0.000"));
        formats(ds, {QStringLiteral("QUANTIDADE_ITEM")}, QStringLiteral("###,###0"));
    };
    Q_HistoricoReentrega->events.afterOpen = [](DataSet &ds) {
        formats(ds, {QStringLiteral("DATA")}, QStringLiteral("dd/MM/yyyy hh:mm"));
    };
}

void OrderQuery::abreCabecalho(double sequencialPedido, double codigoEmpresa)
{
    Q_DetalhesPedido->reopen({{QStringLiteral("SEQUENCIAL_PEDIDO"), sequencialPedido},
                              {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}});
}

QVariant OrderQuery::header(const char *field) const
{
    // A closed or empty header gives a null QVariant, which num() reads as 0 and which isNull
    // checks treat as absent.
    if (!Q_DetalhesPedido->isActive() || Q_DetalhesPedido->isEmpty())
        return {};
    return Q_DetalhesPedido->value(QLatin1String(field));
}

bool OrderQuery::suframaValido(const QVariant &suframa, const QVariant &validade, const QDateTime &emissao)
{
    // A blank or missing number, or a missing validity date, gives false. An emission exactly at
    // the validity moment still counts as valid.
    if (suframa.isNull() || suframa.toString().trimmed().isEmpty() || validade.isNull())
        return false;
    return emissao <= validade.toDateTime();
}

QColor OrderQuery::corInicial()
{
    return bgrColor(0xFF901E);
}

QColor OrderQuery::corSituacao(const QString &situacaoPed)
{
    // A situation that SalesPanel gives no valid colour falls back to corInicial.
    const QColor c = SalesPanel::situationColor(situacaoPed);
    return c.isValid() ? c : corInicial();
}

QColor OrderQuery::corItem(const QString &rotulo, double quantidade, double quantidadeCorte)
{
    // A cancelled item is red first of all. Then an item with quantity 0 and a positive cut, for
    // example a cut of 5, is green.
    if (rotulo == QLatin1String("CANCELADO"))
        return Qt::red;
    if (quantidade == 0 && quantidadeCorte > 0)
        return QColor(0, 128, 0);
    return Qt::black;
}

bool OrderQuery::abaixoMinimo(double idCampanhaFifo, bool permiteLiberarPreco, const QString &unitario,
                              const QString &minimo)
{
    // An item in a FIFO campaign, or a user without price release, is never flagged. A text that
    // Fmt::parseNumber cannot read also gives false. Example: a unit price of 9.5 against a
    // minimum of 10 gives true.
    if (idCampanhaFifo != 0 || !permiteLiberarPreco)
        return false;
    double u = 0, m = 0;
    if (!Fmt::parseNumber(unitario, &u) || !Fmt::parseNumber(minimo, &m))
        return false;
    return u < m;
}

QList<OrderQuery::Slot> OrderQuery::slotsDistribuicao(const DataSet &row)
{
    QList<Slot> lojas;
    if (!row.isActive() || row.isEmpty())
        return lojas;
    // Columns 1 to 50 are scanned. A null code is skipped, so each slot keeps its own column
    // number. The label is the code as an integer, a carriage return and the first 11 characters
    // of the name: for example, 1234 and "Supermercado Central" give "1234\rSupermercad".
    for (int i = 1; i <= 50; ++i) {
        const QVariant codigo = row.value(QStringLiteral("CODIGO_CLIENTE_%1").arg(i));
        if (codigo.isNull())
            continue;
        const QString nome = row.value(QStringLiteral("NOME_FANTASIA_%1").arg(i)).toString();
        lojas << Slot{i, QString::number(codigo.toLongLong()) + QLatin1Char('\r') + nome.left(11)};
    }
    return lojas;
}

OrderQuery::Descontos OrderQuery::regraDescontos(const DataSet &d, bool suframaValido)
{
    Descontos r;
    const auto n = [&d](const char *f) { return num(d.value(QLatin1String(f))); };
    // Each switch counts only when its value is exactly 1.
    const bool agentePromo = n("DESCONTO_PROMOCIONAL") == 1;
    const bool agenteConcedido = n("DESCONTO_CONCEDIDO") == 1;
    const bool especial = n("CLIENTE_PERMITE_ESPECIAL") == 1 && n("DESCONTO_ESPECIAL") == 1;
    const double promo = n("VALOR_DESCONTO_PROMOCIONAL"), financeiro = n("DESCONTO_FINANCEIRO"),
                 valorEspecial = n("VALOR_DESCONTO_ESPECIAL");
    // With no switch on, no value and no valid Suframa, the Descontos come back as
    // default-constructed.
    if (!agentePromo && promo <= 0 && !agenteConcedido && financeiro <= 0 && !suframaValido && !especial)
        return r;
    r.tabVisible = true;
    // A valid Suframa shows the promotional discount with its note, but does not enable it.
    if (suframaValido) {
        r.promocionalVisible = true;
        r.suframaNote = true;
    } else {
        r.promocionalVisible = agentePromo;
        r.promocionalEnabled = agentePromo;
    }
    // A promotional value already set shows the field read-only. Example: the agent's switch is on
    // and the value is 3, so the field is visible but disabled.
    if (promo > 0) {
        r.promocionalVisible = true;
        r.promocionalEnabled = false;
    }
    r.financeiroVisible = agenteConcedido || financeiro > 0;
    // A discount is editable only when the agent may grant it and no value exists yet. A value of
    // 2, for example, shows it read-only.
    r.financeiroEnabled = agenteConcedido && financeiro <= 0;
    r.especialVisible = especial || valorEspecial > 0;
    r.especialEnabled = especial && valorEspecial <= 0;
    return r;
}

OrderQuery::View OrderQuery::prepara()
{
    View v;
    // The order matters: leIndiceMoeda's result and index feed abreItens, abreCliente's result
    // gates leLimitesCliente, and abreItens returns the mix switch used below.
    leParametrosDigitacao(v);
    v.devolucaoVisible = !header("NOTA_DEVOLUCAO").isNull();
    const bool pais5860 = leIndiceMoeda(v);
    const bool cliente = abreCliente(v);
    const bool mix = abreItens(v, pais5860);
    abreModalidade();
    if (cliente)
        leLimitesCliente(v);
    v.situacaoCor = corSituacao(header("SITUACAO_PED").toString());
    leDescontos(v);
    leEntrega(v);
    leCategoria(v);
    leDistribuicao(v);
    v.situacaoPagamentoVisible = header("TIPO_ESPECIE_COBRANCA").toString() == QLatin1String("CT");
    // The mix is shown only for an order with no origin order.
    v.mixVisible = header("SEQUENCIAL_PEDIDO_ORIGEM").isNull() && mix && !Q_DetalhesPedido->isEmpty();
    // The reserved numbering is read only under the same country check.
    if (pais5860 && !Q_Categoria->isEmpty())
        v.reservadoVisible = num(Q_Categoria->value(QStringLiteral("UTILIZA_NUMERACAO_NF_RESERVADA"))) == 1;
    return v;
}

// The company's typing filter and the user's price release.
void OrderQuery::leParametrosDigitacao(View &v)
{
    // With no header the company reads as 0.
    const double empresa = num(header("CODIGO_EMPRESA"));
    v.equipeVisible = BuscaValor(QStringLiteral("VANTO_VEN.PARAMETROS"), QStringLiteral("FILTRO_DIGITACAO_PEDIDO"),
                                 QStringLiteral("CODIGO_EMPRESA"), empresa).toString() == QLatin1String("E");
    {
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("followup/q_permite_liberar_preco")));
        // The release is allowed only when a row comes back and its first column is 1.
        v.permiteLiberarPreco = q.next() && q.value(0).toInt() == 1;
    }
}

bool OrderQuery::leIndiceMoeda(View &v)
{
    Q_Empresas->reopen({{QStringLiteral("codigo_empresa"), header("CODIGO_EMPRESA")}});
    const bool pais5860 = BuscaConfigVanto(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860;
    if (pais5860 && !Q_Empresas->isEmpty()) {
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("followup/q_indice_tabela")),
                              {{QStringLiteral("NUMERO_TABELA"), header("NUMERO_TABELA")},
                               {QStringLiteral("CODIGO_EMPRESA"), Q_Empresas->value(QStringLiteral("CODIGO_EMPRESA"))}});
        // The index is the second column of the first row. With no row, the View's index is left
        // untouched.
        if (q.next())
            v.indiceMoeda = q.value(1).toDouble();
    }
    return pais5860;
}

bool OrderQuery::abreCliente(View &v)
{
    Q_Cliente->reopen({{QStringLiteral("CODIGO_ENTIDADE"), header("CODIGO_ENTIDADE_CLIENTE")}});
    // With no client row, the credit query is still reopened, with a null client code.
    const bool cliente = Q_Cliente->isActive() && !Q_Cliente->isEmpty();
    v.secaoVisible = cliente && num(Q_Cliente->value(QStringLiteral("TEM_SECAO"))) > 0;
    Q_Credito_Cliente->reopen({{QStringLiteral("CODIGO_CLIENTE"), cliente ? Q_Cliente->value(QStringLiteral("CODIGO_CLIENTE")) : QVariant()},
                               {QStringLiteral("DATA_ENTREGA"), header("DATA_ENTREGA")},
                               {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), header("SEQUENCIAL_CONDICAO_PAGAMENTO")},
                               {QStringLiteral("CODIGO_EMPRESA"), header("CODIGO_EMPRESA")},
                               {QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), header("SEQUENCIAL_CATEGORIA_PEDIDO")}});
    // A null available value counts as 0, so it also turns the balance red.
    v.saldoVermelho = !Q_Credito_Cliente->isEmpty() && num(Q_Credito_Cliente->value(QStringLiteral("VALOR_DISPONIVEL"))) <= 0;
    return cliente;
}

bool OrderQuery::abreItens(View &v, bool pais5860)
{
    const QVariant pedido = header("SEQUENCIAL_PEDIDO");
    Q_Observacoes->reopen({{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
    QVariant indice;
    // The index is passed only under the country check; otherwise the parameter is null and the
    // View's index is zeroed.
    if (pais5860)
        indice = v.indiceMoeda;
    else
        v.indiceMoeda = 0;
    Q_Item_Pedido->reopen({{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}, {QStringLiteral("V_INDICE_DOLAR"), indice}});
    // A foreign currency applies when the index is non-zero and equals the configured
    // MOEDA_ESTRANGEIRA1. The totals then use three decimals.
    v.moedaEstrangeira = pais5860 && v.indiceMoeda != 0
                         && v.indiceMoeda == BuscaConfigVanto(QStringLiteral("MOEDA_ESTRANGEIRA1")).toDouble();
    {
        const QString total = v.moedaEstrangeira ? QStringLiteral("###,###0.000") : QStringLiteral("#,###,###,##0.00");
        const QString geral = v.moedaEstrangeira ? QStringLiteral("###,##0.000") : QStringLiteral("###,##0.00");
        formats(*Q_Item_Pedido, {QStringLiteral("VALOR_TOTAL")}, total);
        formats(*Q_Item_Pedido, {QStringLiteral("VALOR_TOTAL_GERAL_PEDIDO")}, geral);
        formats(*Q_Item_Pedido, {QStringLiteral("VALOR_UNITARIO")}, QStringLiteral("###,##0.0000"));
        formats(*Q_Item_Pedido, {QStringLiteral("VALOR_UNITARIO_FATURAMENTO")}, QStringLiteral("###,##0.0000"));
        formats(*Q_Item_Pedido, {QStringLiteral("ACRESCIMO_DESCONTO")}, QStringLiteral("#,###,###,##0.00"));
        formats(*Q_Item_Pedido, {QStringLiteral("PRECO_CUSTO"), QStringLiteral("PESO_MINIMO_EXPEDICAO"),
                                 QStringLiteral("VALOR_TOTAL_FATURAMENTO")}, QStringLiteral("###,##0.00"));
        formats(*Q_Item_Pedido, {QStringLiteral("QUANTIDADE_FATURAMENTO"), QStringLiteral("QUANTIDADE_AUXILIAR"),
                                 QStringLiteral("QUANTIDADE_EXPEDIDO"), QStringLiteral("PESO_ITEM")},
                QStringLiteral("###,###0.000"));
        formats(*Q_Item_Pedido, {QStringLiteral("QUANTIDADE_ITEM")}, QStringLiteral("###,###0"));
        formats(*Q_Item_Pedido, {QStringLiteral("DATA_VALIDADE")}, QStringLiteral("dd/MM/yyyy"));
    }
    // The mix applies when TIPO_QTDE_NEGOCIADA is P and VARIACAO_UNIDADE_VENDIDA is 1.
    const bool mix = header("TIPO_QTDE_NEGOCIADA").toString() == QLatin1String("P") && num(header("VARIACAO_UNIDADE_VENDIDA")) == 1;
    preencheMinimos(mix);
    return mix;
}

void OrderQuery::abreModalidade()
{
    // the list of every modality would show without an order: it opens only with one
    Q_ModalidadePadrao->close();
    if (!Q_DetalhesPedido->isEmpty())
        Q_ModalidadePadrao->reopen({{QStringLiteral("CODIGO_EMPRESA"), header("CODIGO_EMPRESA")},
                                    {QStringLiteral("codigo_cliente"), header("CODIGO_CLIENTE")}});
}

// The limit's caption and whether the credit figures are the network's.
void OrderQuery::leLimitesCliente(View &v)
{
    // Only type D changes the caption; any other type keeps the View's caption.
    if (Q_Cliente->value(QStringLiteral("TIPO_LIMITE_PEDIDO")).toString() == QLatin1String("D"))
        v.limiteCaption = QStringLiteral("Limite p/ Dia");
    // The figures are the network's when the client has a head office and
    // IGNORAR_LIMITE_CREDITO_MATRIZ is not 1.
    v.rede = !Q_Cliente->value(QStringLiteral("CGC_MATRIZ")).isNull()
             && num(Q_Cliente->value(QStringLiteral("IGNORAR_LIMITE_CREDITO_MATRIZ"))) != 1;
}

void OrderQuery::leDescontos(View &v)
{
    Q_Descontos->reopen({{QStringLiteral("CODIGO_EMPRESA"), header("CODIGO_EMPRESA")},
                         {QStringLiteral("CODIGO_REPRESENTANTE"), header("CODIGO_REPRESENTANTE")},
                         {QStringLiteral("CODIGO_CLIENTE"), header("CODIGO_CLIENTE")},
                         {QStringLiteral("ID_ESPECIE_COBRANCA"), header("ID_ESPECIE_COBRANCA")},
                         {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), header("SEQUENCIAL_CONDICAO_PAGAMENTO")},
                         {QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), header("SEQUENCIAL_CATEGORIA_PEDIDO")}});
    if (!Q_Descontos->isEmpty()) {
        // Suframa validity is judged against the order's emission date. With no discount row, the
        // View keeps its default Descontos.
        v.descontos = regraDescontos(*Q_Descontos, suframaValido(Q_Descontos->value(QStringLiteral("SUFRAMA")),
                                                                 Q_Descontos->value(QStringLiteral("DATA_VALIDADE_SUFRAMA")),
                                                                 header("DATA_EMISSAO").toDateTime()));
    }
}

void OrderQuery::leEntrega(View &v)
{
    const QVariant pedido = header("SEQUENCIAL_PEDIDO");
    // The order uses the main address when it names no delivery place.
    v.enderecoPrincipal = header("SEQUENCIAL_LOCAL_ENTREGA").isNull();
    Q_LocalEntrega->reopen({{QStringLiteral("CODIGO_CLIENTE"), header("CODIGO_CLIENTE")},
                            {QStringLiteral("LOCAL_ENTREGA"), v.enderecoPrincipal ? 0 : 1},
                            {QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"), 0}});
    if (!Q_LocalEntrega->isEmpty()) {
        // the order's own place when the client has several
        if (!v.enderecoPrincipal)
            Q_LocalEntrega->locate(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"), header("SEQUENCIAL_LOCAL_ENTREGA"));
        v.bairro = Q_LocalEntrega->value(QStringLiteral("BAIRRO_LOCAL_ENTREGA")).toString();
        v.cidade = Q_LocalEntrega->value(QStringLiteral("CIDADE_LOCAL_ENTREGA")).toString();
        v.cep = Q_LocalEntrega->value(QStringLiteral("CEP_LOCAL_ENTREGA")).toString();
        v.uf = Q_LocalEntrega->value(QStringLiteral("UF_LOCAL_ENTREGA")).toString();
    }
    // The history is closed on every call, so a previous order's history never stays open. It
    // opens, and can show, only when REENTREGA is 1.
    Q_HistoricoReentrega->close();
    if (num(header("REENTREGA")) == 1) {
        Q_HistoricoReentrega->reopen({{QStringLiteral("sequencial_pedido"), pedido}});
        v.historicoVisible = !Q_HistoricoReentrega->isEmpty();
    }
}

void OrderQuery::leCategoria(View &v)
{
    Q_Categoria->reopen({{QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), header("SEQUENCIAL_CATEGORIA_PEDIDO")}});
    if (!Q_Categoria->isEmpty()) {
        v.exportacaoVisible = Q_Categoria->value(QStringLiteral("SUB_OPERACAO")).toString() == QLatin1String("EXP");
        v.remessaVisible = num(Q_Categoria->value(QStringLiteral("GERAR_NOTA_REMESSA"))) == 1;
    }
}

void OrderQuery::leDistribuicao(View &v)
{
    const QVariant pedido = header("SEQUENCIAL_PEDIDO");
    v.distribuicao = num(header("DISTRIBUICAO_REDE")) == 1;
    // The distribution is also closed first, and its slots are filled only for an order marked
    // DISTRIBUICAO_REDE 1.
    Q_ItemDistribuicaoRede->close();
    if (v.distribuicao) {
        Q_ItemDistribuicaoRede->reopen({{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
        // The cursor goes to the first row, whose columns slotsDistribuicao reads.
        Q_ItemDistribuicaoRede->first();
        v.lojas = slotsDistribuicao(*Q_ItemDistribuicaoRede);
    }
}

void OrderQuery::preencheMinimos(bool mix)
{
    DataSet *itens = Q_Item_Pedido;
    // A missing header, a closed order (FECHADO above 0) or a closed item list leaves the minimum
    // prices unfilled.
    if (Q_DetalhesPedido->isEmpty() || num(header("FECHADO")) > 0 || !itens->isActive())
        return;
    const double prevista = num(header("QUANTIDADE_PREVISTA"));
    // The item views stay quiet while the cursor walks and rows are edited.
    ControlsFreezer freeze(itens);
    for (itens->first(); !itens->eof(); itens->next()) {
        double quantidade = num(itens->value(QStringLiteral("QUANTIDADE_ITEM_FATOR")));
        // For a mix, the larger of the forecast and the item's total is used: a forecast of 100
        // with a total of 80 gives 100.
        if (mix)
            quantidade = qMax(prevista, num(itens->value(QStringLiteral("TOTAL_QUANTIDADE_ITEM"))));
        // An item with no price table of its own takes the header's table.
        QVariant tabela = itens->value(QStringLiteral("SEQUENCIAL_TABELA_PRECO"));
        if (tabela.isNull())
            tabela = header("SEQUENCIAL_TABELA_PRECO");
        Q_PPL_TABELA_PRECO->reopen({{QStringLiteral("SEQ_TABELA_PRECO"), tabela},
                                    {QStringLiteral("SEQ_PRODUTO"), itens->value(QStringLiteral("SEQUENCIAL_PRODUTO"))},
                                    {QStringLiteral("CODIGO_EMPRESA"), header("CODIGO_EMPRESA")},
                                    {QStringLiteral("CODIGO_CLIENTE"), header("CODIGO_CLIENTE")},
                                    {QStringLiteral("SEQ_CONDICAO_PAGAMENTO"), header("SEQUENCIAL_CONDICAO_PAGAMENTO")},
                                    {QStringLiteral("DATA"), header("DATA_EMISSAO")},
                                    {QStringLiteral("SEQUENCIAL_LINHA"), itens->value(QStringLiteral("SEQUENCIAL_LINHA"))},
                                    {QStringLiteral("SEQUENCIAL_REGIAO_VENDA"), header("SEQUENCIAL_REGIAO_VENDA")},
                                    {QStringLiteral("CODIGO_REPRESENTANTE"), header("CODIGO_REPRESENTANTE")},
                                    {QStringLiteral("SEQ_ESPECIE_COBRANCA"), header("ID_ESPECIE_COBRANCA")},
                                    {QStringLiteral("ID_SECAO_COMERCIAL"), header("ID_SECAO_COMERCIAL")},
                                    {QStringLiteral("PESO"), 0},
                                    {QStringLiteral("QUANTIDADE_PREVISTA"), quantidade},
                                    {QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), itens->value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"))},
                                    {QStringLiteral("ID_CAMPANHA_FIFO"), itens->value(QStringLiteral("ID_CAMPANHA_FIFO"))}});
        // An item with no price row keeps its minimum price unchanged.
        if (Q_PPL_TABELA_PRECO->isEmpty())
            continue;
        itens->edit();
        // The minimum is stored as formatted text, which abaixoMinimo parses back to a number.
        itens->setValue(QStringLiteral("PRECO_MINIMO"),
                        Fmt::formatFloat(QStringLiteral("###,##0.0000"),
                                            num(Q_PPL_TABELA_PRECO->value(QStringLiteral("PRECO_MINIMO")))));
        itens->post();
    }
    // The cursor is left on the first item.
    itens->first();
}
