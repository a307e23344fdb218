#pragma once
// The geometry of the map view as small pure functions: the fitted range,
// chart coordinates to pixels and back, the plot rectangle, the axis label
// step and texts, the arrow head. The painter, the mouse handling and the
// tests all use these, so there is one answer to "where is this pixel".

#include <QPoint>
#include <QRect>
#include <QString>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

struct AxisRange {
    double min = 0;
    double max = 0;
    bool operator==(const AxisRange&) const = default;
};

// The ranges of both axes (the fitted ones: FitRanges in Series.h).
struct ChartRanges {
    AxisRange x;
    AxisRange y;
};

// Rounds to the nearest whole number, halves away from zero; clamped to
// +-2^30 so that far-off points stay representable as pixels.
inline std::int32_t RoundPixel(double v)
{
    constexpr double limit = 1073741824.0;
    if (!(v > -limit))
        return v != v ? 0 : -static_cast<std::int32_t>(limit);
    if (v > limit)
        return static_cast<std::int32_t>(limit);
    auto t = static_cast<std::int64_t>(v);
    const double f = v - static_cast<double>(t);
    if (f >= 0.5)
        ++t;
    else if (f <= -0.5)
        --t;
    return static_cast<std::int32_t>(t);
}

// Rounds to the nearest whole number, halves away from zero, in doubles.
inline double RoundHalfAway(double v) { return std::round(v); }

// A length of the picture at ratio 1 (a width, a size, a tick) in the
// pixels of a picture drawn at another ratio: rounded, halves away from
// zero, keeping its sign; a length that is not 0 stays at least a pixel.
// At ratio 1 every length is what it is, so that picture never changes.
inline int ScaledLength(int length, double ratio)
{
    if (ratio == 1 || length == 0)
        return length;
    const std::int32_t scaled = RoundPixel(std::fabs(double(length)) * ratio);
    const int magnitude = scaled < 1 ? 1 : scaled;
    return length < 0 ? -magnitude : magnitude;
}

// One axis of the plot: the value min sits on pixel origin, max on origin +
// direction * span (direction -1 for the Y axis, which grows upwards).
struct AxisMapping {
    AxisRange range;
    int origin = 0;
    int span = 1;
    int direction = 1;

    // origin + direction * round((v - min) * span / (max - min))
    std::int32_t ToPixel(double v) const
    {
        return origin + direction * RoundPixel((v - range.min) * span / (range.max - range.min));
    }
    // The same pixel without the clamp, for a point however far off the view;
    // not a number when the range is.
    double ExactPixel(double v) const
    {
        return origin + direction * RoundHalfAway((v - range.min) * span / (range.max - range.min));
    }
    // The value whose pixel is p, exact (no rounding), so ToPixel(FromPixel(p)) == p.
    double FromPixel(double p) const { return range.min + (p - origin) * direction * (range.max - range.min) / span; }
    // How many chart units one pixel is.
    double UnitsPerPixel() const { return (range.max - range.min) / span; }
};

// The fewest representable doubles per pixel with which every pixel of an
// axis keeps values of its own: FromPixel and ToPixel then give each pixel
// back (one per pixel does not always).
constexpr double kDoublesPerPixel = 2;

// The range that a zoom or a scroll sets on an axis at most pixels long.
// A range so narrow that its pixels cannot be told apart (too few doubles
// across it, or none) would collapse the view onto one edge; it becomes
// instead the narrowest range that still maps every pixel apart, around
// its own middle. So a zoom goes as deep as the numbers allow and stops
// there, keeping what the user zoomed onto in the middle; refusing the
// whole zoom would leave the view up to a zoom's factor short of that.
// Other ranges, and ranges that are not numbers, are returned as they are.
AxisRange KeepPixelsApart(AxisRange range, int pixels);

// The frame of the plot rectangle, inclusive pixel edges, and the width of
// its line inwards from them; markers and arrows are clipped to the pixels
// inside that line.
struct PlotRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int frame = 1;
    int InsideLeft() const { return left + frame; }
    int InsideTop() const { return top + frame; }
    int InsideRight() const { return right - frame; }
    int InsideBottom() const { return bottom - frame; }
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool operator==(const PlotRect&) const = default;
};

// The outer margin of the chart: 3 % of the width at the left and right,
// 4 % of the height at the top and bottom, each rounded.
int ChartMarginX(int width);
int ChartMarginY(int height);

// How the labels write the groups of thousands and the decimals of a
// number; by default a non-breaking space and a decimal comma.
struct NumberSeparators {
    QString group = QString(QChar(0x00A0));
    QString decimal = QStringLiteral(",");
    bool operator==(const NumberSeparators&) const = default;
};
// The separators of a numeric locale, named as LC_NUMERIC names one
// ("de_DE.UTF-8"): that locale's own. Where none is named, or "C" or
// "POSIX" (which hold no convention of a people), the default ones.
NumberSeparators SeparatorsOfLocale(const QString& name);

// The value labels' text: "#,##0.###" written with the given separators.
QString FormatAxisLabel(double value, const NumberSeparators& separators = {});

// Nice label steps: 1, 2, 2.5 and 5 times a power of ten, from 0.001 up
// (0.0025 would need a fourth decimal). The smallest of them >= v.
double NiceStepAtLeast(double v);
// The next nice step after step.
double NextNiceStep(double step);
// The labels of a range: the multiples of step from min to max.
std::vector<double> LabelValues(AxisRange range, double step);
// The smallest nice step whose labels are at least needed(step) pixels apart
// on an axis of the given pixel length.
double ChooseLabelStep(AxisRange range, int pixels, const std::function<int(double step)>& needed);

// How the label texts are written and measure, so the layout can be
// computed without a font.
struct LabelMetrics {
    int height = 13;
    std::function<int(const QString&)> width;
    // The pixels a text inks, from its origin on the baseline. Without it a
    // text inks no more than the box that it advances over.
    std::function<QRect(const QString&)> ink;
    int ascent = 10;
    NumberSeparators separators;
};

// Lengths of the axis furniture at ratio 1, in pixels.
constexpr int kAxisLineWidth = 2;
constexpr int kMajorTick = 4;
constexpr int kMinorTick = 2;
constexpr int kMinorTicksBetween = 3;
constexpr int kLabelGap = 1;

// The lengths of the frame and the axes in a picture's own pixels: a thin
// line (the plot frame, the bevel, a grid line, a tick's width), the axis
// line, the ticks and the gap before the labels.
struct ChartLengths {
    int line = 1;
    int axisLine = kAxisLineWidth;
    int majorTick = kMajorTick;
    int minorTick = kMinorTick;
    int labelGap = kLabelGap;
    // How far the axis line reaches outside the frame.
    int AxisOutside() const { return axisLine - line; }
    bool operator==(const ChartLengths&) const = default;
};
// Each of them at a ratio.
ChartLengths LengthsAtRatio(double ratio);

struct AxisLayout {
    AxisMapping mapping;
    double step = 1;
    std::vector<double> labels;
    // The values of the small ticks: kMinorTicksBetween evenly between each
    // two neighbouring labels, none beyond the first or last label.
    std::vector<double> minorTicks;
    // Each label's text and where it is drawn: the origin of the text on its
    // baseline. The inked pixels keep a pixel clear of the ticks.
    std::vector<QString> texts;
    std::vector<QPoint> origins;
};
std::vector<double> MinorTickValues(const std::vector<double>& labels, double step);

// Everything the painter and the mouse need to know about where things go.
struct ChartLayout {
    int width = 0;
    int height = 0;
    PlotRect plot;
    AxisLayout x;
    AxisLayout y;
    // Largest width of a left label, ink included: they are right-aligned
    // against the ticks.
    int yLabelWidth = 0;
    // The lengths it was laid out with.
    ChartLengths lengths;
};

ChartLayout ComputeLayout(
    int width, int height, const ChartRanges& ranges, const LabelMetrics& metrics, const ChartLengths& lengths = {});

// Arrow heads: the two barb ends of an arrow whose shaft runs from (0, 0) to
// (dx, dy) in pixels. Each barb ends min(round(length), headLength) pixels
// back from the tip along the shaft and headWidth / 2 pixels to its side,
// rounded to whole pixels. Only meaningful for a shaft of non-zero length.
struct ArrowHead {
    int x1, y1, x2, y2;
};
ArrowHead ArrowBarbs(int dx, int dy, int headLength = 10, int headWidth = 10);
// The same barb ends for a shaft of any length, as offsets from the tip.
ArrowHead ArrowBarbsFromTip(double dx, double dy, int headLength = 10, int headWidth = 10);
