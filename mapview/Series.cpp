#include "Series.h"

#include "TChart.h"

#include <algorithm>
#include <cmath>

int TChartValueList::Count() const { return owner_->Count(); }

double TChartValueList::operator[](int index) const
{
    const PointOrder& order = owner_->Order();
    const PointOrder::Place place = order.At(index);
    return field_ == kX ? order.XOf(place) : order.ValueOf(field_, place);
}

double TChartValueList::ById(PointOrder::Id id) const
{
    const PointOrder& order = owner_->Order();
    const PointOrder::Place place = order.Find(id);
    return field_ == kX ? order.XOf(place) : order.ValueOf(field_, place);
}

void TChartValueList::Take(double value)
{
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

TChartSeries::TChartSeries(TComponent* owner)
    : TComponent(owner), XValues(this, "X", TChartValueList::kX), YValues(this, "Y", 0)
{
    XValues.Order = loAscending;
}

TChartSeries::~TChartSeries() { SetParentChart(nullptr); }

int TChartSeries::AddXY(double x, double y, const String& label, TColor color)
{
    // On an arrow series a point without an end is an arrow of no length.
    const double values[ColumnValues::kMaxFields] = {y, x, y};
    return AddPoint(x, values, label, color);
}

int TChartSeries::AddPoint(double x, const double* values, const String& label, TColor color)
{
    const auto id = static_cast<PointOrder::Id>(order_.Count());
    XValues.Take(x);
    YValues.Take(values[0]);
    if (!label.empty())
        labels_.emplace(id, label);
    const int index = order_.Insert(x, values, color);
    Changed();
    return index;
}

const String& TChartSeries::LabelAt(int index) const
{
    static const String empty;
    if (labels_.empty())
        return empty;
    auto it = labels_.find(IdAt(index));
    return it == labels_.end() ? empty : it->second;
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

void TChartSeries::LookChanged()
{
    if (parentChart_)
        parentChart_->LookChanged();
}

TArrowSeries::TArrowSeries(TComponent* owner)
    : TPointSeries(owner), StartXValues(XValues), StartYValues(YValues), EndXValues(this, "EndX", 1),
      EndYValues(this, "EndY", 2)
{
    SetFieldCount(3);
}

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const String& label, TColor color)
{
    // The ends are kept with the start, so they follow it wherever it is inserted.
    EndXValues.Take(x1);
    EndYValues.Take(y1);
    // NaN compares false and leaves the reach as it was.
    reachX_ = std::max(reachX_, std::fabs(x1 - x0));
    reachY_ = std::max(reachY_, std::fabs(y1 - y0));
    const double values[ColumnValues::kMaxFields] = {y0, x1, y1};
    return AddPoint(x0, values, label, color);
}
