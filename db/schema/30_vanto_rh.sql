-- Schema VANTO_RH: employees and their permissions in the sales modules.

CREATE TABLE vanto_rh.funcionario (
  id_funcionario               serial PRIMARY KEY,
  username                     varchar(30) NOT NULL UNIQUE,   -- upper-case login name
  nome                         varchar(100),
  id_entidade                  bigint,                        -- the employee's agent entity
  cancelar_pedido              smallint NOT NULL DEFAULT 0,
  permite_reabrir_pedido       smallint NOT NULL DEFAULT 0,
  alterar_pedidos              smallint NOT NULL DEFAULT 0,
  altera_pedido_aprovado       smallint NOT NULL DEFAULT 0,
  permite_liberar_preco_venda  smallint,
  visualiza_frete_pedido       smallint NOT NULL DEFAULT 0,
  visualizar_pedidos           smallint NOT NULL DEFAULT 0,
  visualiza_pedidos_usuario    smallint NOT NULL DEFAULT 0
);
