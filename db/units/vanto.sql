-- Top-level units of schema VANTO.

-- Session-private rows of sessions that have ended (they are never seen again).
-- One statement clears both tables, and the live sessions are read after its
-- snapshot (the statistics snapshot of the transaction is dropped first): a session
-- whose rows the statement sees had started before it, so it is found alive and
-- its rows stay. Runs with the rights of vanto_definer, the only role that reads
-- other sessions' start times and reaches the tables behind the views.
CREATE FUNCTION vanto.limpa_sessoes_encerradas() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM pg_catalog.pg_stat_clear_snapshot();
  WITH vivas AS (
         SELECT vanto.id_sessao(a.pid, a.backend_start) AS sessao
           FROM pg_catalog.pg_stat_get_activity(NULL) a
          WHERE a.backend_start IS NOT NULL),
       lista AS (
         DELETE FROM vanto.clausula_in_sessao s
          WHERE NOT EXISTS (SELECT 1 FROM vivas v WHERE v.sessao = s.sessao))
  DELETE FROM vanto_crm.temp_item_pedido_sessao s
   WHERE NOT EXISTS (SELECT 1 FROM vivas v WHERE v.sessao = s.sessao);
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
