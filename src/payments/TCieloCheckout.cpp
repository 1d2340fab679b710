/*
 * Runs the order payment operations against the checkout web service (payment links, payment
 * lookups, capture and cancellation) and stores what the service answers. Each public operation
 * fills an Operation (resource, log letter, preconditions, URL parameter, body, store step and
 * pending mark) and hands it to run, which reads the order's payment record, checks the
 * preconditions, refreshes the token, sends the request and then runs the store step. Store steps
 * parse the answer fully, then update the order and add a history row inside one transaction.
 * Requests that move money or create links leave a pending letter on the order: marcaPendente
 * writes it through the connection's before-send hook, the store step takes it back with
 * claimPending, and a capture or cancel that finds its letter still set asks the service first.
 * Every failure reaches the caller as the returned text, never as an exception; "OK" means
 * success.
 */
#include "payments/TCieloCheckout.h"
#include "frame/errors.h"
#include "frame/transaction.h"
#include "payments/TCorvantaCheckoutConn.h"
#include "payments/jsonwriter.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Process-wide, shared by every instance: set by setNomeAplicacao and read when the link body
// chooses which description to send.
QString g_nomeAplicacao;

// Returned when the service answered with an empty body and the operation's store step needs one.
const QString VazioMsg = QStringLiteral("Retorno da API vazio. Por favor verifique.");

// --- reading the service's answers

QJsonObject parseObject(const QString &text)
{
    // Malformed text throws with the parser's own message; an array or scalar at the top throws
    // too, so every caller can rely on getting an object.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw TmError(QStringLiteral("Retorno da API inválido: %1.").arg(error.errorString()));
    if (!doc.isObject())
        throw TmError(QStringLiteral("Retorno da API inválido: não é um objeto JSON."));
    return doc.object();
}

// Only a missing member throws; a member present with null passes and is left to the caller, for
// example isoDate, which turns it into no date.
QJsonValue member(const QJsonObject &o, const QString &name)
{
    const QJsonValue v = o.value(name);
    if (v.isUndefined())
        throw TmError(QStringLiteral("Retorno da API sem o campo \"%1\".").arg(name));
    return v;
}

// Scalars become text: a number keeps up to 17 significant digits, so 42 gives "42" and 0.5 gives
// "0.5"; null, arrays and objects give empty text, which required() then rejects.
QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

QJsonObject object(const QJsonObject &o, const QString &name)
{
    const QJsonValue v = member(o, name);
    if (!v.isObject())
        throw TmError(QStringLiteral("Retorno da API: o campo \"%1\" não é um objeto.").arg(name));
    return v.toObject();
}

// Accepts a whole JSON number or a decimal integer in a string, with blanks trimmed: 1500 and "
// 1500 " both give 1500, while 15.5 or "abc" throw with the value and the member's name.
qint64 integer(const QJsonValue &v, const QString &name)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound stays below 2^53, so every whole double that passes converts to qint64
        // exactly.
        if (std::abs(d) < 9.0e15 && d == std::trunc(d))
            return qint64(d);
    } else if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    throw TmError(QStringLiteral("Retorno da API: \"%1\" não é um valor inteiro válido (%2).").arg(text(v), name));
}

// An ISO 8601 date-time of the service as the UTC wall-clock time the database
// stores: a time without zone is UTC already, one with an offset is brought to
// UTC. Null and empty text give no date.
QVariant isoDate(const QJsonValue &v, const QString &name)
{
    if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().trimmed().isEmpty()))
        return {};
    // Reached only with text or a number; a number is passed through text() and then parsed as a
    // date, so it normally throws.
    const QString s = text(v).trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        throw TmError(QStringLiteral("Retorno da API: \"%1\" não é uma data válida (%2).").arg(s, name));
    // A time parsed without a zone comes back as local time and is kept as written; a UTC or
    // offset time is shifted, so +02:00 moves two hours back.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toUTC();
    // Returned as formatted text with milliseconds rather than as a QDateTime.
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// A text member that must name something: present, not null, not empty.
QString required(const QJsonObject &o, const QString &name)
{
    // A missing member throws in member(); null, a non-scalar or blank text becomes empty here and
    // throws with the name.
    const QString t = text(member(o, name)).trimmed();
    if (t.isEmpty())
        throw TmError(QStringLiteral("Retorno da API com o campo \"%1\" vazio.").arg(name));
    return t;
}

// One path segment from an id the service gave: percent-encoded whole.
QString segment(const QString &id)
{
    // Empty, "." and ".." are refused because as a path segment they would change the path rather
    // than name an id.
    const QString t = id.trimmed();
    if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String(".."))
        throw TmError(QStringLiteral("Identificador inválido para a API: \"%1\".").arg(id));
    // Every character outside the unreserved set is encoded, "/" included, so an id stays exactly
    // one segment of the URL.
    return QString::fromLatin1(QUrl::toPercentEncoding(t));
}

// --- order-preserving walk for getCamposJsonString

class OrderedSearch {
public:
    // Searches JSON text in document order for the first member whose trimmed name equals the
    // trimmed name asked for, ignoring case, and whose scalar value is not empty. Every parse
    // error throws the int 0, which getCamposJsonString catches.
    OrderedSearch(const QString &text, const QString &name) : m_s(text), m_name(name.trimmed()) {}

    // The value found, nullopt when none; throws on malformed text or when the
    // first element of an array is not an object.
    std::optional<QString> run()
    {
        // The top level must be an object. Once a match is found the rest of the text is not read;
        // only when nothing matched must the whole text have been consumed.
        skip();
        if (peek() != QLatin1Char('{'))
            throw 0;
        auto r = object();
        skip();
        if (!r && m_i != m_s.size())
            throw 0;
        return r;
    }

private:
    // Past the end this gives a null QChar, which equals no delimiter, so the callers' checks
    // throw.
    QChar peek() const { return m_i < m_s.size() ? m_s.at(m_i) : QChar(); }
    void skip()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }
    void expect(QChar c)
    {
        skip();
        if (peek() != c)
            throw 0;
        ++m_i;
    }

    QString string()
    {
        expect(QLatin1Char('"'));
        QString out;
        while (true) {
            if (m_i >= m_s.size())
                throw 0;
            const QChar c = m_s.at(m_i++);
            if (c == QLatin1Char('"'))
                return out;
            if (c != QLatin1Char('\\')) {
                out += c;
                continue;
            }
            if (m_i >= m_s.size())
                throw 0;
            const QChar e = m_s.at(m_i++);
            switch (e.unicode()) {
            case '"': out += QLatin1Char('"'); break;
            case '\\': out += QLatin1Char('\\'); break;
            case '/': out += QLatin1Char('/'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'u': {
                bool ok = false;
                const ushort u = m_s.mid(m_i, 4).toUShort(&ok, 16);
                if (!ok)
                    throw 0;
                out += QChar(u);
                m_i += 4;
                break;
            }
            default: throw 0;
            }
        }
    }

    // A scalar's text; objects and arrays are walked by the callers.
    QString scalar()
    {
        // An unquoted literal runs to the next delimiter and is returned as written, so 12.50
        // stays "12.50"; null gives empty text, which object() treats as no match, and anything
        // that is not a number, true or false throws.
        skip();
        if (peek() == QLatin1Char('"'))
            return string();
        const qsizetype start = m_i;
        while (m_i < m_s.size() && QStringLiteral(",}] \t\r\n").indexOf(m_s.at(m_i)) < 0)
            ++m_i;
        const QString lit = m_s.mid(start, m_i - start);
        if (lit == QLatin1String("null"))
            return {};
        if (lit == QLatin1String("true") || lit == QLatin1String("false"))
            return lit;
        bool ok = false;
        lit.toDouble(&ok);
        if (!ok)
            throw 0;
        return lit;
    }

    // Skips a value without searching it.
    void value()
    {
        skip();
        if (peek() == QLatin1Char('{')) {
            ++m_i;
            skip();
            if (peek() == QLatin1Char('}')) {
                ++m_i;
                return;
            }
            do {
                string();
                expect(QLatin1Char(':'));
                value();
                skip();
            } while (peek() == QLatin1Char(',') && ++m_i);
            expect(QLatin1Char('}'));
        } else if (peek() == QLatin1Char('[')) {
            ++m_i;
            skip();
            if (peek() == QLatin1Char(']')) {
                ++m_i;
                return;
            }
            do {
                value();
                skip();
            } while (peek() == QLatin1Char(',') && ++m_i);
            expect(QLatin1Char(']'));
        } else {
            scalar();
        }
    }

    // Returns at the first match without reading the rest of the object; nullopt means this object
    // and everything nested in it held no match.
    std::optional<QString> object()
    {
        expect(QLatin1Char('{'));
        skip();
        if (peek() == QLatin1Char('}')) {
            ++m_i;
            return std::nullopt;
        }
        while (true) {
            // Names are trimmed before the compare, so " Status " matches a search for "status".
            const QString name = string().trimmed();
            expect(QLatin1Char(':'));
            skip();
            std::optional<QString> found;
            // Nested objects are searched in place, so {"a":{"id":"7"},"id":"9"} gives "7" for
            // "id".
            if (peek() == QLatin1Char('{')) {
                found = object();
            } else if (peek() == QLatin1Char('[')) {
                ++m_i;
                skip();
                if (peek() == QLatin1Char(']')) {
                    ++m_i;
                } else {
                    // Only the first element of an array is searched, and it must be an object:
                    // {"a":[1],"x":"y"} throws, so getCamposJsonString returns empty text even
                    // though x exists.
                    if (peek() != QLatin1Char('{'))
                        throw 0;
                    found = object();
                    skip();
                    // Later elements are only skipped: in {"items":[{"a":1},{"name":"x"}]} a
                    // search for "name" finds nothing.
                    while (!found && peek() == QLatin1Char(',')) {
                        ++m_i;
                        value();
                        skip();
                    }
                    if (!found)
                        expect(QLatin1Char(']'));
                }
            } else {
                const QString v = scalar();
                // An empty value does not stop the search: {"id":null,"o":{"id":"7"}} gives "7".
                if (!v.isEmpty() && name.compare(m_name, Qt::CaseInsensitive) == 0)
                    found = v;
            }
            if (found)
                return found;
            skip();
            if (peek() == QLatin1Char(',')) {
                ++m_i;
                continue;
            }
            expect(QLatin1Char('}'));
            return std::nullopt;
        }
    }

    // The text, the trimmed name looked for, and the read position, which only ever moves forward.
    QString m_s;
    QString m_name;
    qsizetype m_i = 0;
};

} // namespace

// The order payment record (all amounts as cents text).
struct TCieloCheckout::Pedido {
    // The order's key; run formats it as a whole number for the request key.
    double sequencial = 0;
    QString numeroPedido, idLink, orderNumberLink, situacao, cartaoSituacao, idIntegracaoApi;
    int tipoIntegracaoApi = 0;
    QString valorTotal, peso, valorEnviado, valorTotalNota, descricaoProdutos, descricaoSomenteProduto;
    QString pendentes; // letters of the operations marked as sent and not yet stored
    bool capturado = false; // a capture is in the history
};

// Everything run needs to know about one public operation; the public methods fill only the fields
// their operation uses.
struct TCieloCheckout::Operation {
    QString recurso;
    QString letra; // operation and log letter
    // Checked by run before any request: IdLink needs ID_LINK; OrderNumber and Amounts need
    // ORDER_NUMBER_LINK, and Amounts also needs VALOR_ENVIADO to be at least VALOR_TOTAL_NOTA.
    enum class Requires { Nothing, IdLink, OrderNumber, Amounts } need = Requires::Nothing;
    // Refused when the order's CARTAO_SITUACAO is already "C"; on the service recheck, status 5
    // counts as already done instead of 2.
    bool cancelamento = false;
    // When set, run asks AutorizacaoVigente and passes both flags to RequestJson.
    bool verificaVigencia = false;
    // When the order already has a link, run returns "OK" without contacting the service.
    bool skipWhenLinked = false;
    // Lets the store step run when the service returned an empty body.
    bool storeWithoutAnswer = false;
    // Text appended to the service's path, built from the order; empty when unset.
    std::function<QString(const Pedido &)> parametro;
    std::function<OrderedJsonObject(const Pedido &)> body;
    std::function<void(TCorvantaCheckoutConn &, const Pedido &, const QString &)> store;
    // Letter of the mark left on the order while a request that changes money or
    // links at the service is unanswered or unstored; empty: no mark.
    QString pendente;
};

namespace {

// Takes the map by value and fills every absent history column with a null QVariant, so the
// statement always gets all its parameters and the caller's map stays as it was.
void insertHistorico(TCorvantaCheckoutConn &conn, QVariantMap values)
{
    static const char *const columns[] = {"DATA_EVENTO", "VIGENCIA_AUTORIZACAO", "VIGENCIA_HORAS", "VALOR", "STATUS",
                                          "BANDEIRA", "CODIGO_AUTORIZACAO", "LINK_PREAUTORIZACAO"};
    for (const char *c : columns)
        if (!values.contains(QLatin1String(c)))
            values.insert(QLatin1String(c), QVariant());
    conn.exec(QStringLiteral("ins_historico_transacao"), values);
}

// Takes the order's mark of an operation inside the store step's transaction;
// false when the mark is gone: an earlier attempt stored the outcome already.
bool claimPending(TCorvantaCheckoutConn &conn, double pedido, const QString &pendente)
{
    // Operations without a mark always store.
    if (pendente.isEmpty())
        return true;
    // The claim counts only when the statement yields a row.
    return conn.exec(QStringLiteral("del_operacao_pendente"),
                     {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}, {QStringLiteral("OPERACAO"), pendente}})
        .next();
}

// A blank amount becomes "0"; others are trimmed, so " 1990 " gives "1990".
QString cents(const QString &amount)
{
    return amount.trimmed().isEmpty() ? QStringLiteral("0") : amount.trimmed();
}

// Text that is not a whole number of cents, such as "19.90", throws.
qint64 centsValue(const QString &amount)
{
    bool ok = false;
    const qint64 v = cents(amount).toLongLong(&ok);
    if (!ok)
        throw TmError(QStringLiteral("\"%1\" não é um valor inteiro válido").arg(amount));
    return v;
}

} // namespace

TCieloCheckout::TCieloCheckout(QObject *parent) : QObject(parent) {}
TCieloCheckout::~TCieloCheckout() = default;

// Changes the name for every instance at once.
void TCieloCheckout::setNomeAplicacao(const QString &name)
{
    g_nomeAplicacao = name;
}

QString TCieloCheckout::nomeAplicacao()
{
    return g_nomeAplicacao;
}

// Maps a status word in Portuguese or English, trimmed and ignoring case, to a code from 1 to 8; "
// paid " gives 2, and any other word, numeric text included, gives 0.
int TCieloCheckout::StatusPagamento(const QString &word)
{
    static const QList<QPair<int, QStringList>> table{
        {1, {QStringLiteral("PENDENTE"), QStringLiteral("PENDING")}},
        {2, {QStringLiteral("PAGO"), QStringLiteral("PAID")}},
        {3, {QStringLiteral("NEGADO"), QStringLiteral("DENIED")}},
        {4, {QStringLiteral("EXPIRADO"), QStringLiteral("EXPIRED")}},
        {5, {QStringLiteral("CANCELADO"), QStringLiteral("CANCELED"), QStringLiteral("ANULADO"), QStringLiteral("VOIDED")}},
        {6, {QStringLiteral("NÃO FINALIZADO"), QStringLiteral("NOT FINISHED")}},
        {7, {QStringLiteral("AUTORIZADO"), QStringLiteral("AUTHORIZED")}},
        {8, {QStringLiteral("CHARGEBACK")}},
    };
    const QString w = word.trimmed();
    for (const auto &row : table)
        for (const QString &candidate : row.second)
            if (w.compare(candidate, Qt::CaseInsensitive) == 0)
                return row.first;
    return 0;
}

// Any parse failure yields empty text, the same result as no match.
QString TCieloCheckout::getCamposJsonString(const QString &json, const QString &value)
{
    try {
        return OrderedSearch(json, value).run().value_or(QString());
    } catch (...) {
        return {};
    }
}

// True when the query returns a row for the order.
bool TCieloCheckout::AutorizacaoVigente(TCorvantaCheckoutConn &conn, double pedido)
{
    return conn.exec(QStringLiteral("q_autorizacao_vigente"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}}).next();
}

// Nothing is requested while the stored token is marked valid. Otherwise a new token is asked for
// with basic authentication and stored with its lifetime; any failure inside, including a database
// error, is replaced by one fixed message.
void TCieloCheckout::AtualizaToken(TCorvantaCheckoutConn &conn, const QString &idApi, const QString &chave)
{
    QSqlQuery api = conn.exec(QStringLiteral("q_dados_api"), {{QStringLiteral("ID_INTEGRACAO_API"), idApi}});
    // A missing API row falls through and requests a token.
    if (api.next() && api.value(QStringLiteral("TOKEN_VIGENTE")).toInt() == 1)
        return;
    try {
        if (!conn.RecursoHabilitado(idApi, QStringLiteral("Token")))
            throw TmError(QStringLiteral("Falha ao gerar o Token de Autenticação."));
        const QString servico = conn.RetornaNomeServico(idApi, QStringLiteral("Token"));
        int status = 0;
        QString answer;
        const QString result = conn.RequestJson(idApi, QStringLiteral("I"), servico, QString(), chave,
                                                OrderedJsonObject(), QString(), status, answer, QStringLiteral("I"),
                                                TCorvantaCheckoutConn::BASIC, false, true);
        // Only an "OK" result with a 2xx status is accepted.
        if (result != QLatin1String("OK") || status < 200 || status > 299)
            throw TmError(QStringLiteral("Falha ao gerar o Token de Autenticação."));
        const QJsonObject o = parseObject(answer);
        // A non-string token gives empty text, which the length check below refuses.
        const QString token = member(o, QStringLiteral("access_token")).toString();
        // a lifetime out of any sane range is brought into it, never sent as it came
        const qint64 expiresIn = std::clamp<qint64>(
            integer(member(o, QStringLiteral("expires_in")), QStringLiteral("expires_in")), 0, MaxTokenLifetime);
        // a token the column cannot hold never reaches a statement that would fail with it
        if (token.isEmpty() || token.size() > MaxTokenLength)
            throw TmError(QStringLiteral("Falha ao gerar o Token de Autenticação."));
        conn.exec(QStringLiteral("upd_token"), {{QStringLiteral("ID_INTEGRACAO_API"), idApi},
                                                {QStringLiteral("TOKEN"), token},
                                                {QStringLiteral("EXPIRES_IN"), expiresIn}});
    } catch (...) {
        // the token reply is never part of a message
        throw TmError(QStringLiteral("Falha ao gerar novo token."));
    }
}

// Opens a connection of its own; true only when the order row is found and its CARTAO_SITUACAO is
// "C".
bool TCieloCheckout::TransacaoCancelada(const QString &AIdPedido)
{
    TCorvantaCheckoutConn conn;
    QSqlQuery q = conn.exec(QStringLiteral("q_pedido_pagamento"),
                            {{QStringLiteral("SEQUENCIAL_PEDIDO"), AIdPedido.trimmed().toDouble()}});
    return q.next() && q.value(QStringLiteral("CARTAO_SITUACAO")).toString() == QLatin1String("C");
}

// What the service says of an order number: the payment's status code, or the
// failure of the lookup as the operation's result.
struct TCieloCheckout::Situacao {
    QString result;
    int code = 0;
};

QString TCieloCheckout::run(const QString &AIdPedido, QString &AJsonRetorno, const Operation &op)
{
    // Both outputs are reset first, so a failure leaves an empty answer and a statement count from
    // this call only.
    AJsonRetorno.clear();
    m_statements = 0;
    auto conn = std::make_unique<TCorvantaCheckoutConn>();
    QString result;
    try {
        bool numeric = false;
        // Blank text is let through as key 0; any other non-numeric text is refused.
        const double key = AIdPedido.trimmed().toDouble(&numeric);
        if (!numeric && !AIdPedido.trimmed().isEmpty())
            throw TmError(QStringLiteral("'%1' não é um valor numérico válido").arg(AIdPedido));

        // Runs before lePedido, so the record read below already reflects the update; only for
        // link creation and a nonzero key.
        if (op.recurso == QLatin1String("CriarLinkPagamento") && numeric && key != 0)
            conn->exec(QStringLiteral("atualiza_pre_autorizacao"), {{QStringLiteral("p_sequencial_pedido"), key}});

        const Pedido p = lePedido(*conn, key);
        // Only orders whose charge kind has integration type 1 go further.
        if (p.tipoIntegracaoApi != 1)
            throw TmError(QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique."));
        using R = Operation::Requires;
        if (op.need == R::IdLink && p.idLink.trimmed().isEmpty())
            throw TmError(QStringLiteral("ID Link Checkout Cielo não localizado, Verifique."));
        if ((op.need == R::OrderNumber || op.need == R::Amounts) && p.orderNumberLink.isEmpty())
            throw TmError(QStringLiteral("Order Number Link não gerado para o pedido, Verifique."));
        if (op.cancelamento && p.cartaoSituacao == QLatin1String("C"))
            throw TmError(QStringLiteral("A Transação já está cancelado no sistema Cielo, Verifique."));
        // For example, 10000 cents sent and a 12000-cent invoice are refused; equal amounts, or
        // less on the invoice, pass.
        if (op.need == R::Amounts && centsValue(p.valorEnviado) < centsValue(p.valorTotalNota))
            throw TmError(QStringLiteral("O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento "
                                         "Cartão de Crédito, Verifique."));
        // This early return bypasses the count at the end, so it records the count itself.
        if (op.skipWhenLinked && !p.idLink.trimmed().isEmpty()) {
            m_statements = conn->statementCount();
            return QStringLiteral("OK");
        }

        result = QStringLiteral("OK");
        const QString chave = QString::number(qint64(p.sequencial));
        bool answered = false;
        // When the resource is disabled, no request is made and the answer stays empty: the store
        // step then fails with VazioMsg, except for link deletion, which clears the link locally.
        if (conn->RecursoHabilitado(p.idIntegracaoApi, op.recurso)) {
            AtualizaToken(*conn, p.idIntegracaoApi, chave);
            // Only capture and cancel recheck, and only when their own letter is still set on the
            // order from an earlier attempt.
            if (op.need == R::Amounts && p.pendentes.contains(op.pendente)) {
                // an earlier request may have been carried out: ask before sending it again
                const Situacao s = situacaoNoServico(*conn, p, chave);
                if (s.result != QLatin1String("OK")) {
                    m_statements = conn->statementCount();
                    return s.result;
                }
                // The earlier request took effect: capture with "V" still set and a PAID answer
                // builds {"status":2} and hands it to the store step, which takes the mark and
                // records the capture without a second request.
                if (s.code == (op.cancelamento ? 5 : 2)) {
                    AJsonRetorno = QStringLiteral("{\"status\":%1}").arg(s.code);
                    answered = true;
                }
            }
            if (!answered) {
                const QString servico = conn->RetornaNomeServico(p.idIntegracaoApi, op.recurso);
                const OrderedJsonObject body = op.body ? op.body(p) : OrderedJsonObject();
                const QString parametro = op.parametro ? op.parametro(p) : QString();
                const bool vigente = op.verificaVigencia ? AutorizacaoVigente(*conn, p.sequencial) : true;
                // The hook captures references to this call's locals; it writes the mark through
                // marcaPendente.
                if (!op.pendente.isEmpty())
                    conn->setBeforeSend([&conn, &p, &op] { marcaPendente(*conn, p.sequencial, op.pendente); });
                int status = 0;
                // The letter goes in both the operation and the log positions; the service call
                // uses OAuth2.
                result = conn->RequestJson(p.idIntegracaoApi, op.letra, servico, op.recurso, chave, body, parametro,
                                           status, AJsonRetorno, op.letra, TCorvantaCheckoutConn::OAUTH2,
                                           op.verificaVigencia, vigente);
                answered = true;
            }
        }
        if (result == QLatin1String("OK")) {
            // An empty answer passes only for operations that store without one.
            if (AJsonRetorno.isEmpty() && !op.storeWithoutAnswer)
                throw TmError(VazioMsg);
            // answered tells the retry whether the service was reached; after no request at all, a
            // lost connection is not retried.
            storeSurvivingDisconnects(*conn, [&] { op.store(*conn, p, AJsonRetorno); }, answered);
        }
    } catch (const TmError &e) {
        result = e.message();
    } catch (const std::exception &e) {
        result = QString::fromLocal8Bit(e.what());
    } catch (...) {
        result = QStringLiteral("Erro inesperado na operação de pagamento.");
    }
    // Reached on every path except the early returns, which set the count themselves.
    m_statements = conn->statementCount();
    return result;
}

// A missing order throws; the amounts pass through cents(), so blank columns read as "0".
TCieloCheckout::Pedido TCieloCheckout::lePedido(TCorvantaCheckoutConn &conn, double key)
{
    QSqlQuery q = conn.exec(QStringLiteral("q_pedido_pagamento"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), key}});
    if (!q.next())
        throw TmError(QStringLiteral("Pedido não foi encontrado, Verifique."));
    Pedido p;
    p.sequencial = q.value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
    p.numeroPedido = q.value(QStringLiteral("NUMERO_PEDIDO")).toString();
    p.idLink = q.value(QStringLiteral("ID_LINK")).toString();
    p.orderNumberLink = q.value(QStringLiteral("ORDER_NUMBER_LINK")).toString();
    p.situacao = q.value(QStringLiteral("SITUACAO")).toString();
    p.cartaoSituacao = q.value(QStringLiteral("CARTAO_SITUACAO")).toString();
    p.tipoIntegracaoApi = q.value(QStringLiteral("TIPO_INTEGRACAO_API")).toInt();
    // Read as an integer so the id is formatted without decimals, for example 12.0 as "12"; NULL
    // gives empty text.
    p.idIntegracaoApi = q.value(QStringLiteral("ID_INTEGRACAO_API")).isNull()
                            ? QString()
                            : QString::number(q.value(QStringLiteral("ID_INTEGRACAO_API")).toLongLong());
    p.valorTotal = cents(q.value(QStringLiteral("VALOR_TOTAL")).toString());
    p.peso = cents(q.value(QStringLiteral("PESO")).toString());
    p.valorEnviado = cents(q.value(QStringLiteral("VALOR_ENVIADO")).toString());
    p.valorTotalNota = cents(q.value(QStringLiteral("VALOR_TOTAL_NOTA")).toString());
    p.descricaoProdutos = q.value(QStringLiteral("DESCRICAO_PRODUTOS")).toString();
    p.descricaoSomenteProduto = q.value(QStringLiteral("DESCRICAO_SOMENTE_PRODUTO")).toString();
    p.pendentes = q.value(QStringLiteral("PENDENTES")).toString();
    // Presumably filled by the statement from the history; used only to choose whether a cancel
    // sends a partial amount.
    p.capturado = q.value(QStringLiteral("CAPTURADO")).toBool();
    return p;
}

void TCieloCheckout::marcaPendente(TCorvantaCheckoutConn &conn, double pedido, const QString &operacao)
{
    conn.exec(QStringLiteral("ins_operacao_pendente"),
              {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}, {QStringLiteral("OPERACAO"), operacao}});
}

// A disabled lookup and a failed request come back as the result text rather than as a throw, so
// run returns them as the operation's outcome; after "OK" the payment status word is mapped
// through StatusPagamento.
TCieloCheckout::Situacao TCieloCheckout::situacaoNoServico(TCorvantaCheckoutConn &conn, const Pedido &p,
                                                          const QString &chave)
{
    const QString recurso = QStringLiteral("ConsultarPagamentoCheckoutOrderNumber");
    if (!conn.RecursoHabilitado(p.idIntegracaoApi, recurso))
        return {QStringLiteral("Resultado da operação anterior desconhecido e a consulta do pedido no serviço não está "
                               "configurada (recurso %1), Verifique.").arg(recurso)};
    const QString servico = conn.RetornaNomeServico(p.idIntegracaoApi, recurso);
    int status = 0;
    QString answer;
    const QString result = conn.RequestJson(p.idIntegracaoApi, QStringLiteral("G"), servico, recurso, chave,
                                            OrderedJsonObject(), segment(p.orderNumberLink), status, answer,
                                            QStringLiteral("G"), TCorvantaCheckoutConn::OAUTH2, false, true);
    // A failure carries code 0.
    if (result != QLatin1String("OK"))
        return {result};
    const QJsonObject payment = object(parseObject(answer), QStringLiteral("payment"));
    return {result, StatusPagamento(text(member(payment, QStringLiteral("status"))))};
}

// At most three tries (attempts 0, 1 and 2). Only a TmError after an answer, on a connection that
// is no longer alive, leads to a reconnect and another try; any other failure is rethrown at once.
void TCieloCheckout::storeSurvivingDisconnects(TCorvantaCheckoutConn &conn, const std::function<void()> &store,
                                               bool answered)
{
    // The service has answered: a connection the server ended is opened again and
    // the store step repeated; the order's mark keeps a repeat from storing twice.
    for (int attempt = 0;; ++attempt) {
        try {
            store();
            return;
        } catch (const TmError &) {
            if (!answered || attempt >= 2 || conn.alive())
                throw;
            conn.reconnect();
        }
    }
}

// --- store steps

namespace {

// "Pedido" and the order number, without blanks, within the 13 characters the
// service takes; a longer number keeps its last digits.
QString softDescriptor(const QString &numeroPedido)
{
    // Blanks are removed first: "12 345" gives "Pedido12345". If "Pedido" plus the number is
    // longer than SoftDescriptorMax, only the number's last SoftDescriptorMax characters are kept,
    // without the prefix.
    QString numero = numeroPedido;
    numero.remove(QRegularExpression(QStringLiteral("\\s")));
    const QString full = QStringLiteral("Pedido") + numero;
    if (full.size() <= TCieloCheckout::SoftDescriptorMax)
        return full;
    return numero.right(TCieloCheckout::SoftDescriptorMax);
}

// Fields are added in a fixed order. showDescription is sent only when asked for, as the text
// "true"; price and weight are the order's cent texts as read.
OrderedJsonObject linkBodyOf(const QString &numeroPedido, const QString &descricao, bool showDescription,
                             const QString &price, const QString &weight)
{
    OrderedJsonObject o;
    o.add(QStringLiteral("Type"), QStringLiteral("Asset"))
        .add(QStringLiteral("name"), QStringLiteral("Pedido (") + numeroPedido + QLatin1Char(')'))
        .add(QStringLiteral("description"), descricao);
    if (showDescription)
        o.add(QStringLiteral("showDescription"), QStringLiteral("true"));
    o.add(QStringLiteral("price"), price)
        .add(QStringLiteral("weight"), weight)
        .add(QStringLiteral("shipping"), OrderedJsonObject().add(QStringLiteral("type"), QStringLiteral("Free")))
        .add(QStringLiteral("SoftDescriptor"), softDescriptor(numeroPedido));
    return o;
}

QVariantMap keyOf(double pedido)
{
    return {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}};
}

// Chooses the order's update statement and whether the customer is notified.
enum class LinkStore { Creation, Update, Lookup };

void gravaLinkPedido(TCorvantaCheckoutConn &conn, double pedido, const QString &answer, LinkStore kind,
                     const QString &pendente = {})
{
    // The whole answer is parsed and validated before the transaction opens, so a malformed answer
    // writes nothing.
    const QJsonObject o = parseObject(answer);
    const QString id = required(o, QStringLiteral("id"));
    const QString shortUrl = required(o, QStringLiteral("shortUrl"));
    // Only an absolute http or https address with a host is stored; the message shows at most 200
    // characters of it.
    const QUrl address(shortUrl, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty()
        || (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http")))
        throw TmError(QStringLiteral("Retorno da API: \"shortUrl\" não é um endereço http(s) (%1).")
                          .arg(TCorvantaCheckoutConn::capped(shortUrl, 200)));
    const qint64 price = integer(member(o, QStringLiteral("price")), QStringLiteral("price"));
    const QVariant validade = isoDate(o.value(QStringLiteral("expirationDate")), QStringLiteral("expirationDate"));
    Transaction t(conn.connection());
    // The mark is gone: an earlier attempt already stored this outcome, so the function returns
    // before committing.
    if (!claimPending(conn, pedido, pendente))
        return;
    QVariantMap upd = keyOf(pedido);
    upd.insert(QStringLiteral("ID_LINK"), id);
    upd.insert(QStringLiteral("URL_LINK"), shortUrl);
    upd.insert(QStringLiteral("SITUACAO"), QStringLiteral("E"));
    upd.insert(QStringLiteral("CARTAO_SITUACAO"), QStringLiteral("P"));
    // a lookup refreshes the link of a paid or cancelled order without reopening it
    conn.exec(kind == LinkStore::Lookup ? QStringLiteral("upd_pedido_link_consulta") : QStringLiteral("upd_pedido_link"),
              upd);
    QVariantMap h = keyOf(pedido);
    h.insert(QStringLiteral("OPERACAO"), QStringLiteral("A"));
    h.insert(QStringLiteral("VIGENCIA_AUTORIZACAO"), validade);
    // Without an expiration date the history row gets 360 hours and a null date; with one, the
    // date and 0 hours.
    h.insert(QStringLiteral("VIGENCIA_HORAS"), validade.isNull() ? 360 : 0);
    // The service gives cents: 12990 is stored as 129.9.
    h.insert(QStringLiteral("VALOR"), double(price) / 100.0);
    h.insert(QStringLiteral("STATUS"), 1);
    h.insert(QStringLiteral("LINK_PREAUTORIZACAO"), shortUrl);
    insertHistorico(conn, h);
    // the customer is told of a link once, when it is made
    if (kind == LinkStore::Creation)
        conn.exec(QStringLiteral("notificacao_link"), keyOf(pedido));
    t.commit();
}

// Runs with no pending mark: the link columns and SITUACAO become NULL, CARTAO_SITUACAO becomes
// "C", and a history row with operation "C" and status 5 is added.
void limpaLink(TCorvantaCheckoutConn &conn, double pedido)
{
    Transaction t(conn.connection());
    QVariantMap upd = keyOf(pedido);
    upd.insert(QStringLiteral("ID_LINK"), QVariant());
    upd.insert(QStringLiteral("URL_LINK"), QVariant());
    upd.insert(QStringLiteral("SITUACAO"), QVariant());
    upd.insert(QStringLiteral("CARTAO_SITUACAO"), QStringLiteral("C"));
    conn.exec(QStringLiteral("upd_pedido_link"), upd);
    QVariantMap h = keyOf(pedido);
    h.insert(QStringLiteral("OPERACAO"), QStringLiteral("C"));
    h.insert(QStringLiteral("STATUS"), 5);
    insertHistorico(conn, h);
    t.commit();
}

// Empty orders store nothing. Only the first order is read; a non-object entry reads as an empty
// object and fails on its missing orderNumber.
void gravaPagamentoLink(TCorvantaCheckoutConn &conn, double pedido, const QString &answer)
{
    const QJsonObject o = parseObject(answer);
    const QJsonValue orders = member(o, QStringLiteral("orders"));
    if (!orders.isArray())
        throw TmError(QStringLiteral("Retorno da API: o campo \"orders\" não é uma lista."));
    if (orders.toArray().isEmpty())
        return;
    const QJsonObject order = orders.toArray().first().toObject();
    const QString orderNumber = text(member(order, QStringLiteral("orderNumber")));
    const QJsonObject payment = object(order, QStringLiteral("payment"));
    const QVariant created = isoDate(member(payment, QStringLiteral("createdDate")), QStringLiteral("createdDate"));
    const int code = TCieloCheckout::StatusPagamento(text(member(payment, QStringLiteral("status"))));
    const qint64 price = integer(member(payment, QStringLiteral("price")), QStringLiteral("price"));
    QString situacao, cartao, operacao;
    // Status 3 maps to C/R/C, statuses 4, 5 and 8 to C for all three, and 2 and 7 to A with
    // operation P; any other code, 1, 6 and unknown words included, stores nothing.
    switch (code) {
    case 3: situacao = QStringLiteral("C"); cartao = QStringLiteral("R"); operacao = QStringLiteral("C"); break;
    case 4:
    case 5:
    case 8: situacao = cartao = operacao = QStringLiteral("C"); break;
    case 2:
    case 7: situacao = cartao = QStringLiteral("A"); operacao = QStringLiteral("P"); break;
    default: return;
    }
    // The order update and history insert run between these two statements.
    conn.exec(QStringLiteral("rpl_enable"));
    {
        Transaction t(conn.connection());
        QVariantMap upd = keyOf(pedido);
        upd.insert(QStringLiteral("ORDER_NUMBER_LINK"), orderNumber);
        upd.insert(QStringLiteral("SITUACAO"), situacao);
        upd.insert(QStringLiteral("CARTAO_SITUACAO"), cartao);
        conn.exec(QStringLiteral("upd_pedido_pagamento_link"), upd);
        QVariantMap h = keyOf(pedido);
        h.insert(QStringLiteral("OPERACAO"), operacao);
        h.insert(QStringLiteral("DATA_EVENTO"), created);
        h.insert(QStringLiteral("VIGENCIA_HORAS"), 360);
        h.insert(QStringLiteral("VALOR"), double(price) / 100.0);
        h.insert(QStringLiteral("STATUS"), code);
        insertHistorico(conn, h);
        t.commit();
    }
    conn.exec(QStringLiteral("rpl_disable"));
}

// No pending mark is involved, so a repeat stores another history row.
void gravaPagamentoOrderNumber(TCorvantaCheckoutConn &conn, double pedido, const QString &answer)
{
    const QJsonObject o = parseObject(answer);
    // Taken from the first cart item when it has unitPrice; otherwise the history row records 0.
    qint64 unitPrice = 0;
    const QJsonValue cart = o.value(QStringLiteral("cart"));
    if (cart.isObject()) {
        const QJsonArray items = cart.toObject().value(QStringLiteral("items")).toArray();
        if (!items.isEmpty() && items.first().toObject().contains(QStringLiteral("unitPrice")))
            unitPrice = integer(items.first().toObject().value(QStringLiteral("unitPrice")), QStringLiteral("unitPrice"));
    }
    const QJsonObject payment = object(o, QStringLiteral("payment"));
    const QVariant created = isoDate(member(payment, QStringLiteral("createdDate")), QStringLiteral("createdDate"));
    const QVariant finished = isoDate(member(payment, QStringLiteral("finishedDate")), QStringLiteral("finishedDate"));
    const int code = TCieloCheckout::StatusPagamento(text(member(payment, QStringLiteral("status"))));
    const QVariant authorization = payment.contains(QStringLiteral("authorizationCode"))
                                       ? QVariant(text(payment.value(QStringLiteral("authorizationCode"))))
                                       : QVariant();
    const QVariant brand = payment.contains(QStringLiteral("brand"))
                               ? QVariant(text(payment.value(QStringLiteral("brand"))))
                               : QVariant();
    QString cartao, operacao;
    // Same mapping as the link payment lookup, except that a paid payment records operation F and
    // SITUACAO is left unchanged.
    switch (code) {
    case 3: cartao = QStringLiteral("R"); operacao = QStringLiteral("C"); break;
    case 4:
    case 5:
    case 8: cartao = operacao = QStringLiteral("C"); break;
    case 2:
    case 7: cartao = QStringLiteral("A"); operacao = QStringLiteral("F"); break;
    default: return;
    }
    Transaction t(conn.connection());
    QVariantMap upd = keyOf(pedido);
    upd.insert(QStringLiteral("CARTAO_SITUACAO"), cartao);
    conn.exec(QStringLiteral("upd_pedido_cartao_situacao"), upd);
    QVariantMap h = keyOf(pedido);
    h.insert(QStringLiteral("OPERACAO"), operacao);
    h.insert(QStringLiteral("DATA_EVENTO"), created);
    h.insert(QStringLiteral("VIGENCIA_AUTORIZACAO"), finished);
    h.insert(QStringLiteral("VIGENCIA_HORAS"), 360);
    h.insert(QStringLiteral("VALOR"), double(unitPrice) / 100.0);
    h.insert(QStringLiteral("STATUS"), code);
    h.insert(QStringLiteral("BANDEIRA"), brand);
    h.insert(QStringLiteral("CODIGO_AUTORIZACAO"), authorization);
    insertHistorico(conn, h);
    t.commit();
}

// Reads the numeric status directly, not through StatusPagamento. For a capture, statuses 1, 3, 4,
// 5, 6 and 8 throw with their reason before the mark is claimed, so the mark stays and the next
// capture asks the service first.
void gravaTransacao(TCorvantaCheckoutConn &conn, double pedido, const QString &valorTotalNota, bool captura,
                    const QString &answer, const QString &pendente)
{
    const QJsonObject o = parseObject(answer);
    const int code = int(integer(member(o, QStringLiteral("status")), QStringLiteral("status")));
    if (captura) {
        QString why;
        switch (code) {
        case 1:
        case 6: why = QStringLiteral("Transação em processamento"); break;
        case 3: why = QStringLiteral("Transação não autorizada"); break;
        case 4: why = QStringLiteral("Transação expirada"); break;
        case 5: why = QStringLiteral("Transação cancelada pelo logista"); break;
        case 8: why = QStringLiteral("Transação cancelada pelo cliente"); break;
        default: break;
        }
        if (!why.isEmpty())
            throw TmError(QStringLiteral("Erro ao capturar a transação: ") + why);
    }
    // Codes outside 1 to 8 store nothing; for a cancel, any code from 1 to 8 records the
    // cancellation.
    if (code < 1 || code > 8)
        return;
    // The recorded amount is the invoice total, not a value from the answer; it is parsed before
    // the transaction, so bad text fails before the claim.
    const qint64 amount = centsValue(valorTotalNota);
    Transaction t(conn.connection());
    if (!claimPending(conn, pedido, pendente))
        return;
    QVariantMap upd = keyOf(pedido);
    upd.insert(QStringLiteral("CARTAO_SITUACAO"), captura ? QStringLiteral("A") : QStringLiteral("C"));
    conn.exec(QStringLiteral("upd_pedido_transacao"), upd);
    QVariantMap h = keyOf(pedido);
    h.insert(QStringLiteral("OPERACAO"), captura ? QStringLiteral("V") : QStringLiteral("C"));
    h.insert(QStringLiteral("VALOR"), double(amount) / 100.0);
    h.insert(QStringLiteral("STATUS"), code);
    insertHistorico(conn, h);
    t.commit();
}

// Equal amounts add nothing, so the service uses the full amount. Otherwise the invoice total goes
// in cents: 15000 sent and 12000 invoiced gives "?amount=12000".
QString amountSuffix(const QString &enviado, const QString &totalNota)
{
    if (centsValue(enviado) == centsValue(totalNota))
        return {};
    return QStringLiteral("?amount=") + QString::number(centsValue(totalNota));
}

} // namespace

// --- the operations

QString TCieloCheckout::CriarLinkPagamento(const QString &AIdPedido, QString &AJsonRetorno)
{
    // Skipped when the order already has a link. The description sent depends on the application
    // name set through setNomeAplicacao, and mark "L" is written before sending and claimed on
    // storing.
    Operation op;
    op.recurso = QStringLiteral("CriarLinkPagamento");
    op.letra = QStringLiteral("I");
    op.skipWhenLinked = true;
    op.body = [](const Pedido &p) {
        const QString descricao = g_nomeAplicacao == QLatin1String("KelpoCRM") ? p.descricaoSomenteProduto
                                                                               : p.descricaoProdutos;
        return linkBodyOf(p.numeroPedido, descricao, true, p.valorTotal, p.peso);
    };
    op.pendente = QStringLiteral("L");
    op.store = [](TCorvantaCheckoutConn &c, const Pedido &p, const QString &a) {
        gravaLinkPedido(c, p.sequencial, a, LinkStore::Creation, QStringLiteral("L"));
    };
    return run(AIdPedido, AJsonRetorno, op);
}

// Has no pending mark, so a repeated store writes again; it uses the update statement and sends no
// notification.
QString TCieloCheckout::AtualizarLinkPagamento(const QString &AIdPedido, QString &AJsonRetorno)
{
    Operation op;
    op.recurso = QStringLiteral("AtualizarLinkPagamento");
    op.letra = QStringLiteral("U");
    op.need = Operation::Requires::IdLink;
    op.parametro = [](const Pedido &p) { return segment(p.idLink); };
    op.body = [](const Pedido &p) {
        return linkBodyOf(p.numeroPedido, p.descricaoProdutos, false, p.valorTotal, p.peso);
    };
    op.store = [](TCorvantaCheckoutConn &c, const Pedido &p, const QString &a) {
        gravaLinkPedido(c, p.sequencial, a, LinkStore::Update);
    };
    return run(AIdPedido, AJsonRetorno, op);
}

// Stores through the lookup statement, which does not reopen a paid or cancelled order.
QString TCieloCheckout::ConsultarLinkPagamento(const QString &AIdPedido, QString &AJsonRetorno)
{
    Operation op;
    op.recurso = QStringLiteral("ConsultarLinkPagamento");
    op.letra = QStringLiteral("G");
    op.need = Operation::Requires::IdLink;
    op.parametro = [](const Pedido &p) { return segment(p.idLink); };
    op.store = [](TCorvantaCheckoutConn &c, const Pedido &p, const QString &a) {
        gravaLinkPedido(c, p.sequencial, a, LinkStore::Lookup);
    };
    return run(AIdPedido, AJsonRetorno, op);
}

// The store clears the link whether or not the service sent a body.
QString TCieloCheckout::ExcluirLinkPagamento(const QString &AIdPedido, QString &AJsonRetorno)
{
    Operation op;
    op.recurso = QStringLiteral("ExcluirLinkPagamento");
    op.letra = QStringLiteral("D");
    op.need = Operation::Requires::IdLink;
    op.storeWithoutAnswer = true;
    op.parametro = [](const Pedido &p) { return segment(p.idLink); };
    op.store = [](TCorvantaCheckoutConn &c, const Pedido &p, const QString &) { limpaLink(c, p.sequencial); };
    return run(AIdPedido, AJsonRetorno, op);
}

// Checks whether the authorisation is still valid and asks for the link's payments under its id.
QString TCieloCheckout::ConsultarPagamentoIDLink(const QString &AIdPedido, QString &AJsonRetorno)
{
    Operation op;
    op.recurso = QStringLiteral("ConsultarPagamentoIDLink");
    op.letra = QStringLiteral("G");
    op.need = Operation::Requires::IdLink;
    op.verificaVigencia = true;
    op.parametro = [](const Pedido &p) { return segment(p.idLink) + QStringLiteral("/payments"); };
    op.store = [](TCorvantaCheckoutConn &c, const Pedido &p, const QString &a) {
        gravaPagamentoLink(c, p.sequencial, a);
    };
    return run(AIdPedido, AJsonRetorno, op);
}

// The store updates only the card state and the history, not SITUACAO.
QString TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const QString &AIdPedido, QString &AJsonRetorno)
{
    Operation op;
    op.recurso = QStringLiteral("ConsultarPagamentoCheckoutOrderNumber");
    op.letra = QStringLiteral("G");
    op.need = Operation::Requires::OrderNumber;
    op.parametro = [](const Pedido &p) { return segment(p.orderNumberLink); };
    op.store = [](TCorvantaCheckoutConn &c, const Pedido &p, const QString &a) {
        gravaPagamentoOrderNumber(c, p.sequencial, a);
    };
    return run(AIdPedido, AJsonRetorno, op);
}

// Mark "V" makes a repeat check the service for PAID before capturing again; the amount suffix
// asks for a partial capture when the invoice differs.
QString TCieloCheckout::CapturarTransacao(const QString &AIdPedido, QString &AJsonRetorno)
{
    Operation op;
    op.recurso = QStringLiteral("CapturarTransacao");
    op.letra = QStringLiteral("U");
    op.need = Operation::Requires::Amounts;
    op.parametro = [](const Pedido &p) {
        return segment(p.orderNumberLink) + QStringLiteral("/capture") + amountSuffix(p.valorEnviado, p.valorTotalNota);
    };
    op.pendente = QStringLiteral("V");
    op.store = [](TCorvantaCheckoutConn &c, const Pedido &p, const QString &a) {
        gravaTransacao(c, p.sequencial, p.valorTotalNota, true, a, QStringLiteral("V"));
    };
    return run(AIdPedido, AJsonRetorno, op);
}

// Mark "C" makes a repeat check the service for cancelled (status 5) before sending again.
QString TCieloCheckout::CancelarTransacao(const QString &AIdPedido, QString &AJsonRetorno)
{
    Operation op;
    op.recurso = QStringLiteral("CancelarTransacao");
    op.letra = QStringLiteral("U");
    op.need = Operation::Requires::Amounts;
    op.cancelamento = true;
    op.parametro = [](const Pedido &p) {
        // the service voids part of a payment only once it is captured; before, the
        // whole authorisation is released
        return segment(p.orderNumberLink) + QStringLiteral("/void")
               + (p.capturado ? amountSuffix(p.valorEnviado, p.valorTotalNota) : QString());
    };
    op.pendente = QStringLiteral("C");
    op.store = [](TCorvantaCheckoutConn &c, const Pedido &p, const QString &a) {
        gravaTransacao(c, p.sequencial, p.valorTotalNota, false, a, QStringLiteral("C"));
    };
    return run(AIdPedido, AJsonRetorno, op);
}
