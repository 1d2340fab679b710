select vanto.usuario() "USER"
