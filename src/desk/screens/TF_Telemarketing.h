/*
 * Declares the telemarketing desk window, a QMainWindow. Its clients tab holds a worklist grid, a
 * strip of day panels for one week, and filter check boxes. Its "&Minhas Vendas" tab holds the
 * operator's sales with period, company and situation filters. The datasets and most widgets are
 * reachable through accessors. The action slots start work with the selected client. The
 * attendance window is opened through a function pointer that the module installs, so the desk
 * does not call that screen directly.
 */
#pragma once
#include "desk/attendancestart.h"
#include "desk/desklogic.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class DataGrid;
class DataSet;
class DayPanel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class Worklist;
class SalesPanelList;
class QDateEdit;
class TF_TelemarketingDetalhesCliente;

// The telemarketing desk: the operator's worklist of clients by week and day,
// and the actions that start work with a client.
class TF_Telemarketing : public QMainWindow {
    Q_OBJECT
public:
    explicit TF_Telemarketing(QWidget *parent = nullptr);
    ~TF_Telemarketing() override;

    // --- attendance context read by the screens an action opens
    AttendanceContext context;

    // --- week state
    QDate dataAtual;
    // Starts at 0 until a day is chosen.
    int diaSemanaAtual = 0;
    QDate V_DataInicioSemana;
    // Starts at 0; the week moves through MontaSemana and the next/previous week buttons.
    int V_SemanaSelecionada = 0;
    // Null until a day panel is chosen.
    DayPanel *btnSemanaSelecionado = nullptr;
    QList<QCheckBox *> listaDeComponentesFiltro;

    // --- datasets
    DataSet *CDS_Telemarketing() const { return m_worklist; }
    DataSet *CDS_Empresa() const { return m_empresas; }
    DataSet *Q_parametroCRM() const { return m_parametros; }
    DataGrid *grid() const { return m_grid; }

    // --- routines of the worklist
    void FormShow();
    void AtualizaListaClientes();
    // After an action on clients of the list: only the rows the day may have
    // changed, those clients' among them, are read again.
    void AtualizaListaClientes(const QList<double> &clientes);
    void MontaSemana(DeskLogic::WeekMove move);
    void AtualizaContadores();
    void SelecionaDia(DayPanel *painel);
    void FiltraDia(const QDate &data);
    void AtualizaVendasHoje();
    void AplicaParametroVisualizacao();
    void AjustaColunaNome(int indice);
    // alternativas: further "like" values that also find a row (a tax id's other forms)
    void LocalizaRegistro(const QString &coluna, bool igualdade, const QString &sValor,
                          const QVariantList &alternativas = {});
    QString ParametroCallcenterTipoVisualizacao();
    double empresaSelecionada() const;

    // --- actions
    void B_IniciarClick();
    void B_RegistrarOcorrenciaClick();
    void B_NovoAgendamentoClick();
    void B_PerfilClick();
    void B_AgendaSemanalClick();
    void B_SolicitaCreditoClick();
    void B_ConsultaAgendamentosClick();
    bool ValidaEntidades(bool onlyInform);
    // Opens the attendance modally: "Insert" with 0, or "Edit" with the order to alter.
    void abreAtendimento(const QString &mode, double sequencialPedido);
    // What opens the attendance window; the module installs it.
    using AttendanceOpener = void (*)(TF_Telemarketing &desk, const QString &mode, double sequencialPedido);
    // Static, so one opener serves every instance of the desk.
    static void setAttendanceOpener(AttendanceOpener opener);
    // The client details screen, made once and shown over the given window.
    TF_TelemarketingDetalhesCliente *detalhesCliente(QWidget *over);
    void GravaAtendimento(const QString &contato, const QString &telefone, bool abrirTela, double agente,
                          double cliente, const QVariant &idAgenda);

    // --- parts of the screen (tests and the attendance read them)
    DayPanel *dayPanel(int tag) const { return m_days.value(tag - 1); }
    QCheckBox *ckbMeusClientes() const { return m_meus; }
    QCheckBox *ckbTodos() const { return m_todos; }
    // The enum value, cast to size_t, is the array index. The array length comes from
    // WorklistKinds::allBoxes, so every Box value has a slot.
    QCheckBox *kindBox(WorklistKinds::Box box) const { return m_kindBoxes[size_t(box)]; }
    QCheckBox *ckbAgendados() const { return kindBox(WorklistKinds::Box::Agendados); }
    QCheckBox *ckbAtrasados() const { return kindBox(WorklistKinds::Box::Atrasados); }
    QCheckBox *ckbSemAgenda() const { return kindBox(WorklistKinds::Box::SemAgenda); }
    QCheckBox *ckbVendas() const { return kindBox(WorklistKinds::Box::Vendas); }
    QCheckBox *ckbSemVendas() const { return kindBox(WorklistKinds::Box::SemVendas); }
    QComboBox *ComboBoxPesquisa() const { return m_pesquisa; }
    QLineEdit *Edit2() const { return m_busca; }
    QToolButton *btnProximaSemana() const { return m_proxima; }
    QToolButton *btnSemanaAnterior() const { return m_anterior; }
    QTimer *TimerConsulta() const { return m_timerConsulta; }
    QTimer *TimerControlaClick() const { return m_timerControlaClick; }
    QPushButton *B_Iniciar() const { return m_bIniciar; }
    QPushButton *B_Perfil() const { return m_bPerfil; }
    QPushButton *B_SolicitaCredito() const { return m_bCredito; }
    // Returned by value, so the caller gets a copy that later setDashboard calls do not change.
    DeskLogic::Dashboard dashboard() const { return m_dashboard; }
    double vendasHoje() const { return m_vendasHoje; }
    QComboBox *DBLookupComboBox1() const { return m_empresa; }

    void btnProximaSemanaClick();
    void btnSemanaAnteriorClick();

    // --- "&Minhas Vendas"
    DataSet *CDS_MinhasVendas() const;
    DataSet *CDS_EmpresaEmpresaMinhasVendas() const;
    DataGrid *View_MinhasVendas() const { return m_vendasGrid; }
    QComboBox *cmbEmpresaMinhasVendas() const { return m_vendasEmpresa; }
    QComboBox *cmbPeriodo() const { return m_periodo; }
    // Start date of the sales period; DataFinal holds its end.
    QDateEdit *DataVendas() const { return m_data; } // the edit "Data"
    QDateEdit *DataFinal() const { return m_dataFinal; }
    QCheckBox *CkB_AgenteVenda() const { return m_agenteVenda; }
    // Returns a copy of the list of situation check boxes, not the stored list itself.
    QList<QCheckBox *> situationBoxes() const { return m_situacoes; }
    QPushButton *btn_consultapedido() const { return m_bConsultaPedido; }
    QPushButton *btnAlterarPedido() const { return m_bAlterarPedido; }
    QPushButton *btnCancelarPedidos() const { return m_bCancelarPedidos; }
    QTabWidget *PageControl() const { return m_tabs; }
    void AbreMinhasVendas();
    void aplicaFiltroSituacao(bool releitura);
    void cmbPeriodoCloseUp();
    void atualizaBotoesVendas();
    void ajustaColunaNomeVendas();
    void tabMinhasVendasShow();
    void btn_consultapedidoClick();
    void btnCancelarPedidosClick();
    void btnAlterarPedidoClick();

signals:
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildClientesTab(QWidget *tab);
    // A pointer to the client list rather than a reference, so the same routine serves both
    // AtualizaListaClientes overloads.
    void carregaLista(const QList<double> *clientes);
    void buildMinhasVendasTab(QWidget *tab);
    void preencheEmpresasVendas();
    double empresaVendas() const;
    void buildGrid();
    void buildLegend(QWidget *parent, class QBoxLayout *into);
    void kindBoxClicked(QCheckBox *box);
    void meusTodosClicked(QCheckBox *box);
    bool moveWeek(QToolButton *button, DeskLogic::WeekMove move);
    void ComboBoxPesquisaChange();
    void Edit2Change();
    void selecionaData();
    void setDayCount(DayPanel *panel, double count);
    void setDashboard(const DeskLogic::Dashboard &d);
    DeskLogic::KindBoxes kindBoxes() const;
    bool hasWorklistRow();
    void reaplicaPesquisa();
    void locateClient(double codigo);
    // An empty optional carries no agent, so the caller must check it before using the result.
    std::optional<DeskLogic::ChosenAgent> selecionaAgente(double ultimaCompra);
    AgentPicker agentPicker();
    QString tipoNomeCliente() const;

    Worklist *m_list;
    DataSet *m_worklist;
    DataSet *m_empresas;
    DataSet *m_parametros;
    DataGrid *m_grid;
    QTabWidget *m_tabs;
    QStackedWidget *m_gridStack;
    QComboBox *m_empresa;
    QCheckBox *m_meus, *m_todos;
    // The {} initializer sets every slot to nullptr; kindBox returns null for a box until its
    // check box is stored here.
    std::array<QCheckBox *, WorklistKinds::allBoxes.size()> m_kindBoxes{};
    QComboBox *m_pesquisa;
    QLineEdit *m_busca;
    QToolButton *m_voltar;
    QPushButton *m_limpar;
    QWidget *m_weekStrip;
    QWidget *m_searchBar;
    QToolButton *m_anterior, *m_proxima;
    QList<DayPanel *> m_days;
    QLabel *m_lblAtrasados, *m_lblAgendados, *m_lblSemVendas, *m_lblFaltaAtender, *m_lblVendas;
    QPushButton *m_bIniciar, *m_bRegistrar, *m_bAgendamento, *m_bPerfil, *m_bAgendaSemanal, *m_bCredito,
        *m_bConsultaAgendamentos;
    QTimer *m_timerConsulta;
    QTimer *m_timerControlaClick;
    // Starts at 1, the lowest tag that dayPanel accepts.
    int m_clickTag = 1;
    // Starts false until the window has been shown.
    bool m_shown = false;
    bool m_loadedMeus = true;
    DeskLogic::Dashboard m_dashboard;
    double m_vendasHoje = 0;
    // Grid column and band indices stay -1 until the grid adds them. Code that hides or resizes a
    // column must therefore run after buildGrid.
    int m_colAgenteAgenda = -1;
    int m_bandAgendamento = -1;
    int m_bandAtendimento = -1;
    int m_colNomeFantasia = -1;
    int m_colRazaoSocial = -1;
    int m_searchColumn = -1;
    // QPointer reads null once the details screen is destroyed, so a deleted screen is seen as
    // absent rather than left dangling.
    QPointer<TF_TelemarketingDetalhesCliente> m_detalhesCliente;

    // "&Minhas Vendas"
    SalesPanelList *m_vendas = nullptr;
    DataGrid *m_vendasGrid = nullptr;
    QStackedWidget *m_vendasStack = nullptr;
    QComboBox *m_vendasEmpresa = nullptr;
    QComboBox *m_periodo = nullptr;
    QDateEdit *m_data = nullptr, *m_dataFinal = nullptr;
    QWidget *m_periodoPanel = nullptr;
    QCheckBox *m_agenteVenda = nullptr;
    QList<QCheckBox *> m_situacoes;
    QPushButton *m_bConsultaPedido = nullptr, *m_bAlterarPedido = nullptr, *m_bCancelarPedidos = nullptr;
    // The two name column indices of the sales grid; both stay -1 until the grid adds them.
    int m_colVendasFantasia = -1, m_colVendasRazao = -1;
};

// Module-wide reference to the desk.
extern TF_Telemarketing *F_Telemarketing;
