#pragma once
#include "controls/TCF_Global_Form7.h"
#include "desk/finishattendance.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPlainTextEdit;
class QRadioButton;
class QTimeEdit;
class QWidget;

// End of a call: the occurrence, in finish mode (an attendance with an order
// ends; the order is closed, or cancelled when the call was not a sale) or in
// register-occurrence mode. Every opener sets `finalizar` and
// `sequencial_pedido` before showing it.
class TF_TelemarketingFinalizar : public TCF_Dialog_Form7 {
    Q_OBJECT
public:
    TF_TelemarketingFinalizar(AttendanceContext &context, double empresa, QWidget *parent = nullptr);

    bool finalizar = false;
    double sequencial_pedido = 0;
    FinishAttendance logic;

    QComboBox *DBLookupComboBox1;
    QPlainTextEdit *Memo1;
    QRadioButton *rbAtiva, *rbPassiva;
    QGroupBox *GroupBox1;
    QDateEdit *cxDBDateEdit1;
    QTimeEdit *edthora;
    QComboBox *ComboBox1;
    QComboBox *cxLookupComboBox1;
    QWidget *pnlFinalizarVendaSemFecharPedido;
    QCheckBox *ckbFinalizarVendaSemFecharPedido;

    void inicializa_formulario();
    void DBLookupComboBox1CloseUp();
    void B_OKClick();
    // Records the occurrence of the type selected, without showing the dialog.
    void registrar_ocorrencia();
    // Selects the type in the list and the combo; false when it is not offered.
    bool selecionaOcorrencia(double tipo);

protected:
    void FormShow() override;

private:
    FinishAttendance::Entry entry() const;
    void showSchedule(bool visible);
};
