/*
 * Starts and records telemarketing attendances for a worklist row. startAttendance and
 * registerOccurrence share the same steps: the entity checks, the agent choice through the
 * caller's picker, a warning about an earlier attendance and the insertion of the attendance
 * record, all writing into m_context. startAttendance first refuses blocked clients and checks the
 * order categories. registerOccurrence records a complete attendance with its end time inside one
 * transaction, which it commits only when the caller's finish step agrees.
 */
#include "desk/attendancestart.h"
#include "dataset/dataset.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"
#include "orders/TDMTelemarketing.h"

// Numeric columns are read as double, so a null code becomes 0 and is skipped by later checks; the
// schedule id and date stay QVariants so their nullness is kept.
WorklistRow WorklistRow::current(const DataSet &w)
{
    WorklistRow r;
    r.codigoCliente = w.value(QStringLiteral("CODIGO_CLIENTE")).toDouble();
    r.idAgenteVendas = w.value(QStringLiteral("ID_AGENTE_VENDAS")).toDouble();
    r.codigoAgenteUltimaCompra = w.value(QStringLiteral("CODIGO_AGENTE_ULTIMA_COMPRA")).toDouble();
    r.status = w.value(QStringLiteral("STATUS")).toString();
    r.cgcMatriz = w.value(QStringLiteral("CGC_MATRIZ")).toString();
    r.nomeFantasia = w.value(QStringLiteral("NOME_FANTASIA")).toString();
    r.nomeContato = w.value(QStringLiteral("NOME_CONTATO")).toString();
    r.telefone = w.value(QStringLiteral("TELEFONE")).toString();
    r.idAgendaCallcenter = w.value(QStringLiteral("ID_AGENDA_CALLCENTER"));
    r.dataAgenda = w.value(QStringLiteral("DATA_AGENDA"));
    return r;
}

// Reads id_entidade of the row whose keyColumn equals key and asks whether that entity is active.
static bool entidadeInativa(const QString &table, const QString &keyColumn, double key)
{
    const QVariant ent = BuscaValor(table, QStringLiteral("id_entidade"), keyColumn, key);
    // no row counts as inactive
    return ent.isNull() || EntidadeAtiva(ent.toDouble()) == 0;
}

// A code of 0 is not checked. With onlyInform false, an inactive client shows one message, the
// agent is not checked, and the result is false. With onlyInform true, both are checked and the
// result is always true.
bool AttendanceStart::ValidaEntidades(const WorklistRow &row, bool onlyInform)
{
    bool ok = true;
    if (row.codigoCliente != 0
        && entidadeInativa(QStringLiteral("VANTO_FIN.Cliente"), QStringLiteral("codigo_cliente"), row.codigoCliente)) {
        Notices::error(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
        ok = false;
    }
    // when the messages only inform, the agent is checked after an inactive client too
    if ((ok || onlyInform) && row.idAgenteVendas != 0
        && entidadeInativa(QStringLiteral("VANTO_FIN.representante"), QStringLiteral("codigo_representante"),
                           row.idAgenteVendas)) {
        Notices::error(QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
        ok = false;
    }
    return ok || onlyInform;
}

// The picker gets the client, the current representative (set by callers to the row's agent) and
// the agent of the last purchase. Without an answer the context is left as it is and the caller
// stops.
bool AttendanceStart::pick(const WorklistRow &row, const AgentPicker &pickAgent)
{
    const std::optional<double> agente = pickAgent(row.codigoCliente, m_context.codigoRepresentante,
                                                   row.codigoAgenteUltimaCompra);
    if (!agente)
        return false;
    m_context.codigoRepresentante = *agente;
    m_context.cgc_matriz = row.cgcMatriz;
    m_context.razao_social_cliente = row.nomeFantasia;
    return true;
}

void AttendanceStart::avisaAtendimentoAnterior(const WorklistRow &row)
{
    // With no schedule there is no earlier attendance to look up.
    if (row.idAgendaCallcenter.isNull())
        return;
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_atendimento_agenda")),
                          {{QStringLiteral("ID_AGENDA_CALLCENTER"), row.idAgendaCallcenter.toDouble()}});
    if (q.next())
        Notices::warning(QStringLiteral("Este Cliente já foi Atendido pelo Agente de Vendas \"%1\" !")
                             .arg(q.value(0).toString()));
}

void AttendanceStart::GravaAtendimento(const QString &contato, const QString &telefone, double agente,
                                       double cliente, const QVariant &idAgenda)
{
    // The id comes from a sequence and the start time from the server, so they do not depend on
    // the local clock.
    const double id = ProximoSequencial(QStringLiteral("VANTO_CRM.SQ_ATENDIMENTO_CALLCENTER"));
    const QDateTime inicio = DataHoraServidor();
    // A schedule counts only when its id is positive; otherwise the statement without a schedule
    // is used.
    const bool comAgenda = !idAgenda.isNull() && idAgenda.toDouble() > 0;
    // A null of string type, so an empty contact or phone is stored as NULL while the parameter
    // keeps a text type.
    const QVariant semTexto{QMetaType(QMetaType::QString)};
    QVariantMap p{{QStringLiteral("ID_ATENDIMENTO_CALLCENTER"), id},
                  {QStringLiteral("CODIGO_EMPRESA"), RetornaEmpresa()},
                  {QStringLiteral("CODIGO_CLIENTE"), cliente},
                  {QStringLiteral("ID_AGENTE_VENDAS"), agente},
                  {QStringLiteral("INICIO_ATENDIMENTO"), inicio},
                  {QStringLiteral("NOME_CONTATO"), contato.isEmpty() ? semTexto : contato},
                  {QStringLiteral("TELEFONE"), telefone.isEmpty() ? semTexto : telefone}};
    if (comAgenda)
        p.insert(QStringLiteral("ID_AGENDA_CALLCENTER"), idAgenda.toDouble());
    execSql(sqlStatement(comAgenda ? QStringLiteral("desk/ins_atendimento") : QStringLiteral("desk/ins_atendimento_sem_agenda")), p);
    // The context takes the new id only after the insert ran; registerOccurrence uses it to stamp
    // the end time.
    m_context.id_atendimento_callcenter = id;
    m_context.inicio_atendimento = inicio;
    if (comAgenda)
        execSql(sqlStatement(QStringLiteral("desk/del_agendas_vencidas")),
                {{QStringLiteral("codigo_cliente"), cliente}, {QStringLiteral("id_agenda_callcenter"), idAgenda.toDouble()}});
}

bool AttendanceStart::startAttendance(const WorklistRow &row, const AgentPicker &pickAgent)
{
    m_context.codigo_cliente = row.codigoCliente;
    m_context.codigoRepresentante = row.idAgenteVendas;
    {
        // a client who pays by card is attended even when blocked
        QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_especie_ct_cliente")),
                              {{QStringLiteral("CODIGO_CLIENTE"), row.codigoCliente}});
        // A client with a card count greater than 0 passes the block check; the status is compared
        // case-insensitively.
        const bool cartao = q.next() && q.value(0).toInt() > 0;
        if (!cartao && row.status.toUpper() == QLatin1String("BLOQUEADO")) {
            Notices::error(QStringLiteral("Atenção! Esse Cliente encontra-se bloqueado no Sistema.Por favor verifique! "));
            return false;
        }
    }
    // Each refusal returns before anything is written, but codigo_cliente and codigoRepresentante
    // in the context are already overwritten.
    if (!ValidaEntidades(row, false))
        return false;
    if (!pick(row, pickAgent))
        return false;
    avisaAtendimentoAnterior(row);
    {
        // a short-lived order module checks the categories the order may take
        TDMTelemarketing categorias;
        // 0 means no category is allowed for this client, agent and company.
        if (categorias.buscaCategoriasPedido(m_context.codigo_cliente, m_context.codigoRepresentante,
                                             RetornaEmpresa().toDouble()) == 0)
            return false; // the module showed the reason
    }
    GravaAtendimento(row.nomeContato, row.telefone, m_context.codigoRepresentante, m_context.codigo_cliente,
                     row.idAgendaCallcenter);
    return true;
}

AttendanceStart::Registration AttendanceStart::registerOccurrence(const WorklistRow &row, const AgentPicker &pickAgent,
                                                                  const std::function<bool()> &finish)
{
    // A registration needs a scheduled row; nothing is opened or changed otherwise.
    if (row.dataAgenda.isNull()) {
        Notices::warning(QStringLiteral("Atenção! Não é permitido registrar Ocorrências para Clientes sem Agendamento! "));
        return Registration::Refused;
    }
    // one transaction: the finish dialog's answer keeps or undoes everything, and
    // an error leaves nothing of the registration behind
    Transaction t;
    m_context.codigo_cliente = row.codigoCliente;
    m_context.codigoRepresentante = row.idAgenteVendas;
    // Inactive entities are only reported here and do not stop the registration.
    ValidaEntidades(row, true);
    // Returning without commit leaves nothing written, through the Transaction.
    if (!pick(row, pickAgent))
        return Registration::Cancelled;
    avisaAtendimentoAnterior(row);
    // the row's agent, not the chosen one
    GravaAtendimento(row.nomeContato, row.telefone, row.idAgenteVendas, m_context.codigo_cliente,
                     row.idAgendaCallcenter);
    // The end time is stamped at once, so the occurrence is recorded as a complete attendance.
    execSql(sqlStatement(QStringLiteral("desk/upd_final_atendimento")),
            {{QStringLiteral("FINAL_ATENDIMENTO"), DataHoraServidor()},
             {QStringLiteral("ID_ATENDIMENTO_CALLCENTER"), m_context.id_atendimento_callcenter}});
    // Refusing in the finish step undoes the attendance record, the deleted schedules and the end
    // time together.
    if (!finish())
        return Registration::Undone;
    t.commit();
    return Registration::Kept;
}
