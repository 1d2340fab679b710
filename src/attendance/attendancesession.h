#pragma once
#include "attendance/attendancerules.h"
#include "desk/attendancestart.h"
#include "orders/orderheader.h"
#include "registry/sintegrareview.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class DataSet;
class TDMTelemarketing;

// One attendance without its windows: what the screen opens, prepares, checks
// and discards on its order data module. The screen shows the state this class
// leaves (the header choices, the limit panel mode, the chart bars) and reaches
// the operator; refusals come back as texts or through the notices.
class AttendanceSession {
public:
    AttendanceSession(TDMTelemarketing &dm, AttendanceContext &context);

    TDMTelemarketing &dm;
    AttendanceContext &context;

    // --- what the screen takes from the desk when it is shown
    double empresa = 0; // CODIGO_EMPRESA of the desk's company record
    QString situacaoPedFiltro;       // the desk's sales-panel row (mode "Edit")
    QString catgNecessitaAprovacao;

    // While the attendance opens nothing the operator does can change what it
    // reads: a set already read with the same values is not read again.
    bool abrindo = false;
    void reabre(DataSet *ds, const QVariantMap &params);

    // --- state of the attendance
    AttendanceRules::Mode mode() const;
    double SequencialPedidoEdicao = 0;
    AttendanceRules::Permissions permissions;
    AttendanceRules::Approval approval;
    bool vPERMITE_LIBERAR_PRECO_VENDA = false;
    int IgnorarLimiteCreditoMatriz = 0;
    double ultimaTabelaSelecionada = 0;
    double ultimaCategoriaSelecionada = 0;
    double ultimaCondicaoPagamentoSelecionada = 0;
    double ultimaCampanhaSelecionada = 0;
    AttendanceRules::Negotiation negotiation;
    double vCondicaoDescontoValor = 0;
    double vCondicaoDescontoAcrescer = 0;
    double vCondicaoDescontoAcrescerFifo = 0;
    double sequencial_pedido = 0;

    // The choices of the header combos: the key shown and whether it can change.
    struct Choice {
        double key = 0;
        bool enabled = true;
    };
    struct Header {
        Choice agente, categoria, tabela, condicao, campanha;
        bool campanhaVisible = false;
        bool catalogueVisible = true;
        QString catalogueCaption;
        bool cobrancaEnabled = true;
        double cobranca = 0; // charge kind selected
        bool freteVisible = false;
        OrderHeader::Frete frete;
    };
    Header header;

    // --- permissions (read at show)
    void lePermissoes();
    bool travado() const { return AttendanceRules::pedidoTravado(permissions, approval); }
    bool itensBloqueados() const { return AttendanceRules::itensBloqueados(mode(), travado()); }

    // --- client panel
    // Opens the client's sets; the titles with the given settlement filter.
    void abreDadosCliente(bool liquidados, bool abertos);
    // Network credit mode: the client has a head office and does not ignore its limit.
    bool redeMode() const;
    void configuraPainelLimite();
    void atualizaLimiteCredito();
    // Reopens the last purchases of every order (QTD 0).
    void listarTodasAsCompras();
    // The client's code of entity (contacts), from the attendance's own client.
    double idEntidadeCliente() const;

    // Bars of one chart, in order; nothing when the client has no invoiced order.
    enum class Chart { FaturamentoMes, PesoMes, Produtos };
    struct Bar {
        QString label;
        double value = 0;
    };
    QList<Bar> chartBars(Chart chart);

    // --- header
    // Prepares the header; any error cancels a pending insert or edit of the order
    // and is raised again.
    void preparaCabecalhoAtendimento();
    void abreQuerys();
    void carregaCampanhas();
    // Loads the catalogue; false (after its message) without a payment condition.
    bool carregaConsultaPrecos();
    void configuraQuantidadePretendida();
    // Mode "Edit": the order's quantities shown in the catalogue.
    void carregaItensPedidoEdicao();
    // Whether "Nº Itens" and "Preço Mínimo" show; nothing when the table is not found.
    std::optional<bool> configuraColunasTabelaPreco(double numeroTabela, double empresa, double agente,
                                                    double cliente);
    double numeroTabelaAtual() const;
    // Defaults of a new order row.
    void novoPedido(DataSet &pedido);
    // The operator sees the freight panel.
    bool visualizaFretePedido() const;

    // --- finishing
    // Posts a pending insert of the order, puts it in edit and runs the finish checks:
    // the first refusal, empty when the order may be finished.
    QString verificaEncerramento(bool remessaTabVisible);
    // Removes the order, its items and their distribution in one transaction and
    // clears the session's temporary items; a new attendance gets a new order.
    void descartaPedidoVazio();
    void abreNovoPedido();
    // The attendance record ends now.
    void gravaFinalAtendimento();

    // --- header choices (headerchoices.cpp). Each close-up leaves the header to
    // show; the screen then shows the catalogue and applies its filter.
    // Charge kinds of the client for the current condition, and the one selected.
    void carregaEspeciesCobranca();
    // Freight modalities, the default one in mode "Insert", and the freight controls.
    void configuraFrete();
    void modalidadeFreteCloseUp(const QVariant &modalidade);
    void cobrarFreteClick(bool cobrar);
    void categoriaCloseUp(const QVariant &key);
    // The close-up when the key differs from the last category; its errors are swallowed.
    void categoriaExit(const QVariant &key);
    void tabelaDropDown();
    void tabelaCloseUp(const QVariant &key);
    void tabelaExit(const QVariant &key);
    void condicaoDropDown();
    void condicaoCloseUp(const QVariant &key);
    void campanhaDropDown();
    void campanhaCloseUp(const QVariant &key);
    // Campaign choice: the order's items into the catalogue rows of their campaign;
    // rows priced under another campaign leave the catalogue.
    void sincronizaItensCatalogo();
    // The price table's item-grid columns changed (the screen rearranges them).
    std::function<void()> onTabelaAlterada;
    // The catalogue is about to load: the screen shows the waiting text.
    std::function<void(const QString &caption)> onCarregandoCatalogo;

    // --- header checks on every post of the order row: a refusal shows its message
    // and throws SilentAbort (an inactive client or agent: TmError)
    void pedidoBeforePost(DataSet &pedido);
    // The registry checks the screens install: one company, and the review of a network.
    std::function<std::unique_ptr<RegistryLookup>()> registryLookup;
    struct ReviewCounts {
        int consultou = 0;
        int habilitados = 0;
    };
    std::function<ReviewCounts(const PedidoSintegra &)> registryReview;
    int vResult = -1; // answer of the last single check
    QString vResultadoConsulta;
    QByteArray vHTMLStream;

private:
    // The steps of pedidoBeforePost.
    void preencheEspecieCobranca(DataSet &p, double cliente);
    void consultaRegistro(DataSet &p, double cliente, double agente);
    void verificaCobranca(DataSet &p);
    void gravaAcordoEReferencia(DataSet &p);
    void verificaEntidadesAtivas(double cliente, double agente);
    void ajustaDataEmbarque(DataSet &p);
    bool pedidoEditando() const;
    // Copies a key and its description into the order row while it is edited.
    void copiaParaPedido(const char *field, double key, const char *descricaoField, const QString &descricao);
    double selectedCondicao() const;

public:
    // The agent chosen for the attendance (the current row of its agents).
    double agenteAtendimento() const;

private:
    // Keyed list 12 holds the catalogue's products; rewritten only when they change.
    void gravaListaCatalogo(const QList<double> &produtos);
    QList<double> m_listaCatalogo;
};
