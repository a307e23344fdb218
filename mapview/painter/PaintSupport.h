#pragma once
// What the painter's passes share: their face, colours, the walk over a
// column's shown places, pixel access, the clip, the owner buffer they fill
// and the table of pixels for whole numbers. Not for callers of the painter:
// the build shows it only to the painter's own folder and, through
// mapview_painter_inside, to the tests of its passes.

#include "ChartDescription.h"
#include "PictureOwners.h"
#include "forms/Graphics.h"
#include "forms/QtColor.h"
#include "mapview/ChartGeometry.h"

#include <QImage>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace painting {

// The colour a point is drawn in: its own, or the series' own for clTeeColor.
inline TColor DrawColor(const SeriesDescription& series, TColor color)
{
    return color == clTeeColor ? series.seriesColor : color;
}

// Calls f with a column's arrays of numbers, as integers or as doubles,
// so that the loops over them are compiled for each.
template <class F>
void WithNumbers(const ColumnValues& values, int fields, F&& f)
{
    if (values.Whole()) {
        const std::int32_t* a[ColumnValues::kMaxFields] = {};
        for (int i = 0; i < fields; ++i)
            a[i] = values.Ints(i);
        f(a[0], a[1], a[2]);
    } else {
        const double* a[ColumnValues::kMaxFields] = {};
        for (int i = 0; i < fields; ++i)
            a[i] = values.Doubles(i);
        f(a[0], a[1], a[2]);
    }
}

// Calls f(place, point) for each shown place of a column and its latest
// point, in the order of painting.
template <class F>
void ForEachShown(const ColumnValues& values, F&& f)
{
    const std::uint32_t n = values.PlaceCount();
    const std::uint32_t* latest = values.Latest();
    for (std::uint32_t p = 0; p < n; ++p)
        if (!(latest[p] & ColumnValues::kGone))
            f(p, latest[p]);
}

inline const QRgb kBlack = qRgb(0, 0, 0);
inline const QRgb kGrey = ToQRgb(clGray);

// Direct pixel access with clipping to the image, for the thin lines.
class Pixels {
public:
    explicit Pixels(QImage& image)
        : bits_(reinterpret_cast<QRgb*>(image.bits())), stride_(image.bytesPerLine() / 4), width_(image.width()),
          height_(image.height())
    {}
    QRgb* Row(int y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(int x0, int y0, int x1, int y1, QRgb c) const
    {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width_ - 1);
        y1 = std::min(y1, height_ - 1);
        if (x0 > x1)
            return;
        for (int y = y0; y <= y1; ++y)
            std::fill(Row(y) + x0, Row(y) + x1 + 1, c);
    }
    // Dots of dot x dot pixels on a checkerboard of them, by the parity of
    // x / dot + y / dot: with dots of one pixel, every other pixel.
    void Dotted(int x0, int y0, int x1, int y1, QRgb c, int dot = 1) const
    {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width_ - 1);
        y1 = std::min(y1, height_ - 1);
        if (dot == 1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0 + ((x0 + y) & 1); x <= x1; x += 2)
                    Row(y)[x] = c;
            return;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (((x / dot + y / dot) & 1) == 0)
                    Row(y)[x] = c;
    }

private:
    QRgb* bits_;
    std::ptrdiff_t stride_;
    int width_;
    int height_;
};

// The inside of the plot frame within the image, inclusive.
struct Clip {
    int left, top, right, bottom;
    bool Empty() const { return left > right || top > bottom; }
    QRect Rect() const { return QRect(QPoint(left, top), QPoint(right, bottom)); }
};

// Where a pass records which point shows at each pixel (see PictureOwners),
// if anywhere, and the tag of the series it paints.
struct OwnerTarget {
    std::uint32_t* bits = nullptr;
    std::ptrdiff_t stride = 0;
    std::uint32_t tag = 0;
    std::uint32_t* Row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * stride; }
};

// What a pass paints into: the image, the view's layout, the inside of the
// frame within the image, and where the owners go.
struct PaintTarget {
    QImage& image;
    const ChartLayout& layout;
    Clip clip;
    OwnerTarget owners;
};

// The face of a pass over the series of one kind of marks.
class SeriesPass {
public:
    virtual ~SeriesPass() = default;
    // Paints every mark of the series that can show, as the plain drawing
    // would in index order, and records its owners when asked.
    virtual void Paint(const PaintTarget& target, const SeriesDescription& series) = 0;
    // Paints the marks with ids from firstNew on over a kept picture whose
    // owners the target holds; the chart's series tell which owner lies over which.
    virtual void Add(
        const PaintTarget& target, const ChartDescription& chart, const SeriesDescription& series, int firstNew) = 0;
};

// Whether a point of the series tagged tag, at X with its id, lies over the
// point that owns a pixel: a later series, a greater X, or at equal X added
// later. A NaN X sorts after every number.
bool LiesOver(const ChartDescription& chart, std::uint32_t tag, double x, std::uint32_t id, std::uint32_t owner);

// The drawing colours of the series' palette.
void TakePalette(const SeriesDescription& series, std::vector<QRgb>& palette);

// The pixels of the whole numbers lo..hi on one axis: a big map holds
// many points on few distinct values, and a look-up is cheaper than the
// rounding. Kept while the mapping stays.
class PixelTable {
public:
    // Makes the table cover lo..hi; false when that would not pay for
    // itself for the given number of points.
    bool Cover(const AxisMapping& mapping, double lo, double hi, std::size_t points);
    // A table of up to this many values is always made; a longer one only
    // up to four values per point, and never more than kLargest.
    static constexpr std::uint64_t kAlwaysMade = 65536;
    static constexpr std::uint64_t kValuesPerPoint = 4;
    static constexpr std::uint64_t kLargest = std::uint64_t{1} << 24;
    // The table as plain values, so that the painting loops keep them in
    // registers; no table when pixels is null.
    struct Lookup {
        const std::int32_t* pixels = nullptr;
        std::int64_t lo = 0;
    };
    Lookup View() const { return {pixels_.data(), lo_}; }
    std::int64_t Size() const { return hi_ - lo_ + 1; }

private:
    AxisMapping mapping_;
    std::int64_t lo_ = 0;
    std::int64_t hi_ = -1;
    std::vector<std::int32_t> pixels_;
};

// A value's pixel: from the table for a whole number when there is one.
template <class V>
std::int32_t Pixel(V v, const AxisMapping& mapping, PixelTable::Lookup table)
{
    if constexpr (std::is_same_v<V, std::int32_t>) {
        if (table.pixels)
            return table.pixels[v - table.lo];
    }
    return mapping.ToPixel(v);
}

}  // namespace painting
