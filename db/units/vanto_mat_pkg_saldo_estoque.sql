-- Package VANTO_MAT.PKG_SALDO_ESTOQUE.
--
-- Available stock of a product = stock on hand in the company's warehouses (one
-- warehouse, or all when 0) less what orders of the company still hold: items not
-- shipped nor cancelled of orders in situation A or E, open or closed. A unit item
-- holds its quantity in units and quantity x average weight (else the product's net
-- weight) in weight; a weight item holds its quantity in weight and
-- round(quantity / net weight) in units. Every product of the material has a row.
CREATE SCHEMA vanto_mat_pkg_saldo_estoque;

-- Available stock of every product.
CREATE FUNCTION vanto_mat_pkg_saldo_estoque.saldo_disponivel(p_empresa numeric, p_almoxarifado numeric)
RETURNS TABLE (sequencial_produto integer, qtde_disponivel_producao numeric, peso_disponivel_producao numeric)
LANGUAGE sql STABLE AS $$
  WITH estoque AS (
    SELECT s.sequencial_produto, sum(s.quantidade) AS qtde, sum(s.peso) AS peso
      FROM vanto_mat.saldo_estoque s
     WHERE s.codigo_empresa = p_empresa::integer
       AND (COALESCE(p_almoxarifado, 0) = 0 OR s.codigo_almoxarifado = p_almoxarifado::integer)
     GROUP BY s.sequencial_produto),
  reservado AS (
    SELECT i.sequencial_produto,
           sum(CASE WHEN i.tipo_unidade_medida = 'P'
                    THEN round(round(i.quantidade / NULLIF(pr.peso_liquido, 0), 3)) ELSE i.quantidade END) AS qtde,
           sum(CASE WHEN i.tipo_unidade_medida = 'P' THEN i.quantidade
                    ELSE i.quantidade * COALESCE(i.peso_medio_estoque, pr.peso_liquido, 0) END) AS peso
      FROM vanto_ven.pedido p
      JOIN vanto_ven.item_pedido i ON i.sequencial_pedido = p.sequencial_pedido
      JOIN vanto_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
     WHERE p.codigo_empresa = p_empresa::integer AND p.situacao IN ('A', 'E')
       AND i.expedido = 0 AND COALESCE(i.rotulo, ' ') <> 'CANCELADO'
     GROUP BY i.sequencial_produto)
  SELECT pr.sequencial_produto,
         COALESCE(e.qtde, 0) - COALESCE(r.qtde, 0),
         COALESCE(e.peso, 0) - COALESCE(r.peso, 0)
    FROM vanto_ven.produto pr
    LEFT JOIN estoque e ON e.sequencial_produto = pr.sequencial_produto
    LEFT JOIN reservado r ON r.sequencial_produto = pr.sequencial_produto
$$;

CREATE FUNCTION vanto_mat_pkg_saldo_estoque.ppl_saldo_disponivel(p_empresa numeric, p_almoxarifado numeric,
    p_material numeric, p_data timestamp without time zone DEFAULT NULL)
RETURNS TABLE (sequencial_produto integer, qtde_disponivel_producao numeric, peso_disponivel_producao numeric)
LANGUAGE sql STABLE AS $$
  -- per product of the material: callers join one row each, so nothing is summed
  -- for other products; keys compared as integers to reach their indexes
  SELECT pr.sequencial_produto,
         COALESCE(s.qtde, 0) - COALESCE(r.qtde, 0),
         COALESCE(s.peso, 0) - COALESCE(r.peso, 0)
    FROM vanto_ven.produto pr
    LEFT JOIN LATERAL (
           SELECT sum(es.quantidade) AS qtde, sum(es.peso) AS peso
             FROM vanto_mat.saldo_estoque es
            WHERE es.sequencial_produto = pr.sequencial_produto
              AND es.codigo_empresa = p_empresa::integer
              AND (COALESCE(p_almoxarifado, 0) = 0 OR es.codigo_almoxarifado = p_almoxarifado::integer)) s ON true
    LEFT JOIN LATERAL (
           SELECT sum(CASE WHEN i.tipo_unidade_medida = 'P'
                           THEN round(round(i.quantidade / NULLIF(pr.peso_liquido, 0), 3)) ELSE i.quantidade END) AS qtde,
                  sum(CASE WHEN i.tipo_unidade_medida = 'P' THEN i.quantidade
                           ELSE i.quantidade * COALESCE(i.peso_medio_estoque, pr.peso_liquido, 0) END) AS peso
             FROM vanto_ven.item_pedido i
             JOIN vanto_ven.pedido p ON p.sequencial_pedido = i.sequencial_pedido
            WHERE i.sequencial_produto = pr.sequencial_produto
              AND p.codigo_empresa = p_empresa::integer AND p.situacao IN ('A', 'E')
              AND i.expedido = 0 AND COALESCE(i.rotulo, ' ') <> 'CANCELADO') r ON true
   WHERE pr.codigo_material = p_material::integer
$$;
