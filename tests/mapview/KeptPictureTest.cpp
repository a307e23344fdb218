// A move that leaves the axis ranges as they were paints only its own points
// into the kept picture; after every move that picture must be the one a
// whole plain repaint gives.

#include "DirectionSteps.h"
#include "MapScene.h"
#include "PictureRatios.h"
#include "RandomWalk.h"
#include "forms/Streaming.h"
#include "mapview/painter/ChartPainter.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

namespace {

// The sanitized stage runs the long walks shorter: MAZEMAP_PAINT_CASES_SCALE
// is the share of moves it keeps, in percent.
int Scaled(int moves)
{
    const char* scale = std::getenv("MAZEMAP_PAINT_CASES_SCALE");
    const int percent = scale ? std::atoi(scale) : 100;
    return std::max(1, moves * std::clamp(percent, 1, 100) / 100);
}

// At the ratio the chart shows at on its screen.
QImage PlainPicture(const TChart& chart, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    chart.PaintTo(image, ChartPaintMethod::Plain, chart.ScreenRatio());
    return image;
}

// The kept picture is the actual one, the whole plain repaint the expected.
using testing_support::SamePicture;

std::string AfterMove(int i) { return "after_move_" + std::to_string(i); }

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
    int zooms = 1;          // zooms onto the last room, when zoomed
    int roomHalfSize = 20;  // the rooms' squares, both ways
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// Each walk at each ratio, the chart scaled as a form scales it; away from
// ratio 1, where every picture has more pixels, a quarter of the moves.
class KeptPictureTest : public ::testing::TestWithParam<std::tuple<WalkCase, PictureRatio>> {};

// The painter itself: a whole paint that records owners, then each move's
// points painted alone.
TEST_P(KeptPictureTest, PaintingOnlyTheNewPointsGivesTheWholePicture)
{
    const WalkCase& c = std::get<0>(GetParam());
    const PictureRatio& atRatio = std::get<1>(GetParam());
    MapScene scene;
    scene.Scale(atRatio.multiplier, atRatio.divider);
    const double ratio = scene.chart->ScreenRatio();
    const QSize size = scene.chart->ScreenSize();
    scene.series1->Pointer.HorizSize = c.roomHalfSize;
    scene.series1->Pointer.VertSize = c.roomHalfSize;
    scene.Start();
    RandomWalk walk(c.seed);
    walk.RandomMoves(scene.series1, scene.series2, c.before);
    for (int i = 0; c.zoomHalf > 0 && i < c.zooms; ++i)
        ZoomOntoRoom(scene, walk, c.zoomHalf);
    ChartPainter painter;
    PictureOwners owners;
    QImage kept(size, QImage::Format_RGB32);
    // Each whole paint twice: the second paints the marks the first kept,
    // and the moves after it are painted over its owners.
    auto paintWhole = [&] {
        for (int twice = 0; twice < 2; ++twice)
            painter.Paint(kept, scene.chart->Describe(ratio), ChartPaintMethod::Fast, &owners);
    };
    paintWhole();
    ASSERT_TRUE(owners.valid);
    // A whole fast paint of the view after each move, by the chart's own
    // painter: it takes the move's points into the marks it kept. And the
    // chart's own kept picture, which a new view paints whole and the next
    // move again from the marks kept, with their owners.
    QImage whole(size, QImage::Format_RGB32);
    scene.chart->Picture(size.width(), size.height(), ratio);
    const int moves = ratio == 1 ? Scaled(c.moves) : std::max(1, Scaled(c.moves) / 4);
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
            painter.PaintAdded(kept, scene.chart->Describe(ratio), owners, counts);
            ++added;
        } else {
            paintWhole();
        }
        const QImage plain = PlainPicture(*scene.chart, size.width(), size.height());
        ASSERT_TRUE(SamePicture(kept, plain, AfterMove(i + 1)));
        ASSERT_TRUE(
            SamePicture(scene.chart->Picture(size.width(), size.height(), ratio), plain, AfterMove(i + 1) + "_chart"));
        // Idle after every other move: the chart makes the owners a new view's paint left out.
        if (i % 2 == 1)
            QCoreApplication::processEvents();
        scene.chart->PaintTo(whole, ChartPaintMethod::Fast, ratio);
        ASSERT_TRUE(SamePicture(whole, plain, AfterMove(i + 1) + "_whole"));
    }
    EXPECT_GT(added, 0) << "no move left the ranges as they were";
}

// Moves that go back and forth over the same rooms, so that new squares
// land under and over old ones and arrows repeat. Counted by the walk's own
// moves, so that every run of a case makes the same ones.
void ToAndFro(RandomWalk& walk, MapScene& scene)
{
    const int direction = (walk.Moves() / 3) % 2 == 0 ? 4 : 3;  // east three times, then west
    walk.Move(scene.series1, scene.series2, direction, (1u << direction) | 0x25u);
}

// Moves that stay within two rooms of the start each way, so that every
// room and passage comes back many times. Counted by the walk's own moves,
// so that every run of a case makes the same ones.
void InABox(RandomWalk& walk, MapScene& scene)
{
    const auto turn = static_cast<std::uint64_t>(walk.Moves()) + 1;
    int taken = static_cast<int>(turn * 5 % 8);
    if (std::abs(walk.X() + kDirectionSteps[taken].stepX) > 2 * 42
        || std::abs(walk.Y() + kDirectionSteps[taken].stepY) > 2 * 53)
        taken = 7 - taken;  // the opposite direction, back into the box
    walk.Move(scene.series1, scene.series2, taken, (1u << taken) | static_cast<unsigned>(turn * 37 % 256));
}

INSTANTIATE_TEST_SUITE_P(Walks, KeptPictureTest,
    ::testing::Combine(
        ::testing::Values(WalkCase{"fitted_from_start", 0, 400, 0, 21, {}},
            WalkCase{"fitted_big_map", 5000, 40, 0, 22, {}}, WalkCase{"zoomed_ten_rooms", 3000, 80, 200, 23, {}},
            WalkCase{"zoomed_close", 200, 200, 40, 24, {}}, WalkCase{"zoomed_deep", 50, 100, 10, 25, {}},
            WalkCase{"fitted_to_and_fro", 30, 120, 0, 26, ToAndFro},
            // Shapes too large to keep, then ends too far off for QPainter: drawn through a mask.
            WalkCase{"zoomed_large_shapes", 300, 150, 10, 27, {}, 2},
            WalkCase{"zoomed_far_ends", 300, 150, 10, 28, {}, 3},
            // Back to the same few rooms again and again, fitted and zoomed.
            WalkCase{"fitted_in_a_box", 0, 300, 0, 29, InABox}, WalkCase{"zoomed_in_a_box", 0, 250, 60, 30, InABox},
            // Squares of half size 0 and below.
            WalkCase{"half_size_0_in_a_box", 0, 150, 60, 31, InABox, 1, 0},
            WalkCase{"half_size_minus_3_in_a_box", 0, 150, 60, 32, InABox, 1, -3}),
        ::testing::ValuesIn(PictureRatios())),
    [](const ::testing::TestParamInfo<std::tuple<WalkCase, PictureRatio>>& info) {
        return std::get<0>(info.param).name + std::get<1>(info.param).Suffix();
    });

// The view on screen: its picture after each move, fitted and after a zoom,
// is the whole plain repaint; a zoom, scroll or undo draws it whole. At
// each ratio, with a quarter of the moves away from ratio 1.
class KeptPictureViewTest : public ::testing::TestWithParam<PictureRatio> {};

TEST_P(KeptPictureViewTest, PictureAfterEveryMoveIsTheWholePlainRepaint)
{
    MapScene scene;
    scene.Scale(GetParam().multiplier, GetParam().divider);
    const double ratio = scene.chart->ScreenRatio();
    const QSize size = scene.chart->ScreenSize();
    scene.Start();
    RandomWalk walk(31);
    const int moves = ratio == 1 ? Scaled(200) : std::max(4, Scaled(200) / 4);
    for (int i = 0; i < 2 * moves; ++i) {
        if (i == moves / 2)
            ZoomOntoRoom(scene, walk, ScaledLength(120, ratio));
        if (i == moves)
            scene.chart->ScrollBy(17, -9);
        if (i == 3 * moves / 2)
            scene.chart->UndoZoom();
        walk.RandomMove(scene.series1, scene.series2);
        ASSERT_TRUE(SamePicture(scene.chart->Picture(size.width(), size.height(), ratio),
            PlainPicture(*scene.chart, size.width(), size.height()), AfterMove(i + 1)));
    }
}

INSTANTIATE_TEST_SUITE_P(, KeptPictureViewTest, ::testing::ValuesIn(PictureRatios()),
    [](const ::testing::TestParamInfo<PictureRatio>& info) { return std::string("at_") + info.param.name; });

// A field of the look set after the picture was kept: the next picture is
// drawn with it, whether code sets it or a stored layout line does, and the
// moves after it are painted with it too.
enum class LookTarget { Chart, Rooms, Arrows, Anchors };

struct LookCase {
    const char* name;
    LookTarget target;
    // The stored layout line that sets the field, or nullptr when a layout cannot.
    const char* line;
    // The same change made by code.
    std::function<void(MapScene&)> set;
    // False where the scene does not show the field.
    bool visible = true;
    // Run before the picture is first kept, so that the field shows.
    std::function<void(MapScene&)> prepare = {};
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class KeptPictureLookTest : public ::testing::TestWithParam<LookCase> {
protected:
    static std::pair<TComponent*, const TClassInfo*> Target(const MapScene& scene, LookTarget target)
    {
        switch (target) {
        case LookTarget::Chart:
            return {scene.chart, &TChart::StaticClass()};
        case LookTarget::Rooms:
            return {scene.series1, &TPointSeries::StaticClass()};
        case LookTarget::Arrows:
            return {scene.series2, &TArrowSeries::StaticClass()};
        case LookTarget::Anchors:
            return {scene.series3, &TLineSeries::StaticClass()};
        }
        return {nullptr, nullptr};
    }

    // A few moves, and a room and an arrow in the series' own colour.
    static void Build(MapScene& scene, RandomWalk& walk)
    {
        scene.Start();
        walk.RandomMoves(scene.series1, scene.series2, 12);
        scene.series1->AddXY(210, -212, "", clTeeColor);
        scene.series2->AddArrow(210, -212, 230, -187, "", clTeeColor);
    }
};

TEST_P(KeptPictureLookTest, NextPictureIsDrawnWithTheNewLook)
{
    const LookCase& c = GetParam();
    for (const bool byLayout : {false, true}) {
        if (byLayout && !c.line)
            continue;
        SCOPED_TRACE(byLayout ? c.line : "set by code");
        const std::string name = std::string("look_") + c.name + (byLayout ? "_layout" : "_code");
        MapScene scene;
        RandomWalk walk(41);
        Build(scene, walk);
        if (c.prepare)
            c.prepare(scene);
        const QImage before = scene.chart->Picture(641, 505).copy();

        if (byLayout) {
            const auto [component, info] = Target(scene, c.target);
            testing_support::SetFromLayout(*component, *info, c.line);
        } else {
            c.set(scene);
        }
        const QImage after = scene.chart->Picture(641, 505).copy();
        ASSERT_TRUE(SamePicture(after, PlainPicture(*scene.chart, 641, 505), name));
        if (c.visible) {
            EXPECT_NE(after, before) << "the scene does not show the field";
        }

        // The kept picture and what it knows of its owners follow the new look.
        for (int i = 0; i < 3; ++i) {
            walk.RandomMove(scene.series1, scene.series2);
            ASSERT_TRUE(SamePicture(scene.chart->Picture(641, 505), PlainPicture(*scene.chart, 641, 505),
                name + "_move_" + std::to_string(i + 1)));
        }
    }
}

const TColor kOlive = 0x00408080;

INSTANTIATE_TEST_SUITE_P(Fields, KeptPictureLookTest,
    ::testing::Values(
        LookCase{"ChartColor", LookTarget::Chart, "Color = $00408080", [](MapScene& s) { s.chart->Color = kOlive; }},
        LookCase{"BevelOuterLowered", LookTarget::Chart, "BevelOuter = bvLowered",
            [](MapScene& s) { s.chart->BevelOuter = bvLowered; }},
        LookCase{"BevelOuterNone", LookTarget::Chart, "BevelOuter = bvNone",
            [](MapScene& s) { s.chart->BevelOuter = bvNone; }},
        LookCase{"BevelWidth", LookTarget::Chart, "BevelWidth = 3", [](MapScene& s) { s.chart->BevelWidth = 3; }},
        LookCase{"BackWallBrushStyle", LookTarget::Chart, "BackWall.Brush.Style = bsSolid",
            [](MapScene& s) { s.chart->BackWall.Brush.Style = bsSolid; }},
        LookCase{"BackWallBrushColor", LookTarget::Chart, "BackWall.Brush.Color = $00408080",
            [](MapScene& s) { s.chart->BackWall.Brush.Color = kOlive; }, true,
            [](MapScene& s) { s.chart->BackWall.Brush.Style = bsSolid; }},
        // A clear back wall does not show its colour.
        LookCase{"BackWallBrushColorClear", LookTarget::Chart, "BackWall.Brush.Color = $00408080",
            [](MapScene& s) { s.chart->BackWall.Brush.Color = kOlive; }, false},
        LookCase{"LabelFont", LookTarget::Chart, nullptr,
            [](MapScene& s) {
                QFont font = s.chart->LabelFont();
                font.setPixelSize(font.pixelSize() + 5);
                s.chart->SetLabelFont(font);
            }},
        LookCase{"RoomsSeriesColor", LookTarget::Rooms, "SeriesColor = $00408080",
            [](MapScene& s) { s.series1->SeriesColor = kOlive; }},
        LookCase{"RoomsActive", LookTarget::Rooms, "Active = False", [](MapScene& s) { s.series1->Active = false; }},
        LookCase{"RoomsPointerVisible", LookTarget::Rooms, "Pointer.Visible = False",
            [](MapScene& s) { s.series1->Pointer.Visible = false; }},
        LookCase{"RoomsPointerHorizSize", LookTarget::Rooms, "Pointer.HorizSize = 12",
            [](MapScene& s) { s.series1->Pointer.HorizSize = 12; }},
        LookCase{"RoomsPointerVertSize", LookTarget::Rooms, "Pointer.VertSize = 27",
            [](MapScene& s) { s.series1->Pointer.VertSize = 27; }},
        LookCase{"RoomsPointerPenColor", LookTarget::Rooms, nullptr,
            [](MapScene& s) { s.series1->Pointer.Pen.Color = kOlive; }},
        // Squares have a border of one pixel whatever the pen's width.
        LookCase{"RoomsPointerPenWidth", LookTarget::Rooms, "Pointer.Pen.Width = 3",
            [](MapScene& s) { s.series1->Pointer.Pen.Width = 3; }, false},
        LookCase{"ArrowsSeriesColor", LookTarget::Arrows, "SeriesColor = $00408080",
            [](MapScene& s) { s.series2->SeriesColor = kOlive; }},
        LookCase{"ArrowsActive", LookTarget::Arrows, "Active = False", [](MapScene& s) { s.series2->Active = false; }},
        LookCase{"ArrowsPointerHorizSize", LookTarget::Arrows, "Pointer.HorizSize = 18",
            [](MapScene& s) { s.series2->Pointer.HorizSize = 18; }},
        LookCase{"ArrowsPointerVertSize", LookTarget::Arrows, "Pointer.VertSize = 4",
            [](MapScene& s) { s.series2->Pointer.VertSize = 4; }},
        LookCase{"ArrowsPointerPenWidth", LookTarget::Arrows, "Pointer.Pen.Width = 1",
            [](MapScene& s) { s.series2->Pointer.Pen.Width = 1; }},
        // The anchors hold the range: without them it fits the rooms and arrows alone.
        LookCase{
            "AnchorsActive", LookTarget::Anchors, "Active = False", [](MapScene& s) { s.series3->Active = false; }}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}  // namespace
