// Starting an attendance from a worklist row, without the desk's window: the
// checks in their order, the agent choice, and what is written.
#include "desk/attendancestart.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

namespace {

// Returns adminValue's result as an int, so the same helper serves both for row counts and for
// reading a stored agent id back.
int count(const QString &sql)
{
    return adminValue(sql).toInt();
}

// The client code is filled in with arg(); because init deletes the records for clients 27 and 28
// before every row, a row that starts an attendance must find exactly 1 record and any other row
// must find 0.
const QString attendances = QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = %1");

} // namespace

class TestAttendanceStart : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all rows: loads the fixture and grants the test login company 1 before
    // connecting module "1"; ON CONFLICT DO NOTHING lets a rerun against the same database skip
    // the duplicate grant instead of failing.
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.exec(QStringLiteral("INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper(:login), 1)"
                               " ON CONFLICT DO NOTHING"),
                {{QStringLiteral("login"), TestCluster::get().login}});
        db.connectModule(QStringLiteral("1"));
    }

    void init()
    {
        // Runs before every row so that no row depends on the ones before it: without resetting,
        // the "inactive client" and "inactive agent" rows would leave entity 27 or 100 inactive,
        // and the category delete would leave agent 101 without a category, for later rows.
        TestDatabase::instance().exec(QStringLiteral(
            "DELETE FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente IN (27, 28);"
            "DELETE FROM vanto_fin.especie_cobranca_cliente WHERE codigo_cliente = 28;"
            "DELETE FROM vanto_ven.categoria_pedido_representante;"
            "INSERT INTO vanto_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante)"
            " VALUES (1, 100), (1, 101);"
            "UPDATE vanto_ven.entidade SET ativa = 1 WHERE id_entidade IN (27, 28, 100);"));
    }

    void startChecks_data()
    {
        QTest::addColumn<int>("cliente");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("setup");    // fixture SQL run first
        QTest::addColumn<int>("picked");        // agent the operator picks, 0: cancels
        QTest::addColumn<int>("kind");          // message kind, -1: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("writtenAgent");  // agent of the attendance record, 0: none written

        const QString bloqueado = QStringLiteral("Atenção! Esse Cliente encontra-se bloqueado no Sistema.Por favor verifique! ");
        const QString clienteInativo = QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
        const QString agenteInativo = QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
        const QString semCategoria = QStringLiteral(
            "Categoria de Pedido não localizada! \rVerifique: \r1) Se a Categoria está ativa\r"
            "2) Se existe Categoria parametrizada para o Agente.\r3) Se a Categoria é permitida para a empresa do Pedido");
        // none is -1 so that the kind >= 0 test in startChecks scripts no dialog for rows that
        // expect none.
        const int none = -1, error = int(Dialogs::Kind::Error), aviso = int(Dialogs::Kind::Aviso);

        QTest::newRow("attended") << 27 << "Liberado" << "" << 100 << none << "" << 100;
        QTest::newRow("the picked agent is written") << 27 << "Liberado" << "" << 101 << none << "" << 101;
        QTest::newRow("picking cancelled") << 27 << "Liberado" << "" << 0 << none << "" << 0;
        // Client 28 is blocked, so the start stops with an error before any agent is asked and
        // nothing is written.
        QTest::newRow("blocked") << 28 << "Bloqueado" << "" << 100 << error << bloqueado << 0;
        // Same blocked client, but with billing kind 2 recorded for it the block no longer stops
        // the start, and agent 100 is written as in the plain row.
        QTest::newRow("blocked, paying by card")
            << 28 << "Bloqueado"
            << "INSERT INTO vanto_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca) VALUES (28, 2)"
            << 100 << none << "" << 100;
        QTest::newRow("inactive client") << 27 << "Liberado" << "UPDATE vanto_ven.entidade SET ativa = 0 WHERE id_entidade = 27"
                                         << 100 << error << clienteInativo << 0;
        QTest::newRow("inactive agent") << 27 << "Liberado" << "UPDATE vanto_ven.entidade SET ativa = 0 WHERE id_entidade = 100"
                                        << 100 << error << agenteInativo << 0;
        // Agent 101 is picked and then found to have no category, so a warning is shown and
        // nothing is written even though the picker was called.
        QTest::newRow("no category for the picked agent")
            << 27 << "Liberado" << "DELETE FROM vanto_ven.categoria_pedido_representante WHERE codigo_representante = 101"
            << 101 << aviso << semCategoria << 0;
    }
    void startChecks()
    {
        QFETCH(int, cliente);
        QFETCH(QString, status);
        QFETCH(QString, setup);
        QFETCH(int, picked);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, writtenAgent);
        if (!setup.isEmpty())
            TestDatabase::instance().exec(setup);
        // Every row offers agent 100 as the row's agent; cgcMatriz "10" is checked again in the
        // context after a successful start.
        WorklistRow row;
        row.codigoCliente = cliente;
        row.idAgenteVendas = 100;
        row.status = status;
        row.cgcMatriz = QStringLiteral("10");
        row.nomeFantasia = QStringLiteral("CLIENTE");
        AttendanceContext context;
        int picks = 0;
        // Counts its calls and answers only for this row's client with agent 100, so a start that
        // passes other values is treated as a cancelled pick; picked 0 also cancels, as in the
        // "picking cancelled" row.
        const AgentPicker picker = [&](double c, double agente, double) -> std::optional<double> {
            ++picks;
            if (c != cliente || agente != 100)
                return std::nullopt;
            return picked ? std::optional<double>(picked) : std::nullopt;
        };
        DialogScript script;
        if (kind >= 0)
            script.expect(Dialogs::Kind(kind), message);
        // started must be true exactly when a record is written, which the next checks compare
        // against writtenAgent.
        const bool started = AttendanceStart(context).startAttendance(row, picker);
        VERIFY_SCRIPT(script);
        QCOMPARE(started, writtenAgent != 0);
        QCOMPARE(count(attendances.arg(cliente)), writtenAgent != 0 ? 1 : 0);
        if (writtenAgent) {
            // Reads the agent back through the id the start left in context, e.g. 101 in "the
            // picked agent is written" although the row itself names 100.
            QCOMPARE(count(QStringLiteral("SELECT id_agente_vendas FROM vanto_crm.atendimento_callcenter"
                                          " WHERE id_atendimento_callcenter = %1").arg(context.id_atendimento_callcenter)),
                     writtenAgent);
            QCOMPARE(context.codigoRepresentante, double(writtenAgent));
            QCOMPARE(context.cgc_matriz, QStringLiteral("10"));
            QVERIFY(context.inicio_atendimento.isValid());
        }
        // the agent is asked only once the row has passed the client checks
        QCOMPARE(picks > 0, kind != int(Dialogs::Kind::Error));
    }
};

TM_TEST_MAIN(TestAttendanceStart)
#include "tst_attendancestart.moc"
