#pragma once
#include "controls/TCF_Global_Form7.h"
#include "registry/sintegrareview.h"

class DataGrid;
class QComboBox;
class QLabel;
class QPushButton;

// "Zorodidu": the registry review of the companies linked to the order's client
// or agent. The caller shows it modally and then reads consultou() and
// habilitados(): companies consulted for this order, and those found active.
class TF_TelemarketingSintegraZorodidu : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_TelemarketingSintegraZorodidu(const PedidoSintegra &pedido, QWidget *parent = nullptr);

    int consultou() const { return m_review->consultou; }
    int habilitados() const { return m_review->habilitados; }

    SintegraReview *review() const { return m_review; }
    // The check each company gets; a registry dialog unless replaced.
    void setLookupFactory(SintegraReview::LookupFactory factory) { m_factory = std::move(factory); }

    QComboBox *cbZorodidu = nullptr;
    QWidget *pnlLegenda = nullptr;
    DataGrid *Grid = nullptr;
    QPushButton *btnSelecionaTodos = nullptr;
    QPushButton *btnDesmarcaTodos = nullptr;
    QPushButton *btnConsultar = nullptr;

protected:
    void FormShow() override;

private:
    void carregaZorodidu();
    void clientesAbertos();
    void Consultar();

    PedidoSintegra m_pedido;
    SintegraReview *m_review;
    SintegraReview::LookupFactory m_factory;
    bool m_loading = false;
};
