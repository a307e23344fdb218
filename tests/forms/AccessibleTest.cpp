// What a screen reader reads: the role of the message boxes, and the
// description that tells radio buttons with one caption apart.

#include "support/TestSupport.h"

#include "forms/Dialogs.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/StdCtrls.h"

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

struct DescriptionCase {
    const char* name;
    std::vector<Place> boxes;
    const char* description;
};

void PrintTo(const DescriptionCase& c, std::ostream* out) { *out << c.name; }

// The radio button's top is 40 and a box's bottom is top + height. Bottoms at 23 + 17 = 40
// (touching), 24 + 17 = 41 (one pixel over) and 8 + 16 = 24 (a gap of 16) describe it; 6 + 17 = 23
// leaves a gap of 17, its own height, and does not. With bottoms at 24 and 39 the nearer box, at
// 39, wins, although it comes second in the list. A left of 12 instead of 10 is enough to rule a
// box out.
const DescriptionCase kDescriptionCases[] = {
    {"BoxRightAbove", {{10, 23, 100, 17, "северный"}}, "северный"},
    {"BoxOverlappingByAPixel", {{10, 24, 100, 17, "северный"}}, "северный"},
    {"BoxWithAGapUnderARow", {{10, 8, 100, 16, "северный"}}, "северный"},
    {"NearestOfTwoAbove", {{10, 8, 100, 16, "западный"}, {10, 22, 100, 17, "северный"}}, "северный"},
    {"BoxARowTooHigh", {{10, 6, 100, 17, "северный"}}, ""},
    {"BoxAtAnotherLeft", {{12, 23, 100, 17, "северный"}}, ""},
    {"BoxBelow", {{10, 58, 100, 17, "южный"}}, ""},
    {"BoxBesideIt", {{120, 40, 100, 17, "восточный"}}, ""},
    {"NoBox", {}, ""},
};

class RadioButtonReader : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(RadioButtonReader, DescribesItByTheCheckBoxRightAbove)
{
    const DescriptionCase& c = GetParam();
    // The owner frees the form and all controls when the test ends, also after a failed ASSERT, so
    // the raw pointers below are never deleted by hand.
    const auto owner = std::make_unique<TComponent>(nullptr);
    auto* form = new TForm(owner.get());
    for (const Place& p : c.boxes) {
        auto* box = new TCheckBox(owner.get());
        // The boxes and the radio button share one parent, so their bounds are in the same
        // coordinates and can be compared.
        box->SetParent(form);
        box->SetBounds(p.left, p.top, p.width, p.height);
        box->Caption = p.caption;
    }
    auto* radio = new TRadioButton(owner.get());
    radio->SetParent(form);
    radio->SetBounds(10, 40, 100, 17);
    radio->Caption = "тунель";

    // The form is never shown: the description has to come from the controls' bounds and captions
    // alone.
    QAccessibleInterface* reader = Reader(radio->Widget());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::RadioButton);
    EXPECT_EQ(TextOf(reader, QAccessible::Name), "тунель");
    EXPECT_EQ(TextOf(reader, QAccessible::Description), c.description);
}

INSTANTIATE_TEST_SUITE_P(, RadioButtonReader, ::testing::ValuesIn(kDescriptionCases),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return info.param.name; });

// The description is read when asked: it follows the check box's caption and
// place, and a box in another container describes nothing.
TEST(RadioButtonDescription, FollowsTheCheckBoxAndItsParent)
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
    // One interface is kept through all the changes below, so a description worked out once and
    // stored would fail the later checks.
    QAccessibleInterface* reader = Reader(radio->Widget());
    ASSERT_NE(reader, nullptr);

    box->Caption = "южный";
    EXPECT_EQ(TextOf(reader, QAccessible::Description), "южный");
    box->Left = 50;
    EXPECT_EQ(TextOf(reader, QAccessible::Description), "");
    // Back in line first, so that only the change of parent can account for the empty description
    // at the end.
    box->Left = 10;
    auto* panel = new TPanel(owner.get());
    panel->SetParent(form);
    // The panel's origin is the form's origin, so 10, 23 means the same spot in either one. A
    // match by coordinates alone would still find the box.
    panel->SetBounds(0, 0, 200, 30);
    box->SetParent(panel);
    EXPECT_EQ(TextOf(reader, QAccessible::Description), "");
}

}  // namespace
