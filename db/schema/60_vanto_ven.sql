-- Schema VANTO_VEN: sales.

-- Registration entities (clients, agents and employees each have one).
CREATE TABLE vanto_ven.entidade (
  id_entidade          bigint PRIMARY KEY,
  codigo_entidade      integer,
  nome                 varchar(100),
  fantasia             varchar(60),
  cpf_cnpj             varchar(18),
  rg_inscricao         varchar(20),
  inscricao_municipal  varchar(20),
  tipo_entidade        varchar(1),
  cep                  varchar(9),
  endereco             varchar(100),
  numero               varchar(10),
  bairro               varchar(60),
  cidade               varchar(60),
  uf                   varchar(2),
  fone                 varchar(20),
  fax                  varchar(20),
  celular              varchar(20),
  e_mail               varchar(100),
  contato              varchar(60),
  caixa_postal         varchar(10),
  data_cadastro        timestamp(0) without time zone DEFAULT vanto.sysdate(),
  ativa                smallint NOT NULL DEFAULT 1 CHECK (ativa IN (0, 1))
);
CREATE INDEX entidade_codigo ON vanto_ven.entidade (codigo_entidade);

CREATE SEQUENCE vanto_ven.seq_entidade;

CREATE TABLE vanto_ven.tipo_entidade (
  id_tipo_entidade  integer PRIMARY KEY,
  descricao         varchar(60) NOT NULL
);

CREATE TABLE vanto_ven.setup_entidade (
  id_setup_entidade  integer PRIMARY KEY,
  username           varchar(30) NOT NULL UNIQUE
);

CREATE TABLE vanto_ven.item_setup_entidade (
  id_setup_entidade   integer NOT NULL REFERENCES vanto_ven.setup_entidade ON DELETE CASCADE,
  id_tipo_entidade    integer NOT NULL REFERENCES vanto_ven.tipo_entidade,
  permissao_cadastro  smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (id_setup_entidade, id_tipo_entidade)
);

CREATE TABLE vanto_ven.telefone_entidade (
  id_telefone_entidade  integer PRIMARY KEY,
  id_entidade           bigint NOT NULL REFERENCES vanto_ven.entidade ON DELETE CASCADE,
  tipo_telefone         varchar(2) NOT NULL,
  ddi                   varchar(4),
  ddd                   varchar(4),
  numero_telefone       varchar(20) NOT NULL
);
CREATE SEQUENCE vanto_ven.sq_telefone_entidade;
CREATE INDEX telefone_entidade_entidade ON vanto_ven.telefone_entidade (id_entidade);

-- Product lines.
CREATE TABLE vanto_ven.linha (
  sequencial_linha  integer PRIMARY KEY,
  codigo_linha      varchar(10) NOT NULL,
  descricao         varchar(60) NOT NULL
);

CREATE TABLE vanto_ven.linha_representante (
  sequencial_linha      integer NOT NULL REFERENCES vanto_ven.linha,
  codigo_representante  integer NOT NULL REFERENCES vanto_fin.representante ON DELETE CASCADE,
  PRIMARY KEY (codigo_representante, sequencial_linha)
);

CREATE TABLE vanto_ven.produto (
  sequencial_produto      integer PRIMARY KEY,
  codigo_produto          varchar(10) NOT NULL,
  descricao               varchar(60) NOT NULL,
  sequencial_linha        integer REFERENCES vanto_ven.linha,
  codigo_material         integer,
  codigo_unidade_medida   varchar(3) NOT NULL REFERENCES vanto_mat.unidade_medida,
  codigo_unidade_peso     varchar(3) REFERENCES vanto_mat.unidade_medida,
  peso_liquido            numeric(15,4),
  quantidade_embalagem    numeric(15,3),
  forma_expedicao_padrao  varchar(1) NOT NULL DEFAULT 'C',
  tipo_unidade_expedicao  varchar(1) NOT NULL DEFAULT 'U',
  producao_dia            numeric(15,3)
);
CREATE INDEX produto_codigo ON vanto_ven.produto (codigo_produto);
CREATE INDEX produto_material ON vanto_ven.produto (codigo_material);

CREATE TABLE vanto_ven.condicao_pagamento (
  sequencial_condicao_pagamento  integer PRIMARY KEY,
  codigo_condicao_pagamento      varchar(10) NOT NULL,
  descricao                      varchar(60) NOT NULL
);

-- Instalments of a payment condition: DIAS after the delivery date (0 = cash).
CREATE TABLE vanto_ven.parcela_condicao (
  sequencial_condicao_pagamento  integer NOT NULL REFERENCES vanto_ven.condicao_pagamento ON DELETE CASCADE,
  numero_parcela                 smallint NOT NULL,
  dias                           integer NOT NULL DEFAULT 0,
  percentual                     numeric(7,4),
  PRIMARY KEY (sequencial_condicao_pagamento, numero_parcela)
);

-- Price tables. TIPO_PRECO: UN one price, CA by payment condition, CO item prices.
-- SEQUENCIAL_TABELA_PRECO_BASE: a base table whose price is a floor for this one.
CREATE TABLE vanto_ven.tabela_preco (
  sequencial_tabela_preco       integer PRIMARY KEY,
  numero_tabela                 integer NOT NULL,
  codigo_tabela_preco           varchar(10),
  descricao                     varchar(60) NOT NULL,
  tipo_preco                    varchar(2) NOT NULL DEFAULT 'UN',
  tipo_qtde_negociada           varchar(1),
  variacao_unidade_vendida      smallint,
  codigo_empresa                integer REFERENCES vanto_fis.empresa,
  codigo_indice                 integer REFERENCES vanto_fin.indice,
  cancelado                     smallint NOT NULL DEFAULT 0,
  sequencial_tabela_preco_base  integer REFERENCES vanto_ven.tabela_preco
);
CREATE INDEX tabela_preco_numero ON vanto_ven.tabela_preco (numero_tabela);

CREATE TABLE vanto_ven.tabela_preco_representante (
  sequencial_tabela_preco  integer NOT NULL REFERENCES vanto_ven.tabela_preco ON DELETE CASCADE,
  codigo_representante     integer NOT NULL REFERENCES vanto_fin.representante ON DELETE CASCADE,
  cancelado                smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (sequencial_tabela_preco, codigo_representante)
);

CREATE TABLE vanto_ven.tabela_preco_condicao (
  id_tabela_preco_condicao       serial PRIMARY KEY,
  sequencial_tabela_preco        integer NOT NULL REFERENCES vanto_ven.tabela_preco ON DELETE CASCADE,
  sequencial_condicao_pagamento  integer NOT NULL REFERENCES vanto_ven.condicao_pagamento,
  sequencial_linha               integer REFERENCES vanto_ven.linha,
  tipo_regra                     varchar(1),
  acrescimo                      numeric(15,4),
  precisao                       smallint NOT NULL DEFAULT 2
);
CREATE UNIQUE INDEX tabela_preco_condicao_chave
  ON vanto_ven.tabela_preco_condicao (sequencial_tabela_preco, sequencial_condicao_pagamento, COALESCE(sequencial_linha, 0));

-- Price rows of a table: price, floor and ceiling, volume bands.
CREATE TABLE vanto_ven.item_tabela_preco (
  sequencial_tabela_preco  integer NOT NULL REFERENCES vanto_ven.tabela_preco ON DELETE CASCADE,
  sequencial_produto       integer NOT NULL REFERENCES vanto_ven.produto,
  preco                    numeric(15,4) NOT NULL,
  preco_minimo             numeric(15,4),
  preco_maximo             numeric(15,4),
  desconto_concedido       numeric(7,4) NOT NULL DEFAULT 0,
  venda_liberada           smallint NOT NULL DEFAULT 1,
  peso_minimo_negociado    numeric(15,3),
  faixa1 numeric(15,3), faixa2 numeric(15,3), faixa3 numeric(15,3),
  faixa4 numeric(15,3), faixa5 numeric(15,3), faixa6 numeric(15,3),
  vlr_desconto_faixa  numeric(15,4), vlr_desconto_faixa2 numeric(15,4), vlr_desconto_faixa3 numeric(15,4),
  vlr_desconto_faixa4 numeric(15,4), vlr_desconto_faixa5 numeric(15,4), vlr_desconto_faixa6 numeric(15,4),
  PRIMARY KEY (sequencial_tabela_preco, sequencial_produto)
);
CREATE INDEX item_tabela_preco_produto ON vanto_ven.item_tabela_preco (sequencial_produto);

-- Item prices of "CO" tables per payment condition.
CREATE TABLE vanto_ven.item_preco (
  sequencial_tabela_preco        integer NOT NULL REFERENCES vanto_ven.tabela_preco ON DELETE CASCADE,
  sequencial_condicao_pagamento  integer NOT NULL REFERENCES vanto_ven.condicao_pagamento,
  sequencial_produto             integer NOT NULL REFERENCES vanto_ven.produto,
  preco                          numeric(15,4) NOT NULL,
  PRIMARY KEY (sequencial_tabela_preco, sequencial_condicao_pagamento, sequencial_produto)
);

-- Situation events of a price table: the latest says blocked (B) or released (L).
CREATE TABLE vanto_ven.ocorrencia_tabela_preco (
  id_ocorrencia_tabela_preco  serial PRIMARY KEY,
  sequencial_tabela_preco     integer NOT NULL REFERENCES vanto_ven.tabela_preco ON DELETE CASCADE,
  situacao                    varchar(1) NOT NULL,
  data                        timestamp(0) without time zone NOT NULL
);

-- Prices released for one client (above the table's floor rules).
CREATE TABLE vanto_ven.preco_liberado_cliente (
  sequencial_tabela_preco  integer NOT NULL REFERENCES vanto_ven.tabela_preco ON DELETE CASCADE,
  sequencial_produto       integer NOT NULL REFERENCES vanto_ven.produto,
  codigo_cliente           integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  preco_liberado           numeric(15,4) NOT NULL,
  peso_minimo_negociado    numeric(15,3),
  data_validade            timestamp(0) without time zone,
  PRIMARY KEY (sequencial_tabela_preco, sequencial_produto, codigo_cliente)
);

-- Agents' promotions (an agent code of null: every agent).
CREATE TABLE vanto_ven.promocao_representante (
  id_promocao              serial PRIMARY KEY,
  codigo_representante     integer REFERENCES vanto_fin.representante ON DELETE CASCADE,
  sequencial_tabela_preco  integer NOT NULL REFERENCES vanto_ven.tabela_preco ON DELETE CASCADE,
  sequencial_produto       integer NOT NULL REFERENCES vanto_ven.produto,
  preco_promocao           numeric(15,4) NOT NULL,
  data_inicial             timestamp(0) without time zone NOT NULL,
  data_final               timestamp(0) without time zone NOT NULL
);
CREATE INDEX promocao_representante_prod ON vanto_ven.promocao_representante (sequencial_tabela_preco, sequencial_produto);

-- Commercial agreements of a client: a surcharge (percent) on table prices, the
-- agreed price. Null agent, charge kind or condition: any.
CREATE TABLE vanto_ven.acordo_comercial (
  id_acordo_comercial            serial PRIMARY KEY,
  codigo_empresa                 integer NOT NULL REFERENCES vanto_fis.empresa,
  codigo_cliente                 integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  codigo_representante           integer REFERENCES vanto_fin.representante,
  id_especie_cobranca            integer REFERENCES vanto_fin.especie_cobranca,
  sequencial_condicao_pagamento  integer REFERENCES vanto_ven.condicao_pagamento,
  id_secao_comercial             integer,
  condicao_desconto_valor        numeric(7,4) NOT NULL DEFAULT 0,
  condicao_desconto_acrescer     smallint NOT NULL DEFAULT 0,
  desconto_acrescido_fifo        smallint NOT NULL DEFAULT 0
);
CREATE INDEX acordo_comercial_cliente ON vanto_ven.acordo_comercial (codigo_cliente);

CREATE TABLE vanto_ven.campanha_fifo (
  id_campanha_fifo       integer PRIMARY KEY,
  id_faixa_fifo          integer,
  descricao              varchar(60) NOT NULL,
  codigo_empresa         integer NOT NULL REFERENCES vanto_fis.empresa,
  data_vigencia_inicial  timestamp(0) without time zone NOT NULL,
  data_vigencia_final    timestamp(0) without time zone NOT NULL
);

CREATE TABLE vanto_ven.campanha_fifo_representante (
  id_campanha_fifo      integer NOT NULL REFERENCES vanto_ven.campanha_fifo ON DELETE CASCADE,
  codigo_representante  integer NOT NULL REFERENCES vanto_fin.representante ON DELETE CASCADE,
  PRIMARY KEY (id_campanha_fifo, codigo_representante)
);

CREATE TABLE vanto_ven.campanha_fifo_tabela_preco (
  id_campanha_fifo  integer NOT NULL REFERENCES vanto_ven.campanha_fifo ON DELETE CASCADE,
  numero_tabela     integer NOT NULL,
  PRIMARY KEY (id_campanha_fifo, numero_tabela)
);

-- Campaign prices of the products in a campaign.
CREATE TABLE vanto_ven.campanha_fifo_produto (
  id_campanha_fifo    integer NOT NULL REFERENCES vanto_ven.campanha_fifo ON DELETE CASCADE,
  sequencial_produto  integer NOT NULL REFERENCES vanto_ven.produto,
  preco_promocao      numeric(15,4) NOT NULL,
  PRIMARY KEY (id_campanha_fifo, sequencial_produto)
);

-- Price rows of a table with their product, line and table.
CREATE VIEW vanto_ven.v_tabela_preco_variacao AS
  SELECT t.sequencial_tabela_preco, t.codigo_empresa, t.numero_tabela, t.descricao AS nome_tabela,
         t.tipo_preco, COALESCE(t.variacao_unidade_vendida, 0) AS variacao_unidade_vendida,
         p.sequencial_produto, p.codigo_produto, p.descricao, p.codigo_material,
         p.codigo_unidade_medida, p.tipo_unidade_expedicao, p.producao_dia, p.forma_expedicao_padrao,
         p.sequencial_linha, l.codigo_linha, l.descricao AS linha,
         i.preco, i.preco_minimo, i.preco_maximo, i.desconto_concedido,
         i.faixa1, i.faixa2, i.faixa3, i.faixa4, i.faixa5, i.faixa6,
         i.vlr_desconto_faixa, i.vlr_desconto_faixa2, i.vlr_desconto_faixa3,
         i.vlr_desconto_faixa4, i.vlr_desconto_faixa5, i.vlr_desconto_faixa6
    FROM vanto_ven.item_tabela_preco i
    JOIN vanto_ven.tabela_preco t ON t.sequencial_tabela_preco = i.sequencial_tabela_preco
    JOIN vanto_ven.produto p ON p.sequencial_produto = i.sequencial_produto
    LEFT JOIN vanto_ven.linha l ON l.sequencial_linha = p.sequencial_linha
   WHERE i.venda_liberada = 1;

-- The same rows for the products of a campaign whose price tables include the
-- table; the company is the campaign's.
CREATE VIEW vanto_ven.v_tabela_preco_variacao_fifo AS
  SELECT v.sequencial_tabela_preco, c.codigo_empresa, v.numero_tabela, v.nome_tabela,
         v.tipo_preco, v.variacao_unidade_vendida,
         v.sequencial_produto, v.codigo_produto, v.descricao, v.codigo_material,
         v.codigo_unidade_medida, v.tipo_unidade_expedicao, v.producao_dia, v.forma_expedicao_padrao,
         v.sequencial_linha, v.codigo_linha, v.linha,
         v.preco, v.preco_minimo, v.preco_maximo, v.desconto_concedido,
         v.faixa1, v.faixa2, v.faixa3, v.faixa4, v.faixa5, v.faixa6,
         v.vlr_desconto_faixa, v.vlr_desconto_faixa2, v.vlr_desconto_faixa3,
         v.vlr_desconto_faixa4, v.vlr_desconto_faixa5, v.vlr_desconto_faixa6,
         cp.preco_promocao, c.id_campanha_fifo, c.data_vigencia_inicial, c.data_vigencia_final
    FROM vanto_ven.v_tabela_preco_variacao v
    JOIN vanto_ven.campanha_fifo_tabela_preco ct ON ct.numero_tabela = v.numero_tabela
    JOIN vanto_ven.campanha_fifo c ON c.id_campanha_fifo = ct.id_campanha_fifo
    JOIN vanto_ven.campanha_fifo_produto cp ON cp.id_campanha_fifo = c.id_campanha_fifo
                                           AND cp.sequencial_produto = v.sequencial_produto;

-- Order categories. ATIVA 0 = no longer offered.
CREATE TABLE vanto_ven.categoria_pedido (
  sequencial_categoria_pedido     integer PRIMARY KEY,
  numero_categoria                integer NOT NULL,
  descricao                       varchar(60) NOT NULL,
  ativa                           smallint NOT NULL DEFAULT 1,
  bloqueio_por_limite             smallint NOT NULL DEFAULT 0,
  gerar_nota_remessa              smallint NOT NULL DEFAULT 0,
  permissao_empresa               smallint NOT NULL DEFAULT 0,
  categoria_default               smallint NOT NULL DEFAULT 0,
  necessita_aprovacao             varchar(1) NOT NULL DEFAULT 'N',
  tolerancia                      numeric(7,4) NOT NULL DEFAULT 0,
  sub_operacao                    varchar(5),
  informar_qtde_aux_mov_estoque   smallint NOT NULL DEFAULT 0,
  utiliza_cota_estoque            smallint NOT NULL DEFAULT 0,
  utiliza_numeracao_nf_reservada  smallint,
  codigo_modelo_documento         varchar(2)
);

CREATE TABLE vanto_ven.categoria_pedido_cliente (
  sequencial_categoria_pedido  integer NOT NULL REFERENCES vanto_ven.categoria_pedido ON DELETE CASCADE,
  codigo_cliente               integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  "default"                    smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_cliente, sequencial_categoria_pedido)
);

CREATE TABLE vanto_ven.categoria_pedido_empresa (
  sequencial_categoria_pedido  integer NOT NULL REFERENCES vanto_ven.categoria_pedido ON DELETE CASCADE,
  codigo_empresa               integer NOT NULL REFERENCES vanto_fis.empresa,
  PRIMARY KEY (sequencial_categoria_pedido, codigo_empresa)
);

CREATE TABLE vanto_ven.categoria_pedido_representante (
  sequencial_categoria_pedido  integer NOT NULL REFERENCES vanto_ven.categoria_pedido ON DELETE CASCADE,
  codigo_representante         integer NOT NULL REFERENCES vanto_fin.representante ON DELETE CASCADE,
  "default"                    smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_representante, sequencial_categoria_pedido)
);

CREATE TABLE vanto_ven.equipe_venda (
  id_equipe_venda      integer PRIMARY KEY,
  codigo_equipe_venda  integer NOT NULL,
  descricao            varchar(60) NOT NULL
);

CREATE TABLE vanto_ven.equipe_venda_usuario (
  id_equipe_venda          integer NOT NULL REFERENCES vanto_ven.equipe_venda ON DELETE CASCADE,
  username                 varchar(30) NOT NULL,
  visualiza_pedido_equipe  smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (id_equipe_venda, username)
);

CREATE TABLE vanto_ven.permissao_analise_credito (
  codigo_empresa     integer NOT NULL REFERENCES vanto_fis.empresa,
  usuario            varchar(30) NOT NULL,
  solicitar_credito  smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_empresa, usuario)
);

CREATE TABLE vanto_ven.motivo_cancelamento (
  sequencial_motivo_cancelamento  integer PRIMARY KEY,
  descricao                       varchar(60) NOT NULL
);

CREATE TABLE vanto_ven.motivo_devolucao_venda (
  codigo_motivo_devolucao_venda  integer PRIMARY KEY,
  descricao                      varchar(60) NOT NULL
);

CREATE TABLE vanto_ven.motivo_autorizacao_pagamento (
  codigo_resposta  varchar(10) PRIMARY KEY,
  significado      varchar(200) NOT NULL
);

-- Sales parameters of a company.
CREATE TABLE vanto_ven.parametros (
  codigo_empresa                 integer PRIMARY KEY REFERENCES vanto_fis.empresa,
  tipo_nome_cliente              varchar(1) NOT NULL DEFAULT 'F',
  corte_automatico_pedido        smallint,
  ativar_controle_anali_credito  smallint NOT NULL DEFAULT 0,
  habilita_criterio_faturamento  smallint NOT NULL DEFAULT 0,
  consulta_sintegra              smallint NOT NULL DEFAULT 0,
  consulta_sintegra_zorodidu     smallint NOT NULL DEFAULT 0,
  utiliza_frete_pedido           smallint NOT NULL DEFAULT 0,
  almoxarifado_padrao            integer,
  layout_exportacao_dados        integer NOT NULL DEFAULT 0,
  busca_especie_cobranca_venda   smallint,
  id_especie_cobranca_padrao     integer REFERENCES vanto_fin.especie_cobranca,
  tabela_preco_descentralizada   smallint NOT NULL DEFAULT 0,
  item_pedido_abaixo_tabela      smallint NOT NULL DEFAULT 0,
  dias_maximo_entrega            integer NOT NULL DEFAULT 30,
  utiliza_estoque_reservado      smallint NOT NULL DEFAULT 0,
  filtro_categoria_pedido        smallint NOT NULL DEFAULT 0,
  filtro_digitacao_pedido        varchar(1),
  versao_xml_nfe                 varchar(10),
  frete_padrao                   smallint REFERENCES vanto_fis.modalidade_frete_nfe
);

CREATE TABLE vanto_ven.romaneio (
  sequencial_romaneio  integer PRIMARY KEY,
  numero_lacre         varchar(30),
  data                 timestamp(0) without time zone
);

CREATE TABLE vanto_ven.secao_comercial (
  id_secao_comercial  integer PRIMARY KEY,
  descricao           varchar(60) NOT NULL
);

CREATE TABLE vanto_ven.secao_comercial_cliente (
  id_secao_comercial  integer NOT NULL REFERENCES vanto_ven.secao_comercial,
  codigo_cliente      integer NOT NULL REFERENCES vanto_fin.cliente ON DELETE CASCADE,
  PRIMARY KEY (codigo_cliente, id_secao_comercial)
);

CREATE TABLE vanto_ven.porto (
  sequencial_porto  integer PRIMARY KEY,
  descricao         varchar(60) NOT NULL
);

-- Order header. SITUACAO: A approved, E pending approval, C cancelled, F invoiced,
-- R rejected. FECHADO: 0 open, 1 closed.
CREATE TABLE vanto_ven.pedido (
  sequencial_pedido               integer PRIMARY KEY,
  numero_pedido                   varchar(20),
  codigo_empresa                  integer NOT NULL REFERENCES vanto_fis.empresa,
  codigo_cliente                  integer NOT NULL REFERENCES vanto_fin.cliente,
  codigo_cliente_remessa          integer REFERENCES vanto_fin.cliente,
  codigo_representante            integer REFERENCES vanto_fin.representante,
  sequencial_categoria_pedido     integer REFERENCES vanto_ven.categoria_pedido,
  sequencial_tabela_preco         integer REFERENCES vanto_ven.tabela_preco,
  sequencial_condicao_pagamento   integer REFERENCES vanto_ven.condicao_pagamento,
  id_especie_cobranca             integer REFERENCES vanto_fin.especie_cobranca,
  id_secao_comercial              integer REFERENCES vanto_ven.secao_comercial,
  sequencial_regiao_venda         integer REFERENCES vanto_fin.regiao_venda,
  sequencial_local_entrega        integer REFERENCES vanto_fin.local_entrega,
  data_emissao                    timestamp(0) without time zone NOT NULL DEFAULT date_trunc('day', vanto.sysdate()),
  data_chegada                    timestamp(0) without time zone,
  data_entrega                    timestamp(0) without time zone,
  data_embarque                   timestamp(0) without time zone,
  data_criacao                    timestamp(0) without time zone DEFAULT vanto.sysdate(),
  situacao                        varchar(1) NOT NULL DEFAULT 'A',
  fechado                         smallint,
  revalidar_pedido                smallint NOT NULL DEFAULT 0,
  mercado                         varchar(1),
  origem                          varchar(1),
  tipo_frete                      varchar(1),
  codigo_modalidade_frete         smallint REFERENCES vanto_fis.modalidade_frete_nfe,
  cobrar_frete_venda              smallint,
  valor_frete                     numeric(15,2),
  percentual_faturamento          numeric(7,4),
  percentual_recebimento          numeric(7,4),
  ordem_carregamento              integer,
  desconto_promocional            numeric(7,4),
  desconto_especial               numeric(7,4),
  desconto_duplicata              numeric(7,4),
  desconto_concedido              numeric(15,2),
  condicao_desconto_valor         numeric(7,4),
  condicao_desconto_acrescer      smallint,
  pedido_cliente                  varchar(30),
  obs_cont                        varchar(100),
  quantidade_prevista             numeric(15,3),
  distribuicao_rede               smallint,
  observacao                      varchar(4000),
  observacao_nota                 varchar(4000),
  observacao_corpo_nota           varchar(4000),
  observacao_frete                varchar(4000),
  observacao_pedido               varchar(4000),
  observacao_certificado          varchar(4000),
  observacao_nota_remessa         varchar(4000),
  cartao_situacao                 varchar(1),
  id_link                         varchar(100),
  url_link                        varchar(400),
  order_number_link               varchar(100),
  usuario_criacao                 varchar(30),
  usuario_digitacao               varchar(30),
  usuario_alteracao               varchar(30),
  data_alteracao                  timestamp(0) without time zone,
  data_faturamento                timestamp(0) without time zone,
  sequencial_pedido_origem        integer REFERENCES vanto_ven.pedido,
  data_cancelamento               timestamp(0) without time zone,
  sequencial_motivo_cancelamento  integer REFERENCES vanto_ven.motivo_cancelamento,
  situacao_sintegra               varchar(1),
  id_equipe_venda                 integer REFERENCES vanto_ven.equipe_venda,
  sequencial_romaneio             integer REFERENCES vanto_ven.romaneio,
  nota_devolucao                  integer REFERENCES vanto_mat.nota_entrada,
  numero_reservado_nota           integer,
  serie_reservado_nota            varchar(3),
  reentrega                       smallint,
  sequencial_porto                integer REFERENCES vanto_ven.porto,
  expedido                        smallint,
  sequencial_cota                 integer,
  sequencial_transportadora       integer,
  sequencial_redespacho           integer,
  comissao                        numeric(7,4),
  data_aprovacao                  timestamp(0) without time zone,
  preferencia_faturamento         smallint,
  codigo_natureza_operacao        integer,
  codigo_natureza_remessa         integer,
  sequencial_fatura               integer,
  impresso                        smallint,
  forma_pedido                    varchar(1),
  codigo_erro                     integer,
  hora_chegada                    timestamp(0) without time zone,
  data_agendamento                timestamp(0) without time zone,
  usuario_agendamento             varchar(30),
  motivo_agendamento              varchar(200),
  hora_inicial                    timestamp(0) without time zone,
  hora_final                      timestamp(0) without time zone,
  reimprimir_nota                 smallint,
  data_impressao_nota             timestamp(0) without time zone,
  motivo_pendencia                varchar(200),
  sequencial_pedido_principal     integer,
  id_movimento_cheque             integer,
  formato_troca                   varchar(1),
  id_cheque_troca                 integer,
  data_vencimento                 timestamp(0) without time zone,
  id_safra_cultura                integer,
  id_propriedade_rural            integer,
  id_tipo_faturamento             integer,
  quantidade_itens                integer,
  entrega_imediata                smallint,
  valor_negociado                 numeric(15,2),
  codigo_empresa_transferencia    integer,
  percentual_frete                numeric(7,4),
  margem_pedido                   numeric(7,4),
  id_contrato                     integer,
  CHECK (situacao IN ('A', 'E', 'C', 'F', 'R'))
);
CREATE SEQUENCE vanto_ven.sq_pedido;
CREATE INDEX pedido_cliente ON vanto_ven.pedido (codigo_cliente, codigo_empresa);
-- a client's orders, latest first
CREATE INDEX pedido_cliente_emissao ON vanto_ven.pedido (codigo_empresa, codigo_cliente, data_emissao DESC, sequencial_pedido DESC)
  INCLUDE (codigo_representante, situacao);
CREATE INDEX pedido_emissao ON vanto_ven.pedido (codigo_empresa, data_emissao);
CREATE INDEX pedido_origem ON vanto_ven.pedido (sequencial_pedido_origem);

-- Order items. ROTULO 'CANCELADO' marks a cancelled item.
CREATE TABLE vanto_ven.item_pedido (
  sequencial_item_pedido          integer PRIMARY KEY,
  sequencial_pedido               integer NOT NULL REFERENCES vanto_ven.pedido ON DELETE CASCADE,
  sequencial_produto              integer NOT NULL REFERENCES vanto_ven.produto,
  sequencial_produto_faturamento  integer REFERENCES vanto_ven.produto,
  sequencial_tabela_preco         integer REFERENCES vanto_ven.tabela_preco,
  rotulo                          varchar(15),
  tipo_unidade_medida             varchar(1) NOT NULL DEFAULT 'U',
  quantidade                      numeric(15,3) NOT NULL DEFAULT 0,
  quantidade_original             numeric(15,3),
  quantidade_faturar              numeric(15,3),
  valor_unitario                  numeric(15,4),
  valor_unitario_tabela           numeric(13,3),
  acrescimo_desconto              numeric(15,4) DEFAULT 0,
  tipo_acrescimo_desconto         varchar(2) DEFAULT 'DV',
  peso_minimo_negociado           numeric(15,3),
  valor_unitario_minimo           numeric(15,4),
  observacao                      varchar(800),
  id_campanha_fifo                integer REFERENCES vanto_ven.campanha_fifo,
  modo_embarque                   varchar(1),
  embalagem                       varchar(1),
  expedido                        smallint NOT NULL DEFAULT 0,
  quantidade_expedido             numeric(15,3) NOT NULL DEFAULT 0,
  quantidade_peso                 numeric(15,3) NOT NULL DEFAULT 0,
  peso_medio_estoque              numeric(15,4),
  quantidade_corte                numeric(15,3),
  quantidade_resgatada            numeric(15,3),
  data_corte                      timestamp(0) without time zone,
  usuario_corte                   varchar(30),
  justificativa_corte             varchar(200),
  data_descarte                   timestamp(0) without time zone,
  usuario_descarte                varchar(30),
  preco_custo                     numeric(15,4),
  data_validade                   timestamp(0) without time zone,
  CHECK (tipo_unidade_medida IN ('U', 'P'))
);
CREATE SEQUENCE vanto_ven.sq_item_pedido;
CREATE INDEX item_pedido_pedido ON vanto_ven.item_pedido (sequencial_pedido, sequencial_produto);
CREATE INDEX item_pedido_produto ON vanto_ven.item_pedido (sequencial_produto);
-- items not yet shipped of a product: the stock the open orders hold, read for every
-- item row an attendance shows (a few per product, where the product has thousands)
CREATE INDEX item_pedido_produto_aberto ON vanto_ven.item_pedido (sequencial_produto) WHERE expedido = 0;

CREATE TABLE vanto_ven.item_pedido_lote (
  id_item_pedido_lote     serial PRIMARY KEY,
  sequencial_item_pedido  integer NOT NULL REFERENCES vanto_ven.item_pedido ON DELETE CASCADE,
  lote                    varchar(20),
  quantidade              numeric(15,3)
);
CREATE INDEX item_pedido_lote_item ON vanto_ven.item_pedido_lote (sequencial_item_pedido);

CREATE TABLE vanto_ven.ordem_venda (
  id_ordem_venda          integer PRIMARY KEY,
  sequencial_item_pedido  integer REFERENCES vanto_ven.item_pedido ON DELETE CASCADE,
  numero_ordem            integer
);

-- Distribution of an order item over the stores of the client's network: slot n
-- holds one store (CODIGO_CLIENTE_n) and its quantity (QUANTIDADE_n).
CREATE TABLE vanto_ven.pedido_distribuicao_rede (
  id_pedido_distribuicao_rede  integer PRIMARY KEY,
  sequencial_item_pedido       integer NOT NULL UNIQUE REFERENCES vanto_ven.item_pedido ON DELETE CASCADE,
  codigo_cliente_1 integer,
  codigo_cliente_2 integer,
  codigo_cliente_3 integer,
  codigo_cliente_4 integer,
  codigo_cliente_5 integer,
  codigo_cliente_6 integer,
  codigo_cliente_7 integer,
  codigo_cliente_8 integer,
  codigo_cliente_9 integer,
  codigo_cliente_10 integer,
  codigo_cliente_11 integer,
  codigo_cliente_12 integer,
  codigo_cliente_13 integer,
  codigo_cliente_14 integer,
  codigo_cliente_15 integer,
  codigo_cliente_16 integer,
  codigo_cliente_17 integer,
  codigo_cliente_18 integer,
  codigo_cliente_19 integer,
  codigo_cliente_20 integer,
  codigo_cliente_21 integer,
  codigo_cliente_22 integer,
  codigo_cliente_23 integer,
  codigo_cliente_24 integer,
  codigo_cliente_25 integer,
  codigo_cliente_26 integer,
  codigo_cliente_27 integer,
  codigo_cliente_28 integer,
  codigo_cliente_29 integer,
  codigo_cliente_30 integer,
  codigo_cliente_31 integer,
  codigo_cliente_32 integer,
  codigo_cliente_33 integer,
  codigo_cliente_34 integer,
  codigo_cliente_35 integer,
  codigo_cliente_36 integer,
  codigo_cliente_37 integer,
  codigo_cliente_38 integer,
  codigo_cliente_39 integer,
  codigo_cliente_40 integer,
  codigo_cliente_41 integer,
  codigo_cliente_42 integer,
  codigo_cliente_43 integer,
  codigo_cliente_44 integer,
  codigo_cliente_45 integer,
  codigo_cliente_46 integer,
  codigo_cliente_47 integer,
  codigo_cliente_48 integer,
  codigo_cliente_49 integer,
  codigo_cliente_50 integer,
  quantidade_1 numeric(15,3),
  quantidade_2 numeric(15,3),
  quantidade_3 numeric(15,3),
  quantidade_4 numeric(15,3),
  quantidade_5 numeric(15,3),
  quantidade_6 numeric(15,3),
  quantidade_7 numeric(15,3),
  quantidade_8 numeric(15,3),
  quantidade_9 numeric(15,3),
  quantidade_10 numeric(15,3),
  quantidade_11 numeric(15,3),
  quantidade_12 numeric(15,3),
  quantidade_13 numeric(15,3),
  quantidade_14 numeric(15,3),
  quantidade_15 numeric(15,3),
  quantidade_16 numeric(15,3),
  quantidade_17 numeric(15,3),
  quantidade_18 numeric(15,3),
  quantidade_19 numeric(15,3),
  quantidade_20 numeric(15,3),
  quantidade_21 numeric(15,3),
  quantidade_22 numeric(15,3),
  quantidade_23 numeric(15,3),
  quantidade_24 numeric(15,3),
  quantidade_25 numeric(15,3),
  quantidade_26 numeric(15,3),
  quantidade_27 numeric(15,3),
  quantidade_28 numeric(15,3),
  quantidade_29 numeric(15,3),
  quantidade_30 numeric(15,3),
  quantidade_31 numeric(15,3),
  quantidade_32 numeric(15,3),
  quantidade_33 numeric(15,3),
  quantidade_34 numeric(15,3),
  quantidade_35 numeric(15,3),
  quantidade_36 numeric(15,3),
  quantidade_37 numeric(15,3),
  quantidade_38 numeric(15,3),
  quantidade_39 numeric(15,3),
  quantidade_40 numeric(15,3),
  quantidade_41 numeric(15,3),
  quantidade_42 numeric(15,3),
  quantidade_43 numeric(15,3),
  quantidade_44 numeric(15,3),
  quantidade_45 numeric(15,3),
  quantidade_46 numeric(15,3),
  quantidade_47 numeric(15,3),
  quantidade_48 numeric(15,3),
  quantidade_49 numeric(15,3),
  quantidade_50 numeric(15,3)
);
CREATE SEQUENCE vanto_ven.sq_pedido_distribuicao_rede;

CREATE TABLE vanto_ven.historico_transacao_cartao (
  id_historico_transacao_cartao  integer PRIMARY KEY,
  sequencial_pedido              integer NOT NULL REFERENCES vanto_ven.pedido ON DELETE CASCADE,
  operacao                       varchar(1) NOT NULL,
  data                           timestamp(0) without time zone,
  data_evento                    timestamp(0) without time zone,
  vigencia_autorizacao           timestamp(0) without time zone,
  valor                          numeric(15,2),
  status                         smallint,
  bandeira                       varchar(30),
  codigo_autorizacao             varchar(30),
  link_preautorizacao            varchar(400),
  motivo                         varchar(10) REFERENCES vanto_ven.motivo_autorizacao_pagamento
);
CREATE SEQUENCE vanto_ven.sq_historico_transacao_cartao;
CREATE INDEX historico_transacao_cartao_ped ON vanto_ven.historico_transacao_cartao (sequencial_pedido);
-- Card operations sent to the payment service whose outcome the order does not
-- record yet: 'L' link creation, 'V' capture, 'C' void. Written before the
-- request, removed with the stored outcome; a retry of a marked capture or void
-- asks the service first.
CREATE TABLE vanto_ven.operacao_cartao_pendente (
  sequencial_pedido  integer NOT NULL REFERENCES vanto_ven.pedido ON DELETE CASCADE,
  operacao           varchar(1) NOT NULL CHECK (operacao IN ('L', 'V', 'C')),
  data               timestamp(0) without time zone NOT NULL,
  PRIMARY KEY (sequencial_pedido, operacao)
);

-- Return bulletins. OPERACAO 'R' = redelivery.
CREATE TABLE vanto_ven.boletim_ocorrencia_dev (
  id_boletim_ocorrencia_dev      integer PRIMARY KEY,
  codigo_cliente                 integer NOT NULL REFERENCES vanto_fin.cliente,
  data                           timestamp(0) without time zone NOT NULL,
  codigo_motivo_devolucao_venda  integer REFERENCES vanto_ven.motivo_devolucao_venda,
  sequencial_pedido              integer REFERENCES vanto_ven.pedido,
  sequencial_nota_saida          integer REFERENCES vanto_mat.nota_saida,
  operacao                       varchar(1),
  observacao                     varchar(4000),
  usuario                        varchar(30)
);
CREATE INDEX boletim_ocorrencia_dev_cliente ON vanto_ven.boletim_ocorrencia_dev (codigo_cliente);

CREATE TABLE vanto_ven.boletim_ocorrencia_dev_item (
  id_boletim_ocorrencia_dev_item  serial PRIMARY KEY,
  id_boletim_ocorrencia_dev       integer NOT NULL REFERENCES vanto_ven.boletim_ocorrencia_dev ON DELETE CASCADE,
  sequencial_produto              integer REFERENCES vanto_ven.produto,
  peso                            numeric(15,3)
);

CREATE TABLE vanto_ven.boletim_pedido_refaturado (
  id_boletim_pedido_refaturado  integer PRIMARY KEY,
  sequencial_pedido             integer NOT NULL REFERENCES vanto_ven.pedido ON DELETE CASCADE,
  sequencial_pedido_refaturado  integer REFERENCES vanto_ven.pedido,
  data                          timestamp(0) without time zone
);

CREATE TABLE vanto_ven.controle_pedido_entregas (
  id_controle_pedido_entregas    serial PRIMARY KEY,
  sequencial_pedido              integer NOT NULL REFERENCES vanto_ven.pedido ON DELETE CASCADE,
  id_boletim_ocorrencia_dev      integer REFERENCES vanto_ven.boletim_ocorrencia_dev,
  sequencial_romaneio_reentrega  integer REFERENCES vanto_ven.romaneio
);

-- ICMS group items: the SUFRAMA discount of a category for a destination region.
CREATE TABLE vanto_ven.item_grupo_icms (
  id_item_grupo_icms           serial PRIMARY KEY,
  sequencial_categoria_pedido  integer NOT NULL REFERENCES vanto_ven.categoria_pedido ON DELETE CASCADE,
  codigo_regiao_destino        integer NOT NULL,
  desconto_suframa             numeric(7,4) NOT NULL DEFAULT 0
);

-- Reserved cancellation motive: an order replaced by its store-network orders.
INSERT INTO vanto_ven.motivo_cancelamento (sequencial_motivo_cancelamento, descricao)
VALUES (1, 'PEDIDO DISTRIBUÍDO PARA A REDE DE LOJAS');

-- Quantity an order item is charged for: shipped items by what was weighed or
-- shipped, unit items of a weight product (KG) by their weight, others as typed.
CREATE FUNCTION vanto_ven.quantidade_cobrada(i vanto_ven.item_pedido, p vanto_ven.produto)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE
    WHEN i.expedido = 1 AND i.tipo_unidade_medida = 'U' AND COALESCE(p.codigo_unidade_peso, p.codigo_unidade_medida) = 'KG'
      THEN CASE WHEN COALESCE(i.quantidade_peso, 0) <> 0 THEN i.quantidade_peso ELSE i.quantidade * p.peso_liquido END
    WHEN i.expedido = 1 AND i.tipo_unidade_medida = 'U'
      THEN CASE WHEN COALESCE(i.quantidade_expedido, 0) <> 0 THEN i.quantidade_expedido ELSE i.quantidade END
    WHEN i.expedido = 1
      THEN CASE WHEN COALESCE(i.quantidade_peso, 0) <> 0 THEN i.quantidade_peso ELSE i.quantidade END
    WHEN i.tipo_unidade_medida = 'U' AND COALESCE(p.codigo_unidade_peso, p.codigo_unidade_medida) = 'KG'
      THEN i.quantidade * p.peso_liquido
    ELSE i.quantidade
  END
$$;

-- Value of an order: the sum of its items' charged quantity times unit price
-- (cancelled items left out; an order without items is worth 0).
CREATE FUNCTION vanto_ven.valor_pedido(p_sequencial_pedido integer) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(sum(COALESCE(vanto_ven.quantidade_cobrada(i, p) * i.valor_unitario, 0)), 0)
    FROM vanto_ven.item_pedido i
    JOIN vanto_ven.produto p ON p.sequencial_produto = i.sequencial_produto
   WHERE i.sequencial_pedido = p_sequencial_pedido
     AND COALESCE(i.rotulo, ' ') <> 'CANCELADO'
$$;
CREATE INDEX pedido_pendente ON vanto_ven.pedido (codigo_empresa) WHERE situacao IN ('A', 'E');
