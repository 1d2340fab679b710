#pragma once
#include <QDialog>
#include <QVariant>
#include <QVariantMap>

class DataSet;
class DataGrid;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

// Search operators, in the order the dialog lists them.
enum TOperador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };

// The list of a lookup: every candidate row loaded, a search panel that filters
// them, OK returns a column of the chosen row.
class TF_PesquisaGlobal_sg : public QDialog {
    Q_OBJECT
public:
    enum Case { Maiusculas, Minusculas, Identico };

    explicit TF_PesquisaGlobal_sg(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal_sg() override;

    // Lists the rows of the statement (parameters bound from params) and shows
    // the dialog. Returns column `result` (1-based) of the chosen row, or Null when
    // cancelled. `operador` is 1-based (1 = Iniciado … 9 = Diferente), and so is
    // `defaultField`.
    QVariant Open(const QString &statement, int result, const QString &orderColumn = {}, int packetRecords = -1,
                  int operador = 3, int defaultField = 1, const QVariantMap &params = {});

    // The values of the chosen row (after OK), by column position.
    QVariantList chosenRow() const { return m_chosen; }

    // Parts of the search panel, for tests and screens.
    DataSet *list() const { return m_list; }
    QComboBox *campo() const { return m_campo; }
    QComboBox *operador() const { return m_operador; }
    QLineEdit *procurar() const { return m_procurar; }
    QTableView *grid() const { return m_grid; }
    void setCase(Case c);
    // Applies the typed text as the filter of the list.
    void localizar();

    static QStringList operatorTexts();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void prepare(const QString &statement, int result, const QString &orderColumn, int operador, int defaultField,
                 const QVariantMap &params);
    void choose();

    DataSet *m_list;
    DataGrid *m_dataGrid;
    QStringList m_captions;
    int m_result = 1;
    QVariantList m_chosen;
    QComboBox *m_campo;
    QComboBox *m_operador;
    QLineEdit *m_procurar;
    QRadioButton *m_upper;
    QRadioButton *m_lower;
    QRadioButton *m_same;
    QPushButton *m_localizar;
    QTableView *m_grid;
    friend class TsgPesquisa;
};
