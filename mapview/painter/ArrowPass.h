#pragma once
// The arrows of an arrow series: each shape drawn once with QPainter and
// kept as runs of pixels (a stamp), then copied wherever it is needed; and
// the drawing of one arrow with QPainter, which the plain drawing uses too.

#include "PaintSupport.h"

#include <QImage>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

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

class ArrowPass : public painting::SeriesPass {
public:
    // An arrow to paint: its start pixel and shape, or kFarArrow in dx and
    // its place among the far arrows of the paint in dy; its colour, its
    // point's id (kept by a paint without owners: the point's position in
    // its column) and X, which orders it against later points.
    struct Arrow {
        std::int32_t sx, sy, dx, dy;
        QRgb color;
        std::uint32_t id;
        double x;
    };
    static constexpr std::int32_t kFarArrow = INT32_MIN;

    void Paint(const painting::PaintTarget& target, const SeriesDescription& series) override;
    // The same, and the arrows on top of each start pixel and shape, the
    // last painted first, into tops; false when some arrow is drawn
    // otherwise than by a stamp (too long, or too far off), and tops are
    // then not all there is to paint.
    bool Paint(const painting::PaintTarget& target, const SeriesDescription& series, std::vector<Arrow>& tops);
    // Paints such arrows, the last painted first, as Paint would paint them.
    void PaintTops(
        const painting::PaintTarget& target, const SeriesDescription& series, const std::vector<Arrow>& tops);
    // Whether an arrow of this shape is painted by a stamp.
    static bool Stamped(std::int64_t dx, std::int64_t dy)
    {
        return std::abs(dx) <= kLargestStamp && std::abs(dy) <= kLargestStamp;
    }
    void Add(const painting::PaintTarget& target, const ChartDescription& chart, const SeriesDescription& series,
        int firstNew) override;

    // Arrow shapes up to this many pixels across are kept and copied; larger ones are drawn with QPainter.
    static constexpr int kLargestStamp = 2048;
    // Arrow shapes up to this many pixels across are kept in a table rather than a map.
    static constexpr int kSmallShape = 64;
    // Arrows this short are merged with an equal one painted later through a table.
    static constexpr int kSeenShape = 3;

private:
    using Clip = painting::Clip;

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
    // An arrow that may show, read from a column: its start row and shape,
    // or kOddShape in dx when its ends lie far off or its shape is larger
    // than 16 bits, and its place in the column.
    struct Candidate {
        std::int32_t sy;
        std::int16_t dx, dy;
        std::uint32_t place;
    };
    static constexpr std::int16_t kOddShape = INT16_MIN;
    // What the walk over the columns of one paint needs.
    struct Walk {
        const AxisMapping& mx;
        const AxisMapping& my;
        painting::PixelTable::Lookup tx, ty;
        Clip clip;
        int reach;       // how far an arrow's pixels reach beyond its two ends
        int seenTop;     // the first start row in seen_
        bool allInView;  // every end of the series lies within the view widened by the reach
        int fields;      // number fields of the series
        int pen, headLength, headWidth;
    };

    // The pixels an arrow may reach, within the clip.
    static Clip ArrowBoxIn(const Arrow& arrow, int reach, const Clip& clip);

    // The stages of Paint, in order (see the plan there).
    Walk Prepare(const SeriesDescription& series, const ChartLayout& layout, const Clip& clip);
    // Lists the columns whose arrows may reach into view, in columns_.
    void ListColumns(const SeriesDescription& series, const Walk& walk);
    // Reads the candidates of the columns first .. end - 1, which share the start pixel column sx.
    void CollectPixelColumn(const Walk& walk, std::size_t first, std::size_t end, int sx);
    // Appends the candidates not covered by a later one to arrows_; returns the new number of survivors.
    std::size_t KeepPixelColumn(const SeriesDescription& series, const Walk& walk, std::size_t first, std::size_t end,
        int sx, std::size_t survivors);
    // Lists the survivors in arrows_; returns their number.
    std::size_t Survivors(const SeriesDescription& series, const Walk& walk);
    // Paints arrows[0 .. count - 1], the last first.
    void PaintSurvivors(QImage& image, const Walk& walk, const Arrow* arrows, std::size_t count);

    // Appends the column's arrows that can show, in the order of painting, to candidates_.
    template <class Y, class EX, class EY>
    void CollectCandidates(
        const Walk& walk, const ColumnValues& values, int sx, const Y* ys, const EX* exs, const EY* eys);
    // Appends to arrows_, from survivors on, the candidates of the column
    // (its place among those of the pixel column) not covered by a later
    // one, the latest first; returns the new number of survivors.
    // The same when every end lies within the view and the column is whole.
    void CollectInView(const Walk& walk, const ColumnValues& values, int sx);
    template <class Y, class EX, class EY>
    std::size_t KeepLatest(const Walk& walk, const SeriesDescription& series, const ColumnValues& values, int sx,
        double x, std::size_t column, const Y* ys, const EX* exs, const EY* eys, std::size_t survivors);

    Stamp* StampFor(int dx, int dy);
    void UseStamps(int pen, int headLength, int headWidth);
    void Blit(QRgb* bits, std::ptrdiff_t stride, Stamp& stamp, const Arrow& arrow, const Clip& clip);
    // Draws a shape with QPainter and takes its pixels as the owner's where wins allows.
    void PaintThroughMask(QImage& image, const Clip& clip, QRgb color, std::uint32_t owner,
        const std::function<void(QPainter&)>& draw, const std::function<bool(std::uint32_t)>& wins = {});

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

    painting::OwnerTarget owners_;
    bool keeping_ = false;  // whether the paint keeps its survivors
    std::vector<QRgb> palette_;
    painting::PixelTable tableX_;
    painting::PixelTable tableY_;
    // The columns whose arrows may show, and their X.
    std::vector<const ColumnValues*> columns_;
    std::vector<double> columnX_;
    // The arrows that survive the walk, latest first; a buffer that only grows.
    std::vector<Arrow> arrows_;
    // The exact ends of arrows too far off for stamps.
    std::vector<ExactArrow> farArrows_;
    // The candidates of one pixel column, and where each of its columns' begin;
    // a buffer that only grows: the first candidateCount_ count.
    std::vector<Candidate> candidates_;
    std::size_t candidateCount_ = 0;
    std::vector<std::size_t> columnStarts_;
    // Longer shapes seen in one pixel column, by start row and shape.
    KeySet shapes_;
    // The short shapes seen in one pixel column, a word of bits per start row.
    std::vector<std::uint64_t> seen_;
    // Scratch picture for shapes drawn with QPainter while owners are recorded.
    QImage mask_;
    // Arrow shapes by (dx, dy), for the pen and head they were made with.
    int stampPen_ = -1, stampHeadLength_ = -1, stampHeadWidth_ = -1;
    std::vector<std::unique_ptr<Stamp>> smallStamps_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Stamp>> largeStamps_;
};
