-- Package VANTO.PKG_VANTO: the session's working company.
CREATE SCHEMA vanto_pkg_vanto;

CREATE FUNCTION vanto_pkg_vanto.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  -- a company the login may not use is refused; 0 (none given) stays no company
  IF COALESCE(p_empresa, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM vanto.empresas_permitidas e
                                                  WHERE e.usuario = vanto.usuario() AND e.empresa = p_empresa) THEN
    RAISE EXCEPTION 'Empresa % não permitida para o usuário %.', p_empresa, vanto.usuario() USING ERRCODE = '42501';
  END IF;
  PERFORM set_config('vanto.empresa', COALESCE(p_empresa, 0)::text, false);
END
$$;

CREATE FUNCTION vanto_pkg_vanto.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(NULLIF(current_setting('vanto.empresa', true), ''), '0')::numeric
$$;
