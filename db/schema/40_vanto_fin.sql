-- Schema VANTO_FIN: clients, agents, charge kinds, receivables and credit.

CREATE TABLE vanto_fin.cidade (
  id_cidade  integer PRIMARY KEY,
  descricao  varchar(60) NOT NULL,
  uf         varchar(2)
);

CREATE TABLE vanto_fin.cep (
  cep            varchar(9) PRIMARY KEY,
  logradouro     varchar(100),
  codigo_cidade  integer REFERENCES vanto_fin.cidade
);

CREATE TABLE vanto_fin.situacao_cliente (
  sequencial_situacao_cliente  integer PRIMARY KEY,
  codigo_situacao              varchar(10),
  descricao                    varchar(60) NOT NULL
);

CREATE TABLE vanto_fin.regiao_venda (
  sequencial_regiao_venda  integer PRIMARY KEY,
  descricao                varchar(60) NOT NULL
);

CREATE TABLE vanto_fin.regiao_usuario (
  sequencial_regiao_venda  integer NOT NULL REFERENCES vanto_fin.regiao_venda,
  usuario                  varchar(30) NOT NULL,
  PRIMARY KEY (usuario, sequencial_regiao_venda)
);

CREATE TABLE vanto_fin.tipo_analise_credito (
  id_tipo_analise_credito  integer PRIMARY KEY,
  descricao                varchar(60),
  supplier_logotipo        bytea
);

CREATE TABLE vanto_fin.tipo_comissao (
  id_tipo_comissao  integer PRIMARY KEY,
  composicao        varchar(1),
  descricao         varchar(60)
);

CREATE TABLE vanto_fin.indice (
  codigo_indice  integer PRIMARY KEY,
  descricao      varchar(60)
);

-- Sales agents; an agent's code equals its entity code.
CREATE TABLE vanto_fin.representante (
  codigo_representante  integer PRIMARY KEY,
  id_entidade           bigint,
  nome_fantasia         varchar(60),
  razao_social          varchar(100),
  id_tipo_comissao      integer REFERENCES vanto_fin.tipo_comissao,
  desconto_promocional  smallint NOT NULL DEFAULT 0,
  desconto_concedido    smallint NOT NULL DEFAULT 0,
  desconto_especial     smallint NOT NULL DEFAULT 0
);

-- Clients; a client's code equals its entity code.
CREATE TABLE vanto_fin.cliente (
  codigo_cliente                 integer PRIMARY KEY,
  id_entidade                    bigint,
  razao_social                   varchar(100),
  nome_fantazia                  varchar(60),
  cgc                            varchar(18),
  cgc_matriz                     varchar(18),
  tipo_pessoa                    varchar(1) NOT NULL DEFAULT 'J',
  inscricao_estadual             varchar(20),
  uf                             varchar(2),
  limite_credito                 numeric(15,2) NOT NULL DEFAULT 0,
  limite_pedido                  numeric(15,2) NOT NULL DEFAULT 0,
  bloqueio_limite                smallint NOT NULL DEFAULT 0,
  sequencial_situacao_cliente    integer REFERENCES vanto_fin.situacao_cliente,
  ignorar_limite_credito_matriz  smallint,
  forma_analise_credito          smallint,
  id_tipo_analise_credito        integer REFERENCES vanto_fin.tipo_analise_credito,
  sequencial_regiao_venda        integer REFERENCES vanto_fin.regiao_venda,
  cep                            varchar(9),
  endereco                       varchar(100),
  numero                         varchar(10),
  bairro                         varchar(60),
  cidade                         varchar(60),
  ponto_referencia               varchar(100),
  fone                           varchar(20),
  fax                            varchar(20),
  e_mail                         varchar(100),
  caixa_postal                   varchar(10),
  endereco_cobranca              varchar(100),
  numero_cobranca                varchar(10),
  bairro_cobranca                varchar(60),
  cidade_cobranca                varchar(60),
  uf_cobranca                    varchar(2),
  cep_cobranca                   varchar(9),
  ponto_referencia_cobranca      varchar(100),
  fone_cobranca                  varchar(20),
  fax_cobranca                   varchar(20),
  e_mail_cobranca                varchar(100),
  caixa_postal_cobranca          varchar(10),
  cnpj_cobranca                  varchar(18),
  compra_seg                     smallint NOT NULL DEFAULT 0,
  compra_ter                     smallint NOT NULL DEFAULT 0,
  compra_qua                     smallint NOT NULL DEFAULT 0,
  compra_qui                     smallint NOT NULL DEFAULT 0,
  compra_sex                     smallint NOT NULL DEFAULT 0,
  compra_sab                     smallint NOT NULL DEFAULT 0,
  compra_seg_horario             timestamp(0) without time zone,
  compra_ter_horario             timestamp(0) without time zone,
  compra_qua_horario             timestamp(0) without time zone,
  compra_qui_horario             timestamp(0) without time zone,
  compra_sex_horario             timestamp(0) without time zone,
  compra_sab_horario             timestamp(0) without time zone,
  codigo_modalidade_frete        smallint REFERENCES vanto_fis.modalidade_frete_nfe,
  cobrar_frete_venda             smallint NOT NULL DEFAULT 0,
  tipo_limite_pedido             varchar(1),
  exige_inf_pedido_compra_xml    smallint NOT NULL DEFAULT 0,
  permitir_desconto_especial     smallint NOT NULL DEFAULT 0,
  suframa                        varchar(20),
  data_validade_suframa          timestamp(0) without time zone
);
-- the same flag under the name some screens use
ALTER TABLE vanto_fin.cliente
  ADD COLUMN bloqueio_limite_cliente smallint GENERATED ALWAYS AS (bloqueio_limite) STORED;
CREATE INDEX cliente_cgc ON vanto_fin.cliente (cgc);
CREATE INDEX cliente_cgc_matriz ON vanto_fin.cliente (cgc_matriz);
CREATE INDEX cliente_id_entidade ON vanto_fin.cliente (id_entidade);

CREATE TABLE vanto_fin.cliente_representante (
  codigo_cliente        integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  codigo_representante  integer NOT NULL REFERENCES vanto_fin.representante,
  data_exclusao         timestamp(0) without time zone,
  PRIMARY KEY (codigo_cliente, codigo_representante)
);
CREATE INDEX cliente_representante_repr ON vanto_fin.cliente_representante (codigo_representante);

CREATE TABLE vanto_fin.cliente_tabela_preco (
  sequencial_tabela_preco  integer NOT NULL,
  codigo_cliente           integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  padrao                   smallint,
  PRIMARY KEY (codigo_cliente, sequencial_tabela_preco)
);

CREATE TABLE vanto_fin.condicao_situacao (
  sequencial_condicao_pagamento  integer NOT NULL,
  sequencial_situacao_cliente    integer NOT NULL REFERENCES vanto_fin.situacao_cliente,
  codigo_empresa                 integer REFERENCES vanto_fis.empresa,
  principal                      smallint NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX condicao_situacao_chave
  ON vanto_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento, COALESCE(codigo_empresa, 0));

-- Charge kinds. TIPO 'CT' = card; TIPO_INTEGRACAO_API 1 = card payment links.
-- PERMITE_A_VISTA / PERMITE_A_PRAZO say which payment conditions the kind accepts.
CREATE TABLE vanto_fin.especie_cobranca (
  id_especie_cobranca       integer PRIMARY KEY,
  descricao                 varchar(60) NOT NULL,
  tipo                      varchar(2),
  id_integracao_api         integer,
  tipo_integracao_api       smallint,
  id_auto_texto_integracao  integer,
  permite_a_vista           smallint NOT NULL DEFAULT 1,
  permite_a_prazo           smallint NOT NULL DEFAULT 1,
  prazo_maximo              integer            -- largest instalment term in days, null = any
);

CREATE TABLE vanto_fin.especie_cobranca_cliente (
  codigo_cliente       integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  id_especie_cobranca  integer NOT NULL REFERENCES vanto_fin.especie_cobranca,
  padrao               smallint,
  PRIMARY KEY (codigo_cliente, id_especie_cobranca)
);

CREATE TABLE vanto_fin.especie_cobranca_repres (
  codigo_representante  integer NOT NULL REFERENCES vanto_fin.representante ON DELETE CASCADE,
  id_especie_cobranca   integer NOT NULL REFERENCES vanto_fin.especie_cobranca,
  pedido_minimo         numeric(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_representante, id_especie_cobranca)
);

CREATE TABLE vanto_fin.especie_titulo (
  id_especie_titulo  integer PRIMARY KEY,
  codigo_especie     varchar(5) NOT NULL,
  descricao          varchar(60)
);

CREATE TABLE vanto_fin.tipo_baixa (
  id_tipo_baixa  integer PRIMARY KEY,
  descricao      varchar(60) NOT NULL
);

CREATE TABLE vanto_fin.titulo_receber (
  sequencial_titulo_receber  integer PRIMARY KEY,
  codigo_cliente             integer NOT NULL REFERENCES vanto_fin.cliente,
  codigo_empresa             integer NOT NULL REFERENCES vanto_fis.empresa,
  numero_titulo              varchar(20),
  id_especie_titulo          integer NOT NULL REFERENCES vanto_fin.especie_titulo,
  data_emissao               timestamp(0) without time zone NOT NULL,
  data_vencimento            timestamp(0) without time zone NOT NULL,
  valor                      numeric(15,2) NOT NULL,
  valor_recebido             numeric(15,2) NOT NULL DEFAULT 0,
  data_baixa                 timestamp(0) without time zone,
  id_tipo_baixa              integer REFERENCES vanto_fin.tipo_baixa,
  codigo_representante       integer REFERENCES vanto_fin.representante
);
CREATE INDEX titulo_receber_cliente ON vanto_fin.titulo_receber (codigo_cliente);

-- Titles and the order or invoice they came from.
CREATE TABLE vanto_fin.relacionamento_titulo_receber (
  sequencial_titulo_receber  integer NOT NULL REFERENCES vanto_fin.titulo_receber ON DELETE CASCADE,
  sequencial_pedido          integer,
  sequencial_nota_saida      integer
);
CREATE INDEX relacionamento_titulo_titulo ON vanto_fin.relacionamento_titulo_receber (sequencial_titulo_receber);
CREATE INDEX relacionamento_titulo_pedido ON vanto_fin.relacionamento_titulo_receber (sequencial_pedido);

CREATE TABLE vanto_fin.cheque_pre (
  sequencial_cheque_pre  integer PRIMARY KEY,
  codigo_cliente         integer NOT NULL REFERENCES vanto_fin.cliente,
  codigo_empresa         integer NOT NULL REFERENCES vanto_fis.empresa,
  numero_cheque          varchar(20),
  data                   timestamp(0) without time zone NOT NULL,
  vencimento             timestamp(0) without time zone NOT NULL,
  valor                  numeric(15,2) NOT NULL,
  valor_baixado          numeric(15,2) NOT NULL DEFAULT 0,
  data_baixa             timestamp(0) without time zone,
  id_tipo_baixa          integer REFERENCES vanto_fin.tipo_baixa,
  codigo_representante   integer REFERENCES vanto_fin.representante
);
CREATE INDEX cheque_pre_cliente ON vanto_fin.cheque_pre (codigo_cliente);

CREATE TABLE vanto_fin.motivo_devolucao (
  id_motivo_devolucao  integer PRIMARY KEY,
  descricao            varchar(60) NOT NULL
);

-- Movements of a post-dated cheque; TIPO 2 = returned.
CREATE TABLE vanto_fin.movimento_cheque_pre (
  sequencial_movimento_bancario  integer PRIMARY KEY,
  sequencial_cheque_pre          integer NOT NULL REFERENCES vanto_fin.cheque_pre ON DELETE CASCADE,
  tipo                           smallint NOT NULL,
  data                           timestamp(0) without time zone NOT NULL,
  id_motivo_devolucao            integer REFERENCES vanto_fin.motivo_devolucao
);

-- Block and unblock events of a client; the latest (DATA, then id) is the current state.
CREATE TABLE vanto_fin.historico_bloqueio_cliente (
  id_historico_bloqueio         integer PRIMARY KEY,
  codigo_cliente                integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  codigo_empresa                integer REFERENCES vanto_fis.empresa,
  data                          timestamp(0) without time zone NOT NULL,
  tipo                          varchar(1) NOT NULL,
  tipo_motivo                   smallint,
  motivo                        varchar(200),
  usuario                       varchar(30),
  sequencial_situacao_anterior  integer REFERENCES vanto_fin.situacao_cliente
);
CREATE SEQUENCE vanto_fin.sq_historico_bloqueio_cliente;
CREATE INDEX historico_bloqueio_cliente_cli ON vanto_fin.historico_bloqueio_cliente (codigo_cliente, data, id_historico_bloqueio);

CREATE TABLE vanto_fin.limite_solicitacao (
  id_limite_solicitacao        integer PRIMARY KEY,
  codigo_cliente               integer NOT NULL REFERENCES vanto_fin.cliente,
  data                         timestamp(0) without time zone NOT NULL,
  usuario                      varchar(30),
  valor_solicitado             numeric(15,2),
  motivo                       varchar(4000),
  situacao                     varchar(1) NOT NULL DEFAULT 'P',
  origem                       varchar(2),
  data_situacao                timestamp(0) without time zone,
  valor_anterior               numeric(15,2),
  valor_aprovado               numeric(15,2),
  valor_recomendado            numeric(15,2),
  observacao                   varchar(4000),
  sequencial_situacao_cliente  integer REFERENCES vanto_fin.situacao_cliente,
  situacao_aprovada            varchar(1),
  usuario_aprovacao            varchar(30)
);
CREATE SEQUENCE vanto_fin.sq_limite_solicitacao;

CREATE TABLE vanto_fin.local_entrega (
  sequencial_local_entrega  integer PRIMARY KEY,
  codigo_cliente            integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  codigo_local              varchar(20),
  endereco                  varchar(100),
  numero                    varchar(10),
  bairro                    varchar(60),
  cidade                    varchar(60),
  cep                       varchar(9),
  uf                        varchar(2),
  telefone                  varchar(20),
  codigo_cidade             integer REFERENCES vanto_fin.cidade,
  cnpj_cobranca             varchar(18),
  inscricao_estadual        varchar(20),
  numero_matricula          varchar(20),
  itinerario                varchar(60)
);
CREATE SEQUENCE vanto_fin.sq_local_entrega;
CREATE INDEX local_entrega_cliente ON vanto_fin.local_entrega (codigo_cliente);

-- Attachments of a client (registry answer pages among them).
CREATE TABLE vanto_fin.anexo_cliente (
  id_anexo           integer PRIMARY KEY,
  codigo_cliente     integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  anexo              bytea,
  nome_anexo         varchar(100),
  data               timestamp(0) without time zone,
  usuario            varchar(30),
  observacao         varchar(4000),
  situacao_sintegra  varchar(60)
);
CREATE SEQUENCE vanto_fin.sq_anexo_cliente;
CREATE INDEX anexo_cliente_cliente ON vanto_fin.anexo_cliente (codigo_cliente);
