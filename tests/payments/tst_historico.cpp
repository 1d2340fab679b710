// The card-transaction history dialog: the rows of one order with their
// operation and status texts and the processor's reason.
#include "controls/DataGrid.h"
#include "dataset/dataset.h"
#include "payments/screens/TF_HistoricoTransacaoPagamentoCRM.h"
#include "support/testdb.h"

#include <QSortFilterProxyModel>

class TestHistorico : public QObject {
    Q_OBJECT

    // The grid's text of a column, row by row in the order the query gives.
    static QStringList column(const DataGrid *grid, const QString &field)
    {
        QStringList texts;
        // Reads through the grid's proxy, so the texts are the ones displayed after any sorting or
        // filtering the proxy applies, for rows 0 to visibleRowCount() - 1.
        const int c = grid->columnOf(field);
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            texts << grid->proxy()->index(r, c).data().toString();
        return texts;
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        // Order 2 gets nine rows: each operation letter, an unknown 'X', statuses 1 to 7, a NULL
        // and a 9. Order 3 gets one row and order 1 gets none. The two reason rows give meanings
        // to the motivo codes '00' and '51'.
        db.exec(QStringLiteral(
            "INSERT INTO vanto_ven.motivo_autorizacao_pagamento (codigo_resposta, significado) VALUES"
            " ('00', 'TRANSAÇÃO AUTORIZADA'), ('51', 'SALDO INSUFICIENTE');"
            "INSERT INTO vanto_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao,"
            " data, data_evento, vigencia_autorizacao, valor, status, motivo) VALUES"
            " (1, 2, 'A', '2024-03-01 10:00:00', '2024-03-01 10:00:00', '2024-03-16 10:00:00', 60, 1, NULL),"
            " (2, 2, 'P', '2024-03-02 11:00:00', '2024-03-02 10:59:00', '2024-03-17 11:00:00', 60, 7, '00'),"
            " (3, 2, 'F', '2024-03-03 12:00:00', NULL, NULL, 60, 2, NULL),"
            " (4, 2, 'V', '2024-03-04 13:00:00', NULL, NULL, 60, 3, '51'),"
            " (5, 2, 'C', '2024-03-05 14:00:00', NULL, NULL, 1234.5, 4, NULL),"
            " (6, 2, 'X', '2024-03-06 15:00:00', NULL, NULL, NULL, NULL, NULL),"
            " (7, 2, 'C', '2024-03-07 16:00:00', NULL, NULL, NULL, 9, NULL),"
            " (8, 2, 'C', '2024-03-08 17:00:00', NULL, NULL, NULL, 5, NULL),"
            " (9, 2, 'C', '2024-03-09 18:00:00', NULL, NULL, NULL, 6, NULL),"
            " (10, 3, 'A', '2024-03-01 10:00:00', NULL, NULL, 99, 1, NULL)"));
        db.connectModule(QStringLiteral("1"));
    }

    void showsTheOrdersHistory()
    {
        TF_HistoricoTransacaoPagamentoCRM screen;
        QCOMPARE(screen.windowTitle(), QStringLiteral("Histórico Transação Pagamento"));
        // The order is set before show(), because the test expects the query to be open, with that
        // order's rows, right after show().
        screen.SetSequencialPedido(2);
        screen.show();
        QVERIFY(screen.Q_HistoricoTransacaoPagamento()->isActive());
        const DataGrid *grid = screen.grid();
        QStringList captions;
        for (int c = 0; c < grid->columnCount(); ++c)
            captions << grid->column(c).caption;
        QCOMPARE(captions, (QStringList{"Operação", "Data", "Data Evento", "Vigência", "Valor", "Status", "Motivo"}));
        // All nine rows of order 2 are shown, and order 3's row is not.
        QCOMPARE(grid->visibleRowCount(), 9);
        // The 'X' row shows an empty operation text, and the last four rows are all 'C'.
        QCOMPARE(column(grid, QStringLiteral("DESCRICAO_OPERACAO")),
                 (QStringList{"Pré-Autorização Crédito", "Consulta Pré-Autorização", "Consulta Faturamento",
                              "Captura de Valor", "Cancelamento", "", "Cancelamento", "Cancelamento", "Cancelamento"}));
        // outside 1 to 7, or none: "Chargeback"
        QCOMPARE(column(grid, QStringLiteral("DESCRICAO_STATUS")),
                 (QStringList{"Pendente", "Autorizado", "Pago", "Negado", "Expirado", "Chargeback", "Chargeback",
                              "Cancelado", "Não Finalizado"}));
        // Only the first four rows are checked. A NULL reason shows an empty meaning, while '00'
        // and '51' are looked up in the reasons table.
        QCOMPARE(column(grid, QStringLiteral("SIGNIFICADO")).mid(0, 4),
                 (QStringList{"", "TRANSAÇÃO AUTORIZADA", "", "SALDO INSUFICIENTE"}));
        // The stored timestamp is shown day first, with seconds.
        QCOMPARE(column(grid, QStringLiteral("DATA")).first(), QStringLiteral("01/03/2024 10:00:00"));
        // Row five's 1234.5 is shown with a dot for thousands and a comma before two decimals.
        QCOMPARE(column(grid, QStringLiteral("VALOR")).at(4), QStringLiteral("1.234,50"));
        // When TM_HISTORICO_PNG is set, a picture of the shown screen is saved to that path. When
        // it is unset, nothing is written.
        const QString png = qEnvironmentVariable("TM_HISTORICO_PNG");
        if (!png.isEmpty())
            screen.grab().save(png);
        screen.close();

        // another order, and one without history
        screen.SetSequencialPedido(3);
        // The same screen and grid are reused. A new order number followed by show() reloads the
        // rows, so order 3 yields its single row.
        screen.show();
        QCOMPARE(grid->visibleRowCount(), 1);
        screen.close();
        // Order 1 has no history, so the grid ends up empty rather than keeping order 3's row.
        screen.SetSequencialPedido(1);
        screen.show();
        QCOMPARE(grid->visibleRowCount(), 0);
        screen.close();
    }
};

TM_TEST_MAIN(TestHistorico)
#include "tst_historico.moc"
