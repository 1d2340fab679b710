/*
 * Table-driven tests for tax identifier checking and masking, the Fmt formatting and parsing
 * functions, and bgrColor. Each _data slot builds named rows that the slot of the same name
 * fetches and compares against one call. The expected strings use a dot as the group separator and
 * a comma as the decimal separator, and dates are day/month/year.
 */
#include "rules/colors.h"
#include "frame/format.h"
#include "frame/taxid.h"
#include "support/testdb.h"

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    // Rows cover the same values with punctuation and without it, lower case letters, a wrong or
    // alphabetic check digit, one repeated digit, a symbol and a short value. Every row is checked
    // only against TaxId::valid's result.
    void taxIds_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("alphanumeric CNPJ") << QStringLiteral("12.ABC.345/01DE-35") << true;
        QTest::newRow("alphanumeric CNPJ, plain, lower case") << QStringLiteral("12abc34501de35") << true;
        QTest::newRow("alphanumeric CNPJ, wrong check digit") << QStringLiteral("12.ABC.345/01DE-36") << false;
        QTest::newRow("alphanumeric CNPJ, letter as check digit") << QStringLiteral("12.ABC.345/01DE-3A") << false;
        QTest::newRow("numeric CNPJ") << QStringLiteral("11.222.333/0001-81") << true;
        QTest::newRow("numeric CNPJ, plain") << QStringLiteral("00000000000191") << true;
        QTest::newRow("numeric CNPJ, wrong check digit") << QStringLiteral("11.222.333/0001-80") << false;
        QTest::newRow("one repeated digit") << QStringLiteral("11.111.111/1111-11") << false;
        QTest::newRow("CNPJ with a symbol") << QStringLiteral("12.AB*.345/01DE-35") << false;
        QTest::newRow("CPF") << QStringLiteral("111.444.777-35") << true;
        QTest::newRow("CPF, wrong check digit") << QStringLiteral("111.444.777-36") << false;
        QTest::newRow("CPF with a letter") << QStringLiteral("111.444.77A-35") << false;
        QTest::newRow("too short") << QStringLiteral("12.ABC.345/01DE") << false;
    }
    void taxIds()
    {
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(TaxId::valid(value), valid);
    }

    // A mask is applied only when the value fills it. Already formatted text, a value too short
    // for the mask, or an empty mask return the value unchanged.
    void taxIdMasks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        const QString cnpj = QString::fromLatin1(TaxId::CnpjMask);
        QTest::newRow("alphanumeric CNPJ") << QStringLiteral("12ABC34501DE35") << cnpj
                                           << QStringLiteral("12.ABC.345/01DE-35");
        QTest::newRow("already formatted") << QStringLiteral("12.ABC.345/01DE-35") << cnpj
                                           << QStringLiteral("12.ABC.345/01DE-35");
        QTest::newRow("numeric CNPJ") << QStringLiteral("11222333000181") << cnpj
                                      << QStringLiteral("11.222.333/0001-81");
        QTest::newRow("CPF") << QStringLiteral("11144477735") << QString::fromLatin1(TaxId::CpfMask)
                             << QStringLiteral("111.444.777-35");
        QTest::newRow("does not fill the mask") << QStringLiteral("12ABC345") << cnpj << QStringLiteral("12ABC345");
        QTest::newRow("no mask") << QStringLiteral("12ABC34501DE35") << QString() << QStringLiteral("12ABC34501DE35");
    }
    void taxIdMasks()
    {
        QFETCH(QString, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(TaxId::formatted(value, mask), expected);
    }

    // A format may hold up to three sections split by semicolons: positive, negative and zero.
    // ",0" asks for group separators, "0" for a required digit and "#" for an optional one.
    void formatFloat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands two decimals") << ",0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("long mask") << "#,###,###,##0.00" << 0.5 << "0,50";
        QTest::newRow("negative default sign") << ",0.00" << -1234.5 << "-1.234,50";
        // The negative section supplies its own parentheses and the value is shown without its
        // minus sign: -2.5 becomes (2,500).
        QTest::newRow("negative section") << ",0.000;(,0.000)" << -2.5 << "(2,500)";
        QTest::newRow("positive with negative section") << ",0.000;(,0.000)" << 1000.0 << "1.000,000";
        // With no decimals the value rounds rather than truncates: 1234.6 gives 1.235.
        QTest::newRow("no decimals") << ",0" << 1234.6 << "1.235";
        QTest::newRow("optional decimals") << "0.##" << 2.5 << "2,5";
        // With "#" before the point the zero integer part is dropped: 0.25 gives ,25.
        QTest::newRow("optional integer") << "#.00" << 0.25 << ",25";
        QTest::newRow("zero section") << "0.00;-0.00;zero" << 0.0 << "zero";
        // -0.001 rounds to zero at two decimals, and the result shows no minus sign.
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
        // Only day/month/year is accepted; an ISO date gives an invalid QDate.
        QVERIFY(!Fmt::parseDate(QStringLiteral("2026-12-31")).isValid());
        QCOMPARE(Fmt::number(-1234.5, 2), QStringLiteral("-1.234,50"));
        double v = 0;
        QVERIFY(Fmt::parseNumber(QStringLiteral("1.234,5"), &v));
        QCOMPARE(v, 1234.5);
        // A dot between digits is also taken as the decimal point here, giving 12.5.
        QVERIFY(Fmt::parseNumber(QStringLiteral("12.5"), &v));
        QCOMPARE(v, 12.5);
        QVERIFY(!Fmt::parseNumber(QStringLiteral("abc"), &v));
        // bgrColor reads the lowest byte as red and the highest as blue, so 0x6A240A gives red
        // 0x0A, green 0x24 and blue 0x6A.
        QCOMPARE(bgrColor(0x0000FF), QColor(Qt::red));
        QCOMPARE(bgrColor(0x6A240A), QColor(0x0A, 0x24, 0x6A));
    }
};

TM_TEST_MAIN(TestFormat)
#include "tst_format.moc"
