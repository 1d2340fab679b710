#pragma once
#include "controls/TCF_Global_Form7.h"

class DataGrid;
class QComboBox;
class TDMTelemarketing;

// "Últimas Comras Produto": what the client paid for the catalogue's current
// product in its last invoiced orders.
class TF_TelemarketingUltimasComprasProduto : public TCF_Single_Form7 {
    Q_OBJECT
public:
    TF_TelemarketingUltimasComprasProduto(TDMTelemarketing *dm, double codigoCliente, QWidget *parent = nullptr);

    QComboBox *cbVendas;
    DataGrid *gridUltimasCompras;
    // Rows kept for a "Vendas" entry: 10, 20, 50, or 0 for "Todas".
    static int numeroLinhas(int index);

    void cbVendasChange();

protected:
    void FormShow() override;

private:
    TDMTelemarketing *m_dm;
    double m_cliente;
};
