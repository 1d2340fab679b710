// Several operators at once: each a child process of this program with its own
// connection, released together at every step, then the rows they left checked.
#include "desk/attendancestart.h"
#include "desk/finishattendance.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QProcess>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

// --- the operator (child process)

// Tells the parent the step is reached and waits for its release.
void barrier(const char *step)
{
    // The parent reads this exact "at <step>" line in release; the flush matters because stdout is
    // a pipe here and would otherwise keep the line buffered while the child blocks below.
    std::printf("at %s\n", step);
    std::fflush(stdout);
    std::string line;
    // Waits for the "go" line that release writes once every operator has arrived; if stdin ends
    // instead, the child exits with 3 rather than run on out of step with the others.
    if (!std::getline(std::cin, line))
        std::exit(3);
}

// One attendance of client 12: start, a new order with products 1 and 2, finish
// with a sale.
int runOperator(const QString &database)
{
    const TestCluster &c = TestCluster::get();
    // Each child builds its own library object and connection to the cluster's port and the
    // database named on its command line, so the operators contend as separate sessions.
    Global_Library = new TGlobal_Library();
    Global_Library->setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(database), c.login,
                                          c.loginPassword, QStringLiteral("1"));
    Global_Library->open();

    // Released only when all K children have connected, so every attendance starts at the same
    // moment.
    barrier("start");
    AttendanceContext context;
    WorklistRow row;
    // Every child fills the same row, so all K start an attendance of client 12 at once.
    row.codigoCliente = 12;
    row.idAgenteVendas = 100;
    row.status = QStringLiteral("Liberado");
    row.cgcMatriz = QStringLiteral("10");
    row.nomeFantasia = QStringLiteral("CLIENTE");
    // Exit codes 10, 11, 12 and 13 each mark the stage that failed; the parent shows the code and
    // stderr when a child does not end with 0.
    if (!AttendanceStart(context).startAttendance(row, [](double, double a, double) { return a; }))
        return 10;
    barrier("items");
    FixtureAttendance a(context);
    // The stored order's key is what the final "done" line reports.
    const double pedido = a.storeOrder();
    a.add(1, 6, 10);
    a.add(2, 10, 10, QStringLiteral("KG"));
    // By this barrier every child has stored its two items, so the refresh below runs after all
    // other sessions have written theirs.
    barrier("seen");
    // the temporary items as this session sees them once every session has stored its own
    a.dm().CDS_TempItemPedido->refresh();
    const int seen = a.dm().CDS_TempItemPedido->recordCount();

    // All children close their orders together, the moment where order numbers and attendance keys
    // are handed out concurrently.
    barrier("finish");
    if (!a.a.finalizarPedido())
        return 11;
    FinishAttendance finish(context, 1);
    finish.finalizar = true;
    finish.sequencial_pedido = pedido;
    FinishAttendance::Entry e;
    e.tipo = 1;
    e.venda = true;
    e.ativa = true;
    e.observacao = QStringLiteral("CLIENTE ATENDIDO");
    if (!finish.confirma(e))
        return 12;
    // The parent splits this line on spaces and expects exactly four fields: "done", attendance
    // key, order key and the count seen; %.0f prints the double keys without decimals so toInt can
    // read them.
    std::printf("done %.0f %.0f %d\n", context.id_atendimento_callcenter, pedido, seen);
    std::fflush(stdout);
    Global_Library->close();
    // Even after a successful finish, a dialog that no script expected turns the run into exit
    // code 13.
    return unexpectedDialogs() > 0 ? 13 : 0;
}

// --- the room (parent)

struct Operator {
    std::unique_ptr<QProcess> p;
    // Bytes read from the child but not yet returned as a line; one read can deliver half a line
    // or several lines.
    QByteArray pending;
    // Kept so a failure message can quote the last line even after the caller has split it.
    QString lastLine;

    // The next line the operator writes.
    QString readLine()
    {
        // Reads until a whole line is buffered; after 120 s without output it returns an empty
        // string, which the caller's check then reports.
        while (!pending.contains('\n')) {
            if (!p->waitForReadyRead(120000))
                return QString();
            pending += p->readAllStandardOutput();
        }
        // With pending "at start\nat it", this returns "at start" and leaves "at it" for the next
        // call.
        const qsizetype n = pending.indexOf('\n');
        lastLine = QString::fromUtf8(pending.left(n));
        pending.remove(0, n + 1);
        return lastLine;
    }
};

} // namespace

class TestConcurrency : public QObject {
    Q_OBJECT

    std::vector<Operator> m_ops;

    void startOperators(int k)
    {
        // Destroying the previous data row's QProcess objects kills any child still running.
        m_ops.clear();
        for (int i = 0; i < k; ++i) {
            Operator o;
            o.p = std::make_unique<QProcess>();
            o.p->setProcessChannelMode(QProcess::SeparateChannels);
            // Each operator is this same test binary started with "--operator" and the test
            // database's name, which main sends to runOperator; separate channels keep stderr out
            // of the step lines.
            o.p->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--operator"), TestDatabase::instance().name()});
            QVERIFY2(o.p->waitForStarted(), qPrintable(o.p->errorString()));
            m_ops.push_back(std::move(o));
        }
    }

    // Waits until every operator is at `step`, then releases them together.
    void release(const QString &step)
    {
        // Every operator must report the same step before any of them gets "go"; reading them in
        // turn is enough, since none can move on before the release.
        for (Operator &o : m_ops) {
            const QString line = o.readLine();
            QVERIFY2(line == QStringLiteral("at ") + step,
                     qPrintable(QStringLiteral("expected step %1, got '%2'; stderr: %3")
                                    .arg(step, line, QString::fromUtf8(o.p->readAllStandardError()))));
        }
        // Written only after all have arrived, so no child starts the step ahead of the others.
        for (Operator &o : m_ops)
            o.p->write("go\n");
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        // Allows the test login for company 1.
        db.exec(QStringLiteral("INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper(:login), 1)"),
                {{QStringLiteral("login"), TestCluster::get().login}});
        // Leaves exactly one category link, for representative 100, the agent every operator's row
        // names.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.categoria_pedido_representante;"
                               "INSERT INTO vanto_ven.categoria_pedido_representante (sequencial_categoria_pedido,"
                               " codigo_representante) VALUES (1, 100)"));
    }

    // K operators attend the same client at the same moment, add the same products
    // at once and finish together.
    void sameClientAtOnce_data()
    {
        QTest::addColumn<int>("k");
        QTest::newRow("2 operators") << 2;
        QTest::newRow("4 operators") << 4;
    }
    void sameClientAtOnce()
    {
        QFETCH(int, k);
        // Counted before the children start, so rows already present do not disturb the later
        // count.
        const int attendancesBefore = adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter")).toInt();
        startOperators(k);
        // These steps must match runOperator's barrier calls in order; on a mismatch release fails
        // and the loop stops instead of waiting on children that sit at another step.
        for (const char *step : {"start", "items", "seen", "finish"}) {
            release(QString::fromLatin1(step));
            if (QTest::currentTestFailed())
                return;
        }
        QList<int> attendances, orders;
        for (Operator &o : m_ops) {
            // After the last release each child finishes and prints its "done" line before
            // exiting.
            const QStringList done = o.readLine().split(QLatin1Char(' '));
            QVERIFY(o.p->waitForFinished(120000));
            QVERIFY2(o.p->exitCode() == 0 && done.size() == 4 && done[0] == QLatin1String("done"),
                     qPrintable(QStringLiteral("exit %1, '%2'; stderr: %3")
                                    .arg(o.p->exitCode())
                                    .arg(o.lastLine, QString::fromUtf8(o.p->readAllStandardError()))));
            // each session saw only its own two temporary items
            QCOMPARE(done[3].toInt(), 2);
            attendances << done[1].toInt();
            orders << done[2].toInt();
        }
        // one attendance record each, keys and order numbers unique
        QCOMPARE(QSet<int>(attendances.begin(), attendances.end()).size(), k);
        QCOMPARE(QSet<int>(orders.begin(), orders.end()).size(), k);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter")).toInt(),
                 attendancesBefore + k);
        QString ids;
        for (int id : orders)
            ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(id);
        const QString inOrders = QStringLiteral(" IN (%1)").arg(ids);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(DISTINCT numero_pedido) FROM vanto_ven.pedido WHERE sequencial_pedido") + inOrders)
                     .toInt(),
                 k);
        // every order closed with both its items, none half closed
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE fechado = 1 AND situacao = 'A'"
                                           " AND sequencial_pedido") + inOrders).toInt(),
                 k);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido") + inOrders).toInt(),
                 2 * k);
        // Counts the orders whose items hold exactly two distinct products.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM (SELECT sequencial_pedido FROM vanto_ven.item_pedido"
                                           " WHERE sequencial_pedido") + inOrders +
                            QStringLiteral(" GROUP BY 1 HAVING count(DISTINCT sequencial_produto) = 2) x")).toInt(),
                 k);
        // every occurrence once, with its order; every attendance finished
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.historico_ocorrencia WHERE sequencial_pedido") + inOrders).toInt(),
                 k);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(DISTINCT sequencial_pedido) FROM vanto_crm.historico_ocorrencia"
                                           " WHERE sequencial_pedido") + inOrders).toInt(),
                 k);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter WHERE tipo_atendimento = 'A'"
                                           " AND id_atendimento_callcenter IN (%1)")
                                .arg(QStringList([&] {
                                    QStringList l;
                                    for (int id : attendances)
                                        l << QString::number(id);
                                    return l;
                                }()).join(QLatin1Char(','))))
                     .toInt(),
                 k);
    }
};

int main(int argc, char **argv)
{
    usePrivateUserFolders();
    QApplication app(argc, argv);
    installStrictDialogs();
    // Child mode: exactly two arguments after the program, "--operator" and the database name.
    if (argc == 3 && QByteArray(argv[1]) == "--operator") {
        try {
            // Errors escaping runOperator become exit codes 20 and 21 with a line on stderr, which
            // the parent quotes in its failure message.
            return runOperator(QString::fromLocal8Bit(argv[2]));
        } catch (const TmError &e) {
            std::fprintf(stderr, "operator failed: %s\n", qPrintable(e.message()));
            return 20;
        } catch (const SilentAbort &) {
            std::fprintf(stderr, "operator stopped silently\n");
            return 21;
        }
    }
    int rc = 0;
    {
        // Scoped so the test object and its child processes are gone before the database is
        // released.
        TestConcurrency tc;
        rc = QTest::qExec(&tc, argc, argv);
    }
    TestDatabase::release();
    // A run whose tests passed still fails if any dialog appeared that no script expected.
    if (rc == 0 && unexpectedDialogs() > 0)
        rc = 1;
    return rc;
}
#include "tst_concurrency.moc"
