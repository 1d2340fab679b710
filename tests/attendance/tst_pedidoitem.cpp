// "Detalhes Itens": the item total, the proposed price, saving and leaving.
#include "attendance/screens/TF_TelemarketingPedidoItem.h"
#include "controls/TNumEdit.h"
#include "dataset/dataset.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/orderharness.h"
#include "support/testdb.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>

// Each slot builds its own order and dialog through open(); initTestCase loads the shared fixtures
// and connects module "1" first.
class TestPedidoItem : public QObject {
    Q_OBJECT

    struct Open {
        // The members are destroyed in reverse order, so the dialog goes first, then the fixture
        // that owns the order and items the dialog was built over.
        std::unique_ptr<FixtureAttendance> attendance;
        // Not owned. It is null when choose() finds no catalogue row, and the dialog is then never
        // created.
        DataSet *row = nullptr;
        std::unique_ptr<TF_TelemarketingPedidoItem> dialog;
    };

    // The dialog over the catalogue row of a new order, with what was typed before.
    Open open(int produto, const QString &codigo, const QString &descricao, double quantidade, double preco,
              const QString &unidade = QStringLiteral("UN"))
    {
        Open o;
        o.attendance = std::make_unique<FixtureAttendance>();
        // The order is stored before the product is chosen. choose() gets the quantity, price and
        // unit that the dialog should show as already typed.
        o.attendance->storeOrder();
        o.row = o.attendance->choose(produto, quantidade, preco, unidade);
        if (!o.row) {
            // qFail marks the test failed. The returned Open has no dialog, and a failed qCompare
            // below also returns before the dialog exists.
            QTest::qFail("the catalogue does not list the product", __FILE__, __LINE__);
            return o;
        }
        // the code and description the catalogue statement gives
        if (!QTest::qCompare(o.row->value(QStringLiteral("CODIGO_PRODUTO")).toString(), codigo, "code", "codigo", __FILE__,
                             __LINE__)
            || !QTest::qCompare(o.row->value(QStringLiteral("DESCRICAO")).toString(), descricao, "description",
                                "descricao", __FILE__, __LINE__))
            return o;
        // The dialog is built over the fixture's items and gets the chosen row through DS_TempItem
        // before it is shown.
        o.dialog = std::make_unique<TF_TelemarketingPedidoItem>(o.attendance->items());
        o.dialog->DS_TempItem = o.row;
        o.dialog->show();
        return o;
    }

private slots:
    void initTestCase()
    {
        // Both fixtures are loaded before the module connects, so the session starts with the
        // attendance data in place.
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.connectModule(QStringLiteral("1"));
    }

    void showsTheRow()
    {
        Open o = open(1, "1001", "CAIXA DE PARAFUSOS", 6, 10);
        TF_TelemarketingPedidoItem &d = *o.dialog;
        QCOMPARE(d.windowTitle(), QStringLiteral("Detalhes Itens"));
        QCOMPARE(d.edtCodigoProduto->text(), QStringLiteral("1001"));
        QCOMPARE(d.txtDescricaoProduto->text(), QStringLiteral("CAIXA DE PARAFUSOS"));
        QVERIFY(d.rbUnidade->isChecked());
        QCOMPARE(d.edtQuantidade->Value(), 6.0);
        // The total is 6 × 10 = 60, the quantity and price passed to open().
        QCOMPARE(d.edtValorTotal->Value(), 60.0);
        // a box of 6 weighing 1.5 kg: six units are one box
        QCOMPARE(d.lblPesoMedio->text(), QStringLiteral("1,500"));
        QVERIFY(!d.lblQtdeUnidade->text().isEmpty());
        // Nothing has been saved yet, so gravar is still false.
        QVERIFY(!d.gravar);
        // A screenshot is taken only when TM_SHOTS_DIR is set and not empty. It is written there
        // as pedido-item.png.
        if (const QByteArray dir = qgetenv("TM_SHOTS_DIR"); !dir.isEmpty())
            d.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("pedido-item.png")));
    }

    // Leaving the quantity proposes the price for it unless nothing changed.
    void quantityExit_data()
    {
        QTest::addColumn<double>("nova");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("expected");
        // the agent's promotion (8.50) is the proposed price of product 1001
        QTest::newRow("quantity changed") << 12.0 << 11.0 << 8.5;
        // Here the quantity is set back to the 6 it had on entry, so the typed 11 stays and the
        // total is 6 × 11 = 66.
        QTest::newRow("quantity kept") << 6.0 << 11.0 << 11.0;
        // A zero price is replaced even though the quantity is unchanged: 6 × 8.5 = 51.
        QTest::newRow("no price yet") << 6.0 << 0.0 << 8.5;
    }
    void quantityExit()
    {
        QFETCH(double, nova);
        QFETCH(double, typed);
        QFETCH(double, expected);
        Open o = open(1, "1001", "CAIXA DE PARAFUSOS", 6, 10);
        TF_TelemarketingPedidoItem &d = *o.dialog;
        // Enter runs while the quantity is still the 6 from open(). The rows then compare the new
        // quantity against that value.
        d.edtQuantidadeEnter();
        d.edtValorUnitario->setValue(typed);
        d.edtQuantidade->setValue(nova);
        d.edtQuantidadeExit();
        QCOMPARE(d.edtValorUnitario->Value(), expected);
        // The proposed price is written to the row's VALOR_UNITARIO as well as to the editor.
        QCOMPARE(o.row->value(QStringLiteral("VALOR_UNITARIO")).toDouble(), expected);
        // For the first row the total is 12 × 8.5 = 102.
        QCOMPARE(d.edtValorTotal->Value(), nova * expected);
    }

    // A unit of a product sold and billed in kilos is totalled by its weight.
    void kiloProductByUnit()
    {
        // Product 2 is switched to KG only while open() runs and is put back to UN straight after,
        // so other tests see it unchanged. The dialog keeps what it read at open.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.produto SET codigo_unidade_medida = 'KG' WHERE sequencial_produto = 2"));
        Open o = open(2, "2002", "QUEIJO", 3, 20);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.produto SET codigo_unidade_medida = 'UN' WHERE sequencial_produto = 2"));
        // 3 units at 20, times 2.5, gives 150.
        QCOMPARE(o.dialog->edtValorTotal->Value(), 3 * 20 * 2.5);
        // Clicking Quilos sets the row's order unit to KG and hides the average weight label.
        o.dialog->rbQuilos->click();
        QVERIFY(o.dialog->edtQuantidade->text().isEmpty()); // choosing a unit clears the quantity
        QCOMPARE(o.row->value(QStringLiteral("UNIDADE_MEDIDA_PEDIDO")).toString(), QStringLiteral("KG"));
        QVERIFY(!o.dialog->lblPesoMedio->isVisible());
    }

    void saving_data()
    {
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("preco");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // A kind of -1 means no notice is scripted and the save should go through.
        QTest::newRow("saved") << 12.0 << 9.5 << -1 << QString();
        // A zero quantity gives a warning that quotes the value typed, with a \r between its two
        // lines.
        QTest::newRow("no quantity") << 0.0 << 9.5 << int(Notices::Kind::Warning)
                                     << "Valor inválido para o campo quantidade.\rValor informado: [0]";
        // A zero price gives an error that shows the price with four decimals.
        QTest::newRow("no price") << 6.0 << 0.0 << int(Notices::Kind::Error)
                                  << "O item está com o valor unitário [0,0000] zerado. Verifique!";
    }
    void saving()
    {
        QFETCH(double, quantidade);
        QFETCH(double, preco);
        QFETCH(int, kind);
        QFETCH(QString, message);
        Open o = open(1, "1001", "CAIXA DE PARAFUSOS", 6, 10);
        TF_TelemarketingPedidoItem &d = *o.dialog;
        d.edtQuantidade->setValue(quantidade);
        d.edtValorUnitario->setValue(preco);
        d.dbmObservacoes->setPlainText(QStringLiteral("ENTREGAR CEDO"));
        DialogScript script;
        // Only refused saves script a notice. The saved row runs with an empty script.
        if (kind >= 0)
            script.expect(Notices::Kind(kind), message);
        d.B_Grava->click();
        VERIFY_SCRIPT(script);
        // the row holds what was typed either way
        QCOMPARE(o.row->value(QStringLiteral("QUANTIDADE")).toDouble(), quantidade);
        QCOMPARE(o.row->value(QStringLiteral("OBSERVACAO_ITEM")).toString(), QStringLiteral("ENTREGAR CEDO"));
        if (kind < 0) {
            QVERIFY(d.gravar);
            QVERIFY(!d.isVisible());
            // The saved total is 12 × 9.5 = 114. gravar is true and the dialog has hidden itself.
            QCOMPARE(o.row->value(QStringLiteral("VALOR_TOTAL")).toDouble(), quantidade * preco);
            return;
        }
        // refused: not saved, and closing with the close box keeps it that way
        QVERIFY(d.isVisible());
        QVERIFY(!d.gravar);
        // Closing through the close box after a refusal still leaves gravar false.
        d.close();
        QVERIFY(!d.gravar);
    }

    // The proposed price is recorded as the minimum of the product's temporary row.
    void proposedPriceRecordedOnTemporaryRow()
    {
        Open o = open(1, "1001", "CAIXA DE PARAFUSOS", 6, 10);
        // The temporary row for product 1 is inserted after open(). calculaPrecoMinimoItem then
        // finds it and writes the minimum onto it.
        execSql(QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, quantidade) VALUES (1, 6)"));
        // 8.5 is the agent's promotion price for product 1001, the same one quantityExit proposes.
        QCOMPARE(o.dialog->calculaPrecoMinimoItem(), 8.5);
        QCOMPARE(sqlValue(QStringLiteral("SELECT valor_unitario_minimo FROM vanto_crm.temp_item_pedido WHERE sequencial_produto = 1"))
                     .toDouble(),
                 8.5);
    }

    void sairDoesNotSave()
    {
        Open o = open(1, "1001", "CAIXA DE PARAFUSOS", 6, 10);
        // Sair hides the dialog without setting gravar.
        o.dialog->B_Sair->click();
        QVERIFY(!o.dialog->gravar);
        QVERIFY(!o.dialog->isVisible());
    }
};

TM_TEST_MAIN(TestPedidoItem)
#include "tst_pedidoitem.moc"
