-- Schema VANTO_CRM: call centre (schedules, attendances, occurrences, parameters,
-- temporary order items).

-- Occurrence types: the outcome of a call. EXIGE_AGENDAMENTO 1 = a next call date
-- is required; OCORRENCIA_VENDA 1 = a sale; DIAS_AGENDAMENTO proposes the next call.
CREATE TABLE vanto_crm.tipo_ocorrencia (
  id_tipo_ocorrencia  integer PRIMARY KEY,
  descricao           varchar(60) NOT NULL,
  exige_agendamento   smallint NOT NULL DEFAULT 0,
  acao                varchar(1),
  ocorrencia_venda    smallint,
  dias_agendamento    integer NOT NULL DEFAULT 1
);

CREATE TABLE vanto_crm.parametro_callcenter (
  codigo_empresa                  integer PRIMARY KEY REFERENCES vanto_fis.empresa,
  visualizar_todos_clientes       smallint NOT NULL DEFAULT 0,
  permitir_salvar_ped_sem_fechar  smallint NOT NULL DEFAULT 0,
  id_tipo_ocorrenciacancelamento  integer REFERENCES vanto_crm.tipo_ocorrencia,
  tipo_visualizacao               varchar(1) NOT NULL DEFAULT 'T'
);

-- Planned calls.
CREATE TABLE vanto_crm.agenda_callcenter (
  id_agenda_callcenter  integer PRIMARY KEY,
  codigo_empresa        integer NOT NULL REFERENCES vanto_fis.empresa,
  codigo_cliente        integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  id_agente_vendas      integer REFERENCES vanto_fin.representante,
  id_tipo_ocorrencia    integer NOT NULL REFERENCES vanto_crm.tipo_ocorrencia,
  data_agenda           timestamp(0) without time zone NOT NULL,
  data_criacao          timestamp(0) without time zone DEFAULT vanto.sysdate(),
  nome_contato          varchar(60),
  telefone              varchar(30)
);
CREATE SEQUENCE vanto_crm.sq_agenda_callcenter;
CREATE INDEX agenda_callcenter_data ON vanto_crm.agenda_callcenter (codigo_empresa, data_agenda);
CREATE INDEX agenda_callcenter_cliente ON vanto_crm.agenda_callcenter (codigo_cliente);

-- One row per call. TIPO_ATENDIMENTO: A active, P passive.
CREATE TABLE vanto_crm.atendimento_callcenter (
  id_atendimento_callcenter  integer PRIMARY KEY,
  codigo_empresa             integer NOT NULL REFERENCES vanto_fis.empresa,
  id_agenda_callcenter       integer REFERENCES vanto_crm.agenda_callcenter ON DELETE SET NULL,
  codigo_cliente             integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  id_agente_vendas           integer REFERENCES vanto_fin.representante,
  inicio_atendimento         timestamp(0) without time zone,
  final_atendimento          timestamp(0) without time zone,
  nome_contato               varchar(60),
  telefone                   varchar(30),
  tipo_atendimento           varchar(1),
  CHECK (tipo_atendimento IN ('A', 'P'))
);
CREATE SEQUENCE vanto_crm.sq_atendimento_callcenter;
CREATE INDEX atendimento_callcenter_inicio ON vanto_crm.atendimento_callcenter (codigo_empresa, inicio_atendimento);
CREATE INDEX atendimento_callcenter_cliente ON vanto_crm.atendimento_callcenter (codigo_cliente);
CREATE INDEX atendimento_callcenter_agenda ON vanto_crm.atendimento_callcenter (id_agenda_callcenter);

-- Occurrence history: one row per registered outcome, with everything registered.
CREATE TABLE vanto_crm.historico_ocorrencia (
  id_historico_ocorrencia         integer PRIMARY KEY,
  id_atendimento_callcenter       integer REFERENCES vanto_crm.atendimento_callcenter ON DELETE CASCADE,
  id_tipo_ocorrencia              integer NOT NULL REFERENCES vanto_crm.tipo_ocorrencia,
  observacao                      varchar(4000),
  codigo_empresa                  integer NOT NULL REFERENCES vanto_fis.empresa,
  codigo_cliente                  integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  data_agenda                     timestamp(0) without time zone,
  nome_contato                    varchar(60),
  telefone                        varchar(30),
  sequencial_pedido               integer REFERENCES vanto_ven.pedido ON DELETE SET NULL,
  id_agente_vendas                integer REFERENCES vanto_fin.representante,
  finalizar_venda_sem_fechar_ped  smallint NOT NULL DEFAULT 0,
  cancelar_fechamento_ped         smallint NOT NULL DEFAULT 0,
  id_ocorrenciacancelamento       integer,
  id_agenda_callcenter            integer REFERENCES vanto_crm.agenda_callcenter ON DELETE SET NULL,
  data                            timestamp(0) without time zone NOT NULL DEFAULT vanto.sysdate(),
  usuario                         varchar(30) DEFAULT vanto.usuario()
);
CREATE SEQUENCE vanto_crm.sq_historico_ocorrencia;
CREATE INDEX historico_ocorrencia_atendimento ON vanto_crm.historico_ocorrencia (id_atendimento_callcenter);
CREATE INDEX historico_ocorrencia_pedido ON vanto_crm.historico_ocorrencia (sequencial_pedido);

-- Temporary order items: rows of one database session only, one per product (the
-- ERP keeps them in a global temporary table). The table holds every session's
-- rows and is reachable only through the view, a security barrier that shows and
-- accepts the current session's.
CREATE TABLE vanto_crm.temp_item_pedido_sessao (
  sessao                          uuid NOT NULL DEFAULT vanto.sessao_id(),
  sequencial_produto              integer NOT NULL REFERENCES vanto_ven.produto,
  quantidade                      numeric(11,3),
  valor_unitario                  numeric(15,4),
  valor_total                     numeric(15,2),
  tipo_unidade_medida             varchar(1),
  modo_embarque                   varchar(1),
  id_campanha_fifo                integer,
  observacao                      varchar(800),
  data_ultima_compra              timestamp(0) without time zone,
  valor_ultima_compra             numeric(15,4),
  quantidade_ultima_compra        numeric(15,3),
  sequencial_produto_faturamento  integer REFERENCES vanto_ven.produto,
  acrescimo_desconto              numeric(15,4) DEFAULT 0,
  tipo_acrescimo_desconto         varchar(2) DEFAULT 'DV',
  peso_minimo_negociado           numeric(15,3),
  valor_unitario_minimo           numeric(15,4),
  sequencial_item_pedido          integer,
  PRIMARY KEY (sessao, sequencial_produto)
);

CREATE VIEW vanto_crm.temp_item_pedido WITH (security_barrier) AS
  SELECT sequencial_produto, quantidade, valor_unitario, valor_total, tipo_unidade_medida,
         modo_embarque, id_campanha_fifo, observacao, data_ultima_compra, valor_ultima_compra,
         quantidade_ultima_compra, sequencial_produto_faturamento, acrescimo_desconto,
         tipo_acrescimo_desconto, peso_minimo_negociado, valor_unitario_minimo,
         sequencial_item_pedido
    FROM vanto_crm.temp_item_pedido_sessao
   WHERE sessao = vanto.sessao_id()
  WITH CHECK OPTION;
