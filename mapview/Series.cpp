#include "Series.h"

#include "TChart.h"

#include <algorithm>
#include <cmath>

int TChartValueList::Count() const { return owner_->Count(); }

double TChartValueList::operator[](int index) const { return values_[owner_->IdAt(index)]; }

void TChartValueList::Append(double value)
{
    values_.Append(value);
    if (std::isnan(value))
        return;
    if (!hasNumbers_) {
        min_ = max_ = value;
        hasNumbers_ = true;
    } else if (value < min_) {
        min_ = value;
    } else if (value > max_) {
        max_ = value;
    }
}

TChartSeries::TChartSeries(TComponent* owner) : TComponent(owner), XValues(this, "X"), YValues(this, "Y")
{
    XValues.Order = loAscending;
}

TChartSeries::~TChartSeries() { SetParentChart(nullptr); }

int TChartSeries::AddXY(double x, double y, const String& label, TColor color)
{
    const auto id = static_cast<PointOrder::Id>(order_.Count());
    XValues.Append(x);
    YValues.Append(y);
    colors_.Append(color);
    if (!label.empty())
        labels_.emplace(id, label);
    const int index = order_.Insert(x, id);
    Changed();
    return index;
}

const String& TChartSeries::LabelAt(int index) const
{
    static const String empty;
    auto it = labels_.find(order_.IdAt(index));
    return it == labels_.end() ? empty : it->second;
}

TColor TChartSeries::DrawColorById(PointOrder::Id id) const
{
    const TColor c = colors_[id];
    return c == clTeeColor ? SeriesColor : c;
}

void TChartSeries::SetParentChart(TChart* chart)
{
    if (chart == parentChart_)
        return;
    if (parentChart_)
        parentChart_->RemoveSeries(this);
    parentChart_ = chart;
    if (parentChart_)
        parentChart_->AddSeries(this);
}

void TChartSeries::SetParentComponent(TComponent* parent)
{
    if (auto* chart = dynamic_cast<TChart*>(parent))
        SetParentChart(chart);
}

void TChartSeries::Changed()
{
    if (parentChart_)
        parentChart_->Invalidate();
}

TArrowSeries::TArrowSeries(TComponent* owner)
    : TPointSeries(owner), StartXValues(XValues), StartYValues(YValues), EndXValues(this, "EndX"),
      EndYValues(this, "EndY")
{}

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const String& label, TColor color)
{
    // The end lists are stored by id too, so they follow the point wherever it is inserted.
    EndXValues.Append(x1);
    EndYValues.Append(y1);
    // NaN compares false and leaves the reach as it was.
    reachX_ = std::max(reachX_, std::fabs(x1 - x0));
    reachY_ = std::max(reachY_, std::fabs(y1 - y0));
    return AddXY(x0, y0, label, color);
}
