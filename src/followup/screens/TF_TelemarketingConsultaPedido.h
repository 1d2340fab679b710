/*
 * Declares the read-only detail screen for one order from the sales list. abre opens the order's
 * header through the OrderQuery kept in m_query, keyed by the order's sequence number and its
 * company, and FormShow fills in the rest when the screen is shown. The private build methods
 * return QWidget pointers for the header and the tabs. The widget pointers are public so tests can
 * read the screen.
 */
#pragma once
#include "controls/TCF_Global_Form7.h"
#include "followup/orderquery.h"

#include <QHash>

// Forward declarations are enough here because the header holds only pointers to these widget
// types.
class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

// "Detalhe Pedido": the read-only detail of one order of the sales list.
class TF_TelemarketingConsultaPedido : public TCF_Single_Form7 {
    Q_OBJECT
public:
    explicit TF_TelemarketingConsultaPedido(QWidget *parent = nullptr);
    ~TF_TelemarketingConsultaPedido() override;

    // Hands out the same OrderQuery pointer that the screen stores in m_query.
    OrderQuery *query() const { return m_query; }
    // Opens the header of the order (the company names the client); the rest comes when shown.
    void abre(double sequencialPedido, double codigoEmpresa);
    // Returns m_view by const reference, so callers read the screen's own copy without duplicating
    // it.
    const OrderQuery::View &view() const { return m_view; }

    // --- parts of the screen (tests read them)
    QLabel *lblPedido, *lblSituacao, *lblEmpresa, *lblData, *lblRegiao, *lblCriacao, *lblSecao, *lblDevolucao,
        *lblEntrega, *lblCategoria, *lblTabela, *lblCondicao, *lblEspecie, *lblCliente, *lblAgente, *lblEquipe,
        *lblSituacaoPagamento, *lblSituacaoCliente, *lblVencimentos, *lblLimite, *lblMensagemPreco;
    QWidget *pnlSecao, *pnlDevolucao, *pnlEquipe, *pnlSituacaoPagamento, *grpMix, *pnlReservado;
    QGroupBox *grpSituacaoCliente;
    QHash<QString, QLabel *> credito; // "<field>" of the client and network columns
    QTabWidget *PageControl;
    QWidget *tabProdutos, *tabDescontos, *tabEntrega, *tabFretes, *tabObservacoes, *tabExportacao, *tabRemessa,
        *tabDistribuicao, *tabHistoricoReentrega;
    DataGrid *gridItens, *gridDistribuicao, *gridReentrega;
    QCheckBox *ckbDistribuicaoRede, *ckbEnderecoPrincipal, *ckbOutro, *ckbCobrarFrete;
    QLabel *lblPrevista, *lblRestante, *lblEmbarque;
    QWidget *pnlPromocional, *pnlFinanceiro, *pnlEspecial;
    QLabel *lblSuframa;
    QLabel *lblBairro, *lblCidade, *lblCep, *lblUf, *lblValorFrete, *lblModalidade;
    QPlainTextEdit *memoFaturamento, *memoExpedicao, *memoCorpo, *memoFrete, *memoPedido, *memoRemessa;

protected:
    void FormShow() override;

private:
    QWidget *buildHeader();
    QWidget *buildProdutos();
    QWidget *buildDescontos();
    QWidget *buildEntrega();
    QWidget *buildFretes();
    QWidget *buildObservacoes();
    QWidget *buildDistribuicao();
    void mostra();
    void setTabListed(QWidget *tab, bool listed);

    OrderQuery *m_query;
    OrderQuery::View m_view;
    // Both start at -1.
    int m_bandSlots = -1, m_bandItem = -1;
};
