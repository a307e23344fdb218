#pragma once
// The marks of a series, each defined once: their lengths at a ratio,
// which pixels a square covers, which of them are its border, whether it
// can show in the view; how far an arrow's pixels reach beyond its ends,
// and the pixel steps between its ends. The plain drawing, the fast passes
// and the adding of points all draw by these, so that they cannot disagree.

#include "PaintSupport.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace painting {

// The series' marks at a ratio: the square's half sizes and border, the
// arrow's pen and head, each scaled as one length (ScaledLength). Every
// pass and the plain drawing take a series' marks at the image's pixels
// from here. A pen of width 0 draws a line one pixel wide at ratio 1, so
// it scales as one of width 1.
inline SeriesDescription MarksAtRatio(SeriesDescription series, double ratio)
{
    if (ratio == 1)
        return series;
    series.horizSize = ScaledLength(series.horizSize, ratio);
    series.vertSize = ScaledLength(series.vertSize, ratio);
    series.penWidth = ScaledLength(series.penWidth == 0 ? 1 : series.penWidth, ratio);
    series.borderWidth = ScaledLength(series.borderWidth, ratio);
    return series;
}

// A square's half sizes as drawn, and the width of its border. A half size
// is a distance: a negative one draws as large as its magnitude, and 0
// draws a line of border (or a single pixel). A border as wide as half the
// square or wider makes it all border.
struct SquareSize {
    int halfWidth = 0;
    int halfHeight = 0;
    int border = 1;
};

inline int HalfSize(int size) { return size == INT_MIN ? INT_MAX : std::abs(size); }

inline SquareSize SquareSizeOf(const SeriesDescription& series)
{
    return {HalfSize(series.horizSize), HalfSize(series.vertSize), std::max(HalfSize(series.borderWidth), 1)};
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

// Whether the pixel dx, dy from a square's centre is its border: one of the
// border's outermost rows or columns on any side. The rest is its inside.
// Only for pixels of the square; with a border of a pixel or more (as
// SquareSizeOf gives), none of the sums overflows.
inline bool SquareBorderRow(int dy, SquareSize size)
{
    return dy <= size.border - 1 - size.halfHeight || dy >= size.halfHeight - size.border + 1;
}
inline bool SquareBorderColumn(int dx, SquareSize size)
{
    return dx <= size.border - 1 - size.halfWidth || dx >= size.halfWidth - size.border + 1;
}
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

// Whether every pixel an arrow may reach lies within an image of the given
// size. Qt (6.8 at least) cuts a stroke that reaches outside its image
// before it fills it, which moves the stroke's edges by a pixel here and
// there: only an arrow within its image is drawn the same wherever it is
// drawn, in a stamp or on the image.
inline bool ArrowWithinImage(
    std::int64_t sx, std::int64_t sy, std::int64_t ex, std::int64_t ey, int reach, int width, int height)
{
    return std::min(sx, ex) - reach >= 0 && std::min(sy, ey) - reach >= 0 && std::max(sx, ex) + reach < width
        && std::max(sy, ey) + reach < height;
}

// The pixel step from one end to the other. Ends are pixels clamped to
// +-2^30, so they may lie that far apart on either side of the view: the
// step is taken in 64 bits.
inline std::int64_t PixelStep(std::int32_t from, std::int32_t to) { return std::int64_t{to} - std::int64_t{from}; }

}  // namespace painting
