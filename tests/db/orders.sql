-- Data set of the order data module tests: one client network, its orders, their
-- categories, price tables, charge kinds and call-centre parameters.
INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA UM');
INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome) VALUES (100, 100, 'AGENTE'), (10, 10, 'CLIENTE');
INSERT INTO vanto_fin.representante (codigo_representante, id_entidade, razao_social) VALUES (100, 100, 'AGENTE');
INSERT INTO vanto_fin.cliente (codigo_cliente, id_entidade, razao_social, nome_fantazia) VALUES
  (10, 10, 'CLIENTE LTDA', 'CLIENTE'), (11, 10, 'REMESSA LTDA', 'REMESSA');
INSERT INTO vanto_ven.categoria_pedido (sequencial_categoria_pedido, numero_categoria, descricao) VALUES (1, 7, 'VENDA');
INSERT INTO vanto_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_tabela_preco, descricao)
  VALUES (1, 10, 'T10', 'TABELA');
INSERT INTO vanto_ven.condicao_pagamento VALUES (1, '30', '30 DIAS');
INSERT INTO vanto_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (2, 'CARTÃO', 'CT');
INSERT INTO vanto_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('UN', 'UN'), ('KG', 'KG'), ('CX', 'CX');
-- 1 box of 1.5 kg; 2 sold by weight (2.5 kg a unit); 3 without weight; 4 outside the stock function
INSERT INTO vanto_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material,
    codigo_unidade_medida, codigo_unidade_peso, peso_liquido) VALUES
  (1, '1', 'CAIXA', 500, 'CX', NULL, 1.5), (2, '2', 'QUEIJO', 600, 'UN', 'KG', 2.5),
  (3, '3', 'SEM PESO', 700, 'CX', NULL, 0), (4, '4', 'SEM ESTOQUE', NULL, 'CX', NULL, 1);
INSERT INTO vanto_ven.item_tabela_preco (sequencial_tabela_preco, sequencial_produto, preco) VALUES (1, 1, 10);
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
    codigo_representante, sequencial_categoria_pedido, sequencial_tabela_preco,
    sequencial_condicao_pagamento, id_especie_cobranca, observacao)
  VALUES (1, '1', 1, 10, 100, 1, 1, 1, 2, 'INICIAL'), (2, '2', 1, 10, 100, 1, 1, NULL, NULL, NULL);
SELECT setval('vanto_ven.sq_item_pedido', 1000);
-- client 11 is a store of client 10's network, with a credit situation
INSERT INTO vanto_fin.situacao_cliente (sequencial_situacao_cliente, codigo_situacao, descricao) VALUES (1, '1', 'NORMAL');
UPDATE vanto_fin.cliente SET cgc = '10' WHERE codigo_cliente = 10;
UPDATE vanto_fin.cliente SET cgc = '11', cgc_matriz = '10', sequencial_situacao_cliente = 1,
       limite_credito = 1000, inscricao_estadual = '10.20-3/0' WHERE codigo_cliente = 11;
INSERT INTO vanto_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES (10, 100);
INSERT INTO vanto_fin.tipo_comissao (id_tipo_comissao, composicao, descricao) VALUES (1, 'R', 'REDE');
UPDATE vanto_fin.representante SET id_tipo_comissao = 1;
INSERT INTO vanto_ven.parcela_condicao (sequencial_condicao_pagamento, numero_parcela, dias) VALUES (1, 1, 30);
INSERT INTO vanto_fin.condicao_situacao (sequencial_condicao_pagamento, sequencial_situacao_cliente) VALUES (1, 1);
INSERT INTO vanto_fis.modalidade_frete_nfe VALUES (0, 'EMITENTE'), (1, 'DESTINATARIO'), (3, 'PROPRIO');
INSERT INTO vanto_ven.parametros (codigo_empresa, versao_xml_nfe) VALUES (1, '3.10');
-- categories: 12 is a main one; 14 only for company 2, 16 only for company 1; 15 inactive
INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'EMPRESA DOIS');
INSERT INTO vanto_ven.categoria_pedido (sequencial_categoria_pedido, numero_categoria, descricao,
    categoria_default, permissao_empresa, ativa) VALUES
  (11, 11, 'CAT11', 0, 0, 1), (12, 12, 'CAT12', 1, 0, 1), (13, 13, 'CAT13', 0, 0, 1),
  (14, 14, 'CAT14', 0, 1, 1), (15, 15, 'CAT15', 0, 0, 0), (16, 16, 'CAT16', 0, 1, 1);
INSERT INTO vanto_ven.categoria_pedido_empresa (sequencial_categoria_pedido, codigo_empresa) VALUES (14, 2), (16, 1);
-- charge kinds; 5 is for cash only, so not allowed with the 30-day condition 1
INSERT INTO vanto_fin.especie_cobranca (id_especie_cobranca, descricao, permite_a_prazo) VALUES
  (3, 'BOLETO', 1), (4, 'DEPÓSITO', 1), (5, 'DINHEIRO', 0);
-- price tables: 2 of company 1, 3 of company 2, 4 blocked after being released
INSERT INTO vanto_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, codigo_empresa) VALUES
  (2, 20, 'VINTE', 1), (3, 30, 'TRINTA', 2), (4, 5, 'CINCO', 1);
INSERT INTO vanto_ven.ocorrencia_tabela_preco (sequencial_tabela_preco, situacao, data) VALUES
  (4, 'L', '2024-01-01'), (4, 'B', '2024-02-01'), (2, 'L', '2024-01-01');
-- catalogue: product 1 of table 1 is in a line of the agent; call-centre parameters of company 1
INSERT INTO vanto_ven.linha (sequencial_linha, codigo_linha, descricao) VALUES (1, 'L1', 'LINHA');
UPDATE vanto_ven.produto SET sequencial_linha = 1 WHERE sequencial_produto = 1;
INSERT INTO vanto_ven.linha_representante (sequencial_linha, codigo_representante) VALUES (1, 100);
INSERT INTO vanto_crm.parametro_callcenter (codigo_empresa) VALUES (1);
INSERT INTO vanto_ven.acordo_comercial (codigo_empresa, codigo_cliente, condicao_desconto_valor,
    condicao_desconto_acrescer) VALUES (1, 10, 5, 1);
