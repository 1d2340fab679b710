// Two operators on one order: each a child process of this program with its own
// connection, told what to do one line at a time.
#include "desk/reabrepedido.h"
#include "followup/cancellation.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "controls/TReconcileErrorForm.h"
#include "controls/dialogs.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QLabel>
#include <QProcess>
#include <QSqlQuery>
#include <QPushButton>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// --- the operator (child process)

// Messages the operator would see, answered at once and reported to the parent.
class ReportingDialogs : public Dialogs::Handler {
public:
    ReportingDialogs() : m_previous(Dialogs::handler()) { Dialogs::setHandler(this); }
    ~ReportingDialogs() override { Dialogs::setHandler(m_previous); }
    QMessageBox::StandardButton message(const Dialogs::Message &m) override
    {
        last = m.text;
        return QMessageBox::Ok;
    }
    // A refused write reaches the operator in the reconcile dialog, where the
    // operator drops the change.
    int execModal(QWidget *screen) override
    {
        auto *form = qobject_cast<TReconcileErrorForm *>(screen);
        if (!form)
            return 0;
        last = form->ErrorMsg->text();
        form->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        return form->result();
    }
    QString last;

private:
    Dialogs::Handler *m_previous = nullptr;
};

void answer(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Commands, one a line: "reabrir N", "libera N", "cancela N", "abre N" (the order in an
// attendance in mode Edit), "quantidade Q" (the first item's), "observacao TEXT"
// (the header's). Each is answered "ok" or with the message or error it ended with.
int runOperator(const QString &database)
{
    const TestCluster &c = TestCluster::get();
    Global_Library = new TGlobal_Library();
    Global_Library->setConnectionSettings(QStringLiteral("127.0.0.1:%1/%2").arg(c.port).arg(database), c.login,
                                          c.loginPassword, QStringLiteral("1"));
    Global_Library->open();
    ReportingDialogs dialogs;
    std::unique_ptr<FixtureAttendance> attendance;
    answer(QStringLiteral("ready"));
    std::string text;
    while (std::getline(std::cin, text)) {
        const QString line = QString::fromStdString(text);
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString arg = line.section(QLatin1Char(' '), 1);
        dialogs.last.clear();
        try {
            bool ok = true;
            if (command == QLatin1String("reabrir")) {
                ReabrePedido::Pedido p;
                p.sequencialPedido = arg.toDouble();
                p.situacaoPedFiltro = QStringLiteral("I");
                ok = ReabrePedido::reabrir(p);
            } else if (command == QLatin1String("libera")) {
                ReabrePedido::libera(arg.toDouble());
            } else if (command == QLatin1String("cancela")) {
                Cancellation cancellation;
                cancellation.pedido = arg.toDouble();
                ok = cancellation.confirmar(3);
            } else if (command == QLatin1String("abre")) {
                attendance = std::make_unique<FixtureAttendance>(QStringLiteral("Edit"), arg.toDouble());
            } else if (command == QLatin1String("quantidade")) {
                DataSet *items = attendance->dm().CDS_ItemPedidoEdicao;
                items->first();
                items->edit();
                items->fieldByName(QStringLiteral("QUANTIDADE"))->setValue(arg.toDouble());
                items->post();
            } else if (command == QLatin1String("observacao")) {
                DataSet *header = attendance->dm().CDS_Pedido;
                header->edit();
                header->fieldByName(QStringLiteral("OBSERVACAO"))->setValue(arg);
                header->post();
            } else {
                break;
            }
            answer(ok && dialogs.last.isEmpty() ? QStringLiteral("ok") : dialogs.last);
        } catch (const TmError &e) {
            answer(e.message());
        } catch (const SilentAbort &) {
            answer(dialogs.last.isEmpty() ? QStringLiteral("stopped") : dialogs.last);
        }
    }
    attendance.reset();
    Global_Library->close();
    return 0;
}

// --- the room (parent)

class Operator {
public:
    Operator()
    {
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--operator"), TestDatabase::instance().name()});
        m_started = m_p.waitForStarted() && readLine() == QLatin1String("ready");
    }
    ~Operator()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.closeWriteChannel();
            if (!m_p.waitForFinished(60000))
                m_p.kill();
            m_p.waitForFinished();
        }
    }
    bool started() const { return m_started; }

    // Sends a command and returns the answer.
    QString ask(const QString &command)
    {
        send(command);
        return readLine();
    }
    void send(const QString &command) { m_p.write(command.toUtf8() + '\n'); }
    QString answer() { return readLine(); }
    // The operator's process ends as a crash would end it: its session dies with it.
    void kill()
    {
        m_p.kill();
        m_p.waitForFinished();
    }

private:
    QString readLine()
    {
        while (!m_pending.contains('\n')) {
            if (!m_p.waitForReadyRead(120000))
                return QStringLiteral("(no answer)");
            m_pending += m_p.readAllStandardOutput();
        }
        const qsizetype n = m_pending.indexOf('\n');
        const QString line = QString::fromUtf8(m_pending.left(n));
        m_pending.remove(0, n + 1);
        return line;
    }
    QProcess m_p;
    QByteArray m_pending;
    bool m_started = false;
};

} // namespace

class TestTwoOperators : public QObject {
    Q_OBJECT

    int m_pedido = 500;

    // A new open order of client 12 in company 1 with one item of product 1 at 10.
    int newOrder(int quantidade = 6)
    {
        const int pedido = ++m_pedido;
        insertOpenOrder(pedido);
        TestDatabase::instance().exec(
            QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                           " sequencial_tabela_preco, quantidade, quantidade_original, valor_unitario, valor_unitario_tabela)"
                           " VALUES (:P * 10, :P, 1, 1, :Q, :Q, 10, 10)"),
            {{QStringLiteral("P"), pedido}, {QStringLiteral("Q"), quantidade}});
        return pedido;
    }

    // Sessions of the login waiting for a lock.
    static int waitingSessions()
    {
        return adminValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                         " AND usename = :login AND wait_event_type = 'Lock'"),
                          {{QStringLiteral("login"), TestCluster::get().login}})
            .toInt();
    }

    static QString heldMessage(int pedido)
    {
        const QString since = adminValue(QStringLiteral("SELECT to_char(desde, 'HH24:MI') FROM vanto_ven.pedido_alteracao"
                                                        " WHERE sequencial_pedido = :P"),
                                         {{QStringLiteral("P"), pedido}})
                                  .toString();
        return QStringLiteral("Pedido %1 em alteração por %2 desde %3.").arg(pedido).arg(TestCluster::get().login.toUpper(), since);
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.exec(QStringLiteral("INSERT INTO vanto.config_vanto (utiliza_tabela_preco) VALUES (1)"));
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET cancelar_pedido = 1, alterar_pedidos = 1"));
    }

    // A second operator cannot open an order that another is altering, and is told
    // who has it; the order is free again when the first gives it back or dies.
    void oneAlterationAtATime_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::newRow("first gives it back") << false;
        QTest::newRow("first one's session dies") << true;
    }
    void oneAlterationAtATime()
    {
        QFETCH(bool, crash);
        const int pedido = newOrder();
        const QString reabrir = QStringLiteral("reabrir %1").arg(pedido);
        Operator a, b;
        QVERIFY(a.started() && b.started());
        QCOMPARE(a.ask(reabrir), QStringLiteral("ok"));
        QCOMPARE(b.ask(reabrir), heldMessage(pedido));
        // taking it again in the same session is no conflict
        QCOMPARE(a.ask(reabrir), QStringLiteral("ok"));
        QCOMPARE(b.ask(reabrir), heldMessage(pedido));
        if (crash)
            a.kill();
        else
            QCOMPARE(a.ask(QStringLiteral("libera %1").arg(pedido)), QStringLiteral("ok"));
        // the server ends a dead client's session once it sees the connection closed
        QTRY_COMPARE_WITH_TIMEOUT(b.ask(reabrir), QStringLiteral("ok"), 20000);
        if (!crash)
            QCOMPARE(a.ask(reabrir), heldMessage(pedido));
    }

    // An order cancelled or invoiced while an operator has it open takes no more
    // item or header changes from that operator; the database keeps what it had.
    void closedMeanwhile_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled by another operator") << "cancela" << "Pedido %1 cancelado: não pode mais ser alterado.";
        QTest::newRow("invoiced") << "UPDATE vanto_ven.pedido SET situacao = 'F', fechado = 1 WHERE sequencial_pedido = :P"
                                  << "Pedido %1 faturado: não pode mais ser alterado.";
    }
    void closedMeanwhile()
    {
        QFETCH(QString, close);
        QFETCH(QString, message);
        const int pedido = newOrder();
        Operator a, b;
        QVERIFY(a.started() && b.started());
        QCOMPARE(a.ask(QStringLiteral("abre %1").arg(pedido)), QStringLiteral("ok"));
        QCOMPARE(a.ask(QStringLiteral("quantidade 12")), QStringLiteral("ok"));
        QCOMPARE(adminValue(QStringLiteral("SELECT quantidade FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"),
                            {{QStringLiteral("P"), pedido}}).toDouble(), 12.0);
        if (close == QLatin1String("cancela"))
            QCOMPARE(b.ask(QStringLiteral("cancela %1").arg(pedido)), QStringLiteral("ok"));
        else
            TestDatabase::instance().exec(close, {{QStringLiteral("P"), pedido}});
        QCOMPARE(a.ask(QStringLiteral("quantidade 30")), message.arg(pedido));
        QCOMPARE(a.ask(QStringLiteral("observacao ENTREGAR CEDO")), message.arg(pedido));
        QCOMPARE(adminValue(QStringLiteral("SELECT quantidade FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"),
                            {{QStringLiteral("P"), pedido}}).toDouble(), 12.0);
        QVERIFY(adminValue(QStringLiteral("SELECT observacao FROM vanto_ven.pedido WHERE sequencial_pedido = :P"),
                           {{QStringLiteral("P"), pedido}}).isNull());
    }

    // Two operators raise an item of two orders of one limited client at the same
    // moment: the client's credit fits one of the two. Both read the credit before
    // either writes (the items are held back until both wait); one is refused.
    void creditOfOneClientAtOnce()
    {
        TestDatabase &db = TestDatabase::instance();
        // only the two orders below count against the client's credit
        db.exec(QStringLiteral("UPDATE vanto_ven.pedido SET situacao = 'R' WHERE codigo_cliente = 12;"
                               "UPDATE vanto_ven.categoria_pedido SET bloqueio_por_limite = 1, tolerancia = 0;"
                               "UPDATE vanto_fin.cliente SET bloqueio_limite = 1, limite_pedido = 0 WHERE codigo_cliente = 12"));
        const int first = newOrder(1), second = newOrder(1);
        // each order then holds 100; an open order of another counts 1.5 (kg) x 10 a unit
        const double debito = adminValue(QStringLiteral("SELECT vanto_fin_pkg_cliente.valor_debito(12)")).toDouble();
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET limite_credito = :L WHERE codigo_cliente = 12"),
                {{QStringLiteral("L"), debito + 200}});
        Operator a, b;
        QVERIFY(a.started() && b.started());
        QCOMPARE(a.ask(QStringLiteral("abre %1").arg(first)), QStringLiteral("ok"));
        QCOMPARE(b.ask(QStringLiteral("abre %1").arg(second)), QStringLiteral("ok"));
        QSqlDatabase admin = db.admin();
        QVERIFY(admin.transaction());
        QSqlQuery hold(admin);
        QVERIFY(hold.exec(QStringLiteral("LOCK TABLE vanto_ven.item_pedido IN SHARE MODE")));
        a.send(QStringLiteral("quantidade 10"));
        b.send(QStringLiteral("quantidade 10"));
        QTRY_COMPARE_WITH_TIMEOUT(waitingSessions(), 2, 20000);
        QVERIFY(admin.commit());
        const QStringList answers{a.answer(), b.answer()};
        QCOMPARE(answers.count(QStringLiteral("ok")), 1);
        QCOMPARE(answers.count(QStringLiteral("Pedido Ultrapassou o limite de Crédito do Cliente !")), 1);
        QCOMPARE(adminValue(QStringLiteral("SELECT sum(quantidade) FROM vanto_ven.item_pedido WHERE sequencial_pedido IN (:A, :B)"),
                            {{QStringLiteral("A"), first}, {QStringLiteral("B"), second}}).toDouble(), 11.0);
    }
};

int main(int argc, char **argv)
{
    usePrivateUserFolders();
    QApplication app(argc, argv);
    installStrictDialogs();
    if (argc == 3 && QByteArray(argv[1]) == "--operator") {
        try {
            return runOperator(QString::fromLocal8Bit(argv[2]));
        } catch (const TmError &e) {
            std::fprintf(stderr, "operator failed: %s\n", qPrintable(e.message()));
            return 20;
        }
    }
    int rc = 0;
    {
        TestTwoOperators tc;
        rc = QTest::qExec(&tc, argc, argv);
    }
    TestDatabase::release();
    if (rc == 0 && unexpectedDialogs() > 0)
        rc = 1;
    return rc;
}

#include "tst_twooperators.moc"
