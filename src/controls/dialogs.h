#pragma once
#include "frame/notices.h"

#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

// Every message box and every modal screen of the module goes through here, so
// tests can replace them with a script.
namespace Dialogs {

// The kinds of message, shared with the code below the screens (frame/notices.h),
// whose messages this service answers once installed.
using Kind = Notices::Kind;

struct Message {
    Kind kind;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
};

class Handler {
public:
    virtual ~Handler() = default;
    virtual QMessageBox::StandardButton message(const Message &m) = 0;
    // Shows a modal screen and returns its result (QDialog::Accepted / Rejected,
    // or 0 for a window that is not a dialog).
    virtual int execModal(QWidget *screen) = 0;
};

// The handler in use; nullptr restores the real one.
void setHandler(Handler *handler);
// Makes this service answer the messages of the code below the screens. Done by the
// module's load step and by every handler change; safe to repeat.
void install();
Handler *handler();

// A host that runs without an operator (the shell's screenshot mode) sets this
// property of the application object to a QObject with an invokable
// `void message(QString caption, QString text)`. Unless a handler is set, every
// message and modal screen then goes to it instead of a window: messages are
// answered No, Cancel or Ok (the first offered), modal screens are rejected.
inline constexpr char HostSinkProperty[] = "telemarketingMessageSink";

// The box the real handler shows for a message, not yet shown.
std::unique_ptr<QMessageBox> messageBox(const Message &m, QWidget *parent = nullptr);

void warning(const QString &text);
void error(const QString &text);
void information(const QString &text);
// Yes/no question; true for yes.
bool confirm(const QString &text);
QMessageBox::StandardButton ask(Kind kind, const QString &text, QMessageBox::StandardButtons buttons);
void aviso(const QString &text);
void erro(const QString &text);

int execModal(QWidget *screen);

// Runs an action as an event handler does: a silent abort ends it, an error shows
// its message. Returns false when the action did not complete. The wait cursor
// shows while it runs, except while a message or a loaded modal screen waits for
// the operator.
bool guarded(const std::function<void()> &action);

// Connects the signal to an action run as guarded() runs it, while `context` lives.
template <typename Sender, typename Signal, typename Action>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, const QObject *context, Action action)
{
    return QObject::connect(sender, signal, context, [action]() mutable { guarded(action); });
}

} // namespace Dialogs
