/*
 * Scripts the module's messages and modal screens for tests: a DialogScript installs itself as the
 * Dialogs handler while it lives and answers each message from a queue of expected kinds and
 * texts, and each modal screen from a queue of functions, recording mismatches. Outside a script,
 * a file-level strict handler logs and counts whatever appears.
 */
#include "support/dialogscript.h"
#include "module/module.h"
#include "controls/uiservices.h"

// Gives the lower-case names used in failure lines; a value outside the listed kinds yields an
// empty string.
static QString kindName(Dialogs::Kind k)
{
    switch (k) {
    case Dialogs::Kind::Warning: return QStringLiteral("warning");
    case Dialogs::Kind::Error: return QStringLiteral("error");
    case Dialogs::Kind::Information: return QStringLiteral("information");
    case Dialogs::Kind::Confirmation: return QStringLiteral("confirmation");
    case Dialogs::Kind::Aviso: return QStringLiteral("aviso");
    case Dialogs::Kind::Erro: return QStringLiteral("erro");
    }
    return {};
}

DialogScript::DialogScript()
{
    // The replaced handler is kept so that the previous one, such as the strict handler, is back
    // once this script is destroyed.
    m_previous = Dialogs::handler();
    Dialogs::setHandler(this);
}

DialogScript::~DialogScript()
{
    Dialogs::setHandler(m_previous);
}

namespace {
// Outside any script a test never blocks on a window: a message or a modal
// screen is reported as a test failure and answered at once.
class StrictHandler : public Dialogs::Handler {
public:
    QMessageBox::StandardButton message(const Dialogs::Message &m) override
    {
        qCritical("unexpected %s box: %s", qPrintable(kindName(m.kind)), qPrintable(m.text));
        ++unexpected;
        // Confirmations get No and every other kind gets Ok, returned at once, so the code under
        // test goes on without a window.
        return m.kind == Dialogs::Kind::Confirmation ? QMessageBox::No : QMessageBox::Ok;
    }
    int execModal(QWidget *screen) override
    {
        qCritical("unexpected modal screen %s", screen ? qPrintable(screen->objectName()) : "");
        ++unexpected;
        return 0;
    }
    int unexpected = 0;
};
StrictHandler strict;
} // namespace

void installStrictDialogs()
{
    installUserInterfaceServices();
    // The handler is set after composition, so strict is the one in place when this returns.
    Module::compose();
    Dialogs::setHandler(&strict);
}

int unexpectedDialogs()
{
    return strict.unexpected;
}

DialogScript &DialogScript::expect(Dialogs::Kind kind, const QString &text, QMessageBox::StandardButton answer)
{
    m_expected.append({kind, text, answer});
    return *this;
}

DialogScript &DialogScript::onModal(std::function<int(QWidget *)> handler)
{
    m_modals.append(std::move(handler));
    return *this;
}

QString DialogScript::report() const
{
    QStringList r = m_failures;
    for (const Expected &e : m_expected)
        r << QStringLiteral("expected %1 never shown: %2").arg(kindName(e.kind), e.text);
    if (!m_modals.isEmpty())
        r << QStringLiteral("%1 modal screen(s) expected, not shown").arg(m_modals.size());
    return r.join(QLatin1Char('\n'));
}

QMessageBox::StandardButton DialogScript::message(const Dialogs::Message &m)
{
    m_seen.append(m);
    if (m_expected.isEmpty()) {
        m_failures << QStringLiteral("unexpected %1: %2").arg(kindName(m.kind), m.text);
        return m.kind == Dialogs::Kind::Confirmation ? QMessageBox::No : QMessageBox::Ok;
    }
    // Each message uses up one expectation even when it differs, so a single mismatch does not
    // shift the later ones, and the scripted answer is returned either way.
    const Expected e = m_expected.takeFirst();
    if (e.kind != m.kind || e.text != m.text)
        m_failures << QStringLiteral("expected %1 \"%2\", got %3 \"%4\"")
                          .arg(kindName(e.kind), e.text, kindName(m.kind), m.text);
    return e.answer;
}

int DialogScript::execModal(QWidget *screen)
{
    if (m_modals.isEmpty()) {
        m_failures << QStringLiteral("unexpected modal screen %1").arg(screen ? screen->objectName() : QString());
        return 0;
    }
    auto handler = m_modals.takeFirst();
    // The function's return value is what the caller gets in place of the screen's own result.
    return handler(screen);
}
