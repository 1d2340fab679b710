// The dialogs service's own message boxes: what the operator reads is plain text
// of a bounded length, whatever the message holds. Its status line: shown over
// the window with the wait cursor while a state lasts, then gone.
#include "controls/dialogs.h"
#include "frame/notices.h"
#include "frame/pgdriver.h"
#include "support/testdb.h"

#include <QLabel>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { installStrictDialogs(); }

    void plainBoundedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("markup") << "<b>Erro</b> <a href='x'>aqui</a>" << "<b>Erro</b> <a href='x'>aqui</a>";
        QTest::newRow("a server's error page") << "Erro ao executar <html><body><h1>500</h1></body></html>"
                                               << "Erro ao executar <html><body><h1>500</h1></body></html>";
        QTest::newRow("very long") << QString(100000, QLatin1Char('x')) << QString(4000, QLatin1Char('x')) + "...";
    }
    void plainBoundedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Dialogs::setHandler(nullptr);
        Qt::TextFormat format = Qt::AutoText;
        QString seen;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            format = box->textFormat();
            seen = box->text();
            if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
                box->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/mensagem-%1.png")
                                                                     .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
            box->accept();
        });
        Dialogs::warning(text);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(seen, shown);
    }

    void statusLine()
    {
        QWidget window;
        window.resize(900, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto statusLabel = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("lblStatusConexao"))
                    return qobject_cast<QLabel *>(w);
            return static_cast<QLabel *>(nullptr);
        };
        const int cursors = QApplication::overrideCursor() ? 1 : 0;
        // said twice while it lasts (a second attempt), taken back once
        Notices::status(connectionLostWaitMessage());
        Notices::status(connectionLostWaitMessage());
        QLabel *label = statusLabel();
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), connectionLostWaitMessage());
        QVERIFY(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
            label->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/conexao-perdida.png"));
        Notices::status(QString());
        QVERIFY(!label->isVisible());
        QCOMPARE(QApplication::overrideCursor() ? 1 : 0, cursors);
    }
};

TM_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
