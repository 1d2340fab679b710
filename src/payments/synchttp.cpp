#include "payments/synchttp.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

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
    url.setUserInfo(QString()); // credentials travel only in the header
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        out.failure = Failure::Other;
        out.reason = QStringLiteral("Endereço da API inválido.");
        return out;
    }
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
    request.setHeader(QNetworkRequest::ContentTypeHeader, in.contentType);
    request.setRawHeader("Accept", "application/json");
    if (!in.authorization.isEmpty())
        request.setRawHeader("Authorization", in.authorization);

    QNetworkReply *reply = m_nam->sendCustomRequest(request, in.method, in.body);
    QStringList sslProblems;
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
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (timedOut) {
        out.failure = Failure::TimedOut;
        out.reason = QStringLiteral("Tempo de espera esgotado (%1 ms) sem resposta do servidor.").arg(m_timeoutMs);
    } else if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError) {
        out.failure = Failure::Redirect;
        out.reason = QStringLiteral("Redirecionamento para outro endereço recusado.");
    } else if (status.isValid() && error != QNetworkReply::SslHandshakeFailedError) {
        out.status = status.toInt();
        out.body = reply->readAll();
    } else if (error == QNetworkReply::ConnectionRefusedError) {
        out.failure = Failure::Refused;
        out.reason = QStringLiteral("Conexão recusada pelo servidor.");
    } else if (error == QNetworkReply::SslHandshakeFailedError || !sslProblems.isEmpty()) {
        out.failure = Failure::Tls;
        out.reason = QStringLiteral("Certificado do servidor não é confiável: %1.")
                         .arg(sslProblems.isEmpty() ? reply->errorString() : sslProblems.join(QStringLiteral("; ")));
    } else if (error == QNetworkReply::RemoteHostClosedError) {
        out.failure = Failure::Closed;
        out.reason = QStringLiteral("O servidor encerrou a conexão sem responder.");
    } else {
        out.failure = Failure::Other;
        out.reason = QStringLiteral("Falha de comunicação com o servidor (%1).").arg(reply->errorString());
    }
    delete reply;
    return out;
}
