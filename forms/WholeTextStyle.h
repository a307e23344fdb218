#pragma once
// The controls' style: Qt's Fusion, with one mend for 16-bit screens.
//
// Qt 6.4's raster engine blits a glyph that is drawn without antialiasing
// (the controls' Tahoma is) into a 16-bit RGB picture with half the right row
// step: each second row of the glyph lands half the picture's width to the
// left, one row down. On a 16-bit X display the windows' backing store is
// such a picture, so every caption came out cut, and its lost rows showed
// inside the map. Into a 32-bit picture the same glyphs are right, so there
// a text is drawn into one first and the picture is copied over.

class QStyle;

// A new style over Fusion; the caller owns it.
QStyle* CreateWholeTextStyle();
