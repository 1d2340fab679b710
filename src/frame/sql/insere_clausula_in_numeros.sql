SELECT vanto.insere_clausula_in_numeros(:CHAVE, CAST(:DADOS AS numeric[]))
