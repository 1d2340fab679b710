#pragma once
#include "registry/sintegra.h"

#include <QColor>
#include <QObject>
#include <functional>
#include <memory>

class DataSet;

// The order whose companies are reviewed.
struct PedidoSintegra {
    double sequencialPedido = 0;
    double codigoCliente = 0;
    double codigoRepresentante = 0;
    double codigoEmpresa = 0;
};

// The registry review of the companies linked to an agent, without windows: the
// intermediary list, the company list with its selection flag (CONSULTAR), and
// the walk over the selection with the two counters the header rules read.
class SintegraReview : public QObject {
    Q_OBJECT
public:
    explicit SintegraReview(QObject *parent = nullptr);

    DataSet *CDS_Zorodidu() const { return m_zorodidu; }
    DataSet *CDS_Clientes() const { return m_clientes; }

    // Opens the intermediary list for the order, takes its first row and opens
    // the company list for it; resets the counters.
    void abre(const PedidoSintegra &pedido);
    // The company list of the current intermediary.
    void abreClientes();
    // Marks or unmarks every company for consultation.
    void marcaTodos(bool marcar);

    // A new check for each company queried (one dialog per company).
    using LookupFactory = std::function<std::unique_ptr<RegistryLookup>()>;
    // Walks the marked companies: blocked ones are skipped, active ones get the
    // answer attached, others are blocked (one transaction each). A query without
    // verdict shows "Não foi possível consultar!" and stops the walk: false, the
    // counters as they were. Database errors raise and end the walk.
    bool consultar(const LookupFactory &lookup);
    void recontar();

    int consultou = 0;
    int habilitados = 0;

    // Whether the check runs for a company (legal person, registered, state with a query).
    static bool consultavel(const QString &uf, const QString &ie, const QString &tipoPessoa);
    // Text colour of a company row.
    static QColor corLinha(int habilitado, int bloqueado);

    static constexpr const char *MotivoBloqueio = "CLIENTE NAO HABILITADO NO SITE DO SINTEGRA";

private:
    void bloqueia(double codigoCliente, const QVariant &codigoSituacao);
    void setRow(const QString &field, const QVariant &value);
    void marca(int habilitado);

    DataSet *m_zorodidu;
    DataSet *m_clientes;
    PedidoSintegra m_pedido;
};
