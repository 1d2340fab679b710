#pragma once
#include <QObject>
#include <QString>
#include <functional>

class DataSet;

// Cancelling one order with a motive, its card payment undone first.
class Cancellation : public QObject {
public:
    explicit Cancellation(QObject *parent = nullptr);

    double pedido = 0; // SEQUENCIAL_PEDIDO of the order

    DataSet *motivos() const { return m_motivos; } // CDS_Motivo: a blank row (key 0) first
    void abreMotivos();

    // The steps of "&Confirmar" for the motive chosen; true when the order was
    // cancelled and the screen closes. A refusal shows its warning; a failure of
    // the card service or of the database throws TmError and changes nothing more.
    bool confirmar(double motivo);

    // Undoes the card payment of a card order: true when the order may be
    // cancelled, false when its charge kind is not integrated with the service.
    // Each step a retry finds already done is skipped.
    bool CancelaPagamentoCielo(const QString &pedidoTexto);

    // The text of a failed card step.
    static QString erroCielo(const QString &detalhe);

private:
    DataSet *m_motivos;
};
