// The property tables of the chart and its series: each name of a stored
// layout reaches its own member, with its value converted.

#include "forms/Streaming.h"
#include "mapview/TChart.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

enum class Made { Chart, Points, Arrows, Lines };

struct PropertyCase {
    const char* name;
    Made made;
    const char* line;
    bool (*holds)(TComponent&);
};

void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.line; }

template <class T>
T& The(TComponent& c)
{
    return static_cast<T&>(c);
}

const std::vector<String> kTwoLines = {"a", "b"};

const PropertyCase kCases[] = {
    {"View3D", Made::Chart, "View3D = False", [](TComponent& c) { return !The<TChart>(c).View3D; }},
    {"Chart3DPercent", Made::Chart, "Chart3DPercent = 7",
        [](TComponent& c) { return The<TChart>(c).Chart3DPercent == 7; }},
    {"LegendVisible", Made::Chart, "Legend.Visible = False",
        [](TComponent& c) { return !The<TChart>(c).Legend.Visible; }},
    {"TitleVisible", Made::Chart, "Title.Visible = False", [](TComponent& c) { return !The<TChart>(c).Title.Visible; }},
    {"TitleText", Made::Chart, "Title.Text.Strings = (\n    'a'\n    'b')",
        [](TComponent& c) { return The<TChart>(c).Title.Text == kTwoLines; }},
    {"BackWallColor", Made::Chart, "BackWall.Brush.Color = $00123456",
        [](TComponent& c) { return The<TChart>(c).BackWall.Brush.Color == 0x123456u; }},
    {"BackWallStyle", Made::Chart, "BackWall.Brush.Style = bsClear",
        [](TComponent& c) { return The<TChart>(c).BackWall.Brush.Style == bsClear; }},
    {"ChartColor", Made::Chart, "Color = $00123456", [](TComponent& c) { return The<TChart>(c).Color == 0x123456u; }},
    {"BevelOuter", Made::Chart, "BevelOuter = bvNone",
        [](TComponent& c) { return The<TChart>(c).BevelOuter == bvNone; }},
    {"BevelWidth", Made::Chart, "BevelWidth = 2", [](TComponent& c) { return The<TChart>(c).BevelWidth == 2; }},
    {"SeriesColor", Made::Points, "SeriesColor = $00123456",
        [](TComponent& c) { return The<TPointSeries>(c).SeriesColor == 0x123456u; }},
    {"Active", Made::Points, "Active = False", [](TComponent& c) { return !The<TPointSeries>(c).Active; }},
    {"ShowInLegend", Made::Points, "ShowInLegend = False",
        [](TComponent& c) { return !The<TPointSeries>(c).ShowInLegend; }},
    {"MarksVisible", Made::Points, "Marks.Visible = True",
        [](TComponent& c) { return The<TPointSeries>(c).Marks.Visible; }},
    {"MarksTransparent", Made::Points, "Marks.Transparent = True",
        [](TComponent& c) { return The<TPointSeries>(c).Marks.Transparent; }},
    {"MarksFrameVisible", Made::Points, "Marks.Frame.Visible = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Marks.Frame.Visible; }},
    {"XValuesName", Made::Points, "XValues.Name = 'Px'",
        [](TComponent& c) { return The<TPointSeries>(c).XValues.Name == "Px"; }},
    {"XValuesOrder", Made::Points, "XValues.Order = loDescending",
        [](TComponent& c) { return The<TPointSeries>(c).XValues.Order == loDescending; }},
    {"XValuesDateTime", Made::Points, "XValues.DateTime = True",
        [](TComponent& c) { return The<TPointSeries>(c).XValues.DateTime; }},
    {"XValuesMultiplier", Made::Points, "XValues.Multiplier = 3",
        [](TComponent& c) { return The<TPointSeries>(c).XValues.Multiplier == 3; }},
    {"YValuesName", Made::Points, "YValues.Name = 'Py'",
        [](TComponent& c) { return The<TPointSeries>(c).YValues.Name == "Py"; }},
    {"YValuesOrder", Made::Points, "YValues.Order = loAscending",
        [](TComponent& c) { return The<TPointSeries>(c).YValues.Order == loAscending; }},
    {"PointerStyle", Made::Points, "Pointer.Style = psCircle",
        [](TComponent& c) { return The<TPointSeries>(c).Pointer.Style == TSeriesPointer::psCircle; }},
    {"PointerHorizSize", Made::Points, "Pointer.HorizSize = 11",
        [](TComponent& c) { return The<TPointSeries>(c).Pointer.HorizSize == 11; }},
    {"PointerVertSize", Made::Points, "Pointer.VertSize = 13",
        [](TComponent& c) { return The<TPointSeries>(c).Pointer.VertSize == 13; }},
    {"PointerVisible", Made::Points, "Pointer.Visible = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Pointer.Visible; }},
    {"PointerInflateMargins", Made::Points, "Pointer.InflateMargins = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Pointer.InflateMargins; }},
    {"PointerDraw3D", Made::Points, "Pointer.Draw3D = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Pointer.Draw3D; }},
    {"PointerDark3D", Made::Points, "Pointer.Dark3D = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Pointer.Dark3D; }},
    {"PointerPenWidth", Made::Points, "Pointer.Pen.Width = 5",
        [](TComponent& c) { return The<TPointSeries>(c).Pointer.Pen.Width == 5; }},
    {"ArrowPointerPenWidth", Made::Arrows, "Pointer.Pen.Width = 4",
        [](TComponent& c) { return The<TArrowSeries>(c).Pointer.Pen.Width == 4; }},
    {"EndXValuesDateTime", Made::Arrows, "EndXValues.DateTime = True",
        [](TComponent& c) { return The<TArrowSeries>(c).EndXValues.DateTime; }},
    {"EndXValuesName", Made::Arrows, "EndXValues.Name = 'Ex'",
        [](TComponent& c) { return The<TArrowSeries>(c).EndXValues.Name == "Ex"; }},
    {"EndYValuesName", Made::Arrows, "EndYValues.Name = 'Ey'",
        [](TComponent& c) { return The<TArrowSeries>(c).EndYValues.Name == "Ey"; }},
    {"EndYValuesMultiplier", Made::Arrows, "EndYValues.Multiplier = 2",
        [](TComponent& c) { return The<TArrowSeries>(c).EndYValues.Multiplier == 2; }},
    {"LinePenVisible", Made::Lines, "LinePen.Visible = False",
        [](TComponent& c) { return !The<TLineSeries>(c).LinePen.Visible; }},
    {"LinePointerVisible", Made::Lines, "Pointer.Visible = False",
        [](TComponent& c) { return !The<TLineSeries>(c).Pointer.Visible; }},
};

class ChartPropertyTable : public ::testing::TestWithParam<PropertyCase> {
protected:
    TComponent owner_{nullptr};

    std::pair<TComponent*, const TClassInfo*> Make(Made made)
    {
        switch (made) {
        case Made::Chart:
            return {new TChart(&owner_), &TChart::StaticClass()};
        case Made::Points:
            return {new TPointSeries(&owner_), &TPointSeries::StaticClass()};
        case Made::Arrows:
            return {new TArrowSeries(&owner_), &TArrowSeries::StaticClass()};
        case Made::Lines:
            return {new TLineSeries(&owner_), &TLineSeries::StaticClass()};
        }
        return {nullptr, nullptr};
    }
};

}  // namespace

TEST_P(ChartPropertyTable, SetsItsOwnMember)
{
    const PropertyCase& c = GetParam();
    const auto [component, info] = Make(c.made);
    testing_support::ExpectLineSets(*component, *info, c.line, c.holds);
}

INSTANTIATE_TEST_SUITE_P(Properties, ChartPropertyTable, ::testing::ValuesIn(kCases),
    [](const auto& info) { return std::string(info.param.name); });
