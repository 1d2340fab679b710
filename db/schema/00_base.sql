-- Extensions, the ERP's schemas and the session primitives everything else uses.
CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE SCHEMA vanto;
CREATE SCHEMA vanto_ven;
CREATE SCHEMA vanto_crm;
CREATE SCHEMA vanto_fin;
CREATE SCHEMA vanto_mat;
CREATE SCHEMA vanto_fis;
CREATE SCHEMA vanto_rh;
CREATE SCHEMA vanto_pcp;

-- SYSDATE: the server clock at whole seconds (not the transaction start).
CREATE FUNCTION vanto.sysdate() RETURNS timestamp(0) without time zone
LANGUAGE sql VOLATILE AS $$
  SELECT date_trunc('second', clock_timestamp()::timestamp without time zone)::timestamp(0)
$$;

-- USER: the login name, upper-cased, whatever role the session has switched to.
CREATE FUNCTION vanto.usuario() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT upper(session_user::text) $$;

-- Identity of this database session, used to keep session-private rows apart: the
-- backend's pid and start time (a pid alone is reused by later sessions), so that
-- rows of sessions that ended can be recognised. Stable within a statement, so that
-- the session's rows are found by index.
CREATE FUNCTION vanto.id_sessao(p_pid integer, p_inicio timestamp with time zone) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$ SELECT md5(p_pid || ':' || extract(epoch FROM p_inicio))::uuid $$;

-- Identities of the sessions alive now (the start time of other roles' sessions is
-- visible to the owner only, hence SECURITY DEFINER).
CREATE FUNCTION vanto.sessoes_ativas() RETURNS TABLE (pid integer, sessao uuid)
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT a.pid, vanto.id_sessao(a.pid, a.backend_start) FROM pg_stat_activity a WHERE a.backend_start IS NOT NULL
$$;

CREATE FUNCTION vanto.sessao_id() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v text := current_setting('vanto.sessao_id', true);
BEGIN
  IF v IS NULL OR v = '' THEN
    SELECT s.sessao::text INTO STRICT v FROM vanto.sessoes_ativas() s WHERE s.pid = pg_backend_pid();
    PERFORM set_config('vanto.sessao_id', v, false);
  END IF;
  RETURN v::uuid;
END
$$;
