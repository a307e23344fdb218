// Enter, the keypad's Enter, Space and Esc wherever the keyboard can press something:
// a focused button, check box or radio button of the main window, the message box,
// the exception display.

#include "support/MainFormTest.h"
#include "support/TestSupport.h"

#include "forms/Dialogs.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <functional>
#include <ostream>

using testing_support::AnswerBoxes;
using testing_support::MainFormTest;

namespace {

enum class Target { GoButton, CheckBox, RadioButton, MessageBox, ErrorBox };

struct KeyCase {
    const char* name;
    Target target;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool acts;  // presses the button, toggles the box, picks the radio button, or closes the dialog
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

const KeyCase kKeyCases[] = {
    {"EnterOnButton", Target::GoButton, Qt::Key_Return, Qt::NoModifier, true},
    {"KeypadEnterOnButton", Target::GoButton, Qt::Key_Enter, Qt::KeypadModifier, true},
    {"SpaceOnButton", Target::GoButton, Qt::Key_Space, Qt::NoModifier, true},
    {"EscOnButton", Target::GoButton, Qt::Key_Escape, Qt::NoModifier, false},
    {"CtrlEnterOnButton", Target::GoButton, Qt::Key_Return, Qt::ControlModifier, false},
    {"CtrlKeypadEnterOnButton", Target::GoButton, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false},
    {"EnterOnCheckBox", Target::CheckBox, Qt::Key_Return, Qt::NoModifier, false},
    {"KeypadEnterOnCheckBox", Target::CheckBox, Qt::Key_Enter, Qt::KeypadModifier, false},
    {"EscOnCheckBox", Target::CheckBox, Qt::Key_Escape, Qt::NoModifier, false},
    {"SpaceOnCheckBox", Target::CheckBox, Qt::Key_Space, Qt::NoModifier, true},
    {"SpaceOnRadioButton", Target::RadioButton, Qt::Key_Space, Qt::NoModifier, true},
    {"EnterOnRadioButton", Target::RadioButton, Qt::Key_Return, Qt::NoModifier, false},
    {"KeypadEnterOnRadioButton", Target::RadioButton, Qt::Key_Enter, Qt::KeypadModifier, false},
    {"EscOnRadioButton", Target::RadioButton, Qt::Key_Escape, Qt::NoModifier, false},
    {"EnterInMessageBox", Target::MessageBox, Qt::Key_Return, Qt::NoModifier, true},
    {"KeypadEnterInMessageBox", Target::MessageBox, Qt::Key_Enter, Qt::KeypadModifier, true},
    {"SpaceInMessageBox", Target::MessageBox, Qt::Key_Space, Qt::NoModifier, true},
    {"EscInMessageBox", Target::MessageBox, Qt::Key_Escape, Qt::NoModifier, true},
    {"EnterInErrorBox", Target::ErrorBox, Qt::Key_Return, Qt::NoModifier, true},
    {"KeypadEnterInErrorBox", Target::ErrorBox, Qt::Key_Enter, Qt::KeypadModifier, true},
    {"EscInErrorBox", Target::ErrorBox, Qt::Key_Escape, Qt::NoModifier, true},
};

// Shows a box, sends the key to its focused button as the keyboard would, and
// tells whether the key closed it. A box the key left open is closed by its OK.
bool KeyClosesBox(const std::function<void()>& show, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    BoxAnswerer answerer(BoxKey{key, modifiers});
    show();
    EXPECT_EQ(answerer.Answered(), 1) << "no box was shown";
    return answerer.ClosedByKey() == 1;
}

class Keys : public MainFormTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void Show()
    {
        Form1->Show();
        testing_support::ActivateWindow(Form1->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    }
};

TEST_P(Keys, ActOnlyWhereTheyShould)
{
    const KeyCase& c = GetParam();
    switch (c.target) {
    case Target::GoButton: {
        Show();
        Form1->Button3->SetFocus();
        // With nothing picked, a press of "перейти" answers with its refusal.
        const auto boxes = AnswerBoxes([&] { QTest::keyClick(Form1->Button3->Widget(), c.key, c.modifiers); });
        EXPECT_EQ(boxes.size(), c.acts ? 1u : 0u);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, "Невыбрали тунель");
        }
        break;
    }
    case Target::CheckBox: {
        Show();
        Form1->CheckBox4->SetFocus();
        const auto boxes = AnswerBoxes([&] { QTest::keyClick(Form1->CheckBox4->Widget(), c.key, c.modifiers); });
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(Form1->CheckBox4->Checked, c.acts);
        EXPECT_TRUE(Form1->Widget()->isVisible());
        break;
    }
    case Target::RadioButton: {
        Show();
        // Another tunnel is picked; the focus is put on an unpicked one.
        QTest::mouseClick(Form1->RadioButton3->Widget(), Qt::LeftButton);
        Form1->RadioButton6->SetFocus();
        const auto boxes = AnswerBoxes([&] { QTest::keyClick(Form1->RadioButton6->Widget(), c.key, c.modifiers); });
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(Form1->RadioButton6->Checked, c.acts);
        EXPECT_EQ(Form1->RadioButton6->TabStop, c.acts);
        EXPECT_EQ(Form1->RadioButton3->Checked, !c.acts);
        EXPECT_TRUE(Form1->RadioButton6->Focused());
        break;
    }
    case Target::MessageBox:
        EXPECT_EQ(KeyClosesBox([] { ShowMessage("Невыбрали тунель"); }, c.key, c.modifiers), c.acts);
        break;
    case Target::ErrorBox:
        EXPECT_EQ(
            KeyClosesBox([] { ShowErrorBox("Unit1_tests", "Cannot create file 1.bmp."); }, c.key, c.modifiers), c.acts);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(, Keys, ::testing::ValuesIn(kKeyCases),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
