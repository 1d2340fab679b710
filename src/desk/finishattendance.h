#pragma once
#include <QDateTime>
#include <QString>
#include <memory>

class DataSet;
struct AttendanceContext;

// The end of a call without its window: the occurrence types, contacts and
// telephones offered, the order's validation and closing, and the recording of
// the occurrence (with the order's cancellation when it was not a sale).
class FinishAttendance {
public:
    FinishAttendance(AttendanceContext &context, double empresa);
    ~FinishAttendance();

    AttendanceContext &context;
    double empresa = 0; // the desk's selected company

    // --- state set by the opener
    bool finalizar = false;        // finish mode; after confirming: true
    double sequencial_pedido = 0;  // 0: no order
    bool ConfirmaFechamentoPedido = false;
    double V_Ocorrencia_Cancelamento = 0;

    // --- lists
    DataSet *CDS_Ocorrencia; // types offered, sale types first in finish mode
    DataSet *Q_Contato;
    DataSet *Q_Telefones;

    // Call-centre parameters of the desk's company.
    double F_Busca_Ocorrencia_Cancelamento();
    int permiteFinalizarVendaSemFecharPedido();

    // Reloads the contacts and telephones of the client.
    void inicializa_formulario();
    // Reopens the types for the mode, without the cancellation type.
    void abreOcorrencias();
    QDateTime retorna_data_agendamento(double tipo);
    // The next call the ERP proposes for the current type, kept in its DATA.
    QDateTime propoeDataAgenda();

    // Validates and closes the order: the error text, empty when it was closed
    // or is to stay open (then pedidoIncompleto).
    QString F_Valida_Pedido_Fechamento(double pedido);
    bool pedidoIncompleto = false;

    // What the operator entered.
    struct Entry {
        double tipo = 0;
        bool venda = false; // OCORRENCIA_DE_VENDA of the type
        QString observacao;
        bool ativa = false;
        QDateTime dataAgenda;
        QString contato;
        QString telefone;
        bool semFechar = false; // "Finalizar Venda sem Fechar Pedido"
    };

    // "&OK": the questions, the order's validation, then the call type, the
    // occurrence and the order's cancellation in one transaction. False: the
    // operator stays in the dialog (nothing written).
    bool confirma(const Entry &e);
    void registrar_ocorrencia(const Entry &e);

private:
    void abreParametros();
    std::unique_ptr<DataSet> m_parametros;
};
