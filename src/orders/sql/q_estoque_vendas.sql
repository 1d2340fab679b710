SELECT E.SEQUENCIAL_PRODUTO,
       sum(E.QUANTIDADE) AS QTDE_DISPONIVEL_PRODUCAO,
       sum(E.PESO) AS PESO_DISPONIVEL_PRODUCAO
  FROM VANTO_VEN_PKG_ESTOQUE_INTEGRADO.PPL_ESTOQUE_INTEGRADO(:codigo_empresa,
         date_trunc('day', VANTO.SYSDATE()) + interval '90 days', 2, :sequencial_produto, 0,
         COALESCE(CAST(:id_campanha_fifo AS numeric), 0)) E
 WHERE E.SEQUENCIAL_PRODUTO = :sequencial_produto
 GROUP BY E.SEQUENCIAL_PRODUTO
