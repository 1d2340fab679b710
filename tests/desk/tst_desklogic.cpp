/*
 * Tests DeskLogic's widget-free rules. These cover building and moving the Sunday-to-Saturday
 * week, the schedule boxes and the day filter they yield, and the legend, colour and image of each
 * client kind and status. They also cover the kind table's consistency, the per-day counters and
 * dashboard, and the search criterion built from typed text. Every case passes "today" explicitly,
 * so no result depends on the clock.
 */
#include "rules/colors.h"
#include "desk/desklogic.h"
#include "frame/format.h"

#include <QtTest>

using namespace DeskLogic;

// Registers QList<QDate> with the meta-type system so it can be held in a QVariant or a test data
// column.
Q_DECLARE_METATYPE(QList<QDate>)

class TestDeskLogic : public QObject {
    Q_OBJECT
private slots:
    void currentWeekRunsSundayToSaturday_data()
    {
        // Each row pairs a day with the Sunday that opens its week, including a Sunday, a
        // Saturday, and weeks crossing a month and a year.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("sunday");
        QTest::newRow("tuesday") << QDate(2026, 12, 15) << QDate(2026, 12, 13);
        QTest::newRow("sunday itself") << QDate(2026, 12, 13) << QDate(2026, 12, 13);
        QTest::newRow("saturday") << QDate(2026, 12, 19) << QDate(2026, 12, 13);
        QTest::newRow("month start") << QDate(2026, 10, 1) << QDate(2026, 9, 27);
        QTest::newRow("year end") << QDate(2026, 12, 31) << QDate(2026, 12, 27);
    }
    void currentWeekRunsSundayToSaturday()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, sunday);
        const QList<QDate> w = currentWeek(today);
        QCOMPARE(w.size(), 7);
        QCOMPARE(w.first(), sunday);
        QCOMPARE(w.last(), sunday.addDays(6));
        QVERIFY(w.contains(today));
        // weekdayNumber counts Sunday as 1 and Saturday as 7.
        QCOMPARE(weekdayNumber(sunday), 1);
        QCOMPARE(weekdayNumber(sunday.addDays(6)), 7);
    }

    void weekNavigation()
    {
        const QDate today(2026, 12, 31); // Thursday, the year turns inside the next week
        // The current week disables Previous, selects today and does not flag an empty list. A
        // later week selects no day and sets emptyList.
        WeekStrip w = montaSemana(WeekMove::Current, today, {});
        QVERIFY(!w.previousEnabled && w.selectToday && !w.emptyList);
        w = montaSemana(WeekMove::Next, today, w.dates);
        QCOMPARE(w.dates.first(), QDate(2027, 1, 3));
        QVERIFY(w.previousEnabled && !w.selectToday && w.emptyList);
        w = montaSemana(WeekMove::Next, today, w.dates);
        // Two Nexts then one Previous land on the week after the current one, not on the current
        // week.
        w = montaSemana(WeekMove::Previous, today, w.dates);
        QCOMPARE(w.dates.first(), QDate(2027, 1, 3));
        QVERIFY(w.previousEnabled && w.emptyList);
        w = montaSemana(WeekMove::Previous, today, w.dates); // back to the current week: today selected again
        QCOMPARE(w.dates, currentWeek(today));
        QVERIFY(!w.previousEnabled && w.selectToday);
        w = montaSemana(WeekMove::Previous, today, w.dates); // never before the current week
        QCOMPARE(w.dates, currentWeek(today));
        QVERIFY(isCurrentWeek(w.dates, today));
    }

    void scheduleBoxesKeepOneChecked_data()
    {
        QTest::addColumn<int>("unchecked");
        QTest::addColumn<bool>("agendados");
        QTest::addColumn<bool>("semAgenda");
        // In every row all three boxes start unchecked. Sem Agenda is re-checked unless it was the
        // last one unchecked, in which case Agendados is. Atrasados is never the one re-checked.
        QTest::newRow("last was Agendados") << int(ScheduleBox::Agendados) << false << true;
        QTest::newRow("last was Atrasados") << int(ScheduleBox::Atrasados) << false << true;
        QTest::newRow("last was Sem Agenda") << int(ScheduleBox::SemAgenda) << true << false;
    }
    void scheduleBoxesKeepOneChecked()
    {
        QFETCH(int, unchecked);
        QFETCH(bool, agendados);
        QFETCH(bool, semAgenda);
        KindBoxes b;
        b.agendados = b.atrasados = b.semAgenda = false;
        b = keepOneScheduleBox(b, ScheduleBox(unchecked));
        QCOMPARE(b.agendados, agendados);
        QCOMPARE(b.semAgenda, semAgenda);
        QVERIFY(!b.atrasados);
        // Depends on a default KindBoxes having atrasados and semAgenda checked. With another box
        // still checked, the unchecked one stays unchecked.
        KindBoxes two;
        two.agendados = false; // others still checked: nothing changes
        two = keepOneScheduleBox(two, ScheduleBox::Agendados);
        QVERIFY(!two.agendados && two.atrasados && two.semAgenda);
    }

    void dayFilter_data()
    {
        QTest::addColumn<int>("mask"); // agendados, atrasados, semAgenda, vendas, semVendas
        QTest::addColumn<bool>("searchEmpty");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<bool>("hasDay");
        // kinds is the comma-joined list of kind letters to show. Sem agenda alone gives N,C;
        // atrasados with sem vendas gives B,L. With no box, the single "0" matches no row. With
        // search text, the day restriction is dropped and the attendance band shows.
        QTest::newRow("all boxes") << 0b11111 << true << "A,B,N,C,M,X,Z,L" << true;
        QTest::newRow("only sem agenda") << 0b00100 << true << "N,C" << true;
        QTest::newRow("only vendas") << 0b00010 << true << "M,X,Z" << true;
        QTest::newRow("atrasados and sem vendas") << 0b01001 << true << "B,L" << true;
        QTest::newRow("none matches nothing") << 0 << true << "0" << true;
        QTest::newRow("search covers the week") << 0b10000 << false << "A" << false;
    }
    void dayFilter()
    {
        QFETCH(int, mask);
        QFETCH(bool, searchEmpty);
        QFETCH(QString, kinds);
        QFETCH(bool, hasDay);
        KindBoxes b;
        // Any nonzero masked value converts to true.
        b.agendados = mask & 0b10000;
        b.atrasados = mask & 0b01000;
        b.semAgenda = mask & 0b00100;
        b.vendas = mask & 0b00010;
        b.semVendas = mask & 0b00001;
        const QDate today(2026, 12, 15);
        // The main check uses tomorrow. The last line shows that, for today, the attendance band
        // is visible even with an empty search.
        const DayFilter f = filtraDia(b, today.addDays(1), searchEmpty, today);
        QCOMPARE(f.kinds.join(QLatin1Char(',')), kinds);
        QCOMPARE(f.day.has_value(), hasDay);
        QCOMPARE(f.attendanceBandVisible, !searchEmpty);
        QVERIFY(filtraDia(b, today, true, today).attendanceBandVisible);
    }

    void legendAndColours_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("legend");
        QTest::addColumn<QColor>("colour");
        const QString ok = QStringLiteral("Liberado");
        const QString bl = QStringLiteral("Bloqueado");
        // A blocked status turns B and N into BL in red. L and M keep their legend and colour. A
        // and C share AG, and N and X share NH.
        QTest::newRow("A") << "A" << ok << "AG" << bgrColor(0x006200);
        QTest::newRow("C") << "C" << ok << "AG" << bgrColor(0x006200);
        QTest::newRow("B") << "B" << ok << "AT" << bgrColor(0xFF0080);
        QTest::newRow("L") << "L" << ok << "SV" << bgrColor(0x0196C0);
        QTest::newRow("M") << "M" << ok << "VR" << QColor(Qt::blue);
        QTest::newRow("N") << "N" << ok << "NH" << QColor(Qt::black);
        QTest::newRow("X") << "X" << ok << "NH" << QColor(Qt::black);
        QTest::newRow("blocked B is red") << "B" << bl << "BL" << QColor(Qt::red);
        QTest::newRow("blocked N is red") << "N" << bl << "BL" << QColor(Qt::red);
        QTest::newRow("blocked L stays ochre") << "L" << bl << "SV" << bgrColor(0x0196C0);
        QTest::newRow("blocked M stays blue") << "M" << bl << "VR" << QColor(Qt::blue);
    }
    void legendAndColours()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, status);
        QFETCH(QString, legend);
        QFETCH(QColor, colour);
        QCOMPARE(legenda(tipo, status), legend);
        QCOMPARE(rowTextColor(tipo, status), colour);
        // The image index is the legend's position in this fixed order, so reordering the images
        // means changing this list.
        QCOMPARE(legendImage(legend), int(QStringList({"VR", "SV", "AT", "AG", "BL", "NH"}).indexOf(legend)));
    }

    void kindTableHangsTogether()
    {
        using namespace WorklistKinds;
        // every letter drawn as a kind is listed by exactly one box
        QString drawn, listed;
        for (const Kind &k : kinds()) {
            // Each kind is found by its own code and by each of its letters. The sorted letters of
            // all kinds equal the sorted letters of all boxes, so no letter is left out of the
            // boxes or listed by two.
            QCOMPARE(byCode(QString(k.code)).code, k.code);
            for (char letter : k.letters)
                QCOMPARE(byLetter(QString(QLatin1Char(letter))).code, k.code);
            drawn += k.letters;
        }
        for (Box box : allBoxes)
            listed += byBox(box).boxLetters;
        std::sort(drawn.begin(), drawn.end());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, drawn);
        // A string of more than one letter, or an empty one, falls back to NH.
        QCOMPARE(byLetter(QStringLiteral("AC")).code, QLatin1String("NH")); // one letter, not a list
        QCOMPARE(byLetter(QString()).code, QLatin1String("NH"));
        // each strip has one item per place, left to right
        for (const QList<Item> &strip : {boxItems(), counterItems(), legendItems()}) {
            QCOMPARE(strip.size(), 5);
            for (int i = 0; i < strip.size(); ++i)
                QCOMPARE(strip[i].at, i);
        }
    }

    void countersFollowMineOrAll()
    {
        const QDate today(2026, 12, 15);
        const QList<QDate> week = currentWeek(today);
        // Each DayRow holds a day, the operator's own four counts and the four counts for all
        // operators. The first count of each set fills that day's slot.
        const QList<DayRow> rows{
            {today, {3, 2, 1, 4}, {30, 20, 10, 40}},
            {today.addDays(2), {5, 0, 0, 0}, {50, 0, 0, 0}},
        };
        const Dashboard previous{9, 9, 9, 9};
        CounterResult mine = atualizaContadores(rows, week, today, true, previous);
        // dayCounts is indexed by position in the week, Sunday at 0, so the Tuesday row lands at 2
        // and the Thursday row at 4.
        QCOMPARE(mine.dayCounts[2], 3.0); // Tuesday
        QCOMPARE(mine.dayCounts[4], 5.0);
        QCOMPARE(mine.dayCounts[0], 0.0);
        // The dashboard takes today's four counts in order: agendados 3, faltaAtender 2, atrasados
        // 1, semVendas 4.
        QCOMPARE(mine.dashboard.agendados, 3.0);
        QCOMPARE(mine.dashboard.faltaAtender, 2.0);
        QCOMPARE(mine.dashboard.atrasados, 1.0);
        QCOMPARE(mine.dashboard.semVendas, 4.0);
        CounterResult all = atualizaContadores(rows, week, today, false, previous);
        QCOMPARE(all.dayCounts[2], 30.0);
        QCOMPARE(all.dashboard.semVendas, 40.0);
        // another week: the dashboard still comes from today's row
        CounterResult next = atualizaContadores(rows, montaSemana(WeekMove::Next, today, week).dates, today, true, previous);
        QCOMPARE(next.dashboard.agendados, 3.0);
        // no row for today: the dashboard keeps its values; an empty list zeroes it
        CounterResult none = atualizaContadores({rows[1]}, montaSemana(WeekMove::Next, today, week).dates, today, true, previous);
        // With rows present but none for today, the previous dashboard of 9s is kept. With no rows
        // at all, it is zeroed.
        QCOMPARE(none.dashboard.agendados, 9.0);
        QCOMPARE(atualizaContadores({}, week, today, true, previous).dashboard.agendados, 0.0);
        // countColor gives one colour for a zero count and another for a nonzero one. dayEnabled
        // rejects days before today.
        QCOMPARE(countColor(0), bgrColor(0xC0C0C0));
        QCOMPARE(countColor(2), bgrColor(0x808080));
        QVERIFY(!dayEnabled(today.addDays(-1), today));
        QVERIFY(dayEnabled(today, today));
    }

    void search_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("equality");
        QTest::addColumn<QString>("value");
        // Typed text is trimmed. A code is matched by equality, and the text fields by a LIKE
        // pattern wrapped in percent signs. A code of zero or blank text gives no criterion, which
        // clears the search.
        QTest::newRow("code by equality") << int(Codigo) << " 12 " << "CODIGO_CLIENTE" << true << "12";
        QTest::newRow("name anywhere") << int(NomeFantasia) << "pad" << "NOME_FANTASIA" << false << "%pad%";
        QTest::newRow("city") << int(Cidade) << "Campinas" << "DESC_CIDADE" << false << "%Campinas%";
        QTest::newRow("zero clears") << int(Codigo) << "0" << "" << false << "";
        QTest::newRow("empty clears") << int(RazaoSocial) << "  " << "" << false << "";
    }
    void search()
    {
        QFETCH(int, item);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(bool, equality);
        QFETCH(QString, value);
        const auto c = localizaRegistro(SearchItem(item), typed);
        QCOMPARE(c.has_value(), !field.isEmpty());
        if (!c)
            return;
        QCOMPARE(c->field, field);
        QCOMPARE(c->equality, equality);
        QCOMPARE(c->value.toString(), value);
    }

    void nameColumnAndAgents()
    {
        // NomeFantasia always shows the trade name and RazaoSocial never does. For other items,
        // "F" shows it and "R" does not.
        QVERIFY(showTradeName(NomeFantasia, QStringLiteral("R")));
        QVERIFY(!showTradeName(RazaoSocial, QStringLiteral("F")));
        QVERIFY(showTradeName(Data, QStringLiteral("F")));
        QVERIFY(!showTradeName(Data, QStringLiteral("R")));
        QCOMPARE(searchItems().at(Data), QStringLiteral("Data"));
        // agentChoice maps no agents to None, one to Single and several to Choose. Choose is what
        // makes the operator pick an agent.
        QCOMPARE(agentChoice(0), AgentChoice::None);
        QCOMPARE(agentChoice(1), AgentChoice::Single);
        QCOMPARE(agentChoice(3), AgentChoice::Choose);
    }
};

// rules without widgets or a database: no application with a screen
QTEST_GUILESS_MAIN(TestDeskLogic)
#include "tst_desklogic.moc"
