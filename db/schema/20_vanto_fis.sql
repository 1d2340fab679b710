-- Schema VANTO_FIS: companies.

CREATE TABLE vanto_fis.empresa (
  empresa       integer PRIMARY KEY,
  razao_social  varchar(60) NOT NULL,
  nome_fantasia varchar(60),
  cnpj          varchar(18),
  uf            varchar(2)
);
