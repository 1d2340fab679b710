/*
 * Holds the desk's worklist rules as free functions over plain values, so the screen only supplies
 * dates, box states, rows and typed text. The week strip is worked out from today and the dates
 * shown. The checked kind boxes become the kinds and the day filter of the list. countRow adds
 * each worklist row into per-day counters, and atualizaContadores turns those into the week's day
 * counts and today's dashboard. Legends and colours come from WorklistKinds, and the search maps
 * an item and typed text to a grid condition.
 */
#include "desk/desklogic.h"
#include "rules/colors.h"
#include "frame/format.h"
#include "frame/taxid.h"

namespace DeskLogic {

const char *const NoAgentMessage =
    "Atenção! Não existe nenhum agente de vendas configurado para o cliente selecionado!\r"
    "Para configurar acesse o Cadastro de Entidades - Clientes - Aba \"Agente de Vendas\"";

int weekdayNumber(const QDate &d)
{
    // The remainder shifts Qt's numbering: Sunday is 7 % 7 + 1 = 1, Monday 1 % 7 + 1 = 2, and
    // Saturday 6 % 7 + 1 = 7.
    return d.dayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7
}

QList<QDate> currentWeek(const QDate &today)
{
    QList<QDate> dates;
    const int dow = weekdayNumber(today);
    // Steps back to Sunday: for a Wednesday (number 4), k = 1 gives today − 3, the Sunday, and k =
    // 7 gives today + 3, the Saturday.
    for (int k = 1; k <= 7; ++k)
        dates << today.addDays(k - dow);
    return dates;
}

bool isCurrentWeek(const QList<QDate> &shown, const QDate &today)
{
    // Only the first dates are compared, and an empty list is never the current week.
    return !shown.isEmpty() && shown.first() == currentWeek(today).first();
}

static QList<QDate> shifted(const QList<QDate> &dates, int days)
{
    QList<QDate> out;
    for (const QDate &d : dates)
        out << d.addDays(days);
    return out;
}

WeekStrip montaSemana(WeekMove move, const QDate &today, const QList<QDate> &shown)
{
    WeekStrip w;
    // Next and Previous move only a full seven-day strip; any other strip, or Current, falls
    // through to the current week.
    if (move == WeekMove::Next && shown.size() == 7) {
        w.dates = shifted(shown, 7);
        w.previousEnabled = true;
        w.selectToday = false;
        w.emptyList = true;
        return w;
    }
    if (move == WeekMove::Previous && shown.size() == 7) {
        w.dates = shifted(shown, -7);
        // A strip that would start on or before the current Sunday is replaced by the current
        // week, so going back stops there with the back button disabled.
        if (w.dates.first() > currentWeek(today).first()) {
            w.previousEnabled = true;
            w.selectToday = false;
            w.emptyList = true;
            return w;
        }
    }
    // current week (also where a previous week would go before it)
    w.dates = currentWeek(today);
    w.previousEnabled = false;
    w.selectToday = true;
    w.emptyList = false;
    return w;
}

bool KindBoxes::checked(WorklistKinds::Box box) const
{
    switch (box) {
    case WorklistKinds::Box::Agendados: return agendados;
    case WorklistKinds::Box::Atrasados: return atrasados;
    case WorklistKinds::Box::SemAgenda: return semAgenda;
    case WorklistKinds::Box::Vendas: return vendas;
    case WorklistKinds::Box::SemVendas: return semVendas;
    }
    return false;
}

void KindBoxes::setChecked(WorklistKinds::Box box, bool on)
{
    switch (box) {
    case WorklistKinds::Box::Agendados: agendados = on; break;
    case WorklistKinds::Box::Atrasados: atrasados = on; break;
    case WorklistKinds::Box::SemAgenda: semAgenda = on; break;
    case WorklistKinds::Box::Vendas: vendas = on; break;
    case WorklistKinds::Box::SemVendas: semVendas = on; break;
    }
}

KindBoxes keepOneScheduleBox(KindBoxes b, ScheduleBox unchecked)
{
    // One box is turned back on only when all three schedule boxes are off; the sales boxes play
    // no part in this.
    if (b.agendados || b.atrasados || b.semAgenda)
        return b;
    if (unchecked == ScheduleBox::SemAgenda)
        b.agendados = true;
    else
        b.semAgenda = true;
    return b;
}

QStringList kindsFor(const KindBoxes &b)
{
    QStringList k;
    for (WorklistKinds::Box box : WorklistKinds::allBoxes) {
        if (b.checked(box)) {
            for (char letter : WorklistKinds::byBox(box).boxLetters)
                k << QString(QLatin1Char(letter));
        }
    }
    // The list never comes back empty: with no box checked it holds "0", which matches no kind.
    if (k.isEmpty())
        k << QStringLiteral("0");
    return k;
}

DayFilter filtraDia(const KindBoxes &boxes, const QDate &day, bool searchEmpty, const QDate &today)
{
    DayFilter f;
    f.kinds = kindsFor(boxes);
    // While a search is typed, the day stays absent so the list covers the week; the attendance
    // band shows unless a search is typed on a day other than today.
    if (searchEmpty)
        f.day = day;
    f.attendanceBandVisible = !searchEmpty || day == today;
    return f;
}

QString legenda(const QString &tipo, const QString &status)
{
    return WorklistKinds::ofRow(tipo, status).code;
}

int legendImage(const QString &code)
{
    return WorklistKinds::imageOf(WorklistKinds::byCode(code));
}

QColor rowTextColor(const QString &tipo, const QString &status)
{
    return WorklistKinds::ofRow(tipo, status).color;
}

QColor selectedRowBackground() { return bgrColor(0x6A240A); }
QColor selectedRowText() { return Qt::white; }

void countRow(DayRow &day, const QString &tipo, const QDate &dataAgenda, bool meuCliente, const QDate &hoje)
{
    // A tipo of any length other than one gives '\0', which matches none of the kinds tested
    // below.
    const char k = tipo.size() == 1 ? tipo.at(0).toLatin1() : '\0'; // kinds are one letter
    const bool sale = k == 'L' || k == 'M' || k == 'X' || k == 'Z';
    const bool dated = dataAgenda.isValid();
    // Each row counts once in all and, for the operator's clients, again in own; only own leaves
    // the sale kinds L, M, X and Z out of scheduled and overdue. Example: an own row of kind L
    // dated today adds agendamento and negativados to all, but only negativados to own.
    auto add = [&](Counters &c, bool own) {
        if (dated && dataAgenda >= hoje && !(own && sale))
            ++c.agendamento;
        // Falta atender counts A and B rows due today or earlier; a row without a date counts in
        // none of the four counters.
        if (dated && dataAgenda <= hoje && (k == 'A' || k == 'B'))
            ++c.faltaAtender;
        if (dated && dataAgenda < hoje && !(own && sale))
            ++c.atrasados;
        if (dated && k == 'L')
            ++c.negativados;
    };
    add(day.all, false);
    if (meuCliente)
        add(day.own, true);
}

CounterResult atualizaContadores(const QList<DayRow> &firstRows, const QList<QDate> &week, const QDate &today,
                                 bool meusClientes, const Dashboard &previous)
{
    CounterResult r;
    r.dashboard = previous;
    // When there are no rows at all, the dashboard is cleared instead of keeping previous.
    if (firstRows.isEmpty()) {
        r.dashboard = Dashboard{};
        return r;
    }
    auto find = [&](const QDate &d) -> const DayRow * {
        for (const DayRow &row : firstRows)
            if (row.dataAgendaFiltro == d)
                return &row;
        return nullptr;
    };
    auto takeDashboard = [&](const DayRow &row) {
        const Counters &c = meusClientes ? row.own : row.all;
        // The dashboard's semVendas takes the negativados counter.
        r.dashboard = Dashboard{c.atrasados, c.agendamento, c.negativados, c.faltaAtender};
    };
    for (int i = 0; i < 7 && i < week.size(); ++i) {
        const DayRow *row = find(week[i]);
        // A week day with no row shows 0; with meusClientes the own counters are read.
        r.dayCounts[size_t(i)] = row ? (meusClientes ? row->own.agendamento : row->all.agendamento) : 0;
        if (row && week[i] == today)
            takeDashboard(*row);
    }
    // When today is outside the shown week, the dashboard still comes from today's row if one
    // exists.
    if (!week.contains(today)) {
        if (const DayRow *row = find(today))
            takeDashboard(*row);
    }
    return r;
}

QColor countColor(double count)
{
    return count <= 0 ? bgrColor(0xC0C0C0) : bgrColor(0x808080);
}

bool dayEnabled(const QDate &day, const QDate &today)
{
    return day >= today;
}

QStringList searchItems()
{
    return {QStringLiteral("Código"), QStringLiteral("CNPJ"), QStringLiteral("Nome Fantasia"),
            QStringLiteral("Razão Social"), QStringLiteral("Agente última Compra"), QStringLiteral("Cidade"),
            QStringLiteral("Data")};
}

std::optional<QVariant> searchValue(bool equality, const QString &typed)
{
    const QString v = typed.trimmed();
    // "0" is treated like an empty entry, so typing 0 gives no search value.
    if (v.isEmpty() || v == QLatin1String("0"))
        return std::nullopt;
    return equality ? QVariant(v) : QVariant(QLatin1Char('%') + v + QLatin1Char('%'));
}

namespace {
// Collects the forms returned by TaxId::plain and TaxId::formattedPrefix for the typed text, each
// wrapped in "%", leaving out empty forms, the text as typed and duplicates.
QVariantList taxIdAlternatives(const QString &typed)
{
    const QString t = typed.trimmed();
    QVariantList out;
    for (const QString &form : {TaxId::plain(t), TaxId::formattedPrefix(t, QString::fromLatin1(TaxId::CnpjMask))})
        if (!form.isEmpty() && form != t && !out.contains(form))
            out << QVariant(QLatin1Char('%') + form + QLatin1Char('%'));
    return out;
}
} // namespace

std::optional<SearchCondition> localizaRegistro(SearchItem item, const QString &typed)
{
    // A date search gives no condition here; the grid condition covers only the other items.
    if (item == Data)
        return std::nullopt;
    SearchCondition c;
    switch (item) {
    // Only the code is searched by equality; every other field uses "like".
    case Codigo: c.field = QStringLiteral("CODIGO_CLIENTE"); c.equality = true; break;
    case CNPJ: c.field = QStringLiteral("CGC"); break;
    case NomeFantasia: c.field = QStringLiteral("NOME_FANTASIA"); break;
    case RazaoSocial: c.field = QStringLiteral("RAZAO_SOCIAL"); break;
    case AgenteUltimaCompra: c.field = QStringLiteral("NOME_AGENTE_ULTIMA_COMPRA"); break;
    case Cidade: c.field = QStringLiteral("DESC_CIDADE"); break;
    case Data: break;
    }
    const auto value = searchValue(c.equality, typed);
    if (!value)
        return std::nullopt;
    c.value = *value;
    if (item == CNPJ)
        c.alternatives = taxIdAlternatives(typed);
    return c;
}

bool showTradeName(int item, const QString &tipoNomeCliente)
{
    if (item == NomeFantasia)
        return true;
    if (item == RazaoSocial)
        return false;
    // For the other items, the legal name shows only when the type is "R".
    return tipoNomeCliente != QLatin1String("R");
}

AgentChoice agentChoice(int agentRows)
{
    // Zero or negative rows give None, one row gives Single, and more give Choose.
    if (agentRows <= 0)
        return AgentChoice::None;
    return agentRows == 1 ? AgentChoice::Single : AgentChoice::Choose;
}

} // namespace DeskLogic
