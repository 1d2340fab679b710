-- Demo data, part 2: agents and employees (the demo login among them), clients with
-- their entities, networks, phones, purchase days, credit, receivables and blocks.

-- agents 1 .. agentes; agent 1 is the demo login's, on fixed commission (its clients get the
-- single registry check); the agents on network commission take their orders to the review
INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, cpf_cnpj, tipo_entidade, cidade, uf, fone, e_mail, contato)
SELECT a, a,
       CASE WHEN a = 1 THEN 'OPERADOR DE TELEVENDAS ' || login
            ELSE (ARRAY['ANA','BRUNO','CARLA','DIEGO','ELISA','FÁBIO','GISELE','HUGO','IARA','JOÃO'])[1 + a % 10]
                 || ' ' || (ARRAY['SOUZA','LIMA','ALVES','COSTA','PEREIRA','ROCHA'])[1 + a % 6] || ' REPRESENTAÇÕES' END,
       CASE WHEN a = 1 THEN 'TELEVENDAS' ELSE 'REPRES. ' || a END,
       lpad(a::text, 3, '0') || '.456.789-' || lpad((a % 100)::text, 2, '0'), 'F', 'SÃO PAULO', 'SP',
       '(11) 3' || lpad(a::text, 3, '0') || '-0000', 'agente' || a || '@aurora.example', NULL
  FROM demo_param, generate_series(1, agentes) a;
INSERT INTO vanto_fin.representante (codigo_representante, id_entidade, nome_fantasia, razao_social, id_tipo_comissao,
                                     desconto_promocional, desconto_concedido, desconto_especial)
SELECT e.id_entidade, e.id_entidade, e.fantasia, e.nome, CASE WHEN e.id_entidade = 1 THEN 1 ELSE 1 + (e.id_entidade % 2)::int END,
       (e.id_entidade % 2)::smallint, 1, CASE WHEN e.id_entidade = 1 THEN 1 ELSE 0 END
  FROM vanto_ven.entidade e, demo_param WHERE e.id_entidade <= agentes;
INSERT INTO vanto_rh.funcionario (username, nome, id_entidade, cancelar_pedido, permite_reabrir_pedido, alterar_pedidos,
    altera_pedido_aprovado, permite_liberar_preco_venda, visualiza_frete_pedido, visualizar_pedidos, visualiza_pedidos_usuario)
SELECT CASE WHEN a = 1 THEN login ELSE 'VENDEDOR' || a END, e.nome, a,
       1, 1, 1, CASE WHEN a = 1 THEN 1 ELSE 0 END, 1, 1, 1, 0
  FROM demo_param, generate_series(1, 5) a JOIN vanto_ven.entidade e ON e.id_entidade = a;
INSERT INTO vanto_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe)
SELECT 1, username, CASE WHEN id_entidade = 1 THEN 1 ELSE 0 END FROM vanto_rh.funcionario;
INSERT INTO vanto_ven.permissao_analise_credito (codigo_empresa, usuario, solicitar_credito)
SELECT e, login, 1 FROM demo_param, generate_series(1, 3) e;
INSERT INTO vanto_ven.setup_entidade (id_setup_entidade, username) SELECT 1, login FROM demo_param;
INSERT INTO vanto_ven.item_setup_entidade (id_setup_entidade, id_tipo_entidade, permissao_cadastro) VALUES (1, 1, 1), (1, 2, 0);
INSERT INTO vanto_ven.linha_representante (sequencial_linha, codigo_representante)
SELECT l, r.codigo_representante FROM vanto_fin.representante r, generate_series(1, 8) l
 WHERE r.codigo_representante = 1 OR pg_temp.h(r.codigo_representante * 10 + l, 'linha') % 4 <> 0;
INSERT INTO vanto_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante)
SELECT t, r.codigo_representante FROM vanto_fin.representante r, generate_series(1, 3) t;
INSERT INTO vanto_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante, "default")
SELECT c, r.codigo_representante, CASE c WHEN 1 THEN 1 ELSE 0 END FROM vanto_fin.representante r, generate_series(1, 4) c;
INSERT INTO vanto_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
SELECT r.codigo_representante, k, CASE k WHEN 1 THEN 150 WHEN 4 THEN 300 ELSE 0 END
  FROM vanto_fin.representante r, generate_series(1, 4) k;
INSERT INTO vanto_ven.campanha_fifo_representante (id_campanha_fifo, codigo_representante)
SELECT c, r.codigo_representante FROM vanto_fin.representante r, generate_series(1, 2) c;

-- cnpj_alfa(base): an alphanumeric CNPJ of twelve letters or digits, formatted, with
-- its check digits (module 11 over each character's code minus 48).
CREATE FUNCTION pg_temp.cnpj_alfa(base text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  digits text := base;
  s integer;
  w integer;
  d integer;
BEGIN
  FOR pass IN 1..2 LOOP
    s := 0;
    w := 2;
    FOR i IN REVERSE length(digits)..1 LOOP
      s := s + (ascii(substr(digits, i, 1)) - 48) * w;
      w := CASE WHEN w = 9 THEN 2 ELSE w + 1 END;
    END LOOP;
    d := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
    digits := digits || d;
  END LOOP;
  RETURN substr(digits, 1, 2) || '.' || substr(digits, 3, 3) || '.' || substr(digits, 6, 3) || '/'
         || substr(digits, 9, 4) || '-' || substr(digits, 13, 2);
END $$;

-- clients 10001 .. 10000 + clientes; code = entity id. Every 25th client is the head
-- office of a network whose next four clients are its stores.
CREATE TEMP TABLE demo_cliente AS
SELECT 10000 + n AS c, n,
       CASE WHEN n % 25 BETWEEN 2 AND 5 THEN 10000 + n - (n % 25) + 1 END AS matriz,
       n % 25 = 1 AS eh_matriz,
       pg_temp.h(n, 'cli') AS k,
       1 + pg_temp.h(n, 'cid') % 16 AS cidade,
       1 + (n % (SELECT agentes FROM demo_param)) AS agente
  FROM demo_param, generate_series(1, clientes) n;
CREATE UNIQUE INDEX ON demo_cliente (c);
ANALYZE demo_cliente;

INSERT INTO vanto_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, cpf_cnpj, rg_inscricao, tipo_entidade, cep,
    endereco, numero, bairro, cidade, uf, fone, celular, e_mail, contato, data_cadastro)
SELECT d.c, d.c, x.razao, x.fantasia, x.cnpj, x.ie, 'J', ce.cep, ce.logradouro, (10 + d.k % 2000)::text,
       (ARRAY['CENTRO','JARDIM AMÉRICA','VILA NOVA','BELA VISTA','DISTRITO INDUSTRIAL'])[1 + d.k % 5],
       ci.descricao, ci.uf, '(' || lpad((11 + d.cidade)::text, 2, '0') || ') 3' || lpad((d.k % 1000)::text, 3, '0') || '-' || lpad((d.n % 10000)::text, 4, '0'),
       '(' || lpad((11 + d.cidade)::text, 2, '0') || ') 9' || lpad((d.k % 10000)::text, 4, '0') || '-' || lpad((d.n % 10000)::text, 4, '0'),
       'compras' || d.n || '@cliente.example',
       (ARRAY['MARIA','JOSÉ','ANTÔNIO','FRANCISCA','PAULO','LUCIANA','MARCOS','PATRÍCIA','RAFAEL','SANDRA'])[1 + d.k % 10],
       (SELECT hoje FROM demo_param) - (365 + d.k % 2000) * interval '1 day'
  FROM demo_cliente d
  JOIN vanto_fin.cidade ci ON ci.id_cidade = d.cidade
  JOIN LATERAL (SELECT cep, logradouro FROM vanto_fin.cep WHERE codigo_cidade = d.cidade ORDER BY cep LIMIT 1 OFFSET d.k % 20) ce ON true
  CROSS JOIN LATERAL (SELECT
       (ARRAY['SUPERMERCADO','MERCADO','EMPÓRIO','PADARIA','RESTAURANTE','HOTEL','LANCHONETE','ATACADO'])[1 + d.k % 8]
         || ' ' || (ARRAY['BOA VISTA','SÃO JORGE','PRIMAVERA','DOIS IRMÃOS','ESTRELA','CENTRAL','DO POVO','PAULISTA','DA PRAÇA','MODELO'])[1 + (d.k / 8) % 10]
         || ' ' || d.n || ' LTDA' AS razao,
       (ARRAY['SUPER','MERCADO','EMPÓRIO','PADARIA','RESTAURANTE','HOTEL','LANCHES','ATACADO'])[1 + d.k % 8]
         || ' ' || (ARRAY['BOA VISTA','SÃO JORGE','PRIMAVERA','DOIS IRMÃOS','ESTRELA','CENTRAL','DO POVO','PAULISTA','DA PRAÇA','MODELO'])[1 + (d.k / 8) % 10]
         || ' ' || d.n AS fantasia,
       -- companies registered since July 2026 (every fourth network and a few
       -- clients alone) have alphanumeric CNPJs: a network's share their root
       CASE WHEN d.n % 100 BETWEEN 1 AND 5 OR d.n % 500 = 50
            THEN pg_temp.cnpj_alfa(translate(lpad((d.n / 100)::text, 4, '0'), '0123456789', 'ABCDEFGHJK')
                                   || lpad(((d.n / 100) % 1000)::text, 3, '0') || 'Z'
                                   || lpad((d.n % 100)::text, 2, '0') || 'A' || chr(65 + d.n % 26))
            ELSE lpad((d.n % 100)::text, 2, '0') || '.' || lpad(((d.n / 100) % 1000)::text, 3, '0') || '.' || lpad((d.k % 1000)::text, 3, '0')
                 || '/0001-' || lpad((d.n % 97)::text, 2, '0') END AS cnpj,
       lpad((d.k % 1000000000)::text, 9, '0') || lpad((d.n % 1000)::text, 3, '0') AS ie) x;

INSERT INTO vanto_fin.cliente (codigo_cliente, id_entidade, razao_social, nome_fantazia, cgc, cgc_matriz, tipo_pessoa,
    inscricao_estadual, uf, limite_credito, limite_pedido, bloqueio_limite, sequencial_situacao_cliente,
    ignorar_limite_credito_matriz, forma_analise_credito, id_tipo_analise_credito, sequencial_regiao_venda,
    cep, endereco, numero, bairro, cidade, fone, e_mail,
    endereco_cobranca, numero_cobranca, bairro_cobranca, cidade_cobranca, uf_cobranca, cep_cobranca,
    compra_seg, compra_ter, compra_qua, compra_qui, compra_sex, compra_sab,
    compra_seg_horario, compra_ter_horario, compra_qua_horario, compra_qui_horario, compra_sex_horario, compra_sab_horario,
    codigo_modalidade_frete, cobrar_frete_venda, tipo_limite_pedido, permitir_desconto_especial)
SELECT d.c, d.c, e.nome, e.fantasia, e.cpf_cnpj, NULL, 'J', e.rg_inscricao, e.uf,
       CASE WHEN d.eh_matriz THEN 50000 ELSE (5 + d.k % 60) * 500 END,
       CASE WHEN d.k % 7 = 0 THEN 5000 ELSE 0 END, CASE WHEN d.k % 5 = 0 THEN 1 ELSE 0 END,
       CASE WHEN d.k % 40 = 0 THEN 3 WHEN d.k % 23 = 0 THEN 2 ELSE 1 END,
       CASE WHEN d.matriz IS NOT NULL AND d.k % 4 = 0 THEN 1 ELSE 0 END,
       CASE WHEN d.k % 6 = 0 THEN 2 ELSE 1 END, 1 + (d.k % 6 = 0)::int,
       CASE ci.uf WHEN 'SP' THEN CASE WHEN ci.id_cidade = 1 THEN 1 ELSE 2 END WHEN 'PR' THEN 3 WHEN 'RS' THEN 3 WHEN 'SC' THEN 3
                  WHEN 'MG' THEN 4 WHEN 'GO' THEN 4 ELSE 5 END,
       e.cep, e.endereco, e.numero, e.bairro, e.cidade, e.fone, e.e_mail,
       e.endereco, e.numero, e.bairro, e.cidade, e.uf, e.cep,
       (d.k % 6 = 0)::int, (d.k % 6 = 1 OR d.k % 9 = 0)::int, (d.k % 6 = 2)::int, (d.k % 6 = 3 OR d.k % 9 = 1)::int,
       (d.k % 6 = 4)::int, (d.k % 6 = 5 AND d.k % 2 = 0)::int,
       t.h, t.h, t.h, t.h, t.h, t.h,
       CASE WHEN d.k % 3 = 0 THEN 1 ELSE 0 END, CASE WHEN d.k % 3 = 0 THEN 1 ELSE 0 END,
       CASE WHEN d.k % 11 = 0 THEN 'D' ELSE 'P' END, (d.k % 4 = 0)::int
  FROM demo_cliente d
  JOIN vanto_ven.entidade e ON e.id_entidade = d.c
  JOIN vanto_fin.cidade ci ON ci.id_cidade = d.cidade
  CROSS JOIN LATERAL (SELECT (timestamp '1900-01-01' + (8 + d.k % 9) * interval '1 hour'
                              + (d.k % 2) * interval '30 minutes')::timestamp(0) AS h) t;
ANALYZE vanto_ven.entidade, vanto_fin.cliente;

-- networks: stores carry the head office's CNPJ; the head office its own
UPDATE vanto_fin.cliente c SET cgc_matriz = m.cgc
  FROM demo_cliente d JOIN vanto_fin.cliente m ON m.codigo_cliente = COALESCE(d.matriz, CASE WHEN d.eh_matriz THEN d.c END)
 WHERE c.codigo_cliente = d.c;

INSERT INTO vanto_ven.telefone_entidade (id_telefone_entidade, id_entidade, tipo_telefone, ddi, ddd, numero_telefone)
SELECT row_number() OVER (ORDER BY d.c, t), d.c, (ARRAY['PR','CO','CE','RC'])[t], '55',
       lpad((11 + d.cidade)::text, 2, '0'),
       CASE WHEN t = 3 THEN '9' ELSE '3' END || lpad(((d.k + t * 7919) % 10000)::text, 4, '0') || '-' || lpad((d.n % 10000)::text, 4, '0')
  FROM demo_cliente d, generate_series(1, 4) t
 WHERE t <= 1 + d.k % 3 OR t = 1;
INSERT INTO vanto_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, endereco, numero, bairro,
                                     cidade, cep, uf, telefone, codigo_cidade)
SELECT row_number() OVER (ORDER BY d.c), d.c, (row_number() OVER (ORDER BY d.c))::text, 'AVENIDA DAS ENTREGAS',
       (100 + d.k % 900)::text, 'DISTRITO INDUSTRIAL', ci.descricao, e.cep, ci.uf, e.fone, ci.id_cidade
  FROM demo_cliente d JOIN vanto_ven.entidade e ON e.id_entidade = d.c JOIN vanto_fin.cidade ci ON ci.id_cidade = d.cidade
 WHERE d.k % 8 = 0;

-- every client has an agent; the demo login's clients are those of agent 1
INSERT INTO vanto_fin.cliente_representante (codigo_cliente, codigo_representante, data_exclusao)
SELECT d.c, d.agente, NULL FROM demo_cliente d
UNION ALL
SELECT d.c, 1 + (d.agente % (SELECT agentes FROM demo_param)), (SELECT hoje FROM demo_param) - interval '200 days'
  FROM demo_cliente d WHERE d.k % 10 = 0;
INSERT INTO vanto_fin.cliente_tabela_preco (sequencial_tabela_preco, codigo_cliente, padrao)
SELECT 1, d.c, 1 FROM demo_cliente d
UNION ALL SELECT 2, d.c, 0 FROM demo_cliente d WHERE d.k % 3 = 0
UNION ALL SELECT 3, d.c, 0 FROM demo_cliente d WHERE d.k % 5 = 0;
INSERT INTO vanto_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao)
SELECT d.c, 1, 1 FROM demo_cliente d
UNION ALL SELECT d.c, 2, 0 FROM demo_cliente d WHERE d.k % 4 = 0
UNION ALL SELECT d.c, 4, 0 FROM demo_cliente d WHERE d.k % 9 = 0;
INSERT INTO vanto_ven.categoria_pedido_cliente (sequencial_categoria_pedido, codigo_cliente, "default")
SELECT 1, d.c, 1 FROM demo_cliente d WHERE d.k % 2 = 0;
INSERT INTO vanto_ven.secao_comercial_cliente (id_secao_comercial, codigo_cliente)
SELECT 1 + d.k % 2, d.c FROM demo_cliente d WHERE d.k % 12 = 0;
INSERT INTO vanto_ven.acordo_comercial (codigo_empresa, codigo_cliente, condicao_desconto_valor, condicao_desconto_acrescer, desconto_acrescido_fifo)
SELECT 1, d.c, 2.5, 1, 0 FROM demo_cliente d WHERE d.k % 50 = 7;

-- blocks: about 3% of clients blocked now, some unblocked again
INSERT INTO vanto_fin.historico_bloqueio_cliente (id_historico_bloqueio, codigo_cliente, codigo_empresa, data, tipo,
                                                  tipo_motivo, motivo, usuario, sequencial_situacao_anterior)
SELECT row_number() OVER (ORDER BY d.c, b.t), d.c, 1, hoje - (40 - b.t * 10 + d.k % 5) * interval '1 day' + interval '10 hours',
       CASE WHEN b.t = 1 THEN 'B' ELSE 'D' END, 1,
       CASE WHEN b.t = 1 THEN 'TÍTULOS EM ATRASO' ELSE 'REGULARIZADO' END, 'FINANCEIRO', 1
  FROM demo_cliente d, demo_param, generate_series(1, 2) b(t)
 WHERE d.k % 33 = 0 AND b.t = 1 OR d.k % 33 = 1;
