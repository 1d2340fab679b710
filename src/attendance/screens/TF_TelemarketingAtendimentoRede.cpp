/*
 * Lists the stores of the client's network in a checkable grid over
 * NetworkDistribution::Q_RedesLojas, and edits which of them are selected for the value passed as
 * m_pedido. Showing the form asks the distribution to open the stores for m_pedido. A click in the
 * SELECIONADO column flips the current store through the distribution. Confirmar applies the
 * selection to m_pedido and accepts the dialog, while Sair only closes it. Rows whose
 * SITUACAO_CLIENTE is "B" are drawn with red text.
 */
#include "attendance/screens/TF_TelemarketingAtendimentoRede.h"

#include "attendance/distribution.h"
#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "dataset/dataset.h"

#include <QKeyEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

TF_TelemarketingAtendimentoRede::TF_TelemarketingAtendimentoRede(NetworkDistribution &distribution, double pedido,
                                                                 QWidget *parent)
    : TCF_Global_Form7(parent), m_distribution(distribution), m_pedido(pedido)
{
    setObjectName(QStringLiteral("TF_TelemarketingAtendimentoRede"));
    setWindowTitle(QStringLiteral("Rede Lojas"));
    B_Adicionar = addToolButton(QStringLiteral("B_Adicionar"), QStringLiteral("&Confirmar"),
                                QStringLiteral("Adicionar Lojas Selecionadas"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QString());

    auto *lay = new QVBoxLayout(ClientArea);
    lay->setContentsMargins(6, 6, 6, 6);
    cxGridRedesLojas = new DataGrid(ClientArea);
    cxGridRedesLojas->setObjectName(QStringLiteral("cxGridRedesLojas"));
    cxGridRedesLojas->setDataSet(distribution.Q_RedesLojas);
    // The column index is kept so the click handler can tell a click on the check column from a
    // click on any other column.
    m_colSelecionado = cxGridRedesLojas->addColumn(QStringLiteral("SELECIONADO"), QString(), 30);
    cxGridRedesLojas->setCheckColumn(m_colSelecionado);
    cxGridRedesLojas->addColumn(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Código"), 70);
    cxGridRedesLojas->addColumn(QStringLiteral("CGC"), QStringLiteral("CNPJ"), 130);
    cxGridRedesLojas->addColumn(QStringLiteral("NOME_FANTAZIA"), QStringLiteral("Fantasia"), 170);
    cxGridRedesLojas->addColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"), 230);
    cxGridRedesLojas->addColumn(QStringLiteral("DESCRICAO_SIT_CLIENTE"), QStringLiteral("Situação"), 100);
    // A selected row gets a fixed background with white text; any other row keeps the grid's
    // background and gets red text for situation "B" and black text otherwise.
    cxGridRedesLojas->setCellColor([](const GridCell &cell, GridCellStyle &style) {
        if (cell.isSelected()) {
            style.background = QColor(0x0A, 0x24, 0x6A);
            style.text = Qt::white;
        } else {
            style.text = cell.value(QStringLiteral("SITUACAO_CLIENTE")).toString() == QLatin1String("B") ? QColor(Qt::red)
                                                                                                       : QColor(Qt::black);
        }
    });
    lay->addWidget(cxGridRedesLojas);

    // Only a click in the SELECIONADO column toggles, inside Dialogs::guarded.
    connect(cxGridRedesLojas->view(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == m_colSelecionado)
            Dialogs::guarded([this] { alternaSelecao(); });
    });
    cxGridRedesLojas->view()->installEventFilter(this);
    Dialogs::connectGuarded(B_Adicionar, &QToolButton::clicked, this, [this] { B_AdicionarClick(); });
    connect(B_Sair, &QToolButton::clicked, this, &QWidget::close);
    resize(780, 420);
}

void TF_TelemarketingAtendimentoRede::FormShow()
{
    // The store list is opened only when the form is shown, for the same m_pedido that
    // B_AdicionarClick later applies.
    m_distribution.abreLojas(m_pedido);
}

void TF_TelemarketingAtendimentoRede::alternaSelecao()
{
    DataSet *l = m_distribution.Q_RedesLojas;
    // A closed or empty store list has nothing to toggle.
    if (!l->isActive() || l->isEmpty())
        return;
    // A store whose SELECIONADO is 1 is unticked, and any other value ticks it; what a change
    // means is left to the distribution.
    m_distribution.alteraSelecao(l->value(QStringLiteral("SELECIONADO")).toInt() != 1);
}

void TF_TelemarketingAtendimentoRede::B_AdicionarClick()
{
    // The selection is applied before accept(), so the stores are already distributed when the
    // caller's exec returns.
    m_distribution.aplicaSelecaoLojas(m_pedido);
    accept();
}
