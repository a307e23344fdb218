#include "support/TestSupport.h"

using testing_support::MainFormTest;

class StartState : public MainFormTest {};

TEST_F(StartState, AnchorsAndTheYellowStartRoom)
{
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
    EXPECT_EQ(Form1->Series2->Count(), 0);
    EXPECT_EQ(CurrentX, 0);
    EXPECT_EQ(CurrentY, 0);
}
