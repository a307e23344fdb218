// The keyboard's focus on a small form made here: a button, a check box with
// a radio button right below it, and a second button. What a person sees of
// it, and what an arrow key does to a radio button.

#include "forms/Forms.h"
#include "forms/StdCtrls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

class SmallForm {
    // Declared first: it owns the form and the controls, and goes last.
    std::unique_ptr<TComponent> owner_ = std::make_unique<TComponent>(nullptr);

public:
    SmallForm() : form(new TForm(owner_.get()))
    {
        form->SetBounds(100, 100, 300, 200);
        first = Add<TButton>("first", 10, 10, 75, 25, "выход");
        box = Add<TCheckBox>("box", 10, 50, 120, 17, "северный");
        radio = Add<TRadioButton>("radio", 10, 66, 120, 17, "тунель");
        last = Add<TButton>("last", 10, 100, 120, 25, "перейти");
    }

    // Shown and active, with the focus on the first tab stop.
    void Show()
    {
        form->Show();
        form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    }

    TForm* form;
    TButton* first;
    TCheckBox* box;
    TRadioButton* radio;
    TButton* last;

private:
    template <class T>
    T* Add(const char* name, int left, int top, int width, int height, const char* caption)
    {
        T* control = new T(owner_.get());
        control->Name = name;
        control->SetParent(form);
        control->SetBounds(left, top, width, height);
        control->Caption = caption;
        return control;
    }
};

QImage Picture(const TWinControl* control) { return control->Widget()->grab().toImage(); }

void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

enum class Kind { Button, CheckBox, RadioButton };

struct FocusPictureCase {
    const char* name;
    Kind kind;
    Qt::Key there;  // the key that moves the focus from the control before onto it
    Qt::Key back;
};

void PrintTo(const FocusPictureCase& c, std::ostream* out) { *out << c.name; }

const FocusPictureCase kFocusPictureCases[] = {
    {"CheckBoxByTab", Kind::CheckBox, Qt::Key_Tab, Qt::Key_Backtab},
    {"CheckBoxByArrow", Kind::CheckBox, Qt::Key_Down, Qt::Key_Up},
    {"RadioButtonByArrow", Kind::RadioButton, Qt::Key_Down, Qt::Key_Up},
    {"ButtonByTab", Kind::Button, Qt::Key_Tab, Qt::Key_Backtab},
    {"ButtonByArrow", Kind::Button, Qt::Key_Right, Qt::Key_Left},
};

class FocusPicture : public ::testing::TestWithParam<FocusPictureCase> {};

// Each control is drawn alone, unfocused, focused by code before any key, and
// focused by a key; the control before it in the tab order has the focus between.
TEST_P(FocusPicture, ShowsOnceAKeyHasMovedTheFocus)
{
    const FocusPictureCase& c = GetParam();
    SmallForm f;
    TWinControl* target = c.kind == Kind::Button ? static_cast<TWinControl*>(f.last)
        : c.kind == Kind::CheckBox               ? static_cast<TWinControl*>(f.box)
                                                 : static_cast<TWinControl*>(f.radio);
    TWinControl* before = c.kind == Kind::Button ? static_cast<TWinControl*>(f.radio)
        : c.kind == Kind::CheckBox               ? static_cast<TWinControl*>(f.first)
                                                 : static_cast<TWinControl*>(f.box);
    f.Show();
    // A picked radio button is the one that a key reaches and that Tab visits.
    if (c.kind != Kind::CheckBox)
        f.radio->Checked = true;
    before->SetFocus();
    const QImage unfocused = Picture(target);

    target->SetFocus();
    ASSERT_TRUE(target->Focused());
    const QImage byCode = Picture(target);
    if (c.kind == Kind::Button)
        EXPECT_NE(byCode, unfocused) << "the focused button does not look like the one Enter presses";
    else
        EXPECT_EQ(byCode, unfocused) << "a focus cue before any key was used";

    before->SetFocus();
    Press(c.there);
    ASSERT_TRUE(target->Focused());
    const QImage byKey = Picture(target);
    // A focused button is the one Enter presses: its frame shows either way.
    EXPECT_NE(byKey, unfocused) << "no focus frame after a key moved the focus";

    Press(c.back);
    ASSERT_TRUE(before->Focused());
    EXPECT_EQ(Picture(target), unfocused) << "the focus frame stayed behind";
}

INSTANTIATE_TEST_SUITE_P(, FocusPicture, ::testing::ValuesIn(kFocusPictureCases),
    [](const testing::TestParamInfo<FocusPictureCase>& info) { return info.param.name; });

// With no other control to go to, Tab leaves the focus where it is and shows it.
TEST(FocusCues, ShowAfterAKeyThatFindsNoOtherControl)
{
    SmallForm f;
    f.first->Enabled = false;
    f.last->Enabled = false;
    f.Show();
    f.box->SetFocus();
    const QImage byCode = Picture(f.box);
    Press(Qt::Key_Tab);
    ASSERT_TRUE(f.box->Focused());
    EXPECT_NE(Picture(f.box), byCode);
}

// Once a key has shown the focus, a click does not hide it again.
TEST(FocusCues, StayAfterAClick)
{
    SmallForm f;
    f.Show();
    const QImage unfocused = Picture(f.box);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    ASSERT_TRUE(f.last->Focused());
    // Twice, so that the box is unticked again as in the first picture.
    QTest::mouseClick(f.box->Widget(), Qt::LeftButton);
    QTest::mouseClick(f.box->Widget(), Qt::LeftButton);
    ASSERT_TRUE(f.box->Focused());
    ASSERT_FALSE(f.box->Checked);
    EXPECT_NE(Picture(f.box), unfocused);
}

// An arrow key onto a radio button picks it as a click would: it becomes the
// group's tab stop and its OnClick runs, once; onto the picked one nothing runs.
TEST(ArrowKeyOnRadioButton, PicksItAsAClickWould)
{
    SmallForm f;
    int clicks = 0;
    f.radio->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, f.radio);
        EXPECT_TRUE(f.radio->Checked) << "OnClick before the button was picked";
        ++clicks;
    };
    f.Show();
    f.box->SetFocus();
    Press(Qt::Key_Down);
    EXPECT_TRUE(f.radio->Focused());
    EXPECT_TRUE(f.radio->Checked);
    EXPECT_TRUE(f.radio->TabStop);
    EXPECT_TRUE(static_cast<QAbstractButton*>(f.radio->Widget())->isChecked());
    EXPECT_EQ(clicks, 1);

    Press(Qt::Key_Up);
    Press(Qt::Key_Down);
    EXPECT_TRUE(f.radio->Focused());
    EXPECT_EQ(clicks, 1);

    // Tab reaches it now that it is picked, and picks nothing anew.
    f.box->SetFocus();
    Press(Qt::Key_Tab);
    EXPECT_TRUE(f.radio->Focused());
    EXPECT_EQ(clicks, 1);
}

// Tab does not reach an unpicked radio button, and does not pick one.
TEST(TabKeyOnRadioButton, PassesAnUnpickedOne)
{
    SmallForm f;
    f.Show();
    f.box->SetFocus();
    Press(Qt::Key_Tab);
    EXPECT_TRUE(f.last->Focused());
    Press(Qt::Key_Backtab);
    EXPECT_TRUE(f.box->Focused());
    EXPECT_FALSE(f.radio->Checked);
}

}  // namespace
