#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class DataSet;

// A planned call to a client without its window: the schedule read by its key
// or a new one, its choices of contact and phone, the checks before saving and
// the write of the change.
class Scheduling : public QObject {
public:
    explicit Scheduling(QObject *parent = nullptr);

    DataSet *CDS_Agenda;  // the schedule, written by its key
    DataSet *Q_Contato;   // CODIGO_CLIENTE
    DataSet *Q_Telefones; // CODIGO_CLIENTE

    double codigoCliente = 0;
    double codigoRepresentante = 0;
    QString nomeCliente;
    QString nomeRepresentante;

    // Opens the schedule (0: none) and inserts a new one when there is none.
    void abre(double idAgendaCallcenter);
    bool novo() const { return m_novo; }
    // Something not yet written: an insert, an edit or a refused write.
    bool pendente() const;

    QStringList contatos();
    // The schedule's own phone first (empty when none), then the client's phones.
    QStringList telefones();

    // DATA_AGENDA proposed for the chosen occurrence type and the client.
    void tipoOcorrenciaAlterado();

    // The first check that refuses the schedule: its message and the field to focus.
    struct Refusal {
        QString message;
        QString field;
    };
    static std::optional<Refusal> valida(const QVariant &tipoOcorrencia, const QDateTime &dataAgenda, bool novo,
                                         bool dataAlterada, const QDateTime &agora);
    std::optional<Refusal> validaAgenda(const QDateTime &agora) const;

    // Posts and writes the schedule; the database's refusal is raised and the
    // change stays pending.
    void grava();
    // Drops what was not written.
    void cancela();

private:
    bool m_novo = false;
};

// The future schedules not yet attended, by company (0: all) and agent (0: all).
class FutureSchedules : public QObject {
public:
    explicit FutureSchedules(QObject *parent = nullptr);
    DataSet *CDS_Agentamentos;
    // Opens the list; whether it has rows.
    bool abre(double codigoEmpresa, double codigoRepresentante);
};
