// Client and credit sets of the order data module, shown by the attendance and
// the client profile.
#include "orders/dmsets.h"

using namespace dm;

// Returns the same static list on every call, built on first use; each entry pairs a set with its
// statement name and, for some, column display formats.
const std::vector<SetSpec> &dm::clientSets()
{
    // One format group is shared by the four credit and financial sets, so their limit and balance
    // columns all show thousands separators and two decimals.
    static const Formats limites = {
        {{"LIMITE_CREDITO", "LIMITE_PEDIDO", "LIMITE_DEBITO", "SALDO", "PEDIDOS_PENDENTES"}, "#,###,###,##0.00"}};
    static const std::vector<SetSpec> sets = {
        {DM_SET(CDS_Credito_Cliente), "q_credito_cliente", limites},
        {DM_SET(CDS_Credito_Rede), "q_credito_rede", limites},
        {DM_SET(CDS_Financeiro), "q_financeiro", limites},
        {DM_SET(CDS_FinanceiroRede), "q_financeiro_rede", limites},
        {DM_SET(Q_MatrizFilial), "q_matriz_filial"},
        {DM_SET(CDS_Bloqueio), "q_bloqueio"},
        {DM_SET(CDS_Ocorrencias), "q_ocorrencias"},
        {DM_SET(CDS_Cliente), "q_cliente"},
        {DM_SET(CDS_logoTipoAnaliseCredito), "q_logotipo_analise_credito"},
        {DM_SET(CDS_LocalEntrega), "q_local_entrega"},
        {DM_SET(CDS_DadosCredito), "q_dados_credito",
         {{{"LIMITE_CREDITO", "VENCIDO", "VINCENDO", "A_VENCER", "LIMITE_DISPONIVEL", "ULTIMA_COMPRA", "MAIOR_ACUMULO",
            "MAIOR_COMPRA"},
           "##,###,##0.00"},
          {{"MEDIA_DIAS_ATRASO"}, "##,###,##0.##"}}},
        {DM_SET(CDS_TitulosReceber), "q_titulos_receber",
         {{{"VALOR", "VALOR_TOTAL_TITULO", "VALOR_RECEBIDO", "VALOR_ATUALIZADO", "TOTAL_ABERTO"}, "##,###,##0.00"},
          {{"QUANTIDADE_TITULO"}, "##,###,##0"}}},
        {DM_SET(CDS_BO), "q_bo", {{{"PESO"}, "###,###0.0"}}},
    };
    // The reference stays valid for the program's life, since the list is a function-local static.
    return sets;
}
