#include "SquarePass.h"

#include "Marks.h"

#include <algorithm>
#include <cmath>

using namespace painting;

namespace {

// out[i] = max(in[i .. i + w - 1]) for i in 0 .. n - w, in O(n) (van Herk /
// Gil-Werman): a prefix maximum and a suffix maximum within blocks of w.
void SlidingMax(const std::uint32_t* in, std::uint32_t* out, int n, int w, std::uint32_t* prefix, std::uint32_t* suffix)
{
    for (int b = 0; b < n; b += w) {
        const int e = std::min(b + w, n);
        prefix[b] = in[b];
        for (int j = b + 1; j < e; ++j)
            prefix[j] = std::max(prefix[j - 1], in[j]);
        suffix[e - 1] = in[e - 1];
        for (int j = e - 2; j >= b; --j)
            suffix[j] = std::max(suffix[j + 1], in[j]);
    }
    for (int i = 0; i + w <= n; ++i)
        out[i] = std::max(suffix[i], prefix[i + w - 1]);
}

}  // namespace

// The plan: only the last square at each centre can show, so collect the
// squares in index order and keep, per centre pixel, the rank of the last
// one. Few squares are then painted directly, one by one. Otherwise number
// the shown squares 1, 2, ... in the order of painting, find each pixel's
// top square as the largest number within a square's size of centres
// around it (a sliding window maximum: the row maximum, then the column
// maximum), and fill the pixel with that square's border or inside.
void SquarePass::Paint(const PaintTarget& target, const SeriesDescription& series)
{
    PaintKeeping(target, series, nullptr);
}

void SquarePass::Paint(const PaintTarget& target, const SeriesDescription& series, std::vector<TopSquare>& tops)
{
    tops.clear();
    PaintKeeping(target, series, &tops);
}

void SquarePass::PaintKeeping(const PaintTarget& target, const SeriesDescription& series, std::vector<TopSquare>* tops)
{
    owners_ = target.owners;
    if (!series.pointerVisible || series.Count() == 0)
        return;
    TakePalette(series, palette_);
    const Grid grid = GridFor(series, target.clip);
    Collect(series, target.layout, grid);
    // Few squares are kept here; many while they are numbered.
    keep_ = tops;
    if (tops && listed_.size() <= static_cast<std::size_t>(kDirectMarkerLimit))
        KeepTops(grid, *tops);
    PaintListed(target.image, grid, ToQRgb(series.penColor), target.clip);
    keep_ = nullptr;
}

void SquarePass::PaintListed(QImage& image, const Grid& grid, QRgb pen, const Clip& clip)
{
    if (listed_.empty())
        return;
    if (listed_.size() <= static_cast<std::size_t>(kDirectMarkerLimit)) {
        PaintDirectly(image, grid, pen, clip);
        ClearGrid();
        return;
    }
    NumberShownSquares(grid);
    RowMaximum(grid);
    ClearGrid();
    ColumnMaximum(grid);
    Fill(image, grid, pen, clip);
}

void SquarePass::KeepTops(const Grid& grid, std::vector<TopSquare>& tops) const
{
    // The last square listed at each centre is the one on top there.
    for (std::uint32_t r = 0; r < listed_.size(); ++r) {
        const Listed& d = listed_[r];
        if (lastAtCentre_[d.cell] != r + 1)
            continue;
        tops.push_back({static_cast<std::int32_t>(d.cell % grid.width) + grid.left,
            static_cast<std::int32_t>(d.cell / grid.width) + grid.top, d.rgb, owners_.bits ? IdOf(d) : d.k,
            columnX_[d.column]});
    }
}

void SquarePass::PaintTops(
    const PaintTarget& target, const SeriesDescription& series, const std::vector<TopSquare>& tops)
{
    owners_ = target.owners;
    if (!series.pointerVisible || tops.empty())
        return;
    const Grid grid = GridFor(series, target.clip);
    listed_.clear();
    for (const TopSquare& t : tops) {
        const std::uint32_t cell = static_cast<std::uint32_t>(t.y - grid.top) * grid.width + (t.x - grid.left);
        listed_.push_back({cell, t.rgb, kGiven, t.id});
        lastAtCentre_[cell] = static_cast<std::uint32_t>(listed_.size());
    }
    allShown_ = true;
    PaintListed(target.image, grid, ToQRgb(series.penColor), target.clip);
}

SquarePass::Grid SquarePass::GridFor(const SeriesDescription& series, const Clip& clip)
{
    // A square can only show if its centre is within the inside of the frame
    // and a square's half size around it.
    Grid grid;
    const SquareSize size = SquareSizeOf(series);
    grid.halfWidth = size.halfWidth;
    grid.halfHeight = size.halfHeight;
    grid.border = size.border;
    grid.left = clip.left - grid.halfWidth;
    grid.top = clip.top - grid.halfHeight;
    grid.width = clip.right - clip.left + 1 + 2 * grid.halfWidth;
    grid.height = clip.bottom - clip.top + 1 + 2 * grid.halfHeight;
    // All zero between paints.
    const std::size_t cells = static_cast<std::size_t>(grid.width) * grid.height;
    if (lastAtCentre_.size() != cells)
        lastAtCentre_.assign(cells, 0);
    return grid;
}

void SquarePass::Collect(const SeriesDescription& series, const ChartLayout& layout, const Grid& grid)
{
    // Walk the squares that can show, in index order; a later square at the
    // same centre hides an earlier one completely, so each cell keeps the
    // last. Ranks grow with the index, so a larger rank is painted later.
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    const double a = mx.FromPixel(grid.left - 1);
    const double b = mx.FromPixel(grid.left + grid.width);
    const int fields = series.order->Fields();
    const PixelTable::Lookup ty = series.y.hasNumbers && tableY_.Cover(my, series.y.min, series.y.max, series.Count())
        ? tableY_.View()
        : PixelTable::Lookup{};
    std::uint32_t* const lastAtCentre = lastAtCentre_.data();
    const QRgb* const palette = palette_.data();
    listed_.clear();
    allShown_ = false;
    columns_.clear();
    columnX_.clear();
    series.order->ForEachColumn(std::min(a, b), std::max(a, b), [&](double x, const ColumnValues& values) {
        columns_.push_back(&values);
        columnX_.push_back(x);
    });
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        // A column is short: fetch the next ones while this one is read.
        for (std::size_t next = c + 1; next < std::min(c + 5, columns_.size()); ++next)
            if (c == 0 || next == c + 4)
                columns_[next]->Prefetch();
        const ColumnValues& values = *columns_[c];
        const int cx = mx.ToPixel(columnX_[c]) - grid.left;
        if (cx < 0 || cx >= grid.width)
            continue;
        const std::uint8_t* indexes = values.SmallColors() ? values.PlaceColorIndexes() : nullptr;
        const TColor* colors = indexes ? nullptr : values.PlaceColors();
        const AxisMapping mapping = my;
        WithNumbers(values, fields, [&](const auto* ys, const auto*, const auto*) {
            ForEachShown(values, [&](std::uint32_t p, std::uint32_t k) {
                const int cy = Pixel(ys[p], mapping, ty) - grid.top;
                if (cy < 0 || cy >= grid.height)
                    return;
                const std::uint32_t cell = static_cast<std::uint32_t>(cy) * grid.width + cx;
                const QRgb rgb = indexes ? palette[indexes[p]] : ToQRgb(DrawColor(series, colors[p]));
                // The grid takes the rank; its colour and id are listed, in order.
                listed_.push_back({cell, rgb, static_cast<std::uint32_t>(c), k});
                lastAtCentre[cell] = static_cast<std::uint32_t>(listed_.size());
            });
        });
    }
}

void SquarePass::PaintDirectly(QImage& image, const Grid& grid, QRgb pen, const Clip& clip)
{
    const Pixels px(image);
    const SquareSize size = grid.Size();
    for (std::uint32_t r = 0; r < listed_.size(); ++r) {
        const std::uint32_t cell = listed_[r].cell;
        if (lastAtCentre_[cell] != r + 1)
            continue;  // covered by a later square at the same centre
        const int x = static_cast<int>(cell % grid.width) + grid.left;
        const int y = static_cast<int>(cell / grid.width) + grid.top;
        const PixelBox box = SquareBoxIn(x, y, size, clip);
        const int x0 = box.left, x1 = box.right, y0 = box.top, y1 = box.bottom;
        const PixelBox whole = SquareBox(x, y, size);
        // The border's columns within the clip, the same on every row.
        const int leftEnd = std::min(x1, whole.left + size.border - 1);
        const int rightStart = std::max(x0, whole.right - size.border + 1);
        if (owners_.bits) {
            for (int yy = y0; yy <= y1; ++yy)
                std::fill(owners_.Row(yy) + x0, owners_.Row(yy) + x1 + 1, owners_.tag | IdOf(listed_[r]));
        }
        for (int yy = y0; yy <= y1; ++yy) {
            QRgb* row = px.Row(yy);
            // A border row whole; another the inside between the border's columns.
            if (SquareBorderRow(yy - y, size)) {
                std::fill(row + x0, row + x1 + 1, pen);
                continue;
            }
            std::fill(row + x0, row + x1 + 1, listed_[r].rgb);
            // Mostly a border of one pixel, which a fill of one would slow down.
            if (size.border == 1) {
                if (x0 == whole.left)
                    row[x0] = pen;
                if (x1 == whole.right)
                    row[x1] = pen;
                continue;
            }
            if (x0 <= leftEnd)
                std::fill(row + x0, row + leftEnd + 1, pen);
            if (rightStart <= x1)
                std::fill(row + rightStart, row + x1 + 1, pen);
        }
    }
}

void SquarePass::ClearGrid()
{
    if (listed_.size() <= kListedMarkers) {
        for (const Listed& d : listed_)
            lastAtCentre_[d.cell] = 0;
    } else {
        std::fill(lastAtCentre_.begin(), lastAtCentre_.end(), 0);
    }
}

// Only the last square at each centre can show: numbers those in rank order
// 1, 2, ... (a rank's new number counts the shown ranks up to it), so that
// the list the pixels look up holds one entry per centre at most, however
// many squares were walked.
void SquarePass::NumberShownSquares(const Grid& grid)
{
    if (allShown_) {
        // Numbered already: each rank is the square's place in the list.
        shownSquares_.resize(listed_.size() + 1);
        for (std::uint32_t r = 0; r < listed_.size(); ++r) {
            const Listed& d = listed_[r];
            shownSquares_[r + 1] = {static_cast<int>(d.cell % grid.width), static_cast<int>(d.cell / grid.width), d.rgb,
                owners_.bits ? IdOf(d) : 0};
        }
        return;
    }
    const std::size_t words = listed_.size() / 64 + 1;
    shownBits_.assign(words, 0);
    for (std::uint32_t v : lastAtCentre_)
        if (v)
            shownBits_[v / 64] |= std::uint64_t{1} << (v % 64);
    shownBefore_.resize(words);
    std::uint32_t total = 0;
    for (std::size_t w = 0; w < words; ++w) {
        shownBefore_[w] = total;
        total += static_cast<std::uint32_t>(std::popcount(shownBits_[w]));
    }
    shownSquares_.resize(total + 1);
    if (owners_.bits)
        TakeShownIds(grid);
    for (int y = 0; y < grid.height; ++y) {
        std::uint32_t* line = &lastAtCentre_[static_cast<std::size_t>(y) * grid.width];
        for (int x = 0; x < grid.width; ++x) {
            const std::uint32_t v = line[x];
            if (!v)
                continue;
            const std::uint64_t below = shownBits_[v / 64] & ((std::uint64_t{2} << (v % 64)) - 1);
            const std::uint32_t r = shownBefore_[v / 64] + static_cast<std::uint32_t>(std::popcount(below));
            line[x] = r;
            // Without owners the id is not drawn: it holds the square's place in the list until kept.
            shownSquares_[r] = {x, y, listed_[v - 1].rgb, owners_.bits ? shownIds_[r] : v - 1};
        }
    }
    if (keep_ && !owners_.bits)
        KeepShown(grid);
}

// The ids of the squares that show, by their new number, and those squares
// kept when asked: in the order of listing, each column's points come in
// the order of their positions, which a cursor walks in steps.
void SquarePass::TakeShownIds(const Grid& grid)
{
    shownIds_.resize(shownSquares_.size());
    std::uint32_t column = kGiven;
    ColumnValues::IdCursor cursor;
    std::uint32_t r = 0;
    for (std::uint32_t v = 1; v <= listed_.size(); ++v) {
        if (!(shownBits_[v / 64] >> (v % 64) & 1))
            continue;
        const Listed& d = listed_[v - 1];
        if (d.column != column) {
            column = d.column;
            cursor = columns_[column]->Ids();
        }
        shownIds_[++r] = cursor[d.k];
        if (keep_)
            keep_->push_back({static_cast<std::int32_t>(d.cell % grid.width) + grid.left,
                static_cast<std::int32_t>(d.cell / grid.width) + grid.top, d.rgb, shownIds_[r], columnX_[d.column]});
    }
}

// Keeps the shown squares by their points' positions, in the order of painting.
void SquarePass::KeepShown(const Grid& grid)
{
    for (std::size_t r = 1; r < shownSquares_.size(); ++r) {
        Shown& shown = shownSquares_[r];
        const Listed& d = listed_[shown.id];
        keep_->push_back({shown.x + grid.left, shown.y + grid.top, shown.rgb, d.k, columnX_[d.column]});
        shown.id = 0;
    }
}

// The top square over each pixel is the largest number within a
// (2 halfWidth + 1) x (2 halfHeight + 1) window of centres around it: first
// along each row of centres, into a row per grid row as wide as the inside.
void SquarePass::RowMaximum(const Grid& grid)
{
    const int insideWidth = grid.width - 2 * grid.halfWidth;
    const std::size_t cells = static_cast<std::size_t>(grid.height) * insideWidth;
    rowWindowMax_.resize(cells);
    blockPrefixMax_.resize(std::max<std::size_t>(cells, grid.width));
    blockSuffixMax_.resize(std::max<std::size_t>(cells, grid.width));
    for (int y = 0; y < grid.height; ++y) {
        const std::uint32_t* in = &lastAtCentre_[static_cast<std::size_t>(y) * grid.width];
        std::uint32_t* out = &rowWindowMax_[static_cast<std::size_t>(y) * insideWidth];
        if (std::all_of(in, in + grid.width, [](std::uint32_t v) { return v == 0; })) {
            std::fill(out, out + insideWidth, 0);
            continue;
        }
        SlidingMax(in, out, grid.width, 2 * grid.halfWidth + 1, blockPrefixMax_.data(), blockSuffixMax_.data());
    }
}

// Then down the columns, blockwise as SlidingMax does, a row at a time so
// that the inner loops run along memory: the prefix and suffix maximum
// within each block of window rows.
void SquarePass::ColumnMaximum(const Grid& grid)
{
    const int insideWidth = grid.width - 2 * grid.halfWidth;
    const int windowHeight = 2 * grid.halfHeight + 1;
    auto row = [insideWidth](std::uint32_t* base, int y) { return base + static_cast<std::size_t>(y) * insideWidth; };
    std::uint32_t* const a = rowWindowMax_.data();
    std::uint32_t* const g = blockPrefixMax_.data();
    std::uint32_t* const h = blockSuffixMax_.data();
    for (int y = 0; y < grid.height; ++y) {
        if (y % windowHeight == 0) {
            std::copy(row(a, y), row(a, y) + insideWidth, row(g, y));
            continue;
        }
        const std::uint32_t* prev = row(g, y - 1);
        const std::uint32_t* in = row(a, y);
        std::uint32_t* out = row(g, y);
        for (int x = 0; x < insideWidth; ++x)
            out[x] = std::max(prev[x], in[x]);
    }
    for (int y = grid.height - 1; y >= 0; --y) {
        if (y % windowHeight == windowHeight - 1 || y == grid.height - 1) {
            std::copy(row(a, y), row(a, y) + insideWidth, row(h, y));
            continue;
        }
        const std::uint32_t* next = row(h, y + 1);
        const std::uint32_t* in = row(a, y);
        std::uint32_t* out = row(h, y);
        for (int x = 0; x < insideWidth; ++x)
            out[x] = std::max(next[x], in[x]);
    }
}

void SquarePass::Fill(QImage& image, const Grid& grid, QRgb pen, const Clip& clip)
{
    const int halfWidth = grid.halfWidth;
    const int halfHeight = grid.halfHeight;
    const int insideWidth = grid.width - 2 * halfWidth;
    const int insideHeight = grid.height - 2 * halfHeight;
    const int windowHeight = 2 * halfHeight + 1;
    const SquareSize size = grid.Size();
    const Pixels px(image);
    for (int y = 0; y < insideHeight; ++y) {
        // The window of rows y .. y + windowHeight - 1: the suffix maximum of its first, the prefix of its last.
        const std::uint32_t* suffixRow = &blockSuffixMax_[static_cast<std::size_t>(y) * insideWidth];
        const std::uint32_t* prefixRow = &blockPrefixMax_[static_cast<std::size_t>(y + windowHeight - 1) * insideWidth];
        QRgb* out = px.Row(clip.top + y) + clip.left;
        std::uint32_t* owners = owners_.bits ? owners_.Row(clip.top + y) + clip.left : nullptr;
        const int gridRow = y + halfHeight;  // this pixel row in grid cells
        // Neighbouring pixels mostly show the same square: look it up once.
        std::uint32_t last = 0;
        Shown square{};
        for (int x = 0; x < insideWidth; ++x) {
            const std::uint32_t r = std::max(suffixRow[x], prefixRow[x]);
            if (r == 0)
                continue;
            if (r != last) {
                square = shownSquares_[r];
                last = r;
            }
            const bool border = SquareBorder((x + halfWidth) - square.x, gridRow - square.y, size);
            out[x] = border ? pen : square.rgb;
            if (owners)
                owners[x] = owners_.tag | square.id;
        }
    }
}

void SquarePass::Add(
    const PaintTarget& target, const ChartDescription& chart, const SeriesDescription& series, int firstNew)
{
    owners_ = target.owners;
    QImage& image = target.image;
    const ChartLayout& layout = target.layout;
    const Clip& clip = target.clip;
    if (!series.pointerVisible)
        return;
    const SquareSize size = SquareSizeOf(series);
    const QRgb pen = ToQRgb(series.penColor);
    const PointOrder& order = *series.order;
    const Pixels px(image);
    for (int id = firstNew; id < series.Count(); ++id) {
        const PointOrder::Place place = order.Find(static_cast<PointOrder::Id>(id));
        const double x = order.XOf(place);
        const double cx = layout.x.mapping.ExactPixel(x);
        const double cy = layout.y.mapping.ExactPixel(order.ValueOf(0, place));
        if (!SquareCanShow(cx, cy, size, clip))
            continue;
        const int sx = static_cast<int>(cx);
        const int sy = static_cast<int>(cy);
        const PixelBox box = SquareBoxIn(sx, sy, size, clip);
        const QRgb fill = ToQRgb(DrawColor(series, order.ColorOf(place)));
        const std::uint32_t owner = owners_.tag | static_cast<std::uint32_t>(id);
        // Neighbouring pixels mostly have the same owner: decide once for it.
        std::uint32_t lastOwner = 0xFFFFFFFFu;
        bool over = false;
        for (int y = box.top; y <= box.bottom; ++y) {
            QRgb* out = px.Row(y);
            std::uint32_t* owners = owners_.Row(y);
            for (int xx = box.left; xx <= box.right; ++xx) {
                if (owners[xx] != lastOwner) {
                    lastOwner = owners[xx];
                    over = LiesOver(chart, owners_.tag, x, static_cast<std::uint32_t>(id), lastOwner);
                }
                if (!over)
                    continue;
                out[xx] = SquareBorder(xx - sx, y - sy, size) ? pen : fill;
                owners[xx] = owner;
            }
        }
    }
}
