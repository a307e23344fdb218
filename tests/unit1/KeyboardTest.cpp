// The main window with the keyboard alone: where each arrow key takes the
// focus from each kind of control, whole moves, a refusal and a save made
// with keys only, and how a screen reader tells the eight tunnels apart.

#include "support/Directions.h"
#include "support/MainFormTest.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <ostream>
#include <string>
#include <vector>

using testing_support::AnswerBoxes;
using testing_support::CloseBy;
using testing_support::Direction;
using testing_support::MainFormTest;

namespace {

TWinControl* Control(const std::string& name) { return dynamic_cast<TWinControl*>(Form1->FindComponent(name)); }

std::vector<TRadioButton*> Radios()
{
    return {Form1->RadioButton1, Form1->RadioButton2, Form1->RadioButton3, Form1->RadioButton4, Form1->RadioButton5,
        Form1->RadioButton6, Form1->RadioButton7, Form1->RadioButton8};
}

std::string Focused()
{
    const TWinControl* active = Form1->ActiveControl();
    return active ? active->Name : "none";
}

std::string Picked()
{
    for (TRadioButton* radio : Radios())
        if (radio->Checked)
            return radio->Name;
    return "none";
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The window is active and has the keyboard, as after the window manager has
// given it back.
void Activate()
{
    Form1->Widget()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
}

// The boxes that the key opened, each closed by Enter as a keyboard user would.
std::vector<ShownBox> PressAnswering(Qt::Key key)
{
    const auto boxes = AnswerBoxes([key] { Press(key); }, {}, CloseBy::Enter);
    Activate();
    return boxes;
}

class Keyboard : public MainFormTest {
protected:
    void Show()
    {
        Form1->Show();
        Activate();
    }
};

struct ArrowCase {
    const char* name;
    const char* picked;  // the tunnel picked with the mouse first, or "none"
    const char* from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* to;
    const char* pickedAfter;
};

void PrintTo(const ArrowCase& c, std::ostream* out) { *out << c.name; }

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

// The tab-order list: Chart1, Button2, CheckBox1 to CheckBox8, RadioButton1 to
// RadioButton8, Button3, Panel1, CheckBox9, CheckBox10, Button1. The chart and
// the panel take no focus.
const ArrowCase kArrowCases[] = {
    {"DownFromExitToTheFirstBox", "none", "Button2", Qt::Key_Down, kNone, "CheckBox1", "none"},
    {"UpFromExitWrapsPastTheChart", "none", "Button2", Qt::Key_Up, kNone, "Button1", "none"},
    {"RightFromBoxToBox", "none", "CheckBox1", Qt::Key_Right, kNone, "CheckBox2", "none"},
    {"LeftFromBoxToExit", "none", "CheckBox1", Qt::Key_Left, kNone, "Button2", "none"},
    {"DownFromTheLastBoxPicksTheFirstTunnel", "none", "CheckBox8", Qt::Key_Down, kNone, "RadioButton1", "RadioButton1"},
    {"ATunnelReachedUnpicksTheOneBefore", "RadioButton5", "CheckBox8", Qt::Key_Down, kNone, "RadioButton1",
        "RadioButton1"},
    {"DownFromATunnelPicksTheNext", "RadioButton1", "RadioButton1", Qt::Key_Down, kNone, "RadioButton2",
        "RadioButton2"},
    {"RightFromATunnelPicksTheNext", "RadioButton4", "RadioButton4", Qt::Key_Right, kNone, "RadioButton5",
        "RadioButton5"},
    {"UpFromATunnelPicksThePrevious", "RadioButton5", "RadioButton5", Qt::Key_Up, kNone, "RadioButton4",
        "RadioButton4"},
    {"UpFromTheFirstTunnelToABoxKeepsIt", "RadioButton1", "RadioButton1", Qt::Key_Up, kNone, "CheckBox8",
        "RadioButton1"},
    {"DownFromTheLastTunnelToGo", "RadioButton8", "RadioButton8", Qt::Key_Down, kNone, "Button3", "RadioButton8"},
    {"UpFromGoPicksTheLastTunnel", "none", "Button3", Qt::Key_Up, kNone, "RadioButton8", "RadioButton8"},
    {"UpFromGoOntoThePickedTunnel", "RadioButton8", "Button3", Qt::Key_Up, kNone, "RadioButton8", "RadioButton8"},
    {"DownFromGoIntoThePanelPastIt", "none", "Button3", Qt::Key_Down, kNone, "CheckBox9", "none"},
    {"UpOutOfThePanel", "none", "CheckBox9", Qt::Key_Up, kNone, "Button3", "none"},
    {"DownInsideThePanel", "none", "CheckBox9", Qt::Key_Down, kNone, "CheckBox10", "none"},
    {"DownOutOfThePanel", "none", "CheckBox10", Qt::Key_Down, kNone, "Button1", "none"},
    {"DownFromSaveWrapsToExit", "none", "Button1", Qt::Key_Down, kNone, "Button2", "none"},
    {"KeypadDown", "none", "CheckBox1", Qt::Key_Down, Qt::KeypadModifier, "CheckBox2", "none"},
    {"KeypadUpPicks", "none", "Button3", Qt::Key_Up, Qt::KeypadModifier, "RadioButton8", "RadioButton8"},
    {"ShiftDownDoesNothing", "none", "CheckBox8", Qt::Key_Down, Qt::ShiftModifier, "CheckBox8", "none"},
    {"CtrlDownDoesNothing", "none", "CheckBox8", Qt::Key_Down, Qt::ControlModifier, "CheckBox8", "none"},
    {"AltUpDoesNothing", "RadioButton8", "Button3", Qt::Key_Up, Qt::AltModifier, "Button3", "RadioButton8"},
    {"CtrlDownOnATunnelDoesNothing", "RadioButton3", "RadioButton3", Qt::Key_Down, Qt::ControlModifier, "RadioButton3",
        "RadioButton3"},
};

class ArrowKeys : public Keyboard, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowKeys, MoveTheFocusThroughTheTabOrderList)
{
    const ArrowCase& c = GetParam();
    Show();
    if (std::string(c.picked) != "none")
        QTest::mouseClick(Control(c.picked)->Widget(), Qt::LeftButton);
    Control(c.from)->SetFocus();
    ASSERT_EQ(Focused(), c.from);

    const auto boxes = AnswerBoxes([&] { Press(c.key, c.modifiers); });
    EXPECT_TRUE(boxes.empty()) << "an arrow key pressed a button";
    EXPECT_EQ(Focused(), c.to);
    EXPECT_EQ(Picked(), c.pickedAfter);
    // The picked tunnel, and only that one, is the group's tab stop.
    for (TRadioButton* radio : Radios()) {
        EXPECT_EQ(radio->TabStop, radio->Checked) << radio->Name;
        EXPECT_EQ(static_cast<QAbstractButton*>(radio->Widget())->isChecked(), radio->Checked) << radio->Name;
    }
    for (int k = 1; k <= 10; ++k)
        EXPECT_FALSE(dynamic_cast<TCheckBox*>(Control("CheckBox" + std::to_string(k)))->Checked);
}

INSTANTIATE_TEST_SUITE_P(, ArrowKeys, ::testing::ValuesIn(kArrowCases),
    [](const testing::TestParamInfo<ArrowCase>& info) { return info.param.name; });

// Held down, the arrow key walks the whole list and comes back, picking each
// tunnel on its way; Tab then still passes every tunnel but the picked one.
TEST_F(Keyboard, ArrowKeysVisitEveryControlThatTakesTheFocus)
{
    Show();
    const std::vector<std::string> cycle = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5",
        "CheckBox6", "CheckBox7", "CheckBox8", "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
        "RadioButton5", "RadioButton6", "RadioButton7", "RadioButton8", "Button3", "CheckBox9", "CheckBox10", "Button1",
        "Button2"};
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        Press(Qt::Key_Down);
        seen.push_back(Focused());
    }
    EXPECT_EQ(seen, cycle);
    EXPECT_EQ(Picked(), "RadioButton8");
    std::vector<std::string> tabs;
    for (int i = 0; i < 14; ++i) {
        Press(Qt::Key_Tab);
        tabs.push_back(Focused());
    }
    EXPECT_EQ(tabs,
        (std::vector<std::string>{"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6",
            "CheckBox7", "CheckBox8", "RadioButton8", "Button3", "CheckBox9", "CheckBox10", "Button1", "Button2"}));
}

struct KeyboardMoveCase {
    const char* name;
    int direction;                     // 1 to 8
    std::vector<Qt::Key> toTheTunnel;  // from the direction's box, the keys that reach and pick its tunnel
};

void PrintTo(const KeyboardMoveCase& c, std::ostream* out) { *out << c.name; }

const KeyboardMoveCase kKeyboardMoveCases[] = {
    // Down through the other boxes and the tunnels before it.
    {"NorthWestDownTheList", 1, std::vector<Qt::Key>(8, Qt::Key_Down)},
    // Tab past the unpicked tunnels to "перейти", then Up onto the last one.
    {"SouthEastUpFromGo", 8, {Qt::Key_Tab, Qt::Key_Up}},
    {"EastDownTheList", 5, std::vector<Qt::Key>(8, Qt::Key_Down)},
};

class KeyboardMove : public Keyboard, public ::testing::WithParamInterface<KeyboardMoveCase> {};

// Start, Tab to a direction, Space, arrow keys to its tunnel, Tab to
// "перейти", Enter, the box, Enter: the move is made and the panel is clear.
TEST_P(KeyboardMove, IsMadeWithKeysAlone)
{
    const KeyboardMoveCase& c = GetParam();
    const std::string box = "CheckBox" + std::to_string(c.direction);
    const std::string tunnel = "RadioButton" + std::to_string(c.direction);
    Show();
    ASSERT_EQ(Focused(), "Button2");
    for (int i = 0; i < c.direction; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), box);
    Press(Qt::Key_Space);
    EXPECT_TRUE(dynamic_cast<TCheckBox*>(Control(box))->Checked);
    for (Qt::Key key : c.toTheTunnel)
        Press(key);
    ASSERT_EQ(Focused(), tunnel);
    EXPECT_EQ(Picked(), tunnel);
    // The tunnels after it are no tab stops.
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "Button3");

    const auto boxes = PressAnswering(Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Direction(c.direction).message);
    EXPECT_EQ(CurrentX, Direction(c.direction).stepX);
    EXPECT_EQ(CurrentY, Direction(c.direction).stepY);
    ASSERT_EQ(Form1->Series2->Count(), 1);
    EXPECT_EQ(Form1->Series2->ColorById(0), clGreen);
    EXPECT_EQ(Picked(), "none");
    EXPECT_FALSE(dynamic_cast<TCheckBox*>(Control(box))->Checked);
    EXPECT_EQ(Focused(), "Button3");
}

INSTANTIATE_TEST_SUITE_P(, KeyboardMove, ::testing::ValuesIn(kKeyboardMoveCases),
    [](const testing::TestParamInfo<KeyboardMoveCase>& info) { return info.param.name; });

// A press with no tunnel is refused; the tunnel picked with the keyboard then
// makes the same press a move.
TEST_F(Keyboard, ARefusalThenTheMoveFromTheKeyboard)
{
    Show();
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Space);  // "северный"
    for (int i = 0; i < 7; ++i)
        Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "Button3");
    auto boxes = PressAnswering(Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, testing_support::kNoTunnel);
    EXPECT_EQ(Form1->Series1->Count(), 1);
    EXPECT_TRUE(Form1->CheckBox2->Checked);

    // Up from "перейти" picks the south-east tunnel: the wrong one for the north box.
    Press(Qt::Key_Up);
    boxes = AnswerBoxes([] { Press(Qt::Key_Space); });
    EXPECT_TRUE(boxes.empty()) << "Space on a radio button pressed something";
    EXPECT_EQ(Picked(), "RadioButton8");
    Press(Qt::Key_Tab);
    boxes = PressAnswering(Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, testing_support::kMismatch);

    // Shift+Tab to the picked tunnel, Up through the tunnels to the north one.
    Press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(Focused(), "RadioButton8");
    for (int i = 0; i < 6; ++i)
        Press(Qt::Key_Up);
    ASSERT_EQ(Picked(), "RadioButton2");
    Press(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "Button3");
    boxes = PressAnswering(Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Direction(2).message);
    EXPECT_EQ(CurrentY, 53);
}

TEST_F(Keyboard, SavesTheMapFromTheKeyboard)
{
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(testing_support::MakeTempDir()));
    Show();
    // Up from "выход" wraps round to "сохранить карту".
    Press(Qt::Key_Up);
    ASSERT_EQ(Focused(), "Button1");
    const auto boxes = PressAnswering(Qt::Key_Return);
    EXPECT_TRUE(boxes.empty());
    QImage saved;
    EXPECT_TRUE(saved.load("1.bmp", "BMP"));
    EXPECT_EQ(saved.size(), QSize(641, 505));
    QDir::setCurrent(oldDir);
}

// The eight tunnels share the caption "тунель"; each is named by its
// direction's box too ("северный тунель"), so that a braille line and flat
// review tell them apart, and speech, which reads the name, hears the
// direction once: the description does not say it again.
TEST_F(Keyboard, EachTunnelIsNamedByItsDirection)
{
    for (int k = 1; k <= 8; ++k) {
        auto* tunnel = dynamic_cast<TRadioButton*>(Control("RadioButton" + std::to_string(k)));
        TControl* box = Control("CheckBox" + std::to_string(k));
        ASSERT_NE(tunnel, nullptr);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(tunnel->Widget());
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), QAccessible::RadioButton);
        EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), box->GetCaption() + " тунель");
        EXPECT_EQ(reader->text(QAccessible::Description).toStdString(), "") << tunnel->Name;
        EXPECT_EQ(static_cast<QAbstractButton*>(tunnel->Widget())->text().toStdString(), "тунель");
    }
}

}  // namespace
