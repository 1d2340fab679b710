/*
 * Declares the client-profile form on top of TCF_Single_Form7. Its widgets are public members, and
 * its private state is a ClientProfile pointer, a cortesBand index and a shown flag, read through
 * profile() and cortesBand(). Loading enters through carrega, which
 * carregaTelemarketingPerfilCliente wraps and then shows the form. The public handler methods and
 * the overridden show, enter, key and change hooks are the other ways in.
 */
#pragma once
#include "controls/TCF_Global_Form7.h"

#include <QString>

class ClientChartPanel;
class ClientProfile;
class DataGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Perfil do Cliente": credit, receivables, registration, blocks, occurrences,
// the last purchases item by item and the charts of one client.
class TF_TelemarketingPerfilCliente : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_TelemarketingPerfilCliente(QWidget *parent = nullptr);
    ~TF_TelemarketingPerfilCliente() override;

    // Loads everything and shows the profile modally.
    void carregaTelemarketingPerfilCliente(double codigoCliente, int quantidade, double codigoEmpresa,
                                           const QString &cnpj, const QString &cnpjMatriz);
    // The loading part alone.
    void carrega(double codigoCliente, int quantidade, double codigoEmpresa, const QString &cnpj,
                 const QString &cnpjMatriz);

    ClientProfile *profile() const { return m_profile; }

    QLabel *lblTitulo;
    QLabel *lblCliente; // code and name of the client
    QTabWidget *PageControlPerfil, *PageControlDetalhePerfil, *PageControlGraficos;
    QLabel *pnlDescricaoLimite;
    QLabel *lblLimiteCredito, *lblLimitePedido, *lblPedidosPendentes, *lblSaldo, *lblDebito, *lblUltimoBloqueio;
    QCheckBox *cb_Liquidados, *cb_EmAberto;
    DataGrid *gridTitulos, *gridBloqueio, *gridOcorrencias, *gridUltimasCompras;
    QLineEdit *edtDescricao;
    QPushButton *btnListarTodas, *btnCancelarPedidos;
    QGroupBox *grbUltimasCompras;
    QWidget *tabGraficos;
    ClientChartPanel *pnlGraficoFaturamento, *pnlGraficoProdutosMes, *pnlGraficoProdutosMaisVendidos;
    int cortesBand() const { return m_cortesBand; }

    void edtDescricaoChange();
    void btnListarTodasClick();
    void btnCancelarPedidosClick();
    void cbFiltroTitulosClick();
    void carregaGraficos();

protected:
    void FormShow() override;
    bool enterPressed(QWidget *focus) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildCreditos();
    QWidget *buildTitulos();
    QWidget *buildCadastro();
    QWidget *buildUltimas();
    QWidget *buildGraficos();
    void mostraDados();
    void mostraLimites();

    // The header gives this no initialiser, so the constructor must set it before profile() hands
    // it out.
    ClientProfile *m_profile;
    // Holds -1 until something assigns it, so a caller of cortesBand() must allow a negative
    // value.
    int m_cortesBand = -1;
    // Starts false for every new form.
    bool m_shown = false;
};
