// The property tables of the chart and its series: each name of a stored
// layout reaches its own member, with its value converted.

#include "mapview/TChart.h"
#include "support/PropertyTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing_support::PropertyCase;
using testing_support::The;

// The classes that the rows make.
namespace Made {
// A row names its class twice: by one of these constants, for the component that is made, and
// again in The<...> inside its check. The two must agree, because the check receives a plain
// TComponent& and the compiler cannot tell when a row pairs, say, Made::Points with The<TChart>.
constexpr testing_support::PropertyClass Chart = testing_support::Of<TChart>;
constexpr testing_support::PropertyClass Points = testing_support::Of<TPointSeries>;
constexpr testing_support::PropertyClass Arrows = testing_support::Of<TArrowSeries>;
// Pointer.Visible is tested here as well as on Points; the row is called LinePointerVisible so
// that the two cases keep different names.
constexpr testing_support::PropertyClass Lines = testing_support::Of<TLineSeries>;
}  // namespace Made

// What the TitleText row expects from its stored list. The vectors are compared whole, so a lost
// line, an extra one, a changed order or quotes left around the text all fail the row.
const std::vector<String> kTwoLines = {"a", "b"};

// Each row holds the case's name, the class to make, the layout line to apply and a check on the
// result. The check sees only the value afterwards, so a new row needs a value that the member
// does not start with; otherwise it would hold even if the line did nothing. Values are chosen to
// show a wrong conversion: $00123456 is hexadecimal and must arrive as 0x123456, and as its bytes
// 12, 34 and 56 differ, a swap of the outer two would give 0x563412 and fail.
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

// Adds nothing to the shared fixture but a name of its own, which ties the test below to the rows
// of this table and keeps them apart from other suites built on the same base.
class ChartPropertyTable : public testing_support::PropertyTableTest {};

}  // namespace

// The body is the same for all rows and runs once for each as a separate test, so a row that fails
// does not stop the others.
TEST_P(ChartPropertyTable, SetsItsOwnMember) { ExpectTheLineSetsItsMember(); }

// ValuesIn takes the length from the array, so a row added to kCases is run with no other change.
// The names that the last argument gives must be unique within the suite and hold only letters,
// digits and underscores, or gtest refuses them.
INSTANTIATE_TEST_SUITE_P(
    Properties, ChartPropertyTable, ::testing::ValuesIn(kCases), testing_support::PropertyCaseName);
