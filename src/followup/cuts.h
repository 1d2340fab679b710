#pragma once
#include <QList>
#include <QObject>
#include <functional>

class DataSet;

// A client's cut order items without their window: the pending and the discarded
// ones, the selection marks, discarding and reclaiming into an attendance.
class ProductCuts : public QObject {
public:
    explicit ProductCuts(QObject *parent = nullptr);

    DataSet *pendentes() const { return m_pendentes; }     // CDS_Pendentes
    DataSet *descartados() const { return m_descartados; } // CDS_Descartados

    // Opens both lists for the client (0: every client).
    void abre(double cliente);
    double cliente() const { return m_cliente; }

    enum class Marca { Todos, Nenhum, Inverte };
    // Marks the pending rows of the given item keys, in that order.
    void marca(Marca marca, const QList<double> &itens);

    // The keys of the marked pending rows.
    QList<double> marcados() const;

    // Discards the marked cuts after the operator's confirmation; true when done.
    bool descartar();

    // Adds every marked cut with stock to its product's row of the catalogue for
    // the payment condition, lists it as reclaimed (keyed list 91) and hands each
    // changed catalogue row, made current, to `insere`. A cut whose product has no
    // catalogue row stays pending. Returns the number reclaimed; with none, the
    // operator is warned.
    int recuperar(DataSet &catalogo, double condicao, const std::function<void(DataSet &)> &insere);

private:
    DataSet *m_pendentes;
    DataSet *m_descartados;
    double m_cliente = 0;
};
