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

using testing_support::Of;
using testing_support::PropertyCase;
using testing_support::The;

const PropertyCase kCases[] = {
    {"Left", Of<TButton>, "Left = 17", [](TComponent& c) { return The<TButton>(c).Left == 17; }},
    {"Top", Of<TButton>, "Top = 19", [](TComponent& c) { return The<TButton>(c).Top == 19; }},
    {"Width", Of<TButton>, "Width = 23", [](TComponent& c) { return The<TButton>(c).Width == 23; }},
    {"Height", Of<TButton>, "Height = 29", [](TComponent& c) { return The<TButton>(c).Height == 29; }},
    {"Caption", Of<TButton>, "Caption = 'go'", [](TComponent& c) { return String(The<TButton>(c).Caption) == "go"; }},
    {"Visible", Of<TButton>, "Visible = False", [](TComponent& c) { return !The<TButton>(c).Visible; }},
    {"Enabled", Of<TButton>, "Enabled = False", [](TComponent& c) { return !The<TButton>(c).Enabled; }},
    {"ShowHint", Of<TButton>, "ShowHint = True", [](TComponent& c) { return The<TButton>(c).ShowHint; }},
    {"ParentShowHint", Of<TButton>, "ParentShowHint = False",
        [](TComponent& c) { return !The<TButton>(c).ParentShowHint; }},
    {"TabStop", Of<TButton>, "TabStop = False", [](TComponent& c) { return !The<TButton>(c).TabStop; }},
    {"Default", Of<TButton>, "Default = True", [](TComponent& c) { return The<TButton>(c).Default; }},
    {"Cancel", Of<TButton>, "Cancel = True", [](TComponent& c) { return The<TButton>(c).Cancel; }},
    {"ModalResult", Of<TButton>, "ModalResult = 2", [](TComponent& c) { return The<TButton>(c).ModalResult == 2; }},
    {"CheckBoxChecked", Of<TCheckBox>, "Checked = True", [](TComponent& c) { return !!The<TCheckBox>(c).Checked; }},
    {"AllowGrayed", Of<TCheckBox>, "AllowGrayed = True", [](TComponent& c) { return The<TCheckBox>(c).AllowGrayed; }},
    {"RadioChecked", Of<TRadioButton>, "Checked = True", [](TComponent& c) { return !!The<TRadioButton>(c).Checked; }},
    {"BevelOuter", Of<TPanel>, "BevelOuter = bvLowered",
        [](TComponent& c) { return The<TPanel>(c).BevelOuter == bvLowered; }},
    {"BevelInner", Of<TPanel>, "BevelInner = bvRaised",
        [](TComponent& c) { return The<TPanel>(c).BevelInner == bvRaised; }},
    {"BevelWidth", Of<TPanel>, "BevelWidth = 3", [](TComponent& c) { return The<TPanel>(c).BevelWidth == 3; }},
    {"PanelColor", Of<TPanel>, "Color = $00123456", [](TComponent& c) { return The<TPanel>(c).Color == 0x123456u; }},
    {"FormColor", Of<TForm>, "Color = $00123456", [](TComponent& c) { return The<TForm>(c).Color == 0x123456u; }},
    {"FontName", Of<TForm>, "Font.Name = 'Arial'", [](TComponent& c) { return The<TForm>(c).Font.Name == "Arial"; }},
    {"FontHeight", Of<TForm>, "Font.Height = -13", [](TComponent& c) { return The<TForm>(c).Font.Height == -13; }},
    {"FontColor", Of<TForm>, "Font.Color = $00654321",
        [](TComponent& c) { return The<TForm>(c).Font.Color == 0x654321u; }},
    {"FontCharset", Of<TForm>, "Font.Charset = RUSSIAN_CHARSET",
        [](TComponent& c) { return The<TForm>(c).Font.Charset == 204; }},
    {"FontStyle", Of<TForm>, "Font.Style = [fsBold, fsUnderline]",
        [](TComponent& c) { return The<TForm>(c).Font.Style == (fsBold | fsUnderline); }},
    {"PixelsPerInch", Of<TForm>, "PixelsPerInch = 120",
        [](TComponent& c) { return The<TForm>(c).PixelsPerInch == 120; }},
    {"TextHeight", Of<TForm>, "TextHeight = 16", [](TComponent& c) { return The<TForm>(c).TextHeight == 16; }},
    {"OldCreateOrder", Of<TForm>, "OldCreateOrder = True", [](TComponent& c) { return The<TForm>(c).OldCreateOrder; }},
    {"AutoScroll", Of<TForm>, "AutoScroll = False", [](TComponent& c) { return !The<TForm>(c).AutoScroll; }},
    {"Scaled", Of<TForm>, "Scaled = False", [](TComponent& c) { return !The<TForm>(c).Scaled; }},
};

class FormsPropertyTable : public testing_support::PropertyTableTest {};

}  // namespace

TEST_P(FormsPropertyTable, SetsItsOwnMember) { ExpectTheLineSetsItsMember(); }

INSTANTIATE_TEST_SUITE_P(
    Properties, FormsPropertyTable, ::testing::ValuesIn(kCases), testing_support::PropertyCaseName);

TEST(FormsPropertyTable, EventsGetTheHandler)
{
    TComponent owner(nullptr);
    auto* button = new TButton(&owner);
    auto* form = new TForm(&owner);
    int clicks = 0;
    int creates = 0;
    (*TButton::StaticClass().FindEvent("OnClick"))(*button, [&](TObject*) { ++clicks; });
    (*TForm::StaticClass().FindEvent("OnCreate"))(*form, [&](TObject*) { ++creates; });
    ASSERT_TRUE(button->OnClick);
    ASSERT_TRUE(form->OnCreate);
    button->OnClick(button);
    form->OnCreate(form);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(creates, 1);
}

TEST(FormsPropertyTable, AValueOfTheWrongKindIsAReadError)
{
    TComponent owner(nullptr);
    TButton* button = new TButton(&owner);
    EXPECT_THROW(testing_support::SetFromLayout(*button, TButton::StaticClass(), "Left = 'x'"), EReadError);
    EXPECT_THROW(testing_support::SetFromLayout(*button, TButton::StaticClass(), "Visible = 3"), EReadError);
    TPanel* panel = new TPanel(&owner);
    EXPECT_THROW(testing_support::SetFromLayout(*panel, TPanel::StaticClass(), "BevelOuter = bvWavy"), EReadError);
}
