#pragma once
#include <QColor>
#include <QString>

// Colours of a grid style sheet (the shared "Windows Standard" sheets).
struct GridStyleSheet {
    QString caption;
    QColor content, contentText;
    QColor contentEven, contentOdd;
    QColor selection, selectionText;
    QColor inactive, inactiveText;
    QColor footer, footerText;
    QColor header;
    QColor indicator;
    QColor bandHeader, bandHeaderText; // banded sheet only
    bool banded = false;
};

// The shared sheets: "Default" plain, "Default2" banded.
namespace GridStyles {
const GridStyleSheet &Default();
const GridStyleSheet &Default2();
} // namespace GridStyles
