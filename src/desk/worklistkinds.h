#pragma once
#include <QColor>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringView>
#include <array>

// The kinds of worklist row: the TIPO letters, the legend code and image, the
// colour, and the kind box, dashboard counter and legend item that stand for
// each. Everything the desk draws for a kind is read from this one table.
namespace WorklistKinds {

// The kind boxes above the worklist, left to right.
enum class Box { Agendados, Atrasados, SemAgenda, Vendas, SemVendas };
inline constexpr std::array<Box, 5> allBoxes{Box::Agendados, Box::Atrasados, Box::SemAgenda, Box::Vendas,
                                             Box::SemVendas};
// The dashboard counters, left to right.
enum class Counter { Atrasados, Agendados, SemVendas, FaltaAtender, Vendas };
inline constexpr int counterCount = 5;

// A box, counter or legend item standing for a kind. `at` is its place: the
// Box or Counter value, or the place in the legend; -1 when the kind has none.
struct Shown {
    int at = -1;
    QString caption;
    QLatin1String name; // object name of the widget
};

struct Kind {
    QLatin1String code;       // LEGENDA
    QLatin1String letters;    // TIPO letters drawn as this kind
    QColor color;             // text of its rows, and of its box, counter and legend item
    QColor imageColor;        // its image in the legend column
    bool blockable = true;    // a blocked client's row is drawn as BL instead
    Shown box;
    QLatin1String boxLetters; // TIPO letters its box lists
    Shown counter;
    Shown legend;
};

// The kinds, in the order of their images in the legend column.
const QList<Kind> &kinds();
// The kind drawn for a TIPO letter; NH for any other text.
const Kind &byLetter(QStringView tipo);
// The kind of a legend code; NH for any other text.
const Kind &byCode(QStringView code);
const Kind &byBox(Box box);
// The kind a row shows: BL when the client is blocked ("Bloqueado") and the
// kind of its letter is blockable, else the kind of its letter.
const Kind &ofRow(QStringView tipo, QStringView status);
// Image index of a kind in the legend column.
int imageOf(const Kind &kind);

// The widgets of one strip of the desk, left to right.
struct Item {
    int at;
    QString caption;
    QLatin1String name;
    QColor color;
};
QList<Item> boxItems();     // at: Box
QList<Item> counterItems(); // at: Counter
QList<Item> legendItems();

} // namespace WorklistKinds
