-- Schema VANTO_VEN: sales.

-- Entities (clients, agents, employees share one entity record).
CREATE TABLE vanto_ven.entidade (
  id_entidade  bigint PRIMARY KEY,
  nome         varchar(100),
  ativa        smallint NOT NULL DEFAULT 1 CHECK (ativa IN (0, 1))
);

CREATE SEQUENCE vanto_ven.seq_entidade;
