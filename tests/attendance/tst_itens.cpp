// The order items through the attendance: adding a product through the item
// dialog, refusals that leave nothing behind, deleting and reopening an item of
// the summary, "&Calcular" of a mix order, and the rows below their minimum.
#include "attendance/attendancerules.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "attendance/screens/TF_TelemarketingPedidoItem.h"
#include "controls/DataGrid.h"
#include "controls/TNumEdit.h"
#include "dataset/dataset.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

using namespace AttendanceRules;

namespace {

// Runs the query through adminValue and converts the single value to a double, so both count(*)
// and a stored column such as quantidade come back as numbers; a missing or null value reads as 0.
double count(const QString &sql, const QVariantMap &params = {})
{
    return adminValue(sql, params).toDouble();
}

// The item dialog answered as an operator would: quantity and price typed, "&Grava".
std::function<int(QWidget *)> grava(double quantidade, double preco, double *mostrada = nullptr)
{
    // The lambda captures the arguments by value, so the answer can run after grava has returned;
    // any modal that is not the item dialog is answered with Rejected.
    return [=](QWidget *w) {
        auto *d = qobject_cast<TF_TelemarketingPedidoItem *>(w);
        if (!d)
            return int(QDialog::Rejected);
        // The dialog is shown so that, after "&Grava", isVisible tells whether it closed on
        // success or stayed open after a refusal.
        d->show();
        // The quantity the dialog offers is read before setValue overwrites it, so callers can
        // check what was proposed when an item is reopened.
        if (mostrada)
            *mostrada = d->edtQuantidade->Value();
        d->edtQuantidade->setValue(quantidade);
        d->edtValorUnitario->setValue(preco);
        d->B_Grava->click();
        // A refused entry keeps the dialog open; "Sair" closes it so the modal call returns, and
        // result() then reports that outcome instead of acceptance.
        if (d->isVisible())
            d->B_Sair->click();
        return d->result();
    };
}

// The exact deletion question; tests that delete expect it word for word.
const QString kExcluir = QStringLiteral("Deseja excluir o registro?");
// The exact text of the "&Calcular" confirmation, including the \r\n line break; any difference in
// wording or spacing would make the scripted expectation miss.
const QString kCalcular = QStringLiteral(
    "ATENÇÃO! A Quantidade Prevista Negociada não foi atingida. Deseja atualizar a quantidade prevista e "
    "prosseguir?\r\n(Obs: O Valor Unitário Mínimo será calculado com base na nova quantidade prevista).");

} // namespace

// Each test builds its own attendance screen on the shared test database, so rows changed by one
// test stay visible to the next unless a test changes them back.
class TestItens : public QObject {
    Q_OBJECT

    // Table 1 prices by the quantity negotiated per order (mix) or per item.
    static void tabelaMix(bool mix)
    {
        // Only row 1 of the price table changes: mix true writes 1 and "P", mix false writes 0 and
        // QString() for the negotiated type.
        TestDatabase::instance().exec(
            QStringLiteral("UPDATE vanto_ven.tabela_preco SET variacao_unidade_vendida = :v, tipo_qtde_negociada = :t"
                           " WHERE sequencial_tabela_preco = 1"),
            {{QStringLiteral("v"), mix ? 1 : 0}, {QStringLiteral("t"), mix ? QStringLiteral("P") : QString()}});
    }

    // A new attendance of client 12 by agent 100, shown offscreen; in mix mode
    // with the desired quantity.
    std::unique_ptr<TF_TelemarketingAtendimento> open(double pretendida = 0)
    {
        auto a = std::make_unique<TF_TelemarketingAtendimento>();
        AttendanceContext &c = a->session().context;
        // The context is reset to defaults before the fields are set, so nothing from a previous
        // test's screen carries over.
        c = AttendanceContext{};
        c.codigo_cliente = 12;
        c.codigoRepresentante = 100;
        c.id_atendimento_callcenter = 3;
        c.inicio_atendimento = DataHoraServidor();
        a->session().empresa = 1;
        // "Insert" with 0 starts a new order rather than loading an existing one.
        a->setQueryState(QStringLiteral("Insert"), 0);
        a->show();
        // With no desired quantity the header is left as is; otherwise the field's exit handler is
        // called directly, as leaving the field would, so the mix negotiation is set up from it.
        if (pretendida > 0) {
            a->edtQuantidadePretendida->setValue(pretendida);
            a->EdtQtdePretendidaExit();
        }
        return a;
    }

    // Adds a product of the catalogue through the item dialog.
    static void adiciona(TF_TelemarketingAtendimento &a, int produto, double quantidade, double preco)
    {
        // The product is chosen by moving the catalogue's cursor to it; adicionaProduto then works
        // on that row.
        QVERIFY(a.dm()->CDS_ConsultaPrecos->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto));
        DialogScript script;
        script.onModal(grava(quantidade, preco));
        // The add runs inside Dialogs::guarded, with the script answering the item dialog as an
        // operator would.
        Dialogs::guarded([&] { a.adicionaProduto(false); });
        VERIFY_SCRIPT(script);
    }

    static double pedidoOf(TF_TelemarketingAtendimento &a)
    {
        // The order key is read from the current row of the order dataset and passed to SQL as a
        // double.
        return a.dm()->CDS_Pedido->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
    }

    static double stored(TF_TelemarketingAtendimento &a, const char *column = "count(*)", int produto = 1)
    {
        // The column text is spliced in with arg, so it can be any SQL expression: the default
        // count(*) gives the number of rows of that product in the order, while a column name such
        // as "quantidade" gives its stored value.
        return count(QStringLiteral("SELECT %1 FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"
                                    " AND sequencial_produto = :S").arg(QLatin1String(column)),
                     {{QStringLiteral("P"), pedidoOf(a)}, {QStringLiteral("S"), produto}});
    }

private slots:
    void initTestCase()
    {
        // Fixtures load once for the whole class; init and single tests then adjust only what they
        // need.
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        // One configuration row turns on price tables, which the item prices and minimums below
        // depend on.
        db.exec(QStringLiteral("INSERT INTO vanto.config_vanto (utiliza_tabela_preco) VALUES (1)"));
        // product 1: minimum at the table price (10); from 13 items on, 1.00 less
        db.exec(QStringLiteral("UPDATE vanto_ven.item_tabela_preco SET preco_minimo = NULL, faixa1 = 12, faixa2 = 20,"
                               " vlr_desconto_faixa = 0, vlr_desconto_faixa2 = -1"
                               " WHERE sequencial_tabela_preco = 1 AND sequencial_produto = 1"));
        // Every employee gets the right to alter orders and release sale prices;
        // newOrderItemsWithoutAlterRight turns the first off and restores it.
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET alterar_pedidos = 1, permite_liberar_preco_venda = 1"));
        db.connectModule(QStringLiteral("1"));
    }

    // calcular and belowMinimumOnTheSummary switch table 1 to mix, so every test starts back on
    // per-item quantities.
    void init() { tabelaMix(false); }

    // The dialog's answer goes into the order; a refusal leaves nothing of the product.
    void addThroughTheDialog_data()
    {
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("preco");
        // QTest columns cannot hold the enum, so the dialog kind is stored as an int and cast back
        // in the test.
        QTest::addColumn<int>("kind"); // -1: stored
        QTest::addColumn<QString>("message");
        QTest::newRow("stored") << 6.0 << 10.0 << -1 << QString();
        QTest::newRow("below the minimum")
            << 6.0 << 9.5 << int(Dialogs::Kind::Warning)
            << "Valor unitário do produto (1001 - CAIXA DE PARAFUSOS) não pode ser menor que 10,0000 !";
        // 5 is not a multiple of the package of 6, while 6 and 12 are; the product code in the
        // message is padded to 10 characters with leftJustified.
        QTest::newRow("not a package multiple")
            << 5.0 << 10.0 << int(Dialogs::Kind::Error)
            << QStringLiteral("ATENÇÃO: A quantidade informada do produto %1 deve ser múltipla da embalagem (6).")
                   .arg(QStringLiteral("1001").leftJustified(10));
    }
    void addThroughTheDialog()
    {
        QFETCH(double, quantidade);
        QFETCH(double, preco);
        QFETCH(int, kind);
        QFETCH(QString, message);
        auto a = open();
        TDMTelemarketing *dm = a->dm();
        DataSet *cat = dm->CDS_ConsultaPrecos;
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        {
            DialogScript script;
            script.onModal(grava(quantidade, preco));
            // Only the refusal rows expect a dialog; the stored row expects none, so any extra
            // warning would fail it.
            if (kind >= 0)
                script.expect(Dialogs::Kind(kind), message);
            Dialogs::guarded([&] { a->adicionaProduto(false); });
            VERIFY_SCRIPT(script);
        }
        // Whether the item was stored or refused, the catalogue must be back in Browse, with no
        // edit left pending.
        QCOMPARE(cat->state(), DataSetState::Browse);
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        if (kind < 0) {
            QCOMPARE(stored(*a), 1.0);
            QCOMPARE(stored(*a, "quantidade"), quantidade);
            QCOMPARE(dm->CDS_Item->recordCount(), 1);
            // The item's total is quantity times price, e.g. 6 × 10.00 = 60.00.
            QCOMPARE(dm->CDS_Item->value(QStringLiteral("VALOR_TOTAL")).toDouble(), quantidade * preco);
            // After a successful add, the catalogue row shows the quantity now in the order.
            QCOMPARE(cat->value(QStringLiteral("QUANTIDADE")).toDouble(), quantidade);
            // the header waits for the items to go before it changes
            QVERIFY(!a->DBLookupTabelaPreco->isEnabled());
        } else {
            QCOMPARE(stored(*a), 0.0);
            QVERIFY(dm->CDS_Item->isEmpty());
            // A refusal must also leave the temporary item table empty, not just the order.
            QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), 0);
            // Written as not-greater-than-zero so that either 0 or an empty quantity passes.
            QVERIFY(!(cat->value(QStringLiteral("QUANTIDADE")).toDouble() > 0));
        }
        a->atendimentoFinalizado = true;
    }

    // A refused item keeps the dialog open with what was typed; the header is
    // free while no item is left, and the corrected entry is stored.
    void refusalKeepsTheEntry_data()
    {
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("preco");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("corrigida");
        QTest::addColumn<double>("corrigido");
        QTest::addColumn<QString>("message");
        QTest::newRow("below the minimum")
            << 6.0 << 9.5 << int(Dialogs::Kind::Warning) << 6.0 << 10.0
            << "Valor unitário do produto (1001 - CAIXA DE PARAFUSOS) não pode ser menor que 10,0000 !";
        QTest::newRow("not a package multiple")
            << 5.0 << 10.0 << int(Dialogs::Kind::Error) << 12.0 << 10.0
            << QStringLiteral("ATENÇÃO: A quantidade informada do produto %1 deve ser múltipla da embalagem (6).")
                   .arg(QStringLiteral("1001").leftJustified(10));
    }
    void refusalKeepsTheEntry()
    {
        QFETCH(double, quantidade);
        QFETCH(double, preco);
        QFETCH(int, kind);
        QFETCH(double, corrigida);
        QFETCH(double, corrigido);
        QFETCH(QString, message);
        auto a = open();
        QVERIFY(a->dm()->CDS_ConsultaPrecos->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        // These are captured by the dialog answer between its two clicks and checked only after
        // the modal returns.
        bool aberto = false, cabecalhoLivre = false;
        double mantida = 0;
        QString observacao;
        DialogScript script;
        script.expect(Dialogs::Kind(kind), message);
        script.onModal([&](QWidget *w) {
            auto *d = qobject_cast<TF_TelemarketingPedidoItem *>(w);
            if (!d)
                return int(QDialog::Rejected);
            d->show();
            d->edtQuantidade->setValue(quantidade);
            d->edtValorUnitario->setValue(preco);
            // An observation is typed before the refused click to prove that the refusal does not
            // clear it.
            d->dbmObservacoes->setPlainText(QStringLiteral("entregar cedo"));
            d->B_Grava->click();
            // Right after the refused click the dialog must still be open, holding what was typed.
            aberto = d->isVisible();
            mantida = d->edtQuantidade->Value();
            observacao = d->dbmObservacoes->toPlainText();
            // Checked while the refusal is on screen: no item is stored yet, so both header combos
            // must still be enabled.
            cabecalhoLivre = a->DBLookupTabelaPreco->isEnabled() && a->DBLookupComboBox3->isEnabled();
            d->edtQuantidade->setValue(corrigida);
            d->edtValorUnitario->setValue(corrigido);
            // The corrected values pass, e.g. 12 is a multiple of 6, or 10.00 reaches the minimum
            // of 10.
            d->B_Grava->click();
            if (d->isVisible())
                d->B_Sair->click();
            return d->result();
        });
        Dialogs::guarded([&] { a->adicionaProduto(false); });
        VERIFY_SCRIPT(script);
        QVERIFY(aberto);
        QCOMPARE(mantida, quantidade);
        QCOMPARE(observacao, QStringLiteral("entregar cedo"));
        QVERIFY(cabecalhoLivre);
        QCOMPARE(stored(*a, "quantidade"), corrigida);
        // The observation typed before the refusal reaches the stored row, so exactly one item of
        // this order carries it.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = :P"
                                      " AND observacao = 'entregar cedo'"),
                       {{QStringLiteral("P"), pedidoOf(*a)}}),
                 1.0);
        // Once the corrected item is stored, the price table lookup is locked again.
        QVERIFY(!a->DBLookupTabelaPreco->isEnabled());
        a->atendimentoFinalizado = true;
    }

    // "Excluir" asks first; yes takes the item from the order, the temporary
    // items and the catalogue, and frees the header.
    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(bool, yes);
        auto a = open();
        adiciona(*a, 1, 6, 10);
        a->PageControl1->setCurrentWidget(a->tabResumo);
        QVERIFY(a->b_exclui->isEnabled());
        DialogScript script;
        // The same question is expected in both rows; only the answer, Yes or No, differs.
        script.expect(Dialogs::Kind::Aviso, kExcluir, yes ? QMessageBox::Yes : QMessageBox::No);
        a->b_exclui->click();
        VERIFY_SCRIPT(script);
        DataSet *cat = a->dm()->CDS_ConsultaPrecos;
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        QCOMPARE(stored(*a), yes ? 0.0 : 1.0);
        QCOMPARE(a->dm()->CDS_Item->recordCount(), yes ? 0 : 1);
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), yes ? 0 : 1);
        // Yes sets the catalogue quantity back to 0; No leaves the 6 that was added.
        QCOMPARE(cat->value(QStringLiteral("QUANTIDADE")).toDouble(), yes ? 0.0 : 6.0);
        // The header is freed only when the last item is gone, i.e. only on Yes.
        QCOMPARE(a->DBLookupTabelaPreco->isEnabled(), yes);
        a->atendimentoFinalizado = true;
    }

    // The summary's item grid shows the item's observation and its last
    // purchase in light blue.
    void summaryGridShowsTheItem()
    {
        auto a = open();
        DataSet *cat = a->dm()->CDS_ConsultaPrecos;
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        // The observation is set on the catalogue row before the add, so the item takes it from
        // there.
        cat->edit();
        cat->setValue(QStringLiteral("OBSERVACAO_ITEM"), QStringLiteral("entregar cedo"));
        cat->post();
        adiciona(*a, 1, 6, 10);
        a->PageControl1->setCurrentWidget(a->tabResumo);
        DataGrid *g = a->gridItens;
        const int obs = g->columnOf(QStringLiteral("OBSERVACAO_ITEM"));
        QVERIFY(obs >= 0);
        QCOMPARE(g->proxy()->index(0, obs).data().toString(), QStringLiteral("entregar cedo"));
        // Selection is cleared so that the highlight does not cover the colour being sampled.
        g->view()->clearSelection();
        const QImage img = g->render();
        for (const char *f : {"DATA_ULTIMA_COMPRA", "VALOR_ULTIMA_COMPRA", "QTDE_ULTIMA_COMPRA"}) {
            const int c = g->columnOf(QLatin1String(f));
            QVERIFY2(c >= 0, f);
            const QRect r = g->view()->visualRect(g->proxy()->index(0, c));
            // The sample point is 3 pixels inside the cell's top-right corner, mapped from
            // viewport to grid coordinates because the image is rendered from the grid itself.
            const QPoint p = g->view()->viewport()->mapTo(g, r.topLeft() + QPoint(r.width() - 3, 3));
            // Each of the three last-purchase cells must be exactly this light blue.
            QCOMPARE(QColor(img.pixel(p)), QColor(0xC1, 0xEB, 0xFF));
        }
        a->atendimentoFinalizado = true;
    }

    // A new order's items stay the operator's own without the right to alter
    // orders: once there is one, it can be edited and deleted.
    void newOrderItemsWithoutAlterRight()
    {
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("UPDATE vanto_rh.funcionario SET alterar_pedidos = 0"));
        // The destructor gives the right back even when a QVERIFY returns early, so later tests
        // keep alter rights.
        struct Restore {
            ~Restore() { TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_rh.funcionario SET alterar_pedidos = 1")); }
        } restore;
        auto a = open();
        // Without the right the session is locked, yet adding, editing and deleting the new
        // order's own item stay possible.
        QVERIFY(a->session().travado());
        adiciona(*a, 1, 6, 10);
        a->PageControl1->setCurrentWidget(a->tabResumo);
        QVERIFY(a->b_adiciona->isEnabled());
        QVERIFY(a->b_exclui->isEnabled());
        DialogScript script;
        script.expect(Dialogs::Kind::Aviso, kExcluir, QMessageBox::Yes);
        a->b_exclui->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(stored(*a), 0.0);
        // With the only item deleted, "Excluir" has nothing left to act on.
        QVERIFY(!a->b_exclui->isEnabled()); // nothing left to delete
        a->atendimentoFinalizado = true;
    }

    // The item grid's edit button reopens the product in the dialog; the new
    // quantity replaces the item.
    void reopenAnItem()
    {
        auto a = open();
        adiciona(*a, 1, 6, 10);
        a->PageControl1->setCurrentWidget(a->tabResumo);
        double mostrada = 0;
        DialogScript script;
        // The dialog offers the item's current quantity, recorded here, and is answered with 12 at
        // 10.00.
        script.onModal(grava(12, 10, &mostrada));
        a->b_adiciona->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(mostrada, 6.0);
        // Still one row for the product: the reopened item is replaced, not added a second time.
        QCOMPARE(stored(*a), 1.0);
        QCOMPARE(stored(*a, "quantidade"), 12.0);
        QCOMPARE(a->dm()->CDS_Item->value(QStringLiteral("QUANTIDADE")).toDouble(), 12.0);
        a->atendimentoFinalizado = true;
    }

    // An order being altered: the reopened item takes the new quantity, one item per product.
    void reopenAnItemOfAnOrderBeingAltered()
    {
        // Built by hand instead of with open(): the screen opens order 1 in "Edit", with a
        // selected company and no call-center attendance id.
        auto a = std::make_unique<TF_TelemarketingAtendimento>();
        AttendanceContext &c = a->session().context;
        c = AttendanceContext{};
        c.codigo_cliente = 12;
        c.codigoRepresentante = 100;
        c.inicio_atendimento = DataHoraServidor();
        c.empresa_selecionada = 1;
        a->session().empresa = 1;
        a->setQueryState(QStringLiteral("Edit"), 1);
        a->show();
        TDMTelemarketing *dm = a->dm();
        // In edit mode the item dataset is the order-editing dataset itself, so the cursor moved
        // below is the one "&Altera" works on.
        QCOMPARE(dm->CDS_Item, dm->CDS_ItemPedidoEdicao);
        QVERIFY(dm->CDS_Item->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        double mostrada = 0;
        DialogScript script;
        script.onModal(grava(18, 10, &mostrada));
        a->b_adiciona->click();
        VERIFY_SCRIPT(script);
        QCOMPARE(mostrada, 12.0); // the order's quantity
        // Order 1 still has exactly two rows, so no new row was added for product 1.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM vanto_ven.item_pedido WHERE sequencial_pedido = 1")), 2.0);
        QCOMPARE(stored(*a, "quantidade"), 18.0);
        QVERIFY(dm->CDS_Item->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        QCOMPARE(dm->CDS_Item->value(QStringLiteral("QUANTIDADE")).toDouble(), 18.0);
        a->atendimentoFinalizado = true;
    }

    // "&Calcular" on a mix order of 18 with 12 items: the order takes 12 and
    // the item the minimum of 12 (10.00 instead of the 9.00 of 18); a refused
    // post leaves the row as it was, in the order too.
    void calcular_data()
    {
        QTest::addColumn<bool>("yes");
        // A maximum of 9.50 is below the 10.00 minimum that 12 items bring, so that row's new
        // price is refused.
        QTest::addColumn<double>("maximo"); // of product 1
        QTest::addColumn<double>("prevista");
        QTest::addColumn<double>("preco");
        // No keeps the forecast at 18 and the 9.00 price; Yes moves it to 12 with 10.00; with the
        // price refused, the forecast still becomes 12 but the item keeps 9.00.
        QTest::newRow("no") << false << 12.0 << 18.0 << 9.0;
        QTest::newRow("yes") << true << 12.0 << 12.0 << 10.0;
        QTest::newRow("yes, the new price refused") << true << 9.5 << 12.0 << 9.0;
    }
    void calcular()
    {
        QFETCH(bool, yes);
        QFETCH(double, maximo);
        QFETCH(double, prevista);
        QFETCH(double, preco);
        tabelaMix(true);
        // A desired quantity of 18 puts the mix above 12, where the table gives 9.00; 12 items at
        // 9.00 then leave 6 to reach it.
        auto a = open(18);
        QVERIFY(a->session().negotiation.mix);
        adiciona(*a, 1, 12, 9);
        QCOMPARE(stored(*a, "valor_unitario"), 9.0);
        a->PageControl1->setCurrentWidget(a->tabResumo);
        QVERIFY(a->grpMix->isVisible());
        // Remaining is the desired quantity minus the items: 18 − 12 = 6.
        QCOMPARE(a->lblRestante->text(), QStringLiteral("6"));
        QVERIFY(a->btnCalcular->isEnabled());
        TestDatabase &db = TestDatabase::instance();
        const QString maximoSql = QStringLiteral("UPDATE vanto_ven.item_tabela_preco SET preco_maximo = :M"
                                                 " WHERE sequencial_tabela_preco = 1 AND sequencial_produto = 1");
        // The maximum is set only for the click, after the item was stored at 9.00.
        db.exec(maximoSql, {{QStringLiteral("M"), maximo}});
        {
            DialogScript script;
            script.expect(Dialogs::Kind::Confirmation, kCalcular, yes ? QMessageBox::Yes : QMessageBox::No);
            // The maximum warning is expected only when the new price of 10.00 exceeds it, i.e. in
            // the refused row.
            if (maximo < 10)
                script.expect(Dialogs::Kind::Aviso,
                              QStringLiteral("O valor máximo permitido do produto (1001 - CAIXA DE PARAFUSOS)  é de R$ 9,5000"));
            a->btnCalcular->click();
            VERIFY_SCRIPT(script);
        }
        // Put back to 12 at once so that the next test sees the usual maximum.
        db.exec(maximoSql, {{QStringLiteral("M"), 12}});
        DataSet *p = a->dm()->CDS_Pedido;
        QCOMPARE(p->value(QStringLiteral("QUANTIDADE_PREVISTA")).toDouble(), prevista);
        // On Yes the forecast equals the 12 items, leaving 0; on No the 6 remain.
        QCOMPARE(p->value(QStringLiteral("RESTANTE_MIX_PRODUTO")).toDouble(), yes ? 0.0 : 6.0);
        QCOMPARE(stored(*a, "valor_unitario"), preco);
        DataSet *itens = a->dm()->CDS_Item;
        // Whichever answer or refusal, the item dataset is left in Browse with the stored price,
        // not in a pending edit.
        QCOMPARE(itens->state(), DataSetState::Browse);
        QCOMPARE(itens->value(QStringLiteral("VALOR_UNITARIO")).toDouble(), preco);
        a->atendimentoFinalizado = true;
    }

    void rowPainting_data()
    {
        QTest::addColumn<bool>("permite");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QVariant>("minimo");
        QTest::addColumn<double>("preco");
        QTest::addColumn<bool>("marked");
        QTest::newRow("below") << true << false << QVariant(QStringLiteral("20,0000")) << 18.0 << true;
        QTest::newRow("from 1.000,0000 up") << true << false << QVariant(QStringLiteral("1.200,0000")) << 999.0 << true;
        QTest::newRow("at the minimum") << true << false << QVariant(QStringLiteral("20,0000")) << 20.0 << false;
        QTest::newRow("no minimum") << true << false << QVariant() << 18.0 << false;
        QTest::newRow("operator may not release prices") << false << false << QVariant(QStringLiteral("20,0000")) << 18.0
                                                         << false;
        QTest::newRow("items being edited") << true << true << QVariant(QStringLiteral("20,0000")) << 18.0 << false;
    }
    void rowPainting()
    {
        QFETCH(bool, permite);
        QFETCH(bool, editing);
        QFETCH(QVariant, minimo);
        QFETCH(double, preco);
        QFETCH(bool, marked);
        // The minimum arrives as formatted text or an empty QVariant, e.g. "1.200,0000" reads as
        // 1200, which is above 999, so that row is marked.
        const bool abaixo = itemAbaixoMinimo(permite, editing, minimo, preco);
        QCOMPARE(abaixo, marked);
        // A marked row paints its text red with either second argument; an unmarked one paints
        // white when it is true and black when it is false.
        QCOMPARE(pintaItem(abaixo, true).text, marked ? QColor(Qt::red) : QColor(Qt::white));
        QCOMPARE(pintaItem(abaixo, false).text, marked ? QColor(Qt::red) : QColor(Qt::black));
    }

    // Two items of a mix order, the second sold below its minimum (allowed by
    // the sales parameters): its row is marked and the message shows.
    void belowMinimumOnTheSummary()
    {
        tabelaMix(true);
        TestDatabase &db = TestDatabase::instance();
        // The sales parameter lets product 2 be added at 18.00 under its 20.00 minimum; it is
        // switched off again right after both adds.
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET item_pedido_abaixo_tabela = 1 WHERE codigo_empresa = 1"));
        auto a = open(18);
        adiciona(*a, 1, 12, 9);
        adiciona(*a, 2, 4, 18);
        db.exec(QStringLiteral("UPDATE vanto_ven.parametros SET item_pedido_abaixo_tabela = 0 WHERE codigo_empresa = 1"));
        a->PageControl1->setCurrentWidget(a->tabResumo);
        DataSet *itens = a->dm()->CDS_Item;
        QCOMPARE(itens->recordCount(), 2);
        QVERIFY(itens->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 2));
        // Product 2 shows its minimum of 20.00, which it is sold under; product 1 shows 9.00, the
        // mix price for 18.
        QCOMPARE(itens->value(QStringLiteral("PRECO_MINIMO")).toString(), QStringLiteral("20,0000"));
        QVERIFY(itens->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 1));
        QCOMPARE(itens->value(QStringLiteral("PRECO_MINIMO")).toString(), QStringLiteral("9,0000"));
        QVERIFY(a->pnlMensagemGrid->isVisible());
        QCOMPARE(qobject_cast<QLabel *>(a->pnlMensagemGrid)->text(), QStringLiteral("* Preço unitário venda menor que o preço mínimo permitido"));
        // every row's minimum in one statement, written as read: nothing posted or pending
        QStringList sent;
        // The observer collects the text of each statement sent while the minimums are refilled.
        setStatementObserver([&sent](const QString &sql, const QVariantMap &) { sent << sql; });
        a->attendance().ItemPreenchePrecoMinimo();
        // Cleared right away: the lambda holds a reference to the local list, which must not be
        // written after this scope.
        setStatementObserver({});
        // All rows' minimums come from a single statement, not one per row.
        QCOMPARE(sent.size(), 1);
        // The values are written as read, leaving no pending change in the item dataset.
        QCOMPARE(itens->changeCount(), 0);
        QVERIFY(itens->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 2));
        QCOMPARE(itens->value(QStringLiteral("PRECO_MINIMO")).toString(), QStringLiteral("20,0000"));
        // A screenshot is saved only when TM_SHOTS_DIR is set, at a fixed size so the image is the
        // same between runs.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty()) {
            a->resize(1440, 900);
            a->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("atendimento-itens.png")));
        }
        a->atendimentoFinalizado = true;
    }
};

TM_TEST_MAIN(TestItens)
#include "tst_itens.moc"
