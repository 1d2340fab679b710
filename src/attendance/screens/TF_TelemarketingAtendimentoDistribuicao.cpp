// The attendance's store-network distribution and the finishing of its order.
#include "attendance/screens/TF_TelemarketingAtendimentoDistribuicao.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "attendance/screens/TF_TelemarketingAtendimentoRede.h"
#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "dataset/dataset.h"
#include "frame/errors.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

DistribuicaoRedePage::DistribuicaoRedePage(Attendance &attendance, QWidget *parent)
    : QWidget(parent), m_a(attendance)
{
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_destinos = new QPushButton(QStringLiteral("Destinos"), this);
    m_destinos->setObjectName(QStringLiteral("btnDestinos"));
    m_destinos->setToolTip(QStringLiteral("Adicionar Clientes Distribuição"));
    bar->addWidget(m_destinos);
    bar->addStretch(1);
    v->addLayout(bar);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGridDistribuicaoRede"));
    m_grid->setDataSet(m_a.dm().CDS_ItemDistribuicaoRede);
    const int fixa = m_grid->addBand(QString());
    m_band = m_grid->addBand(QStringLiteral("Distribuição"));
    m_grid->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 60, fixa);
    m_grid->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 190, fixa);
    m_grid->addColumn(QStringLiteral("QUANTIDADE_ITEM"), QStringLiteral("Qtde"), 55, fixa);
    m_grid->addColumn(QStringLiteral("PESO_ITEM"), QStringLiteral("Peso"), 70, fixa);
    m_grid->addColumn(QStringLiteral("TIPO_UNIDADE_MEDIDA"), QStringLiteral("Und."), 40, fixa);
    m_grid->addColumn(QStringLiteral("TOTAL_DISTRIBUIDO"), QStringLiteral("Total   Distribuido"), 90, fixa);
    // One column is made for each possible store slot, all hidden. montarGridDistribuicaoRede then
    // shows only the slots in use.
    for (int n = 1; n <= NetworkDistribution::kMaxLojas; ++n) {
        const int c = m_grid->addColumn(QStringLiteral("QUANTIDADE_%1").arg(n), QString(), 100, m_band);
        m_grid->setColumnEditable(c, true);
        m_grid->column(c).contentColor = QColor(0xFF, 0xFF, 0xB3);
        m_grid->setColumnVisible(c, false);
        m_quantidadeColunas.append(c);
    }
    m_grid->setFixedFirstBand(true);
    m_grid->setBandVisible(m_band, false);
    v->addWidget(m_grid, 1);
    Dialogs::connectGuarded(m_destinos, &QPushButton::clicked, this, [this] { btnDestinosClick(); });
}

void DistribuicaoRedePage::montarGridDistribuicaoRede()
{
    // The distribution is opened for the current order before its columns are read.
    m_a.distribution().abreDistribuicao(m_a.pedido());
    // Everything is hidden first, so stores dropped since the last build disappear.
    for (int c : m_quantidadeColunas)
        m_grid->setColumnVisible(c, false);
    m_grid->setBandVisible(m_band, false);
    const QList<NetworkDistribution::Coluna> colunas = m_a.distribution().colunas();
    for (const NetworkDistribution::Coluna &c : colunas) {
        // Slots are 1-based: slot 1 uses the first QUANTIDADE column.
        const int col = m_quantidadeColunas.at(c.slot - 1);
        m_grid->setColumnCaption(col, c.caption);
        m_grid->setColumnVisible(col, true);
    }
    if (!colunas.isEmpty()) {
        m_grid->setBandVisible(m_band, true);
        // The band is 80 pixels wide per store; three stores give 240.
        m_grid->setBandWidth(m_band, 80 * int(colunas.size()));
    }
}

bool DistribuicaoRedePage::entraDistribuicao()
{
    montarGridDistribuicaoRede();
    // The grid is rebuilt even when the cut check then keeps the tab closed.
    return m_a.verificaSaldoCortes();
}

void DistribuicaoRedePage::btnDestinosClick()
{
    // The order is stored before the store dialog opens on it.
    m_a.gravaPedidoParaDestinos();
    {
        // The dialog lives in this block, so it is destroyed before the grid is rebuilt for the
        // stores chosen.
        TF_TelemarketingAtendimentoRede rede(m_a.distribution(), m_a.pedido(), this);
        Dialogs::guarded([&] { Dialogs::execModal(&rede); });
    }
    montarGridDistribuicaoRede();
}

void TF_TelemarketingAtendimento::ckbDistribuicaoRedeClick()
{
    // A click on a disabled checkbox changes nothing in the attendance.
    if (!ckbDistribuicaoRede->isEnabled())
        return;
    m_a.setDistribuicaoRede(ckbDistribuicaoRede->isChecked());
}
