// The property tables of the chart and its series: what a stored layout may set.

#include "TChart.h"
#include "forms/Streaming.h"

namespace {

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
void ValueListProperties(TClassInfo& info, const String& prefix, TChartValueList& (*list)(T&))
{
    info.Property(prefix + "Name", [list](TComponent& c, const LayoutValue& v) { list(As<T>(c)).Name = LayoutText(v); })
        .Property(prefix + "Order",
            [list](TComponent& c, const LayoutValue& v) {
                list(As<T>(c)).Order = static_cast<TChartListOrder>(LayoutSymbol(v, OrderNames()));
            })
        .Property(prefix + "DateTime",
            [list](TComponent& c, const LayoutValue& v) { list(As<T>(c)).DateTime = LayoutBool(v); })
        .Property(prefix + "Multiplier",
            [list](TComponent& c, const LayoutValue& v) { list(As<T>(c)).Multiplier = LayoutInt(v); });
}

// The settings of a pointer, for the series classes that have one.
template <class T>
void PointerProperties(TClassInfo& info)
{
    info.Property("Pointer.Style",
            [](TComponent& c, const LayoutValue& v) {
                As<T>(c).Pointer.Style =
                    static_cast<TSeriesPointer::TSeriesPointerStyle>(LayoutSymbol(v, PointerNames()));
            })
        .Property(
            "Pointer.HorizSize", [](TComponent& c, const LayoutValue& v) { As<T>(c).Pointer.HorizSize = LayoutInt(v); })
        .Property(
            "Pointer.VertSize", [](TComponent& c, const LayoutValue& v) { As<T>(c).Pointer.VertSize = LayoutInt(v); })
        .Property(
            "Pointer.Visible", [](TComponent& c, const LayoutValue& v) { As<T>(c).Pointer.Visible = LayoutBool(v); })
        .Property("Pointer.InflateMargins",
            [](TComponent& c, const LayoutValue& v) { As<T>(c).Pointer.InflateMargins = LayoutBool(v); })
        .Property(
            "Pointer.Draw3D", [](TComponent& c, const LayoutValue& v) { As<T>(c).Pointer.Draw3D = LayoutBool(v); })
        .Property(
            "Pointer.Dark3D", [](TComponent& c, const LayoutValue& v) { As<T>(c).Pointer.Dark3D = LayoutBool(v); })
        .Property("Pointer.Pen.Width",
            [](TComponent& c, const LayoutValue& v) { As<T>(c).Pointer.Pen.Width = LayoutInt(v); });
}

}  // namespace

const TClassInfo& TChart::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TChart", &TWinControl::StaticClass(), [](TComponent* owner) { return new TChart(owner); });
        i.Property("View3D", [](TComponent& c, const LayoutValue& v) { As<TChart>(c).View3D = LayoutBool(v); })
            .Property("Chart3DPercent",
                [](TComponent& c, const LayoutValue& v) { As<TChart>(c).Chart3DPercent = LayoutInt(v); })
            .Property("Legend.Visible",
                [](TComponent& c, const LayoutValue& v) { As<TChart>(c).Legend.Visible = LayoutBool(v); })
            .Property("Title.Visible",
                [](TComponent& c, const LayoutValue& v) { As<TChart>(c).Title.Visible = LayoutBool(v); })
            .Property("Title.Text.Strings",
                [](TComponent& c, const LayoutValue& v) { As<TChart>(c).Title.Text = LayoutList(v); })
            .Property("BackWall.Brush.Color",
                [](TComponent& c, const LayoutValue& v) { As<TChart>(c).BackWall.Brush.Color = LayoutColor(v); })
            .Property("BackWall.Brush.Style",
                [](TComponent& c, const LayoutValue& v) {
                    As<TChart>(c).BackWall.Brush.Style = static_cast<TBrushStyle>(LayoutSymbol(v, BrushNames()));
                })
            .Property("Color", [](TComponent& c, const LayoutValue& v) { As<TChart>(c).Color = LayoutColor(v); })
            .Property("BevelOuter",
                [](TComponent& c, const LayoutValue& v) {
                    As<TChart>(c).BevelOuter = static_cast<TPanelBevel>(LayoutSymbol(v, BevelNames()));
                })
            .Property(
                "BevelWidth", [](TComponent& c, const LayoutValue& v) { As<TChart>(c).BevelWidth = LayoutInt(v); });
        return i;
    }();
    return info;
}

const TClassInfo& TChartSeries::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TChartSeries", nullptr, nullptr);
        i.Property("SeriesColor",
             [](TComponent& c, const LayoutValue& v) { As<TChartSeries>(c).SeriesColor = LayoutColor(v); })
            .Property("Active", [](TComponent& c, const LayoutValue& v) { As<TChartSeries>(c).Active = LayoutBool(v); })
            .Property("ShowInLegend",
                [](TComponent& c, const LayoutValue& v) { As<TChartSeries>(c).ShowInLegend = LayoutBool(v); })
            .Property("Marks.Visible",
                [](TComponent& c, const LayoutValue& v) { As<TChartSeries>(c).Marks.Visible = LayoutBool(v); })
            .Property("Marks.Transparent",
                [](TComponent& c, const LayoutValue& v) { As<TChartSeries>(c).Marks.Transparent = LayoutBool(v); })
            .Property("Marks.Frame.Visible",
                [](TComponent& c, const LayoutValue& v) { As<TChartSeries>(c).Marks.Frame.Visible = LayoutBool(v); });
        ValueListProperties<TChartSeries>(i, "XValues.", [](TChartSeries& s) -> TChartValueList& { return s.XValues; });
        ValueListProperties<TChartSeries>(i, "YValues.", [](TChartSeries& s) -> TChartValueList& { return s.YValues; });
        return i;
    }();
    return info;
}

const TClassInfo& TPointSeries::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i(
            "TPointSeries", &TChartSeries::StaticClass(), [](TComponent* owner) { return new TPointSeries(owner); });
        PointerProperties<TPointSeries>(i);
        return i;
    }();
    return info;
}

const TClassInfo& TArrowSeries::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i(
            "TArrowSeries", &TPointSeries::StaticClass(), [](TComponent* owner) { return new TArrowSeries(owner); });
        ValueListProperties<TArrowSeries>(
            i, "EndXValues.", [](TArrowSeries& s) -> TChartValueList& { return s.EndXValues; });
        ValueListProperties<TArrowSeries>(
            i, "EndYValues.", [](TArrowSeries& s) -> TChartValueList& { return s.EndYValues; });
        return i;
    }();
    return info;
}

const TClassInfo& TLineSeries::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i(
            "TLineSeries", &TChartSeries::StaticClass(), [](TComponent* owner) { return new TLineSeries(owner); });
        PointerProperties<TLineSeries>(i);
        i.Property("LinePen.Visible",
            [](TComponent& c, const LayoutValue& v) { As<TLineSeries>(c).LinePen.Visible = LayoutBool(v); });
        return i;
    }();
    return info;
}
