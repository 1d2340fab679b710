-- Package VANTO_FIN.PKG_ESPECIE_COBRANCA.
--
-- A charge kind is allowed with a payment condition when the condition has at least
-- one instalment and: for a cash condition (every instalment at 0 days) the kind has
-- PERMITE_A_VISTA = 1; for a term condition the kind has PERMITE_A_PRAZO = 1 and the
-- last instalment is not later than the kind's PRAZO_MAXIMO (when set).
CREATE SCHEMA vanto_fin_pkg_especie_cobranca;

CREATE FUNCTION vanto_fin_pkg_especie_cobranca.especie_cobranca_permitida(p_especie numeric, p_condicao numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE((
    SELECT CASE WHEN max(pc.dias) = 0 THEN e.permite_a_vista
                WHEN e.permite_a_prazo = 1 AND (e.prazo_maximo IS NULL OR max(pc.dias) <= e.prazo_maximo) THEN 1
                ELSE 0 END
      FROM vanto_fin.especie_cobranca e
      JOIN vanto_ven.parcela_condicao pc ON pc.sequencial_condicao_pagamento = p_condicao::integer
     WHERE e.id_especie_cobranca = p_especie::integer
     GROUP BY e.permite_a_vista, e.permite_a_prazo, e.prazo_maximo), 0)
$$;
