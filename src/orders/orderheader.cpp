/*
 * Decides the order header screen's rules from plain values. It picks which category statement to
 * run and how to word a missing category, and whether the category changed or the price table
 * blocks an operation. It also covers the default charge kind, the freight controls and the route
 * of the state registry query. It produces the refusals and defaults applied before saving.
 * Refusals carry their box kind, their message and the name of the field they concern.
 */
#include "orders/orderheader.h"

#include <QDateTime>
#include <QStringList>

namespace OrderHeader {

CategoriaFiltro categoriaFiltro(const QVariant &filtro)
{
    // Values 1 to 3 pick a specific statement; null, 0 and any other value fall back to the
    // agent's categories.
    switch (filtro.toInt()) {
    case 1: return {"q_categoria_cliente", QStringLiteral("Cliente.")};
    case 2: return {"q_categoria_agente_cliente", QStringLiteral("Cliente ou Agente.")};
    case 3: return {"q_categoria_cliente_agente", QStringLiteral("Cliente ou Agente.")};
    default: return {"q_categoria_agente", QStringLiteral("Agente.")};
    }
}

QString msgCategoriaNaoLocalizada(const QVariant &filtro)
{
    return QStringLiteral("Categoria de Pedido não localizada! \rVerifique: \r1) Se a Categoria está ativa\r"
                          "2) Se existe Categoria parametrizada para o ")
        + categoriaFiltro(filtro).vinculo + QStringLiteral("\r3) Se a Categoria é permitida para a empresa do Pedido");
}

namespace {
QString keyText(double key)
{
    return QString::number(qint64(key));
}
} // namespace

bool categoriaMudou(const QVariant &comboKey, double ultimaCategoria)
{
    // Both sides are compared as whole-number text, so 12 and 12.0 match and a null combo key
    // counts as 0: a null key with a last category of 0 is no change.
    const QString atual = comboKey.isNull() || !comboKey.isValid() ? QStringLiteral("0") : keyText(comboKey.toDouble());
    return atual != keyText(ultimaCategoria);
}

bool tabelaBloqueada(const QVariant &situacao)
{
    return situacao.toString() == QLatin1String("B");
}

QString msgTabelaBloqueada(const QString &descricao)
{
    return QStringLiteral("Não é possível realizar esta operação com uma Tabela Bloqueada! Tabela de Preço (") + descricao
        + QStringLiteral(").");
}

double especieCobrancaPadrao(double doCliente, double ultimaFaturada, double padraoEmpresa)
{
    // The first non-zero source wins: client 0, last invoiced 4 and company default 2 give 4.
    if (doCliente != 0)
        return doCliente;
    if (ultimaFaturada != 0)
        return ultimaFaturada;
    return padraoEmpresa;
}

bool modalidadeCobraFrete(const QVariant &modalidade)
{
    // Without a modality freight can be charged; with one, only 0 and 3 allow it.
    if (modalidade.isNull() || !modalidade.isValid())
        return true;
    const int m = modalidade.toInt();
    return m == 0 || m == 3;
}

Frete frete(bool utilizaFretePedido, const QVariant &modalidade, bool cobrar, double valorFrete)
{
    Frete f;
    f.visible = utilizaFretePedido;
    f.cobrarEnabled = modalidadeCobraFrete(modalidade);
    f.cobrar = f.cobrarEnabled && cobrar;
    f.valorEditable = f.cobrar;
    // a modality that cannot charge sets the value to 0; unchecking clears a positive one
    f.zeraValor = !f.cobrarEnabled || (!f.cobrar && valorFrete > 0);
    return f;
}

Registry registryRoute(const QVariant &consultaSintegra, const QVariant &consultaZorodidu,
                       const QString &composicaoAgente, const QString &composicaoCliente)
{
    // Registry queries happen only when the Sintegra flag is 1; with a network composition on the
    // agent's or the client's side they go to review only when the other flag is 1.
    if (consultaSintegra.toInt() != 1)
        return Registry::None;
    const bool rede = composicaoAgente == QLatin1String("R") || composicaoCliente == QLatin1String("R");
    if (!rede)
        return Registry::Individual;
    return consultaZorodidu.toInt() == 1 ? Registry::Review : Registry::None;
}

bool consultaIndividual(const QString &uf, const QString &ie, const QString &tipoPessoa)
{
    static const QStringList semConsulta{QStringLiteral("GO"), QStringLiteral("DF"), QStringLiteral("RS"),
                                         QStringLiteral("PE"), QStringLiteral("RO")};
    // Only legal persons ("J") with an inscription other than "ISENTO", outside the listed states,
    // are queried one by one; all comparisons are exact and case-sensitive.
    return tipoPessoa == QLatin1String("J") && ie != QLatin1String("ISENTO") && !semConsulta.contains(uf);
}

std::optional<ReviewOutcome> reviewOutcome(int consultou, int habilitados)
{
    // No client consulted is reported with the flag set; clients consulted but none enabled, with
    // it cleared.
    if (consultou == 0)
        return ReviewOutcome{QStringLiteral("Nenhum cliente consultado!"), true};
    if (habilitados == 0)
        return ReviewOutcome{QStringLiteral("Nenhum cliente habilitado!"), false};
    return std::nullopt;
}

QString msgSemEspecieCobranca()
{
    return QStringLiteral(
        "Atenção! A Espécie Cobrança não está preenchida! A mesma poderá ser configurada em uma das opções abaixo: \r\n"
        "  1 - Cadastro da entidade \"Cliente\" - Aba Preferências - Sub-aba Espécie Cobrança;\r\n"
        "  2 - Cadastro da entidade \"Agente\" - Aba Preferências - Sub-aba Espécie Pagamento;\r\n"
        "  3 - Parâmetros de Telemarketing;");
}

QString msgSemParcelas()
{
    return QStringLiteral("Esta Condição de Pagamento não possui parcelas cadastradas !");
}

QString msgClienteInativo()
{
    return QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
}

QString msgAgenteInativo()
{
    return QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
}

std::optional<Refusal> cobrancaRefusal(const HeaderCheck &c)
{
    // The charge kind is checked before the payment condition, so an order missing both reports
    // only the charge kind.
    if (c.idEspecieCobranca.isNull() || c.idEspecieCobranca.toDouble() == 0)
        return Refusal{Refusal::Kind::Aviso, msgSemEspecieCobranca(), QStringLiteral("ID_ESPECIE_COBRANCA")};
    if (c.condicao > 0 && !c.condicaoTemParcelas)
        return Refusal{Refusal::Kind::Aviso, msgSemParcelas(), QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")};
    return std::nullopt;
}

std::optional<Refusal> entidadeRefusal(const HeaderCheck &c)
{
    // A code of 0 skips the activity check for that party; the client is reported before the
    // agent.
    if (c.cliente != 0 && !c.clienteAtivo)
        return Refusal{Refusal::Kind::Error, msgClienteInativo(), QStringLiteral("CODIGO_CLIENTE")};
    if (c.agente != 0 && !c.agenteAtivo)
        return Refusal{Refusal::Kind::Error, msgAgenteInativo(), QStringLiteral("CODIGO_REPRESENTANTE")};
    return std::nullopt;
}

DescontoCondicao descontoCondicao(double vCondicaoDescontoValor, double vCondicaoDescontoAcrescer)
{
    // The condition's value and flag pass through only when the flag is exactly 1; otherwise both
    // take their defaults.
    if (vCondicaoDescontoAcrescer == 1)
        return {vCondicaoDescontoValor, vCondicaoDescontoAcrescer};
    return {};
}

QVariant pedidoCliente(const QVariant &pedidoCliente)
{
    // Only a null or empty text becomes "S/N"; text of blanks is kept.
    if (pedidoCliente.isNull() || pedidoCliente.toString().isEmpty())
        return QStringLiteral("S/N");
    return pedidoCliente;
}

namespace {
// The platform's zero date (30/12/1899) or a number 0.
bool zeroDate(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    // Dates are compared with the platform's zero date; any other type, text such as "0" included,
    // counts when it reads as the number 0.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return v.toDate() == QDate(1899, 12, 30);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d == 0;
}
} // namespace

QVariant dataEmbarque(bool entregaMudou, const QVariant &dataEntrega, const QVariant &embarque)
{
    // The delivery date replaces the shipping date only when it changed; a zero date comes back as
    // a null QVariant.
    const QVariant v = entregaMudou ? dataEntrega : embarque;
    return zeroDate(v) ? QVariant() : v;
}

} // namespace OrderHeader
