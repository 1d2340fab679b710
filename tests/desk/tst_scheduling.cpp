// Schedules: the checks before saving, new and changed schedules, a refused
// write kept in the dialog, and the future schedules the desk lists.
#include "controls/TsgPesquisa.h"
#include "dataset/dataset.h"
#include "desk/scheduling.h"
#include "desk/screens/TF_AgendamentoTelemarketing.h"
#include "desk/screens/TF_TelemarketingAgendamentos.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

// Exercises Scheduling::valida on fixed dates, the TF_AgendamentoTelemarketing dialog through
// save, refusal and close, and the FutureSchedules list filtered by company and agent.
class TestScheduling : public QObject {
    Q_OBJECT

    // Tomorrow at the given time, on the server's clock.
    static QDateTime tomorrowAt(int hour)
    {
        // Built from the server's date at a whole hour, so the value lies in the future whatever
        // the local clock says and compares exactly with the stored timestamp.
        return QDateTime(DataHoraServidor().date().addDays(1), QTime(hour, 0));
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.connectModule(QStringLiteral("1"));
    }

    // Every row is checked against the fixed moment 2024-05-15 14:30, which is passed to valida,
    // so results do not depend on when the test runs.
    void checks_data()
    {
        QTest::addColumn<QVariant>("tipo");
        QTest::addColumn<QDateTime>("data");
        QTest::addColumn<bool>("novo");
        QTest::addColumn<bool>("alterada");
        QTest::addColumn<QString>("message");
        const QDateTime now(QDate(2024, 5, 15), QTime(14, 30));
        const QString past = QStringLiteral("Data do Agendamento tem que ser maior que a data e hora atual!");
        const QString time = QStringLiteral("É necessário informar o Horário do Agendamento!");
        // A null type and type 0 both count as no type.
        QTest::newRow("no type") << QVariant() << now.addDays(1) << true << false << "Tipo Ocorrência não informado!";
        QTest::newRow("type 0") << QVariant(0) << now.addDays(1) << true << false << "Tipo Ocorrência não informado!";
        // A null QDateTime counts as no date.
        QTest::newRow("no date") << QVariant(2) << QDateTime() << true << false << "Data do Agendamento não informada!";
        // One minute before now is already past for a new schedule.
        QTest::newRow("new, past") << QVariant(2) << now.addSecs(-60) << true << false << past;
        // An existing schedule whose date was changed is held to the future rule like a new one.
        QTest::newRow("kept, past, date changed") << QVariant(2) << now.addDays(-2) << false << true << past;
        // An existing schedule keeps its past date when the date was not touched.
        QTest::newRow("kept, past, date untouched") << QVariant(2) << now.addDays(-2).addSecs(3600) << false << false << "";
        // Tomorrow at 00:00 is in the future, but a time of exactly midnight counts as no time
        // given.
        QTest::newRow("midnight") << QVariant(2) << QDateTime(now.date().addDays(1), QTime(0, 0)) << true << false << time;
        // Today at midnight is both past and midnight; the past message is the one given, so that
        // check comes first.
        QTest::newRow("past beats midnight") << QVariant(2) << QDateTime(now.date(), QTime(0, 0)) << true << false << past;
        QTest::newRow("future with a time") << QVariant(2) << now.addSecs(60) << true << false << "";
    }
    void checks()
    {
        QFETCH(QVariant, tipo);
        QFETCH(QDateTime, data);
        QFETCH(bool, novo);
        QFETCH(bool, alterada);
        QFETCH(QString, message);
        const QDateTime now(QDate(2024, 5, 15), QTime(14, 30));
        // r is empty when the schedule passes; otherwise it holds the message to show.
        const auto r = Scheduling::valida(tipo, data, novo, alterada, now);
        QCOMPARE(r ? r->message : QString(), message);
    }

    // A new schedule of client 12 for agent 100, saved with the session company.
    void newSchedule()
    {
        TF_AgendamentoTelemarketing dialog;
        // The last argument 0 opens a new schedule, as the "new" row of closeBox also shows.
        dialog.prepara(QStringLiteral("AVULSO"), QStringLiteral("AGENTE OPERADOR"), 100, 12, 0);
        dialog.show();
        // A new schedule starts with save enabled and exit disabled.
        QVERIFY(dialog.B_Gravar->isEnabled());
        QVERIFY(!dialog.B_Sair->isEnabled());
        DataSet *a = dialog.scheduling()->CDS_Agenda;
        a->setValue(QStringLiteral("ID_TIPO_OCORRENCIA"), 2);
        a->setValue(QStringLiteral("DATA_AGENDA"), tomorrowAt(10));
        // Typed in lower case and read back below as MARIA from the saved row.
        dialog.cbContato->setEditText(QStringLiteral("maria"));
        // A screenshot is saved only when TM_SHOTS_DIR is set.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
            dialog.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/agendamento.png"));
        DialogScript script;
        dialog.B_Gravar->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The id is read from the dataset after saving and used to find the row.
        const double id = a->value(QStringLiteral("ID_AGENDA_CALLCENTER")).toDouble();
        QSqlQuery q(TestDatabase::instance().admin());
        // The company is expected to be 1 even though prepara was given no company.
        QVERIFY(q.exec(QStringLiteral("SELECT codigo_empresa, codigo_cliente, id_agente_vendas, data_agenda, nome_contato"
                                      " FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = %1").arg(id)));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 12);
        QCOMPARE(q.value(2).toInt(), 100);
        QCOMPARE(q.value(3).toDateTime(), tomorrowAt(10));
        QCOMPARE(q.value(4).toString(), QStringLiteral("MARIA"));
    }

    // Schedule 2 lies in the past: its contact changes freely, its date only to the future.
    void pastScheduleEdited()
    {
        TF_AgendamentoTelemarketing dialog;
        // Opens the existing schedule 2 of client 21.
        dialog.prepara(QStringLiteral("CLIENTE 21"), QStringLiteral("AGENTE OPERADOR"), 100, 21, 2);
        dialog.show();
        QVERIFY(!dialog.scheduling()->novo());
        DataSet *a = dialog.scheduling()->CDS_Agenda;
        const QDateTime antes = a->value(QStringLiteral("DATA_AGENDA")).toDateTime();
        a->edit();
        // A day before a date that is already past, so the date check fails and a warning is
        // expected.
        a->setValue(QStringLiteral("DATA_AGENDA"), antes.addDays(-1));
        {
            DialogScript script;
            // The warning keeps the dialog open with the edit still in place.
            script.expect(Dialogs::Kind::Warning,
                          QStringLiteral("Data do Agendamento tem que ser maior que a data e hora atual!"));
            dialog.B_Gravar->click();
            VERIFY_SCRIPT(script);
        }
        QVERIFY(dialog.isVisible());
        // Restoring the original date counts as not changed, so the past date is accepted again,
        // as in the "kept, past, date untouched" row.
        a->setValue(QStringLiteral("DATA_AGENDA"), antes);
        dialog.cbContato->setEditText(QStringLiteral("JOSE"));
        DialogScript script;
        dialog.B_Gravar->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(adminValue(QStringLiteral("SELECT nome_contato FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = 2"))
                     .toString(),
                 QStringLiteral("JOSE"));
    }

    // The database refuses: its message, the dialog stays with the change to retry.
    void refusedWriteKeepsDialog()
    {
        TestDatabase &db = TestDatabase::instance();
        // The constraint refuses the contact RECUSADO so the write fails in the database; it is
        // dropped again before the retry.
        db.exec(QStringLiteral("ALTER TABLE vanto_crm.agenda_callcenter ADD CONSTRAINT teste_contato"
                               " CHECK (nome_contato IS DISTINCT FROM 'RECUSADO')"));
        TF_AgendamentoTelemarketing dialog;
        dialog.prepara(QStringLiteral("AVULSO"), QStringLiteral("AGENTE OPERADOR"), 100, 12, 0);
        dialog.show();
        DataSet *a = dialog.scheduling()->CDS_Agenda;
        a->setValue(QStringLiteral("ID_TIPO_OCORRENCIA"), 2);
        a->setValue(QStringLiteral("DATA_AGENDA"), tomorrowAt(11));
        dialog.cbContato->setEditText(QStringLiteral("RECUSADO"));
        // The id is taken before saving so the count can look for this schedule both before and
        // after the retry.
        const QVariant id = a->value(QStringLiteral("ID_AGENDA_CALLCENTER"));
        {
            DialogScript script;
            dialog.B_Gravar->click();
            // Exactly one error is shown, and its text names the constraint.
            QCOMPARE(script.seen().size(), 1);
            QCOMPARE(script.seen().first().kind, Dialogs::Kind::Error);
            QVERIFY(script.seen().first().text.contains(QStringLiteral("teste_contato")));
        }
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.B_Gravar->isEnabled());
        // The change is still pending, so the same dialog can save it again without re-entering
        // anything.
        QVERIFY(dialog.scheduling()->pendente());
        const QString count = QStringLiteral("SELECT count(*) FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = :id");
        // No row was written by the refused save.
        QCOMPARE(adminValue(count, {{QStringLiteral("id"), id}}).toInt(), 0);
        db.exec(QStringLiteral("ALTER TABLE vanto_crm.agenda_callcenter DROP CONSTRAINT teste_contato"));
        // The retry succeeds once the constraint is gone, and exactly one row exists afterwards.
        dialog.B_Gravar->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(adminValue(count, {{QStringLiteral("id"), id}}).toInt(), 1);
    }

    // Leaving by the close box keeps an edited schedule and drops a new one.
    void closeBox_data()
    {
        // agenda 0 opens a new schedule, 1 opens existing schedule 1, and kept is the number of
        // rows expected to carry the marker phone.
        QTest::addColumn<double>("agenda");
        QTest::addColumn<int>("kept");
        QTest::newRow("new") << 0.0 << 0;
        QTest::newRow("existing") << 1.0 << 1;
    }
    void closeBox()
    {
        QFETCH(double, agenda);
        QFETCH(int, kept);
        TF_AgendamentoTelemarketing dialog;
        dialog.prepara(QStringLiteral("CLIENTE 20"), QStringLiteral("AGENTE OPERADOR"), 100, 20, agenda);
        dialog.show();
        DataSet *a = dialog.scheduling()->CDS_Agenda;
        // A new schedule is already being edited after prepara; an existing one must be put into
        // edit here.
        if (!a->isEditing())
            a->edit();
        a->setValue(QStringLiteral("ID_TIPO_OCORRENCIA"), 2);
        a->setValue(QStringLiteral("DATA_AGENDA"), tomorrowAt(9));
        // FECHADO is only a marker; the count below looks for it.
        dialog.cbTelefone->setEditText(QStringLiteral("FECHADO"));
        DialogScript script;
        // Closing by the close box asks nothing and is not refused.
        QVERIFY(dialog.close());
        VERIFY_SCRIPT(script);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.agenda_callcenter WHERE telefone = 'FECHADO'")).toInt(),
                 kept);
    }

    void typeLookupOffersOnlyScheduledTypes()
    {
        // The stored statement is wrapped as a subquery after its double quotes are removed, and
        // the first column of each row is read as the type id.
        QSqlQuery q = execSql(QStringLiteral("SELECT * FROM (")
                              + sqlStatement(QStringLiteral("desk/pesquisa_agenda_tipo_ocorrencia")).remove(QLatin1Char('"'))
                              + QStringLiteral(") t"));
        QList<int> tipos;
        while (q.next())
            tipos << q.value(0).toInt();
        // Only type 2 is offered.
        QCOMPARE(tipos, QList<int>{2});
    }

    // What the list shows is what the desk counts: schedules ahead, not attended,
    // of the agent's active clients whoever the schedule names.
    void futureSchedules_data()
    {
        // empresa 0 and agente 0 mean no filter on that column, as the "every company" and "every
        // agent" rows show.
        QTest::addColumn<double>("empresa");
        QTest::addColumn<double>("agente");
        QTest::addColumn<QList<int>>("agendas");
        QTest::newRow("agent 100") << 1.0 << 100.0 << QList<int>{501, 502};
        QTest::newRow("agent 101") << 1.0 << 101.0 << QList<int>{503};
        QTest::newRow("every agent") << 1.0 << 0.0 << QList<int>{501, 502, 503};
        QTest::newRow("every company") << 0.0 << 0.0 << QList<int>{501, 502, 503, 505};
        QTest::newRow("other company") << 2.0 << 100.0 << QList<int>{505};
    }
    void futureSchedules()
    {
        QFETCH(double, empresa);
        QFETCH(double, agente);
        QFETCH(QList<int>, agendas);
        TestDatabase &db = TestDatabase::instance();
        // Removes ids from 500 up and any schedule in the future, so only the rows inserted here
        // can appear; 504 is then marked as attended and 506 lies in the past, so neither is
        // expected in any row.
        db.exec(QStringLiteral(
            "DELETE FROM vanto_crm.atendimento_callcenter WHERE id_agenda_callcenter >= 500;"
            "DELETE FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter >= 500 OR data_agenda >= vanto.sysdate();"
            "INSERT INTO vanto_fin.cliente_representante (codigo_cliente, codigo_representante, data_exclusao)"
            " VALUES (24, 101, now()) ON CONFLICT DO NOTHING;"
            "INSERT INTO vanto_crm.agenda_callcenter (id_agenda_callcenter, codigo_empresa, codigo_cliente,"
            " id_agente_vendas, id_tipo_ocorrencia, data_agenda) VALUES"
            " (501, 1, 20, 100, 2, vanto.sysdate() + interval '1 day'),"
            " (502, 1, 21, 101, 2, vanto.sysdate() + interval '2 days'),"  // names another agent
            " (503, 1, 13, 101, 2, vanto.sysdate() + interval '3 days'),"
            " (504, 1, 22, 100, 2, vanto.sysdate() + interval '1 day'),"   // attended below
            " (505, 2, 24, 100, 2, vanto.sysdate() + interval '4 days'),"
            " (506, 1, 23, 100, 2, vanto.sysdate() - interval '1 day');"
            "INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa,"
            " id_agenda_callcenter, codigo_cliente) VALUES (500, 1, 504, 22)"));
        FutureSchedules list;
        // abre returns true only when it found schedules.
        QCOMPARE(list.abre(empresa, agente), !agendas.isEmpty());
        QList<int> ids;
        DataSet *ds = list.CDS_Agentamentos;
        // The ids are read in the dataset's order, so the compare also checks their order.
        for (ds->first(); !ds->eof(); ds->next())
            ids << ds->value(QStringLiteral("ID_AGENDA_CALLCENTER")).toInt();
        QCOMPARE(ids, agendas);
        // Only for the company-0 row, and only when TM_SHOTS_DIR is set, is the screen shown and
        // saved.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty() && empresa == 0) {
            TF_TelemarketingAgendamentos screen;
            screen.agendamentos()->abre(empresa, agente);
            screen.mostraNomeFantasia(true);
            screen.show();
            screen.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/agendamentos.png"));
        }
    }
};

TM_TEST_MAIN(TestScheduling)
#include "tst_scheduling.moc"
