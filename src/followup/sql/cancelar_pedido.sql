SELECT vanto_ven_pkg_pedido.cancelar(:sequencial_pedido, vanto.sysdate(), :sequencial_motivo)
