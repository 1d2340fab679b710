#pragma once
#include <QDialog>

class CreditRequest;
class DataBinder;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Detalhes Solicitação Limite de Crédito": the client's credit situation and a
// new pending request for another limit.
class TF_Solicita_Alteracao_Credito : public QDialog {
    Q_OBJECT
public:
    explicit TF_Solicita_Alteracao_Credito(QWidget *parent = nullptr);

    void dadosCliente(double codigoCliente);
    CreditRequest *request() const { return m_request; }

    QLineEdit *edtCliente, *edtCnpj, *edtRazaoSocial, *edtFantasia, *edtValorSolicitado;
    QPlainTextEdit *memMotivo;
    QLabel *lblCnpj, *lblRazaoSocial, *lblSituacao, *lblInfoSituacao, *lblSolicitadoPor, *lblAprovadoPor;
    QLabel *lblRede;
    QPushButton *B_Grava, *B_Novo;
    // rows of "Situação do Cliente": [row][0 client, 1 network]
    QLabel *valores[6][2]{};

    void B_GravaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CreditRequest *m_request;
    DataBinder *m_binder;
};
