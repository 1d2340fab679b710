#pragma once
#include <QList>
#include <QWidget>

class Attendance;
class DataGrid;
class QPushButton;

// The attendance's "Distribuição Rede" tab: the order's items with a column of
// quantities per store chosen, and "Destinos" to choose the stores.
class DistribuicaoRedePage : public QWidget {
    Q_OBJECT
public:
    DistribuicaoRedePage(Attendance &attendance, QWidget *parent);

    // The distribution rows and a column for each chosen store.
    void montarGridDistribuicaoRede();
    // Entering the tab: the grid, then the stock of cut orders; false when the
    // tab may not open.
    bool entraDistribuicao();

private:
    void btnDestinosClick();

    Attendance &m_a;
    DataGrid *m_grid = nullptr;
    QPushButton *m_destinos = nullptr;
    int m_band = -1;
    QList<int> m_quantidadeColunas; // grid columns of QUANTIDADE_1 .. _50
};
