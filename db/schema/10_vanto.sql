-- Schema VANTO: global configuration, companies a user may use, keyed lists.

CREATE TABLE vanto.config_vanto (
  utiliza_tabela_preco      smallint,
  condicao_pagamento_vista  integer,
  codigo_pais_empresa       integer,
  moeda_estrangeira1        integer,
  mascara_cnpj              varchar(30),
  mascara_cpf               varchar(30),
  aprovacao_limite_credito  smallint,
  utiliza_telemarketing     smallint
);

CREATE TABLE vanto.empresas_permitidas (
  usuario  varchar(30) NOT NULL,
  empresa  integer     NOT NULL,
  PRIMARY KEY (usuario, empresa)
);

-- Keyed lists: rows of one database session only (the ERP keeps them in a global
-- temporary table). The table holds every session's rows and is reachable only
-- through the view, which shows and accepts the current session's. The view is a
-- security barrier: a caller's condition never sees another session's rows.
-- Unlogged like a temporary table: a crash ends the sessions that own the rows.
CREATE UNLOGGED TABLE vanto.clausula_in_sessao (
  sessao    uuid NOT NULL DEFAULT vanto.sessao_id(),
  chave     integer NOT NULL,
  numero    numeric,
  data      timestamp(0) without time zone,
  caracter  varchar(4000)
);
CREATE INDEX clausula_in_sessao_chave ON vanto.clausula_in_sessao (sessao, chave);

CREATE VIEW vanto.clausula_in WITH (security_barrier) AS
  SELECT chave, numero, data, caracter
    FROM vanto.clausula_in_sessao
   WHERE sessao = vanto.sessao_id()
  WITH CHECK OPTION;

-- Handover of a session's private rows (keyed lists, temporary order items) to the
-- session of the same login that replaces it after a lost connection. One row per
-- module session, holding the hash of a secret that only the session was given;
-- encerrada_em is when the clearing of ended sessions first found it gone, and its
-- rows are kept for a grace period from then.
CREATE TABLE vanto.sessao_repasse (
  sessao        uuid PRIMARY KEY,
  usuario       text NOT NULL,
  segredo_hash  text NOT NULL,
  encerrada_em  timestamp with time zone
);

-- Role passwords (the ERP's password-protected roles); checked by vanto.habilitar_papel.
CREATE TABLE vanto.papel_senha (
  papel       varchar(30) PRIMARY KEY,
  senha_hash  text NOT NULL
);
