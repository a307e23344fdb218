/*
 * Draws a described chart into a QImage in layers: background, axes and labels, then the series'
 * marks inside the plot frame. Paint first brings the description to the image's pixels and
 * computes the layout that the later steps share. The marks go either point by point through
 * QPainter, or through the square and arrow passes, which also fill the index of kept marks and,
 * on request, record which point owns a pixel. A later Paint of the same view can draw from that
 * index, while PaintAdded continues on the picture and owners that an earlier Paint left.
 */
#include "ChartPainter.h"

#include "ArrowPass.h"
#include "FittedIndex.h"
#include "Marks.h"
#include "PaintSupport.h"
#include "SquarePass.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace painting;

namespace {

int SeriesCount(const ChartDescription& chart) { return static_cast<int>(chart.series.size()); }

// Both ends of a Clip are inclusive, hence the - 1: an image 100 pixels wide has the columns 0 to
// 99. Where the frame leaves no inside within the image, left can exceed right, so Paint and
// PaintAdded ask Empty before they draw marks.
Clip ClipOf(const ChartLayout& layout, const QImage& image)
{
    // The inside of the frame, within the image: on a tiny image the frame may lie partly outside.
    const PlotRect& plot = layout.plot;
    return {std::max(plot.InsideLeft(), 0), std::max(plot.InsideTop(), 0),
        std::min(plot.InsideRight(), image.width() - 1), std::min(plot.InsideBottom(), image.height() - 1)};
}

void PaintBackground(QImage& image, const ChartDescription& chart, const PlotRect& p)
{
    image.fill(ToQRgb(chart.color));
    const Pixels px(image);
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    if (chart.bevelOuter != Bevel::None) {
        const bool raised = chart.bevelOuter == Bevel::Raised;
        const QRgb light = ToQRgb(raised ? clBtnHighlight : clBtnShadow);
        const QRgb dark = ToQRgb(raised ? clBtnShadow : clBtnHighlight);
        // Ring k lies k pixels in from the edge. In an image 100 pixels wide, ring 0 puts its
        // light top on columns 0 to 98 and leaves 99 to the dark right side; ring 1 takes 1 to 97
        // and leaves 98.
        for (int k = 0; k < chart.bevelWidth; ++k) {
            px.Fill(k, k, r - k - 1, k, light);     // top, up to the corner
            px.Fill(k, k, k, b - k - 1, light);     // left
            px.Fill(r - k, k, r - k, b - k, dark);  // right, with both right corners
            px.Fill(k, b - k, r - k, b - k, dark);  // bottom, with the bottom left corner
        }
    }
    // Without a solid back wall the plot keeps the chart's colour from the fill above.
    if (chart.backWallSolid)
        px.Fill(p.InsideLeft(), p.InsideTop(), p.InsideRight(), p.InsideBottom(), ToQRgb(chart.backWallColor));
    // The frame grows inwards from the plot's edges: with left 50 and a frame of 3, the left side
    // covers columns 50 to 52. The sides overlap in the corners, which does not show as they share
    // one colour.
    const int f = p.frame;
    px.Fill(p.left, p.top, p.right, p.top + f - 1, kBlack);
    px.Fill(p.left, p.bottom - f + 1, p.right, p.bottom, kBlack);
    px.Fill(p.left, p.top, p.left + f - 1, p.bottom, kBlack);
    px.Fill(p.right - f + 1, p.top, p.right, p.bottom, kBlack);
}

void PaintAxes(QImage& image, const ChartLayout& layout, const QFont& font)
{
    const Pixels px(image);
    const PlotRect& p = layout.plot;
    const ChartLengths& l = layout.lengths;
    // A line of the thin width across a pixel: from half its width before it.
    const int before = (l.line - 1) / 2;

    // Grid lines first: the axis lines and ticks go over their ends.
    std::vector<int> xs;
    std::vector<int> ys;
    // Label values become pixels once, for the grid and the major ticks alike, so a grid line and
    // its tick cannot end up a pixel apart.
    for (double v : layout.x.labels)
        xs.push_back(layout.x.mapping.ToPixel(v));
    for (double v : layout.y.labels)
        ys.push_back(layout.y.mapping.ToPixel(v));
    for (int x : xs)
        if (x > p.left && x < p.right)
            px.Dotted(std::max(x - before, p.InsideLeft()), p.InsideTop(),
                std::min(x - before + l.line - 1, p.InsideRight()), p.InsideBottom(), kGrey, l.line);
    for (int y : ys)
        if (y > p.top && y < p.bottom)
            px.Dotted(p.InsideLeft(), std::max(y - before, p.InsideTop()), p.InsideRight(),
                std::min(y - before + l.line - 1, p.InsideBottom()), kGrey, l.line);

    // Axis lines: the inner part on the frame, the rest outside it.
    const int out = l.AxisOutside();
    // Both axis lines reach p.left - out and p.bottom + out, so they meet in a filled corner at
    // the bottom left.
    px.Fill(p.left - out, p.top, p.left + p.frame - 1, p.bottom + out, kBlack);
    px.Fill(p.left - out, p.bottom - p.frame + 1, p.right, p.bottom + out, kBlack);

    // Ticks outwards: at each label, and three small ones between labels.
    const int leftTickEnd = p.left - out - 1;  // first column left of the axis line
    const int bottomTickStart = p.bottom + out + 1;
    // A tick starts beside the axis line and grows away from it: with leftTickEnd at 40, a length
    // of 4 covers columns 37 to 40.
    auto leftTick = [&](int y, int length) {
        px.Fill(leftTickEnd - length + 1, y - before, leftTickEnd, y - before + l.line - 1, kGrey);
    };
    auto bottomTick = [&](int x, int length) {
        px.Fill(x - before, bottomTickStart, x - before + l.line - 1, bottomTickStart + length - 1, kGrey);
    };
    for (int y : ys)
        leftTick(y, l.majorTick);
    for (double v : layout.y.minorTicks)
        leftTick(layout.y.mapping.ToPixel(v), l.minorTick);
    for (int x : xs)
        bottomTick(x, l.majorTick);
    for (double v : layout.x.minorTicks)
        bottomTick(layout.x.mapping.ToPixel(v), l.minorTick);

    // Labels, where the layout puts them.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    painter.setPen(QColor(Qt::black));
    for (const AxisLayout* axis : {&layout.y, &layout.x})
        for (std::size_t i = 0; i < axis->texts.size(); ++i)
            painter.drawText(axis->origins[i], axis->texts[i]);
}

// Paints in the series' order, so where squares overlap the later one covers the earlier. The Fast
// drawing has to arrive at this same result.
void PlainMarkers(QPainter& painter, const SeriesDescription& series, const ChartLayout& layout, const Clip& clip)
{
    if (!series.pointerVisible)
        return;
    const SquareSize size = SquareSizeOf(series);
    const QColor pen = QColor::fromRgb(ToQRgb(series.penColor));
    const PointOrder& order = *series.order;
    for (int i = 0; i < series.Count(); ++i) {
        const PointOrder::Place p = order.At(i);
        const double cx = layout.x.mapping.ExactPixel(order.XOf(p));
        const double cy = layout.y.mapping.ExactPixel(order.ValueOf(0, p));
        // Tested on the doubles, before the casts below: converting a double that does not fit an
        // int is undefined.
        if (!SquareCanShow(cx, cy, size, clip))
            continue;
        // The whole square in the pen's colour, then its inside, if any, over it.
        const PixelBox box = SquareBox(static_cast<int>(cx), static_cast<int>(cy), size);
        painter.fillRect(QRect(QPoint(box.left, box.top), QPoint(box.right, box.bottom)), pen);
        const int b = size.border;
        // The box's corners are inclusive, so an inside exists only if the box is at least 2 * b +
        // 1 pixels wide and high. A box from 10 to 14 with a border of 2 passes with 4 >= 4 and
        // leaves the single column 12; with a border of 3 it stays all pen colour.
        if (box.right - box.left >= 2 * b && box.bottom - box.top >= 2 * b)
            painter.fillRect(QRect(QPoint(box.left + b, box.top + b), QPoint(box.right - b, box.bottom - b)),
                QColor::fromRgb(ToQRgb(DrawColor(series, order.ColorOf(p)))));
    }
}

// Value 0 of a point is the Y of the arrow's start, values 1 and 2 are the X and Y of its end, so
// value 1 goes through the X mapping and the others through the Y mapping. FittedIndex::TakeArrow
// reads the points the same way and must stay in step.
void PlainArrows(QPainter& painter, const SeriesDescription& series, const ChartLayout& layout, const Clip& clip)
{
    const PointOrder& order = *series.order;
    const QRect view = clip.Rect();
    for (int i = 0; i < series.Count(); ++i) {
        const PointOrder::Place p = order.At(i);
        const ExactArrow ends{layout.x.mapping.ExactPixel(order.XOf(p)),
            layout.y.mapping.ExactPixel(order.ValueOf(0, p)), layout.x.mapping.ExactPixel(order.ValueOf(1, p)),
            layout.y.mapping.ExactPixel(order.ValueOf(2, p))};
        DrawExactArrow(painter, ends, view, ToQRgb(DrawColor(series, order.ColorOf(p))), series.penWidth,
            series.ArrowHeight(), series.ArrowWidth());
    }
}

// The description with every length at the image's pixels: what the
// drawing and the passes read.
ChartDescription AtImagePixels(const ChartDescription& chart)
{
    // The points are not copied, only the pointers to their orders. The ratio becomes 1 because
    // the lengths now are in image pixels and must not be scaled twice; the lines below therefore
    // read the ratio from chart, not from d.
    ChartDescription d = chart;
    d.ratio = 1;
    d.labelFont = LabelFontAtRatio(chart.labelFont, chart.ratio);
    d.bevelWidth = ScaledLength(chart.bevelWidth, chart.ratio);
    for (SeriesDescription& s : d.series)
        s = MarksAtRatio(s, chart.ratio);
    return d;
}

}  // namespace

QFont LabelFontAtRatio(QFont font, double ratio)
{
    if (ratio == 1)
        return font;
    // A QFont is sized in pixels or in points, and pixelSize() is -1 for one sized in points. The
    // size is scaled in the unit the font already uses: 10 pt at ratio 1.5 becomes 15 pt.
    if (font.pixelSize() > 0)
        font.setPixelSize(ScaledLength(font.pixelSize(), ratio));
    else
        font.setPointSizeF(font.pointSizeF() * ratio);
    return font;
}

// Expects the font at ratio 1 and scales it here, so a font that is already scaled must not be
// passed in. Paint gets the same layout by scaling the whole description first.
ChartLayout PictureLayout(int width, int height, const ChartRanges& ranges, const QFont& labelFont,
    const NumberSeparators& separators, double ratio)
{
    return ComputeLayout(
        width, height, ranges, MetricsOf(LabelFontAtRatio(labelFont, ratio), separators), LengthsAtRatio(ratio));
}

QFont ChartLabelFont(double dpi)
{
    QFont font("Arial");
    // A point is 1/72 inch, so 8 pt at 96 dpi are 8 * 96 / 72 = 10.67 pixels before rounding. The
    // minimum of 1 is there because Qt accepts only pixel sizes above zero.
    font.setPixelSize(std::max(1, RoundPixel(8 * dpi / 72)));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

LabelMetrics MetricsOf(const QFont& font, const NumberSeparators& separators)
{
    // Every layout measures the same few label texts again, and shaping a
    // text costs far more than looking it up: keep the measures per font.
    struct Measures {
        int width;
        QRect ink;
    };
    struct Widths {
        QString font;
        QFontMetrics metrics;
        std::unordered_map<QString, Measures> byText;
        const Measures& Of(const QString& text)
        {
            auto it = byText.find(text);
            if (it != byText.end())
                return it->second;
            // Dropping everything beyond 4096 texts bounds the memory. It also ends references
            // handed out before, so the functions below copy the width or the ink out at once.
            if (byText.size() > 4096)
                byText.clear();
            // A text that inks nothing (none does, but a font may lack a glyph) inks its origin.
            QRect ink = metrics.tightBoundingRect(text);
            if (ink.isEmpty())
                ink = QRect(0, 0, 1, 1);
            return byText.emplace(text, Measures{metrics.horizontalAdvance(text), ink}).first->second;
        }
    };
    // One cache per thread, for the font measured last; another font replaces it. It has no lock,
    // so the functions returned here must be called on the thread that made them.
    thread_local std::shared_ptr<Widths> widths;
    const QString key = font.key();
    if (!widths || widths->font != key)
        widths = std::make_shared<Widths>(Widths{key, QFontMetrics(font), {}});
    LabelMetrics metrics;
    metrics.height = widths->metrics.height();
    metrics.ascent = widths->metrics.ascent();
    // The functions share ownership of the cache, so they go on measuring in their own font after
    // a call with another font has replaced widths.
    metrics.width = [cache = widths](const QString& text) { return cache->Of(text).width; };
    metrics.ink = [cache = widths](const QString& text) { return cache->Of(text).ink; };
    metrics.separators = separators;
    return metrics;
}

ChartPainter::ChartPainter()
    : squares_(std::make_unique<SquarePass>()), arrows_(std::make_unique<ArrowPass>()),
      index_(std::make_unique<FittedIndex>())
{}
// Defaulted here and not in the header, where the passes and the index are only declared:
// unique_ptr needs the complete types to delete them.
ChartPainter::~ChartPainter() = default;

void ChartPainter::Paint(
    QImage& image, const ChartDescription& described, ChartPaintMethod method, PictureOwners* owners)
{
    // At ratio 1 the description is drawn as it is, without a copy.
    std::optional<ChartDescription> scaled;
    if (described.ratio != 1)
        scaled = AtImagePixels(described);
    const ChartDescription& chart = scaled ? *scaled : described;
    const QFont& font = chart.labelFont;
    // The font is scaled already, but the ratio must come from described: in the scaled copy it is
    // 1.
    const ChartLayout layout = ComputeLayout(image.width(), image.height(), chart.ranges,
        MetricsOf(font, chart.separators), LengthsAtRatio(described.ratio));
    PaintBackground(image, chart, layout.plot);
    PaintAxes(image, layout, font);

    OwnerTarget target;
    if (owners) {
        // The stride counts pixels of 4 bytes, so an owner has the same index as its pixel,
        // including the padding a row may end with.
        owners->stride = image.bytesPerLine() / 4;
        owners->pixels.AssignZeros(static_cast<std::size_t>(owners->stride) * image.height());
        // Owners are valid only for a Fast paint whose series and point numbers fit into an
        // owner's bits. The buffer is sized and zeroed in any case, but target stays without it
        // when they are not valid.
        owners->valid = method == ChartPaintMethod::Fast && SeriesCount(chart) < PictureOwners::kMaxSeries;
        for (const SeriesDescription& s : chart.series)
            owners->valid = owners->valid && s.Count() <= static_cast<int>(PictureOwners::kIdMask);
        if (owners->valid)
            target = {owners->pixels.data(), owners->stride, 0};
    }

    const Clip clip = ClipOf(layout, image);
    if (clip.Empty())
        return;

    // This way neither reads nor changes the index, so marks kept by an earlier Fast paint stay as
    // they are.
    if (method == ChartPaintMethod::Plain) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setClipRect(clip.Rect());
        for (const SeriesDescription& s : chart.series) {
            if (!s.active)
                continue;
            if (s.marks == SeriesMarks::Arrows)
                PlainArrows(painter, s, layout, clip);
            else if (s.marks == SeriesMarks::Squares)
                PlainMarkers(painter, s, layout, clip);
        }
        return;
    }
    // The marks on top, kept from the last whole paint of this view, serve
    // while the view stays; else this paint keeps them anew.
    const bool served = index_->Serves(chart, layout, clip);
    if (!served)
        index_->Restart(chart, layout, clip);
    for (int i = 0; i < SeriesCount(chart); ++i) {
        const SeriesDescription& s = chart.series[i];
        if (!s.active || !PassFor(s.marks))
            continue;
        target.tag = PictureOwners::TagOf(i);
        const PaintTarget to{image, layout, clip, target};
        // Even in a served view a single series may have nothing usable kept, for instance after a
        // new arrow that no stamp can draw. That series is then painted whole and kept again.
        const bool fromIndex = served && index_->Holds(i);
        const bool ids = target.bits != nullptr;
        if (s.marks == SeriesMarks::Squares) {
            if (fromIndex) {
                squares_->PaintTops(to, s, index_->Squares(i, s, ids));
                continue;
            }
            squares_->Paint(to, s, index_->SquaresToKeep(i));
            // Kept comes after the pass has filled the list. It is told whether the marks carry
            // point ids or, without owners, only positions within their columns.
            index_->Kept(i, true, s.Count(), ids);
        } else if (fromIndex) {
            arrows_->PaintTops(to, s, index_->Arrows(i, s, ids));
        } else {
            // The argument is evaluated first, so the arrows are painted and listed before Kept
            // runs. Their pass reports whether the list is complete; for squares this is taken as
            // given.
            index_->Kept(i, arrows_->Paint(to, s, index_->ArrowsToKeep(i)), s.Count(), ids);
        }
    }
}

void ChartPainter::ForgetKeptMarks() { index_->Forget(); }

bool ChartPainter::PaintsFromKept(const QImage& image, const ChartDescription& chart) const
{
    const ChartLayout layout =
        ComputeLayout(image.width(), image.height(), chart.ranges, MetricsOf(chart.labelFont, chart.separators));
    return index_->WouldServe(chart, layout, ClipOf(layout, image));
}

// Needs valid owners from a Paint into an image of the same size, and an entry in firstNew for
// every series; neither is checked here. The index is left alone: its count of points taken stays
// behind, and the next Fast Paint of this view takes the difference in.
void ChartPainter::PaintAdded(
    QImage& image, const ChartDescription& described, PictureOwners& owners, const std::vector<int>& firstNew)
{
    std::optional<ChartDescription> scaled;
    if (described.ratio != 1)
        scaled = AtImagePixels(described);
    const ChartDescription& chart = scaled ? *scaled : described;
    const ChartLayout layout = ComputeLayout(image.width(), image.height(), chart.ranges,
        MetricsOf(chart.labelFont, chart.separators), LengthsAtRatio(described.ratio));
    const Clip clip = ClipOf(layout, image);
    if (clip.Empty())
        return;
    OwnerTarget target{owners.pixels.data(), owners.stride, 0};
    for (int i = 0; i < SeriesCount(chart); ++i) {
        const SeriesDescription& s = chart.series[i];
        SeriesPass* pass = PassFor(s.marks);
        // firstNew equal to the count means that nothing was added to this series.
        if (!s.active || !pass || firstNew[i] >= s.Count())
            continue;
        target.tag = PictureOwners::TagOf(i);
        pass->Add({image, layout, clip, target}, chart, s, firstNew[i]);
    }
}

// The painter keeps ownership of the pass returned. Null tells the callers to skip the series.
SeriesPass* ChartPainter::PassFor(SeriesMarks marks) const
{
    switch (marks) {
    case SeriesMarks::Squares:
        return squares_.get();
    case SeriesMarks::Arrows:
        return arrows_.get();
    case SeriesMarks::None:
        break;
    }
    return nullptr;
}
