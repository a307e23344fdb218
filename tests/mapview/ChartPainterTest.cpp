// The picture of the map view, checked pixel by pixel on small scenes.

#include "mapview/painter/ChartPainter.h"
#include "MapScene.h"
#include "RandomWalk.h"
#include "mapview/painter/ArrowPass.h"

#include "forms/SysUtils.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

using testing_support::SamePicture;

namespace {

QImage Draw(TChart& chart, ChartPaintMethod method = ChartPaintMethod::Fast, int width = 641, int height = 505)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    chart.PaintTo(image, method);
    return image;
}

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

constexpr QRgb kYellow = 0xFFFF00;
constexpr QRgb kWhite = 0xFFFFFF;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kRed = 0xFF0000;
constexpr QRgb kBlue = 0x0000FF;
constexpr QRgb kFace = 0xF0F0F0;

}  // namespace

// The square of a room: 41 x 41, a black border, its colour inside.
void ExpectSquare(const QImage& image, int cx, int cy, QRgb color)
{
    for (int y = cy - 20; y <= cy + 20; ++y)
        for (int x = cx - 20; x <= cx + 20; ++x) {
            const bool border = x == cx - 20 || x == cx + 20 || y == cy - 20 || y == cy + 20;
            ASSERT_EQ(At(image, x, y), border ? kBlack : color) << x << "," << y;
        }
}

struct Scene : MapScene {
    Scene() { Start(); }
    ChartLayout Layout() const { return chart->Layout(); }
    int Px(double x) const { return Layout().x.mapping.ToPixel(x); }
    int Py(double y) const { return Layout().y.mapping.ToPixel(y); }
};

TEST(ChartPainterTest, StartShowsOneYellowSquareInTheMiddleAndAxesFromMinus300To300)
{
    Scene scene;
    const ChartLayout layout = scene.Layout();
    const QImage image = Draw(*scene.chart);
    const PlotRect& p = layout.plot;
    EXPECT_EQ(layout.x.mapping.range, (AxisRange{-300, 300}));
    EXPECT_EQ(layout.y.mapping.range, (AxisRange{-300, 300}));
    EXPECT_EQ(layout.x.labels.front(), -300);
    EXPECT_EQ(layout.x.labels.back(), 300);

    const int cx = scene.Px(0);
    const int cy = scene.Py(0);
    EXPECT_LE(std::abs(cx - (p.left + p.right) / 2), 1);
    EXPECT_LE(std::abs(cy - (p.top + p.bottom) / 2), 1);
    ExpectSquare(image, cx, cy, kYellow);

    // Background and raised bevel; the plot frame black; inside not filled.
    EXPECT_EQ(At(image, 5, 5), kFace);
    EXPECT_EQ(At(image, 0, 100), kWhite);
    EXPECT_EQ(At(image, 100, 0), kWhite);
    EXPECT_EQ(At(image, 640, 100), 0xA0A0A0u);
    EXPECT_EQ(At(image, 100, 504), 0xA0A0A0u);
    for (int x = p.left; x <= p.right; ++x) {
        EXPECT_EQ(At(image, x, p.top), kBlack);
        EXPECT_EQ(At(image, x, p.bottom), kBlack);
    }
    for (int y = p.top; y <= p.bottom; ++y) {
        EXPECT_EQ(At(image, p.right, y), kBlack);
        EXPECT_EQ(At(image, p.left - 1, y), kBlack);  // the 2-pixel axis line
    }
    // Inside: only the face, the grey grid and the square.
    int yellow = 0;
    for (int y = p.top + 1; y < p.bottom; ++y)
        for (int x = p.left + 1; x < p.right; ++x) {
            const QRgb c = At(image, x, y);
            ASSERT_TRUE(c == kFace || c == 0x808080u || c == kYellow || c == kBlack) << x << "," << y;
            yellow += c == kYellow;
        }
    EXPECT_EQ(yellow, 39 * 39);
    // Labels are drawn left of the left axis: some black text there.
    int text = 0;
    for (int y = p.top - 6; y <= p.bottom + 6; ++y)
        for (int x = 19; x < p.left - 6; ++x)
            text += At(image, x, y) == kBlack;
    EXPECT_GT(text, 100);
}

TEST(ChartPainterTest, LabelFontIsArialEightPointAsLiberationSans)
{
    Scene scene;
    const QFont font = scene.chart->LabelFont();
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans");
    EXPECT_TRUE(font.styleStrategy() & QFont::NoAntialias);
}

// Markers added in order; the one painted over the others is seen at the probe.
struct OrderCase {
    const char* name;
    std::vector<std::tuple<double, double, TColor>> markers;
    int probeX, probeY;  // chart offsets in pixels from (0, 0)
    QRgb seen;
};

class ChartPainterOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ChartPainterOrderTest, LaterOrGreaterXOnTop)
{
    const OrderCase& c = GetParam();
    Scene scene;
    for (const auto& [x, y, color] : c.markers)
        scene.series1->AddXY(x, y, "", color);
    for (auto method : {ChartPaintMethod::Fast, ChartPaintMethod::Plain}) {
        const QImage image = Draw(*scene.chart, method);
        EXPECT_EQ(At(image, scene.Px(0) + c.probeX, scene.Py(0) + c.probeY), c.seen) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Markers, ChartPainterOrderTest,
    ::testing::Values(OrderCase{"SamePlaceLastAddedWins", {{0, 0, clWhite}}, 0, 0, kWhite},
        OrderCase{"SamePlaceThree", {{0, 0, clBlue}, {0, 0, clBlack}, {0, 0, clYellow}}, 5, 5, kYellow},
        OrderCase{"GreaterXOnTopThoughAddedFirst", {{21, 0, clBlue}, {0, 0, clWhite}}, 15, 0, kBlue},
        OrderCase{"SmallerXUnderThoughAddedLast", {{21, 0, clBlue}, {-21, 0, clWhite}}, -15, 0, kYellow},
        OrderCase{"EqualXLaterOnTop", {{0, 21, clRed}, {0, -21, clBlue}}, 0, 0, kBlue},
        OrderCase{"EqualXLaterOnTopOtherWay", {{0, -21, clBlue}, {0, 21, clRed}}, 0, 0, kRed},
        OrderCase{"BorderOfTheTopSquareIsBlack", {{21, 0, clBlue}}, 0, 0, kBlack}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartPainterTest, ArrowsLieOverEveryMarkerAlsoOneAddedAfterThem)
{
    Scene scene;
    scene.series2->AddArrow(0, 0, 100, 0, "", clRed);
    scene.series1->AddXY(42, 0, "", clBlue);  // after the arrow, on its shaft
    scene.series2->AddArrow(0, 0, 0, 100, "", clGreen);
    scene.series2->AddArrow(0, 0, 0, 100, "", clRed);  // same shape, later: covers the green one
    for (auto method : {ChartPaintMethod::Fast, ChartPaintMethod::Plain}) {
        const QImage image = Draw(*scene.chart, method);
        EXPECT_EQ(At(image, scene.Px(42), scene.Py(0)), kRed);
        EXPECT_EQ(At(image, scene.Px(42), scene.Py(0) - 10), kBlue);
        EXPECT_EQ(At(image, scene.Px(0), scene.Py(50)), kRed);
        EXPECT_EQ(At(image, scene.Px(0), scene.Py(0)), kRed);  // over the yellow start
    }
}

// The pixels of a single arrow drawn on a white image.
QImage ArrowImage(int sx, int sy, int ex, int ey)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawArrow(painter, sx, sy, ex, ey, qRgb(255, 0, 0), 4, 10, 10);
    return image;
}

TEST(ChartPainterTest, ArrowIsAShaftAndTwoBarbsThatShortenBelowTenPixels)
{
    // East, 60 pixels: the shaft 4 wide along y = 100, the barbs ending 10 back and 5 aside.
    QImage image = ArrowImage(40, 100, 100, 100);
    for (int x = 40; x <= 100; ++x) {
        EXPECT_EQ(At(image, x, 100), kRed) << x;
        EXPECT_EQ(At(image, x, 99), kRed) << x;
    }
    EXPECT_EQ(At(image, 70, 96), kWhite);  // 4 wide, no more
    EXPECT_EQ(At(image, 70, 104), kWhite);
    EXPECT_EQ(At(image, 90, 95), kRed);
    EXPECT_EQ(At(image, 90, 105), kRed);
    EXPECT_EQ(At(image, 86, 94), kWhite);  // not a filled triangle, and no further back
    EXPECT_EQ(At(image, 95, 95), kWhite);  // open V: between the barbs and the shaft
    // 6 pixels long: the barbs go back only to the start.
    image = ArrowImage(100, 100, 106, 100);
    EXPECT_EQ(At(image, 100, 95), kRed);
    EXPECT_EQ(At(image, 100, 105), kRed);
    EXPECT_EQ(At(image, 96, 95), kWhite);
    EXPECT_EQ(At(image, 97, 105), kWhite);
    // No length: nothing at all.
    image = ArrowImage(100, 100, 100, 100);
    QImage white(200, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(SamePicture(image, white, "no_length"));
}

TEST(ChartPainterTest, ArrowShapeMovesWithItsStart)
{
    // The fast drawing keeps each shape once and copies it; that needs QPainter's
    // output to be the same wherever the shape is drawn.
    const int shapes[][2] = {
        {1, 0}, {0, 1}, {1, 1}, {-1, 2}, {3, -2}, {19, -25}, {-20, 24}, {40, 0}, {7, 13}, {-33, -41}};
    for (const auto& d : shapes) {
        const QImage at = ArrowImage(60, 60, 60 + d[0], 60 + d[1]);
        for (int ox : {-7, 0, 13, 37})
            for (int oy : {-11, 0, 1, 29}) {
                const QImage moved = ArrowImage(60 + ox, 60 + oy, 60 + ox + d[0], 60 + oy + d[1]);
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 200; ++x) {
                        const int fx = x - ox, fy = y - oy;
                        if (fx < 0 || fy < 0 || fx >= 200 || fy >= 200)
                            continue;
                        ASSERT_EQ(At(moved, x, y), At(at, fx, fy)) << d[0] << "," << d[1] << " by " << ox << "," << oy;
                    }
            }
    }
}

TEST(ChartPainterTest, ZeroLengthArrowDrawsNothingInTheView)
{
    Scene scene;
    const QImage before = Draw(*scene.chart);
    scene.series2->AddArrow(0, 0, 0, 0, "", clRed);
    scene.series2->AddArrow(0, 0, 0.3, 0.3, "", clGreen);  // both ends on one pixel
    EXPECT_TRUE(SamePicture(Draw(*scene.chart), before, "fast"));
    EXPECT_TRUE(SamePicture(Draw(*scene.chart, ChartPaintMethod::Plain), before, "plain"));
}

TEST(ChartPainterTest, RangeGrowsToTheNewRoomWhoseSquareTheEdgeCutsInHalf)
{
    Scene scene;
    scene.series1->AddXY(336, 0, "", clYellow);
    const ChartLayout layout = scene.Layout();
    EXPECT_EQ(layout.x.mapping.range, (AxisRange{-300, 336}));
    const int cx = scene.Px(336);
    const int cy = scene.Py(0);
    EXPECT_EQ(cx, layout.plot.right);
    for (auto method : {ChartPaintMethod::Fast, ChartPaintMethod::Plain}) {
        const QImage image = Draw(*scene.chart, method);
        EXPECT_EQ(At(image, cx - 20, cy), kBlack);
        for (int x = cx - 19; x < cx; ++x)
            EXPECT_EQ(At(image, x, cy), kYellow) << x;
        EXPECT_EQ(At(image, cx, cy), kBlack);     // the frame
        EXPECT_EQ(At(image, cx + 1, cy), kFace);  // nothing beyond it
        EXPECT_EQ(At(image, cx + 10, cy), kFace);
    }
}

TEST(ChartPainterTest, SquaresAndArrowsAreClippedToTheInsideOfTheFrame)
{
    Scene scene;
    scene.series1->AddXY(-300, 300, "", clBlue);         // on the top left corner
    scene.series1->AddXY(300, -300, "", clBlue);         // on the bottom right corner
    scene.series2->AddArrow(250, 0, 300, 0, "", clRed);  // tip on the right edge
    const ChartLayout layout = scene.Layout();
    const PlotRect& p = layout.plot;
    for (auto method : {ChartPaintMethod::Fast, ChartPaintMethod::Plain}) {
        const QImage image = Draw(*scene.chart, method);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = At(image, x, y);
                if (c == kBlue || c == kRed) {
                    ASSERT_TRUE(x > p.left && x < p.right && y > p.top && y < p.bottom) << x << "," << y;
                }
            }
        EXPECT_EQ(At(image, p.left + 1, p.top + 1), kBlue);
        EXPECT_EQ(At(image, p.right - 1, p.bottom - 1), kBlue);
        EXPECT_EQ(At(image, p.right - 1, scene.Py(0)), kRed);
        EXPECT_EQ(At(image, p.right, scene.Py(0)), kBlack);
        EXPECT_EQ(At(image, p.right + 3, scene.Py(0)), kFace);
    }
}

TEST(ChartPainterTest, RepaintWithNothingChangedOnlyCopies)
{
    Scene scene;
    const qint64 first = scene.chart->Picture(641, 505).cacheKey();
    EXPECT_EQ(scene.chart->Picture(641, 505).cacheKey(), first);
    scene.series1->AddXY(42, 0, "", clWhite);
    const QImage& changed = scene.chart->Picture(641, 505);
    EXPECT_NE(changed.cacheKey(), first);
    EXPECT_TRUE(SamePicture(changed, Draw(*scene.chart)));
    const qint64 second = changed.cacheKey();
    EXPECT_EQ(scene.chart->Picture(641, 505).cacheKey(), second);
    EXPECT_EQ(scene.chart->Picture(700, 505).width(), 700);  // another size: drawn anew
}

TEST(ChartPainterTest, SavedBitmapIsTheChartsOwnSizeAndPicture)
{
    Scene scene;
    scene.series2->AddArrow(0, 0, 20, 25, "", clRed);
    scene.chart->Widget()->resize(900, 700);  // a window resized: the file keeps the chart's size
    const QString path = testing_support::MakeTempDir() + "/1.bmp";
    scene.chart->SaveToBitmapFile(path.toStdString());
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(641, 505));
    EXPECT_TRUE(SamePicture(saved.convertToFormat(QImage::Format_RGB32), Draw(*scene.chart)));
}

TEST(ChartPainterTest, SavingToAFolderThatIsNotThereRaisesCannotCreate)
{
    Scene scene;
    const std::string path = (testing_support::MakeTempDir() + "/missing/1.bmp").toStdString();
    try {
        scene.chart->SaveToBitmapFile(path);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + path);
    }
}

// The fast drawing skips and composes; the plain one paints everything in
// order. They must give the same pixels, fitted and zoomed, on walks of
// several sizes.
struct WalkCase {
    int moves;
    std::uint64_t seed;
    bool zoomed;
};

class ChartPainterWalkTest : public ::testing::TestWithParam<WalkCase> {};

std::string WalkName(const ::testing::TestParamInfo<WalkCase>& info)
{
    return (info.param.zoomed ? "Zoomed" : "Fitted") + std::to_string(info.param.moves);
}

TEST_P(ChartPainterWalkTest, FastEqualsPlain)
{
    const WalkCase c = GetParam();
    MapScene scene;
    scene.Start();
    RandomWalk walk(c.seed);
    walk.RandomMoves(scene.series1, scene.series2, c.moves);
    if (c.zoomed) {
        const ChartLayout layout = scene.chart->Layout();
        const int x = layout.x.mapping.ToPixel(walk.X());
        const int y = layout.y.mapping.ToPixel(walk.Y());
        scene.chart->ZoomRect(x - 30, y - 25, x + 40, y + 30);
    }
    const QImage fast = Draw(*scene.chart, ChartPaintMethod::Fast);
    const QImage plain = Draw(*scene.chart, ChartPaintMethod::Plain);
    EXPECT_TRUE(SamePicture(fast, plain)) << c.moves << " moves";
    // A second paint with the same painter, its shapes cached, gives the same.
    EXPECT_TRUE(SamePicture(Draw(*scene.chart, ChartPaintMethod::Fast), fast, "second_paint"));
}

INSTANTIATE_TEST_SUITE_P(Walks, ChartPainterWalkTest,
    ::testing::Values(WalkCase{0, 1, false}, WalkCase{3, 1, false}, WalkCase{40, 2, false}, WalkCase{300, 3, false},
        WalkCase{2000, 4, false}, WalkCase{20000, 5, false}, WalkCase{300, 6, true}, WalkCase{20000, 7, true}),
    WalkName);
// More squares than the fast drawing lists: they go through its grid.
INSTANTIATE_TEST_SUITE_P(BigWalks, ChartPainterWalkTest, ::testing::Values(WalkCase{40000, 8, false}), WalkName);
