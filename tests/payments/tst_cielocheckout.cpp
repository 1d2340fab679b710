// Payment links through the real client against the local service mock: token
// renewal, the exact request bytes, what each operation stores, the integration
// log, and every failure of the service ending in a message with nothing half
// written.
#include "frame/errors.h"
#include "frame/session.h"
#include "payments/TCieloCheckout.h"
#include "payments/TCorvantaCheckoutConn.h"
#include "payments/jsonwriter.h"
#include "payments/synchttp.h"
#include "support/paymentmock.h"
#include "support/testdb.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>

namespace {

// Client credentials given to the mock in initTestCase. The module must send them in the Basic
// header of the token request, and verifyNoSecretLogged searches the log for the password.
const QString User = QStringLiteral("cliente-id");
const QString Password = QStringLiteral("segredo-do-cliente");
// Written into the copied settings as http/timeout_ms so a hanging server fails quickly.
// mockContract reuses it for its direct client, and the time-out row of faults expects it in the
// message, as "(1500 ms)".
const int TimeoutMs = 1500;

// Expected error results are built by the connection class itself, so comparisons match its exact
// JSON. documents() pins that JSON byte for byte.
QString errorDoc(const QString &message)
{
    return TCorvantaCheckoutConn::errorDocument(message);
}

// A token request of API 1 as the module sends it; the HTTP status.
int tokenRequest()
{
    // Only the HTTP status is returned; the token answer is discarded. Callers use this call to
    // make the mock issue the token it was told to give next.
    int status = 0;
    QString answer;
    // Sends to API "1" with no resource name, no key and an empty body, authenticated with BASIC.
    // This is why no log row appears for these calls in the tests that count log rows afterwards.
    TCorvantaCheckoutConn().RequestJson(QStringLiteral("1"), QStringLiteral("I"), QStringLiteral("api/public/v2/token"),
                                        QString(), QString(), OrderedJsonObject(), QString(), status, answer,
                                        QStringLiteral("I"), TCorvantaCheckoutConn::BASIC, false, true);
    return status;
}

// A logged link lookup of an API, under the resource "ConsultarLinkPagamento".
QString linkLookup(const QString &api, const QString &chave, const QString &parametro, const QString &logLetter,
                   int &status, QString &answer)
{
    // Returns whatever RequestJson returns and fills status and answer for the caller. The key and
    // log letter end up in the log row: key "7" with letter "D" is logged as "EXCLUSÃO|7" in
    // logStatus, and key "9" with "G" as "CONSULTA|9" in missingAddress.
    return TCorvantaCheckoutConn().RequestJson(api, QStringLiteral("G"), QStringLiteral("api/public/v1/products"),
                                               QStringLiteral("ConsultarLinkPagamento"), chave, OrderedJsonObject(),
                                               parametro, status, answer, logLetter, TCorvantaCheckoutConn::OAUTH2,
                                               false, true);
}

// One-entry bind map for the ":p" placeholder shared by the order queries below.
QVariantMap key(int pedido)
{
    return {{QStringLiteral("p"), pedido}};
}

} // namespace

// Qt Test fixture. One mock server runs for the whole class, and a temporary directory holds the
// settings copy that the module reads. init() resets orders, logs and mock scripts before every
// test, but not the token row of API 1, which each test sets up as it needs.
class TestCieloCheckout : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once in initTestCase. Its base URL is stored as the address of API 1, so any test
    // that points that row elsewhere must restore it with setApiUrl(m_mock.baseUrl()).
    PaymentMock m_mock;

    // Changes only API row 1. API 2 keeps no address, which configuration and missingAddress rely
    // on.
    void setApiUrl(const QString &url)
    {
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_mat.integracao_api SET url = :u WHERE id_integracao_api = 1"),
                                      {{QStringLiteral("u"), url}});
    }
    // A current token the mock accepts, so that an operation sends one request.
    void currentToken()
    {
        // The mock has to issue the token before it accepts it, so it is told which token to give
        // and is then asked for it.
        m_mock.setNextToken(QStringLiteral("token-corrente"));
        QCOMPARE(tokenRequest(), 200);
        // The same token is stored with an hour of validity, so the module sees a current token
        // and sends only the operation's own request.
        TestDatabase::instance().exec(
            QStringLiteral("UPDATE vanto_mat.integracao_api SET token = 'token-corrente', "
                           "validade_token = now() + interval '1 hour' WHERE id_integracao_api = 1"));
        // Drops the token request just made, so tests count only the requests of the operation
        // under test.
        m_mock.clearRequests();
    }
    void resetOrders()
    {
        // Removes everything the tests write: card history, log rows, pending marks, notifications
        // and the receivables from 100 up (captureAndVoid inserts number 100). Orders 20 to 22
        // return to situation 'A' with no link, order number or card situation.
        TestDatabase::instance().exec(QStringLiteral(
            "DELETE FROM vanto_ven.historico_transacao_cartao; DELETE FROM vanto_mat.integracao_log;"
            "DELETE FROM vanto_ven.operacao_cartao_pendente;"
            "DELETE FROM public.notificacao_link; DELETE FROM vanto_fin.relacionamento_titulo_receber;"
            "DELETE FROM vanto_fin.titulo_receber WHERE sequencial_titulo_receber >= 100;"
            "UPDATE vanto_ven.pedido SET id_link = NULL, url_link = NULL, order_number_link = NULL,"
            " cartao_situacao = NULL, situacao = 'A', data_alteracao = NULL WHERE sequencial_pedido IN (20, 21, 22)"));
        // Scripted replies a failed test left unconsumed would otherwise answer the next test's
        // requests.
        m_mock.clearScripts();
        m_mock.clearRequests();
    }
    // Order 21 with a link, an order number and an authorisation valid for the days given.
    void linkedOrder(int validDays, const QString &cartao = QStringLiteral("P"))
    {
        // Leaves order 21 in situation 'E' with link L21 and order number ON21. It also adds one
        // 'A' history row of 320 with status 1. A negative validDays puts the authorisation in the
        // past, for example -2 makes it lapsed two days ago, which the expiry and serviceDates
        // tests use.
        TestDatabase &db = TestDatabase::instance();
        db.exec(QStringLiteral("UPDATE vanto_ven.pedido SET id_link = 'L21', url_link = 'https://l/21', order_number_link = 'ON21',"
                               " cartao_situacao = :c, situacao = 'E' WHERE sequencial_pedido = 21"),
                {{QStringLiteral("c"), cartao}});
        db.exec(QStringLiteral("INSERT INTO vanto_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido,"
                               " operacao, data, vigencia_autorizacao, valor, status) VALUES (nextval('vanto_ven.sq_historico_transacao_cartao'), 21, 'A', now(),"
                               " now() + make_interval(days => :d), 320, 1)"),
                {{QStringLiteral("d"), validDays}});
    }
    QString orderState(int pedido)
    {
        // concat_ws skips NULLs, so an order reset by resetOrders reads just "A". An order whose
        // link fields were cleared but kept its order number reads "E|C|ON21".
        return adminValue(QStringLiteral("SELECT concat_ws('|', situacao, cartao_situacao, id_link, url_link, order_number_link)"
                                         " FROM vanto_ven.pedido WHERE sequencial_pedido = :p"),
                          key(pedido))
            .toString();
    }
    int historyRows(int pedido)
    {
        // Counts every history row of the order, whatever its operation.
        return adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.historico_transacao_cartao WHERE sequencial_pedido = :p"),
                          key(pedido))
            .toInt();
    }
    // The newest history row of an order: operation|status|value.
    QString lastHistory(int pedido)
    {
        // Ids come from a sequence, so the highest id is the newest row. A NULL value drops out of
        // concat_ws, giving "C|5" where the row carries no value.
        return adminValue(QStringLiteral("SELECT concat_ws('|', operacao, status, valor) FROM vanto_ven.historico_transacao_cartao"
                                         " WHERE sequencial_pedido = :p ORDER BY id_historico_transacao_cartao DESC LIMIT 1"),
                          key(pedido))
            .toString();
    }
    int marks()
    {
        // Counts the pending-operation marks. unknownOutcome expects one while the outcome of a
        // capture or void is unknown, and none after the retry settles it.
        return adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.operacao_cartao_pendente")).toInt();
    }
    int historyRows(int pedido, const QString &operacao)
    {
        // Narrows the count to one operation letter. updateAndLookup uses it to count 'A' rows,
        // and sideConnectionLost to check that a capture or void was recorded once.
        return adminValue(QStringLiteral("SELECT count(*) FROM vanto_ven.historico_transacao_cartao WHERE sequencial_pedido = :p"
                                         " AND operacao = :o"),
                          {{QStringLiteral("p"), pedido}, {QStringLiteral("o"), operacao}})
            .toInt();
    }
    // Every log row: situation|resolve|label|key.
    QStringList logRows()
    {
        QStringList rows;
        // Ordered by id, so rows come back in the order they were written.
        QSqlQuery q = TestDatabase::instance().exec(QStringLiteral(
            "SELECT concat_ws('|', situacao, resolve_integracao, identificador, chave) FROM vanto_mat.integracao_log"
            " ORDER BY id_integracao_log"));
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }
    // No secret of the API in the log, the resources or anywhere the module wrote text.
    void verifyNoSecretLogged()
    {
        const QString token = m_mock.lastToken();
        // PostgreSQL's ~ matches any one of the alternatives over the sent, returned and message
        // columns together. Those alternatives are the password, the last token issued, the Basic
        // and Bearer header words and the token member name.
        const QVariant leaks = adminValue(
            QStringLiteral("SELECT count(*) FROM vanto_mat.integracao_log l WHERE concat(l.json_envio, l.json_retorno,"
                           " l.mensagem_retorno) ~ :s"),
            {{QStringLiteral("s"), QStringLiteral("%1|%2|Basic |Bearer |access_token")
                                       .arg(QRegularExpression::escape(Password),
                                            token.isEmpty() ? QStringLiteral("\\x01") : QRegularExpression::escape(token))}});
        QCOMPARE(leaks.toInt(), 0);
    }

private slots:
    void initTestCase()
    {
        // the whole program in São Paulo: its fixtures' times and the module's session alike
        qputenv("TZ", "America/Sao_Paulo");
        // tzset makes the C library pick up the new TZ at once; setting the variable alone would
        // not change local time in a process that is already running.
        tzset();
        TestDatabase &db = TestDatabase::instance();
        // a short time-out for the silent server, through the settings file
        const QString base = qEnvironmentVariable("TELEMARKETING_SETTINGS");
        // The module reads its settings from the file named by TELEMARKETING_SETTINGS. That file
        // is copied key by key into the temporary directory, so the overrides below never touch
        // the shared file.
        const QString path = m_dir.filePath(QStringLiteral("telemarketing.ini"));
        {
            // Inside this block both QSettings are destroyed at the closing brace, which writes
            // the copy to disk before its permissions change and before the module reads it.
            QSettings in(base, QSettings::IniFormat);
            QSettings out(path, QSettings::IniFormat);
            for (const QString &k : in.allKeys())
                out.setValue(k, in.value(k));
            out.setValue(QStringLiteral("http/timeout_ms"), TimeoutMs);
            // the service's dates are UTC, the session's are São Paulo's
            out.setValue(QStringLiteral("session/time_zone"), QStringLiteral("America/Sao_Paulo"));
        }
        // The copy stays readable and writable by the owner only.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Repointed before the fixtures load and the module connects below, so the module sees the
        // copy with the short time-out.
        qputenv("TELEMARKETING_SETTINGS", QFile::encodeName(path));
        // the test authority, trusted by this process only
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The mock's certificate authority is added to the process default configuration. That
        // lets the "trusted" row of faults succeed over https, while the "untrusted" server is
        // still refused.
        ssl.addCaCertificates(QSslCertificate::fromPath(PaymentMock::caFile()));
        QSslConfiguration::setDefaultConfiguration(ssl);

        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("payments"));
        // The module connects as API owner "1" before the mock starts, and setApiUrl then stores
        // the mock's address in the module's configuration row.
        db.connectModule(QStringLiteral("1"));
        m_mock.setCredentials(User, Password);
        // Without a running mock every later test would fail on the connection, so the whole class
        // stops here.
        QVERIFY(m_mock.start());
        setApiUrl(m_mock.baseUrl().toString());
    }

    // Every test starts from the same orders and an empty log. The stored token is left as the
    // previous test set it, so tests that need one call currentToken.
    void init() { resetOrders(); }

    void configuration()
    {
        TCorvantaCheckoutConn conn;
        // names match without regard to case; an API without address enables nothing
        QVERIFY(conn.RecursoHabilitado(QStringLiteral("1"), QStringLiteral("CriarLinkPagamento")));
        QVERIFY(conn.RecursoHabilitado(QStringLiteral("1"), QStringLiteral("token")));
        QVERIFY(!conn.RecursoHabilitado(QStringLiteral("2"), QStringLiteral("ConsultarLinkPagamento")));
        QVERIFY(!conn.RecursoHabilitado(QStringLiteral("1"), QStringLiteral("Outro")));
        // The lower-case resource name resolves to its configured path. An unknown resource name
        // comes back unchanged for a known API, while an unknown API throws TmError.
        QCOMPARE(conn.RetornaNomeServico(QStringLiteral("1"), QStringLiteral("consultarlinkpagamento")),
                 QStringLiteral("api/public/v1/products"));
        QCOMPARE(conn.RetornaNomeServico(QStringLiteral("1"), QStringLiteral("Outro")), QStringLiteral("Outro"));
        QVERIFY_THROWS_EXCEPTION(TmError, conn.RetornaNomeServico(QStringLiteral("x"), QStringLiteral("Outro")));
        // The name is passed with surrounding blanks and still yields a value above zero.
        QVERIFY(conn.RetornaSequencial(QStringLiteral(" vanto_mat.sq_integracao_log ")) > 0);
        // The try block checks the exact text of the error for a missing sequence, which
        // QVERIFY_THROWS_EXCEPTION cannot do.
        try {
            conn.RetornaSequencial(QStringLiteral("vanto_mat.nao_existe"));
            QFAIL("no error");
        } catch (const TmError &e) {
            QCOMPARE(e.message(), QStringLiteral("Sequence vanto_mat.nao_existe não existe!"));
        }
        // the side connection has the module's role and no company, and outlives nothing
        QCOMPARE(sqlValueOn(conn.connection(), QStringLiteral("SELECT current_user")).toString(), QStringLiteral("vanto_user"));
        QString otherName;
        {
            // A second instance opens its own named connection. After its scope ends, the name is
            // no longer registered with QSqlDatabase.
            TCorvantaCheckoutConn other;
            otherName = other.connection().connectionName();
            QVERIFY(otherName != conn.connection().connectionName());
        }
        QVERIFY(!QSqlDatabase::contains(otherName));

        // a trailing "/" of the address does not change the request address
        currentToken();
        // The same lookup is sent with the mock address as given and with its last character cut
        // off, so the stored address once ends in "/" and once does not.
        for (const QString &url : {m_mock.baseUrl().toString(), m_mock.baseUrl().toString().chopped(1)}) {
            setApiUrl(url);
            int status = 0;
            QString answer;
            conn.RequestJson(QStringLiteral("1"), QStringLiteral("G"), QStringLiteral("api/public/v1/products"),
                             QString(), QStringLiteral("1"), OrderedJsonObject(), QStringLiteral("x"), status, answer,
                             QStringLiteral("G"), TCorvantaCheckoutConn::OAUTH2, false, true);
        }
        const auto sent = m_mock.requests();
        QCOMPARE(sent.size(), 2);
        // The parameter "x" becomes a path segment after the service path, and both forms of the
        // address give the same raw path.
        QCOMPARE(sent[0].rawPath, QByteArray("/api/public/v1/products/x"));
        QCOMPARE(sent[1].rawPath, sent[0].rawPath);
        // An empty OrderedJsonObject is still sent, as "{}".
        QCOMPARE(sent[0].body, QByteArray("{}"));
    }

    void documents()
    {
        // The escaped quotes show the message is JSON-escaped inside the document, with errorCode
        // "404" and status "Erro" fixed.
        const QByteArray error = "{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"Erro ao executar \\\"x\\\"\"}";
        QCOMPARE(errorDoc(QStringLiteral("Erro ao executar \"x\"")).toUtf8(), error);
        // A fixed UTC instant with milliseconds makes the date text predictable: 14:05:06.789 UTC
        // is written as "2024-03-09T14:05:06.789Z" in all three places.
        const QDateTime now(QDate(2024, 3, 9), QTime(14, 5, 6, 789), QTimeZone::utc());
        const QByteArray expired =
            "{\"$id\":\"1\",\"productId\":\"\",\"createdDate\":\"2024-03-09T14:05:06.789Z\",\"orders\":[{\"$id\":\"2\","
            "\"orderNumber\":\"\",\"createdDate\":\"2024-03-09T14:05:06.789Z\",\"payment\":{\"$id\":\"3\",\"price\":\"0\","
            "\"numberOfPayments\":\"1\",\"createdDate\":\"2024-03-09T14:05:06.789Z\",\"status\":\"EXPIRED\"}}]}";
        // The document has three nested "$id" levels, an empty product and order number, price "0"
        // and status "EXPIRED". It is what the expiry test later sees recorded as a history row
        // with value 0.00.
        QCOMPARE(TCorvantaCheckoutConn::expiredLinkSubstitute(now).toUtf8(), expired);
    }

    void linkCreationEndToEnd()
    {
        TestDatabase &db = TestDatabase::instance();
        // A token that expired a minute ago forces exactly one renewal before the link request.
        db.exec(QStringLiteral("UPDATE vanto_mat.integracao_api SET token = 'vencido', validade_token = now() - interval '1 minute'"
                               " WHERE id_integracao_api = 1"));
        QString answer;
        TCieloCheckout cielo;
        QCOMPARE(cielo.CriarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("OK"));

        // exactly one Basic token call, then the Bearer call with the stored token
        const auto sent = m_mock.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].route, QStringLiteral("Token"));
        // The Basic header is the base64 of "user:password" in UTF-8.
        QCOMPARE(sent[0].header("Authorization"), "Basic " + (User + ':' + Password).toUtf8().toBase64());
        QCOMPARE(sent[0].body, QByteArray("{}"));
        const QString token = m_mock.lastToken();
        QCOMPARE(adminValue(QStringLiteral("SELECT token FROM vanto_mat.integracao_api WHERE id_integracao_api = 1")).toString(), token);
        // Validity is measured against the database's own clock, vanto.sysdate(), and must lie
        // between 1140 and 1200 seconds, which allows up to a minute of test run time.
        const int validity = adminValue(QStringLiteral(
            "SELECT extract(epoch FROM validade_token - vanto.sysdate())::int FROM vanto_mat.integracao_api WHERE id_integracao_api = 1")).toInt();
        QVERIFY2(validity > 1200 - 60 && validity <= 1200, qPrintable(QString::number(validity)));
        QCOMPARE(sent[1].route, QStringLiteral("CriarLinkPagamento"));
        QCOMPARE(sent[1].method, QByteArray("POST"));
        QCOMPARE(sent[1].rawPath, QByteArray("/api/public/v1/products"));
        QCOMPARE(sent[1].header("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(sent[1].header("Content-Type"), QByteArray("application/json"));
        // price "32000" is the order's 320.00 in cents, and weight "28000" is grams: 18 kg of
        // boxes plus 10 kg of cheese. Each item adds "name - quantity(KG) - R$ value|" to the
        // description, and all numbers are sent as strings.
        const QByteArray expectedBody =
            "{\"Type\":\"Asset\",\"name\":\"Pedido (20)\",\"description\":\""
            "CAIXA DE PARAFUSOS   -     18.000(KG) - R$ 120,00|QUEIJO               -     10.000(KG) - R$ 200,00|"
            "\",\"showDescription\":\"true\",\"price\":\"32000\",\"weight\":\"28000\",\"shipping\":{\"type\":\"Free\"},\"SoftDescriptor\":\"Pedido20\"}";
        QCOMPARE(sent[1].body, expectedBody);

        // the order, its history row, the notification and one log row
        const QJsonObject reply = QJsonDocument::fromJson(answer.toUtf8()).object();
        const QString id = reply.value(QStringLiteral("id")).toString();
        const QString shortUrl = reply.value(QStringLiteral("shortUrl")).toString();
        QCOMPARE(orderState(20), QStringLiteral("E|P|%1|%2").arg(id, shortUrl));
        // One 'A' history row with status 1 and the full 320.00.
        QCOMPARE(lastHistory(20), QStringLiteral("A|1|320.00"));
        // no expiration date was sent, so the service gives none: 15 days from now
        QVERIFY(!reply.contains(QStringLiteral("expirationDate")));
        // The link is kept as the pre-authorisation link, the event date equals the row date, and
        // the authorisation runs 15 days from it.
        QCOMPARE(adminValue(QStringLiteral("SELECT concat_ws('|', link_preautorizacao, data_evento = data,"
                                           " vigencia_autorizacao - data)"
                                           " FROM vanto_ven.historico_transacao_cartao WHERE sequencial_pedido = 20")).toString(),
                 QStringLiteral("%1|t|15 days").arg(shortUrl));
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM public.notificacao_link WHERE sequencial_pedido = 20")).toInt(), 1);
        // One log row: situation "Integração Concluida", resolve 0, label "INCLUSÃO" and the order
        // as key.
        QCOMPARE(logRows(), QStringList{QStringLiteral("Integração Concluida|0|INCLUSÃO|20")});
        // The log keeps the exact body sent, byte for byte.
        QCOMPARE(adminValue(QStringLiteral("SELECT json_envio FROM vanto_mat.integracao_log")).toByteArray(), expectedBody);
        // On success both the returned JSON column and the message column hold the answer handed
        // to the caller.
        QCOMPARE(adminValue(QStringLiteral("SELECT json_retorno = mensagem_retorno AND json_retorno = :a FROM vanto_mat.integracao_log"),
                            {{QStringLiteral("a"), answer}}).toBool(), true);
        // Resource row 2 records "Integração OK" and gets a pointer, while resource row 1 still
        // has no message.
        QCOMPARE(adminValue(QStringLiteral("SELECT concat_ws('|', ultima_mensagem, ponteiro_integracao IS NOT NULL)"
                                           " FROM vanto_mat.integracao_recurso WHERE id_integracao_recurso = 2")).toString(),
                 QStringLiteral("Integração OK|t"));
        QVERIFY(adminValue(QStringLiteral("SELECT ultima_mensagem FROM vanto_mat.integracao_recurso WHERE id_integracao_recurso = 1"))
                    .isNull());
        verifyNoSecretLogged();

        // within the token's validity no token request; an order with a link gets no second one
        m_mock.clearRequests();
        QCOMPARE(cielo.CriarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("OK"));
        QVERIFY(m_mock.requests().isEmpty());
        QCOMPARE(historyRows(20), 1);
        // Order 21 has no link, so it sends one creation request and reuses the token stored by
        // the first call instead of asking for a new one.
        QCOMPARE(cielo.CriarLinkPagamento(QStringLiteral("21"), answer), QStringLiteral("OK"));
        QCOMPARE(m_mock.requests().size(), 1);
        QCOMPARE(m_mock.requests()[0].route, QStringLiteral("CriarLinkPagamento"));
        QCOMPARE(m_mock.requests()[0].header("Authorization"), "Bearer " + token.toUtf8());
    }

    void linkWithoutExpiration()
    {
        currentToken();
        // An id containing "/" and "?" tests how the module builds later paths from it.
        m_mock.script(QStringLiteral("CriarLinkPagamento"),
                      PaymentMock::Reply::json(201, "{\"id\":\"a/b?c\",\"shortUrl\":\"https://l/x\",\"price\":32000}"));
        QString answer;
        QCOMPARE(TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("OK"));
        QCOMPARE(adminValue(QStringLiteral("SELECT vigencia_autorizacao - data FROM vanto_ven.historico_transacao_cartao"
                                           " WHERE sequencial_pedido = 20")).toString(),
                 QStringLiteral("15 days"));
        // an id of the service is one percent-encoded path segment
        m_mock.clearRequests();
        // The mock does not know this id and answers with an error. Only the first 40 characters
        // are compared because the rest carries the service's own body.
        QCOMPARE(TCieloCheckout().ConsultarLinkPagamento(QStringLiteral("20"), answer).left(40),
                 errorDoc(QStringLiteral("Erro ao executar ")).left(40));
        QCOMPARE(m_mock.requests().size(), 1);
        // "/" and "?" are percent-encoded inside one segment, and the empty query shows the "?"
        // did not start a query string.
        QCOMPARE(m_mock.requests()[0].rawPath, QByteArray("/api/public/v1/products/a%2Fb%3Fc"));
        QCOMPARE(m_mock.requests()[0].query, QString());
    }

    void tokenFailure()
    {
        // A NULL validity forces a token request before anything else.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_mat.integracao_api SET validade_token = NULL"));
        m_mock.script(QStringLiteral("Token"), PaymentMock::Reply::json(401, "{\"message\":\"Invalid credentials\"}"));
        QString answer;
        // After a 401 only the token request went out: no log row, and the order remains in "A".
        QCOMPARE(TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("Falha ao gerar novo token."));
        QCOMPARE(m_mock.requests().size(), 1);
        QVERIFY(logRows().isEmpty());
        QCOMPARE(orderState(20), QStringLiteral("A"));
        // a token answer without its members fails the same way, and the secret stays out
        m_mock.script(QStringLiteral("Token"), PaymentMock::Reply::json(200, "{\"access_token\":\"novo-segredo\"}"));
        QCOMPARE(TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("Falha ao gerar novo token."));
        QVERIFY(!answer.contains(QStringLiteral("novo-segredo")));
        QVERIFY(logRows().isEmpty());
        // a token longer than its column is refused before any statement carries it
        const QString longToken(5000, QLatin1Char('t'));
        m_mock.script(QStringLiteral("Token"), PaymentMock::Reply::json(200, QStringLiteral(
            "{\"access_token\":\"%1\",\"expires_in\":1200}").arg(longToken).toUtf8()));
        QStringList sent;
        // Every statement the module runs and every bound value is recorded. The observer is
        // removed before the check so later tests run without it.
        setStatementObserver([&sent](const QString &sql, const QVariantMap &values) {
            for (const QVariant &v : values)
                sent << v.toString();
            sent << sql;
        });
        QCOMPARE(TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("Falha ao gerar novo token."));
        setStatementObserver({});
        QVERIFY(!sent.join(QLatin1Char('|')).contains(longToken));
    }

    void logStatus_data()
    {
        // The last column is the status the caller receives.
        QTest::addColumn<int>("status"); // -1: the server never answers; -2: refused
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<int>("resolve");
        QTest::addColumn<QString>("ultima");
        QTest::addColumn<int>("loggedStatus");
        const QString pend = QStringLiteral("Integração com pendências");
        // Rows sit at each range edge: 200 to 299 succeed with resolve 0, 300 to 414 are client
        // pendencies, 415 to 499 unknown errors, 500 to 511 server pendencies, and 512 unknown
        // again. Every failure sets resolve 1 and the "com pendências" message.
        QTest::newRow("200") << 200 << "Integração Concluida" << 0 << "Integração OK" << 200;
        QTest::newRow("299") << 299 << "Integração Concluida" << 0 << "Integração OK" << 299;
        QTest::newRow("300") << 300 << "Integração Pendente (Cliente)" << 1 << pend << 300;
        QTest::newRow("414") << 414 << "Integração Pendente (Cliente)" << 1 << pend << 414;
        QTest::newRow("415") << 415 << "ERRO DESCONHECIDO" << 1 << pend << 415;
        QTest::newRow("499") << 499 << "ERRO DESCONHECIDO" << 1 << pend << 499;
        QTest::newRow("500") << 500 << "Integração Pendente (Servidor)" << 1 << pend << 500;
        QTest::newRow("511") << 511 << "Integração Pendente (Servidor)" << 1 << pend << 511;
        QTest::newRow("512") << 512 << "ERRO DESCONHECIDO" << 1 << pend << 512;
        // A hung server yields status 0 after the time-out.
        QTest::newRow("0: no answer") << -1 << "ERRO DESCONHECIDO" << 1 << pend << 0;
        // a refused connection never reached the server: the caller's status stays
        QTest::newRow("refused") << -2 << "ERRO DESCONHECIDO" << 1 << pend << 0;
    }
    void logStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, situacao);
        QFETCH(int, resolve);
        QFETCH(QString, ultima);
        QFETCH(int, loggedStatus);
        currentToken();
        // -1 makes the mock hold the lookup unanswered, -2 points API 1 at a port that refuses
        // connections, and any other value is scripted as the mock's status.
        if (status == -1)
            m_mock.script(QStringLiteral("ConsultarLinkPagamento"), PaymentMock::Reply::withFault(PaymentMock::Fault::Hang));
        else if (status == -2)
            setApiUrl(QStringLiteral("http://127.0.0.1:%1/").arg(PaymentMock::refusedPort()));
        else
            m_mock.script(QStringLiteral("ConsultarLinkPagamento"), PaymentMock::Reply::json(status, "{\"r\":1}"));
        int code = 0;
        QString answer;
        // Letter "D" gives the log label "EXCLUSÃO", whatever the lookup does.
        const QString result = linkLookup(QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("L"), QStringLiteral("D"),
                                          code, answer);
        // The address is restored before any comparison, so a failing check cannot leave API 1
        // pointing at the refused port for later tests.
        setApiUrl(m_mock.baseUrl().toString());
        QCOMPARE(code, loggedStatus);
        QCOMPARE(logRows(), QStringList{QStringLiteral("%1|%2|EXCLUSÃO|7").arg(situacao).arg(resolve)});
        // Resource row 4 carries the lookup's last message.
        QCOMPARE(adminValue(QStringLiteral("SELECT ultima_mensagem FROM vanto_mat.integracao_recurso WHERE id_integracao_recurso = 4")).toString(),
                 ultima);
        // The message column holds the service's answer when the call succeeds and the returned
        // error text otherwise.
        QCOMPARE(adminValue(QStringLiteral("SELECT mensagem_retorno FROM vanto_mat.integracao_log")).toString(),
                 result == QLatin1String("OK") ? answer : result);
        // Only statuses 200 to 299 return "OK".
        QCOMPARE(result == QLatin1String("OK"), status >= 200 && status <= 299);
    }

    void expiry_data()
    {
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<bool>("current");
        // Expiry needs both an empty 404 body and a lapsed authorisation; the other three rows
        // each break one of the two conditions.
        QTest::newRow("empty body, lapsed") << false << false;
        QTest::newRow("empty body, current") << false << true;
        QTest::newRow("body, lapsed") << true << false;
        QTest::newRow("body, current") << true << true;
    }
    void expiry()
    {
        QFETCH(bool, withBody);
        QFETCH(bool, current);
        currentToken();
        // 2 days ahead keeps the authorisation current, -2 makes it lapsed.
        linkedOrder(current ? 2 : -2);
        const QByteArray body = withBody ? QByteArray("{\"message\":\"not found\"}") : QByteArray();
        m_mock.script(QStringLiteral("ConsultarPagamentoIDLink"), PaymentMock::Reply::json(404, body));
        QString answer;
        const QString result = TCieloCheckout().ConsultarPagamentoIDLink(QStringLiteral("21"), answer);
        QCOMPARE(m_mock.requests().size(), 1);
        // The payment query goes to the link's payments path, built from id_link.
        QCOMPARE(m_mock.requests()[0].rawPath, QByteArray("/api/public/v1/products/L21/payments"));
        // A 404 is logged as a client pendency under "CONSULTA" in every row.
        QCOMPARE(logRows(), QStringList{QStringLiteral("Integração Pendente (Cliente)|1|CONSULTA|21")});
        if (!withBody && !current) {
            // The 404 with no body on a lapsed authorisation closes the order and card situation
            // as 'C'. It also records a 'C' row with status 4, the code StatusPagamento gives
            // "Expirado", and value 0.00, as in expiredLinkSubstitute's price "0".
            QCOMPARE(result, QStringLiteral("OK"));
            QCOMPARE(orderState(21), QStringLiteral("C|C|L21|https://l/21|ON21"));
            QCOMPARE(lastHistory(21), QStringLiteral("C|4|0.00"));
        } else {
            // Otherwise the body, possibly empty, is quoted in the error document, and the order
            // and its single history row stay as linkedOrder left them.
            QCOMPARE(result, errorDoc(QStringLiteral("Erro ao executar ") + QString::fromUtf8(body)));
            QCOMPARE(orderState(21), QStringLiteral("E|P|L21|https://l/21|ON21"));
            QCOMPARE(historyRows(21), 1);
        }
    }

    void statusWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("code");
        // Case is ignored: "PAID", "pago" and "Paid" all map to 2.
        QTest::addColumn<QString>("byLink");   // situation|card situation of the order, empty: unchanged
        QTest::addColumn<QString>("byNumber"); // card situation|operation of the history row
        // Pending (1), "não finalizado" (6) and words with no code (0) change nothing. Paid (2)
        // and authorized (7) give 'A', denied (3) 'R', and expired, voided and chargeback 'C'.
        QTest::newRow("pending") << "Pending" << 1 << "" << "";
        QTest::newRow("paid") << "PAID" << 2 << "A|A" << "A|F";
        QTest::newRow("pago") << "pago" << 2 << "A|A" << "A|F";
        QTest::newRow("denied") << "Denied" << 3 << "C|R" << "R|C";
        QTest::newRow("expirado") << "Expirado" << 4 << "C|C" << "C|C";
        QTest::newRow("voided") << "voided" << 5 << "C|C" << "C|C";
        QTest::newRow("anulado") << "ANULADO" << 5 << "C|C" << "C|C";
        QTest::newRow("não finalizado") << "não finalizado" << 6 << "" << "";
        QTest::newRow("authorized") << "Authorized" << 7 << "A|A" << "A|F";
        QTest::newRow("chargeback") << "ChargeBack" << 8 << "C|C" << "C|C";
        QTest::newRow("unknown") << "Refunded" << 0 << "" << "";
    }
    void statusWords()
    {
        QFETCH(QString, word);
        QFETCH(int, code);
        QFETCH(QString, byLink);
        QFETCH(QString, byNumber);
        QCOMPARE(TCieloCheckout::StatusPagamento(word), code);
        currentToken();
        linkedOrder(2);
        // Without an order number the link lookup stores the one the service reports, "ON-9".
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET order_number_link = NULL WHERE sequencial_pedido = 21"));
        m_mock.setPayment(QStringLiteral("L21"), QStringLiteral("ON-9"), word, 32000);
        QString answer;
        QCOMPARE(TCieloCheckout().ConsultarPagamentoIDLink(QStringLiteral("21"), answer), QStringLiteral("OK"));
        // Unchanged orders still show no order number, so orderState has only four fields.
        if (byLink.isEmpty()) {
            QCOMPARE(orderState(21), QStringLiteral("E|P|L21|https://l/21"));
            QCOMPARE(historyRows(21), 1);
        } else {
            // Changed orders take the service's order number. The newest row carries the code and
            // 320.00 from the mock's 32000 cents, with 15 days of authorisation.
            QCOMPARE(orderState(21), byLink + QStringLiteral("|L21|https://l/21|ON-9"));
            QCOMPARE(lastHistory(21).section(QLatin1Char('|'), 1), QStringLiteral("%1|320.00").arg(code));
            QCOMPARE(adminValue(QStringLiteral("SELECT vigencia_autorizacao - data FROM vanto_ven.historico_transacao_cartao"
                                               " WHERE sequencial_pedido = 21 ORDER BY id_historico_transacao_cartao DESC LIMIT 1")).toString(),
                     QStringLiteral("15 days"));
        }

        // Restores an order number and the 'P' card situation so that the order-number lookup
        // starts from the same state in every row.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET order_number_link = 'ON-9', cartao_situacao = 'P'"
                                                     " WHERE sequencial_pedido = 21"));
        const int before = historyRows(21);
        QCOMPARE(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("21"), answer), QStringLiteral("OK"));
        // The order-number lookup uses the v2 orders path with the stored number.
        QCOMPARE(m_mock.requests().constLast().rawPath, QByteArray("/api/public/v2/orders/ON-9"));
        if (byNumber.isEmpty()) {
            QCOMPARE(historyRows(21), before);
        } else {
            // By order number, paid or authorized adds an 'F' row and keeps 'A', denied adds a 'C'
            // row with card situation 'R', and the closing words add 'C' rows. Card brand and
            // authorisation code come from the mock's payment.
            QCOMPARE(adminValue(QStringLiteral("SELECT cartao_situacao FROM vanto_ven.pedido WHERE sequencial_pedido = 21")).toString(),
                     byNumber.section(QLatin1Char('|'), 0, 0));
            QCOMPARE(adminValue(QStringLiteral("SELECT concat_ws('|', operacao, status, valor, bandeira, codigo_autorizacao)"
                                               " FROM vanto_ven.historico_transacao_cartao WHERE sequencial_pedido = 21"
                                               " ORDER BY id_historico_transacao_cartao DESC LIMIT 1")).toString(),
                     QStringLiteral("%1|%2|320.00|Visa|123456").arg(byNumber.section(QLatin1Char('|'), 1)).arg(code));
        }
    }

    void captureAndVoid_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("captured"); // the payment was captured before
        // A receivable total below the payment's 320 sends a partial amount in cents as the query,
        // for example 250.5 giving "amount=25050". "-" in the query column means no request at
        // all.
        QTest::addColumn<double>("billed"); // receivables of the order, 0: none (the amount sent)
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("message");
        const QString tooHigh = QStringLiteral("O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento "
                                               "Cartão de Crédito, Verifique.");
        // With no receivables the whole payment is captured and no amount is sent.
        QTest::newRow("capture, whole amount") << true << false << 0.0 << "" << "OK";
        QTest::newRow("capture, billed less") << true << false << 250.5 << "amount=25050" << "OK";
        QTest::newRow("capture, billed more") << true << false << 400.0 << "-" << tooHigh;
        // Voiding exactly 320 is the whole amount, so no query is added.
        QTest::newRow("void, whole amount") << false << false << 320.0 << "" << "OK";
        // the service voids part of a payment only after its capture
        QTest::newRow("void, billed less, not captured") << false << false << 100.0 << "" << "OK";
        QTest::newRow("void, billed less, captured") << false << true << 100.0 << "amount=10000" << "OK";
        // One cent over 320 is enough to refuse the void before any request.
        QTest::newRow("void, billed more") << false << false << 320.01 << "-" << tooHigh;
    }
    void captureAndVoid()
    {
        QFETCH(bool, capture);
        QFETCH(bool, captured);
        QFETCH(double, billed);
        QFETCH(QString, query);
        QFETCH(QString, message);
        currentToken();
        // Card situation 'A' marks the payment as authorised on the order.
        linkedOrder(2, QStringLiteral("A"));
        m_mock.setPayment(QStringLiteral("L21"), QStringLiteral("ON21"),
                          captured ? QStringLiteral("Paid") : QStringLiteral("Authorized"), 32000);
        // A 'V' row with status 2 records an earlier capture, which the partial-void rule reads.
        if (captured)
            TestDatabase::instance().exec(QStringLiteral(
                "INSERT INTO vanto_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido,"
                " operacao, data, valor, status) VALUES (nextval('vanto_ven.sq_historico_transacao_cartao'), 21, 'V', now(), 320, 2)"));
        if (billed > 0) {
            // Receivable 100 linked to order 21 is the billed amount; resetOrders deletes it.
            TestDatabase::instance().exec(
                QStringLiteral("INSERT INTO vanto_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa,"
                               " id_especie_titulo, data_emissao, data_vencimento, valor) VALUES (100, 12, 1, 1, now(), now(), :v)"),
                {{QStringLiteral("v"), billed}});
            TestDatabase::instance().exec(QStringLiteral(
                "INSERT INTO vanto_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_pedido) VALUES (100, 21)"));
        }
        QString answer;
        TCieloCheckout cielo;
        const QString result = capture ? cielo.CapturarTransacao(QStringLiteral("21"), answer)
                                       : cielo.CancelarTransacao(QStringLiteral("21"), answer);
        QCOMPARE(result, message);
        // The refusal comes before any request and adds no history row.
        if (query == QLatin1String("-")) {
            QVERIFY(m_mock.requests().isEmpty());
            QCOMPARE(historyRows(21), captured ? 2 : 1);
            return;
        }
        QCOMPARE(m_mock.requests().size(), 1);
        QCOMPARE(m_mock.requests()[0].method, QByteArray("PUT"));
        QCOMPARE(m_mock.requests()[0].rawPath, capture ? QByteArray("/api/public/v2/orders/ON21/capture")
                                                       : QByteArray("/api/public/v2/orders/ON21/void"));
        QCOMPARE(m_mock.requests()[0].query, query);
        // The history value is the billed amount when there is one, even when no amount was sent.
        // The uncaptured partial void therefore expects "C|5|100.00".
        const double amount = billed > 0 ? billed : 320;
        // A capture leaves card situation 'A' and adds 'V' with status 2; a void sets 'C' and adds
        // 'C' with status 5.
        QCOMPARE(orderState(21), QStringLiteral("E|%1|L21|https://l/21|ON21").arg(capture ? "A" : "C"));
        QCOMPARE(lastHistory(21), QStringLiteral("%1|%2|%3").arg(capture ? "V" : "C").arg(capture ? 2 : 5)
                                      .arg(amount, 0, 'f', 2));
    }

    void captureRefused()
    {
        currentToken();
        linkedOrder(2, QStringLiteral("A"));
        // A 200 answer with status 3, the code of a denied payment, is a refusal.
        m_mock.script(QStringLiteral("CapturarTransacao"), PaymentMock::Reply::json(200, "{\"status\":3}"));
        QString answer;
        QCOMPARE(TCieloCheckout().CapturarTransacao(QStringLiteral("21"), answer),
                 QStringLiteral("Erro ao capturar a transação: Transação não autorizada"));
        // Neither the order nor its history changes on the refusal.
        QCOMPARE(orderState(21), QStringLiteral("E|A|L21|https://l/21|ON21"));
        QCOMPARE(historyRows(21), 1);
    }

    // A cancellation retried after the link deletion failed: the void is not sent twice.
    void retriedCancellation()
    {
        currentToken();
        linkedOrder(2, QStringLiteral("A"));
        m_mock.setPayment(QStringLiteral("L21"), QStringLiteral("ON21"), QStringLiteral("Authorized"), 32000);
        // The two replies are consumed in order: the first deletion gets a 500, the second a 204.
        m_mock.script(QStringLiteral("ExcluirLinkPagamento"), PaymentMock::Reply::json(500, "{\"message\":\"falhou\"}"));
        m_mock.script(QStringLiteral("ExcluirLinkPagamento"), PaymentMock::Reply::empty(204));
        QString answer;
        // Nothing is cancelled yet.
        QVERIFY(!TCieloCheckout().TransacaoCancelada(QStringLiteral("21")));
        QCOMPARE(TCieloCheckout().CancelarTransacao(QStringLiteral("21"), answer), QStringLiteral("OK"));
        QCOMPARE(TCieloCheckout().ExcluirLinkPagamento(QStringLiteral("21"), answer),
                 errorDoc(QStringLiteral("Erro ao executar {\"message\":\"falhou\"}")));
        // After the failed deletion the order is cancelled ('C') but still has its link.
        QCOMPARE(orderState(21), QStringLiteral("E|C|L21|https://l/21|ON21"));
        // the retry
        QVERIFY(TCieloCheckout().TransacaoCancelada(QStringLiteral("21")));
        QCOMPARE(TCieloCheckout().CancelarTransacao(QStringLiteral("21"), answer),
                 QStringLiteral("A Transação já está cancelado no sistema Cielo, Verifique."));
        // The second deletion gets the 204 and clears the link fields, keeping the order number.
        QCOMPARE(TCieloCheckout().ExcluirLinkPagamento(QStringLiteral("21"), answer), QStringLiteral("OK"));
        // Only one void reached the service across both attempts.
        QCOMPARE(m_mock.requestsOf(QStringLiteral("CancelarTransacao")).size(), 1);
        QCOMPARE(orderState(21), QStringLiteral("E|C|ON21"));
        QCOMPARE(lastHistory(21), QStringLiteral("C|5"));
    }

    void preconditions_data()
    {
        QTest::addColumn<QString>("pedido");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        // Order 999 does not exist, order 22 uses another kind of charge, and order 20 after reset
        // has neither a link nor an order number.
        QTest::newRow("no order") << "999" << "ConsultarLinkPagamento" << "Pedido não foi encontrado, Verifique.";
        QTest::newRow("other kind") << "22" << "ConsultarLinkPagamento"
                                    << "Espécie de Cobrança não configurada para Checkout Cielo, Verifique.";
        QTest::newRow("no link") << "20" << "ConsultarPagamentoIDLink" << "ID Link Checkout Cielo não localizado, Verifique.";
        QTest::newRow("no order number") << "20" << "CapturarTransacao"
                                         << "Order Number Link não gerado para o pedido, Verifique.";
    }
    void preconditions()
    {
        QFETCH(QString, pedido);
        QFETCH(QString, operation);
        QFETCH(QString, message);
        // Starts non-empty to show that each precondition failure clears the answer.
        QString answer = QStringLiteral("x");
        TCieloCheckout cielo;
        const QString result = operation == QLatin1String("ConsultarLinkPagamento")  ? cielo.ConsultarLinkPagamento(pedido, answer)
                               : operation == QLatin1String("CapturarTransacao") ? cielo.CapturarTransacao(pedido, answer)
                                                                                 : cielo.ConsultarPagamentoIDLink(pedido, answer);
        QCOMPARE(result, message);
        QCOMPARE(answer, QString());
        // Every precondition is checked before any request is sent.
        QVERIFY(m_mock.requests().isEmpty());
    }

    void resourceNotConfigured()
    {
        TestDatabase &db = TestDatabase::instance();
        linkedOrder(2);
        // Prefixing the names of resource rows 4 and 5 leaves lookup and deletion without a
        // configured resource.
        db.exec(QStringLiteral("UPDATE vanto_mat.integracao_recurso SET nome_recurso = 'x' || nome_recurso WHERE id_integracao_recurso IN (4, 5)"));
        QString answer;
        // The lookup ends with the empty-answer message, while the deletion still returns OK and
        // clears the link locally.
        QCOMPARE(TCieloCheckout().ConsultarLinkPagamento(QStringLiteral("21"), answer),
                 QStringLiteral("Retorno da API vazio. Por favor verifique."));
        QCOMPARE(TCieloCheckout().ExcluirLinkPagamento(QStringLiteral("21"), answer), QStringLiteral("OK"));
        // The names are restored before the checks, so a failing check does not leave the
        // resources renamed.
        db.exec(QStringLiteral("UPDATE vanto_mat.integracao_recurso SET nome_recurso = substr(nome_recurso, 2) WHERE id_integracao_recurso IN (4, 5)"));
        // Neither call reached the mock.
        QVERIFY(m_mock.requests().isEmpty());
        QCOMPARE(orderState(21), QStringLiteral("E|C|ON21"));
        // The deletion recorded a 'C' row with status 5 and no value.
        QCOMPARE(lastHistory(21), QStringLiteral("C|5"));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        // Only the start of the message is compared, since some messages end with addresses or
        // certificate details.
        QTest::addColumn<QString>("message"); // start of the result's message, "OK" for success
        QTest::addColumn<QString>("situacao"); // log row, empty: none
        QTest::newRow("time-out") << "hang" << QStringLiteral("Erro ao executar Tempo de espera esgotado (%1 ms) sem resposta do servidor.").arg(TimeoutMs)
                                  << "ERRO DESCONHECIDO|1";
        QTest::newRow("closed") << "close" << "Erro ao executar O servidor encerrou a conexão sem responder."
                                << "ERRO DESCONHECIDO|1";
        QTest::newRow("refused") << "refused" << "Erro ao executar Conexão recusada pelo servidor."
                                 << "ERRO DESCONHECIDO|1";
        QTest::newRow("redirect to a file") << "redirect-file"
                                            << "Erro ao executar Redirecionamento para outro endereço recusado. Destino: file:"
                                            << "ERRO DESCONHECIDO|1";
        QTest::newRow("redirect loop") << "redirect-loop" << "Erro ao executar Redirecionamento não seguido. Destino: http://127.0.0.1:"
                                       << "ERRO DESCONHECIDO|1";
        QTest::newRow("answer too large") << "huge" << "Erro ao executar Resposta do servidor maior que o limite de 1024 KiB."
                                          << "ERRO DESCONHECIDO|1";
        QTest::newRow("redirect elsewhere") << "redirect" << "Erro ao executar Redirecionamento para outro endereço recusado."
                                            << "ERRO DESCONHECIDO|1";
        QTest::newRow("untrusted certificate") << "untrusted" << "Erro ao executar Certificado do servidor não é confiável: "
                                               << "ERRO DESCONHECIDO|1";
        QTest::newRow("plain http elsewhere") << "insecure" << "Erro ao executar Credenciais só são enviadas por https"
                                              << "ERRO DESCONHECIDO|1";
        // Malformed or incomplete JSON arrives with a 201, so the log records a completed
        // integration even though the operation fails.
        QTest::newRow("malformed JSON") << "malformed" << "Retorno da API inválido: " << "Integração Concluida|0";
        QTest::newRow("member missing") << "missing" << "Retorno da API sem o campo \"shortUrl\"." << "Integração Concluida|0";
        QTest::newRow("https with the test authority") << "trusted" << "OK" << "Integração Concluida|0";
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, situacao);
        currentToken();
        // A second mock, started only by the rows that need another origin. The token for it is
        // obtained by the tokenRequest call in the TLS branch.
        PaymentMock other;
        other.setCredentials(User, Password);
        const auto route = QStringLiteral("CriarLinkPagamento");
        if (fault == QLatin1String("hang")) {
            m_mock.script(route, PaymentMock::Reply::withFault(PaymentMock::Fault::Hang));
        } else if (fault == QLatin1String("close")) {
            // a second one would be sent if the network layer repeated the request
            for (int i = 0; i < 2; ++i)
                m_mock.script(route, PaymentMock::Reply::withFault(PaymentMock::Fault::Close));
        } else if (fault == QLatin1String("redirect-file")) {
            m_mock.script(route, PaymentMock::Reply::withFault(PaymentMock::Fault::Redirect, QUrl(QStringLiteral("file:///etc/"))));
        } else if (fault == QLatin1String("redirect-loop")) {
            // Sixty redirects back to the mock itself. The module follows none, so only one
            // creation request arrives.
            for (int i = 0; i < 60; ++i)
                m_mock.script(route, PaymentMock::Reply::withFault(PaymentMock::Fault::Redirect, m_mock.baseUrl()));
        } else if (fault == QLatin1String("huge")) {
            // 3 MiB of blanks before "{}" exceeds the 1024 KiB answer limit.
            m_mock.script(route, PaymentMock::Reply::json(201, QByteArray(3 << 20, ' ') + "{}"));
        } else if (fault == QLatin1String("refused")) {
            setApiUrl(QStringLiteral("http://127.0.0.1:%1/").arg(PaymentMock::refusedPort()));
        } else if (fault == QLatin1String("redirect")) {
            QVERIFY(other.start());
            // The redirect target is a different origin, which must receive nothing.
            m_mock.script(route, PaymentMock::Reply::withFault(PaymentMock::Fault::Redirect, other.baseUrl()));
        } else if (fault == QLatin1String("untrusted") || fault == QLatin1String("trusted")) {
            // The TLS rows point API 1 at the second mock over https. tokenRequest makes it accept
            // "token-corrente" and clearRequests drops that call, so only the creation request is
            // counted. With the untrusted certificate the token request itself fails.
            QVERIFY(other.start(fault == QLatin1String("trusted") ? PaymentMock::Tls::On : PaymentMock::Tls::Untrusted));
            other.setNextToken(QStringLiteral("token-corrente"));
            setApiUrl(other.baseUrl().toString());
            // the token the other mock accepts
            tokenRequest();
            other.clearRequests();
        } else if (fault == QLatin1String("insecure")) {
            // An http address on another host; the module refuses to send credentials there.
            setApiUrl(QStringLiteral("http://pagamentos.example/"));
        } else if (fault == QLatin1String("malformed")) {
            m_mock.script(route, PaymentMock::Reply::json(201, "{\"id\":\"x\",\"shortUrl\":"));
        } else if (fault == QLatin1String("missing")) {
            m_mock.script(route, PaymentMock::Reply::json(201, "{\"id\":\"x\",\"price\":32000}"));
        }
        QString answer;
        const QString result = TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer);
        // The address is restored before the checks so a failed row cannot break the tests that
        // follow.
        setApiUrl(m_mock.baseUrl().toString());
        if (message == QLatin1String("OK")) {
            QCOMPARE(result, message);
            QCOMPARE(other.requests().size(), 1);
            QCOMPARE(orderState(20).left(4), QStringLiteral("E|P|"));
        } else {
            // Errors come either as a JSON document, whose "message" is compared, or as plain
            // text.
            const QString doc = result.startsWith(QLatin1Char('{'))
                                    ? QJsonDocument::fromJson(result.toUtf8()).object().value(QStringLiteral("message")).toString()
                                    : result;
            QVERIFY2(doc.startsWith(message), qPrintable(result));
            // nothing else written, and the other origin received nothing
            QCOMPARE(orderState(20), QStringLiteral("A"));
            QCOMPARE(historyRows(20), 0);
            QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM public.notificacao_link")).toInt(), 0);
            // The untrusted row is skipped because its token request already reached the other
            // mock.
            if (fault != QLatin1String("untrusted"))
                QVERIFY(other.requests().isEmpty());
            // The closed connection and the redirect loop each produced exactly one creation
            // request, so nothing was sent again.
            if (fault == QLatin1String("close"))
                QCOMPARE(m_mock.requestsOf(route).size(), 1);
            if (fault == QLatin1String("redirect-loop"))
                QCOMPARE(m_mock.requestsOf(route).size(), 1);
        }
        // Every row, success or failure, leaves exactly one log row for the creation.
        QCOMPARE(logRows(), QStringList{situacao + QStringLiteral("|INCLUSÃO|20")});
        verifyNoSecretLogged();
    }


    // What a link answer must carry before the order records it, and its date as
    // the UTC time the service gives, in a São Paulo session.
    void linkAnswers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");  // the result
        QTest::addColumn<QString>("validity"); // stored VIGENCIA_AUTORIZACAO; "+15": 15 days after storing
        // A valid link body shared by the date rows; the later rows break one member each.
        const QByteArray link = "\"id\":\"x1\",\"shortUrl\":\"https://l/x1\",\"price\":32000";
        QTest::newRow("null expiration date") << "{" + link + ",\"expirationDate\":null}" << "OK" << "+15";
        // Without a zone, with "Z" and with an offset all store 01:30. For example 22:30 at -03:00
        // is 01:30 UTC the next day, and the .250 fraction does not show in the seconds format.
        QTest::newRow("expiration without zone") << "{" + link + ",\"expirationDate\":\"2030-01-02T01:30:00\"}" << "OK"
                                                 << "2030-01-02 01:30:00";
        QTest::newRow("expiration in UTC") << "{" + link + ",\"expirationDate\":\"2030-01-02T01:30:00.250Z\"}" << "OK"
                                           << "2030-01-02 01:30:00";
        QTest::newRow("expiration with an offset") << "{" + link + ",\"expirationDate\":\"2030-01-01T22:30:00-03:00\"}"
                                                   << "OK" << "2030-01-02 01:30:00";
        QTest::newRow("null id") << QByteArray("{\"id\":null,\"shortUrl\":\"https://l/x1\",\"price\":32000}")
                                 << "Retorno da API com o campo \"id\" vazio." << "";
        // An id of a single blank counts as empty.
        QTest::newRow("empty id") << QByteArray("{\"id\":\" \",\"shortUrl\":\"https://l/x1\",\"price\":32000}")
                                  << "Retorno da API com o campo \"id\" vazio." << "";
        QTest::newRow("null address") << QByteArray("{\"id\":\"x1\",\"shortUrl\":null,\"price\":32000}")
                                      << "Retorno da API com o campo \"shortUrl\" vazio." << "";
        // A shortUrl that is not an http or https address is refused, and its value is quoted in
        // the message.
        QTest::newRow("not a web address") << QByteArray("{\"id\":\"x1\",\"shortUrl\":\"javascript:alert(1)\",\"price\":32000}")
                                           << "Retorno da API: \"shortUrl\" não é um endereço http(s) (javascript:alert(1))."
                                           << "";
    }
    void linkAnswers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(QString, validity);
        // The expected clock times depend on the session zone being São Paulo.
        QCOMPARE(sqlValue(QStringLiteral("SHOW TimeZone")).toString(), QStringLiteral("America/Sao_Paulo"));
        currentToken();
        m_mock.script(QStringLiteral("CriarLinkPagamento"), PaymentMock::Reply::json(201, reply));
        QString answer;
        QCOMPARE(TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer), message);
        // A refused answer records nothing on the order, in the history or in the notifications.
        if (message != QLatin1String("OK")) {
            QCOMPARE(orderState(20), QStringLiteral("A"));
            QCOMPARE(historyRows(20), 0);
            QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM public.notificacao_link")).toInt(), 0);
            return;
        }
        QCOMPARE(orderState(20), QStringLiteral("E|P|x1|https://l/x1"));
        // Exactly 15 days after storing prints "+15"; any other validity prints its clock time in
        // the session zone.
        QCOMPARE(adminValue(QStringLiteral("SELECT CASE WHEN vigencia_autorizacao - data = interval '15 days' THEN '+15'"
                                           " ELSE to_char(vigencia_autorizacao, 'YYYY-MM-DD HH24:MI:SS') END"
                                           " FROM vanto_ven.historico_transacao_cartao WHERE sequencial_pedido = 20")).toString(),
                 validity);
        // A successful creation leaves no pending mark behind.
        QCOMPARE(marks(), 0);
    }

    // Payment dates of the service are stored as the UTC times they are; the
    // expired-link stand-in is stamped with the session's own time.
    void serviceDates()
    {
        currentToken();
        // A lapsed authorisation with no order number, so the lookup stores the service's payment.
        linkedOrder(-2);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET order_number_link = NULL WHERE sequencial_pedido = 21"));
        m_mock.script(QStringLiteral("ConsultarPagamentoIDLink"), PaymentMock::Reply::json(200, "{\"orders\":[{\"orderNumber\":\"ON-7\","
            "\"payment\":{\"createdDate\":\"2030-01-02T01:30:00\",\"status\":\"Authorized\",\"price\":32000}}]}"));
        QString answer;
        QCOMPARE(TCieloCheckout().ConsultarPagamentoIDLink(QStringLiteral("21"), answer), QStringLiteral("OK"));
        const QString newest = QStringLiteral("SELECT concat_ws('|', to_char(data_evento, 'YYYY-MM-DD HH24:MI:SS'),"
                                              " to_char(vigencia_autorizacao, 'YYYY-MM-DD HH24:MI:SS'))"
                                              " FROM vanto_ven.historico_transacao_cartao WHERE sequencial_pedido = 21"
                                              " ORDER BY id_historico_transacao_cartao DESC LIMIT 1");
        // The createdDate without a zone is stored as the same clock time, 01:30.
        QCOMPARE(adminValue(newest).toString().section(QLatin1Char('|'), 0, 0), QStringLiteral("2030-01-02 01:30:00"));
        m_mock.script(QStringLiteral("ConsultarPagamentoCheckoutOrderNumber"), PaymentMock::Reply::json(200,
            "{\"payment\":{\"createdDate\":\"2030-01-02T01:30:00Z\",\"finishedDate\":\"2030-01-02T01:45:00\",\"status\":\"Paid\"}}"));
        QCOMPARE(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("21"), answer), QStringLiteral("OK"));
        // The validity is finishedDate plus 15 days: 2030-01-02 01:45 becomes 2030-01-17 01:45,
        // while the event date stays at 01:30.
        QCOMPARE(adminValue(newest).toString(), QStringLiteral("2030-01-02 01:30:00|2030-01-17 01:45:00"));
        // a link the service no longer knows, whose authorisation lapsed: expired now
        m_mock.script(QStringLiteral("ConsultarPagamentoIDLink"), PaymentMock::Reply::empty(404));
        // Every history row of the order is made lapsed, so the empty 404 that follows counts as
        // an expiry.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.historico_transacao_cartao SET vigencia_autorizacao = now() - interval '2 days'"));
        QCOMPARE(TCieloCheckout().ConsultarPagamentoIDLink(QStringLiteral("21"), answer), QStringLiteral("OK"));
        // The expiry row is stamped with the session's current time, within two minutes of its row
        // date.
        QVERIFY(adminValue(QStringLiteral("SELECT abs(extract(epoch FROM data_evento - data)) < 120 FROM vanto_ven.historico_transacao_cartao"
                                          " WHERE sequencial_pedido = 21 ORDER BY id_historico_transacao_cartao DESC LIMIT 1")).toBool());
    }

    // The service carried a capture or void out and the connection closed before
    // its answer: the request is not repeated, and the retry asks the service first.
    void unknownOutcome_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::newRow("capture") << true;
        QTest::newRow("void") << false;
    }
    void unknownOutcome()
    {
        QFETCH(bool, capture);
        currentToken();
        linkedOrder(2, QStringLiteral("A"));
        m_mock.setPayment(QStringLiteral("L21"), QStringLiteral("ON21"), QStringLiteral("Authorized"), 32000);
        const QString route = capture ? QStringLiteral("CapturarTransacao") : QStringLiteral("CancelarTransacao");
        // The mock performs the capture or void and then closes the connection without answering.
        m_mock.script(route, PaymentMock::Reply::withFault(PaymentMock::Fault::HandleThenClose));
        const auto operation = [capture] {
            QString answer;
            TCieloCheckout cielo;
            return capture ? cielo.CapturarTransacao(QStringLiteral("21"), answer)
                           : cielo.CancelarTransacao(QStringLiteral("21"), answer);
        };
        const QString first = operation();
        QVERIFY2(first.contains(QStringLiteral("O servidor encerrou a conexão sem responder.")), qPrintable(first));
        // The request was not repeated after the close.
        QCOMPARE(m_mock.requestsOf(route).size(), 1);
        // The mock's payment shows the operation did happen at the service.
        QCOMPARE(m_mock.paymentStatus(QStringLiteral("ON21")), capture ? QStringLiteral("Paid") : QStringLiteral("Voided"));
        // The order was not changed; instead one pending mark records that the outcome is unknown.
        QCOMPARE(orderState(21), QStringLiteral("E|A|L21|https://l/21|ON21"));
        QCOMPARE(marks(), 1);

        // The retry succeeds without repeating the operation: it queries the payment by order
        // number once and records what the service reports.
        QCOMPARE(operation(), QStringLiteral("OK"));
        QCOMPARE(m_mock.requestsOf(route).size(), 1);
        QCOMPARE(m_mock.requestsOf(QStringLiteral("ConsultarPagamentoCheckoutOrderNumber")).size(), 1);
        QCOMPARE(orderState(21), QStringLiteral("E|%1|L21|https://l/21|ON21").arg(capture ? "A" : "C"));
        QCOMPARE(lastHistory(21), capture ? QStringLiteral("V|2|320.00") : QStringLiteral("C|5|320.00"));
        // The mark is removed once the outcome is known.
        QCOMPARE(marks(), 0);
    }

    // The operation's own connection ended by the server before each of its
    // statements in turn (BEGIN and COMMIT too): after the operator's retry the
    // order and the service agree, and nothing was done twice at the service.
    void sideConnectionLost_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("link creation") << "CriarLinkPagamento";
        QTest::newRow("capture") << "CapturarTransacao";
        QTest::newRow("void") << "CancelarTransacao";
    }
    void sideConnectionLost()
    {
        QFETCH(QString, operation);
        const bool link = operation == QLatin1String("CriarLinkPagamento");
        const int pedido = link ? 20 : 21;
        // The pid of the test's main connection is excluded from the terminations so that only the
        // module's connections are ended.
        const qint64 main = sqlValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        const auto run = [&] {
            QString answer;
            TCieloCheckout cielo;
            return link ? cielo.CriarLinkPagamento(QString::number(pedido), answer)
                 : operation == QLatin1String("CapturarTransacao") ? cielo.CapturarTransacao(QString::number(pedido), answer)
                                                                   : cielo.CancelarTransacao(QString::number(pedido), answer);
        };
        // Round 0 runs undisturbed and counts the statements. Round n then ends the module's
        // connection just before statement n, for every n up to that count.
        int statements = 0;
        // In round 0 statements is still 0, so the loop goes on only through the at == 0 test.
        for (int at = 0; at == 0 || at <= statements; ++at) {
            resetOrders();
            currentToken();
            if (!link) {
                linkedOrder(2, QStringLiteral("A"));
                m_mock.setPayment(QStringLiteral("L21"), QStringLiteral("ON21"), QStringLiteral("Authorized"), 32000);
            }
            // The mock's links before the round, so the link created in this round can be
            // isolated.
            const QStringList linksBefore = m_mock.links();
            int seen = 0;
            QString killedAt;
            // seen starts at 1 on the first statement, so the observer does nothing in round 0.
            setStatementObserver([&](const QString &sql, const QVariantMap &) {
                if (++seen != at)
                    return;
                killedAt = sql.simplified().left(60);
                // Ends every client backend of the database except the main one and this query's
                // own, waiting up to 10000 ms for each. coalesce gives false when there is none.
                const bool ended = adminValue(QStringLiteral(
                    "SELECT coalesce(bool_and(pg_terminate_backend(pid, 10000)), false) FROM pg_stat_activity"
                    " WHERE datname = current_database() AND backend_type = 'client backend'"
                    " AND pid NOT IN (:main, pg_backend_pid())"), {{QStringLiteral("main"), main}}).toBool();
                // A round with nothing to end would test nothing, so the run stops.
                if (!ended)
                    qFatal("no side connection to end before statement %d", at);
            });
            const QString first = run();
            setStatementObserver({});
            // The undisturbed run must succeed, and its statement count bounds the later rounds.
            if (at == 0) {
                QCOMPARE(first, QStringLiteral("OK"));
                statements = seen;
            }
            // The operator's retry runs only when the first attempt failed.
            const QString retry = first == QLatin1String("OK") ? first : run();
            // Names the round, the statement that was hit and the first result, so a failing check
            // shows where the connection was lost.
            const QByteArray where = QStringLiteral("before statement %1 (%2): %3").arg(at).arg(killedAt, first).toUtf8();
            QVERIFY2(retry == QLatin1String("OK"), where.constData());
            // Across both attempts exactly one request of the operation reached the service, and
            // no pending mark remains.
            QVERIFY2(m_mock.requestsOf(operation).size() == 1, where.constData());
            QVERIFY2(marks() == 0, where.constData());
            if (link) {
                // Links the mock knew before the round are removed, leaving only the one created
                // now, which must be the one stored on the order.
                QStringList created = m_mock.links();
                for (const QString &l : linksBefore)
                    created.removeOne(l);
                QVERIFY2(created.size() == 1, where.constData());
                QVERIFY2(orderState(20).startsWith(QStringLiteral("E|P|%1|").arg(created.value(0))), where.constData());
                QVERIFY2(historyRows(20) == 1, where.constData());
                QVERIFY2(adminValue(QStringLiteral("SELECT count(*) FROM public.notificacao_link")).toInt() == 1, where.constData());
            } else {
                const bool capture = operation == QLatin1String("CapturarTransacao");
                // The service's payment and the order agree, with one 'V' or 'C' row recorded.
                QVERIFY2(m_mock.paymentStatus(QStringLiteral("ON21")) == (capture ? "Paid" : "Voided"), where.constData());
                QVERIFY2(orderState(21) == QStringLiteral("E|%1|L21|https://l/21|ON21").arg(capture ? "A" : "C"),
                         where.constData());
                QVERIFY2(historyRows(21, capture ? QStringLiteral("V") : QStringLiteral("C")) == 1, where.constData());
            }
        }
        // The rounds covered more than ten points in the operation.
        QVERIFY(statements > 10);
    }

    // A token lifetime beyond any sane range is kept within a day, not refused by
    // the database with the token in the failing statement.
    void tokenLifetime()
    {
        // A NULL validity forces a token request.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_mat.integracao_api SET validade_token = NULL"));
        // the mock issues the token first, then its lifetime comes out of range
        m_mock.setNextToken(QStringLiteral("token-longo"));
        // The mock issues "token-longo" first; the scripted answer then gives it a lifetime of
        // 1e10 seconds.
        tokenRequest();
        QString answer;
        m_mock.script(QStringLiteral("Token"), PaymentMock::Reply::json(200,
            "{\"access_token\":\"token-longo\",\"token_type\":\"Bearer\",\"expires_in\":1e10}"));
        QCOMPARE(TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("OK"));
        // The stored validity lies between 23 hours and one day from the database clock.
        QCOMPARE(adminValue(QStringLiteral("SELECT concat_ws('|', token, validade_token - vanto.sysdate() <= interval '1 day',"
                                           " validade_token - vanto.sysdate() > interval '23 hours')"
                                           " FROM vanto_mat.integracao_api WHERE id_integracao_api = 1")).toString(),
                 QStringLiteral("token-longo|t|t"));
    }

    // A long error page of the service: the operator's message and the log carry a bounded part.
    void boundedTexts()
    {
        currentToken();
        // A page of more than 200000 characters answered with a 500.
        const QByteArray page = "<html><body><h1>Erro</h1>" + QByteArray(200000, 'x') + "</body></html>";
        m_mock.script(QStringLiteral("CriarLinkPagamento"), PaymentMock::Reply::json(500, page));
        QString answer;
        const QString result = TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer);
        const QString message = QJsonDocument::fromJson(result.toUtf8()).object().value(QStringLiteral("message")).toString();
        QVERIFY2(message.startsWith(QStringLiteral("Erro ao executar <html><body><h1>Erro</h1>xxx")), qPrintable(message.left(80)));
        // The operator's message keeps the start of the page, stays under 2100 characters and ends
        // with a note of the characters left out.
        QVERIFY(message.size() < 2100);
        QVERIFY(message.endsWith(QStringLiteral("caracteres omitidos]")));
        // The log's returned text is kept under 70 KiB.
        QVERIFY(adminValue(QStringLiteral("SELECT max(length(json_retorno)) FROM vanto_mat.integracao_log")).toInt()
                < 70 * 1024);
        QCOMPARE(orderState(20), QStringLiteral("A"));
    }

    // The mock refuses what the service documents as refused, so that the module's
    // requests are checked against a peer as strict as the real one.
    void mockContract_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The requests bypass the module and go straight to the mock, so each row tests only the
        // mock's own rules.
        const QByteArray json = "application/json";
        const QByteArray form = "application/x-www-form-urlencoded";
        // The token route accepts an empty JSON object or the client-credentials form, and gives
        // 400 for any other grant or content type.
        QTest::newRow("token, empty JSON object") << "Token" << QByteArray("POST") << "token" << json << QByteArray("{}") << 200;
        QTest::newRow("token, client credentials") << "Token" << QByteArray("POST") << "token" << form
                                                   << QByteArray("grant_type=client_credentials") << 200;
        QTest::newRow("token, another grant") << "Token" << QByteArray("POST") << "token" << form
                                              << QByteArray("grant_type=password") << 400;
        QTest::newRow("token, text") << "Token" << QByteArray("POST") << "token" << QByteArray("text/plain")
                                     << QByteArray("x") << 400;
        const QByteArray link = "\"Type\":\"Asset\",\"name\":\"Pedido (1)\"";
        // A link's price in whole cents is accepted, whether sent as a number or as a string.
        // Cents with a decimal point, a weight with decimals, a soft descriptor of 14 characters
        // or one with a blank give 400.
        QTest::newRow("link, price as a number") << "CriarLinkPagamento" << QByteArray("POST") << "products" << json
                                                 << "{" + link + ",\"price\":3200,\"weight\":\"1500\"}" << 201;
        QTest::newRow("link, price with cents") << "CriarLinkPagamento" << QByteArray("POST") << "products" << json
                                                << "{" + link + ",\"price\":\"32.00\"}" << 400;
        QTest::newRow("link, weight with decimals") << "CriarLinkPagamento" << QByteArray("POST") << "products" << json
                                                    << "{" + link + ",\"price\":\"3200\",\"weight\":1.5}" << 400;
        QTest::newRow("link, soft descriptor of 14") << "CriarLinkPagamento" << QByteArray("POST") << "products" << json
                                                     << "{" + link + ",\"price\":\"3200\",\"SoftDescriptor\":\"Pedido12345678\"}" << 400;
        QTest::newRow("link, soft descriptor with a blank") << "CriarLinkPagamento" << QByteArray("POST") << "products" << json
                                                            << "{" + link + ",\"price\":\"3200\",\"SoftDescriptor\":\"Pedido 1\"}" << 400;
        // ON-C is authorised but not captured, so a partial void gives 400 while a full void gives
        // 200. ON-P is already paid, so a second capture gives 400.
        QTest::newRow("partial void before capture") << "CancelarTransacao" << QByteArray("PUT") << "orders/ON-C/void?amount=100"
                                                     << json << QByteArray("{}") << 400;
        QTest::newRow("void") << "CancelarTransacao" << QByteArray("PUT") << "orders/ON-C/void" << json << QByteArray("{}") << 200;
        QTest::newRow("second capture") << "CapturarTransacao" << QByteArray("PUT") << "orders/ON-P/capture" << json
                                        << QByteArray("{}") << 400;
    }
    void mockContract()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        currentToken();
        // Both payments are set up in every row, so each route finds its order.
        m_mock.setPayment(QStringLiteral("L-C"), QStringLiteral("ON-C"), QStringLiteral("Authorized"), 32000);
        m_mock.setPayment(QStringLiteral("L-P"), QStringLiteral("ON-P"), QStringLiteral("Paid"), 32000);
        SyncHttp::Request request;
        request.method = method;
        // The base URL ends in "/", so "api/" and the row's path complete the address, including
        // any query.
        request.url = QUrl(m_mock.baseUrl().toString() + QStringLiteral("api/") + path);
        // The token route gets the Basic credentials; every other route gets the Bearer token
        // currentToken stored.
        request.authorization = route == QLatin1String("Token")
                                    ? "Basic " + (User + QLatin1Char(':') + Password).toUtf8().toBase64()
                                    : QByteArray("Bearer token-corrente");
        request.contentType = contentType;
        request.body = body;
        const SyncHttp::Response response = SyncHttp(TimeoutMs).send(request);
        QCOMPARE(m_mock.requestsOf(route).size(), 1);
        QCOMPARE(response.status, status);
        if (route == QLatin1String("CriarLinkPagamento") && status == 201) {
            const QJsonObject o = QJsonDocument::fromJson(response.body).object();
            // The mock returns the numeric price as given and sets no expiration date.
            QCOMPARE(o.value(QStringLiteral("price")).toInteger(), 3200);
            QVERIFY(!o.contains(QStringLiteral("expirationDate")));
        }
    }

    // The order number on the card statement within the service's 13 characters.
    void softDescriptor_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("descriptor");
        // "20" gives "Pedido20", and seven digits give "Pedido1234567", exactly 13 characters.
        // Eight digits would make 14, so only the digits are sent. "2024 0000123456" loses its
        // blank, giving 14 digits, and its last 13, "0240000123456", are sent.
        QTest::newRow("short") << "20" << "Pedido20";
        QTest::newRow("seven digits") << "1234567" << "Pedido1234567";
        QTest::newRow("eight digits") << "12345678" << "12345678";
        QTest::newRow("long, with a blank") << "2024 0000123456" << "0240000123456";
    }
    void softDescriptor()
    {
        QFETCH(QString, numero);
        QFETCH(QString, descriptor);
        currentToken();
        // numero_pedido is restored right after the call so a failing check cannot leave the other
        // number for later tests.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET numero_pedido = :n WHERE sequencial_pedido = 20"),
                                      {{QStringLiteral("n"), numero}});
        QString answer;
        const QString result = TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET numero_pedido = '20' WHERE sequencial_pedido = 20"));
        QCOMPARE(result, QStringLiteral("OK"));
        const QJsonObject sent = QJsonDocument::fromJson(m_mock.requestsOf(QStringLiteral("CriarLinkPagamento")).value(0).body).object();
        QCOMPARE(sent.value(QStringLiteral("SoftDescriptor")).toString(), descriptor);
        // The link name always carries the full order number as stored, blank included.
        QCOMPARE(sent.value(QStringLiteral("name")).toString(), QStringLiteral("Pedido (%1)").arg(numero));
    }

    // Update and lookup of a link: the update sends the link without
    // "showDescription"; a lookup refreshes the link of a paid order without
    // reopening it or telling the customer again.
    void updateAndLookup()
    {
        currentToken();
        QString answer;
        QCOMPARE(TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("OK"));
        const QString id = QJsonDocument::fromJson(answer.toUtf8()).object().value(QStringLiteral("id")).toString();
        m_mock.clearRequests();
        // The update is sent to the product path of the link's id, without "showDescription", and
        // adds a second 'A' row.
        QCOMPARE(TCieloCheckout().AtualizarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("OK"));
        const auto update = m_mock.requestsOf(QStringLiteral("AtualizarLinkPagamento"));
        QCOMPARE(update.size(), 1);
        QCOMPARE(update[0].rawPath, QByteArray("/api/public/v1/products/") + id.toUtf8());
        QVERIFY(!QJsonDocument::fromJson(update[0].body).object().contains(QStringLiteral("showDescription")));
        QCOMPARE(historyRows(20, QStringLiteral("A")), 2);

        // The order is put in the paid state 'A' with card situation 'A'.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET situacao = 'A', cartao_situacao = 'A' WHERE sequencial_pedido = 20"));
        const int notices = adminValue(QStringLiteral("SELECT count(*) FROM public.notificacao_link")).toInt();
        // The lookup leaves the paid order as it was and adds no notification, but it records a
        // third 'A' row.
        QCOMPARE(TCieloCheckout().ConsultarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("OK"));
        QCOMPARE(m_mock.requestsOf(QStringLiteral("ConsultarLinkPagamento")).size(), 1);
        QCOMPARE(orderState(20).left(4), QStringLiteral("A|A|"));
        QCOMPARE(adminValue(QStringLiteral("SELECT count(*) FROM public.notificacao_link")).toInt(), notices);
        QCOMPARE(historyRows(20, QStringLiteral("A")), 3);
        // a pending order's lookup records the link as creation does
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.pedido SET situacao = 'A', cartao_situacao = 'P' WHERE sequencial_pedido = 20"));
        QCOMPARE(TCieloCheckout().ConsultarLinkPagamento(QStringLiteral("20"), answer), QStringLiteral("OK"));
        QCOMPARE(orderState(20).left(4), QStringLiteral("E|P|"));
    }

    // Host "KelpoCRM" describes the link by product names only.
    void hostApplicationDescription()
    {
        currentToken();
        // The host application name is static and shared by every instance. It is cleared right
        // after the call so that later tests build the usual description.
        TCieloCheckout::setNomeAplicacao(QStringLiteral("KelpoCRM"));
        QStringList sent;
        // Records the SQL text of every statement, in order.
        setStatementObserver([&sent](const QString &sql, const QVariantMap &) { sent << sql; });
        QString answer;
        const QString result = TCieloCheckout().CriarLinkPagamento(QStringLiteral("20"), answer);
        setStatementObserver({});
        TCieloCheckout::setNomeAplicacao(QString());
        QCOMPARE(result, QStringLiteral("OK"));
        // the amount to pre-authorise is brought up to date before the order is read
        const auto at = [&sent](const QString &part) {
            return std::find_if(sent.cbegin(), sent.cend(), [&part](const QString &s) { return s.contains(part); }) - sent.cbegin();
        };
        // Both statements ran, and the update came before the lookup of the amount.
        QVERIFY(at(QStringLiteral("atualiza_perc_pre_autorizacao")) < at(QStringLiteral("busca_valor_pre_autorizacao")));
        QVERIFY(at(QStringLiteral("busca_valor_pre_autorizacao")) < sent.size());
        // The description keeps only the 20-character padded names, without quantities or values.
        QCOMPARE(QJsonDocument::fromJson(m_mock.requestsOf(QStringLiteral("CriarLinkPagamento")).value(0).body)
                     .object().value(QStringLiteral("description")).toString(),
                 QStringLiteral("CAIXA DE PARAFUSOS  |QUEIJO              |"));
    }

    void missingAddress()
    {
        int status = 0;
        QString answer;
        // API 2 has no address, so the request is never sent.
        const QString result = linkLookup(QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("x"), QStringLiteral("G"),
                                          status, answer);
        // The missing address comes back as an error document both as result and as answer, with
        // status 500.
        QCOMPARE(result, errorDoc(QStringLiteral("URL API não informado.")));
        QCOMPARE(answer, result);
        QCOMPARE(status, 500);
        QVERIFY(m_mock.requests().isEmpty());
        // It is still logged, as a server pendency under "CONSULTA" with key 9.
        QCOMPARE(logRows(), QStringList{QStringLiteral("Integração Pendente (Servidor)|1|CONSULTA|9")});
    }

    // Weight and value of an item in the link, by expedition, unit and the
    // product's weight unit (product 1: boxes of 1.5 kg; product 2: cheese sold by the kg).
    void itemLines_data()
    {
        QTest::addColumn<int>("produto");
        QTest::addColumn<int>("expedido");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("quantidadePeso");
        QTest::addColumn<double>("quantidadeExpedido");
        QTest::addColumn<QString>("embalagem");
        QTest::addColumn<double>("pesoMedio"); // 0: none
        QTest::addColumn<double>("valorUnitario");
        // Grams as a string, and the entry whose quantity is right-aligned to ten characters.
        QTest::addColumn<QString>("weight");   // grams sent as "weight"
        QTest::addColumn<QString>("line");     // the item's entry after its name
        // 9.5 kg weighed at 20.00 gives 9500 g and R$ 190,00.
        QTest::newRow("expedited, by the kg, weighed") << 2 << 1 << "U" << 4.0 << 9.5 << 0.0 << "L" << 0.0 << 20.0
                                                       << "9500" << "     9.500(KG) - R$ 190,00|";
        QTest::newRow("expedited, by the kg, not weighed") << 2 << 1 << "U" << 4.0 << 0.0 << 0.0 << "L" << 3.0 << 20.0
                                                           << "4000" << "     4.000(KG) - R$ 240,00|";
        QTest::newRow("expedited unit, other weight unit, not loose") << 1 << 1 << "U" << 12.0 << 0.0 << 10.0 << "C" << 0.0
                                                                      << 10.0 << "12000" << "    18.000(KG) - R$ 100,00|";
        // For a unit other than "U" the weighed 4.2 is used: 4200 g and R$ 42,00 at 10.00.
        QTest::newRow("expedited, other unit") << 1 << 1 << "P" << 5.0 << 4.2 << 0.0 << "L" << 0.0 << 10.0 << "4200"
                                               << "     4.200(KG) - R$ 42,00|";
        // Four units of 3 kg average weight make 12 kg, so 12000 g and R$ 240,00 at 20.00.
        QTest::newRow("by the kg, average weight") << 2 << 0 << "U" << 4.0 << 0.0 << 0.0 << "" << 3.0 << 20.0 << "12000"
                                                   << "    12.000(KG) - R$ 240,00|";
        // Twelve boxes of 1.5 kg make 18 kg, but the value is 12 times 10.00, R$ 120,00.
        QTest::newRow("unit, other weight unit") << 1 << 0 << "U" << 12.0 << 0.0 << 0.0 << "" << 0.0 << 10.0 << "18000"
                                                 << "    18.000(KG) - R$ 120,00|";
        QTest::newRow("other unit") << 1 << 0 << "P" << 7.5 << 0.0 << 0.0 << "" << 0.0 << 10.0 << "7500"
                                    << "     7.500(KG) - R$ 75,00|";
        // 1000 kg at 1234.567 is written with a comma between thousands in the weight and as R$
        // 1.234.567,00 in Brazilian format.
        QTest::newRow("thousands") << 1 << 0 << "P" << 1000.0 << 0.0 << 0.0 << "" << 0.0 << 1234.567 << "1000000"
                                   << " 1,000.000(KG) - R$ 1.234.567,00|";
    }
    void itemLines()
    {
        QFETCH(int, produto);
        QFETCH(int, expedido);
        QFETCH(QString, unidade);
        QFETCH(double, quantidade);
        QFETCH(double, quantidadePeso);
        QFETCH(double, quantidadeExpedido);
        QFETCH(QString, embalagem);
        QFETCH(double, pesoMedio);
        QFETCH(double, valorUnitario);
        QFETCH(QString, weight);
        QFETCH(QString, line);
        currentToken();
        TestDatabase &db = TestDatabase::instance();
        // Order 21 gets a single item, number 90, so the description holds just that line.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.item_pedido WHERE sequencial_pedido = 21"));
        // NULLIF stores an empty packaging and a zero average weight as NULL.
        db.exec(QStringLiteral("INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " tipo_unidade_medida, quantidade, valor_unitario, expedido, quantidade_peso, quantidade_expedido,"
                               " embalagem, peso_medio_estoque) VALUES (90, 21, :p, :u, :q, :v, :e, :qp, :qe, NULLIF(:emb, ''),"
                               " NULLIF(:pm, 0))"),
                {{QStringLiteral("p"), produto}, {QStringLiteral("u"), unidade}, {QStringLiteral("q"), quantidade},
                 {QStringLiteral("v"), valorUnitario}, {QStringLiteral("e"), expedido}, {QStringLiteral("qp"), quantidadePeso},
                 {QStringLiteral("qe"), quantidadeExpedido}, {QStringLiteral("emb"), embalagem}, {QStringLiteral("pm"), pesoMedio}});
        QString answer;
        const QString result = TCieloCheckout().CriarLinkPagamento(QStringLiteral("21"), answer);
        // The two default items are restored, 12 of product 1 at 10 and 4 of product 2 at 20,
        // before the checks can fail.
        db.exec(QStringLiteral("DELETE FROM vanto_ven.item_pedido WHERE sequencial_pedido = 21;"
                               "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                               " tipo_unidade_medida, quantidade, valor_unitario) VALUES (22, 21, 1, 'U', 12, 10), (23, 21, 2, 'U', 4, 20)"));
        QCOMPARE(result, QStringLiteral("OK"));
        const QJsonObject sent = QJsonDocument::fromJson(m_mock.requestsOf(QStringLiteral("CriarLinkPagamento")).value(0).body).object();
        QCOMPARE(sent.value(QStringLiteral("weight")).toString(), weight);
        // Product names are padded to 20 characters before " - ".
        const QString name = produto == 1 ? QStringLiteral("CAIXA DE PARAFUSOS  ") : QStringLiteral("QUEIJO              ");
        QCOMPARE(sent.value(QStringLiteral("description")).toString(), name + QStringLiteral(" - ") + line);
    }

    void camposJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // Matching ignores case and surrounding blanks, and inside an array only the first element
        // is searched.
        QTest::newRow("inside the first of an array, other case")
            << "{\"$id\":\"1\",\"orders\":[{\"$id\":\"2\",\"orderNumber\":\"ON-1\"},{\"orderNumber\":\"ON-2\"}]}" << " ordernumber " << "ON-1";
        // The nested "z" is found before the outer one, because objects are searched depth first
        // in document order.
        QTest::newRow("depth first, in document order")
            << "{\"b\":{\"z\":\"inner\"},\"z\":\"outer\"}" << "z" << "inner";
        // An empty value does not count as a match, so the search goes on to the nested order.
        QTest::newRow("an empty value does not stop the search")
            << "{\"orderNumber\":\"\",\"orders\":[{\"orderNumber\":\"ON-3\"}]}" << "orderNumber" << "ON-3";
        // Numbers are returned as text.
        QTest::newRow("a number") << "{\"a\":{\"status\":2}}" << "STATUS" << "2";
        // When the first element of an array is not an object, the result is empty, even though a
        // later top-level member has the name.
        QTest::newRow("first element not an object") << "{\"a\":[1,{\"x\":\"y\"}],\"x\":\"z\"}" << "x" << "";
        QTest::newRow("absent") << "{\"a\":\"b\"}" << "c" << "";
        // Invalid JSON and a top-level array both give an empty result.
        QTest::newRow("not JSON") << "{\"a\":" << "a" << "";
        QTest::newRow("not an object") << "[\"a\"]" << "a" << "";
    }
    void camposJson()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // The function is static, so no instance or database is needed.
        QCOMPARE(TCieloCheckout::getCamposJsonString(json, name), value);
    }
};

TM_TEST_MAIN(TestCieloCheckout)
#include "tst_cielocheckout.moc"
