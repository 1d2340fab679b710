SELECT vanto_fin_pkg_cliente.bloqueio_desbloqueio_manual(:codigo_cliente, :motivo, :tipo_motivo, :tipo,
                                                         :sequencial_situacao_anterior, :codigo_empresa)
