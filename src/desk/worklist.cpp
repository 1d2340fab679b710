/*
 * Holds three datasets for the desk: the week's client list, the companies and the call-centre
 * parameters, plus one-off queries run through execSql. load opens the client list for a set of
 * choices and records those choices in m_loaded. reloadDay compares new choices with m_loaded and
 * either calls load or re-reads only the rows of touched clients, passing their codes through the
 * P_CLIENTES parameter to replaceRows. dayRows walks the current rows and hands each one to
 * DeskLogic::countRow under its agenda date.
 */
#include "desk/worklist.h"
#include "dataset/dataset.h"
#include "frame/helpers.h"
#include "frame/session.h"
#include "frame/sqlres.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

Worklist::Worklist(QObject *parent) : QObject(parent)
{
    m_clients = new DataSet(QStringLiteral("CDS_Telemarketing"), this);
    m_clients->setSql(sqlStatement(QStringLiteral("desk/q_telemarketing")));
    // The read order groups each kind's rows of a day together, which the day/at cache in dayRows
    // depends on.
    m_clients->setReadOrder({QStringLiteral("TIPO"), QStringLiteral("DATA_AGENDA_ORDENACAO"), QStringLiteral("NOME_FANTASIA")});
    // Runs on every open. findField lets a column that is missing from the result be skipped
    // instead of failing.
    m_clients->events.afterOpen = [](DataSet &ds) {
        if (Field *f = ds.findField(QStringLiteral("LIMITE_CREDITO")))
            f->setDisplayFormat(QStringLiteral("#,###,###,##0.00"));
        if (Field *f = ds.findField(QStringLiteral("DATA_AGENDA")))
            f->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        if (Field *f = ds.findField(QStringLiteral("ULTIMA_COMPRA")))
            f->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    };
    m_companies = new DataSet(QStringLiteral("CDS_Empresa"), this);
    m_companies->setSql(sqlStatement(QStringLiteral("desk/q_empresa")));
    m_parameters = new DataSet(QStringLiteral("Q_parametroCRM"), this);
    m_parameters->setSql(sqlStatement(QStringLiteral("desk/q_parametro_crm")));
}

void Worklist::openCompanies()
{
    m_companies->close();
    m_companies->open();
}

QString Worklist::tipoNomeCliente(double empresa) const
{
    // On success locate leaves the companies cursor on the match. A closed list or an unknown
    // company gives "F".
    if (m_companies->isActive() && m_companies->locate(QStringLiteral("CODIGO_EMPRESA"), empresa))
        return m_companies->value(QStringLiteral("TIPO_NOME_CLIENTE")).toString();
    return QStringLiteral("F");
}

// Reopened on every call, so tipoVisualizacao and visualizarTodosClientes each run the parameter
// query once.
void Worklist::openParameters(double empresa)
{
    m_parameters->close();
    m_parameters->setNumber(QStringLiteral("p_codigo_empresa"), empresa);
    m_parameters->open();
}

QString Worklist::tipoVisualizacao(double empresa)
{
    openParameters(empresa);
    if (m_parameters->isEmpty())
        return QStringLiteral("T");
    const QString t = m_parameters->value(QStringLiteral("TIPO_VISUALIZACAO")).toString();
    // Both a missing row and an empty value fall back to "T".
    return t.isEmpty() ? QStringLiteral("T") : t;
}

bool Worklist::visualizarTodosClientes(double empresa)
{
    openParameters(empresa);
    // A missing row means false. Any nonzero value, not only 1, means true.
    return !m_parameters->isEmpty()
           && m_parameters->value(QStringLiteral("VISUALIZAR_TODOS_CLIENTES")).toDouble() != 0;
}

void Worklist::load(bool meusClientes, const QString &tipoVisualizacao, const QDate &inicioSemana)
{
    m_clients->close();
    m_clients->setNumber(QStringLiteral("MEUS_CLIENTES"), meusClientes ? 1 : 0);
    m_clients->setText(QStringLiteral("P_TIPO_VISUALIZACAO"), tipoVisualizacao);
    m_clients->setDate(QStringLiteral("P_DATA_INICIO_SEMANA"), inicioSemana);
    // P_CLIENTES is null on every whole load. reloadDay sets it only around replaceRows.
    m_clients->setNull(QStringLiteral("P_CLIENTES"), QMetaType::QString);
    m_clients->open();
    m_clients->clearFilter();
    // Remembered so that reloadDay can tell whether the rows in memory were read for the same
    // choices.
    m_loaded = {meusClientes, tipoVisualizacao, inicioSemana};
}

namespace {

// Kinds of row that today's attendances and sales make.
bool kindOfToday(const QString &tipo)
{
    return tipo == QLatin1String("L") || tipo == QLatin1String("M") || tipo == QLatin1String("X")
           || tipo == QLatin1String("Z");
}

// Builds a brace-delimited list such as "{7,12}" for the keys 7 and 12. The order follows QSet
// iteration and so is unspecified. An empty set gives "{}", which reloadDay never passes.
QString integerArray(const QSet<qint64> &keys)
{
    QStringList items;
    items.reserve(keys.size());
    for (qint64 k : keys)
        items << QString::number(k);
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

void Worklist::reloadDay(bool meusClientes, const QString &tipoVisualizacao, const QDate &inicioSemana,
                         const QList<double> &clientes)
{
    DataSet *w = m_clients;
    const Choices choices{meusClientes, tipoVisualizacao, inicioSemana};
    // A partial re-read needs an open, non-empty list (row 0 supplies HOJE) read with the same
    // choices and with no pending changes. Anything else falls back to a whole load.
    if (!w->isActive() || w->recordCount() == 0 || !(choices == m_loaded) || w->changeCount() > 0) {
        load(meusClientes, tipoVisualizacao, inicioSemana);
        return;
    }
    w->clearFilter(); // as a whole load leaves it
    const int fHoje = w->fieldByName(QStringLiteral("HOJE"))->index();
    const int fTipo = w->fieldByName(QStringLiteral("TIPO"))->index();
    const int fCliente = w->fieldByName(QStringLiteral("CODIGO_CLIENTE"))->index();
    // Every row carries the same HOJE, so row 0 tells which day the list was computed for.
    const QDateTime hojeLido = w->rowData(0)[fHoje].toDateTime();
    QSet<qint64> keys;
    // Rows of today's attendance and sale kinds are re-read as well, so their clients are added
    // whether or not the day query lists them.
    for (int r = 0; r < w->recordCount(); ++r) {
        const QVariant *row = w->rowData(r);
        if (kindOfToday(row[fTipo].toString()))
            keys.insert(row[fCliente].toLongLong());
    }
    // Column 0 is a touched client's code and column 1 is the current day. A row with a null code
    // still supplies the day.
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_telemarketing_clientes_dia")));
    // If the day query returns no row, hoje stays a null QDateTime, which differs from any valid
    // hojeLido and forces a whole load.
    QDateTime hoje;
    while (q.next()) {
        hoje = q.value(1).toDateTime();
        if (!q.value(0).isNull())
            keys.insert(q.value(0).toLongLong());
    }
    if (hoje != hojeLido) { // a new day: every row may change
        load(meusClientes, tipoVisualizacao, inicioSemana);
        return;
    }
    // Caller-supplied codes are truncated to integers, so 1234.0 becomes 1234.
    for (double c : clientes)
        keys.insert(qint64(c));
    // With no keys nothing is re-read and the rows stay as they are.
    if (!keys.isEmpty()) {
        w->setText(QStringLiteral("P_CLIENTES"), integerArray(keys));
        try {
            w->replaceRows(QStringLiteral("CODIGO_CLIENTE"), keys);
        } catch (...) {
            w->setNull(QStringLiteral("P_CLIENTES"), QMetaType::QString);
            throw;
        }
        w->setNull(QStringLiteral("P_CLIENTES"), QMetaType::QString);
    }
}

QList<DeskLogic::DayRow> Worklist::dayRows() const
{
    QList<DeskLogic::DayRow> days;
    const DataSet *w = m_clients;
    auto column = [w](const char *name) { return w->fieldByName(QLatin1String(name))->index(); };
    const int fDay = column("DATA_AGENDA_FILTRO"), fTipo = column("TIPO"), fDate = column("DATA_AGENDA"),
              fMeu = column("MEU_CLIENTE"), fHoje = column("HOJE");
    // Maps each date to its index in days, so a date met again after other dates reuses its entry.
    // For example, rows dated 3, 3, 4, 3 give days [3, 4], and the fourth row counts into index 0.
    QHash<QDate, qsizetype> dayOf;
    QDate day;
    qsizetype at = -1;
    // the day the rows were computed with, the same on every row
    const QDate hoje = w->recordCount() > 0 ? w->rowData(0)[fHoje].toDateTime().date() : QDate();
    for (int r = 0; r < w->recordCount(); ++r) {
        const QVariant *row = w->rowData(r);
        const QDate d = row[fDay].toDateTime().date();
        if (d != day || at < 0) { // in the read order a day's rows of one kind come together
            auto it = dayOf.constFind(d);
            if (it == dayOf.constEnd()) {
                it = dayOf.insert(d, days.size());
                days.append(DeskLogic::DayRow{d, {}, {}});
            }
            day = d;
            at = *it;
        }
        const QVariant &date = row[fDate];
        // A null DATA_AGENDA is passed as an invalid QDate. Only a MEU_CLIENTE of exactly 1 counts
        // as the operator's own client.
        DeskLogic::countRow(days[at], row[fTipo].toString(), date.isNull() ? QDate() : date.toDateTime().date(),
                            row[fMeu].toInt() == 1, hoje);
    }
    return days;
}

double Worklist::vendasHoje(double empresa)
{
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_card_hoje")), {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
    // No row counts as 0.
    return q.next() ? q.value(0).toDouble() : 0;
}

Worklist::CreditRequest Worklist::creditRequest(double empresa)
{
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_valida_usuario")), {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
    CreditRequest r;
    // No row leaves the button hidden and disabled.
    if (q.next()) {
        r.visible = q.value(0).toInt() == 1;
        r.enabled = q.value(1).toInt() == 1;
    }
    return r;
}

bool Worklist::permissaoCancelarPedido()
{
    // Asked for the logged-in user returned by RetornaUsuario.
    QSqlQuery q = execSql(sqlStatement(QStringLiteral("desk/q_permissao_cancelar")),
                          {{QStringLiteral("USUARIO"), RetornaUsuario()}});
    return q.next() && q.value(0).toInt() == 1;
}
