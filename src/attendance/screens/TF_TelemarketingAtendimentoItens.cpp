// The attendance's order items: the item dialog over the catalogue, the item
// grid of "Resumo do Pedido", its deleting and reopening, the minimum prices and
// the negotiated mix.
#include "attendance/screens/TF_TelemarketingAtendimento.h"

#include "attendance/screens/TF_TelemarketingPedidoItem.h"
#include "controls/DataGrid.h"
#include "controls/TNumEdit.h"
#include "controls/databinder.h"
#include "controls/dialogs.h"
#include "controls/widgethelpers.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "orders/itemrules.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace AttendanceRules;

namespace {

double num(const DataSet *ds, const char *field)
{
    if (!ds || !ds->isActive() || ds->isEmpty() || !ds->findField(QLatin1String(field)))
        return 0;
    return ds->value(QLatin1String(field)).toDouble();
}

bool hasRows(const DataSet *ds)
{
    return ds && ds->isActive() && !ds->isEmpty();
}

// The catalogue without its filter while it lives.
class UnfilteredCatalogue {
public:
    explicit UnfilteredCatalogue(DataSet *cat) : m_cat(cat), m_filter(cat->filter()), m_filtered(cat->isFiltered())
    {
        m_cat->setFiltered(false);
    }
    ~UnfilteredCatalogue()
    {
        if (m_cat->isEditing())
            return; // the row being edited keeps its place until it is posted
        m_cat->setFilter(m_filter);
        m_cat->setFiltered(m_filtered);
    }

private:
    DataSet *m_cat;
    Filter m_filter;
    bool m_filtered;
};

} // namespace

void TF_TelemarketingAtendimento::preparaItens()
{
    const AttendanceSession &s = *m_session;
    m_items->empresa = s.empresa;
    m_items->cliente = s.context.codigo_cliente;
    m_items->mix = s.negotiation.mix;
    m_items->modeEdit = s.mode() == Mode::Edit;
}

TF_TelemarketingPedidoItem *TF_TelemarketingAtendimento::itemDialog() const
{
    return m_itemDialog;
}

// ---------------------------------------------------------------- adding

void TF_TelemarketingAtendimento::abreItem(bool codigoLivre)
{
    preparaItens();
    AttendanceSession &s = *m_session;
    m_catalogue->incluiProdutoCatalogo(edtQuantidadePretendida->Value(), [this, codigoLivre, &s] {
        if (m_items->clienteBloqueado(s.context.codigo_cliente))
            throw SilentAbort{};
        DataSet *cat = m_dm->CDS_ConsultaPrecos;
        TF_TelemarketingPedidoItem dialog(*m_items, this);
        m_itemDialog = &dialog;
        dialog.DS_TempItem = cat;
        dialog.FieldDescricao = QStringLiteral("DESCRICAO");
        dialog.FieldTipoMedida = QStringLiteral("UNIDADE_MEDIDA_PEDIDO");
        dialog.FieldCodigoProduto = QStringLiteral("CODIGO_PRODUTO");
        dialog.FieldValorUnitario = QStringLiteral("VALOR_UNITARIO");
        dialog.FieldValorTotal = QStringLiteral("VALOR_TOTAL");
        dialog.FieldQuantidade = QStringLiteral("QUANTIDADE");
        dialog.FieldUnidadeEstoque = QStringLiteral("QTDE_DISPONIVEL_PRODUCAO");
        dialog.FieldPesoEstoque = QStringLiteral("PESO_DISPONIVEL_PRODUCAO");
        dialog.FieldObservacoes = QStringLiteral("OBSERVACAO_ITEM");
        dialog.codigoEditavel = codigoLivre;
        dialog.vCondicaoDescontoAcrescer = s.vCondicaoDescontoAcrescer == 1;
        dialog.campanhaSelecionada = num(m_dm->CDS_Campanha, "ID_CAMPANHA_FIFO");
        dialog.precoMinimoChanged = [this] { guard([this] { ItemPreenchePrecoMinimo(); }); };
        Dialogs::execModal(&dialog);
        const bool gravar = dialog.gravar;
        if (gravar) {
            m_items->InsereProdutos(*cat);
            if (s.mode() == Mode::Edit) {
                m_items->InsereItemPedido();
                DataSet *itens = m_dm->CDS_ItemPedidoEdicao;
                itens->close();
                itens->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), num(m_dm->CDS_Pedido, "SEQUENCIAL_PEDIDO"));
                itens->open();
                if (s.negotiation.mix && m_dm->CDS_Pedido->isEditing())
                    edtQuantidadePrevistaExit();
            }
        }
        if (cat->isEditing()) {
            dialog.AtualizarEstoqueVendas();
            DataSet *estoque = dialog.estoqueVendas();
            for (const char *f : {"QTDE_DISPONIVEL_PRODUCAO", "PESO_DISPONIVEL_PRODUCAO"})
                cat->setValue(QLatin1String(f), hasRows(estoque) ? estoque->value(QLatin1String(f)) : QVariant(0));
        }
        return gravar;
    });
    fillLimitLabels();
    edtPesquisa->setFocus();
    ItemPreenchePrecoMinimo();
    mostraMix();
}

// ---------------------------------------------------------------- the item grid

void TF_TelemarketingAtendimento::b_excluiClick()
{
    DataSet *itens = m_dm->CDS_Item;
    if (!b_exclui->isEnabled() || m_session->itensBloqueados() || !hasRows(itens))
        return;
    if (Dialogs::ask(Dialogs::Kind::Aviso, QStringLiteral("Deseja excluir o registro?"),
                     QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    preparaItens();
    if (itens->isEditing())
        itens->cancel();
    // an item cut to nothing by the automatic cut stays
    if (m_session->mode() == Mode::Edit)
        m_items->CDS_ItemPedidoEdicaoBeforeDelete(*itens);
    const double item = num(itens, "SEQUENCIAL_ITEM_PEDIDO");
    const double produto = num(itens, "SEQUENCIAL_PRODUTO");
    try {
        if (item > 0)
            m_items->excluiItemPedido(item);
        else
            m_items->excluiTempProduto(produto); // never stored
        atualizaLimiteCredito();
    } catch (const TmError &e) {
        Dialogs::error(e.message());
    }
    DataSet *cat = m_dm->CDS_ConsultaPrecos;
    if (cat->isActive() && !cat->isEditing()) {
        try {
            UnfilteredCatalogue all(cat);
            if (cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto)) {
                cat->edit();
                for (const char *f : {"QUANTIDADE", "VALOR_TOTAL", "VALOR_UNITARIO"})
                    cat->setValue(QLatin1String(f), QVariant());
                cat->post();
            }
        } catch (const TmError &) {
        }
    }
    itens->refresh();
    if (itens->isEmpty()) {
        AttendanceSession::Header &h = m_session->header;
        h.condicao.enabled = h.tabela.enabled = h.agente.enabled = h.categoria.enabled = true;
        syncHeader();
        if (Pnl_Campanha->isVisible())
            DBLkC_CampanhaFIFOCloseUp();
        DataSet *edicao = m_dm->CDS_ItemPedidoEdicao;
        edicao->close();
        edicao->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), num(m_dm->CDS_Pedido, "SEQUENCIAL_PEDIDO"));
        edicao->open();
    }
    reiniciaFiltroTodos();
    if (hasRows(m_dm->CDS_TempItemPedido))
        ItemPreenchePrecoMinimo();
    mostraMix();
}

void TF_TelemarketingAtendimento::b_adicionaClick()
{
    DataSet *itens = m_dm->CDS_Item;
    if (!b_adiciona->isEnabled() || m_session->itensBloqueados() || !hasRows(itens))
        return;
    DataSet *cat = m_dm->CDS_ConsultaPrecos;
    if (!cat->isActive() || cat->isEditing())
        return;
    const QVariant produto = itens->value(QStringLiteral("SEQUENCIAL_PRODUTO"));
    const double campanha = num(itens, "ID_CAMPANHA_FIFO");
    UnfilteredCatalogue all(cat); // restored once the row is posted or cancelled
    try {
        const bool found = cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto);
        if ((!found || num(cat, "ID_CAMPANHA_FIFO") != campanha)
            && m_dm->CDS_Campanha->isActive()
            && m_dm->CDS_Campanha->locate(QStringLiteral("ID_CAMPANHA_FIFO"), campanha)) {
            m_session->campanhaCloseUp(campanha);
            syncHeader();
            cat->setFiltered(false);
        }
        if (!cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto))
            return;
        abreItem(false);
    } catch (const SilentAbort &) {
        m_catalogue->cancelaEdicoes();
        throw;
    } catch (const TmError &e) {
        Dialogs::error(e.message());
        m_catalogue->cancelaEdicoes();
        throw SilentAbort{};
    }
}

void TF_TelemarketingAtendimento::reiniciaFiltroTodos()
{
    CatalogueRules::Boxes b = m_catalogue->boxes;
    b.todos = true;
    m_catalogue->boxes = CatalogueRules::todosClicked(b);
    syncFilterBoxes();
    TimerConsulta->stop();
    aplicaFiltroProdutos();
}

// ---------------------------------------------------------------- minimum prices

void TF_TelemarketingAtendimento::ItemPreenchePrecoMinimo()
{
    DataSet *p = m_dm->CDS_Pedido;
    if (!p->isActive() || p->isEmpty() || !ItemRules::orderOpenForMinimum(p->value(QStringLiteral("FECHADO"))))
        return;
    if (num(m_dm->cds_tabelapreco, "VARIACAO_UNIDADE_VENDIDA") > 0)
        pnlMensagemGrid->hide();
    preparaItens();
    m_items->ItemPreenchePrecoMinimo(m_session->header.tabela.key, m_session->header.campanha.key);
    marcaItensAbaixoMinimo();
}

// The message shows once a row is marked and stays.
void TF_TelemarketingAtendimento::marcaItensAbaixoMinimo()
{
    DataSet *itens = m_dm->CDS_Item;
    if (!hasRows(itens) || !m_session->vPERMITE_LIBERAR_PRECO_VENDA)
        return;
    const int minimo = itens->fieldByName(QStringLiteral("PRECO_MINIMO"))->index();
    const int preco = itens->fieldByName(QStringLiteral("VALOR_UNITARIO"))->index();
    for (int r = 0; r < itens->recordCount(); ++r) {
        if (itemAbaixoMinimo(true, itens->isEditing(), itens->rowValue(r, minimo), itens->rowValue(r, preco).toDouble())) {
            pnlMensagemGrid->show();
            break;
        }
    }
    gridItens->view()->viewport()->update();
}

// ---------------------------------------------------------------- the negotiated mix

void TF_TelemarketingAtendimento::mostraMix()
{
    DataSet *p = m_dm->CDS_Pedido;
    const bool pedido = p->isActive() && !p->isEmpty();
    if (!edtQuantidadePrevista->hasFocus())
        edtQuantidadePrevista->setValue(pedido ? num(p, "QUANTIDADE_PREVISTA") : 0);
    lblRestante->setText(pedido ? QString::number(num(p, "RESTANTE_MIX_PRODUTO"), 'f', 0) : QString());
}

void TF_TelemarketingAtendimento::edtQuantidadePrevistaExit()
{
    DataSet *p = m_dm->CDS_Pedido;
    if (!p->isActive() || p->isEmpty())
        return;
    const QVariant fechado = p->value(QStringLiteral("FECHADO"));
    if (!fechado.isNull() && fechado.toDouble() != 0)
        return;
    const double prevista = num(p, "QUANTIDADE_PREVISTA");
    if (prevista != edtQuantidadePretendida->Value())
        edtQuantidadePretendida->setValue(prevista);
    preparaItens();
    m_items->atualizaRestanteMix();
    mostraMix();
}

void TF_TelemarketingAtendimento::btnCalcularClick()
{
    if (!btnCalcular->isEnabled() || m_session->itensBloqueados())
        return;
    preparaItens();
    DataSet *temp = m_dm->CDS_TempItemPedido;
    if (temp->isActive() && temp->isEditing())
        temp->cancel();
    DataSet *p = m_dm->CDS_Pedido;
    DataSet *itens = m_session->mode() == Mode::Edit ? m_dm->CDS_ItemPedidoEdicao : temp;
    if (num(p, "RESTANTE_MIX_PRODUTO") > 0) {
        if (!Dialogs::confirm(QStringLiteral(
                "ATENÇÃO! A Quantidade Prevista Negociada não foi atingida. Deseja atualizar a quantidade prevista e "
                "prosseguir?\r\n(Obs: O Valor Unitário Mínimo será calculado com base na nova quantidade prevista)."))) {
            ItemPreenchePrecoMinimo();
            throw SilentAbort{};
        }
        if (p->isEditing()) {
            p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), num(itens, "TOTAL_QUANTIDADE_ITEM"));
            p->setValue(QStringLiteral("RESTANTE_MIX_PRODUTO"), 0);
        }
        mostraMix();
    }
    if (itens->isActive())
        m_items->recalculaPrecosMix(*itens, m_dm->CDS_ConsultaPrecos);
    reiniciaFiltroTodos();
    if (hasRows(itens))
        ItemPreenchePrecoMinimo();
}

// ---------------------------------------------------------------- data-module events of the items

void TF_TelemarketingAtendimento::CDS_TempItemPedidoBeforePost(DataSet &ds)
{
    preparaItens();
    m_items->CDS_TempItemPedidoBeforePost(ds);
}

void TF_TelemarketingAtendimento::CDS_ItemPedidoEdicaoBeforePost(DataSet &ds)
{
    preparaItens();
    m_items->CDS_ItemPedidoEdicaoBeforePost(ds);
}

void TF_TelemarketingAtendimento::CDS_ItemPedidoEdicaoBeforeDelete(DataSet &ds)
{
    preparaItens();
    m_items->CDS_ItemPedidoEdicaoBeforeDelete(ds);
}

// The remaining mix quantity of a new order follows its temporary items.
void TF_TelemarketingAtendimento::CDS_TempItemPedidoAfterOpen(DataSet &)
{
    preparaItens();
    if (m_session->negotiation.mix && m_session->mode() == Mode::Insert && m_dm->CDS_Pedido->isActive()
        && m_dm->CDS_Pedido->isEditing()) {
        m_items->atualizaRestanteMix();
        mostraMix();
    }
}

void TF_TelemarketingAtendimento::CDS_TempItemPedidoAfterPost(DataSet &ds)
{
    CDS_TempItemPedidoAfterOpen(ds);
    travaCabecalho();
}
