-- The rows of the week. The module puts them in order (TIPO, DATA_AGENDA_ORDENACAO,
-- NOME_FANTASIA) and counts the rows of each day as it reads them, against HOJE, the
-- day of the clock read once for the statement. P_CLIENTES, when set, keeps the rows
-- of those clients only.
WITH H AS (   -- the clock read once
SELECT S.AGORA, date_trunc('day', S.AGORA) HOJE FROM (SELECT vanto.sysdate() AGORA) S)
SELECT C.TIPO, C.DATA_AGENDA, C.HORA_AGENDA, C.DATA_AGENDA_ORDENACAO,
       to_char(C.DATA_ATENDIMENTO, 'HH24:MI:SS') HORA_ATENDIMENTO,
       C.ID_AGENTE_AGENDA, C.NOME_AGENTE_AGENDA, C.ID_AGENDA_CALLCENTER,
       C.CODIGO_CLIENTE, C.NOME_FANTASIA, C.RAZAO_SOCIAL, C.CGC, C.CGC_MATRIZ, C.ID_ENTIDADE,
       C.ID_AGENTE_VENDAS, C.NOME_CONTATO, C.TELEFONE, C.SEQUENCIAL_REGIAO_VENDA,
       C.DESC_TIPO_CLIENTE, C.DESC_REGIAO_VENDA, C.DESC_CIDADE, C.LIMITE_CREDITO,
       C.ULTIMA_COMPRA, C.DIAS_ULTIMA_COMPRA, C.CODIGO_AGENTE_ULTIMA_COMPRA, C.NOME_AGENTE_ULTIMA_COMPRA,
       C.STATUS, C.MEU_CLIENTE,
       CASE WHEN C.DATA_AGENDA IS NULL
              OR date_trunc('day', C.DATA_AGENDA) <= H.HOJE
            THEN H.HOJE
            ELSE date_trunc('day', C.DATA_AGENDA) END::timestamp(0) DATA_AGENDA_FILTRO,
       to_char(CASE WHEN C.DATA_AGENDA IS NULL
                      OR date_trunc('day', C.DATA_AGENDA) <= H.HOJE
                    THEN H.AGORA ELSE C.DATA_AGENDA END, 'YYYYMMDD')::integer DIA_AGENDA_FILTRO,
       CASE WHEN C.TIPO NOT IN ('L', 'M') AND C.STATUS = 'Bloqueado' THEN 'BL'
            WHEN C.TIPO IN ('A', 'C') THEN 'AG'
            WHEN C.TIPO = 'B' THEN 'AT'
            WHEN C.TIPO = 'L' THEN 'SV'
            WHEN C.TIPO = 'M' THEN 'VR'
            ELSE 'NH' END LEGENDA,
       H.HOJE::timestamp(0) HOJE
  FROM vanto_crm_pkg_agenda_callcenter.ppl_clientes_telemarketing(
         CAST(:MEUS_CLIENTES AS numeric), CAST(:P_TIPO_VISUALIZACAO AS text),
         CAST(:P_DATA_INICIO_SEMANA AS timestamp), CAST(:P_CLIENTES AS integer[])) C
 CROSS JOIN H
