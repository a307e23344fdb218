// The small ticks are part of the axis layout: three between each two
// labels, none outside them, and the painter draws them where it says.

#include "MapScene.h"
#include "mapview/ChartGeometry.h"

#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ::testing::DoubleNear;
using ::testing::Pointwise;

// Tick values are sums of decimal fractions: equal but for the last bits.
::testing::Matcher<const std::vector<double>&> Values(const std::vector<double>& expected)
{
    return Pointwise(DoubleNear(1e-9), expected);
}

struct TickCase {
    const char* name;
    std::vector<double> labels;
    double step;
    std::vector<double> ticks;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class MinorTickTest : public ::testing::TestWithParam<TickCase> {};

TEST_P(MinorTickTest, ThreeEvenlyBetweenNeighbouringLabels)
{
    const TickCase& c = GetParam();
    EXPECT_THAT(MinorTickValues(c.labels, c.step), Values(c.ticks));
}

INSTANTIATE_TEST_SUITE_P(Ticks, MinorTickTest,
    ::testing::Values(TickCase{"no_labels", {}, 50, {}}, TickCase{"one_label", {0}, 50, {}},
        TickCase{"two_labels", {-50, 0}, 50, {-37.5, -25, -12.5}},
        TickCase{"inner_labels", {20, 40, 60}, 20, {25, 30, 35, 45, 50, 55}},
        TickCase{"decimals", {0.1, 0.2}, 0.1, {0.125, 0.15, 0.175}}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

// The layout of a chart of the given size, text measured at 6 pixels a
// character and 13 high: labels at least two text heights apart on the left
// axis, and a label's width and a text height apart on the bottom one. The
// expected values are worked out by hand from those rules (the plot's
// length in pixels, the first nice step whose labels fit).
struct LayoutTickCase {
    const char* name;
    int width, height;
    ChartRanges ranges;
    bool bottomAxis;  // the axis whose labels and ticks are checked; otherwise the left one
    std::vector<double> labels;
    std::vector<double> ticks;
};

void PrintTo(const LayoutTickCase& c, std::ostream* os) { *os << c.name; }

class LayoutTickTest : public ::testing::TestWithParam<LayoutTickCase> {};

TEST_P(LayoutTickTest, LayoutHoldsTheTicksBetweenItsLabels)
{
    const LayoutTickCase& c = GetParam();
    LabelMetrics metrics;
    metrics.height = 13;
    metrics.width = [](const QString& text) { return 6 * static_cast<int>(text.size()); };
    const ChartLayout layout = ComputeLayout(c.width, c.height, c.ranges, metrics);
    const AxisLayout& axis = c.bottomAxis ? layout.x : layout.y;
    EXPECT_THAT(axis.labels, Values(c.labels));
    EXPECT_THAT(axis.minorTicks, Values(c.ticks));
}

const ChartRanges kStart{{-300, 300}, {-300, 300}};

INSTANTIATE_TEST_SUITE_P(Ranges, LayoutTickTest,
    ::testing::Values(
        // 90 pixels high: 100 gives labels 15 pixels apart, 200 gives 30.
        LayoutTickCase{"left_start_range", 641, 120, kStart, false, {-200, 0, 200}, {-150, -100, -50, 50, 100, 150}},
        // Edges that are no label: no tick beyond the first or the last label.
        LayoutTickCase{"left_edges_between_labels", 641, 120, {{-300, 300}, {-37, 512}}, false, {0, 200, 400},
            {50, 100, 150, 250, 300, 350}},
        // 0.025 gives labels 22.5 pixels apart, 0.05 gives 45.
        LayoutTickCase{"left_decimals", 641, 120, {{-300, 300}, {0.1, 0.2}}, false, {0.1, 0.15, 0.2},
            {0.1125, 0.125, 0.1375, 0.1625, 0.175, 0.1875}},
        // 157 pixels wide; "1 500" needs 43 pixels and gets 39 at a step of 500.
        LayoutTickCase{"bottom_thousands", 200, 505, {{1000, 3000}, {-300, 300}}, true, {1000, 2000, 3000},
            {1250, 1500, 1750, 2250, 2500, 2750}}),
    [](const ::testing::TestParamInfo<LayoutTickCase>& info) { return std::string(info.param.name); });

TEST(MinorTickTest, ThePictureShowsTheLayoutsTicks)
{
    MapScene scene;
    scene.Start();
    const ChartLayout layout = scene.chart->Layout();
    EXPECT_EQ(layout.x.minorTicks.size(), 3 * (layout.x.labels.size() - 1));
    QImage image(641, 505, QImage::Format_RGB32);
    scene.chart->PaintTo(image);
    const QRgb grey = 0x808080;
    const int below = layout.plot.bottom + kAxisLineWidth;  // first row under the axis line
    for (double v : layout.x.minorTicks) {
        const int x = layout.x.mapping.ToPixel(v);
        EXPECT_EQ(image.pixel(x, below) & 0xFFFFFF, grey) << v;
        EXPECT_EQ(image.pixel(x, below + kMinorTick - 1) & 0xFFFFFF, grey) << v;
        EXPECT_NE(image.pixel(x, below + kMinorTick) & 0xFFFFFF, grey) << v;  // shorter than a label's tick
    }
    const int left = layout.plot.left - kAxisLineWidth;  // first column left of the axis line
    for (double v : layout.y.minorTicks) {
        const int y = layout.y.mapping.ToPixel(v);
        EXPECT_EQ(image.pixel(left, y) & 0xFFFFFF, grey) << v;
        EXPECT_NE(image.pixel(left - kMinorTick, y) & 0xFFFFFF, grey) << v;
    }
}

}  // namespace
