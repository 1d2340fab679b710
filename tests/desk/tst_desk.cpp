// The desk on the stand-in database, over the stored-unit fixture.
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "desk/screens/DayPanel.h"
#include "desk/screens/TF_Telemarketing.h"
#include "desk/screens/TF_TelemarketingDiaCompra.h"
#include "desk/screens/TF_TelemarketingSelecionaAgente.h"
#include "desk/worklist.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

// Fills a screen's caption and its name, in that order, into the fixed Portuguese text.
static QString pending(const QString &what, const QString &screen)
{
    return QStringLiteral("A tela \"%1\" (%2) ainda não está disponível nesta versão do módulo.").arg(what, screen);
}

// Every row of a dataset as text, sorted: rows of equal read-order keys may come in
// either order.
static QStringList rowsOf(DataSet *ds)
{
    QStringList rows;
    for (int r = 0; r < ds->recordCount(); ++r) {
        QStringList values;
        // rowData gives a pointer to the row's first value, which is read up to fieldCount. Nulls
        // become "<null>" so they differ from empty strings, and the fields are joined with '|' so
        // two lists can be compared as QStringLists.
        const QVariant *row = ds->rowData(r);
        for (int f = 0; f < ds->fieldCount(); ++f)
            values << (row[f].isNull() ? QStringLiteral("<null>") : row[f].toString());
        rows << values.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

// Qt Test runs these slots in declaration order against one shared database. Most tests that
// change rows, constraints or entity flags undo the change before they end, so the counts the
// following tests expect still hold.
class TestDesk : public QObject {
    Q_OBJECT

    std::unique_ptr<TF_Telemarketing> openDesk()
    {
        // Any dialog raised while FormShow loads the desk is caught by this script, which has no
        // expectations. Its report is only logged as a warning, so a dialog here does not fail the
        // test and the caller still gets its desk.
        auto desk = std::make_unique<TF_Telemarketing>();
        DialogScript quiet;
        desk->FormShow();
        if (!quiet.done())
            qWarning("%s", qPrintable(quiet.report()));
        return desk;
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        // Company 1 is allowed for the upper-cased login. ON CONFLICT DO NOTHING lets the insert
        // pass when the row already exists.
        db.exec(QStringLiteral("INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper(:login), 1)"
                               " ON CONFLICT DO NOTHING"),
                {{QStringLiteral("login"), TestCluster::get().login}});
        // Company 1's call-center row turns visualizar_todos_clientes on, and category 1 is
        // allowed for representative 100. startAttendanceChecks deletes this category row and
        // inserts it again.
        db.exec(QStringLiteral("INSERT INTO vanto_crm.parametro_callcenter (codigo_empresa, visualizar_todos_clientes) VALUES (1, 1);"
                               "INSERT INTO vanto_ven.categoria_pedido_representante (sequencial_categoria_pedido,"
                               " codigo_representante) VALUES (1, 100);"));
        db.connectModule(QStringLiteral("1"));
    }

    // After the scheduling dialog the list is read again and stays on the client.
    void schedulingKeepsTheRow()
    {
        auto desk = openDesk();
        DataSet *w = desk->CDS_Telemarketing();
        QVERIFY(w->recordCount() > 1);
        // The last row is used, so a reload that fell back to the first row would show a different
        // client.
        w->last();
        const double cliente = w->value(QStringLiteral("CODIGO_CLIENTE")).toDouble();
        DialogScript script;
        // Only F_AgendamentoTelemarketing is accepted; any other modal that opens is rejected.
        script.onModal([](QWidget *d) {
            return d->objectName() == QLatin1String("F_AgendamentoTelemarketing") ? int(QDialog::Accepted)
                                                                                  : int(QDialog::Rejected);
        });
        desk->B_NovoAgendamentoClick();
        VERIFY_SCRIPT(script);
        QCOMPARE(w->value(QStringLiteral("CODIGO_CLIENTE")).toDouble(), cliente);
        // recNo must be above 0 after the list is read again.
        QVERIFY(w->recNo() > 0);
    }

    void worklistCountersAndFilters()
    {
        auto desk = openDesk();
        DataSet *w = desk->CDS_Telemarketing();
        QVERIFY(w->isActive());
        QCOMPARE(desk->DBLookupComboBox1()->currentText(), QStringLiteral("(01) EMPRESA UM"));
        // purchase days run Monday to Saturday: on a Sunday client 26 has no row today
        const int compraHoje = desk->dataAtual.dayOfWeek() == Qt::Sunday ? 0 : 1;
        // today lists late and unscheduled clients too
        QCOMPARE(w->recordCount(), 11 + compraHoje);
        QVERIFY(w->locate(QStringLiteral("CODIGO_CLIENTE"), 21)); // late schedule, listed under today
        // The scheduled counter includes client 26's purchase day, so it reads 1 + compraHoje. Two
        // clients are still to attend, one is late and none is without sales.
        const DeskLogic::Dashboard d = desk->dashboard();
        QCOMPARE(d.agendados, 1.0 + compraHoje);
        QCOMPARE(d.faltaAtender, 2.0);
        QCOMPARE(d.atrasados, 1.0);
        QCOMPARE(d.semVendas, 0.0);
        const int today = desk->diaSemanaAtual;
        // Today's panel shows the same count as the scheduled counter and starts marked.
        QCOMPARE(desk->dayPanel(today)->count(), 1.0 + compraHoje);
        QVERIFY(desk->dayPanel(today)->isMarked());
        // Tag 1 is the week's first panel and has no day before it, hence the guard.
        if (today > 1)
            QVERIFY(!desk->dayPanel(today - 1)->isEnabled()); // days gone by cannot be picked
        // the kind boxes: only "Sem Agenda" lists N and C
        for (QCheckBox *b : {desk->ckbAgendados(), desk->ckbAtrasados(), desk->ckbVendas(), desk->ckbSemVendas()})
            b->setChecked(false);
        // With the four boxes off, FiltraDia on today lists 5 rows, plus client 26 except on
        // Sundays.
        desk->FiltraDia(desk->dataAtual);
        QCOMPARE(w->recordCount(), 5 + compraHoje);
        // a day further in the week lists its own schedules
        if (today < 7) {
            // Tag 7 has no later day. Otherwise the next day, with the scheduled box on, lists one
            // row: client 26.
            desk->ckbAgendados()->setChecked(true);
            desk->SelecionaDia(desk->dayPanel(today + 1));
            QCOMPARE(w->recordCount(), 1);
            QCOMPARE(w->value(QStringLiteral("CODIGO_CLIENTE")).toInt(), 26);
        }
    }

    // Changes of the day, by the operator or by others: the rows read again give the
    // list a whole load gives.
    void reloadDay_data()
    {
        // Each row gives the SQL for a change, the SQL that undoes it, and the clients the
        // operator acted on. reloadDay is given that client list.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QList<double>>("acted");
        // Agent 101 attends schedule 2 of client 21, so no client is listed as acted on.
        QTest::newRow("another operator attends a late schedule")
            << "INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa,"
               " id_agenda_callcenter, codigo_cliente, id_agente_vendas, inicio_atendimento)"
               " VALUES (900, 1, 2, 21, 101, vanto.sysdate())"
            << "DELETE FROM vanto_crm.atendimento_callcenter WHERE id_atendimento_callcenter = 900" << QList<double>{};
        // Agent 100 opens attendance 901 for client 24 with an occurrence of type 1, and 24 is
        // listed as acted on.
        QTest::newRow("a sale registered")
            << "INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa,"
               " codigo_cliente, id_agente_vendas, inicio_atendimento) VALUES (901, 1, 24, 100, vanto.sysdate());"
               "INSERT INTO vanto_crm.historico_ocorrencia (id_historico_ocorrencia, id_atendimento_callcenter,"
               " id_tipo_ocorrencia, codigo_empresa, codigo_cliente) VALUES (901, 901, 1, 1, 24)"
            << "DELETE FROM vanto_crm.historico_ocorrencia WHERE id_historico_ocorrencia = 901;"
               "DELETE FROM vanto_crm.atendimento_callcenter WHERE id_atendimento_callcenter = 901"
            << QList<double>{24};
        // Today's attendance 2 and its occurrence are deleted. The undo writes them back at one
        // second past midnight, so they fall on today again.
        QTest::newRow("an attendance of today undone")
            << "DELETE FROM vanto_crm.historico_ocorrencia WHERE id_historico_ocorrencia = 2;"
               "DELETE FROM vanto_crm.atendimento_callcenter WHERE id_atendimento_callcenter = 2"
            << "INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa,"
               " id_agenda_callcenter, codigo_cliente, id_agente_vendas, inicio_atendimento)"
               " VALUES (2, 1, NULL, 23, 100, date_trunc('day', now()) + interval '1 second');"
               "INSERT INTO vanto_crm.historico_ocorrencia (id_historico_ocorrencia, id_atendimento_callcenter,"
               " id_tipo_ocorrencia, codigo_empresa, codigo_cliente) VALUES (2, 2, 3, 1, 23)"
            << QList<double>{};
        QTest::newRow("an order typed elsewhere today")
            << "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
               " codigo_representante, situacao, origem, data_emissao)"
               " VALUES (900, '900', 1, 25, 101, 'A', 'E', date_trunc('day', vanto.sysdate()))"
            << "DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 900" << QList<double>{};
        QTest::newRow("a client blocked today")
            << "INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo)"
               " VALUES (900, 27, vanto.sysdate(), 'B')"
            << "DELETE FROM vanto_fin.historico_bloqueio_cliente WHERE id_historico_bloqueio = 900" << QList<double>{};
        QTest::newRow("a schedule made today by another operator")
            << "INSERT INTO vanto_crm.agenda_callcenter (id_agenda_callcenter, codigo_empresa, codigo_cliente,"
               " id_agente_vendas, id_tipo_ocorrencia, data_agenda) VALUES (900, 1, 27, 101, 2, vanto.sysdate())"
            << "DELETE FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = 900" << QList<double>{};
        // Only client 27's own record changes here, and 27 is passed as acted on.
        QTest::newRow("the record of the client acted on")
            << "UPDATE vanto_fin.cliente SET nome_fantazia = 'NOVO NOME' WHERE codigo_cliente = 27"
            << "UPDATE vanto_fin.cliente SET nome_fantazia = 'CLIENTE 27' WHERE codigo_cliente = 27"
            << QList<double>{27};
    }
    void reloadDay()
    {
        QFETCH(QString, change);
        QFETCH(QString, undo);
        QFETCH(QList<double>, acted);
        TestDatabase &db = TestDatabase::instance();
        // The week's second date, as returned by currentWeek, is passed to both load and
        // reloadDay.
        const QDate semana = DeskLogic::currentWeek(QDate::currentDate()).at(1);
        // Both values of the first argument are tried, each with new Worklist objects.
        for (bool meus : {false, true}) {
            Worklist list;
            list.load(meus, QStringLiteral("T"), semana);
            const QStringList before = rowsOf(list.clients());
            db.exec(change);
            // reloadDay updates the list loaded before the change. whole is a full load over the
            // same changed data and serves as the expected result.
            list.reloadDay(meus, QStringLiteral("T"), semana, acted);
            Worklist whole;
            whole.load(meus, QStringLiteral("T"), semana);
            const QStringList expected = rowsOf(whole.clients());
            // The change is undone before the checks. A failing check returns from the test, and
            // the next data row still finds the database as the fixture left it.
            db.exec(undo);
            // If the change left the list as it was, the comparison would pass without testing
            // anything, so the full load must differ from the snapshot.
            QVERIFY(expected != before); // the change shows in the list
            QCOMPARE(rowsOf(list.clients()), expected);
        }
    }

    void searchByCodeAndName()
    {
        auto desk = openDesk();
        desk->ComboBoxPesquisa()->setCurrentIndex(DeskLogic::Codigo);
        desk->Edit2()->setText(QStringLiteral("2"));
        desk->LocalizaRegistro(QStringLiteral("CODIGO_CLIENTE"), true, QStringLiteral("2"));
        // Code search compares for equality, so "2" matches no row even though client 20 exists.
        QCOMPARE(desk->grid()->visibleRowCount(), 0); // equality: 2 is not 20
        desk->LocalizaRegistro(QStringLiteral("CODIGO_CLIENTE"), true, QStringLiteral("20"));
        QCOMPARE(desk->grid()->visibleRowCount(), 1);
        desk->LocalizaRegistro(QStringLiteral("NOME_FANTASIA"), false, QStringLiteral("LOJA"));
        QCOMPARE(desk->grid()->visibleRowCount(), 1); // anywhere in the name, among the operator's clients
        // Searching for code "0" leaves every row of the dataset visible.
        desk->LocalizaRegistro(QStringLiteral("CODIGO_CLIENTE"), true, QStringLiteral("0"));
        QCOMPARE(desk->grid()->visibleRowCount(), desk->CDS_Telemarketing()->recordCount());
    }

    // A name search that leaves one client: Enter starts that client's attendance
    // (here refused, as the client is blocked), not the row current before the search;
    // a reload of the list (as after an attendance or a schedule) keeps the search.
    void searchListsAndActsOnTheSameClient()
    {
        auto desk = openDesk();
        desk->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.get()));
        // Client 20 is made current first. An Enter that acted on the row current before the
        // search would then reach 20 instead of 28.
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 20));
        desk->ComboBoxPesquisa()->setCurrentIndex(DeskLogic::NomeFantasia);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices. The
        // signal is emitted here so the desk's handler for the mode change runs.
        emit desk->ComboBoxPesquisa()->activated(DeskLogic::NomeFantasia);
        // Typing into the search edit filters as the keys arrive, leaving only client 28.
        QTest::keyClicks(desk->Edit2(), QStringLiteral("CLIENTE 28"));
        QCOMPARE(desk->grid()->visibleRowCount(), 1);
        // Reloading the list must keep both the search text and its filter.
        desk->AtualizaListaClientes();
        QCOMPARE(desk->Edit2()->text(), QStringLiteral("CLIENTE 28"));
        QCOMPARE(desk->grid()->visibleRowCount(), 1);
        // sourceRow maps the grid's first visible row to the dataset row, whose client code must
        // be 28.
        QCOMPARE(desk->CDS_Telemarketing()->rowValue(desk->grid()->sourceRow(0),
                     desk->CDS_Telemarketing()->fieldByName(QStringLiteral("CODIGO_CLIENTE"))->index()).toInt(), 28);
        DialogScript script;
        script.expect(Dialogs::Kind::Error,
                      QStringLiteral("Atenção! Esse Cliente encontra-se bloqueado no Sistema.Por favor verifique! "));
        // Client 28 is blocked, so the expected error shows that Enter acted on the client found
        // by the search.
        QTest::keyClick(desk->Edit2(), Qt::Key_Return);
        VERIFY_SCRIPT(script);
    }

    // The desk fits a 1280 pixels wide screen, and more room goes to the grid.
    void fitsSmallerScreens()
    {
        auto desk = openDesk();
        // On failure the actual minimum width is printed.
        QVERIFY2(desk->minimumSizeHint().width() <= 1280, qPrintable(QString::number(desk->minimumSizeHint().width())));
    }

    // In "Data" mode Tab leaves the grid and goes round the filters, the week, the
    // days and the company; Space on a day selects it.
    void tabLeavesTheGrid()
    {
        auto desk = openDesk();
        desk->show();
        // The window must be active for Tab to move keyboard focus among its widgets.
        desk->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(desk.get()));
        desk->ComboBoxPesquisa()->setCurrentIndex(DeskLogic::Data);
        desk->grid()->view()->setFocus();
        QSet<QWidget *> reached;
        // Tab is pressed on whatever has focus, up to 60 times, until focus returns to the grid
        // view. The bound ends the loop if focus never comes back.
        for (int i = 0; i < 60 && !reached.contains(desk->grid()->view()); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        QVERIFY(reached.contains(desk->grid()->view())); // round the window and back
        for (QWidget *w : std::initializer_list<QWidget *>{desk->ckbAgendados(), desk->btnProximaSemana(),
                                                            desk->DBLookupComboBox1(), desk->ComboBoxPesquisa()})
            QVERIFY2(reached.contains(w), qPrintable(w->objectName()));
        // The first enabled panel that is not already marked is chosen. There may be none, and
        // then the Space check is skipped.
        DayPanel *day = nullptr;
        for (int tag = 1; tag <= 7 && !day; ++tag)
            if (desk->dayPanel(tag)->isEnabled() && !desk->dayPanel(tag)->isMarked())
                day = desk->dayPanel(tag);
        if (day) { // late on a Saturday no day but today is open
            QVERIFY(reached.contains(day));
            day->setFocus();
            QTest::keyClick(day, Qt::Key_Space);
            QVERIFY(day->isMarked());
        }
    }

    // The 2026 CNPJs hold letters; typed with or without the mask, in any case,
    // they find the client stored either way.
    void searchByCnpj_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cliente");
        // Client 20 is stored masked and client 22 plain. Each typed text, with or without the
        // mask and in any letter case, must leave exactly that client; for example, "XY.987.CD6"
        // must find the plain XY987CD6000150.
        QTest::newRow("formatted, lower case") << "12.abc" << 20;
        QTest::newRow("plain start") << "12ABC345" << 20;
        QTest::newRow("plain whole") << "12abc34501de35" << 20;
        QTest::newRow("formatted over a plain one") << "XY.987.CD6" << 22;
        QTest::newRow("plain over a plain one") << "xy987" << 22;
        QTest::newRow("check digits") << "DE-35" << 20;
    }
    void searchByCnpj()
    {
        QFETCH(QString, typed);
        QFETCH(int, cliente);
        TestDatabase &db = TestDatabase::instance();
        // The numbers are written before openDesk, so the desk reads them when it loads.
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET cgc = CASE codigo_cliente WHEN 20 THEN '12.ABC.345/01DE-35' "
                               "ELSE 'XY987CD6000150' END WHERE codigo_cliente IN (20, 22)"));
        auto desk = openDesk();
        desk->ComboBoxPesquisa()->setCurrentIndex(DeskLogic::CNPJ);
        QTest::keyClicks(desk->Edit2(), typed);
        QCOMPARE(desk->grid()->visibleRowCount(), 1);
        DataSet *w = desk->CDS_Telemarketing();
        QCOMPARE(w->rowValue(desk->grid()->sourceRow(0), w->fieldByName(QStringLiteral("CODIGO_CLIENTE"))->index()).toInt(),
                 cliente);
        // Both numbers go back to the client code as text.
        db.exec(QStringLiteral("UPDATE vanto_fin.cliente SET cgc = codigo_cliente::text WHERE codigo_cliente IN (20, 22)"));
    }

    void vendasHoje_data()
    {
        // The columns are: the order's status, its closed flag, its items, the registry status
        // (empty is stored as NULL), the automatic-cut parameter, and whether the order counts as
        // a sale (0 or 1).
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<int>("fechado");
        // items "quantity x unit price", a trailing C for a cancelled item; the minimum is 50
        QTest::addColumn<QString>("itens");
        QTest::addColumn<QString>("sintegra");
        QTest::addColumn<int>("corte");
        QTest::addColumn<int>("counted");
        // 12x10 is 120, above the minimum of 50.
        QTest::newRow("approved, closed") << "A" << 1 << "12x10" << "" << 0 << 1;
        QTest::newRow("approved, open is incomplete") << "A" << 0 << "12x10" << "" << 0 << 0;
        QTest::newRow("no items is incomplete") << "A" << 1 << "" << "" << 0 << 0;
        QTest::newRow("pending approval") << "E" << 1 << "12x10" << "" << 0 << 1;
        // 1x10 is 10, below 50. It is left out unless the automatic cut is on, as the next row
        // shows.
        QTest::newRow("below the agent's minimum") << "E" << 1 << "1x10" << "" << 0 << 0;
        QTest::newRow("below the minimum, automatic cut") << "E" << 1 << "1x10" << "" << 1 << 1;
        QTest::newRow("registry not active") << "A" << 1 << "12x10" << "N" << 0 << 0;
        QTest::newRow("cancelled") << "C" << 1 << "12x10" << "" << 0 << 0;
        QTest::newRow("invoiced") << "F" << 1 << "12x10" << "" << 0 << 1;
        // the order's value is the database's: items summed unrounded, cancelled items left out
        QTest::newRow("exactly the minimum") << "E" << 1 << "1x24.995 1x25.005" << "" << 0 << 1;
        // 24.995 + 24.995 = 49.99, so it is left out. Rounding each item to 25,00 first would have
        // reached 50.
        QTest::newRow("just below the minimum, items not rounded") << "E" << 1 << "1x24.995 1x24.995" << "" << 0 << 0;
        // Only the uncancelled 1x10 counts, which is 10 and below 50.
        QTest::newRow("a cancelled item does not count") << "E" << 1 << "1x10 12x10C" << "" << 0 << 0;
    }
    void vendasHoje()
    {
        QFETCH(QString, situacao);
        QFETCH(int, fechado);
        QFETCH(QString, itens);
        QFETCH(QString, sintegra);
        QFETCH(int, corte);
        QFETCH(int, counted);
        TestDatabase &db = TestDatabase::instance();
        // Order 500 and its items are deleted first, so leftovers from an earlier row cannot clash
        // with the insert.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.item_pedido WHERE sequencial_pedido = 500;"
                               "DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 500;"));
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = :c WHERE codigo_empresa = 1"),
                {{QStringLiteral("c"), corte}});
        // The order is dated today, for client 12 and representative 100, typed by the upper-cased
        // login. NULLIF turns an empty registry status into NULL.
        db.exec(QStringLiteral(
                    "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,"
                    " codigo_representante, sequencial_categoria_pedido, sequencial_tabela_preco,"
                    " sequencial_condicao_pagamento, id_especie_cobranca, situacao, fechado, origem, data_emissao,"
                    " usuario_digitacao, situacao_sintegra)"
                    " VALUES (500, '500', 1, 12, 100, 1, 1, 1, 1, :s, :f, 'T', date_trunc('day', now()), upper(:u), NULLIF(:sin, ''))"),
                {{QStringLiteral("s"), situacao}, {QStringLiteral("f"), fechado},
                 {QStringLiteral("u"), TestCluster::get().login}, {QStringLiteral("sin"), sintegra}});
        int item = 500;
        // it is a copy, so chop leaves itens intact. For "1x24.995", section 0 before the 'x'
        // gives quantity 1 and the rest gives price 24.995. A trailing C is removed and the item
        // is labelled CANCELADO.
        for (QString it : itens.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool cancelado = it.endsWith(QLatin1Char('C'));
            if (cancelado)
                it.chop(1);
            db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido,"
                                   " sequencial_produto, tipo_unidade_medida, quantidade, valor_unitario, rotulo)"
                                   " VALUES (:i, 500, 1, 'U', :q, :v, NULLIF(:r, ''))"),
                    {{QStringLiteral("i"), item++},
                     {QStringLiteral("q"), it.section(QLatin1Char('x'), 0, 0).toDouble()},
                     {QStringLiteral("v"), it.section(QLatin1Char('x'), 1).toDouble()},
                     {QStringLiteral("r"), cancelado ? QStringLiteral("CANCELADO") : QString()}});
        }
        TF_Telemarketing desk;
        // The desk is never shown; AtualizaVendasHoje alone fills the count that is compared.
        desk.AtualizaVendasHoje();
        QCOMPARE(desk.vendasHoje(), double(counted));
        db.exec(QStringLiteral("DELETE FROM vanto_ven.item_pedido WHERE sequencial_pedido = 500;"
                               "DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 500;"));
    }

    // Only the client's older past schedules that never led to an attendance go.
    void gravaAtendimentoDeletesStaleSchedules()
    {
        TestDatabase &db = TestDatabase::instance();
        // Client 27 gets four schedules: 50 two days ago, 51 three days ago and already attended
        // by 60, 52 two days ahead, and 53 yesterday, which is the one attended now.
        db.exec(QStringLiteral(
            "INSERT INTO vanto_crm.agenda_callcenter (id_agenda_callcenter, codigo_empresa, codigo_cliente,"
            " id_agente_vendas, id_tipo_ocorrencia, data_agenda) VALUES"
            " (50, 1, 27, 100, 2, now() - interval '2 days'), (51, 1, 27, 100, 2, now() - interval '3 days'),"
            " (52, 1, 27, 100, 2, now() + interval '2 days'), (53, 1, 27, 100, 2, now() - interval '1 day');"
            "INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa,"
            " id_agenda_callcenter, codigo_cliente, id_agente_vendas, inicio_atendimento) VALUES (60, 1, 51, 27, 100, now());"));
        TF_Telemarketing desk;
        // The arguments are contact ANA, a phone number, false, agent 100, client 27 and schedule
        // 53.
        desk.GravaAtendimento(QStringLiteral("ANA"), QStringLiteral("(11) 1234"), false, 100, 27, 53);
        // Schedule 50 is past, older than 53 and never attended, so it goes. 51 stays because
        // attendance 60 points at it, 52 because it is ahead, and 53 because it is being attended.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = 50")).toInt(), 0);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter IN (51, 52, 53)")).toInt(), 3);
        // Schedule 2 belongs to client 21 and must not be touched.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = 2")).toInt(), 1);
        // The new attendance's id comes from desk.context, which GravaAtendimento fills along with
        // the start time.
        QSqlQuery q = db.exec(QStringLiteral("SELECT id_agenda_callcenter, nome_contato, codigo_empresa FROM"
                                             " vanto_crm.atendimento_callcenter WHERE id_atendimento_callcenter = :id"),
                              {{QStringLiteral("id"), desk.context.id_atendimento_callcenter}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 53);
        QCOMPARE(q.value(1).toString(), QStringLiteral("ANA"));
        QCOMPARE(q.value(2).toInt(), 1);
        QVERIFY(desk.context.inicio_atendimento.isValid());
        // All of client 27's attendances and schedules are removed, which leaves 27 with no
        // schedule for the next test.
        db.exec(QStringLiteral("DELETE FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = 27;"
                               "DELETE FROM vanto_crm.agenda_callcenter WHERE codigo_cliente = 27;"));
    }

    void registerOccurrenceIsAllOrNothing()
    {
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral(
            "INSERT INTO vanto_crm.agenda_callcenter (id_agenda_callcenter, codigo_empresa, codigo_cliente,"
            " id_agente_vendas, id_tipo_ocorrencia, data_agenda) VALUES (70, 1, 20, 100, 2, now() - interval '2 days')"));
        auto desk = openDesk();
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 20));
        const QString attended = QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = 20");
        {
            DialogScript script;
            // Every modal is rejected, so the registration is abandoned partway.
            script.onModal([](QWidget *) { return int(QDialog::Rejected); });
            desk->B_RegistrarOcorrenciaClick();
            VERIFY_SCRIPT(script);
        }
        // Nothing is written and schedule 70 remains, so the abandoned attempt leaves no trace.
        QCOMPARE(adminValue(attended).toInt(), 0);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = 70")).toInt(), 1);
        // Client 20 is made current again before the second attempt.
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 20));
        {
            DialogScript script;
            script.onModal([](QWidget *) { return int(QDialog::Accepted); });
            desk->B_RegistrarOcorrenciaClick();
            VERIFY_SCRIPT(script);
        }
        // Exactly one attendance exists, closed with final_atendimento, and schedule 70 has been
        // consumed.
        QCOMPARE(adminValue(attended).toInt(), 1);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = 20"
                                           " AND final_atendimento IS NOT NULL")).toInt(), 1);
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = 70")).toInt(), 0);
        // a client without schedule is refused
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 27));
        // The previous test's cleanup removed every schedule of client 27, so registration is
        // refused.
        DialogScript script;
        script.expect(Dialogs::Kind::Warning,
                      QStringLiteral("Atenção! Não é permitido registrar Ocorrências para Clientes sem Agendamento! "));
        desk->B_RegistrarOcorrenciaClick();
        VERIFY_SCRIPT(script);
    }

    void startAttendanceChecks()
    {
        auto desk = openDesk();
        // blocked client without card payment is refused
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 28));
        {
            // Client 28 is blocked and has no card charge kind yet.
            DialogScript script;
            script.expect(Dialogs::Kind::Error,
                          QStringLiteral("Atenção! Esse Cliente encontra-se bloqueado no Sistema.Por favor verifique! "));
            desk->B_IniciarClick();
            VERIFY_SCRIPT(script);
        }
        // with a card charge kind it is attended
        TestDatabase::instance().exec(
            QStringLiteral("INSERT INTO vanto_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca) VALUES (28, 2)"));
        // no category allowed for the agent: the order module's warning, nothing written
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_ven.categoria_pedido_representante"));
        // The card charge kind now exists but no category is allowed. The start stops at the order
        // module's notice and writes no attendance.
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 28));
        {
            DialogScript script;
            script.expect(Dialogs::Kind::Aviso,
                          QStringLiteral("Categoria de Pedido não localizada! \rVerifique: \r1) Se a Categoria está ativa\r"
                                         "2) Se existe Categoria parametrizada para o Agente.\r"
                                         "3) Se a Categoria é permitida para a empresa do Pedido"));
            desk->B_IniciarClick();
            VERIFY_SCRIPT(script);
        }
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = 28")).toInt(), 0);
        // The category for representative 100 is restored before the start that should succeed.
        TestDatabase::instance().exec(QStringLiteral("INSERT INTO vanto_ven.categoria_pedido_representante"
                                                     " (sequencial_categoria_pedido, codigo_representante) VALUES (1, 100)"));
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 28));
        {
            // the attendance opens for the client; closed without items it discards its
            // order, registers the occurrence and ends the call
            DialogScript script;
            // pedido stays -1 unless the attendance screen's order dataset holds a row.
            double pedido = -1;
            // A modal that is not the attendance screen is rejected. Otherwise it is shown, its
            // order number is read, the client code must be "28", and it is closed. Accepted only
            // if closing actually hid it.
            script.onModal([&](QWidget *w) {
                auto *atendimento = qobject_cast<TF_TelemarketingAtendimento *>(w);
                if (!atendimento)
                    return int(QDialog::Rejected);
                atendimento->show();
                DataSet *p = atendimento->dm()->CDS_Pedido;
                if (!p->isActive() || p->isEmpty())
                    return int(QDialog::Rejected);
                pedido = p->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
                if (atendimento->txtCodigoCliente->text() != QLatin1String("28"))
                    return int(QDialog::Rejected);
                atendimento->close();
                return atendimento->isVisible() ? int(QDialog::Rejected) : int(QDialog::Accepted);
            });
            // Closing without items asks for this confirmation, answered Yes. The closing screen
            // F_TelemarketingFinalizar is then accepted by the second handler.
            script.expect(Dialogs::Kind::Confirmation,
                          QStringLiteral("Atenção! Não foram informados itens para o atendimento. Confirma o "
                                         "encerramento do atendimento?"),
                          QMessageBox::Yes);
            script.onModal([](QWidget *w) {
                return w->objectName() == QLatin1String("F_TelemarketingFinalizar") ? int(QDialog::Accepted)
                                                                                   : int(QDialog::Rejected);
            });
            desk->B_IniciarClick();
            VERIFY_SCRIPT(script);
            // An order numbered above 100 was opened, and it is deleted once the attendance ends
            // without items.
            QVERIFY(pedido > 100);
            QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.pedido WHERE sequencial_pedido = %1")
                                    .arg(pedido)).toInt(), 0);
            QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter"
                                               " WHERE codigo_cliente = 28 AND final_atendimento IS NOT NULL")).toInt(), 1);
        }
        // The attendance has no schedule and belongs to agent 100.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = 28"
                                           " AND id_agente_vendas = 100 AND id_agenda_callcenter IS NULL")).toInt(), 1);
        // an inactive client stops the start
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.entidade SET ativa = 0 WHERE id_entidade = 27"));
        // With entity 27 inactive, the start stops on the inactive-client error. The flag is set
        // back to 1 afterwards.
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 27));
        {
            DialogScript script;
            script.expect(Dialogs::Kind::Error, QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. "
                                                               "Verificar o Cadastro de Entidades! "));
            desk->B_IniciarClick();
            VERIFY_SCRIPT(script);
        }
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.entidade SET ativa = 1 WHERE id_entidade = 27"));
    }

    // Inactive client and agent: a start stops at the first, a registration informs of both.
    void validaEntidades_data()
    {
        // onlyInform false is a start and true is a registration. The second row makes both
        // entities inactive yet expects only the client message, because a start stops at the
        // first. A registration shows each message and still returns true.
        QTest::addColumn<bool>("clienteAtivo");
        QTest::addColumn<bool>("agenteAtivo");
        QTest::addColumn<bool>("onlyInform");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("result");
        const QString cliente = QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
        const QString agente = QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
        QTest::newRow("both active") << true << true << false << QStringList() << true;
        QTest::newRow("start, client inactive") << false << false << false << QStringList{cliente} << false;
        QTest::newRow("start, agent inactive") << true << false << false << QStringList{agente} << false;
        QTest::newRow("register, both inactive") << false << false << true << QStringList{cliente, agente} << true;
        QTest::newRow("register, agent inactive") << true << false << true << QStringList{agente} << true;
    }
    void validaEntidades()
    {
        QFETCH(bool, clienteAtivo);
        QFETCH(bool, agenteAtivo);
        QFETCH(bool, onlyInform);
        QFETCH(QStringList, messages);
        QFETCH(bool, result);
        TestDatabase &db = TestDatabase::instance();
        auto desk = openDesk();
        QVERIFY(desk->CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), 12));
        // Client 12's row carries agent 100, the entity switched below as the agent.
        QCOMPARE(desk->CDS_Telemarketing()->value(QStringLiteral("ID_AGENTE_VENDAS")).toInt(), 100);
        const QString ativa = QStringLiteral("UPDATE vanto_ven.entidade SET ativa = :a WHERE id_entidade = :e");
        db.exec(ativa, {{QStringLiteral("a"), clienteAtivo ? 1 : 0}, {QStringLiteral("e"), 12}});
        db.exec(ativa, {{QStringLiteral("a"), agenteAtivo ? 1 : 0}, {QStringLiteral("e"), 100}});
        bool ok;
        {
            // The script is checked in its own block, so the messages are verified before both
            // entities are set active again.
            DialogScript script;
            for (const QString &m : messages)
                script.expect(Dialogs::Kind::Error, m);
            ok = desk->ValidaEntidades(onlyInform);
            VERIFY_SCRIPT(script);
        }
        // Both entities are restored before the result is compared, so a wrong result still leaves
        // them active.
        db.exec(QStringLiteral("UPDATE vanto_ven.entidade SET ativa = 1 WHERE id_entidade IN (12, 100)"));
        QCOMPARE(ok, result);
    }

    void agentSelection_data()
    {
        QTest::addColumn<int>("cliente");
        QTest::addColumn<int>("ultimaVenda");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("agente");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("only the operator") << 12 << 0 << false << 100 << false;
        QTest::newRow("another agent only") << 13 << 0 << false << 101 << false;
        // Client 40 has agents 100 and 101 and its last sale was by 101, yet the dialog must offer
        // 100 and return it.
        QTest::newRow("several: the operator first") << 40 << 101 << true << 100 << false;
        QTest::newRow("no agent") << 41 << 0 << false << 0 << true;
    }
    void agentSelection()
    {
        QFETCH(int, cliente);
        QFETCH(int, ultimaVenda);
        QFETCH(bool, dialog);
        QFETCH(int, agente);
        QFETCH(bool, cancelled);
        TestDatabase &db = TestDatabase::instance();
        // Clients 40 and 41 are inserted only once, because this slot runs once per data row.
        // Client 40 gets agents 100 and 101; client 41 gets none.
        if (adminValue(QStringLiteral("SELECT count(*) FROM vanto_fin.cliente WHERE codigo_cliente = 40")).toInt() == 0)
            db.exec(QStringLiteral(
                "INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (40, 40, 'C40'), (41, 41, 'C41');"
                "INSERT INTO vanto_fin.cliente (codigo_cliente, id_entidade, razao_social) VALUES (40, 40, 'C40'), (41, 41, 'C41');"
                "INSERT INTO vanto_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES (40, 100), (40, 101);"));
        TF_TelemarketingSelecionaAgente dlg;
        DialogScript script;
        QString shown;
        // A dialog is expected only when there is a choice. Its handler records the combo text and
        // accepts.
        if (dialog)
            script.onModal([&](QWidget *w) {
                shown = static_cast<TF_TelemarketingSelecionaAgente *>(w)->DBLookupComboBoxSelecionaAgente()->currentText();
                return int(QDialog::Accepted);
            });
        if (cancelled)
            script.expect(Dialogs::Kind::Warning, QString::fromUtf8(DeskLogic::NoAgentMessage));
        const std::optional<DeskLogic::ChosenAgent> chosen = dlg.selecionarRepresentante(ultimaVenda, cliente);
        VERIFY_SCRIPT(script);
        // An empty optional means the selection was cancelled; it is compared here as agent code
        // 0.
        QCOMPARE(int(chosen ? chosen->codigo : 0), agente);
        QCOMPARE(!chosen, cancelled);
        if (dialog)
            QCOMPARE(shown, chosen->nome);
    }

    void purchaseDaySaveAndRefusal()
    {
        TF_TelemarketingDiaCompra dlg;
        DialogScript script;
        // The handler acts as the user: it ticks Wednesday, saves and accepts.
        script.onModal([&](QWidget *) {
            dlg.CDS_Cliente()->setValue(QStringLiteral("COMPRA_QUA"), 1);
            dlg.gravar();
            return int(QDialog::Accepted);
        });
        QVERIFY(dlg.setarDiaCompra(12));
        VERIFY_SCRIPT(script);
        QCOMPARE(adminValue(QStringLiteral("SELECT compra_qua FROM vanto_fin.cliente WHERE codigo_cliente = 12")).toInt(), 1);
        // a refused write is shown and nothing counts as changed
        TestDatabase::instance().exec(QStringLiteral(
            "ALTER TABLE vanto_fin.cliente ADD CONSTRAINT sem_sexta CHECK (compra_sex = 0) NOT VALID"));
        // NOT VALID skips PostgreSQL's check of existing rows, so the constraint can be added
        // whatever they hold, but a new write with compra_sex other than 0 is refused.
        TF_TelemarketingDiaCompra refused;
        DialogScript script2;
        script2.onModal([&](QWidget *) {
            refused.CDS_Cliente()->setValue(QStringLiteral("COMPRA_SEX"), 1);
            // gravar runs inside guarded, so the refused write shows its error dialog. cancelar
            // then drops the edit and the dialog is rejected.
            Dialogs::guarded([&] { refused.gravar(); });
            refused.cancelar();
            return int(QDialog::Rejected);
        });
        script2.expect(Dialogs::Kind::Error, QStringLiteral("new row for relation \"cliente\" violates check constraint \"sem_sexta\""));
        // setarDiaCompra returns false when nothing was saved.
        QVERIFY(!refused.setarDiaCompra(12));
        VERIFY_SCRIPT(script2);
        TestDatabase::instance().exec(QStringLiteral("ALTER TABLE vanto_fin.cliente DROP CONSTRAINT sem_sexta"));
        // Friday is still 0 in the database.
        QCOMPARE(adminValue(QStringLiteral("SELECT compra_sex FROM vanto_fin.cliente WHERE codigo_cliente = 12")).toInt(), 0);
    }

    void weekButtonsAndTimers()
    {
        TF_Telemarketing desk;
        {
            // The window is shown under a script with no expectations, so any dialog raised while
            // it loads fails the test.
            DialogScript quiet;
            desk.show();
            QVERIFY(QTest::qWaitForWindowExposed(&desk));
            VERIFY_SCRIPT(quiet);
        }
        // Panel 1 holds the week's Sunday, the reference for the week moves below.
        const QDate sunday = desk.dayPanel(1)->date();
        // The current week is the earliest, so the previous-week button starts disabled.
        QVERIFY(!desk.btnSemanaAnterior()->isEnabled());
        desk.btnProximaSemana()->click();
        desk.btnProximaSemana()->click(); // inside the click guard: ignored
        QCOMPARE(desk.dayPanel(1)->date(), sunday.addDays(7));
        QVERIFY(!desk.btnSemanaSelecionado);
        QCOMPARE(desk.CDS_Telemarketing()->recordCount(), 0); // nothing until a day is clicked
        QTest::mouseClick(desk.dayPanel(5), Qt::LeftButton);
        QVERIFY(desk.dayPanel(5)->isMarked());
        QCOMPARE(desk.V_SemanaSelecionada, 5);
        // Re-enabling the button and stopping the click-guard timer happen later, so both are
        // polled for up to 2000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(desk.btnSemanaAnterior()->isEnabled(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!desk.TimerControlaClick()->isActive(), 2000); // the click guard has passed
        desk.btnSemanaAnterior()->click();
        // Back in the current week, today's panel is marked again.
        QCOMPARE(desk.dayPanel(1)->date(), sunday);
        QVERIFY(desk.dayPanel(desk.diaSemanaAtual)->isMarked());
        // quick clicks on the kind boxes filter once
        QSignalSpy fired(desk.TimerConsulta(), &QTimer::timeout);
        desk.ckbVendas()->click();
        desk.ckbVendas()->click();
        desk.ckbSemVendas()->click();
        QTRY_COMPARE(fired.count(), 1);
        QVERIFY(!desk.TimerConsulta()->isActive()); // no second filtering pending
        // the last schedule box cannot be unchecked
        desk.ckbAgendados()->click();
        desk.ckbAtrasados()->click();
        desk.ckbSemAgenda()->click();
        // After the three clicks, Agendados is still checked and Sem Agenda is not.
        QVERIFY(desk.ckbAgendados()->isChecked());
        QVERIFY(!desk.ckbSemAgenda()->isChecked());
        DialogScript quiet;
        // Closing the desk must raise no dialog.
        desk.close();
        VERIFY_SCRIPT(quiet);
    }
};

TM_TEST_MAIN(TestDesk)
#include "tst_desk.moc"
