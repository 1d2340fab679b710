/*
 * Checks the TsgPesquisa lookup button and the LookupSql helpers against a small client table. It
 * covers parameter names and quoted captions parsed out of SQL, validation of a typed code with
 * its description or not-found message, the search panel's field, operator and case choices, and
 * F3 filling a data-aware edit. LookupScreen builds a screen around one button and sets the shared
 * statement, the empresa parameter, and the return and description targets. DialogScript stands in
 * for dialogs, either expecting the error message or driving the search screen as its modal
 * callback.
 */
#include "controls/TsgPesquisa.h"
#include "controls/lookupsql.h"
#include "dataset/dataset.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QVBoxLayout>

// :empresa appears twice, and a value of 0 lets clients of every company through.
static const char *Statement =
    "SELECT codigo \"Código\", nome \"Nome\" FROM vanto_ven.teste_cliente\n"
    "WHERE empresa = :empresa OR :empresa = 0";

struct LookupScreen {
    QWidget screen;
    QLineEdit *code = new QLineEdit(&screen);
    QLabel *description = new QLabel(&screen);
    QLineEdit *other = new QLineEdit(&screen);
    TsgPesquisa *button = new TsgPesquisa(&screen);

    // result and resultDesc choose the query columns. The defaults 1 and 2 put Código into the
    // code edit and Nome into the label; swapped, a name is typed and its code is shown.
    explicit LookupScreen(int result = 1, int resultDesc = 2)
    {
        auto *lay = new QVBoxLayout(&screen);
        lay->addWidget(code);
        lay->addWidget(button);
        lay->addWidget(description);
        lay->addWidget(other);
        TCorvanta *o = button->CorvantaOptions();
        o->setSQL(QString::fromUtf8(Statement));
        o->setParam(QStringLiteral("empresa"), 0);
        o->Result = result;
        o->ResultDesc = resultDesc;
        o->MsgNotFound = QStringLiteral("Cliente Não Encontrado");
        o->setReturn(code);
        o->setDescription(description);
    }
};

class TestLookup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        // Four clients belong to company 1 and client 5 to company 2. The names mix case and
        // include an accent and a quote.
        db.exec(QStringLiteral(
            "CREATE TABLE vanto_ven.teste_cliente (codigo integer PRIMARY KEY, nome text, empresa integer);"
            "INSERT INTO vanto_ven.teste_cliente VALUES (1, 'Padaria Central', 1), (12, 'Mercado Doze', 1),"
            " (120, 'Açougue Cento e Vinte', 1), (5, 'Bar D''Oeste', 2), (7, 'mercadinho', 1);"
            "GRANT SELECT ON vanto_ven.teste_cliente TO vanto_user;"));
        db.connectModule();
    }

    void parameterNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        // A name ends at a space, comma, parenthesis or line break.
        QTest::newRow("ends at blank, comma, paren") << "f(:a,:b) WHERE x = :c AND y=:d\r\n" << QStringList{"a", "b", "c", "d"};
        QTest::newRow("casts are not parameters") << "SELECT x::int FROM t WHERE y = :p" << QStringList{"p"};
        // Repeats are matched without regard to case, and the first spelling is kept.
        QTest::newRow("each once") << "WHERE a = :Emp OR :emp = 0" << QStringList{"Emp"};
        QTest::newRow("inside quotes ignored") << "WHERE a = ':x' AND b = :y" << QStringList{"y"};
    }
    void parameterNames()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QCOMPARE(LookupSql::parameterNames(sql), names);
    }

    void captions()
    {
        // The duplicate "Código" alias is listed once.
        const auto c = LookupSql::captions(QStringLiteral("SELECT a \"Código\", b AS \"Nome\", c \"Código\" FROM t"));
        QCOMPARE(c.captions, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
        QVERIFY(!c.statement.contains(QLatin1Char('"')));
        // The quoted aliases and the AS before one of them are taken out of the statement.
        QCOMPARE(c.statement.simplified(), QStringLiteral("SELECT a , b , c FROM t"));
    }

    void validation_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("resultDesc");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("description");
        QTest::newRow("valid code") << 1 << 2 << "12" << "Mercado Doze";
        // With empresa 0, client 5 of company 2 is found as well.
        QTest::newRow("code of another company (param 0 = all)") << 1 << 2 << "5" << "Bar D'Oeste";
        QTest::newRow("unknown code") << 1 << 2 << "99" << "";
        // Text typed for a numeric code ends as "not found", with the same message as an unknown
        // code.
        QTest::newRow("text for a numeric code") << 1 << 2 << "abc" << "";
        QTest::newRow("quote in a text code") << 2 << 1 << "Bar D'Oeste" << "5";
        // The quote and OR text are searched as one literal name, which no client has.
        QTest::newRow("injection attempt is a value") << 2 << 1 << "x' OR '1'='1" << "";
    }
    void validation()
    {
        QFETCH(int, result);
        QFETCH(int, resultDesc);
        QFETCH(QString, typed);
        QFETCH(QString, description);
        LookupScreen s(result, resultDesc);
        // OnParam is emitted once for each validation.
        QSignalSpy params(s.button, &TsgPesquisa::OnParam);
        DialogScript script;
        // The error message is expected only in the rows with no description.
        if (description.isEmpty())
            script.expect(Dialogs::Kind::Error, QStringLiteral("Cliente Não Encontrado"));
        s.code->setText(typed);
        QCOMPARE(s.button->validar(), !description.isEmpty());
        // When nothing is found, the label shows the not-found message.
        QCOMPARE(s.description->text(), description.isEmpty() ? QStringLiteral("Cliente Não Encontrado") : description);
        QCOMPARE(params.count(), 1);
        VERIFY_SCRIPT(script);
    }

    void parameterValueReachesEveryReference()
    {
        LookupScreen s;
        // Set as EMPRESA, the value still reaches both :empresa references. With 2, the "= 0"
        // branch is false, so only company 2 qualifies.
        s.button->CorvantaOptions()->setParam(QStringLiteral("EMPRESA"), 2);
        DialogScript script;
        script.expect(Dialogs::Kind::Error, QStringLiteral("Cliente Não Encontrado"));
        s.code->setText(QStringLiteral("12")); // company 1
        QVERIFY(!s.button->validar());
        s.code->setText(QStringLiteral("5"));
        QVERIFY(s.button->validar());
        VERIFY_SCRIPT(script);
    }

    void leavingTheEditValidates()
    {
        LookupScreen s;
        s.screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&s.screen));
        s.code->setFocus();
        QTRY_VERIFY(s.code->hasFocus());
        s.code->setText(QStringLiteral("1"));
        s.other->setFocus();
        // Moving focus away from the code edit runs validation and fills the label.
        QTRY_COMPARE(s.description->text(), QStringLiteral("Padaria Central"));
        // an empty edit is not checked and keeps the description
        s.code->setFocus();
        QTRY_VERIFY(s.code->hasFocus());
        s.code->clear();
        s.other->setFocus();
        QTRY_VERIFY(s.other->hasFocus());
        QCOMPARE(s.description->text(), QStringLiteral("Padaria Central"));
    }

    void searchPanel_data()
    {
        QTest::addColumn<int>("campo");
        QTest::addColumn<int>("operador");
        QTest::addColumn<int>("caseChoice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("codes");
        using D = TF_PesquisaGlobal_sg;
        // Starts-with on a code compares for equality, so "12" finds 12 and not 120.
        QTest::newRow("Iniciado on a number is equality") << 0 << int(Iniciado) << int(D::Maiusculas) << "12" << QList<int>{12};
        QTest::newRow("text on a number finds nothing") << 0 << int(Contendo) << int(D::Maiusculas) << "x" << QList<int>{};
        QTest::newRow("greater than") << 0 << int(Maior) << int(D::Maiusculas) << "10" << QList<int>{12, 120};
        // The typed text is turned to MERC, which no stored name contains.
        QTest::newRow("upper case misses mixed case") << 1 << int(Contendo) << int(D::Maiusculas) << "merc" << QList<int>{};
        QTest::newRow("identical keeps the case") << 1 << int(Contendo) << int(D::Identico) << "merc" << QList<int>{7};
        // "MERC" becomes "merc", which only mercadinho starts with. Mercado Doze starts with
        // "Merc".
        QTest::newRow("lower case") << 1 << int(Iniciado) << int(D::Minusculas) << "MERC" << QList<int>{7};
        QTest::newRow("ends with") << 1 << int(Finalizado) << int(D::Identico) << "Doze" << QList<int>{12};
        QTest::newRow("equal with a quote") << 1 << int(Igual) << int(D::Identico) << "Bar D'Oeste" << QList<int>{5};
        // Every client except 7 differs from "mercadinho".
        QTest::newRow("different") << 1 << int(Diferente) << int(D::Identico) << "mercadinho" << QList<int>{1, 5, 12, 120};
    }
    void searchPanel()
    {
        QFETCH(int, campo);
        QFETCH(int, operador);
        QFETCH(int, caseChoice);
        QFETCH(QString, typed);
        QFETCH(QList<int>, codes);
        LookupScreen s;
        QList<int> seen;
        QStringList headers;
        DialogScript script;
        // Runs in place of the search screen's modal loop and returns its result as the dialog
        // result.
        script.onModal([&](QWidget *w) {
            auto *d = qobject_cast<TF_PesquisaGlobal_sg *>(w);
            for (int c = 0; c < d->grid()->model()->columnCount(); ++c)
                headers << d->grid()->model()->headerData(c, Qt::Horizontal).toString();
            d->campo()->setCurrentIndex(campo);
            d->operador()->setCurrentIndex(operador);
            d->setCase(TF_PesquisaGlobal_sg::Case(caseChoice));
            d->procurar()->setText(typed); // filters at once
            DataSet *l = d->list();
            for (l->first(); !l->eof(); l->next())
                seen << l->value(QStringLiteral("codigo")).toInt();
            // With nothing listed, the dialog is rejected and the code edit stays empty.
            if (l->isEmpty())
                return int(QDialog::Rejected);
            QTest::keyClick(d->grid(), Qt::Key_Return); // OK on the first row
            return d->result();
        });
        s.button->pesquisar();
        VERIFY_SCRIPT(script);
        QCOMPARE(headers, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
        std::sort(seen.begin(), seen.end());
        QCOMPARE(seen, codes);
        if (!codes.isEmpty()) {
            // The code edit ends up holding the code the button reports.
            QCOMPARE(s.code->text().toInt(), seen.isEmpty() ? 0 : s.button->Codigo().toInt());
            QVERIFY(!s.description->text().isEmpty());
        } else {
            QVERIFY(s.code->text().isEmpty());
        }
    }

    void f3OpensAndPickFillsDataAwareEdit()
    {
        // The agenda row starts with no client, so the value below can only come from the pick.
        TestDatabase::instance().exec(QStringLiteral(
            "CREATE TABLE vanto_ven.teste_agenda (id integer PRIMARY KEY, codigo_cliente integer);"
            "INSERT INTO vanto_ven.teste_agenda VALUES (1, NULL);"
            "GRANT SELECT, UPDATE ON vanto_ven.teste_agenda TO vanto_user;"));
        DataSet agenda;
        agenda.setSql(QStringLiteral("SELECT id, codigo_cliente FROM vanto_ven.teste_agenda"));
        agenda.open();
        LookupScreen s;
        // The return is also bound to agenda's codigo_cliente field.
        s.button->CorvantaOptions()->setReturn(s.code, &agenda, QStringLiteral("codigo_cliente"));
        DialogScript script;
        script.onModal([](QWidget *w) {
            auto *d = qobject_cast<TF_PesquisaGlobal_sg *>(w);
            d->campo()->setCurrentIndex(1);
            d->setCase(TF_PesquisaGlobal_sg::Identico);
            d->procurar()->setText(QStringLiteral("Padaria"));
            QTest::keyClick(d->grid(), Qt::Key_Return);
            return d->result();
        });
        // F3 in the code edit opens the search screen.
        QTest::keyClick(s.code, Qt::Key_F3);
        VERIFY_SCRIPT(script);
        // The pick put agenda into Edit state and was not posted.
        QCOMPARE(agenda.state(), DataSetState::Edit);
        QCOMPARE(agenda.value(QStringLiteral("codigo_cliente")).toInt(), 1);
        QCOMPARE(s.code->text(), QStringLiteral("1"));
        QCOMPARE(s.description->text(), QStringLiteral("Padaria Central"));
        QCOMPARE(s.button->Codigo().toInt(), 1);
    }
};

TM_TEST_MAIN(TestLookup)
#include "tst_lookup.moc"
