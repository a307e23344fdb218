// Zoom and scroll with the mouse on the chart's widget.

#include "MapScene.h"
#include "support/Pictures.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

using testing_support::Differing;

namespace {

// The started scene, with fitted ranges of -300 to 300 on both axes, and a mouse that works on its
// widget. Start() runs in the constructor, so a test that declares a Scene can read the layout and
// drag at once.
struct Scene : MapScene {
    Scene() { Start(); }
    QWidget* W() const { return chart->Widget(); }
    // The layout's pixels serve as mouse points just as they are, which holds only while one
    // widget pixel is one device pixel.
    QPoint Centre() const
    {
        const PlotRect p = chart->Layout().plot;
        return {(p.left + p.right) / 2, (p.top + p.bottom) / 2};
    }
    // Sends a whole gesture: press, a move to the halfway point, a move to the end, release. Both
    // points are in the widget's pixels, and the release comes at the point of the last move.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) const
    {
        QTest::mousePress(W(), button, {}, from);
        QTest::mouseMove(W(), (from + to) / 2);
        QTest::mouseMove(W(), to);
        QTest::mouseRelease(W(), button, {}, to);
    }
};

// One drag by its offset from the press, positive dx to the right and positive dy down, with the
// effect expected of it.
struct DragCase {
    const char* name;
    int dx, dy;
    enum { Nothing, Zooms, Undoes } effect;
};

class ChartZoomTest : public ::testing::TestWithParam<DragCase> {};

}  // namespace

// Each case runs on a fitted chart and again on a zoomed one. A drag counts only if it passes 16
// pixels on both axes: 17 across and 16 down does nothing. Past that, right and down zooms, and
// any other direction undoes.
TEST_P(ChartZoomTest, LeftDragZoomsOnlyRightAndDownBeyond16Pixels)
{
    const DragCase c = GetParam();
    for (bool zoomedBefore : {false, true}) {
        Scene scene;
        const QPoint from = scene.Centre();
        // This drag covers 200 by 160 pixels, right and down, so it zooms by the same rule that
        // the test checks.
        if (zoomedBefore)
            scene.Drag(Qt::LeftButton, from - QPoint(100, 80), from + QPoint(100, 80));
        ASSERT_EQ(scene.chart->Zoomed(), zoomedBefore);
        const ChartRanges before = scene.chart->AxisRanges();
        // Read after the first zoom and before the drag under test, because the expected ends are
        // the values which the pixels had when the drag was made.
        const ChartLayout layout = scene.chart->Layout();

        scene.Drag(Qt::LeftButton, from, from + QPoint(c.dx, c.dy));
        const ChartRanges after = scene.chart->AxisRanges();
        switch (c.effect) {
        case DragCase::Nothing:
            EXPECT_EQ(scene.chart->Zoomed(), zoomedBefore) << c.name;
            EXPECT_EQ(after.x, before.x) << c.name;
            EXPECT_EQ(after.y, before.y) << c.name;
            break;
        case DragCase::Zooms:
            EXPECT_TRUE(scene.chart->Zoomed()) << c.name;
            EXPECT_DOUBLE_EQ(after.x.min, layout.x.mapping.FromPixel(from.x())) << c.name;
            EXPECT_DOUBLE_EQ(after.x.max, layout.x.mapping.FromPixel(from.x() + c.dx)) << c.name;
            // Pixels count downwards and values upwards, so the press, at the top of the
            // rectangle, gives the maximum of y and the release the minimum.
            EXPECT_DOUBLE_EQ(after.y.max, layout.y.mapping.FromPixel(from.y())) << c.name;
            EXPECT_DOUBLE_EQ(after.y.min, layout.y.mapping.FromPixel(from.y() + c.dy)) << c.name;
            break;
        case DragCase::Undoes:
            EXPECT_FALSE(scene.chart->Zoomed()) << c.name;
            // Undo leads to the range fitted to the series. On the pass without an earlier zoom
            // the chart is there already, and must stay there.
            EXPECT_EQ(after.x, (AxisRange{-300, 300})) << c.name;
            EXPECT_EQ(after.y, (AxisRange{-300, 300})) << c.name;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, ChartZoomTest,
    ::testing::Values(DragCase{"Both16", 16, 16, DragCase::Nothing},
        DragCase{"Across17Down16", 17, 16, DragCase::Nothing}, DragCase{"Across16Down17", 16, 17, DragCase::Nothing},
        DragCase{"Left17Up16", -17, -16, DragCase::Nothing}, DragCase{"NoMove", 0, 0, DragCase::Nothing},
        DragCase{"RightDown17", 17, 17, DragCase::Zooms}, DragCase{"FarRightDown", 120, 90, DragCase::Zooms},
        DragCase{"LeftDown17", -17, 17, DragCase::Undoes}, DragCase{"RightUp17", 17, -17, DragCase::Undoes},
        DragCase{"LeftUp17", -17, -17, DragCase::Undoes}, DragCase{"FarLeftUp", -200, -150, DragCase::Undoes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartMouseTest, DragsStartOnlyInThePlotRectangle)
{
    Scene scene;
    const PlotRect p = scene.chart->Layout().plot;
    // The press falls in the margin. The drag is 195 pixels both ways, so only its starting point
    // can keep it from zooming.
    scene.Drag(Qt::LeftButton, QPoint(5, 5), QPoint(200, 200));
    EXPECT_FALSE(scene.chart->Zoomed());
    // A scroll also sets Zoomed(), so this check shows that the right button did nothing from
    // outside the plot.
    scene.Drag(Qt::RightButton, QPoint(p.left - 10, p.bottom + 10), QPoint(p.left + 50, p.bottom - 50));
    EXPECT_FALSE(scene.chart->Zoomed());
    // The corner pixel itself belongs to the plot.
    scene.Drag(Qt::LeftButton, QPoint(p.left, p.top), QPoint(p.left + 40, p.top + 40));
    EXPECT_TRUE(scene.chart->Zoomed());
}

TEST(ChartMouseTest, AfterAZoomARoomOutsideDoesNotShowUntilUndo)
{
    Scene scene;
    const QPoint c = scene.Centre();
    scene.Drag(Qt::LeftButton, c - QPoint(60, 60), c + QPoint(60, 60));
    const ChartRanges zoomed = scene.chart->AxisRanges();
    scene.series1->AddXY(420, 0, "", clBlue);
    EXPECT_EQ(scene.chart->AxisRanges().x, zoomed.x);
    // Every pixel is searched, with the alpha byte masked off, so even a part of the blue room
    // would be found.
    QImage image = scene.chart->Picture(641, 505);
    bool blue = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue = blue || (image.pixel(x, y) & 0xFFFFFF) == 0x0000FF;
    EXPECT_FALSE(blue);

    // 30 pixels left and up is an undo. The fit is worked out anew and takes in the room added
    // meanwhile: -300 to 420.
    scene.Drag(Qt::LeftButton, c, c - QPoint(30, 30));
    EXPECT_EQ(scene.chart->AxisRanges().x, (AxisRange{-300, 420}));
    image = scene.chart->Picture(641, 505);
    const ChartLayout layout = scene.chart->Layout();
    // 420 is now the end of the range and maps to the plot's right edge, so the pixel looked at
    // lies 5 to the left, inside the plot.
    EXPECT_EQ(image.pixel(layout.x.mapping.ToPixel(420) - 5, layout.y.mapping.ToPixel(0)) & 0xFFFFFF, 0x0000FFu);
}

TEST(ChartMouseTest, RightDragScrollsSoThatTheMapFollowsTheMouse)
{
    Scene scene;
    const ChartLayout before = scene.chart->Layout();
    const QPoint c = scene.Centre();
    scene.Drag(Qt::RightButton, c, c + QPoint(30, 20));
    EXPECT_TRUE(scene.chart->Zoomed());
    const ChartLayout after = scene.chart->Layout();
    // The room at (0, 0) moved with the mouse, 30 right and 20 down.
    EXPECT_NEAR(after.x.mapping.ToPixel(0) - before.x.mapping.ToPixel(0), 30, 1);
    EXPECT_NEAR(after.y.mapping.ToPixel(0) - before.y.mapping.ToPixel(0), 20, 1);
    // The ranges keep their lengths.
    EXPECT_DOUBLE_EQ(after.x.mapping.range.max - after.x.mapping.range.min, 600);
    // Both ends of a range shift by the same amount, so 300 - (-300) = 600 still holds after the
    // scroll.
    EXPECT_DOUBLE_EQ(after.y.mapping.range.max - after.y.mapping.range.min, 600);
    // A room added now does not widen the axes; undo brings the fit back.
    scene.series1->AddXY(-500, 0, "", clWhite);
    // -500 would widen a fitted axis, but a scrolled chart holds its ranges just as a zoomed one
    // does.
    EXPECT_EQ(scene.chart->AxisRanges().x, after.x.mapping.range);
    scene.Drag(Qt::LeftButton, c, c - QPoint(20, 20));
    EXPECT_EQ(scene.chart->AxisRanges().x, (AxisRange{-500, 300}));
}

namespace {

// Grabs the widget as it paints itself, drag rectangle included, in the one pixel format that the
// comparisons here use.
QImage Shown(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

// While the left button is held, a dotted rectangle runs from the press to
// the mouse, through both pixels and no further; it goes with the release.
TEST(ChartMouseTest, ZoomRectangleFollowsTheMouseWhileHeld)
{
    Scene scene;
    const QImage before = Shown(scene.W());
    const QPoint from(200, 150);
    QTest::mousePress(scene.W(), Qt::LeftButton, {}, from);
    const QPoint moves[] = {{300, 250}, {260, 170}, {120, 90}, {231, 183}, {185, 140}, {217, 94}};
    for (const QPoint& to : moves) {
        QTest::mouseMove(scene.W(), to);
        // Each picture is compared with the one before the press, so traces of an earlier
        // rectangle would enlarge the difference. From (200, 150) to (300, 250) it is 101 by 101
        // pixels, both ends included. For a mouse left of or above the press, normalized() puts
        // the corners in order.
        EXPECT_EQ(Differing(Shown(scene.W()), before), QRect(from, to).normalized())
            << "to " << to.x() << "," << to.y();
    }
    // The last point of the list, (217, 94), lies above the press, where a release would not zoom.
    // This move makes the drag 100 pixels right and down.
    QTest::mouseMove(scene.W(), QPoint(300, 250));
    QTest::mouseRelease(scene.W(), Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_TRUE(scene.chart->Zoomed());
    // The zoom has changed the map, so the widget is now compared with a fresh picture of its own
    // size.
    const QImage zoomed =
        scene.chart->Picture(scene.W()->width(), scene.W()->height()).convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(Differing(Shown(scene.W()), zoomed).isEmpty()) << "the rectangle stays after the release";
}

// A release at another point than the last move scrolls the rest of the way.
TEST(ChartMouseTest, RightReleaseAtANewPointScrollsToIt)
{
    // With a move to (10, 5) first, the release must add only what remains, 30 across and -30
    // down, to end at (40, -25). Adding the whole offset again would give 50 across.
    for (const bool moved : {false, true}) {
        Scene scene;
        const ChartLayout before = scene.chart->Layout();
        const QPoint c = scene.Centre();
        QTest::mousePress(scene.W(), Qt::RightButton, {}, c);
        if (moved)
            QTest::mouseMove(scene.W(), c + QPoint(10, 5));
        QTest::mouseRelease(scene.W(), Qt::RightButton, {}, c + QPoint(40, -25));
        const ChartLayout after = scene.chart->Layout();
        EXPECT_NEAR(after.x.mapping.ToPixel(0) - before.x.mapping.ToPixel(0), 40, 1) << moved;
        EXPECT_NEAR(after.y.mapping.ToPixel(0) - before.y.mapping.ToPixel(0), -25, 1) << moved;
        // The drag is over: a move without the button scrolls nothing.
        const ChartRanges ranges = scene.chart->AxisRanges();
        QTest::mouseMove(scene.W(), c + QPoint(90, 60));
        EXPECT_EQ(scene.chart->AxisRanges().x, ranges.x);
        EXPECT_EQ(scene.chart->AxisRanges().y, ranges.y);
    }
}
