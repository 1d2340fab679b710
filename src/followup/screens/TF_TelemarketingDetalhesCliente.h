/*
 * Declares the client details screen, a detail-grid form whose public edits hold the main address
 * and contact data and, in the fields ending in Cobranca, the billing data. Beside them sit three
 * search controls, add, alter and delete buttons and a delivery-place grid. The client details
 * model, its data binder and a data control are kept in private pointers that the read-only
 * accessors hand out.
 */
#pragma once
#include "controls/TCF_Global_Form7.h"

class ClientDetails;
class DataBinder;
class DataGrid;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TsgDataControl;
class TsgPesquisa;

// "Detalhes Cliente": the client's main and billing addresses and its delivery places.
class TF_TelemarketingDetalhesCliente : public TCF_DetailGrid7 {
    Q_OBJECT
public:
    explicit TF_TelemarketingDetalhesCliente(QWidget *parent = nullptr);
    ~TF_TelemarketingDetalhesCliente() override;

    ClientDetails *details() const { return m_details; }
    DataBinder *binder() const { return m_binder; }
    TsgDataControl *controle() const { return m_controle; }
    // The client shown at the next show.
    double codigo_cliente = 0;

    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3;
    QLineEdit *edtCep, *edtEndereco, *edtNumero, *edtBairro, *edtCidade, *edtUf, *edtPontoReferencia, *edtFone,
        *edtFax, *edtEmail, *edtCaixaPostal;
    QLineEdit *edtCepCobranca, *edtEnderecoCobranca, *edtNumeroCobranca, *edtBairroCobranca, *edtCidadeCobranca,
        *edtPontoReferenciaCobranca, *edtFoneCobranca, *edtFaxCobranca, *edtEmailCobranca, *edtCaixaPostalCobranca,
        *edtCnpjCobranca;
    TsgPesquisa *sgPesquisa1, *sgPesquisa2, *sgPesquisa3;
    QPushButton *b_adiciona, *B_Altera, *b_exclui;
    DataGrid *gridLocalEntrega;

    // Public handlers for saving and for leaving the main and the billing CEP edits.
    void B_GravaClick();
    void edtCepExit();
    void edtCepCobrancaExit();

protected:
    void FormShow() override;

private:
    ClientDetails *m_details;
    DataBinder *m_binder;
    TsgDataControl *m_controle;
};
