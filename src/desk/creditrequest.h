#pragma once
#include <QObject>
#include <QString>

class DataSet;

// A request for a new credit limit of a client: created pending, written by the
// dialog's save. No windows: the dialog shows the sets and the captions.
class CreditRequest : public QObject {
public:
    explicit CreditRequest(QObject *parent = nullptr);

    DataSet *CDS_SolicitarCredito; // the new request (the list opens empty)
    DataSet *Q_SituacaoCliente;    // the client's credit situation

    // Captions and mask of the client's tax id and name by person type.
    struct Captions {
        QString taxId;
        QString name;
        QString mask;
    };
    static Captions captionsFor(const QString &tipoPessoa);

    // Prepares a pending request for the client.
    void dadosCliente(double codigoCliente);
    Captions captions() const { return m_captions; }
    // Opens the client's credit situation; whether it has a network column.
    bool abreSituacao();
    // Writes the request with the amount asked for; the database's refusal is
    // raised (TmError) and the request stays to be corrected or abandoned.
    void grava(double valorSolicitado);

    // "Pendente", "Em Avaliação", "Aprovado", "Recusada".
    static QString infoSituacao(const QString &situacao);

private:
    Captions m_captions;
};
