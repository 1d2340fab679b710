/*
 * Keeps one entity's row and its phone rows, and writes each change to the database as soon as it
 * is posted or deleted. abre loads both for an entity id and stores that id. The phone insert
 * handler stamps the stored id on new rows, so abre must come before any phone is added. Phone
 * types come from one fixed list of code and description pairs. Before each post, the description
 * chosen for a phone is turned back into its code.
 */
#include "followup/contacts.h"

#include "dataset/dataset.h"
#include "dataset/flags.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/sqlres.h"

#include <QList>
#include <QPair>

namespace {

const QList<QPair<QString, QString>> &tipos()
{
    // The order of this list is the order descricoesTipo returns, and tipoTelefone takes the first
    // pair whose description matches.
    static const QList<QPair<QString, QString>> t = {
        {QStringLiteral("PR"), QStringLiteral("Principal")}, {QStringLiteral("CO"), QStringLiteral("Comercial")},
        {QStringLiteral("RS"), QStringLiteral("Residencial")}, {QStringLiteral("CE"), QStringLiteral("Celular")},
        {QStringLiteral("OU"), QStringLiteral("Outros")},      {QStringLiteral("RC"), QStringLiteral("Recado")},
        {QStringLiteral("FX"), QStringLiteral("Fax")}};
    return t;
}

void aplica(DataSet &d)
{
    // applyUpdates runs only when changes are pending, so a post that changed nothing sends
    // nothing.
    if (d.changeCount() > 0)
        d.applyUpdates();
}

} // namespace

EntityContacts::EntityContacts(QObject *parent)
    : QObject(parent),
      cdsEntidade(new DataSet(QStringLiteral("cdsEntidade"), this)),
      CDS_Telefones(new DataSet(QStringLiteral("CDS_Telefones"), this))
{
    DataSet *e = cdsEntidade;
    e->setSql(sqlStatement(QStringLiteral("followup/q_entidade")));
    e->setUpdateTable(QStringLiteral("VANTO_VEN.ENTIDADE"));
    e->events.afterOpen = [](DataSet &d) { SetFlagKey(d, {QStringLiteral("ID_ENTIDADE")}); };
    e->events.afterPost = aplica;

    DataSet *t = CDS_Telefones;
    t->setSql(sqlStatement(QStringLiteral("followup/q_telefones")));
    t->setUpdateTable(QStringLiteral("VANTO_VEN.TELEFONE_ENTIDADE"));
    t->events.afterOpen = [](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("ID_TELEFONE_ENTIDADE")});
        SetFlagField(d, {QStringLiteral("DESCRICAO_TIPO")});
    };
    t->events.afterInsert = [this](DataSet &d) {
        // A new phone gets the next value of the phone sequence and the entity id stored by the
        // last abre.
        d.setValue(QStringLiteral("ID_TELEFONE_ENTIDADE"), ProximoSequencial(QStringLiteral("VANTO_VEN.SQ_TELEFONE_ENTIDADE")));
        d.setValue(QStringLiteral("ID_ENTIDADE"), m_entidade);
    };
    // An unknown description stops the post: the error is shown and SilentAbort is thrown before
    // TIPO_TELEFONE is set.
    t->events.beforePost = [](DataSet &d) {
        const QString tipo = tipoTelefone(d.value(QStringLiteral("DESCRICAO_TIPO")).toString());
        if (tipo.isEmpty()) {
            Notices::error(QStringLiteral("Tipo de Telefone inválido!"));
            throw SilentAbort();
        }
        d.setValue(QStringLiteral("TIPO_TELEFONE"), tipo);
    };
    t->events.afterPost = aplica;
    t->events.afterDelete = aplica;
}

QStringList EntityContacts::descricoesTipo()
{
    QStringList out;
    for (const auto &t : tipos())
        out << t.second;
    return out;
}

QString EntityContacts::tipoTelefone(const QString &descricao)
{
    // The comparison is exact and case-sensitive, so "principal" gives an empty code.
    for (const auto &t : tipos())
        if (t.second == descricao)
            return t.first;
    return {};
}

bool EntityContacts::utilizaTelemarketing()
{
    return BuscaConfigVanto(QStringLiteral("UTILIZA_TELEMARKETING")).toInt() == 1;
}

void EntityContacts::abre(double idEntidade, bool comTelefones)
{
    m_entidade = idEntidade;
    cdsEntidade->close();
    cdsEntidade->setNumber(QStringLiteral("ID_ENTIDADE"), idEntidade);
    cdsEntidade->open();
    // The phones are closed even when they are not reopened, so a previous entity's list does not
    // stay open.
    CDS_Telefones->close();
    if (comTelefones) {
        CDS_Telefones->setNumber(QStringLiteral("ID_ENTIDADE"), idEntidade);
        CDS_Telefones->open();
    }
}

void EntityContacts::grava()
{
    // With no row in edit, changes still pending from an earlier refused write are sent again.
    if (cdsEntidade->isEditing())
        cdsEntidade->post();
    else
        aplica(*cdsEntidade); // a change refused before is sent again
}

void EntityContacts::gravaTelefoneEmEdicao()
{
    if (CDS_Telefones->isActive() && CDS_Telefones->isEditing())
        CDS_Telefones->post();
}
