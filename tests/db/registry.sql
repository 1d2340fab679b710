-- Registry check: states, an order's client with its own agent entity, and the
-- companies linked to that agent. Site addresses are set by the tests.
INSERT INTO vanto_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'EMPRESA UM');
INSERT INTO vanto_mat.estado (uf, nome) VALUES
  ('AC', 'ACRE'), ('CE', 'CEARÁ'), ('ES', 'ESPÍRITO SANTO'), ('GO', 'GOIÁS'), ('MA', 'MARANHÃO'),
  ('MG', 'MINAS GERAIS'), ('PR', 'PARANÁ'), ('RJ', 'RIO DE JANEIRO'), ('RO', 'RONDÔNIA'), ('SP', 'SÃO PAULO'),
  ('TO', 'TOCANTINS');
INSERT INTO vanto_fin.situacao_cliente (sequencial_situacao_cliente, codigo_situacao, descricao) VALUES
  (1, '01', 'NORMAL'), (5, '05', 'ESPECIAL');
INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome) VALUES
  (100, 100, 'AGENTE OPERADOR'), (20, 20, 'REDE NORTE');
INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome) SELECT e, e, 'LOJA ' || e FROM generate_series(21, 29) e;
INSERT INTO vanto_fin.representante (codigo_representante, id_entidade, razao_social) VALUES
  (100, 100, 'AGENTE OPERADOR'), (200, 20, 'REDE NORTE INTERMEDIAÇÕES');
-- 20 is the order's client, the same entity as agent 200
INSERT INTO vanto_fin.cliente (codigo_cliente, id_entidade, razao_social, nome_fantazia, tipo_pessoa, inscricao_estadual, uf,
                               sequencial_situacao_cliente) VALUES
  (20, 20, 'REDE NORTE LTDA', 'REDE NORTE', 'J', '01.000.020-0', 'AC', 1),
  (21, 21, 'LOJA ATIVA LTDA', 'LOJA ATIVA', 'J', '01.000.021-1', 'AC', 1),
  (22, 22, 'LOJA BLOQUEADA LTDA', 'LOJA BLOQUEADA', 'J', '01.000.022-2', 'AC', 1),
  (23, 23, 'LOJA INATIVA LTDA', 'LOJA INATIVA', 'J', '01.000.023-9', 'AC', 5),
  (24, 24, 'LOJA MINEIRA LTDA', 'LOJA MINEIRA', 'J', '24/000.024-4', 'MG', 1),
  (25, 25, 'LOJA DEPOIS LTDA', 'LOJA DEPOIS', 'J', '01.000.025-5', 'AC', 1),
  (26, 26, 'PESSOA FÍSICA', 'PESSOA FÍSICA', 'F', '01.000.026-6', 'AC', 1),
  (27, 27, 'LOJA ISENTA LTDA', 'LOJA ISENTA', 'J', ' isento ', 'AC', 1),
  (28, 28, 'LOJA EXCLUÍDA LTDA', 'LOJA EXCLUÍDA', 'J', '01.000.028-8', 'AC', 1),
  (29, 29, 'LOJA GOIANA LTDA', 'LOJA GOIANA', 'J', '01.000.029-0', 'GO', 1);
INSERT INTO vanto_fin.cliente_representante (codigo_cliente, codigo_representante, data_exclusao) VALUES
  (21, 200, NULL), (22, 200, NULL), (23, 200, NULL), (24, 200, NULL), (25, 200, NULL), (26, 200, NULL),
  (27, 200, NULL), (28, 200, now()), (29, 200, NULL), (20, 100, NULL);
-- 22: blocked by its latest entry (same time: the greater id wins)
INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, data, tipo) VALUES
  (-3, 22, now()::timestamp(0) - interval '1 day', 'D'),
  (-2, 22, now()::timestamp(0), 'D'),
  (-1, 22, now()::timestamp(0), 'B'),
  (-4, 21, now()::timestamp(0) - interval '2 days', 'B'),
  (-5, 21, now()::timestamp(0) - interval '1 day', 'D');
