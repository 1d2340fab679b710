#pragma once
#include "desk/worklistkinds.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

// Rules of the desk's worklist that need no screen: the week strip, the kind
// boxes, the day filter, the counters, the colours and the search.
namespace DeskLogic {

// ---- week strip ----
// Sunday..Saturday of the week holding `today`.
QList<QDate> currentWeek(const QDate &today);
// Weekday number of a date: 1 = Sunday … 7 = Saturday.
int weekdayNumber(const QDate &d);

struct WeekStrip {
    QList<QDate> dates;      // Sunday..Saturday
    bool previousEnabled;    // the desk never goes before the current week
    bool selectToday;        // today's panel is selected (current week)
    bool emptyList;          // no day selected: nothing is listed until a click
};
enum class WeekMove { Current, Next, Previous }; // the previous week is never before the current one
WeekStrip montaSemana(WeekMove move, const QDate &today, const QList<QDate> &shown);
bool isCurrentWeek(const QList<QDate> &shown, const QDate &today);

// ---- kind boxes and the day filter ----
struct KindBoxes {
    bool agendados = true;
    bool atrasados = true;
    bool semAgenda = true;
    bool vendas = true;
    bool semVendas = true;
    bool checked(WorklistKinds::Box box) const;
    void setChecked(WorklistKinds::Box box, bool checked);
};
enum class ScheduleBox { Agendados, Atrasados, SemAgenda };
// The boxes after one of the three schedule boxes was unchecked: at least one stays
// checked ("Sem Agenda" again, or "Agendados" when "Sem Agenda" was the one unchecked).
KindBoxes keepOneScheduleBox(KindBoxes boxes, ScheduleBox unchecked);
// Kinds listed for the checked boxes; {"0"} (nothing matches) when none is checked.
QStringList kindsFor(const KindBoxes &boxes);

struct DayFilter {
    QStringList kinds;
    std::optional<QDate> day; // absent while a search is typed: the search covers the week
    bool attendanceBandVisible;
};
DayFilter filtraDia(const KindBoxes &boxes, const QDate &day, bool searchEmpty, const QDate &today);

// ---- legend and colours ----
QString legenda(const QString &tipo, const QString &status);
int legendImage(const QString &legenda); // VR, SV, AT, AG, BL, NH → 0..5
QColor rowTextColor(const QString &tipo, const QString &status);
QColor selectedRowBackground();
QColor selectedRowText();

// ---- counters ----
struct Counters {
    double agendamento = 0;  // QTDE_AGENDAMENTO_DATA
    double faltaAtender = 0; // FALTA_ATENDER
    double atrasados = 0;    // QTDE_ATRASADOS_DATA
    double negativados = 0;  // QTDE_NEGATIVADOS_DATA
};
// The counters of the worklist rows of one DATA_AGENDA_FILTRO.
struct DayRow {
    QDate dataAgendaFiltro;
    Counters own; // the operator's clients
    Counters all; // T_ columns
};
// Counts one worklist row of the day: its kind, its schedule date (null when
// none), whether the client is the operator's, and the day the list was read.
void countRow(DayRow &day, const QString &tipo, const QDate &dataAgenda, bool meuCliente, const QDate &hoje);
struct Dashboard {
    double atrasados = 0, agendados = 0, semVendas = 0, faltaAtender = 0;
};
struct CounterResult {
    std::array<double, 7> dayCounts{};
    Dashboard dashboard;
};
// Day counts of the shown week and today's dashboard, from the first row of each
// date; the dashboard keeps `previous` when no row is dated today.
CounterResult atualizaContadores(const QList<DayRow> &firstRows, const QList<QDate> &week, const QDate &today,
                                 bool meusClientes, const Dashboard &previous);
// Count label colour: silver when 0 or less, grey otherwise.
QColor countColor(double count);
// A day panel can be picked when its date is today or later.
bool dayEnabled(const QDate &day, const QDate &today);

// ---- search ----
enum SearchItem { Codigo = 0, CNPJ, NomeFantasia, RazaoSocial, AgenteUltimaCompra, Cidade, Data };
QStringList searchItems();
struct SearchCondition {
    QString field;
    bool equality = false;
    QVariant value; // like: wrapped in "%"
    // Further "like" values any of which also finds the row: a tax id typed with
    // or without its mask finds it stored either way.
    QVariantList alternatives;
};
// The value searched for a typed text: trimmed, wrapped in "%" for "like"; none
// when the text is empty or "0".
std::optional<QVariant> searchValue(bool equality, const QString &typed);
// The grid condition for the typed text; none when the text is empty or "0".
std::optional<SearchCondition> localizaRegistro(SearchItem item, const QString &typed);

// Which name column shows: 2 trade name, 3 legal name, else by the company's type.
bool showTradeName(int item, const QString &tipoNomeCliente);

// ---- agent selection ----
enum class AgentChoice { None, Single, Choose };
struct ChosenAgent {
    double codigo = 0; // CODIGO_REPRESENTANTE
    QString nome;
};
AgentChoice agentChoice(int agentRows);
extern const char *const NoAgentMessage;

} // namespace DeskLogic
