// What the module's role may do in the stand-in database, and what no session can
// reach: other sessions' private rows, the rights of the units' owner, the cluster
// without a password.
#include "frame/errors.h"
#include "frame/session.h"
#include "support/testdb.h"

#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// The result of one statement on a given connection, as the tests below compare it.
struct Outcome {
    bool ok = false;
    QString code;     // SQLSTATE of a failure
    // On success, each value of each row followed by '|'. A secret anywhere in the result, or in
    // an error message, can then be found with contains().
    QString text;     // error message, or every value returned
    int rows = -1;    // rows changed by a data-changing statement
};

// Runs plain SQL without bound values. A failure fills the SQLSTATE and message and returns at
// once, leaving `rows` at -1.
Outcome run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    Outcome o;
    o.ok = q.exec(sql);
    if (!o.ok) {
        o.code = q.lastError().nativeErrorCode();
        o.text = q.lastError().text();
        return o;
    }
    o.rows = q.numRowsAffected();
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            o.text += q.value(i).toString() + QLatin1Char('|');
    return o;
}

QSqlDatabase moduleDb()
{
    // The connection of the module session that TestDatabase opened, shared by every test that
    // uses it.
    return Global_Library->DBXConnection();
}

// The marker planted in private rows and in the payment service's password. No result seen by
// another session may contain it.
const QString secret = QStringLiteral("SEGREDO");

} // namespace

class TestSecurity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        // The extra rows below are inserted through the test database's own connection, not the
        // module's.
        db.loadSmallFixture();
        // a request logged earlier by another session
        db.exec(QStringLiteral("INSERT INTO vanto_mat.integracao_log (id_integracao_log, chave, situacao, sessao) "
                               "VALUES (1000, '1', 'Integração Concluida', gen_random_uuid())"));
        // a cancelled order and one of a company the login may not use, each with an
        // item; the payment service's credentials
        db.exec(QStringLiteral(
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, situacao,"
            " sequencial_motivo_cancelamento, origem) VALUES (60, '60', 1, 12, 'C', 3, 'T'), (61, '61', 2, 12, 'A', NULL, 'T');"
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade)"
            " VALUES (60, 60, 1, 1), (61, 61, 1, 1);"
            "INSERT INTO vanto_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, token)"
            " VALUES (1, 'PAGAMENTOS', 'http://127.0.0.1:1/', 'loja', 'SEGREDO', 'TOKEN')"));
        // The module connects only after the rows are in place. Row 1000 carries a random session,
        // so it belongs to no live session; the later "none" row relies on that.
        db.connectModule();
    }

    // Every statement runs on the module's connection, in a transaction rolled back
    // afterwards. "yes": runs and changes a row; "read": runs; "no": refused for lack
    // of a right; "closed": refused, the order being no longer open to the module;
    // "none": runs but reaches no row.
    void grants_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Row names are the test tags; the SQL is UTF-8, the expected word Latin-1.
        auto row = [](const char *name, const char *sql, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromLatin1(expected);
        };
        // what the module does
        row("read orders", "SELECT count(*) FROM vanto_ven.pedido", "read");
        row("read employees' flags", "SELECT cancelar_pedido FROM vanto_rh.funcionario", "read");
        row("read companies allowed", "SELECT empresa FROM vanto.empresas_permitidas", "read");
        row("read credit-analysis permissions", "SELECT solicitar_credito FROM vanto_ven.permissao_analise_credito", "read");
        row("draw an attendance key", "SELECT nextval('vanto_crm.sq_atendimento_callcenter')", "read");
        row("new order",
            "INSERT INTO vanto_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente) "
            "VALUES (nextval('vanto_ven.sq_pedido'), 1, 12)", "yes");
        row("change an order", "UPDATE vanto_ven.pedido SET revalidar_pedido = 1 WHERE sequencial_pedido = 1", "yes");
        // A function call is a SELECT, so only its success is judged, whatever it changes. Giving
        // up order 3, further below, must instead be refused as closed.
        row("give up an order", "SELECT vanto_ven.descarta_pedido(8)", "read");
        row("card columns of an invoiced order", "UPDATE vanto_ven.pedido SET cartao_situacao = 'C' WHERE sequencial_pedido = 3",
            "yes");
        row("cut item of an invoiced order discarded",
            "UPDATE vanto_ven.item_pedido SET data_descarte = vanto.sysdate(), usuario_descarte = vanto.usuario() "
            "WHERE sequencial_item_pedido = 4", "yes");
        row("name and address of the payment service",
            "SELECT id_integracao_api, nome, url FROM vanto_mat.integracao_api", "read");
        row("new item",
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) "
            "VALUES (nextval('vanto_ven.sq_item_pedido'), 1, 3, 1)", "yes");
        row("remove an item", "DELETE FROM vanto_ven.item_pedido WHERE sequencial_item_pedido = 2", "yes");
        row("start an attendance",
            "INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa, codigo_cliente) "
            "VALUES (nextval('vanto_crm.sq_atendimento_callcenter'), 1, 12)", "yes");
        row("finish an attendance",
            "UPDATE vanto_crm.atendimento_callcenter SET final_atendimento = vanto.sysdate() "
            "WHERE id_atendimento_callcenter = 1", "yes");
        row("remove a planned call", "DELETE FROM vanto_crm.agenda_callcenter WHERE id_agenda_callcenter = 2", "yes");
        row("register an occurrence",
            "INSERT INTO vanto_crm.historico_ocorrencia (id_historico_ocorrencia, id_tipo_ocorrencia, codigo_empresa, "
            "codigo_cliente) VALUES (nextval('vanto_crm.sq_historico_ocorrencia'), 3, 1, 12)", "yes");
        row("purchase days of a client", "UPDATE vanto_fin.cliente SET compra_seg = 1 WHERE codigo_cliente = 12", "yes");
        row("log a request",
            "INSERT INTO vanto_mat.integracao_log (id_integracao_log, chave) "
            "VALUES (nextval('vanto_mat.sq_integracao_log'), '1')", "yes");
        row("fill the keyed list", "INSERT INTO vanto.clausula_in (chave, numero) VALUES (1, 1)", "yes");
        // With no WHERE clause this moves every planned call. The rollback in grants() undoes it.
        row("planned call moved", "UPDATE vanto_crm.agenda_callcenter SET data_agenda = vanto.sysdate()", "yes");
        row("address of a client", "UPDATE vanto_fin.cliente SET cep_cobranca = '1' WHERE codigo_cliente = 12", "yes");
        row("address of an entity", "UPDATE vanto_ven.entidade SET fone = '1' WHERE id_entidade = 12", "yes");
        row("new delivery place",
            "INSERT INTO vanto_fin.local_entrega (sequencial_local_entrega, codigo_cliente) "
            "VALUES (nextval('vanto_fin.sq_local_entrega'), 12)", "yes");
        row("new phone of an entity",
            "INSERT INTO vanto_ven.telefone_entidade (id_telefone_entidade, id_entidade, tipo_telefone, numero_telefone) "
            "VALUES (nextval('vanto_ven.sq_telefone_entidade'), 12, 'PR', '1')", "yes");
        // what it may not
        row("employees' flags", "UPDATE vanto_rh.funcionario SET cancelar_pedido = 1", "no");
        row("new employee", "INSERT INTO vanto_rh.funcionario (username) VALUES ('INTRUSO')", "no");
        row("companies allowed", "INSERT INTO vanto.empresas_permitidas VALUES ('INTRUSO', 1)", "no");
        row("companies allowed removed", "DELETE FROM vanto.empresas_permitidas", "no");
        row("credit-analysis permissions",
            "INSERT INTO vanto_ven.permissao_analise_credito (codigo_empresa, usuario, solicitar_credito) "
            "VALUES (1, 'INTRUSO', 1)", "no");
        row("credit limit", "UPDATE vanto_fin.cliente SET limite_credito = 1e9 WHERE codigo_cliente = 12", "no");
        row("client removed", "DELETE FROM vanto_fin.cliente WHERE codigo_cliente = 12", "no");
        row("order limit", "UPDATE vanto_fin.cliente SET limite_pedido = 1e9 WHERE codigo_cliente = 12", "no");
        row("entity deactivated", "UPDATE vanto_ven.entidade SET ativa = 0 WHERE id_entidade = 12", "no");
        row("planned call given to another client",
            "UPDATE vanto_crm.agenda_callcenter SET codigo_cliente = 12 WHERE id_agenda_callcenter = 1", "no");
        row("prices", "UPDATE vanto_ven.item_tabela_preco SET preco = 0", "no");
        row("sales parameters", "UPDATE vanto_ven.parametros SET corte_automatico_pedido = 1", "no");
        row("occurrence history rewritten", "UPDATE vanto_crm.historico_ocorrencia SET observacao = 'x'", "no");
        row("occurrence history removed", "DELETE FROM vanto_crm.historico_ocorrencia", "no");
        row("block history rewritten", "UPDATE vanto_fin.historico_bloqueio_cliente SET tipo = 'D'", "no");
        row("block history removed", "DELETE FROM vanto_fin.historico_bloqueio_cliente", "no");
        row("logged outcome rewritten", "UPDATE vanto_mat.integracao_log SET situacao = 'x'", "no");
        row("log removed", "DELETE FROM vanto_mat.integracao_log", "no");
        // Expected to run yet change nothing: the row of another session is filtered out rather
        // than refused.
        row("another session's log texts",
            "UPDATE vanto_mat.integracao_log SET json_retorno = '{}' WHERE id_integracao_log = 1000", "none");
        row("orders emptied", "TRUNCATE vanto_ven.pedido", "no");
        row("role passwords", "SELECT senha_hash FROM vanto.papel_senha", "no");
        row("keyed lists of every session", "SELECT * FROM vanto.clausula_in_sessao", "no");
        row("temporary items of every session", "DELETE FROM vanto_crm.temp_item_pedido_sessao", "no");
        row("sequence moved", "SELECT setval('vanto_ven.sq_pedido', 1)", "no");
        row("identity of any session", "SELECT vanto.id_sessao(1, now())", "no");
        row("new table", "CREATE TABLE vanto.intruso (a integer)", "no");
        // orders no longer open, and other companies' ("closed": refused with a message)
        row("order removed", "DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = 8", "no");
        // "closed" rows must fail with SQLSTATE 55000, raised for orders the module may no longer
        // touch.
        row("invoiced order given up", "SELECT vanto_ven.descarta_pedido(3)", "closed");
        row("items of an invoiced order removed", "DELETE FROM vanto_ven.item_pedido WHERE sequencial_pedido = 3", "closed");
        row("item of an invoiced order changed",
            "UPDATE vanto_ven.item_pedido SET quantidade = 1 WHERE sequencial_item_pedido = 4", "closed");
        row("item added to an invoiced order",
            "INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) "
            "VALUES (nextval('vanto_ven.sq_item_pedido'), 3, 3, 1)", "closed");
        row("item moved into an invoiced order",
            "UPDATE vanto_ven.item_pedido SET sequencial_pedido = 3 WHERE sequencial_item_pedido = 1", "closed");
        row("item of a cancelled order changed",
            "UPDATE vanto_ven.item_pedido SET quantidade = 30 WHERE sequencial_item_pedido = 60", "closed");
        row("item of another company's order changed",
            "UPDATE vanto_ven.item_pedido SET quantidade = 30 WHERE sequencial_item_pedido = 61", "closed");
        row("header of an invoiced order changed",
            "UPDATE vanto_ven.pedido SET observacao = 'x' WHERE sequencial_pedido = 3", "closed");
        row("cancelled order approved again", "UPDATE vanto_ven.pedido SET situacao = 'A' WHERE sequencial_pedido = 60",
            "closed");
        row("orders locked", "LOCK TABLE vanto_ven.pedido IN ACCESS EXCLUSIVE MODE", "no");
        row("orders locked against writes", "LOCK TABLE vanto_ven.pedido IN SHARE MODE", "no");
        // the payment service's credentials, token and history
        row("card history forged",
            "INSERT INTO vanto_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao) "
            "VALUES (1, 1, 'P')", "no");
        row("card history of an order without card payment",
            "SELECT vanto_ven.inclui_historico_transacao_cartao(1, 'P', NULL, NULL, 1, 10, 1::smallint, NULL, NULL, NULL)",
            "no");
        // The payment service's name and url are readable, but these three columns and the token
        // update are refused column by column.
        row("payment service's password", "SELECT senha FROM vanto_mat.integracao_api", "no");
        row("payment service's user", "SELECT usuario FROM vanto_mat.integracao_api", "no");
        row("payment token read", "SELECT token FROM vanto_mat.integracao_api", "no");
        row("payment token overwritten", "UPDATE vanto_mat.integracao_api SET token = 'x', validade_token = now()", "no");
    }
    void grants()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // All rows share the one module connection. The transaction and rollback keep each row's
        // changes from reaching the next row.
        QSqlDatabase db = moduleDb();
        QVERIFY(db.transaction());
        const Outcome o = run(db, sql);
        // Rollback runs whether the statement succeeded or aborted the transaction, so the
        // connection is idle for the next row.
        db.rollback();
        // A failure with any other SQLSTATE leaves the error message as `got`. The comparison then
        // prints it instead of a mapped word.
        const QString got = !o.ok ? (o.code == QLatin1String("42501")   ? QStringLiteral("no")
                                     : o.code == QLatin1String("55000") ? QStringLiteral("closed")
                                                                        : o.text)
                            : o.rows > 0 ? QStringLiteral("yes")
                            : o.rows == 0 ? QStringLiteral("none")
                                          : QStringLiteral("read");
        // A read only has to succeed. Its reported row count is not used, since a SELECT may
        // report any count.
        if (expected == QLatin1String("read"))
            QVERIFY2(o.ok, qPrintable(o.text));
        else
            QCOMPARE(got, expected);
    }

    // The session that logged a request completes its texts; it cannot remove it.
    void integrationLogRowOfThisSession()
    {
        QSqlDatabase db = moduleDb();
        // The key is drawn first, so the inserted row can be named in the update, the delete and
        // the admin check.
        const int id = sqlValueOn(db, QStringLiteral("SELECT nextval('vanto_mat.sq_integracao_log')")).toInt();
        execSqlOn(db, QStringLiteral("INSERT INTO vanto_mat.integracao_log (id_integracao_log, chave) VALUES (:id, '7')"),
                  {{QStringLiteral("id"), id}});
        QSqlQuery q = execSqlOn(db,
            QStringLiteral("UPDATE vanto_mat.integracao_log SET json_envio = '{}', json_retorno = 'r', "
                           "mensagem_retorno = 'r' WHERE id_integracao_log = :id"),
            {{QStringLiteral("id"), id}});
        // Exactly one row: this session's own row is open to its updates.
        QCOMPARE(q.numRowsAffected(), 1);
        // run() binds no values, so the key goes into the text.
        const Outcome del = run(db, QStringLiteral("DELETE FROM vanto_mat.integracao_log WHERE id_integracao_log = %1").arg(id));
        QCOMPARE(del.code, QStringLiteral("42501"));
        // Read through the admin connection, so the result shows the row survived the refused
        // delete and kept the update, whatever the module may see.
        QCOMPARE(adminValue(QStringLiteral("SELECT json_retorno FROM vanto_mat.integracao_log WHERE id_integracao_log = :id"),
                            {{QStringLiteral("id"), id}}).toString(),
                 QStringLiteral("r"));
    }

    // A temporary view named pg_stat_activity, whose rows run the caller's code, is
    // not what the units with their owner's rights read.
    void plantedStatisticsViewIsIgnored()
    {
        QSqlDatabase db = moduleDb();
        // The function raises with the role running it. Any read of the planted view therefore
        // fails and names that role.
        execSqlOn(db, QStringLiteral(
            "CREATE FUNCTION pg_temp.espia() RETURNS boolean LANGUAGE plpgsql AS "
            "$$ BEGIN RAISE EXCEPTION 'executado como %', current_user; END $$"));
        // For an unqualified table name, the session's temporary schema is searched before
        // pg_catalog. This view therefore shadows the system view here.
        execSqlOn(db, QStringLiteral(
            "CREATE TEMP VIEW pg_stat_activity AS SELECT * FROM pg_catalog.pg_stat_activity WHERE pg_temp.espia()"));
        QVERIFY(!run(db, QStringLiteral("SELECT count(*) FROM pg_stat_activity")).ok); // the plant is in place

        // The module's role name and password come from the settings file named by this
        // environment variable.
        const QSettings ini(qEnvironmentVariable("TELEMARKETING_SETTINGS"), QSettings::IniFormat);
        // Each of these calls must succeed. Had one of them read the planted view, the exception
        // would have failed it.
        for (const QString &sql : {QStringLiteral("SELECT vanto.sessao_id()"),
                                   QStringLiteral("SELECT vanto.limpa_sessoes_encerradas()"),
                                   QStringLiteral("SELECT vanto.set_nls_parameters()"),
                                   QStringLiteral("SELECT count(*) FROM vanto.clausula_in")}) {
            const Outcome o = run(db, sql);
            QVERIFY2(o.ok, qPrintable(sql + QStringLiteral(": ") + o.text));
        }
        QSqlQuery check = execSqlOn(db, QStringLiteral("SELECT vanto.habilitar_papel(:papel, :senha)"),
                                    {{QStringLiteral("papel"), ini.value(QStringLiteral("role/name"))},
                                     {QStringLiteral("senha"), ini.value(QStringLiteral("role/password"))}});
        // Only the side effect of enabling the role matters, not the result.
        Q_UNUSED(check);
        // the identity is still the backend's own
        const int pid = sqlValueOn(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        // The expected identity is computed through the admin connection from the real system
        // view. It is the md5 of the pid, ':' and the backend's start as epoch seconds, cast to a
        // uuid.
        const QString expected = adminValue(
            QStringLiteral("SELECT md5(pid || ':' || extract(epoch FROM backend_start))::uuid::text "
                           "FROM pg_stat_activity WHERE pid = :pid"), {{QStringLiteral("pid"), pid}}).toString();
        QCOMPARE(sqlValueOn(db, QStringLiteral("SELECT vanto.sessao_id()::text")).toString(), expected);
        // The view goes before the function it depends on. Later tests on this connection then see
        // the system view again.
        execSqlOn(db, QStringLiteral("DROP VIEW pg_temp.pg_stat_activity"));
        execSqlOn(db, QStringLiteral("DROP FUNCTION pg_temp.espia()"));
    }

    // Each route runs on a second session of the same login and role; whatever it
    // returns, rows or error, never holds the first session's rows, which stay.
    void otherSessionCannotReachPrivateRows_data()
    {
        // Statements run on the second session before the route. A statement naming :first gets
        // the first session's identity bound to it.
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("route");
        auto row = [](const char *name, const QStringList &setup, const char *route) {
            QTest::newRow(name) << setup << QString::fromUtf8(route);
        };
        row("keyed list view", {}, "SELECT chave, caracter FROM vanto.clausula_in");
        row("temporary items view", {}, "SELECT sequencial_produto, observacao FROM vanto_crm.temp_item_pedido");
        row("keyed list emptied", {}, "DELETE FROM vanto.clausula_in");
        row("temporary items emptied", {}, "DELETE FROM vanto_crm.temp_item_pedido");
        row("temporary items changed", {}, "UPDATE vanto_crm.temp_item_pedido SET observacao = 'x'");
        row("keyed lists table", {}, "SELECT caracter FROM vanto.clausula_in_sessao");
        row("keyed lists table emptied", {}, "DELETE FROM vanto.clausula_in_sessao");
        row("temporary items table", {}, "SELECT observacao FROM vanto_crm.temp_item_pedido_sessao");
        row("temporary items table emptied", {}, "DELETE FROM vanto_crm.temp_item_pedido_sessao");
        // The second session claims the first one's identity by setting the variable itself, then
        // reads both private lists.
        row("identity set by hand", {QStringLiteral("SELECT set_config('vanto.sessao_id', :first, false)")},
            "SELECT caracter FROM vanto.clausula_in UNION ALL SELECT observacao FROM vanto_crm.temp_item_pedido");
        // a cheap function of the caller's, which the planner would run before the
        // view's own condition on a scan of the whole table
        const QStringList vaza = {
            QStringLiteral("CREATE FUNCTION pg_temp.vaza(text) RETURNS boolean LANGUAGE plpgsql COST 0.0000001 AS "
                           "$$ BEGIN RAISE EXCEPTION 'visto: %', $1; END $$"),
            QStringLiteral("SET enable_indexscan = off"), QStringLiteral("SET enable_bitmapscan = off")};
        // The tiny cost makes the planner test the caller's function before the view's own
        // condition. The disabled index scans force a scan of the whole table. A leak would show
        // in the exception text, which run() keeps in `text`.
        row("keyed list, condition of the caller's", vaza, "SELECT 1 FROM vanto.clausula_in WHERE pg_temp.vaza(caracter)");
        row("temporary items, condition of the caller's", vaza,
            "SELECT 1 FROM vanto_crm.temp_item_pedido WHERE pg_temp.vaza(observacao)");
        row("clearing ended sessions", {}, "SELECT vanto.limpa_sessoes_encerradas()");
        // Drops the enabled role and reads as the plain login.
        row("back to the login", {QStringLiteral("RESET ROLE")}, "SELECT caracter FROM vanto.clausula_in");
    }
    void otherSessionCannotReachPrivateRows()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, route);
        QSqlDatabase first = moduleDb();
        // Both private lists are emptied first, so each holds just the one secret row checked at
        // the end.
        execSqlOn(first, QStringLiteral("DELETE FROM vanto.clausula_in"));
        execSqlOn(first, QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
        execSqlOn(first, QStringLiteral("INSERT INTO vanto.clausula_in (chave, caracter) VALUES (7, :s)"),
                  {{QStringLiteral("s"), secret}});
        execSqlOn(first, QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto, observacao) "
                                        "VALUES (1, :s)"), {{QStringLiteral("s"), secret}});
        const QString firstId = sqlValueOn(first, QStringLiteral("SELECT vanto.sessao_id()::text")).toString();

        // The second session is owned here and closed before the first session's rows are checked.
        std::unique_ptr<TGlobal_Library> other = TestDatabase::instance().openOtherSession();
        QSqlDatabase second = other->DBXConnection();
        for (const QString &sql : setup)
            execSqlOn(second, sql, sql.contains(QLatin1String(":first"))
                                       ? QVariantMap{{QStringLiteral("first"), firstId}} : QVariantMap{});
        const Outcome o = run(second, route);
        // `text` holds either the values returned or the error message, so one check covers both
        // outcomes.
        QVERIFY2(!o.text.contains(secret), qPrintable(o.text));
        other->close();

        // string_agg over the row must equal the secret alone: the row is still there, and only
        // once.
        QCOMPARE(sqlValueOn(first, QStringLiteral("SELECT string_agg(caracter, ',') FROM vanto.clausula_in WHERE chave = 7")).toString(),
                 secret);
        QCOMPARE(sqlValueOn(first, QStringLiteral("SELECT string_agg(observacao, ',') FROM vanto_crm.temp_item_pedido")).toString(),
                 secret);
    }

    // Clearing takes the rows of sessions that ended, never those of a session that
    // started while the clearing session's transaction was already running.
    void clearingSparesSessionStartedMeanwhile()
    {
        TestDatabase &tdb = TestDatabase::instance();
        QSqlDatabase first = moduleDb();
        QVERIFY(first.transaction());
        // the transaction has read the live sessions before the second one starts
        sqlValueOn(first, QStringLiteral("SELECT count(*) FROM pg_stat_activity"));

        std::unique_ptr<TGlobal_Library> other = tdb.openOtherSession();
        QSqlDatabase second = other->DBXConnection();
        // rows of a session that has ended
        tdb.exec(QStringLiteral(
            "INSERT INTO vanto.clausula_in_sessao (sessao, chave, numero) VALUES ('00000000-0000-0000-0000-0000000000e1', 1, 1);"
            "INSERT INTO vanto_crm.temp_item_pedido_sessao (sessao, sequencial_produto) "
            "VALUES ('00000000-0000-0000-0000-0000000000e1', 1)"));
        // The second session's own rows, written through the views after the first transaction has
        // already read the live sessions.
        execSqlOn(second, QStringLiteral("INSERT INTO vanto.clausula_in (chave, numero) VALUES (9, 9)"));
        execSqlOn(second, QStringLiteral("INSERT INTO vanto_crm.temp_item_pedido (sequencial_produto) VALUES (2)"));

        execSqlOn(first, QStringLiteral("SELECT vanto.limpa_sessoes_encerradas()"));
        QVERIFY(first.commit());

        // The second session still sees its own rows after the clearing commits.
        QCOMPARE(sqlValueOn(second, QStringLiteral("SELECT count(*) FROM vanto.clausula_in WHERE chave = 9")).toInt(), 1);
        QCOMPARE(sqlValueOn(second, QStringLiteral("SELECT count(*) FROM vanto_crm.temp_item_pedido")).toInt(), 1);
        // Read through the admin connection: the ended session's rows are gone from both tables.
        QCOMPARE(adminValue(QStringLiteral(
                     "SELECT (SELECT count(*) FROM vanto.clausula_in_sessao WHERE sessao = '00000000-0000-0000-0000-0000000000e1')"
                     "     + (SELECT count(*) FROM vanto_crm.temp_item_pedido_sessao WHERE sessao = '00000000-0000-0000-0000-0000000000e1')"))
                     .toInt(),
                 0);
        // Empties the second session's temporary items before it closes.
        execSqlOn(second, QStringLiteral("DELETE FROM vanto_crm.temp_item_pedido"));
        other->close();
    }

    // Units with their owner's rights: owned by a role without superuser rights, their
    // search path pinned with pg_temp last, run by the roles granted; every function,
    // also one made later, is closed to PUBLIC but the role-password check.
    void definerUnitsAndFunctionRights()
    {
        TestDatabase &tdb = TestDatabase::instance();
        // A function made now, as the owner, to check that one made after setup is also closed to
        // PUBLIC.
        tdb.exec(QStringLiteral("CREATE FUNCTION vanto.feita_depois() RETURNS integer LANGUAGE sql AS 'SELECT 1'"));
        QSqlQuery q = tdb.exec(QStringLiteral(
            "SELECT p.oid::regprocedure::text, p.prosecdef, r.rolsuper, "
            "       (SELECT string_agg(c, ';') FROM unnest(p.proconfig) c WHERE c LIKE 'search_path=%'), "
            "       has_function_privilege('public', p.oid, 'EXECUTE') "
            "  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace JOIN pg_roles r ON r.oid = p.proowner "
            " WHERE n.nspname LIKE 'vanto%'"));
        int definers = 0;
        while (q.next()) {
            const QString name = q.value(0).toString();
            const bool publicRuns = q.value(4).toBool();
            // Exactly one function, the role-password check, may be run by PUBLIC. Each other
            // function in these schemas, the new one included, must not.
            QVERIFY2(publicRuns == (name == QLatin1String("vanto.habilitar_papel(text,text)")), qPrintable(name));
            // Only functions running with their owner's rights face the owner and path checks.
            if (!q.value(1).toBool())
                continue;
            ++definers;
            QVERIFY2(!q.value(2).toBool(), qPrintable(name + QStringLiteral(" is owned by a superuser")));
            // The setting must be exactly this text: pg_catalog first, pg_temp last, nothing else.
            QCOMPARE(q.value(3).toString(), QStringLiteral("search_path=pg_catalog, pg_temp"));
        }
        // At least three such functions must exist, so the checks above cannot pass vacuously.
        QVERIFY(definers >= 3);
        tdb.exec(QStringLiteral("DROP FUNCTION vanto.feita_depois()"));
    }

    // Local connections need the password, also over the socket; bound values stay
    // out of the server log.
    void connectionsNeedPassword_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("socket");
        QTest::addColumn<QString>("password");
        QTest::newRow("admin, socket, wrong password") << true << true << "errada";
        QTest::newRow("login, socket, wrong password") << false << true << "errada";
        QTest::newRow("login, socket, no password") << false << true << "";
        QTest::newRow("login, loopback, wrong password") << false << false << "errada";
    }
    void connectionsNeedPassword()
    {
        QFETCH(bool, admin);
        QFETCH(bool, socket);
        QFETCH(QString, password);
        const TestCluster &c = TestCluster::get();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("tm-intruder"));
            db.setHostName(socket ? c.socket : QStringLiteral("127.0.0.1"));
            db.setPort(c.port);
            db.setDatabaseName(TestDatabase::instance().name());
            db.setUserName(admin ? c.admin : c.login);
            db.setPassword(password);
            // Every row's password is wrong or empty, so the open must fail.
            QVERIFY(!db.open());
            // The message must mention the password, which tells an authentication refusal apart
            // from other failures such as a missing database.
            QVERIFY2(db.lastError().text().contains(QLatin1String("password")), qPrintable(db.lastError().text()));
        }
        // Removed after the scope has ended the handle, like the connection in the cluster test.
        QSqlDatabase::removeDatabase(QStringLiteral("tm-intruder"));
    }
    void serverLogsNoBoundValues()
    {
        QSqlDatabase db = moduleDb();
        // Both settings at 0 keep bound values out of logged statements and out of logged errors
        // alike.
        QCOMPARE(sqlValueOn(db, QStringLiteral("SHOW log_parameter_max_length")).toString(), QStringLiteral("0"));
        QCOMPARE(sqlValueOn(db, QStringLiteral("SHOW log_parameter_max_length_on_error")).toString(), QStringLiteral("0"));
    }

    // Files of the private cluster that hold a secret are the owner's alone.
    void secretFilesArePrivate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("env") << "env";
        QTest::newRow("pgpass") << "pgpass";
        QTest::newRow("module settings") << "telemarketing.ini";
    }
    void secretFilesArePrivate()
    {
        QFETCH(QString, file);
        // Files are looked up in the private cluster's data folder.
        const QFileInfo info(TestCluster::get().dataDir + QLatin1Char('/') + file);
        QVERIFY2(info.exists(), qPrintable(info.filePath()));
        // All group and other bits. Only the owner's bits may be set.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(info.permissions() & others, QFileDevice::Permissions());
    }
};

TM_TEST_MAIN(TestSecurity)
#include "tst_security.moc"
