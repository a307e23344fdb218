#include "TChart.h"

#include "ChartAccessible.h"
#include "ChartReading.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/BmpWriter.h"
#include "mapview/mapfile/MapFile.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

// A drag of more than this many pixels each way zooms or undoes.
constexpr int kZoomThreshold = 16;

// Where a widget's pixels lie on its window's device pixels: Qt paints a
// widget into the pixels between its edges, each rounded, so that at a
// ratio such as 1.25 a widget whose edge falls inside a pixel still gets
// whole pixels of its own.
struct DevicePlace {
    QPoint origin;
    QSize size;
};

DevicePlace PlaceOnDevice(QPointF origin, QSize logical, double ratio)
{
    const int left = RoundPixel(origin.x());
    const int top = RoundPixel(origin.y());
    const int right = RoundPixel(origin.x() + logical.width() * ratio);
    const int bottom = RoundPixel(origin.y() + logical.height() * ratio);
    return {{left, top}, {std::max(right - left, 0), std::max(bottom - top, 0)}};
}

class ChartWidget : public QWidget {
public:
    explicit ChartWidget(TChart* chart) : chart_(chart)
    {
        // A click gives the map the focus, so that a screen reader's
        // where-am-I reads it; the keys pass it by.
        setFocusPolicy(Qt::ClickFocus);
        // The picture covers every pixel, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    TChart* Chart() const { return chart_; }

    // The widget's device pixels in its window.
    DevicePlace Place() const { return PlaceOnDevice(DeviceOrigin(), size(), devicePixelRatioF()); }

    // The pixel of the picture under a point of the widget: the device
    // pixel the point stands for, counted from the widget's first one.
    QPoint PixelAt(QPointF at) const
    {
        const double ratio = devicePixelRatioF();
        const QPointF origin = DeviceOrigin();
        return {RoundPixel(origin.x() + at.x() * ratio) - RoundPixel(origin.x()),
            RoundPixel(origin.y() + at.y() * ratio) - RoundPixel(origin.y())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The picture goes onto the device's pixels one to one: drawn from
        // the widget's first whole device pixel with no scaling.
        const QTransform device = painter.deviceTransform();
        const double ratio = device.m11();
        const DevicePlace place = PlaceOnDevice({device.dx(), device.dy()}, size(), ratio);
        if (ratio != 1 || place.origin.x() != device.dx() || place.origin.y() != device.dy())
            painter.setWorldTransform(QTransform(1 / ratio, 0, 0, 1 / ratio, (place.origin.x() - device.dx()) / ratio,
                (place.origin.y() - device.dy()) / ratio));
        painter.drawImage(0, 0, chart_->Picture(place.size.width(), place.size.height(), chart_->ScreenRatio()));
        if (drag_ == Drag::Zoom) {
            const int line = LengthsAtRatio(chart_->ScreenRatio()).line;
            painter.setPen(QPen(Qt::black, line, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // An outline reaches a line's width past a rectangle's right and
            // bottom: one that much smaller runs through the press and the mouse.
            const QRect held = QRect(startPixel_, lastPixel_).normalized();
            painter.drawRect(held.x() + line / 2, held.y() + line / 2, held.width() - line, held.height() - line);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (drag_ != Drag::None)
            return;
        const QPoint pixel = PixelAt(event->position());
        if (!chart_->Layout().plot.Contains(pixel.x(), pixel.y()))
            return;
        if (event->button() == Qt::LeftButton)
            drag_ = Drag::Zoom;
        else if (event->button() == Qt::RightButton)
            drag_ = Drag::Scroll;
        else
            return;
        start_ = event->position().toPoint();
        startPixel_ = lastPixel_ = pixel;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint pixel = PixelAt(event->position());
        if (drag_ == Drag::Zoom) {
            lastPixel_ = pixel;
            update();
        } else if (drag_ == Drag::Scroll && pixel != lastPixel_) {
            chart_->ScrollBy(pixel.x() - lastPixel_.x(), pixel.y() - lastPixel_.y());
            lastPixel_ = pixel;
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint pixel = PixelAt(event->position());
        if (drag_ == Drag::Zoom && event->button() == Qt::LeftButton) {
            drag_ = Drag::None;
            // The drag's length counts in the widget's own pixels, as the mouse moves.
            const QPoint at = event->position().toPoint();
            const int dx = at.x() - start_.x();
            const int dy = at.y() - start_.y();
            if (std::abs(dx) > kZoomThreshold && std::abs(dy) > kZoomThreshold) {
                if (dx > 0 && dy > 0)
                    chart_->ZoomRect(startPixel_.x(), startPixel_.y(), pixel.x(), pixel.y());
                else
                    chart_->UndoZoom();
            }
            update();
        } else if (drag_ == Drag::Scroll && event->button() == Qt::RightButton) {
            if (pixel != lastPixel_)
                chart_->ScrollBy(pixel.x() - lastPixel_.x(), pixel.y() - lastPixel_.y());
            drag_ = Drag::None;
        }
    }

private:
    enum class Drag { None, Zoom, Scroll };

    // The widget's top-left corner in its window's device pixels, where
    // Qt puts it: its place in logical pixels times the ratio.
    QPointF DeviceOrigin() const { return QPointF(mapTo(window(), QPoint(0, 0))) * devicePixelRatioF(); }

    TChart* chart_;
    Drag drag_ = Drag::None;
    // Where the drag began, in the widget's pixels; where it began and the
    // mouse is, in the picture's.
    QPoint start_;
    QPoint startPixel_;
    QPoint lastPixel_;
};

QAccessibleInterface* AccessibleChart(const QString&, QObject* object)
{
    if (auto* widget = dynamic_cast<ChartWidget*>(object))
        return NewChartAccessible(widget, widget->Chart());
    return nullptr;
}

// The user's numeric locale, found as the C library finds it.
QString NumericLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

}  // namespace

TChart::TChart(TComponent* owner)
    : TWinControl(owner), labelFont_(ChartLabelFont()), separators_(SeparatorsOfLocale(NumericLocaleName())),
      painter_(std::make_unique<ChartPainter>())
{
    static const bool accessibleChart = (QAccessible::installFactory(AccessibleChart), true);
    (void)accessibleChart;
    AttachWidget(new ChartWidget(this));
    SetTabStop(false);
}

TChart::~TChart()
{
    // Detaching calls back into RemoveSeries, which shortens series_; the loop therefore takes the
    // last entry anew each time instead of iterating. The series are left with a null parent, not
    // a pointer to a dead chart.
    while (!series_.empty())
        series_.back()->SetParentChart(nullptr);
}

void TChart::Invalidate()
{
    pictureValid_ = false;
    if (Widget())
        Widget()->update();
    ReadingMayHaveChanged();
}

const std::vector<String>& TChart::ReadingLines() const
{
    if (!readingValid_) {
        reading_ = ReadChart(*this);
        readingValid_ = true;
    }
    return reading_;
}

void TChart::ReaderAttached()
{
    if (readerAttached_)
        return;
    readerAttached_ = true;
    readingSent_ = ReadingLines();
}

void TChart::ReadingMayHaveChanged()
{
    readingValid_ = false;
    // One message for all the additions of a handler, and none at all while
    // no assistive tool reads the chart: a long walk makes no readings.
    if (!readerAttached_ || newsPending_ || !Widget())
        return;
    newsPending_ = true;
    QTimer::singleShot(0, Widget(), [this] { SendReadingNews(); });
}

void TChart::SendReadingNews()
{
    newsPending_ = false;
    std::vector<String> now = ReadingLines();
    if (now == readingSent_)
        return;
    AnnounceReadingChange(Widget(), readingSent_, now);
    readingSent_ = std::move(now);
    ++readingNewsSent_;
}

void TChart::LookChanged()
{
    // The flag stays set until Picture has painted, so points added in the meantime cannot turn
    // this into a partial drawing.
    drawWhole_ = true;
    Invalidate();
}

void TChart::SetLabelFont(const QFont& font)
{
    if (font == labelFont_)
        return;
    labelFont_ = font;
    LookChanged();
}

void TChart::SetNumberSeparators(const NumberSeparators& separators)
{
    if (separators == separators_)
        return;
    separators_ = separators;
    LookChanged();
}

void TChart::AddSeries(TChartSeries* series)
{
    series_.push_back(series);
    painter_->ForgetKeptMarks();
    drawWhole_ = true;
    Invalidate();
}

void TChart::RemoveSeries(TChartSeries* series)
{
    series_.erase(std::remove(series_.begin(), series_.end(), series), series_.end());
    painter_->ForgetKeptMarks();
    drawWhole_ = true;
    Invalidate();
}

ChartRanges TChart::AxisRanges() const
{
    if (zoomed_)
        return userRanges_;
    // A fitted range keeps the pixels apart as a zoomed one does: around a
    // single value far out, the 1 that widens it each way is lost.
    // Kept apart for the layout's pixels, so that the fitted ranges are
    // the same on every screen.
    const ChartRanges fitted = FitRanges(series_);
    const QSize size = LayoutSize();
    return {KeepPixelsApart(fitted.x, size.width()), KeepPixelsApart(fitted.y, size.height())};
}

ChartLayout TChart::Layout(int width, int height, double ratio) const
{
    return PictureLayout(width, height, AxisRanges(), labelFont_, separators_, ratio);
}

ChartLayout TChart::Layout() const
{
    const QSize size = ScreenSize();
    return Layout(size.width(), size.height(), ScreenRatio());
}

void TChart::ChangeScale(int multiplier, int divider)
{
    TWinControl::ChangeScale(multiplier, divider);
    formScale_ *= static_cast<double>(multiplier) / divider;
    LookChanged();
}

QSize TChart::LayoutSize() const
{
    // Exact for a scale of 1 or more: a size scaled and rounded, divided
    // again, rounds back to itself.
    return {RoundPixel(GetWidth() / formScale_), RoundPixel(GetHeight() / formScale_)};
}

double TChart::ScreenRatio() const { return formScale_ * (Widget() ? Widget()->devicePixelRatioF() : 1); }

QSize TChart::ScreenSize() const
{
    if (!Widget())
        return {GetWidth(), GetHeight()};
    return static_cast<const ChartWidget*>(Widget())->Place().size;
}

void TChart::ZoomRect(int left, int top, int right, int bottom)
{
    const ChartLayout layout = Layout();
    const double x0 = layout.x.mapping.FromPixel(left);
    const double x1 = layout.x.mapping.FromPixel(right);
    const double y0 = layout.y.mapping.FromPixel(top);
    const double y1 = layout.y.mapping.FromPixel(bottom);
    SetUserRanges({{std::min(x0, x1), std::max(x0, x1)}, {std::min(y0, y1), std::max(y0, y1)}}, layout);
}

void TChart::ScrollBy(int dx, int dy)
{
    const ChartLayout layout = Layout();
    // The map follows the mouse: moving it right shows what lies further left.
    const double ux = dx * layout.x.mapping.UnitsPerPixel();
    const double uy = dy * layout.y.mapping.UnitsPerPixel();
    ChartRanges r = AxisRanges();
    r.x.min -= ux;
    r.x.max -= ux;
    r.y.min += uy;
    r.y.max += uy;
    SetUserRanges(r, layout);
}

void TChart::SetUserRanges(const ChartRanges& ranges, const ChartLayout& layout)
{
    // No plot is wider or taller than its chart: at that many pixels every
    // pixel keeps its own values, whatever room the new labels take.
    userRanges_ = {KeepPixelsApart(ranges.x, layout.width), KeepPixelsApart(ranges.y, layout.height)};
    // From here on new points no longer move the axes, until UndoZoom.
    zoomed_ = true;
    drawWhole_ = true;
    Invalidate();
}

void TChart::UndoZoom()
{
    zoomed_ = false;
    drawWhole_ = true;
    Invalidate();
}

ChartDescription TChart::Describe(double ratio) const
{
    ChartDescription d;
    d.ranges = AxisRanges();
    d.ratio = ratio;
    d.labelFont = labelFont_;
    d.separators = separators_;
    d.color = Color;
    d.bevelOuter = BevelOuter == bvNone ? Bevel::None : BevelOuter == bvRaised ? Bevel::Raised : Bevel::Lowered;
    d.bevelWidth = BevelWidth;
    d.backWallSolid = BackWall.Brush.Style == bsSolid;
    d.backWallColor = BackWall.Brush.Color;
    d.series.reserve(series_.size());
    for (const TChartSeries* s : series_)
        d.series.push_back(s->Describe());
    return d;
}

void TChart::PaintTo(QImage& image, ChartPaintMethod method, double ratio) const
{
    painter_->Paint(image, Describe(ratio), method);
}

TChart::PaintedFrom TChart::PaintedFromNow(int width, int height, double ratio) const
{
    PaintedFrom now;
    now.width = width;
    now.height = height;
    now.ratio = ratio;
    now.ranges = AxisRanges();
    for (const TChartSeries* s : series_)
        now.counts.push_back(s->Count());
    return now;
}

bool TChart::OnlyAdded(const PaintedFrom& now, std::vector<int>& firstNew) const
{
    const PaintedFrom& was = painted_;
    if (now.width != was.width || now.height != was.height || now.ratio != was.ratio || !(now.ranges.x == was.ranges.x)
        || !(now.ranges.y == was.ranges.y) || now.counts.size() != was.counts.size())
        return false;
    for (std::size_t i = 0; i < now.counts.size(); ++i)
        if (now.counts[i] < was.counts[i] || now.counts[i] > static_cast<int>(PictureOwners::kIdMask))
            return false;
    firstNew = was.counts;
    return true;
}

const QImage& TChart::Picture(int width, int height, double ratio)
{
    if (!pictureValid_ || picture_.width() != width || picture_.height() != height || painted_.ratio != ratio) {
        if (picture_.width() != width || picture_.height() != height)
            picture_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
        if (!picture_.isNull()) {
            PaintedFrom now = PaintedFromNow(width, height, ratio);
            std::vector<int> firstNew;
            const ChartDescription description = Describe(ratio);
            const bool onlyAdded = !drawWhole_ && OnlyAdded(now, firstNew);
            if (onlyAdded && owners_.valid) {
                painter_->PaintAdded(picture_, description, owners_, firstNew);
            } else if (onlyAdded || painter_->PaintsFromKept(picture_, description)) {
                painter_->Paint(picture_, description, ChartPaintMethod::Fast, &owners_);
            } else {
                // A new view, a whole paint of every point: the picture shows
                // sooner without its owners, which are made once the program
                // is idle by painting it again from the marks this paint keeps.
                painter_->Paint(picture_, description, ChartPaintMethod::Fast);
                owners_.valid = false;
                OwnersWhenIdle();
            }
            painted_ = std::move(now);
            drawWhole_ = false;
        }
        pictureValid_ = true;
    }
    return picture_;
}

void TChart::OwnersWhenIdle()
{
    if (ownersPending_ || !Widget())
        return;
    ownersPending_ = true;
    QTimer::singleShot(0, Widget(), [this] { MakeOwners(); });
}

void TChart::MakeOwners()
{
    ownersPending_ = false;
    // Only for the picture as it stands: after a change the next picture makes them.
    std::vector<int> firstNew;
    if (!pictureValid_ || owners_.valid || drawWhole_ || picture_.isNull()
        || !OnlyAdded(PaintedFromNow(picture_.width(), picture_.height(), painted_.ratio), firstNew))
        return;
    painter_->Paint(picture_, Describe(painted_.ratio), ChartPaintMethod::Fast, &owners_);
}

void TChart::SaveToBitmapFile(const String& fileName)
{
    // A new image of the layout's size at ratio 1, whatever the window's
    // size and the screen's ratio; it starts white, as the platform's
    // bitmap does, and the drawing covers it.
    const QSize size = LayoutSize();
    QImage image(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_RGB32);
    // A null image is memory that could not be had: said so, and the
    // earlier map is kept.
    if (image.isNull())
        throw EOutOfMemory();
    image.fill(Qt::white);
    PaintTo(image);
    SaveBitmapFile(image, ScreenBmpDepth(), fileName);
}
