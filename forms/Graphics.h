#pragma once
// Colours as the form and the chart store them: 0x00BBGGRR, or a system
// colour with the top bit set.

#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clYellow = 0x0000FFFF;
constexpr TColor clGray = 0x00808080;
constexpr TColor clSilver = 0x00C0C0C0;
// Stands for a series' own colour; only the range anchors carry it.
constexpr TColor clTeeColor = 0x20000000;
// System colours, resolved when something is drawn.
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnHighlight = 0x80000014;
constexpr TColor clBtnShadow = 0x80000010;

constexpr std::uint8_t GetRValue(TColor c) { return c & 0xFF; }
constexpr std::uint8_t GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr std::uint8_t GetBValue(TColor c) { return (c >> 16) & 0xFF; }

// A system colour as plain 0x00BBGGRR (black for one the theme does not
// know); other colours pass unchanged.
TColor ColorToRGB(TColor color);
