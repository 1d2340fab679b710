#pragma once
#include "attendance/attendance.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>

class ClientChartPanel;
class DistribuicaoRedePage;
class TF_Telemarketing;
class TF_TelemarketingPedidoItem;
class TNumEdit;
class DataBinder;
class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

// The screen of one call in progress: the client's picture, the catalogue and
// the order being built. It shows an `Attendance` and forwards the operator's
// actions to it. The desk creates it, sets its mode and shows it modally.
class TF_TelemarketingAtendimento : public QDialog {
    Q_OBJECT
public:
    // A window over its own attendance, on the desk's context.
    explicit TF_TelemarketingAtendimento(QWidget *parent = nullptr);
    TF_TelemarketingAtendimento(Attendance &attendance, QWidget *parent);
    ~TF_TelemarketingAtendimento() override;

    // "Insert" with 0 (a new attendance) or "Edit" with the order to alter.
    void setQueryState(const QString &state, double sequencialPedido);
    // The attendance the desk opens, modally; the desk's list follows its end.
    static void openFromDesk(TF_Telemarketing &desk, const QString &mode, double sequencialPedido);

    Attendance &attendance() { return m_a; }
    TDMTelemarketing *dm() const { return m_dm; }
    AttendanceSession &session() { return m_a.session(); }
    bool atendimentoFinalizado = false;
    QList<QCheckBox *> listaDeComponentesFiltro;

    // --- routines
    void FormShow();
    void preparaCabecalhoAtendimento();
    void ajustaBarraFerramentas();
    void focaPrimeiroCampoVazio();
    void Timer1Timer();
    void travaCabecalho();
    bool encerraAtendimento();
    void descartaPedidoVazio();
    void B_FinalizarClick();
    void B_RegistrarClick();
    void B_CortesClick();
    void btnUltimasComprasClick();
    void btnSituacaoPagamentoClick();
    void abreDadosCliente();
    void configuraPainelLimite();
    void atualizaLimiteCredito();
    void configuraSituacaoPagamento();
    void carregaGraficos();
    void b_ultimasComprasClick();
    void Label4Click();
    void Label5Click();
    void DBLookupComboBoxSelecionaAgenteCloseUp();

    // --- header choices
    void DBLookupComboBox3CloseUp();
    void DBLookupComboBox3Exit();
    void DBLookupTabelaPrecoDropDown();
    void DBLookupTabelaPrecoCloseUp();
    void DBLookupTabelaPrecoExit();
    void DBLookupComboBox1DropDown();
    void DBLookupComboBox1CloseUp();
    void DBLkC_CampanhaFIFODropDown();
    void DBLkC_CampanhaFIFOCloseUp();
    void dblkModalidadeFreteCloseUp();
    void chkCobrarFreteClick();

    // --- catalogue
    Catalogue &catalogue() { return m_a.catalogue(); }
    void ckbTodosProdutosClick();
    void filtroClick(QCheckBox *box);
    void TimerConsultaTimer();
    void aplicaFiltroProdutos();
    void ComboOpcaoPesquisaCloseUp();
    void EdtPesquisaChange();
    void filtraGradeProdutos();
    void EdtQtdePretendidaExit();
    // Double click, Enter in the grid, Enter in the search box with one row,
    // "  &Incluir Produto": the same road (the buttons also re-apply the filter).
    void adicionaProduto(bool porBotao);
    void btnIncluirProdutoClick() { adicionaProduto(true); }

    // --- items of the order ("Resumo do Pedido")
    OrderItems &items() { return m_a.items(); }
    void b_excluiClick();
    // Reopens the item under the cursor in the item dialog (also the grid's double click).
    void b_adicionaClick();
    void b_adicionaNovoItemClick() { adicionaProduto(true); }
    // Minimum prices of the items, and the rows marked below them.
    void ItemPreenchePrecoMinimo();
    void edtQuantidadePrevistaExit();
    void btnCalcularClick();
    // The item dialog while it is open.
    TF_TelemarketingPedidoItem *itemDialog() const;

    // --- store-network distribution and finishing the order
    NetworkDistribution &distribution() { return m_a.distribution(); }
    void ckbDistribuicaoRedeClick();

    // --- parts of the screen (tests read them)
    QTabWidget *PageControl1 = nullptr;
    QTabWidget *pageControlDetalhePedido = nullptr;
    QTabWidget *PageControlDetalhePerfil = nullptr; // lower: last purchases, charts
    QTabWidget *PageControlPerfil = nullptr;        // upper: credits, titles, ...
    QTabWidget *PageControlGraficos = nullptr;
    QWidget *tabPerfil = nullptr, *tabAtendimento = nullptr, *tabResumo = nullptr;
    QWidget *tabProdutos = nullptr, *tabRemessa = nullptr;
    DistribuicaoRedePage *tabDistribuicaoRede = nullptr;
    QWidget *tabGraficos = nullptr;
    QLabel *pnlAtendimentoEmAndamento = nullptr;
    QLabel *lblTempo = nullptr;
    QPushButton *B_Registrar = nullptr, *B_Cortes = nullptr, *btnUltimasCompras = nullptr, *B_Finalizar = nullptr;
    QLabel *pnlNumeroPedido = nullptr;
    QComboBox *DBLookupComboBoxSelecionaAgente = nullptr, *DBLookupComboBox3 = nullptr,
              *DBLookupTabelaPreco = nullptr, *DBLookupComboBox1 = nullptr, *DBLkC_CampanhaFIFO = nullptr;
    QWidget *Pnl_Campanha = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr, *lblNomeCliente = nullptr, *txtCodigoCliente = nullptr,
           *txtNomeCliente = nullptr;
    DataGrid *gridCatalogo = nullptr, *gridOcorrencias = nullptr, *gridDevolucoes = nullptr, *gridItens = nullptr,
             *gridTitulos = nullptr, *gridUltimasCompras = nullptr, *gridBloqueio = nullptr,
             *gridOcorrenciasPerfil = nullptr;
    QLabel *pnlTabelaPreco = nullptr; // caption shown while the catalogue is hidden
    QLineEdit *edtPesquisa = nullptr, *edtDescricao = nullptr;
    TNumEdit *edtQuantidadePretendida = nullptr;
    QComboBox *ComboOpcaoPesquisa = nullptr;
    QPushButton *btnIncluirProduto = nullptr;
    QCheckBox *ckbTodosProdutos = nullptr, *ckbFiltroPedidoAtual = nullptr, *ckbFiltroUltimaCompra = nullptr,
              *ckbFiltroJaComprados = nullptr, *ckbFiltroNuncaComprados = nullptr, *ckbFiltroPromocoes = nullptr,
              *ckbFiltroCortes = nullptr;
    QTimer *TimerConsulta = nullptr;
    int bandaFaixas = -1; // "Preços por Volume"
    QLabel *lblTotalPedido = nullptr, *lblPesoPedido = nullptr, *lblVolumesPedido = nullptr;
    QComboBox *dblkModalidadeFrete = nullptr;
    QCheckBox *chkCobrarFrete = nullptr;
    QLineEdit *edtValorFrete = nullptr;
    QWidget *pnlFrete = nullptr;
    QCheckBox *cb_Liquidados = nullptr, *cb_EmAberto = nullptr;
    QGroupBox *grbUltimasCompras = nullptr;
    QToolButton *b_ultimasCompras = nullptr;
    ClientChartPanel *pnlGraficoFaturamento = nullptr, *pnlGraficoProdutosMes = nullptr,
                     *pnlGraficoProdutosMaisVendidos = nullptr;
    QLabel *pnlDescricaoLimite = nullptr, *lblTituloLimiteResumo = nullptr;
    QLabel *imgFoto = nullptr;
    QCheckBox *ckbDistribuicaoRede = nullptr, *ckbEnderecoPrincipal = nullptr, *ckbOutroEndereco = nullptr;
    QComboBox *DBLookupComboBox2 = nullptr, *DBLookupComboBox5 = nullptr;
    QPushButton *b_adiciona = nullptr, *b_exclui = nullptr, *b_adicionaNovoItem = nullptr, *btnCalcular = nullptr,
                *btnSituacaoPagamento = nullptr;
    TNumEdit *edtQuantidadePrevista = nullptr;
    QLabel *lblRestante = nullptr;
    QWidget *pnlDadosFrete = nullptr, *pnlMensagemGrid = nullptr, *grpMix = nullptr;
    QWidget *rowSituacaoPagamento = nullptr;
    QLabel *lblSituacaoPagamento = nullptr;
    QTimer *Timer1 = nullptr;
    // the figures of the limit blocks: "Créditos" tab, and the summary's client/network columns
    struct LimitLabels {
        QLabel *limiteCredito, *limitePedido, *pendentes, *saldo, *debito, *ultimoBloqueio;
    };
    LimitLabels limitesPerfil{};
    LimitLabels resumoCliente{}, resumoRede{};

signals:
    // The operator finished the attendance ("Finalizar").
    void attendanceFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void connectAttendance();
    // What the attendance's signals change on the screen.
    void mostraDadosCliente();
    void mostraTravasCabecalho();
    void mostraCatalogoAberto();
    void mostraColunasItens(bool visible);
    void mostraItemRecusado(const ItemRules::Refusal &r);
    void mostraCobranca();
    // The item dialog over the current catalogue row.
    Attendance::ItemEntry itemEntry(bool codigoLivre);
    QWidget *buildToolbar();
    QWidget *buildHeader();
    QWidget *buildPerfil();
    QWidget *buildPerfilCreditos();
    QWidget *buildPerfilTitulos();
    QWidget *buildPerfilCadastro();
    QWidget *buildAtendimento();
    QWidget *buildResumo();
    void PageControl1Change();
    void pageControlDetalhePedidoChange();
    void PageControlDetalhePerfilChange();
    void syncHeader();
    void fillLimitLabels();
    void entraResumo();
    void setDeliveryChecks(bool outro);
    void ckbOutroEnderecoClick();
    void ckbEnderecoPrincipalClick();
    void abreTelaDetalhesCliente();
    void buildCatalogueGrid(QWidget *parent);
    void syncFilterBoxes();
    void mostraCatalogo();
    void destacaFaixa(int faixa); // 0: none
    void watchCombo(QComboBox *combo);
    QList<QCheckBox *> filterBoxes() const;
    // "TODOS" unchecked and checked again: every product, the filter applied.
    void reiniciaFiltroTodos();
    void mostraMix();

    QPointer<TF_Telemarketing> m_desk;
    Attendance &m_a;
    TDMTelemarketing *m_dm;
    QList<DataBinder *> m_binders;
    QWidget *m_toolbar = nullptr;
    bool m_shown = false;
    bool m_timerFailed = false;
    bool m_inTick = false;
    bool m_closing = false;
    int m_cortesBand = -1;
    QList<QLabel *> m_totalLabels;
    QPointer<TF_TelemarketingPedidoItem> m_itemDialog;
    QHash<QObject *, QComboBox *> m_popups; // popup container -> its combo
    int m_faixaDestacada = 0;
};

extern TF_TelemarketingAtendimento *F_TelemarketingAtendimento;
