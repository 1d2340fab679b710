// The order header: category, charge kind and freight rules, and the checks of
// every post of the order row, registry check included.
#include "attendance/attendancesession.h"
#include "attendance/screens/TF_TelemarketingAtendimento.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "orders/TDMTelemarketing.h"
#include "orders/orderheader.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include "controls/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace OrderHeader;

namespace {

// A registry check that answers without a browser and remembers what it was asked.
struct FakeLookup : RegistryLookup {
    // Points at a list owned by the calling test; each lookup appends the state and the
    // registration number it was given, so the test can check what was asked and how often.
    QStringList *asked;
    // Value each lookup returns; registryOnPost passes 1 and then expects the session's vResult to
    // hold it.
    int answer;
    FakeLookup(QStringList *a, int r) : asked(a), answer(r) {}
    // Records the request, sets the situation text to a fixed value and returns the stored answer;
    // the byte array out-parameter is left untouched.
    int ConsultarIE(const QString &uf, const QString &ie, QString &situation, QByteArray &) override
    {
        *asked << uf + QLatin1Char(' ') + ie;
        situation = QStringLiteral("HABILITADO");
        return answer;
    }
};

// Runs a statement with no parameters on the test database; the tests use it both for setup and to
// put parameters back, so later slots start from the fixture's values.
void exec(const QString &sql)
{
    TestDatabase::instance().exec(sql);
}

} // namespace

// The slots share one data module, context and session, so changes to parameters or rows carry
// from one slot to the next; that is why several slots restore what they changed before returning.
class TestHeaderChoices : public QObject {
    Q_OBJECT

    std::unique_ptr<TDMTelemarketing> m_dm;
    // Client 12 and agent 100 are set in initTestCase, before the session is built from it.
    AttendanceContext m_context;
    std::unique_ptr<AttendanceSession> m_session;

    // Order 4 of client 12 and agent 100, in edit.
    DataSet *pedidoEmEdicao()
    {
        // An edit left open by an earlier slot is cancelled first, so its unposted values do not
        // leak into this one.
        DataSet *p = m_dm->CDS_Pedido;
        if (p->isActive() && p->isEditing())
            p->cancel();
        p->close();
        // Reopening with these parameters re-reads order 4 from the database on every call, so
        // each slot starts from what was last posted.
        p->setParamsFrom({{QStringLiteral("CODIGO_EMPRESA"), 1},
                          {QStringLiteral("CODIGO_CLIENTE"), 12},
                          {QStringLiteral("SEQUENCIAL_PEDIDO"), 4}});
        p->open();
        p->edit();
        return p;
    }

private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.loadFixture(QStringLiteral("header"));
        db.connectModule(QStringLiteral("1"));
        m_dm = std::make_unique<TDMTelemarketing>();
        m_context.codigo_cliente = 12;
        m_context.codigoRepresentante = 100;
        m_session = std::make_unique<AttendanceSession>(*m_dm, m_context);
        m_session->empresa = 1;
        // Both datasets get the same four parameters; later slots close and reopen them to pick up
        // parameter rows changed by SQL.
        for (DataSet *ds : {m_dm->Q_ParametrosVendas, m_dm->CDS_ClientePedido})
            ds->setParamsFrom({{QStringLiteral("CODIGO_EMPRESA"), 1}, {QStringLiteral("CODIGO_CLIENTE"), 12},
                               {QStringLiteral("PEDIDO"), QStringLiteral("N")},
                               {QStringLiteral("ATENDIMENTO"), QStringLiteral("S")}});
    }

    // --- categories
    void categories_data()
    {
        // Filter 0 and 2 list the agent's categories first, 1 and 3 the client's; 7 is not a known
        // value and must give the same list as 0.
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QList<int>>("expected"); // the list in order; its first is the result
        // Category 2 is marked default (1) only when the agent's list leads, as in rows 0 and 2.
        QTest::addColumn<int>("padraoDaDois");    // "Padrão" of category 2
        QTest::newRow("0: the agent's, default first") << 0 << QList<int>{2, 1} << 1;
        QTest::newRow("1: the client's") << 1 << QList<int>{3, 2} << 0;
        QTest::newRow("2: agent first, the agent's link kept") << 2 << QList<int>{2, 1, 3} << 1;
        QTest::newRow("3: client first, the client's link kept") << 3 << QList<int>{3, 2, 1} << 0;
        QTest::newRow("any other value as 0") << 7 << QList<int>{2, 1} << 1;
    }
    void categories()
    {
        QFETCH(int, filtro);
        QFETCH(QList<int>, expected);
        QFETCH(int, padraoDaDois);
        // The parameter row is updated with no WHERE, so every row of the table gets the filter.
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.parametros SET filtro_categoria_pedido = :f"),
                                      {{QStringLiteral("f"), filtro}});
        // The search returns the chosen key as a double; for filter 1 the expected list is {3, 2},
        // so it must return 3.0.
        QCOMPARE(m_dm->buscaCategoriasPedido(12, 100, 1), double(expected.first()));
        DataSet *c = m_dm->CDS_Categoria;
        QList<int> got;
        // Walks the dataset from first to end, keeping the order the search left it in.
        for (c->first(); !c->eof(); c->next())
            got << c->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toInt();
        QCOMPARE(got, expected); // category 4 belongs to company 2 only
        // Moves the cursor onto category 2 so the next read comes from its row.
        QVERIFY(c->locate(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), 2));
        QCOMPARE(c->value(QStringLiteral("Padrão")).toInt(), padraoDaDois);
    }

    void noCategory_data()
    {
        QTest::addColumn<int>("filtro");
        QTest::addColumn<QString>("vinculo");
        // The last part of the expected warning names who should have a category: the agent for
        // filter 0, the client for 1, both for 2 and 3.
        QTest::newRow("agent") << 0 << "Agente.";
        QTest::newRow("client") << 1 << "Cliente.";
        QTest::newRow("both") << 2 << "Cliente ou Agente.";
        QTest::newRow("both, client first") << 3 << "Cliente ou Agente.";
    }
    void noCategory()
    {
        QFETCH(int, filtro);
        QFETCH(QString, vinculo);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.parametros SET filtro_categoria_pedido = :f"),
                                      {{QStringLiteral("f"), filtro}});
        DialogScript script;
        // The warning text uses carriage returns as line breaks and must match exactly.
        script.expect(Dialogs::Kind::Aviso,
                      QStringLiteral("Categoria de Pedido não localizada! \rVerifique: \r1) Se a Categoria está ativa\r"
                                     "2) Se existe Categoria parametrizada para o %1\r3) Se a Categoria é permitida "
                                     "para a empresa do Pedido").arg(vinculo));
        // Client 14 with agent 101 has no category under any filter, so the search returns 0.0
        // after showing the warning once.
        QCOMPARE(m_dm->buscaCategoriasPedido(14, 101, 1), 0.0); // neither has a category
        VERIFY_SCRIPT(script);
        // Puts the filter back to 0 for the slots that follow.
        exec(QStringLiteral("UPDATE vanto_ven.parametros SET filtro_categoria_pedido = 0"));
    }

    void categoryExit()
    {
        // A null previous value and a new value of 0 count as no change, while null then 2 counts
        // as a change.
        QVERIFY(!categoriaMudou(QVariant(), 0));
        QVERIFY(categoriaMudou(QVariant(), 2));
        // The old value 2.0 and the new 2 compare equal by value, so a double against an int is
        // not a change.
        QVERIFY(!categoriaMudou(2.0, 2));
        QVERIFY(categoriaMudou(3.0, 2));
    }

    // --- charge kinds: the client's default, the last invoiced order's, the company's
    void chargeKind_data()
    {
        QTest::addColumn<double>("cliente");
        QTest::addColumn<double>("condicao");
        QTest::addColumn<double>("categoria");
        QTest::addColumn<QVariant>("padraoEmpresa");
        QTest::addColumn<double>("expected");
        // A null int variant bound as the parameter sets the company default to NULL, and then
        // nothing is found: 0.0.
        const QVariant semPadrao(QMetaType::fromType<int>());
        // Client 12's default kind 2 is allowed for term 1; for term 2 it is not, and kind 1 is
        // chosen instead.
        QTest::newRow("client's default allowed") << 12.0 << 1.0 << 1.0 << QVariant(3) << 2.0;
        QTest::newRow("client's default not allowed for the term") << 12.0 << 2.0 << 1.0 << QVariant(3) << 1.0;
        // Client 11 has no default, so its last invoiced order in category 1 gives 3; in category
        // 2 the company's default 2 is used.
        QTest::newRow("last invoiced order of the category") << 11.0 << 2.0 << 1.0 << QVariant(2) << 3.0;
        QTest::newRow("company's default") << 11.0 << 2.0 << 2.0 << QVariant(2) << 2.0;
        QTest::newRow("nothing") << 11.0 << 2.0 << 2.0 << semPadrao << 0.0;
    }
    void chargeKind()
    {
        QFETCH(double, cliente);
        QFETCH(double, condicao);
        QFETCH(double, categoria);
        QFETCH(QVariant, padraoEmpresa);
        QFETCH(double, expected);
        TestDatabase::instance().exec(QStringLiteral("UPDATE vanto_ven.parametros SET id_especie_cobranca_padrao = :p"),
                                      {{QStringLiteral("p"), padraoEmpresa}});
        QCOMPARE(m_dm->buscaEspecieCobrancaPadrao(condicao, categoria, cliente, 1), expected);
        // With the first argument 0, a nonzero second argument wins over the third, and the third
        // is used only when the second is 0 as well.
        QCOMPARE(especieCobrancaPadrao(0, 0, 7), 7.0);
        QCOMPARE(especieCobrancaPadrao(0, 5, 7), 5.0);
    }

    // The list of charge kinds and the one selected, with the search on and off.
    void chargeKindList()
    {
        // With the search turned off, the list comes from the client's kinds; the datasets are
        // reopened so the session reads the new parameter and client 12's agents.
        exec(QStringLiteral("UPDATE vanto_ven.parametros SET busca_especie_cobranca_venda = 0"));
        m_dm->Q_ParametrosVendas->close();
        m_dm->Q_ParametrosVendas->open();
        m_dm->CDS_ClientePedido->close();
        m_dm->CDS_ClientePedido->open();
        m_dm->CDS_Agente->close();
        m_dm->CDS_Agente->setParamsFrom({{QStringLiteral("CODIGO_CLIENTE"), 12}});
        m_dm->CDS_Agente->open();
        m_session->header.condicao.key = 2; // 30/60 days: card is cash only
        m_session->carregaEspeciesCobranca();
        QCOMPARE(m_dm->CDS_Cobranca->recordCount(), 1);
        QCOMPARE(m_session->header.cobranca, 1.0);
        // Term 1 allows both of client 12's kinds, so the list has two rows and the default 2 is
        // selected.
        m_session->header.condicao.key = 1;
        m_session->carregaEspeciesCobranca();
        QCOMPARE(m_dm->CDS_Cobranca->recordCount(), 2);
        QCOMPARE(m_session->header.cobranca, 2.0); // the client's default
        // Clearing the client's default flag makes the session fall back to the first row of the
        // list, kind 1.
        exec(QStringLiteral("UPDATE vanto_fin.especie_cobranca_cliente SET padrao = 0 WHERE codigo_cliente = 12"));
        m_session->carregaEspeciesCobranca();
        QCOMPARE(m_session->header.cobranca, 1.0); // no default: the first of the list
        // Restores kind 2 as client 12's default for later slots.
        exec(QStringLiteral("UPDATE vanto_fin.especie_cobranca_cliente SET padrao = 1 WHERE codigo_cliente = 12"
                            " AND id_especie_cobranca = 2"));
    }

    // --- freight
    void freight_data()
    {
        QTest::addColumn<bool>("utiliza");
        QTest::addColumn<QVariant>("modalidade");
        QTest::addColumn<bool>("cobrar");
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("zera");
        // Columns are the freight switch, the modality, the charge box as checked, the value, then
        // the expected enabled box, editable value and whether the value is cleared.
        QTest::newRow("0 charges, checked") << true << QVariant(0) << true << 50.0 << true << true << false;
        QTest::newRow("3 charges, unchecked, value cleared") << true << QVariant(3) << false << 50.0 << true << false << true;
        // Same as the row above, but the value is already 0, so there is nothing to clear.
        QTest::newRow("3 charges, unchecked, no value") << true << QVariant(3) << false << 0.0 << true << false << false;
        QTest::newRow("1 cannot charge") << true << QVariant(1) << true << 50.0 << false << false << true;
        // Freight turned off also hides the panel, which the visible check below compares against
        // the first column.
        QTest::newRow("9 cannot charge") << false << QVariant(9) << false << 0.0 << false << false << true;
        QTest::newRow("none chosen") << true << QVariant() << true << 10.0 << true << true << false;
    }
    void freight()
    {
        QFETCH(bool, utiliza);
        QFETCH(QVariant, modalidade);
        QFETCH(bool, cobrar);
        QFETCH(double, valor);
        QFETCH(bool, enabled);
        QFETCH(bool, editable);
        QFETCH(bool, zera);
        // A pure function of its four inputs; no dataset or database is involved.
        const Frete f = frete(utiliza, modalidade, cobrar, valor);
        QCOMPARE(f.visible, utiliza);
        QCOMPARE(f.cobrarEnabled, enabled);
        // A modality that cannot charge forces the charge off even when the box was checked, as
        // row "1 cannot charge" shows.
        QCOMPARE(f.cobrar, cobrar && enabled);
        QCOMPARE(f.valorEditable, editable);
        QCOMPARE(f.zeraValor, zera);
    }

    // --- registry
    void registryRoute_data()
    {
        QTest::addColumn<int>("sintegra");
        QTest::addColumn<int>("zorodidu");
        QTest::addColumn<QString>("agente");
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<int>("route");
        // Check off (0) gives no route whatever the other inputs are.
        QTest::newRow("off") << 0 << 1 << "R" << "" << int(Registry::None);
        // With the check on, an agent kind "I" gives the single-company lookup, while "R" on
        // either the agent or the client gives the network review, unless zorodidu is 0.
        QTest::newRow("single company") << 1 << 1 << "I" << "" << int(Registry::Individual);
        QTest::newRow("agent of a network") << 1 << 1 << "R" << "" << int(Registry::Review);
        QTest::newRow("client is a network's agent") << 1 << 1 << "" << "R" << int(Registry::Review);
        QTest::newRow("network, review off") << 1 << 0 << "R" << "R" << int(Registry::None);
    }
    void registryRoute()
    {
        QFETCH(int, sintegra);
        QFETCH(int, zorodidu);
        QFETCH(QString, agente);
        QFETCH(QString, cliente);
        QFETCH(int, route);
        QCOMPARE(int(OrderHeader::registryRoute(sintegra, zorodidu, agente, cliente)), route);
    }

    void singleCheck_data()
    {
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("ie");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("consulta");
        // Only a legal person ("J") with a number other than "ISENTO" is looked up one by one, and
        // the five states listed below never are.
        QTest::newRow("legal person") << "SP" << "123" << "J" << true;
        QTest::newRow("natural person") << "SP" << "123" << "F" << false;
        QTest::newRow("exempt") << "SP" << "ISENTO" << "J" << false;
        for (const char *uf : {"GO", "DF", "RS", "PE", "RO"})
            QTest::newRow(uf) << uf << "123" << "J" << false;
    }
    void singleCheck()
    {
        QFETCH(QString, uf);
        QFETCH(QString, ie);
        QFETCH(QString, tipo);
        QFETCH(bool, consulta);
        QCOMPARE(consultaIndividual(uf, ie, tipo), consulta);
    }

    // --- the header checks of a post, in their order
    void beforePost_data()
    {
        QTest::addColumn<QString>("setup"); // SQL run before the post
        QTest::addColumn<QVariant>("especie");
        QTest::addColumn<double>("condicao");
        // -1 means the post must go on; an Aviso kind means a warning followed by a silent abort;
        // an Error kind means a thrown error carrying the message.
        QTest::addColumn<int>("kind");     // -1: the post goes on
        QTest::addColumn<QString>("message");
        const QString ok;
        QTest::newRow("accepted") << ok << QVariant(1) << 2.0 << -1 << QString();
        QTest::newRow("no charge kind") << ok << QVariant() << 2.0 << int(Notices::Kind::Aviso) << msgSemEspecieCobranca();
        // Term 3 has no instalments in the fixture, which is enough to stop the post.
        QTest::newRow("no instalments") << ok << QVariant(1) << 3.0 << int(Notices::Kind::Aviso) << msgSemParcelas();
        QTest::newRow("inactive client")
            << QStringLiteral("UPDATE vanto_ven.entidade SET ativa = 0 WHERE id_entidade = 12") << QVariant(1) << 2.0
            << int(Notices::Kind::Error) << msgClienteInativo();
        QTest::newRow("inactive agent")
            << QStringLiteral("UPDATE vanto_ven.entidade SET ativa = 0 WHERE id_entidade = 100") << QVariant(1) << 2.0
            << int(Notices::Kind::Error) << msgAgenteInativo();
    }
    void beforePost()
    {
        QFETCH(QString, setup);
        QFETCH(QVariant, especie);
        QFETCH(double, condicao);
        QFETCH(int, kind);
        QFETCH(QString, message);
        if (!setup.isEmpty())
            exec(setup);
        // With the list closed and the header's kind at 0 there is nothing to fill a null kind
        // from, so the "no charge kind" row really reaches its warning.
        m_dm->CDS_Cobranca->close(); // nothing to fall back on
        m_session->header.cobranca = 0;
        m_session->vCondicaoDescontoAcrescer = 0;
        DataSet *p = pedidoEmEdicao();
        p->setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), especie);
        p->setValue(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"), condicao);
        // The client's order number is cleared so the accepted row can check that the post fills
        // in "S/N".
        p->setValue(QStringLiteral("PEDIDO_CLIENTE"), QVariant());
        DialogScript script;
        if (kind == int(Notices::Kind::Aviso)) {
            script.expect(Notices::Kind::Aviso, message);
            QVERIFY_THROWS_EXCEPTION(SilentAbort, m_session->pedidoBeforePost(*p));
        } else if (kind == int(Notices::Kind::Error)) {
            // A try block rather than a throws check is used so the error's message can be
            // compared as well as its type.
            try {
                m_session->pedidoBeforePost(*p);
                QFAIL("the post went on");
            } catch (const TmError &e) {
                QCOMPARE(e.message(), message);
            }
        } else {
            m_session->pedidoBeforePost(*p);
            QCOMPARE(p->value(QStringLiteral("PEDIDO_CLIENTE")).toString(), QStringLiteral("S/N"));
        }
        VERIFY_SCRIPT(script);
        // Reactivates every entity, undoing whichever row was deactivated by the setup.
        exec(QStringLiteral("UPDATE vanto_ven.entidade SET ativa = 1"));
    }

    // The charge kind is filled in before it is checked: from the search, else the list.
    void chargeKindFilledOnPost()
    {
        // With the search on and no company default, the kind has to come from the search for term
        // 2.
        exec(QStringLiteral("UPDATE vanto_ven.parametros SET busca_especie_cobranca_venda = 1,"
                            " id_especie_cobranca_padrao = NULL"));
        m_dm->Q_ParametrosVendas->close();
        m_dm->Q_ParametrosVendas->open();
        m_session->header.condicao.key = 2;
        DataSet *p = pedidoEmEdicao();
        p->setValue(QStringLiteral("ID_ESPECIE_COBRANCA"), QVariant());
        m_session->pedidoBeforePost(*p);
        QCOMPARE(p->value(QStringLiteral("ID_ESPECIE_COBRANCA")).toDouble(), 1.0); // client 12's kind for the term
        // Turns the search back off and reopens the parameters so the session sees it.
        exec(QStringLiteral("UPDATE vanto_ven.parametros SET busca_especie_cobranca_venda = 0"));
        m_dm->Q_ParametrosVendas->close();
        m_dm->Q_ParametrosVendas->open();
    }

    void defaultsOnPost()
    {
        DataSet *p = pedidoEmEdicao();
        p->setValue(QStringLiteral("PEDIDO_CLIENTE"), QStringLiteral("OC-77"));
        const QDateTime embarque(QDate::currentDate().addDays(1), QTime(0, 0));
        p->setValue(QStringLiteral("DATA_EMBARQUE"), embarque);
        // With the add flag at 1 the session's discount value and flag are copied into the order;
        // with 0 both fields are set to null.
        m_session->vCondicaoDescontoAcrescer = 1;
        m_session->vCondicaoDescontoValor = 2.5;
        m_session->pedidoBeforePost(*p);
        QCOMPARE(p->value(QStringLiteral("PEDIDO_CLIENTE")).toString(), QStringLiteral("OC-77"));
        QCOMPARE(p->value(QStringLiteral("DATA_EMBARQUE")).toDateTime(), embarque); // delivery untouched
        QCOMPARE(p->value(QStringLiteral("CONDICAO_DESCONTO_VALOR")).toDouble(), 2.5);
        QCOMPARE(p->value(QStringLiteral("CONDICAO_DESCONTO_ACRESCER")).toInt(), 1);
        // Once a delivery date is set, the post moves the shipping date to match it.
        const QDateTime entrega(QDate::currentDate().addDays(4), QTime(0, 0));
        p->setValue(QStringLiteral("DATA_ENTREGA"), entrega);
        m_session->vCondicaoDescontoAcrescer = 0;
        m_session->pedidoBeforePost(*p);
        QCOMPARE(p->value(QStringLiteral("DATA_EMBARQUE")).toDateTime(), entrega); // follows the delivery
        QVERIFY(p->value(QStringLiteral("CONDICAO_DESCONTO_VALOR")).isNull());
        QVERIFY(p->value(QStringLiteral("CONDICAO_DESCONTO_ACRESCER")).isNull());
        // Order 4 is written with these dates, and the query below checks that they were stored
        // equal.
        p->post();
        QCOMPARE(adminValue(QStringLiteral("SELECT data_embarque::date = data_entrega::date FROM vanto_ven.pedido"
                                           " WHERE sequencial_pedido = 4")).toBool(), true);
    }

    // The registry check runs on the post: one company, or the review of a network.
    void registryOnPost()
    {
        // Several statements are sent in one call, separated by semicolons.
        exec(QStringLiteral("UPDATE vanto_ven.parametros SET consulta_sintegra = 1, consulta_sintegra_zorodidu = 1;"
                            "UPDATE vanto_fin.cliente SET tipo_pessoa = 'J', inscricao_estadual = '01.000.012-0',"
                            " uf = 'AC' WHERE codigo_cliente = 12"));
        m_dm->Q_ParametrosVendas->close();
        m_dm->Q_ParametrosVendas->open();
        // The credit datasets of client 12 are opened with order 0 before the post reads them.
        for (DataSet *ds : {m_dm->CDS_Credito_Cliente, m_dm->CDS_Credito_Rede}) {
            ds->close();
            ds->setParamsFrom({{QStringLiteral("CODIGO_CLIENTE"), 12}, {QStringLiteral("CODIGO_EMPRESA"), 1},
                               {QStringLiteral("SEQUENCIAL_PEDIDO"), 0}});
            ds->open();
        }
        QStringList asked;
        // Each lookup the session makes gets a new fake that records into the local list and
        // answers 1.
        m_session->registryLookup = [&asked] { return std::make_unique<FakeLookup>(&asked, 1); };
        int reviews = 0;
        AttendanceSession::ReviewCounts counts;
        m_session->registryReview = [&](const PedidoSintegra &pedido) {
            ++reviews;
            // The comparison sits in its own lambda because a failing QCOMPARE returns from the
            // function it is in, and this callback has to return the counts.
            [&] { QCOMPARE(pedido.sequencialPedido, 4.0); }();
            return counts;
        };
        DataSet *p = pedidoEmEdicao();
        m_session->pedidoBeforePost(*p); // a "not active" answer does not stop the post
        // The registration number reaches the lookup with its punctuation removed: "01.000.012-0"
        // becomes "010000120", preceded by the state.
        QCOMPARE(asked, QStringList{QStringLiteral("AC 010000120")});
        QCOMPARE(m_session->vResult, 1);
        QCOMPARE(reviews, 0);

        // the agent is a network's intermediary: the review instead
        exec(QStringLiteral("INSERT INTO vanto_fin.tipo_comissao (id_tipo_comissao, composicao, descricao)"
                            " VALUES (90, 'R', 'REDE') ON CONFLICT DO NOTHING;"
                            "UPDATE vanto_fin.representante SET id_tipo_comissao = 90 WHERE codigo_representante = 100"));
        {
            // With counts as default-constructed, the review reports that no client was consulted,
            // and the post is stopped.
            DialogScript script;
            script.expect(Notices::Kind::Aviso, QStringLiteral("Nenhum cliente consultado!"));
            QVERIFY_THROWS_EXCEPTION(SilentAbort, m_session->pedidoBeforePost(*p));
            VERIFY_SCRIPT(script);
        }
        // Two clients consulted and none enabled gives a warning, but the post is not stopped; {2,
        // 1} below passes without any message.
        counts = {2, 0};
        {
            DialogScript script;
            script.expect(Notices::Kind::Aviso, QStringLiteral("Nenhum cliente habilitado!"));
            m_session->pedidoBeforePost(*p); // goes on
            VERIFY_SCRIPT(script);
        }
        counts = {2, 1};
        m_session->pedidoBeforePost(*p);
        // One review for each of the three posts after the agent change; the single lookup ran
        // only on the first post.
        QCOMPARE(reviews, 3);
        QCOMPARE(asked.size(), 1);
        // Turns the check off, unlinks the agent's commission kind and drops the pending edit, so
        // later slots see order 4 as it was posted.
        exec(QStringLiteral("UPDATE vanto_ven.parametros SET consulta_sintegra = 0;"
                            "UPDATE vanto_fin.representante SET id_tipo_comissao = NULL WHERE codigo_representante = 100"));
        m_dm->Q_ParametrosVendas->close();
        m_dm->Q_ParametrosVendas->open();
        p->cancel();
    }

    // --- the header's choices on the attendance screen
    void choicesOnTheScreen()
    {
        // Freight is shown and categories follow the agent (filter 0), so the screen's defaults
        // can be predicted.
        exec(QStringLiteral("UPDATE vanto_ven.parametros SET utiliza_frete_pedido = 1, filtro_categoria_pedido = 0"));
        auto a = std::make_unique<TF_TelemarketingAtendimento>();
        AttendanceContext &c = a->session().context;
        c = AttendanceContext{};
        c.codigo_cliente = 12;
        c.codigoRepresentante = 100;
        c.id_atendimento_callcenter = 3;
        c.inicio_atendimento = DataHoraServidor();
        a->session().empresa = 1;
        a->setQueryState(QStringLiteral("Insert"), 0);
        {
            // Showing the screen for a new order must raise no message at all, so the script is
            // given no expectations.
            DialogScript script;
            a->show();
            VERIFY_SCRIPT(script);
        }
        AttendanceSession &s = a->session();
        TDMTelemarketing *dm = a->dm();
        DataSet *p = dm->CDS_Pedido;
        QCOMPARE(s.header.tabela.key, 1.0);
        // Under filter 0 the agent's list comes first with category 2 as its default, the same
        // list the categories slot checks for row 0.
        QCOMPARE(p->value(QStringLiteral("PED_DESCRICAO_CATEGORIA")).toString(), QStringLiteral("2 - BONIFICACAO"));
        QCOMPARE(p->value(QStringLiteral("PED_DESCRICAO_COND_PGTO")).toString(),
                 dm->CDS_CondicaoPagamento->value(QStringLiteral("DESCRICAO")).toString());

        // a blocked table is refused and the last one stays
        {
            DialogScript script;
            script.expect(Notices::Kind::Aviso, msgTabelaBloqueada(QStringLiteral("20-TABELA POR CONDICAO")));
            // Selecting table 2 and running the close-up handler is refused with the blocked-table
            // warning; the header key and the combo both go back to table 1.
            a->DBLookupTabelaPreco->setCurrentIndex(a->DBLookupTabelaPreco->findData(2.0));
            a->DBLookupTabelaPrecoCloseUp();
            VERIFY_SCRIPT(script);
        }
        QCOMPARE(s.header.tabela.key, 1.0);
        QCOMPARE(a->DBLookupTabelaPreco->currentData().toDouble(), 1.0);
        QVERIFY(a->gridCatalogo->isVisibleTo(a.get()));

        // a condition change reloads the catalogue and goes to the order
        a->DBLookupComboBox1DropDown();
        QVERIFY(!a->gridCatalogo->isVisibleTo(a.get()));
        QCOMPARE(a->pnlTabelaPreco->text(), QStringLiteral("Selecione a condição de pagamento..."));
        // Picks whichever of the first two entries is not selected, so a change happens in both
        // cases.
        const int outra = a->DBLookupComboBox1->currentIndex() == 0 ? 1 : 0;
        a->DBLookupComboBox1->setCurrentIndex(outra);
        const double condicao = a->DBLookupComboBox1->currentData().toDouble();
        a->DBLookupComboBox1CloseUp();
        QVERIFY(a->gridCatalogo->isVisibleTo(a.get()));
        // The price query is reopened with the chosen condition, and the same key is written to
        // the order.
        QCOMPARE(dm->CDS_ConsultaPrecos->param(QStringLiteral("sequencial_condicao_pagamento")).toDouble(), condicao);
        QCOMPARE(p->value(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")).toDouble(), condicao);

        // a category chosen goes to the order
        a->DBLookupComboBox3->setCurrentIndex(a->DBLookupComboBox3->findData(1.0));
        // The close-up handler writes the category key and its description to the order and keeps
        // it as the last one selected.
        a->DBLookupComboBox3CloseUp();
        QCOMPARE(p->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")).toDouble(), 1.0);
        QCOMPARE(p->value(QStringLiteral("PED_DESCRICAO_CATEGORIA")).toString(), QStringLiteral("1 - VENDA"));
        QCOMPARE(s.ultimaCategoriaSelecionada, 1.0);

        // freight: a modality that cannot charge clears and locks the charge
        QVERIFY(a->chkCobrarFrete->isVisibleTo(a->pnlDadosFrete));
        // Modality 0 can charge, so the box is enabled and checking it makes the value editable.
        a->dblkModalidadeFrete->setCurrentIndex(a->dblkModalidadeFrete->findData(0));
        a->dblkModalidadeFreteCloseUp();
        QVERIFY(a->chkCobrarFrete->isEnabled());
        a->chkCobrarFrete->setChecked(true);
        a->chkCobrarFreteClick();
        QVERIFY(!a->edtValorFrete->isReadOnly());
        p->setValue(QStringLiteral("VALOR_FRETE"), 40);
        // Modality 9 cannot charge: the box is unchecked and disabled, the value becomes
        // read-only, and the 40 set above is zeroed, while the modality itself is still stored.
        a->dblkModalidadeFrete->setCurrentIndex(a->dblkModalidadeFrete->findData(9));
        a->dblkModalidadeFreteCloseUp();
        QVERIFY(!a->chkCobrarFrete->isEnabled());
        QVERIFY(!a->chkCobrarFrete->isChecked());
        QVERIFY(a->edtValorFrete->isReadOnly());
        QCOMPARE(p->value(QStringLiteral("VALOR_FRETE")).toDouble(), 0.0);
        QCOMPARE(p->value(QStringLiteral("CODIGO_MODALIDADE_FRETE")).toInt(), 9);
        a->atendimentoFinalizado = true;
        // Turns freight back off for any later slot.
        exec(QStringLiteral("UPDATE vanto_ven.parametros SET utiliza_frete_pedido = 0"));
    }
};

TM_TEST_MAIN(TestHeaderChoices)
#include "tst_headerchoices.moc"
