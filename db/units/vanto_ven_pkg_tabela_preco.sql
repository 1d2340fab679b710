-- Package VANTO_VEN.PKG_TABELA_PRECO: the price row of a product under a price table.
--
-- Rules of this stand-in (always one row; all prices 0 when the product cannot be sold):
-- * Sellable (VENDA_LIBERADA 1) when the table has a released row for the product
--   (ITEM_TABELA_PRECO.VENDA_LIBERADA = 1), the table is not cancelled and its latest
--   situation event is not B (blocked).
-- * Table price: the row's price, for a "CA" table adjusted by the table's rule for the
--   payment condition (the product line's rule, else the rule without line: percent
--   or value ACRESCIMO, rounded to PRECISAO), for a "CO" table the item price of the
--   condition when there is one; in a volume-band table (VARIACAO_UNIDADE_VENDIDA 1)
--   with an expected quantity the band's discount value is added; then less the
--   row's DESCONTO_CONCEDIDO percent.
-- * Minimum: the row's PRECO_MINIMO, else the table price. Maximum: PRECO_MAXIMO, else 0.
-- * Released price: the client's price released for the table and product, valid on
--   the date (with its negotiated minimum weight), else 0.
-- * Promotion: the lowest promotion of the agent (or of every agent) valid on the date.
-- * Agreed price: with a commercial agreement of the client that adds a surcharge
--   (CONDICAO_DESCONTO_ACRESCER 1), the table price plus that percent, truncated to 4
--   decimals; else 0.
-- * FIFO price: the campaign's price of the product when the campaign is valid on the
--   date for the company and includes the table's number; else 0.
-- * Base table: the table's SEQUENCIAL_TABELA_PRECO_BASE, with the product's price there.
CREATE SCHEMA vanto_ven_pkg_tabela_preco;

CREATE FUNCTION vanto_ven_pkg_tabela_preco.ppl_tabela_preco(
  p_seq_tabela_preco numeric, p_seq_produto numeric, p_codigo_empresa numeric, p_codigo_cliente numeric,
  p_seq_condicao_pagamento numeric, p_data timestamp without time zone, p_sequencial_linha numeric,
  p_sequencial_regiao_venda numeric, p_codigo_representante numeric, p_seq_especie_cobranca numeric,
  p_id_secao_comercial numeric, p_peso numeric, p_quantidade_prevista numeric,
  p_sequencial_item_pedido numeric, p_id_campanha_fifo numeric)
RETURNS TABLE (venda_liberada smallint, preco_tabela numeric, preco_minimo numeric, preco_minimo_tabela numeric,
               preco_liberado numeric, preco_acordo numeric, preco_promocao numeric, preco_maximo numeric,
               preco_fifo numeric, peso_minimo_negociado numeric, tabela_preco_base numeric,
               sequencial_produto_base numeric, numero_tabela_base numeric, preco_base numeric)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_data   timestamp := date_trunc('day', COALESCE(p_data, vanto.sysdate()));
  t        vanto_ven.tabela_preco;
  i        vanto_ven.item_tabela_preco;
  tc       vanto_ven.tabela_preco_condicao;
  v_linha  integer;
  v_preco  numeric;
  v_banda  numeric;
  v_acordo vanto_ven.acordo_comercial;
  k        integer;
  -- the keys as the columns' type, so that the lookups use their index
  v_tabela   integer := p_seq_tabela_preco;
  v_produto  integer := p_seq_produto;
  v_cliente  integer := p_codigo_cliente;
  -- (these name no row when not whole, as when compared as numbers)
  v_condicao integer := CASE WHEN p_seq_condicao_pagamento = trunc(p_seq_condicao_pagamento) THEN p_seq_condicao_pagamento END;
  v_empresa  integer := CASE WHEN p_codigo_empresa = trunc(p_codigo_empresa) THEN p_codigo_empresa END;
  v_repres   integer := CASE WHEN p_codigo_representante = trunc(p_codigo_representante) THEN p_codigo_representante END;
  v_especie  integer := CASE WHEN p_seq_especie_cobranca = trunc(p_seq_especie_cobranca) THEN p_seq_especie_cobranca END;
  v_campanha integer := CASE WHEN p_id_campanha_fifo = trunc(p_id_campanha_fifo) THEN p_id_campanha_fifo END;
BEGIN
  venda_liberada := 0; preco_tabela := 0; preco_minimo := 0; preco_minimo_tabela := 0; preco_liberado := 0;
  preco_acordo := 0; preco_promocao := 0; preco_maximo := 0; preco_fifo := 0; peso_minimo_negociado := 0;
  tabela_preco_base := 0; sequencial_produto_base := NULL; numero_tabela_base := 0; preco_base := 0;

  SELECT * INTO t FROM vanto_ven.tabela_preco WHERE sequencial_tabela_preco = v_tabela;
  SELECT * INTO i FROM vanto_ven.item_tabela_preco
   WHERE sequencial_tabela_preco = v_tabela AND sequencial_produto = v_produto;
  IF t.sequencial_tabela_preco IS NULL OR i.sequencial_produto IS NULL OR i.venda_liberada <> 1
     OR t.cancelado = 1
     OR (SELECT o.situacao FROM vanto_ven.ocorrencia_tabela_preco o
          WHERE o.sequencial_tabela_preco = t.sequencial_tabela_preco
          ORDER BY o.data DESC, o.id_ocorrencia_tabela_preco DESC LIMIT 1) = 'B' THEN
    RETURN NEXT;
    RETURN;
  END IF;
  venda_liberada := 1;

  v_preco := i.preco;
  IF t.tipo_preco = 'CA' THEN
    SELECT pr.sequencial_linha INTO v_linha FROM vanto_ven.produto pr WHERE pr.sequencial_produto = v_produto;
    SELECT * INTO tc FROM vanto_ven.tabela_preco_condicao c
     WHERE c.sequencial_tabela_preco = t.sequencial_tabela_preco
       AND c.sequencial_condicao_pagamento = v_condicao
       AND (c.sequencial_linha = v_linha OR c.sequencial_linha IS NULL)
     ORDER BY c.sequencial_linha NULLS LAST LIMIT 1;
    IF tc.acrescimo IS NOT NULL AND COALESCE(p_id_campanha_fifo, 0) <= 0 THEN
      IF COALESCE(tc.tipo_regra, 'P') = 'P' THEN
        v_preco := round(v_preco + v_preco * tc.acrescimo / 100, tc.precisao);
      ELSE
        v_preco := round(v_preco + tc.acrescimo, 4);
      END IF;
    END IF;
  ELSIF t.tipo_preco = 'CO' THEN
    v_preco := COALESCE((SELECT ip.preco FROM vanto_ven.item_preco ip
                          WHERE ip.sequencial_tabela_preco = t.sequencial_tabela_preco
                            AND ip.sequencial_condicao_pagamento = v_condicao
                            AND ip.sequencial_produto = v_produto), v_preco);
  END IF;

  IF COALESCE(t.variacao_unidade_vendida, 0) = 1 AND COALESCE(p_quantidade_prevista, 0) > 0 THEN
    -- band rule: move up while the quantity passes the band's bound and a next band exists
    k := 1;
    WHILE k < 6 AND p_quantidade_prevista > COALESCE((ARRAY[i.faixa1, i.faixa2, i.faixa3, i.faixa4, i.faixa5, i.faixa6])[k], 'Infinity')
          AND (ARRAY[i.faixa1, i.faixa2, i.faixa3, i.faixa4, i.faixa5, i.faixa6])[k + 1] IS NOT NULL LOOP
      k := k + 1;
    END LOOP;
    v_banda := (ARRAY[i.vlr_desconto_faixa, i.vlr_desconto_faixa2, i.vlr_desconto_faixa3,
                      i.vlr_desconto_faixa4, i.vlr_desconto_faixa5, i.vlr_desconto_faixa6])[k];
    v_preco := v_preco + COALESCE(v_banda, 0);
  END IF;

  preco_tabela := round(v_preco * (100 - i.desconto_concedido) / 100, 4);
  preco_minimo_tabela := COALESCE(i.preco_minimo, preco_tabela);
  preco_minimo := preco_minimo_tabela;
  preco_maximo := COALESCE(i.preco_maximo, 0);
  peso_minimo_negociado := COALESCE(i.peso_minimo_negociado, 0);

  SELECT l.preco_liberado, COALESCE(l.peso_minimo_negociado, i.peso_minimo_negociado, 0)
    INTO preco_liberado, peso_minimo_negociado
    FROM vanto_ven.preco_liberado_cliente l
   WHERE l.sequencial_tabela_preco = t.sequencial_tabela_preco AND l.sequencial_produto = v_produto
     AND l.codigo_cliente = v_cliente AND (l.data_validade IS NULL OR l.data_validade >= v_data);
  IF NOT FOUND THEN
    preco_liberado := 0;
    peso_minimo_negociado := COALESCE(i.peso_minimo_negociado, 0);
  END IF;

  preco_promocao := COALESCE((SELECT min(pp.preco_promocao)
                                FROM vanto_ven.promocao_representante pp
                               WHERE pp.sequencial_tabela_preco = t.sequencial_tabela_preco
                                 AND pp.sequencial_produto = v_produto
                                 AND (pp.codigo_representante IS NULL OR pp.codigo_representante = v_repres)
                                 AND v_data BETWEEN pp.data_inicial AND pp.data_final), 0);

  SELECT * INTO v_acordo FROM vanto_ven.acordo_comercial a
   WHERE a.codigo_empresa = v_empresa AND a.codigo_cliente = v_cliente
     AND (a.codigo_representante IS NULL OR a.codigo_representante = v_repres)
     AND (a.id_especie_cobranca IS NULL OR a.id_especie_cobranca = v_especie)
     AND (a.sequencial_condicao_pagamento IS NULL OR a.sequencial_condicao_pagamento = v_condicao)
   ORDER BY (a.codigo_representante IS NULL), (a.id_especie_cobranca IS NULL),
            (a.sequencial_condicao_pagamento IS NULL), a.id_acordo_comercial
   LIMIT 1;
  IF v_acordo.condicao_desconto_acrescer = 1 THEN
    preco_acordo := trunc(preco_tabela + preco_tabela * v_acordo.condicao_desconto_valor / 100, 4);
  END IF;

  IF COALESCE(p_id_campanha_fifo, 0) > 0 THEN
    preco_fifo := COALESCE((SELECT cp.preco_promocao
                              FROM vanto_ven.campanha_fifo c
                              JOIN vanto_ven.campanha_fifo_produto cp ON cp.id_campanha_fifo = c.id_campanha_fifo
                              JOIN vanto_ven.campanha_fifo_tabela_preco ct ON ct.id_campanha_fifo = c.id_campanha_fifo
                             WHERE c.id_campanha_fifo = v_campanha AND c.codigo_empresa = v_empresa
                               AND v_data BETWEEN c.data_vigencia_inicial AND c.data_vigencia_final
                               AND cp.sequencial_produto = v_produto
                               AND ct.numero_tabela = t.numero_tabela), 0);
  END IF;

  IF t.sequencial_tabela_preco_base IS NOT NULL THEN
    tabela_preco_base := t.sequencial_tabela_preco_base;
    SELECT b.numero_tabela INTO numero_tabela_base FROM vanto_ven.tabela_preco b
     WHERE b.sequencial_tabela_preco = t.sequencial_tabela_preco_base;
    SELECT ib.sequencial_produto, ib.preco INTO sequencial_produto_base, preco_base
      FROM vanto_ven.item_tabela_preco ib
     WHERE ib.sequencial_tabela_preco = t.sequencial_tabela_preco_base AND ib.sequencial_produto = v_produto;
    preco_base := COALESCE(preco_base, 0);
  END IF;
  RETURN NEXT;
END
$$;
