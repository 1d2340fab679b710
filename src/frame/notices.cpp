/*
 * Holds two process-wide callbacks, one for operator messages and one for a status line. Each is a
 * function-local static that its setter replaces. Every message helper goes through ask, and
 * without a callback the text goes to stderr.
 */
#include "frame/notices.h"

#include <cstdio>

namespace Notices {
namespace {

Sink &installed()
{
    static Sink sink;
    return sink;
}

StatusSink &statusSink()
{
    static StatusSink sink;
    return sink;
}

} // namespace

void setStatusSink(StatusSink sink) { statusSink() = std::move(sink); }

void status(const QString &text)
{
    if (const StatusSink &sink = statusSink())
        sink(text);
    else if (!text.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void setSink(Sink sink) { installed() = std::move(sink); }

int ask(Kind kind, const QString &text, int buttons)
{
    if (const Sink &sink = installed())
        return sink(kind, text, buttons);
    // Only the first 2000 characters are printed.
    std::fprintf(stderr, "%s\n", qPrintable(text.left(2000)));
    // Without a sink a confirmation answers No and every other kind answers Ok, so an unattended
    // run never confirms.
    return kind == Kind::Confirmation ? No : Ok;
}

void warning(const QString &text) { ask(Kind::Warning, text, Ok); }
void error(const QString &text) { ask(Kind::Error, text, Ok); }
void information(const QString &text) { ask(Kind::Information, text, Ok); }
void aviso(const QString &text) { ask(Kind::Aviso, text, Ok); }
void erro(const QString &text) { ask(Kind::Erro, text, Ok); }
void atencao(const QString &text) { ask(Kind::Atencao, text, Ok); }
bool confirm(const QString &text) { return ask(Kind::Confirmation, text, Yes | No) == Yes; }

} // namespace Notices
