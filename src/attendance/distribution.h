#pragma once
#include <QList>
#include <QtGlobal>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class DataSet;
class TDMTelemarketing;

// An order split over the stores of the client's network, without windows:
// the distribution rows of the order's items, the stores chosen for the slots,
// the quantities per store and their checks.
class NetworkDistribution {
public:
    explicit NetworkDistribution(TDMTelemarketing &dm);
    ~NetworkDistribution();

    TDMTelemarketing &dm;

    static constexpr int kMaxLojas = 50;
    static const QString kExcedeQuantidade;

    // Gives every item of the order its distribution row, with the slots the
    // other rows have (items added after the stores were chosen).
    void inserePedidoDistribuicao(double pedido);
    // Rows and slots, then the distribution dataset reopened for the order.
    void abreDistribuicao(double pedido);

    // A visible store column of the grid: its slot and its two-line caption.
    struct Coluna {
        int slot = 0;
        QString caption;
    };
    // The slots with a store on the first row of the distribution dataset.
    QList<Coluna> colunas() const;

    // --- the store list of the dialog (ticks kept in memory)
    DataSet *Q_RedesLojas;
    int qtdeAdicionada = 0;
    void abreLojas(double pedido);
    // Why a tick may not be set (a blocked store, more than 50); empty: allowed.
    static QString recusaSelecao(bool marcado, const QString &situacaoCliente, int qtdeAdicionada);
    // Applies a tick of the current row of the store list; false, after the
    // error, when it was refused (the tick is reset).
    bool alteraSelecao(bool marcado);
    // Writes the chosen stores, in one transaction: no store deletes the whole
    // distribution; a store taken out leaves its slot empty (quantities kept);
    // a store taken in gets the lowest free slot, with empty quantities.
    void aplicaSelecaoLojas(double pedido);

    // --- quantities (compared in thousandths, the precision of an item's quantity)
    static qint64 emMilesimos(double quantidade);
    static bool excede(double total, double quantidadeItem);
    // The row's total with the slot's value replaced (null as 0); slots without
    // a store do not count.
    static double calculaTotalDistribuido(const DataSet &row, int slot, const QVariant &novo);
    // The error of a typed quantity, empty when it fits the item's quantity.
    static QString validaQuantidade(const DataSet &row, int slot, const QVariant &novo);
    // Before post: refuses a total above the item's quantity (error and silent
    // abort), else writes TOTAL_DISTRIBUIDO.
    static void CDS_ItemDistribuicaoRedeBeforePost(DataSet &row);
};
