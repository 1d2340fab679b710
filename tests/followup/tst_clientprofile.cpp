// The client profile: limits of the client or its network, the literal
// description filter over the last purchases, their colours and the charts.
#include "controls/clientcharts.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "followup/clientprofile.h"
#include "followup/screens/TF_TelemarketingPedidoCancelamento.h"
#include "followup/screens/TF_TelemarketingPerfilCliente.h"
#include "frame/session.h"
#include "orders/TDMTelemarketing.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QValueAxis>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTabWidget>

// Qt Test fixture for the client profile screen: limits, last purchases and their filter, status
// colours and the chart panels, over clients 10, 11 and 12.
class TestClientProfile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        // The small fixture gives client 10 the three purchases counted in the filter tests.
        db.loadSmallFixture();
        // a description holding the characters a pattern would read as wildcards
        db.exec(QStringLiteral("UPDATE vanto_ven.produto SET descricao = 'QUEIJO 50% GORDURA' WHERE sequencial_produto = 2"));
        // Opened after the fixture edit above.
        db.connectModule(QStringLiteral("1"));
    }

    // Store 11 of head office 10 sees the network; client 12 stands alone.
    void limits_data()
    {
        // lista19 lists the client codes left in clausula_in under key 19 after loading. An empty
        // cnpjMatriz marks a client outside any network.
        QTest::addColumn<double>("cliente");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("cnpjMatriz");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QList<double>>("lista19");
        QTest::newRow("network") << 11.0 << "11" << "10" << "Limite Crédito - Rede" << QList<double>{10, 11, 13, 14};
        QTest::newRow("alone") << 12.0 << "12" << "" << "Limite Crédito - Cliente" << QList<double>{12};
    }
    void limits()
    {
        QFETCH(double, cliente);
        QFETCH(QString, cnpj);
        QFETCH(QString, cnpjMatriz);
        QFETCH(QString, titulo);
        QFETCH(QList<double>, lista19);
        TF_TelemarketingPerfilCliente perfil;
        // Loading the profile fills the key-19 rows read below.
        perfil.carrega(cliente, 10, 1, cnpj, cnpjMatriz);
        QCOMPARE(perfil.pnlDescricaoLimite->text(), titulo);
        TDMTelemarketing *dm = perfil.profile()->dm();
        // A network reads its balance from CDS_FinanceiroRede, a lone client from CDS_Financeiro.
        // The label must show that dataset's SALDO as displayed.
        DataSet *fig = cnpjMatriz.isEmpty() ? dm->CDS_Financeiro : dm->CDS_FinanceiroRede;
        QCOMPARE(perfil.lblSaldo->text(), fig->fieldByName(QStringLiteral("SALDO"))->displayText());
        QList<double> lista;
        // For store 11 these rows hold head office 10 and its stores 11, 13 and 14; for lone
        // client 12 only 12.
        QSqlQuery q = execSql(QStringLiteral("SELECT numero FROM vanto.clausula_in WHERE chave = 19 ORDER BY numero"));
        while (q.next())
            lista << q.value(0).toDouble();
        QCOMPARE(lista, lista19);
        // The credit data keeps one row for the loaded client itself, even when the limits shown
        // are the network's.
        QCOMPARE(dm->CDS_DadosCredito->recordCount(), 1);
        QCOMPARE(dm->CDS_DadosCredito->value(QStringLiteral("CODIGO_CLIENTE")).toDouble(), cliente);
    }

    // Client 10 bought product 1 in orders 3 and 7 and product 2 in order 7.
    // The registry's tax id under the configured masks; a CNPJ of 2026 keeps its letters.
    void taxIdShown_data()
    {
        // tipo J applies the CNPJ mask, F the CPF mask, and any other type shows the stored text
        // unmasked. The mask's digit slots also take letters: 12ABC34501DE35 under
        // 99.999.999/9999-99 gives 12.ABC.345/01DE-35.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("alphanumeric CNPJ") << "J" << "12ABC34501DE35" << "12.ABC.345/01DE-35";
        QTest::newRow("numeric CNPJ") << "J" << "11222333000181" << "11.222.333/0001-81";
        QTest::newRow("CPF") << "F" << "11144477735" << "111.444.777-35";
        QTest::newRow("other entity: as stored") << "E" << "12ABC34501DE35" << "12ABC34501DE35";
    }
    void taxIdShown()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestDatabase &db = TestDatabase::instance();
        // Inserted only when config_vanto is empty, so the masks are set once and later rows reuse
        // the same configuration row.
        db.exec(QStringLiteral("INSERT INTO vanto.config_vanto (mascara_cnpj, mascara_cpf) SELECT '99.999.999/9999-99', "
                               "'999.999.999-99' WHERE NOT EXISTS (SELECT 1 FROM vanto.config_vanto)"));
        db.exec(QStringLiteral("UPDATE vanto_ven.entidade SET cpf_cnpj = :c, tipo_entidade = :t WHERE id_entidade = 12"),
                {{QStringLiteral("c"), stored}, {QStringLiteral("t"), tipo}});
        TF_TelemarketingPerfilCliente perfil;
        perfil.carrega(12, 10, 1, QStringLiteral("12"), QString());
        // Located by object name; the test fails if the screen has no such label.
        auto *label = perfil.findChild<QLabel *>(QStringLiteral("cad_CPF_CNPJ"));
        QVERIFY(label);
        QCOMPARE(label->text(), shown);
    }

    // Values and axes in the session's format; long product names stay readable
    // and show whole on hover.
    void chartTexts_data()
    {
        // orientation is carried as an int of ClientChartPanel::Orientation. The two long product
        // names share their first words, so cut-down labels could collide.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("months") << int(ClientChartPanel::Orientation::Vertical)
                                << QStringList{QStringLiteral("05/2026"), QStringLiteral("06/2026"), QStringLiteral("07/2026")};
        QTest::newRow("best-selling products")
            << int(ClientChartPanel::Orientation::Horizontal)
            << QStringList{QStringLiteral("QUEIJO MUÇARELA FATIADO INTERFOLHADO PACOTE 500 G"),
                           QStringLiteral("QUEIJO MUÇARELA FATIADO INTERFOLHADO PACOTE 1 KG"), QStringLiteral("MANTEIGA")};
    }
    void chartTexts()
    {
        QFETCH(int, orientation);
        QFETCH(QStringList, names);
        const bool horizontal = orientation == int(ClientChartPanel::Orientation::Horizontal);
        ClientChartPanel panel(QStringLiteral("grafico"), QStringLiteral("Produtos mais vendidos"),
                               ClientChartPanel::Orientation(orientation), QStringLiteral("Produtos"));
        panel.resize(700, 420);
        panel.show();
        // A first draw at one size and set of values, then another of each, so the checks also
        // prove the second draw replaces the first one's texts.
        panel.setBars({{names[0], 1}, {names[1], 2}, {names[2], 3}});
        QCoreApplication::processEvents();
        panel.resize(1200, 600); // drawn again at another size, with other figures
        panel.setBars({{names[0], 5705.28}, {names[1], 546.12}, {names[2], 70}});
        QCoreApplication::processEvents();
        QCOMPARE(panel.chart()->axes().size(), 2);
        QStringList values = panel.valueTexts();
        // In the horizontal panel the value texts run opposite to the data order, so they are
        // reversed here; likewise the tooltip for names[0] is bar 2 there and bar 0 in the
        // vertical panel.
        if (horizontal)
            std::reverse(values.begin(), values.end());
        // Session number format, with dots for thousands and a comma for decimals: 5705.28 shows
        // as 5.705,28 and 70 as 70,00.
        QCOMPARE(values, (QStringList{QStringLiteral("5.705,28"), QStringLiteral("546,12"), QStringLiteral("70,00")}));
        const QStringList categories = qobject_cast<QBarCategoryAxis *>(
                                           panel.chart()->axes(horizontal ? Qt::Vertical : Qt::Horizontal).first())
                                           ->categories();
        QCOMPARE(categories.size(), 3); // two names that start alike stay two bars
        auto *axis = qobject_cast<QValueAxis *>(panel.chart()->axes(horizontal ? Qt::Horizontal : Qt::Vertical).first());
        QStringList shown;
        // Every text drawn in the scene, with line breaks turned into spaces, so wrapped labels
        // compare as single lines.
        for (QGraphicsItem *item : panel.chart()->scene()->items())
            if (auto *t = dynamic_cast<QGraphicsTextItem *>(item))
                shown << t->toPlainText().replace(QChar::LineSeparator, u' ').replace(u'\n', u' ');
        // The value axis has to reach at least 6000 to hold 5705.28, and a 6.000 tick label must
        // be drawn.
        QVERIFY2(axis->max() >= 6000 && shown.contains(QStringLiteral("6.000")), qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(shown.count(QStringLiteral("Produtos")), 1); // one axis of categories drawn
        // c is a copy, so replacing its <br> breaks with spaces leaves categories untouched while
        // matching the drawn label.
        for (QString c : categories) // whole, as the axis shows them
            QVERIFY2(shown.contains(c.replace(QStringLiteral("<br>"), QStringLiteral(" "))),
                     qPrintable(c + QStringLiteral(" not in ") + shown.join(QLatin1Char('|'))));
        // The tooltip carries the whole name and the formatted value.
        QCOMPARE(panel.barToolTip(horizontal ? 2 : 0), names[0] + QStringLiteral(": 5.705,28"));
    }

    // Row counts over client 10's three purchases. Empty text and "0" leave all three. % and _
    // match only themselves, so "50%" and "%" find just QUEIJO 50% GORDURA, while "50_" and
    // "QUEIJO%GORDURA" find nothing. A quote finds nothing.
    void descriptionFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << "" << 3;
        QTest::newRow("zero") << "0" << 3;
        QTest::newRow("part, any case") << "parafus" << 2;
        QTest::newRow("percent as typed") << "50%" << 1;
        QTest::newRow("percent alone") << "%" << 1;
        QTest::newRow("underscore is no wildcard") << "50_" << 0;
        QTest::newRow("percent is no wildcard") << "QUEIJO%GORDURA" << 0;
        QTest::newRow("quote") << "O'B" << 0;
    }
    void descriptionFilter()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        TF_TelemarketingPerfilCliente perfil;
        perfil.carrega(10, 10, 1, QStringLiteral("10"), QStringLiteral("10"));
        // A script with nothing expected: the typing, quote included, must not raise a dialog.
        DialogScript script;
        perfil.show();
        QTest::keyClicks(perfil.edtDescricao, text);
        VERIFY_SCRIPT(script);
        // The grid and the dataset agree, so the filter cuts the loaded rows and not only what the
        // grid displays.
        QCOMPARE(perfil.gridUltimasCompras->visibleRowCount(), rows);
        QCOMPARE(perfil.profile()->dm()->CDS_UltimasCompras->recordCount(), rows);
        perfil.reject();
    }

    // Status text to row colour. The invoiced text carries an invoice number after its prefix and
    // still maps to black.
    void colours_data()
    {
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QColor>("cor");
        QTest::newRow("pending") << "Pendente" << QColor(30, 144, 255);
        QTest::newRow("incomplete") << "Incompleto" << QColor(Qt::red);
        QTest::newRow("shipping") << "Em Expedição" << QColor(60, 179, 113);
        QTest::newRow("approved") << "Aprovado" << QColor(Qt::blue);
        QTest::newRow("cancelled") << "Cancelado" << QColor(140, 0, 140);
        QTest::newRow("invoiced") << "Faturado NF: 123" << QColor(Qt::black);
        QTest::newRow("rejected") << "Reprovado" << QColor(255, 111, 40);
    }
    void colours()
    {
        QFETCH(QString, situacao);
        QFETCH(QColor, cor);
        QCOMPARE(ClientProfile::corSituacao(situacao), cor);
    }

    // All purchases, then a new profile starts again with the last 10 orders.
    void listAllThenReopen()
    {
        {
            // Own scope, so this profile is destroyed before the second one is built and nothing
            // can carry over in it.
            TF_TelemarketingPerfilCliente perfil;
            perfil.carrega(10, 10, 1, QStringLiteral("10"), QStringLiteral("10"));
            perfil.show();
            QCOMPARE(perfil.grbUltimasCompras->title(), QStringLiteral("10 Últimas Compras"));
            // Typed first so the check below shows that listing all clears the filter text.
            QTest::keyClicks(perfil.edtDescricao, QStringLiteral("QUEIJO"));
            perfil.btnListarTodas->click();
            QCOMPARE(perfil.edtDescricao->text(), QString());
            QCOMPARE(perfil.grbUltimasCompras->title(), QStringLiteral("Últimas Compras"));
            // A qtd of 0 goes with the untitled-count list of all purchases.
            QCOMPARE(perfil.profile()->qtd(), 0);
            QCOMPARE(perfil.gridUltimasCompras->visibleRowCount(), 3);
            // the cut columns show only for companies cutting orders automatically
            QVERIFY(!perfil.gridUltimasCompras->band(perfil.cortesBand()).visible);
            if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
                perfil.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/perfil-cliente.png"));
            perfil.reject();
        }
        TF_TelemarketingPerfilCliente perfil;
        perfil.carrega(10, 10, 1, QStringLiteral("10"), QStringLiteral("10"));
        perfil.show();
        // A fresh profile is back to a limit of 10 orders.
        QCOMPARE(perfil.profile()->qtd(), 10);
        QCOMPARE(perfil.grbUltimasCompras->title(), QStringLiteral("10 Últimas Compras"));
        perfil.reject();
    }

    // Client 12 has nothing invoiced: every chart says so.
    void chartsWithoutInvoices()
    {
        // Client 12 has no invoiced orders.
        TF_TelemarketingPerfilCliente perfil;
        perfil.carrega(12, 10, 1, QStringLiteral("12"), QString());
        perfil.show();
        perfil.PageControlDetalhePerfil->setCurrentWidget(perfil.tabGraficos);
        for (ClientChartPanel *p :
             {perfil.pnlGraficoFaturamento, perfil.pnlGraficoProdutosMes, perfil.pnlGraficoProdutosMaisVendidos}) {
            // Each chart tab is made current before its caption and chart are checked.
            perfil.PageControlGraficos->setCurrentWidget(p);
            QCOMPARE(p->caption(), QStringLiteral("Cliente sem pedidos faturados..."));
            QVERIFY(!p->chartVisible());
        }
        perfil.reject();
    }

    // The client is named on the screen; coming back to it puts both lower page
    // controls on their first page; Esc goes to the filter, and from there closes.
    void activationNameAndEscape()
    {
        TF_TelemarketingPerfilCliente perfil;
        perfil.carrega(12, 10, 1, QStringLiteral("12"), QString());
        perfil.show();
        // Waits until the window is exposed, since it has to become active before the activation
        // event means anything.
        QVERIFY(QTest::qWaitForWindowExposed(&perfil));
        QCOMPARE(perfil.lblCliente->text(), QStringLiteral("12 - AVULSO"));
        perfil.PageControlDetalhePerfil->setCurrentWidget(perfil.tabGraficos);
        perfil.PageControlGraficos->setCurrentIndex(2);
        // The activation change is sent by hand once the window is active; both lower page
        // controls must go back to page 0.
        QEvent activation(QEvent::ActivationChange);
        perfil.activateWindow();
        QTRY_VERIFY(perfil.isActiveWindow());
        QApplication::sendEvent(&perfil, &activation);
        QCOMPARE(perfil.PageControlDetalhePerfil->currentIndex(), 0);
        QCOMPARE(perfil.PageControlGraficos->currentIndex(), 0);
        // Focus is put elsewhere, so the first Esc moves it to the filter and only a second Esc,
        // from the filter, closes.
        perfil.PageControlPerfil->setFocus();
        QTest::keyClick(&perfil, Qt::Key_Escape);
        QVERIFY(perfil.isVisible());
        QVERIFY(perfil.edtDescricao->hasFocus());
        QTest::keyClick(perfil.edtDescricao, Qt::Key_Escape);
        // Polled, since the close may land after the key event returns.
        QTRY_VERIFY(!perfil.isVisible());
    }

    void cancelOrderAsks_data()
    {
        // The confirmation answered No, then Yes.
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void cancelOrderAsks()
    {
        QFETCH(bool, yes);
        TF_TelemarketingPerfilCliente perfil;
        perfil.carrega(10, 10, 1, QStringLiteral("10"), QStringLiteral("10"));
        DialogScript script;
        script.expect(Dialogs::Kind::Confirmation, QStringLiteral("Deseja cancelar o pedido selecionado ?"),
                      yes ? QMessageBox::Yes : QMessageBox::No);
        // Stays -1 when the answer is No and no cancellation screen opens.
        double pedido = -1;
        if (yes)
            script.onModal([&pedido](QWidget *w) {
                auto *c = qobject_cast<TF_TelemarketingPedidoCancelamento *>(w);
                pedido = c ? c->pedido : -2;
                return 0;
            });
        perfil.btnCancelarPedidos->click();
        VERIFY_SCRIPT(script);
        // the cancellation gets the order of the current purchase
        QCOMPARE(pedido, yes ? perfil.profile()->dm()->CDS_UltimasCompras->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble()
                             : -1.0);
    }
};

TM_TEST_MAIN(TestClientProfile)
#include "tst_clientprofile.moc"
