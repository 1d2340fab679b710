#pragma once
#include "dataset/dataset.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTableWidget;

// The row a dataset could not write: its fields with new, old, conflicting and
// corrected values, and the choice of what to do with the row.
class TReconcileErrorForm : public QDialog {
    Q_OBJECT
public:
    TReconcileErrorForm(DataSet *dataSet, UpdateKind updateKind, ReconcileError &error, QWidget *parent = nullptr);

    ReconcileAction action() const;
    void setAction(ReconcileAction action);
    // Columns shown, left to right.
    QStringList columnCaptions() const;
    // Actions offered, in order.
    QStringList actionTexts() const;

    QLabel *UpdateType = nullptr;
    QLabel *ErrorMsg = nullptr;
    QTableWidget *UpdateData = nullptr;
    QCheckBox *ConflictsOnly = nullptr;
    QCheckBox *ChangedOnly = nullptr;

    void accept() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct FieldRow {
        int field;
        QString name, newText, oldText, curText, corrected;
        bool isCorrected = false;
    };
    void fill();
    void sizeColumns();
    QString valueText(int field, const std::optional<QVariant> &v) const;

    DataSet *m_dataSet;
    UpdateKind m_kind;
    ReconcileError &m_error;
    QList<FieldRow> m_rows;
    QList<int> m_shown; // field row per grid row, -1 for "<Sem Registros>"
    bool m_hasCur = false;
    int m_newCol = -1, m_curCol = -1, m_oldCol = -1;
    QButtonGroup *m_actions = nullptr;
    bool m_filling = false;
};

// Reconcile handler of the order datasets: shows the dialog for the refused
// row; Cancelar aborts the apply, OK gives the chosen action ("Corrigir"
// writes the corrected values first).
ReconcileAction TrataErroReconciliacao(DataSet &dataSet, UpdateKind updateKind, ReconcileError &error);
