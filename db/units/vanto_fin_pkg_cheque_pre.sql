-- Package VANTO_FIN.PKG_CHEQUE_PRE: amounts of a post-dated cheque on a date. The
-- updated value adds 1% a month (pro rata by day) when the cheque is overdue.
CREATE SCHEMA vanto_fin_pkg_cheque_pre;

CREATE FUNCTION vanto_fin_pkg_cheque_pre.valor_aberto(p_cheque numeric,
    p_data timestamp without time zone DEFAULT NULL) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN q.data_baixa IS NULL OR q.data_baixa > COALESCE(p_data, vanto.sysdate())
              THEN q.valor - q.valor_baixado ELSE 0 END
    FROM vanto_fin.cheque_pre q WHERE q.sequencial_cheque_pre = p_cheque::integer
$$;

CREATE FUNCTION vanto_fin_pkg_cheque_pre.valor_atualizado(p_cheque numeric,
    p_data timestamp without time zone DEFAULT NULL) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT round(vanto_fin_pkg_cheque_pre.valor_aberto(p_cheque, p_data)
               * (1 + 0.01 / 30 * GREATEST(0, extract(day FROM date_trunc('day', COALESCE(p_data, vanto.sysdate())) - q.vencimento))), 2)
    FROM vanto_fin.cheque_pre q WHERE q.sequencial_cheque_pre = p_cheque::integer
$$;
