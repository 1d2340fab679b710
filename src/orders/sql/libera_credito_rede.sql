SELECT pg_advisory_unlock(36, CAST(:CHAVE AS integer))
