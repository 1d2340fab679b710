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
-- * P_CLIENTES, when given, keeps the rows of those clients only, each computed as
--   in the whole list, so that a reload can read again just the rows that changed.
-- One SQL statement, so that the planner inlines it into the desk's query: with the
-- parameters known it plans the own clients' list as look-ups and all clients' as
-- passes over the tables, and the rows are not copied through a function result.
CREATE SCHEMA vanto_crm_pkg_agenda_callcenter;

CREATE FUNCTION vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(
  p_meus_clientes numeric, p_tipo_visualizacao text, p_data_inicio_semana timestamp without time zone,
  p_clientes integer[] DEFAULT NULL)
RETURNS TABLE (
  tipo varchar, data_agenda timestamp(0) without time zone, hora_agenda varchar,
  data_agenda_ordenacao timestamp(0) without time zone, data_atendimento timestamp(0) without time zone,
  id_agente_agenda integer, nome_agente_agenda varchar, id_agenda_callcenter integer,
  codigo_cliente integer, nome_fantasia varchar, razao_social varchar, cgc varchar, cgc_matriz varchar,
  id_entidade bigint, id_agente_vendas integer, nome_contato varchar, telefone varchar,
  sequencial_regiao_venda integer, desc_tipo_cliente varchar, desc_regiao_venda varchar, desc_cidade varchar,
  limite_credito numeric, ultima_compra timestamp(0) without time zone, dias_ultima_compra integer,
  codigo_agente_ultima_compra integer, nome_agente_ultima_compra varchar, status varchar, meu_cliente smallint)
LANGUAGE sql STABLE AS $$
  WITH k AS MATERIALIZED (   -- the clock, the week and the operator's agent, read once
    SELECT s.hoje, s.ini, s.ini + interval '7 days' AS fim,
           (SELECT r.codigo_representante
              FROM vanto_rh.funcionario f
              JOIN vanto_fin.representante r ON r.id_entidade = f.id_entidade
             WHERE f.username = vanto.usuario()
             ORDER BY r.codigo_representante LIMIT 1) AS agente
      FROM (SELECT date_trunc('day', n.agora) AS hoje,
                   date_trunc('day', COALESCE(p_data_inicio_semana, n.agora))
                   - ((extract(isodow FROM COALESCE(p_data_inicio_semana, n.agora))::int) % 7) * interval '1 day' AS ini
              FROM (SELECT vanto.sysdate() AS agora) n) s),
  clientes AS (   -- the listed clients, each with its lowest agent and whether it is the operator's;
                  -- with MEUS_CLIENTES = 1 exactly the operator's own
    SELECT cr.codigo_cliente, min(cr.codigo_representante) AS codigo_representante,
           COALESCE(bool_or(cr.codigo_representante = (SELECT k.agente FROM k)), false) AS meu
      FROM vanto_fin.cliente_representante cr
     WHERE cr.data_exclusao IS NULL
       AND (COALESCE(p_meus_clientes, 0) <> 1 OR cr.codigo_representante = (SELECT k.agente FROM k))
       AND (p_clientes IS NULL OR cr.codigo_cliente = ANY (p_clientes))
     GROUP BY cr.codigo_cliente
    UNION ALL
    SELECT DISTINCT a.codigo_cliente, NULL::integer, false
      FROM vanto_crm.agenda_callcenter a
     WHERE COALESCE(p_meus_clientes, 0) <> 1
       AND a.codigo_empresa = vanto_pkg_vanto.get_empresa()::integer
       AND a.data_agenda < (SELECT k.fim FROM k)
       AND (p_clientes IS NULL OR a.codigo_cliente = ANY (p_clientes))
       AND NOT EXISTS (SELECT 1 FROM vanto_fin.cliente_representante cr
                        WHERE cr.codigo_cliente = a.codigo_cliente AND cr.data_exclusao IS NULL)),
  atendido AS (   -- latest attendance of today per client
    SELECT DISTINCT ON (c.codigo_cliente) c.codigo_cliente, c.id_atendimento_callcenter, c.id_agenda_callcenter,
           c.inicio_atendimento, c.id_agente_vendas, c.nome_contato, c.telefone
      FROM vanto_crm.atendimento_callcenter c
     WHERE c.codigo_empresa = vanto_pkg_vanto.get_empresa()::integer
       AND c.inicio_atendimento >= (SELECT k.hoje FROM k)
       AND c.inicio_atendimento < (SELECT k.hoje + interval '1 day' FROM k)
       AND (p_clientes IS NULL OR c.codigo_cliente = ANY (p_clientes))
     ORDER BY c.codigo_cliente, c.inicio_atendimento DESC, c.id_atendimento_callcenter DESC),
  linhas AS (     -- the rows of schedules, of today's attendances and of today's other sales
    SELECT CASE WHEN a.data_agenda < k.hoje THEN 'B' ELSE 'A' END AS tipo, a.codigo_cliente,
           a.data_agenda, NULL::timestamp AS data_atendimento, a.id_agente_vendas AS id_agente_agenda,
           a.id_agenda_callcenter, a.nome_contato, a.telefone
      FROM vanto_crm.agenda_callcenter a
      CROSS JOIN k
      LEFT JOIN atendido t ON t.codigo_cliente = a.codigo_cliente
     WHERE a.codigo_empresa = vanto_pkg_vanto.get_empresa()::integer AND a.data_agenda < k.fim
       AND (p_clientes IS NULL OR a.codigo_cliente = ANY (p_clientes))
       AND NOT EXISTS (SELECT 1 FROM vanto_crm.atendimento_callcenter c
                        WHERE c.id_agenda_callcenter = a.id_agenda_callcenter)
       AND (a.data_agenda >= k.hoje OR t.codigo_cliente IS NULL)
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
    SELECT CASE WHEN bool_or(p.sequencial_pedido_origem IS NULL) THEN 'X' ELSE 'Z' END, p.codigo_cliente,
           NULL, NULL, NULL, NULL, NULL, NULL
      FROM vanto_ven.pedido p
     WHERE p.codigo_empresa = vanto_pkg_vanto.get_empresa()::integer
       AND p.data_emissao = (SELECT k.hoje FROM k) AND p.situacao <> 'C'
       AND (p.sequencial_pedido_origem IS NOT NULL OR COALESCE(p.origem, ' ') <> 'T')
       AND (p_clientes IS NULL OR p.codigo_cliente = ANY (p_clientes))
       AND NOT EXISTS (SELECT 1 FROM atendido t WHERE t.codigo_cliente = p.codigo_cliente)
     GROUP BY p.codigo_cliente),
  dias AS (       -- the days left in the week
    SELECT g AS dia, extract(isodow FROM g)::integer AS isodow
      FROM k, generate_series(GREATEST(k.ini, k.hoje), k.fim - interval '1 day', interval '1 day') g),
  ultima AS (    -- last purchase per client (latest date, then latest order): one pass in index order
    SELECT DISTINCT ON (p.codigo_cliente) p.codigo_cliente, p.data_emissao, p.codigo_representante
      FROM vanto_ven.pedido p
     WHERE p.codigo_empresa = vanto_pkg_vanto.get_empresa()::integer AND p.situacao <> 'C'
       AND (p_clientes IS NULL OR p.codigo_cliente = ANY (p_clientes))
     ORDER BY p.codigo_cliente, p.data_emissao DESC, p.sequencial_pedido DESC),
  bloqueio AS (
    SELECT DISTINCT ON (h.codigo_cliente) h.codigo_cliente, h.tipo
      FROM vanto_fin.historico_bloqueio_cliente h
     WHERE p_clientes IS NULL OR h.codigo_cliente = ANY (p_clientes)
     ORDER BY h.codigo_cliente, h.data DESC, h.id_historico_bloqueio DESC)
  -- each client: its rows of the lists above; without any, one row for each purchase
  -- weekday left in the week (C), or a single row without schedule (N)
  SELECT COALESCE(t.tipo, CASE WHEN d.dia IS NOT NULL THEN 'C' ELSE 'N' END)::varchar,
         t.data_agenda::timestamp(0), to_char(t.data_agenda, 'HH24:MI')::varchar,
         COALESCE(t.data_agenda, t.data_atendimento, k.hoje + interval '23:59:59')::timestamp(0),
         t.data_atendimento::timestamp(0),
         t.id_agente_agenda, ra.razao_social, t.id_agenda_callcenter,
         c.codigo_cliente, c.nome_fantazia, c.razao_social, c.cgc, c.cgc_matriz, c.id_entidade,
         CASE WHEN un.meu THEN k.agente ELSE un.codigo_representante END,
         COALESCE(t.nome_contato, e.contato)::varchar, COALESCE(t.telefone, c.fone, e.fone)::varchar,
         c.sequencial_regiao_venda,
         (CASE c.tipo_pessoa WHEN 'F' THEN 'PESSOA FÍSICA' ELSE 'PESSOA JURÍDICA' END)::varchar,
         rv.descricao, c.cidade,
         COALESCE(mz.limite_credito, c.limite_credito, 0),
         u.data_emissao::timestamp(0), extract(day FROM k.hoje - u.data_emissao)::integer,
         u.codigo_representante, ru.razao_social,
         (CASE WHEN b.tipo = 'B' THEN 'Bloqueado' ELSE COALESCE(s.descricao, 'Liberado') END)::varchar,
         (CASE WHEN un.meu THEN 1 ELSE 0 END)::smallint
    FROM clientes un
    JOIN vanto_fin.cliente c ON c.codigo_cliente = un.codigo_cliente
    CROSS JOIN k
    LEFT JOIN linhas l ON l.codigo_cliente = c.codigo_cliente
    LEFT JOIN dias d
           ON l.codigo_cliente IS NULL AND COALESCE(NULLIF(upper(p_tipo_visualizacao), ''), 'T') <> 'A'
          AND CASE d.isodow WHEN 1 THEN c.compra_seg WHEN 2 THEN c.compra_ter WHEN 3 THEN c.compra_qua
                            WHEN 4 THEN c.compra_qui WHEN 5 THEN c.compra_sex WHEN 6 THEN c.compra_sab END = 1
    CROSS JOIN LATERAL (
           SELECT l.tipo, l.id_agente_agenda, l.id_agenda_callcenter, l.nome_contato, l.telefone, l.data_atendimento,
                  CASE WHEN l.codigo_cliente IS NOT NULL THEN l.data_agenda
                       WHEN d.dia IS NOT NULL
                       THEN (d.dia + COALESCE((CASE d.isodow WHEN 1 THEN c.compra_seg_horario
                                                 WHEN 2 THEN c.compra_ter_horario WHEN 3 THEN c.compra_qua_horario
                                                 WHEN 4 THEN c.compra_qui_horario WHEN 5 THEN c.compra_sex_horario
                                                 WHEN 6 THEN c.compra_sab_horario END)::time, time '09:00'))::timestamp
                  END AS data_agenda) t
    LEFT JOIN vanto_ven.entidade e ON e.id_entidade = c.id_entidade
    LEFT JOIN vanto_fin.representante ra ON ra.codigo_representante = t.id_agente_agenda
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
            LIMIT 1) mz ON true
   WHERE (l.codigo_cliente IS NOT NULL OR COALESCE(NULLIF(upper(p_tipo_visualizacao), ''), 'T') <> 'A')
     AND (p_clientes IS NULL OR c.codigo_cliente = ANY (p_clientes))
$$;
