-- Package VANTO_VEN.PKG_PEDIDO: validation, closing into store orders, cancellation.
--
-- Rules of this stand-in:
-- * VALIDAR_PEDIDO answers null (valid), 'SETAR_INCOMPLETO' (valid, keep it open) or
--   an error text. Order 0 (no order) is 'SETAR_INCOMPLETO', so that nothing is
--   closed. Errors, in this order: order not found; cancelled or invoiced; header
--   without category, price table, payment condition or charge kind; charge kind not
--   allowed with the payment condition; client blocked (latest block event B); an item
--   without unit price. Incomplete: no item with quantity; value below the agent's
--   minimum order for the charge kind, unless the company cuts orders automatically;
--   registry situation N. The second argument does not change the answer.
-- * GERA_PEDIDO_DISTRIBUICAO_REDE: for an order with DISTRIBUICAO_REDE = 1, first
--   undoes earlier store orders (so running it twice leaves one set), then creates one
--   order per store with a distributed quantity (a copy of the header for the store,
--   SEQUENCIAL_PEDIDO_ORIGEM = the order, closed), with the store's quantities of each
--   item; what is left undistributed of an item goes to the order's own client. The
--   order itself is then cancelled with the reserved motive 1. Nothing for other orders.
-- * DESFAZ_PEDIDO_DISTRIB_REDE: deletes the store orders of the order and, when the
--   order was cancelled by the distribution (motive 1), makes it approved again. It
--   refuses, deleting nothing, when a store order has moved on (invoiced, or an item
--   shipped or weighed); so does every caller: reopening, cancelling, regenerating.
-- * CANCELAR: situation C, cancellation date and motive; store orders are undone
--   first. An unknown, invoiced or already cancelled order is refused before anything
--   is undone (an order cancelled by its distribution, motive 1, is not cancelled).
CREATE SCHEMA vanto_ven_pkg_pedido;

CREATE FUNCTION vanto_ven_pkg_pedido.validar_pedido(p_sequencial_pedido numeric, p_opcao numeric DEFAULT NULL)
RETURNS varchar LANGUAGE plpgsql STABLE AS $$
DECLARE
  p        vanto_ven.pedido;
  v_item   text;
  v_minimo numeric;
  v_corte  smallint;
  -- the keys as the columns' type, so that the lookups use their index; a key that
  -- is not whole names no row (as before), not the one it would be rounded to
  v_pedido integer := CASE WHEN p_sequencial_pedido = trunc(p_sequencial_pedido) THEN p_sequencial_pedido END;
BEGIN
  IF COALESCE(p_sequencial_pedido, 0) = 0 THEN
    RETURN 'SETAR_INCOMPLETO';
  END IF;
  SELECT * INTO p FROM vanto_ven.pedido WHERE sequencial_pedido = v_pedido;
  IF NOT FOUND THEN
    RETURN format('Pedido %s não encontrado.', p_sequencial_pedido);
  END IF;
  IF p.situacao = 'C' THEN
    RETURN format('Pedido %s está cancelado e não pode ser fechado.', p.numero_pedido);
  ELSIF p.situacao = 'F' THEN
    RETURN format('Pedido %s já foi faturado.', p.numero_pedido);
  ELSIF p.sequencial_categoria_pedido IS NULL THEN
    RETURN 'Categoria do pedido não informada.';
  ELSIF p.sequencial_tabela_preco IS NULL THEN
    RETURN 'Tabela de preço não informada.';
  ELSIF p.sequencial_condicao_pagamento IS NULL THEN
    RETURN 'Condição de pagamento não informada.';
  ELSIF p.id_especie_cobranca IS NULL THEN
    RETURN 'Espécie de cobrança não informada.';
  END IF;
  IF vanto_fin_pkg_especie_cobranca.especie_cobranca_permitida(p.id_especie_cobranca, p.sequencial_condicao_pagamento) <> 1 THEN
    RETURN 'Espécie de cobrança não permitida para a condição de pagamento do pedido.';
  END IF;
  IF (SELECT h.tipo FROM vanto_fin.historico_bloqueio_cliente h
       WHERE h.codigo_cliente = p.codigo_cliente
       ORDER BY h.data DESC, h.id_historico_bloqueio DESC LIMIT 1) = 'B' THEN
    RETURN format('Cliente %s bloqueado. O pedido não pode ser fechado.', p.codigo_cliente);
  END IF;
  SELECT pr.codigo_produto INTO v_item
    FROM vanto_ven.item_pedido i JOIN vanto_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
   WHERE i.sequencial_pedido = p.sequencial_pedido AND COALESCE(i.rotulo, ' ') <> 'CANCELADO'
     AND i.quantidade > 0 AND COALESCE(i.valor_unitario, 0) <= 0
   ORDER BY i.sequencial_item_pedido LIMIT 1;
  IF v_item IS NOT NULL THEN
    RETURN format('O produto %s está sem valor unitário.', v_item);
  END IF;

  IF NOT EXISTS (SELECT 1 FROM vanto_ven.item_pedido i
                  WHERE i.sequencial_pedido = p.sequencial_pedido AND COALESCE(i.rotulo, ' ') <> 'CANCELADO'
                    AND i.quantidade > 0) THEN
    RETURN 'SETAR_INCOMPLETO';
  END IF;
  SELECT COALESCE(max(e.pedido_minimo), 0) INTO v_minimo
    FROM vanto_fin.especie_cobranca_repres e
   WHERE e.codigo_representante = p.codigo_representante AND e.id_especie_cobranca = p.id_especie_cobranca;
  SELECT pa.corte_automatico_pedido INTO v_corte FROM vanto_ven.parametros pa WHERE pa.codigo_empresa = p.codigo_empresa;
  IF COALESCE(v_corte, 0) <> 1 AND vanto_ven.valor_pedido(p.sequencial_pedido) < v_minimo THEN
    RETURN 'SETAR_INCOMPLETO';
  END IF;
  IF p.situacao_sintegra = 'N' THEN
    RETURN 'SETAR_INCOMPLETO';
  END IF;
  RETURN NULL;
END
$$;

-- Runs as vanto_definer: the module's role removes no order row itself.
CREATE FUNCTION vanto_ven_pkg_pedido.desfaz_pedido_distrib_rede(p_sequencial_pedido numeric) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_loja   varchar;
  v_estado text;
  -- the keys as the columns' type, so that the lookups use their index; a key that
  -- is not whole names no row (as before), not the one it would be rounded to
  v_pedido integer := CASE WHEN p_sequencial_pedido = trunc(p_sequencial_pedido) THEN p_sequencial_pedido END;
BEGIN
  -- store orders are locked first, so that none moves on while they are checked
  PERFORM 1 FROM vanto_ven.pedido WHERE sequencial_pedido_origem = v_pedido
   ORDER BY sequencial_pedido FOR UPDATE;
  SELECT s.numero_pedido, CASE WHEN s.situacao = 'F'
                     OR EXISTS (SELECT 1 FROM vanto_mat.nota_saida n WHERE n.sequencial_pedido = s.sequencial_pedido)
                   THEN 'faturado' ELSE 'expedido' END
    INTO v_loja, v_estado
    FROM vanto_ven.pedido s
   WHERE s.sequencial_pedido_origem = v_pedido
     AND (s.situacao = 'F'
          OR EXISTS (SELECT 1 FROM vanto_mat.nota_saida n WHERE n.sequencial_pedido = s.sequencial_pedido)
          OR EXISTS (SELECT 1 FROM vanto_ven.item_pedido i
                      WHERE i.sequencial_pedido = s.sequencial_pedido
                        AND (i.expedido = 1 OR COALESCE(i.quantidade_expedido, 0) + COALESCE(i.quantidade_peso, 0) > 0)))
   ORDER BY s.sequencial_pedido LIMIT 1;
  IF FOUND THEN
    RAISE EXCEPTION 'O pedido % da rede de lojas já foi %. A distribuição do pedido % não pode ser desfeita.',
      v_loja, v_estado, p_sequencial_pedido;
  END IF;
  DELETE FROM vanto_ven.pedido WHERE sequencial_pedido_origem = v_pedido;
  UPDATE vanto_ven.pedido
     SET situacao = 'A', data_cancelamento = NULL, sequencial_motivo_cancelamento = NULL
   WHERE sequencial_pedido = v_pedido AND situacao = 'C' AND sequencial_motivo_cancelamento = 1;
END
$$;

CREATE FUNCTION vanto_ven_pkg_pedido.gera_pedido_distribuicao_rede(p_sequencial_pedido numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  p        vanto_ven.pedido;
  r        record;
  v_novo   integer;
  -- the keys as the columns' type, so that the lookups use their index; a key that
  -- is not whole names no row (as before), not the one it would be rounded to
  v_pedido integer := CASE WHEN p_sequencial_pedido = trunc(p_sequencial_pedido) THEN p_sequencial_pedido END;
BEGIN
  SELECT * INTO p FROM vanto_ven.pedido WHERE sequencial_pedido = v_pedido FOR UPDATE;
  IF NOT FOUND OR COALESCE(p.distribuicao_rede, 0) <> 1 OR p.sequencial_pedido_origem IS NOT NULL THEN
    RETURN;
  END IF;
  PERFORM vanto_ven_pkg_pedido.desfaz_pedido_distrib_rede(p.sequencial_pedido);

  -- (store, item, quantity) of every filled slot, plus the undistributed remainders
  CREATE TEMP TABLE IF NOT EXISTS distribuicao_loja (
    loja integer, sequencial_item_pedido integer, quantidade numeric) ON COMMIT DROP;
  DELETE FROM distribuicao_loja;
  INSERT INTO distribuicao_loja
  SELECT (s.e ->> ('codigo_cliente_' || s.n))::integer, i.sequencial_item_pedido,
         sum((s.e ->> ('quantidade_' || s.n))::numeric)
    FROM vanto_ven.item_pedido i
    JOIN LATERAL (SELECT to_jsonb(d) AS e, n
                    FROM vanto_ven.pedido_distribuicao_rede d, generate_series(1, 50) n
                   WHERE d.sequencial_item_pedido = i.sequencial_item_pedido) s ON true
   WHERE i.sequencial_pedido = p.sequencial_pedido AND COALESCE(i.rotulo, ' ') <> 'CANCELADO'
     AND (s.e ->> ('codigo_cliente_' || s.n)) IS NOT NULL
     AND COALESCE((s.e ->> ('quantidade_' || s.n))::numeric, 0) > 0
   GROUP BY 1, 2;
  IF NOT EXISTS (SELECT 1 FROM distribuicao_loja) THEN
    RETURN;
  END IF;
  INSERT INTO distribuicao_loja
  SELECT p.codigo_cliente, i.sequencial_item_pedido, i.quantidade - COALESCE(sum(d.quantidade), 0)
    FROM vanto_ven.item_pedido i
    LEFT JOIN distribuicao_loja d ON d.sequencial_item_pedido = i.sequencial_item_pedido
   WHERE i.sequencial_pedido = p.sequencial_pedido AND COALESCE(i.rotulo, ' ') <> 'CANCELADO'
   GROUP BY i.sequencial_item_pedido, i.quantidade
  HAVING i.quantidade - COALESCE(sum(d.quantidade), 0) > 0;

  FOR r IN SELECT DISTINCT loja FROM distribuicao_loja ORDER BY loja LOOP
    v_novo := nextval('vanto_ven.sq_pedido');
    INSERT INTO vanto_ven.pedido
    SELECT (jsonb_populate_record(p, jsonb_build_object(
              'sequencial_pedido', v_novo, 'numero_pedido', v_novo::text, 'codigo_cliente', r.loja,
              'sequencial_pedido_origem', p.sequencial_pedido, 'situacao', 'A', 'fechado', 1,
              'distribuicao_rede', 0, 'sequencial_local_entrega', NULL, 'data_criacao', vanto.sysdate(),
              'cartao_situacao', NULL, 'id_link', NULL, 'url_link', NULL, 'order_number_link', NULL,
              'data_cancelamento', NULL, 'sequencial_motivo_cancelamento', NULL))).*;
    INSERT INTO vanto_ven.item_pedido
    SELECT (jsonb_populate_record(i, jsonb_build_object(
              'sequencial_item_pedido', nextval('vanto_ven.sq_item_pedido'), 'sequencial_pedido', v_novo,
              'quantidade', d.quantidade, 'quantidade_original', d.quantidade))).*
      FROM distribuicao_loja d
      JOIN vanto_ven.item_pedido i ON i.sequencial_item_pedido = d.sequencial_item_pedido
     WHERE d.loja = r.loja
     ORDER BY i.sequencial_item_pedido;
  END LOOP;

  UPDATE vanto_ven.pedido
     SET situacao = 'C', data_cancelamento = vanto.sysdate(), sequencial_motivo_cancelamento = 1
   WHERE sequencial_pedido = p.sequencial_pedido;
END
$$;

CREATE FUNCTION vanto_ven_pkg_pedido.cancelar(p_sequencial_pedido numeric, p_data timestamp without time zone,
                                              p_sequencial_motivo numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_situacao varchar;
  v_motivo   numeric;
  -- the keys as the columns' type, so that the lookups use their index; a key that
  -- is not whole names no row (as before), not the one it would be rounded to
  v_pedido    integer := CASE WHEN p_sequencial_pedido = trunc(p_sequencial_pedido) THEN p_sequencial_pedido END;
  v_motivo_id integer := CASE WHEN p_sequencial_motivo = trunc(p_sequencial_motivo) THEN p_sequencial_motivo END;
BEGIN
  SELECT situacao, sequencial_motivo_cancelamento INTO v_situacao, v_motivo
    FROM vanto_ven.pedido WHERE sequencial_pedido = v_pedido FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Pedido % não encontrado.', p_sequencial_pedido;
  ELSIF v_situacao = 'F' THEN
    RAISE EXCEPTION 'Pedido % já foi faturado e não pode ser cancelado.', p_sequencial_pedido;
  ELSIF v_situacao = 'C' AND COALESCE(v_motivo, 0) <> 1 THEN
    -- motive 1 is an order replaced by its store orders, not one cancelled
    RAISE EXCEPTION 'Pedido % já está cancelado.', p_sequencial_pedido;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vanto_ven.motivo_cancelamento WHERE sequencial_motivo_cancelamento = v_motivo_id) THEN
    RAISE EXCEPTION 'Motivo de cancelamento % não cadastrado.', p_sequencial_motivo;
  END IF;
  PERFORM vanto_ven_pkg_pedido.desfaz_pedido_distrib_rede(p_sequencial_pedido);
  UPDATE vanto_ven.pedido
     SET situacao = 'C', data_cancelamento = COALESCE(p_data, vanto.sysdate()),
         sequencial_motivo_cancelamento = p_sequencial_motivo,
         data_alteracao = vanto.sysdate(), usuario_alteracao = vanto.usuario()
   WHERE sequencial_pedido = v_pedido;
END
$$;

-- Due dates of the instalments (delivery date plus each instalment's days, moved off
-- weekends), as 'dd/mm/yyyy' texts separated by ' - '.
CREATE FUNCTION vanto_ven_pkg_pedido.vencimento_titulos(p_data_entrega timestamp without time zone,
    p_condicao numeric, p_empresa numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT left(string_agg(to_char(vanto_fin_pkg_financeiro.vencimento_prorrogado(p_empresa,
                  date_trunc('day', COALESCE(p_data_entrega, vanto.sysdate())) + pc.dias * interval '1 day'),
                  'DD/MM/YYYY'), ' - ' ORDER BY pc.numero_parcela), 100)
    FROM vanto_ven.parcela_condicao pc
   WHERE pc.sequencial_condicao_pagamento = p_condicao::integer
$$;

-- The pre-authorised amount follows the order value; nothing to refresh here.
CREATE FUNCTION vanto_ven_pkg_pedido.atualiza_perc_pre_autorizacao(p_sequencial_pedido numeric) RETURNS void
LANGUAGE sql AS $$ SELECT $$;

-- Amount to pre-authorise for a card payment link: the order value.
CREATE FUNCTION vanto_ven_pkg_pedido.busca_valor_pre_autorizacao(p_sequencial_pedido numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$ SELECT round(vanto_ven.valor_pedido(p_sequencial_pedido::integer), 2) $$;

-- Notifications are not sent by this database.
CREATE FUNCTION vanto_ven_pkg_pedido.inserir_notificacao_link_pgto(p_sequencial_pedido numeric) RETURNS void
LANGUAGE sql AS $$ SELECT $$;
