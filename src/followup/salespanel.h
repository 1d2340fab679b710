#pragma once
#include "dataset/filter.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataSet;

// The operator's sales panel without its window: the orders of a company and
// period, the situation boxes, the periods, the button rules and the colours.
namespace SalesPanel {

// ---- periods
enum class Periodo { Hoje, Ontem, EstaSemana, SemanaPassada, EsteMes, MesPassado, Personalizado };
QStringList periodItems(); // the combo's items, in the order of Periodo
struct Range {
    QDate inicio, fim; // both invalid for "Personalizado"
};
// Weeks run Sunday to Saturday.
Range periodo(Periodo p, const QDate &hoje);

// ---- situation boxes
struct SituationBox {
    QString name;    // object name
    QString caption;
    QString code;    // SITUACAO_PED_FILTRO
};
const QList<SituationBox> &situationBoxes();
// The codes of the checked boxes ("VAZIO", which no order has, when none is).
QVariantList situationCodes(const QList<bool> &checked);
Filter situationFilter(const QVariantList &codes);

// ---- buttons
bool consultarEnabled(bool hasRows);
bool cancelarEnabled(const QString &situacaoPedFiltro, bool permissaoCancelar, double sequencialPedido);
bool alterarEnabled(const QVariant &distribuicaoRede, const QVariant &sequencialPedidoOrigem,
                    const QString &situacaoPedFiltro);

// The lock the attendance applies to an order being altered, read for the
// connected user (ALTERAR_PEDIDOS, ALTERA_PEDIDO_APROVADO): true when locked.
bool alteracaoTravada(const QString &situacaoPedFiltro, const QString &catgNecessitaAprovacao);
extern const char *const SemPermissaoAlterar;

// ---- colours
// Text colour of a row by its SITUACAO_PED; invalid for another text.
QColor situationColor(const QString &situacaoPed);
QColor selectedText();
QColor selectedBackground();
// The count under "Nº Pedido": "n Pedidos", empty for none.
QString footerCount(double count, const QString &formatted);

} // namespace SalesPanel

// Q_MinhasVendas and the company list of the tab.
class SalesPanelList : public QObject {
public:
    explicit SalesPanelList(QObject *parent = nullptr);

    DataSet *companies() const { return m_companies; } // CDS_EmpresaEmpresaMinhasVendas
    DataSet *orders() const { return m_orders; }       // CDS_MinhasVendas

    void openCompanies();
    QString tipoNomeCliente(double empresa) const;

    // Opens the orders of the company emitted on the days from `data` to `dataFinal`.
    void open(double empresa, const QDate &data, const QDate &dataFinal, bool agenteVenda);
    // Reads the orders again with the parameters they have and filters them on the codes.
    void filtraSituacao(const QVariantList &codes);

private:
    DataSet *m_companies;
    DataSet *m_orders;
};
