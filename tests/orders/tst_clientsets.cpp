// The client credit and history sets of the order data module on a fixture of
// their own: receivables, credit data, figures and blocks, last purchases, charts.
#include "dataset/dataset.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "orders/TDMTelemarketing.h"
#include "support/testdb.h"

#include <QMap>

namespace {

// Formats a date-time as yyyy-MM-dd; a null value gives an empty string, so missing dates compare
// as "".
QString day(const QVariant &v)
{
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
}

// The month rows a month chart is expected to list: every month of the keyed
// days (today - 335 to today) at 0, plus the given values by day offset.
QMap<int, double> monthsOf(const QDate &today, const QList<QPair<int, double>> &values)
{
    // Keys are year * 100 + month: 15 March 2024 gives 202403.
    QMap<int, double> months;
    // Steps one day at a time from today - 335 through today, so every month touched by those 336
    // days gets a 0 entry.
    for (QDate d = today.addDays(-335); d <= today; d = d.addDays(1))
        months[d.year() * 100 + d.month()] = 0;
    // Each value goes into the month of today + offset. An offset before -335 in a month outside
    // that range, such as -360, adds a month key of its own.
    for (const auto &[offset, value] : values) {
        const QDate d = today.addDays(offset);
        months[d.year() * 100 + d.month()] += value;
    }
    return months;
}

// The credit data as it was first written, set-wide over every paid document of the
// database: the rewrite must give the same rows for any keyed list.
const char *const kFormerCreditData = R"SQL(
/*PRG#4436*/
SELECT C.CODIGO_CLIENTE, C.RAZAO_SOCIAL, E.DATA_CADASTRO, S.DESCRICAO AS SITUACAO_CLIENTE,
       COALESCE(C.LIMITE_CREDITO, 0) AS LIMITE_CREDITO,
       VANTO_FIN_PKG_CLIENTE.VALOR_DEBITO(C.CODIGO_CLIENTE) AS VALOR_DEBITO,
       VANTO_FIN_PKG_CLIENTE_ACUMULO_DEBITO.VALOR_DEBITO_VENCIDO(C.CODIGO_CLIENTE) AS VENCIDO,
       VANTO_FIN_PKG_CLIENTE_ACUMULO_DEBITO.VALOR_DEBITO_VINCENDO(C.CODIGO_CLIENTE) AS VINCENDO,
       VANTO_FIN_PKG_CLIENTE_ACUMULO_DEBITO.VALOR_DEBITO_A_VENCER(C.CODIGO_CLIENTE) AS A_VENCER,
       COALESCE(C.LIMITE_CREDITO, 0) - COALESCE(VANTO_FIN_PKG_CLIENTE.VALOR_DEBITO(C.CODIGO_CLIENTE), 0) AS LIMITE_DISPONIVEL,
       COALESCE(MC.VALOR, 0) AS MAIOR_COMPRA, MC.DATA_EMISSAO AS DATA_MAIOR_COMPRA,
       VANTO_FIN_PKG_CLIENTE_ACUMULO_DEBITO.VALOR_ULTIMA_COMPRA(C.CODIGO_CLIENTE) AS ULTIMA_COMPRA,
       VANTO_FIN_PKG_CLIENTE_ACUMULO_DEBITO.DATA_ULTIMA_COMPRA(C.CODIGO_CLIENTE) AS DATA_ULTIMA_COMPRA,
       VANTO_FIN_PKG_CLIENTE_ACUMULO_DEBITO.VALOR_MAIOR_ACUMULO(C.CODIGO_CLIENTE) AS MAIOR_ACUMULO,
       VANTO_FIN_PKG_CLIENTE_ACUMULO_DEBITO.DATA_MAIOR_ACUMULO(C.CODIGO_CLIENTE) AS DATA_MAIOR_ACUMULO,
       A.ATRASO,
       VANTO_FIN_PKG_CLIENTE.MEDIA_DIAS_ATRASO(C.CODIGO_CLIENTE, 'A') AS MEDIA_DIAS_ATRASO
  FROM VANTO_FIN.CLIENTE C
  JOIN VANTO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE
  LEFT JOIN VANTO_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE
  LEFT JOIN (SELECT T.VALOR, T.CODIGO_CLIENTE, T.DATA_EMISSAO
               FROM VANTO_FIN.TITULO_RECEBER T
               JOIN VANTO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND EM.PARTICIPA_CREDITO_COBRANCA = 1
               JOIN VANTO_FIN.CLIENTE LC ON LC.CODIGO_CLIENTE = T.CODIGO_CLIENTE
              WHERE LC.CODIGO_CLIENTE IN (SELECT K.NUMERO FROM VANTO.CLAUSULA_IN K WHERE K.CHAVE = 1)
                AND COALESCE(LC.CGC_MATRIZ, '') = ''
                AND T.VALOR = (SELECT max(T2.VALOR) FROM VANTO_FIN.TITULO_RECEBER T2
                                WHERE T2.CODIGO_CLIENTE IN (SELECT K.NUMERO FROM VANTO.CLAUSULA_IN K WHERE K.CHAVE = 1))
             UNION ALL
             SELECT T.VALOR, LC.CODIGO_CLIENTE, T.DATA_EMISSAO
               FROM VANTO_FIN.CLIENTE LC
               JOIN VANTO_FIN.CLIENTE O ON O.CGC_MATRIZ = LC.CGC_MATRIZ
               JOIN VANTO_FIN.TITULO_RECEBER T ON T.CODIGO_CLIENTE = O.CODIGO_CLIENTE
               JOIN VANTO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND EM.PARTICIPA_CREDITO_COBRANCA = 1
              WHERE LC.CODIGO_CLIENTE IN (SELECT K.NUMERO FROM VANTO.CLAUSULA_IN K WHERE K.CHAVE = 1)
                AND COALESCE(LC.CGC_MATRIZ, '') <> ''
                AND T.VALOR = (SELECT max(T2.VALOR) FROM VANTO_FIN.TITULO_RECEBER T2
                                 JOIN VANTO_FIN.CLIENTE O2 ON O2.CODIGO_CLIENTE = T2.CODIGO_CLIENTE
                                WHERE O2.CGC_MATRIZ IN (SELECT L3.CGC_MATRIZ FROM VANTO_FIN.CLIENTE L3
                                                         WHERE L3.CODIGO_CLIENTE IN (SELECT K.NUMERO FROM VANTO.CLAUSULA_IN K
                                                                                      WHERE K.CHAVE = 1)))) MC
    ON MC.CODIGO_CLIENTE = C.CODIGO_CLIENTE
  LEFT JOIN (SELECT LC.CODIGO_CLIENTE, max(D.DIAS) AS ATRASO
               FROM VANTO_FIN.CLIENTE LC
               JOIN (SELECT T.CODIGO_CLIENTE, OC.CGC_MATRIZ,
                            extract(epoch FROM T.DATA_BAIXA
                                    - VANTO_FIN_PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(T.CODIGO_EMPRESA, T.DATA_VENCIMENTO))
                              / 86400 AS DIAS
                       FROM VANTO_FIN.TITULO_RECEBER T
                       JOIN VANTO_FIN.CLIENTE OC ON OC.CODIGO_CLIENTE = T.CODIGO_CLIENTE
                       JOIN VANTO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = T.CODIGO_EMPRESA AND EM.PARTICIPA_CREDITO_COBRANCA = 1
                      WHERE T.DATA_BAIXA IS NOT NULL
                     UNION ALL
                     SELECT CH.CODIGO_CLIENTE, OC.CGC_MATRIZ,
                            extract(epoch FROM CH.DATA_BAIXA
                                    - VANTO_FIN_PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(CH.CODIGO_EMPRESA, CH.DATA))
                              / 86400 AS DIAS
                       FROM VANTO_FIN.CHEQUE_PRE CH
                       JOIN VANTO_FIN.CLIENTE OC ON OC.CODIGO_CLIENTE = CH.CODIGO_CLIENTE
                       JOIN VANTO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = CH.CODIGO_EMPRESA AND EM.PARTICIPA_CREDITO_COBRANCA = 1
                      WHERE CH.DATA_BAIXA IS NOT NULL) D
                 ON (COALESCE(LC.CGC_MATRIZ, '') = '' AND D.CODIGO_CLIENTE = LC.CODIGO_CLIENTE)
                 OR (COALESCE(LC.CGC_MATRIZ, '') <> '' AND D.CGC_MATRIZ = LC.CGC_MATRIZ)
              WHERE LC.CODIGO_CLIENTE IN (SELECT K.NUMERO FROM VANTO.CLAUSULA_IN K WHERE K.CHAVE = 1)
              GROUP BY LC.CODIGO_CLIENTE) A
    ON A.CODIGO_CLIENTE = C.CODIGO_CLIENTE
 WHERE C.CODIGO_CLIENTE IN (SELECT K.NUMERO FROM VANTO.CLAUSULA_IN K WHERE K.CHAVE = 1)
)SQL";

// Rows of one statement that the other lacks, counted with their repetitions.
int rowsMissing(const QString &from, const QString &in)
{
    // EXCEPT ALL keeps repeats: a row twice in from and once in in counts 1. Both texts are placed
    // inside parentheses as subqueries, so each must be a single SELECT with no trailing
    // semicolon.
    return sqlValue(QStringLiteral("SELECT count(*) FROM ((%1) EXCEPT ALL (%2)) x").arg(from, in)).toInt();
}

} // namespace

// Runs against its own fixture, clientsets, loaded before the module connects.
class TestClientSets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadFixture(QStringLiteral("clientsets"));
        db.connectModule();
    }

    // Rows: type and key, "/" invoice, "!" latest return date and reason.
    void receivables_data()
    {
        // liquidados and abertos are the 0/1 flags for settled and open documents. Each row lists
        // the expected rows and the two totals.
        QTest::addColumn<int>("liquidados");
        QTest::addColumn<int>("abertos");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("aberto");
        // 1570 is the total of every listed document and 1450 is the open part.
        QTest::newRow("open") << 0 << 1 << "CHE211, TIT201/502, CHE212!2024-04-01 DIVERGENCIA, TIT202/503" << 1570.0 << 1450.0;
        // 214 was settled after the start of today: still open on today's date
        QTest::newRow("settled") << 1 << 0 << "CHE213, CHE214, TIT203" << 540.0 << 60.0;
        QTest::newRow("both") << 1 << 1
                              << "CHE211, TIT201/502, CHE212!2024-04-01 DIVERGENCIA, TIT202/503, CHE213, CHE214, TIT203"
                              << 2110.0 << 1510.0;
        QTest::newRow("neither") << 0 << 0 << "" << 0.0 << 0.0;
    }
    void receivables()
    {
        QFETCH(int, liquidados);
        QFETCH(int, abertos);
        QFETCH(QString, rows);
        QFETCH(double, total);
        QFETCH(double, aberto);
        TDMTelemarketing dm;
        DataSet *t = dm.CDS_TitulosReceber;
        // Every row uses client 20 and company 1; only the two flags change.
        t->setNumber(QStringLiteral("CODIGO_CLIENTE"), 20);
        t->setNumber(QStringLiteral("CODIGO_EMPRESA"), 1);
        t->setNumber(QStringLiteral("LIQUIDADOS"), liquidados);
        t->setNumber(QStringLiteral("ABERTOS"), abertos);
        t->open();
        QStringList got;
        for (t->first(); !t->eof(); t->next()) {
            QString r = t->value(QStringLiteral("TIPO")).toString() + t->value(QStringLiteral("CHAVE")).toString();
            if (!t->value(QStringLiteral("NOTA_SAIDA")).isNull())
                r += QLatin1Char('/') + t->value(QStringLiteral("NOTA_SAIDA")).toString();
            if (!t->value(QStringLiteral("DATA_DEVOLUCAO")).isNull())
                r += QLatin1Char('!') + day(t->value(QStringLiteral("DATA_DEVOLUCAO"))) + QLatin1Char(' ')
                     + t->value(QStringLiteral("MOTIVO_DEVOLUCAO")).toString();
            got << r;
            // the totals are of the whole result, on every row
            QCOMPARE(t->value(QStringLiteral("QUANTIDADE_TITULO")).toInt(), rows.split(QStringLiteral(", ")).size());
            QCOMPARE(t->value(QStringLiteral("VALOR_TOTAL_TITULO")).toDouble(), total);
            QCOMPARE(t->value(QStringLiteral("TOTAL_ABERTO")).toDouble(), aberto);
        }
        // Checks the row order as well as the contents, against the order written in the data row.
        QCOMPARE(got.join(QStringLiteral(", ")), rows);
    }

    // Largest title (dates of every row of that value) and delay in days.
    void creditData_data()
    {
        QTest::addColumn<int>("cliente");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("maior");
        QTest::addColumn<QString>("datas");
        QTest::addColumn<QVariant>("atraso");
        // due on a Saturday, settled 2.75 days after the Monday; a cheque 3.25 days after its date;
        // the largest delay, in a company outside credit, does not count
        QTest::newRow("own titles") << 20 << 1 << 900.0 << "2024-01-11" << QVariant(3.25);
        // Client 23 has two titles of the same largest value, so the set gives one row per title:
        // 2 rows with two dates.
        QTest::newRow("two largest of one value") << 23 << 2 << 700.0 << "2024-05-01 2024-06-01" << QVariant();
        // The largest title sits in a company outside credit and does not count, so MAIOR_COMPRA
        // is 0 and there is no date.
        QTest::newRow("largest in a company outside credit") << 24 << 1 << 0.0 << "" << QVariant();
        // the other store's title and delay; the head office has another CNPJ root and
        // the same value in a company outside credit does not count
        QTest::newRow("network store") << 21 << 1 << 800.0 << "2024-07-01" << QVariant(10.5);
        // Client 25 has no registration entity and yields no row at all.
        QTest::newRow("no registration entity") << 25 << 0 << 0.0 << "" << QVariant();
    }
    void creditData()
    {
        QFETCH(int, cliente);
        QFETCH(int, rows);
        QFETCH(double, maior);
        QFETCH(QString, datas);
        QFETCH(QVariant, atraso);
        // The set reads its clients from keyed list 1, so the list is emptied and refilled with
        // just this client.
        LimpaClausulaIn(1);
        InsereClausulaIn(1, cliente);
        TDMTelemarketing dm;
        DataSet *c = dm.CDS_DadosCredito;
        c->open();
        QCOMPARE(c->recordCount(), rows);
        QStringList got;
        for (c->first(); !c->eof(); c->next()) {
            QCOMPARE(c->value(QStringLiteral("CODIGO_CLIENTE")).toInt(), cliente);
            QCOMPARE(c->value(QStringLiteral("MAIOR_COMPRA")).toDouble(), maior);
            if (!c->value(QStringLiteral("DATA_MAIOR_COMPRA")).isNull())
                got << day(c->value(QStringLiteral("DATA_MAIOR_COMPRA")));
            QCOMPARE(c->value(QStringLiteral("ATRASO")).isNull(), atraso.isNull());
            if (!atraso.isNull())
                QCOMPARE(c->value(QStringLiteral("ATRASO")).toDouble(), atraso.toDouble());
        }
        // Sorted, because the rows of two equal largest titles come in no fixed order.
        got.sort();
        QCOMPARE(got.join(QLatin1Char(' ')), datas);
    }

    // Keyed lists of one, several, repeated, fractional and unknown clients.
    void creditDataAsFormer_data()
    {
        QTest::addColumn<QList<double>>("lista");
        QTest::addColumn<int>("rows");
        for (int c : {20, 21, 22, 23, 24, 25, 27, 28, 30})
            QTest::newRow(qPrintable(QStringLiteral("client %1").arg(c))) << QList<double>{double(c)} << (c == 25 ? 0 : c == 23 ? 2 : 1);
        QTest::newRow("every client") << QList<double>{20, 21, 22, 23, 24, 25, 27, 28, 30, 40, 50} << 10;
        QTest::newRow("two stores of a network") << QList<double>{21, 22} << 2;
        // the largest title is taken over every listed client
        QTest::newRow("own and network clients") << QList<double>{20, 23, 21, 27} << 4;
        // 23 alone gives 2 rows and 21 alone gives 1, so 3 here means repeating a client in the
        // list adds no rows.
        QTest::newRow("repeated") << QList<double>{23, 23, 21, 21} << 3;
        // 20.5 matches no client code, 999 is unknown and 2147483648 is past the 32-bit range, so
        // nothing matches.
        QTest::newRow("fraction and unknown") << QList<double>{20.5, 999, 2147483648.0} << 0;
        QTest::newRow("empty") << QList<double>{} << 0;
    }
    void creditDataAsFormer()
    {
        QFETCH(QList<double>, lista);
        QFETCH(int, rows);
        LimpaClausulaIn(1);
        // The values go into the list as doubles, so fractional and oversized codes reach the
        // statements unchanged.
        for (double c : lista)
            InsereClausulaIn(1, c);
        const QString former = QString::fromUtf8(kFormerCreditData);
        // The statement that the set runs, loaded by name so it can be compared directly with
        // kFormerCreditData.
        const QString current = sqlStatement(QStringLiteral("orders/q_dados_credito"));
        // The row count is checked on its own as well, so two empty results cannot pass by
        // accident.
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM (%1) x").arg(current)).toInt(), rows);
        // Zero rows missing in both directions means both statements give the same rows with the
        // same repeats.
        QCOMPARE(rowsMissing(former, current), 0);
        QCOMPARE(rowsMissing(current, former), 0);
    }

    void figures_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("cliente");
        QTest::addColumn<double>("limite");
        QTest::addColumn<QVariant>("pedido");
        QTest::addColumn<double>("debito");
        QTest::addColumn<double>("pendentes");
        QTest::addColumn<double>("saldo");
        // bloqueio is the latest block as dd/MM/yyyy HH:mm text, or empty when the client was
        // never blocked.
        QTest::addColumn<QString>("bloqueio");
        // open titles and cheques of companies in credit; its order of company 1 only;
        // the latest block, not the later unblock
        QTest::newRow("client") << "CDS_Financeiro" << 20 << 5000.0 << QVariant(1000.0) << 1520.0 << 100.0 << 3380.0
                                << "10/05/2024 14:35";
        QTest::newRow("client never blocked") << "CDS_Financeiro" << 28 << 0.0 << QVariant(0.0) << 0.0 << 0.0 << 0.0 << "";
        // the head office's limits, the network's debit, the store's own block
        QTest::newRow("network") << "CDS_FinanceiroRede" << 21 << 20000.0 << QVariant(4000.0) << 10199.0 << 0.0 << 9801.0
                                 << "03/02/2024 08:07";
        // A network without a head office has no order limit: LIMITE_PEDIDO is null.
        QTest::newRow("network without its head office") << "CDS_FinanceiroRede" << 27 << 300.0 << QVariant() << 0.0 << 0.0
                                                         << 300.0 << "";
    }
    void figures()
    {
        QFETCH(QString, set);
        QFETCH(int, cliente);
        QFETCH(double, limite);
        QFETCH(QVariant, pedido);
        QFETCH(double, debito);
        QFETCH(double, pendentes);
        QFETCH(double, saldo);
        QFETCH(QString, bloqueio);
        TDMTelemarketing dm;
        // The set is looked up by object name, so the name in the data row must match one of the
        // module's sets.
        auto *f = dm.findChild<DataSet *>(set);
        QVERIFY(f);
        f->setNumber(QStringLiteral("CODIGO_CLIENTE"), cliente);
        f->setNumber(QStringLiteral("CODIGO_EMPRESA"), 1);
        f->open();
        // Each client's figures come back as exactly one row.
        QCOMPARE(f->recordCount(), 1);
        QCOMPARE(f->value(QStringLiteral("LIMITE_CREDITO")).toDouble(), limite);
        QCOMPARE(f->value(QStringLiteral("LIMITE_PEDIDO")).isNull(), pedido.isNull());
        QCOMPARE(f->value(QStringLiteral("LIMITE_PEDIDO")).toDouble(), pedido.toDouble());
        QCOMPARE(f->value(QStringLiteral("LIMITE_DEBITO")).toDouble(), debito);
        QCOMPARE(f->value(QStringLiteral("PEDIDOS_PENDENTES")).toDouble(), pendentes);
        QCOMPARE(f->value(QStringLiteral("SALDO")).toDouble(), saldo);
        const QVariant b = f->value(QStringLiteral("ULTIMO_BLOQUIEO"));
        // text in the client figures, a date-time in the network figures
        const QString shown = b.isNull() ? QString()
                              : set == QLatin1String("CDS_Financeiro")
                                  ? b.toString()
                                  : b.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        QCOMPARE(shown, bloqueio);
    }

    // Item lines of the selected orders, newest issue first: "order:product".
    void lastPurchasesSelection_data()
    {
        // pedido 0 asks for the latest orders, up to qtd of them; any other number asks for that
        // one order.
        QTest::addColumn<int>("pedido");
        QTest::addColumn<QVariant>("qtd");
        QTest::addColumn<QString>("lines");
        // Every item line of client 50, newest issue first; an order with two products gives two
        // entries.
        const QString all = QStringLiteral("509:1 508:2 507:4 507:2 506:5 505:1 504:1 503:1 502:3 501:1 501:2");
        // by delivery date 510 (no items), 501, 509, 508: the order without items is not one of the three
        QTest::newRow("three latest orders") << 0 << QVariant(3) << "509:1 508:2 501:1 501:2";
        QTest::newRow("every order") << 0 << QVariant(0) << all;
        // A null QTD and a QTD of 0 both list every order.
        QTest::newRow("every order, no count") << 0 << QVariant() << all;
        QTest::newRow("one order") << 507 << QVariant(10) << "507:4 507:2";
        QTest::newRow("one order without items") << 510 << QVariant(10) << "";
    }
    void lastPurchasesSelection()
    {
        QFETCH(int, pedido);
        QFETCH(QVariant, qtd);
        QFETCH(QString, lines);
        TDMTelemarketing dm;
        DataSet *u = dm.CDS_UltimasCompras;
        u->setNumber(QStringLiteral("CODIGO_CLIENTE"), 50);
        u->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido);
        // A null QTD is set explicitly and not left unset, so the null case is the one really
        // tested.
        if (qtd.isNull())
            u->setNull(QStringLiteral("QTD"));
        else
            u->setNumber(QStringLiteral("QTD"), qtd.toInt());
        u->open();
        QStringList got;
        for (u->first(); !u->eof(); u->next())
            got << u->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toString() + QLatin1Char(':')
                       + u->value(QStringLiteral("CODIGO_PRODUTO")).toString();
        // Checks the order of the lines as well as which lines appear.
        QCOMPARE(got.join(QLatin1Char(' ')), lines);
    }

    // One line of an order: situations, display quantity and weight, cuts, total.
    void lastPurchaseLine_data()
    {
        QTest::addColumn<int>("pedido");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QString>("aprovacao");
        QTest::addColumn<QVariant>("quantidade");
        QTest::addColumn<double>("peso");
        QTest::addColumn<QVariant>("qtdeCorte");
        QTest::addColumn<QVariant>("pesoCorte");
        QTest::addColumn<double>("total");
        // none is a null QVariant, used for fields that must come back null.
        const QVariant none;
        const QString faturado = QStringLiteral("Faturado NF: 701, 702");
        QTest::newRow("invoiced, box") << 501 << "1" << faturado << "Aprovado" << QVariant(4) << 6.0 << none << none << 40.0;
        QTest::newRow("invoiced, units weighed") << 501 << "2" << faturado << "Aprovado" << QVariant(4) << 9.5 << none << none << 190.0;
        QTest::newRow("pending, kg units") << 502 << "3" << "Pendente" << "Pendente" << QVariant(3) << 3.0 << none << none << 60.0;
        QTest::newRow("pending under the minimum") << 503 << "1" << "Incompleto" << "Pendente" << QVariant(2) << 3.0 << none << none << 20.0;
        QTest::newRow("approved under the minimum, shipped quantity, zero cut")
            << 504 << "1" << "Incompleto" << "Aprovado" << QVariant(3) << 4.5 << none << none << 30.0;
        QTest::newRow("cancelled under the minimum") << 505 << "1" << "Cancelado" << "Cancelado" << QVariant(1) << 1.5 << none << none << 10.0;
        QTest::newRow("in shipment, weight in boxes") << 506 << "5" << "Em Expedição" << "Aprovado" << QVariant(4) << 10.0 << none << none << 50.0;
        QTest::newRow("shipped, units in boxes") << 507 << "4" << "Expedido" << "Aprovado" << QVariant(2) << 6.0 << none << none << 60.0;
        QTest::newRow("shipped, units not weighed") << 507 << "2" << "Expedido" << "Aprovado" << QVariant(4) << 10.0 << none << none << 10.0;
        // An approved line with a cut has no display quantity, only a display weight of 5, and
        // shows cut quantity 3 and cut weight 7.
        QTest::newRow("approved, weight with cut") << 508 << "2" << "Aprovado" << "Aprovado" << none << 5.0 << QVariant(3) << QVariant(7.0) << 100.0;
        QTest::newRow("rejected, units with cut") << 509 << "1" << "Reprovado" << "Reprovado" << QVariant(5) << 7.5 << QVariant(2) << QVariant(2.5) << 50.0;
    }
    void lastPurchaseLine()
    {
        QFETCH(int, pedido);
        QFETCH(QString, produto);
        QFETCH(QString, situacao);
        QFETCH(QString, aprovacao);
        QFETCH(QVariant, quantidade);
        QFETCH(double, peso);
        QFETCH(QVariant, qtdeCorte);
        QFETCH(QVariant, pesoCorte);
        QFETCH(double, total);
        TDMTelemarketing dm;
        DataSet *u = dm.CDS_UltimasCompras;
        u->setNumber(QStringLiteral("CODIGO_CLIENTE"), 50);
        u->setNumber(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido);
        // QTD 0 puts no limit on the count, so every line of the chosen order is listed.
        u->setNumber(QStringLiteral("QTD"), 0);
        u->open();
        // locate moves the cursor to the product's line; the reads below all come from that row.
        QVERIFY(u->locate(QStringLiteral("CODIGO_PRODUTO"), produto));
        QCOMPARE(u->value(QStringLiteral("Situação")).toString(), situacao);
        QCOMPARE(u->value(QStringLiteral("Situação Aprovação")).toString(), aprovacao);
        // Two values are the same when both are null, or when both are not null and equal as
        // doubles.
        auto same = [&](const char *field, const QVariant &expected) {
            const QVariant v = u->value(QString::fromLatin1(field));
            return v.isNull() == expected.isNull() && (v.isNull() || v.toDouble() == expected.toDouble());
        };
        QVERIFY2(same("QUANTIDADE_EXIBICAO", quantidade), qPrintable(u->value(QStringLiteral("QUANTIDADE_EXIBICAO")).toString()));
        QCOMPARE(u->value(QStringLiteral("PESO_EXIBICAO")).toDouble(), peso);
        QVERIFY2(same("QTDE_CORTE_NULO", qtdeCorte), qPrintable(u->value(QStringLiteral("QTDE_CORTE_NULO")).toString()));
        QVERIFY2(same("PESO_CORTE_NULO", pesoCorte), qPrintable(u->value(QStringLiteral("PESO_CORTE_NULO")).toString()));
        QCOMPARE(u->value(QStringLiteral("VALOR_TOTAL")).toDouble(), total);
    }

    // Month charts: every month of the keyed days, invoices up to the start of today.
    void monthCharts_data()
    {
        QTest::addColumn<QString>("set");
        // values holds pairs written "offset=value" and split by spaces; offset is in days from
        // the server's today.
        QTest::addColumn<QString>("values"); // day offset of the month = value, ...
        // by invoice month: 401's two invoices, 403's of the start of today, 406's at the
        // window's first day; not 402 (cancelled), 404 (after the start of today), 405
        // (before the window), 407 (no category)
        QTest::newRow("value") << "Q_GraficoFaturamento" << "-38=100 -37=50 0=20 -360=60";
        // by order month, the items' weight: 401 twice (two invoices), 403 by its
        // weighed quantity, 405 and 406 invoiced inside the window, 407 without category
        QTest::newRow("weight") << "Q_GraficoProdutoMes" << "-40=50 0=7 -365=5 -366=3 -10=6";
    }
    void monthCharts()
    {
        QFETCH(QString, set);
        QFETCH(QString, values);
        TDMTelemarketing dm;
        LimpaClausulaIn(19);
        // Both charts read client 40 from keyed list 19, which is filled before ClausulaInGraficos
        // is called.
        InsereClausulaIn(19, 40);
        dm.ClausulaInGraficos();
        auto *g = dm.findChild<DataSet *>(set);
        QVERIFY(g);
        g->setNumber(QStringLiteral("codigo_empresa"), 1);
        g->open();
        // Uses the server's date, not the local clock, so the expected months agree with the
        // server's "today".
        const QDate today = DataHoraServidor().date();
        QList<QPair<int, double>> parts;
        for (const QString &v : values.split(QLatin1Char(' ')))
            parts << qMakePair(v.section(QLatin1Char('='), 0, 0).toInt(), v.section(QLatin1Char('='), 1).toDouble());
        const QMap<int, double> expected = monthsOf(today, parts);
        QMap<int, double> got;
        QStringList order;
        for (g->first(); !g->eof(); g->next()) {
            const int anoMes = g->value(QStringLiteral("ANO_MES")).toInt();
            // The label is the month as MM/yyyy: ANO_MES 202403 must be labelled 03/2024.
            QCOMPARE(g->value(QStringLiteral("LABEL")).toString(),
                     QDate(anoMes / 100, anoMes % 100, 1).toString(QStringLiteral("MM/yyyy")));
            got[anoMes] = g->value(QStringLiteral("VALOR")).toDouble();
            order << QString::number(anoMes);
        }
        QStringList sorted = order;
        sorted.sort();
        // Six-digit ANO_MES strings sort as text in the same order as numbers, so this checks the
        // rows come in ascending month order.
        QCOMPARE(order, sorted);
        // Comparing whole maps catches a missing month, an extra month or a wrong value.
        QCOMPARE(got, expected);
    }

    // Weight per product of the orders of the last 365 days up to the start of today.
    void productsChart()
    {
        TDMTelemarketing dm;
        LimpaClausulaIn(19);
        InsereClausulaIn(19, 40);
        DataSet *g = dm.Q_GraficoProdutos;
        g->setNumber(QStringLiteral("codigo_empresa"), 1);
        g->open();
        QStringList got;
        for (g->first(); !g->eof(); g->next())
            got << g->value(QStringLiteral("DESCRICAO_GRAFICO")).toString() + QLatin1Char('=')
                       + QString::number(g->value(QStringLiteral("PESO_GRAFICO")).toDouble());
        // 401 twice and 407; 401 twice; 403 and 405 (issued on the window's first day)
        QCOMPARE(got.join(QStringLiteral(", ")),
                 QStringLiteral("CAIXA DE PAPELAO OND - 1=36, QUEIJO - 2=20, GRANEL KG - 3=12"));
    }
};

TM_TEST_MAIN(TestClientSets)
#include "tst_clientsets.moc"
