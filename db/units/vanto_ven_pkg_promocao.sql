-- Package VANTO_VEN.PKG_PROMOCAO: the agent's promotions valid on a date (those of the
-- agent and those for every agent), the lowest price per price table and product.
CREATE SCHEMA vanto_ven_pkg_promocao;

CREATE FUNCTION vanto_ven_pkg_promocao.ppl_promocao_representante(p_representante numeric,
    p_data timestamp without time zone)
RETURNS TABLE (sequencial_tabela_preco integer, sequencial_produto integer, preco_promocao numeric,
               validade_promocao timestamp(0) without time zone, promocoes smallint)
LANGUAGE sql STABLE AS $$
  SELECT DISTINCT ON (p.sequencial_tabela_preco, p.sequencial_produto)
         p.sequencial_tabela_preco, p.sequencial_produto, p.preco_promocao, p.data_final, 1::smallint
    FROM vanto_ven.promocao_representante p
   WHERE (p.codigo_representante IS NULL OR p.codigo_representante = p_representante::integer)
     AND date_trunc('day', p_data) BETWEEN p.data_inicial AND p.data_final
   ORDER BY p.sequencial_tabela_preco, p.sequencial_produto, p.preco_promocao, p.data_final DESC
$$;
