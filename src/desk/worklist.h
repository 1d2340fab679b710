#pragma once
#include "desk/desklogic.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

class DataSet;

// The desk's worklist without its window: the clients of the week, the companies
// and the call-centre parameters, with the statements the desk reads around them.
class Worklist : public QObject {
public:
    explicit Worklist(QObject *parent = nullptr);

    DataSet *clients() const { return m_clients; }       // CDS_Telemarketing
    DataSet *companies() const { return m_companies; }   // CDS_Empresa
    DataSet *parameters() const { return m_parameters; } // Q_parametroCRM

    void openCompanies();
    // The company's type of client name ("F" trade name, "R" legal name).
    QString tipoNomeCliente(double empresa) const;

    // The company's call-centre parameters: the kinds shown ("T" when none) and
    // whether the operator may list every client.
    QString tipoVisualizacao(double empresa);
    bool visualizarTodosClientes(double empresa);

    // Reloads the clients of the week starting at `inicioSemana`.
    void load(bool meusClientes, const QString &tipoVisualizacao, const QDate &inicioSemana);
    // The same list read again where it may have changed since it was read: the
    // rows of the clients the day's events touched (attendances, orders, blocks and
    // schedules of today, by any operator), of those that had rows of today's
    // attendances or sales, and of `clientes`. The whole list is read when it was
    // read for other choices or on another day.
    void reloadDay(bool meusClientes, const QString &tipoVisualizacao, const QDate &inicioSemana,
                   const QList<double> &clientes);
    // The counters of each date over the visible rows, in the order the dates
    // first appear.
    QList<DeskLogic::DayRow> dayRows() const;

    // Orders of the day that count as sales for the company and the login.
    static double vendasHoje(double empresa);
    // The credit request button: shown by the company's credit analysis, enabled
    // by the login's permission.
    struct CreditRequest {
        bool visible = false;
        bool enabled = false;
    };
    static CreditRequest creditRequest(double empresa);
    static bool permissaoCancelarPedido();

private:
    void openParameters(double empresa);
    struct Choices {
        bool meusClientes = false;
        QString tipoVisualizacao;
        QDate inicioSemana;
        bool operator==(const Choices &o) const = default;
    };

    DataSet *m_clients;
    DataSet *m_companies;
    DataSet *m_parameters;
    Choices m_loaded;
};
