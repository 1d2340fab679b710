#include "desk/desklogic.h"
#include "rules/colors.h"
#include "frame/format.h"

namespace DeskLogic {

const char *const NoAgentMessage =
    "Atenção! Não existe nenhum agente de vendas configurado para o cliente selecionado!\r"
    "Para configurar acesse o Cadastro de Entidades - Clientes - Aba \"Agente de Vendas\"";

int weekdayNumber(const QDate &d)
{
    return d.dayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7
}

QList<QDate> currentWeek(const QDate &today)
{
    QList<QDate> dates;
    const int dow = weekdayNumber(today);
    for (int k = 1; k <= 7; ++k)
        dates << today.addDays(k - dow);
    return dates;
}

bool isCurrentWeek(const QList<QDate> &shown, const QDate &today)
{
    return !shown.isEmpty() && shown.first() == currentWeek(today).first();
}

static QList<QDate> shifted(const QList<QDate> &dates, int days)
{
    QList<QDate> out;
    for (const QDate &d : dates)
        out << d.addDays(days);
    return out;
}

WeekStrip montaSemana(int modo, const QDate &today, const QList<QDate> &shown)
{
    WeekStrip w;
    if (modo == 1 && shown.size() == 7) {
        w.dates = shifted(shown, 7);
        w.previousEnabled = true;
        w.selectToday = false;
        w.emptyList = true;
        return w;
    }
    if (modo == 2 && shown.size() == 7) {
        w.dates = shifted(shown, -7);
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

void keepOneScheduleBox(KindBoxes &b, ScheduleBox unchecked)
{
    if (b.agendados || b.atrasados || b.semAgenda)
        return;
    if (unchecked == ScheduleBox::SemAgenda)
        b.agendados = true;
    else
        b.semAgenda = true;
}

QStringList kindsFor(const KindBoxes &b)
{
    QStringList k;
    if (b.agendados)
        k << QStringLiteral("A");
    if (b.atrasados)
        k << QStringLiteral("B");
    if (b.semAgenda)
        k << QStringLiteral("N") << QStringLiteral("C");
    if (b.vendas)
        k << QStringLiteral("M") << QStringLiteral("X") << QStringLiteral("Z");
    if (b.semVendas)
        k << QStringLiteral("L");
    if (k.isEmpty())
        k << QStringLiteral("0");
    return k;
}

DayFilter filtraDia(const KindBoxes &boxes, const QDate &day, bool searchEmpty, const QDate &today)
{
    DayFilter f;
    f.kinds = kindsFor(boxes);
    if (searchEmpty)
        f.day = day;
    f.attendanceBandVisible = !searchEmpty || day == today;
    return f;
}

QString legenda(const QString &tipo, const QString &status)
{
    if (tipo != QLatin1String("L") && tipo != QLatin1String("M") && status == QLatin1String("Bloqueado"))
        return QStringLiteral("BL");
    if (tipo == QLatin1String("A") || tipo == QLatin1String("C"))
        return QStringLiteral("AG");
    if (tipo == QLatin1String("B"))
        return QStringLiteral("AT");
    if (tipo == QLatin1String("L"))
        return QStringLiteral("SV");
    if (tipo == QLatin1String("M"))
        return QStringLiteral("VR");
    return QStringLiteral("NH");
}

int legendImage(const QString &code)
{
    static const QStringList order{QStringLiteral("VR"), QStringLiteral("SV"), QStringLiteral("AT"),
                                   QStringLiteral("AG"), QStringLiteral("BL"), QStringLiteral("NH")};
    const int i = int(order.indexOf(code));
    return i < 0 ? 5 : i;
}

QColor rowTextColor(const QString &tipo, const QString &status)
{
    QColor c = Qt::black;
    if (tipo == QLatin1String("A") || tipo == QLatin1String("C"))
        c = bgrColor(0x006200);
    else if (tipo == QLatin1String("B"))
        c = bgrColor(0xFF0080);
    else if (tipo == QLatin1String("L"))
        c = bgrColor(0x0196C0);
    else if (tipo == QLatin1String("M"))
        c = Qt::blue;
    if (tipo != QLatin1String("L") && tipo != QLatin1String("M") && status == QLatin1String("Bloqueado"))
        c = Qt::red;
    return c;
}

QColor selectedRowBackground() { return bgrColor(0x6A240A); }
QColor selectedRowText() { return Qt::white; }

CounterResult atualizaContadores(const QList<DayRow> &firstRows, const QList<QDate> &week, const QDate &today,
                                 bool meusClientes, const Dashboard &previous)
{
    CounterResult r;
    r.dashboard = previous;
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
        r.dashboard = Dashboard{c.atrasados, c.agendamento, c.negativados, c.faltaAtender};
    };
    for (int i = 0; i < 7 && i < week.size(); ++i) {
        const DayRow *row = find(week[i]);
        r.dayCounts[size_t(i)] = row ? (meusClientes ? row->own.agendamento : row->all.agendamento) : 0;
        if (row && week[i] == today)
            takeDashboard(*row);
    }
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
    if (v.isEmpty() || v == QLatin1String("0"))
        return std::nullopt;
    return equality ? QVariant(v) : QVariant(QLatin1Char('%') + v + QLatin1Char('%'));
}

std::optional<SearchCondition> localizaRegistro(SearchItem item, const QString &typed)
{
    if (item == Data)
        return std::nullopt;
    SearchCondition c;
    switch (item) {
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
    return c;
}

bool showTradeName(int item, const QString &tipoNomeCliente)
{
    if (item == NomeFantasia)
        return true;
    if (item == RazaoSocial)
        return false;
    return tipoNomeCliente != QLatin1String("R");
}

AgentChoice agentChoice(int agentRows)
{
    if (agentRows <= 0)
        return AgentChoice::None;
    return agentRows == 1 ? AgentChoice::Single : AgentChoice::Choose;
}

} // namespace DeskLogic
