SELECT /*PRG# 7573*/ X.*
  FROM (SELECT C.CODIGO_CLIENTE,
               REPLACE(REPLACE(REPLACE(UPPER(TRIM(C.INSCRICAO_ESTADUAL)), '.', ''), '-', ''), '/', '') INSCRICAO_ESTADUAL,
               CONCAT(C.CODIGO_CLIENTE, ' - ', C.NOME_FANTAZIA) CLIENTE,
               C.UF,
               C.TIPO_PESSOA,
               S.CODIGO_SITUACAO,
               0 CONSULTAR,
               CASE WHEN EXISTS (SELECT 1
                                   FROM VANTO_FIN.ANEXO_CLIENTE A
                                  WHERE A.CODIGO_CLIENTE = C.CODIGO_CLIENTE
                                    AND CASE WHEN TRIM(SUBSTR(A.OBSERVACAO, 39, 8)) ~ '^[0-9]+$'
                                             THEN CAST(TRIM(SUBSTR(A.OBSERVACAO, 39, 8)) AS numeric) END
                                        = :SEQUENCIAL_PEDIDO)
                    THEN 'OK' END STATUS,
               3 HABILITADO,
               CASE WHEN (SELECT H.TIPO
                            FROM VANTO_FIN.HISTORICO_BLOQUEIO_CLIENTE H
                           WHERE H.CODIGO_CLIENTE = C.CODIGO_CLIENTE
                           ORDER BY H.DATA DESC, H.ID_HISTORICO_BLOQUEIO DESC
                           LIMIT 1) = 'B' THEN 1 ELSE 0 END BLOQUEADO
          FROM VANTO_FIN.CLIENTE_REPRESENTANTE CR
          JOIN VANTO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = CR.CODIGO_CLIENTE
          JOIN VANTO_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE
         WHERE CR.CODIGO_REPRESENTANTE = :codigo_representante
           AND CR.DATA_EXCLUSAO IS NULL
           AND C.TIPO_PESSOA = 'J'
           AND REPLACE(REPLACE(REPLACE(UPPER(TRIM(C.INSCRICAO_ESTADUAL)), '.', ''), '-', ''), '/', '') <> 'ISENTO') X
 ORDER BY X.BLOQUEADO, X.CODIGO_CLIENTE
