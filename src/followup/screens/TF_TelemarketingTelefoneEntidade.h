#pragma once
#include "controls/TCF_Global_Form7.h"

class DataBinder;
class DataGrid;
class EntityContacts;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TsgDataControl;

// "Contatos": the entity's e-mail, phones and contact, and its list of phones.
class TF_TelemarketingTelefoneEntidade : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_TelemarketingTelefoneEntidade(QWidget *parent = nullptr);

    EntityContacts *contacts() const { return m_contacts; }
    // The entity shown at the next show.
    double id_entidade = 0;

    QToolButton *B_Gravar;
    QLineEdit *edtEmail, *edtTelefone, *edtFax, *edtCelular;
    QPlainTextEdit *memContato;
    QPushButton *b_adiciona, *b_exclui;
    DataGrid *gridTelefones;
    // the current phone row: type, DDI, DDD and number
    QComboBox *cbTipo;
    QLineEdit *edtDdi, *edtDdd, *edtNumero;

    void B_GravarClick();

protected:
    void FormShow() override;
    bool FormCloseQuery() override;

private:
    EntityContacts *m_contacts;
    DataBinder *m_entidade;
    DataBinder *m_telefone;
    TsgDataControl *m_controle;
    QWidget *m_telefones;
};
