-- Top-level units of schema VANTO_VEN, and the slot keeping of store distributions.

-- Invoice numbers of an order, comma separated (cancelled invoices left out).
CREATE FUNCTION vanto_ven.notas_pedido(p_pedido numeric) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT string_agg(n.nota_saida::text, ', ' ORDER BY n.nota_saida)
    FROM vanto_mat.nota_saida n
   WHERE n.sequencial_pedido = p_pedido::integer AND n.situacao <> 'C'
$$;

-- Invoice number a cheque paid: the invoice of the order of the client's title due on
-- the cheque's due date, when there is one.
CREATE FUNCTION vanto_ven.nota_saida_cheque(p_cheque numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT max(n.nota_saida)
    FROM vanto_fin.cheque_pre q
    JOIN vanto_fin.titulo_receber t ON t.codigo_cliente = q.codigo_cliente AND t.data_vencimento = q.vencimento
    JOIN vanto_fin.relacionamento_titulo_receber r ON r.sequencial_titulo_receber = t.sequencial_titulo_receber
    JOIN vanto_mat.nota_saida n ON n.sequencial_nota_saida = r.sequencial_nota_saida
                                OR (r.sequencial_nota_saida IS NULL AND n.sequencial_pedido = r.sequencial_pedido)
   WHERE q.sequencial_cheque_pre = p_cheque::integer
$$;

-- Stores of a distribution are written into slot 50 and moved from there, after each
-- statement, to a slot of their own: the store's slot when it already has one in the
-- order, else the first slot free on every row of the order (its old quantities are
-- cleared), else it stays in slot 50. A slot thus holds the same store on every row.
CREATE FUNCTION vanto_ven.distribuicao_rede_ocupa_slot() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  r       record;
  v_slot  integer;
  v_itens integer[];
BEGIN
  IF pg_trigger_depth() > 1 THEN
    RETURN NULL;
  END IF;
  FOR r IN
    SELECT DISTINCT i.sequencial_pedido, n.codigo_cliente_50 AS loja
      FROM novos n
      JOIN vanto_ven.item_pedido i ON i.sequencial_item_pedido = n.sequencial_item_pedido
     WHERE n.codigo_cliente_50 IS NOT NULL
  LOOP
    SELECT array_agg(sequencial_item_pedido) INTO v_itens
      FROM vanto_ven.item_pedido WHERE sequencial_pedido = r.sequencial_pedido;
    -- the store's own slot, else the first free one
    SELECT s INTO v_slot
      FROM generate_series(1, 49) s
     WHERE NOT EXISTS (
             SELECT 1 FROM vanto_ven.pedido_distribuicao_rede d
              WHERE d.sequencial_item_pedido = ANY (v_itens)
                AND (to_jsonb(d) ->> ('codigo_cliente_' || s)) IS NOT NULL
                AND (to_jsonb(d) ->> ('codigo_cliente_' || s))::integer <> r.loja)
     ORDER BY EXISTS (
             SELECT 1 FROM vanto_ven.pedido_distribuicao_rede d
              WHERE d.sequencial_item_pedido = ANY (v_itens)
                AND (to_jsonb(d) ->> ('codigo_cliente_' || s))::integer = r.loja) DESC, s
     LIMIT 1;
    IF v_slot IS NULL THEN
      CONTINUE;
    END IF;
    IF EXISTS (SELECT 1 FROM vanto_ven.pedido_distribuicao_rede d
                WHERE d.sequencial_item_pedido = ANY (v_itens)
                  AND (to_jsonb(d) ->> ('codigo_cliente_' || v_slot))::integer = r.loja) THEN
      EXECUTE format('UPDATE vanto_ven.pedido_distribuicao_rede SET codigo_cliente_%s = $1, codigo_cliente_50 = NULL
                       WHERE sequencial_item_pedido = ANY ($2) AND codigo_cliente_50 = $1', v_slot)
        USING r.loja, v_itens;
    ELSE
      EXECUTE format('UPDATE vanto_ven.pedido_distribuicao_rede SET codigo_cliente_%s = $1, quantidade_%s = NULL,
                             codigo_cliente_50 = NULL
                       WHERE sequencial_item_pedido = ANY ($2)', v_slot, v_slot)
        USING r.loja, v_itens;
    END IF;
  END LOOP;
  RETURN NULL;
END
$$;

CREATE TRIGGER distribuicao_rede_ocupa_slot_upd
  AFTER UPDATE ON vanto_ven.pedido_distribuicao_rede
  REFERENCING NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION vanto_ven.distribuicao_rede_ocupa_slot();
CREATE TRIGGER distribuicao_rede_ocupa_slot_ins
  AFTER INSERT ON vanto_ven.pedido_distribuicao_rede
  REFERENCING NEW TABLE AS novos
  FOR EACH STATEMENT EXECUTE FUNCTION vanto_ven.distribuicao_rede_ocupa_slot();

-- Takes an order for alteration by this session. Null when taken (or already held
-- here); else the message naming who holds it and since when. A holder whose
-- session has ended holds nothing. Owned by vanto_definer, which alone writes the
-- table and reads other sessions' start times.
CREATE FUNCTION vanto_ven.reserva_pedido_alteracao(p_sequencial_pedido numeric) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_pedido integer := CASE WHEN p_sequencial_pedido = trunc(p_sequencial_pedido) THEN p_sequencial_pedido END;
  v_sessao uuid := vanto.sessao_id();
  r        vanto_ven.pedido_alteracao;
BEGIN
  IF v_pedido IS NULL THEN
    RETURN NULL;
  END IF;
  -- two sessions taking one order at once: the second waits for the first
  PERFORM pg_catalog.pg_advisory_xact_lock(35, v_pedido);
  SELECT * INTO r FROM vanto_ven.pedido_alteracao WHERE sequencial_pedido = v_pedido;
  IF FOUND AND r.sessao <> v_sessao THEN
    PERFORM pg_catalog.pg_stat_clear_snapshot();
    IF EXISTS (SELECT 1 FROM pg_catalog.pg_stat_get_activity(NULL) a
                WHERE a.backend_start IS NOT NULL AND vanto.id_sessao(a.pid, a.backend_start) = r.sessao) THEN
      RETURN pg_catalog.format('Pedido %s em alteração por %s desde %s.', p_sequencial_pedido, r.usuario,
                               pg_catalog.to_char(r.desde, 'HH24:MI'));
    END IF;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM vanto_ven.pedido WHERE sequencial_pedido = v_pedido) THEN
    RETURN NULL;
  END IF;
  INSERT INTO vanto_ven.pedido_alteracao (sequencial_pedido, sessao, usuario, desde)
  VALUES (v_pedido, v_sessao, vanto.usuario(), pg_catalog.date_trunc('second', pg_catalog.clock_timestamp()))
  ON CONFLICT (sequencial_pedido) DO UPDATE
    SET sessao = EXCLUDED.sessao, usuario = EXCLUDED.usuario, desde = EXCLUDED.desde
    WHERE vanto_ven.pedido_alteracao.sessao <> EXCLUDED.sessao;
  RETURN NULL;
END
$$;

-- Gives back an order this session took for alteration.
CREATE FUNCTION vanto_ven.libera_pedido_alteracao(p_sequencial_pedido numeric) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  DELETE FROM vanto_ven.pedido_alteracao
   WHERE sequencial_pedido = CASE WHEN p_sequencial_pedido = trunc(p_sequencial_pedido) THEN p_sequencial_pedido END
     AND sessao = vanto.sessao_id();
END
$$;

-- Why an order may no longer be written by the module, or null while it is open: an
-- invoiced or cancelled order (an order replaced by its store orders, cancelled
-- with motive 1, stays open), or one of a company the login may not use.
CREATE FUNCTION vanto_ven.pedido_fechado_para_alteracao(p vanto_ven.pedido) RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT CASE
           WHEN p.situacao = 'F' THEN format('Pedido %s faturado: não pode mais ser alterado.', p.numero_pedido)
           WHEN p.situacao = 'C' AND COALESCE(p.sequencial_motivo_cancelamento, 0) <> 1
             THEN format('Pedido %s cancelado: não pode mais ser alterado.', p.numero_pedido)
           WHEN NOT EXISTS (SELECT 1 FROM vanto.empresas_permitidas e
                             WHERE e.usuario = vanto.usuario() AND e.empresa = p.codigo_empresa)
             THEN format('Pedido %s é da empresa %s, que o usuário %s não pode usar.', p.numero_pedido,
                         p.codigo_empresa, vanto.usuario())
         END
$$;

-- The module's role writes items only of open orders of a company it may use. The
-- order is read under a share lock, so that a cancellation or an invoicing either
-- waits for the write or is seen by it. Items of closed orders take only what the
-- cuts list writes on them (discarded, rescued).
CREATE FUNCTION vanto_ven.item_pedido_confere_pedido() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  p        vanto_ven.pedido;
  v_motivo text;
  v_cortes text[] := ARRAY['data_descarte', 'usuario_descarte', 'quantidade_resgatada'];
BEGIN
  IF current_user <> 'vanto_user' THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP = 'UPDATE' AND NEW.sequencial_pedido = OLD.sequencial_pedido
     AND to_jsonb(NEW) - v_cortes = to_jsonb(OLD) - v_cortes THEN
    RETURN NEW;
  END IF;
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    SELECT * INTO p FROM vanto_ven.pedido WHERE sequencial_pedido = OLD.sequencial_pedido FOR SHARE;
    v_motivo := vanto_ven.pedido_fechado_para_alteracao(p);
  END IF;
  IF v_motivo IS NULL AND TG_OP IN ('INSERT', 'UPDATE') THEN
    SELECT * INTO p FROM vanto_ven.pedido WHERE sequencial_pedido = NEW.sequencial_pedido FOR SHARE;
    IF FOUND THEN
      v_motivo := vanto_ven.pedido_fechado_para_alteracao(p);
    END IF;
  END IF;
  IF v_motivo IS NOT NULL THEN
    RAISE EXCEPTION '%', v_motivo USING ERRCODE = '55000';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
CREATE TRIGGER item_pedido_confere_pedido
  BEFORE INSERT OR UPDATE OR DELETE ON vanto_ven.item_pedido
  FOR EACH ROW EXECUTE FUNCTION vanto_ven.item_pedido_confere_pedido();

-- Nor does it change or remove a closed order, but for its card payment's columns
-- (the payment steps follow the payment service whatever the order's state).
CREATE FUNCTION vanto_ven.pedido_confere_aberto() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_motivo text;
  v_cartao text[] := ARRAY['cartao_situacao', 'id_link', 'url_link', 'order_number_link', 'data_alteracao'];
BEGIN
  IF current_user <> 'vanto_user' THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  IF TG_OP = 'UPDATE' AND to_jsonb(NEW) - v_cartao = to_jsonb(OLD) - v_cartao THEN
    RETURN NEW;
  END IF;
  v_motivo := vanto_ven.pedido_fechado_para_alteracao(OLD);
  IF v_motivo IS NOT NULL THEN
    RAISE EXCEPTION '%', v_motivo USING ERRCODE = '55000';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END
$$;
CREATE TRIGGER pedido_confere_aberto
  BEFORE UPDATE OR DELETE ON vanto_ven.pedido
  FOR EACH ROW EXECUTE FUNCTION vanto_ven.pedido_confere_aberto();

-- A row of an order's card-transaction history, as the payment steps write it after
-- the service answered: only for an order whose charge kind goes through an
-- integration API. Owned by vanto_definer; the module's role writes no history row
-- itself.
CREATE FUNCTION vanto_ven.inclui_historico_transacao_cartao(
    p_sequencial_pedido numeric, p_operacao text, p_data_evento timestamp without time zone,
    p_vigencia_autorizacao timestamp without time zone,
    p_vigencia_horas integer, p_valor numeric, p_status smallint, p_bandeira text, p_codigo_autorizacao text,
    p_link_preautorizacao text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_pedido integer := CASE WHEN p_sequencial_pedido = trunc(p_sequencial_pedido) THEN p_sequencial_pedido END;
  v_agora  timestamp(0) without time zone := vanto.sysdate();
BEGIN
  IF NOT EXISTS (SELECT 1 FROM vanto_ven.pedido p
                   JOIN vanto_fin.especie_cobranca e ON e.id_especie_cobranca = p.id_especie_cobranca
                  WHERE p.sequencial_pedido = v_pedido AND e.id_integracao_api IS NOT NULL) THEN
    RAISE EXCEPTION 'Pedido % sem cobrança por cartão integrada: histórico de transação não registrado.',
      p_sequencial_pedido USING ERRCODE = '42501';
  END IF;
  INSERT INTO vanto_ven.historico_transacao_cartao
         (id_historico_transacao_cartao, sequencial_pedido, operacao, data, data_evento, vigencia_autorizacao, valor,
          status, bandeira, codigo_autorizacao, link_preautorizacao)
  VALUES (nextval('vanto_ven.sq_historico_transacao_cartao'), v_pedido, p_operacao, v_agora,
          COALESCE(p_data_evento, v_agora),
          COALESCE(p_vigencia_autorizacao, v_agora) + p_vigencia_horas * interval '1 hour',
          p_valor, p_status, p_bandeira, p_codigo_autorizacao, p_link_preautorizacao);
END
$$;

-- Removes an order the attendance gives up (its items and distribution go with it):
-- not an invoiced one, nor one of a company the login may not use. Owned by
-- vanto_definer: the module's role removes no order row itself.
CREATE FUNCTION vanto_ven.descarta_pedido(p_sequencial_pedido numeric) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  p        vanto_ven.pedido;
  v_motivo text;
BEGIN
  SELECT * INTO p FROM vanto_ven.pedido
   WHERE sequencial_pedido = CASE WHEN p_sequencial_pedido = trunc(p_sequencial_pedido) THEN p_sequencial_pedido END
     FOR UPDATE;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF p.situacao = 'C' THEN
    p.situacao := 'A';
  END IF;
  v_motivo := vanto_ven.pedido_fechado_para_alteracao(p);
  IF v_motivo IS NOT NULL THEN
    RAISE EXCEPTION '%', v_motivo USING ERRCODE = '55000';
  END IF;
  DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = p.sequencial_pedido;
END
$$;

-- An order enters with the sales team of the user who types it (the first team the
-- user belongs to) unless it names one; the sales panel lists the team's orders.
CREATE FUNCTION vanto_ven.pedido_equipe_venda() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF NEW.id_equipe_venda IS NULL THEN
    SELECT min(u.id_equipe_venda) INTO NEW.id_equipe_venda
      FROM vanto_ven.equipe_venda_usuario u
     WHERE u.username = coalesce(NEW.usuario_digitacao, vanto.usuario());
  END IF;
  RETURN NEW;
END
$$;

CREATE TRIGGER pedido_equipe_venda
  BEFORE INSERT ON vanto_ven.pedido
  FOR EACH ROW EXECUTE FUNCTION vanto_ven.pedido_equipe_venda();
