// The painter on its own, in a program that does not link the chart: a
// description made here, drawn in both ways, and the look it asks for where
// it should show.

#include "forms/QtColor.h"
#include "mapview/painter/ChartPainter.h"
#include "support/Pictures.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using testing_support::SamePicture;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 160;
constexpr TColor kAqua = 0x00FFFF00;
constexpr TColor kLime = 0x0000FF00;
constexpr TColor kFuchsia = 0x00FF00FF;

// Two squares, one in the series' own colour, and an arrow east from the first.
struct Points {
    PointOrder squares{1};
    PointOrder arrows{3};
    Points()
    {
        const double first[] = {0};
        const double second[] = {1};
        squares.Insert(0, first, clYellow);
        squares.Insert(1, second, clTeeColor);
        const double east[] = {0, 1, 0};
        arrows.Insert(0, east, clBlue);
    }
};

struct LookCase {
    const char* name;
    Bevel bevel;
    bool backWallSolid;
    TColor color;
    TColor backWallColor;
};

ChartDescription Describe(const Points& points, const LookCase& look)
{
    ChartDescription d;
    d.ranges = {{-1, 2}, {-1, 2}};
    d.labelFont = ChartLabelFont();
    d.bevelOuter = look.bevel;
    d.backWallSolid = look.backWallSolid;
    d.color = look.color;
    d.backWallColor = look.backWallColor;

    SeriesDescription squares;
    squares.marks = SeriesMarks::Squares;
    squares.order = &points.squares;
    squares.seriesColor = clRed;
    squares.x = {true, 0, 1};
    squares.y = {true, 0, 1};
    SeriesDescription arrows = squares;
    arrows.marks = SeriesMarks::Arrows;
    arrows.order = &points.arrows;
    arrows.penWidth = 2;
    arrows.horizSize = arrows.vertSize = 5;
    arrows.endX = {true, 1, 1};
    arrows.endY = {true, 0, 0};
    arrows.reachX = 1;
    // A series without marks is skipped, whatever it holds.
    SeriesDescription anchors = squares;
    anchors.marks = SeriesMarks::None;
    d.series = {anchors, squares, arrows};
    return d;
}

QImage Paint(const ChartDescription& d, ChartPaintMethod method)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    ChartPainter().Paint(image, d, method);
    return image;
}

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
QRgb Rgb(TColor color) { return ToQRgb(color) & 0xFFFFFF; }

class PainterAloneTest : public ::testing::TestWithParam<LookCase> {};

const LookCase kLooks[] = {
    {"RaisedSolid", Bevel::Raised, true, clBtnFace, clWhite},
    {"LoweredSolid", Bevel::Lowered, true, clSilver, kAqua},
    {"NoBevelClearWall", Bevel::None, false, kLime, clWhite},
};

INSTANTIATE_TEST_SUITE_P(Looks, PainterAloneTest, ::testing::ValuesIn(kLooks),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(PainterAloneTest, FastEqualsPlainAndShowsTheLook)
{
    const LookCase& look = GetParam();
    const Points points;
    const ChartDescription d = Describe(points, look);
    const QImage fast = Paint(d, ChartPaintMethod::Fast);
    ASSERT_TRUE(SamePicture(fast, Paint(d, ChartPaintMethod::Plain)));

    const ChartLayout layout = ComputeLayout(kWidth, kHeight, d.ranges, MetricsOf(d.labelFont));
    // down: pixels below the point, off the arrow's shaft.
    const auto px = [&](double x, double y, int down = 0) {
        return At(fast, layout.x.mapping.ToPixel(x), layout.y.mapping.ToPixel(y) + down);
    };
    EXPECT_EQ(px(0, 0, 2), Rgb(clYellow));
    EXPECT_EQ(px(1, 1), Rgb(clRed)) << "a point in clTeeColor takes the series' colour";
    EXPECT_EQ(px(0.5, 0), Rgb(clBlue)) << "the arrow's shaft";
    EXPECT_EQ(px(-0.5, 1.5), Rgb(look.backWallSolid ? look.backWallColor : look.color));

    const QRgb corner = look.bevel == Bevel::None ? Rgb(look.color)
        : look.bevel == Bevel::Raised             ? Rgb(clBtnHighlight)
                                                  : Rgb(clBtnShadow);
    EXPECT_EQ(At(fast, 0, 0), corner);
    EXPECT_EQ(At(fast, kWidth / 2, 3), Rgb(look.color));
}

// Points added to a kept picture: the description alone tells the painter
// which owner lies over which.
TEST(PainterAloneAddTest, AddedPointsMatchAWholePaint)
{
    Points points;
    ChartDescription d = Describe(points, kLooks[0]);
    QImage kept(kWidth, kHeight, QImage::Format_RGB32);
    PictureOwners owners;
    ChartPainter painter;
    painter.Paint(kept, d, ChartPaintMethod::Fast, &owners);
    ASSERT_TRUE(owners.valid);

    // Under the first square, then over it: the order of X decides.
    const double under[] = {0};
    points.squares.Insert(-0.01, under, clGreen);
    const double over[] = {0};
    points.squares.Insert(0.01, over, kFuchsia);
    d.series[1].x = {true, -0.01, 1};
    painter.PaintAdded(kept, d, owners, {0, 2, 1});
    EXPECT_TRUE(SamePicture(kept, Paint(d, ChartPaintMethod::Plain)));
}

}  // namespace
