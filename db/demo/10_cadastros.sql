-- Demo data, part 1: companies, configuration, registries, products and prices.
-- psql variables: scale (size factor), login (the demo login role, an operator who is
-- also a sales agent). Everything is derived from generate_series values through a
-- hash, so a given scale always gives the same data (dates follow today).
\if :{?pagamento_url}
\else
\set pagamento_url 'http://127.0.0.1:18080/'
\endif
\if :{?sintegra_url}
\else
\set sintegra_url 'http://127.0.0.1:18081/sintegra/'
\endif

-- h(k, salt): a fixed pseudo-random non-negative integer of k.
CREATE FUNCTION pg_temp.h(k bigint, salt text) RETURNS integer
LANGUAGE sql IMMUTABLE AS $$ SELECT ('x' || substr(md5(salt || ':' || k), 1, 7))::bit(28)::integer $$;

CREATE TEMP TABLE demo_param AS
SELECT :scale::integer AS scale, upper(:'login') AS login, date_trunc('day', now())::timestamp AS hoje,
       10 + 2 * :scale::integer AS agentes, 2000 * :scale::integer AS clientes, 100 + 20 * :scale::integer AS produtos;

INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, uf, participa_credito_cobranca) VALUES
  (1, 'DISTRIBUIDORA AURORA DE ALIMENTOS LTDA', 'AURORA MATRIZ', '12.345.678/0001-90', 'SP', 1),
  (2, 'DISTRIBUIDORA AURORA DE ALIMENTOS LTDA - FILIAL SUL', 'AURORA SUL', '12.345.678/0002-71', 'PR', 1),
  (3, 'AURORA LOGÍSTICA E COMÉRCIO LTDA', 'AURORA LOGÍSTICA', '98.765.432/0001-10', 'MG', 0);
INSERT INTO vanto.empresas_permitidas (usuario, empresa)
SELECT login, e FROM demo_param, generate_series(1, 3) e;

INSERT INTO vanto_fis.modalidade_frete_nfe (codigo_modalidade_frete, descricao) VALUES
  (0, 'CONTRATAÇÃO DO FRETE POR CONTA DO REMETENTE (CIF)'),
  (1, 'CONTRATAÇÃO DO FRETE POR CONTA DO DESTINATÁRIO (FOB)'),
  (2, 'CONTRATAÇÃO DO FRETE POR CONTA DE TERCEIROS'),
  (3, 'TRANSPORTE PRÓPRIO POR CONTA DO REMETENTE'),
  (4, 'TRANSPORTE PRÓPRIO POR CONTA DO DESTINATÁRIO'),
  (9, 'SEM OCORRÊNCIA DE TRANSPORTE');

INSERT INTO vanto_mat.estado (uf, nome, site_sintegra, codigo_regiao_uf)
SELECT uf, nome, :'sintegra_url' || lower(uf) || '.html', regiao
  FROM (VALUES ('AC','ACRE',1),('AL','ALAGOAS',2),('AP','AMAPÁ',1),('AM','AMAZONAS',1),('BA','BAHIA',2),
               ('CE','CEARÁ',2),('DF','DISTRITO FEDERAL',3),('ES','ESPÍRITO SANTO',4),('GO','GOIÁS',3),
               ('MA','MARANHÃO',2),('MT','MATO GROSSO',3),('MS','MATO GROSSO DO SUL',3),('MG','MINAS GERAIS',4),
               ('PA','PARÁ',1),('PB','PARAÍBA',2),('PR','PARANÁ',5),('PE','PERNAMBUCO',2),('PI','PIAUÍ',2),
               ('RJ','RIO DE JANEIRO',4),('RN','RIO GRANDE DO NORTE',2),('RS','RIO GRANDE DO SUL',5),
               ('RO','RONDÔNIA',1),('RR','RORAIMA',1),('SC','SANTA CATARINA',5),('SP','SÃO PAULO',4),
               ('SE','SERGIPE',2),('TO','TOCANTINS',1)) e(uf, nome, regiao);

INSERT INTO vanto_fin.cidade (id_cidade, descricao, uf) VALUES
  (1, 'SÃO PAULO', 'SP'), (2, 'CAMPINAS', 'SP'), (3, 'SANTOS', 'SP'), (4, 'RIBEIRÃO PRETO', 'SP'),
  (5, 'CURITIBA', 'PR'), (6, 'LONDRINA', 'PR'), (7, 'BELO HORIZONTE', 'MG'), (8, 'UBERLÂNDIA', 'MG'),
  (9, 'RIO DE JANEIRO', 'RJ'), (10, 'NITERÓI', 'RJ'), (11, 'PORTO ALEGRE', 'RS'), (12, 'FLORIANÓPOLIS', 'SC'),
  (13, 'GOIÂNIA', 'GO'), (14, 'SALVADOR', 'BA'), (15, 'RECIFE', 'PE'), (16, 'SOROCABA', 'SP');
INSERT INTO vanto_fin.cep (cep, logradouro, codigo_cidade)
SELECT lpad((1000000 + c * 1000 + k)::text, 8, '0'), 'RUA ' || (ARRAY['DAS FLORES','DO COMÉRCIO','XV DE NOVEMBRO','SANTOS DUMONT','DA INDÚSTRIA'])[1 + k % 5] || ' ' || k, c
  FROM generate_series(1, 16) c, generate_series(1, 20) k;

INSERT INTO vanto.config_vanto (utiliza_tabela_preco, condicao_pagamento_vista, codigo_pais_empresa, moeda_estrangeira1,
                                mascara_cnpj, mascara_cpf, aprovacao_limite_credito, utiliza_telemarketing)
VALUES (1, NULL, 1058, 2, '99.999.999/9999-99', '999.999.999-99', 1, 1);

INSERT INTO vanto_fin.situacao_cliente (sequencial_situacao_cliente, codigo_situacao, descricao) VALUES
  (1, '01', 'NORMAL'), (2, '02', 'RESTRITO - SOMENTE À VISTA'), (3, '03', 'INADIMPLENTE');
INSERT INTO vanto_fin.regiao_venda (sequencial_regiao_venda, descricao) VALUES
  (1, 'GRANDE SÃO PAULO'), (2, 'INTERIOR SP'), (3, 'SUL'), (4, 'MINAS E CENTRO-OESTE'), (5, 'RIO E NORDESTE');
INSERT INTO vanto_fin.regiao_usuario (sequencial_regiao_venda, usuario) SELECT r, login FROM demo_param, generate_series(1, 5) r;
INSERT INTO vanto_fin.tipo_comissao (id_tipo_comissao, composicao, descricao) VALUES
  (1, 'F', 'COMISSÃO FIXA'), (2, 'R', 'COMISSÃO POR REDE');
INSERT INTO vanto_fin.tipo_analise_credito (id_tipo_analise_credito, descricao) VALUES (1, 'ANÁLISE INTERNA'), (2, 'BUREAU DE CRÉDITO');
INSERT INTO vanto_fin.indice (codigo_indice, descricao) VALUES (1, 'REAL'), (2, 'DÓLAR COMERCIAL');
INSERT INTO vanto_fin.especie_titulo (id_especie_titulo, codigo_especie, descricao) VALUES (1, 'DM', 'DUPLICATA MERCANTIL'), (2, 'NP', 'NOTA PROMISSÓRIA');
INSERT INTO vanto_fin.tipo_baixa (id_tipo_baixa, descricao) VALUES (1, 'PAGAMENTO BANCÁRIO'), (2, 'PAGAMENTO EM CARTEIRA'), (3, 'COMPENSAÇÃO');
INSERT INTO vanto_fin.motivo_devolucao (id_motivo_devolucao, descricao) VALUES (11, 'INSUFICIÊNCIA DE FUNDOS'), (21, 'SUSTADO PELO EMITENTE');
INSERT INTO vanto_ven.tipo_entidade (id_tipo_entidade, descricao) VALUES (1, 'CLIENTE'), (2, 'REPRESENTANTE'), (3, 'FUNCIONÁRIO');

-- integration API of the card payment service (a local mock in the demo)
INSERT INTO vanto_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)
VALUES (1, 'CIELO CHECKOUT', :'pagamento_url', 'demo', 'demo');
INSERT INTO vanto_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
SELECT row_number() OVER (), 1, r, p
  FROM (VALUES ('Token', 'api/public/v2/token'), ('CriarLinkPagamento', 'api/public/v1/products'),
               ('AtualizarLinkPagamento', 'api/public/v1/products'), ('ConsultarLinkPagamento', 'api/public/v1/products'),
               ('ExcluirLinkPagamento', 'api/public/v1/products'), ('ConsultarPagamentoIDLink', 'api/public/v1/products'),
               ('ConsultarPagamentoCheckoutOrderNumber', 'api/public/v2/orders'),
               ('CapturarTransacao', 'api/public/v2/orders'), ('CancelarTransacao', 'api/public/v2/orders')) x(r, p);

INSERT INTO vanto_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, id_integracao_api, tipo_integracao_api,
                                        permite_a_vista, permite_a_prazo, prazo_maximo) VALUES
  (1, 'BOLETO BANCÁRIO', 'BL', NULL, NULL, 1, 1, NULL),
  (2, 'CARTÃO DE CRÉDITO', 'CT', 1, 1, 1, 1, 30),
  (3, 'DEPÓSITO EM CONTA', 'DP', NULL, NULL, 1, 0, NULL),
  (4, 'CHEQUE PRÉ-DATADO', 'CH', NULL, NULL, 0, 1, 60);
INSERT INTO vanto_ven.motivo_autorizacao_pagamento (codigo_resposta, significado) VALUES
  ('00', 'TRANSAÇÃO AUTORIZADA'), ('05', 'NÃO AUTORIZADA'), ('51', 'SALDO INSUFICIENTE'), ('57', 'CARTÃO EXPIRADO');

INSERT INTO vanto_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao) VALUES
  (1, '001', 'À VISTA'), (2, '007', '7 DIAS'), (3, '028', '28 DIAS'), (4, '2856', '28/56 DIAS'), (5, '306090', '30/60/90 DIAS');
INSERT INTO vanto_ven.parcela_condicao (sequencial_condicao_pagamento, numero_parcela, dias) VALUES
  (1, 1, 0), (2, 1, 7), (3, 1, 28), (4, 1, 28), (4, 2, 56), (5, 1, 30), (5, 2, 60), (5, 3, 90);
UPDATE vanto.config_vanto SET condicao_pagamento_vista = 1;
INSERT INTO vanto_fin.condicao_situacao (sequencial_condicao_pagamento, sequencial_situacao_cliente, codigo_empresa, principal)
SELECT c, 1, NULL::integer, CASE c WHEN 3 THEN 1 ELSE 0 END FROM generate_series(1, 5) c
UNION ALL SELECT 1, s, NULL, 1 FROM generate_series(2, 3) s;

INSERT INTO vanto_ven.motivo_cancelamento (sequencial_motivo_cancelamento, descricao) VALUES
  (2, 'SOLICITAÇÃO DO CLIENTE'), (3, 'OCORRÊNCIA DE TELEMARKETING'), (4, 'FALTA DE ESTOQUE'), (5, 'PREÇO NÃO ACEITO');
INSERT INTO vanto_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao) VALUES
  (1, 'AVARIA NO TRANSPORTE'), (2, 'PRODUTO VENCIDO'), (3, 'CLIENTE AUSENTE NA ENTREGA');
INSERT INTO vanto_ven.secao_comercial (id_secao_comercial, descricao) VALUES (1, 'VAREJO'), (2, 'FOOD SERVICE');
INSERT INTO vanto_ven.porto (sequencial_porto, descricao) VALUES (1, 'PORTO DE SANTOS'), (2, 'PORTO DE PARANAGUÁ');
INSERT INTO vanto_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES (1, 1, 'EQUIPE TELEVENDAS'), (2, 2, 'EQUIPE CAMPO');

INSERT INTO vanto_ven.categoria_pedido (sequencial_categoria_pedido, numero_categoria, descricao, categoria_default,
    bloqueio_por_limite, necessita_aprovacao, tolerancia, sub_operacao, gerar_nota_remessa) VALUES
  (1, 1, 'VENDA', 1, 1, 'N', 5, 'VEN', 0),
  (2, 2, 'VENDA COM APROVAÇÃO', 0, 1, 'S', 5, 'VEN', 0),
  (3, 3, 'BONIFICAÇÃO', 0, 0, 'S', 0, 'BON', 0),
  (4, 5, 'EXPORTAÇÃO', 0, 0, 'S', 0, 'EXP', 0);
INSERT INTO vanto_ven.categoria_pedido (sequencial_categoria_pedido, numero_categoria, descricao, ativa) VALUES (5, 9, 'VENDA ANTIGA', 0);
INSERT INTO vanto_ven.item_grupo_icms (sequencial_categoria_pedido, codigo_regiao_destino, desconto_suframa) VALUES (1, 1, 7), (4, 1, 0);

INSERT INTO vanto_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES
  ('UN', 'UNIDADE'), ('CX', 'CAIXA'), ('KG', 'QUILOGRAMA'), ('PC', 'PEÇA'), ('FD', 'FARDO');
INSERT INTO vanto_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao)
SELECT a, e, CASE a WHEN 1 THEN 'EXPEDIÇÃO' ELSE 'CÂMARA FRIA' END FROM generate_series(1, 3) e, generate_series(1, 2) a;

INSERT INTO vanto_ven.parametros (codigo_empresa, tipo_nome_cliente, corte_automatico_pedido, ativar_controle_anali_credito,
    consulta_sintegra, consulta_sintegra_zorodidu, utiliza_frete_pedido, almoxarifado_padrao, layout_exportacao_dados,
    busca_especie_cobranca_venda, id_especie_cobranca_padrao, tabela_preco_descentralizada, item_pedido_abaixo_tabela,
    dias_maximo_entrega, utiliza_estoque_reservado, filtro_categoria_pedido, filtro_digitacao_pedido, versao_xml_nfe, frete_padrao)
VALUES (1, 'F', 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 0, 30, 0, 2, 'E', '4.00', 0),
       (2, 'R', 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 15, 1, 0, 'T', '4.00', 0),
       (3, 'F', 0, 0, 0, 0, 0, 1, 3, 0, 1, 0, 1, 45, 0, 0, 'T', '3.10', 1);

-- occurrence types; 5 is the one reserved for order cancellations
INSERT INTO vanto_crm.tipo_ocorrencia (id_tipo_ocorrencia, descricao, exige_agendamento, acao, ocorrencia_venda, dias_agendamento) VALUES
  (1, 'VENDA REALIZADA', 0, 'V', 1, 7), (2, 'LIGAR NOVAMENTE', 1, 'R', 0, 1), (3, 'SEM INTERESSE', 0, 'N', 0, 7),
  (4, 'CLIENTE AUSENTE', 1, 'R', 0, 1), (5, 'CANCELAMENTO DE PEDIDO', 0, 'C', 0, 1), (6, 'VENDA - RETORNAR NA PRÓXIMA SEMANA', 1, 'V', 1, 7);
INSERT INTO vanto_crm.parametro_callcenter (codigo_empresa, visualizar_todos_clientes, permitir_salvar_ped_sem_fechar,
                                            id_tipo_ocorrenciacancelamento, tipo_visualizacao)
VALUES (1, 1, 1, 5, 'T'), (2, 0, 0, 5, 'T'), (3, 1, 0, 5, 'A');

-- products: lines, units, weights; product n is material n
INSERT INTO vanto_ven.linha (sequencial_linha, codigo_linha, descricao) VALUES
  (1, '01', 'LATICÍNIOS'), (2, '02', 'FRIOS E EMBUTIDOS'), (3, '03', 'MERCEARIA'), (4, '04', 'BEBIDAS'),
  (5, '05', 'HIGIENE E LIMPEZA'), (6, '06', 'CONGELADOS'), (7, '07', 'HORTIFRUTI'), (8, '08', 'PADARIA');
INSERT INTO vanto_ven.produto (sequencial_produto, codigo_produto, descricao, sequencial_linha, codigo_material,
    codigo_unidade_medida, codigo_unidade_peso, peso_liquido, quantidade_embalagem, forma_expedicao_padrao,
    tipo_unidade_expedicao, producao_dia)
SELECT n, (1000 + n)::text,
       left((ARRAY['QUEIJO','PRESUNTO','ARROZ','REFRIGERANTE','DETERGENTE','LASANHA','BATATA','PÃO DE FORMA'])[1 + n % 8]
         || ' ' || (ARRAY['TIPO A','ESPECIAL','PREMIUM','TRADICIONAL','LIGHT','ECONÔMICO','INTEGRAL','EXTRA'])[1 + pg_temp.h(n, 'pd') % 8]
         || ' ' || (ARRAY['500G','1KG','5KG','12X1L','CX 24UN','PEÇA','2KG','FARDO'])[1 + pg_temp.h(n, 'pe') % 8]
         || ' ' || n, 60),
       1 + n % 8, n,
       CASE WHEN n % 4 = 0 THEN 'KG' WHEN n % 4 = 1 THEN 'CX' WHEN n % 4 = 2 THEN 'UN' ELSE 'FD' END,
       CASE WHEN n % 4 = 0 THEN 'KG' ELSE NULL END,
       round(0.5 + (pg_temp.h(n, 'peso') % 1950) / 100.0, 3),
       CASE WHEN n % 4 = 1 THEN 6 WHEN n % 4 = 3 THEN 12 WHEN n % 4 = 2 THEN (ARRAY[1, 6, 12])[1 + n % 3] ELSE NULL END,
       (ARRAY['C','P','C','G'])[1 + n % 4], CASE WHEN n % 4 = 0 THEN 'P' ELSE 'U' END,
       100 + pg_temp.h(n, 'prod') % 900
  FROM demo_param, generate_series(1, produtos) n;
INSERT INTO vanto_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, sequencial_produto, quantidade, peso)
SELECT e, a, pr.sequencial_produto, q, round(q * pr.peso_liquido, 3)
  FROM vanto_ven.produto pr, generate_series(1, 3) e, generate_series(1, 2) a,
       LATERAL (SELECT CASE WHEN pg_temp.h(pr.sequencial_produto * 10 + e, 'zero') % 15 = 0 THEN 0
                            ELSE 200 + pg_temp.h(pr.sequencial_produto * 10 + e + a, 'est') % 3000 END AS q) x
 WHERE a = 1 OR pr.sequencial_produto % 3 = 0;
INSERT INTO vanto_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo, data, motivo)
SELECT n, n, 'B', (SELECT hoje FROM demo_param) - interval '3 days', 'QUALIDADE EM ANÁLISE'
  FROM demo_param, generate_series(1, produtos) n WHERE pg_temp.h(n, 'mat') % 40 = 0;

-- price tables: 1 one price, 2 by payment condition, 3 volume bands (mix), 4 base table of 1
INSERT INTO vanto_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_tabela_preco, descricao, tipo_preco,
    tipo_qtde_negociada, variacao_unidade_vendida, codigo_indice) VALUES
  (4, 900, 'BASE', 'TABELA BASE', 'UN', NULL, 0, 1);
INSERT INTO vanto_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_tabela_preco, descricao, tipo_preco,
    tipo_qtde_negociada, variacao_unidade_vendida, codigo_indice, sequencial_tabela_preco_base) VALUES
  (1, 100, 'GERAL', 'TABELA GERAL', 'UN', 'I', 0, 1, 4),
  (2, 200, 'PRAZO', 'TABELA POR CONDIÇÃO', 'CA', 'I', 0, 1, NULL),
  (3, 300, 'MIX', 'TABELA MIX POR VOLUME', 'UN', 'P', 1, 1, NULL);
INSERT INTO vanto_ven.ocorrencia_tabela_preco (sequencial_tabela_preco, situacao, data)
SELECT t, 'L', (SELECT hoje FROM demo_param) - interval '90 days' FROM generate_series(1, 4) t;
INSERT INTO vanto_ven.item_tabela_preco (sequencial_tabela_preco, sequencial_produto, preco, preco_minimo, preco_maximo,
    desconto_concedido, venda_liberada, faixa1, faixa2, faixa3, vlr_desconto_faixa, vlr_desconto_faixa2, vlr_desconto_faixa3)
SELECT t, pr.sequencial_produto, round(p * CASE t WHEN 4 THEN 0.85 ELSE 1 END, 2), round(p * 0.9, 2), round(p * 1.3, 2),
       0, CASE WHEN pg_temp.h(pr.sequencial_produto, 'lib' || t) % 50 = 0 THEN 0 ELSE 1 END,
       CASE WHEN t = 3 THEN 50 END, CASE WHEN t = 3 THEN 200 END, CASE WHEN t = 3 THEN 500 END,
       CASE WHEN t = 3 THEN 0 END, CASE WHEN t = 3 THEN round(-p * 0.03, 2) END, CASE WHEN t = 3 THEN round(-p * 0.06, 2) END
  FROM vanto_ven.produto pr, generate_series(1, 4) t,
       LATERAL (SELECT (300 + pg_temp.h(pr.sequencial_produto, 'preco') % 9700) / 100.0 AS p) x;
INSERT INTO vanto_ven.tabela_preco_condicao (sequencial_tabela_preco, sequencial_condicao_pagamento, sequencial_linha,
                                             tipo_regra, acrescimo, precisao) VALUES
  (2, 1, NULL, 'P', -3, 2), (2, 3, NULL, 'P', 2, 2), (2, 4, NULL, 'P', 4, 2), (2, 5, NULL, 'P', 6, 2),
  (2, 4, 4, 'V', 1.5, 2);
INSERT INTO vanto_ven.promocao_representante (codigo_representante, sequencial_tabela_preco, sequencial_produto,
                                              preco_promocao, data_inicial, data_final)
SELECT NULL, i.sequencial_tabela_preco, i.sequencial_produto, round(i.preco * 0.92, 2), hoje - interval '5 days', hoje + interval '10 days'
  FROM vanto_ven.item_tabela_preco i, demo_param
 WHERE i.sequencial_tabela_preco IN (1, 2) AND pg_temp.h(i.sequencial_produto, 'promo') % 10 = 0;
INSERT INTO vanto_ven.campanha_fifo (id_campanha_fifo, id_faixa_fifo, descricao, codigo_empresa, data_vigencia_inicial, data_vigencia_final)
SELECT c, c, d, 1, hoje - interval '7 days', hoje + interval '21 days'
  FROM demo_param, (VALUES (1, 'QUEIMA DE ESTOQUE - CONGELADOS'), (2, 'CAMPANHA LATICÍNIOS DO MÊS')) x(c, d);
INSERT INTO vanto_ven.campanha_fifo_tabela_preco (id_campanha_fifo, numero_tabela) VALUES (1, 100), (2, 100), (2, 200);
INSERT INTO vanto_ven.campanha_fifo_produto (id_campanha_fifo, sequencial_produto, preco_promocao)
SELECT CASE WHEN pr.sequencial_linha = 6 THEN 1 ELSE 2 END, pr.sequencial_produto, round(i.preco * 0.8, 2)
  FROM vanto_ven.produto pr JOIN vanto_ven.item_tabela_preco i ON i.sequencial_produto = pr.sequencial_produto AND i.sequencial_tabela_preco = 1
 WHERE pr.sequencial_linha IN (1, 6) AND pg_temp.h(pr.sequencial_produto, 'fifo') % 3 = 0;
