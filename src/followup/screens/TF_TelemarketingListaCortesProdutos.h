#pragma once
#include "controls/TCF_Global_Form7.h"

#include <functional>

class DataGrid;
class DataSet;
class ProductCuts;
class QPushButton;
class QTabWidget;
class QToolButton;

// "Lista de Cortes de Produtos": the client's cut items, to put back into the
// order of the attendance or to drop for good.
class TF_TelemarketingListaCortesProdutos : public TCF_Single_Form7 {
    Q_OBJECT
public:
    // The catalogue of the attendance, the payment condition chosen in it and the
    // routine that stores a changed catalogue row in the order.
    TF_TelemarketingListaCortesProdutos(DataSet *catalogo, double condicao,
                                        std::function<void(DataSet &)> insere,
                                        std::function<void()> concluiRecuperacao, QWidget *parent = nullptr);
    ~TF_TelemarketingListaCortesProdutos() override;

    double codigoCliente = 0; // read when shown
    bool recuperavel = true;  // the order may take reclaimed cuts (read when shown)
    ProductCuts *cuts() const { return m_cuts; }

    QToolButton *B_Recuperar, *B_Descartar;
    QPushButton *btnSelecionarTodos, *btnDesmarcarTodos, *btnInverterSelecao;
    QTabWidget *PageControl;
    DataGrid *gridPendentes, *gridDescartados;

    void B_RecuperarClick();
    void B_DescartarClick();
    void selecao(int marca); // ProductCuts::Marca

protected:
    void FormShow() override;

private:
    void habilita();

    ProductCuts *m_cuts;
    DataSet *m_catalogo;
    double m_condicao;
    std::function<void(DataSet &)> m_insere;
    std::function<void()> m_conclui;
};
