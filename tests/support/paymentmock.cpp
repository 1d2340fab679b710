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

#ifndef TM_SOURCE_DIR
#error TM_SOURCE_DIR must name the checkout
#endif

namespace {

QString certPath(const char *name)
{
    return QStringLiteral(TM_SOURCE_DIR "/tests/support/certs/") + QLatin1String(name);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("payment mock: cannot read %s", qPrintable(path));
    return f.readAll();
}

QString isoNow(qint64 addSeconds = 0)
{
    return QDateTime::currentDateTimeUtc().addSecs(addSeconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

struct RouteRule {
    QString name;
    QByteArray method;
    QRegularExpression path;
};

const QList<RouteRule> &routeRules()
{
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

} // namespace

QByteArray PaymentMock::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

PaymentMock::PaymentMock(QObject *parent) : QObject(parent) {}

PaymentMock::~PaymentMock()
{
    m_hanging.clear();
    m_server.reset();
}

bool PaymentMock::start(Tls tls, quint16 port, const QHostAddress &address)
{
    m_tls = tls;
    m_server = std::make_unique<QHttpServer>();
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder));
    });
    if (tls != Tls::Off) {
        const bool trusted = tls == Tls::On;
        const QSslCertificate cert(readFile(certPath(trusted ? "server.pem" : "untrusted.pem")), QSsl::Pem);
        const QSslKey key(readFile(certPath(trusted ? "server.key" : "untrusted.key")), QSsl::Rsa, QSsl::Pem);
        m_server->sslSetup(cert, key);
    }
    m_port = m_server->listen(address, port);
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
    m_scripts[route].append(reply);
}

void PaymentMock::setPayment(const QString &linkId, const QString &orderNumber, const QString &status,
                             qint64 priceCents)
{
    m_paymentsByLink.insert(linkId, Payment{orderNumber, status, priceCents});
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
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

bool PaymentMock::basicOk(const Request &r) const
{
    const QByteArray expected = "Basic " + (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64();
    return r.header("Authorization") == expected;
}

bool PaymentMock::bearerOk(const Request &r) const
{
    const QByteArray auth = r.header("Authorization");
    return auth.startsWith("Bearer ") && m_tokens.contains(QString::fromUtf8(auth.mid(7)));
}

void PaymentMock::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    Request r;
    const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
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
        const auto m = rule.path.match(QString::fromUtf8(r.rawPath));
        if (!m.hasMatch())
            continue;
        r.route = rule.name;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            captures << QUrl::fromPercentEncoding(m.captured(i).toUtf8());
        break;
    }
    m_requests.append(r);

    Reply reply;
    QList<Reply> &queue = m_scripts[r.route];
    if (!queue.isEmpty())
        reply = queue.takeFirst();
    else
        reply = defaultReply(r, captures);
    emit requestReceived();
    // answers go out at once, not held back for the client's acknowledgement
    if (QTcpSocket *s = responder.socket())
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    switch (reply.fault) {
    case Fault::Hang:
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
    if (r.route.isEmpty())
        return Reply::empty(404);
    if (r.route == QLatin1String("Token")) {
        if (!basicOk(r))
            return Reply::json(401, R"({"message":"Invalid credentials"})");
        m_lastToken = m_nextToken.isEmpty() ? QStringLiteral("token-%1").arg(++m_tokenCount) : m_nextToken;
        m_nextToken.clear();
        m_tokens.insert(m_lastToken);
        return Reply::json(200, compact({{QStringLiteral("access_token"), m_lastToken},
                                         {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                         {QStringLiteral("expires_in"), m_lifetime}}));
    }
    if (!bearerOk(r))
        return Reply::json(401, R"({"message":"Authorization has been denied for this request."})");

    const QString id = captures.value(0);
    if (r.route == QLatin1String("CriarLinkPagamento") || r.route == QLatin1String("AtualizarLinkPagamento")) {
        const QJsonObject in = QJsonDocument::fromJson(r.body).object();
        QString linkId = id;
        if (r.route == QLatin1String("CriarLinkPagamento")) {
            linkId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            ++m_productCount;
        } else if (!m_products.contains(linkId)) {
            return Reply::empty(404);
        }
        const qint64 price = in.value(QStringLiteral("price")).toString().toLongLong();
        QJsonObject out{{QStringLiteral("id"), linkId},
                        {QStringLiteral("shortUrl"), QStringLiteral("https://link.example/") + linkId.left(8)},
                        {QStringLiteral("type"), in.value(QStringLiteral("Type"))},
                        {QStringLiteral("name"), in.value(QStringLiteral("name"))},
                        {QStringLiteral("price"), price},
                        {QStringLiteral("expirationDate"), isoNow(10 * 86400)}};
        m_products.insert(linkId, Product{compact(out), price});
        return Reply::json(r.route == QLatin1String("CriarLinkPagamento") ? 201 : 200, compact(out));
    }
    if (r.route == QLatin1String("ConsultarLinkPagamento")) {
        if (!m_products.contains(id))
            return Reply::empty(404);
        return Reply::json(200, m_products.value(id).json);
    }
    if (r.route == QLatin1String("ExcluirLinkPagamento")) {
        if (!m_products.remove(id))
            return Reply::empty(404);
        return Reply::empty(204);
    }
    if (r.route == QLatin1String("ConsultarPagamentoIDLink")) {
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
    Payment &p = m_paymentsByLink[link];
    if (r.route == QLatin1String("CapturarTransacao")) {
        p.status = QStringLiteral("Paid");
        return Reply::json(200, R"({"status":2})");
    }
    if (r.route == QLatin1String("CancelarTransacao")) {
        p.status = QStringLiteral("Voided");
        return Reply::json(200, R"({"status":5})");
    }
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
