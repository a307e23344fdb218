#pragma once
// The drawing of the map view into a QImage: one function for the screen,
// the exported file and the tests. It draws what a ChartDescription holds
// and knows no widget: the chart describes itself and calls it.
//
// Drawn, in this order: the background in the chart's colour with its bevel,
// the plot frame (and the back wall when its brush is solid), the grid, axis
// lines, ticks and labels of the bottom and left axes, then the series in
// their order: squares (half sizes horizSize x vertSize, a 1-pixel border in
// the pen's colour), arrows (a line of the pen's width, an open V head of
// ArrowHeight x ArrowWidth). At a ratio other than 1 every length of it is
// scaled (LengthsAtRatio, MarksAtRatio, LabelFontAtRatio) and the passes
// are handed the description and layout at the image's pixels. A series without marks is not drawn (the map's
// line series are invisible anchors). Series marks, titles and legends are not
// drawn. Squares and arrows are clipped to the inside of the plot frame.
//
// Two methods give the same pixels: Plain paints every square and arrow in
// index order with QPainter; Fast skips what cannot show and composes the
// rest directly in the image's pixels, a pass for each kind of series
// (SquarePass.h, ArrowPass.h); a repaint of the view last painted whole
// paints only the marks on top that it kept (FittedIndex.h). Plain exists
// to check Fast against.

#include "ChartDescription.h"
#include "PictureOwners.h"
#include "forms/Graphics.h"
#include "mapview/ChartGeometry.h"

#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

class SquarePass;
class ArrowPass;
class FittedIndex;
namespace painting {
class SeriesPass;
}

enum class ChartPaintMethod { Fast, Plain };

// The label font: "Arial" 8 pt, not antialiased, at the given dots per inch.
QFont ChartLabelFont(double dpi = 96);
// The label font of a picture at ratio 1 in a picture at another ratio.
QFont LabelFontAtRatio(QFont font, double ratio);
// How label texts in this font measure and where they ink, written with the separators.
LabelMetrics MetricsOf(const QFont& font, const NumberSeparators& separators = {});
// Where everything goes in an image of the given size that shows the
// chart at a ratio: the layout the painter draws by.
ChartLayout PictureLayout(int width, int height, const ChartRanges& ranges, const QFont& labelFont,
    const NumberSeparators& separators, double ratio = 1);

class ChartPainter {
public:
    ChartPainter();
    ~ChartPainter();

    // Draws the whole view of the chart described into the image (Format_RGB32 or
    // Format_ARGB32), filling all of it. The layout is that of the image's size.
    // With owners, the fast drawing also records which point shows at each pixel.
    void Paint(QImage& image, const ChartDescription& chart, ChartPaintMethod method = ChartPaintMethod::Fast,
        PictureOwners* owners = nullptr);
    // Paints the points added since a Paint with owners, the ranges and look
    // unchanged: those with ids from firstNew[i] on in the chart's series i.
    // Each pixel a new point covers takes it only where it lies over the
    // pixel's owner in the order of painting, so the picture is the same as
    // a whole new Paint.
    void PaintAdded(
        QImage& image, const ChartDescription& chart, PictureOwners& owners, const std::vector<int>& firstNew);

    // The series were changed otherwise than by adding points: what the
    // last whole paint kept is not used again.
    void ForgetKeptMarks();
    // Whether a Fast Paint of the chart into the image would paint the
    // marks kept from the last whole one, which costs little more with owners.
    bool PaintsFromKept(const QImage& image, const ChartDescription& chart) const;

private:
    // The pass that paints a series' marks; none for a series without.
    painting::SeriesPass* PassFor(SeriesMarks marks) const;

    std::unique_ptr<SquarePass> squares_;
    std::unique_ptr<ArrowPass> arrows_;
    // The marks on top at each pixel of the last view painted whole.
    std::unique_ptr<FittedIndex> index_;
};
