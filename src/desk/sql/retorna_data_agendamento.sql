SELECT VANTO_CRM_PKG_HISTORICO_OCORRENCIA.RETORNA_DATA_AGENDAMENTO(CAST(:ID_TIPO_OCORRENCIA AS numeric),
                                                                   CAST(:CODIGO_CLIENTE AS numeric))
