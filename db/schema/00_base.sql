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

-- Identity of this database session, used to keep session-private rows apart.
-- A backend id alone could be reused by a later session, so a random token is kept
-- in a session setting. Stable within a statement, so that the session's rows are
-- found by index.
CREATE FUNCTION vanto.sessao_id() RETURNS uuid
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v text := current_setting('vanto.sessao_id', true);
BEGIN
  IF v IS NULL OR v = '' THEN
    v := gen_random_uuid()::text;
    PERFORM set_config('vanto.sessao_id', v, false);
  END IF;
  RETURN v::uuid;
END
$$;
