/*
 * Tests the frame's database helpers and widget helpers. initTestCase creates a sequence, a table
 * and two entities in the test database, grants them to vanto_user and then connects the module.
 * The helpers run through that module connection, which reaches Global_Library and the temporary
 * clausula_in rows. Slots run in declaration order and share one database, so the sequence values
 * and the config_vanto row depend on earlier slots. The widget slots build plain widget trees and
 * touch no database.
 */
#include "frame/errors.h"
#include "controls/widgethelpers.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QTextEdit>

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The setup runs through the test database's own exec before connectModule. The grants
        // give vanto_user select on both new objects, and rows 10 and 11 give one active and one
        // inactive entity.
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral(
            "CREATE SEQUENCE vanto_ven.seq_teste START 41;"
            "CREATE TABLE vanto_ven.teste_valor (codigo integer PRIMARY KEY, nome text, preco numeric);"
            "INSERT INTO vanto_ven.teste_valor VALUES (1, 'Um', 12.5), (2, 'Dois', NULL);"
            "GRANT SELECT ON vanto_ven.teste_valor TO vanto_user;"
            "GRANT USAGE, SELECT ON vanto_ven.seq_teste TO vanto_user;"
            "INSERT INTO vanto_ven.entidade (id_entidade, nome, ativa) VALUES (10, 'Ativa', 1), (11, 'Inativa', 0);"));
        db.connectModule();
    }

    void buscaValor_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariant>("expected");
        // Each row names the column to read, the key compared to codigo, an extra condition and
        // the expected value; a null QVariant means no value.
        QTest::newRow("text") << "nome" << QVariant(1) << QString() << QVariant(QStringLiteral("Um"));
        QTest::newRow("number as text") << "preco" << QVariant(1) << QString() << QVariant(QStringLiteral("12.5"));
        QTest::newRow("no row") << "nome" << QVariant(99) << QString() << QVariant();
        QTest::newRow("null column") << "preco" << QVariant(2) << QString() << QVariant();
        QTest::newRow("condition false") << "nome" << QVariant(1) << "codigo > 1" << QVariant();
        QTest::newRow("condition true") << "nome" << QVariant(2) << "codigo > 1" << QVariant(QStringLiteral("Dois"));
        // The key reaches the database as a bound value compared against the integer codigo
        // column, so this text fails the query instead of matching every row.
        QTest::newRow("quote in key is a value") << "nome" << QVariant(QStringLiteral("1' OR '1'='1")) << QString()
                                                 << QVariant(QStringLiteral("error"));
    }
    void buscaValor()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, key);
        QFETCH(QString, condition);
        QFETCH(QVariant, expected);
        QVariant got;
        try {
            got = BuscaValor(QStringLiteral("vanto_ven.teste_valor"), column, QStringLiteral("codigo"), key, condition);
        } catch (const TmError &) {
            got = QStringLiteral("error"); // a bound text that is not a number is refused by the database
        }
        // Nullness is compared first, so a missing row or a null column must come back null and
        // not as an empty string.
        QCOMPARE(got.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(got.toString(), expected.toString());
    }

    void configVantoEmptyThenValue()
    {
        // config_vanto starts empty and gives null. The inserted row stays in place for the rest
        // of the run.
        QVERIFY(BuscaConfigVanto(QStringLiteral("utiliza_tabela_preco")).isNull());
        TestDatabase::instance().exec(QStringLiteral("INSERT INTO vanto.config_vanto (utiliza_tabela_preco) VALUES (1)"));
        QCOMPARE(BuscaConfigVanto(QStringLiteral("utiliza_tabela_preco")).toInt(), 1);
    }

    void proximoSequencial()
    {
        // The sequence was created to start at 41, so the first call gives 41 and the second 42.
        // Spaces are trimmed and case does not matter.
        QCOMPARE(ProximoSequencial(QStringLiteral("  vanto_ven.seq_teste ")), 41.0);
        QCOMPARE(ProximoSequencial(QStringLiteral("VANTO_VEN.SEQ_TESTE")), 42.0);
        QString missing;
        try {
            ProximoSequencial(QStringLiteral("  vanto_ven.nao_existe  "));
        } catch (const TmError &e) {
            missing = e.message();
        }
        // The message names the sequence with its spaces trimmed.
        QCOMPARE(missing, QStringLiteral("Sequence vanto_ven.nao_existe não existe!"));
        // another failure keeps its own message
        QString other;
        try {
            // A table is not a sequence, and that failure must keep the database's own message
            // rather than the not-found text.
            ProximoSequencial(QStringLiteral("vanto_ven.teste_valor"));
        } catch (const TmError &e) {
            other = e.message();
        }
        QVERIFY2(!other.isEmpty() && !other.contains(QStringLiteral("não existe!")), qPrintable(other));
    }

    void clausulaInColumns_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("column");
        // Each value type must land in exactly one of the numero, data and caracter columns. Nine
        // billion is beyond 32 bits, and a date-time goes to data.
        QTest::newRow("int") << QVariant(7) << "numero";
        QTest::newRow("int64") << QVariant(qint64(9000000000LL)) << "numero";
        QTest::newRow("short") << QVariant::fromValue<qint16>(3) << "numero";
        QTest::newRow("double") << QVariant(2.5) << "numero";
        QTest::newRow("date") << QVariant(QDate(2026, 12, 15)) << "data";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 15), QTime(10, 0))) << "data";
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << "caracter";
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("bool") << QVariant(true) << "";
    }
    void clausulaInColumns()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, column);
        // Clears key 5 so each row counts only what it inserted.
        LimpaClausulaIn(5);
        QString error;
        try {
            InsereClausulaIn(5, value);
        } catch (const TmError &e) {
            error = e.message();
        }
        // Null and bool are refused with this message and leave no row for the key.
        if (column.isEmpty()) {
            QCOMPARE(error, QStringLiteral("Tipo de dado inválido!"));
            QSqlQuery q = execSql(QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 5"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QSqlQuery q = execSql(QStringLiteral("SELECT numero, data, caracter FROM vanto.clausula_in WHERE chave = 5"));
        QVERIFY(q.next());
        const int col = QStringList{QStringLiteral("numero"), QStringLiteral("data"), QStringLiteral("caracter")}.indexOf(column);
        // Only the column matching the value's type is filled; the other two stay null.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(q.value(i).isNull(), i != col);
        QVERIFY(!q.next());
    }

    // A whole list in one statement keeps every value exactly; none is a no-op.
    void clausulaInNumbers()
    {
        LimpaClausulaIn(6);
        // An empty list must insert nothing, so the five values below are the only rows.
        InsereClausulaInNumeros(6, {});
        const QList<double> values = {3, 1, 123456789012.0, 0.1, -7.25};
        InsereClausulaInNumeros(6, values);
        QSqlQuery q = execSql(QStringLiteral("SELECT numero FROM vanto.clausula_in WHERE chave = 6"));
        QList<double> got;
        while (q.next())
            got << q.value(0).toDouble();
        // Both lists are sorted because the SELECT has no ORDER BY. Values such as 123456789012
        // and 0.1 must come back equal as doubles.
        std::sort(got.begin(), got.end());
        QList<double> want = values;
        std::sort(want.begin(), want.end());
        QCOMPARE(got, want);
    }

    void clausulaInIsPrivateToTheSession()
    {
        LimpaClausulaIn(7);
        InsereClausulaIn(7, 1);
        InsereClausulaInNumeros(7, {2}); // the bulk fill writes the caller's session too
        // Another session sees none of key 7's rows. Its own insert and delete leave the caller's
        // rows alone, so the caller still counts 2: one from each insert helper.
        auto other = TestDatabase::instance().openOtherSession();
        const QString count = QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 7");
        QSqlQuery q = execSqlOn(other->DBXConnection(), count);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        execSqlOn(other->DBXConnection(), QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (7, 3)"));
        execSqlOn(other->DBXConnection(), QStringLiteral("DELETE FROM vanto.clausula_in WHERE chave = 7"));
        q = execSql(count);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    void serverClockAdvancesInsideATransaction()
    {
        QSqlDatabase db = Global_Library->DBXConnection();
        // Both reads happen inside one transaction; the rollback ends it. A transaction-start
        // timestamp would make b equal to a.
        QVERIFY(db.transaction());
        const QDateTime a = DataHoraServidor();
        QTest::qWait(1100); // the clock must move on inside one transaction
        const QDateTime b = DataHoraServidor();
        db.rollback();
        QVERIFY(a.isValid());
        QVERIFY2(b > a, qPrintable(a.toString() + QLatin1Char(' ') + b.toString()));
        // The server time is cut to whole seconds.
        QCOMPARE(a.time().msec(), 0);
    }

    void entidadeAtiva_data()
    {
        QTest::addColumn<double>("id");
        QTest::addColumn<int>("ativa");
        QTest::newRow("active") << 10.0 << 1;
        QTest::newRow("inactive") << 11.0 << 0;
        // A missing id gives 0, the same as an inactive entity.
        QTest::newRow("missing") << 999.0 << 0;
    }
    void entidadeAtiva()
    {
        QFETCH(double, id);
        QFETCH(int, ativa);
        QCOMPARE(EntidadeAtiva(id), ativa);
    }

    void textUtilities()
    {
        // Replacement happens once per match and does not rescan inserted text. An empty search
        // text leaves the string unchanged.
        QCOMPARE(SubstituiTexto(QStringLiteral("aXbXc"), QStringLiteral("X"), QStringLiteral("XX")), QStringLiteral("aXXbXXc"));
        QCOMPARE(SubstituiTexto(QStringLiteral("abc"), QString(), QStringLiteral("z")), QStringLiteral("abc"));
        const QStringList lines{QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral("cd")};
        QCOMPARE(LocalizaLinha(lines, QStringLiteral("c"), 0, 2), 1);
        QCOMPARE(LocalizaLinha(lines, QStringLiteral("c"), 2, 2), 2);
        QCOMPARE(LocalizaLinha(lines, QStringLiteral("c"), -1, 0), 1);
        QCOMPARE(LocalizaLinha(lines, QStringLiteral("C"), 0, 2), -1);
    }

    void habilitaControles()
    {
        QWidget screen;
        auto *panel = new QWidget(&screen);
        auto *edit = new QLineEdit(panel);
        auto *memo = new QTextEdit(&screen);
        auto *button = new QPushButton(&screen);
        auto *box = new QCheckBox(panel);
        auto *date = new QDateEdit(&screen);
        // a group box as a frame: its edit stays usable for reading, only read-only
        auto *frame = new QGroupBox(QStringLiteral("Cadastro"), &screen);
        auto *framed = new QLineEdit(frame);
        auto *framedBox = new QCheckBox(frame);
        // a radio group is switched as a whole, its buttons too
        auto *radios = new QGroupBox(QStringLiteral("Ação"), &screen);
        auto *radio = new QRadioButton(radios);
        new QRadioButton(radios);
        // not one of the kinds named: neither the combo nor its own edit is touched
        auto *combo = new QComboBox(&screen);
        combo->setEditable(true);
        // With false, line edits (those inside a plain group box too) stay enabled but become
        // read-only. The memo, button, checkboxes and date edit are disabled, the radio group and
        // its buttons are disabled together, and plain containers and the editable combo are left
        // as they were. True undoes each change.
        HabilitaControles(&screen, false);
        QVERIFY(edit->isReadOnly());
        QVERIFY(edit->isEnabled());
        QVERIFY(!memo->isEnabled());
        QVERIFY(!button->isEnabled());
        QVERIFY(!box->isEnabled());
        QVERIFY(!date->isEnabled());
        QVERIFY(panel->isEnabled());
        QVERIFY(frame->isEnabled());
        QVERIFY(framed->isEnabled() && framed->isReadOnly());
        QVERIFY(!framedBox->isEnabled());
        QVERIFY(!radios->isEnabled() && !radio->isEnabled());
        QVERIFY(combo->isEnabled() && !combo->lineEdit()->isReadOnly());
        HabilitaControles(&screen, true);
        QVERIFY(!edit->isReadOnly());
        QVERIFY(box->isEnabled() && date->isEnabled() && memo->isEnabled());
        QVERIFY(!framed->isReadOnly() && framedBox->isEnabled());
        QVERIFY(radios->isEnabled() && radio->isEnabled());
    }

    void marcaSemEvento()
    {
        QCheckBox box;
        int clicks = 0;
        connect(&box, &QCheckBox::toggled, this, [&] { ++clicks; });
        // The box becomes checked without emitting toggled. The later setChecked counting one
        // shows the connection was restored.
        MarcaSemEvento(true, &box);
        QVERIFY(box.isChecked());
        QCOMPARE(clicks, 0);
        box.setChecked(false);
        QCOMPARE(clicks, 1); // the handler is back
    }

    // Every statement kept as a resource prepares against the stand-in schema.
    void everyStatementPrepares()
    {
        const QStringList names = sqlStatementNames();
        QVERIFY(!names.isEmpty());
        {
            // preparing does reach the server: a wrong column fails here
            QSqlQuery bad(Global_Library->DBXConnection());
            // A bad column failing at prepare proves prepare reaches the server, so a passing loop
            // means every statement's tables and columns exist.
            QVERIFY(!bad.prepare(QStringLiteral("SELECT sem_coluna FROM vanto.config_vanto WHERE 1 = :a")));
        }
        // Failures are collected rather than stopping at the first, so one run lists every
        // statement that fails with the database's message.
        QStringList failures;
        for (const QString &name : names) {
            QSqlQuery q(Global_Library->DBXConnection());
            if (!q.prepare(sqlStatement(name)))
                failures << name + QStringLiteral(": ") + dbErrorMessage(q.lastError());
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }
};

TM_TEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
