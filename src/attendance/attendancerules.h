#pragma once
// Rules of the attendance screen that need neither widgets nor the database.
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace AttendanceRules {

enum class Mode { Insert, Edit, None };
Mode modeOf(const QString &queryState);

// --- permission rule and lock
struct Permissions {
    bool alterarPedido = false;         // ALTERAR_PEDIDOS = 1
    bool alterarPedidoAprovado = false; // ALTERA_PEDIDO_APROVADO = 1
};

// The sales-panel flags of the order: a new order has neither (an unrelated
// panel row must not lock it).
struct Approval {
    bool pedidoAprovado = false;
    bool necessitaAprovacao = false;
};
Approval approvalOf(Mode mode, const QString &situacaoPedFiltro, const QString &catgNecessitaAprovacao);

// The order counts as locked for the operator.
bool pedidoTravado(const Permissions &p, const Approval &a);
// A locked order being altered refuses every change to its items; a new order
// only loses the add and delete buttons.
bool itensBloqueados(Mode mode, bool travado);

// --- toolbar
enum class Tab { Perfil, Atendimento, Resumo };
enum class Tool { Registrar, Cortes, UltimasCompras, Finalizar };
struct Toolbar {
    QList<Tool> visible;        // left to right
    bool registrarEnabled = false;
    bool showCortesBand = false; // only meaningful when setsCortesBand
    bool setsCortesBand = false;
};
Toolbar ajustaBarraFerramentas(Tab tab, Mode mode, const QVariant &corteAutomaticoPedido);

// --- running time: server time minus the start, "HH:MM:SS", hours wrapping at 24
QString elapsedText(const QDateTime &start, const QDateTime &server);

// --- header
struct Negotiation {
    bool mix = false;     // vExibirQtdeNegociadaMixProduto
    bool porItem = false; // vQtdeNegociadaPorItem
};
Negotiation negotiationOf(const QVariant &variacaoUnidadeVendida, const QVariant &tipoQtdeNegociada);

// Header combos (agent, category, price table, payment condition) after an
// item post: enabled exactly when the open temporary items are empty.
bool headerCombosEnabled(bool tempItemsOpen, bool tempItemsEmpty);

// Caption of the hidden catalogue when no price table is usable.
QString catalogueCaption(bool tabelaSelecionada, bool condicaoSelecionada);

// Columns "Nº Itens" and "Preço Mínimo" of the items, from VARIACAO_UNIDADE_VENDIDA.
bool factorColumnsVisible(const QVariant &variacaoUnidadeVendida);

// --- item grid of the summary
// An item is marked below its minimum only for an operator who may release sale
// prices, while the items are not being edited, and when it has a minimum.
bool itemAbaixoMinimo(bool permiteLiberarPreco, bool editing, const QVariant &precoMinimo, double valorUnitario);
struct ItemPaint {
    QColor text, background; // invalid: the grid's own
};
// A marked row is red; else a selected row is white on dark blue, others black.
ItemPaint pintaItem(bool abaixoMinimo, bool selected);
// The message of the marked rows.
QString msgItensAbaixoMinimo();

// --- finishing
struct FinishCheck {
    int layoutExportacaoDados = 0;
    QVariant dataEntrega;   // null when empty
    QDateTime dataEmissao;
    bool remessaTabVisible = false;
    double codigoClienteRemessa = 0;
    int diasMaximoEntrega = 0;
};
// The first refusal of the finish checks, empty when the order may be finished.
QString finishRefusal(const FinishCheck &c);

} // namespace AttendanceRules
