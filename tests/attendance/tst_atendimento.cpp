// The attendance: its rules, its opening on the stand-in database, the discard.
#include "attendance/attendancerules.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "attendance/screens/TF_TelemarketingAtendimentoDistribuicao.h"
#include "attendance/screens/TF_TelemarketingPedidoItem.h"
#include "controls/clientcharts.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace AttendanceRules;

// Qt Test suite for the attendance window. Slots run in declaration order and share one database,
// so a permission or parameter changed by one slot stays for the next unless that slot restores
// it; setPermissions(1, 0) opens most window tests for that reason.
class TestAtendimento : public QObject {
    Q_OBJECT

    // An attendance of client 12 by agent 100, shown offscreen.
    std::unique_ptr<TF_TelemarketingAtendimento> open(const QString &mode, double pedido, DialogScript *script = nullptr)
    {
        // Builds the window before filling its session, so the context written below is what the
        // opening reads when show() runs.
        auto a = std::make_unique<TF_TelemarketingAtendimento>();
        AttendanceContext &c = a->session().context;
        // The context is reset to its defaults first, so no field set by an earlier window can
        // leak into this one.
        c = AttendanceContext{};
        c.codigo_cliente = 12;
        c.codigoRepresentante = 100;
        c.id_atendimento_callcenter = 3;
        // The call starts 65 seconds before server time, which is why the clock tick in
        // insertPreparesANewOrder expects a text starting with "00:01:".
        c.inicio_atendimento = DataHoraServidor().addSecs(-65);
        a->session().empresa = 1;
        // Mode and order are set before show(), because the opening that show() triggers loads the
        // order according to them.
        a->setQueryState(mode, pedido);
        // When the caller passes no script, a local one lives across show(). If it is not done
        // afterwards, its report is only printed as a warning and the slot goes on. A caller that
        // passes its own script checks it with VERIFY_SCRIPT instead.
        std::unique_ptr<DialogScript> own;
        if (!script)
            own = std::make_unique<DialogScript>();
        a->show();
        if (own && !own->done())
            qWarning("%s", qPrintable(own->report()));
        return a;
    }

    // The UPDATE has no WHERE clause, so it sets both permission flags on every employee row. The
    // values stay in the database until the next call.
    static void setPermissions(int alterar, int alterarAprovado)
    {
        TestDatabase::instance().exec(
            QStringLiteral("UPDATE vanto_rh.funcionario SET alterar_pedidos = :a, altera_pedido_aprovado = :b"),
            {{QStringLiteral("a"), alterar}, {QStringLiteral("b"), alterarAprovado}});
    }

private slots:
    // Fixtures load once for the whole suite and the module connection is made before any slot
    // runs; the window tests depend on the client, agent, orders and products loaded here.
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.connectModule(QStringLiteral("1"));
    }

    // --- rules without windows

    void lock_data()
    {
        // Each row gives the mode, the two permissions, the sales-panel situation and its approval
        // flag, and the expected lock and item blocking.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("alterar");
        QTest::addColumn<bool>("alterarAprovado");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("necessita");
        QTest::addColumn<bool>("travado");
        QTest::addColumn<bool>("itensBloqueados");
        // Editing with permission to alter and an order still in situation "E" leaves the order
        // open.
        QTest::newRow("edit, may alter") << "Edit" << true << false << "E" << "S" << false << false;
        // Without permission to alter, the order locks even though alterarAprovado is true.
        QTest::newRow("edit, may not alter") << "Edit" << false << true << "E" << "N" << true << true;
        // An approved order that needs approval locks when the agent may not alter approved
        // orders.
        QTest::newRow("edit, approved, needs approval") << "Edit" << true << false << "A" << "S" << true << true;
        QTest::newRow("edit, approved, needs approval, may alter approved")
            << "Edit" << true << true << "A" << "S" << false << false;
        // With necessita "N" the approved order stays open even without alterarAprovado.
        QTest::newRow("edit, approved, no approval needed") << "Edit" << true << false << "A" << "N" << false << false;
        // a new order ignores the sales-panel row
        QTest::newRow("insert, approved panel row") << "Insert" << true << false << "A" << "S" << false << false;
        // In Insert the lack of permission still locks the order, yet itensBloqueados is false, so
        // the lock alone does not block items in this mode.
        QTest::newRow("insert, may not alter") << "Insert" << false << false << "" << "" << true << false;
    }
    void lock()
    {
        QFETCH(QString, mode);
        QFETCH(bool, alterar);
        QFETCH(bool, alterarAprovado);
        QFETCH(QString, situacao);
        QFETCH(QString, necessita);
        QFETCH(bool, travado);
        QFETCH(bool, itensBloqueados);
        const Mode m = modeOf(mode);
        // The lock combines the permission pair with the approval state that approvalOf derives
        // from mode, situation and the needs-approval flag; in Insert the situation is ignored
        // (row at 166).
        const bool t = pedidoTravado({alterar, alterarAprovado}, approvalOf(m, situacao, necessita));
        QCOMPARE(t, travado);
        // Item blocking is asked with the lock just computed, so the two columns check the chain
        // from permissions to items.
        QCOMPARE(AttendanceRules::itensBloqueados(m, t), itensBloqueados);
    }

    void toolbar_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QVariant>("corte");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<bool>("registrar");
        using T = Tool;
        // The tools are turned into ints so the expected lists can be written and compared as
        // QList<int>.
        const int R = int(T::Registrar), C = int(T::Cortes), U = int(T::UltimasCompras), F = int(T::Finalizar);
        // On the profile tab only Registrar and Finalizar show, whatever the cuts value.
        QTest::newRow("perfil") << int(Tab::Perfil) << "Insert" << QVariant(1) << QList<int>{R, F} << true;
        // Same tools on the summary, but Registrar is disabled in Edit mode.
        QTest::newRow("resumo, edit") << int(Tab::Resumo) << "Edit" << QVariant(1) << QList<int>{R, F} << false;
        // Cortes shows only on the attendance tab and only when corte is 1; the next two rows give
        // 0 and a null QVariant, and both hide it.
        QTest::newRow("atendimento, cuts") << int(Tab::Atendimento) << "Insert" << QVariant(1) << QList<int>{R, C, U, F}
                                           << true;
        QTest::newRow("atendimento, no cuts") << int(Tab::Atendimento) << "Insert" << QVariant(0) << QList<int>{R, U, F}
                                              << true;
        QTest::newRow("atendimento, cuts unset") << int(Tab::Atendimento) << "Edit" << QVariant() << QList<int>{R, U, F}
                                                 << false;
    }
    void toolbar()
    {
        QFETCH(int, tab);
        QFETCH(QString, mode);
        QFETCH(QVariant, corte);
        QFETCH(QList<int>, visible);
        QFETCH(bool, registrar);
        // The int from the data row is cast back to Tab; modeOf turns the mode text into the Mode
        // enum.
        const Toolbar t = ajustaBarraFerramentas(Tab(tab), modeOf(mode), corte);
        QList<int> shown;
        // The returned tools are converted in order, so the comparison checks both which tools
        // show and their order.
        for (Tool x : t.visible)
            shown << int(x);
        QCOMPARE(shown, visible);
        QCOMPARE(t.registrarEnabled, registrar);
        // The cuts band is set exactly when Cortes is among the visible tools.
        QCOMPARE(t.setsCortesBand, visible.contains(int(Tool::Cortes)));
    }

    void finishChecks_data()
    {
        QTest::addColumn<int>("layout");
        // -99 stands for "no delivery date": finishChecks leaves dataEntrega unset for it.
        QTest::addColumn<int>("entregaDias"); // days after issue, -99 for none
        QTest::addColumn<bool>("remessaVisivel");
        QTest::addColumn<double>("clienteRemessa");
        QTest::addColumn<QString>("refusal");
        // The expected refusal text for the 30-day limit that finishChecks sets in
        // diasMaximoEntrega.
        const QString limite = QStringLiteral("Data de Entrega ultrapassou o limite permitido de 30 dias ! Verificar o "
                                              "Parametro \"Dias Máximo Entrega\" no cadastro de Parametro Comercial!");
        // Layout 0 accepts a missing delivery date; only layout 3 demands one (next row).
        QTest::newRow("no date") << 0 << -99 << false << 0.0 << QString();
        QTest::newRow("layout 3 needs a date") << 3 << -99 << false << 0.0
                                               << QStringLiteral("É necessário informar a data de entrega!");
        QTest::newRow("layout 3 with a date") << 3 << 2 << false << 0.0 << QString();
        // A delivery one day before issue is refused before the limit is looked at.
        QTest::newRow("before issue") << 0 << -1 << false << 0.0
                                      << QStringLiteral("Atenção a Data de Entrega não pode ser Menor que a Data de Emissão!");
        // The limit is inclusive: 30 days after issue passes, 31 is refused with the limite text.
        QTest::newRow("exactly at the limit") << 0 << 30 << false << 0.0 << QString();
        QTest::newRow("one day past the limit") << 0 << 31 << false << 0.0 << limite;
        // With the remittance tab visible, client code 0.0 counts as missing.
        QTest::newRow("remittance client missing")
            << 0 << 2 << true << 0.0
            << QStringLiteral("Atenção! É necessário informar o Cliente na aba Remessa por Conta e Ordem. Por favor verifique.");
        QTest::newRow("remittance client given") << 0 << 2 << true << 11.0 << QString();
        // When the tab is hidden, the same missing client is not checked.
        QTest::newRow("remittance tab hidden") << 0 << 2 << false << 0.0 << QString();
    }
    void finishChecks()
    {
        QFETCH(int, layout);
        QFETCH(int, entregaDias);
        QFETCH(bool, remessaVisivel);
        QFETCH(double, clienteRemessa);
        QFETCH(QString, refusal);
        FinishCheck c;
        c.layoutExportacaoDados = layout;
        // Issue is set to midnight today, so addDays gives whole-day differences, e.g. 31 days for
        // the "one day past" row.
        c.dataEmissao = QDateTime(QDate::currentDate(), QTime(0, 0));
        // Only rows with a real offset set a delivery date; the -99 rows keep the FinishCheck
        // default.
        if (entregaDias != -99)
            c.dataEntrega = c.dataEmissao.addDays(entregaDias);
        c.remessaTabVisible = remessaVisivel;
        c.codigoClienteRemessa = clienteRemessa;
        // The limit is fixed at 30 days for every row; the limite message quotes that number.
        c.diasMaximoEntrega = 30;
        QCOMPARE(finishRefusal(c), refusal);
    }

    void elapsed_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // The text is hours:minutes:seconds of the difference, so 65 seconds gives "00:01:05".
        QTest::newRow("start") << qint64(0) << "00:00:00";
        QTest::newRow("minutes") << qint64(65) << "00:01:05";
        QTest::newRow("last second of a day") << qint64(86399) << "23:59:59";
        // The hours wrap at one day: 86400 + 3661 seconds shows as 01:01:01.
        QTest::newRow("wraps at 24 hours") << qint64(86400 + 3661) << "01:01:01";
        // A server clock one second behind the start wraps too, to 23:59:59, instead of showing a
        // negative time.
        QTest::newRow("server behind the start") << qint64(-1) << "23:59:59";
    }
    void elapsed()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        // The start is at 22:00, so most offsets cross midnight; the expected texts depend only on
        // the difference, not on the calendar day.
        const QDateTime start(QDate(2026, 3, 7), QTime(22, 0));
        QCOMPARE(elapsedText(start, start.addSecs(seconds)), text);
    }

    // --- on the database

    void insertPreparesANewOrder()
    {
        // Alter allowed, approved orders not, so the new order is not locked.
        setPermissions(1, 0);
        // the opening reads the client record and the delivery places once
        const QString cliente = sqlStatement(QStringLiteral("orders/q_cliente"));
        const QString locais = sqlStatement(QStringLiteral("orders/q_local_entrega"));
        int leiturasCliente = 0, leiturasLocais = 0;
        // Each comparison adds 1 only when the executed text equals a watched statement;
        // statements with other text are ignored.
        setStatementObserver([&](const QString &sql, const QVariantMap &) {
            leiturasCliente += sql == cliente;
            leiturasLocais += sql == locais;
        });
        auto a = open(QStringLiteral("Insert"), 0);
        // The observer is cleared right after the opening, so statements from the checks below do
        // not add to the counts.
        setStatementObserver({});
        QCOMPARE(leiturasCliente, 1);
        QCOMPARE(leiturasLocais, 1);
        TDMTelemarketing *dm = a->dm();
        AttendanceSession &s = a->session();
        QCOMPARE(s.header.agente.key, 100.0);
        QVERIFY(s.header.agente.enabled);
        // Table, condition and category keys come from the fixture agent's first released table
        // and its first condition and category.
        QCOMPARE(s.header.tabela.key, 1.0);  // the first released table of the agent
        QCOMPARE(s.header.condicao.key, 1.0); // its first payment condition
        QCOMPARE(s.header.categoria.key, 1.0);
        QVERIFY(s.header.catalogueVisible);
        QCOMPARE(a->DBLookupTabelaPreco->currentData().toDouble(), 1.0);
        QCOMPARE(a->DBLookupComboBox3->currentText(), dm->CDS_Categoria->value(QStringLiteral("DESCRICAO")).toString());
        // the new order row, not yet written
        DataSet *p = dm->CDS_Pedido;
        // The new order stays in Insert state: it is prepared but not yet written to the database.
        QCOMPARE(p->state(), DataSetState::Insert);
        const double pedido = p->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        // The sequence must come above the fixture orders' numbers, and the order number is that
        // sequence as integer text.
        QVERIFY(pedido > 100);
        QCOMPARE(p->value(QStringLiteral("NUMERO_PEDIDO")).toString(), QString::number(qint64(pedido)));
        QCOMPARE(p->value(QStringLiteral("CODIGO_CLIENTE")).toDouble(), 12.0);
        QCOMPARE(p->value(QStringLiteral("CODIGO_REPRESENTANTE")).toDouble(), 100.0);
        QCOMPARE(p->value(QStringLiteral("SITUACAO")).toString(), QStringLiteral("A"));
        QCOMPARE(p->value(QStringLiteral("ORIGEM")).toString(), QStringLiteral("T"));
        // Emission carries the date only; its time is midnight.
        QCOMPARE(p->value(QStringLiteral("DATA_EMISSAO")).toDateTime().time(), QTime(0, 0));
        QCOMPARE(p->value(QStringLiteral("SEQUENCIAL_TABELA_PRECO")).toDouble(), 1.0);
        QCOMPARE(p->value(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")).toDouble(), 1.0);
        QCOMPARE(p->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toDouble(), 1.0);
        // In Insert the order dataset holds only the new row, none of the client's older orders.
        QCOMPARE(p->recordCount(), 1); // none of the client's other orders
        // In Insert the item dataset is the temporary item set; in Edit it is the stored-item set
        // (see editLoadsTheOrder).
        QCOMPARE(dm->CDS_Item, dm->CDS_TempItemPedido);
        // the client panel
        QCOMPARE(a->txtCodigoCliente->text(), QStringLiteral("12"));
        // Only the two open receivable titles of client 12 are loaded.
        QCOMPARE(dm->CDS_TitulosReceber->recordCount(), 2); // open titles only
        QCOMPARE(a->pnlDescricaoLimite->text(), QStringLiteral("Limite Crédito - Cliente"));
        QVERIFY(!a->ckbDistribuicaoRede->isEnabled());
        // Sixteen characters match the DD/MM/YYYY HH24:MI format: 10 for the date, a space, 5 for
        // the time.
        QCOMPARE(a->limitesPerfil.ultimoBloqueio->text().size(), 16); // DD/MM/YYYY HH24:MI
        QCOMPARE(a->resumoRede.limiteCredito->text(), QStringLiteral("0,00"));
        // toolbar on the catalogue tab, no automatic cuts in company 1
        QVERIFY(a->B_Registrar->isEnabled());
        // isVisibleTo is relative to the window, so it gives the toolbar state even when the
        // screen hides the window itself.
        QVERIFY(!a->B_Cortes->isVisibleTo(a.get()));
        QVERIFY(a->btnUltimasCompras->isVisibleTo(a.get()));
        QVERIFY(a->b_adiciona->isEnabled());
        // the clock runs on the server's time
        a->Timer1Timer();
        QVERIFY(a->lblTempo->text().startsWith(QStringLiteral("00:01:")));
        QVERIFY(a->Timer1->isActive());
        // tabs
        a->PageControl1->setCurrentWidget(a->tabResumo);
        QVERIFY(!a->B_Cortes->isVisibleTo(a.get()));
        QVERIFY(!a->btnUltimasCompras->isVisibleTo(a.get()));
        // On the summary the add button depends on stored items, and the new order has none.
        QVERIFY(!a->b_adiciona->isEnabled()); // no stored items yet
        QVERIFY(a->ckbEnderecoPrincipal->isChecked());
        a->PageControl1->setCurrentWidget(a->tabPerfil);
        a->PageControlDetalhePerfil->setCurrentWidget(a->tabGraficos);
        QVERIFY(a->pnlGraficoProdutosMaisVendidos->chartVisible());
        QCOMPARE(a->pnlGraficoProdutosMaisVendidos->barCount(), 2);
        a->PageControlGraficos->setCurrentWidget(a->pnlGraficoFaturamento);
        QVERIFY(a->pnlGraficoFaturamento->chartVisible());
        // The billing chart shows a bar for every month of its window, at least twelve.
        QVERIFY(a->pnlGraficoFaturamento->barCount() >= 12); // every month of the window
        // Screenshots are taken only when TM_SHOTS_DIR is set, one per tab and width plus one of
        // the product chart, named by tab index and width.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty()) {
            QCoreApplication::processEvents(); // the test screen's maximised state, then the picture's size
            // The window leaves the maximised state first, otherwise resize would have no effect.
            a->setWindowState(Qt::WindowNoState);
            for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
                a->resize(size);
                // QTRY_COMPARE waits until the window really reaches the size before grabbing.
                QTRY_COMPARE(a->size(), size);
                for (QWidget *tab : {a->tabPerfil, a->tabAtendimento, a->tabResumo}) {
                    a->PageControl1->setCurrentWidget(tab);
                    QCoreApplication::processEvents(); // the charts lay out for the new size
                    a->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(
                        QStringLiteral("atendimento-%1-%2.png").arg(a->PageControl1->indexOf(tab)).arg(size.width())));
                }
                a->PageControl1->setCurrentWidget(a->tabPerfil);
                a->PageControlGraficos->setCurrentWidget(a->pnlGraficoProdutosMaisVendidos);
                QCoreApplication::processEvents();
                a->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(
                    QStringLiteral("atendimento-produtos-%1.png").arg(size.width())));
                // The billing chart is selected again so each width starts from the same chart
                // page.
                a->PageControlGraficos->setCurrentWidget(a->pnlGraficoFaturamento);
            }
        }
        // leaving without items: the order is discarded, the finish dialog ends the call
        DialogScript script;
        // The first close answers Yes to the no-items confirmation, and the finish dialog is then
        // rejected.
        script.expect(Dialogs::Kind::Confirmation,
                      QStringLiteral("Atenção! Não foram informados itens para o atendimento. Confirma o encerramento "
                                     "do atendimento?"),
                      QMessageBox::Yes);
        script.onModal([](QWidget *) { return int(QDialog::Rejected); });
        a->close();
        VERIFY_SCRIPT(script);
        // With the finish dialog cancelled, the window stays open and the call keeps no end time.
        QVERIFY(a->isVisible()); // the finish dialog was cancelled: the call goes on
        QVERIFY(adminValue(QStringLiteral("SELECT final_atendimento FROM vanto_crm.atendimento_callcenter"
                                          " WHERE id_atendimento_callcenter = 3")).isNull());
        // The second close repeats the confirmation, but the finish dialog is accepted: the window
        // closes and final_atendimento gets a value.
        DialogScript again;
        again.expect(Dialogs::Kind::Confirmation,
                     QStringLiteral("Atenção! Não foram informados itens para o atendimento. Confirma o encerramento "
                                    "do atendimento?"),
                     QMessageBox::Yes);
        again.onModal([](QWidget *) { return int(QDialog::Accepted); });
        a->close();
        VERIFY_SCRIPT(again);
        QVERIFY(!a->isVisible());
        QVERIFY(!adminValue(QStringLiteral("SELECT final_atendimento FROM vanto_crm.atendimento_callcenter"
                                           " WHERE id_atendimento_callcenter = 3")).isNull());
    }

    // With campaigns to choose, the combo is enabled once they load, altering too.
    void campaignComboEnabled_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("pedido");
        QTest::newRow("Insert") << QStringLiteral("Insert") << 0.0;
        QTest::newRow("Edit") << QStringLiteral("Edit") << 1.0;
    }
    void campaignComboEnabled()
    {
        QFETCH(QString, mode);
        QFETCH(double, pedido);
        setPermissions(1, 0);
        TestDatabase &db = TestDatabase::instance();
        // Campaign 60 is valid from yesterday to tomorrow by server date, so it is in force
        // whenever the slot runs; it is linked to agent 100 and to price tables 10 and 20.
        db.exec(QStringLiteral(
            "INSERT INTO vanto_ven.campanha_fifo (id_campanha_fifo, id_faixa_fifo, descricao, codigo_empresa,"
            " data_vigencia_inicial, data_vigencia_final) VALUES (60, 1, 'QUEIMA', 1,"
            " date_trunc('day', vanto.sysdate()) - interval '1 day', date_trunc('day', vanto.sysdate()) + interval '1 day')"));
        db.exec(QStringLiteral(
            "INSERT INTO vanto_ven.campanha_fifo_representante (id_campanha_fifo, codigo_representante) VALUES (60, 100)"));
        db.exec(QStringLiteral("INSERT INTO vanto_ven.campanha_fifo_tabela_preco (id_campanha_fifo, numero_tabela) VALUES (60, 10), (60, 20)"));
        // The guard deletes the child rows before the campaign, and it also runs when a QVERIFY
        // leaves the slot early.
        const auto cleanup = qScopeGuard([&db] {
            db.exec(QStringLiteral("DELETE FROM vanto_ven.campanha_fifo_tabela_preco WHERE id_campanha_fifo = 60"));
            db.exec(QStringLiteral("DELETE FROM vanto_ven.campanha_fifo_representante WHERE id_campanha_fifo = 60"));
            db.exec(QStringLiteral("DELETE FROM vanto_ven.campanha_fifo WHERE id_campanha_fifo = 60"));
        });
        auto a = open(mode, pedido);
        QVERIFY(a->Pnl_Campanha->isVisible());
        // The flag is set before the window goes out of scope, as the window tests here do unless
        // they close or end the attendance themselves.
        a->atendimentoFinalizado = true;
        QVERIFY(a->DBLkC_CampanhaFIFO->isEnabled());
        // the waiting text of the catalogue load gives way to the grid
        QVERIFY(a->gridCatalogo->isVisible());
        QVERIFY(!a->pnlTabelaPreco->isVisible());
    }

    void editLoadsTheOrder()
    {
        setPermissions(1, 0);
        // Order 1 from the fixture, opened for editing with alter permission.
        auto a = open(QStringLiteral("Edit"), 1);
        TDMTelemarketing *dm = a->dm();
        DataSet *p = dm->CDS_Pedido;
        QCOMPARE(p->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble(), 1.0);
        QCOMPARE(p->state(), DataSetState::Edit);
        // In Edit the item dataset is the stored-item set, with the order's two lines.
        QCOMPARE(dm->CDS_Item, dm->CDS_ItemPedidoEdicao);
        QCOMPARE(dm->CDS_Item->recordCount(), 2);
        // only the order's own lines in the last purchases, the header taken from it
        QCOMPARE(dm->CDS_UltimasCompras->recordCount(), 2);
        const AttendanceSession &s = a->session();
        // Agent, table and condition are locked in Edit; the condition key 2 comes from the stored
        // order, not from the agent's first condition.
        QVERIFY(!s.header.agente.enabled);
        QVERIFY(!s.header.tabela.enabled);
        QVERIFY(!s.header.condicao.enabled);
        QCOMPARE(s.header.condicao.key, 2.0);
        // Registrar is disabled in Edit, as in the toolbar rows for Edit mode.
        QVERIFY(!a->B_Registrar->isEnabled());
        // altered orders end without an occurrence: finished and closed, no dialog
        DialogScript script;
        // The script expects no dialog, so ending an altered order must not ask for an occurrence.
        QVERIFY(a->encerraAtendimento());
        VERIFY_SCRIPT(script);
        // concat_ws joins situation and closed flag, so "A|1" means the order kept situation A and
        // was closed.
        QCOMPARE(adminValue(QStringLiteral("SELECT concat_ws('|', situacao, fechado) FROM vanto_ven.pedido WHERE sequencial_pedido = 1"))
                     .toString(),
                 QStringLiteral("A|1"));
        // Ending the attendance keeps the order's two items in the database.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = 1")).toInt(),
                 2);
    }

    // The summary takes the delivery date, the client's reference, the
    // observations and the remittance client into the order row, and shows the
    // header's descriptions; the finish checks read what was typed.
    void summaryTakesTheOrderData()
    {
        setPermissions(1, 0);
        TestDatabase &db = TestDatabase::instance();
        // Layout 3 makes the delivery date compulsory, and gerar_nota_remessa on category 1 shows
        // the remittance tab; both are restored at the end.
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET layout_exportacao_dados = 3, dias_maximo_entrega = 30"
                               " WHERE codigo_empresa = 1;"
                               "UPDATE vanto_ven.categoria_pedido SET gerar_nota_remessa = 1"
                               " WHERE sequencial_categoria_pedido = 1"));
        auto a = open(QStringLiteral("Insert"), 0);
        DataSet *p = a->dm()->CDS_Pedido;
        // The order is posted once, as adding the first product would do, so the summary works on
        // a stored order.
        p->post(); // stored as by the first product
        const double pedido = p->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        a->PageControl1->setCurrentWidget(a->tabResumo);
        QVERIFY(a->pageControlDetalhePedido->isTabVisible(a->pageControlDetalhePedido->indexOf(a->tabRemessa)));
        QVERIFY(!a->lblPedDescricaoCategoria->text().isEmpty());
        QCOMPARE(a->lblPedDescricaoCategoria->text(), p->value(QStringLiteral("PED_DESCRICAO_CATEGORIA")).toString());
        QCOMPARE(a->lblPedDescricaoCondicao->text(), p->value(QStringLiteral("PED_DESCRICAO_COND_PGTO")).toString());
        // Before a date is typed, the finish check refuses with the layout-3 message.
        QCOMPARE(a->session().verificaEncerramento(true), QStringLiteral("É necessário informar a data de entrega!"));

        const QDate emissao = p->value(QStringLiteral("DATA_EMISSAO")).toDate();
        a->dtpDataEntrega->setDate(emissao.addDays(3));
        a->memoObservacaoPedido->setPlainText(QStringLiteral("ligar antes"));
        a->edtPedidoCliente->setFocus();
        // The field holds "S/N" after the first store; selecting all makes the typed "PC-7"
        // replace it.
        a->edtPedidoCliente->selectAll(); // "S/N" since the first store
        QTest::keyClicks(a->edtPedidoCliente, QStringLiteral("PC-7"));
        // Client 13 belongs to another agent: the name label stays empty and the finish check
        // still wants a client.
        a->edtClienteNotaRemessa->setText(QStringLiteral("13")); // another agent's client
        emit a->edtClienteNotaRemessa->editingFinished();
        QVERIFY(a->lblClienteRemessa->text().isEmpty());
        QVERIFY(a->session().verificaEncerramento(true).startsWith(QStringLiteral("Atenção! É necessário informar o Cliente")));
        // Client 11 is accepted: its name shows and the finish check passes.
        a->edtClienteNotaRemessa->setText(QStringLiteral("11"));
        emit a->edtClienteNotaRemessa->editingFinished();
        QCOMPARE(a->lblClienteRemessa->text(), QStringLiteral("LOJA LTDA"));
        QCOMPARE(a->session().verificaEncerramento(true), QString());
        p->post();
        // Both delivery and shipping dates are stored as emission plus three days, along with the
        // typed texts and remittance client 11.
        QCOMPARE(adminValue(QStringLiteral("SELECT concat_ws('|', data_entrega::date, data_embarque::date,"
                                           " observacao_pedido, pedido_cliente, codigo_cliente_remessa)"
                                           " FROM vanto_ven.pedido WHERE sequencial_pedido = :P"),
                            {{QStringLiteral("P"), pedido}}).toString(),
                 QStringLiteral("%1|%1|ligar antes|PC-7|11").arg(emissao.addDays(3).toString(Qt::ISODate)));
        // The shipping label must match the field's own formatting of the stored value.
        QCOMPARE(a->lblDataEmbarque->text(), p->fieldByName(QStringLiteral("DATA_EMBARQUE"))->text(
                                                 p->value(QStringLiteral("DATA_EMBARQUE"))));
        // Parameters go back to layout 0 and no remittance before the discard, because the slots
        // after this one rely on them.
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET layout_exportacao_dados = 0, dias_maximo_entrega = 30"
                               " WHERE codigo_empresa = 1;"
                               "UPDATE vanto_ven.categoria_pedido SET gerar_nota_remessa = 0"
                               " WHERE sequencial_categoria_pedido = 1"));
        a->descartaPedidoVazio();
        a->atendimentoFinalizado = true;
    }

    void lockedOrderDisablesItemButtons()
    {
        {
            // The first window, opened with alter permission, shows the cut-weight column
            // editable; it is destroyed at the end of the block.
            auto livre = open(QStringLiteral("Edit"), 1);
            QVERIFY(livre->gridCatalogo->column(livre->gridCatalogo->columnOf(QStringLiteral("QTDE_CORTE_PESO"))).editable);
            livre->atendimentoFinalizado = true;
        }
        // Both permissions off: the next window's order is locked.
        setPermissions(0, 0);
        auto a = open(QStringLiteral("Edit"), 1);
        QVERIFY(a->session().travado());
        QVERIFY(!a->b_adiciona->isEnabled());
        QVERIFY(!a->b_exclui->isEnabled());
        a->PageControl1->setCurrentWidget(a->tabResumo);
        // Switching to the summary does not re-enable the add button while the order is locked.
        QVERIFY(!a->b_adiciona->isEnabled()); // entering the summary does not undo the lock
        // nor do the cut and distribution cells take typing
        for (const char *f : {"QTDE_CORTE_PESO", "QTDE_CORTE_CAIXA"})
            QVERIFY(!a->gridCatalogo->column(a->gridCatalogo->columnOf(QLatin1String(f))).editable);
        // The distribution grid is found by object name inside its tab; the QVERIFY stops the slot
        // if it is absent.
        auto *rede = a->tabDistribuicaoRede->findChild<DataGrid *>(QStringLiteral("cxGridDistribuicaoRede"));
        QVERIFY(rede);
        QVERIFY(!rede->column(rede->columnOf(QStringLiteral("QUANTIDADE_1"))).editable);
        // Permission is restored for the slots that follow.
        setPermissions(1, 0);
    }

    // The order, its items and their distribution go in one transaction.
    void discardLeavesNothing()
    {
        auto a = open(QStringLiteral("Insert"), 0);
        TDMTelemarketing *dm = a->dm();
        DataSet *p = dm->CDS_Pedido;
        // The post writes the order, so the count below finds it stored.
        p->post();
        const double pedido = p->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido = %1")
                                .arg(pedido)).toInt(), 1);
        TestDatabase &db = TestDatabase::instance();
        // Item 900 and its distribution row are inserted directly, so the discard has rows in
        // every table to remove.
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido,"
                               " sequencial_produto, quantidade, valor_unitario) VALUES (900, %1, 1, 2, 10);"
                               "INSERT INTO vanto_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede,"
                               " sequencial_item_pedido) VALUES (900, 900)").arg(pedido));
        // execSql runs on the application's connection, while adminValue reads through the test
        // database; the temporary item row is made on the application side.
        execSql(QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, quantidade) VALUES (1, 2)"));
        // a failure half way leaves everything as it was
        db.exec(QStringLiteral("CREATE FUNCTION vanto_ven.recusa_teste() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$BEGIN RAISE EXCEPTION 'recusado'; END$$;"
                               "CREATE TRIGGER recusa BEFORE DELETE ON vanto_ven.pedido FOR EACH ROW"
                               " EXECUTE FUNCTION vanto_ven.recusa_teste()"));
        // The failure reaches the caller as a TmError.
        QVERIFY_THROWS_EXCEPTION(TmError, a->descartaPedidoVazio());
        // Item and distribution rows are still there, so the deletes before the failing one were
        // rolled back together with it.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = %1")
                                .arg(pedido)).toInt(), 1);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido_distribuicao_rede"
                                           " WHERE id_pedido_distribuicao_rede = 900")).toInt(), 1);
        // Without the trigger, the same discard succeeds.
        db.exec(QStringLiteral("DROP TRIGGER recusa ON vanto_ven.pedido; DROP FUNCTION vanto_ven.recusa_teste()"));
        a->descartaPedidoVazio();
        // The loop checks that no order or item row with the sequence is left.
        for (const QString &table : {QStringLiteral("vanto_ven.pedido"), QStringLiteral("vanto_ven.item_pedido")})
            QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM %1 WHERE sequencial_pedido = %2").arg(table).arg(pedido))
                         .toInt(),
                     0);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido_distribuicao_rede"
                                           " WHERE id_pedido_distribuicao_rede = 900")).toInt(), 0);
        // The temporary items are read with sqlValue, through the application's own connection.
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), 0);
        a->atendimentoFinalizado = true;
    }

    // The attendance fits a 1366x768 screen on every tab.
    void fitsAnOperatorsScreen()
    {
        TestDatabase &db = TestDatabase::instance();
        const QString longName = QStringLiteral("AGENTE OPERADOR DE TELEVENDAS DA REGIAO SUL");
        // A long agent name is stored before the opening, so the combo loads it.
        db.exec(QStringLiteral("UPDATE vanto_fin.representante SET razao_social = :n, nome_fantasia = :n"
                               " WHERE codigo_representante = 100"),
                {{QStringLiteral("n"), longName}});
        auto a = open(QStringLiteral("Insert"), 0);
        // The name is put back right after the opening; the combo keeps the text it already
        // loaded.
        db.exec(QStringLiteral("UPDATE vanto_fin.representante SET razao_social = 'AGENTE OPERADOR', nome_fantasia = NULL"
                               " WHERE codigo_representante = 100"));
        // Events are processed first so the maximised state is applied before it is undone and the
        // window resized.
        QCoreApplication::processEvents(); // the test screen's maximised state, then an operator's screen
        a->setWindowState(Qt::WindowNoState);
        a->resize(1366, 768);
        QComboBox *agente = a->DBLookupComboBoxSelecionaAgente;
        QVERIFY2(agente->currentText().startsWith(QStringLiteral("AGENTE OPERADOR DE")), qPrintable(agente->currentText()));
        // QTRY waits for layout to settle until the combo is wide enough for the whole name.
        QTRY_VERIFY(agente->width() >= agente->fontMetrics().horizontalAdvance(agente->currentText()));
        QVERIFY(a->edtPesquisa->width() >= 200); // the catalogue's search keeps its room
        // The minimum size hint must fit within 1366 wide and 740 high, so every tab fits the
        // operator's screen.
        QVERIFY2(a->minimumSizeHint().width() <= 1366 && a->minimumSizeHint().height() <= 740,
                 qPrintable(QStringLiteral("%1x%2").arg(a->minimumSizeHint().width()).arg(a->minimumSizeHint().height())));
        a->atendimentoFinalizado = true;
    }

    // Esc leaves the attendance through its close guard from wherever the focus is.
    void escapeAsksBeforeClosing_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("catalogue search") << "EdtPesquisa";
        QTest::newRow("agent combo") << "DBLookupComboBoxSelecionaAgente";
        QTest::newRow("quantity") << "EdtQtdePretendida";
        QTest::newRow("tabs") << "PageControl1";
        QTest::newRow("item grid") << "gridItens";
    }
    void escapeAsksBeforeClosing()
    {
        QFETCH(QString, widget);
        auto a = open(QStringLiteral("Insert"), 0);
        // The widget is found by object name; a DataGrid forwards keys to its view, so the key
        // press is sent there.
        QWidget *w = a->findChild<QWidget *>(widget);
        QVERIFY(w);
        if (auto *g = qobject_cast<DataGrid *>(w))
            w = g->view();
        DialogScript script;
        // Answering No keeps the window open from any focused widget.
        script.expect(Dialogs::Kind::Confirmation,
                      QStringLiteral("Atenção! Não foram informados itens para o atendimento. Confirma o encerramento "
                                     "do atendimento?"),
                      QMessageBox::No);
        QTest::keyClick(w, Qt::Key_Escape);
        VERIFY_SCRIPT(script);
        QVERIFY(a->isVisible());
        a->atendimentoFinalizado = true;
    }

    // A clock that cannot read the server says so once and stops.
    void clockStopsAfterAFailure()
    {
        auto a = open(QStringLiteral("Insert"), 0);
        QVERIFY(a->Timer1->isActive());
        // The library connection is closed so the next tick cannot read server time.
        Global_Library->close();
        {
            DialogScript script;
            a->Timer1Timer();
            // The failing tick shows exactly one error dialog and stops the timer.
            QCOMPARE(script.seen().size(), 1);
            QCOMPARE(script.seen().first().kind, Dialogs::Kind::Error);
            QVERIFY(!a->Timer1->isActive());
            // A tick arriving after the stop shows nothing more, so the count stays at one.
            a->Timer1Timer(); // a tick already queued says nothing more
            QCOMPARE(script.seen().size(), 1);
        }
        // The connection is reopened for the slots that follow.
        Global_Library->open();
        a->atendimentoFinalizado = true;
    }

    // Enter in the catalogue takes the double click's road: the order is stored
    // before the item entry, and the pending edits are left clean.
    void enterAddsLikeADoubleClick()
    {
        setPermissions(1, 0);
        auto a = open(QStringLiteral("Insert"), 0);
        TDMTelemarketing *dm = a->dm();
        const double pedido = dm->CDS_Pedido->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        QVERIFY(dm->CDS_ConsultaPrecos->recordCount() > 0);
        const QString stored = QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido = %1").arg(pedido);
        // Before Enter, the new order is not yet stored.
        QCOMPARE(adminValue(stored).toInt(), 0);
        // the item dialog left with "&Sair"
        auto sair = [](QString *codigo) {
            return [codigo](QWidget *w) {
                auto *d = qobject_cast<TF_TelemarketingPedidoItem *>(w);
                if (!d)
                    return int(QDialog::Rejected);
                d->show();
                *codigo = d->edtCodigoProduto->text();
                d->B_Sair->click();
                return d->result();
            };
        };
        QString codigo;
        {
            DialogScript script;
            script.onModal(sair(&codigo));
            // Return on the grid view takes the double-click path: the order is stored first, then
            // the item dialog opens.
            QTest::keyClick(a->gridCatalogo->view(), Qt::Key_Return);
            VERIFY_SCRIPT(script);
        }
        QVERIFY(!codigo.isEmpty());
        QCOMPARE(adminValue(stored).toInt(), 1);
        // After the dialog, the catalogue is back in Browse and its unit value reads 0, so no
        // pending edit is left.
        QCOMPARE(dm->CDS_ConsultaPrecos->state(), DataSetState::Browse);
        QCOMPARE(dm->CDS_ConsultaPrecos->value(QStringLiteral("VALOR_UNITARIO")).toDouble(), 0.0);
        // Enter in the search box adds the one product left
        a->ComboOpcaoPesquisa->setCurrentIndex(0);
        a->edtPesquisa->setText(QStringLiteral("1001"));
        QCOMPARE(a->gridCatalogo->visibleRowCount(), 1);
        {
            DialogScript script;
            script.onModal(sair(&codigo));
            QTest::keyClick(a->edtPesquisa, Qt::Key_Return);
            VERIFY_SCRIPT(script);
        }
        QCOMPARE(codigo, QStringLiteral("1001"));
        // a unit product without pieces per package is refused
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.produto SET codigo_unidade_peso = NULL"
                                                     " WHERE sequencial_produto = 2"));
        a->ComboOpcaoPesquisa->setCurrentIndex(1);
        a->edtPesquisa->setText(QStringLiteral("QUEIJO"));
        // The description search "QUEIJO" must contain product 2, which becomes the current row
        // for the include button.
        QVERIFY(dm->CDS_ConsultaPrecos->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 2));
        {
            DialogScript script;
            script.expect(Dialogs::Kind::Atencao,
                          QStringLiteral("Atenção!\rNão foi informado a \"Quantidade de Peças por Embalagem\" do produto "
                                         "QUEIJO\rVerfique no cadastro de \"Produto\", Aba Geral, sub-Aba Expedição o "
                                         "campo \"Qde Peças Embalagem\"\r"));
            a->btnIncluirProduto->click();
            VERIFY_SCRIPT(script);
        }
        // The weight unit is restored, and the refusal leaves the catalogue in Browse.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.produto SET codigo_unidade_peso = 'KG'"
                                                     " WHERE sequencial_produto = 2"));
        QCOMPARE(dm->CDS_ConsultaPrecos->state(), DataSetState::Browse);
        a->atendimentoFinalizado = true;
    }

    // Box clicks are gathered by the timer and applied once; TODOS at once.
    void filterBoxesOnTheScreen()
    {
        auto a = open(QStringLiteral("Insert"), 0);
        DataSet *cat = a->dm()->CDS_ConsultaPrecos;
        const int all = cat->recordCount();
        QVERIFY(all >= 2);
        a->ckbFiltroPromocoes->click();
        QVERIFY(!a->ckbTodosProdutos->isChecked());
        QVERIFY(a->TimerConsulta->isActive());
        QCOMPARE(cat->recordCount(), all); // not yet
        // A second click keeps the timer running, so both boxes are applied together.
        a->ckbFiltroCortes->click();
        QVERIFY(a->TimerConsulta->isActive());
        // The timer slot is called directly and applies the gathered boxes once, then stops the
        // timer.
        a->TimerConsultaTimer();
        QVERIFY(!a->TimerConsulta->isActive());
        QCOMPARE(cat->recordCount(), 1); // product 1 is on promotion; no open cuts
        a->ckbTodosProdutos->click();
        QVERIFY(!a->ckbFiltroPromocoes->isChecked());
        QCOMPARE(cat->recordCount(), all);
        a->ckbTodosProdutos->click(); // unchecked: order, last purchase and cuts
        QVERIFY(a->ckbFiltroPedidoAtual->isChecked() && a->ckbFiltroUltimaCompra->isChecked()
                && a->ckbFiltroCortes->isChecked());
        QVERIFY(!a->TimerConsulta->isActive());
        a->atendimentoFinalizado = true;
    }

    void noAgentStopsTheShow()
    {
        // The client's agent links are marked deleted, so the opening finds no agent for the
        // client.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_fin.cliente_representante SET data_exclusao = now()"
                                                     " WHERE codigo_cliente = 12"));
        DialogScript script;
        script.expect(Dialogs::Kind::Error,
                      QStringLiteral("O usuário que está operando o Sistema necessita ser um Agente de Vendas! "));
        // The script is passed in so open uses it and creates no local one, and the expected error
        // is checked here.
        auto a = open(QStringLiteral("Insert"), 0, &script);
        VERIFY_SCRIPT(script);
        // After the refusal the order dataset is not left open for editing.
        QCOMPARE(a->dm()->CDS_Pedido->isActive() && a->dm()->CDS_Pedido->isEditing(), false);
        // The links are restored for the slots that follow.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_fin.cliente_representante SET data_exclusao = NULL"
                                                     " WHERE codigo_cliente = 12"));
        a->atendimentoFinalizado = true;
    }
};

TM_TEST_MAIN(TestAtendimento)
#include "tst_atendimento.moc"
