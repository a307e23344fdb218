// How a series keeps its points column by column: values that read back as
// they were added whatever the column has to widen to, and points marked
// hidden only when a later point of the column has the very same numbers.

#include "mapview/Series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The hidden flags of the one column of a series, in the order of adding.
std::vector<bool> HiddenFlags(const TChartSeries& series)
{
    std::vector<bool> flags;
    series.Order().ForEachColumn([&](double, const ColumnValues& values) {
        for (std::uint32_t k = 0; k < values.Size(); ++k)
            flags.push_back(values.IsHidden(k));
    });
    return flags;
}

struct Arrow {
    double y, endX, endY;
};
// For the tables' lambdas: clang 14 knows no parenthesised aggregate.
Arrow ArrowOf(double y, double endX, double endY) { return {y, endX, endY}; }

struct HiddenCase {
    const char* name;
    std::vector<Arrow> arrows;  // all start at X = 7
    std::vector<bool> hidden;
};

const HiddenCase kHiddenCases[] = {
    {"SameNumbersHideTheEarlier", {{1, 2, 3}, {1, 2, 3}}, {true, false}},
    {"AnyOtherNumberKeepsBoth", {{1, 2, 3}, {1, 2, 4}, {1, 5, 3}, {6, 2, 3}}, {false, false, false, false}},
    {"OnlyTheLastOfThreeShows", {{1, 2, 3}, {9, 9, 9}, {1, 2, 3}, {1, 2, 3}}, {true, false, true, false}},
    {"NaNIsEqualToNothing", {{kNaN, 2, 3}, {kNaN, 2, 3}, {1, kNaN, 3}, {1, kNaN, 3}}, {false, false, false, false}},
    {"ZeroAndMinusZeroAreTheSamePlace", {{0.0, 2, 3}, {-0.0, 2, 3}}, {true, false}},
    {"WholeAndFractionalInOneColumn", {{1, 2, 3}, {1.5, 2, 3}, {1, 2, 3}, {1.5, 2, 3}}, {true, true, false, false}},
};

void PrintTo(const HiddenCase& c, std::ostream* out) { *out << c.name; }

class SeriesHidden : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(SeriesHidden, MarksAPointUnderALaterOneWithTheSameNumbers)
{
    const HiddenCase& c = GetParam();
    TArrowSeries series(nullptr);
    for (const Arrow& a : c.arrows)
        series.AddArrow(7, a.y, a.endX, a.endY, "", clRed);
    EXPECT_EQ(HiddenFlags(series), c.hidden);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesHidden, ::testing::ValuesIn(kHiddenCases),
    [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

// Longer columns: a point is hidden exactly when a later point of its column
// has the same numbers, however long the column grows.
struct LongColumnCase {
    const char* name;
    int count;
    Arrow (*arrow)(int i);
};

const LongColumnCase kLongColumnCases[] = {
    {"AsLongAsLookedThrough", 8, [](int i) { return ArrowOf(double(i % 3), 0, 0); }},
    {"EarlyPointsRepeatedOnceTheColumnIsLonger", 24, [](int i) { return ArrowOf(double(i % 8), 1, 2); }},
    {"ManyRepeatsOfFewPlaces", 500, [](int i) { return ArrowOf(double(i % 13), double(i % 2), 5); }},
    {"FractionsArriveAfterWholeNumbers", 300, [](int i) { return ArrowOf(i < 150 ? i % 40 : (i % 40) / 4.0, 0, 0); }},
    // 0.0 and -0.0 are one place to the eye, but each point keeps its own.
    {"ZeroAndMinusZeroTakeTurns", 300, [](int i) { return ArrowOf(i % 2 ? 0.0 : -0.0, double(i % 7), 1); }},
    {"NaNNowAndThen", 300, [](int i) { return ArrowOf(i % 7 == 0 ? kNaN : double(i % 11), 3, 4); }},
    // Positions past 16 bits: each place comes back at least three times, so
    // a point on either side of that edge is looked up again later.
    {"PastSixteenBitPositions", 100000, [](int i) { return ArrowOf(double(i % 30000), -1, 2); }},
};

void PrintTo(const LongColumnCase& c, std::ostream* out) { *out << c.name; }

class SeriesHiddenLong : public ::testing::TestWithParam<LongColumnCase> {};

TEST_P(SeriesHiddenLong, HidesExactlyThePointsWithALaterEqualOne)
{
    const LongColumnCase& c = GetParam();
    TArrowSeries series(nullptr);
    std::vector<Arrow> arrows;
    for (int i = 0; i < c.count; ++i) {
        arrows.push_back(c.arrow(i));
        series.AddArrow(7, arrows.back().y, arrows.back().endX, arrows.back().endY, "", clRed);
    }
    // From the last point back: hidden when an equal one was met.
    std::vector<bool> expected(c.count);
    std::set<std::tuple<double, double, double>> later;
    for (int i = c.count; i-- > 0;) {
        const Arrow& a = arrows[i];
        if (std::isnan(a.y) || std::isnan(a.endX) || std::isnan(a.endY))
            continue;
        expected[i] = !later.emplace(a.y, a.endX, a.endY).second;
    }
    const std::vector<bool> hidden = HiddenFlags(series);
    ASSERT_EQ(hidden.size(), expected.size());
    for (int i = 0; i < c.count; ++i)
        ASSERT_EQ(hidden[i], expected[i]) << "point " << i;
    EXPECT_EQ(series.YValues[c.count - 1], arrows.back().y);
}

// The painter reads a column's shown places alone: one per distinct set of
// numbers, in the order of their latest points, with that point's colour;
// and every point still reads back its own numbers and colour, however often
// its place was taken over and dropped.
TEST_P(SeriesHiddenLong, ShownPlacesStandInTheOrderOfTheirLatestPoints)
{
    const LongColumnCase& c = GetParam();
    TArrowSeries series(nullptr);
    std::vector<Arrow> arrows;
    auto colorOf = [](int i) { return static_cast<TColor>(i % 5); };
    for (int i = 0; i < c.count; ++i) {
        arrows.push_back(c.arrow(i));
        series.AddArrow(7, arrows.back().y, arrows.back().endX, arrows.back().endY, "", colorOf(i));
    }
    // The latest point of each set of numbers, in the order of adding.
    std::vector<int> expected;
    std::set<std::tuple<double, double, double>> later;
    for (int i = c.count; i-- > 0;) {
        const Arrow& a = arrows[i];
        if (std::isnan(a.y) || std::isnan(a.endX) || std::isnan(a.endY) || later.emplace(a.y, a.endX, a.endY).second)
            expected.push_back(i);
    }
    std::reverse(expected.begin(), expected.end());
    std::vector<int> shown;
    series.Order().ForEachColumn([&](double, const ColumnValues& values) {
        const std::uint32_t* latest = values.Latest();
        for (std::uint32_t p = 0; p < values.PlaceCount(); ++p) {
            if (latest[p] & ColumnValues::kGone)
                continue;
            const auto k = static_cast<int>(latest[p]);
            shown.push_back(k);
            ASSERT_EQ(series.Order().Palette()[values.PlaceColorIndexes()[p]], colorOf(k)) << "place " << p;
            const double y = values.Whole() ? values.Ints(0)[p] : values.Doubles(0)[p];
            const double endY = values.Whole() ? values.Ints(2)[p] : values.Doubles(2)[p];
            ASSERT_TRUE(y == arrows[k].y || (std::isnan(y) && std::isnan(arrows[k].y))) << "place " << p;
            ASSERT_TRUE(endY == arrows[k].endY) << "place " << p;
        }
    });
    ASSERT_EQ(shown, expected);
    for (int i = 0; i < c.count; ++i) {
        const double y = series.YValues[i];
        ASSERT_TRUE(y == arrows[i].y || (std::isnan(y) && std::isnan(arrows[i].y))) << "point " << i;
        ASSERT_EQ(std::signbit(y), std::signbit(arrows[i].y)) << "point " << i;
        ASSERT_EQ(series.EndXValues[i], arrows[i].endX) << "point " << i;
        ASSERT_EQ(series.EndYValues[i], arrows[i].endY) << "point " << i;
        ASSERT_EQ(series.ValueColor[i], colorOf(i)) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesHiddenLong, ::testing::ValuesIn(kLongColumnCases),
    [](const ::testing::TestParamInfo<LongColumnCase>& info) { return std::string(info.param.name); });

TEST(SeriesHidden, PointsOfAPointSeriesAreComparedByTheirYAndNotTheirColour)
{
    TPointSeries series(nullptr);
    series.AddXY(0, 0, "", clYellow);
    series.AddXY(0, 53, "", clWhite);
    series.AddXY(0, 0, "", clWhite);
    EXPECT_EQ(HiddenFlags(series), (std::vector<bool>{true, false, false}));
    // Hidden points are still points of the series, in their place.
    ASSERT_EQ(series.Count(), 3);
    EXPECT_EQ(series.ValueColor[0], clYellow);
    EXPECT_EQ(series.YValues[1], 53);
    EXPECT_EQ(series.ValueColor[2], clWhite);
}

// Many points in one column, so that it grows several times and its flags
// span several words; a value that is not a whole number and more colours
// than the palette holds arrive half way, so the column widens with points in it.
TEST(SeriesStore, ValuesReadBackAfterTheColumnWidens)
{
    TArrowSeries series(nullptr);
    const int n = 700;
    auto y = [](int i) { return i == 350 ? 0.25 : static_cast<double>(i % 97); };
    auto color = [](int i) { return static_cast<TColor>(i < 300 ? i % 5 : i); };
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(series.AddArrow(3, y(i), 4, -i, "", color(i)), i);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(series.XValues[i], 3);
        ASSERT_EQ(series.YValues[i], y(i));
        ASSERT_EQ(series.EndXValues[i], 4);
        ASSERT_EQ(series.EndYValues[i], -i);
        ASSERT_EQ(series.ValueColor[i], color(i));
        ASSERT_EQ(series.IdAt(i), static_cast<PointOrder::Id>(i));
        ASSERT_EQ(series.YValues.ById(i), y(i));
        ASSERT_EQ(series.ColorById(i), color(i));
    }
    // Every end Y differs, so nothing is hidden, in any word of the flags.
    const std::vector<bool> hidden = HiddenFlags(series);
    EXPECT_EQ(std::count(hidden.begin(), hidden.end(), true), 0);
}

TEST(SeriesStore, AnXEqualToItsColumnsButNotTheSameDoubleReadsBackAsAdded)
{
    TPointSeries series(nullptr);
    series.AddXY(0.0, 1);
    series.AddXY(-0.0, 2);
    series.AddXY(kNaN, 3);
    series.AddXY(-kNaN, 4);
    ASSERT_EQ(series.Order().ColumnCount(), 2);
    EXPECT_FALSE(std::signbit(series.XValues[0]));
    EXPECT_TRUE(std::signbit(series.XValues[1]));
    EXPECT_TRUE(std::signbit(series.XValues.ById(1)));
    EXPECT_TRUE(std::isnan(series.XValues[2]));
    EXPECT_FALSE(std::signbit(series.XValues[2]));
    EXPECT_TRUE(std::signbit(series.XValues[3]));
}

// Points added one after the other to one column share a run of ids; any
// other pattern of columns must still map every index to its id and every
// id back to its values.
struct IdRunCase {
    const char* name;
    std::vector<std::pair<double, int>> stretches;  // X, how many points in a row
};

const IdRunCase kIdRunCases[] = {
    {"EveryPointItsOwnRun", {{1, 1}, {2, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 1}, {2, 1}, {3, 1}}},
    {"OneRunOverSeveralWordsOfFlags", {{5, 200}}},
    {"RunsEndingAtTheEdgesOfWords", {{1, 63}, {2, 1}, {1, 64}, {2, 64}, {1, 1}, {3, 65}}},
    {"ManyShortRunsInManyColumns", {{0, 3}, {42, 2}, {-42, 4}, {0, 1}, {84, 3}, {-42, 2}, {42, 5}, {0, 2}}},
};

void PrintTo(const IdRunCase& c, std::ostream* out) { *out << c.name; }

class SeriesIdRuns : public ::testing::TestWithParam<IdRunCase> {};

TEST_P(SeriesIdRuns, EveryIndexAndEveryIdFindTheirPoint)
{
    // Repeated, so that the same pattern comes back with ids past the first words.
    TArrowSeries series(nullptr);
    std::vector<double> xOf;
    for (int round = 0; round < 3; ++round)
        for (const auto& [x, count] : GetParam().stretches)
            for (int i = 0; i < count; ++i) {
                const int id = static_cast<int>(xOf.size());
                xOf.push_back(x);
                series.AddArrow(x, id, x + 20, -id, "", static_cast<TColor>(id % 3));
            }
    const int n = series.Count();
    ASSERT_EQ(n, static_cast<int>(xOf.size()));
    std::vector<bool> seen(n);
    for (int j = 0; j < n; ++j) {
        const auto id = static_cast<int>(series.IdAt(j));
        ASSERT_GE(id, 0);
        ASSERT_LT(id, n);
        ASSERT_FALSE(seen[id]) << "index " << j;
        seen[id] = true;
        ASSERT_EQ(series.YValues[j], id) << "index " << j;
        ASSERT_EQ(series.XValues[j], xOf[id]) << "index " << j;
    }
    for (int id = 0; id < n; ++id) {
        ASSERT_EQ(series.XValues.ById(id), xOf[id]) << "id " << id;
        ASSERT_EQ(series.YValues.ById(id), id) << "id " << id;
        ASSERT_EQ(series.EndYValues.ById(id), -id) << "id " << id;
        ASSERT_EQ(series.ColorById(id), static_cast<TColor>(id % 3)) << "id " << id;
    }
    // The painter reads ids through a cursor, forwards and backwards.
    series.Order().ForEachColumn([&](double x, const ColumnValues& values) {
        auto forwards = values.Ids();
        for (std::uint32_t k = 0; k < values.Size(); ++k)
            ASSERT_EQ(forwards[k], values.Id(k)) << "x " << x << ", position " << k;
        auto backwards = values.Ids();
        for (std::uint32_t k = values.Size(); k-- > 0;)
            ASSERT_EQ(backwards[k], values.Id(k)) << "x " << x << ", position " << k;
        // And back and forth over the same cursor.
        for (std::uint32_t k = 0; k < values.Size(); k += 3)
            ASSERT_EQ(backwards[k], values.Id(k)) << "x " << x << ", position " << k;
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesIdRuns, ::testing::ValuesIn(kIdRunCases),
    [](const ::testing::TestParamInfo<IdRunCase>& info) { return std::string(info.param.name); });

// A plain point added to an arrow series is an arrow of no length.
TEST(SeriesStore, APointAddedToAnArrowSeriesEndsWhereItStarts)
{
    TArrowSeries series(nullptr);
    series.AddXY(5, 6, "", clRed);
    EXPECT_EQ(series.EndXValues[0], 5);
    EXPECT_EQ(series.EndYValues[0], 6);
}

}  // namespace
