WITH T AS (
SELECT C.TIPO, C.DATA_AGENDA, C.HORA_AGENDA, C.DATA_AGENDA_ORDENACAO,
       to_char(C.DATA_ATENDIMENTO, 'HH24:MI:SS') HORA_ATENDIMENTO,
       C.ID_AGENTE_AGENDA, C.NOME_AGENTE_AGENDA, C.ID_AGENDA_CALLCENTER,
       C.CODIGO_CLIENTE, C.NOME_FANTASIA, C.RAZAO_SOCIAL, C.CGC, C.CGC_MATRIZ, C.ID_ENTIDADE,
       C.ID_AGENTE_VENDAS, C.NOME_CONTATO, C.TELEFONE, C.SEQUENCIAL_REGIAO_VENDA,
       C.DESC_TIPO_CLIENTE, C.DESC_REGIAO_VENDA, C.DESC_CIDADE, C.LIMITE_CREDITO,
       C.ULTIMA_COMPRA, C.DIAS_ULTIMA_COMPRA, C.CODIGO_AGENTE_ULTIMA_COMPRA, C.NOME_AGENTE_ULTIMA_COMPRA,
       C.STATUS, C.MEU_CLIENTE,
       CASE WHEN C.DATA_AGENDA IS NULL
              OR date_trunc('day', C.DATA_AGENDA) <= date_trunc('day', vanto.sysdate())
            THEN date_trunc('day', vanto.sysdate())
            ELSE date_trunc('day', C.DATA_AGENDA) END::timestamp(0) DATA_AGENDA_FILTRO,
       to_char(CASE WHEN C.DATA_AGENDA IS NULL
                      OR date_trunc('day', C.DATA_AGENDA) <= date_trunc('day', vanto.sysdate())
                    THEN vanto.sysdate() ELSE C.DATA_AGENDA END, 'YYYYMMDD')::integer DIA_AGENDA_FILTRO,
       CASE WHEN C.TIPO NOT IN ('L', 'M') AND C.STATUS = 'Bloqueado' THEN 'BL'
            WHEN C.TIPO IN ('A', 'C') THEN 'AG'
            WHEN C.TIPO = 'B' THEN 'AT'
            WHEN C.TIPO = 'L' THEN 'SV'
            WHEN C.TIPO = 'M' THEN 'VR'
            ELSE 'NH' END LEGENDA
  FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(
         CAST(:MEUS_CLIENTES AS numeric), CAST(:P_TIPO_VISUALIZACAO AS text),
         CAST(:P_DATA_INICIO_SEMANA AS timestamp)) C),
-- the counters of each day, grouped once over the narrow columns and joined to the rows
D AS (
SELECT T.DATA_AGENDA_FILTRO,
       SUM(CASE WHEN T.MEU_CLIENTE = 1 AND date_trunc('day', T.DATA_AGENDA) >= date_trunc('day', vanto.sysdate())
                 AND T.TIPO NOT IN ('L', 'M', 'X', 'Z') THEN 1 ELSE 0 END) QTDE_AGENDAMENTO_DATA,
       SUM(CASE WHEN date_trunc('day', T.DATA_AGENDA) >= date_trunc('day', vanto.sysdate()) THEN 1 ELSE 0 END)
           T_QTDE_AGENDAMENTO_DATA,
       SUM(CASE WHEN T.MEU_CLIENTE = 1 AND date_trunc('day', T.DATA_AGENDA) <= date_trunc('day', vanto.sysdate())
                 AND T.TIPO IN ('A', 'B') THEN 1 ELSE 0 END) FALTA_ATENDER,
       SUM(CASE WHEN date_trunc('day', T.DATA_AGENDA) <= date_trunc('day', vanto.sysdate())
                 AND T.TIPO IN ('A', 'B') THEN 1 ELSE 0 END) T_FALTA_ATENDER,
       SUM(CASE WHEN T.MEU_CLIENTE = 1 AND date_trunc('day', T.DATA_AGENDA) < date_trunc('day', vanto.sysdate())
                 AND T.TIPO NOT IN ('L', 'M', 'X', 'Z') THEN 1 ELSE 0 END) QTDE_ATRASADOS_DATA,
       SUM(CASE WHEN date_trunc('day', T.DATA_AGENDA) < date_trunc('day', vanto.sysdate()) THEN 1 ELSE 0 END)
           T_QTDE_ATRASADOS_DATA,
       SUM(CASE WHEN T.MEU_CLIENTE = 1 AND T.TIPO = 'L' AND T.DATA_AGENDA IS NOT NULL THEN 1 ELSE 0 END)
           QTDE_NEGATIVADOS_DATA,
       SUM(CASE WHEN T.TIPO = 'L' AND T.DATA_AGENDA IS NOT NULL THEN 1 ELSE 0 END)
           T_QTDE_NEGATIVADOS_DATA
  FROM T
 GROUP BY T.DATA_AGENDA_FILTRO)
SELECT T.*, D.QTDE_AGENDAMENTO_DATA, D.T_QTDE_AGENDAMENTO_DATA, D.FALTA_ATENDER, D.T_FALTA_ATENDER,
       D.QTDE_ATRASADOS_DATA, D.T_QTDE_ATRASADOS_DATA, D.QTDE_NEGATIVADOS_DATA, D.T_QTDE_NEGATIVADOS_DATA
  FROM T
  JOIN D ON D.DATA_AGENDA_FILTRO = T.DATA_AGENDA_FILTRO
 ORDER BY T.TIPO, T.DATA_AGENDA_ORDENACAO, T.NOME_FANTASIA
