/*
 * Holds the sales panel's logic apart from its window. It turns a chosen period into a date range
 * counted from a given day. It maps the eight situation check boxes to codes and then to a filter
 * on SITUACAO_PED_FILTRO. It decides when the Consultar, Cancelar and Alterar buttons are enabled
 * and picks the colours of the rows. SalesPanelList owns two data sets: a company list, read to
 * find TIPO_NOME_CLIENTE, and the orders list. open sets the company, date range and agent flag
 * and then opens the orders. filtraSituacao reopens them with those same parameters before
 * filtering, so open has to run first.
 */
#include "followup/salespanel.h"

#include "attendance/attendancerules.h"
#include "dataset/dataset.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "rules/colors.h"

namespace SalesPanel {

QStringList periodItems()
{
    return {QStringLiteral("Hoje"),          QStringLiteral("Ontem"),       QStringLiteral("Esta Semana"),
            QStringLiteral("Semana Passada"), QStringLiteral("Este Mês"),    QStringLiteral("Mês Passado"),
            QStringLiteral("Personalizado")};
}

Range periodo(Periodo p, const QDate &hoje)
{
    // Qt numbers Sunday as 7, so the modulo makes it 0 and leaves Monday to Saturday as 1 to 6.
    // Stepping back that many days lands on the Sunday that starts the week. A Wednesday (3) steps
    // back three days; a Sunday steps back none.
    const QDate domingo = hoje.addDays(-(hoje.dayOfWeek() % 7)); // Qt: Monday 1 … Sunday 7
    const QDate primeiro(hoje.year(), hoje.month(), 1);
    switch (p) {
    case Periodo::Hoje: return {hoje, hoje};
    case Periodo::Ontem: return {hoje.addDays(-1), hoje.addDays(-1)};
    case Periodo::EstaSemana: return {domingo, domingo.addDays(6)};
    case Periodo::SemanaPassada: return {domingo.addDays(-7), domingo.addDays(-1)};
    // The month's last day is the first of the next month minus one day, so QDate supplies the
    // month length and leap years.
    case Periodo::EsteMes: return {primeiro, primeiro.addMonths(1).addDays(-1)};
    // Runs from the first of the previous month to the day before this month's first.
    case Periodo::MesPassado: return {primeiro.addMonths(-1), primeiro.addDays(-1)};
    case Periodo::Personalizado: break;
    }
    // Personalizado falls through to a default Range whose two dates are invalid, so the caller
    // has to supply its own dates.
    return {};
}

const QList<SituationBox> &situationBoxes()
{
    // The order matters: situationCodes pairs each box with the flag at the same index of the
    // checked list.
    static const QList<SituationBox> boxes{
        {QStringLiteral("ckbPendentes"), QStringLiteral("Pendentes"), QStringLiteral("P")},
        {QStringLiteral("ckbIncompletos"), QStringLiteral("Incompletos"), QStringLiteral("I")},
        {QStringLiteral("ckbEmExpedicao"), QStringLiteral("Em Expedição"), QStringLiteral("X")},
        {QStringLiteral("ckbExpedidos"), QStringLiteral("Expedidos"), QStringLiteral("E")},
        {QStringLiteral("ckbAprovados"), QStringLiteral("Aprovados"), QStringLiteral("A")},
        {QStringLiteral("ckbCancelados"), QStringLiteral("Cancelados"), QStringLiteral("C")},
        {QStringLiteral("ckbFaturados"), QStringLiteral("Faturados"), QStringLiteral("F")},
        {QStringLiteral("ckbReprovados"), QStringLiteral("Reprovados"), QStringLiteral("R")},
    };
    return boxes;
}

QVariantList situationCodes(const QList<bool> &checked)
{
    QVariantList codes;
    const QList<SituationBox> &boxes = situationBoxes();
    // Stops at the shorter list, so extra flags are ignored and a missing flag counts as
    // unchecked.
    for (int i = 0; i < boxes.size() && i < checked.size(); ++i)
        if (checked[i])
            codes << boxes[i].code;
    // With nothing checked, the placeholder code still gives the filter a value, and no order
    // matches it.
    if (codes.isEmpty())
        codes << QStringLiteral("VAZIO");
    return codes;
}

Filter situationFilter(const QVariantList &codes)
{
    return Filter::in(QStringLiteral("SITUACAO_PED_FILTRO"), codes);
}

bool consultarEnabled(bool hasRows)
{
    return hasRows;
}

static bool cancelledOrInvoiced(const QString &s)
{
    return s == QLatin1String("C") || s == QLatin1String("F");
}

bool cancelarEnabled(const QString &situacaoPedFiltro, bool permissaoCancelar, double sequencialPedido)
{
    // For example, situation "P" with the permission and sequence 12 gives true, while "F" gives
    // false whatever the other two are.
    return !cancelledOrInvoiced(situacaoPedFiltro) && permissaoCancelar && sequencialPedido > 0;
}

bool alterarEnabled(const QVariant &distribuicaoRede, const QVariant &sequencialPedidoOrigem,
                    const QString &situacaoPedFiltro)
{
    // A network distribution order (value 1) can be altered whatever its situation or origin.
    if (!distribuicaoRede.isNull() && distribuicaoRede.toInt() == 1)
        return true;
    // A null or zero origin counts as none. An order that has an origin stays unalterable unless
    // it is a distribution order.
    const bool semOrigem = sequencialPedidoOrigem.isNull() || sequencialPedidoOrigem.toDouble() == 0;
    return semOrigem && !cancelledOrInvoiced(situacaoPedFiltro);
}

const char *const SemPermissaoAlterar = "Atenção! Usuário sem permissão para Alterar pedido. Verifique!";

bool alteracaoTravada(const QString &situacaoPedFiltro, const QString &catgNecessitaAprovacao)
{
    using namespace AttendanceRules;
    // Reads the connected user's two permission flags. If no row comes back, p keeps its
    // default-built values. pedidoTravado then weighs them against the approval that applies to
    // editing this situation and category.
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("attendance/permissoes_operador")),
                          {{QStringLiteral("USUARIO"), RetornaUsuario()}});
    Permissions p;
    if (q.next()) {
        p.alterarPedido = q.value(0).toInt() == 1;
        p.alterarPedidoAprovado = q.value(1).toInt() == 1;
    }
    return pedidoTravado(p, approvalOf(Mode::Edit, situacaoPedFiltro, catgNecessitaAprovacao));
}

// Matches the exact singular texts of SITUACAO_PED, which differ from the plural captions of the
// check boxes. Any other text returns an invalid QColor.
QColor situationColor(const QString &s)
{
    if (s == QStringLiteral("Pendente"))
        return bgrColor(0xFF901E);
    if (s == QStringLiteral("Incompleto"))
        return Qt::red;
    if (s == QStringLiteral("Em Expedição"))
        return bgrColor(0x71B33C);
    if (s == QStringLiteral("Expedido"))
        return QColor(0, 128, 0);
    if (s == QStringLiteral("Aprovado"))
        return Qt::blue;
    if (s == QStringLiteral("Cancelado"))
        return bgrColor(0x8C008C);
    if (s == QStringLiteral("Faturado"))
        return QColor(128, 128, 128);
    if (s == QStringLiteral("Reprovado"))
        return bgrColor(0x286FFF);
    return {};
}

QColor selectedText()
{
    return Qt::white;
}

QColor selectedBackground()
{
    return bgrColor(0x6A240A);
}

QString footerCount(double count, const QString &formatted)
{
    // A count of exactly zero leaves the footer empty.
    if (count == 0)
        return {};
    return formatted + QStringLiteral(" Pedidos");
}

} // namespace SalesPanel

SalesPanelList::SalesPanelList(QObject *parent) : QObject(parent)
{
    m_companies = new DataSet(QStringLiteral("CDS_EmpresaEmpresaMinhasVendas"), this);
    m_companies->setSql(sqlStatement(QStringLiteral("desk/q_empresa")));
    m_orders = new DataSet(QStringLiteral("CDS_MinhasVendas"), this);
    m_orders->setSql(sqlStatement(QStringLiteral("followup/q_minhas_vendas")));
    // The formats are set after every open, because findField is only asked once the set is open.
    // A field that is absent is skipped.
    m_orders->events.afterOpen = [](DataSet &ds) {
        const auto format = [&ds](const char *field, const char *fmt) {
            if (Field *f = ds.findField(QLatin1String(field)))
                f->setDisplayFormat(QLatin1String(fmt));
        };
        format("DESCONTO_PROMOCIONAL", ",0.000000");
        format("DESCONTO_ESPECIAL", ",0.00");
        format("DESCONTO_DUPLICATA", ",0.00");
        format("VALOR_FRETE", ",0.00");
        // The second section of the format shows negative values in parentheses.
        format("PESO", ",0.000;(,0.000)");
        format("TOTAL_DESCONTOS", ",0.00;(,0.00)");
        format("VALOR_TOTAL", ",0.00;(,0.00)");
        format("DATA_ENTREGA", "dd/MM/yyyy");
        format("DATA_FATURAMENTO", "dd/MM/yyyy");
        format("DATA_ALTERACAO", "dd/MM/yyyy hh:mm:ss");
    };
}

void SalesPanelList::openCompanies()
{
    m_companies->close();
    m_companies->open();
}

QString SalesPanelList::tipoNomeCliente(double empresa) const
{
    // Falls back to "F" when the company list is not open or the company is not found in it.
    if (m_companies->isActive() && m_companies->locate(QStringLiteral("CODIGO_EMPRESA"), empresa))
        return m_companies->value(QStringLiteral("TIPO_NOME_CLIENTE")).toString();
    return QStringLiteral("F");
}

void SalesPanelList::open(double empresa, const QDate &data, const QDate &dataFinal, bool agenteVenda)
{
    // Closes first so that the next open reads with the new parameter values.
    m_orders->close();
    m_orders->setNumber(QStringLiteral("CODIGO_EMPRESA"), empresa);
    m_orders->setDate(QStringLiteral("DATA"), data);
    m_orders->setDate(QStringLiteral("DATA_FINAL"), dataFinal);
    m_orders->setNumber(QStringLiteral("MINHAVENDAAGENTE"), agenteVenda ? 1 : 0);
    m_orders->open();
}

void SalesPanelList::filtraSituacao(const QVariantList &codes)
{
    // The freezer spans the reopen and the filter until the method returns. The filter is set only
    // after the data set is open again.
    ControlsFreezer freeze(m_orders);
    m_orders->close();
    m_orders->open();
    m_orders->setFilter(SalesPanel::situationFilter(codes));
    m_orders->setFiltered(true);
}
