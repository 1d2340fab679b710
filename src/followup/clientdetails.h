#pragma once
#include <QObject>
#include <QString>

class DataSet;

// A client's addresses and delivery places without their windows: the client
// row written as its changed columns only, the entity following the main
// address, the postcode fill, the register permission and the place rules.
class ClientDetails : public QObject {
public:
    explicit ClientDetails(QObject *parent = nullptr);

    DataSet *CDS_Cliente;      // the client's row of VANTO_FIN.CLIENTE
    DataSet *CDS_LocalEntrega; // its delivery places

    // Reopens the client and its places and puts the client in edit.
    void abre(double codigoCliente);
    double codigoCliente() const { return m_cliente; }
    // The connected user may change clients' registrations.
    static bool permissaoCadastro();

    // Fills street, city and state from a postcode typed in edit that differs from
    // the one read, clearing number and neighbourhood; false when nothing changed.
    enum class Endereco { Principal, Cobranca };
    bool preencheCep(Endereco endereco);

    // Posts and writes the client and then the entity's main address. A refusal
    // of the database is raised and the change stays pending.
    void grava();
    // Before a new place: writes a client row being edited and edits it again.
    void gravaClienteEmEdicao();

    // A place's CNPJ may not repeat the client's when credit limits need approval.
    static bool cnpjLocalRecusado(int aprovacaoLimiteCredito, const QString &cnpjLocal, const QString &cgcCliente);

private:
    void atualizaEntidade();

    double m_cliente = 0;
    QString m_cepLido, m_cepCobrancaLido;
};
