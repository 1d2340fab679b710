-- Package VANTO_CRM.PKG_ATENDIMENTO_CALLCENTER: order items taken in an attendance.
--
-- INCLUIR_ITEM_PEDIDO stores the product in the order, leaving exactly one item of it:
-- the existing item (the lowest key) is updated and other items of the product
-- deleted, else a new item is created from VANTO_VEN.SQ_ITEM_PEDIDO. The table price
-- at entry comes from the price row of the product. Refusals:
-- * order not found, or cancelled or invoiced; product not found: plain errors;
-- * the quantity: not above 0, or not whole for a unit item ('U'), or not a multiple
--   of the product's package quantity (QUANTIDADE_EMBALAGEM above 1) for a unit item.
--   SQLSTATE P0Q01, message "ATENÇÃO: A quantidade informada do produto" followed by
--   a blank and the product code padded to 10 characters, then the reason; DETAIL is
--   the product code.
CREATE SCHEMA vanto_crm_pkg_atendimento_callcenter;

CREATE FUNCTION vanto_crm_pkg_atendimento_callcenter.incluir_item_pedido(
  p_sequencial_tabela_preco numeric, p_sequencial_produto numeric, p_codigo_empresa numeric,
  p_codigo_cliente numeric, p_sequencial_condicao_pagamento numeric, p_data_emissao timestamp without time zone,
  p_sequencial_linha numeric, p_sequencial_regiao_venda numeric, p_codigo_representante numeric,
  p_sequencial_pedido numeric, p_sequencial_produto_faturamento numeric, p_tipo_unidade_medida text,
  p_modo_embarque text, p_valor_unitario numeric, p_quantidade numeric, p_acrescimo_desconto numeric,
  p_tipo_acrescimo_desconto text, p_peso_minimo_negociado numeric, p_valor_unitario_minimo numeric,
  p_observacao text, p_id_campanha_fifo numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_situacao  varchar;
  pr          vanto_ven.produto;
  v_tipo      varchar := COALESCE(NULLIF(upper(p_tipo_unidade_medida), ''), 'U');
  v_motivo    text;
  v_tabela    numeric;
  v_item      integer;
  -- the keys as the columns' type, so that the item lookups use their index
  v_pedido    integer := p_sequencial_pedido;
  v_produto   integer := p_sequencial_produto;
BEGIN
  SELECT situacao INTO v_situacao FROM vanto_ven.pedido WHERE sequencial_pedido = v_pedido FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Pedido % não encontrado.', p_sequencial_pedido;
  ELSIF v_situacao IN ('C', 'F') THEN
    RAISE EXCEPTION 'Pedido % %: os itens não podem ser alterados.', p_sequencial_pedido,
      CASE v_situacao WHEN 'C' THEN 'cancelado' ELSE 'faturado' END;
  END IF;
  SELECT * INTO pr FROM vanto_ven.produto WHERE sequencial_produto = v_produto;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Produto % não cadastrado.', p_sequencial_produto;
  END IF;

  IF COALESCE(p_quantidade, 0) <= 0 THEN
    v_motivo := 'deve ser maior que zero';
  ELSIF v_tipo = 'U' AND p_quantidade <> trunc(p_quantidade) THEN
    v_motivo := 'deve ser um número inteiro de unidades';
  ELSIF v_tipo = 'U' AND COALESCE(pr.quantidade_embalagem, 0) > 1 AND mod(p_quantidade, pr.quantidade_embalagem) <> 0 THEN
    v_motivo := format('deve ser múltipla da embalagem (%s)', trim(to_char(pr.quantidade_embalagem, 'FM999999990.###')));
  END IF;
  IF v_motivo IS NOT NULL THEN
    RAISE EXCEPTION '%', 'ATENÇÃO: A quantidade informada do produto ' || rpad(pr.codigo_produto, 10) || ' ' || v_motivo || '.'
      USING ERRCODE = 'P0Q01', DETAIL = pr.codigo_produto;
  END IF;

  SELECT t.preco_tabela INTO v_tabela
    FROM vanto_ven_pkg_tabela_preco.ppl_tabela_preco(p_sequencial_tabela_preco, p_sequencial_produto, p_codigo_empresa,
           p_codigo_cliente, p_sequencial_condicao_pagamento, p_data_emissao, p_sequencial_linha,
           p_sequencial_regiao_venda, p_codigo_representante, NULL, NULL, 0, NULL, NULL, p_id_campanha_fifo) t;

  SELECT min(sequencial_item_pedido) INTO v_item FROM vanto_ven.item_pedido
   WHERE sequencial_pedido = v_pedido AND sequencial_produto = v_produto;
  DELETE FROM vanto_ven.item_pedido
   WHERE sequencial_pedido = v_pedido AND sequencial_produto = v_produto
     AND sequencial_item_pedido <> v_item;
  IF v_item IS NULL THEN
    INSERT INTO vanto_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade)
    VALUES (nextval('vanto_ven.sq_item_pedido'), v_pedido, v_produto, p_quantidade)
    RETURNING sequencial_item_pedido INTO v_item;
  END IF;
  UPDATE vanto_ven.item_pedido
     SET sequencial_produto_faturamento = NULLIF(p_sequencial_produto_faturamento, 0),
         sequencial_tabela_preco = p_sequencial_tabela_preco,
         rotulo = NULL,
         tipo_unidade_medida = v_tipo,
         quantidade = p_quantidade,
         quantidade_original = p_quantidade,
         valor_unitario = p_valor_unitario,
         valor_unitario_tabela = round(COALESCE(v_tabela, 0), 3),
         acrescimo_desconto = COALESCE(p_acrescimo_desconto, 0),
         tipo_acrescimo_desconto = COALESCE(NULLIF(p_tipo_acrescimo_desconto, ''), 'DV'),
         peso_minimo_negociado = p_peso_minimo_negociado,
         valor_unitario_minimo = p_valor_unitario_minimo,
         observacao = NULLIF(left(p_observacao, 800), ''),
         id_campanha_fifo = NULLIF(p_id_campanha_fifo, 0),
         modo_embarque = COALESCE(NULLIF(p_modo_embarque, ''), pr.forma_expedicao_padrao),
         peso_medio_estoque = pr.peso_liquido
   WHERE sequencial_item_pedido = v_item;
END
$$;
