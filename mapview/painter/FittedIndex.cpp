/*
 * Keeps, per series, the marks left on top when a view was last painted whole, so that the view
 * can be drawn again without going through all points. Restart ties the slots to a view and Kept
 * closes each list a pass has filled. When the view returns with a few more points, Serves spreads
 * the lists over pixel columns and merges the new points there; Squares and Arrows then rewrite
 * the lists from the columns on demand. The flags of a slot tell which of the two forms is
 * current.
 */
#include "FittedIndex.h"

#include "Marks.h"

#include <algorithm>
#include <cmath>

using namespace painting;

namespace {

// Compared without tolerance: the kept marks are whole pixels, and even a tiny shift of the range
// can move a point into the next one.
bool SameMapping(const AxisMapping& a, const AxisMapping& b)
{
    return a.range == b.range && a.origin == b.origin && a.span == b.span && a.direction == b.direction;
}

bool SameClip(const Clip& a, const Clip& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Marks may start this far beyond the clip at most; a look that reaches
// further is painted whole every time rather than kept in so many columns.
constexpr int kLargestMargin = 4096;

}  // namespace

// What decides a series' marks apart from the points themselves. The order is compared by address,
// so points changed in place go unnoticed here; that is what ForgetKeptMarks is for.
FittedIndex::Look FittedIndex::LookOf(const SeriesDescription& s)
{
    return {s.marks, s.active, s.pointerVisible, s.horizSize, s.vertSize, s.penWidth, s.borderWidth, s.penColor,
        s.seriesColor, s.order};
}

bool FittedIndex::SameView(const ChartDescription& chart, const ChartLayout& layout, const Clip& clip) const
{
    if (!SameMapping(x_, layout.x.mapping) || !SameMapping(y_, layout.y.mapping) || !SameClip(clip_, clip)
        || slots_.size() != chart.series.size())
        return false;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const SeriesDescription& s = chart.series[i];
        // Fewer points than were taken in means that some were removed, and their marks may still
        // be kept.
        if (!(slots_[i].look == LookOf(s)) || s.Count() < slots_[i].taken)
            return false;
    }
    return true;
}

bool FittedIndex::WouldServe(const ChartDescription& chart, const ChartLayout& layout, const Clip& clip) const
{
    if (!SameView(chart, layout, clip))
        return false;
    std::int64_t fresh = 0;
    std::int64_t held = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].usable)
            continue;
        fresh += chart.series[i].Count() - slots_[i].taken;
        held += slots_[i].taken;
    }
    // Merging pays only while the new points are few. The allowance grows with the points already
    // covered: 640000 of them allow 10000 more than kTakenIn. Slots that are not usable count on
    // neither side, as their series are painted whole anyway.
    return fresh <= kTakenIn + held / 64;
}

bool FittedIndex::Serves(const ChartDescription& chart, const ChartLayout& layout, const Clip& clip)
{
    if (!WouldServe(chart, layout, clip))
        return false;
    // Taking in can turn a slot unusable, and the answer is still true: Paint asks again for each
    // series with Holds.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].usable)
            TakeIn(chart.series[i], slots_[i]);
    return true;
}

// Leaves every slot unusable until Kept reports its series painted, so a series that is skipped,
// such as an inactive one, is not taken for kept.
void FittedIndex::Restart(const ChartDescription& chart, const ChartLayout& layout, const Clip& clip)
{
    x_ = layout.x.mapping;
    y_ = layout.y.mapping;
    clip_ = clip;
    slots_.resize(chart.series.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        slot.look = LookOf(chart.series[i]);
        slot.usable = false;
        slot.taken = chart.series[i].Count();
        slot.columns.clear();
        slot.organized = false;
        slot.squares.clear();
        slot.arrows.clear();
    }
}

// How far outside the clip a kept mark may start and still show inside. An arrow adds the length
// of the largest stamp to its reach, because its start can lie that far from the part that shows.
// INT32_MAX stands for too far and makes Kept refuse the slot; a reach of exactly kLargestMargin
// still passes.
int FittedIndex::Margin(const Slot& slot) const
{
    const Look& look = slot.look;
    if (look.marks == SeriesMarks::Squares) {
        const SquareSize size{HalfSize(look.horizSize), HalfSize(look.vertSize)};
        return std::max(size.halfWidth, size.halfHeight);
    }
    const int reach = ArrowReach(look.penWidth, look.vertSize, look.horizSize);
    return reach > kLargestMargin || reach < 0 ? INT32_MAX : reach + ArrowPass::kLargestStamp;
}

void FittedIndex::Kept(int index, bool complete, int count, bool ids)
{
    Slot& slot = slots_[index];
    slot.taken = count;
    slot.ids = ids;
    slot.usable = complete && Margin(slot) <= kLargestMargin + ArrowPass::kLargestStamp;
    // The pass has just written the list, so it is current, while columns from an earlier paint
    // are stale and must go before Organize fills them again.
    slot.listed = slot.usable;
    slot.columns.clear();
    slot.organized = false;
    if (!slot.usable) {
        slot.squares.clear();
        slot.arrows.clear();
    }
}

// Needs a usable slot with empty columns. With a clip from 10 to 109 and a margin of 4, left is 6
// and the 108 columns stand for the pixels 6 to 113.
void FittedIndex::Organize(Slot& slot) const
{
    const int margin = Margin(slot);
    slot.left = clip_.left - margin;
    slot.columns.resize(static_cast<std::size_t>(clip_.right - clip_.left + 1) + 2 * static_cast<std::size_t>(margin));
    // Both lists come in the order in which the pixel columns keep them.
    for (const TopSquare& t : slot.squares)
        slot.columns[t.x - slot.left].push_back({t.pointX, t.y, 0, 0, t.rgb, t.id});
    // Arrows are listed from the largest X down, so they are read backwards to give each column
    // rising X, the order Take searches by.
    for (auto a = slot.arrows.rbegin(); a != slot.arrows.rend(); ++a)
        slot.columns[a->sx - slot.left].push_back(
            {a->x, a->sy, static_cast<std::int16_t>(a->dx), static_cast<std::int16_t>(a->dy), a->color, a->id});
    slot.organized = true;
}

void FittedIndex::TakeIn(const SeriesDescription& series, Slot& slot)
{
    const bool squares = series.marks == SeriesMarks::Squares;
    if (slot.taken < series.Count() && !slot.organized) {
        // The ids must be resolved before the marks are copied into columns: TakeIds converts only
        // the lists, and the points added below carry real ids from the start.
        TakeIds(slot, series);
        Organize(slot);
    }
    if (!squares || series.pointerVisible) {
        // Stops as soon as an arrow makes the slot unusable, since the series will then be painted
        // whole.
        for (int id = slot.taken; id < series.Count() && slot.usable; ++id) {
            if (squares)
                TakeSquare(series, slot, static_cast<std::uint32_t>(id));
            else
                TakeArrow(series, slot, static_cast<std::uint32_t>(id));
        }
    }
    slot.taken = series.Count();
}

// A square has no direction, so dx and dy stay 0 and two squares centred on the same pixel count
// as the same mark in Take.
void FittedIndex::TakeSquare(const SeriesDescription& series, Slot& slot, std::uint32_t id)
{
    const PointOrder& order = *series.order;
    const PointOrder::Place place = order.Find(id);
    const double x = order.XOf(place);
    const double cx = x_.ExactPixel(x);
    const double cy = y_.ExactPixel(order.ValueOf(0, place));
    if (!SquareCanShow(cx, cy, SquareSizeOf(series), clip_))
        return;
    const QRgb rgb = ToQRgb(DrawColor(series, order.ColorOf(place)));
    Take(slot, static_cast<int>(cx), {x, static_cast<std::int32_t>(cy), 0, 0, rgb, id});
}

void FittedIndex::TakeArrow(const SeriesDescription& series, Slot& slot, std::uint32_t id)
{
    const PointOrder& order = *series.order;
    const PointOrder::Place place = order.Find(id);
    const double x = order.XOf(place);
    const ExactArrow ends{x_.ExactPixel(x), y_.ExactPixel(order.ValueOf(0, place)),
        x_.ExactPixel(order.ValueOf(1, place)), y_.ExactPixel(order.ValueOf(2, place))};
    // Not drawn at all: an end that is not a number, or both ends on one pixel.
    if (!(std::isfinite(ends.sx) && std::isfinite(ends.sy) && std::isfinite(ends.ex) && std::isfinite(ends.ey))
        || (ends.sx == ends.ex && ends.sy == ends.ey))
        return;
    const auto sx = static_cast<std::int32_t>(ends.sx);
    const auto sy = static_cast<std::int32_t>(ends.sy);
    const auto ex = static_cast<std::int32_t>(ends.ex);
    const auto ey = static_cast<std::int32_t>(ends.ey);
    const int reach = ArrowReach(series.penWidth, series.ArrowHeight(), series.ArrowWidth());
    // Tested before the stamp check below, so an arrow wholly out of view does not cost the series
    // its kept marks. With the clip's right at 109 and a reach of 5, an arrow whose leftmost end
    // is at 114 stays and one at 115 is dropped.
    if (std::min(sx, ex) - reach > clip_.right || std::max(sx, ex) + reach < clip_.left
        || std::min(sy, ey) - reach > clip_.bottom || std::max(sy, ey) + reach < clip_.top)
        return;
    const std::int64_t dx = PixelStep(sx, ex);
    const std::int64_t dy = PixelStep(sy, ey);
    if (NeedsClipping(ends) || !ArrowPass::Stamped(dx, dy)) {
        // Drawn otherwise than by a stamp: the series is painted whole from now on.
        slot.usable = false;
        return;
    }
    const QRgb rgb = ToQRgb(DrawColor(series, order.ColorOf(place)));
    Take(slot, sx, {x, sy, static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy), rgb, id});
}

// Keeps at most one mark per row and shape in a column, as equal marks cover exactly the same
// pixels and only the last painted shows. If the holder has X 5.2, a new mark at 5.1 is dropped,
// while one at 5.2 or 5.3 replaces it. The pixel x must lie within the columns Organize laid out.
void FittedIndex::Take(Slot& slot, int x, const Mark& mark)
{
    std::vector<Mark>& column = slot.columns[x - slot.left];
    for (auto m = column.begin(); m != column.end(); ++m) {
        if (m->row != mark.row || m->dx != mark.dx || m->dy != mark.dy)
            continue;
        if (mark.x < m->x)
            return;  // painted before the holder, which covers it
        column.erase(m);
        break;
    }
    // After every mark of a smaller or equal X: those are painted before it.
    const auto at =
        std::upper_bound(column.begin(), column.end(), mark.x, [](double v, const Mark& m) { return v < m.x; });
    column.insert(at, mark);
    // Only a mark really inserted outdates the list; Listed then rebuilds it.
    slot.listed = false;
}

// Visits the filled columns by rising X of their points, or by falling X when backwards. With a
// direction below zero X rises towards the left, so the forward visit starts at the rightmost
// column.
template <class F>
void FittedIndex::ForEachColumn(const Slot& slot, bool backwards, F&& f) const
{
    // Pixel columns follow X one way or the other, as the mapping runs.
    const int n = static_cast<int>(slot.columns.size());
    const bool rightwards = (x_.direction > 0) != backwards;
    for (int i = 0; i < n; ++i) {
        const int c = rightwards ? i : n - 1 - i;
        if (!slot.columns[c].empty())
            f(c + slot.left, slot.columns[c]);
    }
}

void FittedIndex::ListSquares(Slot& slot) const
{
    slot.squares.clear();
    ForEachColumn(slot, false, [&](int x, const std::vector<Mark>& marks) {
        for (const Mark& m : marks)
            slot.squares.push_back({x, m.row, m.rgb, m.id, m.x});
    });
}

// Reverses both the columns and the marks within each, so the whole list runs from the last
// painted arrow to the first.
void FittedIndex::ListArrows(Slot& slot) const
{
    slot.arrows.clear();
    ForEachColumn(slot, true, [&](int x, const std::vector<Mark>& marks) {
        for (auto m = marks.rbegin(); m != marks.rend(); ++m)
            slot.arrows.push_back({x, m->row, m->dx, m->dy, m->rgb, m->id, m->x});
    });
}

// Turns the positions within a column of equal X, which a paint without owners leaves in the id
// fields, into point ids. While ids is false no columns have been built, so the lists hold all
// marks; setting the flag keeps them from being converted twice.
void FittedIndex::TakeIds(Slot& slot, const SeriesDescription& series)
{
    if (slot.ids)
        return;
    // Neighbours in the lists mostly share a column.
    const PointOrder& order = *series.order;
    const ColumnValues* column = nullptr;
    double columnX = 0;
    auto idOf = [&](double x, std::uint32_t position) {
        if (!column || !(x == columnX)) {
            column = order.ColumnAt(x);
            columnX = x;
        }
        return column->Id(position);
    };
    for (TopSquare& t : slot.squares)
        t.id = idOf(t.pointX, t.id);
    for (Arrow& a : slot.arrows)
        a.id = idOf(a.x, a.id);
    slot.ids = true;
}

// Resolves ids only when asked, since drawing without owners can do without the lookups, and
// rebuilds the list only if marks were taken in since it was written.
FittedIndex::Slot& FittedIndex::Listed(int index, const SeriesDescription& series, bool ids)
{
    Slot& slot = slots_[index];
    if (ids)
        TakeIds(slot, series);
    if (!slot.listed) {
        if (slot.look.marks == SeriesMarks::Squares)
            ListSquares(slot);
        else
            ListArrows(slot);
        slot.listed = true;
    }
    return slot;
}

// The reference points into the slot, so it holds only until the slot is next listed, kept or
// restarted.
const std::vector<FittedIndex::TopSquare>& FittedIndex::Squares(int index, const SeriesDescription& series, bool ids)
{
    return Listed(index, series, ids).squares;
}

const std::vector<FittedIndex::Arrow>& FittedIndex::Arrows(int index, const SeriesDescription& series, bool ids)
{
    return Listed(index, series, ids).arrows;
}
