// Catalogue sets of the order data module: campaigns, the price catalogue, the
// client's commercial agreement and the last purchases of one product.
#include "orders/dmsets.h"

using namespace dm;

namespace {

void consultaPrecosAberta(TDMTelemarketing &dm, DataSet &d)
{
    if (AttendanceEvents *a = dm.receiver())
        a->CDS_ConsultaPrecosAfterOpen(d);
}

} // namespace

const std::vector<SetSpec> &dm::catalogueSets()
{
    static const std::vector<SetSpec> sets = {
        {DM_SET(CDS_Campanha), "q_campanha"},
        {DM_SET(CDS_ConsultaPrecos), "q_consulta_precos",
         {{{"PRECO", "PRECO_PROMOCIONAL", "VALOR_UNITARIO"}, "#,##0.0000"},
          {{"PESO_DISPONIVEL_PRODUCAO", "PESO_ITEM_ULTIMA"}, "#,###,###,##0.000"},
          {{"VALOR_TOTAL"}, "#,##0.00"},
          {{"PRECO_FAIXA1", "PRECO_FAIXA2", "PRECO_FAIXA3", "PRECO_FAIXA4", "PRECO_FAIXA5", "PRECO_FAIXA6"}, ",0.0000"},
          {{"QUANTIDADE_ITEM_ULTIMA"}, "#,###,###,##0"}},
         consultaPrecosAberta},
        {DM_SET(CDS_AcordoComercial), "q_acordo_comercial"},
        {DM_SET(CDS_UltimasComprasProduto), "q_ultimas_compras_produto",
         {{{"Total", "valor"}, "#,###,###,##0.00"}, {{"peso_exibicao"}, "#,###0.000"}}},
    };
    return sets;
}
