#pragma once
// The squares of a point series, composed directly in the image's pixels.

#include "ChartPainter.h"
#include "PaintSupport.h"

#include <cstdint>
#include <vector>

class SquarePass {
public:
    // Paints every square of the series that can show, as the plain drawing
    // would in index order, and records its owners when asked.
    void Paint(QImage& image, const TPointSeries& series, const ChartLayout& layout, const painting::Clip& clip,
        const painting::OwnerTarget& owners);
    // Paints the squares with ids from firstNew on over a kept picture.
    void Add(QImage& image, const TChart& chart, const TPointSeries& series, const ChartLayout& layout,
        const painting::Clip& clip, const painting::OwnerTarget& owners, int firstNew);

private:
    static constexpr int kDirectMarkerLimit = ChartPainter::kDirectMarkerLimit;
    static constexpr std::size_t kListedMarkers = ChartPainter::kListedMarkers;

    void NumberShownSquares(int gridWidth, int gridHeight, std::uint32_t rank);

    painting::OwnerTarget owners_;
    std::vector<QRgb> palette_;
    painting::PixelTable tableY_;
    // The columns whose squares may show, and their X.
    std::vector<const ColumnValues*> columns_;
    std::vector<double> columnX_;
    // The grid of square centres over the view and a square's half size
    // around it: the rank of the last square at each centre (all zero
    // between paints).
    std::vector<std::uint32_t> lastAtCentre_;
    // The squares that can show, in index order: a square's rank less one is its place.
    struct Listed {
        std::uint32_t cell;
        QRgb rgb;
        std::uint32_t id;
    };
    std::vector<Listed> listed_;
    // For numbering the shown ranks: which ranks show, and how many show before each word of them.
    std::vector<std::uint64_t> shownBits_;
    std::vector<std::uint32_t> shownBefore_;
    // The sliding maximum of ranks: along rows, then blockwise down the columns.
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
