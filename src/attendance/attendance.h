#pragma once
#include "attendance/attendancerules.h"
#include "attendance/attendancesession.h"
#include "attendance/catalogue.h"
#include "attendance/distribution.h"
#include "orders/TDMTelemarketing.h"
#include "orders/orderitems.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The road of one sale without its window: the order data module of the
// attendance and its events, the session (mode, order, lock, header), the
// catalogue, the items, the store-network distribution and the finalization.
//
// The attendance window shows what this class leaves and forwards the operator's
// actions; tests and benchmarks drive the same class. What the screen shows
// changes through the signals; the operator is reached through the notices.
class Attendance : public QObject, public AttendanceEvents {
    Q_OBJECT
public:
    explicit Attendance(AttendanceContext &context, QObject *parent = nullptr);
    ~Attendance() override;

    TDMTelemarketing &dm() const { return *m_dm; }
    AttendanceSession &session() { return *m_session; }
    const AttendanceSession &session() const { return *m_session; }
    AttendanceContext &context() { return m_session->context; }
    Catalogue &catalogue() { return *m_catalogue; }
    OrderItems &items() { return *m_items; }
    NetworkDistribution &distribution() { return *m_distribution; }
    AttendanceRules::Mode mode() const { return m_session->mode(); }

    // "Insert" with 0 (a new attendance) or "Edit" with the order to alter.
    void setQueryState(const QString &state, double sequencialPedido);

    // --- opening. The company (session().empresa) is set before.
    // Listens to the data module, reads the permissions, opens the client's sets
    // (titles by the settlement filter), prepares the header and, in "Edit", the
    // order's quantities in the catalogue.
    void start(bool liquidados = false, bool abertos = true);
    // The rest of the opening once the screen shows the header: the catalogue
    // filtered, the price table's item columns, the minimum prices, the order's
    // network distribution.
    void completeStart();
    // The data module's events stop reaching this attendance.
    void stop();
    // The client's sets (titles by the settlement filter) and its limit panel.
    void abreDadosCliente(bool liquidados, bool abertos);
    void atualizaLimiteCredito();

    // The order's key, 0 before it has a row.
    double pedido() const;
    // The attendance's state the item rules read.
    void preparaItens();

    // --- header
    void preparaCabecalhoAtendimento();
    void configuraColunasTabelaPreco();
    // The combos' enabled state from the temporary items (none: free).
    void travaCabecalho();
    // Every item removed: the header may change again.
    void liberaCabecalho();
    // A campaign chosen in the header: the catalogue follows it.
    void campanhaCloseUp(const QVariant &key);

    // --- catalogue
    void aplicaFiltroProdutos();
    // "TODOS" unchecked and checked again: every product, the filter applied.
    void reiniciaFiltroTodos();

    // --- adding a product. `entry` shows the item over the catalogue row (in
    // edit) and calls `store` when the operator confirms; it tells whether the
    // item was confirmed. A refusal shows its message and throws SilentAbort.
    using ItemEntry = std::function<bool(const std::function<void()> &store)>;
    // The checks, the order stored first when it is new, the item entry and its
    // storing, the minimum prices. `quantidadeVisivel`: the desired-quantity edit shows.
    void adicionaProduto(double quantidadePretendida, bool quantidadeVisivel, const ItemEntry &entry);
    // The item entry over the current catalogue row, then the minimum prices.
    void abreItem(double quantidadePretendida, const ItemEntry &entry);
    // Reopens the order item under the cursor of the item set: its catalogue row
    // (its campaign chosen again when it differs) in the item entry.
    void reabreItem(double quantidadePretendida, const ItemEntry &entry);
    // The stock the item entry read last stays on the catalogue row in edit.
    void guardaEstoqueLido(const DataSet *estoque);
    // Deletes the current item of the item set (asked before by the screen).
    void excluiItem();

    // --- reclaimed cuts (the cuts dialog): each one stored as an item, then in
    // "Edit" every temporary row as the order's item.
    void iniciaResgateCortes();
    void resgataCorte(DataSet &catalogo, double quantidadePretendida);
    void cortesResgatados();

    // --- minimum prices and the negotiated mix
    // Minimum prices of the items, and whether a row is below its minimum.
    void ItemPreenchePrecoMinimo();
    // The desired quantity typed in the catalogue (mix mode): the order's expected
    // quantity; the band it reaches (0: none).
    int quantidadePretendidaAlterada(double quantidade);
    // The expected quantity typed in the summary, then the remaining mix.
    void setQuantidadePrevista(double quantidade);
    void quantidadePrevistaAlterada();
    // "Calcular": reprices the items for the expected quantity, once the operator
    // agrees to take the items' total as the expected quantity when it is not reached.
    void recalculaMix();

    // --- delivery and distribution
    bool outroEndereco() const { return m_outroEndereco; }
    // The delivery place: the main address or another of the client's.
    void setOutroEndereco(bool outro);
    void enderecoPrincipal();
    // The order goes to the network's stores ("Distribuição Rede").
    bool distribuicaoRede() const { return m_distribuicaoRede; }
    void setDistribuicaoRede(bool distribuir);
    // Entering the distribution: the stock of cut orders when the automatic cut
    // applies. False when the distribution may not open.
    bool verificaSaldoCortes();
    // The order row stored before the stores are chosen.
    void gravaPedidoParaDestinos();

    // --- summary
    // Entering "Resumo do Pedido": the order's items, delivery, credit and mix.
    // `quantidadePretendida`: the catalogue's desired quantity (mix, "Insert").
    // True when the order goes by "Remessa por Conta e Ordem".
    bool entraResumo(double quantidadePretendida);

    // --- finishing
    // The order's finalization with this attendance's state.
    bool finalizarPedido();
    double sequencial_pedido = 0; // the finished order's key
    // The order's part of ending the attendance: with items the finish checks
    // (a refusal raises TmError) and the finalization, whose errors the operator
    // may accept; without items the empty order discarded once confirmed.
    struct Closing {
        bool segue = false;     // the attendance may end
        bool finalizar = false; // the order was finished
        double pedido = 0;      // its key
    };
    Closing fechaPedido(bool remessaVisivel);
    void descartaPedidoVazio();
    // The attendance ends: its temporary items go.
    void encerra();

    // --- AttendanceEvents
    void CDS_PedidoAfterInsert(DataSet &ds) override;
    void CDS_PedidoBeforePost(DataSet &ds) override;
    void CDS_ConsultaPrecosAfterOpen(DataSet &ds) override;
    void CDS_TempItemPedidoBeforePost(DataSet &ds) override;
    void CDS_TempItemPedidoAfterPost(DataSet &ds) override;
    void CDS_TempItemPedidoAfterOpen(DataSet &ds) override;
    void CDS_ItemPedidoEdicaoBeforePost(DataSet &ds) override;
    void CDS_ItemPedidoEdicaoBeforeDelete(DataSet &ds) override;
    void CDS_ItemDistribuicaoRedeBeforePost(DataSet &ds) override;
    void CDS_TempItemPedidoAfterScroll(DataSet &ds) override;
    void Q_TempItemPedidoBeforeOpen(DataSet &ds) override;
    void Q_TempItemPedidoAfterScroll(DataSet &ds) override;

signals:
    // The client's sets were read again.
    void clientChanged();
    // The catalogue's filter boxes changed (catalogue().boxes).
    void filterBoxesChanged();
    // The desired quantity is required before adding a product.
    void quantidadePretendidaRequired();
    // The order's expected quantity the catalogue shows.
    void expectedQuantityChanged(double quantidade);
    // The item entry closed and its item was stored or left.
    void itemEntryClosed();
    // The empty order and its items were removed.
    void orderDiscarded();
    // The order row is being stored with its charge kind (session().header.cobranca).
    void chargeKindChosen();
    // The header choices changed (session().header).
    void headerChanged();
    // Only the enabled state of the header's combos changed.
    void headerLocksChanged();
    // The catalogue's rows or filter changed.
    void catalogueFiltered();
    // The catalogue was read again (its bands may change).
    void catalogueOpened();
    // Whether "Nº Itens" and "Preço Mínimo" show.
    void itemColumnsChanged(bool visible);
    // The minimum-price message: shown once a row is below its minimum, hidden
    // when the table prices by quantity.
    void minimumMessage(bool show);
    // The item rows changed their marks (repaint).
    void itemsRepainted();
    // The expected and remaining mix quantities changed.
    void mixChanged();
    // The client's and network's limit figures changed.
    void limitsChanged();
    // The charge kind or the card state changed.
    void paymentChanged();
    // The delivery choice changed (outroEndereco()).
    void deliveryChanged();
    // The network distribution flag changed (distribuicaoRede()).
    void distributionChanged();
    // The item set's cursor moved: editing and deleting may change.
    void itemCursorChanged(bool rows);
    // "Calcular" may run.
    void mixCalculable(bool enabled);
    // The item rules refused and name a field to focus.
    void itemRefused(const ItemRules::Refusal &refusal);

private:
    void guardaItem(DataSet &catalogue);
    void limpaProdutoCatalogo(double produto);
    void abreDistribuicaoDoPedido();
    void marcaItensAbaixoMinimo();

    TDMTelemarketing *m_dm;
    std::unique_ptr<AttendanceSession> m_session;
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<OrderItems> m_items;
    std::unique_ptr<NetworkDistribution> m_distribution;
    std::unique_ptr<OrderItems> m_cortes;
    bool m_outroEndereco = false;
    bool m_distribuicaoRede = false;
};
