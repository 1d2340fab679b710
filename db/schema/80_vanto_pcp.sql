-- Schema VANTO_PCP: transfer orders between companies.

CREATE TABLE vanto_pcp.ordem_transferencia (
  id_ordem_transferencia    integer PRIMARY KEY,
  transf_sequencial_pedido  integer NOT NULL REFERENCES vanto_ven.pedido ON DELETE CASCADE,
  data                      timestamp(0) without time zone
);
CREATE INDEX ordem_transferencia_pedido ON vanto_pcp.ordem_transferencia (transf_sequencial_pedido);
