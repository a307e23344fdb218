// A long walk through the real move step: the map that the form draws must
// be exactly the map of the walk, point for point, however long it gets.

#include "support/Directions.h"
#include "support/MainFormTest.h"
#include "support/TestSupport.h"

#include "FormControls.h"
#include "FormWalk.h"

#include <bit>
#include <cstdlib>

using testing_support::kDirectionRows;
using testing_support::MainFormTest;

namespace {

void ExpectSamePoints(const TChartSeries& form, const TChartSeries& walk, PointOrder::Id offset)
{
    ASSERT_EQ(form.Count(), walk.Count() + static_cast<int>(offset));
    for (PointOrder::Id id = 0; id < static_cast<PointOrder::Id>(walk.Count()); ++id) {
        ASSERT_EQ(form.XValues.ById(id + offset), walk.XValues.ById(id)) << "point " << id;
        ASSERT_EQ(form.YValues.ById(id + offset), walk.YValues.ById(id)) << "point " << id;
        ASSERT_EQ(form.ColorById(id + offset), walk.ColorById(id)) << "point " << id;
    }
}

}  // namespace

class LongWalk : public MainFormTest {};

TEST_F(LongWalk, TwentyThousandMovesDrawTheWalkExactly)
{
    const int moves = 20000;
    BoxAnswerer answerer;
    FormWalk walk(7, true);
    long long markers = 1;  // the start room
    long long arrows = 0;
    long long x = 0;
    long long y = 0;
    int bothFeatures = 0;
    for (int i = 0; i < moves; ++i) {
        const WalkChoice choice = walk.Step();
        ASSERT_EQ(answerer.Answered(), i + 1) << "move " << i;
        ASSERT_EQ(answerer.Last().text, kDirectionRows[choice.taken].message) << "move " << i;
        const int features = (choice.fountain ? 1 : 0) + (choice.surface ? 1 : 0);
        bothFeatures += features == 2 ? 1 : 0;
        markers += std::max(features, 1) + 1;
        arrows += std::popcount(choice.passages);
        x += kDirectionRows[choice.taken].stepX;
        y += kDirectionRows[choice.taken].stepY;
        ASSERT_EQ(CurrentX, x) << "move " << i;
        ASSERT_EQ(CurrentY, y) << "move " << i;
    }
    EXPECT_GT(bothFeatures, 0);

    // Two or three markers per move and the start room; one arrow per passage.
    EXPECT_EQ(Form1->Series1->Count(), markers);
    EXPECT_EQ(Form1->Series2->Count(), arrows);
    EXPECT_EQ(CurrentX, walk.X());
    EXPECT_EQ(CurrentY, walk.Y());

    // The start room comes first in the form's map; then both maps are the same.
    EXPECT_EQ(Form1->Series1->XValues.ById(0), 0);
    EXPECT_EQ(Form1->Series1->YValues.ById(0), 0);
    EXPECT_EQ(Form1->Series1->ColorById(0), clYellow);
    ExpectSamePoints(*Form1->Series1, walk.Rooms(), 1);
    ExpectSamePoints(*Form1->Series2, walk.Arrows(), 0);
    for (PointOrder::Id id = 0; id < static_cast<PointOrder::Id>(walk.Arrows().Count()); ++id) {
        ASSERT_EQ(Form1->Series2->EndXValues.ById(id), walk.Arrows().EndXValues.ById(id)) << "arrow " << id;
        ASSERT_EQ(Form1->Series2->EndYValues.ById(id), walk.Arrows().EndYValues.ById(id)) << "arrow " << id;
    }

    // The index order is ascending X, equal X in the order of adding.
    for (TChartSeries* series :
        {static_cast<TChartSeries*>(Form1->Series1), static_cast<TChartSeries*>(Form1->Series2)})
        for (int i = 1; i < series->Count(); ++i) {
            const bool ascending = series->XValues[i - 1] < series->XValues[i]
                || (series->XValues[i - 1] == series->XValues[i] && series->IdAt(i - 1) < series->IdAt(i));
            ASSERT_TRUE(ascending) << series->Name << " index " << i;
        }

    // The anchors are untouched and the panel is empty for the next room.
    EXPECT_EQ(Form1->Series3->Count(), 2);
    EXPECT_EQ(Form1->Series4->Count(), 2);
    for (TCheckBox* box : CheckBoxes())
        EXPECT_FALSE(box->Checked) << box->Name;
    for (TRadioButton* radio : RadioButtons())
        EXPECT_FALSE(radio->Checked) << radio->Name;
}
