#pragma once
#include "controls/dialogs.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <functional>

// Replaces message boxes and modal screens with a script of expected texts and
// answers while it lives. A message that differs from the next expected one, or
// comes when none is expected, is recorded as a failure.
class DialogScript : public Dialogs::Handler {
public:
    DialogScript();
    ~DialogScript() override;

    DialogScript &expect(Dialogs::Kind kind, const QString &text,
                         QMessageBox::StandardButton answer = QMessageBox::Ok);
    // The next modal screen is handed to this function instead of being shown.
    DialogScript &onModal(std::function<int(QWidget *)> handler);

    // Every expectation met and nothing unexpected seen.
    bool done() const { return m_failures.isEmpty() && m_expected.isEmpty() && m_modals.isEmpty(); }
    QString report() const;
    const QList<Dialogs::Message> &seen() const { return m_seen; }

    QMessageBox::StandardButton message(const Dialogs::Message &m) override;
    int execModal(QWidget *screen) override;

private:
    struct Expected {
        Dialogs::Kind kind;
        QString text;
        QMessageBox::StandardButton answer;
    };
    QList<Expected> m_expected;
    QList<std::function<int(QWidget *)>> m_modals;
    QList<Dialogs::Message> m_seen;
    QStringList m_failures;
    Dialogs::Handler *m_previous = nullptr;
};

// Fails the calling test, at this line, with the script's report unless every
// expectation was met and nothing unexpected seen.
#define VERIFY_SCRIPT(script) QVERIFY2((script).done(), qPrintable((script).report()))

// Installed by every test program: messages and modal screens outside a script
// are logged as failures and answered at once, never shown.
void installStrictDialogs();
int unexpectedDialogs();
