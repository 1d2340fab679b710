SELECT vanto_mat.grava_token_integracao_api(CAST(:ID_INTEGRACAO_API AS numeric), CAST(:TOKEN AS varchar),
       CAST(:EXPIRES_IN AS numeric))
