-- Package VANTO_VEN.PKG_ITEM_PRECO: every unit counts as one item of the mix.
CREATE SCHEMA vanto_ven_pkg_item_preco;

CREATE FUNCTION vanto_ven_pkg_item_preco.calcula_fator(p_tabela numeric, p_produto numeric, p_quantidade numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT COALESCE(p_quantidade, 0) $$;
