// The go button: refused presses, the moves and what the map and the panel show after them.

#include "FormControls.h"
#include "support/Directions.h"
#include "support/MainFormTest.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using testing_support::AnswerBoxes;
using testing_support::MainFormTest;
using testing_support::ShownBox;

namespace {

// The colours as numbers, so that a wrong constant in the layer shows up too.
constexpr TColor kYellow = 0x0000FFFF;
// Here red sits in the low byte and blue in the high one, the reverse of the QRgb values read from
// the view. White marks a room that was left with neither box 9 nor box 10 ticked.
constexpr TColor kWhite = 0x00FFFFFF;
// Blue marks the room being left when box 9 is ticked, black when box 10 is; with both ticked,
// blue is added before black.
constexpr TColor kBlue = 0x00FF0000;
constexpr TColor kBlack = 0x00000000;
// Green is for the arrow of the tunnel taken, red for the other ticked directions.
constexpr TColor kGreen = 0x00008000;
constexpr TColor kRed = 0x000000FF;
constexpr TColor kOwnColour = 0x20000000;

using testing_support::Direction;
using testing_support::DirectionRow;
using testing_support::kMismatch;
using testing_support::kNoDirection;
using testing_support::kNoTunnel;

// One chart point as read by index. Coordinates are compared exactly, which works because the
// steps are whole numbers that a double holds without rounding.
struct Marker {
    double x, y;
    TColor color;
    std::string label;
    bool operator==(const Marker&) const = default;
};

// The end is an absolute chart position, not an offset from the start: a west arrow from (42, 0)
// ends at (22, 0).
struct Arrow {
    double x0, y0, x1, y1;
    TColor color;
    std::string label;
    bool operator==(const Arrow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Marker& m)
{
    // The switch back to decimal matters because std::hex sticks to the stream and would change
    // how later integers are printed.
    return out << "(" << m.x << ", " << m.y << ") #" << std::hex << m.color << std::dec << " '" << m.label << "'";
}

std::ostream& operator<<(std::ostream& out, const Arrow& a)
{
    return out << "(" << a.x0 << ", " << a.y0 << ")->(" << a.x1 << ", " << a.y1 << ") #" << std::hex << a.color
               << std::dec << " '" << a.label << "'";
}

// Reads in index order, which is ascending X with equal X in the order of adding, not the plain
// order of adding. Expected lists in the tests have to be written in that order.
std::vector<Marker> MarkersOf(const TChartSeries* series)
{
    std::vector<Marker> markers;
    for (int i = 0; i < series->Count(); ++i)
        markers.push_back({series->XValues[i], series->YValues[i], series->ValueColor[i], series->Labels[i]});
    return markers;
}

// Index order depends on the start X alone, so arrows out of one room stay in the order they were
// added, wherever they point.
std::vector<Arrow> ArrowsOf(const TArrowSeries* series)
{
    std::vector<Arrow> arrows;
    for (int i = 0; i < series->Count(); ++i)
        arrows.push_back({series->XValues[i], series->YValues[i], series->EndXValues[i], series->EndYValues[i],
            series->ValueColor[i], series->Labels[i]});
    return arrows;
}

// Check box k is CheckBox1 to CheckBox10, radio button k RadioButton1 to RadioButton8.
TCheckBox* Box(int k) { return CheckBoxes()[k - 1]; }

// Valid for 1 to 8. The 0 that callers use for "no tunnel" would read before the start of the
// list, so they test for it first.
TRadioButton* Tunnel(int k) { return RadioButtons()[k - 1]; }

// The cast is unchecked: the control must be one whose widget is a QAbstractButton, such as the
// check boxes and radio buttons passed here.
bool Shown(TWinControl* control) { return static_cast<QAbstractButton*>(control->Widget())->isChecked(); }

// The panel as the program holds it and as the widgets show it.
struct PanelState {
    // Control k is stored at index k - 1. The program's value and the widget's are kept apart, so
    // a control whose two sides disagree fails the comparison.
    std::array<bool, 10> ticked{};
    std::array<bool, 10> tickShown{};
    std::array<bool, 8> picked{};
    std::array<bool, 8> pickShown{};
    std::array<bool, 8> tabStop{};
    bool operator==(const PanelState&) const = default;
};

PanelState Panel()
{
    PanelState p;
    for (int k = 1; k <= 10; ++k) {
        p.ticked[k - 1] = Box(k)->Checked;
        p.tickShown[k - 1] = Shown(Box(k));
    }
    for (int k = 1; k <= 8; ++k) {
        p.picked[k - 1] = Tunnel(k)->Checked;
        p.pickShown[k - 1] = Shown(Tunnel(k));
        p.tabStop[k - 1] = Tunnel(k)->TabStop;
    }
    return p;
}

// Panel that shows exactly these ticks and this tunnel (0 for none).
PanelState PanelWith(const std::vector<int>& ticks, int tunnel)
{
    PanelState p;
    for (int k : ticks)
        p.ticked[k - 1] = p.tickShown[k - 1] = true;
    // A picked tunnel is also the tab stop, so three flags go up together. PanelWith({2, 5}, 2)
    // sets ticks at indexes 1 and 4 and the tunnel flags at index 1; with tunnel 0 no radio button
    // is a tab stop.
    if (tunnel)
        p.picked[tunnel - 1] = p.pickShown[tunnel - 1] = p.tabStop[tunnel - 1] = true;
    return p;
}

std::ostream& operator<<(std::ostream& out, const PanelState& p)
{
    // Generic over the array type because the ticks have ten entries and the tunnels eight. The
    // leftmost digit is control 1.
    auto bits = [&](const char* name, const auto& values) {
        out << name << " ";
        for (bool v : values)
            out << (v ? '1' : '0');
        out << " ";
    };
    bits("ticked", p.ticked);
    bits("tickShown", p.tickShown);
    bits("picked", p.picked);
    bits("pickShown", p.pickShown);
    bits("tabStop", p.tabStop);
    return out;
}

// Everything a press may change.
struct Snapshot {
    // Held by value, so a snapshot taken before a press stays as it was while the chart goes on
    // changing.
    std::vector<Marker> series1;
    std::vector<Arrow> series2;
    std::vector<Marker> series3;
    std::vector<Marker> series4;
    std::int32_t x, y;
    PanelState panel;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take()
{
    return {MarkersOf(Form1->Series1), ArrowsOf(Form1->Series2), MarkersOf(Form1->Series3), MarkersOf(Form1->Series4),
        CurrentX, CurrentY, Panel()};
}

// GoogleTest calls this to print both snapshots when a comparison fails, which shows where they
// differ.
void PrintTo(const Snapshot& s, std::ostream* out)
{
    *out << "position (" << s.x << ", " << s.y << ")\n  Series1:";
    for (const Marker& m : s.series1)
        *out << " " << m;
    *out << "\n  Series2:";
    for (const Arrow& a : s.series2)
        *out << " " << a;
    *out << "\n  Series3:";
    for (const Marker& m : s.series3)
        *out << " " << m;
    *out << "\n  Series4:";
    for (const Marker& m : s.series4)
        *out << " " << m;
    *out << "\n  " << s.panel;
}

// These two points keep the X axis at least from -300 to 300, and those of Series4 do the same for
// Y. No move may add to either series or alter it.
const std::vector<Marker> kAnchors3 = {{-300, 0, kOwnColour, ""}, {300, 0, kOwnColour, ""}};
const std::vector<Marker> kAnchors4 = {{0, -300, kOwnColour, ""}, {0, 300, kOwnColour, ""}};

// The user's clicks: a check box toggles, a radio button is picked.
void Tick(int k) { QTest::mouseClick(Box(k)->Widget(), Qt::LeftButton); }
void Pick(int k) { QTest::mouseClick(Tunnel(k)->Widget(), Qt::LeftButton); }

// Ticking toggles, so the panel must be empty beforehand; a box that is already ticked would be
// cleared instead.
void Choose(const std::vector<int>& ticks, int tunnel)
{
    for (int k : ticks)
        Tick(k);
    if (tunnel)
        Pick(tunnel);
}

// The callback runs while the message box is still open, which lets a test tell what happens
// before the message from what happens after it is closed.
std::vector<ShownBox> Press(const std::function<void(const ShownBox&)>& whileOpen = {})
{
    return AnswerBoxes([] { QTest::mouseClick(Form1->Button3->Widget(), Qt::LeftButton); }, whileOpen);
}

// One press that must be accepted with the message of the tunnel taken.
void Move(const std::vector<int>& ticks, int tunnel)
{
    // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore wrap
    // it in ASSERT_NO_FATAL_FAILURE, or they would go on from a move that was not made.
    Choose(ticks, tunnel);
    const auto boxes = Press();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Direction(tunnel).message);
}

}  // namespace

class MoveStep : public MainFormTest {
protected:
    // The window is shown and active before a test starts, since the tests send real mouse clicks
    // to its widgets. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        MainFormTest::SetUp();
        Form1->Show();
        testing_support::ActivateWindow(Form1->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    }
};

// A refused press shows one box and leaves everything as it was.
struct RefusedCase {
    const char* name;
    // Numbers 1 to 8 are directions, 9 and 10 the features of the room.
    std::vector<int> ticks;
    // 0 leaves every tunnel unpicked.
    int tunnel;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class RefusedPress : public MoveStep, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPress, ShowsOneMessageAndChangesNothing)
{
    const RefusedCase& c = GetParam();
    // Once in the start room, once after a move, where the map already has arrows.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "start room" : "after a move");
        if (round == 1) {
            // Ticks all eight directions and the fountain, so the second round starts with eight
            // arrows and a blue marker that a refusal could disturb.
            ASSERT_NO_FATAL_FAILURE(Move({1, 2, 3, 4, 5, 6, 7, 8, 9}, 8));
        }
        Choose(c.ticks, c.tunnel);
        const Snapshot before = Take();
        // Checks the set-up itself: a click that missed its control would otherwise have the press
        // refused for another reason.
        ASSERT_EQ(before.panel, PanelWith(c.ticks, c.tunnel));
        Snapshot whileOpen;
        // The state is taken inside the box as well, so a change that is undone once the box
        // closes is also caught.
        const auto boxes = Press([&](const ShownBox&) { whileOpen = Take(); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, Application->Title());
        EXPECT_FALSE(boxes[0].errorIcon);
        EXPECT_EQ(whileOpen, before);
        EXPECT_EQ(Take(), before);
        // Clear the panel by hand for the next round.
        for (int k : c.ticks)
            Tick(k);
        // Clicking a picked radio button does not unpick it, unlike a check box, so the tunnel is
        // cleared through its property.
        if (c.tunnel)
            Tunnel(c.tunnel)->Checked = false;
    }
}

// The cases also fix which refusal wins. A missing tunnel is reported first, even with no
// direction ticked; then a lack of directions, for which boxes 9 and 10 do not count; then a
// tunnel whose own direction is not ticked.
INSTANTIATE_TEST_SUITE_P(Choices, RefusedPress,
    ::testing::Values(RefusedCase{"NothingChosen", {}, 0, kNoTunnel},
        RefusedCase{"DirectionsWithoutTunnel", {2, 5}, 0, kNoTunnel},
        RefusedCase{"EverythingTickedButNoTunnel", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, kNoTunnel},
        RefusedCase{"OnlyAFeatureTicked", {10}, 0, kNoTunnel},
        RefusedCase{"TunnelWithoutDirections", {}, 3, kNoDirection},
        RefusedCase{"TunnelWithOnlyFeatures", {9, 10}, 8, kNoDirection},
        RefusedCase{"TunnelNotTickedOthersAndAFeatureAre", {1, 2, 4, 9}, 3, kMismatch},
        RefusedCase{"EveryDirectionButTheTunnels", {1, 2, 3, 4, 6, 7, 8, 10}, 5, kMismatch},
        RefusedCase{"FirstTunnelLastDirection", {8}, 1, kMismatch},
        RefusedCase{"LastTunnelFirstDirection", {1, 9}, 8, kMismatch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveStep, TheTwoWalksFromTheStartRoom)
{
    // North and east ticked, the north tunnel taken, no feature.
    Choose({2, 5}, 2);
    PanelState panelWhileOpen;
    auto boxes = Press([&](const ShownBox&) { panelWhileOpen = Panel(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Вы переместилися по Северому тунелю.");
    // The ticks are already cleared while the message is shown, but the tunnel stays picked until
    // the box is closed.
    EXPECT_EQ(panelWhileOpen, PanelWith({}, 2));
    Snapshot first = Take();
    // The room being left gets a second marker on top of its yellow one, and then the new room is
    // added at (0, 0 + 53).
    EXPECT_EQ(first.series1, (std::vector<Marker>{{0, 0, kYellow, ""}, {0, 0, kWhite, ""}, {0, 53, kYellow, ""}}));
    EXPECT_EQ(first.series2, (std::vector<Arrow>{{0, 0, 0, 25, kGreen, ""}, {0, 0, 20, 0, kRed, ""}}));
    EXPECT_EQ(first.series3, kAnchors3);
    EXPECT_EQ(first.series4, kAnchors4);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 53);
    EXPECT_EQ(first.panel, PanelState{});

    // On from (0, 53): south-west only, its tunnel, a fountain.
    Choose({6, 9}, 6);
    boxes = Press([&](const ShownBox&) { panelWhileOpen = Panel(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Вы переместилися по Юго-западному тунелю.");
    EXPECT_EQ(panelWhileOpen, PanelWith({}, 6));
    const Snapshot second = Take();
    // The new yellow room lies west of everything, so it goes to the front.
    EXPECT_EQ(second.series1,
        (std::vector<Marker>{
            {-42, 0, kYellow, ""}, {0, 0, kYellow, ""}, {0, 0, kWhite, ""}, {0, 53, kYellow, ""}, {0, 53, kBlue, ""}}));
    // Arrows start from the room being left: from (0, 53) the south-west one ends at (0 - 20, 53 -
    // 25) = (-20, 28), while the position itself moves by (-42, -53) to (-42, 0).
    EXPECT_EQ(second.series2,
        (std::vector<Arrow>{{0, 0, 0, 25, kGreen, ""}, {0, 0, 20, 0, kRed, ""}, {0, 53, -20, 28, kGreen, ""}}));
    EXPECT_EQ(second.series3, kAnchors3);
    EXPECT_EQ(second.series4, kAnchors4);
    EXPECT_EQ(second.x, -42);
    EXPECT_EQ(second.y, 0);
    EXPECT_EQ(second.panel, PanelState{});
}

TEST_F(MoveStep, BothFeaturesGiveBlueThenBlackAndUntickBoth)
{
    // The features are clicked before the direction, yet the result depends on what is ticked and
    // not on the order of the clicks.
    Choose({9, 10, 7}, 7);
    const auto boxes = Press();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Вы переместилися по Южному тунелю.");
    const Snapshot after = Take();
    EXPECT_EQ(after.series1,
        (std::vector<Marker>{{0, 0, kYellow, ""}, {0, 0, kBlue, ""}, {0, 0, kBlack, ""}, {0, -53, kYellow, ""}}));
    EXPECT_EQ(after.series2, (std::vector<Arrow>{{0, 0, 0, -25, kGreen, ""}}));
    EXPECT_EQ(after.panel, PanelState{});
    EXPECT_EQ(after.x, 0);
    EXPECT_EQ(after.y, -53);
}

TEST_F(MoveStep, OnlyTheExitGivesOneBlackMarker)
{
    Choose({10, 4}, 4);
    ASSERT_EQ(Press().size(), 1u);
    EXPECT_EQ(MarkersOf(Form1->Series1),
        (std::vector<Marker>{{-42, 0, kYellow, ""}, {0, 0, kYellow, ""}, {0, 0, kBlack, ""}}));
    EXPECT_EQ(Panel(), PanelState{});
}

class EveryDirectionTicked : public MoveStep, public ::testing::WithParamInterface<int> {};

TEST_P(EveryDirectionTicked, EightArrowsInOrderAndOnlyTheTunnelGreen)
{
    const int k = GetParam();
    Choose({1, 2, 3, 4, 5, 6, 7, 8}, k);
    const auto boxes = Press();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Direction(k).message);

    std::vector<Arrow> arrows;
    // Every arrow starts at X 0, so index order equals the order of adding, here direction 1 to 8
    // whichever tunnel is taken.
    for (int d = 1; d <= 8; ++d)
        arrows.push_back({0, 0, double(Direction(d).arrowX), double(Direction(d).arrowY), d == k ? kGreen : kRed, ""});
    EXPECT_EQ(ArrowsOf(Form1->Series2), arrows);

    const DirectionRow& row = Direction(k);
    EXPECT_EQ(CurrentX, row.stepX);
    EXPECT_EQ(CurrentY, row.stepY);
    const Marker start{0, 0, kYellow, ""}, left{0, 0, kWhite, ""};
    const Marker arrived{double(row.stepX), double(row.stepY), kYellow, ""};
    // A step west puts the new room before both markers at X 0. For north and south its X is
    // equal, so it stays last, as it was added last.
    const auto markers =
        row.stepX < 0 ? std::vector<Marker>{arrived, start, left} : std::vector<Marker>{start, left, arrived};
    EXPECT_EQ(MarkersOf(Form1->Series1), markers);
    EXPECT_EQ(Panel(), PanelState{});
}

// The upper bound of Range is excluded, so this runs directions 1 to 8.
INSTANTIATE_TEST_SUITE_P(Tunnels, EveryDirectionTicked, ::testing::Range(1, 9),
    [](const auto& info) { return std::string(Direction(info.param).name); });

TEST_F(MoveStep, WhileTheBoxIsOpenTheMapIsDoneAndTheTunnelStillPicked)
{
    Choose({1, 3, 8, 10}, 3);
    Snapshot open;
    bool modalOpen = false;
    const auto boxes = Press([&](const ShownBox&) {
        open = Take();
        // A modal widget must be active, so the message holds the main window until it is
        // answered.
        modalOpen = QApplication::activeModalWidget() != nullptr;
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(modalOpen);
    EXPECT_EQ(boxes[0].text, "Вы переместилися по Северо-восточному тунелю.");
    EXPECT_EQ(boxes[0].caption, Application->Title());
    EXPECT_FALSE(boxes[0].errorIcon);

    const std::vector<Marker> markers = {{0, 0, kYellow, ""}, {0, 0, kBlack, ""}, {42, 53, kYellow, ""}};
    const std::vector<Arrow> arrows = {
        {0, 0, -20, 25, kRed, ""}, {0, 0, 20, 25, kGreen, ""}, {0, 0, 20, -25, kRed, ""}};
    EXPECT_EQ(open.series1, markers);
    EXPECT_EQ(open.series2, arrows);
    EXPECT_EQ(open.x, 42);
    EXPECT_EQ(open.y, 53);
    EXPECT_EQ(open.panel, PanelWith({}, 3));

    // Closed: the tunnel is let go and no radio button is a tab stop.
    const Snapshot closed = Take();
    EXPECT_EQ(closed.panel, PanelState{});
    for (int k = 1; k <= 8; ++k)
        EXPECT_FALSE(Tunnel(k)->TabStop) << k;
    EXPECT_EQ(closed.series1, markers);
    EXPECT_EQ(closed.series2, arrows);

    // Pressed again at once: nothing is chosen any more.
    const auto again = Press();
    // The move let go of the tunnel, so the second press is refused for the missing tunnel and has
    // to leave the map and the position alone.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].text, kNoTunnel);
    EXPECT_EQ(Take(), closed);
}

// What the map view shows of a chart point, a few pixels off its centre.
QRgb ShownAt(const QImage& view, double x, double y, int dx, int dy)
{
    // The layout is worked out for the size of the grabbed image, so the chart point maps to the
    // right pixel of that image. The mask drops the alpha byte, which would make every comparison
    // with a plain RGB value fail.
    const ChartLayout layout = Form1->Chart1->Layout(view.width(), view.height());
    return view.pixel(layout.x.mapping.ToPixel(x) + dx, layout.y.mapping.ToPixel(y) + dy) & 0xFFFFFF;
}

TEST_F(MoveStep, TheMapShowsTheMoveWhileTheBoxIsOpen)
{
    QWidget* view = Form1->Chart1->Widget();
    const QRgb yellow = 0xFFFF00, white = 0xFFFFFF;
    // Below and left of the centre, clear of the arrows that go north and east.
    EXPECT_EQ(ShownAt(view->grab().toImage(), 0, 0, -10, 10), yellow);
    Choose({2, 5}, 2);
    // Zero is black, which matches neither expected colour, so the checks below fail if the
    // callback never runs.
    QRgb leftRoom = 0, newRoom = 0;
    ASSERT_EQ(Press([&](const ShownBox&) {
        const QImage shown = view->grab().toImage();
        // White and yellow markers share the point (0, 0); seeing white means the later marker is
        // drawn over the earlier one.
        leftRoom = ShownAt(shown, 0, 0, -10, 10);
        newRoom = ShownAt(shown, 0, 53, 0, 0);
    }).size(),
        1u);
    EXPECT_EQ(leftRoom, white);
    EXPECT_EQ(newRoom, yellow);
}

// The three moves pass through (0, 0) twice. Nothing is merged or replaced: the start room ends
// with four markers, yellow, white, yellow and black, and its east arrow is there twice, green
// from the first move and red from the third.
TEST_F(MoveStep, WalkingBackStacksNewMarkersAndArrowsOnTheOldOnes)
{
    ASSERT_NO_FATAL_FAILURE(Move({5}, 5));         // east to (42, 0)
    ASSERT_NO_FATAL_FAILURE(Move({4, 9}, 4));      // back west to (0, 0), a fountain at (42, 0)
    ASSERT_NO_FATAL_FAILURE(Move({2, 5, 10}, 2));  // north to (0, 53), an exit at (0, 0)
    EXPECT_EQ(CurrentX, 0);
    EXPECT_EQ(CurrentY, 53);
    // Equal X keeps the order of adding; a smaller X goes before every greater one.
    EXPECT_EQ(MarkersOf(Form1->Series1),
        (std::vector<Marker>{{0, 0, kYellow, ""}, {0, 0, kWhite, ""}, {0, 0, kYellow, ""}, {0, 0, kBlack, ""},
            {0, 53, kYellow, ""}, {42, 0, kYellow, ""}, {42, 0, kBlue, ""}}));
    EXPECT_EQ(ArrowsOf(Form1->Series2),
        (std::vector<Arrow>{{0, 0, 20, 0, kGreen, ""}, {0, 0, 0, 25, kGreen, ""}, {0, 0, 20, 0, kRed, ""},
            {42, 0, 22, 0, kGreen, ""}}));
    EXPECT_EQ(MarkersOf(Form1->Series3), kAnchors3);
    EXPECT_EQ(MarkersOf(Form1->Series4), kAnchors4);
}

TEST_F(MoveStep, EightMovesEastGoBeyondTheStartView)
{
    // Seven moves reach 7 * 42 = 294, still inside this range; the eighth, at 336, is the first to
    // leave it.
    EXPECT_EQ(Form1->Chart1->AxisRanges().x, (AxisRange{-300, 300}));
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NO_FATAL_FAILURE(Move({5}, 5));
        EXPECT_EQ(CurrentX, 42 * i);
        EXPECT_EQ(CurrentY, 0);
    }
    EXPECT_EQ(CurrentX, 336);
    const TPointSeries* rooms = Form1->Series1;
    // One marker for the start room and two for each move: 1 + 2 * 8 = 17. The newest room has the
    // greatest X, so it is at index 16.
    ASSERT_EQ(rooms->Count(), 17);
    EXPECT_EQ(rooms->XValues.MaxValue(), 336);
    EXPECT_EQ(rooms->XValues[16], 336);
    EXPECT_EQ(rooms->ValueColor[16], kYellow);
    for (int i = 1; i < rooms->Count(); ++i)
        EXPECT_LE(rooms->XValues[i - 1], rooms->XValues[i]);
    EXPECT_EQ(Form1->Series2->Count(), 8);
    // The last arrow leaves the seventh room: 294 + 20 = 314.
    EXPECT_EQ(Form1->Series2->EndXValues.MaxValue(), 314);
    // The view fits the new room in; the anchors still hold the rest.
    EXPECT_FALSE(Form1->Chart1->Zoomed());
    // Just the upper end of X grows, and exactly to the new room with no margin added.
    EXPECT_EQ(Form1->Chart1->AxisRanges().x, (AxisRange{-300, 336}));
    EXPECT_EQ(Form1->Chart1->AxisRanges().y, (AxisRange{-300, 300}));
}
