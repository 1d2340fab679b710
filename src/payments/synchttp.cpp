/*
 * Performs one blocking HTTP request per send call. The URL and credentials are checked first.
 * Then a QNetworkRequest is built with same-origin redirects, no HTTP/2, no cache and a one-shot
 * body, and a local event loop waits for the reply or the timer. Handlers on the reply abort it
 * when the announced or buffered size passes MaxBody, and they collect the TLS error texts. After
 * the wait, the first matching case among time-out, size, redirect, answered status and network
 * errors decides the Response. The reply is deleted before returning.
 */
#include "payments/synchttp.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include <cstring>

namespace {

// A request body that can be read only once, so that the network layer fails
// instead of sending the request a second time after the connection closed.
class OneShotBody : public QIODevice {
public:
    // The body is opened read-only at construction. Because seek and reset are refused and
    // isSequential is true, the network layer cannot rewind it to send the body again, and fails
    // instead.
    explicit OneShotBody(const QByteArray &data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool seek(qint64) override { return false; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_pos >= m_data.size() && QIODevice::bytesAvailable() == 0; }

protected:
    // Copies at most max bytes from the current position. It returns -1 once every byte has been
    // read, and returns 0 only when max is 0 with data left. Example: a 10-byte body read with max
    // 4 gives 4, 4, 2 and then -1.
    qint64 readData(char *out, qint64 max) override
    {
        const qint64 n = qMin(max, qint64(m_data.size()) - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// Keeps only scheme, host and port; used to compare a redirect target with the request's origin
// and to name it in messages.
QString originOf(const QUrl &url)
{
    return url.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

} // namespace

// A time-out of zero or less falls back to 30000 ms.
SyncHttp::SyncHttp(int timeoutMs)
    : m_timeoutMs(timeoutMs > 0 ? timeoutMs : 30000), m_nam(new QNetworkAccessManager)
{
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

SyncHttp::~SyncHttp()
{
    delete m_nam;
}

bool SyncHttp::isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

SyncHttp::Response SyncHttp::send(const Request &in)
{
    Response out;
    QUrl url = in.url;
    // Any user:password part is removed from the URL, so it is neither sent nor shown in messages;
    // only the Authorization header carries credentials.
    url.setUserInfo(QString()); // credentials travel only in the header
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        out.failure = Failure::Other;
        out.reason = QStringLiteral("Endereço da API inválido.");
        return out;
    }
    // Credentials over plain http are refused unless the host is loopback, and in that case
    // nothing is sent.
    if (!in.authorization.isEmpty() && url.scheme() != QLatin1String("https") && !isLoopback(url.host())) {
        out.failure = Failure::Insecure;
        out.reason = QStringLiteral("Credenciais só são enviadas por https (endereço %1).")
                         .arg(url.toString(QUrl::RemovePath | QUrl::RemoveQuery));
        return out;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Together with the one-shot body, the network layer keeps no copy of the upload it could
    // replay. A request whose connection closed therefore ends with an error instead of being sent
    // again.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    // The length is set explicitly because the body is passed as a sequential device, whose size
    // the network layer cannot learn by seeking.
    request.setHeader(QNetworkRequest::ContentLengthHeader, in.body.size());
    request.setHeader(QNetworkRequest::ContentTypeHeader, in.contentType);
    request.setRawHeader("Accept", "application/json");
    if (!in.authorization.isEmpty())
        request.setRawHeader("Authorization", in.authorization);

    auto *body = new OneShotBody(in.body);
    QNetworkReply *reply = m_nam->sendCustomRequest(request, in.method, body);
    // The reply becomes the owner of the body, so deleting the reply at the end frees both.
    body->setParent(reply);
    bool tooLarge = false;
    // Checked when headers arrive and each time data arrives. An announced Content-Length above
    // MaxBody, or more than MaxBody bytes buffered, aborts the transfer once, and tooLarge then
    // selects the failure. Example: Content-Length 2097152 against MaxBody 1048576 aborts before
    // the body is read.
    const auto bound = [reply, &tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!tooLarge && ((length.isValid() && length.toLongLong() > MaxBody) || reply->bytesAvailable() > MaxBody)) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, bound);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, bound);
    QStringList sslProblems;
    // TLS error texts are only collected and nothing ignores them, so the handshake still fails
    // and the texts go into the Tls reason.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&sslProblems](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            sslProblems << e.errorString();
    });
    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    // If the reply has already finished, its finished signal has already passed, so the loop is
    // skipped; otherwise the loop would wait until the time-out.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QUrl redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    const QNetworkReply::NetworkError error = reply->error();
    // Order matters here. Both the time-out and the size check abort the reply themselves, so they
    // are tested before the error code, which would then only report the abort.
    if (timedOut) {
        out.failure = Failure::TimedOut;
        out.reason = QStringLiteral("Tempo de espera esgotado (%1 ms) sem resposta do servidor.").arg(m_timeoutMs);
    } else if (tooLarge) {
        out.failure = Failure::TooLarge;
        out.reason = QStringLiteral("Resposta do servidor maior que o limite de %1 KiB.").arg(MaxBody / 1024);
    } else if (error == QNetworkReply::TooManyRedirectsError) {
        out.failure = Failure::Redirect;
        out.reason = QStringLiteral("Redirecionamentos em excesso (mais de %1).").arg(MaxRedirects);
    } else if (error == QNetworkReply::InsecureRedirectError
               || (status.isValid() && status.toInt() >= 300 && status.toInt() <= 399
                   && (!redirect.isEmpty() || reply->hasRawHeader("Location")))) {
        // a redirect not followed: another origin or scheme, or a body that is not sent twice
        QUrl target = redirect;
        // Without a target attribute, the Location header is used. Resolving it against the
        // request URL turns a relative location into an absolute one.
        if (target.isEmpty())
            target = QUrl(QString::fromUtf8(reply->rawHeader("Location")));
        target = url.resolved(target);
        const bool web = target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https");
        // The message names only the origin of a web target, or just the scheme of any other
        // target, so the target's path and query are not shown.
        const QString where = target.isEmpty() ? QStringLiteral("destino desconhecido")
                              : web            ? originOf(target)
                                               : target.scheme() + QLatin1Char(':');
        out.failure = Failure::Redirect;
        // The wording tells a redirect within the request's own origin apart from one that points
        // to another origin.
        out.reason = web && originOf(target) == originOf(url)
                         ? QStringLiteral("Redirecionamento não seguido. Destino: %1").arg(where)
                         : QStringLiteral("Redirecionamento para outro endereço recusado. Destino: %1").arg(where);
    } else if (status.isValid() && error != QNetworkReply::SslHandshakeFailedError) {
        // Any HTTP status counts as an answer, including 4xx and 5xx. A handshake failure is kept
        // out of this case even when a status was set.
        out.status = status.toInt();
        out.body = reply->readAll();
    } else if (error == QNetworkReply::ConnectionRefusedError) {
        out.failure = Failure::Refused;
        out.reason = QStringLiteral("Conexão recusada pelo servidor.");
    } else if (error == QNetworkReply::SslHandshakeFailedError || !sslProblems.isEmpty()) {
        out.failure = Failure::Tls;
        out.reason = QStringLiteral("Certificado do servidor não é confiável: %1.")
                         .arg(sslProblems.isEmpty() ? reply->errorString() : sslProblems.join(QStringLiteral("; ")));
    } else if (error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ContentReSendError) {
        // The request may have reached the server, so the outcome is reported as unknown rather
        // than as a refusal.
        out.failure = Failure::Closed;
        out.reason = QStringLiteral("O servidor encerrou a conexão sem responder.");
    } else {
        out.failure = Failure::Other;
        out.reason = QStringLiteral("Falha de comunicação com o servidor (%1).").arg(reply->errorString());
    }
    delete reply;
    return out;
}
