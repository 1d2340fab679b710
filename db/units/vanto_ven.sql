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
