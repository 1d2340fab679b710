/*
 * Routes every message box and modal screen through a replaceable Handler, and manages the wait
 * cursor around guarded actions. handler() picks the set handler first, then a host-sink handler
 * when the application carries the sink property, and otherwise the real handler, which shows
 * windows. Counters of busy actions and of operator turns are kept by scoped guards and decide the
 * wait cursor: it is on while a guarded action runs, and off while a message or a loaded modal
 * screen waits. install routes the lower layer's notices and status text here.
 */
#include "controls/dialogs.h"
#include "frame/errors.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <memory>
#include <optional>

namespace Dialogs {
namespace {

QString captionOf(Kind k)
{
    switch (k) {
    case Kind::Warning: return QStringLiteral("Aviso");
    case Kind::Error: return QStringLiteral("Erro");
    case Kind::Information: return QStringLiteral("Informação");
    case Kind::Confirmation: return QStringLiteral("Confirmação");
    case Kind::Aviso: return QStringLiteral(".:Aviso:.");
    case Kind::Erro: return QStringLiteral(".:Erro:.");
    case Kind::Atencao: return QStringLiteral("Atenção");
    }
    return {};
}

// Text past this many characters is cut and ends in "...".
constexpr qsizetype MaxShownText = 4000;

class RealHandler : public Handler {
public:
    QMessageBox::StandardButton message(const Message &m) override
    {
        const std::unique_ptr<QMessageBox> box = messageBox(m, QApplication::activeWindow());
        // The box is parented to the active window; its exec result is the button pressed.
        return QMessageBox::StandardButton(box->exec());
    }

    int execModal(QWidget *screen) override
    {
        if (auto *dlg = qobject_cast<QDialog *>(screen))
            return dlg->exec();
        // a window that is not a dialog: modal until it is hidden or destroyed
        QPointer<QWidget> w(screen);
        // The window is made application modal and shown if it is hidden.
        w->setWindowModality(Qt::ApplicationModal);
        if (!w->isVisible())
            w->show();
        QEventLoop loop;
        struct Watcher : QObject {
            QEventLoop *loop;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // Hide or close ends the loop. Returning false lets the window still get the
                // event.
                if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
                    loop->quit();
                return false;
            }
        } watcher;
        watcher.loop = &loop;
        w->installEventFilter(&watcher);
        // Destruction ends the loop too, which is why the QPointer is checked afterwards.
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        if (w)
            w->removeEventFilter(&watcher);
        return 0;
    }
};

// Hands messages to the host's sink; nothing is shown and nothing waits.
class HostHandler : public Handler {
public:
    QObject *sink = nullptr;

    QMessageBox::StandardButton message(const Message &m) override
    {
        report(m.caption, m.text);
        // The first of No, Cancel and Ok that is offered is returned. Yes|No gives No, and Yes
        // alone gives NoButton.
        for (QMessageBox::StandardButton b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
            if (m.buttons & b)
                return b;
        return QMessageBox::NoButton;
    }

    int execModal(QWidget *screen) override
    {
        report(screen->windowTitle(), QStringLiteral("(tela modal)"));
        // The screen is never shown, so it counts as rejected.
        return QDialog::Rejected;
    }

private:
    void report(const QString &caption, const QString &text)
    {
        // With a direct connection, the sink's message has run before this returns.
        QMetaObject::invokeMethod(sink, "message", Qt::DirectConnection, Q_ARG(QString, caption), Q_ARG(QString, text));
    }
};

// The wait cursor: on while an action runs, off while the operator is asked
// something inside it (a message, a modal screen once it has loaded).
int busyActions = 0;
int operatorsTurns = 0;
bool waitCursorShown = false;

void syncWaitCursor()
{
    // Only a GUI application gets a cursor; a plain core application never does.
    const bool want = busyActions > 0 && operatorsTurns == 0
                      && qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Acting only on transitions keeps at most one override of this cursor on Qt's stack.
    if (want == waitCursorShown)
        return;
    if (want)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    waitCursorShown = want;
}

struct BusyAction {
    // Each guard counts up on creation and down on destruction, then brings the cursor in line.
    BusyAction() { ++busyActions, syncWaitCursor(); }
    ~BusyAction() { --busyActions, syncWaitCursor(); }
};

struct OperatorsTurn {
    OperatorsTurn() { ++operatorsTurns, syncWaitCursor(); }
    ~OperatorsTurn() { --operatorsTurns, syncWaitCursor(); }
};

RealHandler realHandler;
HostHandler hostHandler;
Handler *current = nullptr;

QObject *hostSink()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // No application, or no such property, gives null.
    return app ? app->property(HostSinkProperty).value<QObject *>() : nullptr;
}

// A passing state over the active window, with the wait cursor: painted at once,
// since the statement that waits holds the event loop.
void showStatus(const QString &text)
{
    // One label is reused across calls; the QPointer goes null if it is deleted.
    static QPointer<QLabel> label;
    static bool waiting = false;
    // widgets live on the user-interface thread only
    const QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<const QApplication *>(app) || QThread::currentThread() != app->thread())
        return;
    // Empty text hides the label and restores the cursor only if this function set it.
    if (text.isEmpty()) {
        if (label)
            label->hide();
        if (waiting)
            QApplication::restoreOverrideCursor();
        waiting = false;
        return;
    }
    if (!label) {
        label = new QLabel;
        label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        label->setObjectName(QStringLiteral("lblStatusConexao"));
        label->setStyleSheet(QStringLiteral("QLabel { background: #FFF4C4; color: black; border: 1px solid #A08000;"
                                            " padding: 10px 16px; font-size: 10pt; }"));
    }
    label->setText(text);
    label->adjustSize();
    if (const QWidget *over = QApplication::activeWindow())
        label->move(over->geometry().center() - label->rect().center());
    label->show();
    label->repaint();
    // waiting keeps this override separate from syncWaitCursor's and sets it once per run of
    // statuses.
    if (!waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting = true;
}

} // namespace

std::unique_ptr<QMessageBox> messageBox(const Message &m, QWidget *parent)
{
    // Warning stays the icon for Warning, Aviso and any other kind not listed.
    QMessageBox::Icon icon = QMessageBox::Warning;
    switch (m.kind) {
    case Kind::Error:
    case Kind::Erro:
    case Kind::Atencao: icon = QMessageBox::Critical; break;
    case Kind::Information: icon = QMessageBox::Information; break;
    case Kind::Confirmation: icon = QMessageBox::Question; break;
    default: break;
    }
    // a message is text, whatever it holds (a server's HTML page, markup), and a
    // bounded part of it: the box stays readable and quick to lay out
    QString text = m.text;
    if (text.size() > MaxShownText)
        text = text.left(MaxShownText) + QStringLiteral("...");
    auto box = std::make_unique<QMessageBox>(icon, m.caption, text, m.buttons, parent);
    box->setTextFormat(Qt::PlainText);
    // Aviso and Erro boxes stay above other windows.
    if (m.kind == Kind::Aviso || m.kind == Kind::Erro)
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

void install()
{
    Notices::setSink([](Kind kind, const QString &text, int buttons) {
        // The lower layer passes buttons as an int and gets the pressed button back as an int.
        return int(ask(kind, text, QMessageBox::StandardButtons(buttons)));
    });
    Notices::setStatusSink(showStatus);
}

void setHandler(Handler *h)
{
    current = h;
    install();
}
Handler *handler()
{
    if (current)
        return current;
    // The property is checked on every call, so a sink set later still takes effect.
    if (QObject *sink = hostSink()) {
        hostHandler.sink = sink;
        return &hostHandler;
    }
    return &realHandler;
}

QMessageBox::StandardButton ask(Kind kind, const QString &text, QMessageBox::StandardButtons buttons)
{
    // The turn hides the wait cursor while the message waits, even inside a guarded action.
    const OperatorsTurn turn;
    return handler()->message({kind, captionOf(kind), text, buttons});
}

void warning(const QString &text) { ask(Kind::Warning, text, QMessageBox::Ok); }
void error(const QString &text) { ask(Kind::Error, text, QMessageBox::Ok); }
void information(const QString &text) { ask(Kind::Information, text, QMessageBox::Ok); }
void aviso(const QString &text) { ask(Kind::Aviso, text, QMessageBox::Ok); }
void erro(const QString &text) { ask(Kind::Erro, text, QMessageBox::Ok); }

bool confirm(const QString &text)
{
    return ask(Kind::Confirmation, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

int execModal(QWidget *screen)
{
    // a screen loads its data as it shows, under the wait cursor; once its own
    // event loop runs, it is the operator's turn
    auto turn = std::make_shared<std::optional<OperatorsTurn>>();
    QTimer::singleShot(0, screen, [weak = std::weak_ptr(turn)] {
        if (const auto t = weak.lock(); t && !*t)
            t->emplace();
    });
    return handler()->execModal(screen);
}

bool guarded(const std::function<void()> &action)
{
    // The busy count lasts through the error message too; ask's turn hides the cursor while it
    // shows.
    const BusyAction busy;
    try {
        action();
        return true;
    } catch (const SilentAbort &) {
    } catch (const TmError &e) {
        error(e.message());
    } catch (const std::exception &e) {
        // Exceptions of other types are not caught here.
        error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace Dialogs
