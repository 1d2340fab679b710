// The demo data set at scale 1, loaded into this program's database as scripts/db
// loads it, seen through the module's session of the demo login.
#include "dataset/dataset.h"
#include "desk/worklist.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/taxid.h"
#include "support/testdb.h"

#include <QDir>
#include <QProcess>
#include <QTimeZone>

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    // Loads every .sql file of the demo folder, in name order, in one psql run as the cluster's
    // admin. It then connects the module session that every test below uses.
    void initTestCase()
    {
        const TestCluster &c = TestCluster::get();
        TestDatabase &db = TestDatabase::instance();
        // Each entry under this folder is taken as an installed server version. The last one in
        // name order supplies the psql binary.
        const QStringList bins = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(!bins.isEmpty());
        // -X skips any psqlrc, and -1 wraps all files in one transaction. With ON_ERROR_STOP, the
        // first error rolls back the whole load and gives a nonzero exit code. `scale` and `login`
        // are psql variables the scripts can read.
        QStringList args{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-1"),
                         QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                         QStringLiteral("-v"), QStringLiteral("scale=1"),
                         QStringLiteral("-v"), QStringLiteral("login=") + c.login,
                         QStringLiteral("-h"), c.socket, QStringLiteral("-p"), QString::number(c.port),
                         QStringLiteral("-U"), c.admin, QStringLiteral("-d"), db.name()};
        const QDir demo(QStringLiteral(TM_SOURCE_DIR "/db/demo"));
        const QStringList files = demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        // Each file gets its own -f, and psql runs them in the order given here, which is name
        // order.
        for (const QString &f : files)
            args << QStringLiteral("-f") << demo.filePath(f);
        QProcess psql;
        // the demo's "today" is the module's
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGTZ"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
        psql.setProcessEnvironment(env);
        psql.start(QStringLiteral("/usr/lib/postgresql/") + bins.last() + QStringLiteral("/bin/psql"), args);
        // The load may take up to 300 s. A timeout fails the test before the exit code is read.
        QVERIFY(psql.waitForFinished(300000));
        QVERIFY2(psql.exitCode() == 0, psql.readAllStandardError().constData());
        // The module session is opened only after the data is committed, so it sees the whole
        // demo.
        db.connectModule(QStringLiteral("1"));
    }

    void everyWorklistKindToday_data()
    {
        // 1 asks for the login's own clients only, 0 for every client. The value is bound to :m in
        // the query.
        QTest::addColumn<int>("meus");
        QTest::newRow("the login's clients") << 1;
        QTest::newRow("all clients") << 0;
    }
    void everyWorklistKindToday()
    {
        QFETCH(int, meus);
        // the desk lists late and unscheduled rows under today
        QSqlQuery q = execSql(
            QStringLiteral("SELECT string_agg(DISTINCT tipo, '') FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing("
                           ":m, 'T', date_trunc('day', vanto.sysdate()) + (1 - extract(dow FROM vanto.sysdate()))::int * interval '1 day') "
                           "WHERE data_agenda IS NULL OR data_agenda < date_trunc('day', vanto.sysdate()) + interval '1 day'"),
            {{QStringLiteral("m"), meus}});
        // The third argument is a Monday: today at midnight plus (1 - day of week) days, where
        // Sunday counts 0. On a Wednesday (3) that is today minus 2 days; on a Sunday (0) it is
        // tomorrow. The aggregate always yields exactly one row. The comparison below relies on
        // the distinct letters coming out in ascending order.
        QVERIFY(q.next());
        // purchase days run Monday to Saturday: no purchase-day row today on a Sunday
        const bool sunday = DataHoraServidor().date().dayOfWeek() == Qt::Sunday;
        // The expected strings differ only by the letter C, which is left out when the server's
        // date is a Sunday.
        QCOMPARE(q.value(0).toString(), sunday ? QStringLiteral("ABLMNXZ") : QStringLiteral("ABCLMNXZ"));
    }

    // The desk reads the week's rows unordered and uncounted: put in order and
    // counted as it reads them, they are what ordering and counting them in the
    // database gives (each counter a sum over the rows of the same day).
    void worklistOrderAndDayCounters_data()
    {
        QTest::addColumn<int>("meus");
        // 0 is the current week, 1 the next, -1 the last.
        QTest::addColumn<int>("week"); // weeks from the current one
        QTest::addColumn<QString>("tipo");
        QTest::newRow("own clients, this week") << 1 << 0 << "T";
        QTest::newRow("all clients, this week") << 0 << 0 << "T";
        QTest::newRow("all clients, scheduled only") << 0 << 0 << "A";
        QTest::newRow("own clients, next week") << 1 << 1 << "T";
        QTest::newRow("all clients, last week") << 0 << -1 << "T";
    }
    void worklistOrderAndDayCounters()
    {
        QFETCH(int, meus);
        QFETCH(int, week);
        QFETCH(QString, tipo);
        const QDate today = DataHoraServidor().date();
        // dayOfWeek runs from Monday 1 to Sunday 7, so `% 7` makes Sunday 0. On a Wednesday (3)
        // this goes back 3 days to the past Sunday; on a Sunday it stays on today. Then 7 days are
        // added per week of offset.
        const QDate sunday = today.addDays(-(today.dayOfWeek() % 7) + 7 * week); // the desk's weeks start on Sunday
        Worklist w;
        // The desk's own load, given the own-clients flag, the kind and the week's first day. Its
        // rows and day counters are what this test checks.
        w.load(meus == 1, tipo, sunday);
        DataSet *rows = w.clients();
        // The same three parameters feed both database queries, the week start bound as that
        // Sunday at midnight.
        const QVariantMap params{{QStringLiteral("m"), meus}, {QStringLiteral("t"), tipo},
                                 {QStringLiteral("s"), QDateTime(sunday, QTime(0, 0))}};
        { // one statement at a time on the connection
            // The rows are compared position by position. The desk must therefore produce exactly
            // the order of kind, then sort date, then name that this ORDER BY gives.
            QSqlQuery q = execSql(QStringLiteral(
                "SELECT tipo, data_agenda_ordenacao, nome_fantasia FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing("
                "CAST(:m AS numeric), CAST(:t AS text), CAST(:s AS timestamp)) "
                "ORDER BY tipo, data_agenda_ordenacao, nome_fantasia"), params);
            int n = 0;
            while (q.next()) {
                // This checks the count before reading the desk's row, so a database row with no
                // desk counterpart fails instead of indexing past the end.
                QVERIFY(n < rows->recordCount());
                for (const char *f : {"TIPO", "DATA_AGENDA_ORDENACAO", "NOME_FANTASIA"})
                    QCOMPARE(rows->rowValue(n, rows->fieldByName(QLatin1String(f))->index()), q.value(QLatin1String(f)));
                ++n;
            }
            // Equal counts and at least one row: without the second check an empty week would pass
            // the loop without comparing anything.
            QCOMPARE(rows->recordCount(), n);
            QVERIFY(n > 0);
        }

        // Desk day rows are keyed by their filter date. A second row for the same date would
        // replace the first and make the final size check fail.
        QMap<QDate, DeskLogic::DayRow> counted;
        for (const DeskLogic::DayRow &d : w.dayRows())
            counted.insert(d.dataAgendaFiltro, d);
        // The CTE fixes today once. Each row falls on today when it is unscheduled or due on or
        // before today, else on its own day. The first four counts cover only the login's clients,
        // the last four all clients, each group in the order agendamento, faltaAtender, atrasados,
        // negativados.
        QSqlQuery q = execSql(QStringLiteral(
            "WITH h AS (SELECT date_trunc('day', vanto.sysdate()) hoje), "
            "r AS (SELECT c.*, CASE WHEN c.data_agenda IS NULL OR date_trunc('day', c.data_agenda) <= h.hoje THEN h.hoje "
            "                  ELSE date_trunc('day', c.data_agenda) END dia, h.hoje "
            "        FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing("
            "             CAST(:m AS numeric), CAST(:t AS text), CAST(:s AS timestamp)) c CROSS JOIN h) "
            "SELECT dia, "
            " count(*) FILTER (WHERE meu_cliente = 1 AND data_agenda >= hoje AND tipo NOT IN ('L','M','X','Z')), "
            " count(*) FILTER (WHERE meu_cliente = 1 AND data_agenda < hoje + interval '1 day' AND tipo IN ('A','B')), "
            " count(*) FILTER (WHERE meu_cliente = 1 AND data_agenda < hoje AND tipo NOT IN ('L','M','X','Z')), "
            " count(*) FILTER (WHERE meu_cliente = 1 AND tipo = 'L' AND data_agenda IS NOT NULL), "
            " count(*) FILTER (WHERE data_agenda >= hoje), "
            " count(*) FILTER (WHERE data_agenda < hoje + interval '1 day' AND tipo IN ('A','B')), "
            " count(*) FILTER (WHERE data_agenda < hoje), "
            " count(*) FILTER (WHERE tipo = 'L' AND data_agenda IS NOT NULL) "
            "FROM r GROUP BY dia ORDER BY dia"), params);
        int days = 0;
        while (q.next()) {
            // Column 0 is the grouped day as a timestamp, so only its date is compared with the
            // desk's keys.
            const QDate day = q.value(0).toDateTime().date();
            QVERIFY2(counted.contains(day), qPrintable(day.toString(Qt::ISODate)));
            const DeskLogic::DayRow &d = counted[day];
            const QList<double> got{d.own.agendamento, d.own.faltaAtender, d.own.atrasados, d.own.negativados,
                                    d.all.agendamento, d.all.faltaAtender, d.all.atrasados, d.all.negativados};
            // Column i + 1, since column 0 holds the day.
            for (int i = 0; i < 8; ++i)
                QCOMPARE(got[i], q.value(i + 1).toDouble());
            ++days;
        }
        // Every database day was found among the desk's days. With equal sizes, both sides hold
        // the same set of days.
        QCOMPARE(counted.size(), days);
    }

    void blockedClientsAndCardKind()
    {
        // Three counts in one row: blocked clients in the login's list of today, card kinds with
        // the integration flag set, and orders issued more than 330 days before today.
        QSqlQuery q = execSql(QStringLiteral(
            "SELECT (SELECT count(*) FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(1, 'T', "
            "        date_trunc('day', vanto.sysdate())) WHERE status = 'Bloqueado'), "
            "       (SELECT count(*) FROM vanto_fin.especie_cobranca WHERE tipo = 'CT' AND tipo_integracao_api = 1), "
            "       (SELECT count(*) FROM vanto_ven.pedido WHERE data_emissao < date_trunc('day', vanto.sysdate()) - interval '330 days')"));
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() > 0);
        // Exactly one card kind may carry this flag, not merely some.
        QCOMPARE(q.value(1).toInt(), 1);
        QVERIFY(q.value(2).toInt() > 0); // a year of history
    }

    // The demo reaches the payment and registry roads and the whole catalogue.
    void everyRoadReached_data()
    {
        // Each row's query returns one boolean that must be true on the demo data.
        QTest::addColumn<QString>("holds");
        QTest::newRow("a card kind of the payment service offered at the usual condition of clients in good standing")
            << "SELECT count(*) > 0 FROM vanto_fin.cliente_representante cr"
               "  JOIN vanto_fin.especie_cobranca_cliente ec ON ec.codigo_cliente = cr.codigo_cliente"
               "  JOIN vanto_fin.especie_cobranca e ON e.id_especie_cobranca = ec.id_especie_cobranca"
               "  JOIN vanto_fin.cliente c ON c.codigo_cliente = cr.codigo_cliente"
               "  JOIN vanto_fin.condicao_situacao cs ON cs.sequencial_situacao_cliente = c.sequencial_situacao_cliente"
               "       AND cs.principal = 1"
               " WHERE cr.codigo_representante = 1 AND c.sequencial_situacao_cliente = 1"
               "   AND e.tipo = 'CT' AND e.tipo_integracao_api = 1"
               "   AND vanto_fin_pkg_especie_cobranca.especie_cobranca_permitida(e.id_especie_cobranca,"
               "       cs.sequencial_condicao_pagamento) = 1";
        QTest::newRow("every product sold by unit has a package quantity")
            << "SELECT count(*) = 0 FROM vanto_ven.produto"
               " WHERE coalesce(codigo_unidade_peso, codigo_unidade_medida) = 'UN' AND coalesce(quantidade_embalagem, 0) = 0";
        QTest::newRow("the operator's clients get the single registry check")
            << "SELECT count(*) > 0 FROM vanto_fin.cliente_representante cr"
               "  JOIN vanto_fin.cliente c ON c.codigo_cliente = cr.codigo_cliente"
               "  JOIN vanto_fin.representante r ON r.codigo_representante = cr.codigo_representante"
               "  JOIN vanto_fin.tipo_comissao t ON t.id_tipo_comissao = r.id_tipo_comissao"
               "  JOIN vanto_ven.parametros pv ON pv.codigo_empresa = 1 AND pv.consulta_sintegra = 1"
               " WHERE cr.codigo_representante = 1 AND t.composicao <> 'R' AND c.tipo_pessoa = 'J'"
               "   AND c.inscricao_estadual <> 'ISENTO' AND c.uf NOT IN ('GO', 'DF', 'RS', 'PE', 'RO')";
        QTest::newRow("orders of network-commission agents go to the review")
            << "SELECT count(*) > 0 FROM vanto_fin.representante r"
               "  JOIN vanto_fin.tipo_comissao t ON t.id_tipo_comissao = r.id_tipo_comissao AND t.composicao = 'R'"
               "  JOIN vanto_ven.parametros pv ON pv.codigo_empresa = 1 AND pv.consulta_sintegra = 1"
               "       AND pv.consulta_sintegra_zorodidu = 1";
    }
    void everyRoadReached()
    {
        QFETCH(QString, holds);
        // The query's single value, read as a boolean, decides the row.
        QVERIFY(sqlValue(holds).toBool());
    }

    // Clients with the CNPJs of 2026: valid check digits, and a network of them
    // found by its head office's CNPJ.
    void alphanumericCnpjs()
    {
        // The pattern picks the tax IDs holding at least one capital letter. The entity's copy is
        // read too, to compare it with the client's.
        QSqlQuery q = execSql(QStringLiteral("SELECT c.cgc, c.cgc_matriz, e.cpf_cnpj FROM vanto_fin.cliente c "
                                             "JOIN vanto_ven.entidade e ON e.id_entidade = c.id_entidade "
                                             "WHERE c.cgc ~ '[A-Z]' ORDER BY c.codigo_cliente"));
        int count = 0;
        QString store, headOffice;
        while (q.next()) {
            ++count;
            QVERIFY2(TaxId::cnpjValid(q.value(0).toString()), qPrintable(q.value(0).toString()));
            // The entity's tax ID must match the client's character for character.
            QCOMPARE(q.value(2).toString(), q.value(0).toString());
            // The first such row whose head-office ID is set and differs from its own ID supplies
            // the store and head office used below.
            if (store.isEmpty() && !q.value(1).isNull() && q.value(1) != q.value(0)) {
                store = q.value(0).toString();
                headOffice = q.value(1).toString();
            }
        }
        // At least ten such clients must exist, each with a valid check digit as tested in the
        // loop.
        QVERIFY(count >= 10);
        QVERIFY(TaxId::cnpjValid(headOffice));
        // The stored statement is run with the store and its head office bound by name. Its result
        // rows are only counted.
        QSqlQuery members = execSql(sqlStatement(QStringLiteral("orders/q_matriz_filial")),
                                    {{QStringLiteral("CGC"), store}, {QStringLiteral("CGC_MATRIZ"), headOffice}});
        int n = 0;
        while (members.next())
            ++n;
        QCOMPARE(n, 5); // the head office and its four stores
    }
};

TM_TEST_MAIN(TestDemo)
#include "tst_demo.moc"
