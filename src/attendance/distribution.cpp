/*
 * Keeps an order's split over a client's network stores: each item of the order has a row in
 * CDS_ItemDistribuicaoRede with up to kMaxLojas numbered slots, and each slot has
 * CODIGO_CLIENTE_n, NOME_FANTASIA_n and QUANTIDADE_n columns. abreDistribuicao first makes sure
 * every item has its row, then reopens the dataset for the order, and colunas reads the filled
 * slots from its first row. The store dialog works on Q_RedesLojas: abreLojas loads the list and
 * the added count, alteraSelecao keeps each tick and qtdeAdicionada in step, and
 * aplicaSelecaoLojas writes the ticks back as slot assignments in one transaction. Quantity totals
 * are compared in whole thousandths rather than as raw doubles.
 */
#include "attendance/distribution.h"

#include "dataset/dataset.h"
#include "frame/errors.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"
#include "orders/TDMTelemarketing.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// Prefixes the name with "attendance/", so "insere_distribuicao" looks up
// "attendance/insere_distribuicao", and returns the text sqlStatement gives for it.
QString stmt(const char *name)
{
    return sqlStatement(QStringLiteral("attendance/") + QLatin1String(name));
}

// The one bind map that every per-order statement in this file takes.
QVariantMap key(double pedido)
{
    return {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}};
}

// Name of a slot's quantity column; for example, slot 7 gives "QUANTIDADE_7".
QString quantidade(int slot)
{
    return QStringLiteral("QUANTIDADE_%1").arg(slot);
}

} // namespace

const QString NetworkDistribution::kExcedeQuantidade = QStringLiteral(
    "Operação não permitida! A quantidade total distribuída não pode ultrapassar a quantidade do pedido. Por favor "
    "verifique.");

// Q_RedesLojas has no parent; this object owns it and the destructor deletes it. Its SQL is set
// once, and abreLojas only changes the order parameter.
NetworkDistribution::NetworkDistribution(TDMTelemarketing &module)
    : dm(module), Q_RedesLojas(new DataSet(QStringLiteral("Q_RedesLojas"), nullptr))
{
    Q_RedesLojas->setSql(stmt("q_redes_lojas"));
}

NetworkDistribution::~NetworkDistribution()
{
    delete Q_RedesLojas;
}

void NetworkDistribution::inserePedidoDistribuicao(double pedido)
{
    // Both statements run inside one Transaction, and commit is reached only if neither throws.
    // The insert runs first so that new item rows exist before the slots of the other rows are
    // copied onto them.
    Transaction t;
    execSql(stmt("insere_distribuicao"), key(pedido));
    execSql(stmt("propaga_slots_distribuicao"), key(pedido));
    t.commit();
}

void NetworkDistribution::abreDistribuicao(double pedido)
{
    inserePedidoDistribuicao(pedido);
    DataSet *d = dm.CDS_ItemDistribuicaoRede;
    // Closing before setParam makes the next open run with the new order key.
    d->close();
    d->setParam(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido);
    d->open();
}

QList<NetworkDistribution::Coluna> NetworkDistribution::colunas() const
{
    QList<Coluna> out;
    const DataSet *d = dm.CDS_ItemDistribuicaoRede;
    // An inactive or empty dataset gives no columns. Only row 0 is read, which relies on
    // inserePedidoDistribuicao giving every row of the order the same slots.
    if (!d->isActive() || d->isEmpty())
        return out;
    for (int n = 1; n <= kMaxLojas; ++n) {
        const QVariant cliente = d->rowValue(0, d->fieldByName(QStringLiteral("CODIGO_CLIENTE_%1").arg(n))->index());
        // A null client code is an empty slot and is skipped, so columns keep their real slot
        // numbers: stores in slots 1 and 3 give columns for slots 1 and 3, not 1 and 2.
        if (cliente.isNull())
            continue;
        const QString fantasia = d->rowValue(0, d->fieldByName(QStringLiteral("NOME_FANTASIA_%1").arg(n))->index()).toString();
        // The caption is the client code as an integer, a carriage return as the line break, then
        // the first 11 characters of the trade name; client 1234 with "SUPERMERCADO CENTRO" gives
        // "1234\rSUPERMERCAD".
        out.append({n, QString::number(cliente.toLongLong()) + QLatin1Char('\r') + fantasia.left(11)});
    }
    return out;
}

void NetworkDistribution::abreLojas(double pedido)
{
    Q_RedesLojas->close();
    Q_RedesLojas->setParam(QStringLiteral("SEQUENCIAL_PEDIDO"), pedido);
    Q_RedesLojas->open();
    // The first row's QTDE_ADICIONADA is the number of stores already chosen, or 0 for an empty
    // list. alteraSelecao moves this count and aplicaSelecaoLojas tests it.
    qtdeAdicionada = Q_RedesLojas->isEmpty() ? 0 : Q_RedesLojas->value(QStringLiteral("QTDE_ADICIONADA")).toInt();
}

QString NetworkDistribution::recusaSelecao(bool marcado, const QString &situacaoCliente, int qtde)
{
    // Unticking is never refused. A blocked client ("B") is tested before the limit. qtde counts
    // the stores already ticked, so with 50 ticked a new tick gives 51 > 50 and is refused.
    if (!marcado)
        return {};
    if (situacaoCliente == QLatin1String("B"))
        return QStringLiteral("ATENÇÃO! O Cliente está Bloqueado. Por favor verifique.");
    if (qtde + 1 > kMaxLojas)
        return QStringLiteral("ATENÇÃO! É permitido selecionar apenas 50 Lojas para a distribuição. Por favor verifique.");
    return {};
}

bool NetworkDistribution::alteraSelecao(bool marcado)
{
    DataSet *l = Q_RedesLojas;
    // The refusal is worked out from the current row before it goes into edit.
    const QString recusa = recusaSelecao(marcado, l->value(QStringLiteral("SITUACAO_CLIENTE")).toString(), qtdeAdicionada);
    if (!l->isEditing())
        l->edit();
    // On refusal the row is posted unticked and the counter is left as it was. Only an accepted
    // change moves qtdeAdicionada by one.
    if (!recusa.isEmpty()) {
        Notices::error(recusa);
        l->setValue(QStringLiteral("SELECIONADO"), 0);
        l->post();
        return false;
    }
    l->setValue(QStringLiteral("SELECIONADO"), marcado ? 1 : 0);
    l->post();
    qtdeAdicionada += marcado ? 1 : -1;
    return true;
}

void NetworkDistribution::aplicaSelecaoLojas(double pedido)
{
    Transaction t;
    // With no store chosen, the whole distribution of the order is deleted and committed, and no
    // slot is touched.
    if (qtdeAdicionada == 0) {
        execSql(stmt("exclui_distribuicao"), key(pedido));
        t.commit();
        return;
    }
    // The rows are inserted again so that every item of the order has one before slots are defined
    // on them.
    execSql(stmt("insere_distribuicao"), key(pedido));
    DataSet *l = Q_RedesLojas;
    const int selecionado = l->fieldByName(QStringLiteral("SELECIONADO"))->index();
    const int antes = l->fieldByName(QStringLiteral("OLD_SELECAO"))->index();
    const int coluna = l->fieldByName(QStringLiteral("COLUNA"))->index();
    const int cliente = l->fieldByName(QStringLiteral("CODIGO_CLIENTE"))->index();
    // a slot may hold a store that has left the network list: it is not free
    QSet<int> ocupados;
    for (QSqlQuery q = execSql(stmt("slots_ocupados_distribuicao"), key(pedido)); q.next();)
        ocupados.insert(q.value(0).toInt());
    // Writes one slot's client for the order. A null int QVariant clears the slot, while its
    // quantities stay in place.
    auto define = [&](int slot, const QVariant &codigo) {
        execSql(stmt("define_slot_distribuicao"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                                   {QStringLiteral("COLUNA"), slot},
                                                   {QStringLiteral("CODIGO_CLIENTE"), codigo}});
    };
    // stores taken out first, so that their slots are free again
    for (int r = 0; r < l->recordCount(); ++r) {
        // A row that was ticked before (OLD_SELECAO 1), is unticked now and holds a column gives
        // that slot back. Rows without a COLUNA have no slot to free.
        if (l->rowValue(r, antes).toInt() == 1 && l->rowValue(r, selecionado).toInt() == 0 && !l->rowValue(r, coluna).isNull()) {
            const int slot = l->rowValue(r, coluna).toInt();
            define(slot, QVariant(QMetaType::fromType<int>()));
            ocupados.remove(slot);
        }
    }
    for (int r = 0; r < l->recordCount(); ++r) {
        // Only newly ticked rows (before 0, now 1) get a slot. Rows that stay ticked keep the slot
        // they have.
        if (l->rowValue(r, antes).toInt() != 0 || l->rowValue(r, selecionado).toInt() != 1)
            continue;
        int slot = 1;
        // Takes the lowest free slot: with {1,2,4} occupied the store gets 3, and since 3 is then
        // added, the next new store gets 5.
        while (slot <= kMaxLojas && ocupados.contains(slot))
            ++slot;
        // With all 50 slots taken, the 50-store message from recusaSelecao is thrown before
        // commit, so none of this call's writes is committed.
        if (slot > kMaxLojas)
            throw TmError(recusaSelecao(true, QString(), kMaxLojas));
        define(slot, l->rowValue(r, cliente));
        ocupados.insert(slot);
    }
    t.commit();
}

double NetworkDistribution::calculaTotalDistribuido(const DataSet &row, int slot, const QVariant &novo)
{
    // The sum is kept as integer thousandths so that many small quantities add up without drift.
    // Slot 0 matches no slot, so it sums only the stored values. A null novo converts to 0.
    qint64 total = 0;
    for (int n = 1; n <= kMaxLojas; ++n) {
        // a slot whose store was taken out keeps its quantity, which no longer counts
        if (n != slot && row.findField(QStringLiteral("CODIGO_CLIENTE_%1").arg(n))
            && row.value(QStringLiteral("CODIGO_CLIENTE_%1").arg(n)).isNull())
            continue;
        // Example: slot 1 holds 1.5 and slot 2 is being typed as 3, so 1500 + 3000 = 4500, giving
        // 4.5. A slot whose field exists but has a null client is skipped, unless it is the slot
        // being typed. A slot with no client field is still counted.
        total += emMilesimos(n == slot ? novo.toDouble() : row.value(quantidade(n)).toDouble());
    }
    return double(total) / 1000;
}

qint64 NetworkDistribution::emMilesimos(double quantidade)
{
    // Rounds to the nearest thousandth, so a product that lands a hair below 300 still gives 300.
    return qRound64(quantidade * 1000);
}

bool NetworkDistribution::excede(double total, double quantidadeItem)
{
    // Comparing thousandths means a total of 10.0000000001 against a quantity of 10 is 10000
    // against 10000, which does not exceed.
    return emMilesimos(total) > emMilesimos(quantidadeItem);
}

QString NetworkDistribution::validaQuantidade(const DataSet &row, int slot, const QVariant &novo)
{
    // Returns the message instead of showing it, so the caller can refuse a typed value before it
    // reaches the row.
    if (excede(calculaTotalDistribuido(row, slot, novo), row.value(QStringLiteral("QUANTIDADE")).toDouble()))
        return kExcedeQuantidade;
    return {};
}

void NetworkDistribution::CDS_ItemDistribuicaoRedeBeforePost(DataSet &row)
{
    // Checks what the row holds now. On refusal the error is shown and SilentAbort stops the post,
    // so TOTAL_DISTRIBUIDO is written only for an accepted total.
    const double total = calculaTotalDistribuido(row, 0, {});
    if (excede(total, row.value(QStringLiteral("QUANTIDADE")).toDouble())) {
        Notices::error(kExcedeQuantidade);
        throw SilentAbort{};
    }
    row.setValue(QStringLiteral("TOTAL_DISTRIBUIDO"), total);
}
