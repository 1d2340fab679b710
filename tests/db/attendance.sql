-- Attendance data over the small data set: client 12 can be sold to (price tables
-- and conditions of agent 100) and has twelve months of invoiced orders, open
-- titles and a block.
INSERT INTO vanto_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (1, 100), (2, 100);
INSERT INTO vanto_fin.condicao_situacao (sequencial_condicao_pagamento, sequencial_situacao_cliente) VALUES (1, 1), (2, 1);
INSERT INTO vanto_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante)
VALUES (1, 100) ON CONFLICT DO NOTHING;
INSERT INTO vanto_crm.parametro_callcenter (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING;
UPDATE vanto_fin.cliente SET sequencial_situacao_cliente = 1, limite_pedido = 1500, uf = 'SP', cidade = 'CAMPINAS',
       endereco = 'RUA DAS FLORES', numero = '120', bairro = 'CENTRO', cep = '13010-000', fone = '(19) 3232-1000'
 WHERE codigo_cliente = 12;
-- one invoiced order a month for the last eleven months
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,
    situacao, fechado, origem, data_emissao, data_entrega)
SELECT 200 + m, (200 + m)::text, 1, 12, 100, 1, 1, 2, 1, 'F', 1, 'T',
       date_trunc('day', now()) - make_interval(days => 30 * m), date_trunc('day', now()) - make_interval(days => 30 * m - 2)
  FROM generate_series(1, 11) m;
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
    quantidade, valor_unitario)
SELECT 200 + m, 200 + m, 1 + m % 2, 'U', 5 + m, 10 + m FROM generate_series(1, 11) m;
INSERT INTO vanto_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, sequencial_pedido, nota_saida,
    situacao, valor_total, data_emissao, data_saida)
SELECT 200 + m, 1, 12, 200 + m, 5000 + m, 'G', (5 + m) * (10 + m),
       date_trunc('day', now()) - make_interval(days => 30 * m), date_trunc('day', now()) - make_interval(days => 30 * m)
  FROM generate_series(1, 11) m;
INSERT INTO vanto_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, id_especie_titulo,
    data_emissao, data_vencimento, valor, valor_recebido, data_baixa) VALUES
  (20, 12, 1, 1, date_trunc('day', now()) - interval '35 days', date_trunc('day', now()) - interval '5 days', 300, 0, NULL),
  (21, 12, 1, 1, date_trunc('day', now()) - interval '5 days', date_trunc('day', now()) + interval '25 days', 180, 0, NULL);
INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo, motivo, usuario) VALUES
  (20, 12, date_trunc('day', now()) - interval '90 days' + interval '10 hours 5 minutes', 'B', 'ATRASO', 'FINANCEIRO'),
  (21, 12, date_trunc('day', now()) - interval '80 days', 'D', 'PAGO', 'FINANCEIRO');
INSERT INTO vanto_ven.linha_representante (sequencial_linha, codigo_representante) VALUES (1, 100) ON CONFLICT DO NOTHING;
