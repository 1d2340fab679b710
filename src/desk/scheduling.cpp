/*
 * Keeps one call-centre schedule row in CDS_Agenda. abre reads that row by its key or appends a
 * new one, and afterInsert fills a new row from the session and from the client and agent fields
 * set on the object. tipoOcorrenciaAlterado proposes the schedule date, validaAgenda runs the
 * checks, and grava or cancela end the change. codigoCliente must be set before abre and before
 * the contact and phone lists, which are re-read on each call. FutureSchedules only opens the list
 * of upcoming schedules.
 */
#include "desk/scheduling.h"

#include "dataset/dataset.h"
#include "dataset/flags.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"

#include <QSqlQuery>

namespace {
const QString kCliente = QStringLiteral("CODIGO_CLIENTE");
const QString kData = QStringLiteral("DATA_AGENDA");
const QString kTipo = QStringLiteral("ID_TIPO_OCORRENCIA");

// Parameters are set while the dataset is closed, so each call reruns the query with the new
// value.
void reopen(DataSet *ds, const QString &param, const QVariant &value)
{
    ds->close();
    ds->setParam(param, value);
    ds->open();
}
} // namespace

Scheduling::Scheduling(QObject *parent)
    : QObject(parent),
      CDS_Agenda(new DataSet(QStringLiteral("CDS_Agenda"), this)),
      Q_Contato(new DataSet(QStringLiteral("Q_Contato"), this)),
      Q_Telefones(new DataSet(QStringLiteral("Q_Telefones"), this))
{
    DataSet *a = CDS_Agenda;
    a->setSql(sqlStatement(QStringLiteral("desk/q_agenda")));
    a->setUpdateTable(QStringLiteral("VANTO_CRM.AGENDA_CALLCENTER"));
    a->events.afterOpen = [](DataSet &d) {
        SetFlagKey(d, {QStringLiteral("ID_AGENDA_CALLCENTER")});
        SetFlagField(d, {QStringLiteral("RAZAO_SOCIAL_CLIENTE"), QStringLiteral("RAZAO_SOCIAL_AGENTE"),
                         QStringLiteral("TIPO_OCORRENCIA"), QStringLiteral("ALTERAR")});
    };
    // Runs for each appended row. The key comes from the sequence, and DATA_CRIACAO and
    // DATA_AGENDA both get the same DataHoraServidor time, so a new schedule must be moved later
    // to pass valida.
    a->events.afterInsert = [this](DataSet &d) {
        d.setValue(QStringLiteral("ID_AGENDA_CALLCENTER"),
                   ProximoSequencial(QStringLiteral("VANTO_CRM.SQ_AGENDA_CALLCENTER")));
        d.setValue(QStringLiteral("CODIGO_EMPRESA"), RetornaEmpresa());
        d.setValue(QStringLiteral("ID_AGENTE_VENDAS"), codigoRepresentante);
        d.setValue(kCliente, codigoCliente);
        d.setValue(QStringLiteral("RAZAO_SOCIAL_CLIENTE"), nomeCliente);
        d.setValue(QStringLiteral("RAZAO_SOCIAL_AGENTE"), nomeRepresentante);
        const QDateTime agora = DataHoraServidor();
        d.setValue(QStringLiteral("DATA_CRIACAO"), agora);
        d.setValue(kData, agora);
    };
    Q_Contato->setSql(sqlStatement(QStringLiteral("desk/q_agenda_contato")));
    Q_Telefones->setSql(sqlStatement(QStringLiteral("desk/q_agenda_telefones")));
}

void Scheduling::abre(double idAgendaCallcenter)
{
    // Discards any unwritten change of the previous schedule before reading the next one.
    CDS_Agenda->cancelUpdates();
    reopen(CDS_Agenda, QStringLiteral("ID_AGENDA_CALLCENTER"), idAgendaCallcenter);
    // An id of 0, or an id with no row, gives a new appended row; for example, abre(0) appends one
    // and novo() becomes true.
    m_novo = idAgendaCallcenter == 0 || CDS_Agenda->isEmpty();
    if (m_novo)
        CDS_Agenda->append();
}

bool Scheduling::pendente() const
{
    return CDS_Agenda->isEditing() || CDS_Agenda->changeCount() > 0;
}

QStringList Scheduling::contatos()
{
    reopen(Q_Contato, kCliente, codigoCliente);
    QStringList out;
    for (Q_Contato->first(); !Q_Contato->eof(); Q_Contato->next())
        out << Q_Contato->value(QStringLiteral("NOME_CONTATO")).toString();
    return out;
}

QStringList Scheduling::telefones()
{
    QStringList out;
    // The schedule's own TELEFONE takes index 0 even when it is empty, so callers can select that
    // entry as the default.
    out << (CDS_Agenda->isActive() && !CDS_Agenda->isEmpty() ? CDS_Agenda->value(QStringLiteral("TELEFONE")).toString()
                                                             : QString());
    reopen(Q_Telefones, kCliente, codigoCliente);
    for (Q_Telefones->first(); !Q_Telefones->eof(); Q_Telefones->next())
        out << Q_Telefones->value(QStringLiteral("TELEFONE")).toString();
    return out;
}

void Scheduling::tipoOcorrenciaAlterado()
{
    DataSet *a = CDS_Agenda;
    if (!a->isEditing())
        a->edit();
    // When the statement returns no row, DATA_AGENDA keeps its value, although the row has already
    // been put in edit.
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/retorna_data_agendamento")),
                          {{kTipo, a->value(kTipo)}, {kCliente, codigoCliente}});
    if (q.next())
        a->setValue(kData, q.value(0));
}

std::optional<Scheduling::Refusal> Scheduling::valida(const QVariant &tipoOcorrencia, const QDateTime &dataAgenda,
                                                      bool novo, bool dataAlterada, const QDateTime &agora)
{
    if (tipoOcorrencia.isNull() || tipoOcorrencia.toDouble() == 0)
        return Refusal{QStringLiteral("Tipo Ocorrência não informado!"), kTipo};
    if (!dataAgenda.isValid())
        return Refusal{QStringLiteral("Data do Agendamento não informada!"), kData};
    // The future-time check applies only to new schedules or changed dates. For example, a new
    // schedule created at 10:00 and checked at 10:05 with its date still at 10:00 is refused. An
    // existing schedule whose unchanged date has passed is accepted.
    if ((novo || dataAlterada) && agora > dataAgenda)
        return Refusal{QStringLiteral("Data do Agendamento tem que ser maior que a data e hora atual!"), kData};
    // A time of exactly 00:00 counts as no time given, so midnight itself cannot be scheduled.
    if (dataAgenda.time() == QTime(0, 0))
        return Refusal{QStringLiteral("É necessário informar o Horário do Agendamento!"), kData};
    return std::nullopt;
}

std::optional<Scheduling::Refusal> Scheduling::validaAgenda(const QDateTime &agora) const
{
    const Field *data = CDS_Agenda->fieldByName(kData);
    const QDateTime valor = data->value().toDateTime();
    // Compares the field's value with its oldValue; for a new row the flag is false, because novo
    // alone triggers the future-time check.
    const bool alterada = !m_novo && data->oldValue().toDateTime() != valor;
    return valida(CDS_Agenda->value(kTipo), valor, m_novo, alterada, agora);
}

void Scheduling::grava()
{
    if (CDS_Agenda->isEditing())
        CDS_Agenda->post();
    if (CDS_Agenda->changeCount() > 0)
        CDS_Agenda->applyUpdates();
    // Reached only when the write did not throw; from here on the row counts as existing, so later
    // checks test the date only when it changes.
    m_novo = false;
}

void Scheduling::cancela()
{
    if (CDS_Agenda->isEditing())
        CDS_Agenda->cancel();
    // Both the open edit and the posted but unwritten changes are dropped, which makes pendente()
    // false.
    CDS_Agenda->cancelUpdates();
}

FutureSchedules::FutureSchedules(QObject *parent)
    : QObject(parent), CDS_Agentamentos(new DataSet(QStringLiteral("CDS_Agentamentos"), this))
{
    CDS_Agentamentos->setSql(sqlStatement(QStringLiteral("desk/q_agentamentos")));
}

bool FutureSchedules::abre(double codigoEmpresa, double codigoRepresentante)
{
    DataSet *ds = CDS_Agentamentos;
    ds->close();
    ds->setNumber(QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa);
    ds->setNumber(QStringLiteral("CODIGO_REPRESENTANTE"), codigoRepresentante);
    ds->open();
    return !ds->isEmpty();
}
