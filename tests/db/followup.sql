-- Follow-up, on top of the small data set: a sales region, two sales teams, a table
-- of the kind whose negotiated quantity is settled (variation 0), and cut items.
INSERT INTO vanto_fis.modalidade_frete_nfe (codigo_modalidade_frete, descricao) VALUES
  (0, 'POR CONTA DO EMITENTE'), (1, 'POR CONTA DO DESTINATARIO'), (9, 'SEM FRETE');
INSERT INTO vanto_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES (1, 'REGIAO UM');
UPDATE vanto_ven.pedido SET sequencial_regiao_venda = 1;
INSERT INTO vanto_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES
  (1, 1, 'EQUIPE UM'), (2, 2, 'EQUIPE DOIS');
INSERT INTO vanto_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao, tipo_preco, variacao_unidade_vendida)
VALUES (3, 30, 'TABELA FECHADA', 'UN', 0);
INSERT INTO vanto_ven.item_tabela_preco (sequencial_tabela_preco, sequencial_produto, preco) VALUES (3, 1, 10), (3, 2, 20);
-- cuts of client 12 (order 1): a unit product with stock, a weight product without
-- an average weight, and one without stock (product 3 has none)
UPDATE vanto_ven.item_pedido SET quantidade_corte = 2, data_corte = now() - interval '1 day', usuario_corte = 'EXPEDICAO',
       justificativa_corte = 'FALTA', peso_medio_estoque = 1.5
 WHERE sequencial_item_pedido = 1;
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
    quantidade, valor_unitario, quantidade_corte, data_corte, peso_medio_estoque) VALUES
  (60, 1, 2, 'P', 0, 20, 2.3, now() - interval '2 days', 1),
  (61, 4, 2, 'P', 0, 20, 1.5, now() - interval '2 days', NULL),
  (62, 4, 3, 'U', 0, 5, 4, now() - interval '3 days', 1);
