-- Extensions, the ERP's schemas and the session primitives everything else uses.

-- Functions are executable only by the roles they are granted to (db/grants.sql),
-- also those created later in this database.
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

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

-- Identity of this database session, used to keep session-private rows apart: a hash
-- of the backend's pid and start time (a pid alone is reused by later sessions), so
-- that rows of sessions that ended can be recognised. Only the session
-- infrastructure below uses it.
CREATE FUNCTION vanto.id_sessao(p_pid integer, p_inicio timestamp with time zone) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
  SELECT md5(p_pid || ':' || extract(epoch FROM p_inicio))::uuid
$$;

-- This session's identity, read from the server's own record of the backend, never
-- from a setting the session could change. The start time of a session whose login
-- differs from the current role is visible only with the statistics reader's rights,
-- hence SECURITY DEFINER (owned by vanto_definer, see db/grants.sql). Stable within a
-- statement, so that the session's rows are found by index; PL/pgSQL keeps its plan.
CREATE FUNCTION vanto.sessao_id() RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  RETURN (SELECT vanto.id_sessao(a.pid, a.backend_start)
            FROM pg_catalog.pg_stat_get_activity(pg_catalog.pg_backend_pid()) a);
END
$$;
