// The price catalogue: its statement on a small fixture, the filter boxes and
// the search over the loaded rows, the bands and the painting rule.
#include "attendance/attendancesession.h"
#include "attendance/catalogue.h"
#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/sqlres.h"
#include "orders/TDMTelemarketing.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

#include <QScopeGuard>
#include <QSet>

using namespace CatalogueRules;

using Products = QList<int>;

namespace {

// The catalogue statement as it was first written (the stock and promotions called
// per row, the tables' conditions in three passes): the rewrite must give its rows.
const char *const kFormerCatalogue = R"SQL(
WITH V0 AS (
SELECT V.SEQUENCIAL_TABELA_PRECO, COALESCE(V.CODIGO_EMPRESA, :codigo_empresa) AS CODIGO_EMPRESA,
       V.NUMERO_TABELA, V.NOME_TABELA, V.TIPO_PRECO, V.VARIACAO_UNIDADE_VENDIDA,
       V.SEQUENCIAL_PRODUTO, V.CODIGO_PRODUTO, V.DESCRICAO, V.CODIGO_MATERIAL, V.CODIGO_UNIDADE_MEDIDA,
       V.TIPO_UNIDADE_EXPEDICAO, V.PRODUCAO_DIA, V.FORMA_EXPEDICAO_PADRAO, V.SEQUENCIAL_LINHA, V.CODIGO_LINHA, V.LINHA,
       V.PRECO, V.DESCONTO_CONCEDIDO, V.FAIXA1, V.FAIXA2, V.FAIXA3, V.FAIXA4, V.FAIXA5, V.FAIXA6,
       V.VLR_DESCONTO_FAIXA, V.VLR_DESCONTO_FAIXA2, V.VLR_DESCONTO_FAIXA3,
       V.VLR_DESCONTO_FAIXA4, V.VLR_DESCONTO_FAIXA5, V.VLR_DESCONTO_FAIXA6,
       CAST(NULL AS numeric) AS PRECO_PROMOCAO, CAST(NULL AS integer) AS ID_CAMPANHA_FIFO,
       CAST(NULL AS timestamp(0)) AS DATA_VIGENCIA_INICIAL, CAST(NULL AS timestamp(0)) AS DATA_VIGENCIA_FINAL
  FROM VANTO_VEN.V_TABELA_PRECO_VARIACAO V
 WHERE V.SEQUENCIAL_TABELA_PRECO = :sequencial_tabela_preco
   AND COALESCE(CAST(:id_campanha_fifo AS numeric), 0) = 0
UNION ALL
SELECT F.SEQUENCIAL_TABELA_PRECO, F.CODIGO_EMPRESA, F.NUMERO_TABELA, F.NOME_TABELA, F.TIPO_PRECO,
       F.VARIACAO_UNIDADE_VENDIDA, F.SEQUENCIAL_PRODUTO, F.CODIGO_PRODUTO, F.DESCRICAO, F.CODIGO_MATERIAL,
       F.CODIGO_UNIDADE_MEDIDA, F.TIPO_UNIDADE_EXPEDICAO, F.PRODUCAO_DIA, F.FORMA_EXPEDICAO_PADRAO,
       F.SEQUENCIAL_LINHA, F.CODIGO_LINHA, F.LINHA,
       F.PRECO, F.DESCONTO_CONCEDIDO, F.FAIXA1, F.FAIXA2, F.FAIXA3, F.FAIXA4, F.FAIXA5, F.FAIXA6,
       F.VLR_DESCONTO_FAIXA, F.VLR_DESCONTO_FAIXA2, F.VLR_DESCONTO_FAIXA3,
       F.VLR_DESCONTO_FAIXA4, F.VLR_DESCONTO_FAIXA5, F.VLR_DESCONTO_FAIXA6,
       F.PRECO_PROMOCAO, F.ID_CAMPANHA_FIFO, F.DATA_VIGENCIA_INICIAL, F.DATA_VIGENCIA_FINAL
  FROM VANTO_VEN.V_TABELA_PRECO_VARIACAO_FIFO F
 WHERE F.SEQUENCIAL_TABELA_PRECO = :sequencial_tabela_preco
   AND F.ID_CAMPANHA_FIFO = :id_campanha_fifo
   AND F.CODIGO_EMPRESA = :codigo_empresa
   AND date_trunc('day', VANTO.SYSDATE()) BETWEEN date_trunc('day', F.DATA_VIGENCIA_INICIAL) AND F.DATA_VIGENCIA_FINAL
),
-- the stock joined by product where the row counts are known, once per catalogue
V AS (
SELECT V0.*, E.QUANTIDADE AS ESTOQUE_QUANTIDADE, E.PESO AS ESTOQUE_PESO
  FROM V0
  LEFT JOIN (SELECT S.SEQUENCIAL_PRODUTO, sum(S.QUANTIDADE) AS QUANTIDADE, sum(S.PESO) AS PESO
               FROM VANTO_VEN_PKG_ESTOQUE_INTEGRADO.PPL_ESTOQUE_INTEGRADO(:codigo_empresa,
                        date_trunc('day', VANTO.SYSDATE()) + interval '90 days', 2, 0, 0,
                        COALESCE(CAST(:id_campanha_fifo AS numeric), 0)) S
              GROUP BY S.SEQUENCIAL_PRODUTO) E ON E.SEQUENCIAL_PRODUTO = V0.SEQUENCIAL_PRODUTO
),
-- BASE is the table price, for "CA" tables adjusted by the rule of the condition
B AS (
SELECT V.*, 0 AS SEQUENCIAL_CONDICAO, CAST('TODAS' AS varchar(60)) AS CODICAO_PAGAMENTO, V.PRECO AS BASE
  FROM V
 WHERE V.TIPO_PRECO = 'UN'
UNION ALL
SELECT V.*, TC.SEQUENCIAL_CONDICAO_PAGAMENTO, CP.DESCRICAO,
       CASE WHEN COALESCE(TC.TIPO_REGRA, 'P') = 'P'
              THEN CASE WHEN A.ACRESCIMO IS NULL THEN V.PRECO
                        ELSE round(V.PRECO + V.PRECO * A.ACRESCIMO / 100, TC.PRECISAO) END
            ELSE CASE WHEN A.ACRESCIMO IS NULL THEN V.PRECO ELSE round(V.PRECO + A.ACRESCIMO, 4) END
       END
  FROM V
  JOIN VANTO_VEN.TABELA_PRECO_CONDICAO TC ON TC.SEQUENCIAL_TABELA_PRECO = V.SEQUENCIAL_TABELA_PRECO
                                         AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = :sequencial_condicao_pagamento
                                         AND TC.SEQUENCIAL_LINHA = V.SEQUENCIAL_LINHA
  JOIN VANTO_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = TC.SEQUENCIAL_CONDICAO_PAGAMENTO
 CROSS JOIN LATERAL (SELECT CASE WHEN COALESCE(CAST(:id_campanha_fifo AS numeric), 0) > 0 THEN NULL
                                 ELSE TC.ACRESCIMO END AS ACRESCIMO) A
 WHERE V.TIPO_PRECO = 'CA'
UNION ALL
SELECT V.*, TC.SEQUENCIAL_CONDICAO_PAGAMENTO, CP.DESCRICAO,
       CASE WHEN COALESCE(TC.TIPO_REGRA, 'P') = 'P'
              THEN CASE WHEN A.ACRESCIMO IS NULL THEN V.PRECO
                        ELSE round(V.PRECO + V.PRECO * A.ACRESCIMO / 100, TC.PRECISAO) END
            ELSE CASE WHEN A.ACRESCIMO IS NULL THEN V.PRECO ELSE round(V.PRECO + A.ACRESCIMO, 4) END
       END
  FROM (SELECT DISTINCT * FROM V) V
  JOIN VANTO_VEN.TABELA_PRECO_CONDICAO TC ON TC.SEQUENCIAL_TABELA_PRECO = V.SEQUENCIAL_TABELA_PRECO
                                         AND TC.SEQUENCIAL_CONDICAO_PAGAMENTO = :sequencial_condicao_pagamento
                                         AND TC.SEQUENCIAL_LINHA IS NULL
  JOIN VANTO_VEN.CONDICAO_PAGAMENTO CP ON CP.SEQUENCIAL_CONDICAO_PAGAMENTO = TC.SEQUENCIAL_CONDICAO_PAGAMENTO
 CROSS JOIN LATERAL (SELECT CASE WHEN COALESCE(CAST(:id_campanha_fifo AS numeric), 0) > 0 THEN NULL
                                 ELSE TC.ACRESCIMO END AS ACRESCIMO) A
 WHERE V.TIPO_PRECO = 'CA'
   AND NOT EXISTS (SELECT 1 FROM VANTO_VEN.TABELA_PRECO_CONDICAO TL
                    WHERE TL.SEQUENCIAL_TABELA_PRECO = V.SEQUENCIAL_TABELA_PRECO
                      AND TL.SEQUENCIAL_CONDICAO_PAGAMENTO = :sequencial_condicao_pagamento
                      AND TL.SEQUENCIAL_LINHA = V.SEQUENCIAL_LINHA)
),
P AS (
SELECT B.*, B.BASE * (100 - B.DESCONTO_CONCEDIDO) / 100 AS PRECO_TABELA
  FROM B
)
SELECT P.CODIGO_EMPRESA, P.SEQUENCIAL_TABELA_PRECO, P.NUMERO_TABELA, P.NOME_TABELA, P.SEQUENCIAL_PRODUTO,
       CAST(NULLIF(VANTO.SO_NUMERO(P.CODIGO_PRODUTO), '') AS numeric) AS CODIGO_PRODUTO,
       P.DESCRICAO, P.SEQUENCIAL_LINHA, P.CODIGO_LINHA, P.LINHA, P.CODIGO_MATERIAL, P.TIPO_PRECO,
       CASE WHEN P.TIPO_UNIDADE_EXPEDICAO = 'U' THEN 'UN' ELSE 'KG' END AS UNIDADE_MEDIDA_PEDIDO,
       P.CODIGO_UNIDADE_MEDIDA, P.SEQUENCIAL_CONDICAO, P.CODICAO_PAGAMENTO,
       CASE WHEN P.ID_CAMPANHA_FIFO IS NULL AND COALESCE(CAST(:condicao_desconto_acrescer AS numeric), 0) = 1
              THEN trunc(P.PRECO_TABELA + P.PRECO_TABELA * CAST(:condicao_desconto_valor AS numeric) / 100, 4)
            WHEN P.ID_CAMPANHA_FIFO IS NOT NULL AND COALESCE(CAST(:cond_desconto_acrescer_fifo AS numeric), 0) = 1
              THEN trunc(P.PRECO_TABELA + P.PRECO_TABELA * CAST(:condicao_desconto_valor AS numeric) / 100, 4)
            ELSE P.PRECO_TABELA
       END AS PRECO,
       PA.ALMOXARIFADO_PADRAO, P.PRODUCAO_DIA, P.FORMA_EXPEDICAO_PADRAO,
       COALESCE(P.ESTOQUE_QUANTIDADE, 0) AS QTDE_DISPONIVEL_PRODUCAO, COALESCE(P.ESTOQUE_PESO, 0) AS PESO_DISPONIVEL_PRODUCAO,
       CASE WHEN P.ID_CAMPANHA_FIFO IS NOT NULL THEN P.PRECO_PROMOCAO
            WHEN COALESCE(CAST(:condicao_desconto_acrescer AS numeric), 0) = 1 THEN 0
            ELSE PR.PRECO_PROMOCAO
       END AS PRECO_PROMOCIONAL,
       PR.VALIDADE_PROMOCAO, COALESCE(PR.PROMOCOES, 0) AS PROMOCOES,
       CAST(0 AS numeric) AS QUANTIDADE, CAST(0 AS numeric) AS VALOR_UNITARIO, CAST(0 AS numeric) AS VALOR_TOTAL,
       CAST('          ' AS varchar(10)) AS DESCRICAO_QTDE_PEDIDO,
       UC.QUANTIDADE_ITEM_ULTIMA, UC.PESO_ITEM_ULTIMA,
       CT.QTDE_CORTE_CAIXA, CT.QTDE_CORTE_PESO, COALESCE(CT.CORTES, 0) AS CORTES, CT.OBSERVACAO_ITEM,
       P.VARIACAO_UNIDADE_VENDIDA,
       P.FAIXA1, P.FAIXA2, P.FAIXA3, P.FAIXA4, P.FAIXA5, P.FAIXA6,
       CASE WHEN P.FAIXA2 IS NULL THEN concat(trim_scale(P.FAIXA1), ' Un. ou mais')
            ELSE concat('Até ', trim_scale(P.FAIXA1), ' Un.') END AS TITULO_FAIXA1,
       CASE WHEN P.FAIXA2 IS NULL THEN NULL
            WHEN P.FAIXA3 IS NULL THEN concat(trim_scale(P.FAIXA1 + 1), ' Un. ou mais')
            ELSE concat('Até ', trim_scale(P.FAIXA2), ' Un.') END AS TITULO_FAIXA2,
       CASE WHEN P.FAIXA3 IS NULL THEN NULL
            WHEN P.FAIXA4 IS NULL THEN concat(trim_scale(P.FAIXA2 + 1), ' Un. ou mais')
            ELSE concat('Até ', trim_scale(P.FAIXA3), ' Un.') END AS TITULO_FAIXA3,
       CASE WHEN P.FAIXA4 IS NULL THEN NULL
            WHEN P.FAIXA5 IS NULL THEN concat(trim_scale(P.FAIXA3 + 1), ' Un. ou mais')
            ELSE concat('Até ', trim_scale(P.FAIXA4), ' Un.') END AS TITULO_FAIXA4,
       CASE WHEN P.FAIXA5 IS NULL THEN NULL
            WHEN P.FAIXA6 IS NULL THEN concat(trim_scale(P.FAIXA4 + 1), ' Un. ou mais')
            ELSE concat('Até ', trim_scale(P.FAIXA5), ' Un.') END AS TITULO_FAIXA5,
       CASE WHEN P.FAIXA6 IS NULL THEN NULL
            ELSE concat(trim_scale(P.FAIXA5 + 1), ' Un. ou mais') END AS TITULO_FAIXA6,
       CASE WHEN P.FAIXA1 IS NULL THEN 0
            ELSE (P.BASE + P.VLR_DESCONTO_FAIXA) * (100 - P.DESCONTO_CONCEDIDO) / 100 END AS PRECO_FAIXA1,
       CASE WHEN P.FAIXA2 IS NULL THEN 0
            ELSE (P.BASE + P.VLR_DESCONTO_FAIXA2) * (100 - P.DESCONTO_CONCEDIDO) / 100 END AS PRECO_FAIXA2,
       CASE WHEN P.FAIXA3 IS NULL THEN 0
            ELSE (P.BASE + P.VLR_DESCONTO_FAIXA3) * (100 - P.DESCONTO_CONCEDIDO) / 100 END AS PRECO_FAIXA3,
       CASE WHEN P.FAIXA4 IS NULL THEN 0
            ELSE (P.BASE + P.VLR_DESCONTO_FAIXA4) * (100 - P.DESCONTO_CONCEDIDO) / 100 END AS PRECO_FAIXA4,
       CASE WHEN P.FAIXA5 IS NULL THEN 0
            ELSE (P.BASE + P.VLR_DESCONTO_FAIXA5) * (100 - P.DESCONTO_CONCEDIDO) / 100 END AS PRECO_FAIXA5,
       CASE WHEN P.FAIXA6 IS NULL THEN 0
            ELSE (P.BASE + P.VLR_DESCONTO_FAIXA6) * (100 - P.DESCONTO_CONCEDIDO) / 100 END AS PRECO_FAIXA6,
       P.ID_CAMPANHA_FIFO
  FROM P
  JOIN VANTO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  JOIN VANTO_CRM.PARAMETRO_CALLCENTER PC ON PC.CODIGO_EMPRESA = P.CODIGO_EMPRESA
  LEFT JOIN VANTO_VEN_PKG_PROMOCAO.PPL_PROMOCAO_REPRESENTANTE(:codigo_representante,
                                                             date_trunc('day', VANTO.SYSDATE())) PR
         ON PR.SEQUENCIAL_TABELA_PRECO = P.SEQUENCIAL_TABELA_PRECO AND PR.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
  -- open cuts of the client and agent
  LEFT JOIN (SELECT I.SEQUENCIAL_PRODUTO,
                    sum(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'P' THEN I.QUANTIDADE_CORTE
                             ELSE round(I.QUANTIDADE_CORTE * I.PESO_MEDIO_ESTOQUE, 3) END) AS QTDE_CORTE_PESO,
                    sum(CASE WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN I.QUANTIDADE_CORTE
                             ELSE round(I.QUANTIDADE_CORTE / NULLIF(I.PESO_MEDIO_ESTOQUE, 0) + 0.499) END) AS QTDE_CORTE_CAIXA,
                    string_agg(I.OBSERVACAO, ' ' ORDER BY I.SEQUENCIAL_ITEM_PEDIDO) AS OBSERVACAO_ITEM,
                    1 AS CORTES
               FROM VANTO_VEN.PEDIDO PD
               JOIN VANTO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = PD.SEQUENCIAL_PEDIDO
              WHERE PD.CODIGO_REPRESENTANTE = :codigo_representante
                AND PD.CODIGO_CLIENTE = :codigo_cliente
                AND PD.CODIGO_EMPRESA = :codigo_empresa
                AND COALESCE(I.QUANTIDADE_CORTE, 0) - COALESCE(I.QUANTIDADE_RESGATADA, 0) > 0
              GROUP BY I.SEQUENCIAL_PRODUTO) CT ON CT.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
  -- the last invoiced order of the client
  LEFT JOIN (SELECT I.SEQUENCIAL_PRODUTO,
                    sum(CASE WHEN I.EXPEDIDO = 1 THEN COALESCE(NULLIF(I.QUANTIDADE_PESO, 0), I.QUANTIDADE)
                             WHEN I.TIPO_UNIDADE_MEDIDA = 'U'
                               THEN I.QUANTIDADE * COALESCE(I.PESO_MEDIO_ESTOQUE, PRD.PESO_LIQUIDO, 0)
                             ELSE I.QUANTIDADE END) AS PESO_ITEM_ULTIMA,
                    sum(CASE WHEN I.EXPEDIDO = 1 THEN COALESCE(NULLIF(I.QUANTIDADE_EXPEDIDO, 0), I.QUANTIDADE)
                             WHEN I.TIPO_UNIDADE_MEDIDA = 'U' THEN COALESCE(I.QUANTIDADE, 1)
                             WHEN I.QUANTIDADE / NULLIF(COALESCE(I.PESO_MEDIO_ESTOQUE, PRD.PESO_LIQUIDO), 0) >= 1
                               THEN I.QUANTIDADE / COALESCE(I.PESO_MEDIO_ESTOQUE, PRD.PESO_LIQUIDO)
                             ELSE 1 END) AS QUANTIDADE_ITEM_ULTIMA
               FROM (SELECT U.SEQUENCIAL_PEDIDO FROM VANTO_VEN.PEDIDO U
                      WHERE U.CODIGO_CLIENTE = :codigo_cliente
                        AND U.CODIGO_EMPRESA = :codigo_empresa
                        AND U.SITUACAO = 'F'
                      ORDER BY COALESCE(U.DATA_FATURAMENTO, U.DATA_EMISSAO) DESC, U.SEQUENCIAL_PEDIDO DESC
                      LIMIT 1) U
               JOIN VANTO_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = U.SEQUENCIAL_PEDIDO
               JOIN VANTO_VEN.PRODUTO PRD ON PRD.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
              GROUP BY I.SEQUENCIAL_PRODUTO) UC ON UC.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
 WHERE COALESCE((SELECT H.TIPO FROM VANTO_MAT.HISTORICO_BLOQUEIO_MATERIAL H
                  WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL
                  ORDER BY H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC LIMIT 1), 'L') <> 'B'
   AND EXISTS (SELECT 1 FROM VANTO_VEN.LINHA_REPRESENTANTE LR
                WHERE LR.CODIGO_REPRESENTANTE = :codigo_representante
                  AND LR.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA)
 ORDER BY P.SEQUENCIAL_TABELA_PRECO, CODIGO_PRODUTO, P.DESCRICAO
)SQL";

} // namespace

// Every slot shares one data module, context and session, all built once in initTestCase. Slots
// that close, filter or reopen CDS_CondicaoPagamento or the catalogue leave that state for the
// slots after them; refusalsSayAtencao closes the condition dataset, and waitingTextBeforeTheLoad
// opens it again.
class TestCatalogo : public QObject {
    Q_OBJECT

    std::unique_ptr<TDMTelemarketing> m_dm;
    // load keeps codigo_cliente equal to the client it passes as a parameter, so the context and
    // the loaded rows name the same client.
    AttendanceContext m_context;
    // Declared after m_dm and m_context, so it is destroyed before both of them.
    std::unique_ptr<AttendanceSession> m_session;

    // Defaults are table 10, condition 1, no campaign, no agreement surcharge and client 12.
    // statement() fills the fields by brace initialisation in this order and leaves cliente at 12,
    // so the order of the fields matters.
    struct Load {
        double tabela = 10, condicao = 1, campanha = 0, acrescer = 0, valor = 0, acrescerFifo = 0, cliente = 12;
    };
    // Runs the catalogue statement again with a chosen set of parameters and returns the shared
    // catalogue dataset, not a copy.
    DataSet *load(const Load &l)
    {
        DataSet *cat = m_dm->CDS_ConsultaPrecos;
        // The dataset is closed before its filter and parameters change and is opened only after
        // all nine parameters are set.
        cat->close();
        // A filter that an earlier slot left on the shared dataset would otherwise still apply to
        // the new rows.
        cat->clearFilter();
        // The names match the placeholders of the catalogue statement. The agent is fixed at 100
        // and the company at 1, the same values initTestCase gives the context and the session.
        cat->setParamsFrom({{QStringLiteral("codigo_representante"), 100},
                            {QStringLiteral("codigo_cliente"), l.cliente},
                            {QStringLiteral("codigo_empresa"), 1},
                            {QStringLiteral("sequencial_condicao_pagamento"), l.condicao},
                            {QStringLiteral("sequencial_tabela_preco"), l.tabela},
                            {QStringLiteral("condicao_desconto_valor"), l.valor},
                            {QStringLiteral("condicao_desconto_acrescer"), l.acrescer},
                            {QStringLiteral("cond_desconto_acrescer_fifo"), l.acrescerFifo},
                            {QStringLiteral("id_campanha_fifo"), l.campanha}});
        cat->open();
        // The client in the context follows the last load, so a later Catalogue built on the same
        // session works with the same client.
        m_context.codigo_cliente = l.cliente;
        return cat;
    }

    // Products of the rows that pass, in order.
    static Products shown(DataSet *cat, const Filter &f = {})
    {
        Products out;
        // The filter is bound to the dataset's fields once, before the loop, instead of once per
        // row.
        const BoundFilter bound(f, cat->fields());
        // The position of the product column is looked up once and then read by index for every
        // row.
        const int p = cat->fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO"))->index();
        for (int r = 0; r < cat->recordCount(); ++r)
            if (bound.isEmpty() || cat->rowMatches(r, bound))
                out << cat->rowValue(r, p).toInt();
        return out;
    }

private slots:
    // Loads the small fixture, then the attendance fixture, then the catalogue fixture, and
    // connects module "1". Only after that are the data module and the session built.
    void initTestCase()
    {
        TestDatabase &db = TestDatabase::instance();
        db.loadSmallFixture();
        db.loadFixture(QStringLiteral("attendance"));
        db.loadFixture(QStringLiteral("catalogue"));
        db.connectModule(QStringLiteral("1"));
        m_dm = std::make_unique<TDMTelemarketing>();
        // Matches the codigo_representante that load and statementAsFormer pass, so the session
        // and the direct loads see the same agent.
        m_context.codigoRepresentante = 100;
        m_session = std::make_unique<AttendanceSession>(*m_dm, m_context);
        // Matches codigo_empresa 1 in every parameter set of this file.
        m_session->empresa = 1;
    }

    // --- the statement, value by value
    void statement_data()
    {
        QTest::addColumn<double>("tabela");
        QTest::addColumn<double>("condicao");
        QTest::addColumn<double>("campanha");
        QTest::addColumn<double>("acrescer"); // agreement: surcharge on, its percent, on campaign rows too
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("fifo");
        QTest::addColumn<int>("produto");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected"); // invalid: the product is not in the catalogue
        // An invalid QVariant means the product must not be in the catalogue at all.
        const QVariant none;
        // A null double means the product must be present but the field must be null. statement()
        // tells the two apart with isValid and isNull.
        const QVariant null = QVariant(QMetaType::fromType<double>());
        // The trailing agreement arguments default to 0, so a row that leaves them out loads with
        // the surcharge off.
        auto row = [](const char *name, double t, double c, double camp, int p, const char *f, const QVariant &v,
                      double acr = 0, double val = 0, double fifo = 0) {
            QTest::newRow(name) << t << c << camp << acr << val << fifo << p << QString::fromLatin1(f) << v;
        };
        // On a UN table, BASE is the table price and PRECO is BASE * (100 - DESCONTO_CONCEDIDO) /
        // 100. For example, a price of 10 with a discount of 10 would give 9.
        row("UN: price less the granted discount", 10, 1, 0, 10, "PRECO", 9.0);
        // UN rows come from the first branch of B, which sets SEQUENCIAL_CONDICAO to 0 and the
        // description to 'TODAS' whatever condition is passed.
        row("UN: condition of every price", 10, 1, 0, 10, "CODICAO_PAGAMENTO", QStringLiteral("TODAS"));
        // The statement casts CODIGO_PRODUTO to numeric, so the expected value is a number and not
        // the stored text.
        row("UN: code read as digits", 10, 1, 0, 10, "CODIGO_PRODUTO", 10.0);
        row("UN: promotion of the agent", 10, 1, 0, 10, "PRECO_PROMOCIONAL", 8.5);
        row("UN: promotion flag", 10, 1, 0, 10, "PROMOCOES", 1.0);
        // With no row from the agent's promotion function and no surcharge, the LEFT JOIN leaves
        // PRECO_PROMOCIONAL null rather than 0.
        row("UN: no promotion", 10, 1, 0, 11, "PRECO_PROMOCIONAL", null);
        // Percent rule: BASE is round(PRECO + PRECO * ACRESCIMO / 100, PRECISAO), with the
        // rounding precision taken from the condition row.
        row("CA: percent rule rounded to its precision", 11, 1, 0, 10, "PRECO", 10.33);
        row("CA: condition described", 11, 1, 0, 10, "CODICAO_PAGAMENTO", QStringLiteral("A VISTA"));
        // A condition row tied to the product's line wins over the table-wide row, because the
        // third branch of B skips products whose line has its own row. Its value rule adds
        // ACRESCIMO and rounds to 4 places.
        row("CA: line exception, value rule to 4 decimals", 11, 1, 0, 11, "PRECO", 21.2346);
        // A null TIPO_REGRA counts as the percent rule, and a null ACRESCIMO leaves BASE equal to
        // the table price.
        row("CA: rule without type or surcharge", 11, 2, 0, 10, "PRECO", 10.0);
        // Any campaign id above 0 forces ACRESCIMO to null in both CA branches, so the condition's
        // surcharge is dropped.
        row("campaign drops the surcharge", 11, 1, 50, 10, "PRECO", 10.0);
        // On campaign rows PRECO_PROMOCIONAL is the campaign view's own PRECO_PROMOCAO, not the
        // agent's promotion.
        row("campaign price as promotion", 11, 1, 50, 10, "PRECO_PROMOCIONAL", 8.75);
        row("campaign of the row", 11, 1, 50, 10, "ID_CAMPANHA_FIFO", 50.0);
        // With a campaign, the first branch of V0 yields nothing (it needs the id to be 0), so
        // only products in the campaign view remain.
        row("campaign: products outside it left out", 11, 1, 50, 11, "PRECO", none);
        // Campaign rows must have today's date inside their validity window; an expired campaign
        // therefore leaves no rows for this product.
        row("expired campaign: nothing", 11, 1, 51, 11, "PRECO", none);
        // Worked trace: PRECO_TABELA 9.0 becomes 9.0 + 9.0 * 3.33333 / 100 = 9.2999997, and trunc
        // to 4 places gives 9.2999. Rounding would have given 9.3.
        row("agreement surcharge truncated to 4 decimals", 10, 1, 0, 10, "PRECO", 9.2999, 1, 3.33333);
        // With the agreement surcharge on and no campaign, PRECO_PROMOCIONAL is forced to 0,
        // hiding the agent's promotion.
        row("agreement surcharge clears the promotion", 10, 1, 0, 10, "PRECO_PROMOCIONAL", 0.0, 1, 3.33333);
        // Campaign rows use cond_desconto_acrescer_fifo and not condicao_desconto_acrescer, so
        // with the former at 0 the price stays at 10.
        row("agreement surcharge off for campaign rows", 11, 1, 50, 10, "PRECO", 10.0, 1, 10, 0);
        // With the campaign flag on: 10 + 10 * 10 / 100 = 11.0.
        row("agreement surcharge on campaign rows", 11, 1, 50, 10, "PRECO", 11.0, 1, 10, 1);
        // A band price is (BASE + VLR_DESCONTO_FAIXAn) * (100 - DESCONTO_CONCEDIDO) / 100, and 0
        // when that band's bound is null.
        row("band 1 price", 12, 1, 0, 10, "PRECO_FAIXA1", 9.5);
        row("band 2 price", 12, 1, 0, 10, "PRECO_FAIXA2", 9.0);
        row("missing band price", 12, 1, 0, 10, "PRECO_FAIXA3", 0.0);
        // FAIXA1 is 5 and FAIXA2 is set, so the first title is "Até 5 Un.". With FAIXA3 null, the
        // second band is the last and starts at FAIXA1 + 1 = 6.
        row("band 1 title, more bands", 12, 1, 0, 10, "TITULO_FAIXA1", QStringLiteral("Até 5 Un."));
        row("last band title", 12, 1, 0, 10, "TITULO_FAIXA2", QStringLiteral("6 Un. ou mais"));
        // A title after the last band is null, so the expected value is a null QString.
        row("missing band title", 12, 1, 0, 10, "TITULO_FAIXA3", QVariant(QMetaType::fromType<QString>()));
        // With FAIXA2 null, the first band is also the last and reads "<FAIXA1> Un. ou mais".
        row("single band title", 12, 1, 0, 14, "TITULO_FAIXA1", QStringLiteral("3 Un. ou mais"));
        row("single band price", 12, 1, 0, 14, "PRECO_FAIXA1", 4.75);
        // Only the latest block history row of the material counts (ORDER BY id DESC LIMIT 1); a
        // 'B' there hides the product, and no history counts as 'L'.
        row("blocked material left out", 10, 1, 0, 12, "PRECO", none);
        // An earlier block followed by a later non-'B' row shows the product again.
        row("material released again", 10, 1, 0, 14, "PRECO", 5.0);
        // The product's line has no LINHA_REPRESENTANTE row for agent 100.
        row("line the agent lacks left out", 10, 1, 0, 13, "PRECO", none);
        // A cut is open while QUANTIDADE_CORTE minus QUANTIDADE_RESGATADA is above 0. Weight
        // converts to boxes as round(quantity / average weight + 0.499), which rounds up.
        row("open cut in boxes", 10, 1, 0, 10, "QTDE_CORTE_CAIXA", 4.0);
        row("open cut in weight", 10, 1, 0, 10, "QTDE_CORTE_PESO", 10.0);
        row("open cut observation", 10, 1, 0, 10, "OBSERVACAO_ITEM", QStringLiteral("FALTOU"));
        // For a cut kept by weight ('P'), the weight is the cut quantity itself. The box count
        // divides by NULLIF(average weight, 0), so a missing weight turns the sum null.
        row("weight cut without average weight: weight", 10, 1, 0, 15, "QTDE_CORTE_PESO", 3.0);
        row("weight cut without average weight: no boxes", 10, 1, 0, 15, "QTDE_CORTE_CAIXA", null);
        // A fully redeemed cut yields no row in CT, and COALESCE turns CORTES into 0.
        row("redeemed cut is not open", 10, 1, 0, 14, "CORTES", 0.0);
        // Only the client's latest invoiced order (SITUACAO 'F', newest billing or emission date,
        // then highest sequence) counts. Shipped items take their shipped weight and quantity when
        // those are not 0.
        row("last purchase shipped: weight", 10, 1, 0, 10, "PESO_ITEM_ULTIMA", 12.5);
        row("last purchase shipped: boxes", 10, 1, 0, 10, "QUANTIDADE_ITEM_ULTIMA", 5.0);
        // An unshipped item by weight with no average or net weight keeps its quantity as weight,
        // and its box count falls to the ELSE branch, giving 1.
        row("last purchase by weight, no weight: weight", 10, 1, 0, 15, "PESO_ITEM_ULTIMA", 7.0);
        row("last purchase by weight, no weight: one box", 10, 1, 0, 15, "QUANTIDADE_ITEM_ULTIMA", 1.0);
        // An item by unit weighs its quantity times the average stock weight, or the product's net
        // weight when that is missing.
        row("last purchase by unit: net weight", 10, 1, 0, 14, "PESO_ITEM_ULTIMA", 6.0);
        row("not in the last purchase", 10, 1, 0, 11, "PESO_ITEM_ULTIMA", null);
        // QUANTIDADE, VALOR_UNITARIO and VALOR_TOTAL start at 0 on every row. The attendance tests
        // then write into them.
        row("working columns start at 0", 10, 1, 0, 10, "VALOR_UNITARIO", 0.0);
    }
    // Loads with the row's parameters, locates the product and checks one field against the
    // expected value.
    void statement()
    {
        QFETCH(double, tabela);
        QFETCH(double, condicao);
        QFETCH(double, campanha);
        QFETCH(double, acrescer);
        QFETCH(double, valor);
        QFETCH(double, fifo);
        QFETCH(int, produto);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        DataSet *cat = load({tabela, condicao, campanha, acrescer, valor, fifo});
        const bool found = cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), produto);
        // A product that should be absent ends the row here; a product that should be present goes
        // on to the field check.
        QCOMPARE(found, expected.isValid());
        if (!found)
            return;
        const QVariant v = cat->value(field);
        if (expected.isNull()) {
            QVERIFY2(v.isNull(), qPrintable(v.toString()));
        } else if (expected.typeId() == QMetaType::Double) {
            QVERIFY2(!v.isNull(), "null");
            QCOMPARE(v.toDouble(), expected.toDouble());
        } else {
            // Strings and other types are compared as text.
            QCOMPARE(v.toString(), expected.toString());
        }
    }

    // Every load fills keyed list 12 with the catalogue's products.
    // Every table and condition of the fixture, with and without a campaign and the
    // agreement's surcharge, for the client with cuts and purchases and for another.
    void statementAsFormer_data()
    {
        // 3 tables, 3 conditions, 3 campaigns and 2 surcharge states make 54 rows. Campaign 51 is
        // run for client 13; every other row uses client 12.
        QTest::addColumn<double>("tabela");
        QTest::addColumn<double>("condicao");
        QTest::addColumn<double>("campanha");
        QTest::addColumn<double>("acrescer");
        QTest::addColumn<double>("cliente");
        for (double tabela : {10, 11, 12})
            for (double condicao : {1, 2, 3})
                for (double campanha : {0, 50, 51})
                    for (double acrescer : {0, 1})
                        QTest::addRow("table %g, condition %g, campaign %g, surcharge %g", tabela, condicao, campanha,
                                      acrescer)
                            << tabela << condicao << campanha << acrescer << (campanha == 51 ? 13.0 : 12.0);
    }
    // Runs the stored statement and kFormerCatalogue with the same parameters and requires the two
    // to return the same multiset of rows. The agreement percent is fixed at 3.33333, and acrescer
    // drives both surcharge flags.
    void statementAsFormer()
    {
        QFETCH(double, tabela);
        QFETCH(double, condicao);
        QFETCH(double, campanha);
        QFETCH(double, acrescer);
        QFETCH(double, cliente);
        const QVariantMap values = {{QStringLiteral("codigo_representante"), 100},
                                    {QStringLiteral("codigo_cliente"), cliente},
                                    {QStringLiteral("codigo_empresa"), 1},
                                    {QStringLiteral("sequencial_condicao_pagamento"), condicao},
                                    {QStringLiteral("sequencial_tabela_preco"), tabela},
                                    {QStringLiteral("condicao_desconto_valor"), 3.33333},
                                    {QStringLiteral("condicao_desconto_acrescer"), acrescer},
                                    {QStringLiteral("cond_desconto_acrescer_fifo"), acrescer},
                                    {QStringLiteral("id_campanha_fifo"), campanha}};
        const QString former = QString::fromUtf8(kFormerCatalogue);
        const QString current = sqlStatement(QStringLiteral("orders/q_consulta_precos"));
        // Counts the rows of `from` that have no partner in `in`. EXCEPT ALL pairs rows one for
        // one, so a duplicate row that appears only once in `in` still counts.
        auto missing = [&values](const QString &from, const QString &in) {
            return sqlValue(QStringLiteral("SELECT count(*) FROM ((%1) EXCEPT ALL (%2)) x").arg(from, in), values).toInt();
        };
        // Zero in both directions means the two results hold the same rows with the same
        // multiplicities.
        QCOMPARE(missing(former, current), 0);
        QCOMPARE(missing(current, former), 0);
        // The row counts are also compared directly, as the first thing to look at when the two
        // sides differ.
        QCOMPARE(sqlValue(QStringLiteral("SELECT count(*) FROM (%1) x").arg(current), values),
                 sqlValue(QStringLiteral("SELECT count(*) FROM (%1) x").arg(former), values));
    }

    // The products of each catalogue load are written to clausula_in under key 12. The selected
    // price table decides the list: table 10 gives 10,11,14,15,16 and table 12 gives 10,14.
    void keyedListFollowsEveryLoad()
    {
        // The price table and condition datasets are reloaded here so the slot does not depend on
        // what earlier slots left on them.
        m_dm->cds_tabelapreco->close();
        m_dm->ConsultaTabelaPreco(0, 1, 0, 100, 12);
        m_dm->CDS_CondicaoPagamento->close();
        m_dm->CDS_CondicaoPagamento->setParamsFrom({{QStringLiteral("codigo_empresa"), 1},
                                                    {QStringLiteral("codigo_cliente"), 12},
                                                    {QStringLiteral("numero_tabela"), 110}});
        m_dm->CDS_CondicaoPagamento->open();
        // The current row of cds_tabelapreco is the table that carregaConsultaPrecos loads.
        QVERIFY(m_dm->cds_tabelapreco->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), 10));
        // Condition 1 and no campaign, so table 10 loads its full list.
        m_session->header.condicao.key = 1;
        m_session->header.campanha.key = 0;
        QVERIFY(m_session->carregaConsultaPrecos());
        // Reads key 12 back as one ordered, comma-separated string, so a single compare checks
        // both the members and the absence of extra rows.
        const QString lista = QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM vanto.clausula_in"
                                             " WHERE chave = 12");
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,11,14,15,16"));
        QVERIFY(m_dm->cds_tabelapreco->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), 12));
        QVERIFY(m_session->carregaConsultaPrecos());
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,14"));
        // the same products again: the list is kept; emptied meanwhile, it is written again
        QVERIFY(m_session->carregaConsultaPrecos());
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,14"));
        // Empties key 12 directly, so the next load must write the list again even though the
        // products are unchanged.
        LimpaClausulaIn(12);
        QVERIFY(m_session->carregaConsultaPrecos());
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,14"));
        // Going back to table 10 must replace the shorter list, not add to it.
        QVERIFY(m_dm->cds_tabelapreco->locate(QStringLiteral("SEQUENCIAL_TABELA_PRECO"), 10));
        QVERIFY(m_session->carregaConsultaPrecos());
        QCOMPARE(sqlValue(lista).toString(), QStringLiteral("10,11,14,15,16"));
    }

    // The catalogue's refusals carry the "Atenção" caption and the error icon.
    void refusalsSayAtencao()
    {
        // With the condition dataset closed, carregaConsultaPrecos shows msgCondicaoInvalida and
        // returns false.
        m_dm->CDS_CondicaoPagamento->close();
        {
            // Each DialogScript lives in its own block, so it checks only the dialogs raised
            // inside that block.
            DialogScript script;
            script.expect(Notices::Kind::Atencao, msgCondicaoInvalida());
            QVERIFY(!m_session->carregaConsultaPrecos());
            VERIFY_SCRIPT(script);
            // seen().constLast() is the dialog shown last, and its caption must be "Atenção".
            QCOMPARE(script.seen().constLast().caption, QStringLiteral("Atenção"));
        }
        Catalogue catalogue(*m_dm, *m_session);
        // With a mix and a wanted quantity of 0, the check shows msgQuantidadePretendida and
        // throws SilentAbort.
        m_session->negotiation.mix = true;
        {
            DialogScript script;
            script.expect(Notices::Kind::Atencao, msgQuantidadePretendida());
            QVERIFY_THROWS_EXCEPTION(SilentAbort, catalogue.verificaQuantidadePretendida(true, 0));
            VERIFY_SCRIPT(script);
            QCOMPARE(script.seen().constLast().caption, QStringLiteral("Atenção"));
        }
        // Without a mix the same call returns normally.
        m_session->negotiation.mix = false;
        catalogue.verificaQuantidadePretendida(true, 0);
        // An Atencao notice is built as a box with the Critical icon, the error icon named above.
        const std::unique_ptr<QMessageBox> box =
            Dialogs::messageBox({Notices::Kind::Atencao, QStringLiteral("Atenção"), QStringLiteral("x"), QMessageBox::Ok});
        QCOMPARE(box->icon(), QMessageBox::Critical);
    }

    // The waiting text is shown with the catalogue closed, before its rows load.
    void waitingTextBeforeTheLoad()
    {
        // Reopens the condition dataset that refusalsSayAtencao left closed.
        m_dm->CDS_CondicaoPagamento->close();
        m_dm->CDS_CondicaoPagamento->setParamsFrom({{QStringLiteral("codigo_empresa"), 1},
                                                    {QStringLiteral("codigo_cliente"), 12},
                                                    {QStringLiteral("numero_tabela"), 110}});
        m_dm->CDS_CondicaoPagamento->open();
        m_session->header.condicao.key = 1;
        QStringList shown;
        // The callback checks, at the moment it is called, that the catalogue is still inactive.
        // QVERIFY inside it leaves only the lambda, but the failure is still recorded.
        m_session->onCarregandoCatalogo = [&](const QString &caption) {
            shown << caption;
            QVERIFY(!m_dm->CDS_ConsultaPrecos->isActive());
        };
        // The callback captures the local `shown` by reference. The guard clears it on every exit,
        // including a failed check, so no later load calls it after `shown` is gone.
        const auto reset = qScopeGuard([this] { m_session->onCarregandoCatalogo = {}; });
        QVERIFY(m_session->carregaConsultaPrecos());
        // The callback runs once, with this one caption.
        QCOMPARE(shown, QStringList{QStringLiteral("Aguarde carregando dados...")});
        QVERIFY(m_dm->CDS_ConsultaPrecos->isActive());
    }

    // Statements traced on the server by their tag.
    void statementTags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tag");
        // The tag must open the statement text, before any other character.
        QTest::newRow("cash condition") << QStringLiteral("orders/condicao_vista") << QStringLiteral("/*PRG# 7630*/");
        QTest::newRow("freight permission") << QStringLiteral("attendance/visualiza_frete_pedido")
                                            << QStringLiteral("/*PRG#270*/");
    }
    void statementTags()
    {
        QFETCH(QString, name);
        QFETCH(QString, tag);
        // On failure the message shows the first 40 characters of the statement.
        QVERIFY2(sqlStatement(name).startsWith(tag), qPrintable(sqlStatement(name).left(40)));
    }

    // --- the filter boxes over the loaded rows
    void todosRules_data()
    {
        QTest::addColumn<bool>("todos");       // clicked: TODOS' new state; else a box
        QTest::addColumn<QList<int>>("before"); // the six boxes checked before (after, for a box click)
        QTest::addColumn<bool>("todosAfter");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("TODOS checked clears the six") << true << QList<int>{PedidoAtual, Promocoes} << true << QList<int>{};
        QTest::newRow("TODOS unchecked checks three")
            << false << QList<int>{} << false << QList<int>{PedidoAtual, UltimaCompra, Cortes};
    }
    void todosRules()
    {
        QFETCH(bool, todos);
        QFETCH(QList<int>, before);
        QFETCH(bool, todosAfter);
        QFETCH(QList<int>, after);
        Boxes b;
        b.todos = todos;
        // The QList holds box indexes into the six-element box array.
        for (int i : before)
            b.box[size_t(i)] = true;
        const Boxes r = todosClicked(b);
        QCOMPARE(r.todos, todosAfter);
        // Each of the BoxCount boxes must be on exactly when its index is in `after`.
        for (int i = 0; i < BoxCount; ++i)
            QCOMPARE(r.box[size_t(i)], after.contains(i));
    }

    void boxRules()
    {
        Boxes b;
        b.todos = true;
        b.box[Promocoes] = true;
        QVERIFY(!boxClicked(b).todos);
        b.box[Promocoes] = false;
        b.todos = false;
        QVERIFY(boxClicked(b).todos); // the last box unchecked: TODOS again
    }

    // Client 12 has open cuts and an invoiced order in the fixture; client 11 has bought nothing.
    void filterBoxes_data()
    {
        QTest::addColumn<double>("cliente");
        QTest::addColumn<QList<int>>("boxes"); // empty: TODOS
        QTest::addColumn<Products>("expected");
        const Products all{10, 11, 14, 15, 16};
        // Products in the expected lists are sorted because filterBoxes sorts what it sees before
        // comparing.
        QTest::newRow("TODOS") << 12.0 << QList<int>{} << all;
        QTest::newRow("current order") << 12.0 << QList<int>{PedidoAtual} << Products{11};
        QTest::newRow("promotions") << 12.0 << QList<int>{Promocoes} << Products{10};
        QTest::newRow("open cuts") << 12.0 << QList<int>{Cortes} << Products{10, 15};
        QTest::newRow("last purchase") << 12.0 << QList<int>{UltimaCompra} << Products{10, 14, 15};
        QTest::newRow("bought") << 12.0 << QList<int>{JaComprados} << Products{10, 14, 15};
        QTest::newRow("never bought") << 12.0 << QList<int>{NuncaComprados} << Products{11, 16};
        // Several checked boxes show the union of their products, not the intersection.
        QTest::newRow("union: bought or never") << 12.0 << QList<int>{JaComprados, NuncaComprados} << all;
        QTest::newRow("union: order or promotion") << 12.0 << QList<int>{PedidoAtual, Promocoes} << Products{10, 11};
        // For a client with no purchases, every product counts as never bought and none as bought.
        QTest::newRow("buyer of nothing: never bought") << 11.0 << QList<int>{NuncaComprados} << all;
        QTest::newRow("buyer of nothing: bought") << 11.0 << QList<int>{JaComprados} << Products{};
    }
    void filterBoxes()
    {
        QFETCH(double, cliente);
        QFETCH(QList<int>, boxes);
        QFETCH(Products, expected);
        Load l;
        l.cliente = cliente;
        DataSet *cat = load(l);
        // product 11 is in the current order
        QVERIFY(cat->locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 11));
        cat->edit();
        cat->setValue(QStringLiteral("QUANTIDADE"), 3);
        cat->post();
        // The Catalogue works on the shared data module and session, so it sees the row just
        // posted.
        Catalogue catalogue(*m_dm, *m_session);
        catalogue.boxes.todos = boxes.isEmpty();
        for (int i : boxes)
            catalogue.boxes.box[size_t(i)] = true;
        catalogue.aplicaFiltroProdutos();
        Products got = shown(cat);
        // Sorted so that the compare checks which products are shown, whatever order the filter
        // keeps.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
    }

    // --- the search: typed text is matched, never read as a pattern
    void search_data()
    {
        // When true the text is searched as a code, otherwise as a description.
        QTest::addColumn<bool>("codigo");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Products>("expected");
        const Products all{10, 11, 14, 15, 16};
        QTest::newRow("empty") << false << "" << all;
        // A search for "0" shows every product. In a code search the same holds with surrounding
        // spaces, as " 0 " shows.
        QTest::newRow("zero shows all") << false << "0" << all;
        QTest::newRow("zero shows all, code") << true << " 0 " << all;
        QTest::newRow("part of a description") << false << "ARROZ" << Products{10};
        QTest::newRow("any case") << false << "arroz" << Products{10};
        QTest::newRow("two matches") << false << "LEITE 1" << Products{15, 16};
        // "%" and "_" match themselves, so "100%" and "%" find only the description that contains
        // a percent sign.
        QTest::newRow("percent is a character") << false << "100%" << Products{15};
        QTest::newRow("percent alone") << false << "%" << Products{15};
        QTest::newRow("underscore is a character") << false << "_INTEGRAL" << Products{15};
        // A quote in the text is matched as a character and does not break the search.
        QTest::newRow("a quote is harmless") << false << "D'AGUA" << Products{14};
        QTest::newRow("whole code") << true << "10" << Products{10};
        // A code search compares the whole code as a number, so "0011" finds product 11 while "1"
        // finds nothing.
        QTest::newRow("code with zeros") << true << "0011" << Products{11};
        QTest::newRow("part of a code matches nothing") << true << "1" << Products{};
        // Text that is not a number finds no code.
        QTest::newRow("a text is no code") << true << "ARROZ" << Products{};
    }
    void search()
    {
        QFETCH(bool, codigo);
        QFETCH(QString, text);
        QFETCH(Products, expected);
        DataSet *cat = load({});
        Catalogue catalogue(*m_dm, *m_session);
        // shown applies the returned Filter to the loaded rows without sorting, so the expected
        // lists are in catalogue order.
        const Filter f = catalogue.filtraGradeProdutos(codigo ? SearchOption::Codigo : SearchOption::Descricao, text);
        QCOMPARE(shown(cat, f), expected);
    }

    // --- bands, default price and colours
    void bands_data()
    {
        // Up to six band bounds; the slots left out stay invalid.
        QTest::addColumn<QVariantList>("faixas");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<int>("faixa");
        const QVariantList duas{5, 10};
        // A quantity equal to the first bound still falls in band 1.
        QTest::newRow("below the first bound") << duas << 5.0 << 1;
        QTest::newRow("between") << duas << 7.0 << 2;
        // A quantity above the last bound stays in the last band, here band 2.
        QTest::newRow("above the last bound") << duas << 50.0 << 2;
        // A wanted quantity of 0 falls in band 1.
        QTest::newRow("nothing wanted") << duas << 0.0 << 1;
        // With bounds 5, 10 and 20, a quantity of 11 passes 10 and falls in band 3.
        QTest::newRow("third band") << QVariantList{5, 10, 20} << 11.0 << 3;
        QTest::newRow("single band") << QVariantList{3} << 9.0 << 1;
    }
    void bands()
    {
        QFETCH(QVariantList, faixas);
        QFETCH(double, quantidade);
        QFETCH(int, faixa);
        std::array<QVariant, 6> f, t;
        for (int k = 0; k < 6; ++k) {
            // A title is present only where a bound is, as the statement leaves the titles of
            // missing bands null.
            f[k] = k < faixas.size() ? faixas[k] : QVariant();
            t[k] = k < faixas.size() ? QVariant(QStringLiteral("title")) : QVariant();
        }
        QCOMPARE(CatalogueRules::faixa(f, t, quantidade), faixa);
    }

    void defaultPrice()
    {
        // Outside a mix the result is the smaller of the first price and the promotion: 8.5 is
        // below 10 and wins, while 12 is not and 10 stays.
        QCOMPARE(precoUnitarioPadrao(false, 10, 9, 8.5), 8.5);  // a lower promotion wins
        QCOMPARE(precoUnitarioPadrao(false, 10, 9, 12), 10.0);  // a higher one does not
        // With a mix the result is the band price 9, whether the promotion is 0 or 9.5.
        QCOMPARE(precoUnitarioPadrao(true, 10, 9, 0), 9.0);     // mix: the band's price
        QCOMPARE(precoUnitarioPadrao(true, 10, 9, 9.5), 9.0);
    }

    void painting_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("pedido");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<double>("peso");
        QTest::addColumn<QVariant>("promocao");
        QTest::addColumn<QColor>("text");
        const QVariant semPromo(QMetaType::fromType<double>());
        // A quantity in the order paints the text blue before availability or promotion is looked
        // at.
        QTest::newRow("in the order") << false << false << 2.0 << 0.0 << semPromo << QColor(Qt::blue);
        QTest::newRow("available") << false << false << 0.0 << 5.0 << semPromo << QColor(Qt::black);
        QTest::newRow("available, promotion") << false << false << 0.0 << 5.0 << QVariant(8.5) << QColor(Qt::darkGreen);
        // With neither quantity nor weight available the text is red, even with a promotion.
        QTest::newRow("not available") << false << false << 0.0 << 0.0 << QVariant(8.5) << QColor(Qt::red);
        // In the order column the text is gray with no quantity and yellow with any.
        QTest::newRow("order column, none") << false << true << 0.0 << 5.0 << semPromo << QColor(Qt::gray);
        QTest::newRow("order column, some") << false << true << 1.0 << 5.0 << semPromo << QColor(Qt::yellow);
        QTest::newRow("selected") << true << false << 0.0 << 0.0 << semPromo << QColor(Qt::white);
        // A selected order column with nothing in it takes SelectedBackground as its text colour.
        QTest::newRow("selected order column, none") << true << true << 0.0 << 0.0 << semPromo << SelectedBackground;
    }
    void painting()
    {
        QFETCH(bool, selected);
        QFETCH(bool, pedido);
        QFETCH(double, quantidade);
        QFETCH(double, peso);
        QFETCH(QVariant, promocao);
        QFETCH(QColor, text);
        const CellPaint p = pinta(selected, pedido, quantidade, peso, promocao);
        QCOMPARE(p.text, text);
        // A background colour is set only for selected cells.
        QCOMPARE(p.background.isValid(), selected);
    }
};

TM_TEST_MAIN(TestCatalogo)
#include "tst_catalogo.moc"
