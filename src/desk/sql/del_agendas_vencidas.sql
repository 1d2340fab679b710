DELETE FROM vanto_crm.agenda_callcenter A
 WHERE A.data_agenda < vanto.sysdate()
   AND NOT EXISTS (SELECT 1 FROM vanto_crm.atendimento_callcenter AT
                    WHERE AT.id_agenda_callcenter = A.id_agenda_callcenter)
   AND A.codigo_cliente = :codigo_cliente
   AND A.id_agenda_callcenter <> :id_agenda_callcenter
