/*
 * Binds a screen's buttons to record operations on one dataset and to an optional detail screen
 * shown modally. Every click runs through Dialogs::guarded and combines the controller's insert,
 * edit, remove or save with the caller's own handler, in the order each setter fixes. The detail
 * screen is built from the factory on its first display, using the window of the first wired
 * button, and is then kept. Closing it goes through a guard that saves, drops or keeps a pending
 * edit. A delete runs inside a transaction, and any failure undoes both the database work and the
 * dataset's cached change.
 */
#include "controls/TsgDataControl.h"
#include "controls/TCF_Global_Form7.h"
#include "dataset/dataset.h"
#include "controls/dialogs.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/transaction.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QSqlQuery>

namespace {
// Runs the detail screen's close guard for screens that are not base screens.
class CloseFilter : public QObject {
public:
    CloseFilter(QObject *parent, std::function<bool()> guard) : QObject(parent), m_guard(std::move(guard)) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Ignoring the event and returning true keeps the screen open; any other event, or a close
        // the guard allows, passes through untouched.
        if (e->type() == QEvent::Close && !m_guard()) {
            e->ignore();
            return true;
        }
        return false;
    }

private:
    std::function<bool()> m_guard;
};
} // namespace

TsgDataControl::TsgDataControl(QObject *owner) : QObject(owner) {}

TsgDataControl::~TsgDataControl()
{
    // m_detail is a QPointer, so a screen already destroyed elsewhere reads as null here and the
    // delete does nothing.
    delete m_detail.data();
}

void TsgDataControl::wire(QAbstractButton *button, std::function<void()> action)
{
    // Only the first wired button fixes the window; buttons wired later never change what the
    // factory receives.
    if (!m_parentWindow)
        m_parentWindow = button->window();
    // The action is captured by value so the connection still holds it after wire returns.
    connect(button, &QAbstractButton::clicked, this, [action] { Dialogs::guarded(action); });
}

void TsgDataControl::setButtonInsert(QAbstractButton *button, Handler own)
{
    wire(button, [this, own] {
        if (own)
            own();
        // The own handler runs before the append, so it sees the dataset as it was before the new
        // row.
        insert(true);
    });
}

void TsgDataControl::setButtonEdit(QAbstractButton *button, Handler own)
{
    wire(button, [this, own] {
        edit();
        if (own)
            own();
    });
}

void TsgDataControl::setButtonDelete(QAbstractButton *button, Handler own)
{
    wire(button, [this, own] {
        remove();
        if (own)
            own();
    });
}

void TsgDataControl::setButtonPost(QAbstractButton *button, Handler own)
{
    wire(button, [this, own] {
        if (own)
            own();
        save();
        // This line is reached only when save did not throw, so a failed save leaves the detail
        // screen open.
        if (m_detail && m_detail->isVisible())
            m_detail->close();
    });
}

void TsgDataControl::setButtonPostInsert(QAbstractButton *button, Handler own)
{
    wire(button, [this, own] {
        // Only an edit in progress is saved; the append that follows skips the detail screen, so
        // rows can be entered one after another from the same screen.
        if (m_table && m_table->isEditing())
            save();
        insert(false);
        if (own)
            own();
    });
}

QWidget *TsgDataControl::detail()
{
    if (!m_factory)
        return nullptr;
    // The screen is built once; if it is destroyed, the QPointer turns null and the next call
    // builds a new one. TCF_Global_Form7 screens get the guard as a close query; other screens get
    // an event filter parented to the screen, which dies with it.
    if (!m_detail) {
        m_detail = m_factory(m_parentWindow);
        if (auto *form = qobject_cast<TCF_Global_Form7 *>(m_detail.data()))
            form->addCloseQuery([this] { return closeGuard(); });
        else
            m_detail->installEventFilter(new CloseFilter(m_detail, [this] { return closeGuard(); }));
    }
    return m_detail;
}

void TsgDataControl::showDetail()
{
    QWidget *screen = detail();
    if (!screen)
        return;
    if (!m_firstTabField.isEmpty())
        if (auto *first = screen->findChild<QWidget *>(m_firstTabField))
            first->setFocus();
    Dialogs::execModal(screen);
}

// The detail screen closes freely unless the table is being edited; then the
// operator saves (Yes), drops the edit (No) or stays (Cancel).
bool TsgDataControl::closeGuard()
{
    // With no table, or no edit in progress, nothing is at stake and the close goes ahead.
    if (!m_table || !m_table->isEditing())
        return true;
    const auto answer = Dialogs::ask(Dialogs::Kind::Confirmation, QStringLiteral("Deseja gravar os dados alterados ?"),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return Dialogs::guarded([this] { save(); });
    if (answer == QMessageBox::No) {
        m_table->cancel();
        return true;
    }
    return false;
}

void TsgDataControl::insert(bool withDetail)
{
    if (!m_table)
        return;
    // A closed table is opened first so that the append has rows to work on.
    if (!m_table->isActive())
        m_table->open();
    m_table->append();
    if (withDetail)
        showDetail();
}

void TsgDataControl::edit()
{
    // On a closed or empty table, edit does nothing and no detail screen opens.
    if (!m_table || !m_table->isActive() || m_table->isEmpty())
        return;
    m_table->edit();
    showDetail();
}

void TsgDataControl::save()
{
    if (!m_table || !m_table->isEditing())
        return;
    m_table->post();
    m_table->applyUpdates();
}

void TsgDataControl::remove()
{
    if (!m_table || !m_table->isActive() || m_table->isEmpty())
        return;
    if (!Dialogs::confirm(QStringLiteral("Deseja excluir registro?")))
        return;
    QSqlDatabase db = m_table->database();
    Transaction t(db);
    try {
        // The isolation level is set only by the outermost transaction; a nested one keeps the
        // settings of the outer one.
        if (!t.isNested())
            execSqlOn(db, QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
        m_table->remove();
        // A positive result from applyUpdates counts as failure: SilentAbort goes to the catch
        // below, so the delete is rolled back without a further message.
        if (m_table->applyUpdates() > 0)
            throw SilentAbort(); // the reconcile handler has spoken
        t.commit();
    } catch (...) {
        // The rollback undoes the database work, and cancelUpdates brings the removed row back
        // into the dataset. The rethrow lets the guarded click handler see the failure.
        t.rollback();
        m_table->cancelUpdates();
        throw;
    }
}
