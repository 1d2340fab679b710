-- Demo data, part 4: schedules of the current week, attendances and occurrences, and
-- for the demo login a client of every worklist kind today.

CREATE TEMP TABLE demo_semana AS
SELECT hoje - extract(dow FROM hoje)::int * interval '1 day' AS domingo FROM demo_param;

-- the demo login's clients that show one kind each: 1 scheduled later today, 2 late,
-- 3 sold today, 4 attended without sale, 5 other sale today, 6 store-network order
-- today, 7 purchase days, 8 blocked without schedule
CREATE TEMP TABLE demo_caso AS
SELECT k AS caso, 10000 + k * p.agentes AS c FROM demo_param p, generate_series(1, 8) k;

INSERT INTO vanto_crm.agenda_callcenter (id_agenda_callcenter, codigo_empresa, codigo_cliente, id_agente_vendas,
    id_tipo_ocorrencia, data_agenda, data_criacao, nome_contato, telefone)
SELECT row_number() OVER (ORDER BY d.c, x.q), 1 + (d.k % 10 = 0)::int, d.c, d.agente, 2, x.quando,
       x.quando - interval '7 days', e.contato, e.fone
  FROM demo_cliente d
  JOIN vanto_ven.entidade e ON e.id_entidade = d.c
  CROSS JOIN demo_semana s CROSS JOIN demo_param p
  CROSS JOIN LATERAL (VALUES
      (1, CASE WHEN d.k % 8 = 0 THEN s.domingo + (pg_temp.h(d.n, 'ag') % 7) * interval '1 day'
                                     + (8 + pg_temp.h(d.n, 'hr') % 10) * interval '1 hour' END),
      (2, CASE WHEN d.k % 37 = 0 THEN p.hoje - (1 + pg_temp.h(d.n, 'atr') % 6) * interval '1 day' + interval '14 hours' END),
      (3, CASE WHEN d.k % 8 = 3 THEN s.domingo + (7 + pg_temp.h(d.n, 'prox') % 7) * interval '1 day' + interval '10 hours' END)) x(q, quando)
 WHERE x.quando IS NOT NULL AND d.c NOT IN (SELECT c FROM demo_caso);
INSERT INTO vanto_crm.agenda_callcenter (id_agenda_callcenter, codigo_empresa, codigo_cliente, id_agente_vendas,
    id_tipo_ocorrencia, data_agenda, data_criacao, nome_contato, telefone)
SELECT (SELECT COALESCE(max(id_agenda_callcenter), 0) FROM vanto_crm.agenda_callcenter) + k.caso, 1, k.c, 1, 2,
       CASE k.caso WHEN 1 THEN p.hoje + interval '23 hours'
                   WHEN 2 THEN p.hoje - interval '1 day' + interval '10 hours'
                   ELSE p.hoje + interval '9 hours' END,
       p.hoje - interval '7 days', e.contato, e.fone
  FROM demo_caso k JOIN vanto_ven.entidade e ON e.id_entidade = k.c, demo_param p
 WHERE k.caso IN (1, 2, 3);
UPDATE vanto_fin.cliente SET compra_seg = 1, compra_ter = 1, compra_qua = 1, compra_qui = 1, compra_sex = 1, compra_sab = 1
 WHERE codigo_cliente = (SELECT c FROM demo_caso WHERE caso = 7);
UPDATE vanto_fin.cliente SET compra_seg = 0, compra_ter = 0, compra_qua = 0, compra_qui = 0, compra_sex = 0, compra_sab = 0
 WHERE codigo_cliente IN (SELECT c FROM demo_caso WHERE caso <> 7);
INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, codigo_empresa, data, tipo,
                                                  tipo_motivo, motivo, usuario)
SELECT (SELECT COALESCE(max(id_historico_bloqueio), 0) + 1 FROM vanto_fin.historico_bloqueio_cliente), c, 1,
       (SELECT hoje FROM demo_param) - interval '2 days', 'B', 1, 'TÍTULOS EM ATRASO', 'FINANCEIRO'
  FROM demo_caso WHERE caso = 8;

ANALYZE vanto_crm.agenda_callcenter;

-- today's attendances: some random clients, and cases 3 and 4
CREATE TEMP TABLE demo_atendimento AS
SELECT row_number() OVER (ORDER BY x.c)::integer AS id, x.*
  FROM (SELECT d.c, d.agente, pg_temp.h(d.n, 'venda') % 2 = 0 AS venda,
               (SELECT a.id_agenda_callcenter FROM vanto_crm.agenda_callcenter a
                 WHERE a.codigo_cliente = d.c AND a.data_agenda >= p.hoje AND a.data_agenda < p.hoje + interval '1 day'
                 ORDER BY a.data_agenda LIMIT 1) AS agenda,
               GREATEST(p.hoje, now()::timestamp(0) - (1 + pg_temp.h(d.n, 'min') % 240) * interval '1 minute') AS inicio
          FROM demo_cliente d, demo_param p
         WHERE pg_temp.h(d.n, 'hoje') % 50 = 0 AND d.c NOT IN (SELECT c FROM demo_caso)
        UNION ALL
        SELECT k.c, 1, k.caso = 3,
               (SELECT a.id_agenda_callcenter FROM vanto_crm.agenda_callcenter a WHERE a.codigo_cliente = k.c
                   AND a.data_agenda >= p.hoje + interval '9 hours' AND a.data_agenda < p.hoje + interval '10 hours'),
               GREATEST(p.hoje, now()::timestamp(0) - interval '20 minutes')
          FROM demo_caso k, demo_param p WHERE k.caso IN (3, 4)) x;

-- today's orders: the sales of the attendances (typed by the call centre), case 5
-- (typed elsewhere), and case 6 (a store-network order and the order it came from)
CREATE TEMP TABLE demo_hoje AS
SELECT (SELECT max(sequencial_pedido) FROM vanto_ven.pedido) + row_number() OVER (ORDER BY x.ordem, x.c)::integer AS id, x.*
  FROM (SELECT 1 AS ordem, a.c, a.agente, 'T' AS origem, a.id AS atendimento FROM demo_atendimento a WHERE a.venda
        UNION ALL SELECT 2, c, 1, 'R', NULL FROM demo_caso WHERE caso = 5
        UNION ALL SELECT 3, c, 1, 'T', NULL FROM demo_caso WHERE caso = 6
        UNION ALL SELECT 4, c, 1, 'T', NULL FROM demo_caso WHERE caso = 6) x;
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,
    sequencial_regiao_venda, data_emissao, data_chegada, data_entrega, data_embarque, situacao, fechado, revalidar_pedido,
    mercado, origem, tipo_frete, codigo_modalidade_frete, cobrar_frete_venda, valor_frete, percentual_faturamento,
    percentual_recebimento, ordem_carregamento, desconto_promocional, desconto_especial, desconto_duplicata,
    pedido_cliente, obs_cont, usuario_criacao, usuario_digitacao, distribuicao_rede, sequencial_pedido_origem,
    data_cancelamento, sequencial_motivo_cancelamento, situacao_sintegra)
SELECT o.id, o.id::text, 1, o.c, o.agente, 1, 1, 3, 1, c.sequencial_regiao_venda, p.hoje, p.hoje,
       p.hoje + interval '2 days', p.hoje + interval '1 day',
       CASE WHEN o.ordem = 3 THEN 'C' ELSE 'A' END, 1, 0, 'I', o.origem, 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'S/N', 'Filial Cliente',
       CASE WHEN o.agente = 1 THEN p.login ELSE 'VENDEDOR' || (1 + o.agente % 5) END,
       CASE WHEN o.agente = 1 THEN p.login ELSE 'VENDEDOR' || (1 + o.agente % 5) END,
       CASE WHEN o.ordem = 3 THEN 1 ELSE 0 END,
       CASE WHEN o.ordem = 4 THEN o.id - 1 END,
       CASE WHEN o.ordem = 3 THEN p.hoje END, CASE WHEN o.ordem = 3 THEN 1 END, 'H'
  FROM demo_hoje o JOIN vanto_fin.cliente c ON c.codigo_cliente = o.c, demo_param p
 ORDER BY o.id;
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
    quantidade, quantidade_original, valor_unitario, valor_unitario_tabela, valor_unitario_minimo, modo_embarque, peso_medio_estoque)
SELECT (SELECT max(sequencial_item_pedido) FROM vanto_ven.item_pedido) + row_number() OVER (ORDER BY o.id, j),
       o.id, pr.sequencial_produto, CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 10 ELSE COALESCE(pr.quantidade_embalagem, 1) * 2 END,
       CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 10 ELSE COALESCE(pr.quantidade_embalagem, 1) * 2 END,
       it.preco, round(it.preco, 3), it.preco_minimo, pr.forma_expedicao_padrao, pr.peso_liquido
  FROM demo_hoje o CROSS JOIN demo_param p CROSS JOIN generate_series(0, 2) j
  JOIN vanto_ven.produto pr ON pr.sequencial_produto = 1 + (pg_temp.h(o.id, 'hj') + j * 41) % p.produtos
  JOIN vanto_ven.item_tabela_preco it ON it.sequencial_tabela_preco = 1 AND it.sequencial_produto = pr.sequencial_produto;

INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa, id_agenda_callcenter, codigo_cliente,
    id_agente_vendas, inicio_atendimento, final_atendimento, nome_contato, telefone, tipo_atendimento)
SELECT a.id, 1, a.agenda, a.c, a.agente, a.inicio, a.inicio + interval '6 minutes', e.contato, e.fone,
       CASE WHEN a.id % 3 = 0 THEN 'P' ELSE 'A' END
  FROM demo_atendimento a JOIN vanto_ven.entidade e ON e.id_entidade = a.c;
INSERT INTO vanto_crm.historico_ocorrencia (id_historico_ocorrencia, id_atendimento_callcenter, id_tipo_ocorrencia, observacao,
    codigo_empresa, codigo_cliente, nome_contato, telefone, sequencial_pedido, id_agente_vendas, data, usuario)
SELECT a.id, a.id, CASE WHEN a.venda THEN 1 ELSE 3 END,
       CASE WHEN a.venda THEN 'PEDIDO FECHADO POR TELEFONE' ELSE 'CLIENTE COM ESTOQUE ALTO' END,
       1, a.c, e.contato, e.fone, o.id, a.agente, a.inicio + interval '6 minutes',
       CASE WHEN a.agente = 1 THEN p.login ELSE 'VENDEDOR' || (1 + a.agente % 5) END
  FROM demo_atendimento a JOIN vanto_ven.entidade e ON e.id_entidade = a.c
  LEFT JOIN demo_hoje o ON o.atendimento = a.id, demo_param p;

-- earlier calls: sales of the last two months typed by the call centre, and calls without sale
INSERT INTO vanto_crm.atendimento_callcenter (id_atendimento_callcenter, codigo_empresa, codigo_cliente, id_agente_vendas,
    inicio_atendimento, final_atendimento, nome_contato, telefone, tipo_atendimento)
SELECT (SELECT max(id) FROM demo_atendimento) + row_number() OVER (ORDER BY x.inicio, x.c), 1, x.c, x.agente, x.inicio,
       x.inicio + interval '5 minutes', e.contato, e.fone, 'A'
  FROM (SELECT p.codigo_cliente AS c, p.codigo_representante AS agente, p.data_criacao AS inicio
          FROM vanto_ven.pedido p, demo_param d
         WHERE p.origem = 'T' AND p.data_emissao >= d.hoje - interval '60 days' AND p.data_emissao < d.hoje
           AND p.sequencial_pedido_origem IS NULL
        UNION ALL
        SELECT c.c, c.agente, d.hoje - (3 + c.k % 80) * interval '1 day' + interval '15 hours'
          FROM demo_cliente c, demo_param d WHERE c.k % 5 = 0) x
  JOIN vanto_ven.entidade e ON e.id_entidade = x.c;
INSERT INTO vanto_crm.historico_ocorrencia (id_historico_ocorrencia, id_atendimento_callcenter, id_tipo_ocorrencia, observacao,
    codigo_empresa, codigo_cliente, nome_contato, telefone, sequencial_pedido, id_agente_vendas, data, usuario)
SELECT a.id_atendimento_callcenter, a.id_atendimento_callcenter, CASE WHEN p.sequencial_pedido IS NULL THEN 2 + a.id_atendimento_callcenter % 2 ELSE 1 END,
       CASE WHEN p.sequencial_pedido IS NULL THEN 'RETORNAR' ELSE 'VENDA' END, 1, a.codigo_cliente, a.nome_contato, a.telefone,
       p.sequencial_pedido, a.id_agente_vendas, a.final_atendimento, 'OPERADOR'
  FROM vanto_crm.atendimento_callcenter a
  LEFT JOIN vanto_ven.pedido p ON p.codigo_cliente = a.codigo_cliente AND p.data_criacao = a.inicio_atendimento AND p.origem = 'T'
 WHERE a.id_atendimento_callcenter > (SELECT max(id) FROM demo_atendimento);

-- sequences continue after the generated keys
\o /dev/null
SELECT setval('vanto_ven.sq_pedido', (SELECT COALESCE(max(sequencial_pedido), 0) + 1 FROM vanto_ven.pedido), false),
       setval('vanto_ven.sq_item_pedido', (SELECT COALESCE(max(sequencial_item_pedido), 0) + 1 FROM vanto_ven.item_pedido), false),
       setval('vanto_crm.sq_agenda_callcenter', (SELECT COALESCE(max(id_agenda_callcenter), 0) + 1 FROM vanto_crm.agenda_callcenter), false),
       setval('vanto_crm.sq_atendimento_callcenter', (SELECT COALESCE(max(id_atendimento_callcenter), 0) + 1 FROM vanto_crm.atendimento_callcenter), false),
       setval('vanto_crm.sq_historico_ocorrencia', (SELECT COALESCE(max(id_historico_ocorrencia), 0) + 1 FROM vanto_crm.historico_ocorrencia), false),
       setval('vanto_fin.sq_historico_bloqueio_cliente', (SELECT COALESCE(max(id_historico_bloqueio), 0) + 1 FROM vanto_fin.historico_bloqueio_cliente), false),
       setval('vanto_fin.sq_local_entrega', (SELECT COALESCE(max(sequencial_local_entrega), 0) + 1 FROM vanto_fin.local_entrega), false),
       setval('vanto_ven.sq_telefone_entidade', (SELECT COALESCE(max(id_telefone_entidade), 0) + 1 FROM vanto_ven.telefone_entidade), false),
       setval('vanto_ven.seq_entidade', (SELECT COALESCE(max(id_entidade), 0) + 1 FROM vanto_ven.entidade), false);
\o
ANALYZE;
