SELECT vanto_ven.inclui_historico_transacao_cartao(CAST(:SEQUENCIAL_PEDIDO AS numeric), CAST(:OPERACAO AS varchar),
       CAST(:DATA_EVENTO AS timestamp), CAST(:VIGENCIA_AUTORIZACAO AS timestamp), CAST(:VIGENCIA_HORAS AS integer),
       CAST(:VALOR AS numeric), CAST(:STATUS AS smallint), CAST(:BANDEIRA AS varchar),
       CAST(:CODIGO_AUTORIZACAO AS varchar), CAST(:LINK_PREAUTORIZACAO AS varchar))
