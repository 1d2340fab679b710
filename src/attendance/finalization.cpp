/*
 * Finishes an attendance's order as one fixed sequence in finalizarPedido, with each step reading
 * or writing datasets of the order data module. The header is first posted open (FECHADO 0) to get
 * sequencial_pedido, which the later queries bind, and is then put back in edit. A check that
 * refuses either returns false or shows a notice and throws SilentAbort. After the checks come, in
 * order: the stored items, the expected quantity, an optional card payment link, the ERP closing
 * that sets FECHADO, the pending posts, the store orders and the redeemed cuts. Callers plug
 * behaviour in through the std::function members; an unset one is skipped, except tipoCobranca,
 * whose place is taken by the header's TIPO.
 */
#include "attendance/finalization.h"

#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"
#include "orders/TDMTelemarketing.h"
#include "orders/itemrules.h"
#include "orders/orderclosing.h"
#include "payments/TCieloCheckout.h"

#include <QSqlQuery>
#include <cmath>

using namespace AttendanceRules;

namespace {

const SqlFolder stmt("attendance");

// Posts only a dataset that exists, is active and is in edit; anything else is left alone.
void postIfEditing(DataSet *ds)
{
    if (ds && ds->isActive() && ds->isEditing())
        ds->post();
}

// Shown both by the check before the items are stored and by the check after the posts.
const QString kMixShort = QStringLiteral(
    "Atenção! O Total de itens do Pedido não atingiu a quantidade Prevista! Ajuste a Quantidade Prevista para realizar "
    "o Fechamento do Pedido!");

} // namespace

OrderFinalization::OrderFinalization(TDMTelemarketing &module) : dm(module) {}

bool OrderFinalization::finalizarPedido()
{
    // An order without items is discarded, if a handler is set, and counts as finished (true).
    if (semItens()) {
        if (descartaPedidoVazio)
            descartaPedidoVazio();
        return true;
    }
    if (cartaoImpedeAlteracao())
        return false;
    // The item total is read before anything is written. It is used for the mix expected quantity
    // both before and after the stored items are checked.
    const double totalItens = quantidadeDosItens();
    // Must come before the cut-stock and limit checks, because their queries bind the key this
    // step reads.
    gravaCabecalhoAberto();
    if (!saldoCortesCobreItens())
        return false;
    verificaQuantidadePrevista();
    verificaLimitePedido();
    if (negotiation.mix)
        dm.CDS_Pedido->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), totalItens);
    // The header is stored but the database holds no items for it: the order is discarded and the
    // finish is refused.
    if (!itensGravados()) {
        if (descartaPedidoVazio)
            descartaPedidoVazio();
        return false;
    }
    ajustaQuantidadePrevista(totalItens);
    criaLinkPagamentoPedido();
    // The closing result sets FECHADO on the record in edit, and gravaPendentes then posts it with
    // the rest.
    marcaFechado(validaEFecha());
    gravaPendentes();
    geraPedidosLojas();
    verificaItensAtingemPrevista();
    releUltimasCompras();
    registraResgateCortes();
    return true;
}

bool OrderFinalization::emEdicao() const
{
    // Edit mode of Query_State is the case of an existing order being altered; the other modes are
    // treated as a new order.
    return modeOf(dm.Query_State) == Mode::Edit;
}

bool OrderFinalization::semItens() const
{
    const DataSet *itens = dm.CDS_Item;
    return !itens || !itens->isActive() || itens->isEmpty();
}

bool OrderFinalization::cartaoImpedeAlteracao() const
{
    // Only an order being altered whose TIPO is "CT" is stopped; new orders and other charge types
    // pass.
    if (!emEdicao() || dm.CDS_Pedido->value(QStringLiteral("TIPO")).toString() != QLatin1String("CT"))
        return false;
    Notices::aviso(QStringLiteral("Operação não permitida! Não é permitido Reabrir eou Alterar um Pedido que possui "
                                  "Pagamento por meio de Cartão de Crédito, porque já foi enviado Requisição de "
                                  "Pré-Autorização para a Operadora do Cartão! "));
    return true;
}

double OrderFinalization::quantidadeDosItens() const
{
    // An altered order counts from its edit item set, and a new one from the temporary items.
    const DataSet *contagem = emEdicao() ? dm.CDS_ItemPedidoEdicao : dm.CDS_TempItemPedido;
    return contagem->number(QStringLiteral("TOTAL_QUANTIDADE_ITEM"));
}

void OrderFinalization::gravaCabecalhoAberto()
{
    DataSet *p = dm.CDS_Pedido;
    if (!p->isEditing())
        p->edit();
    p->setValue(QStringLiteral("FECHADO"), 0);
    p->post();
    sequencial_pedido = p->value(QStringLiteral("SEQUENCIAL_PEDIDO")).toDouble();
    p->edit();
}

bool OrderFinalization::saldoCortesCobreItens()
{
    // Only mix or per-item negotiation with a positive CORTE_AUTOMATICO_PEDIDO checks stock; all
    // others pass.
    if (!(negotiation.mix || negotiation.porItem) || dm.Q_ParametrosVendas->number(QStringLiteral("CORTE_AUTOMATICO_PEDIDO")) <= 0)
        return true;
    // The temporary items are used when they hold rows; otherwise the edit item set is used.
    DataSet *rows = dm.CDS_TempItemPedido->isActive() && !dm.CDS_TempItemPedido->isEmpty() ? dm.CDS_TempItemPedido
                                                                                           : dm.CDS_ItemPedidoEdicao;
    for (rows->first(); !rows->eof(); rows->next()) {
        const QString texto = rows->value(QStringLiteral("CODIGO_PRODUTO")).toString() + QStringLiteral("-")
                              + rows->value(QStringLiteral("DESCRICAO")).toString();
        if (!verificaSaldoCorte(texto, sequencial_pedido, rows->value(QStringLiteral("SEQUENCIAL_PRODUTO")).toDouble(),
                                rows->value(QStringLiteral("QTDE_UN")).toDouble())) {
            // The first item not covered stops the loop, and verificaSaldoCorte has already shown
            // why. With network distribution ticked, the finish is aborted after one more warning
            // instead of returning false.
            if (distribuicaoRede) {
                Notices::aviso(QStringLiteral("Pedido não possui saldo, para seguir desmarque a opção \"Distribuição de Rede\"! "));
                throw SilentAbort{};
            }
            return false;
        }
    }
    return true;
}

void OrderFinalization::verificaQuantidadePrevista()
{
    if (!negotiation.mix)
        return;
    DataSet *s = emEdicao() ? dm.CDS_ItemPedidoEdicao : dm.CDS_TempItemPedido;
    // Expected 100 with items totalling 80 gives the warning and the abort. An inactive or empty
    // set passes.
    if (s->isActive() && !s->isEmpty()
        && dm.CDS_Pedido->value(QStringLiteral("QUANTIDADE_PREVISTA")).toDouble() > s->number(QStringLiteral("TOTAL_QUANTIDADE_ITEM"))) {
        Notices::aviso(kMixShort);
        throw SilentAbort{};
    }
}

void OrderFinalization::verificaLimitePedido()
{
    DataSet *p = dm.CDS_Pedido;
    // The client's per-order limit applies unless it is 0; then the network's limit is used.
    const double limite = dm.CDS_Credito_Cliente->number(QStringLiteral("LIMITE_PEDIDO")) != 0 ? dm.CDS_Credito_Cliente->number(QStringLiteral("LIMITE_PEDIDO"))
                                                                            : dm.CDS_Credito_Rede->number(QStringLiteral("LIMITE_PEDIDO"));
    // Both queries are opened only when inactive, so one already open keeps the parameters it was
    // opened with.
    if (!dm.Q_Categoria_Limite->isActive()) {
        dm.Q_Categoria_Limite->setParam(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), p->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO")));
        dm.Q_Categoria_Limite->open();
    }
    if (!dm.Q_LimiteCliente->isActive()) {
        QSqlQuery t = execSql(stmt("tolerancia_categoria"), {{QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"),
                                                              p->value(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))}});
        // No tolerance row for the category means a tolerance of 0.
        const double tolerancia = t.next() ? t.value(0).toDouble() : 0;
        dm.Q_LimiteCliente->setParamsFrom({{QStringLiteral("CLIENTE"), p->value(QStringLiteral("CODIGO_CLIENTE"))},
                                           {QStringLiteral("SEQUENCIAL_PEDIDO"), sequencial_pedido},
                                           {QStringLiteral("TOLERANCIA"), tolerancia}});
        dm.Q_LimiteCliente->open();
    }
    const QString tipoAtual = tipoCobranca ? tipoCobranca() : p->value(QStringLiteral("TIPO")).toString();
    // A refusal needs all five conditions: the category blocks by limit, the client's limit flag
    // is set, the charge is not "CT", the limit is positive, and the order total exceeds it. With
    // a limit of 5000, a total of 5200 is refused.
    if (dm.Q_Categoria_Limite->number(QStringLiteral("BLOQUEIO_POR_LIMITE")) == 1 && dm.Q_LimiteCliente->number(QStringLiteral("BLOQUEIO_LIMITE")) == 1
        && tipoAtual != QLatin1String("CT") && limite > 0 && dm.DTS_Item->number(QStringLiteral("VALOR_TOTAL_PEDIDO")) > limite) {
        Notices::aviso(QStringLiteral("Valor do Pedido Ultrapassou o limite por Pedido do Cliente !"));
        throw SilentAbort{};
    }
}

bool OrderFinalization::itensGravados()
{
    // Reads the stored items with the stored key. Closing first makes the new parameter take
    // effect.
    dm.Q_ItemPedido->close();
    dm.Q_ItemPedido->setParam(QStringLiteral("p_sequencial_pedido"), sequencial_pedido);
    dm.Q_ItemPedido->open();
    return !dm.Q_ItemPedido->isEmpty();
}

void OrderFinalization::ajustaQuantidadePrevista(double totalItens)
{
    DataSet *p = dm.CDS_Pedido;
    // A non-mix order gets a null expected quantity, and the header is left in edit for the
    // closing flag.
    if (negotiation.mix)
        p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), totalItens);
    else
        p->setValue(QStringLiteral("QUANTIDADE_PREVISTA"), QVariant());
    if (!p->isEditing())
        p->edit();
}

// A non-zero permiteFinalizarVendaSemFecharPedido skips the ERP call entirely and counts the order
// as complete. Any result other than Incomplete also counts as complete.
bool OrderFinalization::validaEFecha()
{
    // all or nothing
    return permiteFinalizarVendaSemFecharPedido == 0
           && OrderClosing::validaEFecha(sequencial_pedido, QVariant(), true) == OrderClosing::Result::Incomplete;
}

// The closed flag of the held record.
void OrderFinalization::marcaFechado(bool incompleto)
{
    DataSet *p = dm.CDS_Pedido;
    // A new order is always stored open. An altered one is closed only when complete and no item
    // is below its minimum price; an unset verificaPrecoMinimo counts as none below.
    if (!emEdicao())
        p->setValue(QStringLiteral("FECHADO"), 0);
    else
        p->setValue(QStringLiteral("FECHADO"), incompleto || (verificaPrecoMinimo && verificaPrecoMinimo()) ? 0 : 1);
}

// The pending writes, changed columns only.
void OrderFinalization::gravaPendentes()
{
    postIfEditing(dm.CDS_Pedido);
    postIfEditing(dm.CDS_Item);
    postIfEditing(dm.CDS_ItemPedidoEdicao);
}

// The store orders of an altered order.
void OrderFinalization::geraPedidosLojas()
{
    // Store orders are generated only for an altered order with DISTRIBUICAO_REDE set to 1.
    if (emEdicao() && dm.CDS_Pedido->value(QStringLiteral("DISTRIBUICAO_REDE")).toInt() == 1)
        OrderClosing::geraDistribuicaoRede(sequencial_pedido);
}

void OrderFinalization::verificaItensAtingemPrevista()
{
    // Repeats the expected-quantity check against CDS_Item's total after the posts, so an abort
    // here comes after the header and items are written.
    if (negotiation.mix && dm.CDS_Pedido->value(QStringLiteral("QUANTIDADE_PREVISTA")).toDouble() > dm.CDS_Item->number(QStringLiteral("TOTAL_QUANTIDADE_ITEM"))) {
        Notices::aviso(kMixShort);
        throw SilentAbort{};
    }
}

void OrderFinalization::releUltimasCompras()
{
    // Reopened only when already open, so a closed list stays closed.
    if (dm.CDS_UltimasCompras->isActive()) {
        dm.CDS_UltimasCompras->close();
        dm.CDS_UltimasCompras->open();
    }
}

bool OrderFinalization::verificaSaldoCorte(const QString &item, double pedido, double produto, double quantidade)
{
    // The stock query binds the desk's company and the default warehouse from the sales
    // parameters.
    QSqlQuery q = execSql(stmt("saldo_corte"), {{QStringLiteral("CODIGO_EMPRESA"), empresa},
                                                {QStringLiteral("CODIGO_ALMOXARIFADO"), dm.Q_ParametrosVendas->number(QStringLiteral("ALMOXARIFADO_PADRAO"))},
                                                {QStringLiteral("SEQUENCIAL_PRODUTO"), produto},
                                                {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
    // no stock row: nothing available
    const double disponivel = q.next() ? q.value(0).toDouble() : 0;
    if (ItemRules::saldoCobre(disponivel, quantidade))
        return true;
    // The message shows the quantity rounded to an integer and the available stock with up to 15
    // significant digits and a decimal comma; for example, 12.5 shows as "12,5".
    Notices::erro(QStringLiteral("Operação não permitida! Foram informadas ") + QString::number(qint64(std::nearbyint(quantidade)))
                  + QStringLiteral(" unidades para o produto (") + item
                  + QStringLiteral(") e a digitação de pedidos está configurado para Corte Automático de Pedido e o Produto (")
                  + item + QStringLiteral(") possui ") + QString::number(disponivel, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','))
                  + QStringLiteral(" no estoque.)"));
    return false;
}

bool OrderFinalization::criaLinkPagamentoPedido()
{
    DataSet *p = dm.CDS_Pedido;
    QSqlQuery q = execSql(stmt("especie_cobranca_integracao"),
                          {{QStringLiteral("ID_ESPECIE_COBRANCA"), p->value(QStringLiteral("ID_ESPECIE_COBRANCA"))}});
    const bool found = q.next();
    // With no charge-kind row, the type is "X" and the integration is 0, so no link is made.
    const QString tipo = found ? q.value(0).toString() : QStringLiteral("X");
    const int integracao = found ? q.value(2).toInt() : 0;
    // A link is created only for a "CT" charge kind with integration 1 whose card situation is
    // still empty. Every other order passes untouched.
    if (tipo != QLatin1String("CT") || !p->value(QStringLiteral("CARTAO_SITUACAO")).toString().isEmpty() || integracao != 1)
        return true;
    QString resposta;
    QString resultado;
    // An exception from the checkout becomes the result text, so both failure paths raise the same
    // TmError. The order key is sent as integer text.
    try {
        TCieloCheckout checkout;
        resultado = checkout.CriarLinkPagamento(QString::number(qint64(sequencial_pedido)), resposta);
    } catch (const std::exception &e) {
        resultado = QString::fromStdString(e.what());
    }
    if (resultado != QLatin1String("OK"))
        throw TmError(QStringLiteral("Erro ao comunicar com a Cielo \r") + resultado);
    return true;
}

void OrderFinalization::registraResgateCortes()
{
    try {
        // Replication is switched on, the cuts are redeemed and replication is switched off, all
        // in one transaction.
        Transaction t;
        execSql(stmt("replicacao_liga"));
        execSql(stmt("resgate_cortes"));
        execSql(stmt("replicacao_desliga"));
        t.commit();
    } catch (const TmError &e) {
        // the order is closed: the failure is told, and list 91 is kept for the
        // next finish, which marks the same items again
        try {
            // Replication is switched off again outside the failed transaction. A failure of that
            // call is ignored, so the original error is the one shown.
            execSql(stmt("replicacao_desliga"));
        } catch (const TmError &) {
        }
        Notices::erro(e.message());
        return;
    }
    // List 91 is cleared only after a successful commit.
    LimpaClausulaIn(91);
}
