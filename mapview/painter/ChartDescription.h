#pragma once
// What the painter draws, as plain values: the chart hands one over for
// each drawing, and the painter reads nothing else. The points stay where
// their series keep them; a description only points at them, so it is
// valid while the chart is unchanged.

#include "forms/Graphics.h"
#include "mapview/ChartGeometry.h"
#include "mapview/store/PointOrder.h"

#include <QFont>
#include <vector>

// The smallest and largest value of one list of a series, ignoring NaN;
// only valid when it holds at least one number.
struct ValueSpan {
    bool hasNumbers = false;
    double min = 0;
    double max = 0;
};

// How a series shows: as squares, as arrows, or not at all (the map's line
// series are invisible anchors).
enum class SeriesMarks { None, Squares, Arrows };

struct SeriesDescription {
    SeriesMarks marks = SeriesMarks::None;
    bool active = true;
    // The points, in the series' order. Whoever describes a series sets it:
    // the painter reads it for every series it is handed.
    const PointOrder* order = nullptr;
    // The colour of points added with clTeeColor.
    TColor seriesColor = clRed;
    // The pointer: whether squares show, their half sizes (an arrow's head
    // width and length), the pen's colour (a square's border) and width (an
    // arrow's line).
    bool pointerVisible = true;
    int horizSize = 4;
    int vertSize = 4;
    TColor penColor = clBlack;
    int penWidth = 1;
    // The width of a square's border.
    int borderWidth = 1;
    // The lists' spans: X, Y and for arrows the end's X and Y.
    ValueSpan x, y, endX, endY;
    // The largest |end X - start X| of an arrow.
    double reachX = 0;

    int Count() const { return order->Count(); }
    int ArrowWidth() const { return horizSize; }
    int ArrowHeight() const { return vertSize; }
};

// The bevel around the whole picture.
enum class Bevel { None, Lowered, Raised };

struct ChartDescription {
    // The axis ranges in force.
    ChartRanges ranges;
    // How many of the image's pixels a pixel of the picture at ratio 1
    // takes: the screen's device pixels per pixel of the chart's layout.
    // Every length here (the font, the bevel, the marks' sizes and widths)
    // is given at ratio 1; the painter draws each at this ratio.
    double ratio = 1;
    QFont labelFont;
    // How the labels write their numbers.
    NumberSeparators separators;
    // The background: its colour, its outer bevel, and the back wall's
    // brush, which fills the plot when solid.
    TColor color = clBtnFace;
    Bevel bevelOuter = Bevel::Raised;
    int bevelWidth = 1;
    bool backWallSolid = true;
    TColor backWallColor = clWhite;
    // In the order of painting.
    std::vector<SeriesDescription> series;
};
