// The header choices of the attendance's order and the checks of its post.
#include "attendance/attendancesession.h"

#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "orders/TDMTelemarketing.h"

#include <QSqlQuery>

using namespace AttendanceRules;

namespace {

// Statement folder for the queries of the header choices.
const SqlFolder stmt("attendance");

bool hasKey(const QVariant &key)
{
    // A key counts only when it is valid, not null and not 0. For a null or 0 key, the close-ups
    // treat the choice as empty.
    return key.isValid() && !key.isNull() && key.toDouble() != 0;
}

// The text a lookup combo shows for a key of its list.
QString listText(DataSet *list, const char *keyField, double key)
{
    // Returns an empty text when the list is closed, the key is 0 or the key is not found. A
    // successful locate also moves the list's current row.
    if (!list->isActive() || key == 0 || !list->locate(QLatin1String(keyField), key))
        return {};
    return list->value(QStringLiteral("DESCRICAO")).toString();
}

const QString kCliente = QStringLiteral("CODIGO_CLIENTE");
const QString kEmpresa = QStringLiteral("CODIGO_EMPRESA");

} // namespace

bool AttendanceSession::pedidoEditando() const
{
    DataSet *p = dm.CDS_Pedido;
    // Header writes happen only while the order is active and in edit. Otherwise a choice updates
    // only `header`.
    return p->isActive() && p->isEditing();
}

void AttendanceSession::copiaParaPedido(const char *field, double key, const char *descricaoField,
                                        const QString &descricao)
{
    if (!pedidoEditando())
        return;
    DataSet *p = dm.CDS_Pedido;
    // The key is written only when it differs from the stored value, while the description is
    // always written.
    if (p->value(QLatin1String(field)).toDouble() != key)
        p->setValue(QLatin1String(field), key);
    p->setValue(QLatin1String(descricaoField), descricao);
}

// ---------------------------------------------------------------- charge kinds

void AttendanceSession::carregaEspeciesCobranca()
{
    const double cliente = dm.CDS_ClientePedido->number(QStringLiteral("CODIGO_CLIENTE"));
    const bool busca = dm.Q_ParametrosVendas->number(QStringLiteral("BUSCA_ESPECIE_COBRANCA_VENDA")) != 0;
    // The category chosen in the header is used; when none is chosen, the category list's current
    // row is used.
    double categoria = header.categoria.key;
    if (categoria == 0)
        categoria = dm.CDS_Categoria->number(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"));
    // With BUSCA_ESPECIE_COBRANCA_VENDA set, the default charge kind is computed. Otherwise it is
    // 0, and the list is reopened with 0 as its kind parameter.
    const double calculada =
        busca ? dm.buscaEspecieCobrancaPadrao(selectedCondicao(), categoria, cliente, empresa) : 0;
    dm.CDS_Cobranca->reopen({{QStringLiteral("codigo_cliente"), cliente},
                             {QStringLiteral("codigo_representante"), agenteAtendimento()},
                             {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), selectedCondicao()},
                             {QStringLiteral("ID_ESPECIE_COBRANCA"), calculada}});
    double escolhida = calculada;
    if (!busca) {
        QSqlQuery q = execSql(stmt("q_especie_cobranca_cliente_padrao"),
                              {{QStringLiteral("CLIENTE"), cliente},
                               {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), selectedCondicao()}});
        // Without the search, the client's default for the condition is used. With no such row,
        // the reopened list's current row is used.
        escolhida = q.next() ? q.value(0).toDouble() : dm.CDS_Cobranca->number(QStringLiteral("ID_ESPECIE_COBRANCA"));
    }
    header.cobranca = escolhida;
    // Kind 0 leaves the list where it is and puts null in the order.
    if (escolhida != 0)
        dm.CDS_Cobranca->locate(QStringLiteral("ID_ESPECIE_COBRANCA"), escolhida);
    if (pedidoEditando())
        dm.CDS_Pedido->setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), escolhida != 0 ? QVariant(escolhida) : QVariant());
}

// ---------------------------------------------------------------- freight

void AttendanceSession::configuraFrete()
{
    DataSet *p = dm.CDS_Pedido;
    // The client comes from the order when it has a row, otherwise from the attendance's client.
    const double cliente = p->isActive() && !p->isEmpty() ? p->value(kCliente).toDouble()
                                                          : dm.CDS_ClientePedido->number(QStringLiteral("CODIGO_CLIENTE"));
    dm.CDS_ModalidadePadrao->reopen({{kEmpresa, empresa}, {QStringLiteral("codigo_cliente"), cliente}});
    dm.CDS_ModalidadePadrao->first();
    // The default freight mode is applied only when inserting, a default exists and the order is
    // in edit. An altered order keeps its own mode.
    if (mode() == Mode::Insert && !dm.CDS_ModalidadePadrao->isEmpty() && pedidoEditando())
        p->setValue(QStringLiteral("CODIGO_MODALIDADE_FRETE"),
                    dm.CDS_ModalidadePadrao->value(QStringLiteral("CODIGO_MODALIDADE_FRETE")));
    header.freteVisible = dm.Q_ParametrosVendas->number(QStringLiteral("UTILIZA_FRETE_PEDIDO")) == 1;
    // Running the close-up with the order's mode refreshes header.frete and applies its rules to
    // the order.
    modalidadeFreteCloseUp(p->isActive() && !p->isEmpty() ? p->value(QStringLiteral("CODIGO_MODALIDADE_FRETE"))
                                                          : QVariant());
}

void AttendanceSession::modalidadeFreteCloseUp(const QVariant &modalidade)
{
    DataSet *p = dm.CDS_Pedido;
    const bool temPedido = p->isActive() && !p->isEmpty();
    if (pedidoEditando() && p->value(QStringLiteral("CODIGO_MODALIDADE_FRETE")) != modalidade)
        p->setValue(QStringLiteral("CODIGO_MODALIDADE_FRETE"), modalidade);
    const bool cobrar = temPedido && p->value(QStringLiteral("COBRAR_FRETE_VENDA")).toInt() == 1;
    // header.frete is derived from whether freight shows, the mode, the charge flag and the
    // current freight value.
    header.frete = OrderHeader::frete(header.freteVisible, modalidade, cobrar,
                                      temPedido ? p->value(QStringLiteral("VALOR_FRETE")).toDouble() : 0);
    if (!pedidoEditando())
        return;
    // When charging is not enabled, the flag is cleared and the value set to 0. When it is
    // enabled, zeraValor clears only the value.
    if (!header.frete.cobrarEnabled) {
        if (p->value(QStringLiteral("COBRAR_FRETE_VENDA")).toInt() != 0)
            p->setValue(QStringLiteral("COBRAR_FRETE_VENDA"), 0);
        p->setValue(QStringLiteral("VALOR_FRETE"), 0);
    } else if (header.frete.zeraValor) {
        p->setValue(QStringLiteral("VALOR_FRETE"), 0);
    }
}

void AttendanceSession::cobrarFreteClick(bool cobrar)
{
    DataSet *p = dm.CDS_Pedido;
    // The flag is written before the close-up so that the close-up reads the new value.
    if (pedidoEditando())
        p->setValue(QStringLiteral("COBRAR_FRETE_VENDA"), cobrar ? 1 : 0);
    const bool temPedido = p->isActive() && !p->isEmpty();
    modalidadeFreteCloseUp(temPedido ? p->value(QStringLiteral("CODIGO_MODALIDADE_FRETE")) : QVariant());
}

// ---------------------------------------------------------------- category

void AttendanceSession::categoriaCloseUp(const QVariant &key)
{
    // An empty or 0 key keeps the category chosen before.
    if (!hasKey(key))
        return;
    const double categoria = key.toDouble();
    header.categoria.key = categoria;
    copiaParaPedido("SEQUENCIAL_CATEGORIA_PEDIDO", categoria, "PED_DESCRICAO_CATEGORIA",
                    listText(dm.CDS_Categoria, "SEQUENCIAL_CATEGORIA_PEDIDO", categoria));
    // Only with the parameter equal to 1 is the charge kind recomputed for the new category, the
    // list reopened on it and the order updated.
    if (dm.Q_ParametrosVendas->number(QStringLiteral("BUSCA_ESPECIE_COBRANCA_VENDA")) == 1) {
        const double cliente = dm.CDS_ClientePedido->number(QStringLiteral("CODIGO_CLIENTE"));
        const double k = dm.buscaEspecieCobrancaPadrao(selectedCondicao(), categoria, cliente, empresa);
        dm.CDS_Cobranca->reopen({{QStringLiteral("codigo_cliente"), cliente},
                                 {QStringLiteral("codigo_representante"), agenteAtendimento()},
                                 {QStringLiteral("ID_ESPECIE_COBRANCA"), k},
                                 {QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), selectedCondicao()}});
        header.cobranca = k;
        dm.CDS_Cobranca->locate(QStringLiteral("ID_ESPECIE_COBRANCA"), k);
        if (pedidoEditando())
            dm.CDS_Pedido->setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), k != 0 ? QVariant(k) : QVariant());
    }
    // Recorded only after the close-up completes, so categoriaExit compares against the last
    // category that was fully applied.
    ultimaCategoriaSelecionada = categoria;
}

void AttendanceSession::categoriaExit(const QVariant &key)
{
    // Leaving the combo reruns the close-up only for a changed category. TmError and SilentAbort
    // are caught, so leaving never propagates them.
    if (!OrderHeader::categoriaMudou(key, ultimaCategoriaSelecionada))
        return;
    try {
        categoriaCloseUp(key);
    } catch (const TmError &) {
    } catch (const SilentAbort &) {
    }
}

// ---------------------------------------------------------------- price table

void AttendanceSession::tabelaDropDown()
{
    // The catalogue stays hidden behind this prompt until a close-up shows it again.
    header.catalogueVisible = false;
    header.catalogueCaption = QStringLiteral("Selecione a tabela de preco...");
}

void AttendanceSession::tabelaCloseUp(const QVariant &key)
{
    DataSet *tabelas = dm.cds_tabelapreco;
    DataSet *condicoes = dm.CDS_CondicaoPagamento;
    condicoes->close();
    double tabela = hasKey(key) ? key.toDouble() : 0;
    // A blocked table is refused with a warning, and the last selected table is taken instead, or
    // 0 when that one cannot be located.
    if (tabela != 0 && tabelas->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), tabela)
        && OrderHeader::tabelaBloqueada(tabelas->value(QStringLiteral("SITUACAO")))) {
        Notices::aviso(OrderHeader::msgTabelaBloqueada(tabelas->value(QStringLiteral("DESCRICAO")).toString()));
        tabela = ultimaTabelaSelecionada;
        if (!tabelas->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), tabela))
            tabela = 0;
    }
    header.tabela.key = tabela;

    // Conditions are listed for the company and the client; with no table, the table number is 0.
    condicoes->reopen({{QStringLiteral("codigo_empresa"), empresa},
                       {QStringLiteral("codigo_cliente"), context.codigo_cliente},
                       {QStringLiteral("numero_tabela"), tabela != 0 ? numeroTabelaAtual() : 0.0}});
    condicoes->first();
    if (!condicoes->isEmpty()) {
        // A new order takes the first condition. An altered one takes the last purchase's
        // condition and moves the list to it.
        if (mode() == Mode::Insert) {
            header.condicao = {condicoes->number(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")), true};
        } else {
            header.condicao = {dm.CDS_UltimasCompras->number(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")), false};
            condicoes->locate(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), header.condicao.key);
        }
        copiaParaPedido("SEQUENCIAL_CONDICAO_PAGAMENTO", header.condicao.key, "PED_DESCRICAO_COND_PGTO",
                        listText(condicoes, "SEQUENCIAL_CONDICAO_PAGAMENTO", header.condicao.key));
    } else {
        // With no condition available, the key is 0, which also stops the catalogue reload below.
        header.condicao.key = 0;
    }

    const double carregada = dm.CDS_ConsultaPrecos->param(QStringLiteral("sequencial_tabela_preco")).toDouble();
    // The reload runs only when the table differs from the one the catalogue was loaded with and a
    // condition exists. Negotiation comes first, then campaigns, desired quantity and the
    // catalogue, then the copy into the order.
    if (tabela != 0 && tabela != carregada && header.condicao.key != 0) {
        tabelas->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), tabela);
        negotiation = negotiationOf(tabelas->value(QStringLiteral("VARIACAO_UNIDADE_VENDIDA")),
                                    tabelas->value(QStringLiteral("TIPO_QTDE_NEGOCIADA")));
        carregaCampanhas();
        configuraQuantidadePretendida();
        carregaConsultaPrecos();
        copiaParaPedido("SEQUENCIAL_TABELA_PRECO", tabela, "PED_DESCRICAO_TABELA_PRECO",
                        listText(tabelas, "SEQUENCIAL_TABELA_PRECO", tabela));
        if (onTabelaAlterada)
            onTabelaAlterada();
    }
    // The catalogue is shown again even when nothing was reloaded.
    header.catalogueVisible = true;
    header.catalogueCaption.clear();
}

void AttendanceSession::tabelaExit(const QVariant &key)
{
    const double tabela = hasKey(key) ? key.toDouble() : 0;
    // An unchanged table does nothing, so leaving the combo does not reload the catalogue.
    if (tabela == ultimaTabelaSelecionada)
        return;
    DataSet *tabelas = dm.cds_tabelapreco;
    if (tabela != 0 && tabelas->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), tabela)
        && OrderHeader::tabelaBloqueada(tabelas->value(QStringLiteral("SITUACAO")))) {
        Notices::aviso(OrderHeader::msgTabelaBloqueada(tabelas->value(QStringLiteral("DESCRICAO")).toString()));
        // back to the last table; its close-up reloads nothing more
        tabelaCloseUp(ultimaTabelaSelecionada);
        return;
    }
    // Recorded before the close-up, which may itself fall back to it.
    ultimaTabelaSelecionada = tabela;
    tabelaCloseUp(tabela);
}

// ---------------------------------------------------------------- payment condition

void AttendanceSession::condicaoDropDown()
{
    header.catalogueVisible = false;
    header.catalogueCaption = QStringLiteral("Selecione a condição de pagamento...");
}

void AttendanceSession::condicaoCloseUp(const QVariant &key)
{
    const double condicao = hasKey(key) ? key.toDouble() : 0;
    const double carregada =
        dm.CDS_ConsultaPrecos->param(QStringLiteral("sequencial_condicao_pagamento")).toDouble();
    // A change needs a non-zero condition that differs from the catalogue's loaded one, with a
    // table chosen. The charge kinds, campaigns and catalogue are then reloaded in that order, and
    // the condition is recorded.
    if (condicao != 0 && condicao != carregada && header.tabela.key != 0) {
        header.condicao.key = condicao;
        dm.CDS_CondicaoPagamento->locate(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), condicao);
        carregaEspeciesCobranca();
        carregaCampanhas();
        carregaConsultaPrecos();
        copiaParaPedido("SEQUENCIAL_CONDICAO_PAGAMENTO", condicao, "PED_DESCRICAO_COND_PGTO",
                        listText(dm.CDS_CondicaoPagamento, "SEQUENCIAL_CONDICAO_PAGAMENTO", condicao));
        ultimaCondicaoPagamentoSelecionada = condicao;
    }
    header.catalogueVisible = true;
    header.catalogueCaption.clear();
}

// ---------------------------------------------------------------- campaign

void AttendanceSession::campanhaDropDown()
{
    header.catalogueVisible = false;
    header.catalogueCaption = QStringLiteral("Selecione a Campanha ...");
}

void AttendanceSession::campanhaCloseUp(const QVariant &key)
{
    DataSet *cat = dm.CDS_ConsultaPrecos;
    // A null key leaves the campaign as it was, but the items are still synchronised.
    if (key.isValid() && !key.isNull()) {
        const double campanha = key.toDouble();
        // Reloads only when the campaign differs from the catalogue's id_campanha_fifo parameter.
        if (campanha != cat->param(QStringLiteral("id_campanha_fifo")).toDouble()) {
            header.campanha.key = campanha;
            dm.CDS_Campanha->locate(QStringLiteral("ID_CAMPANHA_FIFO"), campanha);
            carregaConsultaPrecos();
            ultimaCampanhaSelecionada = campanha;
        }
    }
    sincronizaItensCatalogo();
    header.catalogueVisible = true;
    header.catalogueCaption.clear();
}

void AttendanceSession::sincronizaItensCatalogo()
{
    DataSet *itens = dm.CDS_Item;
    DataSet *cat = dm.CDS_ConsultaPrecos;
    if (!itens || !itens->isActive() || itens->isEmpty() || !cat->isActive())
        return;
    // The filter is saved and cleared so that every catalogue row can be located, then restored at
    // the end. The item set's bookmark is also restored, so its current row is unchanged.
    const Filter filtro = cat->filter();
    const bool filtrado = cat->isFiltered();
    cat->clearFilter();
    const auto atual = itens->bookmark();
    // Products match by key (a code need not be a number); a missing campaign is "Nenhuma" (0).
    const QString produto = QStringLiteral("SEQUENCIAL_PRODUTO");
    const QString campanha = QStringLiteral("ID_CAMPANHA_FIFO");
    for (itens->first(); !itens->eof(); itens->next()) {
        if (!cat->locate(produto, itens->value(produto)))
            continue;
        const double daLinha = cat->value(campanha).toDouble();
        const double doItem = itens->findField(campanha) ? itens->value(campanha).toDouble() : 0;
        // A campaign mismatch removes the catalogue row; for example, item campaign 0 against row
        // campaign 12 removes the row.
        if (daLinha != doItem) {
            cat->remove();
            continue;
        }
        cat->edit();
        // the catalogue keeps its own code: it reads the product's code as a number
        for (const auto &f : itens->fields()) {
            // Copies only the fields the catalogue also has, skipping CODIGO_PRODUTO whatever its
            // case.
            if (cat->findField(f->name()) && f->name().compare(QLatin1String("CODIGO_PRODUTO"), Qt::CaseInsensitive) != 0)
                cat->setValue(f->name(), f->value());
        }
        cat->post();
    }
    cat->setFilter(filtro);
    cat->setFiltered(filtrado);
    itens->gotoBookmark(atual);
}

// ---------------------------------------------------------------- before post

void AttendanceSession::pedidoBeforePost(DataSet &p)
{
    // The steps run in order: the charge kind is filled before verificaCobranca checks it, and any
    // throw stops the post.
    const double cliente = p.value(kCliente).toDouble();
    const double agente = p.value(QStringLiteral("CODIGO_REPRESENTANTE")).toDouble();
    preencheEspecieCobranca(p, cliente);
    consultaRegistro(p, cliente, agente);
    verificaCobranca(p);
    gravaAcordoEReferencia(p);
    verificaEntidadesAtivas(cliente, agente);
    ajustaDataEmbarque(p);
}

// The charge kind filled in.
void AttendanceSession::preencheEspecieCobranca(DataSet &p, double cliente)
{
    using namespace OrderHeader;
    const double categoria = p.value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toDouble();
    // Only a record with no charge kind is filled in. One that already has a kind keeps it.
    if (!hasKey(p.value(QStringLiteral("ID_ESPECIE_COBRANCA")))) {
        if (dm.Q_ParametrosVendas->number(QStringLiteral("BUSCA_ESPECIE_COBRANCA_VENDA")) != 0) {
            header.cobranca = dm.buscaEspecieCobrancaPadrao(selectedCondicao(), categoria, cliente, empresa);
        } else if (header.cobranca == 0) {
            header.cobranca = dm.CDS_Cobranca->number(QStringLiteral("ID_ESPECIE_COBRANCA"));
        }
        p.setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), header.cobranca != 0 ? QVariant(header.cobranca) : QVariant());
        if (dm.CDS_Cobranca->isActive() && header.cobranca != 0)
            dm.CDS_Cobranca->locate(QStringLiteral("ID_ESPECIE_COBRANCA"), header.cobranca);
    }
}

void AttendanceSession::consultaRegistro(DataSet &p, double cliente, double agente)
{
    using namespace OrderHeader;
    DataSet *pv = dm.Q_ParametrosVendas;
    // The registry check runs only when CONSULTA_SINTEGRA is 1. The route comes from the two
    // parameters and the compositions of the agent and the client, with empty text when a query
    // has no row.
    if (pv->number(QStringLiteral("CONSULTA_SINTEGRA")) == 1) {
        dm.Q_Representante->reopen({{QStringLiteral("codigo_representante"), agente}});
        dm.Q_ClienteSintegra->reopen({{kCliente, cliente}});
        auto composicao = [](DataSet *ds) {
            return ds->isEmpty() ? QString() : ds->value(QStringLiteral("COMPOSICAO")).toString();
        };
        const Registry route = registryRoute(pv->number(QStringLiteral("CONSULTA_SINTEGRA")), pv->number(QStringLiteral("CONSULTA_SINTEGRA_ZORODIDU")),
                                             composicao(dm.Q_Representante), composicao(dm.Q_ClienteSintegra));
        if (route == Registry::Individual) {
            DataSet *rede = dm.CDS_Credito_Rede;
            // The network's data is used when it has a state registration; otherwise the client's
            // credit row is used.
            DataSet *fonte = rede->isActive() && !rede->isEmpty()
                                     && !rede->value(QStringLiteral("INSCRICAO_ESTADUAL")).toString().isEmpty()
                                 ? rede
                                 : dm.CDS_Credito_Cliente;
            const bool temFonte = fonte->isActive() && !fonte->isEmpty();
            const QString uf = temFonte ? fonte->value(QStringLiteral("UF")).toString() : QString();
            const QString ie = temFonte ? fonte->value(QStringLiteral("INSCRICAO_ESTADUAL")).toString() : QString();
            const QString tipo = temFonte ? fonte->value(QStringLiteral("TIPO_PESSOA")).toString() : QString();
            // The lookup runs only when consultaIndividual allows it and a factory is set. Its
            // results stay in vResult, vResultadoConsulta and vHTMLStream, and this method does
            // not test them.
            if (consultaIndividual(uf, ie, tipo) && registryLookup) {
                std::unique_ptr<RegistryLookup> lookup = registryLookup();
                vHTMLStream.clear();
                vResultadoConsulta.clear();
                vResult = lookup->ConsultarIE(uf, ie, vResultadoConsulta, vHTMLStream);
            }
        } else if (route == Registry::Review && registryReview) {
            const ReviewCounts counts = registryReview({p.value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble(), cliente,
                                                        agente, p.value(kEmpresa).toDouble()});
            // A review outcome may only warn, or may warn and stop the post.
            if (const auto outcome = reviewOutcome(counts.consultou, counts.habilitados)) {
                Notices::aviso(outcome->message);
                if (outcome->abortPost)
                    throw SilentAbort{};
            }
        }
    }
}

// The charge kind and the condition's instalments.
void AttendanceSession::verificaCobranca(DataSet &p)
{
    using namespace OrderHeader;
    const double condicao = p.value(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")).toDouble();
    HeaderCheck c;
    c.idEspecieCobranca = p.value(QStringLiteral("ID_ESPECIE_COBRANCA"));
    c.condicao = condicao;
    // Instalments are looked up only for a positive condition.
    if (condicao > 0)
        c.condicaoTemParcelas =
            execSql(stmt("q_parcela_condicao"), {{QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), condicao}}).next();
    // A refusal shows its warning and stops the post silently.
    if (const auto r = cobrancaRefusal(c)) {
        Notices::aviso(r->message);
        throw SilentAbort{};
    }
}

// The condition's agreement and the client's order reference.
void AttendanceSession::gravaAcordoEReferencia(DataSet &p)
{
    using namespace OrderHeader;
    // The agreement comes from the session's vCondicaoDescontoValor and vCondicaoDescontoAcrescer.
    const DescontoCondicao d = descontoCondicao(vCondicaoDescontoValor, vCondicaoDescontoAcrescer);
    p.setValue(QStringLiteral("CONDICAO_DESCONTO_VALOR"), d.valor);
    p.setValue(QStringLiteral("CONDICAO_DESCONTO_ACRESCER"), d.acrescer);
    p.setValue(QStringLiteral("PEDIDO_CLIENTE"), pedidoCliente(p.value(QStringLiteral("PEDIDO_CLIENTE"))));
}

void AttendanceSession::verificaEntidadesAtivas(double cliente, double agente)
{
    using namespace OrderHeader;
    HeaderCheck c;
    c.cliente = cliente;
    c.agente = agente;
    // A client or agent code of 0 is not looked up. A code counts as active when EntidadeAtiva of
    // its entity gives 1.
    if (cliente != 0)
        c.clienteAtivo = EntidadeAtiva(BuscaValor(QStringLiteral("VANTO_FIN.CLIENTE"), QStringLiteral("ID_ENTIDADE"),
                                                  kCliente, cliente).toDouble()) == 1;
    if (agente != 0)
        c.agenteAtivo = EntidadeAtiva(BuscaValor(QStringLiteral("VANTO_FIN.REPRESENTANTE"), QStringLiteral("ID_ENTIDADE"),
                                                 QStringLiteral("CODIGO_REPRESENTANTE"), agente).toDouble()) == 1;
    // Unlike the other checks, this one throws a TmError carrying the message rather than a silent
    // abort.
    if (const auto r = entidadeRefusal(c))
        throw TmError(r->message);
}

// The shipping date follows a changed delivery date.
void AttendanceSession::ajustaDataEmbarque(DataSet &p)
{
    using namespace OrderHeader;
    Field *entrega = p.fieldByName(QStringLiteral("DATA_ENTREGA"));
    // dataEmbarque derives the shipping date from whether the delivery date changed in this edit,
    // and it is written only when it differs.
    const QVariant embarque = dataEmbarque(entrega->changedInEdit(), entrega->value(),
                                           p.value(QStringLiteral("DATA_EMBARQUE")));
    if (embarque != p.value(QStringLiteral("DATA_EMBARQUE")))
        p.setValue(QStringLiteral("DATA_EMBARQUE"), embarque);
}
