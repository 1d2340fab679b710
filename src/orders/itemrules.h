#pragma once
// Rules of order items that need neither widgets nor the database: plain
// values in, a decision out. A refused item comes back as a Refusal with its
// message, the kind of box that shows it and the control to focus; the
// screen turns it into the box and a silent abort.
#include <QString>
#include <QVariant>
#include <optional>

namespace ItemRules {

// --- numbers

// Rounds to `places` decimals, a value exactly halfway going to the even
// neighbour (0.125 -> 0.12, 0.375 -> 0.38 at 2 places).
double arredondaDecimais(int places, double value);
// Drops the decimals beyond `places`, toward zero. Works on the value's
// shortest decimal text, so 1.13 stays 1.13 (no binary artefact) while a real
// fifth decimal is still dropped.
double TruncarDecimais(int places, double value);
// Four decimals, halves away from zero.
double s4(double value);
inline double r4(double v) { return arredondaDecimais(4, v); }
inline double t4(double v) { return TruncarDecimais(4, v); }

// --- refusals
enum class BoxKind { Warning, Error, Aviso }; // Aviso: the ".:Aviso:." warning box
enum class Focus { None, Quantity, UnitPriceColumn };
struct Refusal {
    QString message;
    BoxKind kind = BoxKind::Warning;
    Focus focus = Focus::None;
};

// "+%" -> "AP", "+$" -> "AV", "-%" -> "DP", "-$" -> "DV"; any other text keeps `current`.
QString tipoAcrescimoDesconto(const QString &descricao, const QString &current);

// --- item value

// Temporary rows only: the quantity and the unit price must be set.
std::optional<Refusal> checkQuantityAndPrice(double quantidade, double valorUnitario);

// Value of an item rounded to cents: quantity x price, times the net weight
// for a unit item ("U") of a product sold in "KG".
double calculaValorItem(const QString &tipoUnidadeMedida, const QString &unidadeProduto,
                        double quantidade, double valorUnitario, double xPeso);

// --- credit and order limits
struct LimitCheck {
    bool categoriaBloqueiaPorLimite = false; // BLOQUEIO_POR_LIMITE = 1
    bool clienteBloqueioLimite = false;      // BLOQUEIO_LIMITE = 1
    QString tipoCobranca;                    // TIPO of the charge kind; "CT" skips the check
    double valorTotalPedido = 0;             // the other temporary items plus this one
    double disponivel = 0;
    double limitePedidoCliente = 0;
    double limitePedidoRede = 0;             // used when the client's is 0
};
std::optional<Refusal> checkLimits(const LimitCheck &c);

// --- price checks

// One row of the price-table function for the item.
struct PriceRow {
    double vendaLiberada = 0;
    double precoFifo = 0;
    double precoAcordo = 0;
    double precoLiberado = 0;
    double precoMinimo = 0;
    double precoMinimoTabela = 0;
    double precoBase = 0;
    double precoPromocao = 0;
    QVariant precoMaximo;        // null or <= 0: no ceiling
    double precoTabela = 0;
    double tabelaPrecoBase = 0;
    QVariant sequencialProdutoBase; // null: the product is missing from the base table
    QString numeroTabelaBase;
    QVariant pesoMinimoNegociado;
};

struct PriceCheck {
    QString codigoProduto;
    QString descricao;
    double valorUnitario = 0;
    double idCampanhaFifo = 0;      // of the item
    bool fifoCampaignSelected = false; // the campaign list's current row has one
    bool abaixoTabela = false;      // ITEM_PEDIDO_ABAIXO_TABELA not 0
    bool condicaoDescontoAcrescer = false;
    bool validaTabelaPreco = false; // UTILIZA_TABELA_PRECO = 1
};

// What an accepted price check writes into the item (unset: left as it is).
struct PriceEffects {
    std::optional<double> valorUnitarioTabela;
    std::optional<QVariant> pesoMinimoNegociado;
    std::optional<double> valorUnitarioMinimo;
};

struct PriceVerdict {
    std::optional<Refusal> refusal;
    PriceEffects effects;
};

// The price checks of a posted item with a positive quantity, in order:
// released for sale, FIFO price, below-table allowance, agreed price, table
// minimum (with or without a base table) and the maximum.
PriceVerdict checkPrices(const PriceCheck &item, const PriceRow &row);

// Refuses a price above the maximum (or above the released price when there is
// one). A maximum that is null or <= 0 means no ceiling.
std::optional<Refusal> verificaPrecoMaximo(const QVariant &maximo, double liberado, double tabela,
                                           double preco, bool fifoCampaignSelected,
                                           const QString &codigoProduto, const QString &descricao);

// --- deleting
// An order item fully cut by the automatic cut cannot be deleted.
std::optional<Refusal> checkDelete(bool modeEdit, double quantidadeCorte, double quantidade);

// --- minimum prices and the negotiated mix

// Quantity that prices an item for its minimum: in mix mode the expected
// quantity, or the items' total when they exceed it; else the item's count.
double minimumPriceQuantity(bool mix, double quantidadePrevista, double totalQuantidadeItem,
                            double quantidadeItemFator);
// What is still missing to reach the expected quantity, never negative; 0 without items.
double restanteMix(bool hasItems, double quantidadePrevista, double totalQuantidadeItem);
// Minimum prices are shown and checked only for an order whose FECHADO is set and <= 0.
bool orderOpenForMinimum(const QVariant &fechado);
// An item below its minimum, compared as numbers (a null minimum never is).
bool belowMinimum(const QVariant &precoMinimo, double valorUnitario);

// --- item dialog

// Proposed unit price for the quantity: the released price, else the
// promotion, else the floor (minimum, or the table price); an agreed price
// wins when there is no released price.
double precoProposto(const PriceRow &row);

// Whether leaving the quantity replaces the unit price by the proposed one.
bool proposedPriceReplaces(double valorUnitario, double quantidade, double quantidadeOld, bool mix);

struct ItemTotalInput {
    QString unidadeLinha;      // UNIDADE_MEDIDA_PEDIDO of the row: "UN" or "KG"
    QString unidadeProduto;    // CODIGO_UNIDADE_MEDIDA of the product
    QString unidadeFaturamento;
    double pesoUnitario = 0;   // PESO_LIQUIDO, 0 when null
    double quantidadeEmbalagem = 0;
    double quantidade = 0;
    double valorUnitario = 0;
};
// The item total of the dialog (not rounded).
double totalItem(const ItemTotalInput &in);
// Weight that the quantity represents; unset when "Quilos" is selected (hidden)
// or when a package size is missing for a billing unit other than "KG".
std::optional<double> pesoExibido(const ItemTotalInput &in);

// "&Grava" of the item dialog: the quantity and the unit price as typed.
std::optional<Refusal> checkGrava(const QString &quantidadeText, double quantidade,
                                  const QString &valorUnitarioText, double valorUnitario);

// --- stock for the automatic cut: both rounded to whole numbers, halves to even.
bool saldoCobre(double disponivel, double quantidade);

} // namespace ItemRules
