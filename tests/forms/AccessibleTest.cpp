// What a screen reader reads: the role of the message boxes and of a form's
// window, and the names that tell radio buttons with one caption apart.

#include "support/TestSupport.h"

#include "forms/Dialogs.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/StdCtrls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

using testing_support::AnswerBoxes;

namespace {

// Qt keeps the interface it hands out, so callers do not delete it. It can be null, which is why
// each test asserts on it before reading from it.
QAccessibleInterface* Reader(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

std::string TextOf(QAccessibleInterface* reader, QAccessible::Text t) { return reader->text(t).toStdString(); }

struct BoxCase {
    const char* name;
    std::function<void()> show;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure;
// without it the parameter would be printed as raw bytes.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

const BoxCase kBoxCases[] = {
    {"MessageBox", [] { ShowMessage("Невыбрали тунель"); }, "Невыбрали тунель"},
    {"LongMessage", [] { ShowMessage("Вы переместилися по Северому тунелю."); },
        "Вы переместилися по Северому тунелю."},
    {"ErrorBox", [] { ShowErrorBox("Forms_tests", "Cannot create file 1.bmp."); }, "Cannot create file 1.bmp."},
};

class BoxReader : public ::testing::TestWithParam<BoxCase> {};

// An alert, so that its text is read whole as it opens, however short; the
// text is a child the reader can reach, and the caption is its name.
TEST_P(BoxReader, ReadsTheBoxAsAnAlertWithItsText)
{
    const BoxCase& c = GetParam();
    std::vector<std::string> seen;
    // The checks run inside the callback because the box is the active modal widget only while it
    // is open. The ASSERT leaves just the lambda: the test body goes on, and seen stays empty.
    const auto boxes = AnswerBoxes(c.show, [&](const ShownBox& shown) {
        QAccessibleInterface* box = Reader(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->role(), QAccessible::AlertMessage);
        EXPECT_EQ(TextOf(box, QAccessible::Name), shown.caption);
        // Only direct children are searched, so a text nested deeper would not be found.
        for (int i = 0; i < box->childCount(); ++i)
            if (box->child(i)->role() == QAccessible::StaticText)
                seen.push_back(TextOf(box->child(i), QAccessible::Name));
    });
    ASSERT_EQ(boxes.size(), 1u);
    // One element is expected, so a missing text, a text split over two labels and a second static
    // text all fail.
    EXPECT_EQ(seen, std::vector<std::string>{c.text});
}

INSTANTIATE_TEST_SUITE_P(, BoxReader, ::testing::ValuesIn(kBoxCases),
    [](const testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// A radio button at 10, 40, 100 x 17, and check boxes placed round it.
struct Place {
    int left, top, width, height;
    const char* caption;
};

struct NameCase {
    const char* name;
    std::vector<Place> boxes;
    const char* accessibleName;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

const NameCase kNameCases[] = {
    {"BoxRightAbove", {{10, 23, 100, 17, "северный"}}, "северный тунель"},
    {"BoxOverlappingByAPixel", {{10, 24, 100, 17, "северный"}}, "северный тунель"},
    {"BoxWithAGapUnderARow", {{10, 8, 100, 16, "северный"}}, "северный тунель"},
    {"NearestOfTwoAbove", {{10, 8, 100, 16, "западный"}, {10, 22, 100, 17, "северный"}}, "северный тунель"},
    {"BoxARowTooHigh", {{10, 6, 100, 17, "северный"}}, "тунель"},
    {"BoxAtAnotherLeft", {{12, 23, 100, 17, "северный"}}, "тунель"},
    {"BoxBelow", {{10, 58, 100, 17, "южный"}}, "тунель"},
    {"BoxBesideIt", {{120, 40, 100, 17, "восточный"}}, "тунель"},
    {"NoBox", {}, "тунель"},
};

class RadioButtonReader : public ::testing::TestWithParam<NameCase> {};

// The name carries the direction, for a braille line and flat review, which
// show names; the description stays empty, so that speech, which reads both,
// says the direction once. The caption on screen stays the button's own.
TEST_P(RadioButtonReader, NamesItByTheCheckBoxRightAboveAndItsCaption)
{
    const NameCase& c = GetParam();
    const auto owner = std::make_unique<TComponent>(nullptr);
    auto* form = new TForm(owner.get());
    for (const Place& p : c.boxes) {
        auto* box = new TCheckBox(owner.get());
        box->SetParent(form);
        box->SetBounds(p.left, p.top, p.width, p.height);
        box->Caption = p.caption;
    }
    auto* radio = new TRadioButton(owner.get());
    radio->SetParent(form);
    radio->SetBounds(10, 40, 100, 17);
    radio->Caption = "тунель";

    QAccessibleInterface* reader = Reader(radio->Widget());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::RadioButton);
    EXPECT_EQ(TextOf(reader, QAccessible::Name), c.accessibleName);
    EXPECT_EQ(TextOf(reader, QAccessible::Description), "");
    EXPECT_EQ(static_cast<QAbstractButton*>(radio->Widget())->text().toStdString(), "тунель");
}

INSTANTIATE_TEST_SUITE_P(, RadioButtonReader, ::testing::ValuesIn(kNameCases),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

// The name is made when asked: it follows the check box's caption and
// place, a box in another container names nothing, and a name given to the
// widget itself stands.
TEST(RadioButtonName, FollowsTheCheckBoxAndItsParent)
{
    const auto owner = std::make_unique<TComponent>(nullptr);
    auto* form = new TForm(owner.get());
    auto* box = new TCheckBox(owner.get());
    box->SetParent(form);
    box->SetBounds(10, 23, 100, 17);
    box->Caption = "северный";
    auto* radio = new TRadioButton(owner.get());
    radio->SetParent(form);
    radio->SetBounds(10, 40, 100, 17);
    radio->Caption = "тунель";
    QAccessibleInterface* reader = Reader(radio->Widget());
    ASSERT_NE(reader, nullptr);

    box->Caption = "южный";
    EXPECT_EQ(TextOf(reader, QAccessible::Name), "южный тунель");
    box->Left = 50;
    EXPECT_EQ(TextOf(reader, QAccessible::Name), "тунель");
    box->Left = 10;
    auto* panel = new TPanel(owner.get());
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 30);
    box->SetParent(panel);
    EXPECT_EQ(TextOf(reader, QAccessible::Name), "тунель");
    radio->Widget()->setAccessibleName("выход");
    EXPECT_EQ(TextOf(reader, QAccessible::Name), "выход");
}

// A form's window is a frame named by its caption, where assistive tools and
// test tools look for a program's windows; a plain widget would be a filler.
TEST(FormWindowReader, IsAFrameNamedByTheCaption)
{
    const auto owner = std::make_unique<TComponent>(nullptr);
    auto* form = new TForm(owner.get());
    form->Caption = "рисовалка карт лабиринта";
    form->Show();
    QAccessibleInterface* reader = Reader(form->Widget());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Window);
    EXPECT_EQ(TextOf(reader, QAccessible::Name), "рисовалка карт лабиринта");
    EXPECT_EQ(reader->parent(), QAccessible::queryAccessibleInterface(qApp));
    // The controls' widgets inside it are not windows.
    auto* button = new TButton(owner.get());
    button->SetParent(form);
    EXPECT_EQ(Reader(button->Widget())->role(), QAccessible::Button);
}

}  // namespace
