-- Schema VANTO_FIS: companies and NF-e freight modalities.

CREATE TABLE vanto_fis.empresa (
  codigo_empresa              integer PRIMARY KEY,
  razao_social                varchar(60) NOT NULL,
  nome_fantasia               varchar(60),
  cnpj                        varchar(18),
  uf                          varchar(2),
  participa_credito_cobranca  smallint NOT NULL DEFAULT 1
);

CREATE TABLE vanto_fis.modalidade_frete_nfe (
  codigo_modalidade_frete  smallint PRIMARY KEY,
  descricao                varchar(100) NOT NULL
);

ALTER TABLE vanto.empresas_permitidas
  ADD FOREIGN KEY (empresa) REFERENCES vanto_fis.empresa (codigo_empresa) ON DELETE CASCADE;
