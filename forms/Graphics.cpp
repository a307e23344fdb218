#include "Graphics.h"

TColor ColorToRGB(TColor color)
{
    // The system colours of a default desktop theme.
    switch (color) {
    case clBtnFace:
        return 0x00F0F0F0;
    case clWindowText:
        return 0x00000000;
    case clBtnHighlight:
        return 0x00FFFFFF;
    case clBtnShadow:
        return 0x00A0A0A0;
    default:
        return color & 0x80000000u ? 0x00000000 : color;
    }
}
