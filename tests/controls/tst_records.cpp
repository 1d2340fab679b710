/*
 * Exercises the record screens on a real database: the reconcile dialog shown when a write is
 * refused, the record controller's delete, save-and-insert and detail-screen buttons, and the base
 * screens' keyboard handling. A small schema with a check on the credit limit and an order row
 * pointing at customer 1 gives refusals on demand, and init reseeds it before every test. Each
 * test dataset goes through prepare, which writes every post and delete at once, so a refused
 * change surfaces while posting. Modal dialogs are answered by a DialogScript set up before the
 * action, and VERIFY_SCRIPT checks the script afterwards.
 */
#include "controls/TCF_Global_Form7.h"
#include "controls/TReconcileErrorForm.h"
#include "controls/TsgDataControl.h"
#include "dataset/dataset.h"
#include "dataset/flags.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

// Registered so UpdateKind can be the type of a column in data-driven rows.
Q_DECLARE_METATYPE(UpdateKind)

namespace {

// Cliente rows as an order data module keeps them: key, a joined description
// left out of writes, changes written at each post and delete.
void prepare(DataSet &ds)
{
    ds.setSql(QStringLiteral("SELECT c.codigo, c.nome, c.limite, c.obs, r.nome AS nome_regiao "
                             "FROM tst_rec.cliente c LEFT JOIN tst_rec.regiao r ON r.id = c.id_regiao ORDER BY c.codigo"));
    ds.setUpdateTable(QStringLiteral("TST_REC.CLIENTE"));
    // The marks are set on the opened fields: CODIGO becomes the key that writes use, and
    // NOME_REGIAO, which comes from the joined table, is left out of writes.
    ds.events.afterOpen = [](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("CODIGO")});
        SetFlagField(d, {QStringLiteral("NOME_REGIAO")});
    };
    // Each post is written at once, so a refused value reaches the reconcile handling during
    // post() itself. afterDelete reuses the same function.
    ds.events.afterPost = [](DataSet &d) { d.applyUpdates(); };
    ds.events.afterDelete = ds.events.afterPost;
    ds.open();
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // limite carries CHECK limite >= 0, so a negative limit is refused. pedido references
        // cliente, so deleting a customer who has an order is refused by the foreign key.
        TestDatabase::instance().exec(QStringLiteral(R"(
            CREATE SCHEMA tst_rec;
            GRANT USAGE ON SCHEMA tst_rec TO PUBLIC;
            CREATE TABLE tst_rec.regiao (id int PRIMARY KEY, nome varchar(30));
            CREATE TABLE tst_rec.cliente (codigo numeric(10) PRIMARY KEY, nome varchar(40) NOT NULL,
                limite numeric(12,2) CHECK (limite >= 0), obs text, id_regiao int REFERENCES tst_rec.regiao);
            CREATE TABLE tst_rec.pedido (id int PRIMARY KEY, codigo_cliente numeric(10) REFERENCES tst_rec.cliente);
            GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA tst_rec TO PUBLIC;
        )"));
        TestDatabase::instance().connectModule();
    }

    void init()
    {
        // Customer 1 has order 10 and cannot be deleted. Customer 2 has no order and no region, so
        // its NOME_REGIAO reads as null.
        TestDatabase::instance().exec(QStringLiteral(R"(
            TRUNCATE tst_rec.pedido, tst_rec.cliente, tst_rec.regiao;
            INSERT INTO tst_rec.regiao VALUES (1, 'Norte');
            INSERT INTO tst_rec.cliente VALUES (1, 'MERCADO CENTRAL', 1000, NULL, 1), (2, 'PADARIA', 500, 'nota', NULL);
            INSERT INTO tst_rec.pedido VALUES (10, 1);
        )"));
    }

    // --- reconcile dialog

    void dialogColumnsAndActions_data()
    {
        QTest::addColumn<UpdateKind>("kind");
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("actions");
        // Columns follow the kind of write. A change shows the new and original values, and a
        // conflict adds the value now in the database. An insert has only the new value and a
        // delete only the original. Both rows that have a conflict also offer Atualizar and
        // Juntar.
        const QStringList basic{QStringLiteral("Pular"), QStringLiteral("Cancelar"), QStringLiteral("Corrigir")};
        const QStringList all = basic + QStringList{QStringLiteral("Atualizar"), QStringLiteral("Juntar")};
        QTest::newRow("change") << UpdateKind::Modify << false
                                << QStringList{"Nome do Campo", "Alteração do Valor", "Valor Original"} << basic;
        QTest::newRow("change with conflict")
            << UpdateKind::Modify << true
            << QStringList{"Nome do Campo", "Alteração do Valor", "Valor Conflitante", "Valor Original"} << all;
        QTest::newRow("insert") << UpdateKind::Insert << false << QStringList{"Nome do Campo", "Inclusão do Valor"} << basic;
        QTest::newRow("delete") << UpdateKind::Delete << true << QStringList{"Nome do Campo", "Valor Original"} << all;
    }
    void dialogColumnsAndActions()
    {
        QFETCH(UpdateKind, kind);
        QFETCH(bool, conflict);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, actions);
        DataSet ds(QStringLiteral("CDS_Cliente"), nullptr);
        prepare(ds);
        ReconcileError e;
        e.message = QStringLiteral("violates check constraint");
        e.context = QStringLiteral("Failing row contains (1).");
        // One entry per field. For an insert every field gets i*10. For a change only field 2,
        // limite, gets 20. Every kind but insert has the original i+0.5. With a conflict only
        // field 1, nome, has a current value.
        for (int i = 0; i < ds.fieldCount(); ++i) {
            e.newValues << (kind == UpdateKind::Insert || (kind == UpdateKind::Modify && i == 2) ? std::optional<QVariant>(i * 10.0)
                                                                                                  : std::nullopt);
            e.oldValues << (kind != UpdateKind::Insert ? std::optional<QVariant>(i + 0.5) : std::nullopt);
            e.curValues << (conflict && i == 1 ? std::optional<QVariant>(QStringLiteral("OUTRO NOME")) : std::nullopt);
        }
        TReconcileErrorForm form(&ds, kind, e);
        QCOMPARE(form.windowTitle(), QStringLiteral("Erro na Atualização - CDS_Cliente"));
        QCOMPARE(form.columnCaptions(), columns);
        QCOMPARE(form.actionTexts(), actions);
        QCOMPARE(form.action(), ReconcileAction::Skip);
        // The message and the context are joined by a newline.
        QCOMPARE(form.ErrorMsg->text(), QStringLiteral("violates check constraint\nFailing row contains (1)."));
        QCOMPARE(form.ConflictsOnly->isChecked(), conflict);
        // A delete carries no new values, so the changed-only filter is disabled.
        QCOMPARE(form.ChangedOnly->isEnabled(), kind != UpdateKind::Delete);
        if (kind == UpdateKind::Modify) {
            // only the changed field, with the rules for each action
            form.ConflictsOnly->setChecked(false);
            // Of the five fields only limite has a new value, so the changed-only view keeps one
            // row, where 2 * 10.0 shows as 20.
            form.ChangedOnly->setChecked(true);
            QCOMPARE(form.UpdateData->rowCount(), 1);
            QCOMPARE(form.UpdateData->item(0, 0)->text(), QStringLiteral("limite"));
            QCOMPARE(form.UpdateData->item(0, 1)->text(), QStringLiteral("20"));
            // Under Skip the new value is read-only. Cancel replaces it with a marker, and Correct
            // makes it editable so the user can type a value.
            QVERIFY(!(form.UpdateData->item(0, 1)->flags() & Qt::ItemIsEditable));
            form.setAction(ReconcileAction::Cancel);
            QCOMPARE(form.UpdateData->item(0, 1)->text(), QStringLiteral("<Inalterado>"));
            form.setAction(ReconcileAction::Correct);
            QVERIFY(form.UpdateData->item(0, 1)->flags() & Qt::ItemIsEditable);
            if (conflict) {
                form.ChangedOnly->setChecked(false);
                form.ConflictsOnly->setChecked(true);
                form.setAction(ReconcileAction::Refresh);
                // With conflicts only, one row remains: nome, the only field that has a current
                // value.
                QCOMPARE(form.UpdateData->rowCount(), 1);
                QCOMPARE(form.UpdateData->item(0, 3)->text(), QStringLiteral("OUTRO NOME")); // original shows the current
                form.ChangedOnly->setChecked(true); // nothing both conflicting and changed
                QCOMPARE(form.UpdateData->item(0, 0)->text(), QStringLiteral("<Sem Registros>"));
                form.ChangedOnly->setChecked(false);
                form.resize(700, 420);
                form.show();
                QVERIFY(QTest::qWaitForWindowExposed(&form));
                // The screenshot is saved to the working directory for looking at; nothing
                // compares it.
                form.grab().save(QStringLiteral("reconcile.png"));
            }
        }
    }

    // The global reconcile handler opens the dialog modally. The script chooses Correct, types
    // 750,5 over the refused -5 and accepts. The change stays pending with the corrected value,
    // and the next apply writes it without a refusal.
    void correctedValueIsSentOnNextApply()
    {
        DataSet ds(QStringLiteral("CDS_Cliente"), nullptr);
        prepare(ds);
        ds.events.reconcileError = TrataErroReconciliacao;
        DialogScript script;
        script.onModal([](QWidget *w) {
            auto *form = qobject_cast<TReconcileErrorForm *>(w);
            form->ChangedOnly->setChecked(true);
            form->setAction(ReconcileAction::Correct);
            // Row 0 is limite, the only changed field; the comma is the decimal separator, giving
            // 750.5.
            form->UpdateData->item(0, 1)->setText(QStringLiteral("750,5"));
            form->accept();
            return form->result();
        });
        ds.locate(QStringLiteral("CODIGO"), 2);
        ds.edit();
        ds.setValue(QStringLiteral("LIMITE"), -5);
        ds.post(); // refused; corrected in the dialog
        VERIFY_SCRIPT(script);
        // The apply run by afterPost did not write the change, so it is still pending, now holding
        // the corrected value.
        QCOMPARE(ds.changeCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("LIMITE")).toDouble(), 750.5);
        QCOMPARE(ds.applyUpdates(), 0);
        QCOMPARE(adminValue(QStringLiteral("SELECT limite FROM tst_rec.cliente WHERE codigo = 2")).toDouble(), 750.5);
    }

    // afterPost is cleared so both negative limits stay pending. applyUpdates then meets the first
    // refusal, and the Cancel button in its dialog stops the whole apply: one dialog, a result of
    // 1, and both changes kept.
    void cancelButtonAbortsTheWholeApply()
    {
        DataSet ds(QStringLiteral("CDS_Cliente"), nullptr);
        prepare(ds);
        ds.events.afterPost = nullptr;
        ds.events.reconcileError = TrataErroReconciliacao;
        for (double codigo : {1.0, 2.0}) {
            ds.locate(QStringLiteral("CODIGO"), codigo);
            ds.edit();
            ds.setValue(QStringLiteral("LIMITE"), -1);
            ds.post();
        }
        DialogScript script;
        script.onModal([](QWidget *w) {
            auto *form = qobject_cast<TReconcileErrorForm *>(w);
            // The button is looked up by its object name, so renaming CancelBtn breaks this test.
            form->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
            return form->result();
        });
        QCOMPARE(ds.applyUpdates(), 1); // one dialog, then nothing more
        VERIFY_SCRIPT(script);
        QCOMPARE(ds.changeCount(), 2);
    }

    // --- record controller

    void deleteAnswersAndRefusals_data()
    {
        QTest::addColumn<double>("codigo");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("rowsInDb");
        // rowsInDb is the row count of both the table and the dataset afterwards; a refused delete
        // keeps the row in both.
        QTest::newRow("no leaves the row") << 2.0 << false << QString() << 2;
        QTest::newRow("deleted") << 2.0 << true << QString() << 1;
        // The expected error is the database's own foreign key message, shown as it is in the
        // error dialog.
        QTest::newRow("refused by a reference, rolled back")
            << 1.0 << true
            << "update or delete on table \"cliente\" violates foreign key constraint \"pedido_codigo_cliente_fkey\" on table \"pedido\""
            << 2;
    }
    void deleteAnswersAndRefusals()
    {
        QFETCH(double, codigo);
        QFETCH(bool, yes);
        QFETCH(QString, error);
        QFETCH(int, rowsInDb);
        DataSet ds;
        prepare(ds);
        QPushButton del;
        int own = 0;
        TsgDataControl control;
        control.setMainTable(&ds);
        // own counts calls of the screen's own delete step. It runs once whether the answer is yes
        // or no, and not at all when the database refuses.
        control.setButtonDelete(&del, [&] { ++own; });
        DialogScript script;
        // The confirmation always comes first; the error dialog is expected only in the refusal
        // row.
        script.expect(Dialogs::Kind::Confirmation, QStringLiteral("Deseja excluir registro?"), yes ? QMessageBox::Yes : QMessageBox::No);
        if (!error.isEmpty())
            script.expect(Dialogs::Kind::Error, error);
        ds.locate(QStringLiteral("CODIGO"), codigo);
        del.click();
        VERIFY_SCRIPT(script);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM tst_rec.cliente")).toInt(), rowsInDb);
        QCOMPARE(ds.recordCount(), rowsInDb);
        // Neither a refusal nor a No leaves a change pending.
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(own, error.isEmpty() ? 1 : 0);
        // the connection is usable again: no transaction left open
        QCOMPARE(adminValue(QStringLiteral("SELECT 1")).toInt(), 1);
        // A row coming back on this connection shows it is not stuck in a failed transaction.
        QVERIFY(execSql(QStringLiteral("SELECT transaction_timestamp() = statement_timestamp()")).next());
    }

    // The post-and-insert button first writes the pending edit and then starts an insert before
    // calling the screen's step, so the step sees Insert state and finds the new name already in
    // the table. The second click writes the new row, leaving out NOME_REGIAO and storing an empty
    // OBS as NULL, and then opens another insert, which the test cancels.
    void saveAndInsertSavesFirst()
    {
        DataSet ds;
        prepare(ds);
        QPushButton postInsert;
        TsgDataControl control;
        control.setMainTable(&ds);
        QString seenState;
        control.setButtonPostInsert(&postInsert, [&] {
            seenState = ds.state() == DataSetState::Insert ? QStringLiteral("insert") : QStringLiteral("other");
            QCOMPARE(adminValue(QStringLiteral("SELECT nome FROM tst_rec.cliente WHERE codigo = 2")).toString(), QStringLiteral("PADARIA NOVA"));
        });
        ds.locate(QStringLiteral("CODIGO"), 2);
        ds.edit();
        ds.setValue(QStringLiteral("NOME"), QStringLiteral("PADARIA NOVA"));
        postInsert.click();
        QCOMPARE(seenState, QStringLiteral("insert"));
        // The two seeded rows plus the one being inserted.
        QCOMPARE(ds.recordCount(), 3);
        ds.setValue(QStringLiteral("CODIGO"), 3);
        ds.setValue(QStringLiteral("NOME"), QStringLiteral("NOVO"));
        ds.setValue(QStringLiteral("NOME_REGIAO"), QStringLiteral("não é coluna"));
        ds.setValue(QStringLiteral("OBS"), QString()); // empty text is NULL
        postInsert.click();
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM tst_rec.cliente WHERE codigo = 3 AND obs IS NULL")).toInt(), 1);
        // The second click left a fresh insert open.
        ds.cancel();
    }

    // Insert opens the detail screen modally, with focus on the field named by setFirstTabField.
    // Closing it with an unposted change asks whether to save: Cancel keeps the insert and No
    // drops the new row. The screen is not deleted on close, so the QPointer still holds it.
    void detailScreenCloseGuard()
    {
        DataSet ds;
        prepare(ds);
        QPushButton insert, post;
        TsgDataControl control;
        control.setMainTable(&ds);
        QPointer<TCF_DetailGrid7> screen;
        control.setFormDetail([&](QWidget *parent) {
            screen = new TCF_DetailGrid7(parent);
            auto *nome = new QLineEdit(screen->ClientArea);
            nome->setObjectName(QStringLiteral("edtNome"));
            return screen.data();
        });
        control.setFirstTabField(QStringLiteral("edtNome"));
        control.setButtonInsert(&insert);
        control.setButtonPost(&post);
        DialogScript script;
        script.expect(Dialogs::Kind::Confirmation, QStringLiteral("Deseja gravar os dados alterados ?"), QMessageBox::Cancel)
            .expect(Dialogs::Kind::Confirmation, QStringLiteral("Deseja gravar os dados alterados ?"), QMessageBox::No);
        script.onModal([&](QWidget *w) {
            auto *form = qobject_cast<TCF_DetailGrid7 *>(w);
            // QCOMPARE returns from the enclosing function on failure, which cannot compile in a
            // callback that returns int, so each check runs inside its own lambda that is called
            // at once.
            [&] { QCOMPARE(form->focusWidget(), form->findChild<QWidget *>(QStringLiteral("edtNome"))); }();
            // Setting CODIGO gives the screen a change to ask about.
            ds.setValue(QStringLiteral("CODIGO"), 4);
            form->reject(); // Cancel: stays in insert
            [&] { QCOMPARE(ds.state(), DataSetState::Insert); }();
            form->reject(); // No: the insert is dropped
            [&] { QCOMPARE(ds.state(), DataSetState::Browse); }();
            return int(QDialog::Rejected);
        });
        insert.click();
        VERIFY_SCRIPT(script);
        // The dropped insert leaves only the two seeded rows.
        QCOMPARE(ds.recordCount(), 2);
        QVERIFY(screen);
    }

    // --- base screens

    void enterMovesBetweenFieldsAndMenus()
    {
        // In the base screen, Return moves focus to the next field in tab order, even out of a
        // plain text edit. That edit's text stays empty, so no newline was typed.
        TCF_DetailGrid7 form;
        auto *a = new QLineEdit(form.ClientArea);
        auto *memo = new QPlainTextEdit(form.ClientArea);
        auto *b = new QLineEdit(form.ClientArea);
        auto *layout = new QVBoxLayout(form.ClientArea);
        layout->addWidget(a);
        layout->addWidget(memo);
        layout->addWidget(b);
        QWidget::setTabOrder(a, memo);
        QWidget::setTabOrder(memo, b);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        a->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), a);
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), memo);
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b);
        QVERIFY(memo->toPlainText().isEmpty());
        QCOMPARE(form.B_Novo->toolTip(), QStringLiteral("Gravar e inserir um registro"));
        QCOMPARE(form.Grava->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(form.Modifica->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
        form.grab().save(QStringLiteral("detailgrid7.png"));

        TCF_Single_Form7 single;
        // The single-record screen keeps its search action hidden.
        QVERIFY(!single.Localizar->isVisible());
        QCOMPARE(single.Sair->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
        TCF_Dialog_Form7 dialog;
        QCOMPARE(dialog.B_Cancela->toolTip(), QStringLiteral("Cancelar a operação"));
        dialog.B_OK->click();
        // OK closes the dialog with the Accepted result.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

TM_TEST_MAIN(TestRecords)
#include "tst_records.moc"
