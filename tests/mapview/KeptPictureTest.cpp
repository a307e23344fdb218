// A move that leaves the axis ranges as they were paints only its own points
// into the kept picture; after every move that picture must be the one a
// whole plain repaint gives.

#include "mapview/ChartPainter.h"
// The shared scene fixtures, by their bare names where a fixtures library provides them.
#if __has_include("MapScene.h")
#include "MapScene.h"
#include "RandomWalk.h"
#else
#include "bench/MapScene.h"
#include "bench/RandomWalk.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// The sanitized stage runs the long walks shorter: MAZEMAP_PAINT_CASES_SCALE
// is the share of moves it keeps, in percent.
int Scaled(int moves)
{
    const char* scale = std::getenv("MAZEMAP_PAINT_CASES_SCALE");
    const int percent = scale ? std::atoi(scale) : 100;
    return std::max(1, moves * std::clamp(percent, 1, 100) / 100);
}

QImage PlainPicture(const TChart& chart, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    chart.PaintTo(image, ChartPaintMethod::Plain);
    return image;
}

::testing::AssertionResult SamePicture(const QImage& kept, const QImage& plain, const std::string& name)
{
    if (kept == plain)
        return ::testing::AssertionSuccess();
    int differ = 0;
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x)
            differ += kept.pixel(x, y) != plain.pixel(x, y);
    const QString folder = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(folder);
    QImage diff(kept.size(), QImage::Format_RGB32);
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x) {
            const int grey = 160 + qGray(kept.pixel(x, y)) * 95 / 255;
            diff.setPixel(x, y, kept.pixel(x, y) == plain.pixel(x, y) ? qRgb(grey, grey, grey) : qRgb(255, 0, 255));
        }
    const QString base = folder + "/" + QString::fromStdString(name);
    kept.save(base + "-kept.png");
    plain.save(base + "-plain.png");
    diff.save(base + "-diff.png");
    return ::testing::AssertionFailure() << differ << " pixels differ; see " << (base + "-kept.png, ").toStdString()
                                         << (base + "-plain.png, " + base + "-diff.png").toStdString();
}

// Zooms onto the last room with a rectangle of the given half size in pixels.
void ZoomOntoRoom(MapScene& scene, const RandomWalk& walk, int half)
{
    const ChartLayout layout = scene.chart->Layout();
    const int x = layout.x.mapping.ToPixel(walk.X());
    const int y = layout.y.mapping.ToPixel(walk.Y());
    scene.chart->ZoomRect(x - half, y - half, x + half, y + half);
}

struct WalkCase {
    const char* name;
    int before;    // moves made before the picture is first drawn
    int moves;     // moves made and checked one by one
    int zoomHalf;  // 0: fitted
    std::uint64_t seed;
    // How the walk moves; random moves when empty.
    std::function<void(RandomWalk&, MapScene&)> move;
    int zooms = 1;  // zooms onto the last room, when zoomed
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class KeptPictureTest : public ::testing::TestWithParam<WalkCase> {};

// The painter itself: a whole paint that records owners, then each move's
// points painted alone.
TEST_P(KeptPictureTest, PaintingOnlyTheNewPointsGivesTheWholePicture)
{
    const WalkCase& c = GetParam();
    MapScene scene;
    scene.Start();
    RandomWalk walk(c.seed);
    walk.RandomMoves(scene.series1, scene.series2, c.before);
    for (int i = 0; c.zoomHalf > 0 && i < c.zooms; ++i)
        ZoomOntoRoom(scene, walk, c.zoomHalf);
    ChartPainter painter;
    PictureOwners owners;
    QImage kept(641, 505, QImage::Format_RGB32);
    painter.Paint(kept, *scene.chart, ChartPaintMethod::Fast, &owners);
    ASSERT_TRUE(owners.valid);
    const int moves = Scaled(c.moves);
    int added = 0;
    for (int i = 0; i < moves; ++i) {
        const ChartRanges ranges = scene.chart->AxisRanges();
        std::vector<int> counts;
        for (int s = 0; s < scene.chart->SeriesCount(); ++s)
            counts.push_back(scene.chart->Series(s)->Count());
        if (c.move)
            c.move(walk, scene);
        else
            walk.RandomMove(scene.series1, scene.series2);
        const ChartRanges now = scene.chart->AxisRanges();
        if (now.x == ranges.x && now.y == ranges.y) {
            painter.PaintAdded(kept, *scene.chart, owners, counts);
            ++added;
        } else {
            painter.Paint(kept, *scene.chart, ChartPaintMethod::Fast, &owners);
        }
        ASSERT_TRUE(SamePicture(kept, PlainPicture(*scene.chart, 641, 505), c.name)) << "after move " << i + 1;
    }
    EXPECT_GT(added, 0) << "no move left the ranges as they were";
}

// Moves that go back and forth over the same rooms, so that new squares
// land under and over old ones and arrows repeat.
void ToAndFro(RandomWalk& walk, MapScene& scene)
{
    static int step = 0;
    const int direction = (step++ / 3) % 2 == 0 ? 4 : 3;  // east three times, then west
    walk.Move(scene.series1, scene.series2, direction, (1u << direction) | 0x25u);
}

// Random moves that stay within two rooms of the start each way, so that
// every room and passage comes back many times.
void InABox(RandomWalk& walk, MapScene& scene)
{
    static constexpr int kStepX[8] = {-42, 0, 42, -42, 42, -42, 0, 42};
    static constexpr int kStepY[8] = {53, 53, 53, 0, 0, -53, -53, -53};
    static std::uint64_t turn = 0;
    int taken = static_cast<int>(++turn * 5 % 8);
    if (std::abs(walk.X() + kStepX[taken]) > 2 * 42 || std::abs(walk.Y() + kStepY[taken]) > 2 * 53)
        taken = 7 - taken;  // the opposite direction, back into the box
    walk.Move(scene.series1, scene.series2, taken, (1u << taken) | static_cast<unsigned>(turn * 37 % 256));
}

INSTANTIATE_TEST_SUITE_P(Walks, KeptPictureTest,
    ::testing::Values(WalkCase{"fitted_from_start", 0, 400, 0, 21, {}}, WalkCase{"fitted_big_map", 5000, 40, 0, 22, {}},
        WalkCase{"zoomed_ten_rooms", 3000, 80, 200, 23, {}}, WalkCase{"zoomed_close", 200, 200, 40, 24, {}},
        WalkCase{"zoomed_deep", 50, 100, 10, 25, {}}, WalkCase{"fitted_to_and_fro", 30, 120, 0, 26, ToAndFro},
        // Shapes too large to keep, then ends too far off for QPainter: drawn through a mask.
        WalkCase{"zoomed_large_shapes", 300, 150, 10, 27, {}, 2}, WalkCase{"zoomed_far_ends", 300, 150, 10, 28, {}, 3},
        // Back to the same few rooms again and again, fitted and zoomed.
        WalkCase{"fitted_in_a_box", 0, 300, 0, 29, InABox}, WalkCase{"zoomed_in_a_box", 0, 250, 60, 30, InABox}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// The view on screen: its picture after each move, fitted and after a zoom,
// is the whole plain repaint; a zoom, scroll or undo draws it whole.
TEST(KeptPictureViewTest, PictureAfterEveryMoveIsTheWholePlainRepaint)
{
    MapScene scene;
    scene.Start();
    RandomWalk walk(31);
    const int moves = Scaled(200);
    for (int i = 0; i < 2 * moves; ++i) {
        if (i == moves / 2)
            ZoomOntoRoom(scene, walk, 120);
        if (i == moves)
            scene.chart->ScrollBy(17, -9);
        if (i == 3 * moves / 2)
            scene.chart->UndoZoom();
        walk.RandomMove(scene.series1, scene.series2);
        ASSERT_TRUE(SamePicture(scene.chart->Picture(641, 505), PlainPicture(*scene.chart, 641, 505),
            "view_move_" + std::to_string(i + 1)));
    }
}

}  // namespace
