#pragma once
// The squares of a point series, composed directly in the image's pixels.

#include "Marks.h"
#include "PaintSupport.h"

#include <cstdint>
#include <vector>

class SquarePass : public painting::SeriesPass {
public:
    // A square on top at its centre pixel: what a paint keeps for the next.
    // Its point: the id, or when the paint recorded no owners, the point's
    // position in the column of pointX, whose id costs a search.
    struct TopSquare {
        std::int32_t x, y;
        QRgb rgb;
        std::uint32_t id;
        double pointX;  // orders it against later points
    };

    void Paint(const painting::PaintTarget& target, const SeriesDescription& series) override;
    // The same, and the squares on top at each centre, in the order of painting, into tops.
    void Paint(const painting::PaintTarget& target, const SeriesDescription& series, std::vector<TopSquare>& tops);
    // Paints squares each alone at its centre, in the order given, as Paint would paint them.
    void PaintTops(
        const painting::PaintTarget& target, const SeriesDescription& series, const std::vector<TopSquare>& tops);
    void Add(const painting::PaintTarget& target, const ChartDescription& chart, const SeriesDescription& series,
        int firstNew) override;

    // Up to this many visible squares they are painted directly, one by one.
    static constexpr int kDirectMarkerLimit = 1500;
    // Up to this many visible squares, the grid of centres is cleared square
    // by square after a paint; past that, whole.
    static constexpr std::size_t kListedMarkers = 65536;

private:
    using Clip = painting::Clip;
    // The grid of square centres: the inside of the frame and a square's
    // half size around it, in image pixels from left, top.
    struct Grid {
        int left = 0, top = 0, width = 0, height = 0;
        int halfWidth = 0, halfHeight = 0;
        int border = 1;
        painting::SquareSize Size() const { return {halfWidth, halfHeight, border}; }
    };

    // The stages of Paint, in order (see the plan there).
    Grid GridFor(const SeriesDescription& series, const Clip& clip);
    // Paint with tops, or without when it is null.
    void PaintKeeping(
        const painting::PaintTarget& target, const SeriesDescription& series, std::vector<TopSquare>* tops);
    void KeepTops(const Grid& grid, std::vector<TopSquare>& tops) const;
    // The stages after the squares are listed.
    void PaintListed(QImage& image, const Grid& grid, QRgb pen, const Clip& clip);
    void Collect(const SeriesDescription& series, const ChartLayout& layout, const Grid& grid);
    void PaintDirectly(QImage& image, const Grid& grid, QRgb pen, const Clip& clip);
    void NumberShownSquares(const Grid& grid);
    void TakeShownIds(const Grid& grid);
    void KeepShown(const Grid& grid);
    void RowMaximum(const Grid& grid);
    void ColumnMaximum(const Grid& grid);
    void Fill(QImage& image, const Grid& grid, QRgb pen, const Clip& clip);
    // Leaves the grid all zero for the next paint.
    void ClearGrid();

    painting::OwnerTarget owners_;
    std::vector<QRgb> palette_;
    painting::PixelTable tableY_;
    // The columns whose squares may show, and their X.
    std::vector<const ColumnValues*> columns_;
    std::vector<double> columnX_;
    // Per cell of the grid, the rank of the last square centred there, 0 for
    // none; after numbering, that square's new number.
    std::vector<std::uint32_t> lastAtCentre_;
    // The squares that can show, in index order: a square's rank less one is its place.
    // Its point is the one at position k of columns_[column], or, when
    // column is kGiven, the one with id k: ids are found for the squares
    // that show alone.
    struct Listed {
        std::uint32_t cell;
        QRgb rgb;
        std::uint32_t column;
        std::uint32_t k;
    };
    static constexpr std::uint32_t kGiven = 0xFFFFFFFFu;
    std::uint32_t IdOf(const Listed& d) const { return d.column == kGiven ? d.k : columns_[d.column]->Id(d.k); }
    // Whether every square listed shows: one at each centre.
    bool allShown_ = false;
    // Where a paint keeps the squares on top, if anywhere.
    std::vector<TopSquare>* keep_ = nullptr;
    // The ids of the shown squares by their new number.
    std::vector<std::uint32_t> shownIds_;
    std::vector<Listed> listed_;
    // For numbering the shown ranks: which ranks show, and how many show before each word of them.
    std::vector<std::uint64_t> shownBits_;
    std::vector<std::uint32_t> shownBefore_;
    // The sliding maximum of numbers: along rows, then blockwise down the columns.
    std::vector<std::uint32_t> rowWindowMax_;
    std::vector<std::uint32_t> blockPrefixMax_;
    std::vector<std::uint32_t> blockSuffixMax_;
    // The shown squares by their new number: centre in grid cells, colour, id.
    struct Shown {
        int x, y;
        QRgb rgb;
        std::uint32_t id;
    };
    std::vector<Shown> shownSquares_;
};
