-- Applied last: who may do what.
--
-- vanto_user, the module's role, gets what the module does and no more: it reads the
-- ERP's tables, writes only the tables below, draws from their sequences (USAGE, never
-- setval) and runs the stored units, which work with the caller's rights. A statement
-- of the module that writes another table needs its grant here, in the same change.
-- Permission tables (employees' flags, companies allowed, credit-analysis permissions)
-- and the tables behind the session-private views are never writable by it.
--
-- vanto_definer (NOLOGIN, no superuser, reader of the server's statistics) owns the
-- few SECURITY DEFINER units: the session identity, the bulk fill of a keyed list,
-- the clearing of ended sessions' rows and the role-password check. Each pins its search_path (pg_temp last) and
-- names everything with its schema.

-- Reaching the role-password check is all that every login may do before SET ROLE.
GRANT USAGE ON SCHEMA vanto TO PUBLIC;
REVOKE ALL ON FUNCTION vanto.habilitar_papel(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION vanto.habilitar_papel(text, text) TO PUBLIC;

-- Reading and running.
DO $$
DECLARE
  s name;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'vanto%' ORDER BY 1 LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO vanto_user', s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO vanto_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO vanto_user', s);
  END LOOP;
END
$$;
REVOKE ALL ON vanto.papel_senha, vanto.clausula_in_sessao, vanto_crm.temp_item_pedido_sessao FROM vanto_user;
REVOKE ALL ON FUNCTION vanto.id_sessao(integer, timestamp with time zone) FROM vanto_user;

-- Writing.
-- keyed lists and temporary order items of the session, through their views
GRANT INSERT, DELETE ON vanto.clausula_in TO vanto_user;
GRANT INSERT, UPDATE, DELETE ON vanto_crm.temp_item_pedido TO vanto_user;
-- orders, their items and their store distribution
GRANT INSERT, UPDATE, DELETE ON vanto_ven.pedido, vanto_ven.item_pedido, vanto_ven.pedido_distribuicao_rede
  TO vanto_user;
-- attendances (started, then finished) and planned calls (the next call replaces
-- the client's open ones; past ones never attended are removed)
GRANT INSERT, UPDATE ON vanto_crm.atendimento_callcenter TO vanto_user;
GRANT INSERT, DELETE ON vanto_crm.agenda_callcenter TO vanto_user;
-- credit limit requests: created here, evaluated in the ERP
GRANT INSERT ON vanto_fin.limite_solicitacao TO vanto_user;
-- histories: new rows only
GRANT INSERT ON vanto_crm.historico_ocorrencia, vanto_fin.historico_bloqueio_cliente TO vanto_user;
-- a client's purchase days
GRANT UPDATE (compra_seg, compra_ter, compra_qua, compra_qui, compra_sex, compra_sab,
              compra_seg_horario, compra_ter_horario, compra_qua_horario, compra_qui_horario,
              compra_sex_horario, compra_sab_horario)
  ON vanto_fin.cliente TO vanto_user;
-- integration log: new rows, whose texts only the session that wrote them completes
GRANT INSERT, UPDATE (json_envio, json_retorno, mensagem_retorno) ON vanto_mat.integracao_log TO vanto_user;
ALTER TABLE vanto_mat.integracao_log ENABLE ROW LEVEL SECURITY;
CREATE POLICY integracao_log_leitura ON vanto_mat.integracao_log FOR SELECT TO vanto_user USING (true);
CREATE POLICY integracao_log_inclusao ON vanto_mat.integracao_log FOR INSERT TO vanto_user
  WITH CHECK (sessao = vanto.sessao_id());
CREATE POLICY integracao_log_textos ON vanto_mat.integracao_log FOR UPDATE TO vanto_user
  USING (sessao = vanto.sessao_id()) WITH CHECK (sessao = vanto.sessao_id());
-- keys of the rows above
GRANT USAGE ON SEQUENCE
  vanto_fin.sq_limite_solicitacao, vanto_ven.sq_pedido, vanto_ven.sq_item_pedido, vanto_ven.sq_pedido_distribuicao_rede,
  vanto_crm.sq_atendimento_callcenter, vanto_crm.sq_agenda_callcenter, vanto_crm.sq_historico_ocorrencia,
  vanto_fin.sq_historico_bloqueio_cliente, vanto_mat.sq_integracao_log
  TO vanto_user;

-- The SECURITY DEFINER units and what their owner needs.
GRANT USAGE ON SCHEMA vanto, vanto_crm TO vanto_definer;
GRANT EXECUTE ON FUNCTION vanto.id_sessao(integer, timestamp with time zone) TO vanto_definer;
GRANT EXECUTE ON FUNCTION public.crypt(text, text) TO vanto_definer;
GRANT SELECT ON vanto.papel_senha TO vanto_definer;
GRANT SELECT, DELETE ON vanto.clausula_in_sessao, vanto_crm.temp_item_pedido_sessao TO vanto_definer;
GRANT INSERT ON vanto.clausula_in_sessao TO vanto_definer;
ALTER FUNCTION vanto.sessao_id() OWNER TO vanto_definer;
ALTER FUNCTION vanto.limpa_sessoes_encerradas() OWNER TO vanto_definer;
ALTER FUNCTION vanto.insere_clausula_in_numeros(integer, numeric[]) OWNER TO vanto_definer;
ALTER FUNCTION vanto.habilitar_papel(text, text) OWNER TO vanto_definer;

-- registry check
-- answer pages kept as client attachments: new rows only
GRANT INSERT ON vanto_fin.anexo_cliente TO vanto_user;
GRANT USAGE ON SEQUENCE vanto_fin.sq_anexo_cliente TO vanto_user;
-- payment links
-- the access token of an API, the stamp of its resources, the card-transaction history
GRANT UPDATE (token, validade_token) ON vanto_mat.integracao_api TO vanto_user;
GRANT UPDATE (ponteiro_integracao, ultima_mensagem) ON vanto_mat.integracao_recurso TO vanto_user;
GRANT INSERT ON vanto_ven.historico_transacao_cartao TO vanto_user;
GRANT USAGE ON SEQUENCE vanto_ven.sq_historico_transacao_cartao TO vanto_user;
-- the marks of card operations sent and not yet stored
GRANT SELECT, INSERT, DELETE, UPDATE (data) ON vanto_ven.operacao_cartao_pendente TO vanto_user;
-- client screens
-- a client's main and billing addresses, written column by column; never its credit
GRANT UPDATE (cep, endereco, numero, bairro, cidade, uf, ponto_referencia, fone, fax, e_mail, caixa_postal,
              cep_cobranca, endereco_cobranca, numero_cobranca, bairro_cobranca, cidade_cobranca, uf_cobranca,
              ponto_referencia_cobranca, fone_cobranca, fax_cobranca, e_mail_cobranca, caixa_postal_cobranca,
              cnpj_cobranca)
  ON vanto_fin.cliente TO vanto_user;
-- the entity follows the main address; its e-mail, phones and contact
GRANT UPDATE (endereco, bairro, cidade, cep, uf, e_mail, caixa_postal, fone, fax, celular, contato)
  ON vanto_ven.entidade TO vanto_user;
-- delivery places and the entity's phones
GRANT INSERT, UPDATE, DELETE ON vanto_fin.local_entrega, vanto_ven.telefone_entidade TO vanto_user;
GRANT USAGE ON SEQUENCE vanto_fin.sq_local_entrega, vanto_ven.sq_telefone_entidade TO vanto_user;
-- a planned call changed in the scheduling dialog
GRANT UPDATE (id_agente_vendas, id_tipo_ocorrencia, data_agenda, nome_contato, telefone)
  ON vanto_crm.agenda_callcenter TO vanto_user;
-- follow-up
-- cancelling an order and discarding cut items write the orders and items granted above
