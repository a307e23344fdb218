#pragma once
// The one conversion of a stored colour to Qt's, for everything that draws.
// System colours are resolved first.

#include "Graphics.h"

#include <QColor>
#include <QRgb>

inline QRgb ToQRgb(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

inline QColor ToQColor(TColor color) { return QColor::fromRgb(ToQRgb(color)); }
