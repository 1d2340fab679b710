/*
 * Shows the client's last purchases of the product currently selected in the data module's
 * CDS_ConsultaPrecos, in a grid over CDS_UltimasComprasProduto. The Vendas combo picks how many
 * sales to show. FormShow and each activation of the combo run cbVendasChange, which closes the
 * dataset, sets the client, row count and product, and reopens it. The footer shows the average
 * unit value and weight.
 */
#include "followup/screens/TF_TelemarketingUltimasComprasProduto.h"

#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "dataset/dataset.h"
#include "frame/session.h"
#include "orders/TDMTelemarketing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TF_TelemarketingUltimasComprasProduto::TF_TelemarketingUltimasComprasProduto(TDMTelemarketing *dm, double codigoCliente,
                                                                             QWidget *parent)
    : TCF_Single_Form7(parent), m_dm(dm), m_cliente(codigoCliente)
{
    setObjectName(QStringLiteral("F_TelemarketingUltimasComprasProduto"));
    setWindowTitle(QStringLiteral("Últimas Comras Produto"));
    auto *v = new QVBoxLayout(ClientArea);
    auto *h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Vendas"), ClientArea));
    cbVendas = new QComboBox(ClientArea);
    cbVendas->setObjectName(QStringLiteral("cbVendas"));
    cbVendas->addItems({QStringLiteral("Últimas 10 vendas"), QStringLiteral("Últimas 20 vendas"),
                        QStringLiteral("Últimas 50 vendas"), QStringLiteral("Todas")});
    h->addWidget(cbVendas);
    h->addStretch(1);
    v->addLayout(h);
    gridUltimasCompras = new DataGrid(ClientArea);
    gridUltimasCompras->setObjectName(QStringLiteral("gridUltimasCompras"));
    gridUltimasCompras->setDataSet(dm->CDS_UltimasComprasProduto);
    if (Global_Library)
        gridUltimasCompras->applyStyleSheet(GridStyles::Default());
    DataGrid *g = gridUltimasCompras;
    g->addColumn(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
    g->addColumn(QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido"), 70);
    g->addColumn(QStringLiteral("CONDICAO_PAGAMENTO"), QStringLiteral("Condição de Pagamento"), 160);
    g->addColumn(QStringLiteral("QUANTIDADE_EXIBICAO"), QStringLiteral("Quantidade"), 80);
    // The indexes returned for the weight and unit value columns are kept because the footer
    // summaries below need them.
    const int peso = g->addColumn(QStringLiteral("PESO_EXIBICAO"), QStringLiteral("Peso"), 80);
    const int unitario = g->addColumn(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Valor Unitário"), 90);
    g->addColumn(QStringLiteral("TOTAL"), QStringLiteral("Total"), 100);
    g->setFooterVisible(true);
    // Unit value is averaged with two decimals and weight with three, both grouped in thousands.
    g->setSummary(unitario, SummaryKind::Average, QStringLiteral("#,###0.00"));
    g->setSummary(peso, SummaryKind::Average, QStringLiteral("#,###0.000"));
    v->addWidget(g, 1);
    Dialogs::connectGuarded(cbVendas, &QComboBox::activated, this, [this] { cbVendasChange(); });
    // setCurrentIndex does not emit activated, so this only preselects the first entry; the first
    // query runs from FormShow.
    cbVendas->setCurrentIndex(0);
    resize(720, 380);
}

int TF_TelemarketingUltimasComprasProduto::numeroLinhas(int index)
{
    // The index maps straight into the table, so index 2 gives 50 and "Todas" (index 3) gives 0;
    // -1 (no selection) or any index above 3 falls back to 10.
    static const int linhas[] = {10, 20, 50, 0};
    return index >= 0 && index < 4 ? linhas[index] : 10;
}

void TF_TelemarketingUltimasComprasProduto::FormShow()
{
    Dialogs::guarded([this] { cbVendasChange(); });
}

void TF_TelemarketingUltimasComprasProduto::cbVendasChange()
{
    DataSet *ds = m_dm->CDS_UltimasComprasProduto;
    // The dataset is closed before the check, so with no current product the grid ends up empty
    // instead of keeping the previous product's rows.
    ds->close();
    DataSet *catalogo = m_dm->CDS_ConsultaPrecos;
    // Without an open, non-empty catalogue there is no product code to query.
    if (!catalogo->isActive() || catalogo->isEmpty())
        return;
    ds->setNumber(QStringLiteral("CODIGO_CLIENTE"), m_cliente);
    // For example, "Últimas 50 vendas" is index 2, which sets NUMERO_LINHAS to 50.
    ds->setNumber(QStringLiteral("NUMERO_LINHAS"), numeroLinhas(cbVendas->currentIndex()));
    ds->setParam(QStringLiteral("CODIGO_PRODUTO"), catalogo->value(QStringLiteral("CODIGO_PRODUTO")));
    ds->open();
}
