#pragma once
#include <QDialog>

class DataSet;
class DataBinder;

// The weekdays and times at which a client usually buys.
class TF_TelemarketingDiaCompra : public QDialog {
    Q_OBJECT
public:
    explicit TF_TelemarketingDiaCompra(QWidget *parent = nullptr);

    // Edits the client's purchase days; true when they were saved.
    bool setarDiaCompra(double codigoCliente);

    DataSet *CDS_Cliente() const { return m_cliente; }
    // "&Gravar" and "&Cancelar".
    void gravar();
    void cancelar();
    bool alterado = false;

private:
    DataSet *m_cliente;
    DataBinder *m_binder;
};
