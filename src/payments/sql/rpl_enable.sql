SELECT vanto_pkg_rpl.enable_replication_mode()
