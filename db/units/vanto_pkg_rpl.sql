-- Package VANTO.PKG_RPL: brackets writes kept out of replication. This database does
-- not replicate; the mode is only remembered for the session.
CREATE SCHEMA vanto_pkg_rpl;

CREATE FUNCTION vanto_pkg_rpl.enable_replication_mode() RETURNS void
LANGUAGE sql AS $$ SELECT set_config('vanto.replicacao', '1', false); SELECT $$;

CREATE FUNCTION vanto_pkg_rpl.disable_replication_mode() RETURNS void
LANGUAGE sql AS $$ SELECT set_config('vanto.replicacao', '0', false); SELECT $$;
