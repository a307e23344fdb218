// A short column keeps its points in itself and a longer one in a block of
// its own: whichever way a column goes from the one to the other, every
// point reads back as added, by index and by id, and is hidden exactly when
// a later point of its column has the same numbers.

#include "mapview/Series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Point {
    double x, y, endX, endY;
    TColor color;
};

struct RoomCase {
    const char* name;
    bool arrows;  // an arrow series (three numbers a point), else a point series (one)
    std::function<std::vector<Point>()> points;
    int ownBlocks;  // columns whose points outgrew the room in themselves
};

std::vector<Point> Same(int count, double y = 5) { return std::vector<Point>(count, Point{0, y, 1, 2, clWhite}); }

// The points given, as a case's maker of points.
std::function<std::vector<Point>()> These(std::vector<Point> points)
{
    return [points] { return points; };
}

// A walk west: each room a column, its yellow marker then its final one.
std::vector<Point> WestRooms()
{
    std::vector<Point> points;
    for (int i = 0; i < 2000; ++i) {
        points.push_back({-42.0 * i, 0, 0, 0, clYellow});
        points.push_back({-42.0 * i, 0, 0, 0, clWhite});
    }
    return points;
}

std::vector<Point> WestArrows()
{
    std::vector<Point> points;
    for (int i = 0; i < 2000; ++i)
        points.push_back({-42.0 * i, 0, -42.0 * i - 20, 0, clGreen});
    return points;
}

// Columns met in a scrambled order, each again and again at other places.
std::vector<Point> ScrambledColumns()
{
    std::vector<Point> points;
    for (int i = 0; i < 1000; ++i)
        points.push_back({42.0 * (i * 37 % 101), double(i % 3), 0, 0, clWhite});
    return points;
}

// One point a column, each in a colour of its own: the palette fills up.
std::vector<Point> ManyColours()
{
    std::vector<Point> points;
    for (int i = 0; i < 300; ++i)
        points.push_back({double(i), 1, 2, 3, static_cast<TColor>(i)});
    return points;
}

const RoomCase kRoomCases[] = {
    {"OnePoint", false, [] { return Same(1); }, 0},
    {"AsManyAsFitAtOnePlace", false, [] { return Same(3); }, 0},
    {"OneMoreThanFits", false, [] { return Same(4); }, 1},
    {"ManyAtOnePlace", false, [] { return Same(40); }, 1},
    {"ASecondPlace", false, These({{0, 5, 0, 0, clWhite}, {0, 6, 0, 0, clRed}}), 1},
    {"BackToTheFirstPlace", false, These({{0, 5, 0, 0, clWhite}, {0, 6, 0, 0, clRed}, {0, 5, 0, 0, clBlue}}), 1},
    {"AFraction", false, These({{0, 5, 0, 0, clWhite}, {0, 5.5, 0, 0, clRed}}), 1},
    {"AFractionFirst", false, [] { return Same(1, 0.25); }, 1},
    {"MinusZero", false, These({{0, 0.0, 0, 0, clWhite}, {0, -0.0, 0, 0, clRed}}), 1},
    {"NaN", false, [] { return Same(2, kNaN); }, 1},
    // Ids in two runs: another column's point comes between.
    {"AnotherColumnBetween", false, These({{0, 5, 0, 0, clWhite}, {42, 5, 0, 0, clRed}, {0, 5, 0, 0, clBlue}}), 1},
    {"WestRooms", false, WestRooms, 0},
    {"ScrambledColumns", false, ScrambledColumns, 101},
    {"AnArrow", true, [] { return Same(1); }, 0},
    {"TheSameArrowTwice", true, [] { return Same(2); }, 1},
    {"TwoArrowsFromARoom", true, These({{0, 5, 0, 5, clRed}, {0, 5, 20, 5, clGreen}}), 1},
    {"WestArrows", true, WestArrows, 0},
    {"MoreColoursThanThePaletteHolds", true, ManyColours, 300 - static_cast<int>(ColorPalette::kLimit)},
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool SameDouble(double a, double b) { return SameNumber(a, b) && std::signbit(a) == std::signbit(b); }

class ColumnRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(ColumnRoom, PointsReadBackWhereverTheColumnKeepsThem)
{
    const RoomCase& c = GetParam();
    const std::vector<Point> points = c.points();
    std::unique_ptr<TChartSeries> series;
    auto* arrows = c.arrows ? new TArrowSeries(nullptr) : nullptr;
    series.reset(arrows ? arrows : new TPointSeries(nullptr));
    const int n = static_cast<int>(points.size());
    for (int id = 0; id < n; ++id) {
        const Point& p = points[id];
        const int index =
            arrows ? arrows->AddArrow(p.x, p.y, p.endX, p.endY, "", p.color) : series->AddXY(p.x, p.y, "", p.color);
        // After every earlier point with a smaller or equal X.
        const auto before =
            std::count_if(points.begin(), points.begin() + id, [&](const Point& q) { return q.x <= p.x; });
        ASSERT_EQ(index, before) << "id " << id;
    }
    ASSERT_EQ(series->Count(), n);
    for (int id = 0; id < n; ++id) {
        SCOPED_TRACE(id);
        const Point& p = points[id];
        ASSERT_TRUE(SameDouble(series->XValues.ById(id), p.x));
        ASSERT_TRUE(SameDouble(series->YValues.ById(id), p.y));
        ASSERT_EQ(series->ColorById(id), p.color);
        if (arrows) {
            ASSERT_EQ(arrows->EndXValues.ById(id), p.endX);
            ASSERT_EQ(arrows->EndYValues.ById(id), p.endY);
        }
    }
    // By index: ascending X, and the order of adding within a column.
    int ownBlocks = 0;
    int index = 0;
    series->Order().ForEachColumn([&](double x, const ColumnValues& values) {
        ownBlocks += values.HasOwnBlock();
        for (std::uint32_t k = 0; k < values.Size(); ++k, ++index) {
            const PointOrder::Id id = values.Id(k);
            ASSERT_EQ(series->IdAt(index), id);
            ASSERT_EQ(points[id].x, x);
            ASSERT_TRUE(SameDouble(series->YValues[index], points[id].y)) << "index " << index;
            ASSERT_EQ(series->ValueColor[index], points[id].color) << "index " << index;
            // Hidden when a later point of the column has the same numbers.
            bool covered = false;
            for (std::uint32_t later = k + 1; later < values.Size(); ++later) {
                const Point& q = points[values.Id(later)];
                covered = covered
                    || (points[id].y == q.y && (!arrows || (points[id].endX == q.endX && points[id].endY == q.endY)));
            }
            ASSERT_EQ(values.IsHidden(k), covered) << "index " << index;
        }
    });
    EXPECT_EQ(index, n);
    EXPECT_EQ(ownBlocks, c.ownBlocks);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColumnRoom, ::testing::ValuesIn(kRoomCases),
    [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

}  // namespace
