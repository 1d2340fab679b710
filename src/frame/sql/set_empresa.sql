SELECT vanto_pkg_vanto.set_empresa(:empresa)
