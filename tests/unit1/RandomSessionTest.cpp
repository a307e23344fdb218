// A long session of a person using the real window: clicks anywhere on every
// control, Tab, Shift+Tab, Enter, Space and Esc on the focused control, drags
// of every length and direction on the map with either button, saves (some of
// which cannot succeed) and message boxes closed in each of the four ways.
// After every action the rules that always hold are checked against a model
// of the panel. The exit button is never pressed: it ends the process.
//
// The actions come from a fixed seed. A failure names the seed and the
// action; MAZEMAP_RANDOM_SEED and MAZEMAP_RANDOM_ACTIONS replay it.

#include "FormControls.h"
#include "SplitMix64.h"
#include "support/Directions.h"
#include "support/MainFormTest.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using testing_support::AnswerBoxes;
using testing_support::CloseBy;
using testing_support::kDirectionRows;
using testing_support::MainFormTest;
using testing_support::ShownBox;

namespace {

const char* const kCloseWays[4] = {"OK", "Enter", "Esc", "the close box"};

std::uint64_t FromEnv(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// The same actions on every machine, so a seed replays anywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : generator_(seed) {}
    int Below(int n) { return static_cast<int>(generator_.Next() % static_cast<std::uint64_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

private:
    SplitMix64 generator_;
};

// What the user has set: CheckBox1 to CheckBox10, RadioButton1 to RadioButton8.
struct Panel {
    bool boxes[10] = {};
    bool radios[8] = {};
    bool operator==(const Panel&) const = default;
};

Panel ReadPanel()
{
    Panel panel;
    const auto boxes = CheckBoxes();
    const auto radios = RadioButtons();
    for (int k = 0; k < 10; ++k)
        panel.boxes[k] = boxes[k]->Checked;
    for (int k = 0; k < 8; ++k)
        panel.radios[k] = radios[k]->Checked;
    return panel;
}

std::string Describe(const Panel& panel)
{
    std::string text = "boxes ";
    for (bool b : panel.boxes)
        text += b ? '1' : '0';
    text += " radios ";
    for (bool r : panel.radios)
        text += r ? '1' : '0';
    return text;
}

struct Map {
    int rooms;
    int arrows;
    std::int32_t x;
    std::int32_t y;
    bool operator==(const Map&) const = default;
};

Map ReadMap() { return {Form1->Series1->Count(), Form1->Series2->Count(), CurrentX, CurrentY}; }

enum class Kind { Box, Radio, Go, Save, Exit, Chart, Panel };

struct Target {
    TWinControl* control;
    Kind kind;
    int index;  // the box or radio button, counted from 0
};

std::vector<Target> Targets()
{
    std::vector<Target> all;
    const auto boxes = CheckBoxes();
    const auto radios = RadioButtons();
    for (int k = 0; k < 10; ++k)
        all.push_back({boxes[k], Kind::Box, k});
    for (int k = 0; k < 8; ++k)
        all.push_back({radios[k], Kind::Radio, k});
    all.push_back({Form1->Button3, Kind::Go, 0});
    all.push_back({Form1->Button1, Kind::Save, 0});
    all.push_back({Form1->Button2, Kind::Exit, 0});
    all.push_back({Form1->Chart1, Kind::Chart, 0});
    all.push_back({Form1->Panel1, Kind::Panel, 0});
    return all;
}

// One action and what it must do.
struct Action {
    std::string name;
    std::function<void()> run;
    Panel panel;         // the panel afterwards, unless the go button is pressed
    bool press = false;  // the go button is pressed
    bool save = false;   // the save button is pressed
    bool tab = false;    // the focus moves to the next or previous stop
};

}  // namespace

class RandomSession : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // "сохранить карту" writes into the current folder.
        oldDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(testing_support::MakeTempDir()));
        targets_ = Targets();
        Form1->Show();
        Activate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    }

    void TearDown() override
    {
        QDir::setCurrent(oldDir_);
        MainFormTest::TearDown();
    }

    // As the window manager does when a message box has gone.
    void Activate()
    {
        if (QApplication::activeWindow() != Form1->Widget())
            testing_support::ActivateWindow(Form1->Widget());
    }

    const Target* Find(Kind kind) const
    {
        for (const Target& t : targets_)
            if (t.kind == kind)
                return &t;
        return nullptr;
    }

    const Target* FocusedTarget() const
    {
        QWidget* focus = QApplication::focusWidget();
        for (const Target& t : targets_)
            if (focus && t.control->Widget() == focus)
                return &t;
        return nullptr;
    }

    // Sets what the control does when it is clicked or gets Space or Enter.
    static void Predict(Action& action, const Target& t, bool toggles)
    {
        switch (t.kind) {
        case Kind::Box:
            if (toggles)
                action.panel.boxes[t.index] = !action.panel.boxes[t.index];
            break;
        case Kind::Radio:
            if (toggles)
                for (int k = 0; k < 8; ++k)
                    action.panel.radios[k] = k == t.index;
            break;
        case Kind::Go:
            action.press = true;
            break;
        case Kind::Save:
            action.save = true;
            break;
        case Kind::Exit:
        case Kind::Chart:
        case Kind::Panel:
            break;
        }
    }

    Action Click(Random& random)
    {
        Action action;
        action.panel = ReadPanel();
        // Mostly the panel; the go button often, the save button seldom, never the exit button.
        const Target* t = nullptr;
        const int roll = random.Below(100);
        if (roll < 12)
            t = Find(Kind::Go);
        else if (roll < 13)
            t = Find(Kind::Save);
        while (!t) {
            t = &targets_[random.Below(static_cast<int>(targets_.size()))];
            if (t->kind == Kind::Exit || t->kind == Kind::Save || t->kind == Kind::Go)
                t = nullptr;
        }
        QWidget* widget = t->control->Widget();
        const QPoint at(random.Below(widget->width()), random.Below(widget->height()));
        action.name =
            "click on " + t->control->Name + " at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
        action.run = [widget, at] { QTest::mouseClick(widget, Qt::LeftButton, {}, at); };
        Predict(action, *t, true);
        return action;
    }

    Action Key(Random& random)
    {
        struct KeyRow {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        static const KeyRow keys[] = {
            {"Tab", Qt::Key_Tab, Qt::NoModifier},
            {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier},
            {"Enter", Qt::Key_Return, Qt::NoModifier},
            {"Space", Qt::Key_Space, Qt::NoModifier},
            {"Esc", Qt::Key_Escape, Qt::NoModifier},
        };
        const KeyRow& key = keys[random.Below(5)];
        Action action;
        action.panel = ReadPanel();
        const Target* t = FocusedTarget();
        action.name = std::string(key.name) + " on " + (t ? t->control->Name : std::string("the window"));
        const bool enter = key.key == Qt::Key_Return;
        const bool space = key.key == Qt::Key_Space;
        if ((enter || space) && t && t->kind == Kind::Exit) {
            action.name += " (skipped: it would end the process)";
            action.run = [] {};
            return action;
        }
        if (t && space)
            Predict(action, *t, true);
        else if (t && enter && (t->kind == Kind::Go || t->kind == Kind::Save))
            Predict(action, *t, false);
        action.tab = key.key == Qt::Key_Tab;
        QWidget* widget = QApplication::focusWidget() ? QApplication::focusWidget() : Form1->Widget();
        action.run = [widget, key] { QTest::keyClick(widget, key.key, key.modifiers); };
        return action;
    }

    Action Drag(Random& random)
    {
        QWidget* chart = Form1->Chart1->Widget();
        const int w = chart->width();
        const int h = chart->height();
        const Qt::MouseButton button = random.Below(2) ? Qt::LeftButton : Qt::RightButton;
        const QPoint from(random.Below(w), random.Below(h));
        // From no move at all, through the zoom threshold, to across the view and beyond it.
        static const int reach[] = {0, 3, 20, 150, 800};
        const int r = reach[random.Below(5)];
        const QPoint to(std::clamp(from.x() + random.Between(-r, r), -40, w + 40),
            std::clamp(from.y() + random.Between(-r, r), -40, h + 40));
        const int steps = random.Between(1, 6);
        Action action;
        action.panel = ReadPanel();
        action.name = std::string(button == Qt::LeftButton ? "left" : "right") + " drag from ("
            + std::to_string(from.x()) + ", " + std::to_string(from.y()) + ") to (" + std::to_string(to.x()) + ", "
            + std::to_string(to.y()) + ")";
        action.run = [=] {
            QTest::mousePress(chart, button, {}, from);
            for (int i = 1; i <= steps; ++i)
                QTest::mouseMove(chart, from + (to - from) * i / steps);
            QTest::mouseRelease(chart, button, {}, to);
        };
        return action;
    }

    Action NextAction(Random& random)
    {
        const int roll = random.Below(100);
        if (roll < 55)
            return Click(random);
        if (roll < 90)
            return Key(random);
        return Drag(random);
    }

    void CheckAlways()
    {
        int picked = 0;
        const auto radios = RadioButtons();
        for (TRadioButton* radio : radios) {
            picked += radio->Checked ? 1 : 0;
            // The widget shows what the control holds, and only a picked tunnel is a tab stop.
            EXPECT_EQ(static_cast<QAbstractButton*>(radio->Widget())->isChecked(), radio->GetChecked()) << radio->Name;
            EXPECT_EQ(radio->GetTabStop(), radio->GetChecked()) << radio->Name;
        }
        EXPECT_LE(picked, 1);
        for (TCheckBox* box : CheckBoxes())
            EXPECT_EQ(static_cast<QAbstractButton*>(box->Widget())->isChecked(), box->GetChecked()) << box->Name;
        EXPECT_EQ(CurrentX % 42, 0) << CurrentX;
        EXPECT_EQ(CurrentY % 53, 0) << CurrentY;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(Form1->Series3->Count(), 2);
        EXPECT_EQ(Form1->Series4->Count(), 2);
    }

    // The go button was pressed with the panel as it was before.
    void CheckPress(const Panel& before, const Map& map, const std::vector<ShownBox>& boxes, const Panel& whileOpen,
        const Map& mapWhileOpen)
    {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_FALSE(boxes[0].errorIcon);
        EXPECT_EQ(boxes[0].caption, Application->Title());
        int tunnel = -1;
        bool direction = false;
        for (int k = 0; k < 8; ++k) {
            if (before.radios[k])
                tunnel = k;
            direction = direction || before.boxes[k];
        }
        const char* refusal = tunnel < 0 ? testing_support::kNoTunnel
            : !direction                 ? testing_support::kNoDirection
            : !before.boxes[tunnel]      ? testing_support::kMismatch
                                         : nullptr;
        if (refusal) {
            ++refused_;
            EXPECT_EQ(boxes[0].text, refusal);
            EXPECT_EQ(ReadPanel(), before);
            EXPECT_EQ(ReadMap(), map);
            return;
        }
        ++accepted_;
        EXPECT_EQ(boxes[0].text, kDirectionRows[tunnel].message);

        // The markers of the room left, then the yellow one of the new room; ids count the additions.
        std::vector<TColor> markers;
        if (before.boxes[8])
            markers.push_back(clBlue);
        if (before.boxes[9])
            markers.push_back(clBlack);
        if (markers.empty())
            markers.push_back(clWhite);
        markers.push_back(clYellow);
        TPointSeries* rooms = Form1->Series1;
        ASSERT_EQ(rooms->Count(), map.rooms + static_cast<int>(markers.size()));
        for (std::size_t i = 0; i < markers.size(); ++i) {
            const auto id = static_cast<PointOrder::Id>(map.rooms + static_cast<int>(i));
            const bool yellow = i + 1 == markers.size();
            EXPECT_EQ(rooms->XValues.ById(id), map.x + (yellow ? kDirectionRows[tunnel].stepX : 0));
            EXPECT_EQ(rooms->YValues.ById(id), map.y + (yellow ? kDirectionRows[tunnel].stepY : 0));
            EXPECT_EQ(rooms->ColorById(id), markers[i]);
        }

        // One arrow per ticked direction, in order, green only toward the tunnel.
        TArrowSeries* arrows = Form1->Series2;
        auto id = static_cast<PointOrder::Id>(map.arrows);
        for (int k = 0; k < 8; ++k) {
            if (!before.boxes[k])
                continue;
            ASSERT_LT(static_cast<int>(id), arrows->Count());
            EXPECT_EQ(arrows->XValues.ById(id), map.x);
            EXPECT_EQ(arrows->YValues.ById(id), map.y);
            EXPECT_EQ(arrows->EndXValues.ById(id), map.x + kDirectionRows[k].arrowX);
            EXPECT_EQ(arrows->EndYValues.ById(id), map.y + kDirectionRows[k].arrowY);
            EXPECT_EQ(arrows->ColorById(id), k == tunnel ? clGreen : clRed);
            ++id;
        }
        EXPECT_EQ(arrows->Count(), static_cast<int>(id));
        EXPECT_EQ(CurrentX, map.x + kDirectionRows[tunnel].stepX);
        EXPECT_EQ(CurrentY, map.y + kDirectionRows[tunnel].stepY);

        // Everything is drawn and unticked before the box; the tunnel is unpicked after it.
        EXPECT_EQ(mapWhileOpen, ReadMap());
        Panel tunnelOnly;
        tunnelOnly.radios[tunnel] = true;
        EXPECT_EQ(whileOpen, tunnelOnly) << Describe(whileOpen);
        EXPECT_EQ(ReadPanel(), Panel{}) << Describe(ReadPanel());
    }

    void CheckSave(bool blocked, const std::vector<ShownBox>& boxes)
    {
        if (blocked) {
            ++failedSaves_;
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Cannot create file 1.bmp.");
            EXPECT_TRUE(boxes[0].errorIcon);
            EXPECT_TRUE(QFileInfo("1.bmp").isDir());
            EXPECT_TRUE(QDir().rmdir("1.bmp"));
            return;
        }
        ++saves_;
        EXPECT_TRUE(boxes.empty());
        QImage image;
        EXPECT_TRUE(image.load("1.bmp", "BMP"));
        EXPECT_EQ(image.size(), QSize(641, 505));
    }

    // Runs one action and checks its outcome; returns false at the first failure.
    bool Step(Random& random, std::string& name)
    {
        Action action = NextAction(random);
        name = action.name;
        const CloseBy how = static_cast<CloseBy>(random.Below(4));
        bool blocked = false;
        if (action.save) {
            // Either a fresh file, an old one replaced, or a folder in its way.
            const int roll = random.Below(8);
            if (roll < 4)
                QFile::remove("1.bmp");
            if (roll == 0) {
                blocked = true;
                QDir().mkdir("1.bmp");
            }
        }
        name += std::string(", boxes closed by ") + kCloseWays[static_cast<int>(how)];

        const Panel before = ReadPanel();
        const Map map = ReadMap();
        Panel whileOpen;
        Map mapWhileOpen = map;
        const auto boxes = AnswerBoxes(
            action.run,
            [&](const ShownBox&) {
                whileOpen = ReadPanel();
                mapWhileOpen = ReadMap();
            },
            how);
        QApplication::processEvents();
        Activate();

        CheckAlways();
        if (action.press) {
            CheckPress(before, map, boxes, whileOpen, mapWhileOpen);
        } else {
            EXPECT_EQ(ReadPanel(), action.panel) << Describe(ReadPanel()) << " expected " << Describe(action.panel);
            EXPECT_EQ(ReadMap(), map);
            if (action.save)
                CheckSave(blocked, boxes);
            else
                EXPECT_TRUE(boxes.empty()) << boxes.size() << " boxes, the first: " << boxes[0].text;
        }
        if (action.tab) {
            TWinControl* active = Form1->ActiveControl();
            EXPECT_TRUE(active && active->GetTabStop()) << (active ? active->Name : std::string("no focus"));
        }
        return !HasFailure();
    }

    QString oldDir_;
    std::vector<Target> targets_;
    int accepted_ = 0;
    int refused_ = 0;
    int saves_ = 0;
    int failedSaves_ = 0;
};

TEST_F(RandomSession, EveryActionKeepsThePanelAndTheMapConsistent)
{
    const std::uint64_t seed = FromEnv("MAZEMAP_RANDOM_SEED", 20260101);
    const int actions = static_cast<int>(FromEnv("MAZEMAP_RANDOM_ACTIONS", 20000));
    Random random(seed);
    std::string name;
    for (int n = 1; n <= actions; ++n)
        if (!Step(random, name)) {
            ADD_FAILURE() << "action " << n << " (" << name << ") failed; replay with MAZEMAP_RANDOM_SEED=" << seed
                          << " MAZEMAP_RANDOM_ACTIONS=" << n;
            return;
        }
    std::printf("%d actions: %d moves, %d refused presses, %d saves, %d failed saves\n", actions, accepted_, refused_,
        saves_, failedSaves_);
    // A long session that never gets anywhere would prove nothing; a short replay may.
    if (actions >= 1000) {
        EXPECT_GT(accepted_, actions / 100);
        EXPECT_GT(refused_, actions / 100);
        EXPECT_GT(saves_, 0);
        EXPECT_GT(failedSaves_, 0);
    }
}
