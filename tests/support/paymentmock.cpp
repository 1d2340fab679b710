/*
 * Mock of a payment service's HTTP API, optionally over TLS, for tests. handle records each
 * request, finds its route by method and encoded path, and replies with the next scripted reply
 * for that route or else with defaultReply; a scripted fault can hang, drop, redirect or run the
 * default logic and then drop. defaultReply issues bearer tokens for Basic credentials, then keeps
 * payment links in m_products and payments in m_paymentsByLink, keyed by link id. Capture and void
 * change those payments in place. A token must be fetched before any other route, or it gets 401.
 */
#include "support/paymentmock.h"

#include <QDateTime>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <QUrlQuery>

#include <cmath>
#include <optional>

#ifndef TM_SOURCE_DIR
#error TM_SOURCE_DIR must name the checkout
#endif

namespace {

QString certPath(const char *name)
{
    // TM_SOURCE_DIR is fixed at compile time, so the certificates are read from the checkout, not
    // from the build tree.
    return QStringLiteral(TM_SOURCE_DIR "/tests/support/certs/") + QLatin1String(name);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // qFatal ends the test process, so a missing certificate stops the run instead of starting a
    // server without TLS.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("payment mock: cannot read %s", qPrintable(path));
    return f.readAll();
}

QString isoNow(qint64 addSeconds = 0)
{
    // UTC with no zone suffix; a negative offset dates the value in the past, such as -3600 for
    // one hour ago.
    return QDateTime::currentDateTimeUtc().addSecs(addSeconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

struct RouteRule {
    // Route name used as the key for scripts and requestsOf.
    QString name;
    QByteArray method;
    QRegularExpression path;
};

const QList<RouteRule> &routeRules()
{
    // Patterns are anchored only at the end, so any path prefix is accepted: GET
    // "/api/v2/products/abc" is ConsultarLinkPagamento with capture "abc". The first rule matching
    // both method and path is used.
    static const QList<RouteRule> rules{
        {QStringLiteral("Token"), "POST", QRegularExpression(QStringLiteral("/token$"))},
        {QStringLiteral("CriarLinkPagamento"), "POST", QRegularExpression(QStringLiteral("/products$"))},
        {QStringLiteral("AtualizarLinkPagamento"), "PUT", QRegularExpression(QStringLiteral("/products/([^/]+)$"))},
        {QStringLiteral("ConsultarLinkPagamento"), "GET", QRegularExpression(QStringLiteral("/products/([^/]+)$"))},
        {QStringLiteral("ExcluirLinkPagamento"), "DELETE", QRegularExpression(QStringLiteral("/products/([^/]+)$"))},
        {QStringLiteral("ConsultarPagamentoIDLink"), "GET",
         QRegularExpression(QStringLiteral("/products/([^/]+)/payments$"))},
        {QStringLiteral("ConsultarPagamentoCheckoutOrderNumber"), "GET",
         QRegularExpression(QStringLiteral("/orders/([^/]+)$"))},
        {QStringLiteral("CapturarTransacao"), "PUT", QRegularExpression(QStringLiteral("/orders/([^/]+)/capture$"))},
        {QStringLiteral("CancelarTransacao"), "PUT", QRegularExpression(QStringLiteral("/orders/([^/]+)/void$"))},
    };
    return rules;
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

PaymentMock::Reply refused(const QString &message)
{
    // Error replies are status 400 with a JSON body holding only a message member.
    return PaymentMock::Reply::json(400, compact({{QStringLiteral("message"), message}}));
}

// A member whatever the case of its name, as the service binds them.
QJsonValue anyCase(const QJsonObject &o, const QString &name)
{
    // Keys are visited in the object's sorted order and the first case-insensitive match is
    // returned; Undefined marks an absent member so callers can tell it from null.
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

// A whole number given as a number or as a string of digits.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    // Doubles must be non-negative, integral and below 9e15, which keeps them exact as integers:
    // 1500 passes, 15.5 and -1 fail.
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d >= 0 && d < 9.0e15 && d == std::trunc(d))
            return qint64(d);
        return std::nullopt;
    }
    // Strings must be 1 to 15 digits: "0042" gives 42, while "-5", "1e3" and "" give nothing.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (v.isString() && digits.match(v.toString()).hasMatch())
        return v.toString().toLongLong();
    return std::nullopt;
}

std::optional<qint64> amountOf(const QString &query)
{
    // Reads the raw query without percent-decoding and takes the first "amount=" pair:
    // "amount=500&x=1" gives 500, "amount=" gives nothing, and "amountX=5" is not a match.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts))
        if (pair.startsWith(QLatin1String("amount=")))
            return wholeNumber(QJsonValue(pair.mid(7)));
    return std::nullopt;
}

} // namespace

QByteArray PaymentMock::Request::header(const QByteArray &name) const
{
    // First header whose name matches in any case; empty when absent.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

PaymentMock::PaymentMock(QObject *parent) : QObject(parent) {}

PaymentMock::~PaymentMock()
{
    // Hung responders are dropped before the server that accepted their connections.
    m_hanging.clear();
    m_server.reset();
}

bool PaymentMock::start(Tls tls, quint16 port, const QHostAddress &address)
{
    m_tls = tls;
    // A new server on every call; no routes are registered, so the missing handler receives every
    // request.
    m_server = std::make_unique<QHttpServer>();
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder));
    });
    if (tls != Tls::Off) {
        // Tls::On loads the certificate meant to verify against caFile; any other non-Off mode
        // loads the untrusted pair.
        const bool trusted = tls == Tls::On;
        const QSslCertificate cert(readFile(certPath(trusted ? "server.pem" : "untrusted.pem")), QSsl::Pem);
        const QSslKey key(readFile(certPath(trusted ? "server.key" : "untrusted.key")), QSsl::Rsa, QSsl::Pem);
        m_server->sslSetup(cert, key);
    }
    m_port = m_server->listen(address, port);
    // listen gives 0 on failure, so false means nothing is listening.
    return m_port != 0;
}

QUrl PaymentMock::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(m_tls == Tls::Off ? "http" : "https").arg(m_port));
}

void PaymentMock::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void PaymentMock::script(const QString &route, const Reply &reply)
{
    // Replies queue per route in order and each is used once; the empty route name queues replies
    // for requests that match no route.
    m_scripts[route].append(reply);
}

void PaymentMock::setPayment(const QString &linkId, const QString &orderNumber, const QString &status,
                             qint64 priceCents)
{
    // Replaces any payment for the link; a status of Paid in any case counts as already captured,
    // which allows a partial void.
    m_paymentsByLink.insert(linkId, Payment{orderNumber, status, priceCents,
                                            status.compare(QLatin1String("Paid"), Qt::CaseInsensitive) == 0});
}

QString PaymentMock::paymentStatus(const QString &orderNumber) const
{
    // Scans in hash order and returns the first payment with that order number; empty when none
    // matches.
    for (const Payment &p : m_paymentsByLink)
        if (p.orderNumber == orderNumber)
            return p.status;
    return {};
}

QList<PaymentMock::Request> PaymentMock::requestsOf(const QString &route) const
{
    QList<Request> out;
    for (const Request &r : m_requests)
        if (r.route == route)
            out << r;
    return out;
}

QString PaymentMock::caFile()
{
    return certPath("ca.pem");
}

quint16 PaymentMock::refusedPort()
{
    // Binds an ephemeral port and closes it again, giving a port that had no listener left when
    // this returns.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool PaymentMock::basicOk(const Request &r) const
{
    // Exact byte comparison, so the header must be "Basic " followed by base64 of user:password in
    // UTF-8.
    const QByteArray expected = "Basic " + (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64();
    return r.header("Authorization") == expected;
}

bool PaymentMock::bearerOk(const Request &r) const
{
    const QByteArray auth = r.header("Authorization");
    // Accepts any token issued earlier; issued tokens are only added, never removed here.
    return auth.startsWith("Bearer ") && m_tokens.contains(QString::fromUtf8(auth.mid(7)));
}

void PaymentMock::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    Request r;
    const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    // Method taken from the enum key, uppercased: Get becomes "GET", matching the rule table.
    r.method = QByteArray(methods.valueToKey(int(request.method()))).toUpper();
    r.path = request.url().path();
    r.rawPath = request.url().path(QUrl::FullyEncoded).toUtf8();
    r.query = request.url().query(QUrl::FullyEncoded);
    r.headers = request.headers();
    r.body = request.body();

    QStringList captures;
    for (const RouteRule &rule : routeRules()) {
        if (rule.method != r.method)
            continue;
        // Matching runs on the encoded path so an encoded slash stays inside one segment; the
        // capture is decoded afterwards: "/products/a%2Fb" gives id "a/b".
        const auto m = rule.path.match(QString::fromUtf8(r.rawPath));
        if (!m.hasMatch())
            continue;
        r.route = rule.name;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            captures << QUrl::fromPercentEncoding(m.captured(i).toUtf8());
        break;
    }
    // Recorded before the reply is chosen, so faulted and hung requests are still listed.
    m_requests.append(r);

    Reply reply;
    // operator[] creates an empty queue on first use; unmatched requests look under the empty
    // route name.
    QList<Reply> &queue = m_scripts[r.route];
    if (!queue.isEmpty())
        reply = queue.takeFirst();
    else
        reply = defaultReply(r, captures);
    emit requestReceived();
    // answers go out at once, not held back for the client's acknowledgement
    if (QTcpSocket *s = responder.socket())
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // Runs the default logic for its side effects (a token issued, a link created, a capture) and
    // then aborts the connection without any reply.
    if (reply.fault == Fault::HandleThenClose) {
        defaultReply(r, captures);
        if (QTcpSocket *s = responder.socket())
            s->abort();
        return;
    }
    switch (reply.fault) {
    case Fault::HandleThenClose:
        break;
    case Fault::Hang:
        // The responder is kept alive in m_hanging, holding the connection open until the mock is
        // destroyed.
        m_hanging.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        return;
    case Fault::Close:
        if (QTcpSocket *s = responder.socket())
            s->abort();
        return;
    case Fault::Redirect: {
        QUrl to = reply.redirectTo.resolved(QUrl(QString::fromUtf8(r.rawPath.mid(1))));
        to.setQuery(r.query, QUrl::StrictMode);
        responder.write(QByteArray(), {{"Location", to.toEncoded()}},
                        QHttpServerResponder::StatusCode::TemporaryRedirect);
        return;
    }
    case Fault::None:
        break;
    }
    const auto status = QHttpServerResponder::StatusCode(reply.status);
    if (reply.body.isEmpty())
        responder.write(QByteArray(), {{"Content-Length", "0"}}, status);
    else
        responder.write(reply.body, {{"Content-Type", reply.contentType}}, status);
}

PaymentMock::Reply PaymentMock::defaultReply(const Request &r, const QStringList &captures)
{
    // An unmatched path gets an empty 404 without any authentication check.
    if (r.route.isEmpty())
        return Reply::empty(404);
    if (r.route == QLatin1String("Token")) {
        if (!basicOk(r))
            return Reply::json(401, R"({"message":"Invalid credentials"})");
        // Media type with parameters stripped and lowercased, so "Application/JSON; charset=utf-8"
        // becomes "application/json".
        const QByteArray type = r.header("Content-Type").split(';').first().trimmed().toLower();
        const QByteArray body = r.body.trimmed();
        bool grantOk = false;
        // A form body needs grant_type=client_credentials. A JSON or untyped body passes when
        // empty, or when it is an object whose grant_type in any case is that text, absent, or not
        // a string. Any other content type fails.
        if (type == "application/x-www-form-urlencoded")
            grantOk = QUrlQuery(QString::fromUtf8(body)).queryItemValue(QStringLiteral("grant_type"))
                      == QLatin1String("client_credentials");
        else if (type == "application/json" || type.isEmpty())
            grantOk = body.isEmpty() || (QJsonDocument::fromJson(body).isObject()
                                         && anyCase(QJsonDocument::fromJson(body).object(), QStringLiteral("grant_type"))
                                                .toString(QStringLiteral("client_credentials"))
                                                == QLatin1String("client_credentials"));
        if (!grantOk)
            return Reply::json(400, R"({"error":"unsupported_grant_type"})");
        // A preset next token is used once and cleared; otherwise tokens run token-1, token-2 and
        // so on.
        m_lastToken = m_nextToken.isEmpty() ? QStringLiteral("token-%1").arg(++m_tokenCount) : m_nextToken;
        m_nextToken.clear();
        m_tokens.insert(m_lastToken);
        return Reply::json(200, compact({{QStringLiteral("access_token"), m_lastToken},
                                         {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                         {QStringLiteral("expires_in"), m_lifetime}}));
    }
    if (!bearerOk(r))
        return Reply::json(401, R"({"message":"Authorization has been denied for this request."})");

    // Empty for CriarLinkPagamento, whose path has no capture.
    const QString id = captures.value(0);
    if (r.route == QLatin1String("CriarLinkPagamento") || r.route == QLatin1String("AtualizarLinkPagamento"))
        return linkReply(r, id);
    if (r.route == QLatin1String("ConsultarLinkPagamento")) {
        if (!m_products.contains(id))
            return Reply::empty(404);
        return Reply::json(200, m_products.value(id).json);
    }
    if (r.route == QLatin1String("ExcluirLinkPagamento")) {
        // remove returns the number removed, so zero means an unknown link.
        if (!m_products.remove(id))
            return Reply::empty(404);
        return Reply::empty(204);
    }
    if (r.route == QLatin1String("ConsultarPagamentoIDLink")) {
        // Payments are found by link id even when no product was created for that link.
        if (!m_products.contains(id) && !m_paymentsByLink.contains(id))
            return Reply::empty(404);
        QJsonArray orders;
        if (m_paymentsByLink.contains(id)) {
            const Payment p = m_paymentsByLink.value(id);
            orders.append(QJsonObject{
                {QStringLiteral("$id"), QStringLiteral("2")},
                {QStringLiteral("orderNumber"), p.orderNumber},
                {QStringLiteral("createdDate"), isoNow(-3600)},
                {QStringLiteral("payment"),
                 QJsonObject{{QStringLiteral("$id"), QStringLiteral("3")},
                             {QStringLiteral("price"), p.price},
                             {QStringLiteral("numberOfPayments"), 1},
                             {QStringLiteral("createdDate"), isoNow(-3600)},
                             {QStringLiteral("status"), p.status}}}});
        }
        return Reply::json(200, compact({{QStringLiteral("$id"), QStringLiteral("1")},
                                         {QStringLiteral("productId"), id},
                                         {QStringLiteral("createdDate"), isoNow(-7200)},
                                         {QStringLiteral("orders"), orders}}));
    }
    // by order number
    QString link;
    for (auto it = m_paymentsByLink.constBegin(); it != m_paymentsByLink.constEnd(); ++it)
        if (it->orderNumber == id)
            link = it.key();
    if (link.isEmpty())
        return Reply::empty(404);
    // Taken by reference so capture and void change the stored payment.
    Payment &p = m_paymentsByLink[link];
    if (r.route == QLatin1String("CapturarTransacao") || r.route == QLatin1String("CancelarTransacao"))
        return transactionReply(r, p);
    return Reply::json(
        200, compact({{QStringLiteral("orderNumber"), p.orderNumber},
                      {QStringLiteral("cart"),
                       QJsonObject{{QStringLiteral("items"),
                                    QJsonArray{QJsonObject{{QStringLiteral("unitPrice"), p.price}}}}}},
                      {QStringLiteral("payment"),
                       QJsonObject{{QStringLiteral("createdDate"), isoNow(-3600)},
                                   {QStringLiteral("finishedDate"), isoNow(-3000)},
                                   {QStringLiteral("status"), p.status},
                                   {QStringLiteral("authorizationCode"), QStringLiteral("123456")},
                                   {QStringLiteral("brand"), QStringLiteral("Visa")}}}}));
}

// Checks price, weight, name and softDescriptor in that order, and the first failure returns 400.
// Creation makes a new UUID id and answers 201; an update needs an existing id and answers 200.
// The stored JSON is rebuilt only from this request, so members it omits are dropped.
PaymentMock::Reply PaymentMock::linkReply(const Request &r, const QString &id)
{
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    if (!doc.isObject())
        return refused(QStringLiteral("The request is invalid."));
    const QJsonObject in = doc.object();
    const auto price = wholeNumber(anyCase(in, QStringLiteral("price")));
    // Zero or a missing price is refused as well as a non-integral one.
    if (!price || *price <= 0)
        return refused(QStringLiteral("Price must be a whole number of cents."));
    const QJsonValue weight = anyCase(in, QStringLiteral("weight"));
    if (!weight.isUndefined() && !wholeNumber(weight))
        return refused(QStringLiteral("Weight must be a whole number of grams."));
    if (anyCase(in, QStringLiteral("name")).toString().trimmed().isEmpty())
        return refused(QStringLiteral("Name is required."));
    const QJsonValue soft = anyCase(in, QStringLiteral("softDescriptor"));
    if (!soft.isUndefined()
        && (soft.toString().size() > 13 || soft.toString().contains(QRegularExpression(QStringLiteral("\\s")))))
        return refused(QStringLiteral("SoftDescriptor must have at most 13 characters and no blanks."));
    QString linkId = id;
    const bool creation = r.route == QLatin1String("CriarLinkPagamento");
    if (creation) {
        linkId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        ++m_productCount;
    } else if (!m_products.contains(linkId)) {
        return Reply::empty(404);
    }
    // The short URL uses the first 8 characters of the id.
    QJsonObject out{{QStringLiteral("id"), linkId},
                    {QStringLiteral("shortUrl"), QStringLiteral("https://link.example/") + linkId.left(8)},
                    {QStringLiteral("type"), anyCase(in, QStringLiteral("type"))},
                    {QStringLiteral("name"), anyCase(in, QStringLiteral("name"))},
                    {QStringLiteral("price"), *price}};
    const QJsonValue expiration = anyCase(in, QStringLiteral("expirationDate"));
    if (!expiration.isUndefined())
        out.insert(QStringLiteral("expirationDate"), expiration);
    m_products.insert(linkId, Product{compact(out), *price});
    return Reply::json(creation ? 201 : 200, compact(out));
}

PaymentMock::Reply PaymentMock::transactionReply(const Request &r, Payment &p)
{
    const std::optional<qint64> amount = amountOf(r.query);
    // Any query containing "amount" is checked: with price 1000, amount=1500, amount=0 or
    // amount=abc is refused.
    if (r.query.contains(QLatin1String("amount")) && (!amount || *amount <= 0 || *amount > p.price))
        return refused(QStringLiteral("Invalid amount."));
    const QString status = p.status.toUpper();
    if (r.route == QLatin1String("CapturarTransacao")) {
        // Capture needs status Authorized in any case and no earlier capture; it then sets Paid.
        if (p.captured || status != QLatin1String("AUTHORIZED"))
            return refused(QStringLiteral("Transaction cannot be captured."));
        p.captured = true;
        p.status = QStringLiteral("Paid");
        return Reply::json(200, R"({"success":true,"status":2,"returnCode":"6","returnMessage":"Operation Successful"})");
    }
    // Void is allowed from Authorized or Paid and leaves Voided, so a second void is refused.
    if (status != QLatin1String("AUTHORIZED") && status != QLatin1String("PAID"))
        return refused(QStringLiteral("Transaction cannot be voided."));
    // A partial void, one with an amount, needs a captured payment, either captured here or set up
    // as Paid.
    if (amount && !p.captured)
        return refused(QStringLiteral("A partial void needs a captured transaction."));
    p.status = QStringLiteral("Voided");
    return Reply::json(200, R"({"success":true,"status":5,"returnCode":"9","returnMessage":"Operation Successful"})");
}
