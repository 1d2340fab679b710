DELETE FROM vanto_ven.item_pedido WHERE sequencial_pedido = :SEQUENCIAL_PEDIDO
