// The property tables of the chart and its series: what a stored layout may set.

#include "TChart.h"
#include "forms/Streaming.h"

namespace {

// The map is a function-local static: it is built at the first call, whatever order the program's
// other statics start in, and the reference returned holds for the rest of the run. The keys are
// the spellings a stored layout uses, so they must stay as they are even if an enumerator is
// renamed.
const std::map<String, int>& OrderNames()
{
    static const std::map<String, int> names = {
        {"loNone", loNone}, {"loAscending", loAscending}, {"loDescending", loDescending}};
    return names;
}

const std::map<String, int>& BrushNames()
{
    static const std::map<String, int> names = {{"bsSolid", bsSolid}, {"bsClear", bsClear}};
    return names;
}

const std::map<String, int>& PointerNames()
{
    static const std::map<String, int> names = {{"psRectangle", TSeriesPointer::psRectangle},
        {"psCircle", TSeriesPointer::psCircle}, {"psTriangle", TSeriesPointer::psTriangle}};
    return names;
}

// The settings of one value list, under a prefix such as "XValues.".
template <class T>
void ValueListProperties(TClassInfo& info, const String& prefix, MemberPointer<T, TChartValueList> list)
{
    // The prefix is joined as it stands, so it must bring its own dot: "XValues." gives
    // "XValues.Order". T is deduced from the member pointer, which lets one template serve the
    // lists of TChartSeries and the end lists of TArrowSeries.
    info.Property(prefix + "Name", SetText(list, &TChartValueList::Name))
        .Property(prefix + "Order", SetSymbol<TChartListOrder>(OrderNames(), list, &TChartValueList::Order))
        .Property(prefix + "DateTime", SetBool(list, &TChartValueList::DateTime))
        .Property(prefix + "Multiplier", SetInt(list, &TChartValueList::Multiplier));
}

// The settings of a pointer, for the series classes that have one.
template <class T>
void PointerProperties(TClassInfo& info)
{
    using Style = TSeriesPointer::TSeriesPointerStyle;
    // A pointer to a member, not an object: it is combined with a second or third member pointer
    // below, so that a setting is reached from a series by way of its Pointer.
    const auto pointer = &T::Pointer;
    info.Property("Pointer.Style", SetSymbol<Style>(PointerNames(), pointer, &TSeriesPointer::Style))
        .Property("Pointer.HorizSize", SetInt(pointer, &TSeriesPointer::HorizSize))
        .Property("Pointer.VertSize", SetInt(pointer, &TSeriesPointer::VertSize))
        .Property("Pointer.Visible", SetBool(pointer, &TSeriesPointer::Visible))
        .Property("Pointer.InflateMargins", SetBool(pointer, &TSeriesPointer::InflateMargins))
        .Property("Pointer.Draw3D", SetBool(pointer, &TSeriesPointer::Draw3D))
        .Property("Pointer.Dark3D", SetBool(pointer, &TSeriesPointer::Dark3D))
        .Property("Pointer.Pen.Width", SetInt(pointer, &TSeriesPointer::Pen, &TSeriesPointerPen::Width));
}

}  // namespace

// The lambda fills a local table and the static is initialised from the finished one, once, at the
// first call. The call for the parent inside it makes the parent's table first, so the order in
// which classes are asked for does not matter.
const TClassInfo& TChart::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TChart", &TWinControl::StaticClass(), &MakeComponent<TChart>);
        // The dotted name and the path of member pointers are two separate statements of the same
        // route: "BackWall.Brush.Color" goes through BackWall, then Brush, to Color. Nothing ties
        // them together, so change both at once.
        i.Property("View3D", SetBool(&TChart::View3D))
            .Property("Chart3DPercent", SetInt(&TChart::Chart3DPercent))
            .Property("Legend.Visible", SetBool(&TChart::Legend, &TChartLegend::Visible))
            .Property("Title.Visible", SetBool(&TChart::Title, &TChartTitle::Visible))
            .Property("Title.Text.Strings", SetTexts(&TChart::Title, &TChartTitle::Text))
            .Property("BackWall.Brush.Color", SetColor(&TChart::BackWall, &TChartBackWall::Brush, &TChartBrush::Color))
            .Property("BackWall.Brush.Style",
                SetSymbol<TBrushStyle>(BrushNames(), &TChart::BackWall, &TChartBackWall::Brush, &TChartBrush::Style))
            .Property("Color", SetColor(&TChart::Color))
            .Property("BevelOuter", SetSymbol<TPanelBevel>(BevelNames(), &TChart::BevelOuter))
            .Property("BevelWidth", SetInt(&TChart::BevelWidth));
        return i;
    }();
    return info;
}

// The base of the series tables has neither a parent nor a maker, hence the two nulls. The
// concrete series classes name it, directly or through TPointSeries, as their parent and bring
// makers of their own.
const TClassInfo& TChartSeries::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TChartSeries", nullptr, nullptr);
        i.Property("SeriesColor", SetColor(&TChartSeries::SeriesColor))
            .Property("Active", SetBool(&TChartSeries::Active))
            .Property("ShowInLegend", SetBool(&TChartSeries::ShowInLegend))
            .Property("Marks.Visible", SetBool(&TChartSeries::Marks, &TSeriesMarks::Visible))
            .Property("Marks.Transparent", SetBool(&TChartSeries::Marks, &TSeriesMarks::Transparent))
            .Property("Marks.Frame.Visible",
                SetBool(&TChartSeries::Marks, &TSeriesMarks::Frame, &TSeriesMarksFrame::Visible));
        ValueListProperties(i, "XValues.", &TChartSeries::XValues);
        ValueListProperties(i, "YValues.", &TChartSeries::YValues);
        return i;
    }();
    return info;
}

const TClassInfo& TPointSeries::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TPointSeries", &TChartSeries::StaticClass(), &MakeComponent<TPointSeries>);
        // The class has to be spelled out, since the argument alone does not tell the template
        // whose Pointer is meant.
        PointerProperties<TPointSeries>(i);
        return i;
    }();
    return info;
}

// The parent is the table of TPointSeries, which already holds the pointer settings and leads on
// to those of TChartSeries. What is added here is the arrow's other end.
const TClassInfo& TArrowSeries::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TArrowSeries", &TPointSeries::StaticClass(), &MakeComponent<TArrowSeries>);
        ValueListProperties(i, "EndXValues.", &TArrowSeries::EndXValues);
        ValueListProperties(i, "EndYValues.", &TArrowSeries::EndYValues);
        return i;
    }();
    return info;
}

// The parent is TChartSeries and not TPointSeries, so the pointer settings are not inherited and
// are entered here through the same template.
const TClassInfo& TLineSeries::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TLineSeries", &TChartSeries::StaticClass(), &MakeComponent<TLineSeries>);
        PointerProperties<TLineSeries>(i);
        i.Property("LinePen.Visible", SetBool(&TLineSeries::LinePen, &TChartPen::Visible));
        return i;
    }();
    return info;
}
