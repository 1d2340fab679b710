-- Data set of the client credit and history statements. T is the start of the
-- server's day: rows that a statement compares with today are placed from it, the
-- others carry fixed dates.
--   20  a client of its own: receivables, credit data, balance, blocks
--   21, 22  stores of the network of head office 30; 27 a store whose head office is not registered
--   23  two largest titles of one value; 24 its largest title in a company outside credit
--   25  no registration entity; 28 nothing at all
--   50  last purchases; 40 charts
INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social, participa_credito_cobranca) VALUES
  (1, 'EMPRESA UM', 1), (2, 'FORA DO CREDITO', 0), (3, 'EMPRESA TRES', 1);
INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome, data_cadastro) VALUES
  (100, 100, 'AGENTE', '2020-01-01'), (20, 20, 'AVULSO', '2019-05-04'), (21, 21, 'LOJA UM', '2019-05-04'),
  (22, 22, 'LOJA DOIS', '2019-05-04'), (23, 23, 'EMPATE', '2019-05-04'), (24, 24, 'FORA', '2019-05-04'),
  (27, 27, 'SEM MATRIZ', '2019-05-04'), (28, 28, 'NOVO', '2019-05-04'), (30, 30, 'MATRIZ', '2019-05-04'),
  (40, 40, 'GRAFICOS', '2019-05-04'), (50, 50, 'COMPRAS', '2019-05-04');
INSERT INTO vanto_fin.representante (codigo_representante, id_entidade, razao_social, nome_fantasia)
  VALUES (100, 100, 'AGENTE LTDA', 'AGENTE');
INSERT INTO vanto_fin.situacao_cliente (sequencial_situacao_cliente, codigo_situacao, descricao) VALUES (1, '1', 'NORMAL');
INSERT INTO vanto_fin.cliente (codigo_cliente, id_entidade, razao_social, cgc, cgc_matriz, limite_credito,
    limite_pedido, sequencial_situacao_cliente) VALUES
  (20, 20, 'AVULSO LTDA', '20', NULL, 5000, 1000, 1),
  (21, 21, 'LOJA UM LTDA', '21', '30', 600, 150, 1),
  (22, 22, 'LOJA DOIS LTDA', '22', '30', 0, 0, 1),
  (23, 23, 'EMPATE LTDA', '23', NULL, 0, 0, 1),
  (24, 24, 'FORA LTDA', '24', NULL, 0, 0, 1),
  (25, NULL, 'SEM ENTIDADE LTDA', '25', NULL, 100, 0, 1),
  (27, 27, 'SEM MATRIZ LTDA', '27', '99', 300, 50, 1),
  (28, 28, 'NOVO LTDA', '28', NULL, 0, 0, 1),
  (30, 30, 'MATRIZ LTDA', '30', NULL, 20000, 4000, 1),
  (40, 40, 'GRAFICOS LTDA', '40', NULL, 0, 0, 1),
  (50, 50, 'COMPRAS LTDA', '50', NULL, 0, 0, 1);

-- Receivables. Client 20: open titles 201, 202 and cheques 211, 212 (returned);
-- settled title 203 (due on a Saturday, settled 2.75 days after the Monday),
-- cheque 213 (settled 3.25 days after its date) and cheque 214 (settled one second
-- into today, so still open on today's date); 204 and 205 in other companies.
INSERT INTO vanto_fin.especie_titulo (id_especie_titulo, codigo_especie) VALUES (1, 'DM');
INSERT INTO vanto_fin.tipo_baixa (id_tipo_baixa, descricao) VALUES (1, 'PAGAMENTO');
INSERT INTO vanto_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, numero_titulo,
    id_especie_titulo, data_emissao, data_vencimento, valor, valor_recebido, data_baixa, id_tipo_baixa) VALUES
  (201, 20, 1, '201', 1, '2024-01-10', '2024-03-10', 300, 100, NULL, NULL),
  (202, 20, 1, '202', 1, '2024-01-11', '2024-02-10', 900, 0, NULL, NULL),
  (203, 20, 1, '203', 1, '2023-12-06', '2024-01-06', 400, 400, '2024-01-10 18:00', 1),
  (204, 20, 2, '204', 1, '2022-12-01', '2023-01-02', 50, 50, '2023-12-31', 1),
  (205, 20, 3, '205', 1, '2024-01-12', '2024-02-12', 70, 0, NULL, NULL),
  (221, 21, 1, '221', 1, '2024-06-01', '2024-07-01', 200, 0, NULL, NULL),
  (222, 22, 1, '222', 1, '2024-07-01', '2024-07-31', 800, 800, '2024-08-10 12:00', 1),
  (223, 22, 2, '223', 1, '2024-07-02', '2024-08-01', 800, 0, NULL, NULL),
  (230, 30, 1, '230', 1, '2024-07-03', '2024-08-03', 9999, 0, NULL, NULL),
  (231, 23, 1, '231', 1, '2024-05-01', '2024-06-01', 700, 0, NULL, NULL),
  (232, 23, 1, '232', 1, '2024-06-01', '2024-07-01', 700, 0, NULL, NULL),
  (233, 23, 1, '233', 1, '2024-06-02', '2024-07-02', 100, 0, NULL, NULL),
  (241, 24, 2, '241', 1, '2024-05-01', '2024-06-01', 5000, 0, NULL, NULL),
  (242, 24, 1, '242', 1, '2024-05-02', '2024-06-02', 100, 0, NULL, NULL);
INSERT INTO vanto_fin.cheque_pre (sequencial_cheque_pre, codigo_cliente, codigo_empresa, numero_cheque, data,
    vencimento, valor, valor_baixado, data_baixa, id_tipo_baixa) VALUES
  (211, 20, 1, '11', '2024-02-20', '2024-03-20', 120, 20, NULL, NULL),
  (212, 20, 1, '12', '2024-01-30', '2024-03-01', 250, 0, NULL, NULL),
  (213, 20, 1, '13', '2024-02-01', '2024-02-01', 80, 80, '2024-02-04 06:00', 1),
  (214, 20, 1, '14', date_trunc('day', vanto.sysdate()), '2024-01-15', 60, 0,
   date_trunc('day', vanto.sysdate()) + interval '1 second', 1);
INSERT INTO vanto_fin.motivo_devolucao (id_motivo_devolucao, descricao) VALUES (1, 'SEM FUNDOS'), (2, 'DIVERGENCIA');
-- the latest return is the one of the highest movement number, not of the latest date
INSERT INTO vanto_fin.movimento_cheque_pre (sequencial_movimento_bancario, sequencial_cheque_pre, tipo, data,
    id_motivo_devolucao) VALUES
  (1, 212, 2, '2024-04-02', 1), (3, 212, 2, '2024-04-01', 2), (4, 212, 1, '2024-04-05', NULL), (5, 211, 1, '2024-04-05', NULL);

-- Titles' invoices: 201 by its order (invoices 501 and 502), 202 by its invoice (503).
INSERT INTO vanto_ven.categoria_pedido (sequencial_categoria_pedido, numero_categoria, descricao) VALUES (1, 1, 'VENDA');
INSERT INTO vanto_fin.especie_cobranca (id_especie_cobranca, descricao, tipo) VALUES (1, 'BOLETO', 'BL'), (2, 'CARTEIRA', 'CA');
INSERT INTO vanto_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
  VALUES (100, 1, 50), (100, 2, 0);
INSERT INTO vanto_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('UN', 'UN'), ('KG', 'KG'), ('CX', 'CX');
INSERT INTO vanto_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_unidade_medida,
    codigo_unidade_peso, peso_liquido, quantidade_embalagem) VALUES
  (1, '1', 'CAIXA DE PAPELAO ONDULADO', 'CX', NULL, 1.5, NULL),
  (2, '2', 'QUEIJO', 'UN', 'KG', 2.5, NULL),
  (3, '3', 'GRANEL KG', 'KG', NULL, 1, NULL),
  (4, '4', 'BANDEJA', 'UN', 'CX', 12, 4),
  (5, '5', 'PECA CX', 'CX', 'CX', 12, 4);
-- client 20's pending order (A, not invoiced, company 1) worth 100; 2002 is of company 3
INSERT INTO vanto_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, id_especie_cobranca, situacao, data_emissao) VALUES
  (2001, 1, 20, 100, 1, 2, 'A', '2024-01-05'), (2002, 3, 20, 100, 1, 2, 'E', '2024-01-06');
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
    tipo_unidade_medida, quantidade, valor_unitario) VALUES (2001, 2001, 1, 'U', 10, 10), (2002, 2002, 1, 'U', 1, 10);
INSERT INTO vanto_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, sequencial_pedido,
    nota_saida, situacao, valor_total, data_emissao) VALUES
  (501, 1, 20, 2001, 501, 'G', 1, '2024-01-09'), (502, 1, 20, 2001, 502, 'G', 1, '2024-01-09'),
  (503, 1, 20, NULL, 503, 'G', 1, '2024-01-10');
INSERT INTO vanto_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_pedido, sequencial_nota_saida)
  VALUES (201, 2001, NULL), (202, NULL, 503);

-- Blocks: client 20's latest block is 10/05/2024 14:35, unblocked later; a store's
-- own block, and a later one of another store of the network.
INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, codigo_empresa, data, tipo,
    motivo, usuario) VALUES
  (1, 20, 1, '2024-04-01 09:00', 'B', 'ATRASO', 'X'), (3, 20, 1, '2024-05-10 14:35', 'B', 'ATRASO', 'X'),
  (2, 20, 1, '2024-06-01 10:00', 'D', 'PAGO', 'X'), (4, 21, 1, '2024-02-03 08:07', 'B', 'ATRASO', 'X'),
  (5, 22, 1, '2024-09-09 09:09', 'B', 'ATRASO', 'X');

-- Last purchases of client 50, one order per situation (the minimum of charge kind 1 is 50):
-- 501 invoiced (invoices 701, 702; 703 cancelled), 502 pending, 503 pending under the minimum,
-- 504 approved under the minimum, 505 cancelled, 506 in shipment (load without seal),
-- 507 shipped (sealed load), 508 approved, 509 rejected, 510 without items and the latest delivery.
INSERT INTO vanto_ven.romaneio (sequencial_romaneio, numero_lacre) VALUES (1, NULL), (2, 'L123');
INSERT INTO vanto_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, id_especie_cobranca, situacao, data_emissao, data_entrega, sequencial_romaneio) VALUES
  (501, 1, 50, 100, 1, 1, 'F', '2024-03-01', '2024-03-20', NULL),
  (502, 1, 50, 100, 1, 1, 'E', '2024-03-05', NULL, NULL),
  (503, 1, 50, 100, 1, 1, 'E', '2024-03-05', NULL, NULL),
  (504, 1, 50, 100, 1, 1, 'A', '2024-03-07', NULL, NULL),
  (505, 1, 50, 100, 1, 1, 'C', '2024-03-08', NULL, NULL),
  (506, 1, 50, 100, 1, 2, 'A', '2024-03-09', NULL, 1),
  (507, 1, 50, 100, 1, 2, 'A', '2024-03-10', NULL, 2),
  (508, 1, 50, 100, 1, 2, 'A', '2024-03-11', NULL, NULL),
  (509, 1, 50, 100, 1, 2, 'R', '2024-03-12', NULL, NULL),
  (510, 1, 50, 100, 1, 2, 'A', '2024-03-13', '2024-12-01', NULL);
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
    quantidade, quantidade_peso, quantidade_expedido, valor_unitario, quantidade_corte, peso_medio_estoque) VALUES
  (5011, 501, 1, 'U', 4, 0, 0, 10, NULL, NULL),
  (5012, 501, 2, 'U', 4, 9.5, 0, 20, NULL, NULL),
  (5021, 502, 3, 'U', 3, 0, 0, 20, NULL, NULL),
  (5031, 503, 1, 'U', 2, 0, 0, 10, NULL, NULL),
  (5041, 504, 1, 'U', 4, 0, 3, 10, 0, 1.25),
  (5051, 505, 1, 'U', 1, 0, 0, 10, NULL, NULL),
  (5061, 506, 5, 'P', 12, 10, 0, 5, NULL, NULL),
  (5071, 507, 4, 'U', 2, 0, 0, 30, NULL, NULL),
  (5072, 507, 2, 'U', 4, 0, 0, 1, NULL, NULL),
  (5081, 508, 2, 'P', 5, 0, 0, 20, 7, 3),
  (5091, 509, 1, 'U', 5, 0, 0, 10, 2, 1.25);
INSERT INTO vanto_ven.item_pedido_lote (sequencial_item_pedido, lote) VALUES (5061, 'A'), (5071, 'B');
INSERT INTO vanto_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, sequencial_pedido,
    nota_saida, situacao, valor_total, data_emissao) VALUES
  (701, 1, 50, 501, 701, 'G', 1, '2024-03-20'), (702, 1, 50, 501, 702, 'G', 1, '2024-03-20'),
  (703, 1, 50, 501, 703, 'C', 1, '2024-03-20');

-- Charts of client 40, from T. 401 has two invoices; 402 only a cancelled one; 404 is
-- of today after its start; 406 was issued before the product window but invoiced
-- inside the month windows; 407 has no category.
INSERT INTO vanto_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, id_especie_cobranca, situacao, data_emissao)
SELECT p.seq, 1, 40, 100, p.cat, 2, 'F', date_trunc('day', vanto.sysdate()) + p.emissao
  FROM (VALUES (401, 1, interval '-40 days'), (402, 1, interval '-100 days'), (403, 1, interval '0'),
               (404, 1, interval '8 hours'), (405, 1, interval '-365 days'), (406, 1, interval '-366 days'),
               (407, NULL, interval '-10 days')) p(seq, cat, emissao);
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
    quantidade, quantidade_peso, valor_unitario) VALUES
  (4011, 401, 1, 'U', 10, 0, 1), (4012, 401, 2, 'U', 4, 0, 1), (4021, 402, 1, 'U', 6, 0, 1),
  (4031, 403, 3, 'P', 9, 7, 1), (4041, 404, 1, 'U', 2, 0, 1), (4051, 405, 3, 'U', 5, 0, 1),
  (4061, 406, 1, 'U', 2, 0, 1), (4071, 407, 1, 'U', 4, 0, 1);
INSERT INTO vanto_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, sequencial_pedido,
    nota_saida, situacao, valor_total, data_emissao)
SELECT n.seq, 1, 40, n.pedido, n.seq, n.sit, n.valor, date_trunc('day', vanto.sysdate()) + n.emissao
  FROM (VALUES (4011, 401, 'G', 100, interval '-38 days'), (4012, 401, 'G', 50, interval '-37 days'),
               (4021, 402, 'C', 999, interval '-99 days'), (4031, 403, 'G', 20, interval '0'),
               (4041, 404, 'G', 30, interval '8 hours'), (4051, 405, 'G', 40, interval '-365 days'),
               (4061, 406, 'G', 60, interval '-360 days'), (4071, 407, 'G', 70, interval '-10 days')) n(seq, pedido, sit, valor, emissao);
