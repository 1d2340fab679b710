-- Top-level units of schema VANTO.

-- Session-private rows of sessions that have ended (they are never seen again).
-- One statement clears both tables, and the live sessions are read after its
-- snapshot (the statistics snapshot of the transaction is dropped first): a session
-- whose rows the statement sees had started before it, so it is found alive and
-- its rows stay. A module session that may still be replaced after a lost
-- connection (vanto.sessao_repasse) keeps its rows for the grace period of
-- vanto.carencia_repasse() from when it is first found ended. Runs with the rights
-- of vanto_definer, the only role that reads other sessions' start times and
-- reaches the tables behind the views.
CREATE FUNCTION vanto.limpa_sessoes_encerradas() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_agora timestamp with time zone := pg_catalog.clock_timestamp();
BEGIN
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  WITH vivas AS (
         SELECT vanto.id_sessao(a.pid, a.backend_start) AS sessao
           FROM pg_catalog.pg_stat_get_activity(NULL) a
          WHERE a.backend_start IS NOT NULL),
       em_carencia AS (
         SELECT r.sessao FROM vanto.sessao_repasse r
          WHERE r.encerrada_em IS NULL OR r.encerrada_em > v_agora - vanto.carencia_repasse()),
       encerradas AS (
         UPDATE vanto.sessao_repasse r SET encerrada_em = v_agora
          WHERE r.encerrada_em IS NULL AND NOT EXISTS (SELECT 1 FROM vivas v WHERE v.sessao = r.sessao)),
       vencidas AS (
         DELETE FROM vanto.sessao_repasse r WHERE r.encerrada_em <= v_agora - vanto.carencia_repasse()),
       lista AS (
         DELETE FROM vanto.clausula_in_sessao s
          WHERE NOT EXISTS (SELECT 1 FROM vivas v WHERE v.sessao = s.sessao)
            AND NOT EXISTS (SELECT 1 FROM em_carencia c WHERE c.sessao = s.sessao))
  DELETE FROM vanto_crm.temp_item_pedido_sessao s
   WHERE NOT EXISTS (SELECT 1 FROM vivas v WHERE v.sessao = s.sessao)
     AND NOT EXISTS (SELECT 1 FROM em_carencia c WHERE c.sessao = s.sessao);
END
$$;

-- How long an ended module session's private rows wait for the session that
-- replaces it: well beyond the module's reconnection bound.
CREATE FUNCTION vanto.carencia_repasse() RETURNS interval
LANGUAGE sql IMMUTABLE AS $$ SELECT interval '5 minutes' $$;

-- Registers this session for a handover of its private rows and gives it a new
-- secret, of which only the hash is kept. Runs as vanto_definer, owner of the table.
CREATE FUNCTION vanto.abre_repasse_sessao(OUT id_sessao uuid, OUT segredo text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  id_sessao := vanto.sessao_id();
  segredo := pg_catalog.encode(public.gen_random_bytes(32), 'hex');
  INSERT INTO vanto.sessao_repasse AS r (sessao, usuario, segredo_hash)
  VALUES (id_sessao, vanto.usuario(), pg_catalog.encode(pg_catalog.sha256(pg_catalog.convert_to(segredo, 'UTF8')), 'hex'))
  ON CONFLICT (sessao) DO UPDATE SET usuario = EXCLUDED.usuario, segredo_hash = EXCLUDED.segredo_hash,
                                     encerrada_em = NULL;
END
$$;

-- Moves the private rows of an ended session of the same login to this session,
-- for a caller that shows that session's secret; the rows moved. Refused, with one
-- message whatever the cause, for a session still alive, unknown, of another login,
-- or a wrong secret. Runs as vanto_definer.
CREATE FUNCTION vanto.assume_sessao(p_sessao uuid, p_segredo text) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_atual uuid := vanto.sessao_id();
  v_itens integer;
  v_lista integer;
BEGIN
  -- a session that has just ended may still be leaving: waited for a moment
  FOR i IN 1..60 LOOP
    PERFORM pg_catalog.pg_stat_clear_snapshot();
    EXIT WHEN NOT EXISTS (SELECT 1 FROM pg_catalog.pg_stat_get_activity(NULL) a
                           WHERE a.backend_start IS NOT NULL AND vanto.id_sessao(a.pid, a.backend_start) = p_sessao);
    PERFORM pg_catalog.pg_sleep(0.05);
  END LOOP;
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  IF p_sessao IS NULL OR p_segredo IS NULL OR p_sessao = v_atual
     OR NOT EXISTS (SELECT 1 FROM vanto.sessao_repasse r
                     WHERE r.sessao = p_sessao AND r.usuario = vanto.usuario()
                       AND r.segredo_hash = pg_catalog.encode(pg_catalog.sha256(pg_catalog.convert_to(p_segredo, 'UTF8')), 'hex'))
     OR EXISTS (SELECT 1 FROM pg_catalog.pg_stat_get_activity(NULL) a
                 WHERE a.backend_start IS NOT NULL AND vanto.id_sessao(a.pid, a.backend_start) = p_sessao) THEN
    RAISE EXCEPTION 'Os dados da sessão anterior não podem ser assumidos por esta sessão' USING ERRCODE = '42501';
  END IF;
  DELETE FROM vanto.sessao_repasse r WHERE r.sessao = p_sessao;
  UPDATE vanto_crm.temp_item_pedido_sessao s SET sessao = v_atual WHERE s.sessao = p_sessao;
  GET DIAGNOSTICS v_itens = ROW_COUNT;
  UPDATE vanto.clausula_in_sessao s SET sessao = v_atual WHERE s.sessao = p_sessao;
  GET DIAGNOSTICS v_lista = ROW_COUNT;
  RETURN v_itens + v_lista;
END
$$;

-- Fills a keyed list of this session with many numbers in one statement, in the
-- order given. The view's default and check would ask for the session's identity
-- once a row; here it is read once. Runs as vanto_definer, which may write the
-- table behind the view, and writes only the caller's own session.
CREATE FUNCTION vanto.insere_clausula_in_numeros(p_chave integer, p_numeros numeric[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_sessao uuid := vanto.sessao_id();
BEGIN
  INSERT INTO vanto.clausula_in_sessao (sessao, chave, numero)
  SELECT v_sessao, p_chave, l.n FROM unnest(p_numeros) WITH ORDINALITY AS l (n, i) ORDER BY l.i;
END
$$;

-- Session language and number/date formats; also clears what ended sessions left.
CREATE FUNCTION vanto.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM vanto.limpa_sessoes_encerradas();
  PERFORM set_config('DateStyle', 'ISO, DMY', false);
  PERFORM set_config('IntervalStyle', 'postgres', false);
  PERFORM set_config('extra_float_digits', '1', false);
END
$$;

-- Checks the password of a protected role before the session switches to it.
-- Raises the ERP's error for an unknown role or a wrong password.
CREATE FUNCTION vanto.habilitar_papel(p_papel text, p_senha text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_hash text;
BEGIN
  SELECT p.senha_hash INTO v_hash FROM vanto.papel_senha p WHERE p.papel = upper(p_papel);
  IF v_hash IS NULL OR p_senha IS NULL OR public.crypt(p_senha, v_hash) <> v_hash THEN
    RAISE EXCEPTION 'ORA-01979: senha ausente ou inválida para o papel ''%''', upper(p_papel)
      USING ERRCODE = '28P01';
  END IF;
END
$$;

-- The digits of a code, in order ('A-12.3' gives '123'); null stays null.
CREATE FUNCTION vanto.so_numero(p_codigo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(p_codigo, '[^0-9]', '', 'g')
$$;
