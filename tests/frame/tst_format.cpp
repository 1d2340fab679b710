#include "rules/colors.h"
#include "frame/format.h"
#include "support/testdb.h"

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void formatFloat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands two decimals") << ",0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("long mask") << "#,###,###,##0.00" << 0.5 << "0,50";
        QTest::newRow("negative default sign") << ",0.00" << -1234.5 << "-1.234,50";
        QTest::newRow("negative section") << ",0.000;(,0.000)" << -2.5 << "(2,500)";
        QTest::newRow("positive with negative section") << ",0.000;(,0.000)" << 1000.0 << "1.000,000";
        QTest::newRow("no decimals") << ",0" << 1234.6 << "1.235";
        QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
        QTest::newRow("optional integer") << "#.00" << 0.25 << ",25";
        QTest::newRow("zero section") << "0.00;-0.00;zero" << 0.0 << "zero";
        QTest::newRow("tiny negative is zero") << ",0.00" << -0.001 << "0,00";
    }
    void formatFloat()
    {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Fmt::formatFloat(format, value), expected);
    }

    void datesAndNumbers()
    {
        QCOMPARE(Fmt::date(QDate(2026, 1, 5)), QStringLiteral("05/01/2026"));
        QCOMPARE(Fmt::parseDate(QStringLiteral("31/12/2026")), QDate(2026, 12, 31));
        QVERIFY(!Fmt::parseDate(QStringLiteral("2026-12-31")).isValid());
        QCOMPARE(Fmt::number(-1234.5, 2), QStringLiteral("-1.234,50"));
        double v = 0;
        QVERIFY(Fmt::parseNumber(QStringLiteral("1.234,5"), &v));
        QCOMPARE(v, 1234.5);
        QVERIFY(Fmt::parseNumber(QStringLiteral("12.5"), &v));
        QCOMPARE(v, 12.5);
        QVERIFY(!Fmt::parseNumber(QStringLiteral("abc"), &v));
        QCOMPARE(bgrColor(0x0000FF), QColor(Qt::red));
        QCOMPARE(bgrColor(0x6A240A), QColor(0x0A, 0x24, 0x6A));
    }
};

TM_TEST_MAIN(TestFormat)
#include "tst_format.moc"
