-- Package VANTO_FIN.PKG_CLIENTE_ACUMULO_DEBITO: purchase and debit figures of a client.
-- Last purchase = the client's latest order not cancelled; accumulation = the largest
-- sum of titles open on one due date; overdue / to fall due = open titles due before /
-- from today; falling due ("vincendo") = open titles due in the next 30 days.
CREATE SCHEMA vanto_fin_pkg_cliente_acumulo_debito;

CREATE FUNCTION vanto_fin_pkg_cliente_acumulo_debito.data_ultima_compra(p_cliente numeric)
RETURNS timestamp(0) without time zone LANGUAGE sql STABLE AS $$
  SELECT max(p.data_emissao) FROM vanto_ven.pedido p
   WHERE p.codigo_cliente = p_cliente::integer AND p.situacao <> 'C'
$$;

CREATE FUNCTION vanto_fin_pkg_cliente_acumulo_debito.valor_ultima_compra(p_cliente numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT vanto_ven.valor_pedido(p.sequencial_pedido) FROM vanto_ven.pedido p
                    WHERE p.codigo_cliente = p_cliente::integer AND p.situacao <> 'C'
                    ORDER BY p.data_emissao DESC, p.sequencial_pedido DESC LIMIT 1), 0)
$$;

CREATE FUNCTION vanto_fin_pkg_cliente_acumulo_debito.valor_maior_acumulo(p_cliente numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE(max(s), 0) FROM (
    SELECT sum(t.valor) AS s FROM vanto_fin.titulo_receber t
     WHERE t.codigo_cliente = p_cliente::integer GROUP BY t.data_vencimento) x
$$;

CREATE FUNCTION vanto_fin_pkg_cliente_acumulo_debito.data_maior_acumulo(p_cliente numeric)
RETURNS timestamp(0) without time zone LANGUAGE sql STABLE AS $$
  SELECT t.data_vencimento FROM vanto_fin.titulo_receber t
   WHERE t.codigo_cliente = p_cliente::integer
   GROUP BY t.data_vencimento ORDER BY sum(t.valor) DESC, t.data_vencimento DESC LIMIT 1
$$;

CREATE FUNCTION vanto_fin_pkg_cliente_acumulo_debito.valor_debito_vencido(p_cliente numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE(sum(t.valor - t.valor_recebido), 0) FROM vanto_fin.titulo_receber t
   WHERE t.codigo_cliente = p_cliente::integer AND t.data_baixa IS NULL
     AND t.data_vencimento < date_trunc('day', vanto.sysdate())
$$;

CREATE FUNCTION vanto_fin_pkg_cliente_acumulo_debito.valor_debito_a_vencer(p_cliente numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE(sum(t.valor - t.valor_recebido), 0) FROM vanto_fin.titulo_receber t
   WHERE t.codigo_cliente = p_cliente::integer AND t.data_baixa IS NULL
     AND t.data_vencimento >= date_trunc('day', vanto.sysdate())
$$;

CREATE FUNCTION vanto_fin_pkg_cliente_acumulo_debito.valor_debito_vincendo(p_cliente numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT COALESCE(sum(t.valor - t.valor_recebido), 0) FROM vanto_fin.titulo_receber t
   WHERE t.codigo_cliente = p_cliente::integer AND t.data_baixa IS NULL
     AND t.data_vencimento >= date_trunc('day', vanto.sysdate())
     AND t.data_vencimento < date_trunc('day', vanto.sysdate()) + interval '30 days'
$$;
