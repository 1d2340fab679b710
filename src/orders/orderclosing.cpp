/*
 * Closes, re-splits and cancels orders by running named statements of the "orders" SQL folder,
 * each write inside a Transaction committed only after its last statement. validaEFecha is the
 * main path: it reads the order's situation, validates, closes and generates the store-network
 * orders. motivoIncompleto then explains why validation kept an order open. TmError carries
 * refusals to the caller.
 */
#include "orders/orderclosing.h"

#include "frame/errors.h"
#include "frame/format.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"

#include <QSqlQuery>

namespace OrderClosing {

namespace {

const SqlFolder stmt("orders");

const QString kIncompleto = QStringLiteral("SETAR_INCOMPLETO");
// cancellation motive of an order split into its store orders
constexpr int kMotivoDistribuicao = 1;

QVariantMap key(double pedido)
{
    return {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}};
}

} // namespace

Result validaEFecha(double pedido, const QVariant &opcao, bool zeraRevalidar)
{
    Transaction t;
    QSqlQuery s = execSql(stmt("situacao_pedido_fechamento"), key(pedido));
    if (s.next()) {
        const QString situacao = s.value(0).toString();
        if (situacao == QLatin1String("R"))
            throw TmError(QStringLiteral("O pedido foi reprovado e não pode ser fechado."));
        // closed before into its store orders, which cancel it with the reserved motive
        if (situacao == QLatin1String("C") && s.value(1).toInt() == 1 && s.value(2).toInt() == kMotivoDistribuicao) {
            t.commit();
            return Result::Closed;
        }
    }
    QSqlQuery q = execSql(stmt("validar_pedido"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                                   {QStringLiteral("OPCAO"), opcao}});
    // The validation returns an error text in its first column; no row, a null or an empty text
    // mean the order is valid.
    const QVariant erro = q.next() ? q.value(0) : QVariant();
    // This path returns without calling commit.
    if (erro.toString() == kIncompleto)
        return Result::Incomplete;
    // Any other text goes to the operator, cut to 250 characters.
    if (!erro.isNull() && !erro.toString().isEmpty())
        throw TmError(erro.toString().left(250));
    // The order is closed before its network orders are generated, and both are committed
    // together.
    execSql(stmt("fecha_pedido"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                   {QStringLiteral("ZERA_REVALIDAR"), zeraRevalidar ? 1 : 0}});
    execSql(stmt("gera_pedido_distribuicao_rede"), key(pedido));
    t.commit();
    return Result::Closed;
}

QString motivoIncompleto(double pedido)
{
    QSqlQuery q = execSql(stmt("motivo_pedido_incompleto"), key(pedido));
    if (!q.next())
        return {};
    // The number in the sixth column is preferred; when it is empty the sequence is printed as a
    // whole number.
    const QString numero = q.value(5).toString().isEmpty() ? QString::number(qint64(pedido)) : q.value(5).toString();
    QString motivo;
    // The first matching cause wins: no items with quantity, then a value under the agent's
    // minimum unless the fourth column is 1, then a failed registry query.
    if (q.value(0).toInt() == 0)
        motivo = QStringLiteral("o pedido não tem itens com quantidade.");
    else if (q.value(3).toInt() != 1 && q.value(1).toDouble() < q.value(2).toDouble())
        motivo = QStringLiteral("o valor do pedido (%1) é menor que o pedido mínimo do agente de vendas (%2).")
                     .arg(Fmt::number(q.value(1).toDouble(), 2), Fmt::number(q.value(2).toDouble(), 2));
    else if (q.value(4).toString() == QLatin1String("N"))
        motivo = QStringLiteral("não foi possível consultar a inscrição estadual do cliente no Sintegra.");
    else
        motivo = QStringLiteral("a validação do pedido o deixou incompleto.");
    return QStringLiteral("Atenção! O pedido [ %1 ] ficará incompleto e não será fechado: ").arg(numero) + motivo;
}

void geraDistribuicaoRede(double pedido)
{
    Transaction t;
    execSql(stmt("gera_pedido_distribuicao_rede"), key(pedido));
    t.commit();
}

void cancela(double pedido, double motivo)
{
    Transaction t;
    execSql(stmt("cancelar_pedido"), {{QStringLiteral("sequencial_pedido"), pedido},
                                      {QStringLiteral("sequencial_motivo"), motivo}});
    t.commit();
}

} // namespace OrderClosing
