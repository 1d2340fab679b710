-- Schema VANTO_MAT: states, units, warehouses, stock, invoices, material blocks and
-- the integration API settings.

CREATE TABLE vanto_mat.estado (
  uf                varchar(2) PRIMARY KEY,
  nome              varchar(60) NOT NULL,
  site_sintegra     varchar(400),
  codigo_regiao_uf  integer
);

CREATE TABLE vanto_mat.unidade_medida (
  codigo_unidade_medida  varchar(3) PRIMARY KEY,
  descricao              varchar(60) NOT NULL
);

CREATE TABLE vanto_mat.almoxarifado (
  codigo_almoxarifado  integer NOT NULL,
  codigo_empresa       integer NOT NULL REFERENCES vanto_fis.empresa,
  descricao            varchar(60),
  ativo                smallint NOT NULL DEFAULT 1,
  PRIMARY KEY (codigo_empresa, codigo_almoxarifado)
);

CREATE VIEW vanto_mat.v_almoxarifado AS
  SELECT codigo_almoxarifado, codigo_empresa, descricao
    FROM vanto_mat.almoxarifado
   WHERE ativo = 1;

-- Stock on hand per company, warehouse and product (in units and in weight).
CREATE TABLE vanto_mat.saldo_estoque (
  codigo_empresa       integer NOT NULL,
  codigo_almoxarifado  integer NOT NULL,
  sequencial_produto   integer NOT NULL,
  quantidade           numeric(15,3) NOT NULL DEFAULT 0,
  peso                 numeric(15,3) NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_empresa, codigo_almoxarifado, sequencial_produto),
  FOREIGN KEY (codigo_empresa, codigo_almoxarifado) REFERENCES vanto_mat.almoxarifado
);
-- stock of one product, every warehouse of a company
CREATE INDEX saldo_estoque_produto ON vanto_mat.saldo_estoque (sequencial_produto, codigo_empresa);

-- Block events of a material; the one with the highest id is the current state.
CREATE TABLE vanto_mat.historico_bloqueio_material (
  id_historico_bloqueio_material  integer PRIMARY KEY,
  codigo_material                 integer NOT NULL,
  tipo                            varchar(1) NOT NULL,
  data                            timestamp(0) without time zone,
  motivo                          varchar(200)
);
CREATE INDEX historico_bloqueio_material_mat ON vanto_mat.historico_bloqueio_material (codigo_material, id_historico_bloqueio_material);

CREATE TABLE vanto_mat.nota_entrada (
  sequencial_nota_entrada  integer PRIMARY KEY,
  numero_nota              integer,
  serie                    varchar(3)
);

CREATE TABLE vanto_mat.nota_saida (
  sequencial_nota_saida  integer PRIMARY KEY,
  codigo_empresa         integer REFERENCES vanto_fis.empresa,
  codigo_cliente         integer,
  sequencial_pedido      integer,
  nota_saida             integer NOT NULL,
  serie                  varchar(3),
  especie                varchar(5),
  modelo_nf              varchar(2),
  situacao               varchar(1) NOT NULL DEFAULT 'G',
  valor_total            numeric(15,2) NOT NULL DEFAULT 0,
  data_emissao           timestamp(0) without time zone NOT NULL,
  data_saida             timestamp(0) without time zone
);
CREATE INDEX nota_saida_pedido ON vanto_mat.nota_saida (sequencial_pedido);
CREATE INDEX nota_saida_cliente ON vanto_mat.nota_saida (codigo_cliente, data_emissao);

-- External APIs (the card payment service among them) and their operations.
CREATE TABLE vanto_mat.integracao_api (
  id_integracao_api  integer PRIMARY KEY,
  nome               varchar(60) NOT NULL,
  url                varchar(400),
  usuario            varchar(200),
  senha              varchar(200),
  token              varchar(4000),
  validade_token     timestamp(0) without time zone
);

CREATE TABLE vanto_mat.integracao_recurso (
  id_integracao_recurso  integer PRIMARY KEY,
  id_integracao_api      integer NOT NULL REFERENCES vanto_mat.integracao_api ON DELETE CASCADE,
  nome_recurso           varchar(100) NOT NULL,
  stored_procedure       varchar(400),
  frequencia             integer,
  id_job                 integer,
  resolve_automatico     smallint,
  ponteiro_integracao    timestamp(0) without time zone,
  ultima_mensagem        varchar(4000)
);

CREATE TABLE vanto_mat.integracao_log (
  id_integracao_log      integer PRIMARY KEY,
  id_integracao_recurso  integer REFERENCES vanto_mat.integracao_recurso,
  timestamp_log          timestamp(0) without time zone,
  identificador          varchar(30),
  chave                  varchar(100),
  situacao               varchar(400),
  resolve_integracao     smallint,
  id_resolve_integracao  integer,
  json_envio             text,
  json_retorno           text,
  mensagem_retorno       text,
  -- the session that wrote the row: only it may complete the row's texts
  sessao                 uuid DEFAULT vanto.sessao_id()
);
CREATE SEQUENCE vanto_mat.sq_integracao_log;
