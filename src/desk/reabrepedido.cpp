/*
 * Checks whether an order may be reopened for editing, and then reopens it. Pedido::fromRow copies
 * the sales-list columns that the checks read. reabrir runs its refusals in a fixed order:
 * permission, card pre-authorisation, transfer origin, then the session reservation. Each refusal
 * shows its own message and returns false. The reopening statements run only after the reservation
 * succeeds, and libera gives a reservation back.
 */
#include "desk/reabrepedido.h"
#include "dataset/dataset.h"
#include "frame/notices.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"

namespace ReabrePedido {

Pedido Pedido::fromRow(const DataSet &row)
{
    Pedido p;
    p.sequencialPedido = row.value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
    p.situacaoPedFiltro = row.value(QStringLiteral("SITUACAO_PED_FILTRO")).toString();
    p.idEspecieCobranca = row.value(QStringLiteral("ID_ESPECIE_COBRANCA"));
    p.cartaoSituacao = row.value(QStringLiteral("CARTAO_SITUACAO")).toString();
    p.sequencialPedidoOrigem = row.value(QStringLiteral("SEQUENCIAL_PEDIDO_ORIGEM"));
    p.distribuicaoRede = row.value(QStringLiteral("DISTRIBUICAO_REDE"));
    return p;
}

// Runs a counting statement keyed by the order and reads its first column; a statement that
// returns no row counts as 0.
static int countOf(const char *statement, double pedido)
{
    QSqlQuery q = execSql(sqlStatement(QLatin1String(statement)), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
    return q.next() ? q.value(0).toInt() : 0;
}

bool possuiPedidosDistribuidos(const Pedido &p)
{
    // Only an order with no SEQUENCIAL_PEDIDO_ORIGEM and a DISTRIBUICAO_REDE of 1 is queried; for
    // example, an origin of 10 or a DISTRIBUICAO_REDE of 0 returns false at once.
    if (!p.sequencialPedidoOrigem.isNull() || p.distribuicaoRede.toInt() != 1)
        return false;
    return countOf("desk/q_pedidos_distribuidos", p.sequencialPedido) > 0;
}

// Takes the order for this session; false after telling who alters it now.
static bool reservaAlteracao(double pedido)
{
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/reserva_pedido_alteracao")),
                          {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
    // The statement yields the text naming who holds the order; an empty text or no row at all
    // means this session got it.
    const QString emAlteracao = q.next() ? q.value(0).toString() : QString();
    if (emAlteracao.isEmpty())
        return true;
    Notices::warning(emAlteracao);
    return false;
}

void libera(double sequencialPedido)
{
    execSql(sqlStatement(QStringLiteral("desk/libera_pedido_alteracao")),
            {{QStringLiteral("SEQUENCIAL_PEDIDO"), sequencialPedido}});
}

bool reabrir(const Pedido &p)
{
    // An incomplete order ("I") needs no permission; any other situation needs the permission row
    // to return 1, and a missing row counts as refused.
    if (p.situacaoPedFiltro != QLatin1String("I")) {
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_permite_reabrir")));
        if (!q.next() || q.value(0).toInt() != 1) {
            Notices::warning(QStringLiteral("Atenção! Usuário sem permissão para Reabrir pedido. Verifique!"));
            return false;
        }
    }
    if (!p.idEspecieCobranca.isNull()) {
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_especie_cobranca")),
                              {{QStringLiteral("ID_ESPECIE_COBRANCA"), p.idEspecieCobranca.toDouble()}});
        // Refused only when the payment kind is "CT" and CARTAO_SITUACAO is filled; a card order
        // with an empty card situation passes.
        if (q.next() && q.value(0).toString() == QLatin1String("CT") && !p.cartaoSituacao.isEmpty()) {
            Notices::error(QStringLiteral(
                "Operação não permitida! Não é permitido Reabrir e/ou Alterar um Pedido que possui Pagamento por meio "
                "de Cartão de Crédito, porque já foi enviado Requisição de Pré-Autorização para a Operadora do Cartão!"));
            return false;
        }
    }
    if (countOf("desk/q_ordem_transferencia", p.sequencialPedido) > 0) {
        Notices::error(QStringLiteral("Operação não permitida! O Pedido selecionado é proveniente de uma transferência "
                                      "e não pode ser alterado nesta tela."));
        return false;
    }
    const QVariantMap key{{QStringLiteral("SEQUENCIAL_PEDIDO"), p.sequencialPedido}};
    // The reservation comes after every read-only check, so an order refused by those checks is
    // not taken from another session.
    if (!reservaAlteracao(p.sequencialPedido))
        return false;
    if (possuiPedidosDistribuidos(p)) {
        Transaction t;
        execSql(sqlStatement(QStringLiteral("desk/upd_reabre_distribuido")), key);
        execSql(sqlStatement(QStringLiteral("desk/desfaz_distribuicao")), key);
        t.commit();
    } else {
        Transaction t;
        execSql(sqlStatement(QStringLiteral("desk/upd_reabre")), key);
        t.commit();
    }
    // Revalidation runs in its own transaction after the reopening has been committed, whichever
    // branch ran.
    Transaction t;
    execSql(sqlStatement(QStringLiteral("desk/upd_revalidar")), key);
    t.commit();
    return true;
}

} // namespace ReabrePedido
