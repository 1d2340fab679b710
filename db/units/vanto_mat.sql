-- Top-level units of schema VANTO_MAT: the payment connection's credentials and token.
-- The module's role reads neither the user, the password nor the token of an
-- integration API from the table; the payment connection reads and renews them
-- here. Owned by vanto_definer (db/grants.sql).

-- An integration API's address, credentials and token, as the payment connection
-- uses them (the address without its last slash, texts trimmed).
CREATE FUNCTION vanto_mat.dados_integracao_api(p_id_integracao_api numeric)
RETURNS TABLE (id_integracao_api integer, nome varchar, url varchar, usuario varchar, senha varchar, token varchar,
               validade_token timestamp(0) without time zone, token_vigente integer)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT a.id_integracao_api, a.nome,
         CASE WHEN a.url LIKE '%/' THEN substr(a.url, 1, length(a.url) - 1) ELSE a.url END,
         btrim(a.usuario)::varchar, btrim(a.senha)::varchar, btrim(a.token)::varchar, a.validade_token,
         CASE WHEN a.validade_token IS NOT NULL AND vanto.sysdate() < a.validade_token THEN 1 ELSE 0 END
    FROM vanto_mat.integracao_api a
   WHERE a.id_integracao_api = CASE WHEN p_id_integracao_api = trunc(p_id_integracao_api) THEN p_id_integracao_api END
$$;

-- Keeps the token the service gave for an API, valid for the seconds it said.
CREATE FUNCTION vanto_mat.grava_token_integracao_api(p_id_integracao_api numeric, p_token text, p_expires_in numeric)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  IF p_token IS NULL OR p_token = '' OR p_expires_in IS NULL OR p_expires_in <= 0 THEN
    RAISE EXCEPTION 'Token de autenticação inválido.' USING ERRCODE = '22023';
  END IF;
  UPDATE vanto_mat.integracao_api
     SET token = p_token,
         validade_token = vanto.sysdate() + p_expires_in * interval '1 second'
   WHERE id_integracao_api = CASE WHEN p_id_integracao_api = trunc(p_id_integracao_api) THEN p_id_integracao_api END;
END
$$;
