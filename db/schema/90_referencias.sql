-- References between schemas, added once every table exists.

ALTER TABLE vanto.config_vanto
  ADD FOREIGN KEY (condicao_pagamento_vista) REFERENCES vanto_ven.condicao_pagamento;
ALTER TABLE vanto_rh.funcionario
  ADD FOREIGN KEY (id_entidade) REFERENCES vanto_ven.entidade;
ALTER TABLE vanto_fin.representante
  ADD FOREIGN KEY (id_entidade) REFERENCES vanto_ven.entidade;
ALTER TABLE vanto_fin.cliente
  ADD FOREIGN KEY (id_entidade) REFERENCES vanto_ven.entidade;
ALTER TABLE vanto_fin.cliente_tabela_preco
  ADD FOREIGN KEY (sequencial_tabela_preco) REFERENCES vanto_ven.tabela_preco ON DELETE CASCADE;
ALTER TABLE vanto_fin.condicao_situacao
  ADD FOREIGN KEY (sequencial_condicao_pagamento) REFERENCES vanto_ven.condicao_pagamento ON DELETE CASCADE;
ALTER TABLE vanto_fin.especie_cobranca
  ADD FOREIGN KEY (id_integracao_api) REFERENCES vanto_mat.integracao_api;
ALTER TABLE vanto_fin.relacionamento_titulo_receber
  ADD FOREIGN KEY (sequencial_pedido) REFERENCES vanto_ven.pedido ON DELETE CASCADE,
  ADD FOREIGN KEY (sequencial_nota_saida) REFERENCES vanto_mat.nota_saida ON DELETE CASCADE;
ALTER TABLE vanto_mat.saldo_estoque
  ADD FOREIGN KEY (sequencial_produto) REFERENCES vanto_ven.produto ON DELETE CASCADE;
ALTER TABLE vanto_mat.nota_saida
  ADD FOREIGN KEY (sequencial_pedido) REFERENCES vanto_ven.pedido ON DELETE SET NULL,
  ADD FOREIGN KEY (codigo_cliente) REFERENCES vanto_fin.cliente;
ALTER TABLE vanto_ven.parametros
  ADD FOREIGN KEY (codigo_empresa, almoxarifado_padrao) REFERENCES vanto_mat.almoxarifado;
