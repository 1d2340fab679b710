/*
 * Holds one static table of the six worklist kinds, in the order of their legend images, and
 * answers every per-kind question from it. Rows are matched to a kind by TIPO letter, legend code
 * or box, and ofRow adds the blocked-client override. NH is the last entry and the fallback for
 * any unknown letter or code. The strip builders gather each kind's box, counter or legend entry
 * that has a place, and sort by that place.
 */
#include "desk/worklistkinds.h"
#include "rules/colors.h"

#include <algorithm>

namespace WorklistKinds {

const QList<Kind> &kinds()
{
    // In image order: VR, SV, AT, AG, BL, NH → 0..5.
    static const QList<Kind> table{
        {.code = QLatin1String("VR"), .letters = QLatin1String("M"),
         .color = QColor(Qt::blue), .imageColor = QColor(Qt::blue), .blockable = false,
         .box = {int(Box::Vendas), QStringLiteral("Vendas"), QLatin1String("ckbVendas")},
         .boxLetters = QLatin1String("MXZ"),
         .counter = {int(Counter::Vendas), QStringLiteral("Vendas"), QLatin1String("lblVendas")},
         .legend = {2, QStringLiteral("Venda Realizada"), {}}},
        {.code = QLatin1String("SV"), .letters = QLatin1String("L"),
         .color = bgrColor(0x0196C0), .imageColor = bgrColor(0x0196C0), .blockable = false,
         .box = {int(Box::SemVendas), QStringLiteral("Sem Vendas"), QLatin1String("ckbSemVendas")},
         .boxLetters = QLatin1String("L"),
         .counter = {int(Counter::SemVendas), QStringLiteral("Sem Vendas"), QLatin1String("lblSemVendas")},
         .legend = {3, QStringLiteral("Atendimento / SEM VENDA"), {}}},
        {.code = QLatin1String("AT"), .letters = QLatin1String("B"),
         .color = bgrColor(0xFF0080), .imageColor = bgrColor(0xFF0080), .blockable = true,
         .box = {int(Box::Atrasados), QStringLiteral("Atrasados"), QLatin1String("ckbAtrasados")},
         .boxLetters = QLatin1String("B"),
         .counter = {int(Counter::Atrasados), QStringLiteral("Atrasados"), QLatin1String("lblAtrasados")},
         .legend = {0, QStringLiteral("Agendamento Atrasado"), {}}},
        // C is drawn as scheduled but listed by "Sem Agenda"
        {.code = QLatin1String("AG"), .letters = QLatin1String("AC"),
         .color = bgrColor(0x006200), .imageColor = bgrColor(0x006200), .blockable = true,
         .box = {int(Box::Agendados), QStringLiteral("Agendados"), QLatin1String("ckbAgendados")},
         .boxLetters = QLatin1String("A"),
         .counter = {int(Counter::Agendados), QStringLiteral("Agendados"), QLatin1String("lblAgendados")},
         .legend = {1, QStringLiteral("Agendados"), {}}},
        // a status, not a letter: see ofRow
        {.code = QLatin1String("BL"), .letters = {},
         .color = QColor(Qt::red), .imageColor = QColor(Qt::red), .blockable = false,
         .box = {}, .boxLetters = {}, .counter = {},
         .legend = {4, QStringLiteral("Clientes Bloqueados"), {}}},
        // every other letter; X and Z are listed by "Vendas"
        {.code = QLatin1String("NH"), .letters = QLatin1String("NXZ"),
         .color = QColor(Qt::black), .imageColor = QColor(Qt::gray), .blockable = true,
         .box = {int(Box::SemAgenda), QStringLiteral("Sem Agenda"), QLatin1String("ckbSemAgenda")},
         .boxLetters = QLatin1String("NC"), .counter = {}, .legend = {}},
    };
    return table;
}

static const Kind &other()
{
    // NH must stay the last kind for this fallback to hold.
    return kinds().last();
}

const Kind &byLetter(QStringView tipo)
{
    // Only one-character text is looked up, so "" or "AB" gives NH. "C" is found in AG's letters
    // and is drawn as scheduled, though NH's box lists it.
    if (tipo.size() == 1) {
        for (const Kind &k : kinds())
            if (k.letters.contains(tipo.front()))
                return k;
    }
    return other();
}

const Kind &byCode(QStringView code)
{
    for (const Kind &k : kinds())
        if (code == k.code)
            return k;
    return other();
}

const Kind &byBox(Box box)
{
    for (const Kind &k : kinds())
        if (k.box.at == int(box))
            return k;
    // Each Box value has exactly one kind whose box.at equals it (AG, AT, NH, VR, SV). BL has
    // none, with at -1.
    Q_UNREACHABLE();
}

const Kind &ofRow(QStringView tipo, QStringView status)
{
    const Kind &k = byLetter(tipo);
    // Only AT, AG and NH are blockable. For example, "B" with "Bloqueado" gives BL, while "M" with
    // "Bloqueado" stays VR.
    if (k.blockable && status == QLatin1String("Bloqueado"))
        return byCode(u"BL");
    return k;
}

int imageOf(const Kind &kind)
{
    // Pointer difference into the table, so the kind must be a reference obtained from kinds().
    // For example, byCode(u"BL") gives 4.
    return int(&kind - kinds().constData());
}

// part selects box, counter or legend on each kind. Kinds whose entry has at -1 are left out, and
// each item takes its kind's color.
static QList<Item> strip(Shown Kind::*part)
{
    QList<Item> items;
    for (const Kind &k : kinds()) {
        const Shown &s = k.*part;
        if (s.at >= 0)
            items << Item{s.at, s.caption, s.name, k.color};
    }
    return items;
}

static QList<Item> sorted(QList<Item> items)
{
    // std::sort is not stable, but within each strip the places are distinct, so the order is
    // fixed. The legend, for instance, comes out as AT 0, AG 1, VR 2, SV 3, BL 4.
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.at < b.at; });
    return items;
}

QList<Item> boxItems()
{
    return sorted(strip(&Kind::box));
}

QList<Item> counterItems()
{
    // The kinds fill counters 0, 1, 2 and 4, and this item fills Counter::FaltaAtender (3), so the
    // sorted strip has one item per Counter value.
    QList<Item> items = strip(&Kind::counter);
    // the schedules of today still to attend count no kind of their own
    items << Item{int(Counter::FaltaAtender), QStringLiteral("Falta Atender"), QLatin1String("lblFaltaAtender"),
                  QColor(Qt::black)};
    return sorted(items);
}

QList<Item> legendItems()
{
    return sorted(strip(&Kind::legend));
}

} // namespace WorklistKinds
