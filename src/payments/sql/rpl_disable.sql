SELECT vanto_pkg_rpl.disable_replication_mode()
