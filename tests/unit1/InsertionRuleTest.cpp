// Where a new point goes in a series: after every point with a smaller or
// equal X, before every point with a greater X; its other values go with it.

#include "mapview/Series.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// What point number i of a sequence carries besides its X, so that each list can be traced back to it.
double YOf(int i) { return 1000 + i; }
TColor ColorOf(int i) { return static_cast<TColor>(0x00010203 * (i + 1)); }
// Every third point has an empty label, as the program's points all do.
std::string Numbered(const char* prefix, int i) { return std::string(prefix).append(std::to_string(i)); }
std::string LabelOf(int i) { return i % 3 == 0 ? std::string() : Numbered("p", i); }
double EndXOf(int i, double x) { return x + 0.5 + i; }
double EndYOf(int i) { return -7.0 * i; }

// Adds point number i at x; an arrow series gets an arrow. Returns the index given back.
int AddNumbered(TChartSeries& series, int i, double x)
{
    if (auto* arrows = dynamic_cast<TArrowSeries*>(&series))
        return arrows->AddArrow(x, YOf(i), EndXOf(i, x), EndYOf(i), LabelOf(i), ColorOf(i));
    return series.AddXY(x, YOf(i), LabelOf(i), ColorOf(i));
}

// Every list of the series at index j belongs to point number order[j].
void ExpectOrder(const TChartSeries& series, const std::vector<double>& xs, const std::vector<int>& order)
{
    ASSERT_EQ(series.Count(), static_cast<int>(order.size()));
    const auto* arrows = dynamic_cast<const TArrowSeries*>(&series);
    for (int j = 0; j < series.Count(); ++j) {
        SCOPED_TRACE("index " + std::to_string(j));
        const int i = order[j];
        EXPECT_EQ(series.XValues[j], xs[i]);
        EXPECT_EQ(series.YValues[j], YOf(i));
        EXPECT_EQ(series.ValueColor[j], ColorOf(i));
        EXPECT_EQ(series.Labels[j], LabelOf(i));
        if (arrows) {
            EXPECT_EQ(arrows->StartXValues[j], xs[i]);
            EXPECT_EQ(arrows->StartYValues[j], YOf(i));
            EXPECT_EQ(arrows->EndXValues[j], EndXOf(i, xs[i]));
            EXPECT_EQ(arrows->EndYValues[j], EndYOf(i));
        }
    }
}

struct InsertionCase {
    const char* name;
    std::vector<double> xs;    // in the order of adding
    std::vector<int> indexes;  // what each addition returns
    std::vector<int> order;    // point number at each index at the end
};

const InsertionCase kCases[] = {
    {"AscendingIsAppended", {1, 2, 3}, {0, 1, 2}, {0, 1, 2}},
    {"EqualToTheLastIsAppended", {5, 5, 5}, {0, 1, 2}, {0, 1, 2}},
    {"SmallerGoesToTheFront", {5, 3, 1}, {0, 0, 0}, {2, 1, 0}},
    {"BetweenTwo", {0, 10, 5}, {0, 1, 1}, {0, 2, 1}},
    {"AfterEqualBeforeGreater", {0, 10, 0}, {0, 1, 1}, {0, 2, 1}},
    {"AtTheEndOfAnEqualRunInTheMiddle", {1, 2, 3, 2, 2}, {0, 1, 2, 2, 3}, {0, 1, 3, 4, 2}},
    {"BeforeSeveralGreater", {0, 42, 42, 84, 21}, {0, 1, 2, 3, 1}, {0, 4, 1, 2, 3}},
    {"AWalkWest", {0, -42, -42, -84, 0}, {0, 0, 1, 0, 4}, {3, 1, 2, 0, 4}},
    {"NegativeZeroEqualsZero", {0.0, -0.0, 0.0}, {0, 1, 2}, {0, 1, 2}},
    {"FrontThenEqualToTheFront", {10, 1, 1, 1}, {0, 0, 1, 2}, {1, 2, 3, 0}},
};

void PrintTo(const InsertionCase& c, std::ostream* out) { *out << c.name; }

enum class Kind { Points, Arrows };

class InsertionRule : public ::testing::TestWithParam<std::tuple<Kind, InsertionCase>> {};

TEST_P(InsertionRule, PlacesThePointAndItsValuesAndReturnsTheIndex)
{
    const auto& [kind, c] = GetParam();
    TPointSeries points(nullptr);
    TArrowSeries arrows(nullptr);
    TChartSeries& series = kind == Kind::Arrows ? static_cast<TChartSeries&>(arrows) : points;
    for (std::size_t i = 0; i < c.xs.size(); ++i)
        EXPECT_EQ(AddNumbered(series, static_cast<int>(i), c.xs[i]), c.indexes[i]) << "addition " << i;
    ExpectOrder(series, c.xs, c.order);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertionRule,
    ::testing::Combine(::testing::Values(Kind::Points, Kind::Arrows), ::testing::ValuesIn(kCases)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == Kind::Arrows ? "Arrows_" : "Points_")
            + std::get<1>(info.param).name;
    });

// The rule as written: append unless smaller than the last X; else scan
// backwards past every greater X and insert there.
struct NaiveSeries {
    struct Point {
        double x, y, endX, endY;
        TColor color;
        std::string label;
    };
    std::vector<Point> points;

    int Add(const Point& p)
    {
        if (points.empty() || p.x >= points.back().x) {
            points.push_back(p);
            return static_cast<int>(points.size()) - 1;
        }
        int t = static_cast<int>(points.size()) - 1;
        while (t >= 0 && points[t].x > p.x)
            --t;
        points.insert(points.begin() + (t + 1), p);
        return t + 1;
    }
};

void ExpectSameLists(const TArrowSeries& series, const NaiveSeries& naive)
{
    ASSERT_EQ(series.Count(), static_cast<int>(naive.points.size()));
    for (int j = 0; j < series.Count(); ++j) {
        const NaiveSeries::Point& p = naive.points[j];
        ASSERT_EQ(series.XValues[j], p.x) << "index " << j;
        ASSERT_EQ(series.YValues[j], p.y) << "index " << j;
        ASSERT_EQ(series.EndXValues[j], p.endX) << "index " << j;
        ASSERT_EQ(series.EndYValues[j], p.endY) << "index " << j;
        ASSERT_EQ(series.ValueColor[j], p.color) << "index " << j;
        ASSERT_EQ(series.Labels[j], p.label) << "index " << j;
    }
}

TEST(InsertionRuleRandom, AgreesWithTheNaiveRuleOnEveryList)
{
    std::mt19937 rng(20240611);
    auto below = [&](std::uint32_t n) { return static_cast<int>(rng() % n); };
    TArrowSeries series(nullptr);
    NaiveSeries naive;
    double last = 0;
    const int total = 4000;
    for (int i = 0; i < total; ++i) {
        double x;
        switch (below(4)) {
        case 0:  // anywhere on a wide grid
            x = 42.0 * (below(201) - 100);
            break;
        case 1:  // a few columns, so that equal X is common
            x = 42.0 * (below(5) - 2);
            break;
        case 2:  // a walk: a step from the last one, or the same place
            x = last + 42.0 * (below(3) - 1);
            break;
        default:  // not on the grid, not even whole
            x = (below(20001) - 10000) / 4.0;
            break;
        }
        last = x;
        // Many distinct colours, so that no small palette can hold them all.
        const TColor color = below(2) ? static_cast<TColor>(rng() & 0x00FFFFFF) : ColorOf(below(4));
        const NaiveSeries::Point p{x, double(below(1000) - 500), x + below(41) - 20, double(below(51) - 25), color,
            below(10) == 0 ? Numbered("r", i) : std::string()};
        const int expected = naive.Add(p);
        ASSERT_EQ(series.AddArrow(p.x, p.y, p.endX, p.endY, p.label, p.color), expected) << "addition " << i;
        if (i % 500 == 499 || i == total - 1) {
            SCOPED_TRACE("after " + std::to_string(i + 1) + " additions");
            ASSERT_NO_FATAL_FAILURE(ExpectSameLists(series, naive));
        }
    }
    double minX = naive.points[0].x, maxX = minX, minEndY = naive.points[0].endY, maxEndY = minEndY;
    for (const auto& p : naive.points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minEndY = std::min(minEndY, p.endY);
        maxEndY = std::max(maxEndY, p.endY);
    }
    EXPECT_EQ(series.XValues.MinValue(), minX);
    EXPECT_EQ(series.XValues.MaxValue(), maxX);
    EXPECT_EQ(series.EndYValues.MinValue(), minEndY);
    EXPECT_EQ(series.EndYValues.MaxValue(), maxEndY);
}

}  // namespace
