#pragma once
#include "controls/TCF_Global_Form7.h"

class DataGrid;
class NetworkDistribution;
class QToolButton;

// "Rede Lojas": the stores of the client's network that receive a share of the
// order (at most 50; blocked stores refused).
class TF_TelemarketingAtendimentoRede : public TCF_Global_Form7 {
    Q_OBJECT
public:
    TF_TelemarketingAtendimentoRede(NetworkDistribution &distribution, double pedido, QWidget *parent = nullptr);

    QToolButton *B_Adicionar;
    QToolButton *B_Sair;
    DataGrid *cxGridRedesLojas;

    // Ticks or unticks the current store.
    void alternaSelecao();
    void B_AdicionarClick();

protected:
    void FormShow() override;

private:
    NetworkDistribution &m_distribution;
    double m_pedido;
    int m_colSelecionado = -1;
};
