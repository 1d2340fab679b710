// The registry review's walk over the selected companies, with a scripted check
// in place of the browser: what is attached, what is blocked, where it stops.
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/session.h"
#include "registry/sintegrareview.h"
#include "support/testdb.h"

namespace {

// Answers by registration: 0 active, 1 not active, -1 no verdict.
struct ScriptedLookup : RegistryLookup {
    // Holds the verdict for each registration. Registrations not in the hash answer 0, so only the
    // ones a test lists differ from active.
    QHash<QString, int> answers;
    // Records every call as "uf/ie", in call order. The list is shared by all the checks the
    // factory hands out.
    QStringList calls;
    int ConsultarIE(const QString &uf, const QString &ie, QString &situation, QByteArray &stream) override
    {
        calls << uf + QLatin1Char('/') + ie;
        const int r = answers.value(ie, 0);
        // On -1 the out parameters stay as the caller passed them. On 0 or 1 the situation text is
        // set and the page is filled with a small page holding the registration, which is what
        // later shows up in the attachment.
        if (r >= 0) {
            situation = r == 0 ? QStringLiteral("HABILITADO") : QStringLiteral("NÃO HABILITADO");
            stream = "<p>" + ie.toUtf8() + "</p>";
        }
        return r;
    }
};

} // namespace

class ReviewTest : public QObject {
    Q_OBJECT

    ScriptedLookup m_lookup;
    SintegraReview::LookupFactory factory()
    {
        // Each call builds a new Forward that points at m_lookup without owning it. The review may
        // own and destroy each check while the script and call log persist, so m_lookup must
        // outlive the review's use of the factory.
        return [this] {
            // each company gets its own check, answering as the script says
            struct Forward : RegistryLookup {
                ScriptedLookup *to;
                int ConsultarIE(const QString &uf, const QString &ie, QString &s, QByteArray &p) override
                {
                    return to->ConsultarIE(uf, ie, s, p);
                }
            };
            auto f = std::make_unique<Forward>();
            f->to = &m_lookup;
            return std::unique_ptr<RegistryLookup>(std::move(f));
        };
    }

    static QStringList column(DataSet *ds, const QString &field)
    {
        QStringList out;
        // Reads values in record order, from 0 to recordCount() - 1, through the field's index.
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->rowValue(r, ds->fieldByName(field)->index()).toString();
        return out;
    }

    static QStringList attachments()
    {
        // Only rows with a positive id are counted, which leaves out the negative-id rows from
        // initTestCase. The stored bytes are decoded as UTF-8, and concat_ws drops NULL fields, so
        // a row with a NULL has fewer separators.
        QSqlQuery q = TestDatabase::instance().exec(QStringLiteral(
            "SELECT concat_ws('|', codigo_cliente, convert_from(anexo, 'UTF8'), nome_anexo, observacao, situacao_sintegra)"
            "  FROM vanto_fin.anexo_cliente WHERE id_anexo > 0 ORDER BY id_anexo"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    static QStringList blocks()
    {
        // Counts positive ids only, as in attachments(). The last field is PostgreSQL's t or f for
        // whether the row's user equals the test login in upper case.
        QSqlQuery q = TestDatabase::instance().exec(QStringLiteral(
            "SELECT concat_ws('|', codigo_cliente, codigo_empresa, tipo, tipo_motivo, motivo, sequencial_situacao_anterior,"
            "                 usuario = upper(:login))"
            "  FROM vanto_fin.historico_bloqueio_cliente WHERE id_historico_bloqueio > 0 ORDER BY id_historico_bloqueio"),
            {{QStringLiteral("login"), TestCluster::get().login}});
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        // Negative ids keep these rows out of cleanup() and out of attachments(). Client 25's row
        // names order 1234567, which is why 25 shows STATUS OK in lists(). Client 21's rows name
        // another order or none.
        db.loadFixture(QStringLiteral("registry"));
        db.connectModule();
        // an answer attached for this order before, and one for another order
        db.exec(QStringLiteral(
            "INSERT INTO vanto_fin.anexo_cliente (id_anexo, codigo_cliente, nome_anexo, observacao) VALUES"
            " (-1, 25, 'result.html', 'Consulta Sintegra referente ao Pedido: 1234567'),"
            " (-2, 21, 'result.html', 'Consulta Sintegra referente ao Pedido: 7654321'),"
            " (-3, 21, 'result.html', 'Contrato social')"));
    }

    // Gives each test a fresh script: the answers are empty, so every registration answers active,
    // and the call log is empty.
    void init() { m_lookup = ScriptedLookup(); }

    // What a walk wrote goes; the fixture's rows stay.
    void cleanup()
    {
        // The trigger and function exist only after refusedBlock(). Dropping them with IF EXISTS
        // lets every later test block companies again.
        TestDatabase::instance().exec(QStringLiteral(
            "DELETE FROM vanto_fin.anexo_cliente WHERE id_anexo > 0;"
            "DELETE FROM vanto_fin.historico_bloqueio_cliente WHERE id_historico_bloqueio > 0;"
            "DROP TRIGGER IF EXISTS recusa ON vanto_fin.historico_bloqueio_cliente;"
            "DROP FUNCTION IF EXISTS public.recusa_bloqueio()"));
    }

    void lists()
    {
        SintegraReview review;
        // The first value is the order number that attachment observations are matched against, as
        // client 25's STATUS shows.
        review.abre(PedidoSintegra{1234567, 20, 100, 1});
        // the agents of the client's own entity, then the order's agent
        QCOMPARE(column(review.CDS_Zorodidu(), QStringLiteral("CODIGO_REPRESENTANTE")), (QStringList{"200", "100"}));
        // After opening, the first agent is current, and the client list belongs to that agent.
        QCOMPARE(review.CDS_Zorodidu()->recNo(), 0);
        DataSet *c = review.CDS_Clientes();
        // legal persons with a registration, linked now; unblocked first
        QCOMPARE(column(c, QStringLiteral("CODIGO_CLIENTE")), (QStringList{"21", "23", "24", "25", "29", "22"}));
        QCOMPARE(column(c, QStringLiteral("INSCRICAO_ESTADUAL")),
                 (QStringList{"010000211", "010000239", "240000244", "010000255", "010000290", "010000222"}));
        QCOMPARE(column(c, QStringLiteral("CLIENTE")).first(), QStringLiteral("21 - LOJA ATIVA"));
        // Only 25 has an attachment naming this order.
        QCOMPARE(column(c, QStringLiteral("STATUS")), (QStringList{"", "", "", "OK", "", ""}));
        // 22 is the only blocked company and is listed last.
        QCOMPARE(column(c, QStringLiteral("BLOQUEADO")), (QStringList{"0", "0", "0", "0", "0", "1"}));
        // The value 3 means not queried yet, and rowColours() shows that such a row is drawn
        // black.
        QCOMPARE(column(c, QStringLiteral("HABILITADO")), (QStringList{"3", "3", "3", "3", "3", "3"}));
        QCOMPARE(column(c, QStringLiteral("CONSULTAR")), (QStringList{"0", "0", "0", "0", "0", "0"}));
        review.marcaTodos(true);
        QCOMPARE(column(c, QStringLiteral("CONSULTAR")), (QStringList{"1", "1", "1", "1", "1", "1"}));
        review.marcaTodos(false);
        QCOMPARE(column(c, QStringLiteral("CONSULTAR")), (QStringList{"0", "0", "0", "0", "0", "0"}));
        // the order's agent as intermediary
        review.CDS_Zorodidu()->moveTo(1);
        // abreClientes() reloads the clients for the agent that is now current, here the second
        // one, which leaves only client 20.
        review.abreClientes();
        QCOMPARE(column(c, QStringLiteral("CODIGO_CLIENTE")), (QStringList{"20"}));
    }

    // Only the first 7 digits of the order key in an observation are compared.
    void attachedForTheOrder_data()
    {
        QTest::addColumn<double>("pedido");
        QTest::addColumn<QString>("observacao");
        QTest::addColumn<QString>("status");
        QTest::newRow("same order") << 4444444.0 << "Consulta Sintegra referente ao Pedido: 4444444" << "OK";
        QTest::newRow("another order") << 4444444.0 << "Consulta Sintegra referente ao Pedido: 4444445" << "";
        // An 8-digit order gives no OK, even when the observation names the same 8 digits.
        QTest::newRow("8 digits, not recognised") << 44444444.0 << "Consulta Sintegra referente ao Pedido: 44444444" << "";
        QTest::newRow("not an order") << 4444444.0 << "Consulta Sintegra referente ao Pedido: abc" << "";
    }
    void attachedForTheOrder()
    {
        QFETCH(double, pedido);
        QFETCH(QString, observacao);
        QFETCH(QString, status);
        // The id is negative, so cleanup() leaves this row alone, and the test deletes it itself
        // at the end.
        TestDatabase::instance().exec(
            QStringLiteral("INSERT INTO vanto_fin.anexo_cliente (id_anexo, codigo_cliente, observacao) VALUES (-10, 23, :o)"),
            {{QStringLiteral("o"), observacao}});
        SintegraReview review;
        review.abre(PedidoSintegra{pedido, 20, 100, 1});
        // Client 23 is located by code, so the row order does not matter here.
        QVERIFY(review.CDS_Clientes()->locate(QStringLiteral("CODIGO_CLIENTE"), 23));
        QCOMPARE(review.CDS_Clientes()->value(QStringLiteral("STATUS")).toString(), status);
        TestDatabase::instance().exec(QStringLiteral("DELETE FROM vanto_fin.anexo_cliente WHERE id_anexo = -10"));
    }

    // A blocked, an active and an inactive company, then a query without
    // verdict: the walk stops there; a second walk goes on past it.
    void walk()
    {
        // Checking all companies queries them in list order. 21 answers active, 23 answers not
        // active, and 24 (MG) gives no verdict, so 25 onwards are never reached.
        m_lookup.answers = {{QStringLiteral("010000239"), 1}, {QStringLiteral("240000244"), -1}};
        SintegraReview review;
        review.abre(PedidoSintegra{1234567, 20, 100, 1});
        DataSet *c = review.CDS_Clientes();
        review.marcaTodos(true);
        {
            DialogScript script;
            script.expect(Dialogs::Kind::Warning, QStringLiteral("Não foi possível consultar!"));
            // The walk reports the stop with one warning and returns false.
            QVERIFY(!review.consultar(factory()));
            VERIFY_SCRIPT(script);
        }
        QCOMPARE(m_lookup.calls, (QStringList{"AC/010000211", "AC/010000239", "MG/240000244"}));
        // Only 21 got an attachment: its page, the fixed file name, an observation naming this
        // order, and its situation text.
        QCOMPARE(attachments(), (QStringList{"21|<p>010000211</p>|result.html|Consulta Sintegra referente ao Pedido: 1234567|HABILITADO"}));
        // 23 was blocked with this reason, and the final t shows the block was recorded under the
        // test's login.
        QCOMPARE(blocks(), (QStringList{"23|1|B|1|CLIENTE NAO HABILITADO NO SITE DO SINTEGRA|5|t"}));
        // 21 is now 1 and 23 is 0, while 24 keeps 3 because it gave no verdict.
        QCOMPARE(column(c, QStringLiteral("HABILITADO")), (QStringList{"1", "0", "3", "3", "3", "3"}));
        // 23 also counts as checked for this order, and 25 keeps its earlier OK.
        QCOMPARE(column(c, QStringLiteral("STATUS")), (QStringList{"OK", "OK", "", "OK", "", ""}));
        // stopped: the counters were not recomputed
        QCOMPARE(review.consultou, 0);
        QCOMPARE(review.habilitados, 0);

        // again without the company that failed: the one blocked now is skipped,
        // GO is not queried, the active one gets a second attachment
        QVERIFY(c->locate(QStringLiteral("CODIGO_CLIENTE"), 24));
        c->edit();
        // Unchecking 24 keeps the second walk from stopping at it again.
        c->setValue(QStringLiteral("CONSULTAR"), 0);
        c->post();
        m_lookup.calls.clear();
        // The expected calls show that 23, now blocked, and 29 are passed over. 21 and 25 are
        // queried, and both answer active.
        QVERIFY(review.consultar(factory()));
        QCOMPARE(m_lookup.calls, (QStringList{"AC/010000211", "AC/010000255"}));
        // There are three attachments: 21's from the first walk, plus one each for 21 and 25 now.
        // No new block is written.
        QCOMPARE(attachments().size(), 3);
        QCOMPARE(blocks().size(), 1);
        QCOMPARE(column(c, QStringLiteral("BLOQUEADO")), (QStringList{"0", "1", "0", "0", "0", "1"}));
        QCOMPARE(column(c, QStringLiteral("HABILITADO")), (QStringList{"1", "0", "3", "1", "3", "3"}));
        // The finished walk sets the counters, unlike the stopped one above, which left both at 0.
        // Afterwards the cursor is back on the first row.
        QCOMPARE(review.consultou, 3);
        QCOMPARE(review.habilitados, 2);
        QCOMPARE(c->recNo(), 0);
    }

    // Every company blocked or already attached: nothing is queried.
    void nothingToQuery()
    {
        SintegraReview review;
        review.abre(PedidoSintegra{1234567, 20, 100, 1});
        DataSet *c = review.CDS_Clientes();
        // 22 is the blocked company, so checking only 22 leaves nothing for the walk to query.
        QVERIFY(c->locate(QStringLiteral("CODIGO_CLIENTE"), 22));
        c->edit();
        c->setValue(QStringLiteral("CONSULTAR"), 1);
        c->post();
        QVERIFY(review.consultar(factory()));
        QVERIFY(m_lookup.calls.isEmpty());
        QCOMPARE(review.consultou, 1); // 25, attached before
        QCOMPARE(review.habilitados, 0);
    }

    // A refused block leaves the company unblocked and its row as it was.
    void refusedBlock()
    {
        TestDatabase &db = TestDatabase::instance();
        // The trigger aborts any insert of a block for client 23, so the block step fails inside
        // the database.
        db.exec(QStringLiteral(
            "CREATE FUNCTION public.recusa_bloqueio() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN RAISE EXCEPTION 'bloqueio recusado'; END $$;"
            "CREATE TRIGGER recusa BEFORE INSERT ON vanto_fin.historico_bloqueio_cliente"
            " FOR EACH ROW WHEN (NEW.codigo_cliente = 23) EXECUTE FUNCTION public.recusa_bloqueio()"));
        // Only 23 answers not active, so its block is the one the trigger refuses.
        m_lookup.answers = {{QStringLiteral("010000239"), 1}};
        SintegraReview review;
        review.abre(PedidoSintegra{1234567, 20, 100, 1});
        review.marcaTodos(true);
        QString refusal;
        // The refusal comes out of consultar() as a thrown TmError, not as a false return, and its
        // message carries the database's text.
        try {
            review.consultar(factory());
        } catch (const TmError &e) {
            refusal = e.message();
        }
        QVERIFY2(refusal.contains(QLatin1String("bloqueio recusado")), qPrintable(refusal));
        // Nothing of the refused block remains, and 23's HABILITADO keeps its unchecked value of 3
        // rather than 0.
        QVERIFY(blocks().isEmpty());
        QVERIFY(review.CDS_Clientes()->locate(QStringLiteral("CODIGO_CLIENTE"), 23));
        QCOMPARE(review.CDS_Clientes()->value(QStringLiteral("HABILITADO")).toInt(), 3);
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM vanto_fin.historico_bloqueio_cliente WHERE codigo_cliente = 23")).toInt(), 0);
    }

    void rowColours_data()
    {
        QTest::addColumn<int>("habilitado");
        QTest::addColumn<int>("bloqueado");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("active") << 1 << 0 << QColor(Qt::blue);
        QTest::newRow("not active") << 0 << 0 << QColor(Qt::red);
        // Being blocked wins over the verdict: a company that is active and blocked is drawn
        // green, not blue.
        QTest::newRow("blocked") << 1 << 1 << QColor(0x00, 0x80, 0x00);
        QTest::newRow("not checked") << 3 << 0 << QColor(Qt::black);
    }
    void rowColours()
    {
        QFETCH(int, habilitado);
        QFETCH(int, bloqueado);
        QFETCH(QColor, colour);
        // corLinha is static, so the colours are checked without opening a review.
        QCOMPARE(SintegraReview::corLinha(habilitado, bloqueado), colour);
    }
};

TM_TEST_MAIN(ReviewTest)
#include "tst_review.moc"
