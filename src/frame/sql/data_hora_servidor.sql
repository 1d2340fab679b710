SELECT vanto.sysdate() "Data"
