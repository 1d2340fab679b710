/*
 * Main telemarketing window. The Clientes tab holds a company selector, mine/all boxes and one
 * check box per worklist kind, then either a week strip of seven DayPanels with counters or a
 * search bar, all above the worklist grid; the Minhas Vendas tab is built by buildMinhasVendasTab.
 * A Worklist owns the clients, companies and parameters datasets. The first non-spontaneous show
 * runs FormShow, which loads companies and saved filters, builds the week and loads the list. Each
 * load goes carregaLista, then AtualizaContadores, then FiltraDia, which filters the dataset by
 * kind and day; searches instead filter grid columns through LocalizaRegistro. Action buttons work
 * on the current visible row through context and AttendanceStart, and then reload only that
 * client's rows.
 */
#include "desk/screens/TF_Telemarketing.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "desk/screens/DayPanel.h"
#include "desk/worklist.h"
#include "desk/screens/TF_TelemarketingDiaCompra.h"
#include "desk/screens/TF_TelemarketingFinalizar.h"
#include "desk/screens/TF_Solicita_Alteracao_Credito.h"
#include "desk/screens/TF_TelemarketingSelecionaAgente.h"
#include "desk/screens/TF_AgendamentoTelemarketing.h"
#include "desk/screens/TF_TelemarketingAgendamentos.h"
#include "desk/scheduling.h"
#include "followup/screens/TF_TelemarketingDetalhesCliente.h"
#include "followup/screens/TF_TelemarketingPerfilCliente.h"
#include "controls/dialogs.h"
#include "frame/errors.h"
#include "frame/format.h"
#include "controls/widgethelpers.h"
#include "frame/helpers.h"
#include "frame/session.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Global handle to the window; the destructor resets it only when it still points to this
// instance.
TF_Telemarketing *F_Telemarketing = nullptr;

using namespace DeskLogic;

namespace {

// The date passed to FiltraDia when no day panel is selected.
const QDate NoDay(1800, 1, 1);

// Draws a 22×16 rounded badge in the kind's colour with its code in bold white 9-pixel text;
// buildGrid makes one per worklist kind for the legend column.
QIcon legendIcon(const QString &code, const QColor &color)
{
    QPixmap pm(22, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(130));
    p.drawRoundedRect(QRectF(0.5, 0.5, 21, 15), 3, 3);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, code);
    return QIcon(pm);
}

// Counter text starts at "0", in bold, 8 points larger than the default font.
QLabel *counterLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(QStringLiteral("0"), parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TF_Telemarketing::TF_Telemarketing(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_Telemarketing"));
    setWindowTitle(QStringLiteral("Telemarketing"));
    resize(1366, 768);

    // The Worklist owns the three datasets; the pointers are kept so the screen reads them
    // directly.
    m_list = new Worklist(this);
    m_worklist = m_list->clients();
    m_empresas = m_list->companies();
    m_parametros = m_list->parameters();

    // toolbar strip
    auto *central = new QWidget(this);
    auto *root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto *toolbar = new QFrame(central);
    toolbar->setObjectName(QStringLiteral("Panel_ToolBar"));
    toolbar->setAutoFillBackground(true);
    QPalette tp = toolbar->palette();
    tp.setColor(QPalette::Window, Qt::white);
    toolbar->setPalette(tp);
    toolbar->setFrameShape(QFrame::StyledPanel);
    auto *tl = new QHBoxLayout(toolbar);
    tl->setContentsMargins(6, 4, 6, 4);
    // Buttons take no focus, so clicking one leaves the keyboard focus where it was, for example
    // on the grid.
    auto button = [&](const QString &caption, const QString &name, const QString &hint = {}) {
        auto *b = new QPushButton(caption, toolbar);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setMinimumHeight(30);
        b->setFocusPolicy(Qt::NoFocus);
        tl->addWidget(b);
        return b;
    };
    m_bIniciar = button(QStringLiteral("&Iniciar Atendimento"), QStringLiteral("B_Iniciar"));
    m_bRegistrar = button(QStringLiteral("&Registar Ocorrência"), QStringLiteral("B_RegistrarOcorrencia"));
    m_bAgendamento = button(QStringLiteral("&Novo Agendamento"), QStringLiteral("B_NovoAgendamento"));
    m_bPerfil = button(QStringLiteral("&Perfil do Cliente"), QStringLiteral("B_Perfil"));
    m_bAgendaSemanal = button(QStringLiteral("&Agenda Semanal"), QStringLiteral("B_AgendaSemanal"));
    m_bCredito = button(QStringLiteral("Solicitar &Crédito"), QStringLiteral("B_SolicitaCredito"),
                        QStringLiteral("Criar Solicitação de Crédito"));
    m_bConsultaAgendamentos = button(QStringLiteral("Consulta A&gendamentos"), QStringLiteral("B_ConsultaAgendamentos"),
                                     QStringLiteral("Consulta Agendamentos Futuros"));
    tl->addStretch();
    root->addWidget(toolbar);

    // Each toolbar button calls its member function through connectGuarded.
    auto click = [this](QPushButton *b, void (TF_Telemarketing::*action)()) {
        Dialogs::connectGuarded(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    };
    click(m_bIniciar, &TF_Telemarketing::B_IniciarClick);
    click(m_bRegistrar, &TF_Telemarketing::B_RegistrarOcorrenciaClick);
    click(m_bAgendamento, &TF_Telemarketing::B_NovoAgendamentoClick);
    click(m_bPerfil, &TF_Telemarketing::B_PerfilClick);
    click(m_bAgendaSemanal, &TF_Telemarketing::B_AgendaSemanalClick);
    click(m_bCredito, &TF_Telemarketing::B_SolicitaCreditoClick);
    click(m_bConsultaAgendamentos, &TF_Telemarketing::B_ConsultaAgendamentosClick);

    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    auto *clientes = new QWidget(m_tabs);
    clientes->setObjectName(QStringLiteral("tsClientes"));
    auto *vendas = new QWidget(m_tabs);
    vendas->setObjectName(QStringLiteral("tsMinhasVendas"));
    m_tabs->addTab(clientes, QStringLiteral("&Clientes"));
    m_tabs->addTab(vendas, QStringLiteral("&Minhas Vendas"));
    root->addWidget(m_tabs, 1);
    setCentralWidget(central);
    buildClientesTab(clientes);
    buildMinhasVendasTab(vendas);
    // Each time the sales tab (index 1) becomes current, it is refreshed by tabMinhasVendasShow.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            Dialogs::guarded([this] { tabMinhasVendasShow(); });
    });

    // A single-shot 500 ms timer that kindBoxClicked restarts, so a burst of box clicks filters
    // once, by the selected day or by NoDay.
    m_timerConsulta = new QTimer(this);
    m_timerConsulta->setObjectName(QStringLiteral("TimerConsulta"));
    m_timerConsulta->setSingleShot(true);
    m_timerConsulta->setInterval(500);
    connect(m_timerConsulta, &QTimer::timeout, this, [this] {
        Dialogs::guarded([this] { FiltraDia(btnSemanaSelecionado ? btnSemanaSelecionado->date() : NoDay); });
    });
    // Click guard for the week arrows: moveWeek sets m_clickTag to 2 and starts this 800 ms timer,
    // whose timeout sets it back to 1.
    m_timerControlaClick = new QTimer(this);
    m_timerControlaClick->setObjectName(QStringLiteral("TimerControlaClick"));
    m_timerControlaClick->setSingleShot(true);
    m_timerControlaClick->setInterval(800);
    connect(m_timerControlaClick, &QTimer::timeout, this, [this] { m_clickTag = 1; });

    // This copy must come after buildClientesTab, which fills m_kindBoxes.
    listaDeComponentesFiltro = QList<QCheckBox *>(m_kindBoxes.begin(), m_kindBoxes.end());
    // A TmError here only skips the clause reset and the status bar text.
    try {
        LimpaClausulaIn(91);
        statusBar()->showMessage(
            QStringLiteral("Usuário: %1    Empresa: %2").arg(RetornaUsuario(), RetornaEmpresa().toString()));
    } catch (const TmError &) {
        // no connection: screens built without a database
    }
}

TF_Telemarketing::~TF_Telemarketing()
{
    if (F_Telemarketing == this)
        F_Telemarketing = nullptr;
}

void TF_Telemarketing::buildClientesTab(QWidget *tab)
{
    auto *lay = new QVBoxLayout(tab);
    lay->setContentsMargins(6, 6, 6, 6);

    // company, mine/all, kinds, search selector
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Empresa"), tab));
    // FormShow fills this combo with company names, each carrying its CODIGO_EMPRESA as item data
    // for empresaSelecionada.
    m_empresa = new QComboBox(tab);
    m_empresa->setObjectName(QStringLiteral("DBLookupComboBox1"));
    // as wide as the longest company name where there is room
    m_empresa->setMinimumWidth(240);
    m_empresa->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    top->addWidget(m_empresa, 1);
    m_meus = new QCheckBox(QStringLiteral("Meus Clientes"), tab);
    m_meus->setObjectName(QStringLiteral("ckbMeusClientes"));
    m_todos = new QCheckBox(QStringLiteral("Todos"), tab);
    m_todos->setObjectName(QStringLiteral("ckbTodos"));
    top->addWidget(m_meus);
    top->addWidget(m_todos);
    auto *kinds = new QGroupBox(tab);
    auto *kl = new QHBoxLayout(kinds);
    kl->setContentsMargins(6, 2, 6, 2);
    // Each kind box starts checked, sends clicks to kindBoxClicked, and is stored at the index
    // given by item.at.
    for (const WorklistKinds::Item &item : WorklistKinds::boxItems()) {
        auto *b = new QCheckBox(item.caption, kinds);
        b->setObjectName(item.name);
        b->setChecked(true);
        QPalette p = b->palette();
        p.setColor(QPalette::WindowText, item.color);
        b->setPalette(p);
        kl->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this, b] { kindBoxClicked(b); });
        m_kindBoxes[size_t(item.at)] = b;
    }
    top->addWidget(kinds);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Pesquisar por"), tab));
    m_pesquisa = new QComboBox(tab);
    m_pesquisa->setObjectName(QStringLiteral("ComboBoxPesquisa"));
    m_pesquisa->addItems(searchItems());
    // The Data item shows the week strip; every other item switches to the search bar in
    // ComboBoxPesquisaChange.
    m_pesquisa->setCurrentIndex(Data);
    top->addWidget(m_pesquisa);
    lay->addLayout(top);
    Dialogs::connectGuarded(m_meus, &QCheckBox::clicked, this, [this] { meusTodosClicked(m_meus); });
    Dialogs::connectGuarded(m_todos, &QCheckBox::clicked, this, [this] { meusTodosClicked(m_todos); });
    Dialogs::connectGuarded(m_pesquisa, &QComboBox::activated, this, [this] { ComboBoxPesquisaChange(); });
    // A company change reapplies the view parameters and today's sales count, but does not reload
    // the worklist.
    connect(m_empresa, &QComboBox::activated, this, [this] {
        Dialogs::guarded([this] {
            AplicaParametroVisualizacao();
            AtualizaVendasHoje();
        });
    });

    // week strip with the dashboard, or the search bar
    m_weekStrip = new QWidget(tab);
    auto *wl = new QHBoxLayout(m_weekStrip);
    wl->setContentsMargins(0, 4, 0, 4);
    m_anterior = new QToolButton(m_weekStrip);
    m_anterior->setObjectName(QStringLiteral("btnSemanaAnterior"));
    m_anterior->setArrowType(Qt::LeftArrow);
    m_anterior->setToolTip(QStringLiteral("Semana anterior"));
    m_anterior->setMinimumSize(28, 78);
    wl->addWidget(m_anterior);
    // Sunday comes first, so panels carry tags 1 to 7 and dayPanel(2), the Monday, gives
    // carregaLista the start of the week.
    static const char *captions[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sab"};
    for (int i = 0; i < 7; ++i) {
        auto *p = new DayPanel(i + 1, QLatin1String(captions[i]), m_weekStrip);
        m_days << p;
        wl->addWidget(p);
        connect(p, &DayPanel::clicked, this, [this](DayPanel *panel) {
            Dialogs::guarded([this, panel] {
                // A click on a disabled panel does nothing; an accepted one also stores the panel
                // tag in V_SemanaSelecionada, which B_AgendaSemanalClick uses to select the panel
                // again.
                if (!panel->isEnabled())
                    return;
                SelecionaDia(panel);
                V_SemanaSelecionada = panel->tag();
            });
        });
    }
    m_proxima = new QToolButton(m_weekStrip);
    m_proxima->setObjectName(QStringLiteral("btnProximaSemana"));
    m_proxima->setArrowType(Qt::RightArrow);
    m_proxima->setToolTip(QStringLiteral("Próxima semana"));
    m_proxima->setMinimumSize(28, 78);
    wl->addWidget(m_proxima);
    Dialogs::connectGuarded(m_anterior, &QToolButton::clicked, this, [this] { btnSemanaAnteriorClick(); });
    Dialogs::connectGuarded(m_proxima, &QToolButton::clicked, this, [this] { btnProximaSemanaClick(); });
    wl->addSpacing(16);
    // by WorklistKinds::Counter
    QLabel **const counters[] = {&m_lblAtrasados, &m_lblAgendados, &m_lblSemVendas, &m_lblFaltaAtender, &m_lblVendas};
    for (const WorklistKinds::Item &item : WorklistKinds::counterItems()) {
        auto *box = new QGroupBox(item.caption, m_weekStrip);
        auto *bl = new QVBoxLayout(box);
        auto *l = counterLabel(box, item.name);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, item.color);
        l->setPalette(p);
        bl->addWidget(l);
        box->setMinimumWidth(76);
        wl->addWidget(box);
        *counters[item.at] = l;
    }
    wl->addStretch();
    lay->addWidget(m_weekStrip);

    m_searchBar = new QWidget(tab);
    auto *sl = new QHBoxLayout(m_searchBar);
    sl->setContentsMargins(0, 4, 0, 4);
    m_voltar = new QToolButton(m_searchBar);
    m_voltar->setObjectName(QStringLiteral("SpBVoltar"));
    m_voltar->setArrowType(Qt::LeftArrow);
    m_voltar->setToolTip(QStringLiteral("Voltar"));
    m_busca = new QLineEdit(m_searchBar);
    m_busca->setObjectName(QStringLiteral("Edit2"));
    m_busca->setClearButtonEnabled(true);
    m_limpar = new QPushButton(QStringLiteral("Limpar Pesquisa"), m_searchBar);
    sl->addWidget(m_voltar);
    sl->addWidget(m_busca, 1);
    sl->addWidget(m_limpar);
    // The search bar starts hidden; ComboBoxPesquisaChange swaps it with the week strip.
    m_searchBar->hide();
    lay->addWidget(m_searchBar);
    Dialogs::connectGuarded(m_busca, &QLineEdit::textEdited, this, [this] { Edit2Change(); });
    // Back arrow: returns the selector to Data and runs the same switch a user choice would.
    connect(m_voltar, &QToolButton::clicked, this, [this] {
        Dialogs::guarded([this] {
            m_pesquisa->setCurrentIndex(Data);
            ComboBoxPesquisaChange();
        });
    });
    // Clearing the search removes the grid's column filter, rebuilds the current week and
    // recounts, which brings back today's day filter.
    connect(m_limpar, &QPushButton::clicked, this, [this] {
        Dialogs::guarded([this] {
            m_busca->clear();
            m_grid->clearFilter();
            MontaSemana(WeekMove::Current);
            AtualizaContadores();
        });
    });
    // Tab and Enter in the search box are handled by eventFilter.
    m_busca->installEventFilter(this);

    // the worklist, with the waiting text behind it
    m_gridStack = new QStackedWidget(tab);
    auto *wait = new QLabel(QStringLiteral("Aguarde carregando dados..."), m_gridStack);
    wait->setAlignment(Qt::AlignCenter);
    m_gridStack->addWidget(wait);
    m_grid = new DataGrid(m_gridStack);
    m_grid->setObjectName(QStringLiteral("cxGrid2"));
    // Tab leaves the grid (to the search box, or on to the filters and the week)
    m_grid->view()->setTabKeyNavigation(false);
    m_gridStack->addWidget(m_grid);
    m_gridStack->setCurrentIndex(1);
    buildGrid();
    lay->addWidget(m_gridStack, 1);
    buildLegend(tab, lay);
}

void TF_Telemarketing::buildGrid()
{
    m_grid->setDataSet(m_worklist);
    const int legend = m_grid->addBand(QString());
    const int cliente = m_grid->addBand(QStringLiteral("Cliente"));
    m_bandAgendamento = m_grid->addBand(QStringLiteral("Agendamento"));
    m_bandAtendimento = m_grid->addBand(QStringLiteral("Atendimento"));
    const int contato = m_grid->addBand(QStringLiteral("Contato"));
    const int compra = m_grid->addBand(QStringLiteral("Última Compra"));
    // The legend column shows, for each row, the icon whose index imageOf gives for the row's kind
    // code.
    const int legendCol = m_grid->addColumn(QStringLiteral("LEGENDA"), QString(), 24, legend);
    QList<QIcon> images;
    QHash<QString, int> index;
    for (const WorklistKinds::Kind &kind : WorklistKinds::kinds()) {
        images << legendIcon(kind.code, kind.imageColor);
        index.insert(kind.code, WorklistKinds::imageOf(kind));
    }
    m_grid->setImageColumn(legendCol, images, index);
    m_grid->addColumn(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Código"), 60, cliente);
    m_colNomeFantasia = m_grid->addColumn(QStringLiteral("NOME_FANTASIA"), QStringLiteral("Nome Fantasia"), 220, cliente);
    m_colRazaoSocial = m_grid->addColumn(QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Razão Social"), 220, cliente);
    m_grid->addColumn(QStringLiteral("CGC"), QStringLiteral("CNPJ/CPF"), 120, cliente);
    m_grid->addColumn(QStringLiteral("DESC_CIDADE"), QStringLiteral("Cidade"), 110, cliente);
    m_grid->addColumn(QStringLiteral("DESC_REGIAO_VENDA"), QStringLiteral("Região"), 90, cliente);
    m_grid->addColumn(QStringLiteral("STATUS"), QStringLiteral("Situação"), 80, cliente);
    m_grid->addColumn(QStringLiteral("LIMITE_CREDITO"), QStringLiteral("Limite\nCrédito"), 90, cliente);
    m_grid->addColumn(QStringLiteral("DATA_AGENDA"), QStringLiteral("Data"), 75, m_bandAgendamento);
    m_grid->addColumn(QStringLiteral("HORA_AGENDA"), QStringLiteral("Hora"), 50, m_bandAgendamento);
    m_colAgenteAgenda = m_grid->addColumn(QStringLiteral("NOME_AGENTE_AGENDA"), QStringLiteral("Agente"), 100, m_bandAgendamento);
    m_grid->addColumn(QStringLiteral("HORA_ATENDIMENTO"), QStringLiteral("Hora"), 84, m_bandAtendimento);
    m_grid->addColumn(QStringLiteral("NOME_CONTATO"), QStringLiteral("Contato"), 110, contato);
    m_grid->addColumn(QStringLiteral("TELEFONE"), QStringLiteral("Telefone"), 100, contato);
    m_grid->addColumn(QStringLiteral("ULTIMA_COMPRA"), QStringLiteral("Data"), 75, compra);
    m_grid->addColumn(QStringLiteral("DIAS_ULTIMA_COMPRA"), QStringLiteral("Dias"), 40, compra);
    m_grid->addColumn(QStringLiteral("NOME_AGENTE_ULTIMA_COMPRA"), QStringLiteral("Agente"), 110, compra);
    m_grid->setFixedFirstBand(true);
    m_grid->setBandWidth(legend, 24);
    if (Global_Library)
        m_grid->applyStyleSheet(GridStyles::Default2());
    // Selected rows use the selection colours; every other row takes its text colour from its TIPO
    // and STATUS.
    m_grid->setCellColor([](const GridCell &cell, GridCellStyle &style) {
        if (cell.isSelected()) {
            style.text = selectedRowText();
            style.background = selectedRowBackground();
            return;
        }
        style.text = rowTextColor(cell.value(QStringLiteral("TIPO")).toString(),
                                  cell.value(QStringLiteral("STATUS")).toString());
    });
    Dialogs::connectGuarded(m_grid, &DataGrid::doubleClicked, this, [this] { B_IniciarClick(); });
    // Enter, Tab and Escape on the grid go through eventFilter.
    m_grid->view()->installEventFilter(this);
    // pop-up menu; the schedule and purchase-day items carry no action of their own
    auto *iniciar = new QAction(QStringLiteral("&Iniciar Atendimento"), m_grid->view());
    auto *agendamento = new QAction(QStringLiteral("&Agendamento"), m_grid->view());
    agendamento->setShortcut(QKeySequence(Qt::Key_F4));
    auto *diaCompra = new QAction(QStringLiteral("&Alterar Dia de Compra"), m_grid->view());
    diaCompra->setShortcut(QKeySequence(Qt::Key_F5));
    // With ActionsContextMenu these three actions form the right-click menu, and F4 and F5 are
    // their shortcuts.
    m_grid->view()->addActions({iniciar, agendamento, diaCompra});
    m_grid->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    Dialogs::connectGuarded(iniciar, &QAction::triggered, this, [this] { B_IniciarClick(); });
}

// Adds one 14×14 colour swatch and caption per legend item, then the F5 hint at the right end.
void TF_Telemarketing::buildLegend(QWidget *parent, QBoxLayout *into)
{
    auto *legend = new QHBoxLayout;
    for (const WorklistKinds::Item &item : WorklistKinds::legendItems()) {
        auto *swatch = new QLabel(parent);
        swatch->setFixedSize(14, 14);
        swatch->setAutoFillBackground(true);
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, item.color);
        swatch->setPalette(p);
        auto *l = new QLabel(item.caption, parent);
        legend->addWidget(swatch);
        legend->addWidget(l);
        legend->addSpacing(12);
    }
    legend->addStretch();
    legend->addWidget(new QLabel(QStringLiteral("(F5) Alterar Dia de Compra"), parent));
    into->addLayout(legend);
}

// ---------------------------------------------------------------- show and close

void TF_Telemarketing::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, skip FormShow; m_shown is cleared
    // in closeEvent, so opening the window again reloads everything.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        Dialogs::guarded([this] { FormShow(); });
    }
}

// Order matters: companies come before the session company is selected, and the view parameter and
// saved filters come before the week and list, so the first load and day filter see the final box
// states.
void TF_Telemarketing::FormShow()
{
    // credit request button
    const double empresaSessao = RetornaEmpresa().toDouble();
    const Worklist::CreditRequest credito = Worklist::creditRequest(empresaSessao);
    m_bCredito->setVisible(credito.visible);
    m_bCredito->setEnabled(credito.enabled);
    MarcaSemEvento(true, m_meus);
    MarcaSemEvento(false, m_todos);
    // Today is the server's date, not the local clock; every enable and day check compares against
    // it.
    dataAtual = DataHoraServidor().date();
    diaSemanaAtual = weekdayNumber(dataAtual);
    m_tabs->setCurrentIndex(0);
    m_list->openCompanies();
    m_empresa->clear();
    for (m_empresas->first(); !m_empresas->eof(); m_empresas->next())
        m_empresa->addItem(m_empresas->value(QStringLiteral("Razão Social")).toString(),
                           m_empresas->value(QStringLiteral("CODIGO_EMPRESA")));
    // If the session company is not in the list, the combo keeps whatever item addItem made
    // current.
    const int idx = m_empresa->findData(empresaSessao);
    if (idx >= 0)
        m_empresa->setCurrentIndex(idx);
    m_pesquisa->setCurrentIndex(Data);
    AplicaParametroVisualizacao();
    GravaCarregaFiltros(FilterState::Load, this, listaDeComponentesFiltro);
    AjustaColunaNome(Data);
    MontaSemana(WeekMove::Current);
    AtualizaListaClientes();
    V_SemanaSelecionada = diaSemanaAtual;
    context.permissao_cancelar_pedido = Worklist::permissaoCancelarPedido();
    preencheEmpresasVendas();
    MarcaSemEvento(false, m_agenteVenda);
    // The sales tab's default period is the 30 days up to today.
    m_data->setDate(dataAtual.addDays(-30));
    m_dataFinal->setDate(dataAtual);
}

void TF_Telemarketing::closeEvent(QCloseEvent *event)
{
    // The worklist is closed and the filter boxes saved on every close; a failed save only shows
    // an error and does not stop the close.
    m_worklist->close();
    m_shown = false;
    if (!GravaCarregaFiltros(FilterState::Save, this, listaDeComponentesFiltro))
        Dialogs::error(QStringLiteral("Erro ao gravar os filtros padrões do Telemarketing"));
    QMainWindow::closeEvent(event);
    // closed is emitted only when the base handler left the event accepted.
    if (event->isAccepted())
        emit closed();
}

// ---------------------------------------------------------------- parameters

double TF_Telemarketing::empresaSelecionada() const
{
    // With no current item, or no data on it, the session company is used.
    const QVariant v = m_empresa->currentData();
    return v.isValid() ? v.toDouble() : RetornaEmpresa().toDouble();
}

QString TF_Telemarketing::tipoNomeCliente() const
{
    return m_list->tipoNomeCliente(empresaSelecionada());
}

QString TF_Telemarketing::ParametroCallcenterTipoVisualizacao()
{
    return m_list->tipoVisualizacao(empresaSelecionada());
}

void TF_Telemarketing::AplicaParametroVisualizacao()
{
    const bool todos = m_list->visualizarTodosClientes(empresaSelecionada());
    m_todos->setVisible(todos);
    m_meus->setEnabled(todos);
    if (!todos) {
        MarcaSemEvento(false, m_todos);
        MarcaSemEvento(true, m_meus);
    }
}

void TF_Telemarketing::AjustaColunaNome(int indice)
{
    // Exactly one of the two name columns is visible, chosen from the search item and the
    // company's client-name setting.
    const bool fantasia = showTradeName(indice, tipoNomeCliente());
    m_grid->setColumnVisible(m_colNomeFantasia, fantasia);
    m_grid->setColumnVisible(m_colRazaoSocial, !fantasia);
}

// ---------------------------------------------------------------- the worklist

void TF_Telemarketing::AtualizaListaClientes()
{
    carregaLista(nullptr);
}

void TF_Telemarketing::AtualizaListaClientes(const QList<double> &clientes)
{
    carregaLista(&clientes);
}

void TF_Telemarketing::carregaLista(const QList<double> *clientes)
{
    // The week starts on the Monday panel's date; before the week is built that date is invalid
    // and today is used instead.
    const QDate monday = dayPanel(2)->date();
    V_DataInicioSemana = monday.isValid() ? monday : dataAtual;
    const bool meus = m_meus->isChecked();
    const QString tipo = ParametroCallcenterTipoVisualizacao();
    m_gridStack->setCurrentIndex(0);
    // The repaint draws the waiting label now, before the load blocks the event loop.
    m_gridStack->repaint();
    try {
        if (clientes)
            m_list->reloadDay(meus, tipo, V_DataInicioSemana, *clientes);
        else
            m_list->load(meus, tipo, V_DataInicioSemana);
    } catch (...) {
        m_gridStack->setCurrentIndex(1);
        throw;
    }
    m_gridStack->setCurrentIndex(1);
    // m_loadedMeus records which list is loaded, so meusTodosClicked reloads only when Meus
    // actually changes.
    m_loadedMeus = meus;
    const bool rows = !m_worklist->isEmpty();
    m_bPerfil->setEnabled(rows);
    m_bIniciar->setEnabled(rows);
    m_grid->setColumnVisible(m_colAgenteAgenda, m_todos->isChecked());
    m_grid->setBandWidth(m_bandAgendamento, m_todos->isChecked() ? 280 : 180);
    if (meus)
        m_grid->clearFilter();
    AtualizaContadores();
    AtualizaVendasHoje();
    // The counters reset the day filter, and this call puts the typed search back on top.
    reaplicaPesquisa();
}

// After a reload the list shows what the search box says.
void TF_Telemarketing::reaplicaPesquisa()
{
    if (!m_searchBar->isHidden() && !m_busca->text().isEmpty())
        Edit2Change();
}

void TF_Telemarketing::MontaSemana(WeekMove move)
{
    QList<QDate> shown;
    // The dates shown now are passed in, so montaSemana can move one week from them.
    for (DayPanel *p : m_days)
        shown << p->date();
    const WeekStrip w = montaSemana(move, dataAtual, shown);
    for (int i = 0; i < 7; ++i)
        m_days[i]->setDate(w.dates[i]);
    m_anterior->setEnabled(w.previousEnabled);
    // Either today's panel is selected, or, when the week has no list, the selection is dropped
    // and NoDay is applied.
    if (w.selectToday) {
        SelecionaDia(dayPanel(diaSemanaAtual));
    } else if (w.emptyList) {
        if (btnSemanaSelecionado)
            btnSemanaSelecionado->setMarked(false);
        btnSemanaSelecionado = nullptr;
        FiltraDia(NoDay);
    }
}

void TF_Telemarketing::setDayCount(DayPanel *panel, double count)
{
    // Each recount clears the panel's mark, and the panel is enabled only for dates that
    // dayEnabled allows relative to today.
    panel->setMarked(false);
    panel->setCount(count);
    panel->setEnabled(dayEnabled(panel->date(), dataAtual));
}

void TF_Telemarketing::setDashboard(const Dashboard &d)
{
    m_dashboard = d;
    // Counts are shown with no decimals, so 12.0 becomes "12".
    m_lblAtrasados->setText(QString::number(d.atrasados, 'f', 0));
    m_lblAgendados->setText(QString::number(d.agendados, 'f', 0));
    m_lblSemVendas->setText(QString::number(d.semVendas, 'f', 0));
    m_lblFaltaAtender->setText(QString::number(d.faltaAtender, 'f', 0));
}

void TF_Telemarketing::AtualizaContadores()
{
    // A closed worklist has nothing to count.
    if (!m_worklist->isActive())
        return;
    // the grid hears of the rows once, after the day filter is back
    ControlsFreezer freeze(m_worklist);
    // The day filter is dropped so dayRows reads every row; it is filtered again below.
    m_worklist->setFiltered(false);
    const QList<DayRow> firstRows = m_list->dayRows();
    QList<QDate> week;
    for (DayPanel *p : m_days)
        week << p->date();
    // The previous dashboard goes in, so atualizaContadores can keep values that these rows do not
    // supply.
    const CounterResult r = atualizaContadores(firstRows, week, dataAtual, m_meus->isChecked(), m_dashboard);
    setDashboard(r.dashboard);
    for (int i = 0; i < 7; ++i)
        setDayCount(m_days[i], r.dayCounts[size_t(i)]);
    btnSemanaSelecionado = nullptr;
    // Outside the current week no panel is selected and the rows are filtered by 1 January 1900
    // instead; inside it, today's panel is selected.
    if (!isCurrentWeek(week, dataAtual)) {
        FiltraDia(QDate(1900, 1, 1));
    } else {
        SelecionaDia(dayPanel(diaSemanaAtual));
    }
}

// A null panel is ignored. Clicking a panel that is already marked, while a selection exists, only
// resets its frame shadow and does not filter again.
void TF_Telemarketing::SelecionaDia(DayPanel *painel)
{
    if (!painel)
        return;
    if (btnSemanaSelecionado && painel->isMarked()) {
        painel->setFrameShadow(QFrame::Plain);
        return;
    }
    if (btnSemanaSelecionado)
        btnSemanaSelecionado->setMarked(false);
    painel->setMarked(true);
    btnSemanaSelecionado = painel;
    FiltraDia(painel->date());
}

KindBoxes TF_Telemarketing::kindBoxes() const
{
    // A snapshot of every kind box's checked state, for the pure filter and counter functions.
    KindBoxes b;
    for (WorklistKinds::Box box : WorklistKinds::allBoxes)
        b.setChecked(box, kindBox(box)->isChecked());
    return b;
}

void TF_Telemarketing::FiltraDia(const QDate &data)
{
    const DayFilter f = filtraDia(kindBoxes(), data, m_busca->text().isEmpty(), dataAtual);
    // The attendance band visibility is set even when the dataset is closed.
    m_grid->setBandVisible(m_bandAtendimento, f.attendanceBandVisible);
    if (!m_worklist->isActive())
        return;
    QVariantList kinds;
    for (const QString &k : f.kinds)
        kinds << k;
    // Rows must have one of the kinds from filtraDia and, when a day is set, that day as yyyymmdd;
    // for example, day 9 of month 5 of year Y gives Y*10000 + 509.
    Filter filter = Filter::in(QStringLiteral("TIPO"), kinds);
    // the day as a number: comparing integers keeps the filter fast on long lists
    if (f.day)
        filter = filter && Filter::eq(QStringLiteral("DIA_AGENDA_FILTRO"),
                                      f.day->year() * 10000 + f.day->month() * 100 + f.day->day());
    // one rebuild of the rows and one reset of the grid
    ControlsFreezer freeze(m_worklist);
    m_worklist->setFilter(filter);
    // Filtering is switched on only if it is off.
    if (!m_worklist->isFiltered())
        m_worklist->setFiltered(true);
}

void TF_Telemarketing::AtualizaVendasHoje()
{
    // The count of today's sales for the selected company goes to the fifth counter.
    m_vendasHoje = Worklist::vendasHoje(empresaSelecionada());
    m_lblVendas->setText(QString::number(m_vendasHoje, 'f', 0));
}

void TF_Telemarketing::LocalizaRegistro(const QString &coluna, bool igualdade, const QString &sValor,
                                        const QVariantList &alternativas)
{
    // An empty search value clears the grid's column filter.
    const auto v = searchValue(igualdade, sValor);
    if (!v) {
        m_grid->clearFilter();
        return;
    }
    // replaces the condition in one pass when the column is the one already searched
    const int col = m_grid->columnOf(coluna);
    // A search on a different column first clears the old column's filter, so only one column
    // filters at a time.
    if (m_grid->isFiltered() && col != m_searchColumn)
        m_grid->clearFilter();
    m_searchColumn = col;
    Filter f = Filter::compare(coluna, igualdade ? Filter::Op::Eq : Filter::Op::Like, *v);
    // Each alternative is ORed in as a LIKE on the same column, so any one of them matches.
    for (const QVariant &a : alternativas)
        f = f || Filter::like(coluna, a.toString());
    m_grid->setColumnFilter(col, f);
}

// ---------------------------------------------------------------- boxes, week, search

void TF_Telemarketing::kindBoxClicked(QCheckBox *box)
{
    // Clicking one of the three schedule boxes lets keepOneScheduleBox settle the others; only
    // Agendados and SemAgenda are set back, while Atrasados keeps its clicked state.
    if (box == ckbAgendados() || box == ckbAtrasados() || box == ckbSemAgenda()) {
        const ScheduleBox which = box == ckbAgendados()   ? ScheduleBox::Agendados
                                  : box == ckbAtrasados() ? ScheduleBox::Atrasados
                                                          : ScheduleBox::SemAgenda;
        const KindBoxes b = keepOneScheduleBox(kindBoxes(), which);
        MarcaSemEvento(b.agendados, ckbAgendados());
        MarcaSemEvento(b.semAgenda, ckbSemAgenda());
    }
    m_timerConsulta->start(); // quick successive clicks apply once
}

// The other box takes the opposite of the clicked one without firing its handler; the list reloads
// only when Meus differs from the loaded list, while the counters are always redone.
void TF_Telemarketing::meusTodosClicked(QCheckBox *box)
{
    QCheckBox *other = box == m_meus ? m_todos : m_meus;
    MarcaSemEvento(!box->isChecked(), other);
    if (m_meus->isChecked() != m_loadedMeus)
        AtualizaListaClientes();
    AtualizaContadores();
}

// A week button acts once per click-guard period.
bool TF_Telemarketing::moveWeek(QToolButton *button, WeekMove move)
{
    // Returns false, doing nothing, while the arrow is disabled or the 800 ms guard is running.
    if (!button->isEnabled() || m_clickTag != 1)
        return false;
    m_clickTag = 2;
    m_timerControlaClick->start();
    MontaSemana(move);
    AtualizaListaClientes();
    return true;
}

void TF_Telemarketing::btnProximaSemanaClick()
{
    moveWeek(m_proxima, WeekMove::Next);
}

void TF_Telemarketing::btnSemanaAnteriorClick()
{
    // Only a move back resets the remembered day to today's weekday.
    if (moveWeek(m_anterior, WeekMove::Previous))
        V_SemanaSelecionada = diaSemanaAtual;
}

void TF_Telemarketing::ComboBoxPesquisaChange()
{
    const int item = m_pesquisa->currentIndex();
    // Back to the week view: the search is cleared and the current week, counters, name column and
    // today's day filter are restored.
    if (item == Data) {
        m_weekStrip->show();
        m_searchBar->hide();
        m_busca->clear();
        MontaSemana(WeekMove::Current);
        AtualizaContadores();
        AjustaColunaNome(item);
        m_grid->clearFilter();
        FiltraDia(dataAtual);
        return;
    }
    m_weekStrip->hide();
    m_searchBar->show();
    AjustaColunaNome(item);
    m_busca->clear();
    m_busca->setFocus();
}

void TF_Telemarketing::Edit2Change()
{
    // With zero or one character typed, today's day filter is applied again before searching.
    if (m_busca->text().size() <= 1)
        FiltraDia(dataAtual);
    const SearchItem item = SearchItem(m_pesquisa->currentIndex());
    // localizaRegistro gives the field, the match mode and the alternatives for the chosen item;
    // when it gives none, the column filter is cleared.
    const auto c = localizaRegistro(item, m_busca->text());
    if (!c) {
        m_grid->clearFilter();
        return;
    }
    LocalizaRegistro(c->field, c->equality, m_busca->text(), c->alternatives);
}

bool TF_Telemarketing::eventFilter(QObject *watched, QEvent *event)
{
    // Keys are handled only on the Clientes tab; everything else goes to the base filter.
    if (event->type() == QEvent::KeyPress && m_tabs->currentIndex() == 0) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == m_grid->view()) {
            // In the grid, Tab jumps to the visible search box, Enter starts an attendance, and
            // Escape selects the search text; Escape is consumed even without a search box.
            if (k->key() == Qt::Key_Tab && m_busca->isVisible()) {
                m_busca->setFocus();
                return true;
            }
            if (enter) {
                Dialogs::guarded([this] { B_IniciarClick(); });
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                if (m_busca->isVisible()) {
                    m_busca->setFocus();
                    m_busca->selectAll();
                }
                return true;
            }
        } else if (watched == m_busca) {
            if (k->key() == Qt::Key_Tab) {
                m_grid->view()->setFocus();
                return true;
            }
            if (enter) {
                // In the search box, Enter starts an attendance only when exactly one row is
                // visible, and the key is consumed either way.
                if (m_grid->visibleRowCount() == 1)
                    Dialogs::guarded([this] {
                        m_worklist->moveTo(m_grid->sourceRow(0)); // the client listed, whatever was current
                        B_IniciarClick();
                    });
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- actions

bool TF_Telemarketing::hasWorklistRow()
{
    // False when the list is closed, empty or fully filtered out of view.
    if (!m_worklist->isActive() || m_worklist->isEmpty() || m_grid->visibleRowCount() == 0)
        return false;
    // an action works on a client the operator sees: a search may have hidden the current one
    const QSortFilterProxyModel *shown = m_grid->proxy();
    // When the current record is not among the visible rows, the first visible row becomes
    // current.
    if (!shown->mapFromSource(shown->sourceModel()->index(m_worklist->recNo(), 0)).isValid())
        m_worklist->moveTo(m_grid->sourceRow(0));
    return true;
}

void TF_Telemarketing::locateClient(double codigo)
{
    if (m_worklist->isActive())
        m_worklist->locate(QStringLiteral("CODIGO_CLIENTE"), codigo);
}

TF_TelemarketingDetalhesCliente *TF_Telemarketing::detalhesCliente(QWidget *over)
{
    QWidget *parent = over ? over : this;
    // One details window is created lazily and then reused, reparented to the window it must open
    // over.
    if (!m_detalhesCliente)
        m_detalhesCliente = new TF_TelemarketingDetalhesCliente(parent);
    else if (m_detalhesCliente->parentWidget() != parent)
        m_detalhesCliente->setParent(parent, m_detalhesCliente->windowFlags()); // a modal window lets only its own through
    return m_detalhesCliente;
}

namespace {
// Set through setAttendanceOpener; while it is null, abreAtendimento does nothing.
TF_Telemarketing::AttendanceOpener g_attendanceOpener = nullptr;
} // namespace

void TF_Telemarketing::setAttendanceOpener(AttendanceOpener opener)
{
    g_attendanceOpener = opener;
}

void TF_Telemarketing::abreAtendimento(const QString &mode, double sequencialPedido)
{
    if (g_attendanceOpener)
        g_attendanceOpener(*this, mode, sequencialPedido);
}

bool TF_Telemarketing::ValidaEntidades(bool onlyInform)
{
    // Checks the current worklist row's entities through AttendanceStart, using the shared
    // context.
    return AttendanceStart(context).ValidaEntidades(WorklistRow::current(*m_worklist), onlyInform);
}

std::optional<ChosenAgent> TF_Telemarketing::selecionaAgente(double ultimaCompra)
{
    TF_TelemarketingSelecionaAgente dialog(this);
    return dialog.selecionarRepresentante(ultimaCompra, context.codigo_cliente);
}

AgentPicker TF_Telemarketing::agentPicker()
{
    // The first two arguments are ignored; a cancelled dialog gives nullopt, and otherwise the
    // chosen agent's code is returned.
    return [this](double, double, double ultimaCompra) -> std::optional<double> {
        const auto agente = selecionaAgente(ultimaCompra);
        if (!agente)
            return std::nullopt;
        return agente->codigo;
    };
}

void TF_Telemarketing::GravaAtendimento(const QString &contato, const QString &telefone, bool abrirTela,
                                        double agente, double cliente, const QVariant &idAgenda)
{
    // The attendance is recorded first; the attendance screen opens in Insert mode only when
    // abrirTela is set.
    AttendanceStart(context).GravaAtendimento(contato, telefone, agente, cliente, idAgenda);
    if (abrirTela)
        abreAtendimento(QStringLiteral("Insert"), 0);
}

void TF_Telemarketing::B_IniciarClick()
{
    if (!hasWorklistRow())
        return;
    // A refused start stops here; otherwise the attendance screen opens and only this client's
    // rows are reloaded, with the client located first.
    if (!AttendanceStart(context).startAttendance(WorklistRow::current(*m_worklist), agentPicker()))
        return;
    abreAtendimento(QStringLiteral("Insert"), 0);
    locateClient(context.codigo_cliente);
    AtualizaListaClientes({context.codigo_cliente});
}

void TF_Telemarketing::B_RegistrarOcorrenciaClick()
{
    if (!hasWorklistRow())
        return;
    // The callback opens the finalize dialog in register-only mode (finalizar false, no order) and
    // tells registerOccurrence whether the user accepted.
    const auto outcome = AttendanceStart(context).registerOccurrence(
        WorklistRow::current(*m_worklist), agentPicker(), [this] {
            locateClient(context.codigo_cliente);
            TF_TelemarketingFinalizar finalizar(context, empresaSelecionada(), this);
            finalizar.finalizar = false;
            finalizar.sequencial_pedido = 0;
            return Dialogs::execModal(&finalizar) == QDialog::Accepted;
        });
    // The client's rows are reloaded when the occurrence was kept or undone.
    if (outcome == AttendanceStart::Registration::Kept || outcome == AttendanceStart::Registration::Undone)
        AtualizaListaClientes({context.codigo_cliente});
}

void TF_Telemarketing::B_NovoAgendamentoClick()
{
    if (!hasWorklistRow())
        return;
    context.codigo_cliente = m_worklist->value(QStringLiteral("CODIGO_CLIENTE")).toDouble();
    // The row's agent is stored first and then replaced by the agent chosen in the dialog;
    // cancelling the choice stops here.
    context.codigoRepresentante = m_worklist->value(QStringLiteral("ID_AGENTE_VENDAS")).toDouble();
    const auto agente = selecionaAgente(m_worklist->value(QStringLiteral("CODIGO_AGENTE_ULTIMA_COMPRA")).toDouble());
    if (!agente)
        return;
    context.codigoRepresentante = agente->codigo;
    // The name sent to the dialog follows whichever name column the grid shows.
    const QString nome = m_grid->column(m_colNomeFantasia).visible
                             ? m_worklist->value(QStringLiteral("NOME_FANTASIA")).toString()
                             : m_worklist->value(QStringLiteral("RAZAO_SOCIAL")).toString();
    const QVariant agenda = m_worklist->value(QStringLiteral("ID_AGENDA_CALLCENTER"));
    {
        // The dialog lives in its own block, so it is destroyed before the list is reloaded; a
        // null agenda ID becomes 0, which asks for a new schedule.
        TF_AgendamentoTelemarketing dialog(this);
        dialog.incluirAgendamento(nome, agente->nome, agente->codigo, empresaSelecionada(), context.codigo_cliente,
                                  agenda.isNull() ? 0 : agenda.toDouble());
    }
    AtualizaListaClientes({context.codigo_cliente});
    // the list read again stays on the client just scheduled
    if (m_worklist->isActive() && !m_worklist->isEmpty())
        m_worklist->locate(QStringLiteral("CODIGO_CLIENTE"), context.codigo_cliente);
}

void TF_Telemarketing::B_PerfilClick()
{
    if (m_tabs->currentIndex() == 1) {
        // the sales tab: the client of the current order
        DataSet *vendas = CDS_MinhasVendas();
        if (!vendas->isActive() || vendas->isEmpty())
            return;
        context.cgc_matriz = vendas->value(QStringLiteral("CGC_MATRIZ")).toString();
        TF_TelemarketingPerfilCliente perfil(this);
        // On the sales tab the CNPJ comes from CGC_CLIENTE, and on the worklist from CGC; both
        // calls pass 10 and the session company.
        perfil.carregaTelemarketingPerfilCliente(vendas->value(QStringLiteral("CODIGO_CLIENTE")).toDouble(), 10,
                                                 RetornaEmpresa().toDouble(),
                                                 vendas->value(QStringLiteral("CGC_CLIENTE")).toString(),
                                                 context.cgc_matriz);
        return;
    }
    if (!hasWorklistRow())
        return;
    context.cgc_matriz = m_worklist->value(QStringLiteral("CGC_MATRIZ")).toString();
    TF_TelemarketingPerfilCliente perfil(this);
    perfil.carregaTelemarketingPerfilCliente(m_worklist->value(QStringLiteral("CODIGO_CLIENTE")).toDouble(), 10,
                                             RetornaEmpresa().toDouble(),
                                             m_worklist->value(QStringLiteral("CGC")).toString(), context.cgc_matriz);
}

void TF_Telemarketing::B_AgendaSemanalClick()
{
    if (!hasWorklistRow())
        return;
    TF_TelemarketingDiaCompra dialog(this);
    const double cliente = m_worklist->value(QStringLiteral("CODIGO_CLIENTE")).toDouble();
    // The client's rows are reloaded only when the purchase day was changed.
    if (dialog.setarDiaCompra(cliente))
        AtualizaListaClientes({cliente});
    // The reload's recount selects today's panel, so the panel remembered in V_SemanaSelecionada
    // is selected again if it is enabled.
    if (DayPanel *p = dayPanel(V_SemanaSelecionada); p && p->isEnabled()) {
        if (btnSemanaSelecionado != p)
            SelecionaDia(p);
    }
}

void TF_Telemarketing::B_SolicitaCreditoClick()
{
    // A client code of 0, including when no row is visible, counts as no client.
    const double cliente = hasWorklistRow() ? m_worklist->value(QStringLiteral("CODIGO_CLIENTE")).toDouble() : 0;
    if (cliente == 0) {
        Dialogs::error(QStringLiteral("Por Favor, Selecione um Cliente para Solicitar Crédito"));
        return;
    }
    TF_Solicita_Alteracao_Credito dialog(this);
    dialog.dadosCliente(cliente);
    Dialogs::execModal(&dialog);
}

void TF_Telemarketing::B_ConsultaAgendamentosClick()
{
    // The agent filter applies only with Meus checked and a visible row; otherwise 0 is passed.
    const double agente = m_meus->isChecked() && hasWorklistRow()
                              ? m_worklist->value(QStringLiteral("ID_AGENTE_VENDAS")).toDouble()
                              : 0;
    TF_TelemarketingAgendamentos agendamentos(this);
    // the check is the list itself: it shows exactly what was counted
    if (!agendamentos.agendamentos()->abre(empresaSelecionada(), agente)) {
        Dialogs::information(QStringLiteral("Não existe(m) agendamento(s) para a empresa selecionada! "));
        return;
    }
    // The schedules list shows the trade name only if the worklist grid does.
    agendamentos.mostraNomeFantasia(m_grid->column(m_colNomeFantasia).visible);
    Dialogs::execModal(&agendamentos);
}
