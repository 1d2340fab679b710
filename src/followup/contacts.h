#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class DataSet;

// An entity's e-mail, phones and contact, and its list of phones by type,
// without their window. Every post and delete of a phone is written at once.
class EntityContacts : public QObject {
public:
    explicit EntityContacts(QObject *parent = nullptr);

    DataSet *cdsEntidade;   // the entity's row of VANTO_VEN.ENTIDADE
    DataSet *CDS_Telefones; // its rows of VANTO_VEN.TELEFONE_ENTIDADE

    // The seven descriptions of the phone types, in the list's order.
    static QStringList descricoesTipo();
    // "PR" for "Principal" ...; empty for any other text.
    static QString tipoTelefone(const QString &descricao);

    // The phone list is in use (VANTO.CONFIG_VANTO's UTILIZA_TELEMARKETING is 1).
    static bool utilizaTelemarketing();
    // Reopens the entity, and its phones when they are in use.
    void abre(double idEntidade, bool comTelefones);
    double idEntidade() const { return m_entidade; }
    // Posts the entity row being edited (written at once).
    void grava();
    // Posts a phone row being edited (written at once).
    void gravaTelefoneEmEdicao();

private:
    double m_entidade = 0;
};
