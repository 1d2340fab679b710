#pragma once
#include <QString>
#include <functional>

// How code below the screens speaks to the operator: a message of a kind with its
// buttons, answered by the sink the user-interface layer installs (the dialogs
// service). Without a sink, messages go to the error output and take the default.
namespace Notices {

enum class Kind {
    Warning,      // toolkit message dialog, warning icon
    Error,        // error icon
    Information,  // information icon
    Confirmation, // yes/no question
    Aviso,        // ".:Aviso:." topmost warning box of the order rules
    Erro,         // ".:Erro:." topmost box of the stock check
    Atencao,      // error icon, "Atenção" caption (catalogue refusals)
};

// Buttons and answers, with the toolkit's values.
enum Button : int {
    NoButton = 0,
    Ok = 0x00000400,
    Yes = 0x00004000,
    No = 0x00010000,
    Cancel = 0x00400000,
};

using Sink = std::function<int(Kind kind, const QString &text, int buttons)>;
void setSink(Sink sink);

int ask(Kind kind, const QString &text, int buttons);
void warning(const QString &text);
void error(const QString &text);
void information(const QString &text);
// Yes/no question; true for yes.
bool confirm(const QString &text);
void aviso(const QString &text);
void erro(const QString &text);
void atencao(const QString &text);

// A state the operator sees while it lasts, without a button (a lost connection
// being sought); an empty text ends it. The user-interface layer installs the sink;
// without one the text goes to the error output.
using StatusSink = std::function<void(const QString &text)>;
void setStatusSink(StatusSink sink);
void status(const QString &text);

} // namespace Notices
