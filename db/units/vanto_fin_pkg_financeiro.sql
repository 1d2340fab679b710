-- Package VANTO_FIN.PKG_FINANCEIRO: a due date falling on a weekend moves to Monday.
CREATE SCHEMA vanto_fin_pkg_financeiro;

CREATE FUNCTION vanto_fin_pkg_financeiro.vencimento_prorrogado(p_empresa numeric,
    p_vencimento timestamp without time zone) RETURNS timestamp(0) without time zone
LANGUAGE sql IMMUTABLE AS $$
  SELECT (date_trunc('day', p_vencimento) + CASE extract(isodow FROM p_vencimento)
                                              WHEN 6 THEN interval '2 days'
                                              WHEN 7 THEN interval '1 day'
                                              ELSE interval '0' END)::timestamp(0)
$$;
