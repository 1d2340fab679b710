-- Package VANTO_CRM.PKG_AGENDA_CALLCENTER: the operator's worklist of a week.
--
-- Rules of this stand-in, for the session company and the week (Sunday to Saturday)
-- around P_DATA_INICIO_SEMANA (its Monday):
-- * Clients: with MEUS_CLIENTES = 1 those linked (CLIENTE_REPRESENTANTE, not excluded)
--   to the operator's agent (the agent whose entity is the employee's of the login);
--   otherwise every client linked to some agent or with a schedule in the company.
-- * B (late): unattended schedules dated before today, unless the client was attended
--   today. A (scheduled): unattended schedules from today to the end of the week.
--   A schedule is attended when an attendance carries its id.
-- * Today's attendances (latest per client): M when a sale was registered for it (an
--   occurrence with an order or of a sale type), else L (without sale).
-- * X: a client not attended today with an order of today typed outside the call
--   centre (ORIGEM not 'T'); Z: one with a store-network order of today.
-- * C: a client with none of the above and no schedule in the week, on each of its
--   purchase weekdays (COMPRA_SEG ... COMPRA_SAB) from today to the end of the week.
-- * N: every other client (no schedule), listed under today.
-- * P_TIPO_VISUALIZACAO 'A' leaves out the rows without a schedule (N and C); any other
--   value ('T') lists all.
-- * STATUS is 'Bloqueado' when the client's latest block event is B, else the
--   description of its credit situation ('Liberado' when none).
CREATE SCHEMA vanto_crm_pkg_agenda_callcenter;

CREATE FUNCTION vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(
  p_meus_clientes numeric, p_tipo_visualizacao text, p_data_inicio_semana timestamp without time zone)
RETURNS TABLE (
  tipo varchar, data_agenda timestamp(0) without time zone, hora_agenda varchar,
  data_agenda_ordenacao timestamp(0) without time zone, data_atendimento timestamp(0) without time zone,
  id_agente_agenda integer, nome_agente_agenda varchar, id_agenda_callcenter integer,
  codigo_cliente integer, nome_fantasia varchar, razao_social varchar, cgc varchar, cgc_matriz varchar,
  id_entidade bigint, id_agente_vendas integer, nome_contato varchar, telefone varchar,
  sequencial_regiao_venda integer, desc_tipo_cliente varchar, desc_regiao_venda varchar, desc_cidade varchar,
  limite_credito numeric, ultima_compra timestamp(0) without time zone, dias_ultima_compra integer,
  codigo_agente_ultima_compra integer, nome_agente_ultima_compra varchar, status varchar, meu_cliente smallint)
LANGUAGE plpgsql STABLE AS $$
#variable_conflict use_column
DECLARE
  v_empresa integer := vanto_pkg_vanto.get_empresa();
  v_hoje    timestamp := date_trunc('day', vanto.sysdate());
  v_ini     timestamp := date_trunc('day', COALESCE(p_data_inicio_semana, vanto.sysdate()))
                         - ((extract(isodow FROM COALESCE(p_data_inicio_semana, vanto.sysdate()))::int) % 7) * interval '1 day';
  v_fim     timestamp;
  v_agente  integer;
  v_meus    boolean := COALESCE(p_meus_clientes, 0) = 1;
  v_todos_tipos boolean := COALESCE(NULLIF(upper(p_tipo_visualizacao), ''), 'T') <> 'A';
BEGIN
  v_fim := v_ini + interval '7 days';
  SELECT r.codigo_representante INTO v_agente
    FROM vanto_rh.funcionario f
    JOIN vanto_fin.representante r ON r.id_entidade = f.id_entidade
   WHERE f.username = vanto.usuario()
   ORDER BY r.codigo_representante LIMIT 1;

  RETURN QUERY
  WITH meus AS (
    SELECT cr.codigo_cliente FROM vanto_fin.cliente_representante cr
     WHERE cr.codigo_representante = v_agente AND cr.data_exclusao IS NULL),
  universo AS (
    SELECT m.codigo_cliente FROM meus m
    UNION
    SELECT cr.codigo_cliente FROM vanto_fin.cliente_representante cr
     WHERE NOT v_meus AND cr.data_exclusao IS NULL
    UNION
    SELECT a.codigo_cliente FROM vanto_crm.agenda_callcenter a
     WHERE NOT v_meus AND a.codigo_empresa = v_empresa AND a.data_agenda < v_fim),
  atendido AS (   -- latest attendance of today per client
    SELECT DISTINCT ON (c.codigo_cliente) c.codigo_cliente, c.id_atendimento_callcenter, c.id_agenda_callcenter,
           c.inicio_atendimento, c.id_agente_vendas, c.nome_contato, c.telefone
      FROM vanto_crm.atendimento_callcenter c
      JOIN universo u ON u.codigo_cliente = c.codigo_cliente
     WHERE c.codigo_empresa = v_empresa
       AND c.inicio_atendimento >= v_hoje AND c.inicio_atendimento < v_hoje + interval '1 day'
     ORDER BY c.codigo_cliente, c.inicio_atendimento DESC, c.id_atendimento_callcenter DESC),
  agenda AS (     -- unattended schedules: late ones and those of the rest of the week
    SELECT a.*
      FROM vanto_crm.agenda_callcenter a
      JOIN universo u ON u.codigo_cliente = a.codigo_cliente
      LEFT JOIN atendido t ON t.codigo_cliente = a.codigo_cliente
     WHERE a.codigo_empresa = v_empresa AND a.data_agenda < v_fim
       AND NOT EXISTS (SELECT 1 FROM vanto_crm.atendimento_callcenter c
                        WHERE c.id_agenda_callcenter = a.id_agenda_callcenter)
       AND (a.data_agenda >= v_hoje OR t.codigo_cliente IS NULL)),
  vendas_hoje AS (
    SELECT p.codigo_cliente, bool_or(p.sequencial_pedido_origem IS NULL) AS direta
      FROM vanto_ven.pedido p
      JOIN universo u ON u.codigo_cliente = p.codigo_cliente
     WHERE p.codigo_empresa = v_empresa AND p.data_emissao = v_hoje AND p.situacao <> 'C'
       AND (p.sequencial_pedido_origem IS NOT NULL OR COALESCE(p.origem, ' ') <> 'T')
     GROUP BY p.codigo_cliente),
  linhas AS (
    SELECT CASE WHEN a.data_agenda < v_hoje THEN 'B' ELSE 'A' END AS tipo, a.codigo_cliente,
           a.data_agenda, NULL::timestamp AS data_atendimento, a.id_agente_vendas AS id_agente_agenda,
           a.id_agenda_callcenter, a.nome_contato, a.telefone
      FROM agenda a
    UNION ALL
    SELECT CASE WHEN EXISTS (SELECT 1 FROM vanto_crm.historico_ocorrencia h
                               JOIN vanto_crm.tipo_ocorrencia o ON o.id_tipo_ocorrencia = h.id_tipo_ocorrencia
                              WHERE h.id_atendimento_callcenter = t.id_atendimento_callcenter
                                AND (h.sequencial_pedido IS NOT NULL OR COALESCE(o.ocorrencia_venda, 0) = 1))
                THEN 'M' ELSE 'L' END,
           t.codigo_cliente, ag.data_agenda, t.inicio_atendimento, COALESCE(ag.id_agente_vendas, t.id_agente_vendas),
           t.id_agenda_callcenter, t.nome_contato, t.telefone
      FROM atendido t
      LEFT JOIN vanto_crm.agenda_callcenter ag ON ag.id_agenda_callcenter = t.id_agenda_callcenter
    UNION ALL
    SELECT CASE WHEN v.direta THEN 'X' ELSE 'Z' END, v.codigo_cliente, NULL, NULL, NULL, NULL, NULL, NULL
      FROM vendas_hoje v
     WHERE NOT EXISTS (SELECT 1 FROM atendido t WHERE t.codigo_cliente = v.codigo_cliente)),
  dias AS (       -- the days left in the week
    SELECT g AS dia, extract(isodow FROM g)::integer AS isodow
      FROM generate_series(GREATEST(v_ini, v_hoje), v_fim - interval '1 day', interval '1 day') g),
  compra AS (     -- purchase weekdays of clients without any row so far
    SELECT 'C' AS tipo, c.codigo_cliente,
           (d.dia + COALESCE(x.hora::time, time '09:00'))::timestamp AS data_agenda
      FROM universo u
      JOIN vanto_fin.cliente c ON c.codigo_cliente = u.codigo_cliente
      CROSS JOIN LATERAL (VALUES (1, c.compra_seg, c.compra_seg_horario), (2, c.compra_ter, c.compra_ter_horario),
                                 (3, c.compra_qua, c.compra_qua_horario), (4, c.compra_qui, c.compra_qui_horario),
                                 (5, c.compra_sex, c.compra_sex_horario), (6, c.compra_sab, c.compra_sab_horario)) x(isodow, flag, hora)
      JOIN dias d ON d.isodow = x.isodow
     WHERE x.flag = 1
       AND NOT EXISTS (SELECT 1 FROM linhas l WHERE l.codigo_cliente = c.codigo_cliente)),
  todas AS (
    SELECT * FROM linhas
    UNION ALL
    SELECT k.tipo, k.codigo_cliente, k.data_agenda, NULL, NULL, NULL, NULL, NULL FROM compra k WHERE v_todos_tipos
    UNION ALL
    SELECT 'N', u.codigo_cliente, NULL, NULL, NULL, NULL, NULL, NULL
      FROM universo u
     WHERE v_todos_tipos
       AND NOT EXISTS (SELECT 1 FROM linhas l WHERE l.codigo_cliente = u.codigo_cliente)
       AND NOT EXISTS (SELECT 1 FROM compra k WHERE k.codigo_cliente = u.codigo_cliente)),
  ultima AS (    -- last purchase per client (latest date, then latest order): one pass in index order
    SELECT DISTINCT ON (p.codigo_cliente) p.codigo_cliente, p.data_emissao, p.codigo_representante
      FROM vanto_ven.pedido p
     WHERE p.codigo_empresa = v_empresa AND p.situacao <> 'C'
     ORDER BY p.codigo_cliente, p.data_emissao DESC, p.sequencial_pedido DESC),
  bloqueio AS (
    SELECT DISTINCT ON (h.codigo_cliente) h.codigo_cliente, h.tipo
      FROM vanto_fin.historico_bloqueio_cliente h
      JOIN universo u ON u.codigo_cliente = h.codigo_cliente
     ORDER BY h.codigo_cliente, h.data DESC, h.id_historico_bloqueio DESC),
  agente AS (
    SELECT cr.codigo_cliente, min(cr.codigo_representante) AS codigo_representante
      FROM vanto_fin.cliente_representante cr
     WHERE cr.data_exclusao IS NULL
     GROUP BY cr.codigo_cliente)
  SELECT t.tipo::varchar, t.data_agenda::timestamp(0), to_char(t.data_agenda, 'HH24:MI')::varchar,
         COALESCE(t.data_agenda, t.data_atendimento, v_hoje + interval '23:59:59')::timestamp(0),
         t.data_atendimento::timestamp(0),
         t.id_agente_agenda, ra.razao_social, t.id_agenda_callcenter,
         c.codigo_cliente, c.nome_fantazia, c.razao_social, c.cgc, c.cgc_matriz, c.id_entidade,
         CASE WHEN m.codigo_cliente IS NOT NULL THEN v_agente ELSE ag.codigo_representante END,
         COALESCE(t.nome_contato, e.contato)::varchar, COALESCE(t.telefone, c.fone, e.fone)::varchar,
         c.sequencial_regiao_venda,
         (CASE c.tipo_pessoa WHEN 'F' THEN 'PESSOA FÍSICA' ELSE 'PESSOA JURÍDICA' END)::varchar,
         rv.descricao, c.cidade,
         COALESCE(mz.limite_credito, c.limite_credito, 0),
         u.data_emissao::timestamp(0), extract(day FROM v_hoje - u.data_emissao)::integer,
         u.codigo_representante, ru.razao_social,
         (CASE WHEN b.tipo = 'B' THEN 'Bloqueado' ELSE COALESCE(s.descricao, 'Liberado') END)::varchar,
         (CASE WHEN m.codigo_cliente IS NOT NULL THEN 1 ELSE 0 END)::smallint
    FROM todas t
    JOIN vanto_fin.cliente c ON c.codigo_cliente = t.codigo_cliente
    LEFT JOIN vanto_ven.entidade e ON e.id_entidade = c.id_entidade
    LEFT JOIN vanto_fin.representante ra ON ra.codigo_representante = t.id_agente_agenda
    LEFT JOIN meus m ON m.codigo_cliente = c.codigo_cliente
    LEFT JOIN agente ag ON ag.codigo_cliente = c.codigo_cliente
    LEFT JOIN vanto_fin.regiao_venda rv ON rv.sequencial_regiao_venda = c.sequencial_regiao_venda
    LEFT JOIN ultima u ON u.codigo_cliente = c.codigo_cliente
    LEFT JOIN vanto_fin.representante ru ON ru.codigo_representante = u.codigo_representante
    LEFT JOIN bloqueio b ON b.codigo_cliente = c.codigo_cliente
    LEFT JOIN vanto_fin.situacao_cliente s ON s.sequencial_situacao_cliente = c.sequencial_situacao_cliente
    LEFT JOIN LATERAL (   -- the network's limit, as VANTO_FIN.PKG_CLIENTE.LIMITE_CREDITO gives it
           SELECT m.limite_credito FROM vanto_fin.cliente m
            WHERE c.cgc_matriz IS NOT NULL AND COALESCE(c.ignorar_limite_credito_matriz, 0) <> 1
              AND m.cgc = c.cgc_matriz
            ORDER BY (m.cgc_matriz IS NULL OR m.cgc_matriz = m.cgc) DESC, m.codigo_cliente
            LIMIT 1) mz ON true;
END
$$;
