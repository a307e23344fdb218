// The map at other ratios than 1: every length of the picture scaled, its
// detail drawn at the ratio's own pixels rather than the picture at ratio 1
// enlarged, and the saved file always the picture at ratio 1.

#include "MapScene.h"
#include "PictureRatios.h"
#include "RandomWalk.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kGrey = 0x808080;
constexpr QRgb kGreen = 0x008000;
constexpr QRgb kYellow = 0xFFFF00;

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// How many pixels from (x, y) on, stepping by (dx, dy), are of the colour.
int RunOf(const QImage& image, int x, int y, int dx, int dy, const std::function<bool(QRgb)>& colour)
{
    int n = 0;
    while (image.valid(x, y) && colour(At(image, x, y))) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

std::function<bool(QRgb)> Is(QRgb c)
{
    return [c](QRgb p) { return p == c; };
}

// The lengths of the picture at a ratio, as they are to be seen in it.
struct FootprintCase {
    PictureRatio ratio;
    int square;     // a room's square across
    int border;     // its border
    int thinLine;   // the plot frame, a grid line, a tick's width
    int axisLine;   // the axis line across
    int majorTick;  // a label's tick
    int minorTick;  // a tick between labels
    int pen;        // an arrow's shaft across
};

void PrintTo(const FootprintCase& c, std::ostream* os) { *os << c.ratio.name; }

class PictureFootprintTest : public ::testing::TestWithParam<FootprintCase> {};

TEST_P(PictureFootprintTest, EveryLengthIsScaledAndEachLineKeepsOneWidth)
{
    const FootprintCase& c = GetParam();
    MapScene scene;
    scene.Scale(c.ratio.multiplier, c.ratio.divider);
    scene.Start();
    // A level arrow far from the start room, to measure its shaft across.
    scene.series2->AddArrow(-250, -200, -100, -200, "", clGreen);
    const QSize size = scene.chart->ScreenSize();
    QImage image(size, QImage::Format_RGB32);
    scene.chart->PaintTo(image, ChartPaintMethod::Fast, scene.chart->ScreenRatio());
    const ChartLayout layout = scene.chart->Layout();
    const PlotRect& p = layout.plot;
    auto px = [&](double x) { return layout.x.mapping.ToPixel(x); };
    auto py = [&](double y) { return layout.y.mapping.ToPixel(y); };

    // The start room's square, across its middle row, and its border.
    const int cx = px(0);
    const int cy = py(0);
    auto room = [](QRgb q) { return q == kYellow || q == kBlack; };
    const int left = cx - RunOf(image, cx, cy, -1, 0, room) + 1;
    EXPECT_EQ(RunOf(image, left, cy, 1, 0, room), c.square);
    EXPECT_EQ(RunOf(image, left, cy, 1, 0, Is(kBlack)), c.border);
    EXPECT_EQ(RunOf(image, cx, cy - c.square / 2, 0, 1, Is(kBlack)), c.border);

    // The frame on the right, on a row between grid lines; the axis line
    // at the bottom, on a column between ticks.
    EXPECT_EQ(RunOf(image, p.right, py(30), -1, 0, Is(kBlack)), c.thinLine);
    const int below = RunOf(image, px(5), p.bottom, 0, 1, Is(kBlack));
    const int above = RunOf(image, px(5), p.bottom, 0, -1, Is(kBlack));
    EXPECT_EQ(below + above - 1, c.axisLine);

    // The ticks of the left axis: at the label 0 and a quarter of a step on.
    const int axisLeft = p.left - RunOf(image, p.left, py(30), -1, 0, Is(kBlack));
    EXPECT_EQ(RunOf(image, axisLeft, py(0), -1, 0, Is(kGrey)), c.majorTick);
    EXPECT_EQ(RunOf(image, axisLeft, py(layout.y.step / 4), -1, 0, Is(kGrey)), c.minorTick);

    // The arrow's shaft across, halfway along.
    const int sx = px(-175);
    const int sy = py(-200);
    const int up = RunOf(image, sx, sy, 0, -1, Is(kGreen));
    EXPECT_EQ(up + RunOf(image, sx, sy, 0, 1, Is(kGreen)) - 1, c.pen);

    // Every vertical grid line and every tick of the left axis as wide as the thin line.
    for (double v : layout.x.labels) {
        const int x = px(v);
        if (x <= p.left + c.thinLine || x >= p.right - c.thinLine)
            continue;
        int columns = 0;
        for (int dx = -c.thinLine; dx <= c.thinLine; ++dx) {
            bool grey = false;
            for (int y = p.InsideTop(); y < p.InsideTop() + 4 * c.thinLine; ++y)
                grey = grey || At(image, x + dx, y) == kGrey;
            columns += grey;
        }
        EXPECT_EQ(columns, c.thinLine) << "grid line at " << v;
    }
    for (double v : layout.y.labels) {
        const int y = py(v);
        int rows = 0;
        for (int dy = -c.thinLine; dy <= c.thinLine; ++dy)
            rows += At(image, axisLeft - 1, y + dy) == kGrey;
        EXPECT_EQ(rows, c.thinLine) << "tick at " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, PictureFootprintTest,
    ::testing::Values(FootprintCase{{"1", 1, 1}, 41, 1, 1, 2, 4, 2, 4},
        FootprintCase{{"1_04", 26, 25}, 43, 1, 1, 2, 4, 2, 4}, FootprintCase{{"1_25", 5, 4}, 51, 1, 1, 3, 5, 3, 5},
        FootprintCase{{"1_5", 3, 2}, 61, 2, 2, 3, 6, 3, 6}, FootprintCase{{"2", 2, 1}, 81, 2, 2, 4, 8, 4, 8},
        FootprintCase{{"3", 3, 1}, 121, 3, 3, 6, 12, 6, 12}),
    [](const ::testing::TestParamInfo<FootprintCase>& info) { return std::string(info.param.ratio.name); });

// The aligned 2 x 2 blocks of a box whose four pixels are not all alike: a
// picture at ratio 1 doubled has none.
int UnevenBlocks(const QImage& image, const QRect& box)
{
    int n = 0;
    for (int y = box.top() & ~1; y + 1 <= box.bottom(); y += 2)
        for (int x = box.left() & ~1; x + 1 <= box.right(); x += 2) {
            const QRgb a = At(image, x, y);
            n += a != At(image, x + 1, y) || a != At(image, x, y + 1) || a != At(image, x + 1, y + 1);
        }
    return n;
}

TEST(PictureRatioTest, AtRatio2TheLabelsAndBarbsHaveDetailOfTheirOwn)
{
    MapScene scene;
    scene.Scale(2, 1);
    scene.Start();
    scene.series2->AddArrow(0, 0, 20, 25, "", clGreen);
    const QSize size = scene.chart->ScreenSize();
    ASSERT_EQ(size, QSize(1282, 1010));
    QImage image(size, QImage::Format_RGB32);
    scene.chart->PaintTo(image, ChartPaintMethod::Fast, 2);
    const ChartLayout layout = scene.chart->Layout();
    // The left labels, and the arrow's head around its tip.
    const QRect labels(0, layout.plot.top, layout.plot.left - 12, layout.plot.bottom - layout.plot.top);
    const int tipX = layout.x.mapping.ToPixel(20);
    const int tipY = layout.y.mapping.ToPixel(25);
    const QRect head(tipX - 24, tipY - 4, 24, 28);
    EXPECT_GT(UnevenBlocks(image, labels), 100);
    EXPECT_GT(UnevenBlocks(image, head), 4);
}

// The saved file of one map, drawn on a chart scaled by multiplier / divider.
QByteArray SavedAt(int multiplier, int divider)
{
    MapScene scene;
    scene.Scale(multiplier, divider);
    scene.Start();
    RandomWalk walk(5);
    walk.RandomMoves(scene.series1, scene.series2, 30);
    // The picture on screen is drawn first, at the chart's ratio.
    const QSize size = scene.chart->ScreenSize();
    EXPECT_EQ(scene.chart->Picture(size.width(), size.height(), scene.chart->ScreenRatio()).size(), size);
    const QString path = testing_support::MakeTempDir() + "/1.bmp";
    scene.chart->SaveToBitmapFile(path.toStdString());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(PictureRatioTest, TheSavedFileIsThePictureAtRatio1WhateverTheScreen)
{
    const QByteArray atOne = SavedAt(1, 1);
    ASSERT_FALSE(atOne.isEmpty());
    EXPECT_EQ(QImage::fromData(atOne).size(), QSize(641, 505));
    // A screen at scale 2, and a form scaled for a desktop's 120 dots per inch
    // (its line height 16 pixels for the layout's 13).
    EXPECT_TRUE(SavedAt(2, 1) == atOne);
    EXPECT_TRUE(SavedAt(16, 13) == atOne);
    EXPECT_TRUE(SavedAt(5, 4) == atOne);
}

}  // namespace
