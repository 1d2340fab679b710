// A credit limit request: created pending from this module, the client's credit
// situation beside it, a refused write reported and kept.
#include "dataset/dataset.h"
#include "desk/creditrequest.h"
#include "desk/screens/TF_Solicita_Alteracao_Credito.h"
#include "controls/TNumEdit.h"
#include "frame/helpers.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QLabel>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// Qt Test runs these slots in the order they are declared, after initTestCase, all on one shared
// TestDatabase. Rows therefore carry over from test to test: situation expects limite_solicitacao
// to be empty, and saveIsAlwaysPendingFromHere expects exactly one row in it. The later tests
// empty the table themselves before they count.
class TestCreditRequest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The fixture and the limits are written before connectModule. Client 10 gets an order
        // limit of 800, and client 12 becomes a person ('F') with 100; situation_data checks these
        // values.
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET limite_pedido = 800 WHERE codigo_cliente = 10;"
                               "UPDATE vanto_fin.cliente SET limite_pedido = 100, tipo_pessoa = 'F' WHERE codigo_cliente = 12"));
        db.connectModule(QStringLiteral("1"));
    }

    void captions_data()
    {
        // Each row maps a tipo_pessoa code to two captions and an edit mask. The trailing spaces
        // in the captions are part of the expected text.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("taxId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mask");
        QTest::newRow("person") << "F" << "CPF " << "Nome " << "999.999.999-99;0;_";
        QTest::newRow("company") << "J" << "CNPJ " << "Razão Social " << "99.999.999/9999-99;0;_";
    }
    void captions()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, taxId);
        QFETCH(QString, name);
        QFETCH(QString, mask);
        // captionsFor is called with no dialog and no database, so these rows test only the
        // mapping from the code to the three strings.
        const CreditRequest::Captions c = CreditRequest::captionsFor(tipo);
        QCOMPARE(c.taxId, taxId);
        QCOMPARE(c.name, name);
        QCOMPARE(c.mask, mask);
    }

    // Store 11 of head office 10: both columns; client 12 alone: the client's only.
    void situation_data()
    {
        // The client code is a double because it goes straight to dadosCliente. The amounts are
        // formatted texts with a decimal comma and two places.
        QTest::addColumn<double>("cliente");
        QTest::addColumn<bool>("rede");
        QTest::addColumn<QString>("limitePedido");
        QTest::addColumn<QString>("limitePedidoRede");
        QTest::addColumn<QString>("taxIdCaption");
        // Store 11 has no limit of its own (0,00) and shows its head office's 800 in the network
        // column, with the network label visible. Client 12 shows its own 100 and a zero network
        // column, with the label hidden.
        QTest::newRow("network store") << 11.0 << true << "0,00" << "800,00" << "CNPJ ";
        QTest::newRow("single client") << 12.0 << false << "100,00" << "0,00" << "CPF ";
    }
    void situation()
    {
        QFETCH(double, cliente);
        QFETCH(bool, rede);
        QFETCH(QString, limitePedido);
        QFETCH(QString, limitePedidoRede);
        QFETCH(QString, taxIdCaption);
        TF_Solicita_Alteracao_Credito dialog;
        dialog.dadosCliente(cliente);
        dialog.show();
        QCOMPARE(dialog.lblCnpj->text(), taxIdCaption);
        QCOMPARE(dialog.lblRede->isVisibleTo(&dialog), rede);
        QCOMPARE(dialog.valores[0][0]->text(), limitePedido);
        QCOMPARE(dialog.valores[0][1]->text(), limitePedidoRede);
        // the balance takes both the financial debit and the pending orders off the limit
        DataSet *s = dialog.request()->Q_SituacaoCliente;
        // The available balance is recomputed from the same row. For example, a total credit of
        // 800 with 200 of financial debit and 150 of pending orders must show 450.
        const double saldo = s->value(QStringLiteral("VALOR_CREDITO_TOTAL")).toDouble()
                             - s->value(QStringLiteral("VALOR_DEBITO_FINANCEIRO")).toDouble()
                             - s->value(QStringLiteral("VALOR_DEBITO_PED_EXIBICAO")).toDouble();
        QCOMPARE(s->value(QStringLiteral("VALOR_DISPONIVEL_EXIBICAO")).toDouble(), saldo);
        QCOMPARE(dialog.lblInfoSituacao->text(), QStringLiteral("Pendente"));
        // A picture of the dialog is saved only when TM_SHOTS_DIR is set. The file is named from
        // the code, for example credito-11.png for 11.0.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
            dialog.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/credito-%1.png").arg(cliente));
        // Rejecting the dialog must write nothing. This zero count is also what lets
        // saveIsAlwaysPendingFromHere find a single row.
        dialog.reject();
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_fin.limite_solicitacao")).toInt(), 0);
    }

    // The tax id as the mask shows it: the CNPJs of 2026 keep their letters.
    void taxIdShown_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("cgc");
        QTest::addColumn<QString>("shown");
        // A masked CNPJ is shown unchanged. A plain one gets the punctuation inserted in 2.3.3/4-2
        // groups, with its letters kept: 12ABC34501DE35 becomes 12.ABC.345/01DE-35.
        QTest::newRow("alphanumeric CNPJ") << "J" << "12.ABC.345/01DE-35" << "12.ABC.345/01DE-35";
        QTest::newRow("alphanumeric CNPJ, plain") << "J" << "12ABC34501DE35" << "12.ABC.345/01DE-35";
        QTest::newRow("numeric CNPJ") << "J" << "11.222.333/0001-81" << "11.222.333/0001-81";
        QTest::newRow("CPF") << "F" << "111.444.777-35" << "111.444.777-35";
    }
    void taxIdShown()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, cgc);
        QFETCH(QString, shown);
        TestDatabase &db = TestDatabase::instance();
        // tipo_pessoa is read first so it can be put back, because each data row overwrites client
        // 14's cgc and type.
        const QVariant tipoAntes = adminValue(QStringLiteral("SELECT tipo_pessoa FROM vanto_fin.cliente WHERE codigo_cliente = 14"));
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET cgc = :c, tipo_pessoa = :t WHERE codigo_cliente = 14"),
                {{QStringLiteral("c"), cgc}, {QStringLiteral("t"), tipo}});
        {
            // The dialog lives in its own block, so it is destroyed before the client row is
            // restored.
            TF_Solicita_Alteracao_Credito dialog;
            dialog.dadosCliente(14);
            dialog.show();
            QCOMPARE(dialog.edtCnpj->text(), shown);
            dialog.reject();
        }
        // cgc goes back as the literal '14', while tipo_pessoa takes the value read at the start.
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET cgc = '14', tipo_pessoa = :t WHERE codigo_cliente = 14"),
                {{QStringLiteral("t"), tipoAntes}});
    }

    void saveIsAlwaysPendingFromHere()
    {
        TF_Solicita_Alteracao_Credito dialog;
        dialog.dadosCliente(12);
        dialog.show();
        // SITUACAO and ORIGEM are set to other values before saving. The stored row must still
        // hold 'P' and 'TE', so the save replaces whatever the dataset carries.
        DataSet *ds = dialog.request()->CDS_SolicitarCredito;
        ds->setValue(QStringLiteral("SITUACAO"), QStringLiteral("A"));
        ds->setValue(QStringLiteral("ORIGEM"), QStringLiteral("XX"));
        // The edit is cleared first because keyClicks appends to any text already in it.
        dialog.edtValorSolicitado->clear();
        QTest::keyClicks(dialog.edtValorSolicitado, QStringLiteral("5000"));
        QTest::keyClicks(dialog.memMotivo, QStringLiteral("AUMENTO DE COMPRAS"));
        DialogScript script;
        script.expect(Dialogs::Kind::Information, QStringLiteral("Solicitação de crédito gravada."));
        dialog.B_GravaClick();
        VERIFY_SCRIPT(script);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QSqlQuery q(TestDatabase::instance().admin());
        QVERIFY(q.exec(QStringLiteral("SELECT codigo_cliente, situacao, origem, valor_solicitado, motivo, usuario"
                                      " FROM vanto_fin.limite_solicitacao")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 12);
        QCOMPARE(q.value(1).toString(), QStringLiteral("P"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("TE"));
        QCOMPARE(q.value(3).toDouble(), 5000.0);
        QCOMPARE(q.value(4).toString(), QStringLiteral("AUMENTO DE COMPRAS"));
        QCOMPARE(q.value(5).toString(), RetornaUsuario());
        // Exactly one row is expected: the earlier tests left the table empty.
        QVERIFY(!q.next());
    }

    // Two rows carrying the head office's tax number: the lower code is the head
    // office, every time, and the request opens.
    void duplicateHeadOfficeIsDeterministic()
    {
        TestDatabase &db = TestDatabase::instance();
        // Clients 9 and 30 share the tax number '10', with limits 5 and 999. The network column
        // must show 5,00, the limit of the lowest code.
        db.exec(QStringLiteral("INSERT INTO vanto_fin.cliente (codigo_cliente, razao_social, cgc, limite_pedido)"
                               " VALUES (9, 'MATRIZ REPETIDA', '10', 5), (30, 'MATRIZ REPETIDA', '10', 999)"));
        TF_Solicita_Alteracao_Credito dialog;
        dialog.dadosCliente(11);
        dialog.show();
        QCOMPARE(dialog.valores[0][1]->text(), QStringLiteral("5,00"));
        dialog.reject();
        db.exec(QStringLiteral("DELETE FROM vanto_fin.cliente WHERE codigo_cliente IN (9, 30)"));
    }

    // A refused write is said and the dialog stays, the request kept to retry.
    void refusedWriteIsReported()
    {
        TestDatabase &db = TestDatabase::instance();
        // The constraint refuses the 5000 typed below, so the insert fails in the database.
        db.exec(QStringLiteral("DELETE FROM vanto_fin.limite_solicitacao;"
                               "ALTER TABLE vanto_fin.limite_solicitacao ADD CONSTRAINT teste_valor CHECK (valor_solicitado < 1000)"));
        TF_Solicita_Alteracao_Credito dialog;
        dialog.dadosCliente(12);
        dialog.show();
        dialog.edtValorSolicitado->clear();
        QTest::keyClicks(dialog.edtValorSolicitado, QStringLiteral("5000"));
        {
            DialogScript script;
            // The script has no expectations here, so it only records the dialogs shown.
            // Dialogs::guarded must return false for this save.
            QVERIFY(!Dialogs::guarded([&] { dialog.B_GravaClick(); }));
            QCOMPARE(script.seen().size(), 1);
            QCOMPARE(script.seen().first().kind, Dialogs::Kind::Error);
            // The error text must carry the constraint's name, so the database's message reaches
            // the user.
            QVERIFY(script.seen().first().text.contains(QStringLiteral("teste_valor")));
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_fin.limite_solicitacao")).toInt(), 0);
        // Once the constraint is dropped, the same dialog saves again. The stored 900 shows the
        // retry used the amount typed now, not the refused 5000.
        db.exec(QStringLiteral("ALTER TABLE vanto_fin.limite_solicitacao DROP CONSTRAINT teste_valor"));
        dialog.edtValorSolicitado->clear();
        QTest::keyClicks(dialog.edtValorSolicitado, QStringLiteral("900"));
        DialogScript saved;
        saved.expect(Dialogs::Kind::Information, QStringLiteral("Solicitação de crédito gravada."));
        dialog.B_GravaClick();
        VERIFY_SCRIPT(saved);
        QCOMPARE(adminValue(QStringLiteral("SELECT valor_solicitado FROM vanto_fin.limite_solicitacao")).toDouble(), 900.0);
    }
    // The detail screen's frame: "&Sair", the menu's "&Grava" (Ctrl+S) and "&Sair"
    // (Ctrl+F4), no "&Novo"; the amount shows as money; Ctrl+S saves and says so.
    void detailScreen()
    {
        // The table is emptied so the single valor_solicitado read at the end is the one saved
        // here.
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_fin.limite_solicitacao"));
        TF_Solicita_Alteracao_Credito dialog;
        dialog.dadosCliente(12);
        dialog.show();
        // The window must be exposed so that the Ctrl+S key event reaches the dialog's shortcut.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.B_Sair->text(), QStringLiteral("&Sair"));
        QCOMPARE(dialog.B_Grava->toolTip(), QStringLiteral("Gravar e fechar a tela"));
        QVERIFY(!dialog.B_Novo->isEnabled());
        QVERIFY(!dialog.B_Novo->isVisibleTo(&dialog));
        // Only visible actions that are not separators are listed, each as its text, a space and
        // its shortcut, for example "&Grava Ctrl+S".
        QStringList items;
        for (QAction *a : dialog.Main_PopupMenu->actions())
            if (a->isVisible() && !a->isSeparator())
                items << a->text() + QLatin1Char(' ') + a->shortcut().toString();
        QCOMPARE(items, (QStringList{QStringLiteral("&Grava Ctrl+S"), QStringLiteral("&Sair Ctrl+F4")}));
        dialog.edtValorSolicitado->setFocus();
        QTest::keyClicks(dialog.edtValorSolicitado, QStringLiteral("10000"));
        dialog.memMotivo->setFocus();
        // The money format is checked only after focus has left the amount edit: the typed 10000
        // reads "10.000,00".
        QCOMPARE(dialog.edtValorSolicitado->text(), QStringLiteral("10.000,00"));
        DialogScript script;
        script.expect(Dialogs::Kind::Information, QStringLiteral("Solicitação de crédito gravada."));
        // The save is triggered through the shortcut, not by calling B_GravaClick.
        QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier);
        VERIFY_SCRIPT(script);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(adminValue(QStringLiteral("SELECT valor_solicitado FROM vanto_fin.limite_solicitacao")).toDouble(), 10000.0);
    }
};

TM_TEST_MAIN(TestCreditRequest)
#include "tst_creditrequest.moc"
