/*
 * Paints a chart into a 32-bit image: background, axes, then the active series in index order,
 * either with plain QPainter calls or by a fast path that writes pixels itself and skips what
 * later points cover. The fast path can also note, for each pixel, which point owns it; PaintAdded
 * later uses those notes to lay new points into the finished picture at the right depth. Both
 * paths and PaintAdded take their places from ComputeLayout, so they agree on the pixels. The
 * owner pointer, stride and tag are members set for the length of one paint. Arrow shapes are kept
 * as stamps between paints, and UseStamps must run before StampFor, because the stamps hold for
 * one pen and head size.
 */
#include "ChartPainter.h"

#include "Series.h"
#include "TChart.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// ColorToRGB comes first because a TColor may name a system colour instead of holding one. The
// parts are then moved one by one, since red and blue lie in opposite places in a TColor and a
// QRgb.
QRgb Rgb(TColor color)
{
    const TColor c = ColorToRGB(color);
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The colour a point is drawn in: its own, or the series' own for clTeeColor.
TColor DrawColor(const TChartSeries& series, TColor color) { return color == clTeeColor ? series.SeriesColor : color; }

// Calls f with a column's arrays of numbers, as integers or as doubles,
// so that the loops over them are compiled for each.
template <class F>
void WithNumbers(const ColumnValues& values, int fields, F&& f)
{
    // f gets three pointers whatever the count; those past fields are null. Markers read just the
    // first, arrows all three. The callback must be generic, as it is compiled for both types of
    // pointer.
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

// A value's pixel: from the table for a whole number when there is one.
template <class V, class Lookup>
std::int32_t Pixel(V v, const AxisMapping& mapping, Lookup table)
{
    // The table is indexed without a check, so it must cover the whole range of the values passed
    // here. The callers see to that with PixelTable::Cover and pass an empty lookup when it
    // refuses.
    if constexpr (std::is_same_v<V, std::int32_t>) {
        if (table.pixels)
            return table.pixels[v - table.lo];
    }
    return mapping.ToPixel(v);
}

// Calls f(k) for each point of a column that is not hidden under a later
// one, in the order of adding, or backwards.
template <class F>
void ForEachShown(const ColumnValues& values, int fields, F&& f)
{
    const std::uint32_t n = values.Size();
    const std::uint64_t* hidden = values.Hidden(fields);
    // A set bit means hidden, so the word is inverted. In the last word the bits past the column's
    // end must be masked off: with 70 points the second word keeps its low 6 bits. The test for
    // fewer than 64 also avoids a shift by 64, which is undefined.
    for (std::uint32_t w = 0; w * 64 < n; ++w) {
        std::uint64_t shown = ~hidden[w];
        if (n - w * 64 < 64)
            shown &= (std::uint64_t{1} << (n - w * 64)) - 1;
        // Clears the lowest set bit at each turn, so the cost follows the points shown and not the
        // size of the column.
        for (; shown; shown &= shown - 1)
            f(w * 64 + static_cast<std::uint32_t>(std::countr_zero(shown)));
    }
}
template <class F>
void ForEachShownBackwards(const ColumnValues& values, int fields, F&& f)
{
    const std::uint32_t n = values.Size();
    const std::uint64_t* hidden = values.Hidden(fields);
    // Rounds the word count up and tests before the decrement, so that the unsigned index ends
    // properly at 0, also for an empty column.
    for (std::uint32_t w = (n + 63) / 64; w-- > 0;) {
        std::uint64_t shown = ~hidden[w];
        if (n - w * 64 < 64)
            shown &= (std::uint64_t{1} << (n - w * 64)) - 1;
        while (shown) {
            // The highest set bit first. Together with the words in falling order this is the
            // exact reverse of ForEachShown.
            const int bit = 63 - std::countl_zero(shown);
            shown &= ~(std::uint64_t{1} << bit);
            f(w * 64 + static_cast<std::uint32_t>(bit));
        }
    }
}

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGrey = Rgb(clGray);

// Direct pixel access with clipping to the image, for the thin lines.
class Pixels {
public:
    // A view that owns nothing: the image must have 32 bits per pixel and outlive it. Calling
    // bits() makes a shared image take its own copy of the pixels, so the pointer belongs to this
    // image alone.
    explicit Pixels(QImage& image)
        : bits_(reinterpret_cast<QRgb*>(image.bits())), stride_(image.bytesPerLine() / 4), width_(image.width()),
          height_(image.height())
    {}
    // Does not check y; the callers clip first. The widening keeps the product from overflowing an
    // int on a large image.
    QRgb* Row(int y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * stride_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(int x0, int y0, int x1, int y1, QRgb c) const
    {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width_ - 1);
        y1 = std::min(y1, height_ - 1);
        // A span clipped to nothing would hand std::fill an end before its start, so it has to
        // leave here. An empty range of rows just ends the loop.
        if (x0 > x1)
            return;
        for (int y = y0; y <= y1; ++y)
            std::fill(Row(y) + x0, Row(y) + x1 + 1, c);
    }
    // Every other pixel, by the parity of x + y.
    void Dotted(int x0, int y0, int x1, int y1, QRgb c) const
    {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, width_ - 1);
        y1 = std::min(y1, height_ - 1);
        // The start is moved to the next pixel with an even x + y: at x0 = 3 in row 4 it is 4. As
        // the pattern hangs on the picture and not on the line's start, clipping does not shift it
        // and crossing lines share their dots.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0 + ((x0 + y) & 1); x <= x1; x += 2)
                Row(y)[x] = c;
    }

private:
    QRgb* bits_;
    std::ptrdiff_t stride_;
    int width_;
    int height_;
};

// out[i] = max(in[i .. i + w - 1]) for i in 0 .. n - w, in O(n) (van Herk /
// Gil-Werman): a prefix maximum and a suffix maximum within blocks of w.
void SlidingMax(const std::uint32_t* in, std::uint32_t* out, int n, int w, std::uint32_t* g, std::uint32_t* h)
{
    // For 4 1 2 5 3 and w = 3 the blocks are 4 1 2 and 5 3, g becomes 4 4 4 5 5 and h becomes 4 2
    // 2 5 3. Both scratch arrays need n entries.
    for (int b = 0; b < n; b += w) {
        const int e = std::min(b + w, n);
        g[b] = in[b];
        for (int j = b + 1; j < e; ++j)
            g[j] = std::max(g[j - 1], in[j]);
        h[e - 1] = in[e - 1];
        for (int j = e - 2; j >= b; --j)
            h[j] = std::max(h[j + 1], in[j]);
    }
    // A window touches at most two blocks: h[i] covers it up to the end of the first, g[i + w - 1]
    // from the start of the second. In the example out[1] = max(2, 5) = 5, the largest of 1 2 5.
    for (int i = 0; i + w <= n; ++i)
        out[i] = std::max(h[i], g[i + w - 1]);
}

}  // namespace

QFont ChartLabelFont(double dpi)
{
    QFont font("Arial");
    // Eight points converted to pixels, so that the size follows the dpi passed in and not that of
    // a screen: 96 dpi gives 10.67, hence 11 pixels. Qt does not accept a size of 0, hence the
    // minimum.
    font.setPixelSize(std::max(1, RoundPixel(8 * dpi / 72)));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

LabelMetrics MetricsOf(const QFont& font)
{
    // Every layout measures the same few label texts again, and shaping a
    // text costs far more than looking it up: keep the widths per font.
    struct Widths {
        QString font;
        QFontMetrics metrics;
        std::unordered_map<QString, int> byText;
    };
    // One cache per thread, so it needs no lock. The function returned below writes to the cache
    // too and therefore belongs on the thread that asked for it.
    thread_local std::shared_ptr<Widths> widths;
    const QString key = font.key();
    if (!widths || widths->font != key)
        widths = std::make_shared<Widths>(Widths{key, QFontMetrics(font), {}});
    // The function holds a share of the cache, so it keeps working with its own font after a call
    // for another font has replaced the thread's entry.
    return {widths->metrics.height(), [cache = widths](const QString& text) {
                auto it = cache->byText.find(text);
                if (it != cache->byText.end())
                    return it->second;
                // Bounds the memory while a user scrolls through ever new labels; the entries are
                // simply measured again.
                if (cache->byText.size() > 4096)
                    cache->byText.clear();
                const int w = cache->metrics.horizontalAdvance(text);
                cache->byText.emplace(text, w);
                return w;
            }};
}

void DrawArrow(
    QPainter& painter, int sx, int sy, int ex, int ey, QRgb color, int penWidth, int headLength, int headWidth)
{
    // An arrow without length has no direction, and ArrowBarbs would divide by zero.
    if (sx == ex && sy == ey)
        return;
    painter.setPen(QPen(QColor::fromRgb(color), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The barb ends come back relative to the start of the shaft, so they are added to sx and sy
    // and not to the tip.
    const ArrowHead head = ArrowBarbs(ex - sx, ey - sy, headLength, headWidth);
    painter.drawLine(sx, sy, ex, ey);
    painter.drawLine(ex, ey, sx + head.x1, sy + head.y1);
    painter.drawLine(ex, ey, sx + head.x2, sy + head.y2);
}

bool NeedsClipping(const ExactArrow& a)
{
    // A NaN fails both comparisons and so counts as needing clipping.
    auto near = [](double v) { return v >= -kDirectCoordinate && v <= kDirectCoordinate; };
    return !(near(a.sx) && near(a.sy) && near(a.ex) && near(a.ey));
}

void DrawExactArrow(
    QPainter& painter, const ExactArrow& a, const QRect& view, QRgb color, int penWidth, int headLength, int headWidth)
{
    // An end that is infinite or not a number gives no line that could be cut, so nothing is
    // drawn.
    if (!(std::isfinite(a.sx) && std::isfinite(a.sy) && std::isfinite(a.ex) && std::isfinite(a.ey)))
        return;
    // Arrows with all four numbers close by go through DrawArrow with whole pixels, the same call
    // the stamps are made with, which keeps the plain and the fast picture alike. The bound also
    // keeps the casts in range.
    if (!NeedsClipping(a)) {
        DrawArrow(painter, static_cast<int>(a.sx), static_cast<int>(a.sy), static_cast<int>(a.ex),
            static_cast<int>(a.ey), color, penWidth, headLength, headWidth);
        return;
    }
    // Cut the shaft to the view grown by the pen, so that its caps stay
    // outside; long doubles keep the cut points on the line even when both
    // ends lie far off.
    using Real = long double;
    // The shaft is the line start + t * (dx, dy), with t = 0 at the start and 1 at the tip. The
    // four edges below narrow t0 and t1 to the part worth drawing.
    const Real dx = Real(a.ex) - a.sx;
    const Real dy = Real(a.ey) - a.sy;
    const int margin = std::abs(penWidth) + 2;
    Real t0 = 0;
    Real t1 = 1;
    // Keeps the part of the shaft where p * t <= q.
    auto keep = [&](Real p, Real q) {
        // With p = 0 the shaft runs along this edge and is wholly on one side of it. A negative p
        // means it enters here and raises t0, a positive one means it leaves and lowers t1. A
        // shaft from x = -100 to 100 against a left edge at 0 has p = -200 and q = -100, so t0
        // becomes 0.5.
        if (p == 0)
            return q >= 0;
        const Real t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    painter.setPen(QPen(QColor::fromRgb(color), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The first edge that leaves nothing ends the test. Only the shaft is dropped then: the head
    // is wider and is judged by itself below.
    if (keep(-dx, a.sx - Real(view.left() - margin)) && keep(dx, Real(view.right() + margin) - a.sx)
        && keep(-dy, a.sy - Real(view.top() - margin)) && keep(dy, Real(view.bottom() + margin) - a.sy)) {
        // Each cut point from the nearer end, which is the more exact.
        auto at = [&](Real t) {
            return t < 0.5
                ? QPointF(static_cast<double>(a.sx + t * dx), static_cast<double>(a.sy + t * dy))
                : QPointF(static_cast<double>(a.ex - (1 - t) * dx), static_cast<double>(a.ey - (1 - t) * dy));
        };
        painter.drawLine(QLineF(at(t0), at(t1)));
    }
    // The head reaches only this far from the tip.
    const int reach = std::abs(headLength) + std::abs(headWidth) / 2 + margin;
    // This also makes sure the tip fits an int before it is cast below.
    if (a.ex < view.left() - reach || a.ex > view.right() + reach || a.ey < view.top() - reach
        || a.ey > view.bottom() + reach)
        return;
    // The barbs are taken from the tip, because the start may be too far away for whole pixel
    // numbers.
    const ArrowHead head = ArrowBarbsFromTip(static_cast<double>(dx), static_cast<double>(dy), headLength, headWidth);
    const int tx = static_cast<int>(a.ex);
    const int ty = static_cast<int>(a.ey);
    painter.drawLine(tx, ty, tx + head.x1, ty + head.y1);
    painter.drawLine(tx, ty, tx + head.x2, ty + head.y2);
}

ChartPainter::ChartPainter() = default;
ChartPainter::~ChartPainter() = default;

ChartPainter::Clip ChartPainter::ClipOf(const ChartLayout& layout, const QImage& image)
{
    // The inside of the frame, within the image: on a tiny image the frame may lie partly outside.
    const PlotRect& plot = layout.plot;
    // The edges are inclusive. When nothing is left over, left exceeds right or top exceeds
    // bottom, and Paint and PaintAdded test for that before they draw.
    return {std::max(plot.InsideLeft(), 0), std::max(plot.InsideTop(), 0),
        std::min(plot.InsideRight(), image.width() - 1), std::min(plot.InsideBottom(), image.height() - 1)};
}

// The background and axes are the same for both methods; the method decides just how the series
// are drawn. With owners given, their buffer is laid out afresh for this image, and valid tells
// the caller whether it may be used with PaintAdded.
void ChartPainter::Paint(QImage& image, const TChart& chart, ChartPaintMethod method, PictureOwners* owners)
{
    const QFont font = chart.LabelFont();
    const ChartLayout layout = ComputeLayout(image.width(), image.height(), chart.AxisRanges(), MetricsOf(font));
    PaintBackground(image, chart, layout);
    PaintAxes(image, layout, font);

    // Null means that no owners are recorded, and the drawing methods test for it. It is set again
    // only when the owners can be trusted to be complete.
    ownerBits_ = nullptr;
    if (owners) {
        // The stride is counted in pixels and equals the image's, so a pixel and its owner have
        // the same index. An owner of 0 means that no point lies there.
        owners->stride = image.bytesPerLine() / 4;
        owners->pixels.assign(static_cast<std::size_t>(owners->stride) * image.height(), 0);
        // An owner packs a series tag and a point id into 32 bits. Too many series, or a series
        // with more points than the id mask can hold, would make two points look the same, so the
        // owners are then declared invalid. The plain method does not record any.
        owners->valid = method == ChartPaintMethod::Fast && chart.SeriesCount() < PictureOwners::kMaxSeries;
        for (int i = 0; i < chart.SeriesCount(); ++i)
            owners->valid = owners->valid && chart.Series(i)->Count() <= static_cast<int>(PictureOwners::kIdMask);
        if (owners->valid) {
            ownerBits_ = owners->pixels.data();
            ownerStride_ = owners->stride;
        }
    }

    const Clip clip = ClipOf(layout, image);
    if (clip.left > clip.right || clip.top > clip.bottom) {
        ownerBits_ = nullptr;
        return;
    }

    if (method == ChartPaintMethod::Plain) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Built from two corner points, because Clip is inclusive at both ends, as this
        // constructor of QRect is.
        painter.setClipRect(QRect(QPoint(clip.left, clip.top), QPoint(clip.right, clip.bottom)));
        for (int i = 0; i < chart.SeriesCount(); ++i) {
            const TChartSeries* s = chart.Series(i);
            if (!s->Active)
                continue;
            // Arrows are asked for first: their property table names TPointSeries as the parent,
            // so the marker branch might take them as well. A series that is neither kind leaves
            // no pixels.
            if (auto* arrows = dynamic_cast<const TArrowSeries*>(s))
                PlainArrows(painter, *arrows, layout, clip);
            else if (auto* points = dynamic_cast<const TPointSeries*>(s))
                PlainMarkers(painter, *points, layout, clip);
        }
        return;
    }
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const TChartSeries* s = chart.Series(i);
        if (!s->Active)
            continue;
        // Set for each series before it is drawn, as the owners written below are this tag joined
        // with a point's id.
        ownerTag_ = PictureOwners::TagOf(i);
        if (auto* arrows = dynamic_cast<const TArrowSeries*>(s))
            FastArrows(image, *arrows, layout, clip);
        else if (auto* points = dynamic_cast<const TPointSeries*>(s))
            FastMarkers(image, *points, layout, clip);
    }
    // The pointer leads into the caller's buffer and must not be kept past this paint.
    ownerBits_ = nullptr;
}

// Lays the points from firstNew[i] on into a picture that is already painted. The image, the
// owners and the chart's ranges must belong together: the old points are not moved, so the layout
// computed here has to come out as it did for the picture. The owners must be valid, which is not
// tested here, and firstNew needs an entry for every series.
void ChartPainter::PaintAdded(
    QImage& image, const TChart& chart, PictureOwners& owners, const std::vector<int>& firstNew)
{
    const ChartLayout layout =
        ComputeLayout(image.width(), image.height(), chart.AxisRanges(), MetricsOf(chart.LabelFont()));
    const Clip clip = ClipOf(layout, image);
    if (clip.left > clip.right || clip.top > clip.bottom)
        return;
    ownerBits_ = owners.pixels.data();
    ownerStride_ = owners.stride;
    for (int i = 0; i < chart.SeriesCount(); ++i) {
        const TChartSeries* s = chart.Series(i);
        // The entry is the id of the first new point; ids run in the order of adding, so
        // everything from there up to Count is new.
        if (!s->Active || firstNew[i] >= s->Count())
            continue;
        ownerTag_ = PictureOwners::TagOf(i);
        if (auto* arrows = dynamic_cast<const TArrowSeries*>(s))
            AddArrows(image, chart, *arrows, layout, clip, firstNew[i]);
        else if (auto* points = dynamic_cast<const TPointSeries*>(s))
            AddSquares(image, chart, *points, layout, clip, firstNew[i]);
    }
    ownerBits_ = nullptr;
}

// Whether a point of the series being painted, at X with its id, lies over
// the point that owns a pixel: a later series, a greater X, or at equal X
// added later. A NaN X sorts after every number.
bool ChartPainter::LiesOver(const TChart& chart, double x, std::uint32_t id, std::uint32_t owner) const
{
    // Background, grid or plain ground: any point covers it.
    if (owner == 0)
        return true;
    const std::uint32_t tag = owner & ~PictureOwners::kIdMask;
    // Between two series the tags alone decide, so no point has to be looked up. This relies on
    // TagOf giving a later series the greater tag.
    if (tag != ownerTag_)
        return ownerTag_ > tag;
    const std::uint32_t ownerId = owner & PictureOwners::kIdMask;
    const PointOrder& order = chart.Series(PictureOwners::SlotOf(tag))->Order();
    const double ownerX = order.XOf(order.Find(ownerId));
    // NaN does not compare equal even to itself, so two of them are matched by hand and then go by
    // the order of adding. If just the owner's X is NaN, the last line gives false and the owner
    // stays on top.
    if (x == ownerX || (std::isnan(x) && std::isnan(ownerX)))
        return id > ownerId;
    return std::isnan(x) || x > ownerX;
}

void ChartPainter::AddSquares(QImage& image, const TChart& chart, const TPointSeries& series, const ChartLayout& layout,
    const Clip& clip, int firstNew)
{
    if (!series.Pointer.Visible)
        return;
    // A negative size counts as 0, which leaves a square of one pixel, all border. FastMarkers
    // does the same, so that added squares match painted ones.
    const int hs = std::max(0, series.Pointer.HorizSize);
    const int vs = std::max(0, series.Pointer.VertSize);
    const QRgb pen = Rgb(series.Pointer.Pen.Color);
    const PointOrder& order = series.Order();
    const Pixels px(image);
    for (int id = firstNew; id < series.Count(); ++id) {
        // The new points are walked by id, but they may stand anywhere in the X order, so each one
        // is looked up. Their depth is settled per pixel by LiesOver and not by the order of this
        // loop.
        const PointOrder::Place place = order.Find(static_cast<PointOrder::Id>(id));
        const double x = order.XOf(place);
        const double cx = layout.x.mapping.ExactPixel(x);
        const double cy = layout.y.mapping.ExactPixel(order.ValueOf(0, place));
        // Written as a negated condition so that a NaN centre is skipped too. What passes lies
        // within a square's half size of the clip, which makes the casts below exact.
        if (!(cx >= clip.left - hs && cx <= clip.right + hs && cy >= clip.top - vs && cy <= clip.bottom + vs))
            continue;
        const int sx = static_cast<int>(cx);
        const int sy = static_cast<int>(cy);
        const QRgb fill = Rgb(DrawColor(series, order.ColorOf(place)));
        const std::uint32_t owner = ownerTag_ | static_cast<std::uint32_t>(id);
        // Neighbouring pixels mostly have the same owner: decide once for it.
        std::uint32_t lastOwner = 0xFFFFFFFFu;
        bool over = false;
        // Only the loop bounds are clipped; sx and sy stay the true centre, which the border test
        // needs.
        for (int y = std::max(sy - vs, clip.top); y <= std::min(sy + vs, clip.bottom); ++y) {
            QRgb* out = px.Row(y);
            std::uint32_t* owners = OwnerRow(y);
            for (int xx = std::max(sx - hs, clip.left); xx <= std::min(sx + hs, clip.right); ++xx) {
                // LiesOver may have to search the order for the owner's X, so its answer is reused
                // along a stretch with the same owner.
                if (owners[xx] != lastOwner) {
                    lastOwner = owners[xx];
                    over = LiesOver(chart, x, static_cast<std::uint32_t>(id), lastOwner);
                }
                if (!over)
                    continue;
                // Measured from the centre and not from the clipped edge, so a square cut by the
                // frame shows no border at the cut.
                const bool border = y == sy - vs || y == sy + vs || xx == sx - hs || xx == sx + hs;
                out[xx] = border ? pen : fill;
                // Pixel and owner are written together: the next new point is compared with this
                // one and no longer with the one it covered.
                owners[xx] = owner;
            }
        }
    }
}

void ChartPainter::AddArrows(QImage& image, const TChart& chart, const TArrowSeries& series, const ChartLayout& layout,
    const Clip& clip, int firstNew)
{
    const int pen = series.Pointer.Pen.Width;
    const int headLength = series.ArrowHeight();
    const int headWidth = series.ArrowWidth();
    UseStamps(pen, headLength, headWidth);
    const PointOrder& order = series.Order();
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    const QRect view(QPoint(clip.left, clip.top), QPoint(clip.right, clip.bottom));
    const Pixels px(image);
    for (int id = firstNew; id < series.Count(); ++id) {
        const PointOrder::Place place = order.Find(static_cast<PointOrder::Id>(id));
        const double x = order.XOf(place);
        const ExactArrow ends{mx.ExactPixel(x), my.ExactPixel(order.ValueOf(0, place)),
            mx.ExactPixel(order.ValueOf(1, place)), my.ExactPixel(order.ValueOf(2, place))};
        // DrawExactArrow would draw nothing for such an arrow; leaving here also keeps the sizes
        // and casts below meaningful.
        if (!(std::isfinite(ends.sx) && std::isfinite(ends.sy) && std::isfinite(ends.ex) && std::isfinite(ends.ey)))
            continue;
        const QRgb color = Rgb(DrawColor(series, order.ColorOf(place)));
        const std::uint32_t owner = ownerTag_ | static_cast<std::uint32_t>(id);
        std::uint32_t lastOwner = 0xFFFFFFFFu;
        bool over = false;
        // Remembers the last decision, like the loop in AddSquares. The test for the arrow's own
        // id spares a lookup that could only say no.
        auto wins = [&](std::uint32_t current) {
            if (current != lastOwner) {
                lastOwner = current;
                over = current != owner && LiesOver(chart, x, static_cast<std::uint32_t>(id), current);
            }
            return over;
        };
        const double dx = ends.ex - ends.sx;
        const double dy = ends.ey - ends.sy;
        // Far-off or large arrows have no stamp. They are drawn into the mask first, since
        // QPainter cannot ask for each pixel whether this arrow lies on top.
        if (NeedsClipping(ends) || std::abs(dx) > kLargestStamp || std::abs(dy) > kLargestStamp) {
            PaintThroughMask(
                image, clip, color, owner,
                [&](QPainter& mask) {
                    DrawExactArrow(mask, ends, view, qRgb(255, 255, 255), pen, headLength, headWidth);
                },
                wins);
            continue;
        }
        // Within these limits the ends are whole numbers of modest size, so the casts lose
        // nothing. An arrow without length gets a stamp without runs and leaves no pixels.
        const Stamp& stamp = *StampFor(static_cast<int>(dx), static_cast<int>(dy));
        const int sx = static_cast<int>(ends.sx);
        const int sy = static_cast<int>(ends.sy);
        for (const Run& run : stamp.runs) {
            const int y = sy + run.dy;
            if (y < clip.top || y > clip.bottom)
                continue;
            QRgb* out = px.Row(y);
            std::uint32_t* owners = OwnerRow(y);
            // A run is clipped to the frame and then decided pixel by pixel, because an older
            // arrow may lie over part of it.
            for (int xx = std::max(sx + run.x0, clip.left); xx <= std::min(sx + run.x1, clip.right); ++xx)
                if (wins(owners[xx])) {
                    out[xx] = color;
                    owners[xx] = owner;
                }
        }
    }
}

void ChartPainter::UseStamps(int pen, int headLength, int headWidth)
{
    // Stamps are stored by dx and dy alone, so those drawn with another pen or head would be found
    // and used wrongly if they stayed. Series with different pens therefore make each other's
    // stamps anew.
    if (pen != stampPen_ || headLength != stampHeadLength || headWidth != stampHeadWidth) {
        nearStamps_.clear();
        farStamps_.clear();
        stampPen_ = pen;
        stampHeadLength = headLength;
        stampHeadWidth = headWidth;
    }
}

void ChartPainter::PaintBackground(QImage& image, const TChart& chart, const ChartLayout& layout)
{
    image.fill(Rgb(chart.Color));
    const Pixels px(image);
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    if (chart.BevelOuter != bvNone) {
        // Any bevel other than bvNone and bvRaised is drawn as lowered, with light and shadow
        // exchanged.
        const bool raised = chart.BevelOuter == bvRaised;
        const QRgb light = Rgb(raised ? clBtnHighlight : clBtnShadow);
        const QRgb dark = Rgb(raised ? clBtnShadow : clBtnHighlight);
        // Each turn draws a ring one pixel further in. The light sides stop a pixel short of the
        // corners, which belong to the dark ones: in a picture 100 wide the first top line runs
        // from 0 to 98.
        for (int k = 0; k < chart.BevelWidth; ++k) {
            px.Fill(k, k, r - k - 1, k, light);     // top, up to the corner
            px.Fill(k, k, k, b - k - 1, light);     // left
            px.Fill(r - k, k, r - k, b - k, dark);  // right, with both right corners
            px.Fill(k, b - k, r - k, b - k, dark);  // bottom, with the bottom left corner
        }
    }
    const PlotRect& p = layout.plot;
    // With any other style the chart's own colour shows through inside the frame.
    if (chart.BackWall.Brush.Style == bsSolid)
        px.Fill(p.InsideLeft(), p.InsideTop(), p.InsideRight(), p.InsideBottom(), Rgb(chart.BackWall.Brush.Color));
    px.Fill(p.left, p.top, p.right, p.top, kBlack);
    px.Fill(p.left, p.bottom, p.right, p.bottom, kBlack);
    px.Fill(p.left, p.top, p.left, p.bottom, kBlack);
    px.Fill(p.right, p.top, p.right, p.bottom, kBlack);
}

void ChartPainter::PaintAxes(QImage& image, const ChartLayout& layout, const QFont& font)
{
    const Pixels px(image);
    const PlotRect& p = layout.plot;

    // Grid lines first: the axis lines and ticks go over their ends.
    std::vector<int> xs;
    std::vector<int> ys;
    for (double v : layout.x.labels)
        xs.push_back(layout.x.mapping.ToPixel(v));
    for (double v : layout.y.labels)
        ys.push_back(layout.y.mapping.ToPixel(v));
    // A label that falls on the frame itself gets no grid line, as the frame is already there.
    for (int x : xs)
        if (x > p.left && x < p.right)
            px.Dotted(x, p.InsideTop(), x, p.InsideBottom(), kGrey);
    for (int y : ys)
        if (y > p.top && y < p.bottom)
            px.Dotted(p.InsideLeft(), y, p.InsideRight(), y, kGrey);

    // Axis lines: two pixels, the inner one on the frame.
    px.Fill(p.left - 1, p.top, p.left, p.bottom + 1, kBlack);
    // Both lines reach one pixel beyond the frame at the bottom left, so that they close the
    // corner.
    px.Fill(p.left - 1, p.bottom, p.right, p.bottom + 1, kBlack);

    // Ticks outwards: at each label, and three small ones between labels.
    const int leftTickEnd = p.left - kAxisLineWidth + 1 - 1;  // first column left of the axis line
    const int bottomTickStart = p.bottom + kAxisLineWidth;
    // The same formula as in MinorTickValues; if one changes, the other must too. Nothing is drawn
    // for fewer than two labels.
    auto minor = [](const AxisLayout& axis, auto&& tick) {
        for (std::size_t i = 0; i + 1 < axis.labels.size(); ++i)
            for (int k = 1; k <= kMinorTicksBetween; ++k)
                tick(axis.mapping.ToPixel(axis.labels[i] + axis.step * k / (kMinorTicksBetween + 1)));
    };
    // With the frame at column 50 the axis line takes 49 and 50, and the large tick takes 45 to
    // 48.
    for (int y : ys)
        px.Fill(leftTickEnd - kMajorTick + 1, y, leftTickEnd, y, kGrey);
    minor(layout.y, [&](int y) { px.Fill(leftTickEnd - kMinorTick + 1, y, leftTickEnd, y, kGrey); });
    for (int x : xs)
        px.Fill(x, bottomTickStart, x, bottomTickStart + kMajorTick - 1, kGrey);
    minor(layout.x, [&](int x) { px.Fill(x, bottomTickStart, x, bottomTickStart + kMinorTick - 1, kGrey); });

    // Labels.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(Qt::black));
    const QFontMetrics metrics(font);
    // In the same example this is column 43, with 44 as the gap. It matches the 6 pixels that
    // ComputeLayout keeps free between the labels and the frame.
    const int labelRight = leftTickEnd - kMajorTick - kLabelGap;  // last column a left label may use
    for (std::size_t i = 0; i < ys.size(); ++i) {
        const QString text = FormatAxisLabel(layout.y.labels[i]);
        const int top = ys[i] - metrics.height() / 2;
        // drawText takes the baseline, so the ascent is added to the top. The start is chosen so
        // that the text's advance ends on labelRight, which lines the labels up on the right.
        painter.drawText(labelRight + 1 - metrics.horizontalAdvance(text), top + metrics.ascent(), text);
    }
    const int labelTop = bottomTickStart + kMajorTick + kLabelGap;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const QString text = FormatAxisLabel(layout.x.labels[i]);
        painter.drawText(xs[i] - metrics.horizontalAdvance(text) / 2, labelTop + metrics.ascent(), text);
    }
}

// The reference drawing: every point in drawing order, none skipped for being covered. FastMarkers
// is meant to leave the same pixels, so a change in how a square looks belongs in both, and in
// AddSquares.
void ChartPainter::PlainMarkers(
    QPainter& painter, const TPointSeries& series, const ChartLayout& layout, const Clip& clip)
{
    if (!series.Pointer.Visible)
        return;
    const int hs = series.Pointer.HorizSize;
    const int vs = series.Pointer.VertSize;
    const QColor pen = QColor::fromRgb(Rgb(series.Pointer.Pen.Color));
    const PointOrder& order = series.Order();
    for (int i = 0; i < series.Count(); ++i) {
        const PointOrder::Place p = order.At(i);
        // A square whose centre lies beyond its own size from the view cannot show.
        const double cx = layout.x.mapping.ExactPixel(order.XOf(p));
        const double cy = layout.y.mapping.ExactPixel(order.ValueOf(0, p));
        // The negation also drops a NaN centre, and the bounds keep the casts below in range.
        if (!(cx >= clip.left - std::abs(hs) && cx <= clip.right + std::abs(hs) && cy >= clip.top - std::abs(vs)
                && cy <= clip.bottom + std::abs(vs)))
            continue;
        const int x = static_cast<int>(cx);
        const int y = static_cast<int>(cy);
        // The whole square in the pen colour, then a smaller one over it in the point's colour: a
        // half size of 3 gives 7 by 7 and 5 by 5, which leaves a border of one pixel.
        painter.fillRect(QRect(x - hs, y - vs, 2 * hs + 1, 2 * vs + 1), pen);
        painter.fillRect(QRect(x - hs + 1, y - vs + 1, 2 * hs - 1, 2 * vs - 1),
            QColor::fromRgb(Rgb(DrawColor(series, order.ColorOf(p)))));
    }
}

void ChartPainter::PlainArrows(
    QPainter& painter, const TArrowSeries& series, const ChartLayout& layout, const Clip& clip)
{
    const PointOrder& order = series.Order();
    const QRect view(QPoint(clip.left, clip.top), QPoint(clip.right, clip.bottom));
    for (int i = 0; i < series.Count(); ++i) {
        const PointOrder::Place p = order.At(i);
        const ExactArrow ends{layout.x.mapping.ExactPixel(order.XOf(p)),
            layout.y.mapping.ExactPixel(order.ValueOf(0, p)), layout.x.mapping.ExactPixel(order.ValueOf(1, p)),
            layout.y.mapping.ExactPixel(order.ValueOf(2, p))};
        // DrawExactArrow itself sorts out ends that are not finite, arrows far off and those
        // without length.
        DrawExactArrow(painter, ends, view, Rgb(DrawColor(series, order.ColorOf(p))), series.Pointer.Pen.Width,
            series.ArrowHeight(), series.ArrowWidth());
    }
}

// Makes the table hold the pixel of each whole number from lo to hi, or answers false when that
// does not pay, and the caller then computes pixels one by one. The entries come from ToPixel, so
// both ways give the same pixel.
bool ChartPainter::PixelTable::Cover(const AxisMapping& mapping, double lo, double hi, std::size_t points)
{
    if (!(lo <= hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return false;
    // An empty table, marked by hi_ below lo_, does not count as the same, whatever mapping it was
    // made for.
    const bool same = hi_ >= lo_ && mapping.range == mapping_.range && mapping.origin == mapping_.origin
        && mapping.span == mapping_.span && mapping.direction == mapping_.direction;
    // Only 32-bit whole numbers are looked up, so the range can be cut to theirs; the cut also
    // keeps the casts in range.
    auto from = static_cast<std::int64_t>(std::floor(std::max(lo, -2147483648.0)));
    auto to = static_cast<std::int64_t>(std::ceil(std::min(hi, 2147483647.0)));
    if (same && lo_ <= from && to <= hi_)
        return true;
    // For the same mapping the table grows to hold the old range as well, so that series with
    // different ranges do not take turns in rebuilding it.
    if (same) {
        from = std::min(from, lo_);
        to = std::max(to, hi_);
    }
    const auto size = static_cast<std::uint64_t>(to - from + 1);
    // Filling the table must not cost more than it saves: up to 65536 entries are fine, beyond
    // that four for each point, and at most 2^24. With 100000 points that allows 400000 entries.
    // Otherwise the table is marked empty.
    if (size > std::max<std::uint64_t>(65536, 4 * std::uint64_t{points}) || size > (1u << 24)) {
        hi_ = lo_ - 1;
        return false;
    }
    mapping_ = mapping;
    lo_ = from;
    hi_ = to;
    pixels_.resize(size);
    for (std::uint64_t i = 0; i < size; ++i)
        pixels_[i] = mapping.ToPixel(static_cast<double>(from + static_cast<std::int64_t>(i)));
    return true;
}

void ChartPainter::TakePalette(const TChartSeries& series)
{
    // Converts each palette colour once instead of once per point, under the same index.
    // clTeeColor becomes the colour of this series, so the result holds for one series and must be
    // taken again for the next.
    const std::vector<TColor>& colors = series.Order().Palette().Colors();
    paletteRgb_.resize(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i)
        paletteRgb_[i] = Rgb(DrawColor(series, colors[i]));
}

// Only the last square at each centre can show: numbers those in rank order
// 1, 2, ... (a rank's new number counts the shown ranks up to it), so that
// what is kept per square is as small as the grid, however many squares
// were walked.
void ChartPainter::NumberShownSquares(int gw, int gh, std::uint32_t rank)
{
    // Ranks start at 1 and reach rank itself, so one word more than rank / 64 is enough in every
    // case.
    const std::size_t words = rank / 64 + 1;
    shown_.assign(words, 0);
    for (std::uint32_t v : grid_)
        if (v)
            shown_[v / 64] |= std::uint64_t{1} << (v % 64);
    // For each word, how many shown ranks lie before it. A rank's number then takes one lookup and
    // one bit count instead of a sort.
    shownBefore_.resize(words);
    std::uint32_t total = 0;
    for (std::size_t w = 0; w < words; ++w) {
        shownBefore_[w] = total;
        total += static_cast<std::uint32_t>(std::popcount(shown_[w]));
    }
    // Entry 0 stays unused, because 0 in the grid means an empty cell.
    shownSquares_.resize(total + 1);
    for (int y = 0; y < gh; ++y) {
        std::uint32_t* line = &grid_[static_cast<std::size_t>(y) * gw];
        for (int x = 0; x < gw; ++x) {
            const std::uint32_t v = line[x];
            if (!v)
                continue;
            // Keeps the bits up to and including v's own. For bit 63 the shift drops out to 0, and
            // subtracting 1 gives all ones, as needed. Shown ranks 3, 70 and 200 become 1, 2 and
            // 3.
            const std::uint64_t below = shown_[v / 64] & ((std::uint64_t{2} << (v % 64)) - 1);
            const std::uint32_t r = shownBefore_[v / 64] + static_cast<std::uint32_t>(std::popcount(below));
            // The new numbers keep the order of the old ranks, so the largest in a window is still
            // the square on top.
            line[x] = r;
            const std::size_t cell = static_cast<std::size_t>(y) * gw + x;
            shownSquares_[r] = {x, y, gridColor_[cell], gridId_[cell]};
        }
    }
}

// Has three steps: collect the squares that can show, drop those with a later one at the same
// centre, then paint the rest. Few squares are painted one after another; many are resolved per
// pixel by a sliding maximum of ranks, whose cost depends on the size of the plot and not on how
// far the squares overlap.
void ChartPainter::FastMarkers(QImage& image, const TPointSeries& series, const ChartLayout& layout, const Clip& clip)
{
    if (!series.Pointer.Visible || series.Count() == 0)
        return;
    const int hs = std::max(0, series.Pointer.HorizSize);
    const int vs = std::max(0, series.Pointer.VertSize);
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    TakePalette(series);

    // A square can only show if its centre is within this grid: the inside
    // of the frame and a square's half size around it. The grid is all zero
    // between paints, so a paint with few squares clears only their cells.
    const int gx0 = clip.left - hs;
    const int gy0 = clip.top - vs;
    const int gw = clip.right - clip.left + 1 + 2 * hs;
    const int gh = clip.bottom - clip.top + 1 + 2 * vs;
    const std::size_t cells = static_cast<std::size_t>(gw) * gh;
    // Cells are zero here already when the size is unchanged, as each way out below clears what it
    // used. A new exit from this method must do the same, or old squares would turn up in the next
    // paint.
    if (grid_.size() != cells)
        grid_.assign(cells, 0);
    // The colours and ids need no clearing: they are read just for cells whose rank is not 0, and
    // those were written in this paint.
    if (gridColor_.size() != cells) {
        gridColor_.resize(cells);
        gridId_.resize(cells);
    }
    direct_.clear();

    // Walk the squares that can show, in index order; a later square at the
    // same centre hides an earlier one completely, so each cell keeps the
    // last. Ranks grow with the index, so a larger rank is painted later.
    // Up to kListedMarkers squares are only listed; past that they go to the grid.
    const double lo = std::min(mx.FromPixel(gx0 - 1), mx.FromPixel(gx0 + gw));
    // The X range is taken a pixel wider than the grid at both ends, so that rounding cannot lose
    // a column. The exact decision is made by pixel in the callback.
    const double hi = std::max(mx.FromPixel(gx0 - 1), mx.FromPixel(gx0 + gw));
    const int fields = series.Order().Fields();
    // Values outside the table would be read past its ends, so it has to cover the smallest and
    // the largest Y of the whole series, not just those in view.
    const PixelTable::Lookup ty = series.YValues.HasNumbers()
            && tableY_.Cover(my, series.YValues.MinValue(), series.YValues.MaxValue(), series.Count())
        ? tableY_.View()
        : PixelTable::Lookup{};
    std::uint32_t rank = 0;
    bool many = false;
    std::uint32_t* const grid = grid_.data();
    QRgb* const gridColor = gridColor_.data();
    std::uint32_t* const gridId = gridId_.data();
    const QRgb* const palette = paletteRgb_.data();
    series.Order().ForEachColumn(lo, hi, [&](double x, const ColumnValues& values) {
        const int cx = mx.ToPixel(x) - gx0;
        if (cx < 0 || cx >= gw)
            return;
        // A column stores its colours either as small palette indexes or as full colours; just one
        // of the two pointers is set.
        const std::uint8_t* indexes = values.SmallColors() ? values.ColorIndexes(fields) : nullptr;
        const TColor* colors = indexes ? nullptr : values.Colors(fields);
        const std::uint32_t* ids = values.Ids();
        const AxisMapping mapping = my;
        WithNumbers(values, fields, [&](const auto* ys, const auto*, const auto*) {
            std::uint32_t r = rank;
            ForEachShown(values, fields, [&](std::uint32_t k) {
                const int cy = Pixel(ys[k], mapping, ty) - gy0;
                if (cy < 0 || cy >= gh)
                    return;
                const std::uint32_t cell = static_cast<std::uint32_t>(cy) * gw + cx;
                const QRgb rgb = indexes ? palette[indexes[k]] : Rgb(DrawColor(series, colors[k]));
                // Raised before it is stored, so the first square has rank 1 and 0 remains the
                // mark of an empty cell.
                ++r;
                if (many) {
                    grid[cell] = r;
                    gridColor[cell] = rgb;
                    gridId[cell] = ids[k];
                    return;
                }
                direct_.push_back({cell, rgb, ids[k]});
                // The list has grown too long: it is moved into the grid in its own order, so that
                // later squares overwrite earlier ones. Up to here each square took one entry and
                // one rank, so entry i has rank i + 1 and the ranks simply go on.
                if (direct_.size() > kListedMarkers) {
                    many = true;
                    for (std::uint32_t i = 0; i < direct_.size(); ++i) {
                        grid[direct_[i].cell] = i + 1;
                        gridColor[direct_[i].cell] = direct_[i].rgb;
                        gridId[direct_[i].cell] = direct_[i].id;
                    }
                }
            });
            // Carries the count over to the next column; the inner loops work on a local copy.
            rank = r;
        });
    });
    if (rank == 0)
        return;

    const Pixels px(image);
    const QRgb pen = Rgb(series.Pointer.Pen.Color);
    // With a short list the grid is filled only now. Afterwards each cell holds the rank of the
    // last square at that centre.
    if (!many) {
        for (std::uint32_t r = 0; r < direct_.size(); ++r)
            grid_[direct_[r].cell] = r + 1;
    }
    // This branch reads direct_ alone, which is complete only while many is false.
    // kDirectMarkerLimit must therefore not exceed kListedMarkers.
    if (rank <= static_cast<std::uint32_t>(kDirectMarkerLimit)) {
        for (std::uint32_t r = 0; r < direct_.size(); ++r) {
            const std::uint32_t cell = direct_[r].cell;
            if (grid_[cell] != r + 1)
                continue;  // covered by a later square at the same centre
            // Undoes cell = cy * gw + cx and goes back from the grid to picture pixels.
            const int x = static_cast<int>(cell % gw) + gx0;
            const int y = static_cast<int>(cell / gw) + gy0;
            const int x0 = std::max(x - hs, clip.left), x1 = std::min(x + hs, clip.right);
            const int y0 = std::max(y - vs, clip.top), y1 = std::min(y + vs, clip.bottom);
            if (ownerBits_) {
                for (int yy = y0; yy <= y1; ++yy)
                    std::fill(OwnerRow(yy) + x0, OwnerRow(yy) + x1 + 1, ownerTag_ | direct_[r].id);
            }
            for (int yy = y0; yy <= y1; ++yy) {
                QRgb* row = px.Row(yy);
                // The top and bottom rows of the square are all border. They are compared with the
                // true centre, so a clipped square does not get a border at the cut.
                if (yy == y - vs || yy == y + vs) {
                    std::fill(row + x0, row + x1 + 1, pen);
                    continue;
                }
                std::fill(row + x0, row + x1 + 1, direct_[r].rgb);
                // The side borders are drawn only if their column was not clipped away; writing
                // them unchecked would paint over the frame.
                if (x - hs >= clip.left)
                    row[x - hs] = pen;
                if (x + hs <= clip.right)
                    row[x + hs] = pen;
            }
        }
        for (const Direct& d : direct_)
            grid_[d.cell] = 0;
        return;
    }

    if (!many) {
        // Only the last square at each centre can show: number those 1, 2, ...
        // in the order of painting, so that the list the pixels look up is short.
        shownSquares_.resize(1);
        for (std::uint32_t r = 0; r < direct_.size(); ++r) {
            const std::uint32_t cell = direct_[r].cell;
            if (grid_[cell] != r + 1)
                continue;
            // The new number is at most r + 1, so no later square in this loop can take it for its
            // own rank.
            grid_[cell] = static_cast<std::uint32_t>(shownSquares_.size());
            shownSquares_.push_back(
                {static_cast<int>(cell % gw), static_cast<int>(cell / gw), direct_[r].rgb, direct_[r].id});
        }
    } else {
        NumberShownSquares(gw, gh, rank);
    }

    // The top square over each pixel is the largest rank within a
    // (2 hs + 1) x (2 vs + 1) window of centres around it.
    const int ow = gw - 2 * hs;  // = inside width
    const int oh = gh - 2 * vs;
    const int ww = 2 * hs + 1;
    const int wh = 2 * vs + 1;
    rowMax_.resize(static_cast<std::size_t>(gh) * ow);
    // These two serve twice: first as scratch for one grid row of gw cells, then as whole columns
    // of gh by ow. They are sized for the larger of the two.
    colG_.resize(std::max<std::size_t>(static_cast<std::size_t>(gh) * ow, gw));
    colH_.resize(std::max<std::size_t>(static_cast<std::size_t>(gh) * ow, gw));
    for (int y = 0; y < gh; ++y) {
        const std::uint32_t* in = &grid_[static_cast<std::size_t>(y) * gw];
        std::uint32_t* out = &rowMax_[static_cast<std::size_t>(y) * ow];
        // Empty rows are common in a sparse map and are settled without the maximum.
        if (std::all_of(in, in + gw, [](std::uint32_t v) { return v == 0; })) {
            std::fill(out, out + ow, 0);
            continue;
        }
        SlidingMax(in, out, gw, ww, colG_.data(), colH_.data());
    }
    // The row maxima hold all that is needed from the grid, so it is set back to zero here. After
    // a long walk all of it is cleared, otherwise just the listed cells.
    if (many) {
        std::fill(grid_.begin(), grid_.end(), 0);
    } else {
        for (const Direct& d : direct_)
            grid_[d.cell] = 0;
    }
    // Down the columns, a row at a time so that the inner loops run along memory.
    std::uint32_t* g = colG_.data();
    std::uint32_t* h = colH_.data();
    auto row = [ow](std::uint32_t* base, int y) { return base + static_cast<std::size_t>(y) * ow; };
    // The same method as SlidingMax, turned on its side: g runs down and starts afresh at every
    // multiple of wh.
    for (int y = 0; y < gh; ++y) {
        const std::uint32_t* a = row(rowMax_.data(), y);
        std::uint32_t* gy = row(g, y);
        if (y % wh == 0) {
            std::copy(a, a + ow, gy);
        } else {
            const std::uint32_t* prev = row(g, y - 1);
            for (int x = 0; x < ow; ++x)
                gy[x] = std::max(prev[x], a[x]);
        }
    }
    // h runs up and starts afresh at the last row of each block and at the last row of all, where
    // a block may be cut short.
    for (int y = gh - 1; y >= 0; --y) {
        const std::uint32_t* a = row(rowMax_.data(), y);
        std::uint32_t* hy = row(h, y);
        if (y % wh == wh - 1 || y == gh - 1) {
            std::copy(a, a + ow, hy);
        } else {
            const std::uint32_t* next = row(h, y + 1);
            for (int x = 0; x < ow; ++x)
                hy[x] = std::max(next[x], a[x]);
        }
    }
    // The window for picture row y covers the grid rows y to y + 2 vs. As gh is oh + 2 vs, the
    // last one read is gh - 1.
    for (int y = 0; y < oh; ++y) {
        const std::uint32_t* hy = row(h, y);
        const std::uint32_t* gy = row(g, y + wh - 1);
        QRgb* out = px.Row(clip.top + y) + clip.left;
        std::uint32_t* owners = ownerBits_ ? OwnerRow(clip.top + y) + clip.left : nullptr;
        const int gyc = y + vs;  // this pixel row in grid cells
        // Neighbouring pixels mostly show the same square: look it up once.
        std::uint32_t last = 0;
        Shown square{};
        for (int x = 0; x < ow; ++x) {
            const std::uint32_t r = std::max(hy[x], gy[x]);
            // No square covers this pixel; the background or the grid line stays.
            if (r == 0)
                continue;
            if (r != last) {
                square = shownSquares_[r];
                last = r;
            }
            const int cx = square.x;
            const int cy = square.y;
            // A pixel is on the border when the centre of its square is exactly a half size away
            // in rows or in columns. With hs = 3, a centre three cells to either side makes it a
            // border pixel.
            const bool border = cy - gyc == vs || gyc - cy == vs || cx - (x + hs) == hs || (x + hs) - cx == hs;
            out[x] = border ? pen : square.rgb;
            if (owners)
                owners[x] = ownerTag_ | square.id;
        }
    }
}

// Returns the pixels of an arrow of this shape, made at the first request. The pen and head come
// from UseStamps, and the result stays good until UseStamps drops the stamps.
ChartPainter::Stamp* ChartPainter::StampFor(int dx, int dy)
{
    std::unique_ptr<Stamp>* slot = nullptr;
    // Short shapes sit in a plain array with one slot for each dx and dy, longer ones in a map.
    // The array is empty after UseStamps has cleared it and is then made again.
    if (std::abs(dx) <= kNearShape && std::abs(dy) <= kNearShape) {
        const int side = 2 * kNearShape + 1;
        if (nearStamps_.empty())
            nearStamps_.resize(static_cast<std::size_t>(side) * side);
        slot = &nearStamps_[static_cast<std::size_t>(dy + kNearShape) * side + (dx + kNearShape)];
    } else {
        // dy goes through an unsigned 32-bit value so that a negative one does not spread its sign
        // bits over dx.
        const std::uint64_t key =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(dx)) << 32) | static_cast<std::uint32_t>(dy);
        slot = &farStamps_[key];
    }
    if (*slot)
        return slot->get();

    // Draw the shape once with the same calls as the plain drawing, then keep its pixels.
    const int pad = stampHeadLength + stampHeadWidth / 2 + stampPen_ + 2;
    const int w = std::abs(dx) + 2 * pad + 1;
    const int h = std::abs(dy) + 2 * pad + 1;
    QImage shape(w, h, QImage::Format_RGB32);
    shape.fill(0);
    // Puts the start where the shape's least coordinate is pad: for dx = -5 the start is at pad +
    // 5 and the tip at pad.
    const int sx = pad + std::max(0, -dx);
    const int sy = pad + std::max(0, -dy);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawArrow(painter, sx, sy, sx + dx, sy + dy, qRgb(255, 255, 255), stampPen_, stampHeadLength, stampHeadWidth);
    }
    auto stamp = std::make_unique<Stamp>();
    bool first = true;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < w;) {
            // The top byte of an RGB32 pixel is not part of the colour and is set by drawing, so
            // it is masked off before the test for black.
            if ((line[x] & 0xFFFFFF) == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < w && (line[end + 1] & 0xFFFFFF) != 0)
                ++end;
            // The runs are relative to the arrow's start and held in 16 bits. The callers ask only
            // for shapes up to kLargestStamp, which must stay small enough for that.
            const Run run{static_cast<std::int16_t>(y - sy), static_cast<std::int16_t>(x - sx),
                static_cast<std::int16_t>(end - sx)};
            stamp->runs.push_back(run);
            // The first run sets the bounds, so that the starting values of the fields do not
            // widen them.
            if (first) {
                stamp->minDy = stamp->maxDy = run.dy;
                stamp->minDx = run.x0;
                stamp->maxDx = run.x1;
                first = false;
            }
            stamp->minDy = std::min<int>(stamp->minDy, run.dy);
            stamp->maxDy = std::max<int>(stamp->maxDy, run.dy);
            stamp->minDx = std::min<int>(stamp->minDx, run.x0);
            stamp->maxDx = std::max<int>(stamp->maxDx, run.x1);
            x = end + 1;
        }
    }
    *slot = std::move(stamp);
    return slot->get();
}

void ChartPainter::Blit(QRgb* bits, std::ptrdiff_t stride, Stamp& stamp, const Arrow& a, const Clip& clip)
{
    // The stamp's own bounds decide whether any pixel can show, before its runs are touched.
    if (a.sy + stamp.maxDy < clip.top || a.sy + stamp.minDy > clip.bottom || a.sx + stamp.maxDx < clip.left
        || a.sx + stamp.minDx > clip.right)
        return;
    const std::uint32_t owner = ownerTag_ | a.id;
    if (a.sy + stamp.minDy >= clip.top && a.sy + stamp.maxDy <= clip.bottom && a.sx + stamp.minDx >= clip.left
        && a.sx + stamp.maxDx <= clip.right) {
        // All inside, as nearly every arrow is: the runs as offsets from the start pixel.
        if (stamp.stride != stride) {
            stamp.spans.clear();
            for (const Run& run : stamp.runs)
                stamp.spans.push_back({static_cast<std::int32_t>(run.dy * stride + run.x0), run.x1 - run.x0 + 1});
            stamp.stride = stride;
        }
        const std::ptrdiff_t at = a.sy * stride + a.sx;
        QRgb* start = bits + at;
        for (const Span& span : stamp.spans)
            std::fill_n(start + span.offset, span.length, a.color);
        // The owners have the same stride as the image, so the same offsets fit both.
        if (ownerBits_) {
            std::uint32_t* owners = ownerBits_ + at;
            for (const Span& span : stamp.spans)
                std::fill_n(owners + span.offset, span.length, owner);
        }
        return;
    }
    // An arrow that crosses the frame is clipped run by run.
    for (const Run& run : stamp.runs) {
        const int y = a.sy + run.dy;
        if (y < clip.top || y > clip.bottom)
            continue;
        const int x0 = std::max(a.sx + run.x0, clip.left);
        const int x1 = std::min(a.sx + run.x1, clip.right);
        if (x0 > x1)
            continue;
        std::fill(bits + y * stride + x0, bits + y * stride + x1 + 1, a.color);
        if (ownerBits_)
            std::fill(OwnerRow(y) + x0, OwnerRow(y) + x1 + 1, owner);
    }
}

void ChartPainter::PaintThroughMask(QImage& image, const Clip& clip, QRgb color, std::uint32_t owner,
    const std::function<void(QPainter&)>& draw, const std::function<bool(std::uint32_t)>& wins)
{
    // The shape drawn white on black, then copied: the same pixels as drawing it on the image.
    if (mask_.size() != image.size())
        mask_ = QImage(image.size(), QImage::Format_RGB32);
    const Pixels maskPixels(mask_);
    // Only the inside of the frame is wiped, as nothing else of the mask is drawn on or read.
    maskPixels.Fill(clip.left, clip.top, clip.right, clip.bottom, 0);
    {
        QPainter painter(&mask_);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(QRect(QPoint(clip.left, clip.top), QPoint(clip.right, clip.bottom)));
        draw(painter);
    }
    const Pixels px(image);
    for (int y = clip.top; y <= clip.bottom; ++y) {
        const QRgb* shape = maskPixels.Row(y);
        QRgb* out = px.Row(y);
        std::uint32_t* owners = OwnerRow(y);
        // Tests the colour without the top byte, then asks wins, so the costlier question comes up
        // just for pixels of the shape.
        for (int x = clip.left; x <= clip.right; ++x)
            if ((shape[x] & 0xFFFFFF) && (!wins || wins(owners[x]))) {
                out[x] = color;
                owners[x] = owner;
            }
    }
}

// Gathers the columns that can show, walks them backwards to drop arrows that a later one covers
// exactly, then paints the survivors forwards. Dropping is possible because two arrows with the
// same start and end pixels cover the same pixels in one series.
void ChartPainter::FastArrows(QImage& image, const TArrowSeries& series, const ChartLayout& layout, const Clip& clip)
{
    if (series.Count() == 0)
        return;
    const int pen = series.Pointer.Pen.Width;
    const int headLength = series.ArrowHeight();
    const int headWidth = series.ArrowWidth();
    UseStamps(pen, headLength, headWidth);
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    TakePalette(series);
    const int fields = series.Order().Fields();
    const PixelTable::Lookup tx = series.EndXValues.HasNumbers()
            && tableX_.Cover(mx, series.EndXValues.MinValue(), series.EndXValues.MaxValue(), series.Count())
        ? tableX_.View()
        : PixelTable::Lookup{};
    // Start and end Y share one table, so it must cover the smaller minimum and the larger maximum
    // of the two lists. The table for X serves the ends alone, as the start X is computed once per
    // column.
    const PixelTable::Lookup ty = series.YValues.HasNumbers() && series.EndYValues.HasNumbers()
            && tableY_.Cover(my, std::min(series.YValues.MinValue(), series.EndYValues.MinValue()),
                std::max(series.YValues.MaxValue(), series.EndYValues.MaxValue()), series.Count())
        ? tableY_.View()
        : PixelTable::Lookup{};
    // How far an arrow's pixels reach beyond its two ends: head and pen.
    const int reach = std::abs(headLength) + std::abs(headWidth) / 2 + std::abs(pen) + 2;

    // Columns whose arrows may show: the start X within the view widened by
    // the head and the longest arrow of the series.
    const double reachX = series.MaxReachX();
    const double a = mx.FromPixel(clip.left - reach - 1);
    const double b = mx.FromPixel(clip.right + reach + 1);
    const double lo = std::min(a, b) - reachX;
    const double hi = std::max(a, b) + reachX;
    // The columns are listed first because they are visited in ascending X and are needed in
    // reverse. The pointers hold as long as the series is not changed.
    columns_.clear();
    columnX_.clear();
    series.Order().ForEachColumn(lo, hi, [&](double x, const ColumnValues& values) {
        columns_.push_back(&values);
        columnX_.push_back(x);
    });

    // Walk backwards, so the first arrow of a shape at a place is the one
    // painted last; an earlier arrow with the same start and end pixels is
    // covered by it completely and is dropped. Columns are in ascending X, so
    // those that share a pixel column stand together: the set of shapes seen
    // only has to span one such group, and stays small and in cache.
    // Short shapes, nearly all of a big map, are looked up in a plain table
    // by start row and shape; the others in the hash set.
    // arrows_ is only a buffer that grows: the first survivors of it count.
    std::size_t survivors = 0;
    farArrows_.clear();
    auto far = [](int v) { return v < -kDirectCoordinate || v > kDirectCoordinate; };
    // Leaves out -32768, so that the range is the same on both sides of zero and each number has
    // its own 16-bit pattern.
    auto in16 = [](int v) { return v >= -32767 && v <= 32767; };
    const int seenTop = clip.top - reach - kSeenShape;
    // A short arrow that passes the culling starts at most reach + kSeenShape rows above or below
    // the clip, so sy - seenTop stays within these rows.
    const int seenRows = clip.bottom + reach + kSeenShape - seenTop + 1;
    constexpr int kSeenSide = 2 * kSeenShape + 1;
    static_assert(kSeenSide * kSeenSide <= 64, "the short shapes of a start row are the bits of one word");
    seen_.resize(static_cast<std::size_t>(seenRows));
    for (std::size_t c = columns_.size(); c-- > 0;) {
        const int sx = mx.ToPixel(columnX_[c]);
        // A new pixel column of starts begins: shapes seen in the last one start elsewhere and
        // hide nothing here.
        if (c + 1 == columns_.size() || sx != mx.ToPixel(columnX_[c + 1])) {
            shapes_.Clear();
            std::fill(seen_.begin(), seen_.end(), 0);
        }
        const ColumnValues& values = *columns_[c];
        // Makes room for the case that every point of the column survives, so the loop below
        // stores without a check. The buffer may move, so its address is taken afterwards.
        if (arrows_.size() < survivors + values.Size())
            arrows_.resize(std::max(2 * arrows_.size(), survivors + values.Size()));
        Arrow* const out = arrows_.data();
        const std::uint8_t* indexes = values.SmallColors() ? values.ColorIndexes(fields) : nullptr;
        const TColor* colors = indexes ? nullptr : values.Colors(fields);
        const std::uint32_t* ids = values.Ids();
        // Local copies, so that the stores below cannot make the compiler read them again.
        const AxisMapping mapX = mx;
        const AxisMapping mapY = my;
        const Clip view = clip;
        std::uint64_t* const seen = seen_.data();
        const QRgb* const palette = paletteRgb_.data();
        WithNumbers(values, fields, [&](const auto* ys, const auto* exs, const auto* eys) {
            ForEachShownBackwards(values, fields, [&](std::uint32_t k) {
                const int ex = Pixel(exs[k], mapX, tx);
                // X is tested before the two Y pixels are computed, which spares them for arrows
                // beside the view. The test takes the box around both ends, widened by the head
                // and pen.
                if (std::min(sx, ex) - reach > view.right || std::max(sx, ex) + reach < view.left)
                    return;
                const int sy = Pixel(ys[k], mapY, ty);
                const int ey = Pixel(eys[k], mapY, ty);
                if (std::min(sy, ey) - reach > view.bottom || std::max(sy, ey) + reach < view.top)
                    return;
                const int dx = ex - sx;
                const int dy = ey - sy;
                const QRgb rgb = indexes ? palette[indexes[k]] : Rgb(DrawColor(series, colors[k]));
                if (far(sx) || far(sy) || far(ex) || far(ey)) {
                    // Drawn as the plain drawing does, from its exact ends; never merged with another.
                    farArrows_.push_back({mapX.ExactPixel(columnX_[c]), mapY.ExactPixel(ys[k]), mapX.ExactPixel(exs[k]),
                        mapY.ExactPixel(eys[k])});
                    // kFarArrow in place of dx marks the entry, and dy then holds the index into
                    // farArrows_. The painting loop must test dx before it uses dy as a length.
                    out[survivors++] = {
                        sx, sy, kFarArrow, static_cast<std::int32_t>(farArrows_.size() - 1), rgb, ids[k]};
                    return;
                }
                if (std::abs(dx) <= kSeenShape && std::abs(dy) <= kSeenShape) {
                    // Within the culled rows, as |dy| is small. Most of these
                    // are seen already: written always, counted only when new,
                    // so that there is no branch to guess wrong.
                    std::uint64_t& row = seen[sy - seenTop];
                    const std::uint64_t shape = std::uint64_t{1} << ((dy + kSeenShape) * kSeenSide + dx + kSeenShape);
                    // An arrow without length is never fresh, as DrawArrow draws nothing for it.
                    const bool fresh = !(row & shape) && (dx | dy) != 0;
                    row |= shape;
                    // If the arrow is not new, the count stays and the next one overwrites this
                    // slot.
                    out[survivors] = {sx, sy, dx, dy, rgb, ids[k]};
                    survivors += fresh;
                    return;
                }
                // The key has no sx, because the set covers one pixel column of starts. A shape
                // outside 16 bits is kept without a check, which costs a needless drawing but
                // changes no pixel.
                if (in16(sy) && in16(dx) && in16(dy)) {
                    // Never 0: dx and dy are not both 0.
                    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint16_t>(sy)) << 32)
                        | (static_cast<std::uint64_t>(static_cast<std::uint16_t>(dx)) << 16)
                        | static_cast<std::uint16_t>(dy);
                    if (!shapes_.Insert(key))
                        return;
                }
                out[survivors++] = {sx, sy, dx, dy, rgb, ids[k]};
            });
        });
    }

    // Paint the survivors in index order. Shapes too large to keep are drawn
    // with QPainter as the plain drawing does.
    // The pixels are taken before any painter opens on the image.
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
    const std::ptrdiff_t stride = image.bytesPerLine() / 4;
    std::unique_ptr<QPainter> painter;
    const QRect view(QPoint(clip.left, clip.top), QPoint(clip.right, clip.bottom));
    // The list was filled from last to first, so reading it backwards restores the drawing order.
    for (std::size_t i = survivors; i-- > 0;) {
        const Arrow& arrow = arrows_[i];
        if (arrow.dx == kFarArrow || std::abs(arrow.dx) > kLargestStamp || std::abs(arrow.dy) > kLargestStamp) {
            // QPainter does not report which pixels it sets, so with owners recorded the arrow
            // goes through the mask. No wins is passed: arrows come in drawing order here, and a
            // later one covers what is there.
            if (ownerBits_) {
                PaintThroughMask(image, clip, arrow.color, ownerTag_ | arrow.id, [&](QPainter& mask) {
                    const ExactArrow ends = arrow.dx == kFarArrow
                        ? farArrows_[arrow.dy]
                        : ExactArrow{double(arrow.sx), double(arrow.sy), double(arrow.sx + arrow.dx),
                            double(arrow.sy + arrow.dy)};
                    DrawExactArrow(mask, ends, view, qRgb(255, 255, 255), pen, headLength, headWidth);
                });
                continue;
            }
            // Opened at the first large arrow, since most pictures of short arrows need no
            // painter.
            if (!painter) {
                painter = std::make_unique<QPainter>(&image);
                painter->setRenderHint(QPainter::Antialiasing, false);
                painter->setClipRect(view);
            }
            if (arrow.dx == kFarArrow) {
                DrawExactArrow(*painter, farArrows_[arrow.dy], view, arrow.color, pen, headLength, headWidth);
                continue;
            }
            DrawArrow(*painter, arrow.sx, arrow.sy, arrow.sx + arrow.dx, arrow.sy + arrow.dy, arrow.color, pen,
                headLength, headWidth);
            continue;
        }
        // All shapes that get here are within kLargestStamp, as the 16-bit runs of a stamp
        // require.
        Blit(bits, stride, *StampFor(arrow.dx, arrow.dy), arrow, clip);
    }
}
