SELECT nextval(CAST(:sequencia AS regclass)) SEQUENCIAL
