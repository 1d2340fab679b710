#pragma once
#include <QAbstractHttpServer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QUrlQuery>

// Stand-in for the states' registry (Sintegra) sites on loopback, for the tests
// and the demo. Per state it serves a query page (/sintegra/<uf>.html) with the
// form that state's page has, picture codes for the states that ask for one
// (/sintegra/captcha.png, never cached, new pixels on every request) and answer
// pages with the situation of the registration. Every request is recorded;
// pages and answers can be scripted, and the server can hang.
class PageServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QList<QPair<QString, QString>> form; // the query's and the body's fields, decoded
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The first value of a form field; null when the field is missing.
        QString field(const QString &name) const;
    };

    explicit PageServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1 (a free port for 0); the port, or 0 when it cannot.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QString baseUrl() const;
    // Address of a state's query page.
    QString siteUrl(const QString &uf) const;

    // A fixed page for a path instead of the built one.
    void setPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = "text/html; charset=UTF-8");
    // A redirect (302) for a path, to any address.
    void setRedirect(const QString &path, const QString &to) { m_redirects.insert(path, to); }
    // The situation text answer pages give for a registration. Without one: "NÃO
    // HABILITADO" for a registration ending in 9, "HABILITADO" for the others.
    void setSituation(const QString &ie, const QString &situation);
    // The whole answer page of a state (sent in the given character set).
    void setAnswer(const QString &uf, const QString &html, const QByteArray &charset = "UTF-8");
    // Requests are recorded and never answered.
    void setHang(bool hang) { m_hang = hang; }
    // Back to the built pages: no scripted page, answer or situation, no hang, no requests.
    void reset();

    QList<Request> requests() const { return m_requests; }
    // Requests whose path is the given one.
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }
    // The code of the last picture a page asked for, and the last picture sent.
    QString captchaCode() const { return m_lastCode; }
    QImage lastImage() const { return m_lastImage; }

    // The answer page the server builds.
    static QString answerPage(const QString &uf, const QString &ie, const QString &situation);

signals:
    void requestReceived(const PageServer::Request &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QByteArray queryPage(const QString &uf);
    QByteArray answerFor(const QString &uf, const Request &r, QByteArray *contentType);
    QByteArray captcha(const QString &token);

    quint16 m_port = 0;
    bool m_hang = false;
    QList<Request> m_requests;
    QHash<QString, QPair<QByteArray, QByteArray>> m_pages;   // path -> body, content type
    QHash<QString, QString> m_situations;                    // registration -> situation
    QHash<QString, QPair<QString, QByteArray>> m_answers;    // state -> page, charset
    QHash<QString, QString> m_redirects;                     // path -> address
    QHash<QString, QString> m_codes;                         // picture token -> code
    int m_tokens = 0;
    QString m_lastCode;
    QImage m_lastImage;
};
