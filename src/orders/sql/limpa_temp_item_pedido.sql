 DELETE FROM vanto_crm.temp_item_pedido i
