SELECT VANTO_VEN_PKG_PEDIDO.CANCELAR(:sequencial_pedido, VANTO.SYSDATE(), :sequencial_motivo)
