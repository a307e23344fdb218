// A control has one state: what Qt's widget shows is what Checked reads and
// what an assistive tool reads, whichever way it changed: a click, a key,
// an accessibility action, a call on the widget that goes past Checked, or a
// write of Checked. Only a write of Checked is no user event.

#include "support/TestSupport.h"

#include "forms/Forms.h"
#include "forms/StdCtrls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

QAbstractButton* ButtonOf(TControl& control) { return static_cast<QAbstractButton*>(control.Widget()); }

QAccessibleActionInterface* ActionsOf(TControl& control)
{
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control.Widget());
    return reader ? reader->actionInterface() : nullptr;
}

bool ReadAsChecked(TControl& control)
{
    return QAccessible::queryAccessibleInterface(control.Widget())->state().checked;
}

void DoAction(TControl& control, const QString& action)
{
    QAccessibleActionInterface* actions = ActionsOf(control);
    ASSERT_NE(actions, nullptr);
    actions->doAction(action);
}

// One way of changing a control; fires tells whether it is the user's, so
// that OnClick runs.
struct Way {
    const char* name;
    std::function<void(TControl&)> act;
    bool fires;
};

void PrintTo(const Way& w, std::ostream* out) { *out << w.name; }

void Click(TControl& c) { QTest::mouseClick(c.Widget(), Qt::LeftButton); }
void Space(TControl& c) { QTest::keyClick(c.Widget(), Qt::Key_Space); }
void Toggle(TControl& c) { DoAction(c, QAccessibleActionInterface::toggleAction()); }
void Press(TControl& c)
{
    DoAction(c, QAccessibleActionInterface::pressAction());
    // Qt's own Press on a check box clicks a moment later, as a button shows it pressed.
    QTest::qWait(300);
}
void WidgetToggle(TControl& c) { ButtonOf(c)->toggle(); }

class Panel : public ::testing::Test {
protected:
    void SetUp() override
    {
        form_ = new TForm(owner_.get());
        box_ = new TCheckBox(owner_.get());
        box_->SetParent(form_);
        box_->SetBounds(10, 10, 100, 17);
        box_->Caption = "северный";
        box_->OnClick = [this](TObject*) { ++boxClicks_; };
        for (int i = 0; i < 3; ++i) {
            radios_[i] = new TRadioButton(owner_.get());
            radios_[i]->SetParent(form_);
            radios_[i]->SetBounds(10, 40 + 20 * i, 100, 17);
            radios_[i]->Caption = "тунель";
            radios_[i]->OnClick = [this, i](TObject*) { ++radioClicks_[i]; };
        }
        form_->Show();
    }

    // Checked, Qt's widget and the accessible state agree, and say ticked.
    void ExpectBox(bool ticked)
    {
        EXPECT_EQ(box_->GetChecked(), ticked);
        EXPECT_EQ(ButtonOf(*box_)->isChecked(), ticked);
        EXPECT_EQ(ReadAsChecked(*box_), ticked);
    }

    // Only radio number picked (or none for -1) shows and reads as picked, and is the one tab stop.
    void ExpectPicked(int picked)
    {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(radios_[i]->GetChecked(), i == picked);
            EXPECT_EQ(ButtonOf(*radios_[i])->isChecked(), i == picked);
            EXPECT_EQ(ReadAsChecked(*radios_[i]), i == picked);
            EXPECT_EQ(radios_[i]->GetTabStop(), i == picked);
        }
    }

    std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);
    TForm* form_ = nullptr;
    TCheckBox* box_ = nullptr;
    TRadioButton* radios_[3] = {};
    int boxClicks_ = 0;
    int radioClicks_[3] = {};
};

const Way kBoxWays[] = {
    {"MouseClick", Click, true},
    {"SpaceKey", Space, true},
    {"ToggleAction", Toggle, true},
    {"PressAction", Press, true},
    {"WidgetToggle", WidgetToggle, true},
    {"WidgetSetChecked", [](TControl& c) { ButtonOf(c)->setChecked(!ButtonOf(c)->isChecked()); }, true},
    {"CheckedWrite",
        [](TControl& c) {
            auto& b = static_cast<TCheckBox&>(c);
            b.Checked = !b.GetChecked();
        },
        false},
};

class BoxState : public Panel, public ::testing::WithParamInterface<Way> {};

// Ticked and unticked again the same way: each time all three readers agree,
// and the user's ways report a click each time.
TEST_P(BoxState, FollowsQtsBoxWhicheverWayItChanged)
{
    const Way& way = GetParam();
    way.act(*box_);
    ExpectBox(true);
    EXPECT_EQ(boxClicks_, way.fires ? 1 : 0);
    way.act(*box_);
    ExpectBox(false);
    EXPECT_EQ(boxClicks_, way.fires ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    , BoxState, ::testing::ValuesIn(kBoxWays), [](const testing::TestParamInfo<Way>& info) { return info.param.name; });

const Way kRadioWays[] = {
    {"MouseClick", Click, true},
    {"SpaceKey", Space, true},
    {"PressAction", Press, true},
    {"ToggleAction", Toggle, true},
    {"WidgetSetChecked", [](TControl& c) { ButtonOf(c)->setChecked(true); }, false},
    {"CheckedWrite", [](TControl& c) { static_cast<TRadioButton&>(c).Checked = true; }, false},
};

class RadioState : public Panel, public ::testing::WithParamInterface<Way> {};

// With the first button picked by the program, the second is picked another
// way: it alone is picked and a tab stop, and the first has let go.
TEST_P(RadioState, APickFromAnyWhereUnpicksTheOthers)
{
    const Way& way = GetParam();
    radios_[0]->Checked = true;
    ExpectPicked(0);
    way.act(*radios_[1]);
    ExpectPicked(1);
    EXPECT_EQ(radioClicks_[0], 0);
    EXPECT_EQ(radioClicks_[1], way.fires ? 1 : 0);
    EXPECT_EQ(radioClicks_[2], 0);
}

INSTANTIATE_TEST_SUITE_P(, RadioState, ::testing::ValuesIn(kRadioWays),
    [](const testing::TestParamInfo<Way>& info) { return info.param.name; });

// Press and Toggle on the picked button leave it picked, as a click does.
TEST_F(Panel, ActionsOnThePickedTunnelLeaveItPicked)
{
    radios_[2]->Checked = true;
    Press(*radios_[2]);
    Toggle(*radios_[2]);
    Click(*radios_[2]);
    ExpectPicked(2);
}

// A button that Qt lets go of, past Checked, is no longer picked nor a tab
// stop; the program's write of False does the same and fires nothing.
TEST_F(Panel, AnUnpickFromEitherSideLeavesNonePicked)
{
    radios_[1]->Checked = true;
    ButtonOf(*radios_[1])->setChecked(false);
    ExpectPicked(-1);
    radios_[2]->Checked = true;
    radios_[2]->Checked = false;
    ExpectPicked(-1);
    EXPECT_EQ(radioClicks_[1] + radioClicks_[2], 0);
}

// Switch access and voice control reach a tunnel through its actions alone:
// it offers Press first, then Toggle and the focus; a disabled one offers none of the first two.
TEST_F(Panel, ATunnelOffersPressAndToggle)
{
    QAccessibleActionInterface* actions = ActionsOf(*radios_[0]);
    ASSERT_NE(actions, nullptr);
    const QStringList names = actions->actionNames();
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names[0], QAccessibleActionInterface::pressAction());
    EXPECT_EQ(names[1], QAccessibleActionInterface::toggleAction());
    radios_[0]->Enabled = false;
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    Press(*radios_[0]);
    ExpectPicked(-1);
}

// A write of the value the box already has changes nothing and fires nothing.
TEST_F(Panel, WritingTheSameValueDoesNothing)
{
    box_->Checked = false;
    ExpectBox(false);
    Click(*box_);
    box_->Checked = true;
    ExpectBox(true);
    EXPECT_EQ(boxClicks_, 1);
}

}  // namespace
