/*
 * Fills series with points and tells the chart what to plot. A new point passes through AddPoint,
 * which widens the X and Y spans, files the label, inserts the point into the shared PointOrder
 * and invalidates the parent chart. The value lists hold no numbers of their own beyond a running
 * minimum and maximum; reads go back through the owner's order. Describe hands that order and the
 * spans to the painter, and FitRanges builds the axis ranges from the spans alone, without
 * visiting points.
 */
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
    // A NaN taken first would become both bounds, and as every comparison with it is false, no
    // later number could replace it.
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

// Detaching takes the series out of the chart's list, which would otherwise keep a dangling
// pointer.
TChartSeries::~TChartSeries() { SetParentChart(nullptr); }

int TChartSeries::AddXY(double x, double y, const String& label, TColor color)
{
    // On an arrow series a point without an end is an arrow of no length.
    const double values[ColumnValues::kMaxFields] = {y, x, y};
    return AddPoint(x, values, label, color);
}

int TChartSeries::AddPoint(double x, const double* values, const String& label, TColor color)
{
    // The count before the insertion is the new id, so this must precede Insert. Labels are keyed
    // by id because a later point with a smaller X shifts the indexes.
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
    // Gives the returned reference something lasting to refer to when a point has no label.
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
    // A parent that is not a chart, or is null, leaves the current chart in place.
    if (auto* chart = dynamic_cast<TChart*>(parent))
        SetParentChart(chart);
}

void TChartSeries::Changed()
{
    // Unlike LookChanged, this lets the chart add the new points onto its kept picture.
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
    // Y, end X and end Y, matching the field numbers 0, 1 and 2 and the order of the values in
    // AddArrow.
    SetFieldCount(3);
}

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const String& label, TColor color)
{
    // The ends are kept with the start, so they follow it wherever it is inserted.
    EndXValues.Take(x1);
    EndYValues.Take(y1);
    // NaN compares false and leaves the reach as it was.
    reachX_ = std::max(reachX_, std::fabs(x1 - x0));
    const double values[ColumnValues::kMaxFields] = {y0, x1, y1};
    return AddPoint(x0, values, label, color);
}

SeriesDescription TChartSeries::Describe() const
{
    SeriesDescription d;
    d.active = Active;
    // Points into this series, so the description must not outlive it.
    d.order = &order_;
    d.seriesColor = SeriesColor;
    d.x = XValues.Span();
    d.y = YValues.Span();
    return d;
}

SeriesDescription TPointSeries::Describe() const
{
    SeriesDescription d = TChartSeries::Describe();
    d.marks = SeriesMarks::Squares;
    d.pointerVisible = Pointer.Visible;
    d.horizSize = Pointer.HorizSize;
    d.vertSize = Pointer.VertSize;
    d.penColor = Pointer.Pen.Color;
    d.penWidth = Pointer.Pen.Width;
    return d;
}

SeriesDescription TArrowSeries::Describe() const
{
    SeriesDescription d = TPointSeries::Describe();
    d.marks = SeriesMarks::Arrows;
    d.endX = EndXValues.Span();
    d.endY = EndYValues.Span();
    // A length without direction: an arrow from X 10 to X 4 counts as 6.
    d.reachX = reachX_;
    return d;
}

namespace {

void Widen(AxisRange& range, bool& any, const TChartValueList& list)
{
    if (!list.HasNumbers())
        return;
    // The first list replaces the range rather than joining it, so values of 50 to 80 are not
    // stretched to whatever the range held before.
    if (!any) {
        range = {list.MinValue(), list.MaxValue()};
        any = true;
        return;
    }
    range.min = std::min(range.min, list.MinValue());
    range.max = std::max(range.max, list.MaxValue());
}

void NotEmpty(AxisRange& range, bool any)
{
    // Falls through to the widening below, giving -1 to 1; a single value of 5 gives 4 to 6.
    if (!any)
        range = {0, 0};
    if (!(range.max > range.min)) {
        range.min -= 1;
        range.max += 1;
    }
}

}  // namespace

ChartRanges FitRanges(const std::vector<TChartSeries*>& series)
{
    ChartRanges r;
    // Kept per axis, since a series may have numbers in X while its Y values are all NaN.
    bool anyX = false;
    bool anyY = false;
    for (const TChartSeries* s : series) {
        if (!s->Active || s->Count() == 0)
            continue;
        Widen(r.x, anyX, s->XValues);
        Widen(r.y, anyY, s->YValues);
        if (auto* arrows = dynamic_cast<const TArrowSeries*>(s)) {
            Widen(r.x, anyX, arrows->EndXValues);
            Widen(r.y, anyY, arrows->EndYValues);
        }
    }
    NotEmpty(r.x, anyX);
    NotEmpty(r.y, anyY);
    return r;
}
