#pragma once
#include "orders/itemrules.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class DataSet;
class TDMTelemarketing;
class TmError;

// The items of the order being built in an attendance, without windows: storing
// a product chosen in the catalogue as a temporary row and as an order item, the
// item rules at every post, deleting, the minimum prices and the negotiated mix.
//
// A refusal of the item rules reaches the operator through the notices and ends
// the post with a silent abort; the screen may add the focus it names through
// `refused`.
class OrderItems {
public:
    explicit OrderItems(TDMTelemarketing &dm);

    TDMTelemarketing &dm;

    // What the attendance knows and the order rows do not.
    double empresa = 0;        // the desk's company
    double cliente = 0;        // the desk's client
    bool mix = false;          // vExibirQtdeNegociadaMixProduto
    bool modeEdit = false;     // the order is being altered ("Edit")
    // The current charge kind's TIPO ("CT": card).
    std::function<QString()> tipoCobranca;
    // Called with every refusal before the silent abort (the screen's focus).
    std::function<void(const ItemRules::Refusal &)> refused;

    // --- state of the last post
    double sequencial_linha = 0;
    double xPeso = 0;
    double valor_total_pedido = 0;

    // --- item rules (before-post of a temporary row, of an order item)
    void CDS_TempItemPedidoBeforePost(DataSet &item) { beforePost(item, true); }
    void CDS_ItemPedidoEdicaoBeforePost(DataSet &item) { beforePost(item, false); }
    // The order item cut to zero by the automatic cut may not be deleted.
    void CDS_ItemPedidoEdicaoBeforeDelete(DataSet &item);

    // --- storing
    // Writes the catalogue row's product as the temporary row, posts it under the
    // item rules and stores it as an order item. On a refusal the product leaves
    // the temporary items, the catalogue row loses its quantity, and the error goes
    // on (a silent abort stays silent).
    void InsereProdutos(DataSet &catalogue);
    // Stores the current temporary row as the order's item of its product.
    void P_Incluir_item_Pedido();
    // Stores every temporary row as an order item ("Edit").
    void InsereItemPedido();
    // Writes the order item's key into the temporary row of the product.
    void localizaItemPedido(double produto, double pedido);

    // --- deleting
    // Deletes the temporary row and the order item of the key (and its distribution row).
    void excluiItemPedido(double sequencialItemPedido);
    // Deletes a temporary row that was never stored, by its product.
    void excluiTempProduto(double produto);
    // Deletes every temporary row of the session ("Insert").
    void limpaTempItem();

    // --- client and parameters
    // True, after the error message, when the client is blocked (never for a card).
    bool clienteBloqueado(double codigoCliente);
    bool ValidaTabelaPreco();

    // --- minimum prices and the negotiated mix
    // Fills PRECO_MINIMO of every row of the current item set.
    // tabela/campanha: the header's current choices in "Insert".
    void ItemPreenchePrecoMinimo(double tabelaSelecionada, double campanhaSelecionada);
    // Whether some item is priced below its minimum.
    bool verificaPrecoMinimo();
    bool vExisteValorAbaixoMinimo = false;
    // RESTANTE_MIX_PRODUTO of the order from the items of the mode.
    void atualizaRestanteMix();
    // Reprices every row of `items` at the minimum price the expected quantity earns.
    void recalculaPrecosMix(DataSet &items, DataSet *catalogue);
    // The unit price proposed for the catalogue row's quantity, recorded as the
    // minimum unit price of the product's temporary row.
    double calculaPrecoMinimoItem(DataSet &row, double quantidade, double pesoMedio,
                                  double campanhaSelecionada);

    // Product data of the item dialog; the weight is the stock's average weight
    // when the company reserves stock.
    struct ProdutoItem {
        QString unidadeFaturamento, unidadePeso, unidadeMedida;
        double quantidadeEmbalagem = 0;
        double pesoLiquido = 0;
    };
    ProdutoItem dadosProdutoItem(double sequencialProduto);

private:
    void beforePost(DataSet &item, bool temporary);
    [[noreturn]] void refuse(const ItemRules::Refusal &r);
    bool fifoCampaignSelected() const;
    double itemPedidoAbaixoTabela();
    void reopenTemp();
    // Opens the price row; condicao 0: the order's.
    DataSet &openPriceRow(double tabela, double produto, double condicao, double linha, double peso,
                          double quantidadePrevista, double item, double campanha);
    double cashCondition(double tabela);
    // The cash condition for a table of the price kind: set for "CA" and "CO" only.
    static double cashCondition(const QString &tipoPreco, const QVariant &condicaoVista);
    // The item procedure refused the quantity (its product is the row being stored).
    static bool isQuantityRefusal(const TmError &e);
};
