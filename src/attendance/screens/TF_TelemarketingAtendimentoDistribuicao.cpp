// The attendance's store-network distribution and the finishing of its order.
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

void TF_TelemarketingAtendimento::buildDistribuicao(QWidget *tab)
{
    auto *v = new QVBoxLayout(tab);
    auto *bar = new QHBoxLayout;
    btnDestinos = new QPushButton(QStringLiteral("Destinos"), tab);
    btnDestinos->setObjectName(QStringLiteral("btnDestinos"));
    btnDestinos->setToolTip(QStringLiteral("Adicionar Clientes Distribuição"));
    bar->addWidget(btnDestinos);
    bar->addStretch(1);
    v->addLayout(bar);
    cxGridDistribuicaoRede = new DataGrid(tab);
    cxGridDistribuicaoRede->setObjectName(QStringLiteral("cxGridDistribuicaoRede"));
    cxGridDistribuicaoRede->setDataSet(m_dm->CDS_ItemDistribuicaoRede);
    const int fixa = cxGridDistribuicaoRede->addBand(QString());
    m_distribuicaoBand = cxGridDistribuicaoRede->addBand(QStringLiteral("Distribuição"));
    cxGridDistribuicaoRede->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 60, fixa);
    cxGridDistribuicaoRede->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 190, fixa);
    cxGridDistribuicaoRede->addColumn(QStringLiteral("QUANTIDADE_ITEM"), QStringLiteral("Qtde"), 55, fixa);
    cxGridDistribuicaoRede->addColumn(QStringLiteral("PESO_ITEM"), QStringLiteral("Peso"), 70, fixa);
    cxGridDistribuicaoRede->addColumn(QStringLiteral("TIPO_UNIDADE_MEDIDA"), QStringLiteral("Und."), 40, fixa);
    cxGridDistribuicaoRede->addColumn(QStringLiteral("TOTAL_DISTRIBUIDO"), QStringLiteral("Total   Distribuido"), 90, fixa);
    for (int n = 1; n <= NetworkDistribution::kMaxLojas; ++n) {
        const int c = cxGridDistribuicaoRede->addColumn(QStringLiteral("QUANTIDADE_%1").arg(n), QString(), 100, m_distribuicaoBand);
        cxGridDistribuicaoRede->setColumnEditable(c, true);
        cxGridDistribuicaoRede->column(c).contentColor = QColor(0xFF, 0xFF, 0xB3);
        cxGridDistribuicaoRede->setColumnVisible(c, false);
        m_quantidadeColunas.append(c);
    }
    cxGridDistribuicaoRede->setFixedFirstBand(true);
    cxGridDistribuicaoRede->setBandVisible(m_distribuicaoBand, false);
    v->addWidget(cxGridDistribuicaoRede, 1);
    Dialogs::connectGuarded(btnDestinos, &QPushButton::clicked, this, [this] { btnDestinosClick(); });
    connect(pageControlDetalhePedido, &QTabWidget::currentChanged, this, [this] {
        if (pageControlDetalhePedido->currentWidget() != tabDistribuicaoRede || !m_shown)
            return;
        bool ok = false;
        Dialogs::guarded([&] { ok = entraDistribuicao(); });
        if (!ok)
            pageControlDetalhePedido->setCurrentWidget(tabProdutos);
    });
}

void TF_TelemarketingAtendimento::ckbDistribuicaoRedeClick()
{
    if (!ckbDistribuicaoRede->isEnabled())
        return;
    m_a.setDistribuicaoRede(ckbDistribuicaoRede->isChecked());
}

void TF_TelemarketingAtendimento::montarGridDistribuicaoRede()
{
    m_a.distribution().abreDistribuicao(m_a.pedido());
    for (int c : m_quantidadeColunas)
        cxGridDistribuicaoRede->setColumnVisible(c, false);
    cxGridDistribuicaoRede->setBandVisible(m_distribuicaoBand, false);
    const QList<NetworkDistribution::Coluna> colunas = m_a.distribution().colunas();
    for (const NetworkDistribution::Coluna &c : colunas) {
        const int col = m_quantidadeColunas.at(c.slot - 1);
        cxGridDistribuicaoRede->setColumnCaption(col, c.caption);
        cxGridDistribuicaoRede->setColumnVisible(col, true);
    }
    if (!colunas.isEmpty()) {
        cxGridDistribuicaoRede->setBandVisible(m_distribuicaoBand, true);
        cxGridDistribuicaoRede->setBandWidth(m_distribuicaoBand, 80 * int(colunas.size()));
    }
}

bool TF_TelemarketingAtendimento::entraDistribuicao()
{
    montarGridDistribuicaoRede();
    return m_a.verificaSaldoCortes();
}

void TF_TelemarketingAtendimento::btnDestinosClick()
{
    m_a.gravaPedidoParaDestinos();
    {
        TF_TelemarketingAtendimentoRede rede(m_a.distribution(), m_a.pedido(), this);
        Dialogs::guarded([&] { Dialogs::execModal(&rede); });
    }
    montarGridDistribuicaoRede();
}
