-- Payment links, on top of the small data set: the card payment service's API and
-- resources (its address is set by each test), the card charge kind bound to it,
-- and card orders. Notifications of a link are recorded where a test can see them.
INSERT INTO vanto_mat.integracao_api (id_integracao_api, nome, url, usuario, senha) VALUES
  (1, 'CIELO CHECKOUT', NULL, 'cliente-id', 'segredo-do-cliente'),
  (2, 'SEM ENDERECO', NULL, 'x', 'y');
INSERT INTO vanto_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) VALUES
  (1, 1, 'TOKEN', 'api/public/v2/token'),
  (2, 1, 'CRIARLINKPAGAMENTO', 'api/public/v1/products'),
  (3, 1, 'AtualizarLinkPagamento', 'api/public/v1/products'),
  (4, 1, 'ConsultarLinkPagamento', 'api/public/v1/products'),
  (5, 1, 'ExcluirLinkPagamento', 'api/public/v1/products'),
  (6, 1, 'ConsultarPagamentoIDLink', 'api/public/v1/products'),
  (7, 1, 'ConsultarPagamentoCheckoutOrderNumber', 'api/public/v2/orders'),
  (8, 1, 'CapturarTransacao', 'api/public/v2/orders'),
  (9, 1, 'CancelarTransacao', 'api/public/v2/orders'),
  (10, 2, 'ConsultarLinkPagamento', 'api/public/v1/products');
UPDATE vanto_fin.especie_cobranca SET id_integracao_api = 1, tipo_integracao_api = 1 WHERE id_especie_cobranca = 2;
INSERT INTO vanto_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, id_integracao_api, tipo_integracao_api)
VALUES (9, 'CARTÃO SEM LINK', 'CT', 1, 0);
-- 20 and 21: card orders worth 320 (the items of order 1); 22: card order of another kind
INSERT INTO vanto_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
    sequencial_categoria_pedido, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca,
    situacao, fechado, origem, data_entrega) VALUES
  (20, '20', 1, 12, 100, 1, 1, 1, 2, 'A', 0, 'T', NULL),
  (21, '21', 1, 12, 100, 1, 1, 1, 2, 'A', 0, 'T', NULL),
  (22, '22', 1, 12, 100, 1, 1, 1, 9, 'A', 0, 'T', NULL);
INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
    quantidade, valor_unitario) VALUES
  (20, 20, 1, 'U', 12, 10), (21, 20, 2, 'U', 4, 20),
  (22, 21, 1, 'U', 12, 10), (23, 21, 2, 'U', 4, 20);
CREATE TABLE public.notificacao_link (sequencial_pedido numeric);
GRANT INSERT, SELECT ON public.notificacao_link TO vanto_user;
CREATE OR REPLACE FUNCTION vanto_ven_pkg_pedido.inserir_notificacao_link_pgto(p_sequencial_pedido numeric) RETURNS void
LANGUAGE sql AS $$ INSERT INTO public.notificacao_link VALUES (p_sequencial_pedido) $$;
