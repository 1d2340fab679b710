#pragma once
#include <QDialog>

class QComboBox;
class QLabel;

// End of an attendance: the occurrence of the call. The desk opens it in
// register-occurrence mode; confirming keeps what the desk wrote, cancelling
// undoes it.
class TF_TelemarketingFinalizar : public QDialog {
    Q_OBJECT
public:
    explicit TF_TelemarketingFinalizar(QWidget *parent = nullptr);

    bool finalizar = false;
    double sequencial_pedido = 0;
    QLabel *lblTipo;
    QComboBox *cbxTipo;
};
