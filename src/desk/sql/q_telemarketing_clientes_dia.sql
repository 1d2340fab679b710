-- The clients whose worklist rows may have changed during the day: attended today,
-- with an order or a block event of today, or with a schedule made today; each row
-- carries HOJE, the server's day.
WITH H AS MATERIALIZED (SELECT date_trunc('day', vanto.sysdate()) HOJE)
SELECT D.CODIGO_CLIENTE, H.HOJE::timestamp(0) HOJE
  FROM H
  LEFT JOIN (SELECT C.CODIGO_CLIENTE
               FROM vanto_crm.atendimento_callcenter C
              WHERE C.CODIGO_EMPRESA = vanto_pkg_vanto.get_empresa()::integer
                AND C.INICIO_ATENDIMENTO >= (SELECT H.HOJE FROM H)
             UNION
             SELECT A.CODIGO_CLIENTE
               FROM vanto_crm.agenda_callcenter A
              WHERE A.CODIGO_EMPRESA = vanto_pkg_vanto.get_empresa()::integer
                AND A.DATA_CRIACAO >= (SELECT H.HOJE FROM H)
             UNION
             SELECT P.CODIGO_CLIENTE
               FROM vanto_ven.pedido P
              WHERE P.CODIGO_EMPRESA = vanto_pkg_vanto.get_empresa()::integer
                AND P.DATA_EMISSAO >= (SELECT H.HOJE FROM H)
             UNION
             SELECT B.CODIGO_CLIENTE
               FROM vanto_fin.historico_bloqueio_cliente B
              WHERE B.DATA >= (SELECT H.HOJE FROM H)) D ON true
