#pragma once
#include "desk/desklogic.h"

#include <QDialog>
#include <optional>

class DataSet;
class QComboBox;

// Chooses the sales agent on whose behalf the operator works with a client.
class TF_TelemarketingSelecionaAgente : public QDialog {
    Q_OBJECT
public:
    explicit TF_TelemarketingSelecionaAgente(QWidget *parent = nullptr);

    // No agent: the message, and none. One: used silently. Several: the dialog
    // with the highest priority preselected; none when the operator cancels.
    std::optional<DeskLogic::ChosenAgent> selecionarRepresentante(double codigoRepresentanteUltimaVenda,
                                                                  double codigoCliente);

    DataSet *CDS_SelecionaAgente() const { return m_agentes; }
    QComboBox *DBLookupComboBoxSelecionaAgente() const { return m_combo; }
    bool cancelarOperacao = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    DataSet *m_agentes;
    QComboBox *m_combo;
};
