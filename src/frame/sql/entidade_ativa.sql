select ativa from vanto_ven.entidade where id_entidade = :id_entidade
