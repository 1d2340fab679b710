SELECT vanto_ven.descarta_pedido(:SEQUENCIAL_PEDIDO)
