/*
 * Cancels an order. confirmar checks the motive and the user's permission, undoes any card payment
 * through CancelaPagamentoCielo, and then runs the cancel statement inside a Transaction. Each
 * card step goes through passo, which builds a new TCieloCheckout and turns any result other than
 * "OK", or a TmError or std::exception, into a TmError carrying erroCielo text. The card steps run
 * in order: find the order number if none is stored, void the transaction unless it is already
 * voided, then delete the payment link if one exists.
 */
#include "followup/cancellation.h"

#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"
#include "payments/TCieloCheckout.h"

#include <QSqlQuery>

namespace {

const QString kPedido = QStringLiteral("SEQUENCIAL_PEDIDO");

// One card step on a fresh client; anything but "OK" ends the cancellation.
void passo(const std::function<QString(TCieloCheckout &, QString &)> &step, QString *answer = nullptr)
{
    // The step fills retorno through its reference parameter and returns its status as resultado.
    QString retorno, resultado;
    // Messages from both exception types become resultado, so they end in the same TmError as a
    // non-"OK" answer. Other exception types propagate unchanged.
    try {
        TCieloCheckout checkout;
        resultado = step(checkout, retorno);
    } catch (const TmError &e) {
        resultado = e.message();
    } catch (const std::exception &e) {
        resultado = QString::fromLocal8Bit(e.what());
    }
    // The comparison is exact and case-sensitive.
    if (resultado != QLatin1String("OK"))
        throw TmError(Cancellation::erroCielo(resultado));
    if (answer)
        *answer = retorno;
}

} // namespace

Cancellation::Cancellation(QObject *parent) : QObject(parent)
{
    m_motivos = new DataSet(QStringLiteral("CDS_Motivo"), this);
    m_motivos->setSql(sqlStatement(QStringLiteral("followup/q_motivo_cancelamento")));
}

void Cancellation::abreMotivos()
{
    m_motivos->close();
    m_motivos->open();
    // Key 0 is the blank first row, so no motive starts out chosen.
    m_motivos->locate(QStringLiteral("SEQUENCIAL_MOTIVO_CANCELAMENTO"), 0);
}

QString Cancellation::erroCielo(const QString &detalhe)
{
    return QStringLiteral("Erro ao comunicar com a Cielo ") + QLatin1Char('\r') + detalhe;
}

bool Cancellation::CancelaPagamentoCielo(const QString &pedidoTexto)
{
    // The text form of the order key is converted back to a number for the query.
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("followup/q_pedido_cartao")), {{kPedido, pedidoTexto.toDouble()}});
    // An unknown order or one not paid by card ("CT") has nothing to undo and may be cancelled.
    if (!q.next() || q.value(QStringLiteral("TIPO")).toString() != QLatin1String("CT"))
        return true;
    if (q.value(QStringLiteral("TIPO_INTEGRACAO_API")).toInt() != 1)
        return false;
    const QString idLink = q.value(QStringLiteral("ID_LINK")).toString();
    QString orderNumber = q.value(QStringLiteral("ORDER_NUMBER_LINK")).toString();
    // The query is released before the service calls that follow.
    q.finish();

    // With no stored order number it is looked up through the link and read from the JSON answer's
    // orderNumber. If it is still empty, no void is attempted.
    if (orderNumber.isEmpty()) {
        QString resposta;
        passo([&](TCieloCheckout &c, QString &r) { return c.ConsultarPagamentoIDLink(pedidoTexto, r); }, &resposta);
        orderNumber = TCieloCheckout::getCamposJsonString(resposta, QStringLiteral("orderNumber"));
    }
    if (!orderNumber.isEmpty()) {
        // a void that went through before a later step failed is not sent again
        bool cancelada = false;
        try {
            // Only a TmError is re-wrapped with the card-service prefix. Other exceptions pass
            // through as they are.
            cancelada = TCieloCheckout().TransacaoCancelada(pedidoTexto);
        } catch (const TmError &e) {
            throw TmError(erroCielo(e.message()));
        }
        if (!cancelada)
            passo([&](TCieloCheckout &c, QString &r) { return c.CancelarTransacao(pedidoTexto, r); });
    }
    if (!idLink.isEmpty())
        passo([&](TCieloCheckout &c, QString &r) { return c.ExcluirLinkPagamento(pedidoTexto, r); });
    return true;
}

bool Cancellation::confirmar(double motivo)
{
    // Motive 0 is the blank row.
    if (motivo == 0) {
        Notices::warning(QStringLiteral("É Necessário Informar o Motivo de Cancelamento!"));
        return false;
    }
    {
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("followup/q_permissao_cancelar")));
        // No row, a null value or 0 all refuse.
        if (!q.next() || q.value(0).isNull() || q.value(0).toInt() == 0) {
            Notices::warning(QStringLiteral("Usuário sem pemissão para cancelar o pedido!"));
            return false;
        }
    }
    // The order key is sent as integer text, so 1234.0 becomes "1234".
    const QString texto = QString::number(qint64(pedido));
    if (!CancelaPagamentoCielo(texto)) {
        // the order is left as it is; the operator is told why
        Notices::warning(QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique."));
        return false;
    }
    // The card steps finish before this transaction opens, so a card failure throws before any
    // database write in this method.
    Transaction t;
    execSql(sqlStatement(QStringLiteral("followup/cancelar_pedido")),
            {{QStringLiteral("sequencial_pedido"), pedido}, {QStringLiteral("sequencial_motivo"), motivo}});
    t.commit();
    return true;
}
