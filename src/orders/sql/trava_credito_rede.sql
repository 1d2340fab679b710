-- The session lock of the client's network (its head office's CNPJ, or the client
-- alone), taken once free, when the network has a client whose credit is limited;
-- its key and whether it was taken.
SELECT N.CHAVE,
       CASE WHEN N.LIMITADA THEN (SELECT 1 FROM pg_advisory_lock(36, N.CHAVE)) ELSE 0 END AS TRAVADA
  FROM (SELECT hashtext(COALESCE(NULLIF(C.CGC_MATRIZ, ''), 'C' || C.CODIGO_CLIENTE)) AS CHAVE,
               EXISTS (SELECT 1 FROM VANTO_FIN.CLIENTE R
                        WHERE R.BLOQUEIO_LIMITE = 1
                          AND (R.CODIGO_CLIENTE = C.CODIGO_CLIENTE OR R.CGC_MATRIZ = NULLIF(C.CGC_MATRIZ, ''))) AS LIMITADA
          FROM VANTO_FIN.CLIENTE C
         WHERE C.CODIGO_CLIENTE = CAST(:CODIGO_CLIENTE AS integer)) N
