// The chart's widget on a screen at a scale (MAZEMAP_TEST_SCALE, which ctest
// sets, becomes Qt's QT_SCALE_FACTOR): the widget shows the picture at its
// device pixels, and the mouse, which moves in the widget's own pixels,
// zooms and scrolls by the pixels under it.

#include "MapScene.h"
#include "mapview/painter/ChartPainter.h"
#include "support/Pictures.h"

#include <QByteArray>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::Differing;

namespace {

// Before main, and so before the platform starts. Wine hands a Windows
// program no QT_ variable, so the scale comes under a name of our own.
const bool kScaled = [] {
    const QByteArray scale = qgetenv("MAZEMAP_TEST_SCALE");
    if (!scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", scale);
    return !scale.isEmpty();
}();

struct Scene : MapScene {
    Scene() { Start(); }
    QWidget* W() const { return chart->Widget(); }
    double Ratio() const { return W()->devicePixelRatioF(); }
    // The device pixel under a point of the widget.
    QPoint Pixel(QPoint at) const { return {RoundPixel(at.x() * Ratio()), RoundPixel(at.y() * Ratio())}; }
    // The middle of the plot, in the widget's pixels.
    QPoint Centre() const
    {
        const PlotRect p = chart->Layout().plot;
        return {static_cast<int>((p.left + p.right) / 2 / Ratio()), static_cast<int>((p.top + p.bottom) / 2 / Ratio())};
    }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) const
    {
        QTest::mousePress(W(), button, {}, from);
        QTest::mouseMove(W(), (from + to) / 2);
        QTest::mouseMove(W(), to);
        QTest::mouseRelease(W(), button, {}, to);
    }
};

QImage Shown(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

TEST(ChartAtScaleTest, TheWidgetShowsThePlainPictureAtItsDevicePixels)
{
    Scene scene;
    scene.series2->AddArrow(0, 0, 20, 25, "", clGreen);
    const double ratio = scene.Ratio();
    ASSERT_TRUE(kScaled) << "run with MAZEMAP_TEST_SCALE set";
    ASSERT_GT(ratio, 1) << "run with MAZEMAP_TEST_SCALE above 1";
    EXPECT_EQ(scene.chart->ScreenRatio(), ratio);
    const QSize size(RoundPixel(641 * ratio), RoundPixel(505 * ratio));
    EXPECT_EQ(scene.chart->ScreenSize(), size);
    QImage plain(size, QImage::Format_RGB32);
    scene.chart->PaintTo(plain, ChartPaintMethod::Plain, ratio);
    EXPECT_TRUE(testing_support::SamePicture(Shown(scene.W()), plain));
}

TEST(ChartAtScaleTest, AZoomDragCountsInTheWidgetsPixelsAndZoomsOntoTheDevicePixels)
{
    for (const int length : {16, 17, 90}) {
        Scene scene;
        const QPoint from = scene.Centre();
        const QPoint to = from + QPoint(length, length);
        const ChartLayout layout = scene.chart->Layout();
        scene.Drag(Qt::LeftButton, from, to);
        EXPECT_EQ(scene.chart->Zoomed(), length > 16) << length;
        if (length <= 16)
            continue;
        const ChartRanges after = scene.chart->AxisRanges();
        EXPECT_DOUBLE_EQ(after.x.min, layout.x.mapping.FromPixel(scene.Pixel(from).x())) << length;
        EXPECT_DOUBLE_EQ(after.x.max, layout.x.mapping.FromPixel(scene.Pixel(to).x())) << length;
        EXPECT_DOUBLE_EQ(after.y.max, layout.y.mapping.FromPixel(scene.Pixel(from).y())) << length;
        EXPECT_DOUBLE_EQ(after.y.min, layout.y.mapping.FromPixel(scene.Pixel(to).y())) << length;
    }
}

// The held rectangle runs through the device pixels of the press and the mouse.
TEST(ChartAtScaleTest, TheZoomRectangleRunsThroughThePixelsOfThePressAndTheMouse)
{
    Scene scene;
    const QImage before = Shown(scene.W());
    const QPoint from(200, 150);
    QTest::mousePress(scene.W(), Qt::LeftButton, {}, from);
    for (const QPoint& to : {QPoint(300, 250), QPoint(120, 90), QPoint(231, 183)}) {
        QTest::mouseMove(scene.W(), to);
        EXPECT_EQ(Differing(Shown(scene.W()), before), QRect(scene.Pixel(from), scene.Pixel(to)).normalized())
            << "to " << to.x() << "," << to.y();
    }
    QTest::mouseRelease(scene.W(), Qt::LeftButton, {}, QPoint(231, 183));
}

TEST(ChartAtScaleTest, ARightDragMovesTheMapWithTheMouse)
{
    Scene scene;
    const ChartLayout before = scene.chart->Layout();
    const QPoint c = scene.Centre();
    scene.Drag(Qt::RightButton, c, c + QPoint(30, 20));
    const ChartLayout after = scene.chart->Layout();
    EXPECT_NEAR(after.x.mapping.ToPixel(0) - before.x.mapping.ToPixel(0),
        scene.Pixel(c + QPoint(30, 20)).x() - scene.Pixel(c).x(), 1);
    EXPECT_NEAR(after.y.mapping.ToPixel(0) - before.y.mapping.ToPixel(0),
        scene.Pixel(c + QPoint(30, 20)).y() - scene.Pixel(c).y(), 1);
}
