// The fast drawing takes other paths past each of its limits; every one of
// them must give the pixels of the plain drawing. Deep zooms must keep an
// arrow on the line that the mapping gives.

#include "DirectionSteps.h"
#include "MapScene.h"
#include "PictureRatios.h"
#include "RandomWalk.h"
#include "SplitMix64.h"
#include "mapview/painter/ArrowPass.h"
#include "mapview/painter/ChartPainter.h"
#include "mapview/painter/FittedIndex.h"
#include "mapview/painter/PaintSupport.h"
#include "mapview/painter/SquarePass.h"
#include "support/Pictures.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// The chart's picture at the ratio it shows at on its screen.
QImage Draw(const TChart& chart, ChartPaintMethod method, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    chart.PaintTo(image, method, chart.ScreenRatio());
    return image;
}

using testing_support::SamePicture;
using testing_support::WritePictures;

// The fast drawing is the actual picture, the plain one the expected: a
// whole paint, and a second one of the same view from the marks it kept.
::testing::AssertionResult FastEqualsPlain(const TChart& chart, int width, int height, const std::string& what = {})
{
    const QImage plain = Draw(chart, ChartPaintMethod::Plain, width, height);
    for (const char* paint : {"whole", "kept"}) {
        const QImage fast = Draw(chart, ChartPaintMethod::Fast, width, height);
        const std::string name = what.empty() ? std::string(paint) : what + "_" + paint;
        if (::testing::AssertionResult same = SamePicture(fast, plain, name); !same)
            return same << " (" << paint << ")";
    }
    return ::testing::AssertionSuccess();
}

// A place on the whole-number lattice of the start range, row by row, that
// skips the start room so that it stays shown.
std::pair<int, int> LatticePlace(int i, int columns, int step)
{
    const int skip = (300 / step) * columns + 300 / step;  // the index that lands on (0, 0)
    if (i >= skip)
        ++i;
    return {-300 + step * (i % columns), -300 + step * (i / columns)};
}

// n shown squares in all, the start room's among them, each at its own place.
void Squares(MapScene& scene, int n)
{
    const TColor colors[] = {clWhite, clBlue, clBlack, clYellow};
    const int step = n > 9000 ? 1 : 6;
    const int columns = 600 / step + 1;
    for (int i = 0; i + 1 < n; ++i) {
        const auto [x, y] = LatticePlace(i, columns, step);
        scene.series1->AddXY(x, y, "", colors[i % 4]);
    }
}

// About 30 pixels per room step, the start room in the middle.
void ZoomOntoStart(MapScene& scene, int half = 60)
{
    const ChartLayout layout = scene.chart->Layout();
    const int x = layout.x.mapping.ToPixel(0);
    const int y = layout.y.mapping.ToPixel(0);
    scene.chart->ZoomRect(x - half, y - half, x + half, y + half);
}

// Arrows from near the start room whose shapes measure exactly length pixels
// across or down, in several directions, with the same shape more than once.
void ArrowsOfLength(MapScene& scene, int length)
{
    const ChartLayout layout = scene.chart->Layout();
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    const int x0 = mx.ToPixel(0);
    const int y0 = my.ToPixel(0);
    const int shapes[][2] = {{length, 0}, {-length, length / 2}, {length / 3, -length}, {0, length}, {length, length}};
    const TColor colors[] = {clRed, clGreen};
    int n = 0;
    for (const auto& shape : shapes)
        for (int place = 0; place < 3; ++place) {
            // Start pixels near the middle, so that a shape shows at least in part.
            const int sx = x0 - shape[0] / 2 + 7 * place;
            const int sy = y0 - shape[1] / 2 + 5 * place;
            scene.series2->AddArrow(mx.FromPixel(sx), my.FromPixel(sy), mx.FromPixel(sx + shape[0]),
                my.FromPixel(sy + shape[1]), "", colors[n++ % 2]);
        }
}

// Short arrows stacked on one start, each shape twice, in other colours.
void ShortArrows(MapScene& scene, int length)
{
    const ChartLayout layout = scene.chart->Layout();
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    const int x0 = mx.ToPixel(0);
    const int y0 = my.ToPixel(0);
    const TColor colors[] = {clRed, clGreen, clBlue};
    int n = 0;
    for (int round = 0; round < 2; ++round)
        for (int dy = -length; dy <= length; dy += length)
            for (int dx = -length; dx <= length; dx += length)
                for (int start : {0, 30}) {
                    scene.series2->AddArrow(mx.FromPixel(x0 + start), my.FromPixel(y0), mx.FromPixel(x0 + start + dx),
                        my.FromPixel(y0 + dy), "", colors[n++ % 3]);
                }
}

// Arrows whose end lies at the given pixel, far right of the view.
void FarEnd(MapScene& scene, int endPixel)
{
    ZoomOntoStart(scene, 20);
    const ChartLayout layout = scene.chart->Layout();
    const AxisMapping& mx = layout.x.mapping;
    const AxisMapping& my = layout.y.mapping;
    const int y0 = my.ToPixel(0);
    scene.series2->AddArrow(0, 0, mx.FromPixel(endPixel), my.FromPixel(y0 - endPixel / 4), "", clRed);
    scene.series2->AddArrow(mx.FromPixel(endPixel), 0, mx.FromPixel(mx.ToPixel(0) + 3), 0, "", clGreen);
}

void Walk(MapScene& scene, int moves, bool zoomed)
{
    RandomWalk walk(static_cast<std::uint64_t>(moves) + 11);
    walk.RandomMoves(scene.series1, scene.series2, moves);
    if (zoomed)
        ZoomOntoStart(scene, 90);
}

// A walk that keeps within side rooms of the start each way, so that it
// comes back to every room and passage again and again, on a grid of unit
// times the rooms' step moved by offset: a unit that is not whole gives
// coordinates that are not whole numbers.
void BoxWalk(MapScene& scene, int moves, int side, double unit, double offset)
{
    // The grid steps in rooms, and the arrows' ends in rooms too.
    const auto stepX = [](int k) { return kDirectionSteps[k].stepX / 42; };
    const auto stepY = [](int k) { return kDirectionSteps[k].stepY / 53; };
    const TColor roomColors[] = {clWhite, clBlue, clBlack, clWhite};
    SplitMix64 random(static_cast<std::uint64_t>(moves) * 7 + side);
    auto px = [&](double steps) { return offset + unit * 42 * steps; };
    auto py = [&](double steps) { return offset + unit * 53 * steps; };
    int x = 0;
    int y = 0;
    for (int m = 0; m < moves; ++m) {
        const std::uint64_t r = random.Next();
        int taken = static_cast<int>(r % 8);
        if (std::abs(x + stepX(taken)) > side || std::abs(y + stepY(taken)) > side)
            taken = 7 - taken;  // the opposite direction, back into the box
        scene.series1->AddXY(px(x), py(y), "", roomColors[(r >> 8) % 4]);
        for (int k = 0; k < 8; ++k)
            if (k == taken || (r >> (12 + k) & 1))
                scene.series2->AddArrow(px(x), py(y), px(x + kDirectionSteps[k].arrowX / 42.0),
                    py(y + kDirectionSteps[k].arrowY / 53.0), "", k == taken ? clGreen : clRed);
        x += stepX(taken);
        y += stepY(taken);
        scene.series1->AddXY(px(x), py(y), "", clYellow);
    }
}

struct LimitCase {
    const char* name;
    std::function<void(MapScene&)> build;
    int width = 641;
    int height = 505;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// Each case at each ratio: the chart scaled as a form scales it, the case
// built in the pixels of its picture there.
class PaintLimitTest : public ::testing::TestWithParam<std::tuple<LimitCase, PictureRatio>> {};

TEST_P(PaintLimitTest, FastEqualsPlain)
{
    const LimitCase& c = std::get<0>(GetParam());
    const PictureRatio& ratio = std::get<1>(GetParam());
    MapScene scene;
    scene.Scale(ratio.multiplier, ratio.divider);
    scene.Start();
    c.build(scene);
    EXPECT_TRUE(
        FastEqualsPlain(*scene.chart, ScaledLength(c.width, ratio.Value()), ScaledLength(c.height, ratio.Value())));
}

const int kDirect = SquarePass::kDirectMarkerLimit;
const int kListed = static_cast<int>(SquarePass::kListedMarkers);
const int kStamp = ArrowPass::kLargestStamp;
const int kNear = ArrowPass::kSmallShape;
const int kSeen = ArrowPass::kSeenShape;
const int kCoordinate = static_cast<int>(kDirectCoordinate);
const int kTabled = static_cast<int>(painting::PixelTable::kAlwaysMade);

LimitCase OnlySquares(const char* name, int n)
{
    return {name, [n](MapScene& s) { Squares(s, n); }};
}
LimitCase ZoomedArrows(const char* name, int length)
{
    return {name, [length](MapScene& s) {
                ZoomOntoStart(s);
                ArrowsOfLength(s, length);
            }};
}
LimitCase FittedArrows(const char* name, int length)
{
    return {name, [length](MapScene& s) { ArrowsOfLength(s, length); }};
}
LimitCase Stacked(const char* name, int length)
{
    return {name, [length](MapScene& s) { ShortArrows(s, length); }};
}
LimitCase FarArrow(const char* name, int endPixel)
{
    return {name, [endPixel](MapScene& s) { FarEnd(s, endPixel); }};
}
LimitCase Sized(const char* name, int width, int height, int moves, bool zoomed)
{
    return {name, [moves, zoomed](MapScene& s) { Walk(s, moves, zoomed); }, width, height};
}
LimitCase Revisits(const char* name, int moves, int side, double unit, double offset, int zoomHalf)
{
    return {name, [=](MapScene& s) {
                BoxWalk(s, moves, side, unit, offset);
                if (zoomHalf > 0)
                    ZoomOntoStart(s, zoomHalf);
            }};
}
// Whole numbers first, then a column widens to fractions with many places
// in it, and the walk comes back to them.
LimitCase WidenedWithRevisits(const char* name, int zoomHalf)
{
    return {name, [=](MapScene& s) {
                BoxWalk(s, 1500, 2, 1, 0);
                s.series1->AddXY(0, 0.5, "", clBlue);
                s.series2->AddArrow(0, 0, 20.5, 25, "", clRed);
                BoxWalk(s, 1500, 2, 1, 0);
                if (zoomHalf > 0)
                    ZoomOntoStart(s, zoomHalf);
            }};
}

// One square and one arrow whose values span count whole numbers on the Y axis.
LimitCase Spanning(const char* name, int count)
{
    return {name, [count](MapScene& s) {
                s.series1->AddXY(21, -300 + count - 1, "", clBlue);
                s.series2->AddArrow(0, 0, 0, -300 + count - 1, "", clRed);
                s.series1->AddXY(0, 100, "", clWhite);
            }};
}

// n squares of the given half sizes: below the direct limit painted one by
// one, above it through the grid of centres.
LimitCase SquareSizes(const char* name, int horizSize, int vertSize, int n)
{
    return {name, [=](MapScene& s) {
                s.series1->Pointer.HorizSize = horizSize;
                s.series1->Pointer.VertSize = vertSize;
                Squares(s, n);
            }};
}

// One move east, then zooms of 18 x 18 pixels onto the middle of its green
// arrow: soon both ends lie far off on either side of the view, clamped to
// pixels 2^31 apart.
LimitCase ZoomsOntoArrowMiddle(const char* name, int zooms)
{
    return {name, [=](MapScene& s) {
                RandomWalk walk;
                walk.StraightMoves(s.series1, s.series2, 1, 4);
                const double middleX = kDirectionSteps[4].arrowX / 2.0;
                for (int i = 0; i < zooms; ++i) {
                    const ChartLayout layout = s.chart->Layout();
                    const int x = layout.x.mapping.ToPixel(middleX);
                    const int y = layout.y.mapping.ToPixel(0);
                    s.chart->ZoomRect(x - 9, y - 9, x + 9, y + 9);
                }
            }};
}

// An arrow from pixel (sx, sy) to (ex, ey) of the view zoomed onto the start room.
LimitCase ArrowBetweenPixels(const char* name, int sx, int sy, int ex, int ey)
{
    return {name, [=](MapScene& s) {
                ZoomOntoStart(s, 20);
                const ChartLayout layout = s.chart->Layout();
                const AxisMapping& mx = layout.x.mapping;
                const AxisMapping& my = layout.y.mapping;
                s.series2->AddArrow(mx.FromPixel(sx), my.FromPixel(sy), mx.FromPixel(ex), my.FromPixel(ey), "", clRed);
                s.series2->AddArrow(0, 0, mx.FromPixel(mx.ToPixel(0) + 30), 0, "", clGreen);
            }};
}

// Short arrows ending at the plot's right edge, the last pixels inside its
// frame: their stamps' runs end there.
LimitCase ArrowsAtRightEdge(const char* name)
{
    return {name, [=](MapScene& s) {
                ZoomOntoStart(s, 20);
                const ChartLayout layout = s.chart->Layout();
                const AxisMapping& mx = layout.x.mapping;
                const AxisMapping& my = layout.y.mapping;
                const int right = layout.plot.InsideRight();
                for (int length = 1; length <= 6; ++length)
                    s.series2->AddArrow(mx.FromPixel(right - length), my.FromPixel(100 + 12 * length),
                        mx.FromPixel(right), my.FromPixel(100 + 12 * length), "", clRed);
            }};
}

// Straight moves in one direction: past some 1,240 of them north (1,560
// east) the whole numbers of an axis are too many for the pixel table.
LimitCase StraightMoves(const char* name, int moves, int direction, int zoomHalf)
{
    return {name, [=](MapScene& s) {
                RandomWalk walk;
                walk.StraightMoves(s.series1, s.series2, moves, direction);
                if (zoomHalf > 0)
                    ZoomOntoStart(s, zoomHalf);
            }};
}

INSTANTIATE_TEST_SUITE_P(Limits, PaintLimitTest,
    ::testing::Combine(
        ::testing::Values(OnlySquares("squares_below_direct_limit", kDirect - 1),
            OnlySquares("squares_at_direct_limit", kDirect), OnlySquares("squares_above_direct_limit", kDirect + 1),
            OnlySquares("squares_below_listed_limit", kListed - 1), OnlySquares("squares_at_listed_limit", kListed),
            OnlySquares("squares_above_listed_limit", kListed + 1), FittedArrows("shapes_below_near_table", kNear - 1),
            FittedArrows("shapes_at_near_table", kNear), FittedArrows("shapes_above_near_table", kNear + 1),
            ZoomedArrows("shapes_below_largest_stamp", kStamp - 1), ZoomedArrows("shapes_at_largest_stamp", kStamp),
            ZoomedArrows("shapes_above_largest_stamp", kStamp + 1), Stacked("stacked_below_seen_table", kSeen - 1),
            Stacked("stacked_at_seen_table", kSeen), Stacked("stacked_above_seen_table", kSeen + 1),
            FarArrow("end_below_direct_coordinate", kCoordinate - 1), FarArrow("end_at_direct_coordinate", kCoordinate),
            FarArrow("end_above_direct_coordinate", kCoordinate + 1), Spanning("span_below_pixel_table", kTabled - 1),
            Spanning("span_at_pixel_table", kTabled), Spanning("span_above_pixel_table", kTabled + 1),
            Sized("image_1x1", 1, 1, 40, false), Sized("image_2x2", 2, 2, 40, false),
            Sized("image_3x3", 3, 3, 40, true), Sized("image_1x505", 1, 505, 40, false),
            Sized("image_641x1", 641, 1, 40, true), Sized("image_2x505", 2, 505, 40, true),
            Sized("image_641x3", 641, 3, 40, false), Sized("image_17x17", 17, 17, 40, true),
            Sized("image_40x40", 40, 40, 300, false), Sized("image_64x48_zoomed", 64, 48, 300, true),
            Sized("image_101x77", 101, 77, 300, false), Sized("image_642x507", 642, 507, 2000, false),
            Sized("image_643x509_zoomed", 643, 509, 2000, true), Sized("image_1283x1011", 1283, 1011, 2000, false),
            // Walks that come back to the same rooms many times: places are taken over and dropped.
            Revisits("revisits_fitted", 3000, 2, 1, 0, 0), Revisits("revisits_zoomed", 3000, 2, 1, 0, 60),
            Revisits("revisits_wide_box", 6000, 12, 1, 0, 0), Revisits("revisits_wide_box_zoomed", 6000, 12, 1, 0, 150),
            Revisits("revisits_fractions_fitted", 3000, 2, 0.37, 0.25, 0),
            Revisits("revisits_fractions_zoomed", 3000, 2, 0.37, 0.25, 60),
            Revisits("revisits_half_pixels_zoomed", 2000, 3, 0.5, 0.5, 30), WidenedWithRevisits("widened_fitted", 0),
            WidenedWithRevisits("widened_zoomed", 60),
            // Half sizes of 0 and below, painted one by one and through the grid.
            SquareSizes("squares_half_size_0", 0, 0, 300), SquareSizes("squares_half_size_0_many", 0, 0, kDirect + 1),
            SquareSizes("squares_half_size_0_by_3", 0, 3, 300),
            SquareSizes("squares_half_size_2_by_0", 2, 0, kDirect + 1),
            SquareSizes("squares_half_size_minus_1", -1, -1, 300),
            SquareSizes("squares_half_size_minus_3", -3, -3, 300),
            SquareSizes("squares_half_size_minus_3_many", -3, -3, kDirect + 1),
            SquareSizes("squares_half_size_minus_1_by_2", -1, 2, kDirect + 1),
            ZoomsOntoArrowMiddle("arrow_middle_zoom_1", 1), ZoomsOntoArrowMiddle("arrow_middle_zoom_6", 6),
            ZoomsOntoArrowMiddle("arrow_middle_zoom_12", 12),
            // Longer than a stamp with both ends near enough for QPainter: drawn whole.
            ArrowBetweenPixels("arrow_42000_across", -16000, 240, 26000, 200),
            ArrowBetweenPixels("arrow_42000_to_the_view", -30000, -30000, 300, 250),
            // Stamps' runs of each length, written with overlapping stores.
            ArrowBetweenPixels("arrow_row_of_2", 300, 250, 301, 250),
            ArrowBetweenPixels("arrow_row_of_3", 300, 250, 302, 250),
            ArrowBetweenPixels("arrow_row_of_5", 300, 250, 304, 250),
            ArrowBetweenPixels("arrow_row_of_7", 300, 250, 306, 250),
            ArrowBetweenPixels("arrow_row_of_8", 300, 250, 307, 250),
            ArrowBetweenPixels("arrow_row_of_9", 300, 250, 308, 250),
            ArrowBetweenPixels("arrow_rows_of_8_left", 307, 250, 300, 251), ArrowsAtRightEdge("arrows_at_right_edge"),
            StraightMoves("straight_north_1300", 1300, 1, 0), StraightMoves("straight_north_1300_zoomed", 1300, 1, 60),
            StraightMoves("straight_east_1700", 1700, 4, 0)),
        ::testing::ValuesIn(PictureRatios())),
    [](const ::testing::TestParamInfo<std::tuple<LimitCase, PictureRatio>>& info) {
        return std::get<0>(info.param).name + std::get<1>(info.param).Suffix();
    });

// Points added between two whole paints of one view are taken into the
// marks the first kept up to a limit, and past it painted whole: both give
// the plain picture. The points land within the start range, over and
// under the earlier ones.
class PaintTakenInTest : public ::testing::TestWithParam<int> {};

TEST_P(PaintTakenInTest, PointsAddedSinceAWholePaintGiveThePlainPicture)
{
    MapScene scene;
    scene.Start();
    RandomWalk walk(3);
    walk.RandomMoves(scene.series1, scene.series2, 40);
    QImage image(641, 505, QImage::Format_RGB32);
    scene.chart->PaintTo(image);
    const ChartRanges ranges = scene.chart->AxisRanges();
    const int held = scene.series1->Count() + scene.series2->Count();
    const int added = FittedIndex::kTakenIn + held / 64 + GetParam();
    SplitMix64 random(11);
    const TColor colors[] = {clWhite, clBlue, clBlack, clGreen, clRed};
    // The first of each series at the greatest X, so that it shows over all the others.
    scene.series1->AddXY(299, 150, "", clBlue);
    scene.series2->AddArrow(299, -150, 290, -120, "", clGreen);
    for (int i = 2; i < added; ++i) {
        const std::uint64_t r = random.Next();
        // Within the anchors' range, the arrows' ends too.
        const int x = static_cast<int>(r % 95) * 6 - 282;
        const int y = static_cast<int>(r / 95 % 95) * 6 - 282;
        const TColor color = colors[r / 9025 % 5];
        if (i % 2 == 0)
            scene.series1->AddXY(x, y, "", color);
        else
            scene.series2->AddArrow(
                x, y, x + static_cast<int>(r >> 40 & 31) - 15, y + static_cast<int>(r >> 48 & 31) - 15, "", color);
    }
    ASSERT_TRUE(scene.chart->AxisRanges().x == ranges.x && scene.chart->AxisRanges().y == ranges.y);
    EXPECT_TRUE(FastEqualsPlain(*scene.chart, 641, 505));
}

INSTANTIATE_TEST_SUITE_P(
    TakenIn, PaintTakenInTest, ::testing::Values(-1, 0, 1), [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param < 0 ? "below" : info.param == 0 ? "at" : "above") + "_limit";
    });

// A walk out to a room, a green arrow north-east out of it, then zooms of
// 18 x 18 pixels onto that room. After every zoom the room's pixel lies in
// the middle of the view, its square is drawn there, and the fast drawing
// equals the plain one; after the last, the shaft lies on the line
// from the start pixel to the end pixel that the mapping gives.
struct ZoomCase {
    const char* name;
    int zooms;
    int moves = 0;      // moves from the start room before the arrow, all
    int direction = 4;  // in this direction (0 to 7, east by default)
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class PaintDeepZoomTest : public ::testing::TestWithParam<std::tuple<ZoomCase, PictureRatio>> {};

// The room's square: its black border 20 pixels (at ratio 1) out from its
// centre pixel and its colour just inside, on the sides the arrow
// north-east misses.
::testing::AssertionResult SquareAt(
    const QImage& image, int px, int py, QRgb inside, double ratio, const std::string& what)
{
    const int half = ScaledLength(20, ratio);
    const int in = half - ScaledLength(1, ratio);
    const int side = ScaledLength(12, ratio);
    const struct {
        int dx, dy;
        QRgb color;
    } probes[] = {{-half, 0, 0x000000}, {-in, 0, inside}, {-half, side, 0x000000}, {-in, side, inside},
        {0, half, 0x000000}, {0, in, inside}, {half, side, 0x000000}, {in, side, inside}, {-side, -half, 0x000000},
        {-side, -in, inside}};
    // The expected picture is the actual one with every probe in its colour,
    // so that the difference shows just the probes that missed.
    QImage expected = image;
    std::ostringstream wrong;
    for (const auto& p : probes) {
        const QRgb found = image.pixel(px + p.dx, py + p.dy) & 0xFFFFFF;
        if (found != p.color) {
            wrong << " at " << px + p.dx << "," << py + p.dy << " colour " << QString::number(found, 16).toStdString()
                  << " instead of " << QString::number(p.color, 16).toStdString();
            expected.setPixel(px + p.dx, py + p.dy, 0xFF000000 | p.color);
        }
    }
    if (wrong.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong.str() << "; see " << WritePictures(image, expected, what);
}

TEST_P(PaintDeepZoomTest, RoomAndArrowFollowTheMapping)
{
    const ZoomCase& c = std::get<0>(GetParam());
    const PictureRatio& atRatio = std::get<1>(GetParam());
    const double ratio = atRatio.Value();
    MapScene scene;
    scene.Scale(atRatio.multiplier, atRatio.divider);
    scene.Start();
    const QSize size = scene.chart->ScreenSize();
    RandomWalk walk;
    walk.StraightMoves(scene.series1, scene.series2, c.moves, c.direction);
    const double roomX = walk.X();
    const double roomY = walk.Y();
    walk.Move(scene.series1, scene.series2, 2, 1u << 2);  // north-east: an arrow to (x + 20, y + 25)
    for (int i = 0; i < c.zooms; ++i) {
        const ChartLayout before = scene.chart->Layout();
        const int x = before.x.mapping.ToPixel(roomX);
        const int y = before.y.mapping.ToPixel(roomY);
        scene.chart->ZoomRect(x - 9, y - 9, x + 9, y + 9);

        const ChartLayout layout = scene.chart->Layout();
        const std::string name = c.name + atRatio.Suffix() + "_zoom_" + std::to_string(i + 1);
        const ChartRanges ranges = scene.chart->AxisRanges();
        ASSERT_LT(ranges.x.min, ranges.x.max) << name;
        ASSERT_LT(ranges.y.min, ranges.y.max) << name;
        const double px = layout.x.mapping.ExactPixel(roomX);
        const double py = layout.y.mapping.ExactPixel(roomY);
        const PlotRect& plot = layout.plot;
        // The zoom centred the room up to the rounding of its pixel before,
        // half a pixel then and some 16 (at ratio 1) now.
        ASSERT_NEAR(px, (plot.left + plot.right) / 2.0, ScaledLength(20, ratio)) << name;
        ASSERT_NEAR(py, (plot.top + plot.bottom) / 2.0, ScaledLength(20, ratio)) << name;
        // Once a grid step is wider than a square, no other room's square reaches into this one's.
        if (std::fabs(layout.x.mapping.ExactPixel(roomX + 42) - px) > 2 * ScaledLength(20, ratio) + 1) {
            const QImage image = Draw(*scene.chart, ChartPaintMethod::Fast, size.width(), size.height());
            EXPECT_TRUE(SquareAt(image, static_cast<int>(px), static_cast<int>(py), 0xFFFFFF, ratio, name)) << name;
        }
        ASSERT_TRUE(FastEqualsPlain(*scene.chart, size.width(), size.height(), name));
    }
    const ChartLayout layout = scene.chart->Layout();
    const PlotRect& plot = layout.plot;
    const double sx = layout.x.mapping.ExactPixel(roomX);
    const double sy = layout.y.mapping.ExactPixel(roomY);
    const double ex = layout.x.mapping.ExactPixel(roomX + 20);
    const double ey = layout.y.mapping.ExactPixel(roomY + 25);
    const QImage image = Draw(*scene.chart, ChartPaintMethod::Fast, size.width(), size.height());

    // Points along the shaft inside the view, the tip among them when it shows.
    auto green = [&](double px, double py) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((image.pixel(static_cast<int>(std::lround(px)) + dx, static_cast<int>(std::lround(py)) + dy)
                        & 0xFFFFFF)
                    == 0x008000)
                    return true;
        return false;
    };
    auto inside = [&](double px, double py) {
        return px >= plot.left + 3 && px <= plot.right - 3 && py >= plot.top + 3 && py <= plot.bottom - 3;
    };
    // Where the shaft was looked for and not found, in the arrow's green:
    // the difference from the picture shows just those points.
    QImage expected = image;
    std::ostringstream missing;
    int checked = 0;
    for (double t : {1.0, 0.75, 0.5, 0.25, 1e-2, 1e-4, 1e-6, 1e-8, 1e-10, 1e-12, 1e-14, 1e-16}) {
        // From the start: t times the shaft, or at most 200 pixels along it.
        const double length = std::hypot(ex - sx, ey - sy);
        const double along = std::min(t * length, 200.0 * t / (t + 1e-30));
        const double px = sx + (ex - sx) / length * along;
        const double py = sy + (ey - sy) / length * along;
        if (along < 3 || !inside(px, py))
            continue;
        if (!green(px, py)) {
            missing << " " << px << "," << py;
            expected.setPixel(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)), qRgb(0, 0x80, 0));
        }
        ++checked;
    }
    EXPECT_TRUE(missing.str().empty()) << c.name << ": no arrow near" << missing.str() << " (end " << ex << "," << ey
                                       << "); see " << WritePictures(image, expected, "shaft");
    EXPECT_GT(checked, 0) << c.name;
    EXPECT_TRUE(FastEqualsPlain(*scene.chart, size.width(), size.height()));
}

// Near the start room the doubles lie densely; at x = 42 they are 7e-15
// apart, so the zooms reach the narrowest range that keeps the pixels
// apart, and further zooms stay there.
INSTANTIATE_TEST_SUITE_P(DeepZooms, PaintDeepZoomTest,
    ::testing::Combine(
        ::testing::Values(ZoomCase{"zooms_0", 0}, ZoomCase{"zooms_1", 1}, ZoomCase{"zooms_2", 2},
            ZoomCase{"zooms_3", 3}, ZoomCase{"zooms_4", 4}, ZoomCase{"zooms_5", 5}, ZoomCase{"zooms_6", 6},
            ZoomCase{"zooms_7", 7}, ZoomCase{"zooms_8", 8}, ZoomCase{"zooms_9", 9}, ZoomCase{"zooms_10", 10},
            ZoomCase{"zooms_11", 11}, ZoomCase{"zooms_12", 12}, ZoomCase{"one_move_east", 16, 1, 4},
            ZoomCase{"one_move_west", 16, 1, 3}, ZoomCase{"thousand_moves_north_east", 16, 1000, 2},
            ZoomCase{"thousand_moves_south_west", 16, 1000, 5}, ZoomCase{"thousand_moves_west", 16, 1000, 3}),
        ::testing::ValuesIn(PictureRatios())),
    [](const ::testing::TestParamInfo<std::tuple<ZoomCase, PictureRatio>>& info) {
        return std::get<0>(info.param).name + std::get<1>(info.param).Suffix();
    });

// Where an arrow's end lies too far off for QPainter, its cut shaft gives
// the pixels of the whole one inside the view.
TEST(PaintClippedArrowTest, CutShaftGivesThePixelsOfTheWholeOne)
{
    const QRect view(10, 10, 180, 180);
    // Just past the limit, where QPainter still draws the whole arrow exactly.
    // The last four lost a pixel or more on Qt 6.4 and 6.8 alike when the
    // shaft was cut close to the view.
    const int ends[][4] = {{100, 100, 40000, 12000}, {-40000, 150, 150, 40}, {50, -35000, 120, 35000},
        {-36000, -36000, 36000, 35000}, {100, 100, -45000, 100}, {-39999, 33333, 39999, -33331},
        {33000, 33000, 101, 99}, {-39779, 37222, 327, -187}, {-37294, 38059, 277, -191}, {44341, 40805, -148, 4},
        {-24232, 34345, 262, -115}};
    for (const auto& e : ends) {
        QImage whole(200, 200, QImage::Format_RGB32);
        whole.fill(Qt::white);
        QImage cut = whole;
        {
            QPainter painter(&whole);
            painter.setClipRect(view);
            DrawArrow(painter, e[0], e[1], e[2], e[3], qRgb(255, 0, 0), 4, 10, 10);
        }
        {
            QPainter painter(&cut);
            painter.setClipRect(view);
            const ExactArrow arrow{double(e[0]), double(e[1]), double(e[2]), double(e[3])};
            ASSERT_TRUE(NeedsClipping(arrow));
            DrawExactArrow(painter, arrow, view, qRgb(255, 0, 0), 4, 10, 10);
        }
        const std::string ends = std::to_string(e[0]) + "_" + std::to_string(e[1]) + "_to_" + std::to_string(e[2]) + "_"
            + std::to_string(e[3]);
        EXPECT_TRUE(SamePicture(cut, whole, ends));
    }
}

}  // namespace
