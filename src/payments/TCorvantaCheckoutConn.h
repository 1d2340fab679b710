#pragma once
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantMap>
#include <functional>

class OrderedJsonObject;

// What every payment-link operation uses for the length of one call: a database
// connection of its own (the module's login, role and language settings, no
// company; each statement commits on its own), the configuration of the external
// APIs, one synchronous JSON request and the integration log. Created by the
// operation, freed when it returns.
class TCorvantaCheckoutConn : public QObject {
    Q_OBJECT
public:
    enum TAutenticacao { BASIC, OAUTH2 };
    // Operation letters: "I" POST, "U" PUT, "G" GET, "D" DELETE, anything else PATCH.
    enum class Operacao { Inclusao, Alteracao, Consulta, Exclusao, Patch };

    explicit TCorvantaCheckoutConn(QObject *parent = nullptr);
    ~TCorvantaCheckoutConn() override;

    // The connection, opened on first use. TmError "Não foi possível conectar ao
    // banco de dados." without a session component, or the database's message.
    QSqlDatabase connection();
    // A statement of the payments folder on this connection, values bound.
    QSqlQuery exec(const QString &statement, const QVariantMap &params = {});
    // Statements run so far on this connection.
    int statementCount() const { return m_statements; }
    // Whether the connection still answers; false when it was never opened or
    // the server ended it.
    bool alive() const;
    // Drops the connection; the next statement opens a fresh one.
    void reconnect();
    // Runs just before the next request goes out (and only then); an exception
    // of it fails that request before anything is sent. Cleared after use.
    void setBeforeSend(std::function<void()> step) { m_beforeSend = std::move(step); }

    // Database and conversion errors go out as TmError.
    bool RecursoHabilitado(const QString &AIdAPI, const QString &ANomeRecurso);
    QString RetornaNomeServico(const QString &AIdAPI, const QString &ANomeRecurso);
    double RetornaSequencial(const QString &sequencia);

    // Sends one request and logs it under ARecurso (empty: not logged). Returns
    // "OK" or the error document; never throws. AParametro is path text appended
    // after "/": callers percent-encode the ids they put into it. AJsonRetorno gets
    // the response body (or the expired-link substitute), AStatusCode the status
    // (unchanged when the request never reached the server). A failure message
    // carries at most MaxMessageBody characters of the answer.
    QString RequestJson(const QString &AIdAPI, const QString &AOperacao, const QString &AServico,
                        const QString &ARecurso, const QString &Aid_integracao, const OrderedJsonObject &AJson,
                        const QString &AParametro, int &AStatusCode, QString &AJsonRetorno,
                        const QString &AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                        bool ADataVigente);

    // One log row and the resource's stamp; errors are swallowed.
    void GravaLogIntegracao(const QString &AIdAPI, const QString &ANomeRecurso, const QString &AResposta,
                            const QString &AJsonEnvio, const QString &AChave, int AStatusCode, Operacao AKind);

    struct LogOutcome {
        QString situacao;       // INTEGRACAO_LOG.SITUACAO
        QString ultimaMensagem; // INTEGRACAO_RECURSO.ULTIMA_MENSAGEM
        int resolve = 1;        // RESOLVE_INTEGRACAO
    };
    static LogOutcome logOutcome(int status);
    static Operacao operacao(const QString &letter);
    static QByteArray httpMethod(Operacao op);
    static QString logLabel(Operacao op);
    // {"errorCode":"404","status":"Erro","message":<message>}
    static QString errorDocument(const QString &message);
    // A lookup answer whose only order expired, stamped with the wall-clock time
    // of the given moment written as if it were UTC (suffix "Z").
    static QString expiredLinkSubstitute(const QDateTime &now);
    // Text cut to a bound, saying how much was left out.
    static QString capped(const QString &text, qsizetype bound);

    static constexpr qsizetype MaxMessageBody = 2000;
    static constexpr qsizetype MaxLoggedText = 64 * 1024;

    // Status value standing for a refused connection in the log.
    static constexpr int ConnectionRefused = 10061;

private:
    QString m_connectionName;
    int m_statements = 0;
    std::function<void()> m_beforeSend;
};
