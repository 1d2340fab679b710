/*
 * Pure decision functions for the attendance screen. Each one turns query states, permission
 * flags, parameter values and dates into a mode, a lock flag, a toolbar layout, paint colours, a
 * caption or a refusal message, with no widget or database access. Callers pass in raw values and
 * act on the result. modeOf usually comes first, since approvalOf, itensBloqueados and
 * ajustaBarraFerramentas take its Mode.
 */
#include "attendance/attendancerules.h"

#include "orders/itemrules.h"

namespace AttendanceRules {

Mode modeOf(const QString &queryState)
{
    // The comparison is case-sensitive, so "edit" or an empty state yields Mode::None.
    if (queryState == QLatin1String("Insert"))
        return Mode::Insert;
    if (queryState == QLatin1String("Edit"))
        return Mode::Edit;
    return Mode::None;
}

Approval approvalOf(Mode mode, const QString &situacaoPedFiltro, const QString &catgNecessitaAprovacao)
{
    // An insert gets both flags false, so pedidoTravado can then lock only through a missing
    // alterarPedido; Edit and None both read the filter strings.
    if (mode == Mode::Insert)
        return {};
    return {situacaoPedFiltro == QLatin1String("A"), catgNecessitaAprovacao == QLatin1String("S")};
}

bool pedidoTravado(const Permissions &p, const Approval &a)
{
    // Example: alterarPedido true, order needing approval and already approved,
    // alterarPedidoAprovado false gives true.
    return !p.alterarPedido || (a.necessitaAprovacao && a.pedidoAprovado && !p.alterarPedidoAprovado);
}

bool itensBloqueados(Mode mode, bool travado)
{
    return mode == Mode::Edit && travado;
}

bool itemAbaixoMinimo(bool permiteLiberarPreco, bool editing, const QVariant &precoMinimo, double valorUnitario)
{
    // belowMinimum is only consulted when the operator may release prices and the grid is not
    // editing.
    return permiteLiberarPreco && !editing && ItemRules::belowMinimum(precoMinimo, valorUnitario);
}

ItemPaint pintaItem(bool abaixoMinimo, bool selected)
{
    // Red wins over selection, so a selected marked row keeps red text on the grid's own
    // background.
    if (abaixoMinimo)
        return {QColor(Qt::red), {}};
    if (selected)
        return {QColor(Qt::white), QColor(0x0A, 0x24, 0x6A)}; // $006A240A
    return {QColor(Qt::black), {}};
}

QString msgItensAbaixoMinimo()
{
    return QStringLiteral("* Preço unitário venda menor que o preço mínimo permitido");
}

Toolbar ajustaBarraFerramentas(Tab tab, Mode mode, const QVariant &corteAutomaticoPedido)
{
    Toolbar t;
    // Enabled in Insert and None, disabled only in Edit.
    t.registrarEnabled = mode != Mode::Edit;
    switch (tab) {
    case Tab::Perfil:
    case Tab::Resumo:
        t.visible = {Tool::Registrar};
        break;
    case Tab::Atendimento:
        t.visible = {Tool::Registrar};
        // toInt of a null or non-numeric value is 0, so Cortes needs an explicit 1; other tabs
        // never set setsCortesBand. Atendimento with 1 gives Registrar, Cortes, UltimasCompras,
        // Finalizar.
        if (corteAutomaticoPedido.toInt() == 1) {
            t.visible << Tool::Cortes;
            t.setsCortesBand = true;
            t.showCortesBand = true;
        }
        t.visible << Tool::UltimasCompras;
        break;
    }
    t.visible << Tool::Finalizar;
    return t;
}

QString elapsedText(const QDateTime &start, const QDateTime &server)
{
    if (!start.isValid() || !server.isValid())
        return QStringLiteral("00:00:00");
    // A start after the server time leaves a negative remainder, moved into 0..86399 below.
    // Example: 90061 gives "01:01:01"; -60 gives 86340, "23:59:00".
    qint64 s = start.secsTo(server) % 86400;
    if (s < 0)
        s += 86400;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

Negotiation negotiationOf(const QVariant &variacaoUnidadeVendida, const QVariant &tipoQtdeNegociada)
{
    const bool varia = variacaoUnidadeVendida.toInt() == 1;
    const QString tipo = tipoQtdeNegociada.toString();
    // Both flags need a variation of exactly 1, and tipo can match only one letter, so at most one
    // flag is true.
    return {varia && tipo == QLatin1String("P"), varia && tipo == QLatin1String("I")};
}

bool headerCombosEnabled(bool tempItemsOpen, bool tempItemsEmpty)
{
    return !tempItemsOpen || tempItemsEmpty;
}

QString catalogueCaption(bool tabelaSelecionada, bool condicaoSelecionada)
{
    // The table is checked first, so with neither chosen its message wins; both chosen gives an
    // empty caption.
    if (!tabelaSelecionada)
        return QStringLiteral("Selecione a tabela de preco...");
    if (!condicaoSelecionada)
        return QStringLiteral("Selecione a condição de pagamento...");
    return {};
}

bool factorColumnsVisible(const QVariant &variacaoUnidadeVendida)
{
    // Null gives 0 and hides the columns; any positive value shows them.
    return variacaoUnidadeVendida.toDouble() > 0;
}

QString finishRefusal(const FinishCheck &c)
{
    // A null date becomes an invalid QDateTime, so only the layout check below can refuse a
    // missing delivery date.
    const QDateTime entrega = c.dataEntrega.isNull() ? QDateTime() : c.dataEntrega.toDateTime();
    if (c.layoutExportacaoDados == 3 && !entrega.isValid())
        return QStringLiteral("É necessário informar a data de entrega!");
    if (entrega.isValid() && entrega < c.dataEmissao)
        return QStringLiteral("Atenção a Data de Entrega não pode ser Menor que a Data de Emissão!");
    // Zero or a negative code counts as no remittance client.
    if (c.remessaTabVisible && !(c.codigoClienteRemessa > 0))
        return QStringLiteral("Atenção! É necessário informar o Cliente na aba Remessa por Conta e Ordem. "
                              "Por favor verifique.");
    // Example: with 10 days, an emission on day 1 at 08:00 allows delivery up to day 11 at 08:00;
    // with 0, anything after the emission instant is refused.
    if (entrega.isValid() && entrega > c.dataEmissao.addDays(c.diasMaximoEntrega))
        return QStringLiteral("Data de Entrega ultrapassou o limite permitido de %1 dias ! Verificar o Parametro "
                              "\"Dias Máximo Entrega\" no cadastro de Parametro Comercial!")
            .arg(c.diasMaximoEntrega);
    return {};
}

} // namespace AttendanceRules
