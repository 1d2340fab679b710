-- Package VANTO_FIN.PKG_CLIENTE: credit figures, names, addresses and manual blocks.
--
-- Rules of this stand-in:
-- * A client in network mode (a head-office CNPJ in CGC_MATRIZ and IGNORAR_LIMITE_
--   CREDITO_MATRIZ not 1) shares the credit of its network: the limit is the head
--   office's (the client whose CGC is that CNPJ; the client's own limit when the head
--   office is not registered), and debit and pending orders are summed over every
--   client of the network that is itself in network mode. Other clients have their own limit, debit and orders.
-- * Debit = what is still open of unsettled receivables (VALOR - VALOR_RECEBIDO) and
--   post-dated cheques (VALOR - VALOR_BAIXADO) of companies taking part in credit.
-- * Pending orders = value of orders in situation A or E not yet invoiced, of the
--   given company (0 = every company), leaving out the given order.
-- * A manual block or unblock is a new entry of the client's block history; the
--   latest entry (DATA, then id) is the client's state.
CREATE SCHEMA vanto_fin_pkg_cliente;

-- Clients whose credit is pooled with the given one (the client itself included):
-- a network's few, so the callers' plans reach receivables and orders by client.
CREATE FUNCTION vanto_fin_pkg_cliente.clientes_credito(p_cliente integer)
RETURNS SETOF integer LANGUAGE sql STABLE ROWS 5 AS $$
  SELECT o.codigo_cliente
    FROM vanto_fin.cliente c
    JOIN vanto_fin.cliente o
      ON o.codigo_cliente = c.codigo_cliente
      OR (c.cgc_matriz IS NOT NULL AND COALESCE(c.ignorar_limite_credito_matriz, 0) <> 1
          AND COALESCE(o.ignorar_limite_credito_matriz, 0) <> 1
          AND (o.cgc_matriz = c.cgc_matriz OR o.cgc = c.cgc_matriz))
   WHERE c.codigo_cliente = p_cliente
$$;

CREATE FUNCTION vanto_fin_pkg_cliente.limite_credito(p_cliente numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(
           (SELECT m.limite_credito
              FROM vanto_fin.cliente m
             WHERE c.cgc_matriz IS NOT NULL AND COALESCE(c.ignorar_limite_credito_matriz, 0) <> 1
               AND m.cgc = c.cgc_matriz
             ORDER BY (m.cgc_matriz IS NULL OR m.cgc_matriz = m.cgc) DESC, m.codigo_cliente
             LIMIT 1),
           c.limite_credito, 0)
    FROM vanto_fin.cliente c
   WHERE c.codigo_cliente = p_cliente::integer
$$;

CREATE FUNCTION vanto_fin_pkg_cliente.valor_debito(p_cliente numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT sum(t.valor - COALESCE(t.valor_recebido, 0))
                     FROM vanto_fin.titulo_receber t
                     JOIN vanto_fis.empresa e ON e.codigo_empresa = t.codigo_empresa
                    WHERE t.codigo_cliente IN (SELECT vanto_fin_pkg_cliente.clientes_credito(p_cliente::integer))
                      AND t.data_baixa IS NULL AND e.participa_credito_cobranca = 1), 0)
       + COALESCE((SELECT sum(q.valor - COALESCE(q.valor_baixado, 0))
                     FROM vanto_fin.cheque_pre q
                     JOIN vanto_fis.empresa e ON e.codigo_empresa = q.codigo_empresa
                    WHERE q.codigo_cliente IN (SELECT vanto_fin_pkg_cliente.clientes_credito(p_cliente::integer))
                      AND q.data_baixa IS NULL AND e.participa_credito_cobranca = 1), 0)
$$;

CREATE FUNCTION vanto_fin_pkg_cliente.pedidos_pendentes(p_cliente numeric, p_empresa numeric,
                                                        p_pedido numeric DEFAULT 0) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(sum(vanto_ven.valor_pedido(p.sequencial_pedido)), 0)
    FROM vanto_ven.pedido p
   WHERE p.codigo_cliente IN (SELECT vanto_fin_pkg_cliente.clientes_credito(p_cliente::integer))
     AND (COALESCE(p_empresa, 0) = 0 OR p.codigo_empresa = p_empresa::integer)
     AND p.situacao IN ('A', 'E')
     AND p.data_faturamento IS NULL
     AND p.sequencial_pedido <> COALESCE(p_pedido, 0)
$$;

-- Address text of a delivery place, or of the client's main address when none.
CREATE FUNCTION vanto_fin_pkg_cliente.retorna_local_entrega(p_cliente numeric, p_local numeric)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT left(concat_ws(' - ',
                NULLIF(concat_ws(', ', NULLIF(e.endereco, ''), NULLIF(e.numero, '')), ''),
                NULLIF(e.bairro, ''),
                NULLIF(concat_ws('/', NULLIF(e.cidade, ''), NULLIF(e.uf, '')), ''),
                CASE WHEN e.cep IS NOT NULL THEN 'CEP ' || e.cep END), 200)
    FROM (SELECT l.endereco, l.numero, l.bairro, l.cidade, l.uf, l.cep
            FROM vanto_fin.local_entrega l
           WHERE p_local IS NOT NULL AND l.sequencial_local_entrega = p_local::integer
             AND l.codigo_cliente = p_cliente::integer
          UNION ALL
          SELECT c.endereco, c.numero, c.bairro, c.cidade, c.uf, c.cep
            FROM vanto_fin.cliente c
           WHERE c.codigo_cliente = p_cliente::integer
             AND (p_local IS NULL OR NOT EXISTS (SELECT 1 FROM vanto_fin.local_entrega l
                                                 WHERE l.sequencial_local_entrega = p_local::integer
                                                   AND l.codigo_cliente = p_cliente::integer))) e
   LIMIT 1
$$;

-- Name shown for a client under the company's naming parameter (R legal, else trade).
CREATE FUNCTION vanto_fin_pkg_cliente.retorna_nome_cliente(p_cliente numeric, p_empresa numeric)
RETURNS text LANGUAGE sql STABLE AS $$
  SELECT left(CASE WHEN COALESCE(pa.tipo_nome_cliente, 'F') = 'R'
                   THEN COALESCE(c.razao_social, c.nome_fantazia)
                   ELSE COALESCE(c.nome_fantazia, c.razao_social) END, 60)
    FROM vanto_fin.cliente c
    LEFT JOIN vanto_ven.parametros pa ON pa.codigo_empresa = p_empresa::integer
   WHERE c.codigo_cliente = p_cliente::integer
$$;

-- Average delay in days of the client's receivables: 'A' settled and open ones
-- (open ones up to today), any other kind settled ones only.
CREATE FUNCTION vanto_fin_pkg_cliente.media_dias_atraso(p_cliente numeric, p_tipo text DEFAULT 'A')
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE(round(avg(GREATEST(0, extract(day FROM
             COALESCE(t.data_baixa, date_trunc('day', vanto.sysdate())) - t.data_vencimento)))), 0)
    FROM vanto_fin.titulo_receber t
   WHERE t.codigo_cliente = p_cliente::integer
     AND (t.data_baixa IS NOT NULL OR (p_tipo = 'A' AND t.data_vencimento < date_trunc('day', vanto.sysdate())))
$$;

CREATE FUNCTION vanto_fin_pkg_cliente.bloqueio_desbloqueio_manual(
  p_codigo_cliente numeric, p_motivo text, p_tipo_motivo numeric, p_tipo text,
  p_sequencial_situacao_anterior numeric, p_codigo_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  -- the keys as the columns' type, so that the lookups use their index; a key that
  -- is not whole names no row (as before), not the one it would be rounded to
  v_cliente  integer := CASE WHEN p_codigo_cliente = trunc(p_codigo_cliente) THEN p_codigo_cliente END;
  v_situacao integer := CASE WHEN p_sequencial_situacao_anterior = trunc(p_sequencial_situacao_anterior) THEN p_sequencial_situacao_anterior END;
BEGIN
  IF p_tipo IS NULL OR p_tipo NOT IN ('B', 'D') THEN
    RAISE EXCEPTION 'Tipo de bloqueio inválido: %. Use B (bloqueio) ou D (desbloqueio).', COALESCE(p_tipo, '(vazio)');
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vanto_fin.cliente WHERE codigo_cliente = v_cliente) THEN
    RAISE EXCEPTION 'Cliente % não cadastrado.', p_codigo_cliente;
  END IF;
  INSERT INTO vanto_fin.historico_bloqueio_cliente
    (id_historico_bloqueio, codigo_cliente, codigo_empresa, data, tipo, tipo_motivo, motivo, usuario,
     sequencial_situacao_anterior)
  VALUES (nextval('vanto_fin.sq_historico_bloqueio_cliente'), p_codigo_cliente, NULLIF(p_codigo_empresa, 0),
          vanto.sysdate(), p_tipo, p_tipo_motivo, left(p_motivo, 200), vanto.usuario(),
          (SELECT s.sequencial_situacao_cliente FROM vanto_fin.situacao_cliente s
            WHERE s.sequencial_situacao_cliente = v_situacao));
END
$$;
