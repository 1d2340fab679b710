/*
 * Drives a numeric edit and a three-dimensional label through simulated keys, focus moves and
 * painting, then checks their text, value, signals, colours and geometry. Data-driven rows give
 * the decimals, the starting text, the caret position and the keys, and each run builds a fresh
 * edit, so nothing carries over between rows. The focus tests need a shown, active window with a
 * second line edit to take the focus, because the edit changes its text and checks its range when
 * focus enters or leaves it. The label tests render the widget into an image and read pixel
 * colours along one row.
 */
#include "controls/TLabel3D.h"
#include "controls/TNumEdit.h"
#include "support/testdb.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

class TestNumEdit : public QObject {
    Q_OBJECT
private slots:
    // Rows set out the key rules by example. A dot or a comma both give the comma separator,
    // letters are dropped, and zero decimals refuse the separator. A digit goes in at the caret
    // and decimals past the limit fall off the end: 1,|23 plus 9 makes 1,923, kept as 1,92. A
    // second separator only moves the caret behind the first: 12,34 then ,5 makes 12,534, kept as
    // 12,53. Minus toggles the sign.
    void typing_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("dot becomes the separator") << 2 << "" << 0 << "12.5" << "12,5" << 12.5;
        QTest::newRow("comma is the separator") << 2 << "" << 0 << "12,5" << "12,5" << 12.5;
        QTest::newRow("letters refused") << 2 << "" << 0 << "1a2b" << "12" << 12.0;
        QTest::newRow("no decimals refuses the separator") << 0 << "" << 0 << "1,2.3" << "123" << 123.0;
        QTest::newRow("decimals cap at the end") << 2 << "" << 0 << "1,234" << "1,23" << 1.23;
        QTest::newRow("full decimals overwrite") << 2 << "1,23" << 2 << "9" << "1,92" << 1.92;
        QTest::newRow("second separator moves behind the first") << 2 << "12,34" << 0 << ",5" << "12,53" << 12.53;
        // A comma typed into 12|345 makes 12,345, and the third decimal is dropped to fit two
        // decimals.
        QTest::newRow("separator cuts extra digits") << 2 << "12345" << 2 << "," << "12,34" << 12.34;
        QTest::newRow("minus toggles on") << 2 << "12" << 1 << "-" << "-12" << -12.0;
        QTest::newRow("minus toggles off") << 2 << "12" << 1 << "--" << "12" << 12.0;
        // The caret sat between 1 and 2 before the minus and stays before the 2, so the 5 lands
        // there.
        QTest::newRow("minus keeps the caret's digit") << 2 << "12" << 1 << "-5" << "-152" << -152.0;
    }
    void typing()
    {
        QFETCH(int, decimals);
        QFETCH(QString, initial);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(double, value);
        TNumEdit edit;
        edit.setDecimals(decimals);
        edit.setText(initial);
        edit.setCursorPosition(cursor);
        // Deselecting makes the keys go in at the caret instead of replacing selected text, as a
        // line edit does with a selection.
        edit.deselect();
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.Value(), value);
    }

    // Dots are thousand marks and are dropped. The first comma is the decimal point and later
    // commas are dropped too, so 1,2,3 reads as 1.23. Empty text reads as zero.
    void valueFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("thousands and decimals") << "1.234,5" << 1234.5;
        QTest::newRow("negative") << "-1.234,50" << -1234.5;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("only the first separator") << "1,2,3" << 1.23;
    }
    void valueFromText()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(TNumEdit::valueFromText(text), value);
    }

    // Without focus the value shows thousand marks and two decimals. Gaining focus removes the
    // marks and selects all of the text. With the marks switched off, leaving keeps the plain
    // form.
    void displayAndFocus()
    {
        QWidget w;
        auto *edit = new TNumEdit(&w);
        auto *other = new QLineEdit(&w);
        auto *lay = new QVBoxLayout(&w);
        lay->addWidget(edit);
        lay->addWidget(other);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Focus is moved away first, so the value is set while the edit is unfocused and gets the
        // display form.
        other->setFocus();
        edit->setValue(1234567.5);
        QCOMPARE(edit->text(), QStringLiteral("1.234.567,50"));
        edit->setFocus();
        // Focus arrives through the event loop, so the check polls until it has happened.
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("1234567,50"));
        QCOMPARE(edit->selectedText(), edit->text());
        edit->setShowSeparator(false);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("1234567,50"));
    }

    // Leaving with a value outside 1..100 emits OnOutOfRange once and pulls focus back with the
    // text selected. A value inside lets focus go, adds no signal and shows two decimals.
    void outOfRangeKeepsTheFocus()
    {
        QWidget w;
        auto *edit = new TNumEdit(&w);
        auto *other = new QLineEdit(&w);
        auto *lay = new QVBoxLayout(&w);
        lay->addWidget(edit);
        lay->addWidget(other);
        edit->setMinValue(1);
        edit->setMaxValue(100);
        QSignalSpy spy(edit, &TNumEdit::OnOutOfRange);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        edit->setText(QStringLiteral("150"));
        other->setFocus();
        // The count is already 1 right after setFocus, before focus has come back, so the signal
        // is emitted while focus is leaving.
        QCOMPARE(spy.count(), 1);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), edit->text());
        edit->setText(QStringLiteral("50"));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("50,00"));
    }

    // Highlight, shadow and caption are painted in three passes.
    void label3DPainting()
    {
        TLabel3D label(QStringLiteral("\u2588")); // a solid block shows each pass's edge
        QFont f = label.font();
        f.setPixelSize(40);
        label.setFont(f);
        label.setCaption(label.Caption());
        label.setDepthHigh(2);
        label.setDepthShadow(2);
        label.setFontColor(Qt::blue);
        label.setAutoSize(false);
        label.resize(80, 80);
        const QImage img = label.grab().toImage();
        // scan the middle row for the block's left and right edges
        const int y = 30;
        // The default highlight is white and the shadow black, as the swap under lsLowered shows,
        // and the caption is blue. Along row 30 the first white pixel is the highlight's left
        // edge, the first blue pixel the caption's left edge and the last black pixel the shadow's
        // right edge.
        int firstWhite = -1, lastBlack = -1, blue = -1;
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == Qt::white && firstWhite < 0)
                firstWhite = x;
            if (c == Qt::black)
                lastBlack = x;
            if (c == Qt::blue && blue < 0)
                blue = x;
        }
        // The order white, then blue, then black puts the highlight to the left of the caption and
        // the shadow to the right; the message prints the three positions when this fails.
        QVERIFY2(firstWhite >= 0 && blue > firstWhite && lastBlack > blue,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(firstWhite).arg(blue).arg(lastBlack)));
        QCOMPARE(blue - firstWhite, 2);        // caption shifted by DepthHigh
        label.setStyle(lsLowered);              // colours swap
        QCOMPARE(label.ColorHigh(), QColor(Qt::black));
        QCOMPARE(label.ColorShadow(), QColor(Qt::white));
        label.setStyle(lsFloating);
        // Floating sets the depths itself: the shadow depth of 2 set above becomes 5 and the
        // highlight depth becomes 0.
        QCOMPARE(label.DepthShadow(), 5);
        QCOMPARE(label.DepthHigh(), 0);
    }

    // A right-aligned label that sizes itself grows to the left when its caption gets longer. The
    // right edge stays where it was and the width still fits the whole new text.
    void label3DAutoSizeKeepsRightEdge()
    {
        QWidget parent;
        auto *label = new TLabel3D(QStringLiteral("R$ 1,00"), &parent);
        label->setAlignment(Qt::AlignRight);
        label->move(100, 10);
        const int right = label->geometry().right();
        label->setCaption(QStringLiteral("R$ 1.234.567,00"));
        QCOMPARE(label->geometry().right(), right);
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->Caption()));
    }
};

TM_TEST_MAIN(TestNumEdit)
#include "tst_numedit.moc"
