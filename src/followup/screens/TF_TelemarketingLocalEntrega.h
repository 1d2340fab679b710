/*
 * Declares the delivery-place edit form, whose constructor creates the public edits and search
 * controls and binds them, through the private binder, to the given client details.
 */
#pragma once
#include "controls/TCF_Global_Form7.h"

class ClientDetails;
class DataBinder;
class QLineEdit;
class TsgPesquisa;

// "Local de Entrega": one delivery place of the client details.
class TF_TelemarketingLocalEntrega : public TCF_DetailGrid7 {
    Q_OBJECT
public:
    TF_TelemarketingLocalEntrega(ClientDetails *details, QWidget *parent = nullptr);

    QLineEdit *edtEndereco, *edtBairro, *edtCidade, *edtUf, *edtTelefone, *edtCep, *edtCnpj, *edtInscricaoEstadual,
        *edtItinerario, *edtNumeroMatricula;
    TsgPesquisa *sgPesquisaUf, *sgPesquisaCep;
    DataBinder *binder() const { return m_binder; }

protected:
    void FormShow() override;

private:
    DataBinder *m_binder;
};
