/*
 * Builds the window that reviews the registry standing of the companies tied to one order: a
 * company picker with a colour legend, a grid of that company's clients with a tick column, and
 * select, clear and query buttons. Every dataset, query and count lives in the SintegraReview it
 * owns; the window only lays out widgets and forwards clicks to it. FormShow opens the review for
 * the order and fills the picker, choosing another company reopens the client list, and Consultar
 * runs the factory's lookup for each ticked row.
 */
#include "registry/screens/TF_TelemarketingSintegraZorodidu.h"
#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "dataset/dataset.h"
#include "registry/screens/TF_Sintegra.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The colour applies only in the enabled state, so while pnlLegenda is disabled the labels draw in
// the style's disabled colour; FormShow disables the panel and Consultar enables it.
QLabel *legendLabel(const QString &text, const char *color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // the colour only while the legend is enabled
    l->setStyleSheet(QStringLiteral("QLabel:enabled { color: %1; }").arg(QLatin1String(color)));
    return l;
}

} // namespace

TF_TelemarketingSintegraZorodidu::TF_TelemarketingSintegraZorodidu(const PedidoSintegra &pedido, QWidget *parent)
    : TCF_Single_Form7(parent), m_pedido(pedido)
{
    setObjectName(QStringLiteral("F_TelemarketingSintegraZorodidu"));
    setWindowTitle(QStringLiteral("Zorodidu"));
    resize(640, 420);
    m_review = new SintegraReview(this);
    // The default factory makes a fresh TF_Sintegra for each lookup; setLookupFactory can replace
    // it before Consultar runs.
    m_factory = [this] { return std::make_unique<TF_Sintegra>(this); };

    auto *top = new QWidget(ClientArea);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(8, 6, 8, 6);
    topLayout->addWidget(new QLabel(QStringLiteral("Zorodidu"), top));
    cbZorodidu = new QComboBox(top);
    cbZorodidu->setObjectName(QStringLiteral("cbZorodidu"));
    cbZorodidu->setMinimumWidth(260);
    topLayout->addWidget(cbZorodidu);
    topLayout->addStretch();
    pnlLegenda = new QWidget(top);
    pnlLegenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto *legend = new QHBoxLayout(pnlLegenda);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->addWidget(legendLabel(QStringLiteral("Legenda:"), "navy", pnlLegenda));
    legend->addWidget(legendLabel(QStringLiteral("Habilitado"), "blue", pnlLegenda));
    legend->addWidget(legendLabel(QStringLiteral("Não Habilitado"), "red", pnlLegenda));
    legend->addWidget(legendLabel(QStringLiteral("Bloqueados"), "green", pnlLegenda));
    topLayout->addWidget(pnlLegenda);

    Grid = new DataGrid(ClientArea);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDataSet(m_review->CDS_Clientes());
    Grid->addColumn(QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 300);
    Grid->addColumn(QStringLiteral("INSCRICAO_ESTADUAL"), QStringLiteral("Inscrição"), 130);
    const int consultar = Grid->addColumn(QStringLiteral("CONSULTAR"), QStringLiteral("Consultar"), 70);
    // The tick column stores 1 when ticked and 0 when not, the same values
    // SintegraReview::marcaTodos writes and SintegraReview::consultar tests for.
    Grid->setCheckColumn(consultar, 1, 0);
    Grid->setColumnEditable(consultar, true);
    const int status = Grid->addColumn(QStringLiteral("STATUS"), QStringLiteral("Status"), 60);
    // STATUS shows ticked only for the text OK, which SintegraReview::marca writes after a
    // verdict; any other value, null included, shows unticked.
    Grid->setCheckColumn(status, QStringLiteral("OK"), QString());
    // Each row's text colour comes from its HABILITADO and BLOQUEADO fields, e.g. BLOQUEADO 1
    // gives green whatever HABILITADO holds.
    Grid->setCellColor([](const GridCell &cell, GridCellStyle &style) {
        style.text = SintegraReview::corLinha(cell.value(QStringLiteral("HABILITADO")).toInt(),
                                              cell.value(QStringLiteral("BLOQUEADO")).toInt());
    });

    auto *bottom = new QWidget(ClientArea);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 4, 8, 6);
    btnSelecionaTodos = new QPushButton(QStringLiteral("Seleciona &Todos"), bottom);
    btnSelecionaTodos->setObjectName(QStringLiteral("btnSelecionaTodos"));
    btnDesmarcaTodos = new QPushButton(QStringLiteral("&Desmarca Todos"), bottom);
    btnDesmarcaTodos->setObjectName(QStringLiteral("btnDesmarcaTodos"));
    btnConsultar = new QPushButton(QStringLiteral("&Consultar"), bottom);
    btnConsultar->setObjectName(QStringLiteral("btnConsultar"));
    bottomLayout->addWidget(btnSelecionaTodos);
    bottomLayout->addWidget(btnDesmarcaTodos);
    bottomLayout->addStretch();
    bottomLayout->addWidget(btnConsultar);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(Grid, 1);
    layout->addWidget(bottom);

    connect(btnSelecionaTodos, &QPushButton::clicked, this, [this] { m_review->marcaTodos(true); });
    connect(btnDesmarcaTodos, &QPushButton::clicked, this, [this] { m_review->marcaTodos(false); });
    connect(btnConsultar, &QPushButton::clicked, this, &TF_TelemarketingSintegraZorodidu::Consultar);
    connect(cbZorodidu, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The change is ignored while carregaZorodidu refills the combo and when the index drops
        // to -1 after a clear; items were added in dataset row order, so combo index i is dataset
        // row i.
        if (m_loading || i < 0)
            return;
        Dialogs::guarded([&] {
            m_review->CDS_Zorodidu()->moveTo(i);
            m_review->abreClientes();
            clientesAbertos();
        });
    });
}

void TF_TelemarketingSintegraZorodidu::FormShow()
{
    // The legend starts disabled so its colours show only once a query has run; the review is
    // opened before the combo is filled because carregaZorodidu reads CDS_Zorodidu.
    pnlLegenda->setEnabled(false);
    Dialogs::guarded([&] {
        m_review->abre(m_pedido);
        carregaZorodidu();
        clientesAbertos();
    });
}

void TF_TelemarketingSintegraZorodidu::carregaZorodidu()
{
    m_loading = true;
    cbZorodidu->clear();
    DataSet *z = m_review->CDS_Zorodidu();
    for (int r = 0; r < z->recordCount(); ++r)
        cbZorodidu->addItem(z->rowValue(r, z->fieldByName(QStringLiteral("RAZAO_SOCIAL"))->index()).toString());
    // With m_loading still set, neither this selection nor the clear above reloads the clients;
    // abre has already opened them for the first company.
    cbZorodidu->setCurrentIndex(z->isEmpty() ? -1 : 0);
    m_loading = false;
}

void TF_TelemarketingSintegraZorodidu::clientesAbertos()
{
    // The query button is offered only when the current company has clients to query.
    btnConsultar->setEnabled(!m_review->CDS_Clientes()->isEmpty());
}

void TF_TelemarketingSintegraZorodidu::Consultar()
{
    pnlLegenda->setEnabled(true);
    Dialogs::guarded([&] { m_review->consultar(m_factory); });
}
