#pragma once
#include "dataset/dataset.h"

#include <QObject>
#include <QString>
#include <functional>

// Handlers of an attendance for the datasets of its order data module. The
// attendance that owns the module implements them; the module calls them while
// its owner listens (from the attendance's start to its end).
// A handler may throw SilentAbort (or TmError) to stop a post or a delete.
class AttendanceEvents {
public:
    virtual ~AttendanceEvents();

    virtual void CDS_PedidoAfterInsert(DataSet &) {}
    virtual void CDS_PedidoBeforePost(DataSet &) {}
    virtual void CDS_TempItemPedidoBeforePost(DataSet &) {}
    virtual void CDS_TempItemPedidoAfterPost(DataSet &) {}
    virtual void CDS_TempItemPedidoAfterOpen(DataSet &) {}
    virtual void CDS_TempItemPedidoAfterScroll(DataSet &) {}
    virtual void Q_TempItemPedidoBeforeOpen(DataSet &) {}
    virtual void Q_TempItemPedidoAfterScroll(DataSet &) {}
    virtual void CDS_ItemPedidoEdicaoBeforePost(DataSet &) {}
    virtual void CDS_ItemPedidoEdicaoBeforeDelete(DataSet &) {}
    virtual void CDS_ItemDistribuicaoRedeBeforePost(DataSet &) {}
    virtual void CDS_ConsultaPrecosAfterOpen(DataSet &) {}

    bool listening() const { return m_listening; }
    void setListening(bool listening) { m_listening = listening; }

private:
    bool m_listening = false;
};

// The data module of the order being built in an attendance, with the client,
// credit and distribution datasets the attendance and the client profile show.
//
// Ownership: the owner is the QObject parent and releases the module. An
// attendance (an object that is an AttendanceEvents, creating the module from
// its own constructor) gets the dataset events forwarded while it listens, and
// its module empties the session's temporary items when it
// is created and when it is destroyed. A module created with no owner belongs to
// the application: its creator deletes it, and it never touches the temporary
// items.
//
// Each dataset is its own data source: screens bind to the DataSet itself.
// The sets are declared group by group as tables (member, statement, display
// formats) in dmsets.h and the group's file: order sets (dmordersets.cpp),
// header lists (dmheaderlists.cpp), client and credit (dmclientcredit.cpp),
// catalogue (dmcatalogue.cpp), charts (dmcharts.cpp).
class TDMTelemarketing : public QObject {
    Q_OBJECT
public:
    explicit TDMTelemarketing(QObject *owner = nullptr);
    ~TDMTelemarketing() override;

    // Where refused writes of the editable sets go: the reconcile dialog, which the
    // user interface installs. Modules created without one raise the write's error.
    using ReconcileHandler = std::function<ReconcileAction(DataSet &, UpdateKind, ReconcileError &)>;
    static void setReconcileHandler(ReconcileHandler handler);
    static const ReconcileHandler &reconcileHandler();

    // The attendance that owns the module, nullptr for the application.
    AttendanceEvents *attendance() const { return m_attendance; }
    // The attendance whose handlers run now: the owner while it listens.
    AttendanceEvents *receiver() const;
    DataSetEvent forward(void (AttendanceEvents::*handler)(DataSet &)) const;

    // "Insert" (new order: temporary items) or "Edit" (existing order: its items).
    // Points CDS_Item/DTS_Item at the item set of the mode; any other text leaves
    // them empty.
    void setQueryState(const QString &state);
    QString Query_State;
    DataSet *CDS_Item = nullptr;
    DataSet *DTS_Item = nullptr;

    // Empties the temporary items of this database session.
    void limpaTempItens();

    // First category (SEQUENCIAL_CATEGORIA_PEDIDO) allowed for the client, agent and
    // company under the company's FILTRO_CATEGORIA_PEDIDO; CDS_Categoria is left open
    // on the list. None allowed: the ".:Aviso:." warning, and 0.
    double buscaCategoriasPedido(double cliente, double agente, double empresa);
    // Charge kind for a new order: the client's default kind allowed for the payment
    // condition, else that of the client's last invoiced order in the category and
    // company, else the company's ID_ESPECIE_COBRANCA_PADRAO (0 when empty).
    double buscaEspecieCobrancaPadrao(double condicao, double categoria, double cliente, double empresa);
    // Reopens cds_tabelapreco: the client's tables with the given one, or, when there
    // are none, the agent's tables with the given one (only the company's when the
    // tables are decentralised and no table is given).
    void ConsultaTabelaPreco(double tabela, double empresa, double descentralizada, double agente, double cliente);

    // === order sets
    // --- editable sets, each written to its table at every post and delete
    DataSet *CDS_Pedido;               // VANTO_VEN.PEDIDO
    DataSet *CDS_ItemPedidoEdicao;     // VANTO_VEN.ITEM_PEDIDO of one order
    DataSet *CDS_TempItemPedido;       // VANTO_CRM.TEMP_ITEM_PEDIDO of the session
    DataSet *CDS_ItemDistribuicaoRede; // VANTO_VEN.PEDIDO_DISTRIBUICAO_REDE per order item
    DataSet *CDS_UltimasCompras;       // item lines of the client's last orders

    // --- price row of an item
    DataSet *Q_PPL_TABELA_PRECO;

    // --- distribution slots of an order
    DataSet *Q_LocalizaColuna;

    // --- item rules
    DataSet *Q_Linha;               // CODIGO_PRODUTO
    DataSet *Q_ValorTotalPedido;    // SEQUENCIAL_PRODUTO
    DataSet *Q_LimiteCliente;       // CLIENTE, SEQUENCIAL_PEDIDO, TOLERANCIA
    DataSet *Q_Categoria_Limite;    // SEQUENCIAL_CATEGORIA_PEDIDO
    DataSet *Q_ItemPedido;          // p_sequencial_pedido
    DataSet *Q_ItensComprados;      // CODIGO_CLIENTE, CODIGO_EMPRESA

    // === header lists: order header lists and parameters
    DataSet *CDS_Categoria;         // statement chosen by buscaCategoriasPedido
    DataSet *cds_tabelapreco;       // statement chosen by ConsultaTabelaPreco
    DataSet *Q_VerificaTabelaPrecoCliente; // CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO
    DataSet *CDS_Agente;            // CODIGO_CLIENTE
    DataSet *CDS_CondicaoPagamento; // codigo_cliente, codigo_empresa, numero_tabela
    DataSet *CDS_Cobranca;          // codigo_cliente, codigo_representante, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONDICAO_PAGAMENTO
    DataSet *CDS_ModalidadePadrao;  // CODIGO_EMPRESA, codigo_cliente
    DataSet *Q_ParametrosVendas;    // CODIGO_EMPRESA
    DataSet *Q_ParametroVenda;      // CODIGO_EMPRESA
    DataSet *Q_Representante;       // codigo_representante
    DataSet *Q_ClienteSintegra;     // CODIGO_CLIENTE
    DataSet *Q_EspecieCobranca;     // ID_ESPECIE_COBRANCA
    DataSet *CDS_ClientePedido;     // CODIGO_CLIENTE, PEDIDO, ATENDIMENTO (S: the client alone)
    DataSet *Q_Parametros;          // CODIGO_EMPRESA: every sales parameter
    DataSet *cds_parametro;         // Codigo_Empresa: call-centre parameters
    DataSet *Q_ParametroCallcenter; // CODIGO_EMPRESA: same
    DataSet *Q_ParametrosCallCenter; // CODIGO_EMPRESA: what finishing an order reads
    DataSet *Q_TabelaCliente;       // CODIGO_CLIENTE: the client's own price tables
    DataSet *Q_UltimoPedido;        // CODIGO_EMPRESA, CODIGO_CLIENTE: header of the last order

    // === client and credit
    DataSet *CDS_Credito_Cliente;   // CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO (0: none left out)
    DataSet *CDS_Credito_Rede;      // same
    DataSet *CDS_Financeiro;        // CODIGO_CLIENTE, CODIGO_EMPRESA
    DataSet *CDS_FinanceiroRede;    // same
    DataSet *Q_MatrizFilial;        // CGC, CGC_MATRIZ
    DataSet *CDS_Bloqueio;          // CODIGO_CLIENTE
    DataSet *CDS_Ocorrencias;       // codigo_cliente
    DataSet *CDS_Cliente;           // CODIGO_CLIENTE, CODIGO_EMPRESA
    DataSet *CDS_logoTipoAnaliseCredito; // codigo_cliente
    DataSet *CDS_LocalEntrega;      // CODIGO_CLIENTE
    DataSet *CDS_DadosCredito;      // clients of keyed list 1
    DataSet *CDS_TitulosReceber;    // CODIGO_CLIENTE, CODIGO_EMPRESA, LIQUIDADOS, ABERTOS (0/1)
    DataSet *CDS_BO;                // CODIGO_CLIENTE

    // === charts over the clients of keyed list 19; the month charts also need ClausulaInGraficos
    DataSet *Q_GraficoFaturamento;  // codigo_empresa
    DataSet *Q_GraficoProdutoMes;   // codigo_empresa
    DataSet *Q_GraficoProdutos;     // codigo_empresa
    // Fills keyed list 20 with every day from 335 days ago to today.
    void ClausulaInGraficos();

    // === catalogue
    DataSet *CDS_Campanha;          // CODIGO_EMPRESA, CODIGO_ENTIDADE_REPRESENTANTE, NUMERO_TABELA
    // codigo_representante, codigo_cliente, codigo_empresa, sequencial_condicao_pagamento,
    // sequencial_tabela_preco, condicao_desconto_valor, condicao_desconto_acrescer,
    // cond_desconto_acrescer_fifo, id_campanha_fifo (0: none). Edited in memory only.
    DataSet *CDS_ConsultaPrecos;
    // CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, SEQ_ESPECIE_COBRANCA,
    // SEQ_CONDICAO_PAGAMENTO, ID_SECAO_COMERCIAL (0: any); at most one row
    DataSet *CDS_AcordoComercial;

    // --- last purchases of one product: CODIGO_CLIENTE, CODIGO_PRODUTO, NUMERO_LINHAS (0: all)
    DataSet *CDS_UltimasComprasProduto;

private:
    AttendanceEvents *m_attendance = nullptr;
};

// The current order data module: the one created last that is still alive;
// nullptr when none is.
extern TDMTelemarketing *DMTelemarketing;
