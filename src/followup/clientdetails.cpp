/*
 * Edits one client's record and its delivery places. abre opens both datasets for a client and
 * puts the client row into edit. preencheCep fills address fields from a CEP lookup once a CEP
 * differs from the value last read or saved. grava posts and applies the client's changes, then
 * copies its address and contact fields to the entity row. Delivery-place rows get their key and
 * defaults from the client when inserted, and their billing CNPJ is checked before each post.
 */
#include "followup/clientdetails.h"

#include "dataset/dataset.h"
#include "dataset/flags.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"

#include <QSqlQuery>

namespace {
const QString kCliente = QStringLiteral("CODIGO_CLIENTE");

QString text(const DataSet *ds, const char *field)
{
    return ds->value(QLatin1String(field)).toString();
}
} // namespace

ClientDetails::ClientDetails(QObject *parent)
    : QObject(parent),
      CDS_Cliente(new DataSet(QStringLiteral("CDS_Cliente"), this)),
      CDS_LocalEntrega(new DataSet(QStringLiteral("CDS_LocalEntrega"), this))
{
    CDS_Cliente->setSql(sqlStatement(QStringLiteral("followup/q_cliente_detalhes")));
    CDS_Cliente->setUpdateTable(QStringLiteral("VANTO_FIN.CLIENTE"));
    // the row is found by its code alone and only what changed is written
    CDS_Cliente->events.afterOpen = [](DataSet &d) { SetFlagKey(d, {kCliente}); };

    DataSet *l = CDS_LocalEntrega;
    l->setSql(sqlStatement(QStringLiteral("followup/q_local_entrega_detalhes")));
    l->setUpdateTable(QStringLiteral("VANTO_FIN.LOCAL_ENTREGA"));
    l->events.afterOpen = [](DataSet &d) { SetFlagKey(d, {QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA")}); };
    // m_cliente comes from abre, so abre must run before a place is inserted. A new sequence value
    // such as 57 becomes both the key and the code "57", and the client's address, phone and CGC
    // are copied in as defaults.
    l->events.afterInsert = [this](DataSet &d) {
        const double seq = ProximoSequencial(QStringLiteral("VANTO_FIN.SQ_LOCAL_ENTREGA"));
        d.setValue(QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"), seq);
        d.setValue(QStringLiteral("CODIGO_LOCAL"), QString::number(qint64(seq)));
        d.setValue(kCliente, m_cliente);
        DataSet *c = CDS_Cliente;
        for (const char *f : {"CEP", "ENDERECO", "BAIRRO", "CIDADE", "UF"})
            d.setValue(QLatin1String(f), c->value(QLatin1String(f)));
        d.setValue(QStringLiteral("TELEFONE"), c->value(QStringLiteral("FONE")));
        d.setValue(QStringLiteral("CNPJ_COBRANCA"), c->value(QStringLiteral("CGC")));
    };
    l->events.beforePost = [this](DataSet &d) {
        const int aprovacao = BuscaConfigVanto(QStringLiteral("APROVACAO_LIMITE_CREDITO")).toInt();
        // SilentAbort stops the post after the warning has already been shown.
        if (cnpjLocalRecusado(aprovacao, text(&d, "CNPJ_COBRANCA"), text(CDS_Cliente, "CGC"))) {
            Notices::warning(QStringLiteral("CNPJ Inválido !"));
            throw SilentAbort();
        }
    };
}

bool ClientDetails::cnpjLocalRecusado(int aprovacaoLimiteCredito, const QString &cnpjLocal, const QString &cgcCliente)
{
    // A refusal needs the setting to be exactly 1 and the two texts to match exactly.
    return aprovacaoLimiteCredito == 1 && cnpjLocal == cgcCliente;
}

void ClientDetails::abre(double codigoCliente)
{
    // Kept for afterInsert on delivery places.
    m_cliente = codigoCliente;
    for (DataSet *ds : {CDS_Cliente, CDS_LocalEntrega}) {
        ds->close();
        ds->setNumber(kCliente, codigoCliente);
        ds->open();
    }
    // With no client row there is nothing to edit, and the remembered CEPs keep their earlier
    // values.
    if (CDS_Cliente->isEmpty())
        return;
    // Remembered so that preencheCep acts only after a CEP is changed.
    m_cepLido = text(CDS_Cliente, "CEP");
    m_cepCobrancaLido = text(CDS_Cliente, "CEP_COBRANCA");
    CDS_Cliente->edit();
}

bool ClientDetails::permissaoCadastro()
{
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("followup/q_permissao_usuario")));
    return q.next() && q.value(0).toInt() == 1;
}

bool ClientDetails::preencheCep(Endereco endereco)
{
    DataSet *c = CDS_Cliente;
    const bool cobranca = endereco == Endereco::Cobranca;
    const QString campo = cobranca ? QStringLiteral("CEP_COBRANCA") : QStringLiteral("CEP");
    if (!c->isEditing())
        return false;
    const QString cep = c->value(campo).toString();
    // Typing the CEP that was read or last saved changes nothing, so the stored address is kept.
    if (cep == (cobranca ? m_cepCobrancaLido : m_cepLido))
        return false;
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("followup/q_cep")), {{QStringLiteral("CEP"), cep}});
    if (!q.next())
        return false;
    const QString sufixo = cobranca ? QStringLiteral("_COBRANCA") : QString();
    // Lookup columns 0 to 2 are address, city and UF. Number and district are cleared because they
    // may not match the new CEP. sufixo selects the billing fields.
    c->setValue(QStringLiteral("ENDERECO") + sufixo, q.value(0));
    c->setValue(QStringLiteral("CIDADE") + sufixo, q.value(1));
    c->setValue(QStringLiteral("UF") + sufixo, q.value(2));
    c->setValue(QStringLiteral("NUMERO") + sufixo, QVariant());
    c->setValue(QStringLiteral("BAIRRO") + sufixo, QVariant());
    return true;
}

void ClientDetails::grava()
{
    DataSet *c = CDS_Cliente;
    if (c->isEditing())
        c->post();
    // Updates are applied only when rows changed, but atualizaEntidade runs on every grava call.
    if (c->changeCount() > 0)
        c->applyUpdates();
    atualizaEntidade();
    // The saved CEPs become the new comparison point for preencheCep.
    m_cepLido = text(c, "CEP");
    m_cepCobrancaLido = text(c, "CEP_COBRANCA");
}

void ClientDetails::gravaClienteEmEdicao()
{
    if (!CDS_Cliente->isEditing())
        return;
    grava();
    // The row is put back into edit so that the screen stays editable after the save.
    CDS_Cliente->edit();
}

void ClientDetails::atualizaEntidade()
{
    DataSet *c = CDS_Cliente;
    // ID_ENTIDADE identifies the entity row, and the nine fields are bound by name.
    QVariantMap values{{QStringLiteral("ID_ENTIDADE"), c->value(QStringLiteral("ID_ENTIDADE"))}};
    for (const char *f : {"ENDERECO", "BAIRRO", "CIDADE", "CEP", "UF", "E_MAIL", "CAIXA_POSTAL", "FONE", "FAX"})
        values.insert(QLatin1String(f), c->value(QLatin1String(f)));
    execSql(sqlStatement(QStringLiteral("followup/upd_atualiza_entidade")), values);
}
