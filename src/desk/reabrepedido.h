#pragma once
#include <QVariant>

class DataSet;

// Reopening an order of the operator's sales for editing.
namespace ReabrePedido {

// An order row: the columns of the sales list the checks read.
struct Pedido {
    double sequencialPedido = 0;
    QString situacaoPedFiltro; // derived situation; "I" incomplete
    QVariant idEspecieCobranca;
    QString cartaoSituacao;
    QVariant sequencialPedidoOrigem;
    QVariant distribuicaoRede;
    static Pedido fromRow(const DataSet &row);
};

// Whether the order generated store-network orders.
bool possuiPedidosDistribuidos(const Pedido &p);
// Runs the guards, takes the order for this session's alteration and reopens it;
// false (after its message) when refused, also when another session alters it.
bool reabrir(const Pedido &p);
// Gives back an order this session took for alteration (at the attendance's end).
void libera(double sequencialPedido);

} // namespace ReabrePedido
