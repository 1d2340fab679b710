#pragma once
#include "controls/TCF_Global_Form7.h"

class DataGrid;
class DataSet;

// The card-transaction history of one order, read only: link creations,
// payment lookups, captures and cancellations.
class TF_HistoricoTransacaoPagamentoCRM : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_HistoricoTransacaoPagamentoCRM(QWidget *parent = nullptr);

    // The order whose history the screen shows when it opens.
    void SetSequencialPedido(double ASequencialPedido);

    DataSet *Q_HistoricoTransacaoPagamento() const { return m_historico; }
    DataGrid *grid() const { return m_grid; }

protected:
    void FormShow() override;

private:
    DataSet *m_historico;
    DataGrid *m_grid;
    double m_sequencialPedido = 0;
};
