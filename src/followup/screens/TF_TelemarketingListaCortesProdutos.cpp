/*
 * Shows a client's product cuts from ProductCuts in two tabs, pending cuts with check marks and
 * discarded cuts, and lets the user reclaim or discard the pending ones. The constructor builds
 * both grids through one column routine and wires every button. FormShow then opens the cuts for
 * codigoCliente, which the caller must set before showing. habilita ties all five action buttons
 * to whether pending rows exist and runs on show and on every reset of the pending data set.
 * Reclaiming hands the catalogue, payment condition and insert callback to ProductCuts, and the
 * form closes only when something was reclaimed.
 */
#include "followup/screens/TF_TelemarketingListaCortesProdutos.h"

#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "dataset/dataset.h"
#include "followup/cuts.h"
#include "frame/session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// catalogo may be null, in which case B_RecuperarClick returns at once; both callbacks are moved
// into members and live as long as the form.
TF_TelemarketingListaCortesProdutos::TF_TelemarketingListaCortesProdutos(DataSet *catalogo, double condicao,
                                                                         std::function<void(DataSet &)> insere,
                                                                         std::function<void()> concluiRecuperacao,
                                                                         QWidget *parent)
    : TCF_Single_Form7(parent), m_cuts(new ProductCuts(this)), m_catalogo(catalogo), m_condicao(condicao),
      m_insere(std::move(insere)), m_conclui(std::move(concluiRecuperacao))
{
    setObjectName(QStringLiteral("F_TelemarketingListaCortesProdutos"));
    setWindowTitle(QStringLiteral("Lista de Cortes de Produtos"));
    // The separator and the two tool buttons go after whatever the base form already put on the
    // tool bar.
    ToolBar1->addSeparator();
    B_Recuperar = addToolButton(QStringLiteral("B_Recuperar"), QStringLiteral("&Recuperar"), QStringLiteral("Recuperar Produto"));
    B_Descartar = addToolButton(QStringLiteral("B_Descartar"), QStringLiteral("&Descartar"), QStringLiteral("Descartar Produto"));
    // Both handlers check their button's enabled state again, so even when called directly they do
    // nothing without pending rows.
    Dialogs::connectGuarded(B_Recuperar, &QToolButton::clicked, this, [this] { B_RecuperarClick(); });
    Dialogs::connectGuarded(B_Descartar, &QToolButton::clicked, this, [this] { B_DescartarClick(); });

    auto *v = new QVBoxLayout(ClientArea);
    PageControl = new QTabWidget(ClientArea);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *pendentes = new QWidget(PageControl);
    auto *pv = new QVBoxLayout(pendentes);
    auto *sel = new QHBoxLayout;
    // Each button shows its hint as both text and tooltip and joins the row in call order, so the
    // three sit left to right before the stretch.
    auto selButton = [&](const QString &name, const QString &hint) {
        auto *b = new QPushButton(hint, pendentes);
        b->setObjectName(name);
        b->setToolTip(hint);
        sel->addWidget(b);
        return b;
    };
    btnSelecionarTodos = selButton(QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"));
    btnDesmarcarTodos = selButton(QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    btnInverterSelecao = selButton(QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"));
    sel->addStretch(1);
    pv->addLayout(sel);
    // The Marca value travels as an int and selecao casts it back, so the three buttons share one
    // entry point.
    Dialogs::connectGuarded(btnSelecionarTodos, &QPushButton::clicked, this,
            [this] { selecao(int(ProductCuts::Marca::Todos)); });
    Dialogs::connectGuarded(btnDesmarcarTodos, &QPushButton::clicked, this,
            [this] { selecao(int(ProductCuts::Marca::Nenhum)); });
    Dialogs::connectGuarded(btnInverterSelecao, &QPushButton::clicked, this,
            [this] { selecao(int(ProductCuts::Marca::Inverte)); });

    // Shared column layout. With pendente set it adds a leading editable FLAG check column using 1
    // and 0 as its check values, then the available stock band with its own sums and the cut date,
    // user and justification. Without it, only the discard date and user follow the common
    // columns.
    auto columns = [](DataGrid *g, bool pendente) {
        const int base = g->addBand(QString());
        const int corte = g->addBand(QStringLiteral("Corte"));
        if (pendente) {
            const int flag = g->addColumn(QStringLiteral("FLAG"), QStringLiteral("..."), 28, base);
            g->setCheckColumn(flag, 1, 0);
            g->setColumnEditable(flag, true);
        }
        g->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 60, base);
        g->addColumn(QStringLiteral("DESCRICAO_PRODUTO"), QStringLiteral("Descrição"), 220, base);
        g->addColumn(QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("Pedido"), 70, base);
        const int qtde = g->addColumn(QStringLiteral("QTDE_CORTE"), QStringLiteral("Qtde"), 60, corte);
        const int kg = g->addColumn(QStringLiteral("PESO_CORTE"), QStringLiteral("KG"), 70, corte);
        g->addColumn(QStringLiteral("CODIGO_UNIDADE_MEDIDO"), QStringLiteral("Unid."), 40, corte);
        g->addColumn(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Vlr. Unit."), 80, corte);
        g->setFooterVisible(true);
        g->setSummary(qtde, SummaryKind::Sum, QStringLiteral("###,##0"));
        g->setSummary(kg, SummaryKind::Sum, QStringLiteral("###,##0.000"));
        if (pendente) {
            const int estoque = g->addBand(QStringLiteral("Estoque Diponível"));
            const int caixa = g->addColumn(QStringLiteral("DISPONIVEL_CAIXA"), QStringLiteral("Qtde"), 60, estoque);
            const int peso = g->addColumn(QStringLiteral("DISPONIVEL_PESO"), QStringLiteral("KG"), 70, estoque);
            g->setSummary(caixa, SummaryKind::Sum, QStringLiteral("###,##0"));
            g->setSummary(peso, SummaryKind::Sum, QStringLiteral("###,##0.000"));
            const int fim = g->addBand(QString());
            g->addColumn(QStringLiteral("DATA_CORTE"), QStringLiteral("Data Corte"), 110, fim);
            g->addColumn(QStringLiteral("USUARIO_CORTE"), QStringLiteral("Usuário Corte"), 90, fim);
            g->addColumn(QStringLiteral("JUSTIFICATIVA_CORTE"), QStringLiteral("Justificativa Corte"), 180, fim);
        } else {
            const int fim = g->addBand(QString());
            g->addColumn(QStringLiteral("DATA_DESCARTE"), QStringLiteral("Data Descarte"), 110, fim);
            g->addColumn(QStringLiteral("USUARIO_DESCARTE"), QStringLiteral("Usuário Descarte"), 100, fim);
        }
        if (Global_Library)
            g->applyStyleSheet(GridStyles::Default2());
    };
    gridPendentes = new DataGrid(pendentes);
    gridPendentes->setObjectName(QStringLiteral("gridPendentes"));
    gridPendentes->setDataSet(m_cuts->pendentes());
    columns(gridPendentes, true);
    pv->addWidget(gridPendentes, 1);
    auto *descartados = new QWidget(PageControl);
    auto *dv = new QVBoxLayout(descartados);
    gridDescartados = new DataGrid(descartados);
    gridDescartados->setObjectName(QStringLiteral("gridDescartados"));
    gridDescartados->setDataSet(m_cuts->descartados());
    columns(gridDescartados, false);
    dv->addWidget(gridDescartados, 1);
    PageControl->addTab(pendentes, QStringLiteral("Pendentes"));
    PageControl->addTab(descartados, QStringLiteral("Descartados"));
    v->addWidget(PageControl, 1);
    // Whenever the pending data set signals a reset, the buttons are re-evaluated against its new
    // rows.
    connect(m_cuts->pendentes(), &DataSet::dataReset, this, [this] { habilita(); });
    resize(1100, 520);
}

TF_TelemarketingListaCortesProdutos::~TF_TelemarketingListaCortesProdutos() = default;

void TF_TelemarketingListaCortesProdutos::FormShow()
{
    raise();
    activateWindow();
    PageControl->setCurrentIndex(0);
    Dialogs::guarded([this] { m_cuts->abre(codigoCliente); });
    // Runs again after opening so the buttons match the data set even if the open emits no reset.
    habilita();
}

void TF_TelemarketingListaCortesProdutos::habilita()
{
    DataSet *p = m_cuts->pendentes();
    // An inactive or empty pending set disables all five buttons; one or more rows enables them
    // all.
    const bool rows = p->isActive() && !p->isEmpty();
    for (QWidget *w : std::initializer_list<QWidget *>{B_Recuperar, B_Descartar, btnSelecionarTodos, btnDesmarcarTodos,
                                                       btnInverterSelecao})
        w->setEnabled(rows);
}

void TF_TelemarketingListaCortesProdutos::selecao(int marca)
{
    DataSet *p = m_cuts->pendentes();
    // Without an open pending set there is nothing to mark, so the call is dropped.
    if (!p->isActive())
        return;
    p->checkBrowseMode();
    // the rows the grid shows, in its order
    QList<double> itens;
    // Only rows the grid currently shows are collected, each mapped through sourceRow to its data
    // set row, so filtering or sorting limits and orders the marking. With 3 of 10 rows visible,
    // itens holds those 3 item numbers in display order.
    const int item = p->fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"))->index();
    for (int r = 0; r < gridPendentes->visibleRowCount(); ++r)
        itens << p->rowValue(gridPendentes->sourceRow(r), item).toDouble();
    m_cuts->marca(ProductCuts::Marca(marca), itens);
}

void TF_TelemarketingListaCortesProdutos::B_DescartarClick()
{
    if (!B_Descartar->isEnabled())
        return;
    m_cuts->descartar();
}

void TF_TelemarketingListaCortesProdutos::B_RecuperarClick()
{
    if (!B_Recuperar->isEnabled() || !m_catalogo)
        return;
    // A count of zero means nothing was reclaimed, so the form stays open and the completion
    // callback does not run. With 2 rows reclaimed, the callback runs (when set) and the form
    // closes.
    if (m_cuts->recuperar(*m_catalogo, m_condicao, m_insere) == 0)
        return;
    if (m_conclui)
        m_conclui();
    close();
}
