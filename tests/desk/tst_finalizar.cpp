// The end of a call: the order's validation and closing or cancellation, and the
// occurrence, all or nothing.
#include "desk/attendancestart.h"
#include "desk/finishattendance.h"
#include "desk/screens/TF_TelemarketingFinalizar.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QTreeView>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>

namespace {

double value(const QString &sql, const QVariantMap &params = {})
{
    return adminValue(sql, params).toDouble();
}

} // namespace

// Drives FinishAttendance and the TF_TelemarketingFinalizar screen against the test database, then
// reads back the order, the occurrence and the attendance rows to see what was written and what
// was left untouched.
class TestFinalizar : public QObject {
    Q_OBJECT

    int m_next = 700;
    // Holds the context of the attendance made by the latest newAttendance call; each case
    // overwrites it, so a FinishAttendance or dialog must be built after that call to refer to the
    // right attendance.
    AttendanceContext m_context;

    // An attendance of client 12 with an open order worth `valor` (0: none).
    int newAttendance(double valor, const QString &situacao = QStringLiteral("A"), double unitario = 10)
    {
        TestDatabase &db = TestDatabase::instance();
        const int id = ++m_next;
        db.exec(QStringLiteral("INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa,"
                               " codigo_cliente, id_agente_vendas, inicio_atendimento) VALUES (:I, 1, 12, 100, now())"),
                {{"I", id}});
        // Reset before filling, so no field set by an earlier case is carried into this
        // attendance.
        m_context = AttendanceContext{};
        m_context.codigo_cliente = 12;
        m_context.codigoRepresentante = 100;
        m_context.id_atendimento_callcenter = id;
        // A valor of 0 or less creates no order row at all, which the register-mode row relies on.
        if (valor > 0) {
            db.exec(QStringLiteral(
                "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,"
                " sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,"
                " situacao, fechado, origem, data_emissao) VALUES (:P, :P::text, 1, 12, 100, 1, 1, 2, 1, :S, 0, 'T', now())"),
                {{"P", id}, {"S", situacao}});
            // The quantity is valor / unitario, so quantity times unit price equals valor, e.g.
            // 200 / 10 = 20 units; with unitario 0 the quantity falls back to 1 and the unit price
            // stays 0, which is what the invalid rows need to get the missing-unit-price question.
            db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                                   " tipo_unidade_medida, quantidade, valor_unitario) VALUES (:P, :P, 2, 'P', :Q, :V)"),
                    {{"P", id}, {"Q", unitario > 0 ? valor / unitario : 1}, {"V", unitario}});
        }
        return id;
    }

private slots:
    // Runs once before every case, so all cases share one database; the rows added here stay for
    // the whole class, and the module is connected only after the fixtures exist.
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        // Type 9 is made the company's cancellation type on the next line, which is what lets the
        // screen test check that this type is never offered to the agent.
        db.exec(QStringLiteral("INSERT INTO vanto_crm.tipo_ocorrencia (id_tipo_ocorrencia, descricao) VALUES (9, 'PEDIDO CANCELADO')"));
        db.exec(QStringLiteral("UPDATE vanto_crm.parametro_callcenter SET id_tipo_ocorrenciacancelamento = 9 WHERE codigo_empresa = 1"));
        db.connectModule(QStringLiteral("1"));
    }

    void finishing_data()
    {
        QTest::addColumn<double>("valor");       // order value, 0: no order
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<double>("unitario");
        QTest::addColumn<bool>("finalizar");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("questions"); // expected questions, answered by `answers`
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("done");           // the dialog closes
        QTest::addColumn<QString>("order");       // the order afterwards: situacao + fechado
        QTest::addColumn<int>("occurrenceOrder"); // -1: no occurrence; 0: without order; 1: with it
        QTest::addColumn<QString>("warning");     // said before the dialog closes

        // This question is expected whenever the chosen type is not the sale type while the order
        // is being finished.
        const QString notSale = "Atenção! Foi selecionado uma ocorrência que não corresponde a Venda. Ao prosseguir com a "
                                "operação o pedido será cancelado! Confirma?";
        // A valid sale asks nothing, closes the order as A1 and records one occurrence linked to
        // the order.
        QTest::newRow("sale, valid") << 200.0 << "A" << 10.0 << true << 1 << QStringList() << QList<bool>() << true << "A1" << 1 << QString();
        // 20,00 is below the 50,00 minimum, so the order stays A0; the warning still lets the
        // dialog close, and the occurrence is recorded with the order. The %1 is filled with the
        // attendance id, which is also the order number.
        QTest::newRow("sale, below the minimum order: stays open")
            << 20.0 << "A" << 10.0 << true << 1 << QStringList() << QList<bool>() << true << "A0" << 1
            << "Atenção! O pedido [ %1 ] ficará incompleto e não será fechado: o valor do pedido (20,00) é menor que o "
               "pedido mínimo do agente de vendas (50,00).";
        // Confirming cancels and closes the order as C1, and the occurrence is written without the
        // order (occurrenceOrder 0).
        QTest::newRow("not a sale, confirmed") << 200.0 << "A" << 10.0 << true << 3 << QStringList{notSale}
                                               << QList<bool>{true} << true << "C1" << 0 << QString();
        // Declining makes confirma return false and writes nothing: the order stays A0, no
        // occurrence exists and the attendance keeps an empty tipo_atendimento.
        QTest::newRow("not a sale, declined: nothing written")
            << 200.0 << "A" << 10.0 << true << 3 << QStringList{notSale} << QList<bool>{false} << false << "A0" << -1 << QString();
        // The \r characters split the message into lines, and %1 takes the order number.
        const QString invalid = "Atenção! Ocorreu o erro \rO produto 2002 está sem valor unitário.\rO pedido [ %1 ] será cancelado! Confirma?";
        // With a zero unit price the order is invalid; confirming cancels it without closing (C0),
        // yet the occurrence still points at the order.
        QTest::newRow("invalid, cancel confirmed") << 200.0 << "A" << 0.0 << true << 1 << QStringList{invalid}
                                                   << QList<bool>{true} << true << "C0" << 1 << QString();
        QTest::newRow("invalid, declined") << 200.0 << "A" << 0.0 << true << 1 << QStringList{invalid}
                                           << QList<bool>{false} << false << "A0" << -1 << QString();
        const QString rejected = "Atenção! Ocorreu o erro \rO pedido foi reprovado e não pode ser fechado.\rO pedido [ %1 ] será cancelado! Confirma?";
        // An order already in situacao R gets the same cancel question with a rejection reason;
        // answering No keeps it R0 and records nothing.
        QTest::newRow("rejected order is not closed") << 200.0 << "R" << 10.0 << true << 1 << QStringList{rejected}
                                                      << QList<bool>{false} << false << "R0" << -1 << QString();
        // With finalizar off and no order, the order column is empty so its check is skipped, and
        // the occurrence is written without an order.
        QTest::newRow("register mode, no order") << 0.0 << "A" << 10.0 << false << 3 << QStringList() << QList<bool>()
                                                 << true << QString() << 0 << QString();
    }
    void finishing()
    {
        QFETCH(double, valor);
        QFETCH(QString, situacao);
        QFETCH(double, unitario);
        QFETCH(bool, finalizar);
        QFETCH(int, tipo);
        QFETCH(QStringList, questions);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, done);
        QFETCH(QString, order);
        QFETCH(int, occurrenceOrder);
        QFETCH(QString, warning);

        const int id = newAttendance(valor, situacao, unitario);
        // Built from the context that newAttendance has just filled.
        FinishAttendance f(m_context, 1);
        f.finalizar = finalizar;
        // 0 stands for "no order" when the row has no order value.
        f.sequencial_pedido = valor > 0 ? id : 0;
        FinishAttendance::Entry e;
        e.tipo = tipo;
        // In these rows only type 1 counts as a sale.
        e.venda = tipo == 1;
        e.ativa = true;
        e.observacao = QStringLiteral("CLIENTE ATENDIDO");
        DialogScript script;
        // Confirmations are queued in the order they are expected, each with its Yes or No answer;
        // %1 takes the attendance id, which doubles as the order number.
        for (int i = 0; i < questions.size(); ++i)
            script.expect(Notices::Kind::Confirmation, questions[i].arg(id), answers[i] ? QMessageBox::Yes : QMessageBox::No);
        // The warning is queued after the confirmations, matching the order in which the dialogs
        // are expected.
        if (!warning.isEmpty())
            script.expect(Notices::Kind::Warning, warning.arg(id));
        // The return value says whether the dialog would close.
        QCOMPARE(f.confirma(e), done);
        VERIFY_SCRIPT(script);

        const QVariantMap key = {{"I", id}};
        // situacao || fechado joins the two columns into one string, e.g. situacao A with fechado
        // 1 gives "A1".
        if (!order.isEmpty())
            QCOMPARE(adminValue(QStringLiteral("SELECT situacao || fechado FROM vanto_ven.pedido WHERE sequencial_pedido = :I"), key)
                         .toString(),
                     order);
        const double occurrences = value(QStringLiteral("SELECT count(*) FROM vanto_crm.historico_ocorrencia WHERE id_atendimento_callcenter = :I"), key);
        // Exactly one occurrence exists whenever the call was finished, and none when it was
        // declined.
        QCOMPARE(occurrences, occurrenceOrder < 0 ? 0.0 : 1.0);
        // A NULL tipo_atendimento reads as an empty QString, so a declined call shows as empty and
        // a finished one as A.
        QCOMPARE(adminValue(QStringLiteral("SELECT tipo_atendimento FROM vanto_crm.atendimento_callcenter WHERE id_atendimento_callcenter = :I"), key)
                     .toString(),
                 occurrenceOrder < 0 ? QString() : QStringLiteral("A"));
        // count(sequencial_pedido) skips NULLs, so 1 means the occurrence carries the order and 0
        // means it was written without one.
        if (occurrenceOrder >= 0)
            QCOMPARE(value(QStringLiteral("SELECT count(sequencial_pedido) FROM vanto_crm.historico_ocorrencia WHERE id_atendimento_callcenter = :I"), key),
                     double(occurrenceOrder));
    }

    // With open orders allowed and "Finalizar Venda sem Fechar Pedido" ticked, the
    // order is not validated and stays open; the occurrence carries every argument.
    void saleWithoutClosing()
    {
        TestDatabase &db = TestDatabase::instance();
        // Switched back off at the end of the test, because the following tests use the same
        // company parameters.
        db.exec(QStringLiteral("UPDATE vanto_crm.parametro_callcenter SET permitir_salvar_ped_sem_fechar = 1 WHERE codigo_empresa = 1"));
        // not valid (no unit price): a validation would ask to cancel it
        const int id = newAttendance(200, QStringLiteral("A"), 0);
        FinishAttendance f(m_context, 1);
        f.finalizar = true;
        f.sequencial_pedido = id;
        // The cancellation type is looked up before confirma, so the value written to
        // id_ocorrenciacancelamento comes from this lookup.
        f.V_Ocorrencia_Cancelamento = f.F_Busca_Ocorrencia_Cancelamento();
        FinishAttendance::Entry e;
        e.tipo = 1;
        e.venda = true;
        // With ativa false and semFechar set, the attendance gets tipo_atendimento P instead of
        // the A seen in the finishing rows.
        e.ativa = false;
        e.semFechar = true;
        e.observacao = QStringLiteral("VOLTA AMANHÃ");
        e.dataAgenda = QDateTime(QDate(2030, 1, 2), QTime(9, 30));
        e.contato = QStringLiteral("MARIA");
        e.telefone = QStringLiteral("1133334444");
        // An empty script: no dialog at all is expected, not even the invalid-order question.
        DialogScript script;
        QVERIFY(f.confirma(e));
        VERIFY_SCRIPT(script);
        const QVariantMap key{{"I", id}};
        QCOMPARE(adminValue(QStringLiteral("SELECT situacao || fechado FROM vanto_ven.pedido WHERE sequencial_pedido = :I"), key)
                     .toString(),
                 QStringLiteral("A0"));
        QCOMPARE(adminValue(QStringLiteral("SELECT tipo_atendimento FROM vanto_crm.atendimento_callcenter"
                                           " WHERE id_atendimento_callcenter = :I"), key).toString(),
                 QStringLiteral("P"));
        // concat_ws joins the columns with '|'; the expected string traces the Entry fields: type
        // 1, the observation, company 1, client 12, the 2030-01-02 09:30 schedule, contact, phone,
        // the order id, agent 100, then 1 for finishing without closing and 0 for each of the last
        // two columns.
        QCOMPARE(adminValue(QStringLiteral(
                     "SELECT concat_ws('|', id_atendimento_callcenter, id_tipo_ocorrencia, observacao, codigo_empresa, codigo_cliente,"
                     " to_char(data_agenda, 'YYYY-MM-DD HH24:MI'), nome_contato, telefone, sequencial_pedido, id_agente_vendas,"
                     " finalizar_venda_sem_fechar_ped, cancelar_fechamento_ped, id_ocorrenciacancelamento)"
                     " FROM vanto_crm.historico_ocorrencia WHERE id_atendimento_callcenter = :I"), key).toString(),
                 QStringLiteral("%1|1|VOLTA AMANHÃ|1|12|2030-01-02 09:30|MARIA|1133334444|%1|100|1|0|0").arg(id));
        db.exec(QStringLiteral("UPDATE vanto_crm.parametro_callcenter SET permitir_salvar_ped_sem_fechar = 0 WHERE codigo_empresa = 1"));
    }

    // A refused occurrence leaves nothing; the retry records it once.
    void refusedOccurrenceThenRetry()
    {
        const int id = newAttendance(200);
        FinishAttendance f(m_context, 1);
        f.finalizar = true;
        f.sequencial_pedido = id;
        FinishAttendance::Entry e;
        e.tipo = 2; // requires a next call date
        e.venda = false;
        // A date in the past makes confirma throw TmError, and it does so after the cancel
        // question has already been answered Yes.
        e.dataAgenda = QDateTime::currentDateTime().addDays(-1);
        DialogScript script;
        script.expect(Notices::Kind::Confirmation,
                      "Atenção! Foi selecionado uma ocorrência que não corresponde a Venda. Ao prosseguir com a operação o pedido será cancelado! Confirma?",
                      QMessageBox::Yes);
        QVERIFY_THROWS_EXCEPTION(TmError, f.confirma(e));
        const QVariantMap key = {{"I", id}};
        // After the throw, neither the occurrence nor the cancellation is kept; the order is still
        // A.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM vanto_crm.historico_ocorrencia WHERE id_atendimento_callcenter = :I"), key), 0.0);
        QCOMPARE(adminValue(QStringLiteral("SELECT situacao FROM vanto_ven.pedido WHERE sequencial_pedido = :I"), key).toString(),
                 QStringLiteral("A"));
        // Two days ahead is accepted on the retry.
        e.dataAgenda = QDateTime::currentDateTime().addDays(2);
        // The question is expected a second time because the retry asks it again.
        script.expect(Notices::Kind::Confirmation,
                      "Atenção! Foi selecionado uma ocorrência que não corresponde a Venda. Ao prosseguir com a operação o pedido será cancelado! Confirma?",
                      QMessageBox::Yes);
        QVERIFY(f.confirma(e));
        VERIFY_SCRIPT(script);
        // One occurrence only: the failed attempt left no row behind, and the order is cancelled
        // as C.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM vanto_crm.historico_ocorrencia WHERE id_atendimento_callcenter = :I"), key), 1.0);
        QCOMPARE(adminValue(QStringLiteral("SELECT situacao FROM vanto_ven.pedido WHERE sequencial_pedido = :I"), key).toString(),
                 QStringLiteral("C"));
    }

    // The screen: sale types first in finish mode, no cancellation type, the
    // schedule only for the types that need it.
    void screen()
    {
        const int id = newAttendance(200);
        // Two phones for client 12; ON CONFLICT DO NOTHING lets the insert run again against rows
        // that already exist.
        TestDatabase::instance().exec(QStringLiteral(
            "INSERT INTO vanto_ven.telefone_entidade (id_telefone_entidade, id_entidade, tipo_telefone, ddd, numero_telefone)"
            " VALUES (9001, 12, 'RS', '019', '3352-1896 RAMAL 2045'), (9002, 12, 'RC', '011', '99876-5432')"
            " ON CONFLICT DO NOTHING"));
        TF_TelemarketingFinalizar d(m_context, 1);
        d.finalizar = true;
        d.sequencial_pedido = id;
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("Finalizar"));
        QStringList types;
        // The item texts are collected in display order, so first() is the type offered first.
        for (int i = 0; i < d.DBLookupComboBox1->count(); ++i)
            types << d.DBLookupComboBox1->itemText(i);
        // In finish mode the sale type comes first and is the current one.
        QCOMPARE(types.first(), QStringLiteral("VENDA"));
        QVERIFY(!types.contains(QStringLiteral("PEDIDO CANCELADO")));
        // The schedule group starts hidden while VENDA is selected.
        QVERIFY(!d.GroupBox1->isVisible());
        // the phone list opens wide enough for its numbers and kinds
        auto *phones = qobject_cast<QTreeView *>(d.cxLookupComboBox1->view());
        QVERIFY(phones && phones->model()->rowCount() > 0);
        // Each of the first two columns must be at least as wide as the text of every cell it
        // holds, measured in the view's own font.
        for (int r = 0; r < phones->model()->rowCount(); ++r)
            for (int col = 0; col < 2; ++col)
                QVERIFY(phones->columnWidth(col) >= phones->fontMetrics().horizontalAdvance(
                                                         phones->model()->index(r, col).data().toString()));
        // The popup is at least as wide as both columns together, so neither one is cut off.
        QVERIFY(phones->minimumWidth() >= phones->columnWidth(0) + phones->columnWidth(1));
        // Text typed before switching types, so the clearing checked below can be seen.
        d.Memo1->setPlainText(QStringLiteral("ANTES"));
        d.DBLookupComboBox1->setCurrentIndex(types.indexOf(QStringLiteral("LIGAR NOVAMENTE")));
        // The close-up handler is called by hand after setCurrentIndex, so the screen reacts to
        // the programmatic change as it does to a pick from the list.
        d.DBLookupComboBox1CloseUp();
        QVERIFY(d.GroupBox1->isVisible());
        // A screenshot is saved only when TM_SHOTS_DIR is set; it does not affect the result.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
            d.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("finalizar.png")));
        d.DBLookupComboBox1->setCurrentIndex(types.indexOf(QStringLiteral("SEM INTERESSE")));
        d.DBLookupComboBox1CloseUp();
        QVERIFY(d.Memo1->toPlainText().isEmpty()); // a type without scheduling clears what was typed
        QVERIFY(!d.GroupBox1->isVisible());

        // the sale closes the order
        d.DBLookupComboBox1->setCurrentIndex(0);
        d.DBLookupComboBox1CloseUp();
        // With index 0 (VENDA) selected, OK closes the order, so fechado becomes 1.
        d.B_OKClick();
        QVERIFY(d.finalizar);
        QCOMPARE(adminValue(QStringLiteral("SELECT fechado FROM vanto_ven.pedido WHERE sequencial_pedido = :I"), {{"I", id}}).toInt(), 1);
    }
    // A type that needs no scheduling, preselected at show, records the next call
    // the ERP proposes, not a day from now.
    void preselectedTypeTakesTheProposedDate()
    {
        const int id = newAttendance(200);
        TF_TelemarketingFinalizar d(m_context, 1);
        d.finalizar = true;
        d.sequencial_pedido = id;
        d.show();
        // Showing the screen preselects VENDA with no user action.
        QCOMPARE(d.DBLookupComboBox1->currentText(), QStringLiteral("VENDA"));
        DialogScript script;
        // No dialog is expected when OK is pressed with the preselected type.
        d.B_OKClick();
        VERIFY_SCRIPT(script);
        const QVariantMap at{{QStringLiteral("I"), id}};
        // The stored date is compared in SQL with the database function's proposal for type 1 and
        // client 12; a missing or NULL date would make the comparison false.
        QCOMPARE(adminValue(QStringLiteral("SELECT h.data_agenda = vanto_crm_pkg_historico_ocorrencia.retorna_data_agendamento(1, 12)"
                                           "  FROM vanto_crm.historico_ocorrencia h WHERE h.id_atendimento_callcenter = :I"), at)
                     .toBool(),
                 true);
    }

    // Used without being shown, the dialog records the type it was put on.
    void unshownDialogRecordsTheChosenType()
    {
        const int id = newAttendance(0);
        TF_TelemarketingFinalizar d(m_context, 1);
        d.finalizar = false;
        d.sequencial_pedido = 0;
        // Returns true when type 3 is found and selected.
        QVERIFY(d.selecionaOcorrencia(3));
        // The order is selection, then inicializa_formulario, then registrar_ocorrencia; no show()
        // call is involved.
        d.inicializa_formulario();
        d.registrar_ocorrencia();
        const QVariantMap at{{QStringLiteral("I"), id}};
        QCOMPARE(adminValue(QStringLiteral("SELECT id_tipo_ocorrencia FROM vanto_crm.historico_ocorrencia"
                                           " WHERE id_atendimento_callcenter = :I"), at).toInt(), 3);
        // The date comes from the same function as in the shown case, here for type 3.
        QCOMPARE(adminValue(QStringLiteral("SELECT h.data_agenda = vanto_crm_pkg_historico_ocorrencia.retorna_data_agendamento(3, 12)"
                                           "  FROM vanto_crm.historico_ocorrencia h WHERE h.id_atendimento_callcenter = :I"), at)
                     .toBool(),
                 true);
    }
};

TM_TEST_MAIN(TestFinalizar)
#include "tst_finalizar.moc"
