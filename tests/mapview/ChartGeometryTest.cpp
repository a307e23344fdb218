// The pure geometry of the map view: ranges, pixel mapping, labels, layout, arrow heads.

#include "mapview/ChartGeometry.h"
#include "MapScene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

// Text measured at 6 pixels a character and 13 high, so layouts do not depend on a font.
LabelMetrics FakeMetrics()
{
    LabelMetrics metrics;
    metrics.height = 13;
    metrics.width = [](const QString& text) { return 6 * static_cast<int>(text.size()); };
    return metrics;
}

}  // namespace

TEST(ChartGeometryTest, RoundsHalvesAwayFromZero)
{
    const struct {
        double value;
        int expected;
    } cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-1.5, -2}, {-0.49, 0}, {286.5, 287},
        {1e12, 1073741824}, {-1e12, -1073741824}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundPixel(c.value), c.expected) << c.value;
}

TEST(ChartGeometryTest, MapsRangeEndsToEdgesAndRoundsToNearest)
{
    const AxisMapping x{{-300, 300}, 48, 573, 1};
    EXPECT_EQ(x.ToPixel(-300), 48);
    EXPECT_EQ(x.ToPixel(300), 48 + 573);
    EXPECT_EQ(x.ToPixel(0), 48 + 287);   // 286.5 rounds up
    EXPECT_EQ(x.ToPixel(42), 48 + 327);  // 327.11
    const AxisMapping y{{-300, 300}, 464, 444, -1};
    EXPECT_EQ(y.ToPixel(-300), 464);
    EXPECT_EQ(y.ToPixel(300), 20);
    EXPECT_EQ(y.ToPixel(0), 464 - 222);
    EXPECT_EQ(y.ToPixel(53), 464 - 261);  // 261.22
}

TEST(ChartGeometryTest, PixelToValueAndBackIsTheSamePixel)
{
    const AxisMapping mappings[] = {{{-300, 300}, 48, 573, 1}, {{-300, 300}, 464, 444, -1}, {{-1e6, 2.5e7}, 60, 561, 1},
        {{0.001, 0.002}, 400, 380, -1}, {{-12345.5, -12000}, 10, 17, 1}};
    for (const AxisMapping& m : mappings)
        for (int p = -50; p <= 700; ++p)
            ASSERT_EQ(m.ToPixel(m.FromPixel(p)), p) << m.range.min << ".." << m.range.max;
}

TEST(ChartGeometryTest, MarginsAreThreeAndFourPercent)
{
    EXPECT_EQ(ChartMarginX(641), 19);
    EXPECT_EQ(ChartMarginY(505), 20);
}

TEST(ChartGeometryTest, FitsAllActiveSeriesArrowsByBothEnds)
{
    MapScene scene;
    EXPECT_EQ(FitRanges({scene.series1, scene.series2, scene.series3, scene.series4}).x, (AxisRange{-1, 1}));
    scene.Start();
    std::vector<TChartSeries*> all = {scene.series1, scene.series2, scene.series3, scene.series4};
    ChartRanges r = FitRanges(all);
    EXPECT_EQ(r.x, (AxisRange{-300, 300}));
    EXPECT_EQ(r.y, (AxisRange{-300, 300}));

    scene.series1->AddXY(336, 0, "", clYellow);
    EXPECT_EQ(FitRanges(all).x, (AxisRange{-300, 336}));
    // An arrow counts by its start and by its end; no margin for squares or heads.
    scene.series2->AddArrow(336, 280, 356, 305, "", clRed);
    r = FitRanges(all);
    EXPECT_EQ(r.x, (AxisRange{-300, 356}));
    EXPECT_EQ(r.y, (AxisRange{-300, 305}));
    scene.series2->AddArrow(-380, -290, -400, -315, "", clRed);
    r = FitRanges(all);
    EXPECT_EQ(r.x, (AxisRange{-400, 356}));
    EXPECT_EQ(r.y, (AxisRange{-315, 305}));

    scene.series4->Active = false;
    scene.series2->Active = false;
    r = FitRanges(all);
    EXPECT_EQ(r.x, (AxisRange{-300, 336}));
    EXPECT_EQ(r.y, (AxisRange{-1, 1}));  // the markers' Y is all 0: widened so as not to be empty
}

TEST(ChartGeometryTest, FormatsLabelsWithRussianGrouping)
{
    const QString nbsp(QChar(0x00A0));
    const struct {
        double value;
        QString text;
    } cases[] = {{0, "0"}, {5, "5"}, {-300, "-300"}, {1000, "1" + nbsp + "000"}, {-1500.25, "-1" + nbsp + "500,25"},
        {1234567.5, "1" + nbsp + "234" + nbsp + "567,5"}, {0.125, "0,125"}, {2.5, "2,5"}, {0.0004, "0"}, {-0.0004, "0"},
        {0.0006, "0,001"}, {999.9996, "1" + nbsp + "000"}, {100000, "100" + nbsp + "000"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatAxisLabel(c.value), c.text) << c.value;
}

TEST(ChartGeometryTest, NiceStepsAreOneTwoTwoAndAHalfFive)
{
    const struct {
        double atLeast;
        double step;
    } cases[] = {{0.0001, 0.001}, {0.0011, 0.002}, {0.0021, 0.005}, {0.011, 0.02}, {0.021, 0.025}, {1, 1}, {1.1, 2},
        {2.2, 2.5}, {3, 5}, {5.5, 10}, {37, 50}, {50, 50}, {120, 200}, {2400, 2500}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NiceStepAtLeast(c.atLeast), c.step) << c.atLeast;
    double step = 0.001;
    std::vector<double> chain;
    for (int i = 0; i < 9; ++i, step = NextNiceStep(step))
        chain.push_back(step);
    const std::vector<double> expected = {0.001, 0.002, 0.005, 0.01, 0.02, 0.025, 0.05, 0.1, 0.2};
    ASSERT_EQ(chain.size(), expected.size());
    for (std::size_t i = 0; i < chain.size(); ++i)
        EXPECT_DOUBLE_EQ(chain[i], expected[i]);
}

TEST(ChartGeometryTest, LabelsAreTheMultiplesOfTheStepInTheRange)
{
    EXPECT_EQ(LabelValues({7, 93}, 20), (std::vector<double>{20, 40, 60, 80}));
    EXPECT_EQ(LabelValues({-300, 300}, 50).size(), 13u);
    EXPECT_EQ(LabelValues({-300, 300}, 50).front(), -300);
    EXPECT_EQ(LabelValues({-0.3, 0.3}, 0.1).size(), 7u);
    EXPECT_EQ(LabelValues({-49, 49}, 50), (std::vector<double>{0}));
}

TEST(ChartGeometryTest, LabelStepKeepsLabelsApart)
{
    const struct {
        AxisRange range;
        int pixels;
        int needed;
    } cases[] = {{{-300, 300}, 444, 26}, {{-300, 300}, 573, 37}, {{-13000, 9000}, 573, 55}, {{0.5, 0.6}, 300, 40},
        {{-1e9, 1e9}, 500, 80}};
    for (const auto& c : cases) {
        const double step = ChooseLabelStep(c.range, c.pixels, [&](double) { return c.needed; });
        const double apart = step * c.pixels / (c.range.max - c.range.min);
        EXPECT_GE(apart, c.needed) << c.range.min;
        // The next smaller nice step would crowd them.
        double smaller = 0.001;
        while (NextNiceStep(smaller) < step * 0.999)
            smaller = NextNiceStep(smaller);
        if (smaller < step * 0.999) {
            EXPECT_LT(smaller * c.pixels / (c.range.max - c.range.min), c.needed) << c.range.min;
        }
    }
}

TEST(ChartGeometryTest, PlotRectangleIsTheChartLessMarginsAndAxisRoom)
{
    const ChartLayout layout = ComputeLayout(641, 505, {{-300, 300}, {-300, 300}}, FakeMetrics());
    EXPECT_EQ(layout.plot.top, 20);
    EXPECT_EQ(layout.plot.right, 640 - 19);
    EXPECT_EQ(layout.plot.bottom, 504 - 20 - 6 - 13);
    EXPECT_EQ(layout.yLabelWidth, 6 * 4);  // "-300"
    EXPECT_EQ(layout.plot.left, 19 + 24 + 6);
    // One chart unit is about 0.95 pixel across and 0.74 upwards: a grid step is about 40 pixels.
    EXPECT_NEAR(layout.x.mapping.ToPixel(42) - layout.x.mapping.ToPixel(0), 40, 1);
    EXPECT_NEAR(layout.y.mapping.ToPixel(0) - layout.y.mapping.ToPixel(53), 39, 1);
    EXPECT_EQ(layout.x.labels.front(), -300);
    EXPECT_EQ(layout.x.labels.back(), 300);
    EXPECT_EQ(layout.y.labels.front(), -300);
}

TEST(ChartGeometryTest, BarbsGoBackAtMostTenAndFiveToEachSide)
{
    const struct {
        int dx, dy;
        ArrowHead head;
    } cases[] = {
        {40, 0, {30, 5, 30, -5}},                       // east: ten back
        {0, -40, {5, -30, -5, -30}},                    // north (up the screen)
        {-40, 0, {-30, -5, -30, 5}},                    // west
        {6, 0, {0, 5, 0, -5}},                          // shorter than ten: back to the start
        {1, 0, {0, 5, 0, -5}}, {3, 4, {-4, 3, 4, -3}},  // length 5, back 5: to the start, 5 to each side
        {30, 40, {20, 35, 28, 29}},                     // length 50: 10 back along (0.6, 0.8) then 5 across
    };
    for (const auto& c : cases) {
        const ArrowHead h = ArrowBarbs(c.dx, c.dy);
        EXPECT_EQ(h.x1, c.head.x1) << c.dx << "," << c.dy;
        EXPECT_EQ(h.y1, c.head.y1) << c.dx << "," << c.dy;
        EXPECT_EQ(h.x2, c.head.x2) << c.dx << "," << c.dy;
        EXPECT_EQ(h.y2, c.head.y2) << c.dx << "," << c.dy;
    }
}

namespace {

// The distance from |v| to the next double away from zero.
double StepAt(double v) { return std::nextafter(std::fabs(v), INFINITY) - std::fabs(v); }

// For the tables' lambdas: clang 14 knows no parenthesised aggregate.
AxisRange Range(double min, double max) { return {min, max}; }

// A range of the given number of doubles across, around middle.
AxisRange Across(double middle, double doubles)
{
    const double half = doubles * StepAt(middle) / 2;
    return {middle - half, middle + half};
}

// Every pixel of the axis gets a value of its own that maps back to it.
::testing::AssertionResult PixelsApart(const AxisMapping& m)
{
    double last = 0;
    for (int k = 0; k <= m.span; ++k) {
        const int p = m.origin + m.direction * k;
        const double v = m.FromPixel(p);
        if (m.ToPixel(v) != p)
            return ::testing::AssertionFailure() << "pixel " << p << " maps back to " << m.ToPixel(v);
        if (k > 0 && !(v > last))
            return ::testing::AssertionFailure() << "pixel " << p << " has the value of the one before";
        last = v;
    }
    return ::testing::AssertionSuccess();
}

struct ApartCase {
    const char* name;
    AxisRange (*range)();
    int pixels;
    bool widened;
};

void PrintTo(const ApartCase& c, std::ostream* os) { *os << c.name; }

class KeepPixelsApartTest : public ::testing::TestWithParam<ApartCase> {};

}  // namespace

TEST_P(KeepPixelsApartTest, ATooNarrowRangeBecomesTheNarrowestThatMapsEveryPixelApart)
{
    const ApartCase& c = GetParam();
    const AxisRange asked = c.range();
    const AxisRange kept = KeepPixelsApart(asked, c.pixels);
    for (int direction : {1, -1}) {
        const int origin = direction > 0 ? 50 : 50 + c.pixels;
        if (c.widened) {
            EXPECT_FALSE(PixelsApart({asked, origin, c.pixels, direction})) << "the case's range must collapse";
        }
        EXPECT_TRUE(PixelsApart({kept, origin, c.pixels, direction})) << kept.min << ".." << kept.max;
        // A plot narrower than the pixels asked for keeps them apart too.
        EXPECT_TRUE(PixelsApart({kept, origin, c.pixels / 2, direction})) << kept.min << ".." << kept.max;
    }
    if (!c.widened) {
        EXPECT_EQ(kept, asked);
        return;
    }
    // Around the middle asked for, and no wider than twice the doubles it needs.
    const double middle = asked.min / 2 + asked.max / 2;
    EXPECT_LE(kept.min, middle);
    EXPECT_GE(kept.max, middle);
    EXPECT_NEAR(kept.min / 2 + kept.max / 2, middle, StepAt(middle));
    const double step = StepAt(std::max(std::fabs(kept.min), std::fabs(kept.max)));
    EXPECT_LE(kept.max - kept.min, 2 * kDoublesPerPixel * c.pixels * step);
    // Asked again, it stays.
    EXPECT_EQ(KeepPixelsApart(kept, c.pixels), kept);
}

INSTANTIATE_TEST_SUITE_P(Ranges, KeepPixelsApartTest,
    ::testing::Values(ApartCase{"zero_span_at_42", [] { return Range(42, 42); }, 641, true},
        // What twelve zooms of 18 pixels onto the room one move east ask for.
        ApartCase{"three_doubles_at_42", [] { return Across(42, 2); }, 573, true},
        ApartCase{"one_double_a_pixel_at_42", [] { return Across(42, 641); }, 641, true},
        ApartCase{"thousand_moves_out", [] { return Across(42000, 100); }, 641, true},
        ApartCase{"thousand_moves_up", [] { return Across(53000, 0); }, 505, true},
        ApartCase{"negative", [] { return Across(-42000, 7); }, 641, true},
        ApartCase{"negative_y", [] { return Across(-53000, 300); }, 505, true},
        ApartCase{"zero_span_at_the_origin", [] { return Range(0, 0); }, 641, true},
        ApartCase{"up_to_a_power_of_two", [] { return Range(std::nextafter(64.0, 0), 64); }, 641, true},
        // Widened, it reaches past 64, where the doubles lie twice as far apart.
        ApartCase{"just_below_a_power_of_two", [] { return Across(64 - 1e-12, 3); }, 641, true},
        ApartCase{"just_above_a_power_of_two", [] { return Range(64, std::nextafter(64.0, 100)); }, 641, true},
        ApartCase{"far_out", [] { return Across(-3.5e15, 1); }, 1283, true},
        ApartCase{"enough_doubles_at_42", [] { return Across(42, 8 * 641); }, 641, false},
        ApartCase{"start_range", [] { return Range(-300, 300); }, 573, false},
        ApartCase{"deep_at_the_origin", [] { return Range(-1e-200, 1e-200); }, 641, false}),
    [](const ::testing::TestParamInfo<ApartCase>& info) { return std::string(info.param.name); });

// A single value far out, where adding 1 to a double changes nothing: the
// layout returns, with every pixel apart.
TEST(ChartGeometryTest, ASingleValueFarOutFitsAndLaysOut)
{
    for (const double far : {1e17, -1e17, 9007199254740993.0, 1e300}) {
        MapScene scene;
        scene.series1->AddXY(far, far, "", clWhite);
        const ChartRanges r = scene.chart->AxisRanges();
        EXPECT_LT(r.x.min, r.x.max) << far;
        EXPECT_LT(r.y.min, r.y.max) << far;
        const ChartLayout layout = scene.chart->Layout();
        EXPECT_TRUE(PixelsApart(layout.x.mapping)) << far;
        EXPECT_TRUE(PixelsApart(layout.y.mapping)) << far;
    }
    // Counted with a double, these labels never ended.
    EXPECT_EQ(LabelValues({1e17, 1e17}, 1), std::vector<double>{1e17});
    EXPECT_EQ(LabelValues({1e17, 1e17 + 64}, 1).size(), 1u + 64);
    EXPECT_TRUE(LabelValues({0, 1e17}, 1).empty());
}

// A zoom onto a single pixel, and scrolls at the narrowest range: the view
// stays around what the user pointed at and every pixel keeps its values.
TEST(ChartGeometryTest, ZoomAndScrollKeepThePixelsApart)
{
    MapScene scene;
    scene.Start();
    scene.series1->AddXY(42, 0, "", clWhite);
    const ChartLayout fitted = scene.chart->Layout();
    const int x = fitted.x.mapping.ToPixel(42);
    const int y = fitted.y.mapping.ToPixel(0);
    scene.chart->ZoomRect(x, y, x, y);
    const ChartRanges zoomed = scene.chart->AxisRanges();
    EXPECT_LT(zoomed.x.min, fitted.x.mapping.FromPixel(x));
    EXPECT_GT(zoomed.x.max, fitted.x.mapping.FromPixel(x));
    EXPECT_LT(zoomed.y.min, zoomed.y.max);
    ChartLayout layout = scene.chart->Layout();
    EXPECT_TRUE(PixelsApart(layout.x.mapping));
    EXPECT_TRUE(PixelsApart(layout.y.mapping));

    for (const auto& [dx, dy] : {std::pair{1, 0}, {-3, 2}, {0, -1}, {40, 40}}) {
        scene.chart->ScrollBy(dx, dy);
        layout = scene.chart->Layout();
        EXPECT_TRUE(PixelsApart(layout.x.mapping)) << dx << "," << dy;
        EXPECT_TRUE(PixelsApart(layout.y.mapping)) << dx << "," << dy;
    }
}
