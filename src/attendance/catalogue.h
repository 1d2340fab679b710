#pragma once
// The price catalogue of an attendance without its widgets: the filter boxes and
// their "TODOS" rules, the search, the quantity bands, the painting rule and the
// steps of adding a product.
#include "attendance/attendancerules.h"
#include "dataset/filter.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class AttendanceSession;
class DataSet;
class TDMTelemarketing;

namespace CatalogueRules {

// The six boxes beside "TODOS", in screen order.
enum Box { PedidoAtual, UltimaCompra, JaComprados, NuncaComprados, Promocoes, Cortes };
constexpr int BoxCount = 6;

struct Boxes {
    bool todos = true;
    std::array<bool, BoxCount> box{};
    bool operator==(const Boxes &) const = default;
};
// "TODOS" clicked (its new state in b.todos): checked clears the six, unchecked
// checks "Pedido Atual", "Ultima Compra" and "Cortes".
Boxes todosClicked(Boxes b);
// One of the six clicked: "TODOS" exactly when none of them is checked.
Boxes boxClicked(Boxes b);

// The search over the loaded rows: "Código" equals the whole numeric code,
// "Descrição" contains the text ("%" and "_" are plain characters); no criterion
// for an empty text or "0". `descricoes` are the descriptions the rows hold, for
// texts a pattern cannot say literally.
enum class SearchOption { Codigo, Descricao };
Filter searchFilter(SearchOption option, const QString &text, const QStringList &descricoes = {});

// Band of a quantity (1..6): up from band 1 while the quantity is above the
// band's bound and the next band exists (has a title).
int faixa(const std::array<QVariant, 6> &faixas, const std::array<QVariant, 6> &titulos, double quantidade);

// Default unit price of a product added from the catalogue: the band price in mix
// mode, else the table price; a lower promotional price wins.
double precoUnitarioPadrao(bool mix, double preco, double precoFaixa, double precoPromocional);

// Colours of a catalogue cell; an invalid colour leaves the grid's own.
struct CellPaint {
    QColor text, background;
};
extern const QColor SelectedBackground; // $006A240A
CellPaint pinta(bool selected, bool pedidoColumn, const QVariant &quantidade, double pesoDisponivel,
                const QVariant &precoPromocional);

// Messages of adding a product.
QString msgQuantidadePretendida();
QString msgQuantidadeEmbalagem(const QString &descricao);
QString msgCondicaoInvalida();

} // namespace CatalogueRules

// The catalogue of the attendance's order data module (CDS_ConsultaPrecos).
class Catalogue {
public:
    Catalogue(TDMTelemarketing &dm, AttendanceSession &session);

    CatalogueRules::Boxes boxes;
    // Filters the catalogue by the boxes; "Já/Nunca Comprados" read the client's
    // invoiced products. The rows shown are a union of what each box selects.
    void aplicaFiltroProdutos();
    // The search as a grid filter over the rows the boxes leave.
    Filter filtraGradeProdutos(CatalogueRules::SearchOption option, const QString &text) const;

    // Band of the current row for the desired quantity.
    int faixaAtual(double quantidade) const;

    // --- adding a product (a refusal shows its message and throws SilentAbort)
    // The desired quantity is required in mix mode while its edit shows.
    void verificaQuantidadePretendida(bool editVisible, double quantidade) const;
    // The order row is already stored.
    bool pedidoGravado() const;
    // Stores the order row with the desired quantity and puts it back in edit.
    void gravaQuantidadePretendida(double quantidade);
    // The checks before the item dialog, then the dialog with the current row in
    // edit and its default unit price. `dialog` shows the item entry and tells
    // whether the item was stored; without it the row goes back as it was.
    void incluiProdutoCatalogo(double quantidadePretendida, const std::function<bool()> &dialog);
    // Cancels pending edits of the item sets and the catalogue after a failure.
    void cancelaEdicoes();

private:
    TDMTelemarketing &m_dm;
    AttendanceSession &m_session;
};
