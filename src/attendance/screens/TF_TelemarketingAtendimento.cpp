/*
 * Builds and runs a maximized order-taking dialog with three tabs (profile, attendance, order
 * summary) and keeps its widgets in step with an Attendance object, `m_a`. The constructor wires
 * the session's callbacks, builds every widget and then subscribes to the Attendance signals, so
 * that changes made by the attendance layer are pushed into combos, labels and grids. The first
 * show runs FormShow, which resolves the company, starts the attendance, restores saved filter
 * boxes and binds the item totals. After that, tab changes and button clicks hand their work to
 * `m_a` and its session and then refresh the view. Escape, the window's close button and Finalizar
 * all pass through encerraAtendimento, which must close the order before the dialog may leave.
 */
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "followup/screens/TF_TelemarketingListaCortesProdutos.h"
#include "orders/orderitems.h"

#include "attendance/screens/TF_TelemarketingAtendimentoDistribuicao.h"
#include "attendance/screens/TF_TelemarketingPedidoItem.h"
#include "controls/clientcharts.h"
#include "controls/profilewidgets.h"
#include "controls/DataGrid.h"
#include "controls/TsgPesquisa.h"
#include "controls/databinder.h"
#include "controls/dialogs.h"
#include "controls/gridstyle.h"
#include "controls/widgethelpers.h"
#include "dataset/dataset.h"
#include "dataset/field.h"
#include "desk/screens/TF_Telemarketing.h"
#include "desk/screens/TF_TelemarketingFinalizar.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "controls/TNumEdit.h"
#include "followup/screens/TF_TelemarketingDetalhesCliente.h"
#include "followup/screens/TF_TelemarketingTelefoneEntidade.h"
#include "followup/screens/TF_TelemarketingUltimasComprasProduto.h"
#include "payments/screens/TF_HistoricoTransacaoPagamentoCRM.h"
#include "registry/screens/TF_Sintegra.h"
#include "registry/screens/TF_TelemarketingSintegraZorodidu.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AttendanceRules;
using namespace ProfileWidgets;

// Set in showEvent to the dialog being shown. The destructor clears it only while it still points
// at this instance, so destroying an older dialog does not wipe the pointer to a newer one.
TF_TelemarketingAtendimento *F_TelemarketingAtendimento = nullptr;

namespace {

// The desk that opened the attendance: its parent, else the module's desk.
TF_Telemarketing *deskOf(QWidget *parent)
{
    // qobject_cast yields null for a parent that is not a desk, and also for a null parent. In
    // both cases the module-wide F_Telemarketing is returned, and that pointer may itself be null.
    if (auto *desk = qobject_cast<TF_Telemarketing *>(parent))
        return desk;
    return F_Telemarketing;
}

// Every attendance needs a context, even one opened without a desk.
AttendanceContext &contextOf(TF_Telemarketing *desk)
{
    // A function-local static, so all attendances opened without a desk share this one context
    // object for the whole run of the program.
    static AttendanceContext alone; // an attendance opened without the desk
    return desk ? desk->context : alone;
}

// Lists a dataset's rows in a combo (key in the item data) and selects a key.
void fillCombo(QComboBox *combo, DataSet *ds, const char *keyField, const char *textField, double selected)
{
    // Blocks the combo's signals while it is cleared, refilled and re-indexed, so no handler
    // connected to it runs for these programmatic changes.
    const QSignalBlocker block(combo);
    combo->clear();
    if (ds->isActive()) {
        // The loop walks the rows by index with moveTo. The bookmark taken here is restored
        // afterwards, so filling a combo leaves the dataset's current row where it was.
        const auto mark = ds->bookmark();
        for (int r = 0; r < ds->recordCount(); ++r) {
            ds->moveTo(r);
            combo->addItem(ds->value(QLatin1String(textField)).toString(), ds->value(QLatin1String(keyField)));
        }
        ds->gotoBookmark(mark);
    }
    // A key of 0 means "no choice": the index becomes -1 and the combo shows blank text. findData
    // also returns -1 when no item's data equals the key. For example, selecting 7 in a list keyed
    // 3 and 5 leaves the combo blank.
    const int i = selected != 0 ? combo->findData(selected) : -1;
    combo->setCurrentIndex(i);
}

} // namespace

// ---------------------------------------------------------------- create

TF_TelemarketingAtendimento::TF_TelemarketingAtendimento(QWidget *parent)
    : TF_TelemarketingAtendimento(*new Attendance(contextOf(deskOf(parent))), parent)
{
    // The Attendance created with new in the delegating call is parented to this dialog, so Qt
    // deletes it along with the dialog. An attendance passed to the other constructor is left to
    // its caller.
    m_a.setParent(this);
}

// `m_dm` points at the attendance's own data module. Every dataset the widgets read comes through
// it.
TF_TelemarketingAtendimento::TF_TelemarketingAtendimento(Attendance &attendance, QWidget *parent)
    : QDialog(parent), m_desk(deskOf(parent)), m_a(attendance), m_dm(&attendance.dm())
{
    setObjectName(QStringLiteral("F_TelemarketingAtendimento"));
    setWindowTitle(QStringLiteral("Atendimento"));
    // build must run before connectAttendance. Some connections there use widgets as receivers or
    // captures (btnCalcular is the receiver of mixCalculable), so those widgets have to exist
    // already.
    build();
    connectAttendance();
}

void TF_TelemarketingAtendimento::build()
{
    AttendanceSession *session = &m_a.session();
    // The session calls this while it loads a catalogue. It hides the grid, shows the caption
    // instead and repaints. It then processes pending events while excluding user input, so the
    // caption is drawn during a long load but no click or key press is handled meanwhile.
    session->onCarregandoCatalogo = [this](const QString &caption) {
        gridCatalogo->setVisible(false);
        pnlTabelaPreco->setText(caption);
        pnlTabelaPreco->setVisible(true);
        pnlTabelaPreco->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // A factory the session calls when it needs a registry lookup. Ownership of the TF_Sintegra
    // passes to the caller through the unique_ptr, and deleting it also detaches it from this
    // parent. vHTMLFile is cleared before the dialog is handed over.
    session->registryLookup = [this]() -> std::unique_ptr<RegistryLookup> {
        auto dialog = std::make_unique<TF_Sintegra>(this);
        dialog->vHTMLFile.clear();
        return dialog;
    };
    // Runs the review dialog modally on the stack and returns its consultou and habilitados counts
    // to the session as ReviewCounts.
    session->registryReview = [this](const PedidoSintegra &pedido) {
        TF_TelemarketingSintegraZorodidu review(pedido, this);
        Dialogs::execModal(&review);
        return AttendanceSession::ReviewCounts{review.consultou(), review.habilitados()};
    };

    // Ticks once a second to redraw the elapsed-time label. FormShow starts it; encerraAtendimento
    // (on a completed insert) and the destructor stop it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TF_TelemarketingAtendimento::Timer1Timer);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    // The toolbar is kept in `m_toolbar` so ajustaBarraFerramentas can force its layout to
    // recompute after showing or hiding buttons.
    lay->addWidget(m_toolbar = buildToolbar());
    lay->addWidget(buildHeader());
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(tabPerfil = buildPerfil(), QStringLiteral("Perfil"));
    PageControl1->addTab(tabAtendimento = buildAtendimento(), QStringLiteral("Atendimento"));
    PageControl1->addTab(tabResumo = buildResumo(), QStringLiteral("Resumo do Pedido"));
    // Stretch factor 1 hands all spare height to the tab widget. The toolbar and the header keep
    // their natural height.
    lay->addWidget(PageControl1, 1);
    Dialogs::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

// The timer is stopped first, so no tick reaches half-destroyed members. When `m_a` is a child of
// this dialog, Qt deletes it only in the base QObject destructor, after this body, so calling stop
// on it here is still valid.
TF_TelemarketingAtendimento::~TF_TelemarketingAtendimento()
{
    Timer1->stop();
    m_a.stop();
    if (F_TelemarketingAtendimento == this)
        F_TelemarketingAtendimento = nullptr;
}

// Forwards the mode and order number to the attendance. openFromDesk calls it before the dialog is
// shown, so FormShow already sees the mode.
void TF_TelemarketingAtendimento::setQueryState(const QString &state, double sequencialPedido)
{
    m_a.setQueryState(state, sequencialPedido);
}

// Opens the attendance modally on top of the desk. In Edit mode, when the desk's sales set has a
// current row, two of that row's fields are copied into the session before the dialog shows.
void TF_TelemarketingAtendimento::openFromDesk(TF_Telemarketing &desk, const QString &mode, double sequencialPedido)
{
    // A stack object: it is destroyed when this function returns. The connection below, and its
    // reference to desk, therefore live no longer than this call.
    TF_TelemarketingAtendimento atendimento(&desk);
    atendimento.setQueryState(mode, sequencialPedido);
    DataSet *vendas = desk.CDS_MinhasVendas();
    if (mode == QLatin1String("Edit") && vendas->isActive() && !vendas->isEmpty()) {
        atendimento.session().situacaoPedFiltro = vendas->value(QStringLiteral("SITUACAO_PED_FILTRO")).toString();
        atendimento.session().catgNecessitaAprovacao =
            vendas->value(QStringLiteral("CATG_NECESSITA_APROVACAO")).toString();
    }
    // B_FinalizarClick emits attendanceFinished, which reloads the desk's client list for the
    // context's client. The closeEvent path does not emit it.
    connect(&atendimento, &TF_TelemarketingAtendimento::attendanceFinished, &desk,
            [&desk] { desk.AtualizaListaClientes({desk.context.codigo_cliente}); });
    Dialogs::execModal(&atendimento);
}

// Maps each Attendance signal to a refresh of the matching widgets. The dialog is the context
// object of every connection, so all of them drop when it is destroyed.
void TF_TelemarketingAtendimento::connectAttendance()
{
    Attendance *a = &m_a;
    connect(a, &Attendance::clientChanged, this, &TF_TelemarketingAtendimento::mostraDadosCliente);
    connect(a, &Attendance::headerChanged, this, &TF_TelemarketingAtendimento::syncHeader);
    connect(a, &Attendance::headerLocksChanged, this, &TF_TelemarketingAtendimento::mostraTravasCabecalho);
    connect(a, &Attendance::catalogueFiltered, this, &TF_TelemarketingAtendimento::filtraGradeProdutos);
    connect(a, &Attendance::catalogueOpened, this, &TF_TelemarketingAtendimento::mostraCatalogoAberto);
    // Besides re-reading the filter boxes, this stops TimerConsulta every time the attendance
    // reports that the boxes changed.
    connect(a, &Attendance::filterBoxesChanged, this, [this] {
        syncFilterBoxes();
        TimerConsulta->stop();
    });
    connect(a, &Attendance::itemColumnsChanged, this, &TF_TelemarketingAtendimento::mostraColunasItens);
    connect(a, &Attendance::minimumMessage, this, [this](bool show) { pnlMensagemGrid->setVisible(show); });
    connect(a, &Attendance::itemsRepainted, this, [this] { gridItens->view()->viewport()->update(); });
    connect(a, &Attendance::mixChanged, this, &TF_TelemarketingAtendimento::mostraMix);
    // Writes into the edit only when the value differs, so an unchanged value causes no write into
    // the widget.
    connect(a, &Attendance::expectedQuantityChanged, this, [this](double prevista) {
        if (prevista != edtQuantidadePretendida->Value())
            edtQuantidadePretendida->setValue(prevista);
    });
    connect(a, &Attendance::limitsChanged, this, &TF_TelemarketingAtendimento::fillLimitLabels);
    connect(a, &Attendance::paymentChanged, this, &TF_TelemarketingAtendimento::configuraSituacaoPagamento);
    connect(a, &Attendance::chargeKindChosen, this, &TF_TelemarketingAtendimento::mostraCobranca);
    // setDeliveryChecks uses setChecked, which fires the toggled handlers of both delivery check
    // boxes connected in buildResumo.
    connect(a, &Attendance::deliveryChanged, this, [this] { setDeliveryChecks(m_a.outroEndereco()); });
    connect(a, &Attendance::distributionChanged, this, [this] {
        // The distribution check box follows the attendance's flag, and the distribution tab is
        // shown only while that flag is on.
        MarcaSemEvento(m_a.distribuicaoRede(), ckbDistribuicaoRede);
        pageControlDetalhePedido->setTabVisible(pageControlDetalhePedido->indexOf(tabDistribuicaoRede),
                                                m_a.distribuicaoRede());
    });
    // Editar and Excluir are enabled only when the item cursor has rows and the session does not
    // block the items. Incluir (b_adicionaNovoItem) is left untouched.
    connect(a, &Attendance::itemCursorChanged, this, [this](bool rows) {
        b_adiciona->setEnabled(rows && !m_a.session().itensBloqueados());
        b_exclui->setEnabled(rows && !m_a.session().itensBloqueados());
    });
    connect(a, &Attendance::mixCalculable, btnCalcular, &QWidget::setEnabled);
    connect(a, &Attendance::itemRefused, this, &TF_TelemarketingAtendimento::mostraItemRecusado);
    // Brings the attendance tab forward, then focuses the expected-quantity edit only if it is
    // enabled, since a disabled widget cannot take focus.
    connect(a, &Attendance::quantidadePretendidaRequired, this, [this] {
        PageControl1->setCurrentWidget(tabAtendimento);
        if (edtQuantidadePretendida->isEnabled())
            edtQuantidadePretendida->setFocus();
    });
    connect(a, &Attendance::itemEntryClosed, this, [this] { edtPesquisa->setFocus(); });
    // After the attendance discards the order, every bound widget re-reads its dataset, so the
    // form stops showing the dropped values.
    connect(a, &Attendance::orderDiscarded, this, [this] {
        for (DataBinder *b : m_binders)
            b->refresh();
    });
}

// Moves the focus to where the refusal points. For Quantity, that happens only while the item
// dialog exists and is visible. For UnitPriceColumn, the unit-price column becomes current and the
// grid takes focus if it is visible. Any other focus value leaves the focus as it is.
void TF_TelemarketingAtendimento::mostraItemRecusado(const ItemRules::Refusal &r)
{
    if (r.focus == ItemRules::Focus::Quantity && m_itemDialog && m_itemDialog->isVisible()) {
        m_itemDialog->edtQuantidade->setFocus();
    } else if (r.focus == ItemRules::Focus::UnitPriceColumn) {
        gridItens->setCurrentColumn(gridItens->columnOf(QStringLiteral("VALOR_UNITARIO")));
        if (gridItens->isVisible())
            gridItens->view()->setFocus();
    }
}

void TF_TelemarketingAtendimento::mostraCobranca()
{
    // Selects the session's charge kind by item data. If the key is not listed, findData gives -1
    // and the combo goes blank. The payment-status row is then recomputed.
    DBLookupComboBox5->setCurrentIndex(DBLookupComboBox5->findData(m_a.session().header.cobranca));
    configuraSituacaoPagamento();
}

// ---------------------------------------------------------------- layout

QWidget *TF_TelemarketingAtendimento::buildToolbar()
{
    // A single row: the running-status and timer labels, then the action buttons, then the order
    // number pushed to the right edge.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlToolbar"));
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 10, 0);
    pnlAtendimentoEmAndamento = new QLabel(bar);
    pnlAtendimentoEmAndamento->setObjectName(QStringLiteral("pnlAtendimentoEmAndamento"));
    pnlAtendimentoEmAndamento->setStyleSheet(
        QStringLiteral("background: black; color: white; font-weight: bold; padding: 4px 10px;"));
    pnlAtendimentoEmAndamento->setText(QStringLiteral("Atendimento em Andamento"));
    lblTempo = new QLabel(QStringLiteral("00:00"), bar);
    lblTempo->setObjectName(QStringLiteral("lblTempo"));
    lblTempo->setStyleSheet(QStringLiteral("background: black; color: white; font-weight: bold; padding: 4px 10px;"));
    h->addWidget(pnlAtendimentoEmAndamento);
    h->addWidget(lblTempo);
    h->addSpacing(8);
    // Creates, names and appends one toolbar button. The ampersand in each caption gives it an Alt
    // mnemonic.
    auto button = [&](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, bar);
        b->setObjectName(name);
        h->addWidget(b);
        return b;
    };
    B_Registrar = button(QStringLiteral("&Registrar Ocorrência"), QStringLiteral("B_Registrar"));
    B_Cortes = button(QStringLiteral("&Cortes"), QStringLiteral("B_Cortes"));
    btnUltimasCompras = button(QStringLiteral("&Últimas Compras"), QStringLiteral("btnUltimasCompras"));
    B_Finalizar = button(QStringLiteral("&Finalizar"), QStringLiteral("B_Finalizar"));
    B_Finalizar->setToolTip(QStringLiteral("Finalizar Atendimento"));
    // The stretch takes up the free width, so pnlNumeroPedido always sits at the far right.
    h->addStretch(1);
    pnlNumeroPedido = new QLabel(QStringLiteral("Pedido Nº"), bar);
    pnlNumeroPedido->setObjectName(QStringLiteral("pnlNumeroPedido"));
    pnlNumeroPedido->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 12pt; color: navy;"));
    h->addWidget(pnlNumeroPedido);
    // Each toolbar click runs its handler through Dialogs::connectGuarded rather than a plain
    // connect.
    Dialogs::connectGuarded(B_Registrar, &QPushButton::clicked, this, [this] { B_RegistrarClick(); });
    Dialogs::connectGuarded(B_Cortes, &QPushButton::clicked, this, [this] { B_CortesClick(); });
    Dialogs::connectGuarded(btnUltimasCompras, &QPushButton::clicked, this, [this] { btnUltimasComprasClick(); });
    Dialogs::connectGuarded(B_Finalizar, &QPushButton::clicked, this, [this] { B_FinalizarClick(); });
    return bar;
}

// A two-row grid with one column per field: captions in row 0 and widgets in row 1. The link
// column and the campaign panel each span both rows.
QWidget *TF_TelemarketingAtendimento::buildHeader()
{
    auto *strip = new QWidget(this);
    auto *g = new QGridLayout(strip);
    g->setContentsMargins(0, 0, 0, 0);
    auto link = [&](const QString &text, const QString &name) {
        // Rich text with a "#" href. A QLabel's default text interaction lets the mouse reach
        // links, so a click emits linkActivated, which the next lines route to the handlers.
        auto *l = new QLabel(QStringLiteral("<a href=\"#\" style=\"color: blue; font-weight: bold;\">%1</a>").arg(text),
                             strip);
        l->setObjectName(name);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };
    Label4 = link(QStringLiteral("Endereços"), QStringLiteral("Label4"));
    Label5 = link(QStringLiteral("Contatos"), QStringLiteral("Label5"));
    Dialogs::connectGuarded(Label4, &QLabel::linkActivated, this, [this] { Label4Click(); });
    Dialogs::connectGuarded(Label5, &QLabel::linkActivated, this, [this] { Label5Click(); });
    auto combo = [&](const QString &name) {
        auto *c = new QComboBox(strip);
        c->setObjectName(name);
        c->setMinimumWidth(160);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents); // its items come after the first show
        return c;
    };
    DBLookupComboBoxSelecionaAgente = combo(QStringLiteral("DBLookupComboBoxSelecionaAgente"));
    DBLookupComboBox3 = combo(QStringLiteral("DBLookupComboBox3"));
    DBLookupTabelaPreco = combo(QStringLiteral("DBLookupTabelaPreco"));
    DBLookupComboBox1 = combo(QStringLiteral("DBLookupComboBox1"));
    Pnl_Campanha = new QWidget(strip);
    Pnl_Campanha->setObjectName(QStringLiteral("Pnl_Campanha"));
    auto *pc = new QVBoxLayout(Pnl_Campanha);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->addWidget(new QLabel(QStringLiteral("Campanha"), Pnl_Campanha));
    DBLkC_CampanhaFIFO = combo(QStringLiteral("DBLkC_CampanhaFIFO"));
    pc->addWidget(DBLkC_CampanhaFIFO);
    lblNomeCliente = new QLabel(QStringLiteral("Nome Fantasia"), strip);
    lblNomeCliente->setObjectName(QStringLiteral("lblNomeCliente"));
    txtCodigoCliente = valueLabel(strip, QStringLiteral("txtCodigoCliente"));
    txtCodigoCliente->setMinimumWidth(60);
    txtNomeCliente = valueLabel(strip, QStringLiteral("txtNomeCliente"));
    txtNomeCliente->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txtNomeCliente->setMinimumWidth(260);

    // The next free grid column, advanced by each placement below.
    int col = 0;
    // Puts a caption in row 0 and its widget in row 1 of the current column, then moves to the
    // next column.
    auto add = [&](const QString &caption, QWidget *w) {
        g->addWidget(new QLabel(caption, strip), 0, col);
        g->addWidget(w, 1, col++);
    };
    auto *links = new QWidget(strip);
    auto *lv = new QVBoxLayout(links);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(Label4);
    lv->addWidget(Label5);
    // Both links stack in one cell that spans rows 0 and 1.
    g->addWidget(links, 0, col++, 2, 1);
    add(QStringLiteral("Cliente"), txtCodigoCliente);
    // lblNomeCliente is itself the caption, and mostraDadosCliente rewrites its text from the
    // company set. It is therefore placed directly, without the add helper's fixed caption.
    g->addWidget(lblNomeCliente, 0, col);
    g->addWidget(txtNomeCliente, 1, col++);
    add(QStringLiteral("Agente de Vendas"), DBLookupComboBoxSelecionaAgente);
    add(QStringLiteral("Categoria"), DBLookupComboBox3);
    add(QStringLiteral("Tabela de Preço"), DBLookupTabelaPreco);
    add(QStringLiteral("Condição de Pagamento"), DBLookupComboBox1);
    g->addWidget(Pnl_Campanha, 0, col++, 2, 1);
    // Stretch goes to the empty column after the last field, so the fields stay packed to the left
    // and keep their minimum widths.
    g->setColumnStretch(col, 1);
    // The agent combo reacts only to a user's pick (activated). The other four combos get whatever
    // watchCombo connects.
    Dialogs::connectGuarded(DBLookupComboBoxSelecionaAgente, QOverload<int>::of(&QComboBox::activated), this,
            [this] { DBLookupComboBoxSelecionaAgenteCloseUp(); });
    for (QComboBox *c : {DBLookupComboBox3, DBLookupTabelaPreco, DBLookupComboBox1, DBLkC_CampanhaFIFO})
        watchCombo(c);
    return strip;
}

// A vertical splitter: profile data tabs on top, and detail tabs (last purchases and charts)
// below, sized 2:3.
QWidget *TF_TelemarketingAtendimento::buildPerfil()
{
    auto *tab = new QWidget(this);
    auto *v = new QVBoxLayout(tab);
    auto *split = new QSplitter(Qt::Vertical, tab);
    PageControlPerfil = new QTabWidget(split);
    PageControlPerfil->setObjectName(QStringLiteral("PageControlPerfil"));
    PageControlPerfil->addTab(buildPerfilCreditos(), QStringLiteral("Créditos"));
    PageControlPerfil->addTab(buildPerfilTitulos(), QStringLiteral("Títulos a Receber"));
    PageControlPerfil->addTab(buildPerfilCadastro(), QStringLiteral("Dados Cadastrais"));
    // Grids created with the dialog as parent are reparented by addTab to the tab widget's page
    // stack.
    gridBloqueio = readOnlyGrid(this, QStringLiteral("gridBloqueio"), m_dm->CDS_Bloqueio);
    addColumns(gridBloqueio, {{"DATA", "Data", 130}, {"TIPO", "Tipo", 100}, {"MOTIVO", "Motivo", 320},
                                  {"SITUACAO_ANTERIOR", "Situação Anterior", 220}, {"USUARIO", "Usuário", 120}});
    PageControlPerfil->addTab(gridBloqueio, QStringLiteral("Crédito/Bloqueio"));
    gridOcorrenciasPerfil = readOnlyGrid(this, QStringLiteral("gridOcorrenciasPerfil"), m_dm->CDS_Ocorrencias);
    addColumns(gridOcorrenciasPerfil, {{"DATA", "Data", 130}, {"DESCRICAO_OCORRENCIA", "Ocorrência", 200},
                                           {"OBSERVACAO", "Observação", 320}, {"NOME_CONTATO", "Contato", 140},
                                           {"TELEFONE", "Telefone", 110}});
    PageControlPerfil->addTab(gridOcorrenciasPerfil, QStringLiteral("Ocorrências"));

    PageControlDetalhePerfil = new QTabWidget(split);
    PageControlDetalhePerfil->setObjectName(QStringLiteral("PageControlDetalhePerfil"));
    // last purchases
    auto *ultimas = new QWidget(PageControlDetalhePerfil);
    auto *uv = new QVBoxLayout(ultimas);
    auto *uh = new QHBoxLayout;
    uh->addWidget(new QLabel(QStringLiteral("Descrição Produto"), ultimas));
    edtDescricao = new QLineEdit(ultimas);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    // textEdited fires only on user typing, not on setText, so upper-casing the text here does not
    // call itself again.
    connect(edtDescricao, &QLineEdit::textEdited, edtDescricao,
            [this](const QString &t) { edtDescricao->setText(t.toUpper()); });
    uh->addWidget(edtDescricao, 1);
    b_ultimasCompras = new QToolButton(ultimas);
    b_ultimasCompras->setObjectName(QStringLiteral("b_ultimasCompras"));
    b_ultimasCompras->setText(QStringLiteral("..."));
    b_ultimasCompras->setToolTip(QStringLiteral("Listar Todas as Compras"));
    uh->addWidget(b_ultimasCompras);
    uv->addLayout(uh);
    grbUltimasCompras = new QGroupBox(ultimas);
    grbUltimasCompras->setObjectName(QStringLiteral("grbUltimasCompras"));
    auto *gv = new QVBoxLayout(grbUltimasCompras);
    gridUltimasCompras = readOnlyGrid(grbUltimasCompras, QStringLiteral("gridUltimasCompras"), m_dm->CDS_UltimasCompras);
    if (Global_Library)
        gridUltimasCompras->applyStyleSheet(GridStyles::Default2());
    DataGrid *g = gridUltimasCompras;
    // The last-purchases grid has three bands: an unnamed one, "Cortes", and another unnamed one.
    // Each addColumns call below puts its columns into the band whose index it receives.
    const int b1 = g->addBand(QString());
    m_cortesBand = -1;
    const int b2 = g->addBand(QStringLiteral("Cortes"));
    const int b3 = g->addBand(QString());
    addColumns(g, {{"DATA_EMISSAO", "Emissão", 80}, {"DATA_ENTREGA", "Entrega", 80}, {"Pedido", "Pedido", 60},
                       {"CODIGO_PRODUTO", "Cod. Produto", 70}, {"DESCRICAO_PRODUTO", "Descrição", 220},
                       {"QUANTIDADE_EXIBICAO", "Quantidade", 75}, {"PESO_EXIBICAO", "Peso", 75},
                       {"VALOR_UNITARIO", "Unitário", 75}, {"VALOR_TOTAL", "Total", 85},
                       {"QUANTIDADE_ORIGINAL", "Qtde Original", 80}, {"TIPO_UNIDADE_MEDIDA", "Und.", 60}},
                   b1);
    addColumns(g, {{"QTDE_CORTE_NULO", "Quantidade", 70}, {"PESO_CORTE_NULO", "Peso", 70}}, b2);
    addColumns(g, {{"CONDICAO_PAGAMENTO", "Condição de Pagamento", 140}, {"Situação", "Situação", 120},
                       {"Situação Aprovação", "Situação Aprovação", 110}, {"DESCRICAO_CATEGORIA", "Descrição Categoria", 130},
                       {"SEQUENCIAL_ROMANEIO", "Romaneio", 70}, {"TELEMARKETING", "Telemarketing", 80}},
                   b3);
    // The TELEMARKETING column is shown as a check column, with the values 1 and 0 passed for it.
    g->setCheckColumn(g->columnOf(QStringLiteral("TELEMARKETING")), 1, 0);
    g->setFooterVisible(true);
    // The footer shows sums of value, quantity and weight.
    g->setSummary(g->columnOf(QStringLiteral("VALOR_TOTAL")), SummaryKind::Sum, QStringLiteral("#,##0.00"));
    g->setSummary(g->columnOf(QStringLiteral("QUANTIDADE_EXIBICAO")), SummaryKind::Sum, QStringLiteral("#,##0"));
    g->setSummary(g->columnOf(QStringLiteral("PESO_EXIBICAO")), SummaryKind::Sum, QStringLiteral("#,###0.000"));
    // The two cut columns pass QTDE_CORTE and PESO_CORTE as an extra argument, fields other than
    // the _NULO ones the columns display.
    g->setSummary(g->columnOf(QStringLiteral("QTDE_CORTE_NULO")), SummaryKind::Sum, QStringLiteral("#,##0"), {},
                  QStringLiteral("QTDE_CORTE"));
    g->setSummary(g->columnOf(QStringLiteral("PESO_CORTE_NULO")), SummaryKind::Sum, QStringLiteral("#,###0.000"), {},
                  QStringLiteral("PESO_CORTE"));
    gv->addWidget(g);
    uv->addWidget(grbUltimasCompras, 1);
    Dialogs::connectGuarded(b_ultimasCompras, &QToolButton::clicked, this, [this] { b_ultimasComprasClick(); });
    PageControlDetalhePerfil->addTab(ultimas, QStringLiteral("Últimas Compras"));

    // charts
    tabGraficos = new QWidget(PageControlDetalhePerfil);
    auto *cv = new QVBoxLayout(tabGraficos);
    PageControlGraficos = new QTabWidget(tabGraficos);
    PageControlGraficos->setObjectName(QStringLiteral("PageControlGraficos"));
    const QString titulo = QStringLiteral("Faturamento nos últimos 12 meses");
    // Two vertical charts share the twelve-month title; the most-sold chart runs horizontally.
    // Charts carry no data until carregaGraficos loads the current one.
    pnlGraficoFaturamento = new ClientChartPanel(QStringLiteral("pnlGraficoFaturamento"), titulo,
                                                 ClientChartPanel::Orientation::Vertical);
    pnlGraficoProdutosMes = new ClientChartPanel(QStringLiteral("pnlGraficoProdutosMes"), titulo,
                                                 ClientChartPanel::Orientation::Vertical);
    pnlGraficoProdutosMaisVendidos = new ClientChartPanel(
        QStringLiteral("pnlGraficoProdutosMaisVendidos"),
        QStringLiteral("Produtos mais vendidos para o cliente nos últimos 12 meses em KG"),
        ClientChartPanel::Orientation::Horizontal, QStringLiteral("Produtos"));
    PageControlGraficos->addTab(pnlGraficoFaturamento, QStringLiteral("Faturamento / Mês (R$)"));
    PageControlGraficos->addTab(pnlGraficoProdutosMes, QStringLiteral("Faturamento / Mês (KG)"));
    PageControlGraficos->addTab(pnlGraficoProdutosMaisVendidos, QStringLiteral("Produtos mais vendidos"));
    // This runs before the currentChanged connection below is made, so choosing the starting chart
    // loads nothing.
    PageControlGraficos->setCurrentWidget(pnlGraficoProdutosMaisVendidos);
    cv->addWidget(PageControlGraficos);
    PageControlDetalhePerfil->addTab(tabGraficos, QStringLiteral("Gráficos (Últimos 12 meses)"));
    // Switching the detail tab loads charts when the charts page becomes current. Switching the
    // chart tab loads the newly chosen chart.
    Dialogs::connectGuarded(PageControlDetalhePerfil, &QTabWidget::currentChanged, this,
            [this] { PageControlDetalhePerfilChange(); });
    Dialogs::connectGuarded(PageControlGraficos, &QTabWidget::currentChanged, this, [this] { carregaGraficos(); });

    split->addWidget(PageControlPerfil);
    split->addWidget(PageControlDetalhePerfil);
    // The splitter starts 2:3 between the profile tabs and the detail tabs.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    v->addWidget(split);
    return tab;
}

// Labels made by credit carry a "field" property, which mostraDadosCliente uses to fill them from
// CDS_DadosCredito. The limit labels are kept in limitesPerfil for fillLimitLabels instead.
QWidget *TF_TelemarketingAtendimento::buildPerfilCreditos()
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    // Returns the block's title label so a caller can retitle it later; pnlDescricaoLimite is one
    // such title.
    auto block = [&](const QString &title, const QColor &bg, const QColor &fg,
                     const QList<QPair<QString, QLabel *>> &rows) {
        auto *box = new QFrame(w);
        box->setFrameShape(QFrame::StyledPanel);
        auto *bv = new QVBoxLayout(box);
        bv->setContentsMargins(2, 2, 2, 2);
        auto *t = blockTitle(title, bg, fg, box);
        bv->addWidget(t);
        auto *f = new QFormLayout;
        for (const auto &r : rows)
            f->addRow(r.first, r.second);
        bv->addLayout(f);
        bv->addStretch(1);
        h->addWidget(box);
        return t;
    };
    // The label's object name and its "field" property are both the dataset field name it will
    // display.
    auto credit = [&](const char *field) {
        auto *l = valueLabel(w, QLatin1String(field));
        l->setProperty("field", QLatin1String(field));
        return l;
    };
    // The left column holds the "Cliente desde" row at the top, with stretch below it.
    auto *col1 = new QVBoxLayout;
    auto *cadastro = new QHBoxLayout;
    cadastro->addWidget(new QLabel(QStringLiteral("Cliente desde"), w));
    cadastro->addWidget(credit("DATA_CADASTRO"));
    h->addLayout(col1);
    col1->addLayout(cadastro);
    col1->addStretch(1);
    block(QStringLiteral("Situação de Crédito"), titleStrong(), Qt::white,
          {{QStringLiteral("Situação"), credit("SITUACAO_CLIENTE")},
           {QStringLiteral("Vencido"), credit("VENCIDO")},
           {QStringLiteral("A vencer"), credit("A_VENCER")},
           {QStringLiteral("Vincendo"), credit("VINCENDO")}});
    auto *mid = new QWidget(w);
    auto *mv = new QGridLayout(mid);
    // The four small blocks form a 2×2 grid in the middle widget, all titled in the light style.
    auto smallBlock = [&](int r, int c, const QString &title, const QList<QPair<QString, QLabel *>> &rows) {
        auto *box = new QFrame(mid);
        box->setFrameShape(QFrame::StyledPanel);
        auto *bv = new QVBoxLayout(box);
        bv->setContentsMargins(2, 2, 2, 2);
        bv->addWidget(blockTitle(title, titleLight(), Qt::gray, box));
        auto *f = new QFormLayout;
        for (const auto &row : rows)
            f->addRow(row.first, row.second);
        bv->addLayout(f);
        mv->addWidget(box, r, c);
    };
    smallBlock(0, 0, QStringLiteral("Maior Compra"),
               {{QStringLiteral("Data"), credit("DATA_MAIOR_COMPRA")}, {QStringLiteral("Valor"), credit("MAIOR_COMPRA")}});
    smallBlock(0, 1, QStringLiteral("Última Compra"),
               {{QStringLiteral("Data"), credit("DATA_ULTIMA_COMPRA")}, {QStringLiteral("Valor"), credit("ULTIMA_COMPRA")}});
    smallBlock(1, 0, QStringLiteral("Maior Acúmulo"),
               {{QStringLiteral("Data"), credit("DATA_MAIOR_ACUMULO")}, {QStringLiteral("Valor"), credit("MAIOR_ACUMULO")}});
    smallBlock(1, 1, QStringLiteral("Média Atraso"), {{QStringLiteral("Dias"), credit("MEDIA_DIAS_ATRASO")}});
    h->addWidget(mid);
    // These six labels are kept by name in limitesPerfil, because their source set switches
    // between client and network.
    limitesPerfil.limiteCredito = valueLabel(w, QStringLiteral("lblLimiteCredito"));
    limitesPerfil.limitePedido = valueLabel(w, QStringLiteral("lblLimitePedido"));
    limitesPerfil.pendentes = valueLabel(w, QStringLiteral("lblPedidosPendentes"));
    limitesPerfil.saldo = valueLabel(w, QStringLiteral("lblSaldo"));
    limitesPerfil.debito = valueLabel(w, QStringLiteral("lblDebito"), Qt::red);
    limitesPerfil.ultimoBloqueio = valueLabel(w, QStringLiteral("lblUltimoBloqueio"));
    // pnlDescricaoLimite is this block's title label. configuraPainelLimite switches its text
    // between the client and network titles.
    pnlDescricaoLimite = block(QStringLiteral("Limite Crédito - Cliente"), titleStrong(), Qt::white,
                               {{QStringLiteral("Limite de Crédito"), limitesPerfil.limiteCredito},
                                {QStringLiteral("Limite p/ Pedido"), limitesPerfil.limitePedido},
                                {QStringLiteral("Pedidos a Faturar"), limitesPerfil.pendentes},
                                {QStringLiteral("Disponível p/ Compra"), limitesPerfil.saldo},
                                {QStringLiteral("Débito"), limitesPerfil.debito},
                                {QStringLiteral("Último Bloqueio"), limitesPerfil.ultimoBloqueio}});
    pnlDescricaoLimite->setObjectName(QStringLiteral("pnlDescricaoLimite"));
    h->addStretch(1);
    return w;
}

// The two check boxes are not connected to anything. FormShow and abreDadosCliente read their
// state and pass it to the attendance. Em Aberto starts checked and Liquidados unchecked.
QWidget *TF_TelemarketingAtendimento::buildPerfilTitulos()
{
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    auto *filtro = new QGroupBox(QStringLiteral("Filtrar"), w);
    auto *fh = new QHBoxLayout(filtro);
    cb_Liquidados = new QCheckBox(QStringLiteral("Liquidados"), filtro);
    cb_Liquidados->setObjectName(QStringLiteral("cb_Liquidados"));
    cb_EmAberto = new QCheckBox(QStringLiteral("Em Aberto"), filtro);
    cb_EmAberto->setObjectName(QStringLiteral("cb_EmAberto"));
    cb_EmAberto->setChecked(true);
    fh->addWidget(cb_Liquidados);
    fh->addWidget(cb_EmAberto);
    fh->addStretch(1);
    v->addWidget(filtro);
    gridTitulos = readOnlyGrid(w, QStringLiteral("gridTitulos"), m_dm->CDS_TitulosReceber);
    DataGrid *g = gridTitulos;
    addColumns(g, {{"TIPO", "Tipo", 40}, {"DATA_EMISSAO", "Emissão", 80}, {"CHAVE", "Chave", 60},
                       {"NUMERO_TITULO", "Número Título", 100}, {"NOTA_SAIDA", "Nota Fiscal", 80},
                       {"DATA_VENCIMENTO", "Vencimento", 80}, {"VALOR", "Valor", 90},
                       {"DATA_BAIXA", "Data Liquidação", 90}, {"VALOR_RECEBIDO", "Valor Recebido", 90},
                       {"VALOR_ATUALIZADO", "Valor Atualizado", 95}, {"CODIGO_ESPECIE", "Esp.", 40},
                       {"DESCRICAO_BAIXA", "Tipo Baixa", 110}, {"DATA_DEVOLUCAO", "Última Devolução", 95},
                       {"MOTIVO_DEVOLUCAO", "Motivo Devolução", 150}});
    g->setFooterVisible(true);
    // The footer counts title numbers and sums the three money columns.
    g->setSummary(g->columnOf(QStringLiteral("NUMERO_TITULO")), SummaryKind::Count);
    for (const char *f : {"VALOR", "VALOR_RECEBIDO", "VALOR_ATUALIZADO"})
        g->setSummary(g->columnOf(QLatin1String(f)), SummaryKind::Sum, QStringLiteral("#,0.00"));
    v->addWidget(g, 1);
    auto *legenda = new QHBoxLayout;
    legenda->addWidget(new QLabel(QStringLiteral("Legenda:"), w));
    // The legend labels are drawn in the colours named beside them.
    for (const auto &[text, color] : {std::pair{"Faturado", "black"}, std::pair{"Pendente ", "red"},
                                      std::pair{"Outras Situações", "navy"}}) {
        auto *l = new QLabel(QString::fromUtf8(text), w);
        l->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(color)));
        legenda->addWidget(l);
    }
    legenda->addStretch(1);
    v->addLayout(legenda);
    return w;
}

// Labels carry a "clientField" property, which mostraDadosCliente uses to fill them from
// CDS_Cliente. ENDERECO_NUMERO and CIDADE_UF are not single fields: they are composed there from
// two fields each.
QWidget *TF_TelemarketingAtendimento::buildPerfilCadastro()
{
    auto *w = new QWidget(this);
    auto *h = new QHBoxLayout(w);
    auto block = [&](const QString &title, const QList<std::pair<const char *, const char *>> &rows, bool marked) {
        auto *box = new QFrame(w);
        box->setFrameShape(QFrame::StyledPanel);
        auto *bv = new QVBoxLayout(box);
        bv->setContentsMargins(2, 2, 2, 2);
        bv->addWidget(blockTitle(title, titleStrong(), Qt::white, box));
        auto *f = new QFormLayout;
        int i = 0;
        for (const auto &[caption, field] : rows) {
            auto *l = valueLabel(box, QStringLiteral("cad_") + QLatin1String(field));
            l->setProperty("clientField", QLatin1String(field));
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            l->setMinimumWidth(220);
            // Only the first two rows of a marked block are highlighted. Because &&
            // short-circuits, i counts only when marked is true. In the Cadastro block that means
            // CPF_CNPJ and NOME.
            if (marked && i++ < 2)
                l->setStyleSheet(QStringLiteral("color: red; background: rgb(238,242,183); padding: 1px 4px;"));
            f->addRow(QString::fromUtf8(caption), l);
        }
        bv->addLayout(f);
        bv->addStretch(1);
        h->addWidget(box);
    };
    block(QStringLiteral("Cadastro"), {{"CPF/CNPJ", "CPF_CNPJ"}, {"Razão Social", "NOME"},
                                       {"Inscrição Estadual", "RG_INSCRICAO"}, {"Inscrição Municipal", "INSCRICAO_MUNICIPAL"}},
          true);
    block(QStringLiteral("Endereço"), {{"CEP", "CEP"}, {"Endereço / Número", "ENDERECO_NUMERO"}, {"Bairro", "BAIRRO"},
                                       {"Cidade / UF", "CIDADE_UF"}},
          false);
    block(QStringLiteral("Contato"), {{"Telefone", "FONE"}, {"Fax", "FAX"}, {"Celular", "CELULAR"}, {"E-mail", "E_MAIL"}},
          false);
    return w;
}

// The top row holds delivery, charge and credit. Below it come the order data and observations,
// then the item tabs. One binder over CDS_Pedido serves every order field and is kept in
// `m_binders` for later refreshes.
QWidget *TF_TelemarketingAtendimento::buildResumo()
{
    auto *tab = new QWidget(this);
    auto *v = new QVBoxLayout(tab);
    auto *top = new QHBoxLayout;

    // delivery place and order data
    auto *entrega = new QGroupBox(QStringLiteral("Local de Entrega"), tab);
    auto *ev = new QGridLayout(entrega);
    ckbEnderecoPrincipal = new QCheckBox(QStringLiteral("Endereço Principal"), entrega);
    ckbEnderecoPrincipal->setObjectName(QStringLiteral("ckbEnderecoPrincipal"));
    auto *localEntrega = valueLabel(entrega, QStringLiteral("lblLocalEntrega"));
    localEntrega->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    localEntrega->setWordWrap(true);
    ckbOutroEndereco = new QCheckBox(QStringLiteral("Outro"), entrega);
    ckbOutroEndereco->setObjectName(QStringLiteral("ckbOutroEndereco"));
    DBLookupComboBox2 = new QComboBox(entrega);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    ev->addWidget(ckbEnderecoPrincipal, 0, 0);
    ev->addWidget(localEntrega, 0, 1);
    ev->addWidget(ckbOutroEndereco, 1, 0);
    ev->addWidget(DBLookupComboBox2, 1, 1);
    ev->setColumnStretch(1, 1);
    // toggled fires on programmatic setChecked as well as on clicks. setDeliveryChecks and the two
    // handlers, which check each other's box, therefore run these handlers too.
    Dialogs::connectGuarded(ckbOutroEndereco, &QCheckBox::toggled, this, [this] { ckbOutroEnderecoClick(); });
    Dialogs::connectGuarded(ckbEnderecoPrincipal, &QCheckBox::toggled, this,
            [this] { ckbEnderecoPrincipalClick(); });
    // A single binder over CDS_Pedido serves all order fields in this tab, including those bound
    // inside buildDadosPedido and buildRemessa.
    auto *pedidoBinder = new DataBinder(m_dm->CDS_Pedido, this);
    m_binders << pedidoBinder;
    pedidoBinder->bindLabel(localEntrega, QStringLiteral("LOCAL_ENTREGA"));
    // The combo lists CDS_LocalEntrega rows and writes the chosen SEQUENCIAL_LOCAL_ENTREGA into
    // the order.
    pedidoBinder->bindLookup(DBLookupComboBox2, QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"), m_dm->CDS_LocalEntrega,
                             QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"), QStringLiteral("LOCAL_ENTREGA"));
    top->addWidget(entrega, 2);

    auto *cobranca = new QGroupBox(QStringLiteral("Cobrança"), tab);
    auto *cf = new QFormLayout(cobranca);
    DBLookupComboBox5 = new QComboBox(cobranca);
    DBLookupComboBox5->setObjectName(QStringLiteral("DBLookupComboBox5"));
    pedidoBinder->bindLookup(DBLookupComboBox5, QStringLiteral("ID_ESPECIE_COBRANCA"), m_dm->CDS_Cobranca,
                             QStringLiteral("ID_ESPECIE_COBRANCA"), QStringLiteral("DESCRICAO"));
    // The pick first moves CDS_Cobranca to the chosen kind. configuraSituacaoPagamento reads TIPO
    // from that set's current row, so without the locate it would judge the previous kind.
    connect(DBLookupComboBox5, QOverload<int>::of(&QComboBox::activated), this, [this] {
        Dialogs::guarded([this] {
            m_dm->CDS_Cobranca->locate(QStringLiteral("ID_ESPECIE_COBRANCA"), DBLookupComboBox5->currentData());
            configuraSituacaoPagamento();
        });
    });
    cf->addRow(QStringLiteral("Espécie Cobrança"), DBLookupComboBox5);
    auto *endCobranca = valueLabel(cobranca, QStringLiteral("lblCobranca"));
    endCobranca->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    endCobranca->setWordWrap(true);
    pedidoBinder->bindLabel(endCobranca, QStringLiteral("COBRANCA"));
    cf->addRow(QStringLiteral("Endereço Cobrança"), endCobranca);
    imgFoto = new QLabel(cobranca);
    imgFoto->setObjectName(QStringLiteral("imgFoto"));
    // The logo slot has a fixed 112×43 size and stays hidden until mostraDadosCliente finds a logo
    // to show.
    imgFoto->setFixedSize(112, 43);
    imgFoto->hide();
    cf->addRow(QString(), imgFoto);
    pnlDadosFrete = new QWidget(cobranca);
    pnlDadosFrete->setObjectName(QStringLiteral("pnlDadosFrete"));
    auto *ff = new QFormLayout(pnlDadosFrete);
    ff->setContentsMargins(0, 0, 0, 0);
    dblkModalidadeFrete = new QComboBox(pnlDadosFrete);
    dblkModalidadeFrete->setObjectName(QStringLiteral("dblkModalidadeFrete"));
    // Freight modality is a lookup over CDS_ModalidadePadrao that writes CODIGO_MODALIDADE_FRETE.
    // The whole freight panel's visibility is set in entraResumo.
    pedidoBinder->bindLookup(dblkModalidadeFrete, QStringLiteral("CODIGO_MODALIDADE_FRETE"), m_dm->CDS_ModalidadePadrao,
                             QStringLiteral("CODIGO_MODALIDADE_FRETE"), QStringLiteral("DESC_MODALIDADE"));
    ff->addRow(QStringLiteral("Modalidade Frete"), dblkModalidadeFrete);
    pnlFrete = new QWidget(pnlDadosFrete);
    pnlFrete->setObjectName(QStringLiteral("pnlFrete"));
    auto *fh = new QHBoxLayout(pnlFrete);
    fh->setContentsMargins(0, 0, 0, 0);
    chkCobrarFrete = new QCheckBox(QStringLiteral("Cobrar Frete do Cliente"), pnlFrete);
    chkCobrarFrete->setObjectName(QStringLiteral("chkCobrarFrete"));
    fh->addWidget(chkCobrarFrete);
    fh->addWidget(new QLabel(QStringLiteral("Valor do Frete "), pnlFrete));
    edtValorFrete = new QLineEdit(pnlFrete);
    edtValorFrete->setObjectName(QStringLiteral("edtValorFrete"));
    edtValorFrete->setMaximumWidth(90);
    pedidoBinder->bindEdit(edtValorFrete, QStringLiteral("VALOR_FRETE"));
    fh->addWidget(edtValorFrete);
    ff->addRow(pnlFrete);
    Dialogs::connectGuarded(dblkModalidadeFrete, QOverload<int>::of(&QComboBox::activated), this,
            [this] { dblkModalidadeFreteCloseUp(); });
    Dialogs::connectGuarded(chkCobrarFrete, &QCheckBox::clicked, this, [this] { chkCobrarFreteClick(); });
    cf->addRow(pnlDadosFrete);
    top->addWidget(cobranca, 2);

    // credit panel: client figures left, network figures right
    auto *credito = new QGroupBox(tab);
    credito->setObjectName(QStringLiteral("pnlCreditoResumo"));
    auto *cg = new QGridLayout(credito);
    lblTituloLimiteResumo = blockTitle(QStringLiteral("Limite Crédito - Cliente"), titleStrong(), Qt::white, credito);
    lblTituloLimiteResumo->setObjectName(QStringLiteral("lblTituloLimiteResumo"));
    cg->addWidget(lblTituloLimiteResumo, 0, 0, 1, 3);
    // With twoColumns false, rede is set to null. fillLimitLabels' side helper touches only
    // limiteCredito, limitePedido, debito and saldo, so the null pendentes and ultimoBloqueio of
    // resumoRede are never used.
    auto pair = [&](int row, const QString &caption, QLabel *&cli, QLabel *&rede, const QColor &color, bool twoColumns) {
        cg->addWidget(new QLabel(caption, credito), row, 0);
        // Object names are numbered by grid row. For example, row 3 gives resumoCliente_3 and
        // resumoRede_3.
        cli = valueLabel(credito, QStringLiteral("resumoCliente_%1").arg(row), color);
        cg->addWidget(cli, row, 1);
        rede = nullptr;
        if (twoColumns) {
            rede = valueLabel(credito, QStringLiteral("resumoRede_%1").arg(row), color);
            cg->addWidget(rede, row, 2);
        }
    };
    pair(1, QStringLiteral("Limite de Crédito"), resumoCliente.limiteCredito, resumoRede.limiteCredito, Qt::darkBlue, true);
    pair(2, QStringLiteral("Limite p/ Pedido"), resumoCliente.limitePedido, resumoRede.limitePedido, Qt::darkBlue, true);
    pair(3, QStringLiteral("Débito"), resumoCliente.debito, resumoRede.debito, Qt::red, true);
    pair(4, QStringLiteral("Pedidos a Faturar"), resumoCliente.pendentes, resumoRede.pendentes, Qt::darkBlue, false);
    pair(5, QStringLiteral("Disponível p/ Compra"), resumoCliente.saldo, resumoRede.saldo, Qt::darkBlue, true);
    // Grid row 6. configuraSituacaoPagamento shows it only for the "CT" charge type.
    rowSituacaoPagamento = new QWidget(credito);
    rowSituacaoPagamento->setObjectName(QStringLiteral("rowSituacaoPagamento"));
    auto *sp = new QHBoxLayout(rowSituacaoPagamento);
    sp->setContentsMargins(0, 0, 0, 0);
    sp->addWidget(new QLabel(QStringLiteral("Situação Pagamento"), rowSituacaoPagamento));
    lblSituacaoPagamento = valueLabel(rowSituacaoPagamento, QStringLiteral("lblSituacaoPagamento"));
    lblSituacaoPagamento->setMinimumWidth(180);
    sp->addWidget(lblSituacaoPagamento, 1);
    btnSituacaoPagamento = new QPushButton(QStringLiteral("..."), rowSituacaoPagamento);
    btnSituacaoPagamento->setObjectName(QStringLiteral("btnSituacaoPagamento"));
    btnSituacaoPagamento->setToolTip(QStringLiteral("Consultar Histórico das Transações de Pagamento"));
    btnSituacaoPagamento->setMaximumWidth(30);
    sp->addWidget(btnSituacaoPagamento);
    Dialogs::connectGuarded(btnSituacaoPagamento, &QPushButton::clicked, this, [this] { btnSituacaoPagamentoClick(); });
    cg->addWidget(rowSituacaoPagamento, 6, 0, 1, 3);
    // Receives the null network label for the one-column row 7; it is not kept.
    QLabel *semRede = nullptr;
    pair(7, QStringLiteral("Último Bloqueio"), resumoCliente.ultimoBloqueio, semRede, Qt::darkBlue, false);
    top->addWidget(credito, 2);
    v->addLayout(top);
    v->addWidget(buildDadosPedido(tab, pedidoBinder));

    // items
    pageControlDetalhePedido = new QTabWidget(tab);
    pageControlDetalhePedido->setObjectName(QStringLiteral("pageControlDetalhePedido"));
    tabProdutos = new QWidget(pageControlDetalhePedido);
    auto *pv = new QVBoxLayout(tabProdutos);
    auto *bh = new QHBoxLayout;
    b_adicionaNovoItem = new QPushButton(QStringLiteral("Incluir"), tabProdutos);
    b_adicionaNovoItem->setObjectName(QStringLiteral("b_adicionaNovoItem"));
    b_adicionaNovoItem->setToolTip(QStringLiteral("Incluir Novo Registro"));
    b_adiciona = new QPushButton(QStringLiteral("Editar"), tabProdutos);
    b_adiciona->setObjectName(QStringLiteral("b_adiciona"));
    b_adiciona->setToolTip(QStringLiteral("Editar Registro"));
    b_exclui = new QPushButton(QStringLiteral("Excluir"), tabProdutos);
    b_exclui->setObjectName(QStringLiteral("b_exclui"));
    ckbDistribuicaoRede = new QCheckBox(QStringLiteral("Distribuição Rede"), tabProdutos);
    ckbDistribuicaoRede->setObjectName(QStringLiteral("ckbDistribuicaoRede"));
    bh->addWidget(b_adicionaNovoItem);
    bh->addWidget(b_adiciona);
    bh->addWidget(b_exclui);
    bh->addWidget(ckbDistribuicaoRede);
    bh->addStretch(1);
    Dialogs::connectGuarded(ckbDistribuicaoRede, &QCheckBox::clicked, this, [this] { ckbDistribuicaoRedeClick(); });
    Dialogs::connectGuarded(b_adicionaNovoItem, &QPushButton::clicked, this, [this] { b_adicionaNovoItemClick(); });
    Dialogs::connectGuarded(b_adiciona, &QPushButton::clicked, this, [this] { b_adicionaClick(); });
    Dialogs::connectGuarded(b_exclui, &QPushButton::clicked, this, [this] { b_excluiClick(); });
    // Hidden until entraResumo finds the session negotiating by mix.
    grpMix = new QGroupBox(QStringLiteral("Quantidade Negociada Por Pedido (Mix de Produtos)"), tabProdutos);
    grpMix->setObjectName(QStringLiteral("grpMix"));
    auto *mh = new QHBoxLayout(grpMix);
    edtQuantidadePrevista = new TNumEdit(grpMix);
    edtQuantidadePrevista->setObjectName(QStringLiteral("edtQuantidadePrevista"));
    edtQuantidadePrevista->setDecimals(0);
    edtQuantidadePrevista->setMaximumWidth(90);
    // Events for the expected-quantity edit pass through this dialog's eventFilter before the edit
    // handles them.
    edtQuantidadePrevista->installEventFilter(this);
    mh->addWidget(edtQuantidadePrevista);
    mh->addWidget(new QLabel(QStringLiteral("Restante"), grpMix));
    lblRestante = valueLabel(grpMix, QStringLiteral("lblRestante"), Qt::red);
    lblRestante->setMinimumWidth(60);
    mh->addWidget(lblRestante);
    btnCalcular = new QPushButton(QStringLiteral("&Calcular"), grpMix);
    btnCalcular->setObjectName(QStringLiteral("btnCalcular"));
    mh->addWidget(btnCalcular);
    Dialogs::connectGuarded(btnCalcular, &QPushButton::clicked, this, [this] { btnCalcularClick(); });
    grpMix->hide();
    bh->addWidget(grpMix);
    pv->addLayout(bh);
    // Hidden until the attendance emits minimumMessage(true).
    pnlMensagemGrid = new QLabel(AttendanceRules::msgItensAbaixoMinimo(), tabProdutos);
    pnlMensagemGrid->setObjectName(QStringLiteral("pnlMensagemGrid"));
    pnlMensagemGrid->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    pnlMensagemGrid->hide();
    pv->addWidget(pnlMensagemGrid);
    gridItens = new DataGrid(tabProdutos);
    gridItens->setObjectName(QStringLiteral("gridItens"));
    if (Global_Library)
        gridItens->applyStyleSheet(GridStyles::Default());
    addColumns(gridItens, {{"CODIGO_PRODUTO", "Código", 60}, {"DESCRICAO", "Descrição", 260},
                               {"DESC_TIPO_UNIDADE_MEDIDA", "Unidade", 70}, {"QUANTIDADE", "Quantidade", 80},
                               {"QUANTIDADE_ITEM_FATOR", "Nº Itens", 70}, {"VALOR_UNITARIO", "Unitário", 85},
                               {"PRECO_MINIMO", "Preço Mínimo", 85}, {"VALOR_TOTAL", "Total", 90},
                               {"PESO", "Peso", 75}, {"DATA_ULTIMA_COMPRA", "Última Compra", 85},
                               {"VALOR_ULTIMA_COMPRA", "Valor Última", 85}, {"QTDE_ULTIMA_COMPRA", "Qtde Última", 75},
                               {"OBSERVACAO_ITEM", "Observação", 200}});
    // First sets a fixed background: grey for the columns listed, light blue for the last-purchase
    // columns. Then itemAbaixoMinimo judges the row from the session's price-release flag, whether
    // the item set is being edited, PRECO_MINIMO and VALOR_UNITARIO. pintaItem's text colour is
    // always applied; its background replaces the fixed one only when it is valid.
    gridItens->setCellColor([this](const GridCell &cell, GridCellStyle &style) {
        const QString f = cell.field();
        if (f == QLatin1String("DESCRICAO") || f == QLatin1String("VALOR_TOTAL") || f == QLatin1String("PRECO_MINIMO")
            || f == QLatin1String("QUANTIDADE_ITEM_FATOR"))
            style.background = QColor(0xDF, 0xDF, 0xDF);
        else if (f.endsWith(QLatin1String("_ULTIMA_COMPRA")))
            style.background = QColor(0xC1, 0xEB, 0xFF); // the last purchase
        // The grid has no dataset until FormShow calls setDataSet, so a null set is checked here.
        const DataSet *itens = gridItens->dataSet();
        const bool abaixo = itemAbaixoMinimo(m_a.session().vPERMITE_LIBERAR_PRECO_VENDA, itens && itens->isEditing(),
                                             cell.value(QStringLiteral("PRECO_MINIMO")),
                                             cell.value(QStringLiteral("VALOR_UNITARIO")).toDouble());
        const ItemPaint paint = pintaItem(abaixo, cell.isSelected());
        style.text = paint.text;
        if (paint.background.isValid())
            style.background = paint.background;
    });
    // A double-click on an item opens it for editing, just like the Editar button.
    Dialogs::connectGuarded(gridItens, &DataGrid::doubleClicked, this, [this] { b_adicionaClick(); });
    pv->addWidget(gridItens, 1);
    auto *totais = new QHBoxLayout;
    totais->addStretch(1);
    auto total = [&](const QString &caption, const QString &name) {
        totais->addWidget(new QLabel(caption, tabProdutos));
        auto *l = valueLabel(tabProdutos, name);
        totais->addWidget(l);
        return l;
    };
    // Order matters: value, weight, quantity. FormShow binds m_totalLabels[0..2] in that same
    // order.
    m_totalLabels = {total(QStringLiteral("Valor Total"), QStringLiteral("lblValorTotalPedido")),
                     total(QStringLiteral("Peso Total"), QStringLiteral("lblPesoTotal")),
                     total(QStringLiteral("Qtde Total"), QStringLiteral("lblQtdeTotal"))};
    pv->addLayout(totais);
    pageControlDetalhePedido->addTab(tabProdutos, QStringLiteral("&Produtos"));
    tabDistribuicaoRede = new DistribuicaoRedePage(m_a, pageControlDetalhePedido);
    // Entering the distribution tab after the first show calls entraDistribuicao. ok stays false
    // unless that call sets it to true, and in that case the tab snaps back to Produtos.
    connect(pageControlDetalhePedido, &QTabWidget::currentChanged, this, [this] {
        if (pageControlDetalhePedido->currentWidget() != tabDistribuicaoRede || !m_shown)
            return;
        bool ok = false;
        Dialogs::guarded([&] { ok = tabDistribuicaoRede->entraDistribuicao(); });
        if (!ok)
            pageControlDetalhePedido->setCurrentWidget(tabProdutos);
    });
    // The remittance page is built before it is added. The addTab order below fixes the tab
    // indices: 0 Produtos, 1 Distribuição Rede, 2 Remessa.
    tabRemessa = new QWidget(pageControlDetalhePedido);
    buildRemessa(tabRemessa, pedidoBinder);
    pageControlDetalhePedido->addTab(tabDistribuicaoRede, QStringLiteral("Distribuição Rede"));
    pageControlDetalhePedido->addTab(tabRemessa, QStringLiteral("Remessa por Conta e Ordem"));
    // Indices 1 and 2 are the distribution and remittance tabs. Both start hidden;
    // distributionChanged and entraResumo reveal them.
    pageControlDetalhePedido->setTabVisible(1, false);
    pageControlDetalhePedido->setTabVisible(2, false);
    v->addWidget(pageControlDetalhePedido, 1);
    return tab;
}

// ---------------------------------------------------------------- show

void TF_TelemarketingAtendimento::showEvent(QShowEvent *event)
{
    // `m_shown` makes the setup run once. A later show, such as a restore after minimizing, runs
    // only the base handler.
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    fillScreen(this);
    F_TelemarketingAtendimento = this;
    Dialogs::guarded([this] { FormShow(); });
}

// Steps run in this order: start the timer, resolve the company, start the attendance, lay out the
// toolbar, restore the filter boxes, bind the item grid, completeStart, set focus, bind the
// totals, set the button state, and show the order number.
void TF_TelemarketingAtendimento::FormShow()
{
    AttendanceSession &s = m_a.session();
    Timer1->start();
    atendimentoFinalizado = false;
    PageControl1->setCurrentWidget(tabAtendimento);
    // With a desk, Edit mode first moves the company set to the context's company. The company is
    // then taken from that set's current row, or from the desk's selection when the set is
    // inactive or empty. Without a desk, the company is filled from RetornaEmpresa only while it
    // is still 0.
    if (m_desk) {
        DataSet *empresas = m_desk->CDS_Empresa();
        if (s.mode() == Mode::Edit && empresas->isActive())
            empresas->locate(QStringLiteral("CODIGO_EMPRESA"), s.context.empresa_selecionada);
        s.empresa = empresas->isActive() && !empresas->isEmpty()
                        ? empresas->value(QStringLiteral("CODIGO_EMPRESA")).toDouble()
                        : m_desk->empresaSelecionada();
    } else if (s.empresa == 0) {
        s.empresa = RetornaEmpresa().toDouble();
    }
    edtPesquisa->clear();
    m_a.start(cb_Liquidados->isChecked(), cb_EmAberto->isChecked());
    ajustaBarraFerramentas();
    // Only when saved filters were loaded into the check boxes are their states copied into the
    // catalogue's boxes. filterBoxes must return at least BoxCount boxes, in box order.
    if (GravaCarregaFiltros(FilterState::Load, this, listaDeComponentesFiltro)) {
        CatalogueRules::Boxes b;
        b.todos = ckbTodosProdutos->isChecked();
        const QList<QCheckBox *> boxes = filterBoxes();
        for (int i = 0; i < CatalogueRules::BoxCount; ++i)
            b.box[size_t(i)] = boxes[i]->isChecked();
        m_a.catalogue().boxes = b;
    }
    // The item grid is bound between start and completeStart.
    gridItens->setDataSet(m_dm->DTS_Item);
    m_a.completeStart();
    focaPrimeiroCampoVazio();
    // DTS_Item may be null. Each of the three totals feeds two labels: the one under the item grid
    // and the one at index 0..2 of m_totalLabels.
    if (m_dm->DTS_Item) {
        auto *totais = new DataBinder(m_dm->DTS_Item, this);
        totais->bindLabel(m_totalLabels[0], QStringLiteral("VALOR_TOTAL_PEDIDO"));
        totais->bindLabel(m_totalLabels[1], QStringLiteral("PESO_TOTAL"));
        totais->bindLabel(m_totalLabels[2], QStringLiteral("QTDE_UN_TOTAL"));
        totais->bindLabel(lblTotalPedido, QStringLiteral("VALOR_TOTAL_PEDIDO"));
        totais->bindLabel(lblPesoPedido, QStringLiteral("PESO_TOTAL"));
        totais->bindLabel(lblVolumesPedido, QStringLiteral("QTDE_UN_TOTAL"));
    }
    b_exclui->setVisible(true);
    // Editar and Excluir follow travado here. Later item-cursor changes switch them on
    // itensBloqueados instead.
    b_adiciona->setEnabled(!s.travado());
    b_exclui->setEnabled(!s.travado());
    bloqueiaCelulasDoPedido();
    pnlNumeroPedido->setText(QStringLiteral("Pedido Nº %1").arg(fieldText(m_dm->CDS_Pedido, "SEQUENCIAL_PEDIDO")));
}

// Clears the search text before the attendance prepares the header.
void TF_TelemarketingAtendimento::preparaCabecalhoAtendimento()
{
    edtPesquisa->clear();
    m_a.preparaCabecalhoAtendimento();
}

// Shows the header choices the session left.
void TF_TelemarketingAtendimento::syncHeader()
{
    // Each header combo is refilled from its dataset, selected by the session's key and enabled by
    // its flag. The catalogue grid and the caption panel are shown as opposites. Binders refresh
    // last, after the combos.
    const AttendanceSession::Header &h = m_a.session().header;
    fillCombo(DBLookupComboBoxSelecionaAgente, m_dm->CDS_Agente, "CODIGO_REPRESENTANTE", "RAZAO_SOCIAL", h.agente.key);
    DBLookupComboBoxSelecionaAgente->setEnabled(h.agente.enabled);
    fillCombo(DBLookupComboBox3, m_dm->CDS_Categoria, "SEQUENCIAL_CATEGORIA_PEDIDO", "DESCRICAO", h.categoria.key);
    DBLookupComboBox3->setEnabled(h.categoria.enabled);
    fillCombo(DBLookupTabelaPreco, m_dm->cds_tabelapreco, "SEQUENCIAL_TABELA_PRECO", "DESCRICAO", h.tabela.key);
    DBLookupTabelaPreco->setEnabled(h.tabela.enabled);
    fillCombo(DBLookupComboBox1, m_dm->CDS_CondicaoPagamento, "SEQUENCIAL_CONDICAO_PAGAMENTO", "DESCRICAO",
              h.condicao.key);
    DBLookupComboBox1->setEnabled(h.condicao.enabled);
    fillCombo(DBLkC_CampanhaFIFO, m_dm->CDS_Campanha, "ID_CAMPANHA_FIFO", "DESCRICAO", h.campanha.key);
    DBLkC_CampanhaFIFO->setEnabled(h.campanha.enabled);
    Pnl_Campanha->setVisible(h.campanhaVisible);
    gridCatalogo->setVisible(h.catalogueVisible);
    pnlTabelaPreco->setVisible(!h.catalogueVisible);
    pnlTabelaPreco->setText(h.catalogueCaption);
    DBLookupComboBox5->setEnabled(h.cobrancaEnabled);
    pnlFrete->setVisible(h.freteVisible);
    chkCobrarFrete->setEnabled(h.frete.cobrarEnabled);
    MarcaSemEvento(h.frete.cobrar, chkCobrarFrete);
    edtValorFrete->setReadOnly(!h.frete.valorEditable);
    // A read-only freight value gets the button colour, so it looks unavailable.
    edtValorFrete->setStyleSheet(h.frete.valorEditable ? QStringLiteral("background: white;")
                                                       : QStringLiteral("background: palette(button);"));
    const bool mix = m_a.session().negotiation.mix;
    edtQuantidadePretendida->setVisible(mix);
    // The quantity caption is looked up by object name and skipped when there is none.
    if (QWidget *l = findChild<QWidget *>(QStringLiteral("lblQuantidadePretendida")))
        l->setVisible(mix);
    // QUANTIDADE_PREVISTA is read only when the mix applies and the order set has a row.
    if (mix && m_dm->CDS_Pedido->isActive() && !m_dm->CDS_Pedido->isEmpty())
        edtQuantidadePretendida->setValue(m_dm->CDS_Pedido->number(QStringLiteral("QUANTIDADE_PREVISTA")));
    for (DataBinder *b : m_binders)
        b->refresh();
}

void TF_TelemarketingAtendimento::ajustaBarraFerramentas()
{
    // Maps the current page to a Tab value; any page other than profile or summary counts as
    // Atendimento.
    Tab tab = Tab::Atendimento;
    if (PageControl1->currentWidget() == tabPerfil)
        tab = Tab::Perfil;
    else if (PageControl1->currentWidget() == tabResumo)
        tab = Tab::Resumo;
    DataSet *pv = m_dm->Q_ParametroVenda;
    // The automatic-cut parameter is a null QVariant when the parameter set is inactive or empty.
    // The rules receive that null as-is.
    const QVariant corte = pv->isActive() && !pv->isEmpty() ? pv->value(QStringLiteral("CORTE_AUTOMATICO_PEDIDO"))
                                                            : QVariant();
    const Toolbar t = AttendanceRules::ajustaBarraFerramentas(tab, m_a.mode(), corte);
    B_Registrar->setVisible(t.visible.contains(Tool::Registrar));
    B_Cortes->setVisible(t.visible.contains(Tool::Cortes));
    btnUltimasCompras->setVisible(t.visible.contains(Tool::UltimasCompras));
    // Finalizar is always shown, whatever the rules return.
    B_Finalizar->setVisible(true);
    B_Registrar->setEnabled(t.registrarEnabled);
    // The cut band visibility is touched only when the rules ask for it.
    if (t.setsCortesBand)
        gridCatalogo->setBandVisible(m_cortesBand, t.showCortesBand);
    // Invalidating and reactivating the layout makes hidden buttons give up their space at once,
    // not on the next layout pass.
    m_toolbar->layout()->invalidate();
    m_toolbar->layout()->activate();
}

void TF_TelemarketingAtendimento::focaPrimeiroCampoVazio()
{
    // Focuses the first of the four header combos that is empty, enabled and focusable. For
    // example, with an agent chosen and an empty, enabled category combo, the category combo takes
    // focus. When none qualifies and the attendance page is current, the catalogue grid gets the
    // focus.
    for (QComboBox *c : {DBLookupComboBoxSelecionaAgente, DBLookupComboBox3, DBLookupTabelaPreco, DBLookupComboBox1}) {
        if (c->currentText().isEmpty() && c->isEnabled() && c->focusPolicy() != Qt::NoFocus) {
            c->setFocus();
            return;
        }
    }
    if (PageControl1->currentWidget() == tabAtendimento)
        gridCatalogo->view()->setFocus();
}

void TF_TelemarketingAtendimento::mostraColunasItens(bool visible)
{
    // The factor and minimum-price columns are shown and hidden together.
    gridItens->setColumnVisible(gridItens->columnOf(QStringLiteral("QUANTIDADE_ITEM_FATOR")), visible);
    gridItens->setColumnVisible(gridItens->columnOf(QStringLiteral("PRECO_MINIMO")), visible);
}

// ---------------------------------------------------------------- running time

void TF_TelemarketingAtendimento::Timer1Timer()
{
    // `m_inTick` keeps a tick from starting while another is inside. `m_timerFailed` ends all
    // ticks after the first failure.
    if (m_inTick || m_timerFailed)
        return;
    m_inTick = true;
    try {
        // The text comes from elapsedText, given the attendance start time and the server's
        // current time.
        lblTempo->setText(elapsedText(m_a.context().inicio_atendimento, DataHoraServidor()));
    } catch (const TmError &e) {
        // one message, not one a second
        m_timerFailed = true;
        Timer1->stop();
        // The timer is stopped and the flags are set before the error box opens. The box is modal,
        // so this makes it appear once rather than every second.
        m_inTick = false;
        Dialogs::error(e.message());
        return;
    }
    m_inTick = false;
}

// ---------------------------------------------------------------- tabs

void TF_TelemarketingAtendimento::PageControl1Change()
{
    // QTabWidget emits currentChanged when its first tab is added during build, so changes before
    // the first show are ignored.
    if (!m_shown)
        return;
    // The toolbar is re-laid for every page. Summary also enters the summary, and Attendance
    // reapplies the product filter.
    ajustaBarraFerramentas();
    if (PageControl1->currentWidget() == tabResumo)
        entraResumo();
    else if (PageControl1->currentWidget() == tabAtendimento)
        aplicaFiltroProdutos();
}

// Delivery and shipping dates, the client's references, the header's
// descriptions and the order's observations.
QWidget *TF_TelemarketingAtendimento::buildDadosPedido(QWidget *parent, DataBinder *pedido)
{
    // A row of two groups, order data and observations, whose fields are all bound to CDS_Pedido
    // through the binder passed in.
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *dados = new QGroupBox(QStringLiteral("Dados do Pedido"), row);
    dados->setObjectName(QStringLiteral("grpDadosPedido"));
    auto *g = new QGridLayout(dados);
    dtpDataEntrega = new QDateEdit(dados);
    dtpDataEntrega->setObjectName(QStringLiteral("dtpDataEntrega"));
    dtpDataEntrega->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpDataEntrega->setCalendarPopup(true);
    // A QDateEdit shows its special value text when the date equals the minimum, so 01/01/2000
    // displays as a blank.
    dtpDataEntrega->setMinimumDate(QDate(2000, 1, 1));
    dtpDataEntrega->setSpecialValueText(QStringLiteral(" "));
    pedido->bindDateTime(dtpDataEntrega, QStringLiteral("DATA_ENTREGA"));
    lblDataEmbarque = valueLabel(dados, QStringLiteral("lblDataEmbarque"));
    pedido->bindLabel(lblDataEmbarque, QStringLiteral("DATA_EMBARQUE"));
    edtPedidoCliente = new QLineEdit(dados);
    edtPedidoCliente->setObjectName(QStringLiteral("edtPedidoCliente"));
    // Client order reference is capped at 20 characters and client branch at 100.
    edtPedidoCliente->setMaxLength(20);
    pedido->bindEdit(edtPedidoCliente, QStringLiteral("PEDIDO_CLIENTE"));
    edtFilialCliente = new QLineEdit(dados);
    edtFilialCliente->setObjectName(QStringLiteral("edtFilialCliente"));
    edtFilialCliente->setMaxLength(100);
    pedido->bindEdit(edtFilialCliente, QStringLiteral("OBS_CONT"));
    g->addWidget(new QLabel(QStringLiteral("Data Entrega"), dados), 0, 0);
    g->addWidget(dtpDataEntrega, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Previsão de Embarque"), dados), 0, 2);
    g->addWidget(lblDataEmbarque, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Pedido Cliente"), dados), 1, 0);
    g->addWidget(edtPedidoCliente, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Filial Cliente"), dados), 1, 2);
    g->addWidget(edtFilialCliente, 1, 3);
    // A read-only description label in the given row, spanning columns 1 to 3 and bound to the
    // field named.
    auto descricao = [&](int line, const QString &caption, const QString &name, const QString &field) {
        QLabel *l = valueLabel(dados, name);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pedido->bindLabel(l, field);
        g->addWidget(new QLabel(caption, dados), line, 0);
        g->addWidget(l, line, 1, 1, 3);
        return l;
    };
    lblPedDescricaoCategoria = descricao(2, QStringLiteral("Categoria"), QStringLiteral("lblPedDescricaoCategoria"),
                                         QStringLiteral("PED_DESCRICAO_CATEGORIA"));
    lblPedDescricaoTabela = descricao(3, QStringLiteral("Tabela de Preço"), QStringLiteral("lblPedDescricaoTabela"),
                                      QStringLiteral("PED_DESCRICAO_TABELA_PRECO"));
    lblPedDescricaoCondicao = descricao(4, QStringLiteral("Condição de Pagamento"),
                                        QStringLiteral("lblPedDescricaoCondicao"),
                                        QStringLiteral("PED_DESCRICAO_COND_PGTO"));
    g->setColumnStretch(3, 1);
    h->addWidget(dados, 1);

    auto *obs = new QGroupBox(QStringLiteral("Observações"), row);
    obs->setObjectName(QStringLiteral("grpObservacoes"));
    auto *ov = new QVBoxLayout(obs);
    pageControlObservacoes = new QTabWidget(obs);
    pageControlObservacoes->setObjectName(QStringLiteral("pageControlObservacoes"));
    auto memo = [&](const QString &caption, const QString &name, const QString &field) {
        auto *m = new QPlainTextEdit(pageControlObservacoes);
        m->setObjectName(name);
        // Tab moves focus to the next widget instead of inserting a tab character.
        m->setTabChangesFocus(true);
        pedido->bindMemo(m, field);
        pageControlObservacoes->addTab(m, caption);
        return m;
    };
    // The ampersands give each observation tab an Alt mnemonic.
    memoObservacaoNota = memo(QStringLiteral("F&aturamento"), QStringLiteral("memoObservacaoNota"),
                              QStringLiteral("OBSERVACAO_NOTA"));
    memoObservacao = memo(QStringLiteral("E&xpedição"), QStringLiteral("memoObservacao"), QStringLiteral("OBSERVACAO"));
    memoObservacaoCorpoNota = memo(QStringLiteral("&Corpo da Nota"), QStringLiteral("memoObservacaoCorpoNota"),
                                   QStringLiteral("OBSERVACAO_CORPO_NOTA"));
    memoObservacaoFrete = memo(QStringLiteral("F&rete"), QStringLiteral("memoObservacaoFrete"),
                               QStringLiteral("OBSERVACAO_FRETE"));
    memoObservacaoPedido = memo(QStringLiteral("Ped&ido"), QStringLiteral("memoObservacaoPedido"),
                                QStringLiteral("OBSERVACAO_PEDIDO"));
    pageControlObservacoes->setMaximumHeight(150);
    ov->addWidget(pageControlObservacoes);
    h->addWidget(obs, 1);
    return row;
}

// The client that receives the remittance note, searched among the agent's.
void TF_TelemarketingAtendimento::buildRemessa(QWidget *tab, DataBinder *pedido)
{
    // The code edit, search button and name label sit on one row. The remittance note memo fills
    // the rest of the page.
    auto *g = new QGridLayout(tab);
    edtClienteNotaRemessa = new QLineEdit(tab);
    edtClienteNotaRemessa->setObjectName(QStringLiteral("edtClienteNotaRemessa"));
    edtClienteNotaRemessa->setMaximumWidth(90);
    btnClienteNotaRemessa = new TsgPesquisa(tab);
    btnClienteNotaRemessa->setObjectName(QStringLiteral("btnClienteNotaRemessa"));
    // The search button's options take their SQL from sqlStatement, and the code it finds is
    // returned into edtClienteNotaRemessa.
    TCorvanta *o = btnClienteNotaRemessa->CorvantaOptions();
    o->setSQL(sqlStatement(QStringLiteral("attendance/pesquisa_cliente_remessa")));
    o->Operator = Contendo;
    o->Default = 2;
    o->Result = 1;
    o->ResultDesc = 2;
    o->MsgNotFound = QStringLiteral("Cliente Não Encontrado");
    o->setReturn(edtClienteNotaRemessa);
    // Before a search, the button asks for its parameters, and the session's attendance agent is
    // passed as CODIGO_REPRESENTANTE.
    connect(btnClienteNotaRemessa, &TsgPesquisa::OnParam, this, [this] {
        btnClienteNotaRemessa->CorvantaOptions()->setParam(QStringLiteral("CODIGO_REPRESENTANTE"),
                                                           m_a.session().agenteAtendimento());
    });
    // after the pick the button's own handler wrote the code
    Dialogs::connectGuarded(btnClienteNotaRemessa, &QToolButton::clicked, this, [this] { clienteRemessaInformado(); });
    // Both the button and editingFinished call clienteRemessaInformado, so one code can arrive
    // twice; the early return there absorbs the repeat.
    Dialogs::connectGuarded(edtClienteNotaRemessa, &QLineEdit::editingFinished, this,
            [this] { clienteRemessaInformado(); });
    lblClienteRemessa = valueLabel(tab, QStringLiteral("lblClienteRemessa"));
    lblClienteRemessa->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pedido->bindLabel(lblClienteRemessa, QStringLiteral("RAZAO_CLIENTE_REMESSA"));
    memoObservacaoNotaRemessa = new QPlainTextEdit(tab);
    memoObservacaoNotaRemessa->setObjectName(QStringLiteral("memoObservacaoNotaRemessa"));
    memoObservacaoNotaRemessa->setTabChangesFocus(true);
    pedido->bindMemo(memoObservacaoNotaRemessa, QStringLiteral("OBSERVACAO_NOTA_REMESSA"));
    g->addWidget(new QLabel(QStringLiteral("Cliente Nota Remessa"), tab), 0, 0);
    g->addWidget(edtClienteNotaRemessa, 0, 1);
    g->addWidget(btnClienteNotaRemessa, 0, 2);
    g->addWidget(lblClienteRemessa, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Observação Dados Adic. Nota Remessa"), tab), 1, 0, 1, 4);
    g->addWidget(memoObservacaoNotaRemessa, 2, 0, 1, 4);
    g->setColumnStretch(3, 1);
    g->setRowStretch(2, 1);
}

// Skips a code that, once trimmed, equals the order's current CODIGO_CLIENTE_REMESSA and is not
// empty. For example, with 123 on the order, "123 " is skipped. Empty text always reaches
// defineClienteRemessa, and the untrimmed text is what is passed.
void TF_TelemarketingAtendimento::clienteRemessaInformado()
{
    const QString codigo = edtClienteNotaRemessa->text();
    if (codigo.trimmed() == m_dm->CDS_Pedido->value(QStringLiteral("CODIGO_CLIENTE_REMESSA")).toString()
        && !codigo.trimmed().isEmpty())
        return;
    m_a.defineClienteRemessa(codigo);
}

// An order the operator may not alter takes no typing in its cut and distribution cells.
void TF_TelemarketingAtendimento::bloqueiaCelulasDoPedido()
{
    // `livre` is false while the session blocks items. In that case both cut columns of the
    // catalogue grid and the distribution quantities become read-only.
    const bool livre = !m_a.session().itensBloqueados();
    for (const char *f : {"QTDE_CORTE_PESO", "QTDE_CORTE_CAIXA"})
        gridCatalogo->setColumnEditable(gridCatalogo->columnOf(QLatin1String(f)), livre);
    tabDistribuicaoRede->setQuantidadesEditaveis(livre);
}

// The detail tabs go back to Produtos first. That currentChanged handler returns for any page
// other than distribution, so this change does not enter distribution.
void TF_TelemarketingAtendimento::entraResumo()
{
    AttendanceSession &s = m_a.session();
    pageControlDetalhePedido->setCurrentWidget(tabProdutos);
    pnlDadosFrete->setVisible(s.visualizaFretePedido());
    // Returns whether the remittance tab applies. Passing the typed expected quantity hands it to
    // the attendance on entry.
    const bool remessa = m_a.entraResumo(edtQuantidadePretendida->Value());
    gridItens->setDataSet(m_dm->DTS_Item);
    grpMix->setVisible(s.negotiation.mix);
    pageControlDetalhePedido->setTabVisible(pageControlDetalhePedido->indexOf(tabRemessa), remessa);
    const QVariant clienteRemessa = m_dm->CDS_Pedido->value(QStringLiteral("CODIGO_CLIENTE_REMESSA"));
    // The remittance client code is shown as an integer: 456.0 gives "456", and a null gives an
    // empty field.
    edtClienteNotaRemessa->setText(clienteRemessa.isNull() ? QString() : QString::number(clienteRemessa.toLongLong()));
}

void TF_TelemarketingAtendimento::PageControlDetalhePerfilChange()
{
    // Charts load when their tab is entered, but only after the first show.
    if (m_shown && PageControlDetalhePerfil->currentWidget() == tabGraficos)
        carregaGraficos();
}

// ---------------------------------------------------------------- client panel

void TF_TelemarketingAtendimento::abreDadosCliente()
{
    // Reopens the client data with the current receivables filter.
    m_a.abreDadosCliente(cb_Liquidados->isChecked(), cb_EmAberto->isChecked());
}

// The client's picture the attendance read.
void TF_TelemarketingAtendimento::mostraDadosCliente()
{
    // The logo is shown only when the logo set has a row. It is scaled to the 112×43 slot keeping
    // its aspect ratio, and it is smooth-scaled.
    DataSet *logo = m_dm->CDS_logoTipoAnaliseCredito;
    imgFoto->setVisible(!logo->isEmpty());
    if (!logo->isEmpty()) {
        QPixmap pix;
        pix.loadFromData(logo->value(QStringLiteral("SUPPLIER_LOGOTIPO")).toByteArray());
        imgFoto->setPixmap(pix.scaled(imgFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    configuraPainelLimite();
    // client data
    DataSet *c = m_dm->CDS_Cliente;
    // Scans every descendant QLabel on each call and fills those carrying a clientField property.
    // ENDERECO_NUMERO becomes "street, number" and CIDADE_UF becomes "city / state"; other
    // properties map to the field of the same name.
    for (QLabel *l : findChildren<QLabel *>()) {
        const QString f = l->property("clientField").toString();
        if (f.isEmpty())
            continue;
        if (f == QLatin1String("ENDERECO_NUMERO"))
            l->setText(QStringLiteral("%1, %2").arg(fieldText(c, "ENDERECO"), fieldText(c, "NUMERO")));
        else if (f == QLatin1String("CIDADE_UF"))
            l->setText(QStringLiteral("%1 / %2").arg(fieldText(c, "CIDADE"), fieldText(c, "UF")));
        else
            l->setText(fieldText(c, f.toLatin1().constData()));
    }
    // A second scan fills the labels tagged with a "field" property from the credit data set.
    DataSet *d = m_dm->CDS_DadosCredito;
    for (QLabel *l : findChildren<QLabel *>()) {
        const QString f = l->property("field").toString();
        if (!f.isEmpty())
            l->setText(fieldText(d, f.toLatin1().constData()));
    }
    txtCodigoCliente->setText(fieldText(c, "CODIGO_CLIENTE"));
    txtNomeCliente->setText(fieldText(c, "NOME_CLIENTE"));
    // The name caption changes only when the desk's company set is active and has a row. Otherwise
    // it keeps its previous text.
    if (m_desk && m_desk->CDS_Empresa()->isActive() && !m_desk->CDS_Empresa()->isEmpty())
        lblNomeCliente->setText(m_desk->CDS_Empresa()->value(QStringLiteral("DESC_NOME_CLIENTE")).toString());
    // The title is cleared here; b_ultimasComprasClick sets it back.
    grbUltimasCompras->setTitle(QString());
}

// The limit panel in the mode the attendance left.
void TF_TelemarketingAtendimento::configuraPainelLimite()
{
    // In network mode both limit titles read "Rede", and only then can network distribution be
    // ticked.
    const bool rede = m_a.session().redeMode();
    const QString titulo = rede ? QStringLiteral("Limite Crédito - Rede") : QStringLiteral("Limite Crédito - Cliente");
    pnlDescricaoLimite->setText(titulo);
    lblTituloLimiteResumo->setText(titulo);
    ckbDistribuicaoRede->setEnabled(rede);
    fillLimitLabels();
}

// The figures of both limit blocks from the open client and network sets.
void TF_TelemarketingAtendimento::fillLimitLabels()
{
    const bool rede = m_a.session().redeMode();
    DataSet *cli = m_dm->CDS_Financeiro;
    DataSet *net = m_dm->CDS_FinanceiroRede;
    // The profile block shows one set: network in network mode, client otherwise.
    DataSet *perfil = rede ? net : cli;
    limitesPerfil.limiteCredito->setText(fieldText(perfil, "LIMITE_CREDITO"));
    limitesPerfil.limitePedido->setText(fieldText(perfil, "LIMITE_PEDIDO"));
    limitesPerfil.pendentes->setText(fieldText(perfil, "PEDIDOS_PENDENTES"));
    limitesPerfil.saldo->setText(fieldText(perfil, "SALDO"));
    limitesPerfil.debito->setText(fieldText(perfil, "LIMITE_DEBITO"));
    limitesPerfil.ultimoBloqueio->setText(fieldText(perfil, "ULTIMO_BLOQUIEO"));
    const QString zero = QStringLiteral("0,00");
    // On the summary, the side not in use shows "0,00" in its four rows. For example, in network
    // mode the client column reads 0,00 for credit, order limit, debit and balance, while the
    // network column shows the network set.
    auto side = [&](LimitLabels &l, DataSet *ds, bool zeroed) {
        l.limiteCredito->setText(zeroed ? zero : fieldText(ds, "LIMITE_CREDITO"));
        l.limitePedido->setText(zeroed ? zero : fieldText(ds, "LIMITE_PEDIDO"));
        l.debito->setText(zeroed ? zero : fieldText(ds, "LIMITE_DEBITO"));
        l.saldo->setText(zeroed ? zero : fieldText(ds, "SALDO"));
    };
    side(resumoCliente, cli, rede);
    side(resumoRede, net, !rede);
    // The client's pending orders and last block always come from the client set, whatever the
    // mode.
    resumoCliente.pendentes->setText(fieldText(cli, "PEDIDOS_PENDENTES"));
    resumoCliente.ultimoBloqueio->setText(fieldText(cli, "ULTIMO_BLOQUIEO"));
}

void TF_TelemarketingAtendimento::atualizaLimiteCredito()
{
    m_a.atualizaLimiteCredito();
}

void TF_TelemarketingAtendimento::configuraSituacaoPagamento()
{
    // Nothing changes while the charge set is inactive.
    DataSet *c = m_dm->CDS_Cobranca;
    if (!c->isActive())
        return;
    // The status row appears only for charge type "CT". An empty status reads as awaiting link
    // generation.
    const bool cartao = !c->isEmpty() && c->value(QStringLiteral("TIPO")).toString() == QLatin1String("CT");
    rowSituacaoPagamento->setVisible(cartao);
    if (cartao) {
        const QString s = fieldText(m_dm->CDS_Pedido, "DESCRICAO_CARTAO_SITUACAO");
        lblSituacaoPagamento->setText(s.isEmpty() ? QStringLiteral("Aguardando geração do link.") : s);
    }
}

void TF_TelemarketingAtendimento::setDeliveryChecks(bool outro)
{
    // Makes the two boxes opposite and enables the address combo only for another address. Each
    // setChecked fires that box's toggled handler.
    ckbEnderecoPrincipal->setChecked(!outro);
    ckbOutroEndereco->setChecked(outro);
    DBLookupComboBox2->setEnabled(ckbOutroEndereco->isChecked());
    if (ckbOutroEndereco->isChecked())
        ckbEnderecoPrincipal->setChecked(false);
    else
        ckbEnderecoPrincipal->setChecked(true);
}

void TF_TelemarketingAtendimento::ckbOutroEnderecoClick()
{
    // Only ticking the box tells the attendance. Unticking just disables the combo. After the
    // attendance records another address, the binders refresh so the delivery fields show what it
    // wrote.
    const bool outro = ckbOutroEndereco->isChecked();
    if (outro)
        m_a.setOutroEndereco(true);
    DBLookupComboBox2->setEnabled(outro);
    if (outro) {
        ckbEnderecoPrincipal->setChecked(false);
        for (DataBinder *b : m_binders)
            b->refresh();
    }
}

void TF_TelemarketingAtendimento::ckbEnderecoPrincipalClick()
{
    // Acts only in Insert mode and only when the box becomes checked. Unticking "Outro" runs its
    // own handler with outro false, which just disables the combo, before the attendance switches
    // to the main address.
    if (m_a.mode() != Mode::Insert || !ckbEnderecoPrincipal->isChecked())
        return;
    ckbOutroEndereco->setChecked(false);
    m_a.enderecoPrincipal();
}

void TF_TelemarketingAtendimento::carregaGraficos()
{
    // Loads nothing unless the charts page is current.
    if (PageControlDetalhePerfil->currentWidget() != tabGraficos)
        return;
    ClientChartPanel *panel = qobject_cast<ClientChartPanel *>(PageControlGraficos->currentWidget());
    if (!panel)
        return;
    // The most-sold panel keeps the default Produtos kind.
    AttendanceSession::Chart chart = AttendanceSession::Chart::Produtos;
    if (panel == pnlGraficoFaturamento)
        chart = AttendanceSession::Chart::FaturamentoMes;
    else if (panel == pnlGraficoProdutosMes)
        chart = AttendanceSession::Chart::PesoMes;
    // The loading state is painted right away, before the session is asked for bars.
    panel->showLoading();
    panel->repaint();
    QList<QPair<QString, double>> bars;
    for (const auto &b : m_a.session().chartBars(chart))
        bars.append({b.label, b.value});
    panel->setBars(bars);
}

void TF_TelemarketingAtendimento::b_ultimasComprasClick()
{
    // Clears the description filter before listing every purchase, and titles the group to say so.
    edtDescricao->clear();
    m_a.session().listarTodasAsCompras();
    grbUltimasCompras->setTitle(QStringLiteral("Últimas Compras"));
}

void TF_TelemarketingAtendimento::abreTelaDetalhesCliente()
{
    // Asks the desk for its client-details dialog. With no desk, it reuses a child of this dialog
    // or creates one.
    TF_Telemarketing *desk = m_desk ? m_desk.data() : F_Telemarketing;
    TF_TelemarketingDetalhesCliente *d =
        desk ? desk->detalhesCliente(this) : findChild<TF_TelemarketingDetalhesCliente *>();
    if (!d)
        d = new TF_TelemarketingDetalhesCliente(this);
    d->codigo_cliente = m_a.context().codigo_cliente;
    d->resize(793, 496);
    // The first group box stays usable. The other two and the edit buttons and searches are
    // disabled while the session is locked (travado).
    const bool livre = !m_a.session().travado();
    for (QWidget *w : std::initializer_list<QWidget *>{d->GroupBox1, d->GroupBox2, d->GroupBox3}) {
        w->setVisible(true);
        if (w != d->GroupBox1)
            w->setEnabled(livre);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{d->b_adiciona, d->B_Altera, d->b_exclui, d->B_Grava,
                                                      d->sgPesquisa1, d->sgPesquisa2, d->sgPesquisa3})
        w->setEnabled(livre);
    // Centres the dialog on the available area of its screen before showing it modelessly.
    if (QScreen *s = d->screen()) {
        QRect r = d->frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        d->move(r.topLeft());
    }
    d->show();
    d->raise();
}

void TF_TelemarketingAtendimento::Label4Click()
{
    abreTelaDetalhesCliente();
}

void TF_TelemarketingAtendimento::Label5Click()
{
    // Only a client with a positive entity id can open phones; 0 or less gives a warning.
    const double entidade = m_a.session().idEntidadeCliente();
    if (entidade <= 0) {
        Dialogs::warning(QStringLiteral("É necessário que o Cliente seja também uma Entidade! "));
        return;
    }
    auto *c = findChild<TF_TelemarketingTelefoneEntidade *>();
    if (!c)
        c = new TF_TelemarketingTelefoneEntidade(this);
    c->id_entidade = entidade;
    // Reuses the child phone dialog if there is one, and disables its editing controls while the
    // session is locked.
    const bool livre = !m_a.session().travado();
    for (QWidget *w : std::initializer_list<QWidget *>{c->b_adiciona, c->b_exclui, c->cbTipo, c->edtDdi, c->edtDdd,
                                                      c->edtNumero})
        w->setEnabled(livre);
    c->show();
    c->raise();
}

void TF_TelemarketingAtendimento::DBLookupComboBoxSelecionaAgenteCloseUp()
{
    // Ignores a missing or non-positive key. An invalid item data gives 0, and the negated
    // comparison also rejects NaN. On a valid key it stores the agent in the context, reloads
    // campaigns and resyncs the header.
    const double key = DBLookupComboBoxSelecionaAgente->currentData().toDouble();
    if (!(key > 0))
        return;
    if (key != m_a.context().codigoRepresentante)
        m_a.context().codigoRepresentante = key;
    m_a.session().carregaCampanhas();
    syncHeader();
}

// ---------------------------------------------------------------- toolbar

void TF_TelemarketingAtendimento::B_RegistrarClick()
{
    // modeless beside the attendance, and gone with it (it reads the attendance's context)
    auto *dialog = new TF_TelemarketingFinalizar(m_a.context(), m_a.session().empresa, this);
    // Runs as a register-only dialog: finalizar is false and no order number is set.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->finalizar = false;
    dialog->sequencial_pedido = 0;
    dialog->show();
}

void TF_TelemarketingAtendimento::B_CortesClick()
{
    // Returns at once when the cuts button is disabled.
    if (!B_Cortes->isEnabled())
        return;
    // The attendance is told a rescue begins before the cut list opens. The dialog then receives
    // callbacks to rescue cuts with the typed expected quantity and to report the end of the
    // rescue. The payment condition is 0 when the combo has no data.
    m_a.iniciaResgateCortes();
    const QVariant condicao = DBLookupComboBox1->currentData();
    TF_TelemarketingListaCortesProdutos cortes(
        m_dm->CDS_ConsultaPrecos, condicao.isValid() ? condicao.toDouble() : 0,
        [this](DataSet &catalogo) { m_a.resgataCorte(catalogo, edtQuantidadePretendida->Value()); },
        [this] { m_a.cortesResgatados(); }, this);
    cortes.codigoCliente = m_a.context().codigo_cliente;
    // Cuts can be recovered only while the session leaves the items unblocked.
    cortes.recuperavel = !m_a.session().itensBloqueados();
    Dialogs::execModal(&cortes);
}

void TF_TelemarketingAtendimento::btnUltimasComprasClick()
{
    if (!btnUltimasCompras->isEnabled())
        return;
    DataSet *cat = m_dm->CDS_ConsultaPrecos;
    // Needs an active, non-empty catalogue with at least one visible row in the grid; otherwise an
    // error is shown.
    if (!cat->isActive() || cat->isEmpty() || gridCatalogo->visibleRowCount() == 0) {
        Dialogs::error(QStringLiteral("Operação não permitida! É necessário selecionar um produto antes de listar as "
                                      "últimas compras. Por favor verifique."));
        return;
    }
    TF_TelemarketingUltimasComprasProduto ultimas(m_dm, m_a.context().codigo_cliente, this);
    Dialogs::execModal(&ultimas);
}

void TF_TelemarketingAtendimento::btnSituacaoPagamentoClick()
{
    TF_HistoricoTransacaoPagamentoCRM historico(this);
    // Opens the payment transaction history for the current order number.
    historico.SetSequencialPedido(m_dm->CDS_Pedido->number(QStringLiteral("SEQUENCIAL_PEDIDO")));
    Dialogs::execModal(&historico);
}

// ---------------------------------------------------------------- finishing

void TF_TelemarketingAtendimento::B_FinalizarClick()
{
    // When closing the order fails or is declined, the dialog stays open.
    if (!encerraAtendimento())
        return;
    m_a.encerra();
    emit attendanceFinished();
    // The flag is set before accept, so any close event or reject that follows passes straight
    // through.
    atendimentoFinalizado = true;
    accept();
}

bool TF_TelemarketingAtendimento::encerraAtendimento()
{
    AttendanceSession &s = m_a.session();
    // The finishing dialog is parented to the desk when there is one.
    TF_TelemarketingFinalizar finalizar(s.context, s.empresa, m_desk ? static_cast<QWidget *>(m_desk.data()) : this);
    try {
        // fechaPedido receives whether the remittance tab is visible. A result whose segue is
        // false stops here without a message.
        const Attendance::Closing pedido =
            m_a.fechaPedido(pageControlDetalhePedido->isTabVisible(pageControlDetalhePedido->indexOf(tabRemessa)));
        if (!pedido.segue)
            return false;
        finalizar.sequencial_pedido = pedido.pedido;
        finalizar.finalizar = pedido.finalizar;
        // Edit mode returns without the finishing dialog, so no final record is written and the
        // timer keeps running.
        if (s.mode() == Mode::Edit)
            return true;
        // Otherwise the finishing dialog must be accepted. On acceptance the final record is
        // written and the timer stops.
        finalizar.finalizar = Dialogs::execModal(&finalizar) == QDialog::Accepted;
        if (!finalizar.finalizar)
            return false;
        s.gravaFinalAtendimento();
        Timer1->stop();
        return true;
    } catch (const SilentAbort &) {
        return false;
    } catch (const TmError &e) {
        Dialogs::error(QStringLiteral("Falha ao finalizar o Atendimento!\n") + e.message());
        return false;
    }
}

void TF_TelemarketingAtendimento::descartaPedidoVazio()
{
    m_a.descartaPedidoVazio();
}

// Once the attendance is finished or closing, the event is accepted. Otherwise the order must
// close first, and a refusal ignores the event so the dialog stays open.
void TF_TelemarketingAtendimento::closeEvent(QCloseEvent *event)
{
    if (atendimentoFinalizado || m_closing) {
        event->accept();
        return;
    }
    if (!encerraAtendimento()) {
        event->ignore();
        return;
    }
    // Filters are saved only on this successful close path.
    GravaCarregaFiltros(FilterState::Save, this, listaDeComponentesFiltro);
    atendimentoFinalizado = true;
    event->accept();
    // `m_closing` is set before QDialog::reject, so any further close event it raises is accepted
    // at once.
    m_closing = true;
    QDialog::reject();
}

void TF_TelemarketingAtendimento::reject()
{
    // Escape and the window's close button take the same road as closing
    if (atendimentoFinalizado || m_closing) {
        // When finished or already closing, it goes straight to the base reject.
        QDialog::reject();
        return;
    }
    // Otherwise Escape goes through close(), so closeEvent's checks run first.
    close();
}

void TF_TelemarketingAtendimento::travaCabecalho()
{
    m_a.travaCabecalho();
}

void TF_TelemarketingAtendimento::mostraTravasCabecalho()
{
    // Only the enabled state of the four header combos changes. Unlike syncHeader, nothing is
    // refilled and the campaign combo is left as it was.
    const AttendanceSession::Header &h = m_a.session().header;
    DBLookupComboBox1->setEnabled(h.condicao.enabled);
    DBLookupTabelaPreco->setEnabled(h.tabela.enabled);
    DBLookupComboBoxSelecionaAgente->setEnabled(h.agente.enabled);
    DBLookupComboBox3->setEnabled(h.categoria.enabled);
}
