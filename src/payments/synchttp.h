#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// One HTTP exchange at a time, waited for synchronously with a bound.
//
// The wait runs a local event loop on the calling thread until the answer comes
// or the time-out (module setting "[http] timeout_ms") passes, whichever is
// first; the transfer is aborted at the time-out. The loop excludes user input,
// so the operator cannot act on the screens meanwhile; timers, socket and paint
// events of the application do run during the wait (a screen repaints, a timer
// of the caller may fire). Nothing else is re-entered.
//
// Safety rules kept on every request:
// - an Authorization header goes only over https, or plain http to a loopback
//   host (a local stand-in of the service);
// - a body is sent once: when the connection closes after the request went out,
//   the request is not sent again and the outcome is unknown (Failure::Closed),
//   and a redirect, which would send it again, is not followed (Failure::Redirect,
//   naming where it pointed); a redirect is followed at all only within the same
//   origin (scheme, host, port), at most MaxRedirects in a row;
// - an answer larger than MaxBody is aborted (Failure::TooLarge);
// - certificates are verified against the system's (or the process's default)
//   authorities; a failure ends the request;
// - the Authorization value is never logged or returned.
class SyncHttp {
public:
    struct Request {
        QByteArray method; // GET, POST, PUT, DELETE, PATCH
        QUrl url;
        QByteArray authorization; // full header value, empty for none
        QByteArray body;
        QByteArray contentType = "application/json";
    };

    enum class Failure {
        None,      // the server answered (any status)
        TimedOut,
        Refused,
        Insecure,  // credentials over plain http to another host
        Redirect,  // redirect to another origin
        Tls,       // certificate or handshake
        Closed,    // connection closed without an answer: the request may have been handled
        TooLarge,  // answer larger than MaxBody
        Other,
    };

    struct Response {
        Failure failure = Failure::None;
        int status = 0;      // HTTP status when the server answered
        QByteArray body;     // response body when the server answered
        QString reason;      // operator-readable text of the failure
    };

    static constexpr qint64 MaxBody = 1 << 20;
    static constexpr int MaxRedirects = 5;

    explicit SyncHttp(int timeoutMs);
    ~SyncHttp();
    SyncHttp(const SyncHttp &) = delete;
    SyncHttp &operator=(const SyncHttp &) = delete;

    Response send(const Request &request);

    // Whether a host is this machine's loopback ("localhost", 127.0.0.0/8, ::1).
    static bool isLoopback(const QString &host);

private:
    int m_timeoutMs;
    QNetworkAccessManager *m_nam;
};
