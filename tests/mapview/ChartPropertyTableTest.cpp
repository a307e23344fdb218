// The property tables of the chart and its series: each name of a stored
// layout reaches its own member, with its value converted.

#include "mapview/TChart.h"
#include "support/PropertyTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::Of;
using testing_support::PropertyCase;
using testing_support::The;

const PropertyCase kCases[] = {
    {"View3D", Of<TChart>, "View3D = False", [](TComponent& c) { return !The<TChart>(c).View3D; }},
    {"Chart3DPercent", Of<TChart>, "Chart3DPercent = 7",
        [](TComponent& c) { return The<TChart>(c).Chart3DPercent == 7; }},
    {"LegendVisible", Of<TChart>, "Legend.Visible = False",
        [](TComponent& c) { return !The<TChart>(c).Legend.Visible; }},
    {"TitleVisible", Of<TChart>, "Title.Visible = False", [](TComponent& c) { return !The<TChart>(c).Title.Visible; }},
    {"TitleText", Of<TChart>, "Title.Text.Strings = (\n    'a'\n    'b')",
        [](TComponent& c) {
            return The<TChart>(c).Title.Text == std::vector<String>{"a", "b"};
        }},
    {"BackWallColor", Of<TChart>, "BackWall.Brush.Color = $00123456",
        [](TComponent& c) { return The<TChart>(c).BackWall.Brush.Color == 0x123456u; }},
    {"BackWallStyle", Of<TChart>, "BackWall.Brush.Style = bsClear",
        [](TComponent& c) { return The<TChart>(c).BackWall.Brush.Style == bsClear; }},
    {"ChartColor", Of<TChart>, "Color = $00123456", [](TComponent& c) { return The<TChart>(c).Color == 0x123456u; }},
    {"BevelOuter", Of<TChart>, "BevelOuter = bvNone",
        [](TComponent& c) { return The<TChart>(c).BevelOuter == bvNone; }},
    {"BevelWidth", Of<TChart>, "BevelWidth = 2", [](TComponent& c) { return The<TChart>(c).BevelWidth == 2; }},
    {"SeriesColor", Of<TPointSeries>, "SeriesColor = $00123456",
        [](TComponent& c) { return The<TPointSeries>(c).SeriesColor == 0x123456u; }},
    {"Active", Of<TPointSeries>, "Active = False", [](TComponent& c) { return !The<TPointSeries>(c).Active; }},
    {"ShowInLegend", Of<TPointSeries>, "ShowInLegend = False",
        [](TComponent& c) { return !The<TPointSeries>(c).ShowInLegend; }},
    {"MarksVisible", Of<TPointSeries>, "Marks.Visible = True",
        [](TComponent& c) { return The<TPointSeries>(c).Marks.Visible; }},
    {"MarksTransparent", Of<TPointSeries>, "Marks.Transparent = True",
        [](TComponent& c) { return The<TPointSeries>(c).Marks.Transparent; }},
    {"MarksFrameVisible", Of<TPointSeries>, "Marks.Frame.Visible = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Marks.Frame.Visible; }},
    {"XValuesName", Of<TPointSeries>, "XValues.Name = 'Px'",
        [](TComponent& c) { return The<TPointSeries>(c).XValues.Name == "Px"; }},
    {"XValuesOrder", Of<TPointSeries>, "XValues.Order = loDescending",
        [](TComponent& c) { return The<TPointSeries>(c).XValues.Order == loDescending; }},
    {"XValuesDateTime", Of<TPointSeries>, "XValues.DateTime = True",
        [](TComponent& c) { return The<TPointSeries>(c).XValues.DateTime; }},
    {"XValuesMultiplier", Of<TPointSeries>, "XValues.Multiplier = 3",
        [](TComponent& c) { return The<TPointSeries>(c).XValues.Multiplier == 3; }},
    {"YValuesName", Of<TPointSeries>, "YValues.Name = 'Py'",
        [](TComponent& c) { return The<TPointSeries>(c).YValues.Name == "Py"; }},
    {"YValuesOrder", Of<TPointSeries>, "YValues.Order = loAscending",
        [](TComponent& c) { return The<TPointSeries>(c).YValues.Order == loAscending; }},
    {"PointerStyle", Of<TPointSeries>, "Pointer.Style = psCircle",
        [](TComponent& c) { return The<TPointSeries>(c).Pointer.Style == TSeriesPointer::psCircle; }},
    {"PointerHorizSize", Of<TPointSeries>, "Pointer.HorizSize = 11",
        [](TComponent& c) { return The<TPointSeries>(c).Pointer.HorizSize == 11; }},
    {"PointerVertSize", Of<TPointSeries>, "Pointer.VertSize = 13",
        [](TComponent& c) { return The<TPointSeries>(c).Pointer.VertSize == 13; }},
    {"PointerVisible", Of<TPointSeries>, "Pointer.Visible = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Pointer.Visible; }},
    {"PointerInflateMargins", Of<TPointSeries>, "Pointer.InflateMargins = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Pointer.InflateMargins; }},
    {"PointerDraw3D", Of<TPointSeries>, "Pointer.Draw3D = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Pointer.Draw3D; }},
    {"PointerDark3D", Of<TPointSeries>, "Pointer.Dark3D = False",
        [](TComponent& c) { return !The<TPointSeries>(c).Pointer.Dark3D; }},
    {"PointerPenWidth", Of<TPointSeries>, "Pointer.Pen.Width = 5",
        [](TComponent& c) { return The<TPointSeries>(c).Pointer.Pen.Width == 5; }},
    {"ArrowPointerPenWidth", Of<TArrowSeries>, "Pointer.Pen.Width = 4",
        [](TComponent& c) { return The<TArrowSeries>(c).Pointer.Pen.Width == 4; }},
    {"EndXValuesDateTime", Of<TArrowSeries>, "EndXValues.DateTime = True",
        [](TComponent& c) { return The<TArrowSeries>(c).EndXValues.DateTime; }},
    {"EndXValuesName", Of<TArrowSeries>, "EndXValues.Name = 'Ex'",
        [](TComponent& c) { return The<TArrowSeries>(c).EndXValues.Name == "Ex"; }},
    {"EndYValuesName", Of<TArrowSeries>, "EndYValues.Name = 'Ey'",
        [](TComponent& c) { return The<TArrowSeries>(c).EndYValues.Name == "Ey"; }},
    {"EndYValuesMultiplier", Of<TArrowSeries>, "EndYValues.Multiplier = 2",
        [](TComponent& c) { return The<TArrowSeries>(c).EndYValues.Multiplier == 2; }},
    {"LinePenVisible", Of<TLineSeries>, "LinePen.Visible = False",
        [](TComponent& c) { return !The<TLineSeries>(c).LinePen.Visible; }},
    {"LinePointerVisible", Of<TLineSeries>, "Pointer.Visible = False",
        [](TComponent& c) { return !The<TLineSeries>(c).Pointer.Visible; }},
};

class ChartPropertyTable : public testing_support::PropertyTableTest {};

}  // namespace

TEST_P(ChartPropertyTable, SetsItsOwnMember) { ExpectTheLineSetsItsMember(); }

INSTANTIATE_TEST_SUITE_P(
    Properties, ChartPropertyTable, ::testing::ValuesIn(kCases), testing_support::PropertyCaseName);
