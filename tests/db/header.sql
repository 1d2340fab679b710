-- Header choices over the small data set and the attendance data: categories of
-- agent 100 and client 12 (one only for company 2), charge kinds, a blocked
-- price table and freight modalities.
INSERT INTO vanto_ven.categoria_pedido (sequencial_categoria_pedido, numero_categoria, descricao, permissao_empresa,
    categoria_default) VALUES
  (2, 2, 'BONIFICACAO', 0, 0), (3, 3, 'TROCA', 0, 1), (4, 4, 'SO EMPRESA DOIS', 1, 1);
INSERT INTO vanto_ven.categoria_pedido_empresa (sequencial_categoria_pedido, codigo_empresa) VALUES (4, 2);
INSERT INTO vanto_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante, "default") VALUES
  (2, 100, 1), (4, 100, 1);
INSERT INTO vanto_ven.categoria_pedido_cliente (sequencial_categoria_pedido, codigo_cliente, "default") VALUES
  (2, 12, 0), (3, 12, 1);
-- client 11 has no charge kind of its own; its last invoiced order in category 1 used kind 3
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, situacao, origem, id_especie_cobranca, data_criacao) VALUES
  (400, '400', 1, 11, 100, 1, 'F', 'T', 1, now() - interval '9 days'),
  (401, '401', 1, 11, 100, 1, 'F', 'T', 3, now() - interval '2 days'),
  (402, '402', 1, 11, 100, 1, 'A', 'T', 2, now() - interval '1 day');
-- table 2 blocked by its latest event
INSERT INTO vanto_ven.ocorrencia_tabela_preco (sequencial_tabela_preco, situacao, data) VALUES
  (2, 'L', now() - interval '2 days'), (2, 'B', now() - interval '1 day');
INSERT INTO vanto_fis.modalidade_frete_nfe (codigo_modalidade_frete, descricao) VALUES
  (0, 'EMITENTE'), (1, 'DESTINATARIO'), (3, 'PROPRIO REMETENTE'), (4, 'PROPRIO DESTINATARIO'), (9, 'SEM FRETE')
ON CONFLICT DO NOTHING;
-- client 12's own charge kinds: 2 (card, cash only) is the default
INSERT INTO vanto_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao) VALUES (12, 1, 0), (12, 2, 1);
