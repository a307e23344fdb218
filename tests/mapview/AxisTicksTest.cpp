// The small ticks are part of the axis layout: three between each two
// labels, none outside them, and the painter draws them where it says.

#include "MapScene.h"
#include "mapview/ChartGeometry.h"

#include <QImage>
#include <gtest/gtest.h>
#include <string>

namespace {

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
    EXPECT_EQ(MinorTickValues(c.labels, c.step), c.ticks);
}

INSTANTIATE_TEST_SUITE_P(Ticks, MinorTickTest,
    ::testing::Values(TickCase{"no_labels", {}, 50, {}}, TickCase{"one_label", {0}, 50, {}},
        TickCase{"two_labels", {-50, 0}, 50, {-37.5, -25, -12.5}},
        TickCase{"inner_labels", {20, 40, 60}, 20, {25, 30, 35, 45, 50, 55}},
        TickCase{"decimals", {0.1, 0.2}, 0.1, {0.1 + 0.1 * 1 / 4, 0.1 + 0.1 * 2 / 4, 0.1 + 0.1 * 3 / 4}}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST(MinorTickTest, LayoutHoldsTheTicksAndThePictureShowsThem)
{
    MapScene scene;
    scene.Start();
    const ChartLayout layout = scene.chart->Layout();
    ASSERT_EQ(layout.x.minorTicks, MinorTickValues(layout.x.labels, layout.x.step));
    ASSERT_EQ(layout.y.minorTicks, MinorTickValues(layout.y.labels, layout.y.step));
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
