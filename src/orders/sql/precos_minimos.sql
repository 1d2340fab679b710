-- The minimum price of each row given: the price row of its product under the
-- table and conditions of the order, for the quantity, order item and campaign of the row.
SELECT X.LINHA_ITEM, T.PRECO_MINIMO
  FROM unnest(CAST(:LINHAS_ITEM AS integer[]), CAST(:PRODUTOS AS numeric[]), CAST(:LINHAS AS numeric[]),
              CAST(:QUANTIDADES AS numeric[]), CAST(:ITENS AS numeric[]), CAST(:CAMPANHAS AS numeric[]))
         X (LINHA_ITEM, PRODUTO, LINHA, QUANTIDADE, ITEM, CAMPANHA)
 CROSS JOIN LATERAL VANTO_VEN_PKG_TABELA_PRECO.PPL_TABELA_PRECO(:SEQ_TABELA_PRECO, X.PRODUTO, :CODIGO_EMPRESA,
         :CODIGO_CLIENTE, :SEQ_CONDICAO_PAGAMENTO, :DATA, X.LINHA, :SEQUENCIAL_REGIAO_VENDA, :CODIGO_REPRESENTANTE,
         :SEQ_ESPECIE_COBRANCA, :ID_SECAO_COMERCIAL, 0, X.QUANTIDADE, X.ITEM, X.CAMPANHA) T
