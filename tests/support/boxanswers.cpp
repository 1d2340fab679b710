/*
 * Answers the real message boxes of a test: the constructor clears the Dialogs handler and starts
 * a 10 ms timer that polls for a visible modal QMessageBox, whose text is checked against the
 * queued expectations in order to pick the button clicked, and misses are kept for report.
 */
#include "support/boxanswers.h"
#include "controls/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

QString caption(const QAbstractButton *b)
{
    // Mnemonic markers are dropped, so "&Yes" compares equal to "Yes".
    return b->text().remove(QLatin1Char('&'));
}

} // namespace

BoxAnswers::BoxAnswers()
{
    m_previous = Dialogs::handler();
    Dialogs::setHandler(nullptr);
    m_timer = new QTimer(this);
    m_timer->setInterval(10);
    // The timer is parented to this object, so polling stops when it is destroyed.
    connect(m_timer, &QTimer::timeout, this, [this] { answerOpenBox(); });
    m_timer->start();
}

BoxAnswers::~BoxAnswers()
{
    Dialogs::setHandler(m_previous);
}

BoxAnswers &BoxAnswers::expect(const QString &text, const QString &button)
{
    m_expected.append({text, button});
    return *this;
}

QString BoxAnswers::report() const
{
    QStringList r = m_unexpected;
    for (const Expected &e : m_expected)
        r << QStringLiteral("expected box never shown: %1").arg(e.text);
    return r.join(QLatin1Char('\n'));
}

bool BoxAnswers::answerOpenBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return false;
    answer(box);
    return true;
}

void BoxAnswers::answer(QMessageBox *box)
{
    const QString text = box->text();
    m_seen << text;
    QString button;
    // Only the head of the queue is tried, by substring, so expectations must be queued in the
    // order the boxes appear; an unmatched box leaves button empty, and the loop below then clicks
    // whichever button is listed first.
    if (!m_expected.isEmpty() && text.contains(m_expected.first().text))
        button = m_expected.takeFirst().button;
    else
        m_unexpected << QStringLiteral("unexpected box: %1").arg(text);
    for (QAbstractButton *b : box->buttons())
        if (button.isEmpty() || caption(b) == button) {
            b->click();
            return;
        }
    m_unexpected << QStringLiteral("no button \"%1\" on the box: %2").arg(button, text);
    if (QAbstractButton *first = box->buttons().value(0))
        first->click();
    else
        box->reject();
}
