-- Small data set for the stored-unit tests. Today-relative dates use the server date.
INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social, participa_credito_cobranca) VALUES
  (1, 'EMPRESA UM', 1), (2, 'EMPRESA DOIS', 0);
INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome) VALUES
  (100, 100, 'AGENTE OPERADOR'), (101, 101, 'OUTRO AGENTE'),
  (10, 10, 'MATRIZ'), (11, 11, 'LOJA'), (12, 12, 'AVULSO'), (13, 13, 'LOJA INDEPENDENTE'), (14, 14, 'LOJA DOIS');
INSERT INTO vanto_fin.representante (codigo_representante, id_entidade, razao_social) VALUES
  (100, 100, 'AGENTE OPERADOR'), (101, 101, 'OUTRO AGENTE');
INSERT INTO vanto_fin.situacao_cliente (sequencial_situacao_cliente, codigo_situacao, descricao) VALUES (1, '1', 'NORMAL');
INSERT INTO vanto_fin.cliente (codigo_cliente, id_entidade, razao_social, nome_fantazia, cgc, cgc_matriz, limite_credito,
                               ignorar_limite_credito_matriz, sequencial_situacao_cliente, compra_seg) VALUES
  (10, 10, 'MATRIZ LTDA', 'MATRIZ', '10', '10', 10000, 0, 1, 0),
  (11, 11, 'LOJA LTDA', 'LOJA', '11', '10', 500, 0, 1, 0),
  (12, 12, 'AVULSO LTDA', 'AVULSO', '12', NULL, 3000, 0, 1, 0),
  (13, 13, 'LOJA INDEPENDENTE LTDA', 'LOJA IND', '13', '10', 700, 1, 1, 0),
  (14, 14, 'LOJA DOIS LTDA', 'LOJA DOIS', '14', '10', 0, 0, 1, 0);
INSERT INTO vanto_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES
  (10, 100), (11, 100), (12, 100), (13, 101), (14, 101);
INSERT INTO vanto_fin.especie_titulo (id_especie_titulo, codigo_especie) VALUES (1, 'DM');
INSERT INTO vanto_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, id_especie_titulo,
    data_emissao, data_vencimento, valor, valor_recebido, data_baixa) VALUES
  (1, 10, 1, 1, date_trunc('day', now()) - interval '40 days', date_trunc('day', now()) - interval '10 days', 1000, 0, NULL),
  (2, 10, 1, 1, date_trunc('day', now()) - interval '20 days', date_trunc('day', now()) + interval '10 days', 500, 200, NULL),
  (3, 10, 1, 1, date_trunc('day', now()) - interval '60 days', date_trunc('day', now()) - interval '30 days', 400, 400, date_trunc('day', now()) - interval '30 days'),
  (4, 11, 1, 1, date_trunc('day', now()) - interval '5 days', date_trunc('day', now()) + interval '25 days', 250, 0, NULL),
  (5, 10, 2, 1, date_trunc('day', now()) - interval '5 days', date_trunc('day', now()) + interval '25 days', 999, 0, NULL),
  (6, 13, 1, 1, date_trunc('day', now()) - interval '5 days', date_trunc('day', now()) + interval '25 days', 70, 0, NULL);
INSERT INTO vanto_fin.cheque_pre (sequencial_cheque_pre, codigo_cliente, codigo_empresa, data, vencimento, valor,
    valor_baixado, data_baixa) VALUES
  (1, 11, 1, now(), now() + interval '15 days', 150, 0, NULL),
  (2, 12, 1, now() - interval '50 days', now() - interval '20 days', 80, 80, now() - interval '20 days');
INSERT INTO vanto_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao) VALUES
  (1, '1', 'A VISTA'), (2, '2', '30/60 DIAS'), (3, '3', 'SEM PARCELAS');
INSERT INTO vanto_ven.parcela_condicao (sequencial_condicao_pagamento, numero_parcela, dias) VALUES
  (1, 1, 0), (2, 1, 30), (2, 2, 60);
INSERT INTO vanto_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, permite_a_vista, permite_a_prazo, prazo_maximo) VALUES
  (1, 'BOLETO', 'BL', 1, 1, NULL), (2, 'CARTÃO', 'CT', 1, 0, NULL), (3, 'CHEQUE', 'CH', 0, 1, 30);
INSERT INTO vanto_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo) VALUES
  (100, 1, 50), (100, 2, 0);
INSERT INTO vanto_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('UN', 'UNIDADE'), ('KG', 'QUILO'), ('CX', 'CAIXA');
INSERT INTO vanto_ven.linha (sequencial_linha, codigo_linha, descricao) VALUES (1, '01', 'LINHA UM');
INSERT INTO vanto_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, codigo_material,
    codigo_unidade_medida, codigo_unidade_peso, peso_liquido, quantidade_embalagem) VALUES
  (1, '1001', 'CAIXA DE PARAFUSOS', 1, 500, 'CX', NULL, 1.5, 6),
  (2, '2002', 'QUEIJO', 1, 600, 'UN', 'KG', 2.5, NULL),
  (3, '1003', 'CAIXA DE PREGOS', 1, 500, 'CX', NULL, 1, NULL);
INSERT INTO vanto_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) VALUES (1, 1), (2, 1);
INSERT INTO vanto_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, sequencial_produto, quantidade, peso) VALUES
  (1, 1, 1, 100, 150), (1, 2, 1, 20, 30), (1, 1, 2, 40, 100);
INSERT INTO vanto_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco) VALUES
  (1, 10, 'TABELA UNICA', 'UN'), (2, 20, 'TABELA POR CONDICAO', 'CA');
INSERT INTO vanto_ven.item_tabela_preco (sequencial_tabela_preco, sequencial_produto, preco, preco_minimo, preco_maximo) VALUES
  (1, 1, 10, 9, 12), (1, 2, 20, NULL, NULL), (2, 1, 10, NULL, NULL);
INSERT INTO vanto_ven.item_tabela_preco (sequencial_tabela_preco, sequencial_produto, preco, venda_liberada) VALUES (1, 3, 5, 0);
INSERT INTO vanto_ven.tabela_preco_condicao (sequencial_tabela_preco, sequencial_condicao_pagamento, tipo_regra, acrescimo, precisao) VALUES
  (2, 2, 'P', 5, 2);
INSERT INTO vanto_ven.promocao_representante (codigo_representante, sequencial_tabela_preco, sequencial_produto,
    preco_promocao, data_inicial, data_final) VALUES
  (100, 1, 1, 8.5, date_trunc('day', now()) - interval '1 day', date_trunc('day', now()) + interval '1 day');
INSERT INTO vanto_ven.categoria_pedido (sequencial_categoria_pedido, numero_categoria, descricao) VALUES (1, 1, 'VENDA');
INSERT INTO vanto_ven.parametros (codigo_empresa, corte_automatico_pedido) VALUES (1, 0);
INSERT INTO vanto_crm.tipo_ocorrencia (id_tipo_ocorrencia, descricao, exige_agendamento, ocorrencia_venda) VALUES
  (1, 'VENDA', 0, 1), (2, 'LIGAR NOVAMENTE', 1, 0), (3, 'SEM INTERESSE', 0, 0);
-- orders: 1 open for client 12 (two items), 2 closed for client 11, 3 invoiced for client 10
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,
    situacao, fechado, origem, data_faturamento) VALUES
  (1, '1', 1, 12, 100, 1, 1, 2, 1, 'A', 0, 'T', NULL),
  (2, '2', 1, 11, 100, 1, 1, 1, 1, 'A', 1, 'T', NULL),
  (3, '3', 1, 10, 100, 1, 1, 1, 1, 'F', 1, 'T', now());
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
    quantidade, valor_unitario) VALUES
  (1, 1, 1, 'U', 12, 10), (2, 1, 2, 'U', 4, 20),   -- 120 + 4 x 2.5 kg x 20 = 320
  (3, 2, 1, 'U', 6, 10),                            -- 60
  (4, 3, 1, 'U', 30, 10);
SELECT setval('vanto_ven.sq_pedido', 100), setval('vanto_ven.sq_item_pedido', 100);
INSERT INTO vanto_ven.motivo_cancelamento (sequencial_motivo_cancelamento, descricao) VALUES (3, 'DESISTÊNCIA');
-- validation: 4 without items, 5 charge kind not allowed, 6 below the agent's minimum
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,
    situacao, fechado, origem) VALUES
  (4, '4', 1, 12, 100, 1, 1, 2, 1, 'A', 0, 'T'),
  (5, '5', 1, 12, 100, 1, 1, 2, 3, 'A', 0, 'T'),
  (6, '6', 1, 12, 100, 1, 1, 2, 1, 'A', 0, 'T');
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, valor_unitario) VALUES
  (5, 5, 1, 6, 10), (6, 6, 1, 1, 10);
-- store network: order 7 of head office 10, distributed over its stores
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,
    situacao, fechado, origem, distribuicao_rede) VALUES
  (7, '7', 1, 10, 100, 1, 1, 2, 1, 'A', 1, 'T', 1);
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade, valor_unitario) VALUES
  (7, 7, 1, 12, 10), (8, 7, 2, 10, 20);
-- worklist: clients 20 to 28 of the operator's agent, one per kind
INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome)
SELECT n, n, 'CLIENTE ' || n FROM generate_series(20, 28) n;
INSERT INTO vanto_fin.cliente (codigo_cliente, id_entidade, razao_social, nome_fantazia, cgc)
SELECT n, n, 'CLIENTE ' || n || ' LTDA', 'CLIENTE ' || n, n::text FROM generate_series(20, 28) n;
UPDATE vanto_fin.cliente SET compra_seg = 1, compra_ter = 1, compra_qua = 1, compra_qui = 1, compra_sex = 1, compra_sab = 1
 WHERE codigo_cliente = 26;
INSERT INTO vanto_fin.cliente_representante (codigo_cliente, codigo_representante)
SELECT n, 100 FROM generate_series(20, 28) n;
INSERT INTO vanto_crm.agenda_callcenter (id_agenda_callcenter, codigo_empresa, codigo_cliente, id_agente_vendas,
    id_tipo_ocorrencia, data_agenda) VALUES
  (1, 1, 20, 100, 2, date_trunc('day', now()) + interval '23:59:59'),
  (2, 1, 21, 100, 2, date_trunc('day', now()) - interval '14 hours'),
  (3, 1, 22, 100, 2, date_trunc('day', now()) + interval '1 hour');
INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa, id_agenda_callcenter,
    codigo_cliente, id_agente_vendas, inicio_atendimento) VALUES
  (1, 1, 3, 22, 100, date_trunc('day', now()) + interval '1 second'),
  (2, 1, NULL, 23, 100, date_trunc('day', now()) + interval '1 second'),
  (3, 1, NULL, 12, 100, date_trunc('day', now()) - interval '1 day');
INSERT INTO vanto_crm.historico_ocorrencia (id_historico_ocorrencia, id_atendimento_callcenter, id_tipo_ocorrencia,
    codigo_empresa, codigo_cliente) VALUES (1, 1, 1, 1, 22), (2, 2, 3, 1, 23);
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, situacao, origem,
    sequencial_pedido_origem) VALUES
  (8, '8', 1, 24, 'A', 'E', NULL), (9, '9', 1, 25, 'A', 'T', 3);
INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo) VALUES
  (1, 28, now() - interval '1 day', 'B');
SELECT setval('vanto_crm.sq_agenda_callcenter', 100), setval('vanto_crm.sq_atendimento_callcenter', 100),
       setval('vanto_crm.sq_historico_ocorrencia', 100), setval('vanto_fin.sq_historico_bloqueio_cliente', 100);
