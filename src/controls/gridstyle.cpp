/*
 * Builds the two shared grid colour sheets, which differ only in banded. Each is made once, on its
 * first call, and returned by reference. Colours written in hex go through bgrColor, and the rest
 * are Qt's named colours.
 */
#include "controls/gridstyle.h"
#include "rules/colors.h"

static GridStyleSheet makeSheet(bool banded)
{
    GridStyleSheet s;
    s.caption = QStringLiteral("Windows Standard");
    s.banded = banded;
    s.content = Qt::white;
    s.contentText = Qt::black;
    s.contentEven = bgrColor(0xEDF0F1);
    s.contentOdd = Qt::white;
    s.inactive = bgrColor(0x6A240A);
    s.inactiveText = Qt::white;
    s.selection = bgrColor(0x6A240A);
    s.selectionText = Qt::white;
    s.footer = bgrColor(0xC8D0D4);
    s.footerText = Qt::black;
    s.header = bgrColor(0xBCDEDE);
    s.indicator = bgrColor(0xC8D0D4);
    s.bandHeader = bgrColor(0xC8D0D4);
    s.bandHeaderText = Qt::black;
    return s;
}

namespace GridStyles {

const GridStyleSheet &Default()
{
    // A function-local static is built once, on the first call, even under concurrent calls.
    static const GridStyleSheet sheet = makeSheet(false);
    return sheet;
}

const GridStyleSheet &Default2()
{
    static const GridStyleSheet sheet = makeSheet(true);
    return sheet;
}

} // namespace GridStyles
