#pragma once
#include "dataset/filter.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <memory>

class TDMTelemarketing;

// A client's full picture without its window: the profile's own order data
// module, the sets it opens and the rules of the last purchases.
class ClientProfile : public QObject {
public:
    explicit ClientProfile(QObject *parent = nullptr);
    ~ClientProfile() override;

    TDMTelemarketing *dm() const { return m_dm.get(); }

    // Opens every set of the profile for the client; the titles with the settlement filter.
    void carrega(double codigoCliente, int quantidade, double codigoEmpresa, const QString &cnpj,
                 const QString &cnpjMatriz, bool liquidados, bool abertos);
    double codigoCliente() const { return m_cliente; }
    // The client belongs to a network: the limits shown are the network's.
    bool rede() const { return !m_cnpjMatriz.trimmed().isEmpty(); }
    // "Limite Crédito - Rede" or "Limite Crédito - Cliente".
    QString tituloLimite() const;

    // Number of last orders listed (0: all).
    int qtd() const { return m_qtd; }
    void abreUltimasCompras(int qtd);
    void listarTodasAsCompras() { abreUltimasCompras(0); }
    void reabreTitulos(bool liquidados, bool abertos);
    // The band "Cortes" shows only when the company cuts orders automatically.
    bool corteAutomatico() const;
    // Display mask of the client's tax number by its entity type.
    QString mascaraCpfCnpj() const;

    // The description filter: the rows whose product description holds the text
    // as typed (no wildcards); empty for "" and "0".
    Filter filtroDescricao(const QString &text) const;
    void aplicaFiltroDescricao(const QString &text);

    // Text colour of a last-purchase row by its "Situação".
    static QColor corSituacao(const QString &situacao);
    // A value's digits laid over a mask of 9s ("99.999.999/9999-99"); the value as
    // it is when its digits do not fill the mask.
    static QString aplicaMascara(const QString &value, const QString &mask);

    enum class Chart { FaturamentoMes, PesoMes, Produtos };
    // Bars of one chart in order; nothing when the client has nothing invoiced.
    QList<QPair<QString, double>> chartBars(Chart chart);

private:
    std::unique_ptr<TDMTelemarketing> m_dm;
    double m_cliente = 0;
    double m_empresa = 0;
    QString m_cnpjMatriz;
    int m_qtd = 10;
};
