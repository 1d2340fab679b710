-- The session lock of the client's network (its head office's CNPJ, or the client
-- alone), taken once the lock is free; returns its key.
SELECT pg_advisory_lock(36, N.CHAVE), N.CHAVE
  FROM (SELECT COALESCE((SELECT hashtext(COALESCE(NULLIF(C.CGC_MATRIZ, ''), 'C' || C.CODIGO_CLIENTE))
                           FROM VANTO_FIN.CLIENTE C
                          WHERE C.CODIGO_CLIENTE = CAST(:CODIGO_CLIENTE AS integer)), 0) AS CHAVE) N
