/*
 * Holds a client's pending and discarded cut items in two sets read by queries. The selection
 * lives in each pending row's FLAG column: marca changes it, marcados reads it, and both descartar
 * and recuperar act on the marked rows. descartar sends the marked item keys in one update inside
 * a transaction and then reopens both lists. recuperar adds each marked cut's quantity to a
 * catalogue row and then reopens the pending list. abre must run first, because descartar reopens
 * the lists with the stored client.
 */
#include "followup/cuts.h"

#include "dataset/dataset.h"
#include "frame/helpers.h"
#include "frame/notices.h"
#include "frame/session.h"
#include "frame/sqlres.h"
#include "frame/transaction.h"

#include <QStringList>

namespace {

const QString kFlag = QStringLiteral("FLAG");
const QString kItem = QStringLiteral("SEQUENCIAL_ITEM_PEDIDO");

void formats(DataSet &ds)
{
    // The formats are applied on every open, and a field the query lacks is skipped.
    if (Field *f = ds.findField(QStringLiteral("VALOR_UNITARIO")))
        f->setDisplayFormat(QStringLiteral("###,##0.0000"));
    for (const char *name : {"PESO_CORTE", "DISPONIVEL_PESO"})
        if (Field *f = ds.findField(QLatin1String(name)))
            f->setDisplayFormat(QStringLiteral("###,##0.000"));
    for (const char *name : {"DATA_CORTE", "DATA_DESCARTE"})
        if (Field *f = ds.findField(QLatin1String(name)))
            f->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
}

// Keeps the list's position and its views quiet for a scope.
class KeepPosition {
public:
    // The freezer and the bookmark are taken when the scope begins. An empty list gets no bookmark
    // (0), so the destructor does not move. On leaving, the position is restored only if the
    // bookmark is still valid after a reopen or edits.
    explicit KeepPosition(DataSet *ds) : m_ds(ds), m_freeze(ds), m_mark(ds->isEmpty() ? 0 : ds->bookmark()) {}
    ~KeepPosition()
    {
        if (m_mark && m_ds->bookmarkValid(m_mark))
            m_ds->gotoBookmark(m_mark);
    }

private:
    DataSet *m_ds;
    ControlsFreezer m_freeze;
    DataSet::Bookmark m_mark;
};

} // namespace

ProductCuts::ProductCuts(QObject *parent) : QObject(parent)
{
    m_pendentes = new DataSet(QStringLiteral("CDS_Pendentes"), this);
    m_pendentes->setSql(sqlStatement(QStringLiteral("followup/q_cortes_pendentes")));
    m_pendentes->events.afterOpen = formats;
    m_descartados = new DataSet(QStringLiteral("CDS_Descartados"), this);
    m_descartados->setSql(sqlStatement(QStringLiteral("followup/q_cortes_descartados")));
    m_descartados->events.afterOpen = formats;
}

void ProductCuts::abre(double cliente)
{
    m_cliente = cliente;
    for (DataSet *ds : {m_pendentes, m_descartados}) {
        ds->close();
        ds->setNumber(QStringLiteral("CODIGO_CLIENTE"), cliente);
        ds->open();
    }
}

void ProductCuts::marca(Marca marca, const QList<double> &itens)
{
    DataSet *p = m_pendentes;
    // Any pending edit is settled before locate moves the cursor.
    p->checkBrowseMode();
    for (double item : itens) {
        // A key with no pending row is skipped.
        if (!p->locate(kItem, item))
            continue;
        const bool marcado = p->value(kFlag).toInt() == 1;
        const bool quer = marca == Marca::Todos ? true : marca == Marca::Nenhum ? false : !marcado;
        if (quer == marcado)
            continue;
        p->edit();
        p->setValue(kFlag, quer ? 1 : 0);
        p->post();
    }
}

QList<double> ProductCuts::marcados() const
{
    QList<double> keys;
    const DataSet *p = m_pendentes;
    // The rows are read by index, so the cursor does not move.
    const int flag = p->fieldByName(kFlag)->index();
    const int item = p->fieldByName(kItem)->index();
    for (int r = 0; r < p->recordCount(); ++r)
        if (p->rowValue(r, flag).toInt() == 1)
            keys << p->rowValue(r, item).toDouble();
    return keys;
}

bool ProductCuts::descartar()
{
    m_pendentes->checkBrowseMode();
    const QList<double> itens = marcados();
    if (itens.isEmpty()) {
        Notices::warning(QStringLiteral("Não há itens selecionados para realizar o descarte!"));
        return false;
    }
    if (!Notices::confirm(QStringLiteral("Os itens selecionados serão descartados e não aparecerão mais como corte a ser "
                                         "resgatado. Confirma Operação?")))
        return false;
    // the keys go as one array value: no keyed list is touched
    QStringList keys;
    // The keys are written as whole numbers in braces: for example, 101 and 205 give "{101,205}".
    // Any fraction is dropped by the conversion to qint64.
    for (double item : itens)
        keys << QString::number(qint64(item));
    {
        // The position is saved before the reopen in abre, and restored when this block ends if
        // the row still exists.
        KeepPosition keep(m_pendentes);
        Transaction t;
        execSql(sqlStatement(QStringLiteral("followup/upd_descarta_cortes")),
                {{QStringLiteral("ITENS"), QLatin1Char('{') + keys.join(QLatin1Char(',')) + QLatin1Char('}')}});
        // The update is committed before the lists are reopened from the database.
        t.commit();
        abre(m_cliente);
    }
    return true;
}

int ProductCuts::recuperar(DataSet &catalogo, double condicao, const std::function<void(DataSet &)> &insere)
{
    DataSet *p = m_pendentes;
    p->checkBrowseMode();
    QList<DataSet::Bookmark> alterados;
    int contados = 0;
    {
        KeepPosition keep(p);
        for (p->first(); !p->eof(); p->next()) {
            // Only marked rows with positive weight and positive boxes available are reclaimed.
            if (p->value(kFlag).toInt() != 1 || p->value(QStringLiteral("DISPONIVEL_PESO")).toDouble() <= 0
                || p->value(QStringLiteral("DISPONIVEL_CAIXA")).toDouble() <= 0)
                continue;
            const QVariant produto = p->value(QStringLiteral("SEQUENCIAL_PRODUTO"));
            // a table of one price lists its products once, under condition 0
            if (!catalogo.locate({{QStringLiteral("SEQUENCIAL_PRODUTO"), produto}, {QStringLiteral("SEQUENCIAL_CONDICAO"), condicao}})
                && !catalogo.locate({{QStringLiteral("SEQUENCIAL_PRODUTO"), produto}, {QStringLiteral("SEQUENCIAL_CONDICAO"), 0}}))
                continue;
            catalogo.edit();
            // A unit-measured product takes the cut's quantity, and any other takes the cut's
            // weight. Example: catalogue quantity 2 with a cut of 3 gives 5. With catalogue price
            // 0, the cut's price of 4.5 is used, so the total is 22.5.
            const bool unidade = catalogo.value(QStringLiteral("UNIDADE_MEDIDA_PEDIDO")).toString() == QLatin1String("UN");
            const double corte = p->value(unidade ? QStringLiteral("QTDE_CORTE") : QStringLiteral("PESO_CORTE")).toDouble();
            const double quantidade = catalogo.value(QStringLiteral("QUANTIDADE")).toDouble() + corte;
            double unitario = catalogo.value(QStringLiteral("VALOR_UNITARIO")).toDouble();
            if (unitario <= 0)
                unitario = p->value(QStringLiteral("VALOR_UNITARIO")).toDouble();
            catalogo.setValue(QStringLiteral("QUANTIDADE"), quantidade);
            catalogo.setValue(QStringLiteral("VALOR_UNITARIO"), unitario);
            catalogo.setValue(QStringLiteral("VALOR_TOTAL"), quantidade * unitario);
            catalogo.post();
            // Each reclaimed item key is added to keyed list 91.
            InsereClausulaIn(91, p->value(kItem));
            // A catalogue row hit by several cuts is listed once, so insere runs once for it.
            if (!alterados.contains(catalogo.bookmark()))
                alterados << catalogo.bookmark();
            ++contados;
        }
    }
    if (contados == 0) {
        Notices::warning(QStringLiteral("Não há itens selecionados ou estoque insuficiente para recuperar!"));
        return 0;
    }
    // insere runs only after every cut is added, with each changed row made current in turn. A
    // bookmark that can no longer be reached is skipped.
    for (DataSet::Bookmark b : alterados) {
        if (catalogo.gotoBookmark(b) && insere)
            insere(catalogo);
    }
    // The pending list is reopened after the position keeper has gone out of scope.
    p->close();
    p->open();
    return contados;
}
