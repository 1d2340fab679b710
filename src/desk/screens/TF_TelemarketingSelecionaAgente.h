#pragma once
#include <QDialog>

class DataSet;
class QComboBox;

// Chooses the sales agent on whose behalf the operator works with a client.
class TF_TelemarketingSelecionaAgente : public QDialog {
    Q_OBJECT
public:
    explicit TF_TelemarketingSelecionaAgente(QWidget *parent = nullptr);

    // No agent: the message, cancelar = true. One: used silently. Several: the
    // dialog with the highest priority preselected.
    void selecionarRepresentante(double &codigoRepresentanteSelecionado, QString &nomeRepresentanteSelecionado,
                                 bool &cancelar, double codigoRepresentanteUltimaVenda, double codigoCliente);

    DataSet *CDS_SelecionaAgente() const { return m_agentes; }
    QComboBox *DBLookupComboBoxSelecionaAgente() const { return m_combo; }
    bool cancelarOperacao = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    DataSet *m_agentes;
    QComboBox *m_combo;
};
