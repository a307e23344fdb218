#include "TChart.h"

#include "ChartAccessible.h"
#include "ChartReading.h"
#include "forms/SysUtils.h"
#include "mapview/mapfile/BmpWriter.h"
#include "mapview/mapfile/MapFile.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

// A drag of more than this many pixels each way zooms or undoes.
constexpr int kZoomThreshold = 16;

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

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, chart_->Picture(width(), height()));
        if (drag_ == Drag::Zoom) {
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // A one-pixel outline reaches a pixel past a rectangle's right and
            // bottom: one a pixel smaller runs through the press and the mouse.
            const QRect held = QRect(start_, last_).normalized();
            painter.drawRect(held.x(), held.y(), held.width() - 1, held.height() - 1);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (drag_ != Drag::None)
            return;
        const QPoint at = event->position().toPoint();
        if (!chart_->Layout(width(), height()).plot.Contains(at.x(), at.y()))
            return;
        if (event->button() == Qt::LeftButton)
            drag_ = Drag::Zoom;
        else if (event->button() == Qt::RightButton)
            drag_ = Drag::Scroll;
        else
            return;
        start_ = last_ = at;
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        if (drag_ == Drag::Zoom) {
            last_ = at;
            update();
        } else if (drag_ == Drag::Scroll && at != last_) {
            chart_->ScrollBy(at.x() - last_.x(), at.y() - last_.y());
            last_ = at;
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        if (drag_ == Drag::Zoom && event->button() == Qt::LeftButton) {
            drag_ = Drag::None;
            const int dx = at.x() - start_.x();
            const int dy = at.y() - start_.y();
            if (std::abs(dx) > kZoomThreshold && std::abs(dy) > kZoomThreshold) {
                if (dx > 0 && dy > 0)
                    chart_->ZoomRect(start_.x(), start_.y(), at.x(), at.y());
                else
                    chart_->UndoZoom();
            }
            update();
        } else if (drag_ == Drag::Scroll && event->button() == Qt::RightButton) {
            if (at != last_)
                chart_->ScrollBy(at.x() - last_.x(), at.y() - last_.y());
            drag_ = Drag::None;
        }
    }

private:
    enum class Drag { None, Zoom, Scroll };
    TChart* chart_;
    Drag drag_ = Drag::None;
    QPoint start_;
    QPoint last_;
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

double ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96;
}

}  // namespace

TChart::TChart(TComponent* owner)
    : TWinControl(owner), labelFont_(ChartLabelFont(ScreenDpi())), separators_(SeparatorsOfLocale(NumericLocaleName())),
      painter_(std::make_unique<ChartPainter>())
{
    static const bool accessibleChart = (QAccessible::installFactory(AccessibleChart), true);
    (void)accessibleChart;
    AttachWidget(new ChartWidget(this));
    SetTabStop(false);
}

TChart::~TChart()
{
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
    const ChartRanges fitted = FitRanges(series_);
    const int width = Widget() ? Widget()->width() : GetWidth();
    const int height = Widget() ? Widget()->height() : GetHeight();
    return {KeepPixelsApart(fitted.x, width), KeepPixelsApart(fitted.y, height)};
}

ChartLayout TChart::Layout(int width, int height) const
{
    return ComputeLayout(width, height, AxisRanges(), MetricsOf(labelFont_, separators_));
}

void TChart::ZoomRect(int left, int top, int right, int bottom)
{
    const ChartLayout layout =
        Layout(Widget() ? Widget()->width() : GetWidth(), Widget() ? Widget()->height() : GetHeight());
    const double x0 = layout.x.mapping.FromPixel(left);
    const double x1 = layout.x.mapping.FromPixel(right);
    const double y0 = layout.y.mapping.FromPixel(top);
    const double y1 = layout.y.mapping.FromPixel(bottom);
    SetUserRanges({{std::min(x0, x1), std::max(x0, x1)}, {std::min(y0, y1), std::max(y0, y1)}}, layout);
}

void TChart::ScrollBy(int dx, int dy)
{
    const ChartLayout layout =
        Layout(Widget() ? Widget()->width() : GetWidth(), Widget() ? Widget()->height() : GetHeight());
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

ChartDescription TChart::Describe() const
{
    ChartDescription d;
    d.ranges = AxisRanges();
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

void TChart::PaintTo(QImage& image, ChartPaintMethod method) const { painter_->Paint(image, Describe(), method); }

TChart::PaintedFrom TChart::PaintedFromNow(int width, int height) const
{
    PaintedFrom now;
    now.width = width;
    now.height = height;
    now.ranges = AxisRanges();
    for (const TChartSeries* s : series_)
        now.counts.push_back(s->Count());
    return now;
}

bool TChart::OnlyAdded(const PaintedFrom& now, std::vector<int>& firstNew) const
{
    const PaintedFrom& was = painted_;
    if (now.width != was.width || now.height != was.height || !(now.ranges.x == was.ranges.x)
        || !(now.ranges.y == was.ranges.y) || now.counts.size() != was.counts.size())
        return false;
    for (std::size_t i = 0; i < now.counts.size(); ++i)
        if (now.counts[i] < was.counts[i] || now.counts[i] > static_cast<int>(PictureOwners::kIdMask))
            return false;
    firstNew = was.counts;
    return true;
}

const QImage& TChart::Picture(int width, int height)
{
    if (!pictureValid_ || picture_.width() != width || picture_.height() != height) {
        if (picture_.width() != width || picture_.height() != height)
            picture_ = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
        if (!picture_.isNull()) {
            PaintedFrom now = PaintedFromNow(width, height);
            std::vector<int> firstNew;
            const ChartDescription description = Describe();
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
        || !OnlyAdded(PaintedFromNow(picture_.width(), picture_.height()), firstNew))
        return;
    painter_->Paint(picture_, Describe(), ChartPaintMethod::Fast, &owners_);
}

void TChart::SaveToBitmapFile(const String& fileName)
{
    // A new image of the chart's own size, whatever the window's size; it
    // starts white, as the platform's bitmap does, and the drawing covers it.
    QImage image(std::max(GetWidth(), 1), std::max(GetHeight(), 1), QImage::Format_RGB32);
    // A null image is memory that could not be had: said so, and the
    // earlier map is kept.
    if (image.isNull())
        throw EOutOfMemory();
    image.fill(Qt::white);
    PaintTo(image);
    SaveBitmapFile(image, ScreenBmpDepth(), fileName);
}
