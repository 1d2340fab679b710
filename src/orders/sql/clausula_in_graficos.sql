WITH LIMPA AS (DELETE FROM VANTO.CLAUSULA_IN WHERE CHAVE = 20)
INSERT INTO VANTO.CLAUSULA_IN (CHAVE, DATA)
SELECT 20, D
  FROM generate_series(date_trunc('day', VANTO.SYSDATE()) - interval '335 days', date_trunc('day', VANTO.SYSDATE()),
                       interval '1 day') D
