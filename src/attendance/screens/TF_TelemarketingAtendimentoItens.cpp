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

// True only for an active, non-empty dataset; a null pointer counts as no rows.
bool hasRows(const DataSet *ds)
{
    return ds && ds->isActive() && !ds->isEmpty();
}

} // namespace

TF_TelemarketingPedidoItem *TF_TelemarketingAtendimento::itemDialog() const
{
    return m_itemDialog;
}

// ---------------------------------------------------------------- adding

Attendance::ItemEntry TF_TelemarketingAtendimento::itemEntry(bool codigoLivre)
{
    // Opens the item dialog modally over the price-query catalogue CDS_ConsultaPrecos, calls store
    // only when the dialog set gravar, and returns that flag to the attendance.
    return [this, codigoLivre](const std::function<void()> &store) {
        const AttendanceSession &s = m_a.session();
        DataSet *cat = m_dm->CDS_ConsultaPrecos;
        TF_TelemarketingPedidoItem dialog(m_a.items(), this);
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
        // A session vCondicaoDescontoAcrescer of 1 makes the dialog show the unit price read-only.
        dialog.vCondicaoDescontoAcrescer = s.vCondicaoDescontoAcrescer == 1;
        dialog.campanhaSelecionada = m_dm->CDS_Campanha->number(QStringLiteral("ID_CAMPANHA_FIFO"));
        // Run by the dialog's done() while the catalogue row is still in edit mode, wrapped in
        // Dialogs::guarded.
        dialog.precoMinimoChanged = [this] { Dialogs::guarded([this] { ItemPreenchePrecoMinimo(); }); };
        Dialogs::execModal(&dialog);
        const bool gravar = dialog.gravar;
        if (gravar)
            store();
        // Only a catalogue row still in edit mode after the dialog closes has its stock re-read
        // and passed to the attendance.
        if (cat->isEditing()) {
            dialog.AtualizarEstoqueVendas();
            m_a.guardaEstoqueLido(dialog.estoqueVendas());
        }
        return gravar;
    };
}

// ---------------------------------------------------------------- the item grid

void TF_TelemarketingAtendimento::b_excluiClick()
{
    // Does nothing when the button is disabled, the session's items are locked or the item table
    // has no rows; only a Yes to the question deletes.
    if (!b_exclui->isEnabled() || m_a.session().itensBloqueados() || !hasRows(m_dm->CDS_Item))
        return;
    if (Dialogs::ask(Dialogs::Kind::Aviso, QStringLiteral("Deseja excluir o registro?"),
                     QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_a.excluiItem();
}

void TF_TelemarketingAtendimento::b_adicionaClick()
{
    if (!b_adiciona->isEnabled())
        return;
    // Reopens the item with the typed intended quantity, through an entry whose product code
    // cannot be changed (codigoLivre false).
    m_a.reabreItem(edtQuantidadePretendida->Value(), itemEntry(false));
}

void TF_TelemarketingAtendimento::reiniciaFiltroTodos()
{
    m_a.reiniciaFiltroTodos();
}

// ---------------------------------------------------------------- minimum prices

void TF_TelemarketingAtendimento::ItemPreenchePrecoMinimo()
{
    m_a.ItemPreenchePrecoMinimo();
}

// ---------------------------------------------------------------- the negotiated mix

void TF_TelemarketingAtendimento::mostraMix()
{
    DataSet *p = m_dm->CDS_Pedido;
    // With no active, non-empty order both fields are reset: the forecast to 0 and the remainder
    // label to empty text.
    const bool pedido = p->isActive() && !p->isEmpty();
    // The forecast is not overwritten while it has focus, so a value being typed survives a
    // refresh.
    if (!edtQuantidadePrevista->hasFocus())
        edtQuantidadePrevista->setValue(pedido ? p->number(QStringLiteral("QUANTIDADE_PREVISTA")) : 0);
    // The remainder is shown with no decimals, e.g. a RESTANTE_MIX_PRODUTO of 12.6 reads "13".
    lblRestante->setText(pedido ? QString::number(p->number(QStringLiteral("RESTANTE_MIX_PRODUTO")), 'f', 0) : QString());
}

void TF_TelemarketingAtendimento::edtQuantidadePrevistaExit()
{
    m_a.quantidadePrevistaAlterada();
}

void TF_TelemarketingAtendimento::btnCalcularClick()
{
    // Does nothing when the button is disabled.
    if (!btnCalcular->isEnabled())
        return;
    m_a.recalculaMix();
}
