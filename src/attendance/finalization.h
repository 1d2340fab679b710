#pragma once
#include "attendance/attendancerules.h"

#include <QString>
#include <functional>

class TDMTelemarketing;

// Finishing the order of an attendance without its windows: the header stored
// once more, the stock of automatically cut orders, the expected mix quantity,
// the per-order limit, the card payment link, the ERP's validation and closing,
// the pending writes, the store orders and the redeemed cuts.
//
// Refusals reach the operator through the notices; false means refused, a
// silent abort or an error ends it as the attendance's finishing expects.
class OrderFinalization {
public:
    explicit OrderFinalization(TDMTelemarketing &dm);

    TDMTelemarketing &dm;
    double empresa = 0;                        // the desk's company
    AttendanceRules::Negotiation negotiation;  // mix or per-item quantity
    bool distribuicaoRede = false;             // "Distribuição Rede" ticked
    int permiteFinalizarVendaSemFecharPedido = 0;
    std::function<QString()> tipoCobranca;     // TIPO of the current charge kind
    std::function<void()> descartaPedidoVazio;
    std::function<bool()> verificaPrecoMinimo; // true: an item is below its minimum

    double sequencial_pedido = 0; // the order's key once the header is stored

    bool finalizarPedido();
    bool verificaSaldoCorte(const QString &item, double pedido, double produto, double quantidade);
    bool criaLinkPagamentoPedido();
    void registraResgateCortes();

private:
    bool emEdicao() const;
    bool semItens() const;
    // A card order already sent for pre-authorisation may not be altered.
    bool cartaoImpedeAlteracao() const;
    double quantidadeDosItens() const;
    void gravaCabecalhoAberto();
    // False when an item's stock of cut orders does not cover it; a network
    // distribution stops with its warning.
    bool saldoCortesCobreItens();
    // The items reach the expected mix quantity, else its warning and a silent abort.
    void verificaQuantidadePrevista();
    void verificaLimitePedido();
    bool itensGravados();
    void ajustaQuantidadePrevista(double totalItens);
    // The ERP's validation and closing; true when the order is incomplete.
    bool validaEFecha();
    void marcaFechado(bool incompleto);
    void gravaPendentes();
    void geraPedidosLojas();
    void verificaItensAtingemPrevista();
    void releUltimasCompras();
};
