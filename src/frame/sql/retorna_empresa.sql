select vanto_pkg_vanto.get_empresa() "EMPRESA"
