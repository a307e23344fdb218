#pragma once
// The marks of a series, each defined once: which pixels a square covers,
// which of them are its border, whether it can show in the view; how far an
// arrow's pixels reach beyond its ends, and the pixel steps between its
// ends. The plain drawing, the fast passes and the adding of points all
// draw by these, so that they cannot disagree.

#include "PaintSupport.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace painting {

// A square's half sizes as drawn. A half size is a distance: a negative one
// draws as large as its magnitude, and 0 draws a line of border one pixel
// wide (or a single pixel).
struct SquareSize {
    int halfWidth = 0;
    int halfHeight = 0;
};

inline int HalfSize(int size) { return size == INT_MIN ? INT_MAX : std::abs(size); }

inline SquareSize SquareSizeOf(const SeriesDescription& series)
{
    return {HalfSize(series.horizSize), HalfSize(series.vertSize)};
}

// Pixels inclusive, from left, top.
struct PixelBox {
    int left, top, right, bottom;
    bool Empty() const { return left > right || top > bottom; }
};

// The pixels of a square centred on (x, y): its half sizes each way.
inline PixelBox SquareBox(int x, int y, SquareSize size)
{
    return {x - size.halfWidth, y - size.halfHeight, x + size.halfWidth, y + size.halfHeight};
}

// The same within the clip; empty when none of it lies there.
inline PixelBox SquareBoxIn(int x, int y, SquareSize size, const Clip& clip)
{
    const PixelBox b = SquareBox(x, y, size);
    return {std::max(b.left, clip.left), std::max(b.top, clip.top), std::min(b.right, clip.right),
        std::min(b.bottom, clip.bottom)};
}

// Whether the pixel dx, dy from a square's centre is its border: the
// outermost row or column on any side. The rest is its inside.
inline bool SquareBorderRow(int dy, SquareSize size) { return dy == -size.halfHeight || dy == size.halfHeight; }
inline bool SquareBorderColumn(int dx, SquareSize size) { return dx == -size.halfWidth || dx == size.halfWidth; }
inline bool SquareBorder(int dx, int dy, SquareSize size)
{
    return SquareBorderRow(dy, size) || SquareBorderColumn(dx, size);
}

// Whether a square whose centre lies on the exact pixel (cx, cy), however
// far off, can show in the clip: its centre lies within its own size of it.
// Not when the pixel is not a number.
inline bool SquareCanShow(double cx, double cy, SquareSize size, const Clip& clip)
{
    return cx >= double(clip.left) - size.halfWidth && cx <= double(clip.right) + size.halfWidth
        && cy >= double(clip.top) - size.halfHeight && cy <= double(clip.bottom) + size.halfHeight;
}

// How far an arrow's pixels reach beyond its two ends: the head, the pen's
// round cap and a pixel of rounding each side.
inline int ArrowReach(int penWidth, int headLength, int headWidth)
{
    return HalfSize(headLength) + HalfSize(headWidth) / 2 + HalfSize(penWidth) + 2;
}

// The pixel step from one end to the other. Ends are pixels clamped to
// +-2^30, so they may lie that far apart on either side of the view: the
// step is taken in 64 bits.
inline std::int64_t PixelStep(std::int32_t from, std::int32_t to) { return std::int64_t{to} - std::int64_t{from}; }

}  // namespace painting
