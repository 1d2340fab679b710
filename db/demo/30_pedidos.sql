-- Demo data, part 3: twelve months of orders with items, invoices, receivables and
-- cheques; a few recent orders still open or pending approval.

CREATE TEMP TABLE demo_pedido AS
SELECT row_number() OVER (ORDER BY x.m DESC, x.c)::integer AS id, x.*
  FROM (SELECT d.c, d.n, d.agente, m.m, pg_temp.h(d.n * 100 + m.m, 'ped') AS k,
               CASE WHEN m.m = 0 THEN p.hoje - (1 + pg_temp.h(d.n, 'dia0') % 5) * interval '1 day'
                    ELSE p.hoje - m.m * interval '30 days' + (pg_temp.h(d.n * 100 + m.m, 'dia') % 20) * interval '1 day' END AS emissao
          FROM demo_cliente d, demo_param p, generate_series(0, 12) m(m)
         WHERE (m.m > 0 AND pg_temp.h(d.n * 100 + m.m, 'tem') % 3 = 0)
            OR (m.m = 0 AND pg_temp.h(d.n, 'aberto') % 40 = 0)) x;

INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,
    sequencial_regiao_venda, data_emissao, data_chegada, data_entrega, data_embarque, data_criacao, situacao, fechado,
    revalidar_pedido, mercado, origem, tipo_frete, codigo_modalidade_frete, cobrar_frete_venda, valor_frete,
    percentual_faturamento, percentual_recebimento, ordem_carregamento, desconto_promocional, desconto_especial,
    desconto_duplicata, pedido_cliente, obs_cont, usuario_criacao, usuario_digitacao, data_faturamento,
    data_cancelamento, sequencial_motivo_cancelamento, situacao_sintegra, id_equipe_venda)
SELECT o.id, o.id::text, CASE WHEN o.k % 10 = 0 THEN 2 ELSE 1 END, o.c, o.agente,
       1, CASE WHEN o.k % 4 = 0 THEN 2 ELSE 1 END,
       CASE WHEN o.k % 5 = 0 THEN 1 WHEN o.k % 4 = 0 THEN 4 ELSE 3 END,
       CASE WHEN o.k % 5 = 0 AND o.k % 2 = 0 THEN 2 ELSE 1 END,
       c.sequencial_regiao_venda, o.emissao, o.emissao, o.emissao + interval '2 days', o.emissao + interval '1 day',
       o.emissao + interval '9 hours' + (o.k % 480) * interval '1 minute',
       CASE WHEN o.m = 0 THEN CASE WHEN o.k % 3 = 0 THEN 'E' ELSE 'A' END
            WHEN o.k % 17 = 0 THEN 'C' ELSE 'F' END,
       1, 0, 'I', CASE WHEN o.k % 3 = 0 THEN 'R' ELSE 'T' END, 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'S/N', 'Filial Cliente',
       CASE WHEN o.agente = 1 THEN p.login ELSE 'VENDEDOR' || (1 + o.agente % 5) END,
       CASE WHEN o.agente = 1 THEN p.login ELSE 'VENDEDOR' || (1 + o.agente % 5) END,
       CASE WHEN o.m > 0 AND o.k % 17 <> 0 THEN o.emissao + interval '1 day' END,
       CASE WHEN o.m > 0 AND o.k % 17 = 0 THEN o.emissao + interval '1 day' END,
       CASE WHEN o.m > 0 AND o.k % 17 = 0 THEN 2 END, 'H', 1
  FROM demo_pedido o JOIN vanto_fin.cliente c ON c.codigo_cliente = o.c, demo_param p;

INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, sequencial_tabela_preco,
    tipo_unidade_medida, quantidade, quantidade_original, valor_unitario, valor_unitario_tabela, acrescimo_desconto,
    tipo_acrescimo_desconto, valor_unitario_minimo, modo_embarque, embalagem, expedido, quantidade_expedido,
    quantidade_peso, peso_medio_estoque, quantidade_corte, data_corte, usuario_corte, justificativa_corte)
SELECT row_number() OVER (ORDER BY o.id, j)::integer, o.id, pr.sequencial_produto, NULL, x.tipo, x.qtde, x.qtde,
       it.preco, round(it.preco, 3), 0, 'DV', it.preco_minimo, pr.forma_expedicao_padrao, 'C',
       x.expedido, CASE WHEN x.expedido = 1 THEN x.qtde ELSE 0 END,
       CASE WHEN x.expedido = 1 THEN CASE WHEN x.tipo = 'P' THEN x.qtde ELSE round(x.qtde * pr.peso_liquido, 3) END ELSE 0 END,
       pr.peso_liquido,
       x.corte, CASE WHEN x.corte IS NOT NULL THEN o.emissao + interval '1 day' END,
       CASE WHEN x.corte IS NOT NULL THEN 'EXPEDICAO' END, CASE WHEN x.corte IS NOT NULL THEN 'FALTA DE ESTOQUE' END
  FROM demo_pedido o
  CROSS JOIN demo_param p
  CROSS JOIN LATERAL generate_series(0, o.k % 4) j
  JOIN vanto_ven.produto pr ON pr.sequencial_produto = 1 + (pg_temp.h(o.id, 'prd') + j * 37) % p.produtos
  JOIN vanto_ven.item_tabela_preco it ON it.sequencial_tabela_preco = 1 AND it.sequencial_produto = pr.sequencial_produto
  CROSS JOIN LATERAL (SELECT CASE WHEN pr.codigo_unidade_medida = 'KG' THEN 'P' ELSE 'U' END AS tipo,
                             CASE WHEN pr.codigo_unidade_medida = 'KG' THEN (5 + pg_temp.h(o.id * 4 + j, 'q') % 60)::numeric
                                  ELSE COALESCE(pr.quantidade_embalagem, 1) * (1 + pg_temp.h(o.id * 4 + j, 'q') % 8) END AS qtde,
                             CASE WHEN o.m > 0 AND o.k % 17 <> 0 THEN 1 ELSE 0 END AS expedido,
                             CASE WHEN o.m BETWEEN 1 AND 2 AND pg_temp.h(o.id * 4 + j, 'corte') % 15 = 0
                                  THEN COALESCE(pr.quantidade_embalagem, 1) END AS corte) x;

ANALYZE vanto_ven.pedido, vanto_ven.item_pedido;

-- invoices of the invoiced orders
INSERT INTO vanto_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, sequencial_pedido, nota_saida,
                                  serie, especie, modelo_nf, situacao, valor_total, data_emissao, data_saida)
SELECT p.sequencial_pedido, p.codigo_empresa, p.codigo_cliente, p.sequencial_pedido, 100000 + p.sequencial_pedido,
       '1', 'NF-E', '55', 'I', round(v.total, 2), p.data_faturamento, p.data_faturamento + interval '1 day'
  FROM vanto_ven.pedido p
  JOIN (SELECT i.sequencial_pedido,   -- shipped items: weighed quantity for weight units, else the shipped one
               sum(CASE WHEN COALESCE(pr.codigo_unidade_peso, pr.codigo_unidade_medida) = 'KG' OR i.tipo_unidade_medida = 'P'
                        THEN i.quantidade_peso ELSE i.quantidade_expedido END * i.valor_unitario) AS total
          FROM vanto_ven.item_pedido i JOIN vanto_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
         GROUP BY i.sequencial_pedido) v ON v.sequencial_pedido = p.sequencial_pedido
 WHERE p.situacao = 'F';

-- receivables: one title per invoice due 28 days later; recent ones open, some overdue
INSERT INTO vanto_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, numero_titulo,
    id_especie_titulo, data_emissao, data_vencimento, valor, valor_recebido, data_baixa, id_tipo_baixa, codigo_representante)
SELECT n.sequencial_nota_saida, n.codigo_cliente, n.codigo_empresa, n.nota_saida || '/1', 1, n.data_emissao, x.venc,
       n.valor_total, CASE WHEN x.pago THEN n.valor_total ELSE 0 END, CASE WHEN x.pago THEN x.venc END,
       CASE WHEN x.pago THEN 1 END, pe.codigo_representante
  FROM vanto_mat.nota_saida n
  JOIN vanto_ven.pedido pe ON pe.sequencial_pedido = n.sequencial_pedido
  CROSS JOIN demo_param p
  CROSS JOIN LATERAL (SELECT n.data_emissao + interval '28 days' AS venc,
                             n.data_emissao + interval '28 days' < p.hoje
                             AND pg_temp.h(n.sequencial_nota_saida, 'atraso') % 6 <> 0 AS pago) x;
ANALYZE vanto_mat.nota_saida, vanto_fin.titulo_receber;
INSERT INTO vanto_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_pedido, sequencial_nota_saida)
SELECT sequencial_nota_saida, sequencial_pedido, sequencial_nota_saida FROM vanto_mat.nota_saida;

-- post-dated cheques of some clients: one to fall due, one settled, one returned
INSERT INTO vanto_fin.cheque_pre (sequencial_cheque_pre, codigo_cliente, codigo_empresa, numero_cheque, data, vencimento,
                                  valor, valor_baixado, data_baixa, id_tipo_baixa, codigo_representante)
SELECT row_number() OVER (ORDER BY d.c, t), d.c, 1, (100000 + d.n * 3 + t)::text,
       p.hoje - (10 + t * 20) * interval '1 day', p.hoje + (20 - t * 25) * interval '1 day',
       (200 + d.k % 1800)::numeric, CASE WHEN t = 2 THEN (200 + d.k % 1800)::numeric ELSE 0 END,
       CASE WHEN t = 2 THEN p.hoje - 5 * interval '1 day' END, CASE WHEN t = 2 THEN 3 END, d.agente
  FROM demo_cliente d, demo_param p, generate_series(1, 3) t
 WHERE d.k % 30 = 0;
INSERT INTO vanto_fin.movimento_cheque_pre (sequencial_movimento_bancario, sequencial_cheque_pre, tipo, data, id_motivo_devolucao)
SELECT sequencial_cheque_pre, sequencial_cheque_pre, 2, vencimento + interval '2 days', 11
  FROM vanto_fin.cheque_pre WHERE numero_cheque::bigint % 3 = 0;

-- return bulletins of a few invoiced orders
INSERT INTO vanto_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_cliente, data, codigo_motivo_devolucao_venda,
                                              sequencial_pedido, sequencial_nota_saida, operacao, observacao, usuario)
SELECT row_number() OVER (ORDER BY n.sequencial_nota_saida), n.codigo_cliente, n.data_saida + interval '1 day',
       1 + n.sequencial_nota_saida % 3, n.sequencial_pedido, n.sequencial_nota_saida,
       CASE WHEN n.sequencial_nota_saida % 2 = 0 THEN 'R' ELSE 'D' END, 'OCORRÊNCIA NA ENTREGA', 'EXPEDICAO'
  FROM vanto_mat.nota_saida n WHERE pg_temp.h(n.sequencial_nota_saida, 'bo') % 80 = 0;
INSERT INTO vanto_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, sequencial_produto, peso)
SELECT b.id_boletim_ocorrencia_dev, i.sequencial_produto, i.quantidade_peso
  FROM vanto_ven.boletim_ocorrencia_dev b
  JOIN vanto_ven.item_pedido i ON i.sequencial_pedido = b.sequencial_pedido;
