DELETE FROM vanto_ven.pedido WHERE sequencial_pedido = :SEQUENCIAL_PEDIDO
