#pragma once
#include "attendance/attendancerules.h"
#include "desk/attendancestart.h"

#include <QList>
#include <QString>
#include <QVariant>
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
    // clears the session's temporary items.
    void descartaPedidoVazio();
    // The attendance record ends now.
    void gravaFinalAtendimento();

private:
    double selectedCondicao() const;
    double agenteAtendimento() const;
};
