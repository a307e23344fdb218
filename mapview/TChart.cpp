#include "TChart.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {

class ChartWidget : public QWidget {
public:
    explicit ChartWidget(TChart* chart) : chart_(chart) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const TColor rgb = ColorToRGB(chart_->Color);
        painter.fillRect(rect(), QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    }

private:
    TChart* chart_;
};

}  // namespace

TChart::TChart(TComponent* owner) : TWinControl(owner)
{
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
    if (Widget())
        Widget()->update();
}

void TChart::AddSeries(TChartSeries* series)
{
    series_.push_back(series);
    Invalidate();
}

void TChart::RemoveSeries(TChartSeries* series)
{
    series_.erase(std::remove(series_.begin(), series_.end(), series), series_.end());
    Invalidate();
}

void TChart::SaveToBitmapFile(const String&) {}
