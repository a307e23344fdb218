#pragma once
// The drawing of the map view into a QImage: one function for the screen,
// the exported file and the tests.
//
// Drawn, in this order: the background in the chart's colour with its bevel,
// the plot frame (and the back wall when its brush is solid), the grid, axis
// lines, ticks and labels of the bottom and left axes, then the series in
// their order: a point series as its squares (TPointSeries::Pointer, black
// 1-pixel border), an arrow series as its arrows (pen of Pointer.Pen.Width,
// open V head of ArrowHeight x ArrowWidth). Line series are not drawn (the
// map's are invisible anchors). Series marks, titles and legends are not
// drawn. Squares and arrows are clipped to the inside of the plot frame.
//
// Two methods give the same pixels: Plain paints every square and arrow in
// index order with QPainter; Fast skips what cannot show and composes the
// rest directly in the image's pixels. Plain exists to check Fast against.

#include "ChartGeometry.h"
#include "forms/Graphics.h"

#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

class TChart;
class TChartSeries;
class TPointSeries;
class TArrowSeries;
class QPainter;
class SquarePass;
class ArrowPass;

enum class ChartPaintMethod { Fast, Plain };

// The label font: "Arial" 8 pt, not antialiased, at the given dots per inch.
QFont ChartLabelFont(double dpi = 96);
LabelMetrics MetricsOf(const QFont& font);

// Draws one arrow with QPainter: the shaft from start to end and the two
// barbs, all with a solid round-capped pen. Draws nothing when both ends
// are the same pixel.
void DrawArrow(
    QPainter& painter, int sx, int sy, int ex, int ey, QRgb color, int penWidth, int headLength, int headWidth);

// Arrow ends in whole pixels as doubles, however far off the view they lie.
struct ExactArrow {
    double sx, sy, ex, ey;
};
// Ends beyond this many pixels from the image's origin are clipped by us
// before QPainter sees them.
constexpr double kDirectCoordinate = 32768;
bool NeedsClipping(const ExactArrow& arrow);
// Draws an arrow within the view: as DrawArrow when its ends are near,
// otherwise its shaft cut to the view so that it keeps its direction, and
// its head only when the tip is near.
void DrawExactArrow(QPainter& painter, const ExactArrow& arrow, const QRect& view, QRgb color, int penWidth,
    int headLength, int headWidth);

// Which point shows at each pixel of a kept picture, so that points added
// later can be painted over it alone: 0 for none, else the series' place in
// the chart plus one in the top four bits and the point's id below.
struct PictureOwners {
    static constexpr int kIdBits = 28;
    static constexpr std::uint32_t kIdMask = (1u << kIdBits) - 1;
    static constexpr int kMaxSeries = 15;
    static std::uint32_t TagOf(int slot) { return static_cast<std::uint32_t>(slot + 1) << kIdBits; }
    static int SlotOf(std::uint32_t tag) { return static_cast<int>(tag >> kIdBits) - 1; }
    // False when the picture was drawn without them or they cannot hold its points.
    bool valid = false;
    std::ptrdiff_t stride = 0;
    std::vector<std::uint32_t> pixels;
};

class ChartPainter {
public:
    ChartPainter();
    ~ChartPainter();

    // Draws the whole view of the chart into the image (Format_RGB32 or
    // Format_ARGB32), filling all of it. The layout is that of the image's size.
    // With owners, the fast drawing also records which point shows at each pixel.
    void Paint(QImage& image, const TChart& chart, ChartPaintMethod method = ChartPaintMethod::Fast,
        PictureOwners* owners = nullptr);
    // Paints the points added since a Paint with owners, the ranges and look
    // unchanged: those with ids from firstNew[i] on in the chart's series i.
    // Each pixel a new point covers takes it only where it lies over the
    // pixel's owner in the order of painting, so the picture is the same as
    // a whole new Paint.
    void PaintAdded(QImage& image, const TChart& chart, PictureOwners& owners, const std::vector<int>& firstNew);

    // Below this many visible squares they are drawn one by one.
    static constexpr int kDirectMarkerLimit = 1500;
    // Up to this many visible squares are listed rather than put in a grid first.
    static constexpr std::size_t kListedMarkers = 65536;
    // Arrow shapes up to this many pixels across are kept and copied; larger ones are drawn with QPainter.
    static constexpr int kLargestStamp = 2048;
    // Arrow shapes up to this many pixels across are kept in a table rather than a map.
    static constexpr int kNearShape = 64;
    // Arrows this short are merged with an equal one painted later through a table.
    static constexpr int kSeenShape = 3;

private:
    std::unique_ptr<SquarePass> squares_;
    std::unique_ptr<ArrowPass> arrows_;
};
