#pragma once
#include <QColor>

// Colour written as a 24-bit value in blue-green-red byte order (0x0000FF is red),
// as the ERP stores and the rules give them.
inline QColor bgrColor(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
