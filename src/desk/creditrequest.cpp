/*
 * Prepares and writes a client's request for a new credit limit, and reads the client's credit
 * situation. The constructor sets up two data sets with their statements and event hooks.
 * dadosCliente must run first: it opens the request set empty, appends the one pending row and
 * copies the client's identity into it. abreSituacao then reads the situation for that row's
 * client, and grava writes the row with the amount typed.
 */
#include "desk/creditrequest.h"

#include "dataset/dataset.h"
#include "dataset/flags.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/sqlres.h"

CreditRequest::CreditRequest(QObject *parent)
    : QObject(parent),
      CDS_SolicitarCredito(new DataSet(QStringLiteral("CDS_SolicitarCredito"), this)),
      Q_SituacaoCliente(new DataSet(QStringLiteral("Q_SituacaoCliente"), this))
{
    DataSet *ds = CDS_SolicitarCredito;
    ds->setSql(sqlStatement(QStringLiteral("desk/q_solicitar_credito")));
    ds->setUpdateTable(QStringLiteral("VANTO_FIN.LIMITE_SOLICITACAO"));
    // After each open, the ID key and the four identity columns get their flags, and the amount is
    // shown with grouping and two decimals.
    ds->events.afterOpen = [](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("ID_LIMITE_SOLICITACAO")});
        SetFlagField(d, {QStringLiteral("CGC"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("NOME_FANTAZIA"),
                         QStringLiteral("TIPO_PESSOA")});
        d.fieldByName(QStringLiteral("VALOR_SOLICITADO"))->setDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
    // Every appended row starts as a pending request from this module, with a new id from the
    // sequence, the server's time and the current user; dadosCliente relies on this to fill the
    // row it appends.
    ds->events.afterInsert = [](DataSet &d) {
        d.setValue(QStringLiteral("ID_LIMITE_SOLICITACAO"),
                   ProximoSequencial(QStringLiteral("VANTO_FIN.SQ_LIMITE_SOLICITACAO")));
        d.setValue(QStringLiteral("DATA"), DataHoraServidor());
        d.setValue(QStringLiteral("USUARIO"), RetornaUsuario());
        d.setValue(QStringLiteral("SITUACAO"), QStringLiteral("P"));
        d.setValue(QStringLiteral("ORIGEM"), QStringLiteral("TE"));
    };
    Q_SituacaoCliente->setSql(sqlStatement(QStringLiteral("desk/q_situacao_cliente")));
    Q_SituacaoCliente->events.afterOpen = [](DataSet &d) {
        for (const char *f : {"VALOR_LIMITE_PEDIDO", "VALOR_LIMITE_PEDIDO_REDE", "VALOR_CREDITO_TOTAL",
                              "VALOR_TOLERANCIA_CTG", "VALOR_DEBITO_FINANCEIRO", "VALOR_DEBITO_PED_EXIBICAO",
                              "VALOR_DISPONIVEL_EXIBICAO"})
            d.fieldByName(QLatin1String(f))->setDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    };
}

CreditRequest::Captions CreditRequest::captionsFor(const QString &tipoPessoa)
{
    // Only "F" gives the CPF captions; any other type, including an empty one, gets the CNPJ
    // captions.
    if (tipoPessoa == QLatin1String("F"))
        return {QStringLiteral("CPF "), QStringLiteral("Nome "), QStringLiteral("999.999.999-99;0;_")};
    return {QStringLiteral("CNPJ "), QStringLiteral("Razão Social "), QStringLiteral("99.999.999/9999-99;0;_")};
}

void CreditRequest::dadosCliente(double codigoCliente)
{
    DataSet *ds = CDS_SolicitarCredito;
    ds->close();
    // Client 0 opens the set with no rows, so the append below leaves exactly one row, the new
    // request.
    ds->setNumber(QStringLiteral("CODIGO_CLIENTE"), 0);
    ds->open();
    ds->append();
    ds->setValue(QStringLiteral("CODIGO_CLIENTE"), codigoCliente);
    const QString cliente = QStringLiteral("CODIGO_CLIENTE");
    const QString tabela = QStringLiteral("VANTO_FIN.CLIENTE");
    // The four identity columns come from the client table by CODIGO_CLIENTE, with one lookup
    // each.
    for (const char *f : {"CGC", "RAZAO_SOCIAL", "NOME_FANTAZIA", "TIPO_PESSOA"})
        ds->setValue(QLatin1String(f), BuscaValor(tabela, QLatin1String(f), cliente, codigoCliente));
    m_captions = captionsFor(ds->value(QStringLiteral("TIPO_PESSOA")).toString());
}

bool CreditRequest::abreSituacao()
{
    DataSet *s = Q_SituacaoCliente;
    s->close();
    // The client is read from the request row, so dadosCliente must have run first.
    s->setNumber(QStringLiteral("CODIGO_CLIENTE"), CDS_SolicitarCredito->value(QStringLiteral("CODIGO_CLIENTE")).toDouble());
    s->setNumber(QStringLiteral("TOLERANCIA"), 0);
    s->open();
    // True only when a row came back and its CGC_MATRIZ is not blank.
    return !s->isEmpty() && !s->value(QStringLiteral("CGC_MATRIZ")).toString().trimmed().isEmpty();
}

void CreditRequest::grava(double valorSolicitado)
{
    DataSet *ds = CDS_SolicitarCredito;
    if (ds->isActive() && !ds->isEmpty()) {
        const QVariant atual = ds->value(QStringLiteral("VALOR_SOLICITADO"));
        // The row goes into edit only when the amount changes or was null, so an unchanged amount
        // does not start an edit here.
        if (atual.isNull() || atual.toDouble() != valorSolicitado) {
            if (!ds->isEditing())
                ds->edit();
            ds->setValue(QStringLiteral("VALOR_SOLICITADO"), valorSolicitado);
        }
    }
    // whatever was typed, a new request is pending and from this module
    ds->setValue(QStringLiteral("SITUACAO"), QStringLiteral("P"));
    ds->setValue(QStringLiteral("ORIGEM"), QStringLiteral("TE"));
    if (ds->isEditing())
        ds->post();
    // The posted row is sent to VANTO_FIN.LIMITE_SOLICITACAO, the update table set in the
    // constructor.
    ds->applyUpdates();
}

QString CreditRequest::infoSituacao(const QString &situacao)
{
    if (situacao == QLatin1String("P"))
        return QStringLiteral("Pendente");
    if (situacao == QLatin1String("E"))
        return QStringLiteral("Em Avaliação");
    if (situacao == QLatin1String("A"))
        return QStringLiteral("Aprovado");
    if (situacao == QLatin1String("C"))
        return QStringLiteral("Recusada");
    // Any other code, including an empty one, gives an empty text.
    return {};
}
