#pragma once
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

class TCorvantaCheckoutConn;
class OrderedJsonObject;

// The card payment-link operations for one order. Each takes the order key as
// decimal text, does its whole exchange (read the order, renew the access token,
// send one request, store the outcome on the order and in the card-transaction
// history) on a connection of its own, and returns "OK" or a message; it never
// throws. AJsonRetorno receives the service's answer (empty when nothing was sent).
// Create a fresh instance for each operation.
class TCieloCheckout : public QObject {
    Q_OBJECT
public:
    explicit TCieloCheckout(QObject *parent = nullptr);
    ~TCieloCheckout() override;

    // An order that already has a link gets no second one: "OK", nothing sent.
    QString CriarLinkPagamento(const QString &AIdPedido, QString &AJsonRetorno);
    QString AtualizarLinkPagamento(const QString &AIdPedido, QString &AJsonRetorno);
    QString ConsultarLinkPagamento(const QString &AIdPedido, QString &AJsonRetorno);
    QString ExcluirLinkPagamento(const QString &AIdPedido, QString &AJsonRetorno);
    QString ConsultarPagamentoIDLink(const QString &AIdPedido, QString &AJsonRetorno);
    QString ConsultarPagamentoCheckoutOrderNumber(const QString &AIdPedido, QString &AJsonRetorno);
    QString CapturarTransacao(const QString &AIdPedido, QString &AJsonRetorno);
    QString CancelarTransacao(const QString &AIdPedido, QString &AJsonRetorno);

    // Whether the order's card payment is already cancelled here (card situation
    // "C"): a cancellation retried after a partial failure skips the void then.
    // Throws TmError on a database error.
    bool TransacaoCancelada(const QString &AIdPedido);

    // The value of the first member of that name (case and surrounding blanks
    // ignored), depth first in document order; empty when absent or on any error.
    static QString getCamposJsonString(const QString &json, const QString &value);
    // Payment status word to code (1 to 8), 0 when unknown; case is ignored.
    static int StatusPagamento(const QString &word);

    // Host application name; "KelpoCRM" describes links with product names only.
    static void setNomeAplicacao(const QString &name);
    static QString nomeAplicacao();

    // Longest soft descriptor (the text on the card statement) the service takes.
    static constexpr int SoftDescriptorMax = 13;
    // Longest token lifetime taken from the service, in seconds (a day).
    static constexpr qint64 MaxTokenLifetime = 86400;
    // Longest access token kept (the size of INTEGRACAO_API.TOKEN).
    static constexpr qsizetype MaxTokenLength = 4000;

    // Statements the last operation ran on its connection.
    int statementsRun() const { return m_statements; }

private:
    struct Pedido;
    struct Operation;
    struct Situacao;
    QString run(const QString &AIdPedido, QString &AJsonRetorno, const Operation &op);
    static Pedido lePedido(TCorvantaCheckoutConn &conn, double key);
    static void marcaPendente(TCorvantaCheckoutConn &conn, double pedido, const QString &operacao);
    Situacao situacaoNoServico(TCorvantaCheckoutConn &conn, const Pedido &p, const QString &chave);
    static void storeSurvivingDisconnects(TCorvantaCheckoutConn &conn, const std::function<void()> &store,
                                          bool answered);
    bool AutorizacaoVigente(TCorvantaCheckoutConn &conn, double pedido);
    void AtualizaToken(TCorvantaCheckoutConn &conn, const QString &idApi, const QString &chave);

    int m_statements = 0;
};
