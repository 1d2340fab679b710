// Product cuts: the pending and discarded lists, discarding by the selected keys
// (keyed list 19 untouched), and reclaiming only the cuts a catalogue row took,
// alone and through a live attendance.
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "followup/cuts.h"
#include "followup/screens/TF_TelemarketingListaCortesProdutos.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Confirmation text the discard button raises. DialogScript matches it word for word, so any
// change to the screen's wording must be copied here.
const QString Confirma = QStringLiteral(
    "Os itens selecionados serão descartados e não aparecerão mais como corte a ser resgatado. Confirma Operação?");
// Warning recuperar raises when nothing marked can be taken back. It is expected both from
// ProductCuts directly and through the screen.
const QString Insuficiente = QStringLiteral("Não há itens selecionados ou estoque insuficiente para recuperar!");

// Walks every row from first to eof and collects SEQUENCIAL_ITEM_PEDIDO. The keys are sorted, so
// comparisons don't depend on the data set's row order.
QList<double> keys(DataSet *ds)
{
    QList<double> k;
    // The walk moves the data set's own cursor, so a caller wanting a particular row afterwards
    // must locate it again.
    for (ds->first(); !ds->eof(); ds->next())
        k << ds->value(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).toDouble();
    std::sort(k.begin(), k.end());
    return k;
}

// Reads the numbers stored under key 91 of vanto.clausula_in, ordered by numero. The reclaim tests
// compare them with the item keys they expect to have been written there.
QList<double> list91()
{
    QList<double> k;
    QSqlQuery q = execSql(QStringLiteral("SELECT numero FROM vanto.clausula_in WHERE chave = 91 ORDER BY numero"));
    while (q.next())
        k << q.value(0).toDouble();
    return k;
}

// A catalogue as the attendance holds it: product, condition, unit, quantity, prices.
std::unique_ptr<DataSet> catalogue()
{
    // Product 1 is a unit product holding 5 at 10, for a total of 50. Product 2 holds zero
    // quantity and zero prices, so any figure it shows after a reclaim can only have come from the
    // cut.
    auto ds = std::make_unique<DataSet>();
    ds->setSql(QStringLiteral(
        "SELECT * FROM (VALUES (1, 0, 'UN', 5.0, 10.0, 50.0), (2, 0, 'KG', 0.0, 0.0, 0.0))"
        " AS c(SEQUENCIAL_PRODUTO, SEQUENCIAL_CONDICAO, UNIDADE_MEDIDA_PEDIDO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL)"));
    // Opened here so callers can locate and change rows at once.
    ds->open();
    return ds;
}

} // namespace

// Every slot works on one shared test database. init() clears the discard marks and keyed lists 91
// and 19 before each slot, so no slot depends on what ran before it.
class TestCuts : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before all slots: it loads the base, follow-up and attendance fixtures and
    // connects module "1".
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("followup"));
        db.loadFixture(QStringLiteral("attendance"));
        db.connectModule(QStringLiteral("1"));
    }

    // Runs before every slot. It clears the discard date and user on all items, so rows discarded
    // by one slot are pending again in the next. It also empties the two keyed lists that discard
    // and reclaim fill.
    void init()
    {
        TestDatabase::instance().exec(
            QStringLiteral("UPDATE vanto_ven.item_pedido SET data_descarte = NULL, usuario_descarte = NULL"));
        LimpaClausulaIn(91);
        LimpaClausulaIn(19);
    }

    // Stock, display and the weight a product lacks: 2.3 kg over 1 kg shows 3; no
    // average weight leaves the cells empty; product 3 has no stock at all.
    void pendingList()
    {
        ProductCuts cuts;
        // Opens the cuts of client 12, the client the other slots use too.
        cuts.abre(12);
        DataSet *p = cuts.pendentes();
        // Client 12's pending cuts in the fixture are items 1, 60, 61 and 62.
        QCOMPARE(keys(p), (QList<double>{1, 60, 61, 62}));
        QVERIFY(p->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 60));
        // Item 60 is sold by weight. QTDE_CORTE holds the count shown, while PESO_CORTE keeps the
        // weight itself.
        QCOMPARE(p->value(QStringLiteral("QTDE_CORTE")).toDouble(), 3.0);
        QCOMPARE(p->value(QStringLiteral("PESO_CORTE")).toDouble(), 2.3);
        QCOMPARE(p->value(QStringLiteral("CODIGO_UNIDADE_MEDIDO")).toString(), QStringLiteral("KG"));
        QVERIFY(p->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 61));
        // Item 61's product has no average weight, so the count stays null rather than zero.
        QVERIFY(p->value(QStringLiteral("QTDE_CORTE")).isNull());
        // Item 1 is a unit product, so its weight is worked out from the count instead.
        QVERIFY(p->locate(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), 1));
        QCOMPARE(p->value(QStringLiteral("PESO_CORTE")).toDouble(), 3.0); // 2 x 1.5
        // Only checks that stock is positive, so changes to fixture stock don't break the test.
        QVERIFY(p->value(QStringLiteral("DISPONIVEL_CAIXA")).toDouble() > 0);
    }

    // Discarding passes the keys themselves and leaves keyed list 19 as it was.
    void discard()
    {
        // Puts 777 under key 19 before discarding. The check near the end shows that discarding
        // left this list as it was.
        InsereClausulaIn(19, 777);
        TF_TelemarketingListaCortesProdutos screen(nullptr, 0, {}, {});
        // The client code is set before show(), since the list read after show() must be client
        // 12's.
        screen.codigoCliente = 12;
        // No expectation is queued yet, so show() must raise no dialog at all.
        DialogScript script;
        screen.show();
        ProductCuts *cuts = screen.cuts();
        // The button stays enabled with nothing marked; the empty case is reported by a warning on
        // click instead.
        QVERIFY(screen.B_Descartar->isEnabled());
        script.expect(Dialogs::Kind::Warning, QStringLiteral("Não há itens selecionados para realizar o descarte!"));
        screen.B_Descartar->click();
        VERIFY_SCRIPT(script);
        // Selecting all marks each of the four pending rows, and inverting then unmarks all four.
        screen.btnSelecionarTodos->click();
        QCOMPARE(cuts->marcados().size(), 4);
        screen.btnInverterSelecao->click();
        QCOMPARE(cuts->marcados().size(), 0);
        // Marks 60 and 62 through ProductCuts itself, without going through the grid.
        cuts->marca(ProductCuts::Marca::Todos, {60, 62});
        // Answering No must leave everything untouched; the discarded list is still empty
        // afterwards.
        script.expect(Dialogs::Kind::Confirmation, Confirma, QMessageBox::No);
        screen.B_Descartar->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(cuts->descartados()->recordCount(), 0);
        // Answering Yes moves the marked rows from the pending list to the discarded one.
        script.expect(Dialogs::Kind::Confirmation, Confirma, QMessageBox::Yes);
        screen.B_Descartar->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(keys(cuts->pendentes()), (QList<double>{1, 61}));
        QCOMPARE(keys(cuts->descartados()), (QList<double>{60, 62}));
        // Stamped with the current user. Only the date is compared below, so a change of second
        // can't fail the test.
        QCOMPARE(cuts->descartados()->value(QStringLiteral("USUARIO_DESCARTE")).toString(), RetornaUsuario());
        QCOMPARE(cuts->descartados()->value(QStringLiteral("DATA_DESCARTE")).toDateTime().date(), DataHoraServidor().date());
        // adminValue reads the session table directly: entry 777 under key 19 is still there
        // exactly once.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto.clausula_in_sessao WHERE chave = 19 AND numero = 777")).toInt(), 1);
        // A screenshot is saved only when TM_SHOTS_DIR is set; otherwise the step is skipped.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
            screen.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/cortes.png"));
        screen.close();
    }

    // Reclaiming: the unit product adds its count, the weight product its weight;
    // a cut without stock or without a catalogue row stays pending and unlisted.
    void reclaim()
    {
        // The catalogue holds rows for products 1 and 2 only, so a cut of any other product has no
        // row to go into.
        auto cat = catalogue();
        ProductCuts cuts;
        cuts.abre(12);
        // Collects the SEQUENCIAL_PRODUTO of each catalogue row recuperar hands to the callback,
        // in call order.
        QList<double> stored;
        // Item 62 alone: its product 3 has neither stock nor a catalogue row.
        cuts.marca(ProductCuts::Marca::Todos, {62});
        {
            DialogScript script;
            script.expect(Dialogs::Kind::Warning, Insuficiente);
            // With nothing reclaimable, recuperar returns 0, raises the warning and never calls
            // the callback.
            QCOMPARE(cuts.recuperar(*cat, 2, [&](DataSet &c) { stored << c.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble(); }), 0);
            VERIFY_SCRIPT(script);
        }
        // A failed reclaim writes no key to list 91.
        QVERIFY(list91().isEmpty());
        // Marks 1, 60 and 62 together. The fresh script has no expectation, so skipping 62 among
        // others must raise no warning.
        cuts.marca(ProductCuts::Marca::Todos, {1, 60, 62});
        DialogScript script;
        // Returns 2, the number of items taken back. The callback runs once per item: product 1,
        // then product 2.
        QCOMPARE(cuts.recuperar(*cat, 2, [&](DataSet &c) { stored << c.value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble(); }), 2);
        VERIFY_SCRIPT(script);
        // List 91 receives the keys of the reclaimed items only; 62 is left out.
        QCOMPARE(list91(), (QList<double>{1, 60}));
        QCOMPARE(stored, (QList<double>{1, 2}));
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        QCOMPARE(cat->value(QStringLiteral("QUANTIDADE")).toDouble(), 7.0); // 5 + 2 units
        // The total follows the new quantity: 7 × 10 = 70.
        QCOMPARE(cat->value(QStringLiteral("VALOR_TOTAL")).toDouble(), 70.0);
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 2));
        QCOMPARE(cat->value(QStringLiteral("QUANTIDADE")).toDouble(), 2.3); // the cut weight
        QCOMPARE(cat->value(QStringLiteral("VALOR_UNITARIO")).toDouble(), 20.0); // the cut's price
        // reclaimed cuts leave the pending list at once
        QCOMPARE(keys(cuts.pendentes()), (QList<double>{61, 62}));
    }

    // "&Cortes" in an attendance of client 12: the cuts go into the attendance's
    // own catalogue and order. Product 3 gets stock but is not sold on the
    // table: alone it is not counted (the warning, the list stays open); beside
    // the others it stays pending while they are reclaimed.
    void reclaimIntoAttendance()
    {
        TestDatabase &db = TestDatabase::instance();
        // Turns on corte_automatico_pedido, sets item 1's cut to 6 and marks product 2 as shipped
        // by weight ('P') and every other product as 'U'. It also gives product 3 stock of 10, so
        // item 62 now fails only for lacking a table row. The end of the slot undoes all of this.
        db.exec(QStringLiteral(
            "UPDATE vanto_ven.parametros SET corte_automatico_pedido = 1;"
            "UPDATE vanto_ven.item_pedido SET quantidade_corte = 6 WHERE sequencial_item_pedido = 1;" // a box of 6
            "UPDATE vanto_ven.produto SET tipo_unidade_expedicao = CASE sequencial_produto WHEN 2 THEN 'P' ELSE 'U' END;"
            "INSERT INTO vanto_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, sequencial_produto, quantidade, peso)"
            " VALUES (1, 1, 3, 10, 10)"));
        // The attendance context is filled by hand: client 12, representative 100, call-center
        // attendance 3, started at server time, company 1. It is then put in Insert state.
        TF_TelemarketingAtendimento a;
        AttendanceContext &c = a.session().context;
        c = AttendanceContext{};
        c.codigo_cliente = 12;
        c.codigoRepresentante = 100;
        c.id_atendimento_callcenter = 3;
        c.inicio_atendimento = DataHoraServidor();
        a.session().empresa = 1;
        a.setQueryState(QStringLiteral("Insert"), 0);
        {
            // Opening the attendance tab must raise no dialog.
            DialogScript script;
            a.show();
            a.PageControl1->setCurrentWidget(a.tabAtendimento);
            VERIFY_SCRIPT(script);
        }
        QVERIFY(a.B_Cortes->isVisibleTo(&a));
        // The attendance's own catalogue, which the cuts screen writes into.
        DataSet *cat = a.dm()->CDS_ConsultaPrecos;
        QVERIFY(cat->recordCount() > 0);
        // Product 3 is not on this table, so item 62 has no row to go to even with stock.
        QVERIFY(!cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 3));
        // The order key is read before the reclaim so its items can be queried afterwards.
        const double pedido = a.dm()->CDS_Pedido->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();

        // The cuts screen exists only while the modal opened by B_Cortes runs, so the handler
        // copies what the test checks into these variables.
        bool stayedOpen = false, closed = false;
        QList<double> pending;
        DialogScript script;
        script.expect(Dialogs::Kind::Warning, Insuficiente);
        // Any other modal is rejected. The first click, with 62 alone, raises the queued warning
        // and must leave the screen open. The second click, with 1 and 60, must close it, and the
        // screen's result is returned as the modal's result.
        script.onModal([&](QWidget *w) {
            auto *screen = qobject_cast<TF_TelemarketingListaCortesProdutos *>(w);
            if (!screen)
                return int(QDialog::Rejected);
            screen->show();
            ProductCuts *cuts = screen->cuts();
            cuts->marca(ProductCuts::Marca::Todos, {62});
            screen->B_Recuperar->click();
            stayedOpen = screen->isVisible();
            cuts->marca(ProductCuts::Marca::Todos, {1, 60});
            screen->B_Recuperar->click();
            closed = !screen->isVisible();
            pending = keys(cuts->pendentes());
            return screen->result();
        });
        a.B_Cortes->click();
        VERIFY_SCRIPT(script);
        QVERIFY(stayedOpen);
        QVERIFY(closed);
        QCOMPARE(list91(), (QList<double>{1, 60}));
        QCOMPARE(pending, (QList<double>{61, 62}));
        // the unit product takes the cut count, the weight product the cut weight, at the cuts' prices
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        // Item 1 now carries 6, the cut count set above, so the total is 6 × 10 = 60.
        QCOMPARE(cat->value(QStringLiteral("QUANTIDADE")).toDouble(), 6.0);
        QCOMPARE(cat->value(QStringLiteral("VALOR_TOTAL")).toDouble(), 60.0);
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 2));
        QCOMPARE(cat->value(QStringLiteral("QUANTIDADE")).toDouble(), 2.3);
        // 46 is 2.3 × 20, the cut weight at the cut's unit price.
        QCOMPARE(cat->value(QStringLiteral("VALOR_TOTAL")).toDouble(), 46.0);
        // and the order has them
        QCOMPARE(sqlValue(QStringLiteral("SELECT string_agg(concat_ws(':', sequencial_produto, trim_scale(quantidade),"
                                         " tipo_unidade_medida), ' ' ORDER BY sequencial_produto)"
                                         "  FROM vanto_ven.item_pedido WHERE sequencial_pedido = :p"),
                          {{QStringLiteral("p"), pedido}})
                     .toString(),
                 QStringLiteral("1:6:U 2:2.3:P"));
        a.atendimentoFinalizado = true;
        // Puts back the parameters, item 1's cut of 2 and product 3's missing stock. A failed
        // QCOMPARE returns from the slot early, and then this never runs.
        db.exec(QStringLiteral(
            "UPDATE vanto_ven.parametros SET corte_automatico_pedido = 0;"
            "UPDATE vanto_ven.item_pedido SET quantidade_corte = 2 WHERE sequencial_item_pedido = 1;"
            "DELETE FROM vanto_mat.saldo_estoque WHERE sequencial_produto = 3"));
    }

    // An order the operator may not alter lists its cuts but takes none back.
    void lockedOrderTakesNoCuts()
    {
        TestDatabase &db = TestDatabase::instance();
        // Turns on automatic cuts and takes away alterar_pedidos from every funcionario.
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 1;"
                               "UPDATE vanto_rh.funcionario SET alterar_pedidos = 0"));
        // The destructor puts both settings back even when a failing check returns from the slot
        // early.
        struct Restore {
            ~Restore()
            {
                TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.parametros SET corte_automatico_pedido = 0;"
                                                             "UPDATE vanto_rh.funcionario SET alterar_pedidos = 1"));
            }
        } restore;
        TF_TelemarketingAtendimento a;
        AttendanceContext &c = a.session().context;
        c = AttendanceContext{};
        c.codigo_cliente = 12;
        c.codigoRepresentante = 100;
        c.inicio_atendimento = DataHoraServidor();
        c.empresa_selecionada = 1;
        a.session().empresa = 1;
        // The order is opened in Edit state this time.
        a.setQueryState(QStringLiteral("Edit"), 1);
        {
            DialogScript script;
            a.show();
            a.PageControl1->setCurrentWidget(a.tabAtendimento);
            VERIFY_SCRIPT(script);
        }
        // Precondition: with alterar_pedidos off, the session reports the items as locked.
        QVERIFY(a.session().itensBloqueados());
        // recuperar starts true and listed starts false, so the checks also fail if the handler
        // never runs.
        bool listed = false, recuperar = true;
        DialogScript script;
        script.onModal([&](QWidget *w) {
            auto *screen = qobject_cast<TF_TelemarketingListaCortesProdutos *>(w);
            if (!screen)
                return int(QDialog::Rejected);
            screen->show();
            // Read inside the handler, while the screen still exists.
            listed = !screen->cuts()->pendentes()->isEmpty();
            recuperar = screen->B_Recuperar->isEnabled();
            // Rejects the screen without clicking anything.
            return int(QDialog::Rejected);
        });
        a.B_Cortes->click();
        VERIFY_SCRIPT(script);
        QVERIFY(listed);
        QVERIFY(!recuperar);
        a.atendimentoFinalizado = true;
    }
};

TM_TEST_MAIN(TestCuts)
#include "tst_cuts.moc"
