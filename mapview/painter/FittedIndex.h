#pragma once
// The marks on top at each pixel key of one view, kept from a whole paint
// for the next paints of the same view: a square by its centre pixel, an
// arrow by its start pixel and shape. A mark hides every earlier one with
// its key completely, so a big map, whose marks mostly lie under later
// ones, is painted from these alone, however many points it holds.
//
// The view is the layout's mappings and clip and each series' look: when
// any of them differs, the next paint is a whole one that keeps its marks
// anew. Points added since are taken in before a paint: a point takes a key
// when its X is at least the holder's, since the plain drawing paints by X
// and, at equal X, in the order of adding. Per pixel column the marks stand
// in the order of painting.
//
// A series none of whose marks is drawn otherwise than by the passes'
// stamps and squares is kept; another (an arrow too long for a stamp or too
// far off) is painted whole every time.

#include "ArrowPass.h"
#include "PaintSupport.h"
#include "SquarePass.h"

#include <cstdint>
#include <vector>

class FittedIndex {
public:
    using TopSquare = SquarePass::TopSquare;
    using Arrow = ArrowPass::Arrow;

    // Whether the index holds the view the chart is painted in, with every
    // point of its series: the points added since are taken in, unless
    // there are so many that a whole paint costs less.
    bool Serves(const ChartDescription& chart, const ChartLayout& layout, const painting::Clip& clip);
    // The same without taking anything in.
    bool WouldServe(const ChartDescription& chart, const ChartLayout& layout, const painting::Clip& clip) const;
    // A whole paint of the view begins; each series' pass then keeps its
    // marks into SquaresToKeep or ArrowsToKeep and says Kept.
    void Restart(const ChartDescription& chart, const ChartLayout& layout, const painting::Clip& clip);
    std::vector<TopSquare>& SquaresToKeep(int slot) { return slots_[slot].squares; }
    std::vector<Arrow>& ArrowsToKeep(int slot) { return slots_[slot].arrows; }
    // complete: the marks kept are all the series paints, its count
    // points; ids: they hold their points' ids, else their positions.
    void Kept(int slot, bool complete, int count, bool ids);
    // Forgets everything: the next paint is a whole one.
    void Forget() { slots_.clear(); }

    // Whether the series in slot is painted from the index.
    bool Holds(int slot) const { return slot < static_cast<int>(slots_.size()) && slots_[slot].usable; }
    // Its marks: squares in the order of painting, arrows the last painted
    // first; with their points' ids when asked.
    const std::vector<TopSquare>& Squares(int slot, const SeriesDescription& series, bool ids);
    const std::vector<Arrow>& Arrows(int slot, const SeriesDescription& series, bool ids);

    // Points added since the index was brought up to date are taken in one
    // by one, at some 200 ns each, up to this many and a sixty-fourth of the
    // points held; past that a whole paint is cheaper.
    static constexpr int kTakenIn = 16384;

private:
    // What the marks on top depend on, of a series.
    struct Look {
        SeriesMarks marks = SeriesMarks::None;
        bool active = false;
        bool pointerVisible = false;
        int horizSize = 0, vertSize = 0, penWidth = 0, borderWidth = 0;
        TColor penColor = clBlack, seriesColor = clBlack;
        const PointOrder* order = nullptr;
        bool operator==(const Look&) const = default;
    };
    static Look LookOf(const SeriesDescription& series);

    // A mark in a pixel column: its point's X, the row of its centre or
    // start, its shape (arrows), colour and id.
    struct Mark {
        double x;
        std::int32_t row;
        std::int16_t dx, dy;
        QRgb rgb;
        std::uint32_t id;
    };

    struct Slot {
        Look look;
        bool usable = false;
        int taken = 0;  // the points taken in
        // The pixel column of columns[0], and per pixel column its marks in
        // the order of painting; made when the first point is taken in.
        int left = 0;
        std::vector<std::vector<Mark>> columns;
        bool organized = false;
        // The marks as the passes paint them; made again after a change.
        std::vector<TopSquare> squares;
        std::vector<Arrow> arrows;
        bool listed = false;
        bool ids = false;  // the lists hold ids, not positions
    };
    // Finds the ids of the points the lists hold by position.
    static void TakeIds(Slot& slot, const SeriesDescription& series);

    // Sorts the marks listed into their pixel columns, before the first point is taken in.
    void Organize(Slot& slot) const;
    bool SameView(const ChartDescription& chart, const ChartLayout& layout, const painting::Clip& clip) const;
    // The pixel columns a series' marks can start in lie this far beyond the clip.
    int Margin(const Slot& slot) const;
    void TakeIn(const SeriesDescription& series, Slot& slot);
    void TakeSquare(const SeriesDescription& series, Slot& slot, std::uint32_t id);
    void TakeArrow(const SeriesDescription& series, Slot& slot, std::uint32_t id);
    // The mark takes its key in pixel column x unless a later mark holds it.
    static void Take(Slot& slot, int x, const Mark& mark);
    // The slot with its lists made again where they changed, and with ids when asked.
    Slot& Listed(int slot, const SeriesDescription& series, bool ids);
    void ListSquares(Slot& slot) const;
    void ListArrows(Slot& slot) const;
    // The pixel columns in the order of painting: by X.
    template <class F>
    void ForEachColumn(const Slot& slot, bool backwards, F&& f) const;

    AxisMapping x_, y_;
    painting::Clip clip_{0, 0, -1, -1};
    std::vector<Slot> slots_;
};
