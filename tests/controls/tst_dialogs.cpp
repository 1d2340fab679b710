// The dialogs service's own message boxes: what the operator reads is plain text
// of a bounded length, whatever the message holds.
#include "controls/dialogs.h"
#include "support/testdb.h"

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
};

TM_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
