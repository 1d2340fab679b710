-- Package VANTO.PKG_VANTO: the session's working company.
CREATE SCHEMA vanto_pkg_vanto;

CREATE FUNCTION vanto_pkg_vanto.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('vanto.empresa', COALESCE(p_empresa, 0)::text, false);
END
$$;

CREATE FUNCTION vanto_pkg_vanto.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(NULLIF(current_setting('vanto.empresa', true), ''), '0')::numeric
$$;
