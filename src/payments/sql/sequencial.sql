SELECT nextval(CAST(:sequencia AS regclass)) AS SEQUENCIAL
