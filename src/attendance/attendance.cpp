/*
 * Coordinates one sale's order over a data module it creates and owns: the constructor builds the
 * session, catalogue, item rules and network distribution on that module and wires their callbacks
 * back into this object. Most public methods pass one step to the session, catalogue or item
 * objects, then emit signals so a screen can redraw. Before each item operation, preparaItens sets
 * the item rules from the session's company, client, mix flag and mode. Opening runs start and
 * then completeStart; after that come item entry and deletion, mix recalculation, the summary and
 * closing. The data-module event handlers send dataset events into the same objects, and at the
 * item-entry boundary a TmError becomes a notice plus SilentAbort.
 */
#include "attendance/attendance.h"

#include "attendance/finalization.h"
#include "dataset/dataset.h"
#include "desk/finishattendance.h"
#include "frame/errors.h"
#include "frame/notices.h"
#include "orders/itemrules.h"

using namespace AttendanceRules;

namespace {

// Key field names used to locate catalogue and item rows and to reopen the order's dependent sets
// by order.
const QString kPedido = QStringLiteral("SEQUENCIAL_PEDIDO");
const QString kProduto = QStringLiteral("SEQUENCIAL_PRODUTO");

// True only for a non-null, open set with at least one row; callers check this before reading a
// current row's fields.
bool hasRows(const DataSet *ds)
{
    return ds && ds->isActive() && !ds->isEmpty();
}

// The catalogue without its filter while it lives.
class UnfilteredCatalogue {
public:
    // Saves the filter and whether it was applied, then turns filtering off so locate can reach
    // every catalogue row until this object leaves scope.
    explicit UnfilteredCatalogue(DataSet *cat) : m_cat(cat), m_filter(cat->filter()), m_filtered(cat->isFiltered())
    {
        m_cat->setFiltered(false);
    }
    // Also runs when an exception unwinds the scope, so a catch block that cancels edits first
    // lets the saved filter come back here.
    ~UnfilteredCatalogue()
    {
        if (m_cat->isEditing())
            return; // the row being edited keeps its place until it is posted
        m_cat->setFilter(m_filter);
        m_cat->setFiltered(m_filtered);
    }

private:
    DataSet *m_cat;
    // The filter in force at construction, put back at destruction.
    Filter m_filter;
    bool m_filtered;
};

} // namespace

Attendance::Attendance(AttendanceContext &context, QObject *parent)
    : QObject(parent)
{
    // Created with this object as parent and deleted explicitly in the destructor, after every
    // helper built on it has been reset.
    m_dm = new TDMTelemarketing(this);
    m_session = std::make_unique<AttendanceSession>(*m_dm, context);
    // Starts at 0 for each attendance, before any opening step reads the session.
    m_session->IgnorarLimiteCreditoMatriz = 0;
    m_catalogue = std::make_unique<Catalogue>(*m_dm, *m_session);
    m_items = std::make_unique<OrderItems>(*m_dm);
    m_distribution = std::make_unique<NetworkDistribution>(*m_dm);
    // Read at call time from CDS_Cobranca's current row; gives an empty string when that set is
    // closed or empty. finalizarPedido passes the same callback to the finalization.
    m_items->tipoCobranca = [this] {
        DataSet *c = m_dm->CDS_Cobranca;
        return hasRows(c) ? c->value(QStringLiteral("TIPO")).toString() : QString();
    };
    // Refusals from the item rules leave this object only as the itemRefused signal.
    m_items->refused = [this](const ItemRules::Refusal &r) { emit itemRefused(r); };
    // A changed price table reconfigures the item columns, which also hides the minimum-price
    // message.
    m_session->onTabelaAlterada = [this] { configuraColunasTabelaPreco(); };
}

Attendance::~Attendance()
{
    // Listening stops first so no dataset event reaches helpers being destroyed; they are reset in
    // reverse build order and the module they use goes last.
    setListening(false);
    m_cortes.reset();
    m_distribution.reset();
    m_items.reset();
    m_catalogue.reset();
    m_session.reset();
    delete m_dm;
}

// Only "Edit" records the order to alter; with "Insert" SequencialPedidoEdicao keeps whatever
// value it had.
void Attendance::setQueryState(const QString &state, double sequencialPedido)
{
    m_dm->Query_State = state;
    if (state == QLatin1String("Edit"))
        m_session->SequencialPedidoEdicao = sequencialPedido;
}

// Read from CDS_Pedido's current row on each call; it is not cached.
double Attendance::pedido() const
{
    return m_dm->CDS_Pedido->number(kPedido);
}

// Assigns the session's current values at call time, so the item rules see later session changes
// only at the next call; this is why each item operation starts here.
void Attendance::preparaItens()
{
    const AttendanceSession &s = *m_session;
    m_items->empresa = s.empresa;
    m_items->cliente = s.context.codigo_cliente;
    m_items->mix = s.negotiation.mix;
    m_items->modeEdit = s.mode() == Mode::Edit;
}

// ---------------------------------------------------------------- opening

void Attendance::start(bool liquidados, bool abertos)
{
    // Listening starts before any set opens, so the open and insert events raised below reach the
    // handlers at the end of this file.
    setListening(true);
    // Permissions are cleared so lePermissoes reads them from scratch.
    m_session->permissions = {};
    m_session->lePermissoes();
    abreDadosCliente(liquidados, abertos);
    preparaCabecalhoAtendimento();
    // Order items are loaded only after the header is prepared, and only when altering an existing
    // order.
    if (mode() == Mode::Edit)
        m_session->carregaItensPedidoEdicao();
}

void Attendance::completeStart()
{
    // The filter comes before the price-table columns and minimum prices; the distribution set
    // opens last, from the order row's flag.
    aplicaFiltroProdutos();
    configuraColunasTabelaPreco();
    ItemPreenchePrecoMinimo();
    emit mixChanged();
    abreDistribuicaoDoPedido();
}

void Attendance::abreDistribuicaoDoPedido()
{
    // Only a DISTRIBUICAO_REDE of 1 opens the distribution items; other values leave that set as
    // it was.
    m_distribuicaoRede = m_dm->CDS_Pedido->number(QStringLiteral("DISTRIBUICAO_REDE")) == 1;
    if (m_distribuicaoRede)
        m_dm->CDS_ItemDistribuicaoRede->reopen({{kPedido, pedido()}});
    emit distributionChanged();
}

void Attendance::stop()
{
    setListening(false);
}

void Attendance::abreDadosCliente(bool liquidados, bool abertos)
{
    AttendanceSession &s = *m_session;
    s.abreDadosCliente(liquidados, abertos);
    s.configuraPainelLimite();
    // Outside "Edit" (key 0), the last-purchases cursor goes to its first row; entraResumo later
    // reads delivery place, client and company from that row.
    if (m_dm->CDS_UltimasCompras->isActive() && s.SequencialPedidoEdicao == 0)
        m_dm->CDS_UltimasCompras->first();
    emit clientChanged();
}

void Attendance::atualizaLimiteCredito()
{
    // The session recalculates the limits; the screen then redraws the figures.
    m_session->atualizaLimiteCredito();
    emit limitsChanged();
}

// ---------------------------------------------------------------- header

void Attendance::preparaCabecalhoAtendimento()
{
    // headerChanged fires whether the session's preparation succeeds or throws, so the screen
    // shows what was set; the exception is rethrown unchanged.
    try {
        m_session->preparaCabecalhoAtendimento();
    } catch (...) {
        emit headerChanged();
        throw;
    }
    emit headerChanged();
}

void Attendance::configuraColunasTabelaPreco()
{
    const AttendanceSession &s = *m_session;
    // A visibility value reaches the screen only when the session returns one;
    // minimumMessage(false) follows in every case.
    if (const auto visible = m_session->configuraColunasTabelaPreco(s.numeroTabelaAtual(), s.empresa,
                                                                    s.context.codigoRepresentante,
                                                                    s.context.codigo_cliente))
        emit itemColumnsChanged(*visible);
    emit minimumMessage(false);
}

void Attendance::travaCabecalho()
{
    DataSet *t = m_dm->CDS_TempItemPedido;
    // The flag comes from whether the temporary item set is open and whether it is empty.
    const bool enabled = headerCombosEnabled(t->isActive(), t->isActive() && t->isEmpty());
    AttendanceSession::Header &h = m_session->header;
    // With the temporary set open, all four combos take the computed flag. With it closed, a
    // disabled combo is enabled again and an enabled one stays enabled.
    for (AttendanceSession::Choice *c : {&h.condicao, &h.tabela, &h.agente, &h.categoria}) {
        if (t->isActive())
            c->enabled = enabled;
        else if (!c->enabled)
            c->enabled = true;
    }
    emit headerLocksChanged();
}

void Attendance::liberaCabecalho()
{
    AttendanceSession::Header &h = m_session->header;
    // All four combos are enabled, whatever their earlier state.
    h.condicao.enabled = h.tabela.enabled = h.agente.enabled = h.categoria.enabled = true;
    emit headerChanged();
    if (h.campanhaVisible) {
        // the campaign the header shows, chosen again
        DataSet *c = m_dm->CDS_Campanha;
        // A zero campaign key, a closed campaign set or a failed locate sends a null key, and the
        // catalogue filter is still reapplied.
        const bool shown = h.campanha.key != 0 && c->isActive()
                           && c->locate(QStringLiteral("ID_CAMPANHA_FIFO"), h.campanha.key);
        campanhaCloseUp(shown ? c->value(QStringLiteral("ID_CAMPANHA_FIFO")) : QVariant());
    }
}

void Attendance::campanhaCloseUp(const QVariant &key)
{
    // The session applies the campaign, the header redraws, then the catalogue filter follows the
    // new campaign.
    m_session->campanhaCloseUp(key);
    emit headerChanged();
    aplicaFiltroProdutos();
}

// ---------------------------------------------------------------- catalogue

void Attendance::aplicaFiltroProdutos()
{
    m_catalogue->aplicaFiltroProdutos();
    emit catalogueFiltered();
}

void Attendance::reiniciaFiltroTodos()
{
    CatalogueRules::Boxes b = m_catalogue->boxes;
    b.todos = true;
    m_catalogue->boxes = CatalogueRules::todosClicked(b);
    emit filterBoxesChanged();
    aplicaFiltroProdutos();
}

// ---------------------------------------------------------------- adding a product

void Attendance::adicionaProduto(double quantidadePretendida, bool quantidadeVisivel, const ItemEntry &entry)
{
    // With items locked the call returns without any signal.
    if (m_session->itensBloqueados())
        return;
    try {
        // A SilentAbort here means the desired quantity is missing; the screen is asked for it and
        // nothing has been stored yet.
        m_catalogue->verificaQuantidadePretendida(quantidadeVisivel, quantidadePretendida);
    } catch (const SilentAbort &) {
        emit quantidadePretendidaRequired();
        throw;
    }
    try {
        // A new order is stored with the desired quantity before its first item, as resgataCorte
        // does.
        if (!m_catalogue->pedidoGravado())
            m_catalogue->gravaQuantidadePretendida(quantidadePretendida);
        abreItem(quantidadePretendida, entry);
    } catch (const SilentAbort &) {
        m_catalogue->cancelaEdicoes();
        emit itemEntryClosed();
        throw;
    } catch (const TmError &e) {
        m_catalogue->cancelaEdicoes();
        Notices::error(e.message());
        throw SilentAbort{};
    }
}

void Attendance::abreItem(double quantidadePretendida, const ItemEntry &entry)
{
    preparaItens();
    // The callback runs inside the catalogue's inclusion. A blocked client aborts silently. An
    // empty entry counts as not confirmed, and the item is written only if the entry calls the
    // store callback, which runs guardaItem.
    m_catalogue->incluiProdutoCatalogo(quantidadePretendida, [this, &entry] {
        if (m_items->clienteBloqueado(m_session->context.codigo_cliente))
            throw SilentAbort{};
        DataSet &cat = *m_dm->CDS_ConsultaPrecos;
        return entry && entry([this, &cat] { guardaItem(cat); });
    });
    // After the inclusion returns: limits, the closing of the entry, minimum prices and mix, in
    // that order.
    emit limitsChanged();
    emit itemEntryClosed();
    ItemPreenchePrecoMinimo();
    emit mixChanged();
}

// The confirmed catalogue row as the order's item; in "Edit" every temporary row.
void Attendance::guardaItem(DataSet &catalogue)
{
    // The confirmed row goes in as a product; outside "Edit" that is all. In "Edit" the temporary
    // rows become order items and the edit item set is reread by order key.
    m_items->InsereProdutos(catalogue);
    if (mode() != Mode::Edit)
        return;
    m_items->InsereItemPedido();
    m_dm->CDS_ItemPedidoEdicao->reopen({{kPedido, pedido()}});
    // With mix negotiation and the order row in edit, the remaining mix follows the new items.
    if (m_session->negotiation.mix && m_dm->CDS_Pedido->isEditing())
        quantidadePrevistaAlterada();
}

void Attendance::guardaEstoqueLido(const DataSet *estoque)
{
    DataSet *cat = m_dm->CDS_ConsultaPrecos;
    // Only a catalogue row in edit takes the figures; with no stock rows both fields are set to 0.
    if (!cat->isEditing())
        return;
    for (const char *f : {"QTDE_DISPONIVEL_PRODUCAO", "PESO_DISPONIVEL_PRODUCAO"})
        cat->setValue(QLatin1String(f), hasRows(estoque) ? estoque->value(QLatin1String(f)) : QVariant(0));
}

void Attendance::reabreItem(double quantidadePretendida, const ItemEntry &entry)
{
    DataSet *itens = m_dm->CDS_Item;
    DataSet *cat = m_dm->CDS_ConsultaPrecos;
    // Returns quietly when items are locked, no item is current, the catalogue is closed or a
    // catalogue row is already in edit.
    if (m_session->itensBloqueados() || !hasRows(itens) || !cat->isActive() || cat->isEditing())
        return;
    // Product and campaign come from the item's current row before the catalogue filter is lifted.
    const QVariant produto = itens->value(kProduto);
    const double campanha = itens->number(QStringLiteral("ID_CAMPANHA_FIFO"));
    // On failure the catch blocks cancel the catalogue edits before this object is destroyed, so
    // the saved filter is restored.
    UnfilteredCatalogue all(cat); // restored once the row is posted or cancelled
    try {
        const bool found = cat->locate(kProduto, produto);
        // The campaign switches only when the product is absent or listed under another campaign,
        // and that campaign exists in CDS_Campanha. Example: item under campaign 7, catalogue row
        // under 3, campaign 7 present: 7 is chosen.
        if ((!found || cat->number(QStringLiteral("ID_CAMPANHA_FIFO")) != campanha)
            && m_dm->CDS_Campanha->isActive()
            && m_dm->CDS_Campanha->locate(QStringLiteral("ID_CAMPANHA_FIFO"), campanha)) {
            m_session->campanhaCloseUp(campanha);
            emit headerChanged();
            // Filtering is turned off again after the campaign change, so the second locate
            // searches every row.
            cat->setFiltered(false);
        }
        // A product still absent after any campaign switch ends the call without an entry.
        if (!cat->locate(kProduto, produto))
            return;
        abreItem(quantidadePretendida, entry);
    } catch (const SilentAbort &) {
        m_catalogue->cancelaEdicoes();
        throw;
    } catch (const TmError &e) {
        Notices::error(e.message());
        m_catalogue->cancelaEdicoes();
        throw SilentAbort{};
    }
}

void Attendance::excluiItem()
{
    DataSet *itens = m_dm->CDS_Item;
    if (m_session->itensBloqueados() || !hasRows(itens))
        return;
    preparaItens();
    // A pending edit of the item row is cancelled before its keys are read.
    if (itens->isEditing())
        itens->cancel();
    // an item cut to nothing by the automatic cut stays
    if (mode() == Mode::Edit)
        m_items->CDS_ItemPedidoEdicaoBeforeDelete(*itens);
    // A positive item sequence is a stored order item, deleted by that key; 0 or less is a
    // temporary row, deleted by product.
    const double item = itens->number(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"));
    const double produto = itens->number(kProduto);
    try {
        if (item > 0)
            m_items->excluiItemPedido(item);
        else
            m_items->excluiTempProduto(produto); // never stored
        // Limits refresh only when the deletion succeeds; a TmError is shown, and the cleanup
        // below runs in both cases.
        atualizaLimiteCredito();
    } catch (const TmError &e) {
        Notices::error(e.message());
    }
    limpaProdutoCatalogo(produto);
    itens->refresh();
    // Once the last item is removed, the header is freed and the edit item set is reread.
    if (itens->isEmpty()) {
        liberaCabecalho();
        m_dm->CDS_ItemPedidoEdicao->reopen({{kPedido, pedido()}});
    }
    reiniciaFiltroTodos();
    // Minimum prices are refilled only while temporary rows remain.
    if (hasRows(m_dm->CDS_TempItemPedido))
        ItemPreenchePrecoMinimo();
    emit mixChanged();
}

// The product's catalogue row without quantity, price and total.
void Attendance::limpaProdutoCatalogo(double produto)
{
    DataSet *cat = m_dm->CDS_ConsultaPrecos;
    // Skipped when the catalogue is closed or a row is already in edit.
    if (!cat->isActive() || cat->isEditing())
        return;
    // A TmError while locating, editing or posting is swallowed; the product's row is then left as
    // it was.
    try {
        UnfilteredCatalogue all(cat);
        if (cat->locate(kProduto, produto)) {
            cat->edit();
            for (const char *f : {"QUANTIDADE", "VALOR_TOTAL", "VALOR_UNITARIO"})
                cat->setValue(QLatin1String(f), QVariant());
            cat->post();
        }
    } catch (const TmError &) {
    }
}

// ---------------------------------------------------------------- reclaimed cuts

void Attendance::iniciaResgateCortes()
{
    // reclaimed cuts go into the order through their own item routines
    m_cortes = std::make_unique<OrderItems>(*m_dm);
    // The cut rules take the session's values once, here, instead of at each call as preparaItens
    // does for m_items. The methods below rely on this having run first.
    m_cortes->empresa = m_session->empresa;
    m_cortes->cliente = m_session->context.codigo_cliente;
    m_cortes->modeEdit = mode() == Mode::Edit;
    m_cortes->mix = m_session->negotiation.mix;
}

void Attendance::resgataCorte(DataSet &catalogo, double quantidadePretendida)
{
    // items go only into a stored order: a new one is stored first, as adding a product does
    if (!m_catalogue->pedidoGravado())
        m_catalogue->gravaQuantidadePretendida(quantidadePretendida);
    // The catalogue row passed in goes in as a product through the cut rules.
    m_cortes->InsereProdutos(catalogo);
}

void Attendance::cortesResgatados()
{
    // Outside "Edit" the cuts stay as temporary rows. In "Edit" they become order items, and the
    // edit set is reread by SequencialPedidoEdicao, not by the order row's key.
    if (!m_cortes->modeEdit)
        return;
    m_cortes->InsereItemPedido();
    m_dm->CDS_ItemPedidoEdicao->reopen({{kPedido, m_session->SequencialPedidoEdicao}});
}

// ---------------------------------------------------------------- minimum prices and the mix

void Attendance::ItemPreenchePrecoMinimo()
{
    DataSet *p = m_dm->CDS_Pedido;
    // Skipped with no order row, or when orderOpenForMinimum rejects the order's FECHADO value.
    if (!hasRows(p) || !ItemRules::orderOpenForMinimum(p->value(QStringLiteral("FECHADO"))))
        return;
    // When the price table's VARIACAO_UNIDADE_VENDIDA is positive, the message is hidden before
    // the prices are filled.
    if (m_dm->cds_tabelapreco->number(QStringLiteral("VARIACAO_UNIDADE_VENDIDA")) > 0)
        emit minimumMessage(false);
    preparaItens();
    // The rules fill minimums for the header's current table and campaign keys, then the rows are
    // marked.
    m_items->ItemPreenchePrecoMinimo(m_session->header.tabela.key, m_session->header.campanha.key);
    marcaItensAbaixoMinimo();
}

// The message shows once a row is marked and stays.
void Attendance::marcaItensAbaixoMinimo()
{
    DataSet *itens = m_dm->CDS_Item;
    // Needs rows and the permission held in vPERMITE_LIBERAR_PRECO_VENDA.
    if (!hasRows(itens) || !m_session->vPERMITE_LIBERAR_PRECO_VENDA)
        return;
    const int minimo = itens->fieldByName(QStringLiteral("PRECO_MINIMO"))->index();
    const int preco = itens->fieldByName(QStringLiteral("VALOR_UNITARIO"))->index();
    // The scan stops at the first row below its minimum, so the message is emitted at most once;
    // the repaint signal follows in every case.
    for (int r = 0; r < itens->recordCount(); ++r) {
        if (itemAbaixoMinimo(true, itens->isEditing(), itens->rowValue(r, minimo), itens->rowValue(r, preco).toDouble())) {
            emit minimumMessage(true);
            break;
        }
    }
    emit itemsRepainted();
}

int Attendance::quantidadePretendidaAlterada(double quantidade)
{
    // Returns -1 with no catalogue rows and 0 without mix; otherwise it returns the catalogue's
    // band for the quantity.
    if (!hasRows(m_dm->CDS_ConsultaPrecos))
        return -1;
    if (!m_session->negotiation.mix)
        return 0;
    const int faixa = m_catalogue->faixaAtual(quantidade);
    DataSet *p = m_dm->CDS_Pedido;
    // If the order has a row, it goes into edit with FECHADO 0 and the typed quantity as expected.
    // Example: 500 typed gives QUANTIDADE_PREVISTA 500.
    if (hasRows(p)) {
        if (!p->isEditing())
            p->edit();
        p->setValue(QStringLiteral("FECHADO"), 0);
        p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), quantidade);
    }
    return faixa;
}

void Attendance::setQuantidadePrevista(double quantidade)
{
    DataSet *p = m_dm->CDS_Pedido;
    // Writes only to an order row already in edit, and only when the value differs; the remaining
    // mix is refreshed either way.
    if (p->isActive() && p->isEditing() && quantidade != p->value(QStringLiteral("QUANTIDADE_PREVISTA")).toDouble())
        p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), quantidade);
    quantidadePrevistaAlterada();
}

void Attendance::quantidadePrevistaAlterada()
{
    DataSet *p = m_dm->CDS_Pedido;
    if (!hasRows(p))
        return;
    const QVariant fechado = p->value(QStringLiteral("FECHADO"));
    // A null or zero FECHADO lets the update go on. Example: FECHADO 1 returns without any signal.
    if (!fechado.isNull() && fechado.toDouble() != 0)
        return;
    emit expectedQuantityChanged(p->number(QStringLiteral("QUANTIDADE_PREVISTA")));
    preparaItens();
    m_items->atualizaRestanteMix();
    emit mixChanged();
}

void Attendance::recalculaMix()
{
    if (m_session->itensBloqueados())
        return;
    preparaItens();
    DataSet *temp = m_dm->CDS_TempItemPedido;
    // A pending temporary-item edit is cancelled so the repricing sees stored rows.
    if (temp->isActive() && temp->isEditing())
        temp->cancel();
    DataSet *p = m_dm->CDS_Pedido;
    // "Edit" reprices the order's stored items; a new order reprices its temporary rows.
    DataSet *itens = mode() == Mode::Edit ? m_dm->CDS_ItemPedidoEdicao : temp;
    // A positive remaining mix means the expected quantity was not reached. Declining refills
    // minimums and aborts silently. Accepting, with the order in edit, makes the items' total the
    // expected quantity. Example: total 800 gives QUANTIDADE_PREVISTA 800 and a remaining mix of
    // 0.
    if (p->number(QStringLiteral("RESTANTE_MIX_PRODUTO")) > 0) {
        if (!Notices::confirm(QStringLiteral(
                "ATENÇÃO! A Quantidade Prevista Negociada não foi atingida. Deseja atualizar a quantidade prevista e "
                "prosseguir?\r\n(Obs: O Valor Unitário Mínimo será calculado com base na nova quantidade prevista)."))) {
            ItemPreenchePrecoMinimo();
            throw SilentAbort{};
        }
        if (p->isEditing()) {
            p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), itens->number(QStringLiteral("TOTAL_QUANTIDADE_ITEM")));
            p->setValue(QStringLiteral("RESTANTE_MIX_PRODUTO"), 0);
        }
        emit mixChanged();
    }
    // Repricing needs an open item set; the filter reset follows in any case, and minimums only
    // with rows.
    if (itens->isActive())
        m_items->recalculaPrecosMix(*itens, m_dm->CDS_ConsultaPrecos);
    reiniciaFiltroTodos();
    if (hasRows(itens))
        ItemPreenchePrecoMinimo();
}

// ---------------------------------------------------------------- delivery and distribution

void Attendance::setOutroEndereco(bool outro)
{
    m_outroEndereco = outro;
    // Another address reopens the delivery places for CDS_ClientePedido's client; turning it off
    // touches no set.
    if (outro)
        m_dm->CDS_LocalEntrega->reopen(
            {{QStringLiteral("CODIGO_CLIENTE"), m_dm->CDS_ClientePedido->number(QStringLiteral("CODIGO_CLIENTE"))}});
}

void Attendance::enderecoPrincipal()
{
    m_outroEndereco = false;
    DataSet *p = m_dm->CDS_Pedido;
    // The flag is reset in every mode, but only a new order with a row has its delivery place
    // cleared to null.
    if (mode() != Mode::Insert || !hasRows(p))
        return;
    if (!p->isEditing())
        p->edit();
    p->setValue(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"), QVariant());
}

void Attendance::setDistribuicaoRede(bool distribuir)
{
    m_distribuicaoRede = distribuir;
    DataSet *p = m_dm->CDS_Pedido;
    // The order's field changes only when the row is in edit; the distribution items are reopened
    // by order key, or closed.
    if (p->isActive() && p->isEditing())
        p->setValue(QStringLiteral("DISTRIBUICAO_REDE"), distribuir ? 1 : 0);
    if (distribuir)
        m_dm->CDS_ItemDistribuicaoRede->reopen({{kPedido, pedido()}});
    else
        m_dm->CDS_ItemDistribuicaoRede->close();
    emit distributionChanged();
}

bool Attendance::verificaSaldoCortes()
{
    const AttendanceSession &s = *m_session;
    // Returns true without checks unless the negotiation is by mix or per item and
    // CORTE_AUTOMATICO_PEDIDO is positive.
    if (!(s.negotiation.mix || s.negotiation.porItem)
        || m_dm->Q_ParametrosVendas->number(QStringLiteral("CORTE_AUTOMATICO_PEDIDO")) <= 0)
        return true;
    OrderFinalization f(*m_dm);
    f.empresa = s.empresa;
    // Temporary rows when there are any, otherwise the order's stored items; a closed set passes.
    DataSet *rows = hasRows(m_dm->CDS_TempItemPedido) ? m_dm->CDS_TempItemPedido : m_dm->CDS_ItemPedidoEdicao;
    if (!rows->isActive())
        return true;
    for (rows->first(); !rows->eof(); rows->next()) {
        const QString texto = rows->value(QStringLiteral("CODIGO_PRODUTO")).toString() + QStringLiteral("-")
                              + rows->value(QStringLiteral("DESCRICAO")).toString();
        // Each row is checked under a "code-description" text. The first row without balance
        // returns true if distribution is off; otherwise a warning is shown and false is returned.
        if (!f.verificaSaldoCorte(texto, pedido(), rows->value(kProduto).toDouble(),
                                  rows->value(QStringLiteral("QTDE_UN")).toDouble())) {
            if (!m_distribuicaoRede)
                return true;
            Notices::aviso(QStringLiteral("Pedido não possui saldo, para seguir desmarque a opção \"Distribuição de Rede\"! "));
            return false;
        }
    }
    return true;
}

void Attendance::gravaPedidoParaDestinos()
{
    DataSet *p = m_dm->CDS_Pedido;
    // Posting then editing again stores the order row and leaves it editable for the rest of the
    // summary.
    if (p->isActive() && p->isEditing()) {
        p->post();
        p->edit();
    }
}

// ---------------------------------------------------------------- summary

bool Attendance::entraResumo(double quantidadePretendida)
{
    AttendanceSession &s = *m_session;
    DataSet *itens = m_dm->CDS_ItemPedidoEdicao;
    // The order's stored items are reread by the current order key.
    itens->reopen({{kPedido, pedido()}});
    DataSet *u = m_dm->CDS_UltimasCompras;
    // Another address is assumed when the last purchase has a delivery place.
    m_outroEndereco = hasRows(u) && !u->value(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA")).isNull();
    emit deliveryChanged();
    emit paymentChanged();
    if (mode() == Mode::Edit) {
        // Credit sets are reopened for the last purchase's client and company with order key 0.
        // The negotiation is derived again from the stored order's fields.
        const QVariantMap credito = {{QStringLiteral("CODIGO_CLIENTE"), u->number(QStringLiteral("CODIGO_CLIENTE"))},
                                     {QStringLiteral("CODIGO_EMPRESA"), u->number(QStringLiteral("CODIGO_EMPRESA"))},
                                     {kPedido, 0}};
        for (DataSet *ds : {m_dm->CDS_Credito_Cliente, m_dm->CDS_Credito_Rede})
            ds->reopen(credito);
        ItemPreenchePrecoMinimo();
        DataSet *p = m_dm->CDS_Pedido;
        if (hasRows(p))
            s.negotiation = negotiationOf(p->value(QStringLiteral("VARIACAO_UNIDADE_VENDIDA")),
                                          p->value(QStringLiteral("TIPO_QTDE_NEGOCIADA")));
    }
    if (s.negotiation.mix) {
        DataSet *p = m_dm->CDS_Pedido;
        if (p->isActive() && p->isEditing()) {
            // Only a new order takes the catalogue's desired quantity; an edited order keeps its
            // stored expected quantity.
            if (mode() != Mode::Edit)
                p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), quantidadePretendida);
            quantidadePrevistaAlterada();
        }
        emit mixChanged();
    }
    emit itemCursorChanged(hasRows(itens));
    DataSet *cat = m_dm->CDS_Categoria;
    // True only when the header's category is found and its GERAR_NOTA_REMESSA is 1.
    const bool remessa = cat->isActive() && cat->locate(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), s.header.categoria.key)
                         && cat->value(QStringLiteral("GERAR_NOTA_REMESSA")).toInt() == 1;
    emit limitsChanged();
    return remessa;
}

// ---------------------------------------------------------------- finishing

bool Attendance::finalizarPedido()
{
    AttendanceSession &s = *m_session;
    preparaItens();
    // The finalization gets the session's company and negotiation, the distribution flag, a
    // permission read through FinishAttendance, and callbacks into this object.
    OrderFinalization f(*m_dm);
    f.empresa = s.empresa;
    f.negotiation = s.negotiation;
    f.distribuicaoRede = m_distribuicaoRede;
    FinishAttendance parametros(s.context, s.empresa);
    f.permiteFinalizarVendaSemFecharPedido = parametros.permiteFinalizarVendaSemFecharPedido();
    f.tipoCobranca = m_items->tipoCobranca;
    f.descartaPedidoVazio = [this] { descartaPedidoVazio(); };
    f.verificaPrecoMinimo = [this] { return m_items->verificaPrecoMinimo(); };
    const bool ok = f.finalizarPedido();
    // The finished order's key is kept whatever the result.
    sequencial_pedido = f.sequencial_pedido;
    return ok;
}

Attendance::Closing Attendance::fechaPedido(bool remessaVisivel)
{
    Closing c;
    // With items, a non-empty refusal is thrown as TmError. A successful finish records the key,
    // and a failed one continues only if the operator accepts. Without items the empty order is
    // discarded once confirmed. segue is true only on paths that reach the end.
    if (hasRows(m_dm->CDS_Item)) {
        const QString recusa = m_session->verificaEncerramento(remessaVisivel);
        if (!recusa.isEmpty())
            throw TmError(recusa);
        if (finalizarPedido()) {
            c.pedido = sequencial_pedido;
            c.finalizar = true;
        } else if (!Notices::confirm(QStringLiteral("Atenção! Ocorreram erros na digitação do pedido. Deseja encerrar o "
                                                    "atendimento mesmo assim?"))) {
            return c;
        }
    } else {
        if (!Notices::confirm(QStringLiteral("Atenção! Não foram informados itens para o atendimento. Confirma o "
                                             "encerramento do atendimento?")))
            return c;
        descartaPedidoVazio();
    }
    c.segue = true;
    return c;
}

void Attendance::descartaPedidoVazio()
{
    // The session removes the order, then the screen is told.
    m_session->descartaPedidoVazio();
    emit orderDiscarded();
}

void Attendance::encerra()
{
    preparaItens();
    // The item rules clear the temporary items after taking the current state.
    m_items->limpaTempItem();
}

// ---------------------------------------------------------------- data-module events

void Attendance::CDS_PedidoAfterInsert(DataSet &ds)
{
    // A new order row starts at the main address; the session then fills the row.
    m_outroEndereco = false;
    emit deliveryChanged();
    m_session->novoPedido(ds);
}

void Attendance::CDS_PedidoBeforePost(DataSet &ds)
{
    // The session completes the row before it is stored, then the charge kind is announced.
    m_session->pedidoBeforePost(ds);
    emit chargeKindChosen();
}

void Attendance::CDS_ConsultaPrecosAfterOpen(DataSet &)
{
    emit catalogueOpened();
}

void Attendance::CDS_TempItemPedidoBeforePost(DataSet &ds)
{
    // Each forwarded item event first gives the item rules the current state.
    preparaItens();
    m_items->CDS_TempItemPedidoBeforePost(ds);
}

void Attendance::CDS_ItemPedidoEdicaoBeforePost(DataSet &ds)
{
    preparaItens();
    m_items->CDS_ItemPedidoEdicaoBeforePost(ds);
}

void Attendance::CDS_ItemPedidoEdicaoBeforeDelete(DataSet &ds)
{
    preparaItens();
    m_items->CDS_ItemPedidoEdicaoBeforeDelete(ds);
}

// The remaining mix quantity of a new order follows its temporary items.
void Attendance::CDS_TempItemPedidoAfterOpen(DataSet &)
{
    preparaItens();
    // Only a new order under mix with its row in edit has its remaining mix updated.
    if (m_session->negotiation.mix && mode() == Mode::Insert && m_dm->CDS_Pedido->isActive()
        && m_dm->CDS_Pedido->isEditing()) {
        m_items->atualizaRestanteMix();
        emit mixChanged();
    }
}

void Attendance::CDS_TempItemPedidoAfterPost(DataSet &ds)
{
    // After a post, the same mix update runs, then the header locks are recomputed from the
    // temporary set.
    CDS_TempItemPedidoAfterOpen(ds);
    travaCabecalho();
}

void Attendance::CDS_ItemDistribuicaoRedeBeforePost(DataSet &ds)
{
    // Forwarded to NetworkDistribution's static handler, with no instance state.
    NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(ds);
}

void Attendance::CDS_TempItemPedidoAfterScroll(DataSet &ds)
{
    emit itemCursorChanged(ds.isActive() && !ds.isEmpty());
}

void Attendance::Q_TempItemPedidoBeforeOpen(DataSet &ds)
{
    // Before the temporary query opens, its table parameter takes the order row's
    // SEQUENCIAL_TABELA_PRECO.
    ds.setNumber(QStringLiteral("SEQUENCIAL_TABELA_PRECO"),
                 m_dm->CDS_Pedido->number(QStringLiteral("SEQUENCIAL_TABELA_PRECO")));
}

void Attendance::Q_TempItemPedidoAfterScroll(DataSet &ds)
{
    // Only under mix: "Calcular" is enabled when temporary rows exist and items are not locked.
    if (m_session->negotiation.mix)
        emit mixCalculable(ds.isActive() && !ds.isEmpty() && !m_session->itensBloqueados());
}
