-- Package VANTO_CRM.PKG_HISTORICO_OCORRENCIA: occurrences of calls and the next call.
--
-- INCLUIR_HIST_OCORRENCIA_PED writes one history row with everything it is given
-- (empty texts kept as null; order 0 as null). For a type that requires scheduling
-- (EXIGE_AGENDAMENTO 1) the next call date is required and must be later than now;
-- the client's unattended schedules in the company from today on are replaced by one
-- new schedule at that date, for the agent, contact and telephone given (upper case),
-- and the history row refers to it. Empty contact and telephone are accepted.
--
-- RETORNA_DATA_AGENDAMENTO proposes the next call: today plus the type's
-- DIAS_AGENDAMENTO (at least 1), moved forward to the client's next purchase weekday
-- when it has any, at the purchase time of that day, else at 09:00.
CREATE SCHEMA vanto_crm_pkg_historico_ocorrencia;

CREATE FUNCTION vanto_crm_pkg_historico_ocorrencia.incluir_hist_ocorrencia_ped(
  p_id_atendimento_callcenter numeric, p_id_tipo_ocorrencia numeric, p_observacao text,
  p_codigo_empresa numeric, p_codigo_cliente numeric, p_data_agenda timestamp without time zone,
  p_nome_contato text, p_telefone text, p_sequencial_pedido numeric, p_id_agente_vendas numeric,
  p_finalizar_venda_sem_fechar_ped numeric, p_cancelar_fechamento_ped numeric,
  p_id_ocorrenciacancelamento numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  t         vanto_crm.tipo_ocorrencia;
  v_agenda  integer;
  v_agora   timestamp := vanto.sysdate();
  -- the keys as the columns' type, so that the lookups use their index; a key that
  -- is not whole names no row (as before), not the one it would be rounded to
  v_tipo    integer := CASE WHEN p_id_tipo_ocorrencia = trunc(p_id_tipo_ocorrencia) THEN p_id_tipo_ocorrencia END;
  v_cliente integer := CASE WHEN p_codigo_cliente = trunc(p_codigo_cliente) THEN p_codigo_cliente END;
  v_empresa integer := CASE WHEN p_codigo_empresa = trunc(p_codigo_empresa) THEN p_codigo_empresa END;
BEGIN
  SELECT * INTO t FROM vanto_crm.tipo_ocorrencia WHERE id_tipo_ocorrencia = v_tipo;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Ocorrência % não cadastrada.', p_id_tipo_ocorrencia;
  END IF;
  IF t.exige_agendamento = 1 THEN
    IF p_data_agenda IS NULL THEN
      RAISE EXCEPTION 'A ocorrência "%" exige a data do próximo contato.', t.descricao;
    ELSIF p_data_agenda <= v_agora THEN
      RAISE EXCEPTION 'A data do próximo contato (%) deve ser posterior à data atual.',
        to_char(p_data_agenda, 'DD/MM/YYYY HH24:MI');
    END IF;
    DELETE FROM vanto_crm.agenda_callcenter a
     WHERE a.codigo_cliente = v_cliente AND a.codigo_empresa = v_empresa
       AND a.data_agenda >= date_trunc('day', v_agora)
       AND NOT EXISTS (SELECT 1 FROM vanto_crm.atendimento_callcenter c
                        WHERE c.id_agenda_callcenter = a.id_agenda_callcenter);
    INSERT INTO vanto_crm.agenda_callcenter
      (id_agenda_callcenter, codigo_empresa, codigo_cliente, id_agente_vendas, id_tipo_ocorrencia,
       data_agenda, data_criacao, nome_contato, telefone)
    VALUES (nextval('vanto_crm.sq_agenda_callcenter'), p_codigo_empresa, p_codigo_cliente,
            NULLIF(p_id_agente_vendas, 0), p_id_tipo_ocorrencia, p_data_agenda, v_agora,
            NULLIF(upper(trim(p_nome_contato)), ''), NULLIF(upper(trim(p_telefone)), ''))
    RETURNING id_agenda_callcenter INTO v_agenda;
  END IF;

  INSERT INTO vanto_crm.historico_ocorrencia
    (id_historico_ocorrencia, id_atendimento_callcenter, id_tipo_ocorrencia, observacao, codigo_empresa,
     codigo_cliente, data_agenda, nome_contato, telefone, sequencial_pedido, id_agente_vendas,
     finalizar_venda_sem_fechar_ped, cancelar_fechamento_ped, id_ocorrenciacancelamento,
     id_agenda_callcenter, data, usuario)
  VALUES (nextval('vanto_crm.sq_historico_ocorrencia'), NULLIF(p_id_atendimento_callcenter, 0),
          p_id_tipo_ocorrencia, NULLIF(p_observacao, ''), p_codigo_empresa, p_codigo_cliente, p_data_agenda,
          NULLIF(p_nome_contato, ''), NULLIF(p_telefone, ''), NULLIF(p_sequencial_pedido, 0),
          NULLIF(p_id_agente_vendas, 0), COALESCE(p_finalizar_venda_sem_fechar_ped, 0),
          COALESCE(p_cancelar_fechamento_ped, 0), p_id_ocorrenciacancelamento, v_agenda, v_agora,
          vanto.usuario());
END
$$;

CREATE FUNCTION vanto_crm_pkg_historico_ocorrencia.retorna_data_agendamento(p_id_tipo_ocorrencia numeric,
    p_codigo_cliente numeric) RETURNS timestamp(0) without time zone
LANGUAGE sql STABLE AS $$
  WITH base AS (
    SELECT date_trunc('day', vanto.sysdate())
           + GREATEST(1, COALESCE((SELECT t.dias_agendamento FROM vanto_crm.tipo_ocorrencia t
                                    WHERE t.id_tipo_ocorrencia = p_id_tipo_ocorrencia::integer), 1)) * interval '1 day' AS d),
  compra AS (   -- purchase weekdays (ISO: 1 Monday ... 6 Saturday) and their times
    SELECT x.dia, x.hora
      FROM vanto_fin.cliente c,
           LATERAL (VALUES (1, c.compra_seg, c.compra_seg_horario), (2, c.compra_ter, c.compra_ter_horario),
                           (3, c.compra_qua, c.compra_qua_horario), (4, c.compra_qui, c.compra_qui_horario),
                           (5, c.compra_sex, c.compra_sex_horario), (6, c.compra_sab, c.compra_sab_horario)) x(dia, flag, hora)
     WHERE c.codigo_cliente = p_codigo_cliente::integer AND x.flag = 1)
  SELECT COALESCE(
           (SELECT (b.d + k * interval '1 day' + COALESCE(c.hora::time, time '09:00'))::timestamp(0)
              FROM base b, generate_series(0, 6) k
              JOIN compra c ON true
             WHERE extract(isodow FROM b.d + k * interval '1 day') = c.dia
             ORDER BY k LIMIT 1),
           ((SELECT d FROM base) + time '09:00')::timestamp(0))
$$;
