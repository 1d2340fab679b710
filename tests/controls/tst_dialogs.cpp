/*
 * Checks the Dialogs service: Portuguese texts on standard buttons, context menus and dates; the
 * wait cursor during a guarded action and the arrow whenever the operator is asked something; and
 * message text shown as plain text cut to a bound. CursorWitness replaces the handler to note the
 * cursor at each message and to run modal screens. LoadingScreen notes the cursor as it shows and
 * again once its loop runs, then closes itself. Tests that change the handler depend on cleanup to
 * put the strict one back.
 */
#include "controls/dialogs.h"
#include "frame/errors.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

namespace {
Qt::CursorShape cursorNow()
{
    // With no override cursor set, the arrow is reported.
    return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::ArrowCursor;
}

// Answers at once and notes the cursor each message and modal screen met.
class CursorWitness : public Dialogs::Handler {
public:
    QList<Qt::CursorShape> atMessage;
    QMessageBox::StandardButton message(const Dialogs::Message &) override
    {
        atMessage << cursorNow();
        return QMessageBox::Ok;
    }
    // Runs the screen's own exec so its modal loop really runs. The screen passed in must be a
    // QDialog.
    int execModal(QWidget *screen) override { return qobject_cast<QDialog *>(screen)->exec(); }
};

// A screen that loads as it shows and closes itself once its loop runs.
class LoadingScreen : public QDialog {
public:
    Qt::CursorShape whileLoading = Qt::ArrowCursor, whileShown = Qt::ArrowCursor;

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        whileLoading = cursorNow();
        // Two nested zero timers let exec's loop run before whileShown is read, so it is taken
        // later than whileLoading and from inside the running loop.
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
                whileShown = cursorNow();
                // Ends exec, so the guarded action can go on without anyone answering.
                accept();
            });
        });
    }
};
} // namespace

// The dialogs service: Qt's own texts in Portuguese, the wait cursor, and what the
// operator reads is plain text of a bounded length, whatever the message holds.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Tests here replace the handler, so the strict one is put back after each of them.
    void cleanup() { installStrictDialogs(); }

    void standardButtons_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("confirmation") << int(Dialogs::Kind::Confirmation) << int(QMessageBox::Yes | QMessageBox::No)
                                      << QStringList{QStringLiteral("&Sim"), QStringLiteral("&Não")};
        QTest::newRow("warning") << int(Dialogs::Kind::Warning) << int(QMessageBox::Ok)
                                 << QStringList{QStringLiteral("OK")};
        QTest::newRow("question with cancel")
            << int(Dialogs::Kind::Confirmation) << int(QMessageBox::Yes | QMessageBox::Cancel)
            << QStringList{QStringLiteral("&Sim"), QStringLiteral("Cancelar")};
    }
    void standardButtons()
    {
        QFETCH(int, kind);
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        const auto box = Dialogs::messageBox({Dialogs::Kind(kind), QStringLiteral("Confirmação"),
                                              QStringLiteral("Confirma?"), QMessageBox::StandardButtons(buttons)});
        QStringList seen;
        for (QAbstractButton *b : box->buttons())
            seen << b->text();
        for (const QString &t : texts)
            QVERIFY2(seen.contains(t), qPrintable(seen.join(QLatin1Char('|'))));
    }

    void contextMenuAndDates()
    {
        QLineEdit edit;
        edit.setText(QStringLiteral("texto"));
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList actions;
        for (QAction *a : menu->actions())
            actions << a->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(actions.contains(QStringLiteral("&Copiar")), qPrintable(actions.join(QLatin1Char('|'))));
        QVERIFY(actions.contains(QStringLiteral("Selecionar tudo")));
        QDateEdit date(QDate(2026, 7, 3));
        date.setDisplayFormat(QStringLiteral("dddd, dd/MM/yyyy"));
        // The weekday name comes from the Portuguese locale.
        QCOMPARE(date.text(), QStringLiteral("sexta-feira, 03/07/2026"));
    }

    // An action shows the wait cursor until it ends, and hands the arrow back
    // whenever it waits for the operator.
    void waitCursor()
    {
        CursorWitness witness;
        Dialogs::setHandler(&witness);
        LoadingScreen screen;
        Qt::CursorShape inAction = Qt::ArrowCursor, afterScreen = Qt::ArrowCursor;
        // Returns false when the action throws, here after the TmError.
        const bool done = Dialogs::guarded([&] {
            inAction = cursorNow();
            Dialogs::warning(QStringLiteral("Aviso no meio da ação"));
            Dialogs::execModal(&screen);
            afterScreen = cursorNow();
            throw TmError(QStringLiteral("falhou"));
        });
        // The strict handler is restored before any check can return early while the local witness
        // is still installed.
        installStrictDialogs();
        QVERIFY(!done);
        QCOMPARE(inAction, Qt::WaitCursor);
        // Both messages met arrow cursors. The action shows only the warning itself, so the second
        // entry comes from a message met after the throw.
        QCOMPARE(witness.atMessage, (QList<Qt::CursorShape>{Qt::ArrowCursor, Qt::ArrowCursor}));
        QCOMPARE(screen.whileLoading, Qt::WaitCursor);
        QCOMPARE(screen.whileShown, Qt::ArrowCursor);
        // The wait cursor comes back once the modal screen has closed.
        QCOMPARE(afterScreen, Qt::WaitCursor);
        // No override cursor is left set after the action ends.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr); // nothing left behind
    }

    void plainBoundedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Markup comes back exactly as typed, because the box shows it as plain text.
        QTest::newRow("markup") << "<b>Erro</b> <a href='x'>aqui</a>" << "<b>Erro</b> <a href='x'>aqui</a>";
        QTest::newRow("a server's error page") << "Erro ao executar <html><body><h1>500</h1></body></html>"
                                               << "Erro ao executar <html><body><h1>500</h1></body></html>";
        // 100000 characters are cut to the first 4000 followed by "...".
        QTest::newRow("very long") << QString(100000, QLatin1Char('x')) << QString(4000, QLatin1Char('x')) + "...";
    }
    void plainBoundedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // With no handler, Dialogs::warning shows a real QMessageBox.
        Dialogs::setHandler(nullptr);
        Qt::TextFormat format = Qt::AutoText;
        QString seen;
        // The zero timer fires inside the box's modal loop, which is where the box can be read and
        // accepted.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            format = box->textFormat();
            seen = box->text();
            // A screenshot is saved only when TM_SHOTS_DIR is set, named after the data tag with
            // its spaces turned into dashes.
            if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
                box->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/mensagem-%1.png")
                                                                     .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
            box->accept();
        });
        Dialogs::warning(text);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(seen, shown);
    }
};

TM_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
