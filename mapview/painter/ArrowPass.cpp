#include "ArrowPass.h"

#include "Marks.h"
#include "PixelRuns.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace painting;

void DrawArrow(
    QPainter& painter, int sx, int sy, int ex, int ey, QRgb color, int penWidth, int headLength, int headWidth)
{
    if (sx == ex && sy == ey)
        return;
    painter.setPen(QPen(QColor::fromRgb(color), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const ArrowHead head = ArrowBarbs(ex - sx, ey - sy, headLength, headWidth);
    painter.drawLine(sx, sy, ex, ey);
    painter.drawLine(ex, ey, sx + head.x1, sy + head.y1);
    painter.drawLine(ex, ey, sx + head.x2, sy + head.y2);
}

bool NeedsClipping(const ExactArrow& a)
{
    auto near = [](double v) { return v >= -kDirectCoordinate && v <= kDirectCoordinate; };
    return !(near(a.sx) && near(a.sy) && near(a.ex) && near(a.ey));
}

void DrawExactArrow(
    QPainter& painter, const ExactArrow& a, const QRect& view, QRgb color, int penWidth, int headLength, int headWidth)
{
    if (!(std::isfinite(a.sx) && std::isfinite(a.sy) && std::isfinite(a.ex) && std::isfinite(a.ey)))
        return;
    if (!NeedsClipping(a)) {
        DrawArrow(painter, static_cast<int>(a.sx), static_cast<int>(a.sy), static_cast<int>(a.ex),
            static_cast<int>(a.ey), color, penWidth, headLength, headWidth);
        return;
    }
    // Cut the shaft to the view grown far beyond the pen, so that its caps stay
    // outside and the edges of the cut shaft run long past the view as the
    // whole one's do: the rasterizer rounds an edge's ends, which on a short
    // edge moves the pixels beside it (Qt 6.8 then differed from the whole
    // shaft by a pixel). The cut ends stay well inside what QPainter takes
    // directly. Long doubles keep the cut points on the line even when both
    // ends lie far off.
    using Real = long double;
    const Real dx = Real(a.ex) - a.sx;
    const Real dy = Real(a.ey) - a.sy;
    const int cutMargin = static_cast<int>(kDirectCoordinate / 2);
    Real t0 = 0;
    Real t1 = 1;
    // Keeps the part of the shaft where p * t <= q.
    auto keep = [&](Real p, Real q) {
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
    if (keep(-dx, a.sx - Real(view.left() - cutMargin)) && keep(dx, Real(view.right() + cutMargin) - a.sx)
        && keep(-dy, a.sy - Real(view.top() - cutMargin)) && keep(dy, Real(view.bottom() + cutMargin) - a.sy)) {
        // Each cut point from the nearer end, which is the more exact.
        auto at = [&](Real t) {
            return t < 0.5
                ? QPointF(static_cast<double>(a.sx + t * dx), static_cast<double>(a.sy + t * dy))
                : QPointF(static_cast<double>(a.ex - (1 - t) * dx), static_cast<double>(a.ey - (1 - t) * dy));
        };
        painter.drawLine(QLineF(at(t0), at(t1)));
    }
    // The head reaches only this far from the tip.
    const int reach = ArrowReach(penWidth, headLength, headWidth);
    if (a.ex < view.left() - reach || a.ex > view.right() + reach || a.ey < view.top() - reach
        || a.ey > view.bottom() + reach)
        return;
    const ArrowHead head = ArrowBarbsFromTip(static_cast<double>(dx), static_cast<double>(dy), headLength, headWidth);
    const int tx = static_cast<int>(a.ex);
    const int ty = static_cast<int>(a.ey);
    painter.drawLine(tx, ty, tx + head.x1, ty + head.y1);
    painter.drawLine(tx, ty, tx + head.x2, ty + head.y2);
}

ArrowPass::Stamp* ArrowPass::StampFor(int dx, int dy)
{
    std::unique_ptr<Stamp>* slot = nullptr;
    if (std::abs(dx) <= kSmallShape && std::abs(dy) <= kSmallShape) {
        const int side = 2 * kSmallShape + 1;
        if (smallStamps_.empty())
            smallStamps_.resize(static_cast<std::size_t>(side) * side);
        slot = &smallStamps_[static_cast<std::size_t>(dy + kSmallShape) * side + (dx + kSmallShape)];
    } else {
        const std::uint64_t key =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(dx)) << 32) | static_cast<std::uint32_t>(dy);
        slot = &largeStamps_[key];
    }
    if (*slot)
        return slot->get();

    // Draw the shape once with the same calls as the plain drawing, then keep its pixels.
    const int pad = ArrowReach(stampPen_, stampHeadLength_, stampHeadWidth_);
    const int w = std::abs(dx) + 2 * pad + 1;
    const int h = std::abs(dy) + 2 * pad + 1;
    QImage shape(w, h, QImage::Format_RGB32);
    shape.fill(0);
    const int sx = pad + std::max(0, -dx);
    const int sy = pad + std::max(0, -dy);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawArrow(painter, sx, sy, sx + dx, sy + dy, qRgb(255, 255, 255), stampPen_, stampHeadLength_, stampHeadWidth_);
    }
    auto stamp = std::make_unique<Stamp>();
    bool first = true;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < w;) {
            if ((line[x] & 0xFFFFFF) == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < w && (line[end + 1] & 0xFFFFFF) != 0)
                ++end;
            const Run run{static_cast<std::int16_t>(y - sy), static_cast<std::int16_t>(x - sx),
                static_cast<std::int16_t>(end - sx)};
            stamp->runs.push_back(run);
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

void ArrowPass::Blit(QRgb* bits, std::ptrdiff_t stride, Stamp& stamp, const Arrow& a, const Clip& clip)
{
    if (a.sy + stamp.maxDy < clip.top || a.sy + stamp.minDy > clip.bottom || a.sx + stamp.maxDx < clip.left
        || a.sx + stamp.minDx > clip.right)
        return;
    const std::uint32_t owner = owners_.tag | a.id;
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
            FillRun(start + span.offset, span.length, a.color);
        if (owners_.bits) {
            std::uint32_t* owners = owners_.bits + at;
            for (const Span& span : stamp.spans)
                FillRun(owners + span.offset, span.length, owner);
        }
        return;
    }
    for (const Run& run : stamp.runs) {
        const int y = a.sy + run.dy;
        if (y < clip.top || y > clip.bottom)
            continue;
        const int x0 = std::max(a.sx + run.x0, clip.left);
        const int x1 = std::min(a.sx + run.x1, clip.right);
        if (x0 > x1)
            continue;
        std::fill(bits + y * stride + x0, bits + y * stride + x1 + 1, a.color);
        if (owners_.bits)
            std::fill(owners_.Row(y) + x0, owners_.Row(y) + x1 + 1, owner);
    }
}

void ArrowPass::PaintThroughMask(QImage& image, const Clip& clip, QRgb color, std::uint32_t owner,
    const std::function<void(QPainter&)>& draw, const std::function<bool(std::uint32_t)>& wins)
{
    // The shape drawn white on black, then copied: the same pixels as drawing it on the image.
    if (mask_.size() != image.size())
        mask_ = QImage(image.size(), QImage::Format_RGB32);
    const Pixels maskPixels(mask_);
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
        std::uint32_t* owners = owners_.Row(y);
        for (int x = clip.left; x <= clip.right; ++x)
            if ((shape[x] & 0xFFFFFF) && (!wins || wins(owners[x]))) {
                out[x] = color;
                owners[x] = owner;
            }
    }
}

void ArrowPass::UseStamps(int pen, int headLength, int headWidth)
{
    if (pen != stampPen_ || headLength != stampHeadLength_ || headWidth != stampHeadWidth_) {
        smallStamps_.clear();
        largeStamps_.clear();
        stampPen_ = pen;
        stampHeadLength_ = headLength;
        stampHeadWidth_ = headWidth;
    }
}

namespace {

bool Far(int v) { return v < -kDirectCoordinate || v > kDirectCoordinate; }
bool In16(std::int64_t v) { return v >= -32767 && v <= 32767; }

// Whether every test holds, or any: all of them are taken, with no branch
// between them, as the loops over a column's points want.
template <class... Tests>
bool Every(Tests... tests)
{
    return (static_cast<unsigned>(tests) & ...) != 0;
}
template <class... Tests>
bool Any(Tests... tests)
{
    return (static_cast<unsigned>(tests) | ...) != 0;
}

// Whether the pixels of lo..hi lie within from..to.
bool InView(const AxisMapping& mapping, double lo, double hi, int from, int to)
{
    const int a = mapping.ToPixel(lo);
    const int b = mapping.ToPixel(hi);
    return std::min(a, b) >= from && std::max(a, b) <= to;
}

}  // namespace

template <class Y, class EX, class EY>
void ArrowPass::CollectCandidates(
    const Walk& walk, const ColumnValues& values, int sx, const Y* ys, const EX* exs, const EY* eys)
{
    // Local copies, so that the stores below cannot make the compiler read them again.
    const AxisMapping mapX = walk.mx;
    const AxisMapping mapY = walk.my;
    const PixelTable::Lookup tx = walk.tx;
    const PixelTable::Lookup ty = walk.ty;
    const Clip view = walk.clip;
    const int reach = walk.reach;
    const std::uint32_t places = values.PlaceCount();
    const std::uint32_t* const latest = values.Latest();
    const std::size_t at = candidateCount_;
    if (candidates_.size() < at + places)
        candidates_.resize(std::max(2 * candidates_.size(), at + places));
    Candidate* const out = candidates_.data() + at;
    std::size_t n = 0;
    // One plain loop without branches on the data: each place is written
    // out and counted only when it can show.
    for (std::uint32_t p = 0; p < places; ++p) {
        const int ex = Pixel(exs[p], mapX, tx);
        const int sy = Pixel(ys[p], mapY, ty);
        const int ey = Pixel(eys[p], mapY, ty);
        const bool inView = Every(std::min(sx, ex) - reach <= view.right, std::max(sx, ex) + reach >= view.left,
            std::min(sy, ey) - reach <= view.bottom, std::max(sy, ey) + reach >= view.top);
        const std::int64_t dx = PixelStep(sx, ex);
        const std::int64_t dy = PixelStep(sy, ey);
        const bool odd = Any(Far(sx), Far(sy), Far(ex), Far(ey), !In16(dx), !In16(dy));
        // An arrow whose ends are one pixel draws nothing; on a big map most are.
        const bool shows = !(latest[p] & ColumnValues::kGone) & inView & (odd | ((dx | dy) != 0));
        out[n] = {sy, static_cast<std::int16_t>(odd ? kOddShape : dx), static_cast<std::int16_t>(odd ? 0 : dy), p};
        n += shows;
    }
    candidateCount_ = at + n;
}

void ArrowPass::CollectInView(const Walk& walk, const ColumnValues& values, int sx)
{
    // Every end lies inside the view, near and whole: nothing to cull, no
    // odd shape, only the arrows of no length to drop.
    const std::int32_t* const ys = values.Ints(0);
    const std::int32_t* const exs = values.Ints(1);
    const std::int32_t* const eys = values.Ints(2);
    const std::int32_t* const px = walk.tx.pixels - walk.tx.lo;
    const std::int32_t* const py = walk.ty.pixels - walk.ty.lo;
    const std::uint32_t places = values.PlaceCount();
    const std::uint32_t* const latest = values.Latest();
    const std::size_t at = candidateCount_;
    if (candidates_.size() < at + places)
        candidates_.resize(std::max(2 * candidates_.size(), at + places));
    Candidate* const out = candidates_.data() + at;
    std::size_t n = 0;
    for (std::uint32_t p = 0; p < places; ++p) {
        const int sy = py[ys[p]];
        const int dx = px[exs[p]] - sx;
        const int dy = py[eys[p]] - sy;
        out[n] = {sy, static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy), p};
        n += ((dx | dy) != 0) & !(latest[p] & ColumnValues::kGone);
    }
    candidateCount_ = at + n;
}

template <class Y, class EX, class EY>
std::size_t ArrowPass::KeepLatest(const Walk& walk, const SeriesDescription& series, const ColumnValues& values, int sx,
    double x, std::size_t column, const Y* ys, const EX* exs, const EY* eys, std::size_t survivors)
{
    constexpr int kSeenSide = 2 * kSeenShape + 1;
    static_assert(kSeenSide * kSeenSide <= 64, "the short shapes of a start row are the bits of one word");
    const std::uint8_t* indexes = values.SmallColors() ? values.PlaceColorIndexes() : nullptr;
    const TColor* colors = indexes ? nullptr : values.PlaceColors();
    const std::uint32_t* latest = values.Latest();
    const QRgb* const palette = palette_.data();
    auto colorOf = [&](std::uint32_t p) {
        return indexes ? palette[indexes[p]] : ToQRgb(DrawColor(series, colors[p]));
    };
    // Ids name the owners; without them the kept arrows take their points' positions.
    auto cursor = values.Ids();
    auto idOf = [&](std::uint32_t p) { return owners_.bits ? cursor[latest[p]] : keeping_ ? latest[p] : 0; };
    std::uint64_t* const seen = seen_.data();
    Arrow* const out = arrows_.data();
    for (std::size_t i = columnStarts_[column + 1]; i-- > columnStarts_[column];) {
        const Candidate c = candidates_[i];
        const std::uint32_t p = c.place;
        if (c.dx == kOddShape) {
            const int sy = c.sy;
            const int ex = Pixel(exs[p], walk.mx, walk.tx);
            const int ey = Pixel(eys[p], walk.my, walk.ty);
            if (Far(sx) || Far(sy) || Far(ex) || Far(ey)) {
                // Drawn as the plain drawing does, from its exact ends; never merged with another.
                farArrows_.push_back({walk.mx.ExactPixel(x), walk.my.ExactPixel(ys[p]), walk.mx.ExactPixel(exs[p]),
                    walk.my.ExactPixel(eys[p])});
                out[survivors++] = {
                    sx, sy, kFarArrow, static_cast<std::int32_t>(farArrows_.size() - 1), colorOf(p), idOf(p), x};
            } else {
                out[survivors++] = {sx, sy, static_cast<std::int32_t>(PixelStep(sx, ex)),
                    static_cast<std::int32_t>(PixelStep(sy, ey)), colorOf(p), idOf(p), x};
            }
            continue;
        }
        if (std::abs(c.dx) <= kSeenShape && std::abs(c.dy) <= kSeenShape) {
            // Within the culled rows, as |dy| is small.
            std::uint64_t& row = seen[c.sy - walk.seenTop];
            const std::uint64_t shape = std::uint64_t{1} << ((c.dy + kSeenShape) * kSeenSide + c.dx + kSeenShape);
            const bool fresh = !(row & shape) && (c.dx | c.dy) != 0;
            row |= shape;
            if (!fresh)
                continue;
        } else if (In16(c.sy)) {
            // Never 0: dx and dy are not both 0.
            const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint16_t>(c.sy)) << 32)
                | (static_cast<std::uint64_t>(static_cast<std::uint16_t>(c.dx)) << 16)
                | static_cast<std::uint16_t>(c.dy);
            if (!shapes_.Insert(key))
                continue;
        }
        out[survivors++] = {sx, c.sy, c.dx, c.dy, colorOf(p), idOf(p), x};
    }
    return survivors;
}

ArrowPass::Walk ArrowPass::Prepare(const SeriesDescription& series, const ChartLayout& layout, const Clip& clip)
{
    const int pen = series.penWidth;
    const int headLength = series.ArrowHeight();
    const int headWidth = series.ArrowWidth();
    UseStamps(pen, headLength, headWidth);
    TakePalette(series, palette_);
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    const PixelTable::Lookup tx =
        series.endX.hasNumbers && tableX_.Cover(mx, series.endX.min, series.endX.max, series.Count())
        ? tableX_.View()
        : PixelTable::Lookup{};
    const PixelTable::Lookup ty = series.y.hasNumbers && series.endY.hasNumbers
            && tableY_.Cover(
                my, std::min(series.y.min, series.endY.min), std::max(series.y.max, series.endY.max), series.Count())
        ? tableY_.View()
        : PixelTable::Lookup{};
    // How far an arrow's pixels reach beyond its two ends: head and pen.
    const int reach = ArrowReach(pen, headLength, headWidth);
    // An arrow whose ends both lie within the view widened by its reach
    // always reaches into it: when every end does, no arrow is culled.
    const bool allInView = tx.pixels && ty.pixels && series.x.hasNumbers
        && InView(mx, series.x.min, series.x.max, clip.left - reach, clip.right + reach)
        && InView(mx, series.endX.min, series.endX.max, clip.left - reach, clip.right + reach)
        && InView(my, ty.lo, ty.lo + tableY_.Size() - 1, clip.top - reach, clip.bottom + reach);
    const int seenTop = clip.top - reach - kSeenShape;
    seen_.resize(static_cast<std::size_t>(clip.bottom + reach + kSeenShape - seenTop + 1));
    return {mx, my, tx, ty, clip, reach, seenTop, allInView, series.order->Fields(), pen, headLength, headWidth};
}

void ArrowPass::ListColumns(const SeriesDescription& series, const Walk& walk)
{
    // The start X within the view widened by the head and the longest arrow of the series.
    const double reachX = series.reachX;
    const double a = walk.mx.FromPixel(walk.clip.left - walk.reach - 1);
    const double b = walk.mx.FromPixel(walk.clip.right + walk.reach + 1);
    columns_.clear();
    columnX_.clear();
    series.order->ForEachColumn(
        std::min(a, b) - reachX, std::max(a, b) + reachX, [&](double x, const ColumnValues& values) {
            columns_.push_back(&values);
            columnX_.push_back(x);
        });
}

void ArrowPass::CollectPixelColumn(const Walk& walk, std::size_t first, std::size_t end, int sx)
{
    candidateCount_ = 0;
    columnStarts_.clear();
    // The next pixel column's columns, most likely, while this one is read.
    for (std::size_t c = first > 4 ? first - 4 : 0; c < first; ++c)
        columns_[c]->Prefetch();
    for (std::size_t c = first; c < end; ++c) {
        columnStarts_.push_back(candidateCount_);
        const ColumnValues& values = *columns_[c];
        if (walk.allInView && values.Whole()) {
            CollectInView(walk, values, sx);
            continue;
        }
        WithNumbers(values, walk.fields, [&](const auto* ys, const auto* exs, const auto* eys) {
            CollectCandidates(walk, values, sx, ys, exs, eys);
        });
    }
    columnStarts_.push_back(candidateCount_);
}

std::size_t ArrowPass::KeepPixelColumn(const SeriesDescription& series, const Walk& walk, std::size_t first,
    std::size_t end, int sx, std::size_t survivors)
{
    shapes_.Clear();
    std::fill(seen_.begin(), seen_.end(), 0);
    for (std::size_t c = end; c-- > first;) {
        const ColumnValues& values = *columns_[c];
        // The room held first: after a kept paint the buffer is the last tops' vector, emptied.
        if (arrows_.size() < survivors + values.PlaceCount())
            arrows_.resize(std::max({2 * arrows_.size(), survivors + values.PlaceCount(), arrows_.capacity()}));
        WithNumbers(values, walk.fields, [&](const auto* ys, const auto* exs, const auto* eys) {
            survivors = KeepLatest(walk, series, values, sx, columnX_[c], c - first, ys, exs, eys, survivors);
        });
    }
    return survivors;
}

painting::Clip ArrowPass::ArrowBoxIn(const Arrow& a, int reach, const Clip& clip)
{
    const std::int64_t ex = std::int64_t{a.sx} + a.dx;
    const std::int64_t ey = std::int64_t{a.sy} + a.dy;
    return {static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(a.sx, ex) - reach, clip.left)),
        static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(a.sy, ey) - reach, clip.top)),
        static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(a.sx, ex) + reach, clip.right)),
        static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(a.sy, ey) + reach, clip.bottom))};
}

void ArrowPass::PaintSurvivors(QImage& image, const Walk& walk, const Arrow* arrows, std::size_t count)
{
    // The pixels are taken before any painter opens on the image.
    QRgb* bits = reinterpret_cast<QRgb*>(image.bits());
    const std::ptrdiff_t stride = image.bytesPerLine() / 4;
    std::unique_ptr<QPainter> painter;
    const Clip& clip = walk.clip;
    const QRect view = clip.Rect();
    for (std::size_t i = count; i-- > 0;) {
        const Arrow& arrow = arrows[i];
        const bool far = arrow.dx == kFarArrow;
        if (!far && Stamped(arrow.dx, arrow.dy)
            && StampDrawsAsImage(arrow.sx, arrow.sy, std::int64_t{arrow.sx} + arrow.dx,
                std::int64_t{arrow.sy} + arrow.dy, walk.reach, image.width(), image.height())) {
            Blit(bits, stride, *StampFor(arrow.dx, arrow.dy), arrow, clip);
            continue;
        }
        // Shapes too large to keep, ends too far off, and arrows whose stroke
        // Qt would cut to the image, as the plain drawing draws them.
        const ExactArrow ends = far
            ? farArrows_[arrow.dy]
            : ExactArrow{double(arrow.sx), double(arrow.sy), double(arrow.sx + arrow.dx), double(arrow.sy + arrow.dy)};
        if (owners_.bits) {
            const Clip around = far ? clip : ArrowBoxIn(arrow, walk.reach, clip);
            PaintThroughMask(image, around, arrow.color, owners_.tag | arrow.id, [&](QPainter& mask) {
                DrawExactArrow(mask, ends, view, qRgb(255, 255, 255), walk.pen, walk.headLength, walk.headWidth);
            });
            continue;
        }
        if (!painter) {
            painter = std::make_unique<QPainter>(&image);
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setClipRect(view);
        }
        DrawExactArrow(*painter, ends, view, arrow.color, walk.pen, walk.headLength, walk.headWidth);
    }
}

// The plan: take the columns that can reach into view by pixel column, the
// last first. Within one, read the arrows that can show forwards, the order
// memory reads fastest, into a short list of candidates; then go through the
// list backwards, so that the first arrow of a shape at a place is the one
// painted last: an earlier arrow with the same start and end pixels is
// covered by it completely and is dropped. The list and the shapes seen only
// span one pixel column, and stay small and in cache. Short shapes, nearly
// all of a big map, are looked up in a plain table by start row and shape;
// the others in a hash set. Then paint the survivors in index order by
// copying each shape's stamp, drawn once with QPainter; shapes too large for
// a stamp, and arrows whose ends lie too far off, are drawn with QPainter as
// the plain drawing draws them.
void ArrowPass::Paint(const PaintTarget& target, const SeriesDescription& series)
{
    owners_ = target.owners;
    keeping_ = false;
    if (series.Count() == 0)
        return;
    const Walk walk = Prepare(series, target.layout, target.clip);
    const std::size_t survivors = Survivors(series, walk);
    PaintSurvivors(target.image, walk, arrows_.data(), survivors);
}

bool ArrowPass::Paint(const PaintTarget& target, const SeriesDescription& series, std::vector<Arrow>& tops)
{
    owners_ = target.owners;
    keeping_ = true;
    tops.clear();
    if (series.Count() == 0)
        return true;
    const Walk walk = Prepare(series, target.layout, target.clip);
    const std::size_t survivors = Survivors(series, walk);
    PaintSurvivors(target.image, walk, arrows_.data(), survivors);
    const Arrow* const begin = arrows_.data();
    const Arrow* const end = begin + survivors;
    if (!std::all_of(begin, end, [](const Arrow& a) { return a.dx != kFarArrow && Stamped(a.dx, a.dy); }))
        return false;
    // The survivors become the tops, and the tops' room the next paint's buffer.
    tops.swap(arrows_);
    tops.resize(survivors);
    return true;
}

void ArrowPass::PaintTops(const PaintTarget& target, const SeriesDescription& series, const std::vector<Arrow>& tops)
{
    owners_ = target.owners;
    if (tops.empty())
        return;
    const Walk walk = Prepare(series, target.layout, target.clip);
    PaintSurvivors(target.image, walk, tops.data(), tops.size());
}

std::size_t ArrowPass::Survivors(const SeriesDescription& series, const Walk& walk)
{
    ListColumns(series, walk);
    farArrows_.clear();
    std::size_t survivors = 0;  // arrows_ is a buffer that only grows: its first survivors count
    for (std::size_t end = columns_.size(); end > 0;) {
        const int sx = walk.mx.ToPixel(columnX_[end - 1]);
        std::size_t first = end - 1;
        while (first > 0 && walk.mx.ToPixel(columnX_[first - 1]) == sx)
            --first;
        CollectPixelColumn(walk, first, end, sx);
        survivors = KeepPixelColumn(series, walk, first, end, sx, survivors);
        end = first;
    }
    return survivors;
}

void ArrowPass::Add(
    const PaintTarget& target, const ChartDescription& chart, const SeriesDescription& series, int firstNew)
{
    owners_ = target.owners;
    QImage& image = target.image;
    const ChartLayout& layout = target.layout;
    const Clip& clip = target.clip;
    const int pen = series.penWidth;
    const int headLength = series.ArrowHeight();
    const int headWidth = series.ArrowWidth();
    UseStamps(pen, headLength, headWidth);
    const PointOrder& order = *series.order;
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    const QRect view = clip.Rect();
    const Pixels px(image);
    for (int id = firstNew; id < series.Count(); ++id) {
        const PointOrder::Place place = order.Find(static_cast<PointOrder::Id>(id));
        const double x = order.XOf(place);
        const ExactArrow ends{mx.ExactPixel(x), my.ExactPixel(order.ValueOf(0, place)),
            mx.ExactPixel(order.ValueOf(1, place)), my.ExactPixel(order.ValueOf(2, place))};
        if (!(std::isfinite(ends.sx) && std::isfinite(ends.sy) && std::isfinite(ends.ex) && std::isfinite(ends.ey)))
            continue;
        const QRgb color = ToQRgb(DrawColor(series, order.ColorOf(place)));
        const std::uint32_t owner = owners_.tag | static_cast<std::uint32_t>(id);
        std::uint32_t lastOwner = 0xFFFFFFFFu;
        bool over = false;
        auto wins = [&](std::uint32_t current) {
            if (current != lastOwner) {
                lastOwner = current;
                over = current != owner && LiesOver(chart, owners_.tag, x, static_cast<std::uint32_t>(id), current);
            }
            return over;
        };
        const double dx = ends.ex - ends.sx;
        const double dy = ends.ey - ends.sy;
        const int reach = ArrowReach(pen, headLength, headWidth);
        if (NeedsClipping(ends) || std::abs(dx) > kLargestStamp || std::abs(dy) > kLargestStamp
            || !StampDrawsAsImage(static_cast<std::int64_t>(ends.sx), static_cast<std::int64_t>(ends.sy),
                static_cast<std::int64_t>(ends.ex), static_cast<std::int64_t>(ends.ey), reach, image.width(),
                image.height())) {
            PaintThroughMask(
                image, clip, color, owner,
                [&](QPainter& mask) {
                    DrawExactArrow(mask, ends, view, qRgb(255, 255, 255), pen, headLength, headWidth);
                },
                wins);
            continue;
        }
        const Stamp& stamp = *StampFor(static_cast<int>(dx), static_cast<int>(dy));
        const int sx = static_cast<int>(ends.sx);
        const int sy = static_cast<int>(ends.sy);
        for (const Run& run : stamp.runs) {
            const int y = sy + run.dy;
            if (y < clip.top || y > clip.bottom)
                continue;
            QRgb* out = px.Row(y);
            std::uint32_t* owners = owners_.Row(y);
            for (int xx = std::max(sx + run.x0, clip.left); xx <= std::min(sx + run.x1, clip.right); ++xx)
                if (wins(owners[xx])) {
                    out[xx] = color;
                    owners[xx] = owner;
                }
        }
    }
}
