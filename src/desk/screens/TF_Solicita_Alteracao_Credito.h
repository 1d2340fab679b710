#pragma once
#include "controls/TCF_Global_Form7.h"

class CreditRequest;
class DataBinder;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TNumEdit;

// "Detalhes Solicitação Limite de Crédito": the client's credit situation and a
// new pending request for another limit. A detail screen without "&Novo".
class TF_Solicita_Alteracao_Credito : public TCF_DetailGrid7 {
    Q_OBJECT
public:
    explicit TF_Solicita_Alteracao_Credito(QWidget *parent = nullptr);

    void dadosCliente(double codigoCliente);
    CreditRequest *request() const { return m_request; }

    QLineEdit *edtCliente, *edtCnpj, *edtRazaoSocial, *edtFantasia;
    TNumEdit *edtValorSolicitado;
    QPlainTextEdit *memMotivo;
    QLabel *lblCnpj, *lblRazaoSocial, *lblSituacao, *lblInfoSituacao, *lblSolicitadoPor, *lblAprovadoPor;
    QLabel *lblRede;
    // rows of "Situação do Cliente": [row][0 client, 1 network]
    QLabel *valores[6][2]{};

    void B_GravaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CreditRequest *m_request;
    DataBinder *m_binder;
};
