#pragma once
#include <QString>
#include <QVariant>

// Closing and cancelling an order through the ERP's units.
namespace OrderClosing {

enum class Result {
    Closed,     // valid: closed, with its store-network orders
    Incomplete, // valid but to be kept open ("SETAR_INCOMPLETO")
};

// Validates the order and, when it is valid, closes it and generates its
// store-network orders: all of it or nothing, in one transaction of the
// module's connection (a savepoint inside an open one). A rejected order is
// not closable; one already closed into its store orders is left as it is
// (finishing again, or the finish dialog after the finalization). TmError
// carries the validation's text.
// opcao: the validation's second argument (null: not given); zeraRevalidar
// also clears REVALIDAR_PEDIDO.
Result validaEFecha(double pedido, const QVariant &opcao, bool zeraRevalidar);

// Why a valid order stays open (Result::Incomplete), as a sentence for the operator.
QString motivoIncompleto(double pedido);

// Generates the store-network orders again (one set per order).
void geraDistribuicaoRede(double pedido);

// Cancels the order with the motive.
void cancela(double pedido, double motivo);

} // namespace OrderClosing
