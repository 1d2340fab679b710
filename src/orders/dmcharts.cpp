// Chart sets of the order data module, over the clients of keyed list 19.
#include "frame/session.h"
#include "orders/dmsets.h"

using namespace dm;

const std::vector<SetSpec> &dm::chartSets()
{
    static const std::vector<SetSpec> sets = {
        {DM_SET(Q_GraficoFaturamento), "q_grafico_faturamento"},
        {DM_SET(Q_GraficoProdutoMes), "q_grafico_produto_mes"},
        {DM_SET(Q_GraficoProdutos), "q_grafico_produtos"},
    };
    return sets;
}

void TDMTelemarketing::ClausulaInGraficos()
{
    execSql(sql("clausula_in_graficos"));
}
