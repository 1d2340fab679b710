// A call from the desk to the end: the attendance started, two items added
// through the item dialog, the order finalized and the sale registered; the
// desk then lists the client as sold. Also with the operator's database session
// ended by the server between the two items.
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "attendance/screens/TF_TelemarketingPedidoItem.h"
#include "controls/TNumEdit.h"
#include "dataset/dataset.h"
#include "desk/screens/TF_Telemarketing.h"
#include "desk/screens/TF_TelemarketingFinalizar.h"
#include "frame/session.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QPushButton>
#include <QToolButton>

namespace {

// The client every step works on. The SQL in saleFromTheDesk deletes this client's attendances by
// the literal 12, so the two must change together.
const int kCliente = 12;

// Lifts the worklist's filter before the lookup, so a client hidden by the chosen day or kind
// boxes is still found. It returns an empty string when the client is not in the dataset at all.
// The filtered flag is then put back as it was, so the desk's view and later locates are not
// disturbed.
QString legendaOf(TF_Telemarketing &desk)
{
    DataSet *w = desk.CDS_Telemarketing();
    const bool filtered = w->isFiltered();
    w->setFiltered(false);
    const QString legenda = w->locate(QStringLiteral("CODIGO_CLIENTE"), kCliente)
                                ? w->value(QStringLiteral("LEGENDA")).toString()
                                : QString();
    w->setFiltered(filtered);
    return legenda;
}

} // namespace

class TestDeskFlow : public QObject {
    Q_OBJECT

    QStringList m_steps; // what the operator got through, in order
    // Read from the attendance's order dataset after both items are added. The database checks in
    // saleFromTheDesk use it.
    double m_pedido = 0;  // the attendance's order
    // Set from each data row. When true, the attendance kills its own database backend just before
    // the second product is added.
    bool m_endSessionBetweenItems = false;
    // The item count after the attendance's temp item dataset is refreshed. Both rows expect 2,
    // which shows the first item survives a lost session.
    int m_tempItems = 0;

    // The item dialog: quantity and price typed, "&Grava".
    int itemDialog(QWidget *w, double quantidade, double preco)
    {
        // Any other modal gets Rejected, so an unexpected dialog makes the attendance fail instead
        // of being filled in.
        auto *d = qobject_cast<TF_TelemarketingPedidoItem *>(w);
        if (!d)
            return QDialog::Rejected;
        d->show();
        d->edtQuantidade->setValue(quantidade);
        d->edtValorUnitario->setValue(preco);
        d->B_Grava->click();
        // If Grava left the dialog open, Sair closes it so the modal loop returns. The step is
        // still recorded, and the dialog's own result goes back to the caller.
        if (d->isVisible())
            d->B_Sair->click();
        m_steps << QStringLiteral("item");
        return d->result();
    }

    // The finish dialog: the sale type chosen, "&OK".
    int finishDialog(QWidget *w)
    {
        auto *d = qobject_cast<TF_TelemarketingFinalizar *>(w);
        if (!d)
            return QDialog::Rejected;
        d->show();
        // Rejects when the dialog has no finalizar or cannot select occurrence 1. Otherwise OK is
        // pressed through its handler.
        if (!d->finalizar || !d->selecionaOcorrencia(1))
            return QDialog::Rejected;
        d->B_OKClick();
        m_steps << QStringLiteral("finish");
        return d->result();
    }

    // The attendance: two products of the catalogue, then "Finalizar".
    int attendance(QWidget *w)
    {
        auto *a = qobject_cast<TF_TelemarketingAtendimento *>(w);
        if (!a)
            return QDialog::Rejected;
        a->show();
        m_steps << QStringLiteral("attendance");
        DialogScript inner;
        // Each tuple is the product sequence, the quantity and the unit price: product 1 takes 6
        // at 10, product 2 takes 2 at 20.
        const QList<std::tuple<int, double, double>> produtos = {{1, 6, 10}, {2, 2, 20}};
        for (const auto &[produto, quantidade, preco] : produtos) {
            if (produto == 2 && m_endSessionBetweenItems) {
                // sqlValue runs on the operator's session, so this is that session's pid.
                // adminValue kills it from another connection, waiting up to 10000 ms. A false
                // result rejects the attendance, so the test fails rather than passing without a
                // lost session.
                const qint64 pid = sqlValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
                if (!adminValue(QStringLiteral("SELECT pg_terminate_backend(:P, 10000)"), {{QStringLiteral("P"), pid}}).toBool())
                    return QDialog::Rejected;
            }
            // adicionaProduto adds whatever product is current in the price dataset, so the
            // product must be located first. If it is missing, the attendance is rejected.
            if (!a->dm()->CDS_ConsultaPrecos->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto))
                return QDialog::Rejected;
            // A handler is queued before each adicionaProduto, so each item dialog receives its
            // own quantity and price.
            inner.onModal([this, quantidade, preco](QWidget *d) { return itemDialog(d, quantidade, preco); });
            Dialogs::guarded([&] { a->adicionaProduto(false); });
        }
        // Read before finalizing, while the order is still current in the attendance's data
        // module.
        m_pedido = a->dm()->CDS_Pedido->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
        // the order's items as the attendance reads them again from its session
        a->dm()->CDS_TempItemPedido->refresh();
        m_tempItems = a->dm()->CDS_TempItemPedido->recordCount();
        // Queued on the same inner script, so the finish dialog is the next modal after the two
        // item dialogs. A script left unfinished only logs its report here. The outer step list
        // and VERIFY_SCRIPT are what fail the test.
        inner.onModal([this](QWidget *d) { return finishDialog(d); });
        a->B_FinalizarClick();
        if (!inner.done())
            qWarning("%s", qPrintable(inner.report()));
        return a->result();
    }

private slots:
    void initTestCase()
    {
        // Loads the shared fixtures once for both data rows. It grants the test login access to
        // company 1, sets visualizar_todos_clientes and utiliza_tabela_preco, then connects module
        // "1".
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.exec(QStringLiteral("INSERT INTO vanto.empresas_permitidas (usuario, empresa) VALUES (upper(:login), 1)"
                               " ON CONFLICT DO NOTHING"),
                {{QStringLiteral("login"), TestCluster::get().login}});
        db.exec(QStringLiteral("UPDATE vanto_crm.parametro_callcenter SET visualizar_todos_clientes = 1 WHERE codigo_empresa = 1"));
        db.exec(QStringLiteral("INSERT INTO vanto.config_vanto (utiliza_tabela_preco) VALUES (1)"));
        db.connectModule(QStringLiteral("1"));
    }

    void saleFromTheDesk_data()
    {
        QTest::addColumn<bool>("endSession");
        QTest::newRow("as it goes") << false;
        QTest::newRow("session ended between the items") << true;
    }
    void saleFromTheDesk()
    {
        QFETCH(bool, endSession);
        m_endSessionBetweenItems = endSession;
        m_steps.clear();
        // Clears all occurrence history and this client's attendances. Each data row then starts
        // with the client not yet sold, and the history count below can be exactly 1.
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_crm.historico_ocorrencia;"
                                                     " DELETE FROM vanto_crm.atendimento_callcenter WHERE codigo_cliente = 12"));
        TF_Telemarketing desk;
        {
            // FormShow runs under its own handler-less DialogScript, kept apart from the script
            // that drives the attendance.
            DialogScript quiet;
            desk.FormShow();
        }
        const QString antes = legendaOf(desk);
        // Before the sale, the client must be listed with some legend other than VR, the sold
        // legend. The legend is passed as the failure message.
        QVERIFY2(!antes.isEmpty() && antes != QLatin1String("VR"), qPrintable(antes));
        // B_IniciarClick starts the attendance for the current worklist row.
        QVERIFY(desk.CDS_Telemarketing()->locate(QStringLiteral("CODIGO_CLIENTE"), kCliente));

        DialogScript script;
        // the operator is the client's only agent: the attendance opens at once
        script.onModal([this](QWidget *w) { return attendance(w); });
        desk.B_IniciarClick();
        VERIFY_SCRIPT(script);
        // Each dialog ran once in this order. Both items went through even when the session was
        // ended between them.
        QCOMPARE(m_steps, (QStringList{"attendance", "item", "item", "finish"}));
        QCOMPARE(m_tempItems, 2);

        const double pedido = m_pedido;
        QVERIFY(pedido > 0);
        // The order row must have situacao A and fechado 1, and own two item_pedido rows;
        // concat_ws joins them as A|1|2.
        QCOMPARE(adminValue(QStringLiteral("SELECT concat_ws('|', situacao, fechado, (SELECT count(*) FROM vanto_ven.item_pedido i"
                                           " WHERE i.sequencial_pedido = p.sequencial_pedido))"
                                           " FROM vanto_ven.pedido p WHERE sequencial_pedido = :P"),
                            {{QStringLiteral("P"), pedido}})
                     .toString(),
                 QStringLiteral("A|1|2"));
        // There must be exactly one history row for this order, tied to a finished attendance of
        // the client.
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM vanto_crm.historico_ocorrencia h"
                                           " JOIN vanto_crm.atendimento_callcenter a USING (id_atendimento_callcenter)"
                                           " WHERE a.codigo_cliente = :C AND h.sequencial_pedido = :P AND a.final_atendimento IS NOT NULL"),
                            {{QStringLiteral("C"), kCliente}, {QStringLiteral("P"), pedido}})
                     .toInt(),
                 1);
        // QTRY_COMPARE polls until the desk shows the client as VR, since the worklist may refresh
        // after the attendance returns.
        QTRY_COMPARE(legendaOf(desk), QStringLiteral("VR"));
    }
};

TM_TEST_MAIN(TestDeskFlow)
#include "tst_deskflow.moc"
