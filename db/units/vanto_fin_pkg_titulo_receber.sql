-- Package VANTO_FIN.PKG_TITULO_RECEBER: amounts of a receivable. The updated value
-- adds 1% a month (pro rata by day) on the open amount of an overdue title.
CREATE SCHEMA vanto_fin_pkg_titulo_receber;

CREATE FUNCTION vanto_fin_pkg_titulo_receber.valor_aberto(p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN t.data_baixa IS NULL THEN t.valor - t.valor_recebido ELSE 0 END
    FROM vanto_fin.titulo_receber t WHERE t.sequencial_titulo_receber = p_titulo::integer
$$;

CREATE FUNCTION vanto_fin_pkg_titulo_receber.valor_atualizado(p_titulo numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN t.data_baixa IS NOT NULL THEN 0
              ELSE round((t.valor - t.valor_recebido)
                         * (1 + 0.01 / 30 * GREATEST(0, extract(day FROM date_trunc('day', vanto.sysdate()) - t.data_vencimento))), 2)
         END
    FROM vanto_fin.titulo_receber t WHERE t.sequencial_titulo_receber = p_titulo::integer
$$;
