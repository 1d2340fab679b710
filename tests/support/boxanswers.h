#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QMessageBox;
class QTimer;

namespace Dialogs {
class Handler;
}

// While it lives, message boxes are the real ones, shown modally as the operator
// sees them, and answered by reading them: the first expected text a box contains
// picks the button (by its caption, "&" ignored) that is clicked. A box that
// matches nothing expected is recorded and closed with its default answer.
class BoxAnswers : public QObject {
public:
    BoxAnswers();
    ~BoxAnswers() override;

    BoxAnswers &expect(const QString &text, const QString &button = QStringLiteral("OK"));
    bool done() const { return m_unexpected.isEmpty() && m_expected.isEmpty(); }
    QString report() const;
    const QStringList &seen() const { return m_seen; }
    int pending() const { return int(m_expected.size()); }

    // Answers the box now when one is up; true when it did.
    bool answerOpenBox();

private:
    struct Expected {
        QString text, button;
    };
    void answer(QMessageBox *box);

    QList<Expected> m_expected;
    QStringList m_seen, m_unexpected;
    QTimer *m_timer = nullptr;
    Dialogs::Handler *m_previous = nullptr;
};

#define VERIFY_BOXES(boxes) QVERIFY2((boxes).done(), qPrintable((boxes).report()))
