-- Package VANTO_VEN.PKG_ITEM_PEDIDO: average unit weight of a product = weight over
-- units of its stock (one warehouse, or all when 0), else its net weight.
CREATE SCHEMA vanto_ven_pkg_item_pedido;

CREATE FUNCTION vanto_ven_pkg_item_pedido.peso_medio(p_produto numeric, p_codigo_empresa numeric,
    p_data_emissao timestamp without time zone, p_codigo_almoxarifado numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(
           (SELECT round(sum(s.peso) / NULLIF(sum(s.quantidade), 0), 4)
              FROM vanto_mat.saldo_estoque s
             WHERE s.sequencial_produto = p_produto::integer AND s.codigo_empresa = p_codigo_empresa::integer
               AND (COALESCE(p_codigo_almoxarifado, 0) = 0 OR s.codigo_almoxarifado = p_codigo_almoxarifado::integer)
               AND s.quantidade > 0),
           (SELECT pr.peso_liquido FROM vanto_ven.produto pr WHERE pr.sequencial_produto = p_produto::integer))
$$;
