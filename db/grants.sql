-- Applied last: the module's role may use every object of the ERP's schemas.
REVOKE ALL ON FUNCTION vanto.habilitar_papel(text, text) FROM PUBLIC;
GRANT USAGE ON SCHEMA vanto TO PUBLIC;
GRANT EXECUTE ON FUNCTION vanto.habilitar_papel(text, text) TO PUBLIC;
REVOKE ALL ON vanto.papel_senha FROM PUBLIC;

DO $$
DECLARE
  s name;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'vanto%' ORDER BY 1 LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO vanto_user', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO vanto_user', s);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO vanto_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO vanto_user', s);
  END LOOP;
END
$$;
REVOKE ALL ON vanto.papel_senha FROM vanto_user;
