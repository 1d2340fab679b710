#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class DataSet;

// What the desk hands to the screens an action opens (the attendance and its
// dialogs read it through the desk).
struct AttendanceContext {
    double codigo_cliente = 0;
    double codigoRepresentante = 0;
    double id_atendimento_callcenter = 0;
    QDateTime inicio_atendimento;
    QString cgc_matriz;
    QString razao_social_cliente;
    double cond_pagamento = 0;
    double tab_preco = 0;
    double cat_pedido = 0;
    double empresa_selecionada = 0;
    bool permissao_cancelar_pedido = false;
};

// The columns of a worklist row that the desk's actions read.
struct WorklistRow {
    double codigoCliente = 0;
    double idAgenteVendas = 0;
    double codigoAgenteUltimaCompra = 0;
    QString status;
    QString cgcMatriz;
    QString nomeFantasia;
    QString nomeContato;
    QString telefone;
    QVariant idAgendaCallcenter; // null without schedule
    QVariant dataAgenda;
    static WorklistRow current(const DataSet &worklist);
};

// The agent selection: from the client, the proposed agent and the agent of the
// last purchase, the chosen agent, or nothing when the operator cancels.
using AgentPicker = std::function<std::optional<double>(double cliente, double agente, double ultimaCompra)>;

// The desk's actions with a client, without windows: the checks, the attendance
// record and the transaction around a registered occurrence. Refusals reach the
// operator through the notices; the context is filled as the actions go.
class AttendanceStart {
public:
    explicit AttendanceStart(AttendanceContext &context) : m_context(context) {}

    // Inactive client or agent: messages; false stops a start. With onlyInform the
    // messages only inform and both are checked.
    bool ValidaEntidades(const WorklistRow &row, bool onlyInform);

    // Start attendance up to the attendance record: true when it was written and
    // the attendance screen is to open.
    bool startAttendance(const WorklistRow &row, const AgentPicker &pickAgent);

    // Register an occurrence in one transaction that `finish` (the finish dialog,
    // true when confirmed) keeps or undoes.
    enum class Registration { Refused, Cancelled, Undone, Kept };
    Registration registerOccurrence(const WorklistRow &row, const AgentPicker &pickAgent,
                                    const std::function<bool()> &finish);

    // The attendance record, and the client's stale schedules when one is given.
    void GravaAtendimento(const QString &contato, const QString &telefone, double agente, double cliente,
                          const QVariant &idAgenda);

private:
    bool pick(const WorklistRow &row, const AgentPicker &pickAgent);
    void avisaAtendimentoAnterior(const WorklistRow &row);

    AttendanceContext &m_context;
};
