#pragma once
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>
#include <memory>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QTcpServer;

// A stand-in for the card payment-link service on loopback, speaking real HTTP
// (or HTTPS with the test certificates of tests/support/certs). It serves every
// route of the service under any base path:
//   POST   .../token                         "Token" (Basic credentials)
//   POST   .../products                      "CriarLinkPagamento"
//   PUT    .../products/{id}                 "AtualizarLinkPagamento"
//   GET    .../products/{id}                 "ConsultarLinkPagamento"
//   DELETE .../products/{id}                 "ExcluirLinkPagamento"
//   GET    .../products/{id}/payments        "ConsultarPagamentoIDLink"
//   GET    .../orders/{number}               "ConsultarPagamentoCheckoutOrderNumber"
//   PUT    .../orders/{number}/capture       "CapturarTransacao"
//   PUT    .../orders/{number}/void          "CancelarTransacao"
// Every route but the token checks the Bearer token it issued. Every request is
// recorded raw. Replies can be scripted per route; without a script the mock
// answers as the service would, keeping the links it created, and refuses (400)
// what the service documents as refused: a token request of another grant or
// content, a link whose price or weight is not a whole number of cents or grams,
// a soft descriptor longer than 13 characters or with blanks, a second capture,
// a partial void of a payment not captured, a void of a voided one.
class PaymentMock : public QObject {
    Q_OBJECT
public:
    enum class Tls { Off, On, Untrusted };
    enum class Fault {
        None,
        Hang,     // never answer
        Close,    // close the connection without an answer
        Redirect, // 307 to redirectTo (same path and query)
        HandleThenClose, // carry the request out, then close the connection unanswered
    };

    struct Request {
        QByteArray method;
        QString path;  // decoded
        QByteArray rawPath;
        QString query; // as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QString route; // one of the names above, empty when none matched
        QByteArray header(const QByteArray &name) const;
    };

    struct Reply {
        int status = 200;
        QByteArray body; // sent as it is; empty: no body
        QByteArray contentType = "application/json";
        Fault fault = Fault::None;
        QUrl redirectTo;
        static Reply json(int status, const QByteArray &body)
        {
            Reply r;
            r.status = status;
            r.body = body;
            return r;
        }
        static Reply empty(int status) { return json(status, {}); }
        static Reply withFault(Fault f, const QUrl &to = {})
        {
            Reply r;
            r.fault = f;
            r.redirectTo = to;
            return r;
        }
    };

    explicit PaymentMock(QObject *parent = nullptr);
    ~PaymentMock() override;

    // Listens on a free port of the address (or the given port); false when it cannot.
    bool start(Tls tls = Tls::Off, quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const { return m_port; }
    // "http(s)://127.0.0.1:port/"
    QUrl baseUrl() const;

    void setCredentials(const QString &user, const QString &password);
    void setTokenLifetime(int seconds) { m_lifetime = seconds; }
    // The token the next token request issues ("token-<n>" otherwise).
    void setNextToken(const QString &token) { m_nextToken = token; }
    QString lastToken() const { return m_lastToken; }

    // Replies for the next requests of a route, in order; afterwards the default.
    void script(const QString &route, const Reply &reply);
    void clearScripts() { m_scripts.clear(); }

    // A paid order the service knows: found through the link and by its number.
    void setPayment(const QString &linkId, const QString &orderNumber, const QString &status, qint64 priceCents);
    // The status of a payment as the service now holds it; empty when unknown.
    QString paymentStatus(const QString &orderNumber) const;
    // Links the service holds.
    QStringList links() const { return m_products.keys(); }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsOf(const QString &route) const;
    void clearRequests() { m_requests.clear(); }

    // The test certificate authority's certificate (PEM file).
    static QString caFile();
    // A loopback port that was free a moment ago and on which nothing listens.
    static quint16 refusedPort();

signals:
    void requestReceived();

private:
    struct Product {
        QByteArray json;
        qint64 price = 0;
    };
    struct Payment {
        QString orderNumber, status;
        qint64 price = 0;
        bool captured = false;
    };

    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    Reply defaultReply(const Request &r, const QStringList &captures);
    Reply linkReply(const Request &r, const QString &id);
    Reply transactionReply(const Request &r, Payment &p);
    bool bearerOk(const Request &r) const;
    bool basicOk(const Request &r) const;

    std::unique_ptr<QHttpServer> m_server;
    Tls m_tls = Tls::Off;
    quint16 m_port = 0;
    QString m_user = QStringLiteral("mock-user"), m_password = QStringLiteral("mock-password");
    int m_lifetime = 1200;
    int m_tokenCount = 0;
    QString m_nextToken, m_lastToken;
    QSet<QString> m_tokens;
    QHash<QString, QList<Reply>> m_scripts;
    QHash<QString, Product> m_products;
    QHash<QString, Payment> m_paymentsByLink;
    int m_productCount = 0;
    QList<Request> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_hanging;
};
