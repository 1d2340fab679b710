-- Top-level units of schema VANTO.

-- Session-private rows of sessions that have ended (they are never seen again).
CREATE FUNCTION vanto.limpa_sessoes_encerradas() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM vanto.clausula_in_sessao s
   WHERE s.sessao NOT IN (SELECT a.sessao FROM vanto.sessoes_ativas() a);
  DELETE FROM vanto_crm.temp_item_pedido_sessao s
   WHERE s.sessao NOT IN (SELECT a.sessao FROM vanto.sessoes_ativas() a);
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
LANGUAGE plpgsql SECURITY DEFINER SET search_path = vanto, public AS $$
DECLARE
  v_hash text;
BEGIN
  SELECT senha_hash INTO v_hash FROM vanto.papel_senha WHERE papel = upper(p_papel);
  IF v_hash IS NULL OR p_senha IS NULL OR crypt(p_senha, v_hash) <> v_hash THEN
    RAISE EXCEPTION 'ORA-01979: senha ausente ou inválida para o papel ''%''', upper(p_papel)
      USING ERRCODE = '28P01';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION vanto.habilitar_papel(text, text) FROM PUBLIC;

-- The digits of a code, in order ('A-12.3' gives '123'); null stays null.
CREATE FUNCTION vanto.so_numero(p_codigo text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(p_codigo, '[^0-9]', '', 'g')
$$;
