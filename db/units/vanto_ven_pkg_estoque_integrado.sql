-- Package VANTO_VEN.PKG_ESTOQUE_INTEGRADO: stock available for sale per product (the
-- available stock of all the company's warehouses); with a campaign, only the
-- campaign's products. The date and the two flag arguments do not change the result.
CREATE SCHEMA vanto_ven_pkg_estoque_integrado;

CREATE FUNCTION vanto_ven_pkg_estoque_integrado.ppl_estoque_integrado(p_empresa numeric,
    p_data timestamp without time zone, p_tipo numeric, p_produto numeric, p_almoxarifado numeric,
    p_campanha numeric) RETURNS TABLE (sequencial_produto integer, quantidade numeric, peso numeric)
-- plain SQL, so that a statement passing no volatile argument gets it inlined
LANGUAGE sql STABLE AS $$
  SELECT s.sequencial_produto, s.qtde_disponivel_producao, s.peso_disponivel_producao
    FROM vanto_mat_pkg_saldo_estoque.saldo_disponivel(p_empresa, p_almoxarifado) s
   WHERE (COALESCE(p_produto, 0) = 0 OR s.sequencial_produto = p_produto::integer)
     AND (COALESCE(p_campanha, 0) = 0
          OR EXISTS (SELECT 1 FROM vanto_ven.campanha_fifo_produto c
                      WHERE c.id_campanha_fifo = p_campanha::integer AND c.sequencial_produto = s.sequencial_produto))
$$;
