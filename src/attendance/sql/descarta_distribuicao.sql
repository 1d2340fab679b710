DELETE FROM vanto_ven.pedido_distribuicao_rede D
 USING vanto_ven.item_pedido I
 WHERE D.sequencial_item_pedido = I.sequencial_item_pedido
   AND I.sequencial_pedido = :SEQUENCIAL_PEDIDO
