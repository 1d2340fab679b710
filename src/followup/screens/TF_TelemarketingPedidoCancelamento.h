#pragma once
#include "controls/TCF_Global_Form7.h"

class Cancellation;
class QComboBox;
class QToolButton;

// "Motivo Cancelamento Pedido": cancels one order with a motive, its card payment
// undone first. The caller sets `pedido` before showing it.
class TF_TelemarketingPedidoCancelamento : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_TelemarketingPedidoCancelamento(QWidget *parent = nullptr);
    ~TF_TelemarketingPedidoCancelamento() override;

    double pedido = 0;
    Cancellation *cancellation() const { return m_cancellation; }

    QComboBox *cmbMotivo;
    QToolButton *B_Confirmar;

    void B_ConfirmarClick();

protected:
    void FormShow() override;

private:
    Cancellation *m_cancellation;
};
