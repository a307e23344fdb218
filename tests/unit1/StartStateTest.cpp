/*
 * Checks the form's chart as it stands before any move, then checks that a separately built scene
 * paints the same picture. The first test reads series points, colours, labels and the current
 * position directly. The second feeds equal walks to both charts and compares them as images, once
 * per paint method.
 */
#include "MapScene.h"
#include "RandomWalk.h"
#include "support/MainFormTest.h"
#include "support/Pictures.h"
#include "support/TestSupport.h"

#include <QImage>

using testing_support::MainFormTest;

class StartState : public MainFormTest {};

TEST_F(StartState, AnchorsAndTheYellowStartRoom)
{
    // The count is asserted, not just expected, so a short series ends the test before its points
    // are indexed.
    ASSERT_EQ(Form1->Series3->Count(), 2);
    EXPECT_EQ(Form1->Series3->XValues[0], -300);
    EXPECT_EQ(Form1->Series3->XValues[1], 300);
    EXPECT_EQ(Form1->Series3->YValues[0], 0);
    EXPECT_EQ(Form1->Series3->YValues[1], 0);
    ASSERT_EQ(Form1->Series4->Count(), 2);
    EXPECT_EQ(Form1->Series4->XValues[0], 0);
    EXPECT_EQ(Form1->Series4->YValues[0], -300);
    EXPECT_EQ(Form1->Series4->YValues[1], 300);
    for (TChartSeries* anchors :
        {static_cast<TChartSeries*>(Form1->Series3), static_cast<TChartSeries*>(Form1->Series4)})
        for (int i = 0; i < anchors->Count(); ++i) {
            EXPECT_EQ(anchors->ValueColor[i], clTeeColor);
            EXPECT_EQ(anchors->Labels[i], "");
        }
    ASSERT_EQ(Form1->Series1->Count(), 1);
    EXPECT_EQ(Form1->Series1->XValues[0], 0);
    EXPECT_EQ(Form1->Series1->YValues[0], 0);
    EXPECT_EQ(Form1->Series1->ValueColor[0], clYellow);
    EXPECT_EQ(Form1->Series1->Labels[0], "");
    // One room at the origin and no entries here: nothing has been walked yet.
    EXPECT_EQ(Form1->Series2->Count(), 0);
    EXPECT_EQ(CurrentX, 0);
    EXPECT_EQ(CurrentY, 0);
}

// The benchmarks and the drawing tests stand on MapScene, a hand-made copy of
// the chart as the form starts it; both must draw the same, also once a walk
// has added rooms and arrows of every kind.
TEST_F(StartState, TheHandMadeSceneDrawsAsTheFormDoes)
{
    MapScene scene;
    scene.Start();
    // Each image takes its size from its own chart, so unequal sizes would make the comparison
    // pointless.
    ASSERT_EQ(Form1->Chart1->Width, scene.chart->Width);
    ASSERT_EQ(Form1->Chart1->Height, scene.chart->Height);
    const auto draw = [](const TChart& chart, ChartPaintMethod method) {
        // QImage leaves new pixels uninitialised, so the comparison relies on PaintTo covering the
        // whole image.
        QImage image(chart.Width, chart.Height, QImage::Format_RGB32);
        chart.PaintTo(image, method);
        return image;
    };
    for (const int moves : {0, 40}) {
        // Both walks get the same 3, since the pictures can match only if both make the same
        // moves.
        RandomWalk formWalk(3);
        RandomWalk sceneWalk(3);
        formWalk.RandomMoves(Form1->Series1, Form1->Series2, moves);
        sceneWalk.RandomMoves(scene.series1, scene.series2, moves);
        for (const auto method : {ChartPaintMethod::Fast, ChartPaintMethod::Plain})
            EXPECT_TRUE(testing_support::SamePicture(draw(*Form1->Chart1, method), draw(*scene.chart, method),
                std::to_string(moves) + "_moves_method_" + std::to_string(static_cast<int>(method))));
    }
}
