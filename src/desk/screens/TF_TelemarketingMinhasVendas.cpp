// The desk's "&Minhas Vendas" tab: the operator's orders by period and situation,
// and the actions on the current order.
#include "desk/screens/TF_Telemarketing.h"

#include "controls/DataGrid.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "dataset/dataset.h"
#include "desk/reabrepedido.h"
#include "followup/salespanel.h"
#include "followup/screens/TF_TelemarketingConsultaPedido.h"
#include "followup/screens/TF_TelemarketingPedidoCancelamento.h"
#include "frame/helpers.h"
#include "frame/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace SalesPanel;

// Both getters dereference m_vendas, which exists only after buildMinhasVendasTab has run.
DataSet *TF_Telemarketing::CDS_MinhasVendas() const
{
    return m_vendas->orders();
}

DataSet *TF_Telemarketing::CDS_EmpresaEmpresaMinhasVendas() const
{
    return m_vendas->companies();
}

// Creates the SalesPanelList and all the widgets of the tab, so it must run before any other
// method in this file. It builds the filter bar, the situation boxes and the stacked grid, and
// connects their signals.
void TF_Telemarketing::buildMinhasVendasTab(QWidget *tab)
{
    m_vendas = new SalesPanelList(this);
    auto *lay = new QVBoxLayout(tab);
    lay->setContentsMargins(6, 6, 6, 6);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Empresa"), tab));
    m_vendasEmpresa = new QComboBox(tab);
    m_vendasEmpresa->setObjectName(QStringLiteral("cmbEmpresaMinhasVendas"));
    m_vendasEmpresa->setMinimumWidth(260);
    bar->addWidget(m_vendasEmpresa);
    bar->addWidget(new QLabel(QStringLiteral("Período"), tab));
    m_periodo = new QComboBox(tab);
    m_periodo->setObjectName(QStringLiteral("cmbPeriodo"));
    m_periodo->addItems(periodItems());
    bar->addWidget(m_periodo);
    m_periodoPanel = new QWidget(tab);
    auto *pl = new QHBoxLayout(m_periodoPanel);
    pl->setContentsMargins(0, 0, 0, 0);
    // Both date editors treat 1900-01-01 as empty: the special value text shows a blank. Setting
    // minimumDate, as the custom period does, therefore shows empty fields.
    auto dateEdit = [this](const QString &name) {
        auto *e = new QDateEdit(m_periodoPanel);
        e->setObjectName(name);
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        e->setMinimumDate(QDate(1900, 1, 1));
        e->setSpecialValueText(QStringLiteral(" ")); // the minimum shows empty
        return e;
    };
    m_data = dateEdit(QStringLiteral("Data"));
    m_dataFinal = dateEdit(QStringLiteral("DataFinal"));
    pl->addWidget(m_data);
    pl->addWidget(new QLabel(QStringLiteral("a"), m_periodoPanel));
    pl->addWidget(m_dataFinal);
    bar->addWidget(m_periodoPanel);
    bar->addStretch(1);
    m_bConsultaPedido = new QPushButton(QStringLiteral("Consultar Pedido"), tab);
    m_bConsultaPedido->setObjectName(QStringLiteral("btn_consultapedido"));
    m_bConsultaPedido->setToolTip(QStringLiteral("Consultar Pedido"));
    m_bAlterarPedido = new QPushButton(QStringLiteral("Alterar o Pedido"), tab);
    m_bAlterarPedido->setObjectName(QStringLiteral("btnAlterarPedido"));
    m_bAlterarPedido->setToolTip(QStringLiteral("Alterar o Pedido"));
    m_bCancelarPedidos = new QPushButton(QStringLiteral("Cancelar Pedidos"), tab);
    m_bCancelarPedidos->setObjectName(QStringLiteral("btnCancelarPedidos"));
    m_bCancelarPedidos->setToolTip(QStringLiteral("Cancelar Pedidos"));
    // The buttons start disabled and never take focus; atualizaBotoesVendas enables them once the
    // list has rows.
    for (QPushButton *b : {m_bConsultaPedido, m_bAlterarPedido, m_bCancelarPedidos}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setEnabled(false);
        bar->addWidget(b);
    }
    lay->addLayout(bar);

    auto *second = new QHBoxLayout;
    auto *situacao = new QGroupBox(QStringLiteral("Situação"), tab);
    auto *sl = new QHBoxLayout(situacao);
    sl->setContentsMargins(6, 2, 6, 2);
    // One box for each situation, all checked at first. Each click filters again through
    // SalesPanelList (aplicaFiltroSituacao(true)).
    for (const SituationBox &box : SalesPanel::situationBoxes()) {
        auto *b = new QCheckBox(box.caption, situacao);
        b->setObjectName(box.name);
        b->setChecked(true);
        sl->addWidget(b);
        // m_situacoes keeps the order of situationBoxes, and situationCodes receives the checked
        // states in that same order.
        m_situacoes << b;
        Dialogs::connectGuarded(b, &QCheckBox::clicked, this, [this] { aplicaFiltroSituacao(true); });
    }
    second->addWidget(situacao);
    m_agenteVenda = new QCheckBox(QStringLiteral("Exibir Vendas realizadas por mim em nome de outro Agente Venda"), tab);
    m_agenteVenda->setObjectName(QStringLiteral("CkB_AgenteVenda"));
    second->addWidget(m_agenteVenda);
    second->addStretch(1);
    lay->addLayout(second);

    m_vendasStack = new QStackedWidget(tab);
    // Page 0 is an empty widget and page 1 is the grid; AbreMinhasVendas shows page 0 while the
    // list is read.
    m_vendasStack->addWidget(new QWidget(m_vendasStack)); // the grid is hidden while the list opens
    m_vendasGrid = new DataGrid(m_vendasStack);
    m_vendasGrid->setObjectName(QStringLiteral("View_MinhasVendas"));
    m_vendasStack->addWidget(m_vendasGrid);
    m_vendasStack->setCurrentIndex(1);
    lay->addWidget(m_vendasStack, 1);

    DataGrid *g = m_vendasGrid;
    g->setDataSet(m_vendas->orders());
    // The unnamed first band holds the company and order number columns, which setFixedFirstBand
    // pins in place.
    const int fixa = g->addBand(QString());
    const int pedido = g->addBand(QStringLiteral("Pedido"));
    const int condicoes = g->addBand(QStringLiteral("Condições Comerciais"));
    const int cliente = g->addBand(QStringLiteral("Cliente"));
    const int faturamento = g->addBand(QStringLiteral("Faturamento"));
    const int criacao = g->addBand(QStringLiteral("Criação"));
    const int alteracao = g->addBand(QStringLiteral("Alteração"));
    g->addColumn(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Emp."), 40, fixa);
    const int numero = g->addColumn(QStringLiteral("NUMERO_PEDIDO"), QStringLiteral("Nº Pedido"), 90, fixa);
    g->addColumn(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QStringLiteral("Categoria"), 60, pedido);
    g->addColumn(QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("Romaneio"), 60, pedido);
    g->addColumn(QStringLiteral("DATA_ENTREGA"), QStringLiteral("Data Entrega"), 80, pedido);
    g->addColumn(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Cliente"), 60, pedido);
    // Both client-name columns are added, and ajustaColunaNomeVendas keeps only one of them
    // visible.
    m_colVendasFantasia = g->addColumn(QStringLiteral("NOME_FANTASIA_CLIENTE"), QStringLiteral("Nome Fantasia"), 180, pedido);
    m_colVendasRazao = g->addColumn(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), QStringLiteral("Razão Social"), 180, pedido);
    const int peso = g->addColumn(QStringLiteral("PESO"), QStringLiteral("Peso Total"), 80, pedido);
    const int desconto = g->addColumn(QStringLiteral("TOTAL_DESCONTOS"), QStringLiteral("Desconto"), 70, pedido);
    const int valor = g->addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), 90, pedido);
    g->addColumn(QStringLiteral("SITUACAO_PED"), QStringLiteral("Situação"), 90, pedido);
    g->addColumn(QStringLiteral("CODIGO_REPRESENTANTE"), QStringLiteral("Agente Vendas"), 60, condicoes);
    g->addColumn(QStringLiteral("NOME_FANTASIA_REPRESENTANTE"), QStringLiteral("Nome"), 140, condicoes);
    g->addColumn(QStringLiteral("DESCRICAO_TABELA_PRECO"), QStringLiteral("Tabela de Preço"), 130, condicoes);
    g->addColumn(QStringLiteral("DESCRICAO_CONDICAO_PAGAMENTO"), QStringLiteral("Condição Pagamento"), 130, condicoes);
    g->addColumn(QStringLiteral("DESCRICAO_ESPECIE_COBRANCA"), QStringLiteral("Espécie Cobrança"), 110, condicoes);
    g->addColumn(QStringLiteral("TIPO_PESSOA"), QStringLiteral("Tipo Pessoa"), 70, cliente);
    g->addColumn(QStringLiteral("CGC_CLIENTE"), QStringLiteral("CNPJ/CPF"), 120, cliente);
    g->addColumn(QStringLiteral("CLIENTE_CEP"), QStringLiteral("CEP"), 70, cliente);
    g->addColumn(QStringLiteral("CLIENTE_CIDADE"), QStringLiteral("Cidade"), 110, cliente);
    g->addColumn(QStringLiteral("CLIENTE_UF"), QStringLiteral("UF"), 30, cliente);
    g->addColumn(QStringLiteral("REGIAO_VENDA"), QStringLiteral("Região de Venda"), 110, cliente);
    g->addColumn(QStringLiteral("MODELO_NF"), QStringLiteral("Modelo"), 50, faturamento);
    g->addColumn(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 50, faturamento);
    g->addColumn(QStringLiteral("NR_NF"), QStringLiteral("Nota Fiscal"), 70, faturamento);
    g->addColumn(QStringLiteral("SERIE"), QStringLiteral("Série"), 40, faturamento);
    g->addColumn(QStringLiteral("SITUACAO_NF"), QStringLiteral("Situação"), 80, faturamento);
    g->addColumn(QStringLiteral("DATA_FATURAMENTO"), QStringLiteral("Data"), 80, faturamento);
    g->addColumn(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário"), 90, criacao);
    g->addColumn(QStringLiteral("DATA_CRIACAO_TRATADA"), QStringLiteral("Data"), 130, criacao);
    g->addColumn(QStringLiteral("USUARIO_ALTERACAO"), QStringLiteral("Usuário"), 90, alteracao);
    g->addColumn(QStringLiteral("DATA_ALTERACAO"), QStringLiteral("Data"), 130, alteracao);
    g->setFixedFirstBand(true);
    g->setFooterVisible(true);
    g->setSummary(peso, SummaryKind::Sum, QStringLiteral(",0.000"));
    g->setSummary(desconto, SummaryKind::Sum, QStringLiteral(",0.00"));
    g->setSummary(valor, SummaryKind::Sum, QStringLiteral(",0.00"));
    // The order-number footer is computed by SalesPanel::footerCount with QTD_PEDIDOS, not by
    // summing the order numbers.
    g->setSummary(numero, SummaryKind::Sum, QStringLiteral(",0"), &SalesPanel::footerCount,
                  QStringLiteral("QTD_PEDIDOS"));
    if (Global_Library)
        g->applyStyleSheet(GridStyles::Default2());
    // Selected cells take the panel's selection colours. Other cells get their text coloured by
    // SITUACAO_PED, but only when situationColor returns a valid colour.
    g->setCellColor([](const GridCell &cell, GridCellStyle &style) {
        if (cell.isSelected()) {
            style.text = SalesPanel::selectedText();
            style.background = SalesPanel::selectedBackground();
            return;
        }
        const QColor c = situationColor(cell.value(QStringLiteral("SITUACAO_PED")).toString());
        if (c.isValid())
            style.text = c;
    });
    // The buttons are recomputed whenever the current row changes, the data is reset or the rows
    // are filtered. Each of these can change the row or whether the list is empty.
    connect(m_vendas->orders(), &DataSet::currentChanged, this, [this] { atualizaBotoesVendas(); });
    connect(m_vendas->orders(), &DataSet::dataReset, this, [this] { atualizaBotoesVendas(); });
    connect(m_vendas->orders(), &DataSet::rowsFiltered, this, [this] { atualizaBotoesVendas(); });
    // A double-click opens the order only when the consult button is enabled.
    connect(g, &DataGrid::doubleClicked, this, [this] {
        if (m_bConsultaPedido->isEnabled())
            Dialogs::guarded([this] { btn_consultapedidoClick(); });
    });

    // The name column is adjusted before the reread, so the grid shows the right client name for
    // the new company.
    connect(m_vendasEmpresa, &QComboBox::activated, this, [this] {
        Dialogs::guarded([this] {
            ajustaColunaNomeVendas();
            AbreMinhasVendas();
        });
    });
    Dialogs::connectGuarded(m_periodo, &QComboBox::activated, this, [this] { cmbPeriodoCloseUp(); });
    // Only finishing the end date rereads the list. Editing the start date alone does not.
    Dialogs::connectGuarded(m_dataFinal, &QDateEdit::editingFinished, this, [this] { AbreMinhasVendas(); });
    Dialogs::connectGuarded(m_agenteVenda, &QCheckBox::clicked, this, [this] { AbreMinhasVendas(); });
    Dialogs::connectGuarded(m_bConsultaPedido, &QPushButton::clicked, this, [this] { btn_consultapedidoClick(); });
    Dialogs::connectGuarded(m_bCancelarPedidos, &QPushButton::clicked, this, [this] { btnCancelarPedidosClick(); });
    Dialogs::connectGuarded(m_bAlterarPedido, &QPushButton::clicked, this, [this] { btnAlterarPedidoClick(); });
    // The period starts at Hoje with the date panel locked. Its dates are filled by
    // tabMinhasVendasShow when the list is not open yet.
    m_periodo->setCurrentIndex(int(Periodo::Hoje));
    m_periodoPanel->setEnabled(false);
}

void TF_Telemarketing::preencheEmpresasVendas()
{
    m_vendas->openCompanies();
    DataSet *e = m_vendas->companies();
    m_vendasEmpresa->clear();
    // Each company shows its "Razão Social" and carries CODIGO_EMPRESA as item data. The desk's
    // own company is selected when it is listed; otherwise the first item stays selected.
    for (e->first(); !e->eof(); e->next())
        m_vendasEmpresa->addItem(e->value(QStringLiteral("Razão Social")).toString(), e->value(QStringLiteral("CODIGO_EMPRESA")));
    const int idx = m_vendasEmpresa->findData(RetornaEmpresa().toDouble());
    if (idx >= 0)
        m_vendasEmpresa->setCurrentIndex(idx);
    ajustaColunaNomeVendas();
}

double TF_Telemarketing::empresaVendas() const
{
    const QVariant v = m_vendasEmpresa->currentData();
    // With no company listed, the desk's company from RetornaEmpresa is used.
    return v.isValid() ? v.toDouble() : RetornaEmpresa().toDouble();
}

void TF_Telemarketing::ajustaColunaNomeVendas()
{
    // "R" shows the company name (Razão Social); any other value shows the trade name (Nome
    // Fantasia).
    const bool razao = m_vendas->tipoNomeCliente(empresaVendas()) == QLatin1String("R");
    m_vendasGrid->setColumnVisible(m_colVendasRazao, razao);
    m_vendasGrid->setColumnVisible(m_colVendasFantasia, !razao);
}

void TF_Telemarketing::AbreMinhasVendas()
{
    // Only reads while tab 1 is current. Changes made on other tabs wait for tabMinhasVendasShow.
    if (m_tabs->currentIndex() != 1)
        return;
    m_vendasStack->setCurrentIndex(0);
    m_vendas->open(empresaVendas(), m_data->date(), m_dataFinal->date(), m_agenteVenda->isChecked());
    m_vendasStack->setCurrentIndex(1);
    // just read: the boxes filter the rows without a second reading
    aplicaFiltroSituacao(false);
}

void TF_Telemarketing::aplicaFiltroSituacao(bool releitura)
{
    DataSet *ds = m_vendas->orders();
    if (!ds->isActive())
        return;
    QList<bool> checked;
    for (QCheckBox *b : m_situacoes)
        checked << b->isChecked();
    // With releitura the codes go to SalesPanelList::filtraSituacao. Otherwise the data set
    // already read is filtered locally, with the ControlsFreezer held during the filter change.
    const QVariantList codes = situationCodes(checked);
    if (releitura) {
        m_vendas->filtraSituacao(codes);
    } else {
        ControlsFreezer freeze(ds);
        ds->setFilter(situationFilter(codes));
        ds->setFiltered(true);
    }
    atualizaBotoesVendas();
}

void TF_Telemarketing::cmbPeriodoCloseUp()
{
    // The combo index is cast to Periodo, so the order of periodItems must match the enum.
    const Periodo p = Periodo(m_periodo->currentIndex());
    if (p == Periodo::Personalizado) {
        // A custom period blanks both dates, unlocks the panel and focuses the start date. Nothing
        // is read until the end date is finished.
        m_data->setDate(m_data->minimumDate());
        m_dataFinal->setDate(m_dataFinal->minimumDate());
        m_periodoPanel->setEnabled(true);
        m_data->setFocus();
        return;
    }
    // The range is computed from dataAtual, and the panel is locked because its dates now come
    // from the period.
    const Range r = periodo(p, dataAtual);
    m_data->setDate(r.inicio);
    m_dataFinal->setDate(r.fim);
    m_periodoPanel->setEnabled(false); // covered: no Tab stop, no typing
    AbreMinhasVendas();
}

void TF_Telemarketing::atualizaBotoesVendas()
{
    DataSet *ds = m_vendas->orders();
    // Consult depends only on there being rows. Cancel and alter also need the current row, so
    // with no rows both are disabled.
    const bool rows = ds->isActive() && !ds->isEmpty();
    m_bConsultaPedido->setEnabled(consultarEnabled(rows));
    if (!rows) {
        m_bCancelarPedidos->setEnabled(false);
        m_bAlterarPedido->setEnabled(false);
        return;
    }
    // The current row's SITUACAO_PED_FILTRO decides both cancel and alter. Cancel also depends on
    // the user's permission and the order's sequence.
    const QString situacao = ds->value(QStringLiteral("SITUACAO_PED_FILTRO")).toString();
    m_bCancelarPedidos->setEnabled(cancelarEnabled(situacao, context.permissao_cancelar_pedido,
                                                   ds->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble()));
    m_bAlterarPedido->setEnabled(alterarEnabled(ds->value(QStringLiteral("DISTRIBUICAO_REDE")),
                                                ds->value(QStringLiteral("SEQUENCIAL_PEDIDO_ORIGEM")), situacao));
}

void TF_Telemarketing::tabMinhasVendasShow()
{
    // An open list is only filtered again. A fixed period recomputes its dates from dataAtual
    // before reading, while a custom period is read with the dates as typed.
    if (m_vendas->orders()->isActive()) {
        aplicaFiltroSituacao(true);
    } else if (Periodo(m_periodo->currentIndex()) != Periodo::Personalizado) {
        const Range r = periodo(Periodo(m_periodo->currentIndex()), dataAtual);
        m_data->setDate(r.inicio);
        m_dataFinal->setDate(r.fim);
        AbreMinhasVendas();
    } else {
        AbreMinhasVendas();
    }
    AtualizaVendasHoje();
}

void TF_Telemarketing::btn_consultapedidoClick()
{
    DataSet *ds = m_vendas->orders();
    if (!ds->isActive() || ds->isEmpty())
        return;
    // The consult dialog is local, opened for the current order and the selected company, and
    // destroyed on return.
    TF_TelemarketingConsultaPedido consulta;
    consulta.abre(ds->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble(), empresaVendas());
    Dialogs::execModal(&consulta);
}

void TF_Telemarketing::btnCancelarPedidosClick()
{
    // Checks the button's state again so a direct call follows the same rules as the click.
    if (!m_bCancelarPedidos->isEnabled())
        return;
    if (!Dialogs::confirm(QStringLiteral("Deseja cancelar o pedido selecionado ?")))
        return;
    {
        TF_TelemarketingPedidoCancelamento cancelamento;
        cancelamento.pedido = m_vendas->orders()->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        Dialogs::execModal(&cancelamento);
    }
    // The list is read again whatever the cancel dialog did.
    AbreMinhasVendas();
}

void TF_Telemarketing::btnAlterarPedidoClick()
{
    DataSet *ds = m_vendas->orders();
    if (!m_bAlterarPedido->isEnabled() || !ds->isActive() || ds->isEmpty())
        return;
    // the sales list is read again however the alteration ends
    struct Reopen {
        TF_Telemarketing *desk;
        ~Reopen() { Dialogs::guarded([this] { desk->AbreMinhasVendas(); }); }
    } reopen{this};
    const QString situacao = ds->value(QStringLiteral("SITUACAO_PED_FILTRO")).toString();
    // the attendance would lock every item: the order is not reopened for nothing
    if (alteracaoTravada(situacao, ds->value(QStringLiteral("CATG_NECESSITA_APROVACAO")).toString())) {
        Dialogs::warning(QString::fromUtf8(SemPermissaoAlterar));
        return;
    }
    // The attendance context is filled from the current row before reabrir. If reabrir refuses,
    // the context keeps these values.
    context.cgc_matriz = ds->value(QStringLiteral("CGC_MATRIZ")).toString();
    context.codigoRepresentante = ds->value(QStringLiteral("CODIGO_REPRESENTANTE")).toDouble();
    context.codigo_cliente = ds->value(QStringLiteral("CODIGO_CLIENTE")).toDouble();
    context.cond_pagamento = ds->value(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")).toDouble();
    context.tab_preco = ds->value(QStringLiteral("SEQUENCIAL_TABELA_PRECO")).toDouble();
    context.cat_pedido = ds->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toDouble();
    context.empresa_selecionada = empresaVendas();
    const double pedido = ds->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
    // Only a successful reopen starts the attendance, in "Edit" mode for this order's sequence.
    if (!ReabrePedido::reabrir(ReabrePedido::Pedido::fromRow(*ds)))
        return;
    abreAtendimento(QStringLiteral("Edit"), pedido);
}
