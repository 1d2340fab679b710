update vanto_mat.integracao_log
   set json_envio = :json_envio, json_retorno = :json_retorno, mensagem_retorno = :mensagem_retorno
 where id_integracao_log = :id_integracao_log
