/*
 * Builds the common screen frame: a white toolbar strip above a scrolling client area, plus
 * helpers that create toolbar buttons, pop-up menus and shortcut actions, which the three
 * subclasses use to fill their toolbars and menus. An application-wide event filter turns a plain
 * Enter on any control outside an item view into a move to the next control, unless enterPressed
 * handles it. Closing passes through done(), which runs the registered close queries and then
 * FormCloseQuery. The first show sizes the window to the screen and centres it before the FormShow
 * hook runs.
 */
#include "controls/TCF_Global_Form7.h"
#include "dataset/flags.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // Without auto-fill the palette's Window colour is never painted, and the strip would not show
    // white.
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette pal = Panel_ToolBar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(pal);
    auto *toolLayout = new QVBoxLayout(Panel_ToolBar);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->setSpacing(0);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    auto *topLayout = new QHBoxLayout(Panel_TopToolBar);
    topLayout->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(Panel_TopToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; }"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    topLayout->addWidget(ToolBar1);
    topLayout->addStretch();
    toolLayout->addWidget(Panel_TopToolBar);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    toolLayout->addWidget(Bevel_Panel);
    layout->addWidget(Panel_ToolBar);

    // a screen larger than the operator's scrolls instead of running off it
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ClientAreaScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The client area stretches to fill the viewport, and scroll bars appear only when its minimum
    // size is larger than the viewport.
    m_scroll->setWidgetResizable(true);
    ClientArea = new QWidget(m_scroll);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    m_scroll->setWidget(ClientArea);
    // Stretch 1 gives the scroll area all the height left over, while the toolbar strip keeps its
    // size hint.
    layout->addWidget(m_scroll, 1);

    // Installed on the application rather than the dialog, so key presses aimed at any child
    // control are seen before the child gets them; the destructor removes the filter.
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7()
{
    qApp->removeEventFilter(this);
}

QToolButton *TCF_Global_Form7::addToolButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setFixedSize(70, 26);
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
    return b;
}

// The :: prefix is needed because an unqualified call would find this member and recurse into
// itself.
void TCF_Global_Form7::SetFlagKey(DataSet &dataSet, const QStringList &keyFields)
{
    ::SetFlagKey(dataSet, keyFields);
}

void TCF_Global_Form7::SetFlagField(DataSet &dataSet, const QStringList &fieldNames, ProviderFlags flags)
{
    ::SetFlagField(dataSet, fieldNames, flags);
}

void TCF_Global_Form7::addCloseQuery(const std::function<bool()> &query)
{
    m_closeQueries.push_back(query);
}

void TCF_Global_Form7::done(int result)
{
    // Queries run in the order they were added, and the first one that returns false stops the
    // close, so later queries and FormCloseQuery do not run. QDialog routes accept, reject and
    // close through done, so every way out is checked.
    for (const auto &q : m_closeQueries)
        if (!q())
            return;
    if (!FormCloseQuery())
        return;
    QDialog::done(result);
}

bool TCF_Global_Form7::enterPressed(QWidget *)
{
    // Returning false means the focus moves on.
    return false;
}

bool TCF_Global_Form7::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Returning false for other keys lets them reach their target unchanged.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Masking out KeypadModifier lets the numeric keypad's Enter count as plain. Ctrl+Enter,
    // Shift+Enter and similar still reach shortcuts such as Modifica.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // the key reaches the focus widget first; its parents see it again only when ignored
    if (!w || w != QApplication::focusWidget() || w->window() != this)
        return false;
    // Walks from the focus widget up to the dialog. If any ancestor is an item view, for instance
    // the cell editor of a grid, the view keeps its own Enter handling.
    for (QWidget *p = w; p && p != this; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p))
            return false;
    if (!enterPressed(w))
        focusNextChild();
    // Returning true consumes the key, so the control itself never sees the Enter.
    return true;
}

void TCF_Global_Form7::showEvent(QShowEvent *event)
{
    // Fitting and centring happen only on the first show; later shows keep wherever the window was
    // moved to.
    if (!m_centred) {
        m_centred = true;
        if (QScreen *s = screen()) {
            // Resized first, so the frame geometry that gets centred already has the new size.
            fitToScreen(s->availableGeometry().size());
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    QDialog::showEvent(event);
    FormShow();
}

// As large as the screen asks for and the controls need, as far as the screen goes.
void TCF_Global_Form7::fitToScreen(const QSize &available)
{
    // The title bar and borders: frame geometry minus client geometry. Subtracting this from the
    // available size keeps the whole window on screen.
    const QSize frame = frameGeometry().size() - geometry().size();
    // The larger of what the layout asks for and any minimum set explicitly on the client area.
    const QSize content = ClientArea->minimumSizeHint().expandedTo(ClientArea->minimumSize());
    const QSize needed(content.width(), content.height() + Panel_ToolBar->sizeHint().height());
    // The window only grows, never shrinks, and stays within the screen. Example: size 800x600,
    // needed 900x500, available 1280x1000, frame 16x39 gives 900x600. Anything larger than the
    // screen scrolls.
    resize(size().expandedTo(needed).boundedTo(available - frame));
}

QMenu *TCF_Global_Form7::makePopup(const QString &name)
{
    // Parented to the dialog, so it is deleted along with the dialog.
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    return menu;
}

QAction *TCF_Global_Form7::addMenuAction(QMenu *menu, const QString &name, const QString &caption,
                                         const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    a->setShortcut(shortcut);
    // With WindowShortcut the shortcut fires while the focus is anywhere in this window.
    a->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(a);
    addAction(a); // the shortcut works while the menu is closed
    return a;
}

// --- single screens

TCF_Single_Form7::TCF_Single_Form7(QWidget *parent) : TCF_Global_Form7(parent)
{
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    // close() reaches done() through reject, so close queries can veto it.
    connect(B_Sair, &QToolButton::clicked, this, &QWidget::close);
    Main_PopupMenu = makePopup(QStringLiteral("Main_PopupMenu"));
    Localizar = addMenuAction(Main_PopupMenu, QStringLiteral("Localizar"), QStringLiteral("Localizar"), Qt::Key_F9);
    LimparFiltro = addMenuAction(Main_PopupMenu, QStringLiteral("LimparFiltro"), QStringLiteral("Limpar Filtro"), Qt::Key_F10);
    Main_PopupMenu->addSeparator();
    Sair = addMenuAction(Main_PopupMenu, QStringLiteral("Sair"), QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    connect(Sair, &QAction::triggered, this, &QWidget::close);
    // no screen of the module has a filter component
    Localizar->setVisible(false);
    LimparFiltro->setVisible(false);
    // A right-click emits customContextMenuRequested with a point in the dialog's coordinates,
    // which is mapped to global coordinates for the popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { Main_PopupMenu->popup(mapToGlobal(p)); });
}

// --- dialogs

TCF_Dialog_Form7::TCF_Dialog_Form7(QWidget *parent) : TCF_Global_Form7(parent)
{
    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Confirma a operação"));
    B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStringLiteral("Cancelar a operação"));
    // Both buttons pass through done(), so close queries run on Cancela as well as on OK.
    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
}

// --- detail screens

TCF_DetailGrid7::TCF_DetailGrid7(QWidget *parent) : TCF_Global_Form7(parent)
{
    B_Novo = addToolButton(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Gravar e inserir um registro"));
    B_Grava = addToolButton(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"));
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QString());
    // Novo runs the subclass's FormShow hook again.
    connect(B_Novo, &QToolButton::clicked, this, [this] { FormShow(); });
    connect(B_Sair, &QToolButton::clicked, this, &QWidget::close);

    Main_PopupMenu = makePopup(QStringLiteral("Main_PopupMenu"));
    Novo = addMenuAction(Main_PopupMenu, QStringLiteral("Novo"), QStringLiteral("&Novo"), Qt::Key_Insert);
    Grava = addMenuAction(Main_PopupMenu, QStringLiteral("Grava"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S));
    Sair = addMenuAction(Main_PopupMenu, QStringLiteral("Sair"), QStringLiteral("&Sair"), QKeySequence(Qt::CTRL | Qt::Key_F4));
    // Menu actions click the buttons, so a subclass that connects only to a button's clicked
    // signal also gets the shortcut.
    connect(Novo, &QAction::triggered, B_Novo, &QToolButton::click);
    connect(Grava, &QAction::triggered, B_Grava, &QToolButton::click);
    connect(Sair, &QAction::triggered, this, &QWidget::close);

    Grid_PopupMenu = makePopup(QStringLiteral("Grid_PopupMenu"));
    // These actions are added to the dialog, so their shortcuts work even though this class never
    // pops up Grid_PopupMenu. Ctrl+Enter gets past the Enter filter because it carries a modifier.
    Adiciona = addMenuAction(Grid_PopupMenu, QStringLiteral("Adiciona"), QStringLiteral("&Adiciona"), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Modifica = addMenuAction(Grid_PopupMenu, QStringLiteral("Modifica"), QStringLiteral("&Modifica"), QKeySequence(Qt::CTRL | Qt::Key_Return));
    Exclui = addMenuAction(Grid_PopupMenu, QStringLiteral("Exclui"), QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // A right-click on the screen shows only the main menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { Main_PopupMenu->popup(mapToGlobal(p)); });
}
