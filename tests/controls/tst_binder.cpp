/*
 * Checks that DataBinder keeps six kinds of Qt widget in step with the current record of a DataSet
 * opened from an inline VALUES query. The widgets show each field, follow navigation, and write
 * the operator's changes back, which puts the dataset in edit. A second test checks that
 * DataSetModel reports appends, edits and cancels of its dataset and writes an editable cell
 * through to the matching record.
 */
#include "controls/databinder.h"
#include "dataset/dataset.h"
#include "controls/datasetmodel.h"
#include "frame/session.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>

class TestBinder : public QObject {
    Q_OBJECT

    static void openList(DataSet &ds, const QString &sql)
    {
        // The SQL must be set before open, because opening runs it.
        ds.setSql(sql);
        ds.open();
    }

private slots:
    void initTestCase() { TestDatabase::instance().connectModule(); }

    void controlsShowAndWriteTheCurrentRecord()
    {
        DataSet pedido;
        // The second row has NULL observacao and data_entrega, which shows how the binder treats
        // empty values after next().
        openList(pedido, QStringLiteral("SELECT * FROM (VALUES (1::numeric, 'S/N'::varchar, 2::numeric, 1::numeric, "
                                        "'obs'::text, timestamp '2024-05-02 00:00', 12.5::numeric), "
                                        "(2, 'X', 3, 0, NULL, NULL, 7)) "
                                        "AS t(seq, pedido_cliente, id_cobranca, cobrar_frete, observacao, data_entrega, valor)"));
        // With the ",0.00" format, 12.5 is shown as "12,50", with a comma as the decimal
        // separator.
        pedido.fieldByName(QStringLiteral("VALOR"))->setDisplayFormat(QStringLiteral(",0.00"));
        DataSet cobranca;
        openList(cobranca, QStringLiteral("SELECT * FROM (VALUES (2::numeric, 'Boleto'), (3, 'Cartão')) AS t(id, descricao)"));

        QLineEdit edit;
        QLabel label;
        QPlainTextEdit memo;
        QComboBox lookup;
        QCheckBox check;
        QDateEdit date;
        date.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        DataBinder binder(&pedido);
        binder.bindEdit(&edit, QStringLiteral("PEDIDO_CLIENTE"));
        binder.bindLabel(&label, QStringLiteral("VALOR"));
        binder.bindMemo(&memo, QStringLiteral("OBSERVACAO"));
        // The stored ID_COBRANCA is matched against cobranca.ID, and the combo shows DESCRICAO: 2
        // shows Boleto and 3 shows Cartão.
        binder.bindLookup(&lookup, QStringLiteral("ID_COBRANCA"), &cobranca, QStringLiteral("ID"), QStringLiteral("DESCRICAO"));
        // The box is checked when the field is 1 and unchecked when it is 0. Clicking it writes
        // back one of those values.
        binder.bindCheck(&check, QStringLiteral("COBRAR_FRETE"), 1, 0);
        binder.bindDateTime(&date, QStringLiteral("DATA_ENTREGA"));

        QCOMPARE(edit.text(), QStringLiteral("S/N"));
        QCOMPARE(label.text(), QStringLiteral("12,50"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("obs"));
        QCOMPARE(lookup.currentText(), QStringLiteral("Boleto"));
        QVERIFY(check.isChecked());
        QCOMPARE(date.date(), QDate(2024, 5, 2));
        // On the second row, 3 shows Cartão, 0 unchecks the box and the NULL memo shows empty.
        pedido.next();
        QCOMPARE(lookup.currentText(), QStringLiteral("Cartão"));
        QVERIFY(!check.isChecked());
        QCOMPARE(memo.toPlainText(), QString());

        // the operator's changes put the dataset in edit; edits are written before the post
        QTest::keyClicks(&edit, QStringLiteral("YZ"));
        lookup.setCurrentIndex(0);
        // Qt emits activated only on user interaction, not on setCurrentIndex, so the signal is
        // emitted by hand.
        emit lookup.activated(0);
        QCOMPARE(pedido.state(), DataSetState::Edit);
        QCOMPARE(pedido.value(QStringLiteral("ID_COBRANCA")).toDouble(), 2.0);
        check.click();
        QCOMPARE(pedido.value(QStringLiteral("COBRAR_FRETE")).toDouble(), 1.0);
        // The memo text is set without any other call. The post shown below still stores "nova".
        memo.setPlainText(QStringLiteral("nova"));
        pedido.post();
        QCOMPARE(pedido.value(QStringLiteral("PEDIDO_CLIENTE")).toString(), QStringLiteral("XYZ"));
        QCOMPARE(pedido.value(QStringLiteral("OBSERVACAO")).toString(), QStringLiteral("nova"));
    }

    void modelFollowsTheDataSet()
    {
        DataSet ds;
        // Two rows; the VALOR column has index 1 in the model.
        openList(ds, QStringLiteral("SELECT * FROM (VALUES (1::numeric, 10.5::numeric), (2, 20)) AS t(seq, valor)"));
        ds.fieldByName(QStringLiteral("VALOR"))->setDisplayFormat(QStringLiteral(",0.00"));
        DataSetModel model(&ds);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("10,50"));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Appending adds a third row to the model, reported by exactly one rowsInserted.
        ds.append();
        QCOMPARE(inserted.count(), 1);
        ds.setValue(QStringLiteral("VALOR"), 3);
        QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("3,00")); // the edit shows at once
        QVERIFY(changed.count() >= 1);
        // Cancelling drops the appended row, and the model is back to 2 rows.
        ds.cancel();
        QCOMPARE(model.rowCount(), 2);
        model.setColumnEditable(1, true);
        // setData parses the locale text "1.234,5" as 1234.5 and moves the dataset to the edited
        // record. That leaves one change pending.
        QVERIFY(model.setData(model.index(1, 1), QStringLiteral("1.234,5")));
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds.value(QStringLiteral("VALOR")).toDouble(), 1234.5);
        QCOMPARE(ds.changeCount(), 1);
    }
};

TM_TEST_MAIN(TestBinder)
#include "tst_binder.moc"
