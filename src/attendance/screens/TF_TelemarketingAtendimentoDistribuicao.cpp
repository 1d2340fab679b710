// The attendance's store-network distribution and the finishing of its order.
#include "attendance/finalization.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "attendance/screens/TF_TelemarketingAtendimentoRede.h"
#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "dataset/dataset.h"
#include "desk/finishattendance.h"
#include "frame/errors.h"
#include "frame/notices.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

double num(const DataSet *ds, const char *field)
{
    const QString name = QLatin1String(field);
    if (!ds || !ds->isActive() || ds->isEmpty() || !ds->findField(name))
        return 0;
    return ds->value(name).toDouble();
}

} // namespace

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
    connect(btnDestinos, &QPushButton::clicked, this, [this] { guard([this] { btnDestinosClick(); }); });
    connect(pageControlDetalhePedido, &QTabWidget::currentChanged, this, [this] {
        if (pageControlDetalhePedido->currentWidget() != tabDistribuicaoRede || !m_shown)
            return;
        bool ok = false;
        guard([&] { ok = entraDistribuicao(); });
        if (!ok)
            pageControlDetalhePedido->setCurrentWidget(tabProdutos);
    });
}

void TF_TelemarketingAtendimento::ckbDistribuicaoRedeClick()
{
    if (!ckbDistribuicaoRede->isEnabled())
        return;
    DataSet *p = m_dm->CDS_Pedido;
    const bool marcado = ckbDistribuicaoRede->isChecked();
    if (p->isActive() && p->isEditing())
        p->setValue(QStringLiteral("DISTRIBUICAO_REDE"), marcado ? 1 : 0);
    const int tab = pageControlDetalhePedido->indexOf(tabDistribuicaoRede);
    if (marcado) {
        pageControlDetalhePedido->setTabVisible(tab, true);
        DataSet *d = m_dm->CDS_ItemDistribuicaoRede;
        d->close();
        d->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), num(p, "SEQUENCIAL_PEDIDO"));
        d->open();
    } else {
        m_dm->CDS_ItemDistribuicaoRede->close();
        pageControlDetalhePedido->setTabVisible(tab, false);
    }
}

void TF_TelemarketingAtendimento::montarGridDistribuicaoRede()
{
    m_distribution->abreDistribuicao(num(m_dm->CDS_Pedido, "SEQUENCIAL_PEDIDO"));
    for (int c : m_quantidadeColunas)
        cxGridDistribuicaoRede->setColumnVisible(c, false);
    cxGridDistribuicaoRede->setBandVisible(m_distribuicaoBand, false);
    const QList<NetworkDistribution::Coluna> colunas = m_distribution->colunas();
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
    AttendanceSession &s = *m_session;
    if (!(s.negotiation.mix || s.negotiation.porItem) || num(m_dm->Q_ParametrosVendas, "CORTE_AUTOMATICO_PEDIDO") <= 0)
        return true;
    OrderFinalization f(*m_dm);
    f.empresa = s.empresa;
    DataSet *rows = m_dm->CDS_TempItemPedido->isActive() && !m_dm->CDS_TempItemPedido->isEmpty() ? m_dm->CDS_TempItemPedido
                                                                                               : m_dm->CDS_ItemPedidoEdicao;
    if (!rows->isActive())
        return true;
    for (rows->first(); !rows->eof(); rows->next()) {
        const QString texto = rows->value(QStringLiteral("CODIGO_PRODUTO")).toString() + QStringLiteral("-")
                              + rows->value(QStringLiteral("DESCRICAO")).toString();
        if (!f.verificaSaldoCorte(texto, num(m_dm->CDS_Pedido, "SEQUENCIAL_PEDIDO"),
                                  rows->value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble(),
                                  rows->value(QStringLiteral("QTDE_UN")).toDouble())) {
            if (!ckbDistribuicaoRede->isChecked())
                return true;
            Notices::aviso(QStringLiteral("Pedido não possui saldo, para seguir desmarque a opção \"Distribuição de Rede\"! "));
            return false;
        }
    }
    return true;
}

void TF_TelemarketingAtendimento::btnDestinosClick()
{
    DataSet *p = m_dm->CDS_Pedido;
    if (p->isActive() && p->isEditing()) {
        p->post();
        p->edit();
    }
    {
        TF_TelemarketingAtendimentoRede rede(*m_distribution, num(p, "SEQUENCIAL_PEDIDO"), this);
        Dialogs::guarded([&] { Dialogs::execModal(&rede); });
    }
    montarGridDistribuicaoRede();
}

void TF_TelemarketingAtendimento::CDS_ItemDistribuicaoRedeBeforePost(DataSet &ds)
{
    NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(ds);
}

bool TF_TelemarketingAtendimento::finalizarPedido()
{
    AttendanceSession &s = *m_session;
    preparaItens();
    OrderFinalization f(*m_dm);
    f.empresa = s.empresa;
    f.negotiation = s.negotiation;
    f.distribuicaoRede = ckbDistribuicaoRede->isChecked();
    FinishAttendance parametros(s.context, s.empresa);
    f.permiteFinalizarVendaSemFecharPedido = parametros.permiteFinalizarVendaSemFecharPedido();
    f.tipoCobranca = m_items->tipoCobranca;
    f.descartaPedidoVazio = [this] { descartaPedidoVazio(); };
    f.verificaPrecoMinimo = [this] { return m_items->verificaPrecoMinimo(); };
    const bool ok = f.finalizarPedido();
    sequencial_pedido = f.sequencial_pedido;
    return ok;
}
