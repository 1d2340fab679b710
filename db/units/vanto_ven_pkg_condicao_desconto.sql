-- Package VANTO_VEN.PKG_CONDICAO_DESCONTO: discounts of an order (percent). No
-- discount is granted by default; the "_ATE" forms give the most an agent allowed to
-- grant that discount may give: promotional 5%, special 10%, financial 3%.
CREATE SCHEMA vanto_ven_pkg_condicao_desconto;

CREATE FUNCTION vanto_ven_pkg_condicao_desconto.desconto_promocional(p_empresa numeric, p_representante numeric,
    p_cliente numeric, p_especie numeric, p_condicao numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT 0::numeric $$;

CREATE FUNCTION vanto_ven_pkg_condicao_desconto.desconto_especial(p_empresa numeric, p_representante numeric,
    p_cliente numeric, p_especie numeric, p_condicao numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT 0::numeric $$;

CREATE FUNCTION vanto_ven_pkg_condicao_desconto.desconto_financeiro(p_empresa numeric, p_representante numeric,
    p_cliente numeric, p_especie numeric, p_condicao numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT 0::numeric $$;

CREATE FUNCTION vanto_ven_pkg_condicao_desconto.desconto_promocional_ate(p_empresa numeric, p_representante numeric,
    p_cliente numeric, p_especie numeric, p_condicao numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT CASE WHEN r.desconto_promocional = 1 THEN 5 ELSE 0 END
                     FROM vanto_fin.representante r WHERE r.codigo_representante = p_representante::integer), 0)::numeric
$$;

CREATE FUNCTION vanto_ven_pkg_condicao_desconto.desconto_especial_ate(p_empresa numeric, p_representante numeric,
    p_cliente numeric, p_especie numeric, p_condicao numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT CASE WHEN r.desconto_especial = 1 THEN 10 ELSE 0 END
                     FROM vanto_fin.representante r WHERE r.codigo_representante = p_representante::integer), 0)::numeric
$$;

CREATE FUNCTION vanto_ven_pkg_condicao_desconto.desconto_financeiro_ate(p_empresa numeric, p_representante numeric,
    p_cliente numeric, p_especie numeric, p_condicao numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT CASE WHEN r.desconto_concedido = 1 THEN 3 ELSE 0 END
                     FROM vanto_fin.representante r WHERE r.codigo_representante = p_representante::integer), 0)::numeric
$$;
