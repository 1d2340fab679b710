/*
 * Runs the finish step of an attendance: it loads the client's contacts, phones and occurrence
 * list, proposes a schedule date, and records the chosen occurrence. confirma asks the operator
 * before an order is cancelled and validates the order through OrderClosing. Then, in one
 * transaction, it sets the attendance type, inserts the occurrence history and cancels the order
 * where needed. The company's CRM parameters are read once per company and give the cancellation
 * occurrence and whether a sale may end without closing its order. The flags finalizar,
 * ConfirmaFechamentoPedido and pedidoIncompleto carry state between these steps.
 */
#include "desk/finishattendance.h"

#include "dataset/dataset.h"
#include "desk/attendancestart.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"
#include "orders/orderclosing.h"

#include <QSqlQuery>

namespace {

QString stmt(const char *name)
{
    return sqlStatement(QStringLiteral("desk/") + QLatin1String(name));
}

DataSet *makeSet(const char *name, const char *statement)
{
    auto *ds = new DataSet(QLatin1String(name), nullptr);
    ds->setSql(stmt(statement));
    return ds;
}

} // namespace

FinishAttendance::FinishAttendance(AttendanceContext &ctx, double company)
    : context(ctx), empresa(company), CDS_Ocorrencia(makeSet("CDS_Ocorrencia", "q_ocorrencia")),
      Q_Contato(makeSet("Q_Contato", "q_contato")), Q_Telefones(makeSet("Q_Telefones", "q_telefones")),
      m_parametros(makeSet("Q_ParametroCRM", "q_parametro_crm"))
{
}

FinishAttendance::~FinishAttendance()
{
    delete CDS_Ocorrencia;
    delete Q_Contato;
    delete Q_Telefones;
}

void FinishAttendance::abreParametros()
{
    // The parameters are reread only when the set is closed or was opened for another company.
    if (m_parametros->isActive() && m_parametros->param(QStringLiteral("p_codigo_empresa")).toDouble() == empresa)
        return;
    m_parametros->close();
    m_parametros->setParam(QStringLiteral("p_codigo_empresa"), empresa);
    m_parametros->open();
}

double FinishAttendance::F_Busca_Ocorrencia_Cancelamento()
{
    abreParametros();
    // With no parameter row, the cancellation occurrence is 0.
    return m_parametros->isEmpty() ? 0 : m_parametros->value(QStringLiteral("ID_TIPO_OCORRENCIACANCELAMENTO")).toDouble();
}

int FinishAttendance::permiteFinalizarVendaSemFecharPedido()
{
    abreParametros();
    return m_parametros->isEmpty() ? 0 : m_parametros->value(QStringLiteral("PERMITIR_SALVAR_PED_SEM_FECHAR")).toInt();
}

void FinishAttendance::inicializa_formulario()
{
    for (DataSet *ds : {Q_Contato, Q_Telefones}) {
        ds->close();
        ds->setParam(QStringLiteral("CODIGO_CLIENTE"), context.codigo_cliente);
        ds->open();
    }
}

void FinishAttendance::abreOcorrencias()
{
    // The cancellation occurrence is read first, because it both filters the list and is the id
    // recorded later when an order is cancelled.
    V_Ocorrencia_Cancelamento = F_Busca_Ocorrencia_Cancelamento();
    CDS_Ocorrencia->close();
    CDS_Ocorrencia->setParamsFrom({{QStringLiteral("FINALIZAR"), finalizar ? 1 : 0},
                                   {QStringLiteral("ID_TIPO_OCORRENCIACANCELAMENTO"), V_Ocorrencia_Cancelamento}});
    CDS_Ocorrencia->open();
}

QDateTime FinishAttendance::retorna_data_agendamento(double tipo)
{
    QSqlQuery q = execSql(stmt("retorna_data_agendamento"), {{QStringLiteral("ID_TIPO_OCORRENCIA"), tipo},
                                                             {QStringLiteral("CODIGO_CLIENTE"), context.codigo_cliente}});
    // Takes the first column of the first row; when there is no row, the date is invalid.
    return q.next() ? q.value(0).toDateTime() : QDateTime();
}

QDateTime FinishAttendance::propoeDataAgenda()
{
    DataSet *o = CDS_Ocorrencia;
    if (!o->isActive() || o->isEmpty())
        return {};
    const QDateTime data = retorna_data_agendamento(o->value(QStringLiteral("ID_TIPO_OCORRENCIA")).toDouble());
    // Without a proposed date, the row's own DATA is returned unchanged; otherwise the proposed
    // date is written into the current occurrence row.
    if (!data.isValid())
        return o->value(QStringLiteral("DATA")).toDateTime();
    o->edit();
    o->setValue(QStringLiteral("DATA"), data);
    o->post();
    return data;
}

QString FinishAttendance::F_Valida_Pedido_Fechamento(double pedido)
{
    // Cleared first so that a throwing validation leaves it false; the error text is returned, and
    // an empty text means the order validated.
    pedidoIncompleto = false;
    try {
        pedidoIncompleto = OrderClosing::validaEFecha(pedido, 0, false) == OrderClosing::Result::Incomplete;
        return {};
    } catch (const TmError &e) {
        return e.message();
    }
}

bool FinishAttendance::confirma(const Entry &e)
{
    ConfirmaFechamentoPedido = false;
    pedidoIncompleto = false;
    const bool comPedido = sequencial_pedido > 0;
    // Finishing with an order and a non-sale occurrence cancels the order, so the operator must
    // confirm first; a refusal stops before anything is written.
    if (finalizar && comPedido && !e.venda
        && !Notices::confirm(QStringLiteral("Atenção! Foi selecionado uma ocorrência que não corresponde a Venda. Ao "
                                            "prosseguir com a operação o pedido será cancelado! Confirma?")))
        return false;
    // only an order is validated
    if (comPedido && (permiteFinalizarVendaSemFecharPedido() == 0 || !e.semFechar)) {
        // The order is validated when the company does not allow finishing without closing, or
        // when the entry is not marked semFechar. A validation error is put to the operator only
        // when semFechar is off, and declining stops the finish.
        const QString erro = F_Valida_Pedido_Fechamento(sequencial_pedido);
        if (!erro.isEmpty() && !e.semFechar) {
            ConfirmaFechamentoPedido = Notices::confirm(
                QStringLiteral("Atenção! Ocorreu o erro \r") + erro + QStringLiteral("\rO pedido [ ")
                + QString::number(qint64(sequencial_pedido)) + QStringLiteral(" ] será cancelado! Confirma?"));
            if (!ConfirmaFechamentoPedido)
                return false;
        }
    }
    {
        // The type update, the history row and any cancellation are committed together; commit is
        // reached only if none of them throws, for example when no occurrence was chosen.
        Transaction t;
        execSql(stmt("upd_tipo_atendimento"),
                {{QStringLiteral("TIPO_ATENDIMENTO"), e.ativa ? QStringLiteral("A") : QStringLiteral("P")},
                 {QStringLiteral("ID_ATENDIMENTO_CALLCENTER"), context.id_atendimento_callcenter}});
        registrar_ocorrencia(e);
        if (finalizar && comPedido && (!e.venda || ConfirmaFechamentoPedido))
            OrderClosing::cancela(sequencial_pedido, 3);
        t.commit();
    }
    // a sale whose order the validation keeps open is not a closed sale: say so
    if (finalizar && comPedido && e.venda && pedidoIncompleto)
        Notices::warning(OrderClosing::motivoIncompleto(sequencial_pedido));
    // After a successful confirm, later calls also finish the attendance.
    finalizar = true;
    return true;
}

void FinishAttendance::registrar_ocorrencia(const Entry &e)
{
    // When no occurrence was chosen (tipo 0 or less), an error is raised before anything is
    // inserted.
    if (e.tipo <= 0)
        throw TmError(QStringLiteral("Selecione a ocorrência do atendimento."));
    // The order number is stored only for a sale with an order, otherwise as a null double; the
    // cancellation occurrence is stored only when the operator accepted cancelling the order,
    // otherwise as 0.
    execSql(stmt("incluir_hist_ocorrencia"), {
        {QStringLiteral("ID_ATENDIMENTO_CALLCENTER"), context.id_atendimento_callcenter},
        {QStringLiteral("ID_TIPO_OCORRENCIA"), e.tipo},
        {QStringLiteral("OBSERVACAO"), e.observacao},
        {QStringLiteral("CODIGO_EMPRESA"), RetornaEmpresa()},
        {QStringLiteral("CODIGO_CLIENTE"), context.codigo_cliente},
        {QStringLiteral("DATA_AGENDA"), e.dataAgenda},
        {QStringLiteral("NOME_CONTATO"), e.contato},
        {QStringLiteral("TELEFONE"), e.telefone},
        {QStringLiteral("SEQUENCIAL_PEDIDO"), sequencial_pedido > 0 && e.venda ? QVariant(sequencial_pedido) : QVariant(QMetaType::fromType<double>())},
        {QStringLiteral("ID_AGENTE_VENDAS"), context.codigoRepresentante},
        {QStringLiteral("FINALIZAR_VENDA_SEM_FECHAR_PED"), e.semFechar ? 1 : 0},
        {QStringLiteral("CANCELAR_FECHAMENTO_PED"), ConfirmaFechamentoPedido ? 1 : 0},
        {QStringLiteral("ID_OCORRENCIACANCELAMENTO"), ConfirmaFechamentoPedido ? V_Ocorrencia_Cancelamento : 0.0},
    });
}
