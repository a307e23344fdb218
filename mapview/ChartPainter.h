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
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TChart;
class TChartSeries;
class TPointSeries;
class TArrowSeries;
class ColumnValues;
class QPainter;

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
    struct Clip {
        int left, top, right, bottom;  // inclusive
    };
    // The pixels of one arrow shape, as runs relative to its start pixel.
    struct Run {
        std::int16_t dy, x0, x1;
    };
    struct Span {
        std::int32_t offset;
        int length;
    };
    struct Stamp {
        std::vector<Run> runs;
        int minDy = 0, maxDy = 0, minDx = 0, maxDx = 0;
        // The runs as their first pixel's offset from the start pixel, for images of this stride.
        std::ptrdiff_t stride = 0;
        std::vector<Span> spans;
    };
    // An arrow to paint: its start pixel and shape, or kFarArrow in dx and
    // its place in farArrows_ in dy.
    struct Arrow {
        std::int32_t sx, sy, dx, dy;
        QRgb color;
        std::uint32_t id;
    };
    static constexpr std::int32_t kFarArrow = INT32_MIN;
    std::vector<ExactArrow> farArrows_;

    static Clip ClipOf(const ChartLayout& layout, const QImage& image);
    bool LiesOver(const TChart& chart, double x, std::uint32_t id, std::uint32_t owner) const;
    void AddSquares(QImage& image, const TChart& chart, const TPointSeries& series, const ChartLayout& layout,
        const Clip& clip, int firstNew);
    void AddArrows(QImage& image, const TChart& chart, const TArrowSeries& series, const ChartLayout& layout,
        const Clip& clip, int firstNew);
    void UseStamps(int pen, int headLength, int headWidth);
    void PaintBackground(QImage& image, const TChart& chart, const ChartLayout& layout);
    void PaintAxes(QImage& image, const ChartLayout& layout, const QFont& font);

    void PlainMarkers(QPainter& painter, const TPointSeries& series, const ChartLayout& layout, const Clip& clip);
    void PlainArrows(QPainter& painter, const TArrowSeries& series, const ChartLayout& layout, const Clip& clip);

    void FastMarkers(QImage& image, const TPointSeries& series, const ChartLayout& layout, const Clip& clip);
    void FastArrows(QImage& image, const TArrowSeries& series, const ChartLayout& layout, const Clip& clip);
    Stamp* StampFor(int dx, int dy);
    void Blit(QRgb* bits, std::ptrdiff_t stride, Stamp& stamp, const Arrow& arrow, const Clip& clip);
    // Draws a shape with QPainter and takes its pixels as the owner's.
    void PaintThroughMask(QImage& image, const Clip& clip, QRgb color, std::uint32_t owner,
        const std::function<void(QPainter&)>& draw, const std::function<bool(std::uint32_t)>& wins = {});
    std::uint32_t* OwnerRow(int y) const { return ownerBits_ + static_cast<std::ptrdiff_t>(y) * ownerStride_; }
    // The owners being filled by this paint, if any, and the tag of the series being painted.
    std::uint32_t* ownerBits_ = nullptr;
    std::ptrdiff_t ownerStride_ = 0;
    std::uint32_t ownerTag_ = 0;
    QImage mask_;
    // The drawing colours of the series' palette.
    void TakePalette(const TChartSeries& series);
    void NumberShownSquares(int gw, int gh, std::uint32_t rank);

    // The pixels of the whole numbers lo..hi on one axis: a big map holds
    // many points on few distinct values, and a look-up is cheaper than the
    // rounding. Kept while the mapping stays.
    class PixelTable {
    public:
        // Makes the table cover lo..hi; false when that would not pay for
        // itself for the given number of points.
        bool Cover(const AxisMapping& mapping, double lo, double hi, std::size_t points);
        // The table as plain values, so that the painting loops keep them in
        // registers; no table when pixels is null.
        struct Lookup {
            const std::int32_t* pixels = nullptr;
            std::int64_t lo = 0;
        };
        Lookup View() const { return {pixels_.data(), lo_}; }

    private:
        AxisMapping mapping_;
        std::int64_t lo_ = 0;
        std::int64_t hi_ = -1;
        std::vector<std::int32_t> pixels_;
    };
    PixelTable tableX_;
    PixelTable tableY_;

    // Kept between paints so that repaints do not allocate.
    std::vector<QRgb> paletteRgb_;
    // Square centres: the rank of the last square at each cell, all zero between paints.
    std::vector<std::uint32_t> grid_;
    std::vector<QRgb> gridColor_;
    std::vector<std::uint32_t> gridId_;
    struct Direct {
        std::uint32_t cell;
        QRgb rgb;
        std::uint32_t id;
    };
    std::vector<Direct> direct_;
    std::vector<std::uint64_t> shown_;
    std::vector<std::uint32_t> shownBefore_;
    std::vector<std::uint32_t> rowMax_;
    std::vector<std::uint32_t> colG_;
    std::vector<std::uint32_t> colH_;
    // The squares that can show, in the order of painting: centre in grid cells, colour.
    struct Shown {
        int x, y;
        QRgb rgb;
        std::uint32_t id;
    };
    std::vector<Shown> shownSquares_;
    // A set of non-zero keys that empties in constant time.
    class KeySet {
    public:
        void Clear()
        {
            if (++generation_ == 0) {
                std::fill(generations_.begin(), generations_.end(), 0);
                generation_ = 1;
            }
            used_ = 0;
        }
        // False when the key was there already.
        bool Insert(std::uint64_t key)
        {
            if (2 * (used_ + 1) > keys_.size())
                Grow();
            std::size_t i = Slot(key);
            while (generations_[i] == generation_) {
                if (keys_[i] == key)
                    return false;
                i = (i + 1) & (keys_.size() - 1);
            }
            keys_[i] = key;
            generations_[i] = generation_;
            ++used_;
            return true;
        }

    private:
        // Fibonacci hashing: the top bits of the product depend on every bit of the key.
        std::size_t Slot(std::uint64_t key) const
        {
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
        }
        void Grow()
        {
            std::vector<std::uint64_t> keys;
            for (std::size_t i = 0; i < keys_.size(); ++i)
                if (generations_[i] == generation_)
                    keys.push_back(keys_[i]);
            bits_ = keys_.empty() ? 10 : bits_ + 1;
            keys_.assign(std::size_t{1} << bits_, 0);
            generations_.assign(keys_.size(), 0);
            generation_ = 1;
            used_ = 0;
            for (std::uint64_t key : keys)
                Insert(key);
        }
        std::vector<std::uint64_t> keys_;
        std::vector<std::uint32_t> generations_;
        std::uint32_t generation_ = 1;
        std::size_t used_ = 0;
        int bits_ = 10;
    };
    KeySet shapes_;
    // The short shapes seen in one pixel column, a word of bits per start row.
    std::vector<std::uint64_t> seen_;
    std::vector<Arrow> arrows_;
    std::vector<const ColumnValues*> columns_;
    std::vector<double> columnX_;

    // Arrow shapes by (dx, dy), for the pen and head they were made with.
    int stampPen_ = -1, stampHeadLength = -1, stampHeadWidth = -1;
    std::vector<std::unique_ptr<Stamp>> nearStamps_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Stamp>> farStamps_;
};
