/*
 * Follows a form from its layout text to its window. ParseLayout is checked alone first, as a tree
 * of objects and as a source of EReadError; then small form classes, each giving its text and
 * member bindings through a static FormClass(), are built by Application->CreateForm or
 * RunEntryRoutine. AnswerBoxes collects the message boxes shown on the way, so a failure can be
 * checked by its text. The layout text, the fail switch, the record of the OnCreate handler and
 * one form reference are static or global, so a test sets what it uses before it creates a form.
 * The last test is plain arithmetic on window rectangles and builds no form.
 */
#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/StdCtrls.h"
#include "forms/Streaming.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <string>

TEST(LayoutParser, ReadsObjectsPropertiesAndValues)
{
    // One value of each kind. The doubled quote stands for a single one, and the nested object
    // must land in children, not among the six properties.
    const LayoutObject root = ParseLayout("object F: TF\n"
                                          "  Left = -12\n"
                                          "  Caption = 'it''s'\n"
                                          "  Visible = True\n"
                                          "  Font.Style = [fsBold, fsItalic]\n"
                                          "  Lines = (\n    'a'\n    'b')\n"
                                          "  Color = $00FF00\n"
                                          "  object B: TButton\n  end\n"
                                          "end\n");
    EXPECT_EQ(root.name, "F");
    EXPECT_EQ(root.className, "TF");
    ASSERT_EQ(root.properties.size(), 6u);
    // Properties keep the order of the text, so the indexes below follow the lines above.
    EXPECT_EQ(root.properties[0].value.integer, -12);
    EXPECT_EQ(root.properties[1].value.text, "it's");
    // True is not turned into a number or a text here; it stays a bare word.
    EXPECT_EQ(root.properties[2].value.kind, LayoutValue::Symbol);
    // A set in brackets and a text list in parentheses both end up in items.
    EXPECT_EQ(root.properties[3].value.items, (std::vector<String>{"fsBold", "fsItalic"}));
    EXPECT_EQ(root.properties[4].value.items, (std::vector<String>{"a", "b"}));
    // The dollar sign marks hexadecimal: $00FF00 is 65280.
    EXPECT_EQ(root.properties[5].value.integer, 0x00FF00);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0].className, "TButton");
}

struct BrokenCase {
    const char* name;
    const char* text;
};

class BrokenLayout : public ::testing::TestWithParam<BrokenCase> {};

// Another exception type would fail this too, since EXPECT_THROW asks for EReadError or a class
// derived from it.
TEST_P(BrokenLayout, IsAReadError) { EXPECT_THROW(ParseLayout(GetParam().text), EReadError); }

// Empty text is an error, not an empty object; 12x is refused whole, not read as 12; and nothing
// but the one root object may stand in the text, so a second end is refused.
INSTANTIATE_TEST_SUITE_P(Texts, BrokenLayout,
    ::testing::Values(BrokenCase{"Empty", ""}, BrokenCase{"NoEnd", "object F: TF\n"},
        BrokenCase{"NoColon", "object F TF\nend\n"}, BrokenCase{"NoEquals", "object F: TF\n Left 1\nend\n"},
        BrokenCase{"OpenText", "object F: TF\n Caption = 'open\nend\n"},
        BrokenCase{"BadNumber", "object F: TF\n Left = 12x\nend\n"},
        BrokenCase{"EndAfterEnd", "object F: TF\nend\nend\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A form of the test's own, to see the loader bind and refuse.
class TSmallForm : public TForm {
public:
    explicit TSmallForm(TComponent* owner) : TForm(owner) {}
    // The loader fills these three by the names bound in FormClass().
    TButton* Button1 = nullptr;
    TPanel* Panel1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    int clicks = 0;
    void Button1Click(TObject*) { ++clicks; }

    // Has to be set before CreateForm; null is a case of its own, a form class without a layout.
    static const char* layout;
    static const TFormClass& FormClass()
    {
        // Made anew on each call: each test case sets its own layout text.
        static TFormClass formClass("TSmallForm", nullptr);
        // Assigning to the static keeps the returned reference valid while its content changes
        // with the text. Each Field or Method call ties a name used in the text to a member of
        // this class.
        formClass = TFormClass("TSmallForm", layout)
                        .Field("Button1", &TSmallForm::Button1)
                        .Field("Panel1", &TSmallForm::Panel1)
                        .Field("CheckBox1", &TSmallForm::CheckBox1)
                        .Method("Button1Click", &TSmallForm::Button1Click);
        return formClass;
    }
};
const char* TSmallForm::layout = nullptr;

struct LayoutCase {
    const char* name;
    const char* text;
    bool builds;
};

class SmallFormLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SmallFormLayout, BuildsOrLeavesTheReferenceEmpty)
{
    TSmallForm::layout = GetParam().text;
    TSmallForm* form = nullptr;
    if (GetParam().builds) {
        Application->CreateForm(&form);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Button1->Parent(), form);
        // Parent follows the nesting in the text, but the owner is the form even for a control
        // inside the panel.
        EXPECT_EQ(form->CheckBox1->Parent(), form->Panel1);
        EXPECT_EQ(form->CheckBox1->Owner(), form);
        // Shows that the handler named in the text was bound to this very form.
        form->Button1->Click();
        EXPECT_EQ(form->clicks, 1);
        delete form;
    } else {
        EXPECT_THROW(Application->CreateForm(&form), EReadError);
        // The caller's pointer must not be left on a half-built form.
        EXPECT_EQ(form, nullptr);
    }
}

// Literals that the compiler joins to their neighbours. They satisfy all three fields and the
// handler, so a refused case that uses them differs from the whole one only in what it adds or
// changes.
#define OBJECTS                                                                                                        \
    "  object Button1: TButton\n    OnClick = Button1Click\n  end\n"                                                   \
    "  object Panel1: TPanel\n    object CheckBox1: TCheckBox\n    end\n  end\n"

// UnknownHandler and FieldOfOtherClass write the objects out, because the fault lies inside
// Button1: a handler nobody bound, and a TCheckBox for a TButton field.
INSTANTIATE_TEST_SUITE_P(Layouts, SmallFormLayout,
    ::testing::Values(LayoutCase{"Whole", "object F: TSmallForm\n" OBJECTS "end\n", true},
        LayoutCase{"NoLayout", nullptr, false},
        LayoutCase{"OtherClass", "object F: TOtherForm\n" OBJECTS "end\n", false},
        LayoutCase{"UnknownProperty", "object F: TSmallForm\n  Wobble = 1\n" OBJECTS "end\n", false},
        LayoutCase{"UnknownClass", "object F: TSmallForm\n  object X: TGizmo\n  end\n" OBJECTS "end\n", false},
        LayoutCase{"UnknownHandler",
            "object F: TSmallForm\n  object Button1: TButton\n    OnClick = Nope\n  end\n"
            "  object Panel1: TPanel\n    object CheckBox1: TCheckBox\n    end\n  end\nend\n",
            false},
        LayoutCase{"MissingComponent", "object F: TSmallForm\n  object Button1: TButton\n  end\nend\n", false},
        LayoutCase{"WrongValueKind", "object F: TSmallForm\n  Caption = 12\n" OBJECTS "end\n", false},
        LayoutCase{"FieldOfOtherClass",
            "object F: TSmallForm\n  object Button1: TCheckBox\n  end\n"
            "  object Panel1: TPanel\n    object CheckBox1: TCheckBox\n    end\n  end\nend\n",
            false},
        LayoutCase{"DuplicateName", "object F: TSmallForm\n" OBJECTS "  object Button1: TButton\n  end\nend\n", false}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

#include "forms/EntryRoutine.h"
#include "support/TestSupport.h"

using testing_support::AnswerBoxes;

TEST(EntryRoutine, AFormThatCannotBeBuiltIsShownOnceAndTheResultIsZero)
{
    // The three bound components are absent as well, yet the box must name Wobble, so the unknown
    // property has to be reported first.
    TSmallForm::layout = "object F: TSmallForm\n  Wobble = 1\nend\n";
    TSmallForm* form = nullptr;
    // Starts at -1 so that the 0 below can only come from the routine.
    int result = -1;
    const auto boxes = AnswerBoxes([&] { result = RunEntryRoutine(&form); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_EQ(boxes[0].caption, Application->Title());
    EXPECT_NE(boxes[0].text.find("Wobble"), std::string::npos);
    EXPECT_EQ(boxes[0].text.back(), '.');
}

// Throws an int, which no handler for an exception class catches. The layout itself is valid, so
// the constructor is the only cause of failure.
class TThrowingForm : public TForm {
public:
    explicit TThrowingForm(TComponent* owner) : TForm(owner) { throw 42; }
    static const TFormClass& FormClass()
    {
        static TFormClass formClass("TThrowingForm", "object F: TThrowingForm\nend\n");
        return formClass;
    }
};

TEST(EntryRoutine, SomethingThatIsNoExceptionGivesAnEmptyErrorBox)
{
    TThrowingForm* form = nullptr;
    int result = -1;
    const auto boxes = AnswerBoxes([&] { result = RunEntryRoutine(&form); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(form, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].errorIcon);
    // An int carries no message to show.
    EXPECT_EQ(boxes[0].text, "");
}

// A form that records what its OnCreate handler finds.
class TCreateForm : public TForm {
public:
    explicit TCreateForm(TComponent* owner) : TForm(owner) {}
    TButton* Button1 = nullptr;
    void FormCreate(TObject*);

    // Makes FormCreate throw after it has done its work.
    static bool fail;
    static const TFormClass& FormClass()
    {
        // Built once, unlike TSmallForm's, as this text never changes.
        static TFormClass formClass = TFormClass("TCreateForm",
            "object CreateForm: TCreateForm\n  OnCreate = FormCreate\n  object Button1: TButton\n"
            "    Caption = 'b'\n  end\nend\n")
                                          .Field("Button1", &TCreateForm::Button1)
                                          .Method("FormCreate", &TCreateForm::FormCreate);
        return formClass;
    }
};
bool TCreateForm::fail = false;

// Global so that FormCreate can compare it with this while CreateForm is still running.
TCreateForm* CreateForm1 = nullptr;

struct CreateSeen {
    int calls = 0;
    bool referenceSet = false;
    bool componentsBuilt = false;
    bool windowHidden = false;
} seen;

void TCreateForm::FormCreate(TObject*)
{
    ++seen.calls;
    seen.referenceSet = CreateForm1 == this;
    // Button1 is tested first, so an unbound field is recorded as false rather than dereferenced.
    seen.componentsBuilt = Button1 && static_cast<const String&>(Button1->Caption) == "b";
    seen.windowHidden = !Widget()->isVisible();
    // Written before the throw, so the failing test can see that the change survives.
    Button1->Caption = "set by FormCreate";
    if (fail)
        throw Exception("FormCreate failed");
}

TEST(FormCreate, RunsOnceAfterTheComponentsWithTheReferenceSetBeforeTheWindowShows)
{
    seen = {};
    TCreateForm::fail = false;
    const auto boxes = AnswerBoxes([] { Application->CreateForm(&CreateForm1); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.referenceSet);
    EXPECT_TRUE(seen.componentsBuilt);
    EXPECT_TRUE(seen.windowHidden);
    delete CreateForm1;
    // Leaves no dangling pointer for the next test that uses the reference.
    CreateForm1 = nullptr;
}

TEST(FormCreate, AnExceptionInItIsShownAndTheFormStaysWithWhatItDid)
{
    seen = {};
    TCreateForm::fail = true;
    const auto boxes = AnswerBoxes([] { Application->CreateForm(&CreateForm1); });
    ASSERT_EQ(boxes.size(), 1u);
    // The box adds the full stop; the exception's text has none.
    EXPECT_EQ(boxes[0].text, "FormCreate failed.");
    EXPECT_TRUE(boxes[0].errorIcon);
    // Unlike a layout error, a failing OnCreate does not take the form back.
    ASSERT_NE(CreateForm1, nullptr);
    EXPECT_EQ(static_cast<const String&>(CreateForm1->Button1->Caption), "set by FormCreate");
    delete CreateForm1;
    CreateForm1 = nullptr;
}

TEST(WindowPlace, FitsTheScreensAreaOnlyWhereItDoesNot)
{
    // Left, top, width, height: the right edge is at 255 + 1031 = 1286 and the bottom at 175 + 541
    // = 716.
    const WindowPlace stored{255, 175, 1031, 541};
    const struct {
        const char* name;
        WindowPlace area;
        WindowPlace expected;
    } cases[] = {
        {"room enough", {0, 0, 1920, 1080}, stored},
        // Six pixels too narrow: it moves in by six.
        {"1280 x 1024", {0, 0, 1280, 1024}, {249, 175, 1031, 541}},
        {"exactly its size", {255, 175, 1031, 541}, stored},
        {"a panel at the top", {0, 30, 1920, 1050}, stored},
        // 1920 x 1080 at scale 2; a laptop at scale 1 with a panel.
        {"scale 2", {0, 0, 960, 540}, {0, 0, 960, 540}},
        {"scale 2 with a panel", {0, 16, 960, 524}, {0, 16, 960, 524}},
        {"too narrow, high enough", {0, 0, 1024, 768}, {0, 175, 1024, 541}},
        {"wide enough, off the right", {0, 0, 1200, 768}, {169, 175, 1031, 541}},
        {"wide enough, off the bottom", {0, 0, 1366, 700}, {255, 159, 1031, 541}},
        {"a second screen to the right", {1920, 0, 800, 600}, {1920, 59, 800, 541}},
    };
    // Each axis is fitted by itself: a size larger than the area is cut to it, then the place
    // moves just far enough in. On the second screen the width becomes 800 and the left 1920,
    // while the bottom, 716, is 116 below 600, so the top goes from 175 to 59.
    for (const auto& c : cases)
        EXPECT_EQ(FitIntoArea(stored, c.area), c.expected) << c.name;
    // Left of and above the area, it comes in too.
    EXPECT_EQ(FitIntoArea({-50, -20, 400, 300}, {0, 0, 1280, 1024}), (WindowPlace{0, 0, 400, 300}));
    // A screen that tells no area leaves the place alone.
    EXPECT_EQ(FitIntoArea(stored, {0, 0, 0, 0}), stored);
}
