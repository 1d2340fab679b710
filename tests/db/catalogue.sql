-- Catalogue data over the small data set and the attendance data: price tables of
-- every kind for agent 100 and client 12, a campaign, a promotion, open cuts and a
-- last invoiced order; products without weight or package size among them.
INSERT INTO vanto_ven.linha (sequencial_linha, codigo_linha, descricao) VALUES (2, '02', 'LINHA DOIS'), (3, '03', 'LINHA TRES');
INSERT INTO vanto_ven.linha_representante (sequencial_linha, codigo_representante) VALUES (2, 100);
INSERT INTO vanto_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, codigo_material,
    codigo_unidade_medida, codigo_unidade_peso, peso_liquido, quantidade_embalagem) VALUES
  (10, 'P-0010', 'ARROZ TIPO 1', 1, 1010, 'CX', NULL, 2.5, 6),
  (11, '0011', 'FEIJAO CARIOCA', 2, 1011, 'CX', NULL, 1, 10),
  (12, '0012', 'PRODUTO BLOQUEADO', 1, 1012, 'CX', NULL, 1, 10),
  (13, '0013', 'LINHA DE OUTRO AGENTE', 3, 1013, 'CX', NULL, 1, 10),
  (14, '0014', 'BISCOITO D''AGUA', 1, 1014, 'CX', NULL, 2, 12),
  (15, '0015', 'LEITE 100% _INTEGRAL', 1, 1015, 'UN', NULL, NULL, NULL),
  (16, '0110', 'LEITE 1000 INTEGRAL', 1, 1016, 'CX', NULL, 1, 12);
-- material 1012 blocked by its latest event, 1014 released again
INSERT INTO vanto_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo) VALUES
  (1, 1012, 'L'), (2, 1012, 'B'), (3, 1014, 'B'), (4, 1014, 'L');
-- 10 "UN" (a 10% discount on rice), 11 "CA", 12 "UN" priced by quantity band
INSERT INTO vanto_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco, variacao_unidade_vendida,
    tipo_qtde_negociada) VALUES
  (10, 110, 'TABELA UN', 'UN', 0, NULL), (11, 111, 'TABELA CA', 'CA', 0, NULL), (12, 112, 'TABELA FAIXAS', 'UN', 1, 'P');
INSERT INTO vanto_ven.item_tabela_preco (sequencial_tabela_preco, sequencial_produto, preco, desconto_concedido) VALUES
  (10, 10, 10, 10), (10, 11, 20, 0), (10, 12, 30, 0), (10, 13, 40, 0), (10, 14, 5, 0), (10, 15, 4, 0), (10, 16, 6, 0),
  (11, 10, 10, 0), (11, 11, 20, 0);
INSERT INTO vanto_ven.item_tabela_preco (sequencial_tabela_preco, sequencial_produto, preco, faixa1, faixa2,
    vlr_desconto_faixa, vlr_desconto_faixa2) VALUES
  (12, 10, 10, 5, 10, -0.5, -1), (12, 14, 5, 3, NULL, -0.25, NULL);
-- condition 1: 3.333% on any line, a value surcharge on line 2; condition 2: no surcharge
INSERT INTO vanto_ven.tabela_preco_condicao (sequencial_tabela_preco, sequencial_condicao_pagamento, sequencial_linha,
    tipo_regra, acrescimo, precisao) VALUES
  (11, 1, NULL, 'P', 3.333, 2), (11, 1, 2, 'V', 1.23456, 2), (11, 2, NULL, NULL, NULL, 2);
INSERT INTO vanto_ven.promocao_representante (codigo_representante, sequencial_tabela_preco, sequencial_produto,
    preco_promocao, data_inicial, data_final) VALUES
  (100, 10, 10, 8.5, date_trunc('day', now()) - interval '1 day', date_trunc('day', now()) + interval '2 days');
INSERT INTO vanto_ven.campanha_fifo (id_campanha_fifo, id_faixa_fifo, descricao, codigo_empresa, data_vigencia_inicial,
    data_vigencia_final) VALUES
  (50, 1, 'QUEIMA DE ESTOQUE', 1, date_trunc('day', now()) - interval '1 day', date_trunc('day', now()) + interval '1 day'),
  (51, 2, 'CAMPANHA VENCIDA', 1, date_trunc('day', now()) - interval '9 days', date_trunc('day', now()) - interval '2 days');
INSERT INTO vanto_ven.campanha_fifo_representante (id_campanha_fifo, codigo_representante) VALUES (50, 100), (51, 100);
INSERT INTO vanto_ven.campanha_fifo_tabela_preco (id_campanha_fifo, numero_tabela) VALUES (50, 111), (51, 111);
INSERT INTO vanto_ven.campanha_fifo_produto (id_campanha_fifo, sequencial_produto, preco_promocao) VALUES
  (50, 10, 8.75), (51, 11, 1);
-- open cuts of client 12 and agent 100 (order 300), and the last invoiced order (301)
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,
    situacao, fechado, origem, data_emissao, data_faturamento) VALUES
  (300, '300', 1, 12, 100, 1, 10, 2, 1, 'A', 1, 'T', date_trunc('day', now()) - interval '3 days', NULL),
  (301, '301', 1, 12, 100, 1, 10, 2, 1, 'F', 1, 'T', date_trunc('day', now()) - interval '2 days',
   date_trunc('day', now()) - interval '1 day');
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
    quantidade, valor_unitario, quantidade_corte, quantidade_resgatada, peso_medio_estoque, observacao,
    expedido, quantidade_expedido, quantidade_peso) VALUES
  (3001, 300, 10, 'U', 10, 10, 4, 1, 2.5, 'FALTOU', 0, 0, 0),
  (3002, 300, 15, 'P', 10, 4, 3, NULL, NULL, NULL, 0, 0, 0),
  (3003, 300, 14, 'U', 10, 5, 2, 2, 2, NULL, 0, 0, 0),
  (3011, 301, 10, 'U', 6, 10, NULL, NULL, 2.5, NULL, 1, 5, 12.5),
  (3012, 301, 15, 'P', 7, 4, NULL, NULL, NULL, NULL, 0, 0, 0),
  (3013, 301, 14, 'U', 3, 5, NULL, NULL, NULL, NULL, 0, 0, 0);
INSERT INTO vanto_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES
  (10, 100), (11, 100), (12, 100);
