// The property tables of the form classes: each name of a stored layout
// reaches its own member, with its value converted.

#include "support/PropertyTable.h"
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/StdCtrls.h"
#include "forms/Streaming.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PropertyCase;
using testing_support::The;

// The classes that the rows make.
namespace Made {
// Each constant names one class for the rows below, so a row tells which component to make without
// spelling out the template.
constexpr testing_support::PropertyClass Button = testing_support::Of<TButton>;
constexpr testing_support::PropertyClass CheckBox = testing_support::Of<TCheckBox>;
constexpr testing_support::PropertyClass RadioButton = testing_support::Of<TRadioButton>;
constexpr testing_support::PropertyClass Panel = testing_support::Of<TPanel>;
constexpr testing_support::PropertyClass Form = testing_support::Of<TForm>;
}  // namespace Made

// A row holds the test's name, the class to make, one line of layout text and a check of the
// member that the line must reach. The checks compare converted values: $00123456 is read as
// hexadecimal, RUSSIAN_CHARSET must come out as 204, and a bracketed set as its flags joined with
// |. A dotted name such as Font.Height reaches a member of the form's font. Row names must be
// unique in the suite, hence CheckBoxChecked and RadioChecked for two rows that both set Checked.
const PropertyCase kCases[] = {
    {"Left", Made::Button, "Left = 17", [](TComponent& c) { return The<TButton>(c).Left == 17; }},
    {"Top", Made::Button, "Top = 19", [](TComponent& c) { return The<TButton>(c).Top == 19; }},
    {"Width", Made::Button, "Width = 23", [](TComponent& c) { return The<TButton>(c).Width == 23; }},
    {"Height", Made::Button, "Height = 29", [](TComponent& c) { return The<TButton>(c).Height == 29; }},
    {"Caption", Made::Button, "Caption = 'go'", [](TComponent& c) { return String(The<TButton>(c).Caption) == "go"; }},
    {"Visible", Made::Button, "Visible = False", [](TComponent& c) { return !The<TButton>(c).Visible; }},
    {"Enabled", Made::Button, "Enabled = False", [](TComponent& c) { return !The<TButton>(c).Enabled; }},
    {"ShowHint", Made::Button, "ShowHint = True", [](TComponent& c) { return The<TButton>(c).ShowHint; }},
    {"ParentShowHint", Made::Button, "ParentShowHint = False",
        [](TComponent& c) { return !The<TButton>(c).ParentShowHint; }},
    {"TabStop", Made::Button, "TabStop = False", [](TComponent& c) { return !The<TButton>(c).TabStop; }},
    {"Default", Made::Button, "Default = True", [](TComponent& c) { return The<TButton>(c).Default; }},
    {"Cancel", Made::Button, "Cancel = True", [](TComponent& c) { return The<TButton>(c).Cancel; }},
    {"ModalResult", Made::Button, "ModalResult = 2", [](TComponent& c) { return The<TButton>(c).ModalResult == 2; }},
    {"CheckBoxChecked", Made::CheckBox, "Checked = True", [](TComponent& c) { return !!The<TCheckBox>(c).Checked; }},
    {"AllowGrayed", Made::CheckBox, "AllowGrayed = True", [](TComponent& c) { return The<TCheckBox>(c).AllowGrayed; }},
    {"RadioChecked", Made::RadioButton, "Checked = True", [](TComponent& c) { return !!The<TRadioButton>(c).Checked; }},
    {"BevelOuter", Made::Panel, "BevelOuter = bvLowered",
        [](TComponent& c) { return The<TPanel>(c).BevelOuter == bvLowered; }},
    {"BevelInner", Made::Panel, "BevelInner = bvRaised",
        [](TComponent& c) { return The<TPanel>(c).BevelInner == bvRaised; }},
    {"BevelWidth", Made::Panel, "BevelWidth = 3", [](TComponent& c) { return The<TPanel>(c).BevelWidth == 3; }},
    {"PanelColor", Made::Panel, "Color = $00123456", [](TComponent& c) { return The<TPanel>(c).Color == 0x123456u; }},
    {"FormColor", Made::Form, "Color = $00123456", [](TComponent& c) { return The<TForm>(c).Color == 0x123456u; }},
    {"FontName", Made::Form, "Font.Name = 'Arial'", [](TComponent& c) { return The<TForm>(c).Font.Name == "Arial"; }},
    {"FontHeight", Made::Form, "Font.Height = -13", [](TComponent& c) { return The<TForm>(c).Font.Height == -13; }},
    {"FontColor", Made::Form, "Font.Color = $00654321",
        [](TComponent& c) { return The<TForm>(c).Font.Color == 0x654321u; }},
    {"FontCharset", Made::Form, "Font.Charset = RUSSIAN_CHARSET",
        [](TComponent& c) { return The<TForm>(c).Font.Charset == 204; }},
    {"FontStyle", Made::Form, "Font.Style = [fsBold, fsUnderline]",
        [](TComponent& c) { return The<TForm>(c).Font.Style == (fsBold | fsUnderline); }},
    {"PixelsPerInch", Made::Form, "PixelsPerInch = 120",
        [](TComponent& c) { return The<TForm>(c).PixelsPerInch == 120; }},
    {"TextHeight", Made::Form, "TextHeight = 16", [](TComponent& c) { return The<TForm>(c).TextHeight == 16; }},
    {"OldCreateOrder", Made::Form, "OldCreateOrder = True", [](TComponent& c) { return The<TForm>(c).OldCreateOrder; }},
    {"AutoScroll", Made::Form, "AutoScroll = False", [](TComponent& c) { return !The<TForm>(c).AutoScroll; }},
    {"Scaled", Made::Form, "Scaled = False", [](TComponent& c) { return !The<TForm>(c).Scaled; }},
};

// Adds nothing to the shared fixture; it gives the suite a name of its own, so that the rows are
// instantiated for these classes.
class FormsPropertyTable : public testing_support::PropertyTableTest {};

}  // namespace

TEST_P(FormsPropertyTable, SetsItsOwnMember) { ExpectTheLineSetsItsMember(); }

// PropertyCaseName supplies the last part of each test's name. With the prefix, the full names
// begin with Properties/FormsPropertyTable, so a filter on FormsPropertyTable.* alone runs the
// plain tests below and misses the rows.
INSTANTIATE_TEST_SUITE_P(
    Properties, FormsPropertyTable, ::testing::ValuesIn(kCases), testing_support::PropertyCaseName);

// Events hold code and cannot be written as a row's value, so the test finds each event's setter
// by name, passes it a lambda and then fires the event through the member itself.
TEST(FormsPropertyTable, EventsGetTheHandler)
{
    // The controls are made with this owner and the test deletes neither of them itself.
    TComponent owner(nullptr);
    auto* button = new TButton(&owner);
    auto* form = new TForm(&owner);
    // The lambdas capture the counters by reference, so a call through the member shows up here.
    int clicks = 0;
    int creates = 0;
    (*TButton::StaticClass().FindEvent("OnClick"))(*button, [&](TObject*) { ++clicks; });
    (*TForm::StaticClass().FindEvent("OnCreate"))(*form, [&](TObject*) { ++creates; });
    // Assertions rather than expectations: the calls below need a handler in place, so the test
    // ends here if a setter did not reach its member.
    ASSERT_TRUE(button->OnClick);
    ASSERT_TRUE(form->OnCreate);
    button->OnClick(button);
    form->OnCreate(form);
    // Exactly one call each: a handler that landed on the other control's event, or ran while it
    // was being set, would change the counts.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(creates, 1);
}

TEST(FormsPropertyTable, AValueOfTheWrongKindIsAReadError)
{
    TComponent owner(nullptr);
    TButton* button = new TButton(&owner);
    // A quoted string cannot become the integer that Left holds.
    EXPECT_THROW(testing_support::SetFromLayout(*button, TButton::StaticClass(), "Left = 'x'"), EReadError);
    // Visible takes True or False; a number is not converted to a boolean, not even a nonzero one.
    EXPECT_THROW(testing_support::SetFromLayout(*button, TButton::StaticClass(), "Visible = 3"), EReadError);
    TPanel* panel = new TPanel(&owner);
    // The value has the form of an identifier, as the bevel names do, but names no bevel style. An
    // unknown name must raise the error instead of leaving the old value in silence.
    EXPECT_THROW(testing_support::SetFromLayout(*panel, TPanel::StaticClass(), "BevelOuter = bvWavy"), EReadError);
}
