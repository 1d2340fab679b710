/*
 * Checks that the screens show Portuguese, both in the program's dialog helper and in Qt's own
 * standard texts: message box buttons, the line edit context menu and date edit day names. Each
 * test builds its widgets directly and compares the texts they show, so it depends on the
 * translations and the locale being in place when the test runs.
 */
#include "controls/dialogs.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>

// The screens speak Portuguese: Qt's own texts too.
class TestPortuguese : public QObject {
    Q_OBJECT
private slots:
    // Each row names the button texts that must appear. The box may hold others, so the check is
    // containment, not equality.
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
        // createStandardContextMenu leaves the menu to the caller, so the unique_ptr deletes it.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList actions;
        for (QAction *a : menu->actions())
            actions << a->text().section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(actions.contains(QStringLiteral("&Copiar")), qPrintable(actions.join(QLatin1Char('|'))));
        QVERIFY(actions.contains(QStringLiteral("Selecionar tudo")));
        QDateEdit date(QDate(2026, 7, 3));
        date.setDisplayFormat(QStringLiteral("dddd, dd/MM/yyyy"));
        // The long day name comes from the locale, so this shows the locale itself is Portuguese,
        // not only the translations.
        QCOMPARE(date.text(), QStringLiteral("sexta-feira, 03/07/2026"));
    }
};

TM_TEST_MAIN(TestPortuguese)
#include "tst_portuguese.moc"
