/*
 * Runs the payment service's HTTP calls and keeps their integration log, each instance working on
 * its own lazily opened side database connection. Every SQL statement passes through exec, which
 * counts it and opens the connection when needed. RequestJson reads the API's URL and credentials,
 * sends one synchronous request, and turns any failure into an error document instead of an
 * exception. It then hands the outcome to GravaLogIntegracao, which draws a log id from
 * RetornaSequencial. The one-shot hook m_beforeSend is taken and cleared by each RequestJson call.
 */
#include "payments/TCorvantaCheckoutConn.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frame/sqlres.h"
#include "payments/jsonwriter.h"
#include "payments/synchttp.h"

#include <QTimeZone>
#include <QUuid>
#include <utility>

namespace {

// Carries the message that becomes the error document. It is kept apart from TmError so the inner
// handler can rethrow it unchanged while converting database errors into it.
class RequestFailure {
public:
    explicit RequestFailure(const QString &m) : message(m) {}
    QString message;
};

} // namespace

// A fresh UUID gives every instance its own entry in Qt's global connection registry, so two
// instances never share or remove each other's connection.
TCorvantaCheckoutConn::TCorvantaCheckoutConn(QObject *parent)
    : QObject(parent),
      m_connectionName(QStringLiteral("integracao-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

// The false argument fetches the handle without opening it, so destroying an instance that never
// ran a statement does not open a connection.
TCorvantaCheckoutConn::~TCorvantaCheckoutConn()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// Reuses the registered connection only while it is open. A closed one is unregistered and a new
// one is opened under the same name.
QSqlDatabase TCorvantaCheckoutConn::connection()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            return db;
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    if (!Global_Library)
        throw TmError(QStringLiteral("Não foi possível conectar ao banco de dados."));
    try {
        return Global_Library->openSideConnection(m_connectionName);
    } catch (...) {
        if (QSqlDatabase::contains(m_connectionName))
            QSqlDatabase::removeDatabase(m_connectionName);
        throw;
    }
}

// Only checks; it never reopens. It is true only when the connection is registered, open and
// answers a trivial query.
bool TCorvantaCheckoutConn::alive() const
{
    if (!QSqlDatabase::contains(m_connectionName))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1"));
}

// Only drops the connection; the next exec reopens it through connection().
void TCorvantaCheckoutConn::reconnect()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

// The suffix is added beyond the bound. For example, a 10-character text with bound 4 gives its
// first 4 characters plus "... [6 caracteres omitidos]".
QString TCorvantaCheckoutConn::capped(const QString &text, qsizetype bound)
{
    if (text.size() <= bound)
        return text;
    return text.left(bound) + QStringLiteral("... [%1 caracteres omitidos]").arg(text.size() - bound);
}

// The connection is fetched before counting, so a failed open is not counted, but a statement that
// then fails is. Statement names are looked up under "payments/".
QSqlQuery TCorvantaCheckoutConn::exec(const QString &statement, const QVariantMap &params)
{
    const QSqlDatabase db = connection();
    ++m_statements;
    return execSqlOn(db, sqlStatement(QStringLiteral("payments/") + statement), params);
}

// The resource counts as enabled when the query yields at least one row.
bool TCorvantaCheckoutConn::RecursoHabilitado(const QString &AIdAPI, const QString &ANomeRecurso)
{
    QSqlQuery q = exec(QStringLiteral("q_recurso_habilitado"),
                       {{QStringLiteral("NomeRecurso"), ANomeRecurso}, {QStringLiteral("IDIntegracaoAPI"), AIdAPI}});
    return q.next();
}

// The id must parse after trimming: " 12 " gives 12, while "12a" throws. With no matching row the
// resource name itself is returned.
QString TCorvantaCheckoutConn::RetornaNomeServico(const QString &AIdAPI, const QString &ANomeRecurso)
{
    bool ok = false;
    const int id = AIdAPI.trimmed().toInt(&ok);
    if (!ok)
        throw TmError(QStringLiteral("'%1' não é um valor inteiro válido").arg(AIdAPI));
    QSqlQuery q = exec(QStringLiteral("q_nome_servico"),
                       {{QStringLiteral("NomeRecurso"), ANomeRecurso}, {QStringLiteral("IDIntegracaoAPI"), id}});
    if (!q.next())
        return ANomeRecurso;
    return q.value(0).toString();
}

// A missing row and a TmError from the query end in the same "does not exist" error. Other
// exception types pass through.
double TCorvantaCheckoutConn::RetornaSequencial(const QString &sequencia)
{
    const QString name = sequencia.trimmed();
    try {
        QSqlQuery q = exec(QStringLiteral("sequencial"), {{QStringLiteral("sequencia"), name}});
        if (q.next())
            return q.value(0).toDouble();
    } catch (const TmError &) {
    }
    throw TmError(QStringLiteral("Sequence %1 não existe!").arg(name));
}

// Only the first character counts, and case matters: "Inclusao" gives Inclusao, while "i", an
// empty text or any other letter gives Patch.
TCorvantaCheckoutConn::Operacao TCorvantaCheckoutConn::operacao(const QString &letter)
{
    switch (letter.isEmpty() ? 0 : letter.at(0).unicode()) {
    case 'I': return Operacao::Inclusao;
    case 'U': return Operacao::Alteracao;
    case 'G': return Operacao::Consulta;
    case 'D': return Operacao::Exclusao;
    default: return Operacao::Patch;
    }
}

QByteArray TCorvantaCheckoutConn::httpMethod(Operacao op)
{
    switch (op) {
    case Operacao::Inclusao: return "POST";
    case Operacao::Alteracao: return "PUT";
    case Operacao::Consulta: return "GET";
    case Operacao::Exclusao: return "DELETE";
    case Operacao::Patch: break;
    }
    return "PATCH";
}

QString TCorvantaCheckoutConn::logLabel(Operacao op)
{
    switch (op) {
    case Operacao::Inclusao: return QStringLiteral("INCLUSÃO");
    case Operacao::Alteracao: return QStringLiteral("ALTERAÇÃO");
    case Operacao::Consulta: return QStringLiteral("CONSULTA");
    case Operacao::Exclusao: return QStringLiteral("EXCLUSÃO");
    case Operacao::Patch: break;
    }
    return QStringLiteral("PATCH");
}

// For example, 204 gives Concluida with resolve 0 and 404 gives Pendente (Cliente) with resolve 1.
// Codes from 415 to 499, and any code outside the ranges that is not ConnectionRefused, end as
// ERRO DESCONHECIDO.
TCorvantaCheckoutConn::LogOutcome TCorvantaCheckoutConn::logOutcome(int status)
{
    const QString pendencias = QStringLiteral("Integração com pendências");
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), pendencias, 1};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), pendencias, 1};
    if (status == ConnectionRefused)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), pendencias, 1};
}

QString TCorvantaCheckoutConn::errorDocument(const QString &message)
{
    // errorCode is the text "404" whatever the real status was.
    return QString::fromUtf8(OrderedJsonObject()
                                 .add(QStringLiteral("errorCode"), QStringLiteral("404"))
                                 .add(QStringLiteral("status"), QStringLiteral("Erro"))
                                 .add(QStringLiteral("message"), message)
                                 .toJson());
}

QString TCorvantaCheckoutConn::expiredLinkSubstitute(const QDateTime &now)
{
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    OrderedJsonObject payment;
    payment.add(QStringLiteral("$id"), QStringLiteral("3"))
        .add(QStringLiteral("price"), QStringLiteral("0"))
        .add(QStringLiteral("numberOfPayments"), QStringLiteral("1"))
        .add(QStringLiteral("createdDate"), stamp)
        .add(QStringLiteral("status"), QStringLiteral("EXPIRED"));
    OrderedJsonObject order;
    order.add(QStringLiteral("$id"), QStringLiteral("2"))
        .add(QStringLiteral("orderNumber"), QString(""))
        .add(QStringLiteral("createdDate"), stamp)
        .add(QStringLiteral("payment"), payment);
    OrderedJsonObject top;
    top.add(QStringLiteral("$id"), QStringLiteral("1"))
        .add(QStringLiteral("productId"), QString(""))
        .add(QStringLiteral("createdDate"), stamp)
        .addArray(QStringLiteral("orders"), {order});
    return QString::fromUtf8(top.toJson());
}

QString TCorvantaCheckoutConn::RequestJson(const QString &AIdAPI, const QString &AOperacao, const QString &AServico,
                                           const QString &ARecurso, const QString &Aid_integracao,
                                           const OrderedJsonObject &AJson, const QString &AParametro,
                                           int &AStatusCode, QString &AJsonRetorno, const QString &AMetodoLog,
                                           TAutenticacao AAutenticacao, bool AVerificaVigencia, bool ADataVigente)
{
    AJsonRetorno.clear();
    // Taking the hook out first means it fires for this call at most once, and never again even if
    // this call fails before sending.
    const std::function<void()> beforeSend = std::exchange(m_beforeSend, {});
    QString result = QStringLiteral("OK");
    const Operacao op = operacao(AOperacao);
    // The log label comes from AMetodoLog and is independent of the HTTP method.
    const Operacao logKind = operacao(AMetodoLog);
    QString body;
    try {
        body = QString::fromUtf8(AJson.toJson());
        try {
            // The inner handler turns database errors into RequestFailure, so they are logged like
            // HTTP failures.
            QSqlQuery api = exec(QStringLiteral("q_dados_api"), {{QStringLiteral("ID_INTEGRACAO_API"), AIdAPI}});
            const bool found = api.next();
            const QString url = found ? api.value(QStringLiteral("URL")).toString() : QString();
            if (url.isEmpty()) {
                // A missing API row and an empty URL both end here with status 500.
                AStatusCode = 500;
                AJsonRetorno = errorDocument(QStringLiteral("URL API não informado."));
                throw RequestFailure(QStringLiteral("URL API não informado."));
            }
            SyncHttp::Request request;
            request.method = httpMethod(op);
            if (AAutenticacao == OAUTH2) {
                request.authorization = "Bearer " + api.value(QStringLiteral("TOKEN")).toString().toUtf8();
            } else {
                const QString user = api.value(QStringLiteral("USUARIO")).toString();
                const QString password = api.value(QStringLiteral("SENHA")).toString();
                request.authorization = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
            }
            request.body = AJson.toJson();
            // For example, URL "h/api", service "links" and parameter "9" give "h/api/links/9".
            const QString path = AParametro.isEmpty() ? AServico : AServico + QLatin1Char('/') + AParametro;
            request.url = QUrl(url + QLatin1Char('/') + path);

            const ModuleSettings settings = ModuleSettings::load();
            SyncHttp http(settings.httpTimeoutMs);
            if (beforeSend)
                beforeSend();
            const SyncHttp::Response response = http.send(request);
            if (response.failure != SyncHttp::Failure::None) {
                // On a transport failure AStatusCode keeps whatever value the caller passed in.
                throw RequestFailure(QStringLiteral("Erro ao executar ") + response.reason);
            }
            AJsonRetorno = QString::fromUtf8(response.body);
            AStatusCode = response.status;
            if (AStatusCode > 299) {
                // An empty 404 while checking validity, with the date not current, counts as
                // success. The substitute document replaces the empty body and the status stays
                // 404.
                if (AVerificaVigencia && response.body.isEmpty() && AStatusCode == 404 && !ADataVigente) {
                    const QTimeZone zone = settings.timeZone.isEmpty() ? QTimeZone::systemTimeZone()
                                                                       : QTimeZone(settings.timeZone.toUtf8());
                    AJsonRetorno = expiredLinkSubstitute(QDateTime::currentDateTime().toTimeZone(zone));
                } else {
                    // Only this message is capped at MaxMessageBody, while AJsonRetorno keeps the
                    // full body.
                    throw RequestFailure(QStringLiteral("Erro ao executar ") + capped(AJsonRetorno, MaxMessageBody));
                }
            }
        } catch (const RequestFailure &) {
            throw;
        } catch (const TmError &e) {
            throw RequestFailure(e.message());
        }
        // On success the service's answer is logged together with the body that was sent.
        GravaLogIntegracao(AIdAPI, ARecurso, AJsonRetorno, body, Aid_integracao, AStatusCode, logKind);
    } catch (const RequestFailure &f) {
        result = errorDocument(f.message);
        // The error document is both returned and logged as the response.
        GravaLogIntegracao(AIdAPI, ARecurso, result, body, Aid_integracao, AStatusCode, logKind);
    } catch (...) {
        // Anything else yields a generic document and writes no log.
        result = errorDocument(QStringLiteral("Erro ao executar a requisição."));
    }
    return result;
}

void TCorvantaCheckoutConn::GravaLogIntegracao(const QString &AIdAPI, const QString &ANomeRecurso,
                                               const QString &AResposta, const QString &AJsonEnvio,
                                               const QString &AChave, int AStatusCode, Operacao AKind)
{
    // Writes nothing when the resource name is empty or unknown. Otherwise it inserts the log row,
    // then stores the texts capped at MaxLoggedText, then sets the resource's last message.
    if (ANomeRecurso.isEmpty())
        return;
    try {
        const LogOutcome outcome = logOutcome(AStatusCode);
        QSqlQuery recurso = exec(QStringLiteral("q_recurso_log"), {{QStringLiteral("nome_recurso"), ANomeRecurso},
                                                                   {QStringLiteral("id_integracao_api"), AIdAPI}});
        if (!recurso.next())
            return;
        const QVariant idRecurso = recurso.value(0);
        const double id = RetornaSequencial(QStringLiteral("VANTO_MAT.SQ_INTEGRACAO_LOG"));
        exec(QStringLiteral("ins_integracao_log"), {{QStringLiteral("ID_INTEGRACAO_LOG"), id},
                                                    {QStringLiteral("ID_INTEGRACAO_RECURSO"), idRecurso},
                                                    {QStringLiteral("IDENTIFICADOR"), logLabel(AKind)},
                                                    {QStringLiteral("CHAVE"), AChave},
                                                    {QStringLiteral("SITUACAO"), outcome.situacao},
                                                    {QStringLiteral("RESOLVE_INTEGRACAO"), outcome.resolve}});
        // The same capped answer fills both the return JSON and the message column.
        const QString resposta = capped(AResposta, MaxLoggedText);
        exec(QStringLiteral("upd_integracao_log_textos"), {{QStringLiteral("json_envio"), capped(AJsonEnvio, MaxLoggedText)},
                                                           {QStringLiteral("json_retorno"), resposta},
                                                           {QStringLiteral("mensagem_retorno"), resposta},
                                                           {QStringLiteral("id_integracao_log"), id}});
        exec(QStringLiteral("upd_integracao_recurso"), {{QStringLiteral("ULTIMA_MENSAGEM"), outcome.ultimaMensagem},
                                                        {QStringLiteral("ID_INTEGRACAO_RECURSO"), idRecurso}});
    } catch (...) {
        // the log never decides the request's result
    }
}
