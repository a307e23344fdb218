// The main window as the stored layout builds it, and how its controls behave.

#include "FormControls.h"
#include "support/MainFormTest.h"
#include "support/TestSupport.h"

#include "forms/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

using testing_support::AnswerBoxes;
using testing_support::CloseBy;
using testing_support::MainFormTest;

namespace {

// What one control must hold after loading. The position is relative to the parent, and the tab
// order counts anew within each parent: CheckBox9 is at 8,16 with tab order 0 inside Panel1,
// although Chart1 has 0 in the form.
struct ComponentRow {
    const char* name;
    const char* className;
    const char* parent;
    int tabOrder;
    int left, top, width, height;
    const char* caption;
};

// The component table of the window, in the order of the stored layout.
const ComponentRow kComponents[] = {
    {"Chart1", "TChart", "Form1", 0, 0, 0, 641, 505, ""},
    {"Button2", "TButton", "Form1", 1, 768, 448, 75, 25, "выход"},
    {"CheckBox1", "TCheckBox", "Form1", 2, 656, 16, 113, 17, "северо-западный"},
    {"CheckBox2", "TCheckBox", "Form1", 3, 800, 16, 73, 17, "северный"},
    {"CheckBox3", "TCheckBox", "Form1", 4, 904, 16, 113, 17, "северо-восточный"},
    {"CheckBox4", "TCheckBox", "Form1", 5, 656, 104, 73, 17, "западный"},
    {"CheckBox5", "TCheckBox", "Form1", 6, 904, 104, 97, 17, "восточный"},
    {"CheckBox6", "TCheckBox", "Form1", 7, 656, 193, 97, 16, "юго-западный"},
    {"CheckBox7", "TCheckBox", "Form1", 8, 800, 192, 57, 17, "южный"},
    {"CheckBox8", "TCheckBox", "Form1", 9, 904, 192, 97, 17, "юго-восточный"},
    {"RadioButton1", "TRadioButton", "Form1", 10, 656, 32, 65, 17, "тунель"},
    {"RadioButton2", "TRadioButton", "Form1", 11, 800, 32, 73, 17, "тунель"},
    {"RadioButton3", "TRadioButton", "Form1", 12, 904, 32, 105, 17, "тунель"},
    {"RadioButton4", "TRadioButton", "Form1", 13, 656, 120, 73, 17, "тунель"},
    {"RadioButton5", "TRadioButton", "Form1", 14, 904, 120, 105, 17, "тунель"},
    {"RadioButton6", "TRadioButton", "Form1", 15, 656, 208, 89, 17, "тунель"},
    {"RadioButton7", "TRadioButton", "Form1", 16, 800, 208, 57, 17, "тунель"},
    {"RadioButton8", "TRadioButton", "Form1", 17, 904, 208, 113, 17, "тунель"},
    {"Button3", "TButton", "Form1", 18, 736, 56, 161, 129, "перейти"},
    {"Panel1", "TPanel", "Form1", 19, 744, 272, 161, 113, ""},
    {"CheckBox9", "TCheckBox", "Panel1", 0, 8, 16, 81, 41, "фонтан"},
    {"CheckBox10", "TCheckBox", "Panel1", 1, 8, 56, 145, 41, "выход на поверхность"},
    {"Button1", "TButton", "Form1", 20, 744, 408, 129, 25, "сохранить карту"},
};

// Gives the name of the first class in the chain that the component can be cast to. A dynamic_cast
// also accepts derived classes, so a class must be tested before any class it derives from, or it
// would get the base's name.
const char* ClassOf(TComponent* c)
{
    if (dynamic_cast<TChart*>(c))
        return "TChart";
    if (dynamic_cast<TButton*>(c))
        return "TButton";
    if (dynamic_cast<TCheckBox*>(c))
        return "TCheckBox";
    if (dynamic_cast<TRadioButton*>(c))
        return "TRadioButton";
    if (dynamic_cast<TPanel*>(c))
        return "TPanel";
    if (dynamic_cast<TArrowSeries*>(c))
        return "TArrowSeries";
    if (dynamic_cast<TPointSeries*>(c))
        return "TPointSeries";
    if (dynamic_cast<TLineSeries*>(c))
        return "TLineSeries";
    return "?";
}

// Names of the controls that Tab visits, starting after the focused one.
std::vector<std::string> TabWalk(bool forward, int steps)
{
    // Each key goes to the widget that has the focus at that moment, so the walk continues from
    // wherever the last step ended. The window must be shown and active first, or there is no
    // focused widget to send the key to. The name is read after the key, so the starting control
    // is not in the list unless the walk comes round to it.
    std::vector<std::string> names;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        TWinControl* active = Form1->ActiveControl();
        names.push_back(active ? active->Name : "none");
    }
    return names;
}

}  // namespace

// The fixture for most tests here. The form arrives built but hidden, so tests that only read
// stored values leave it so, and those that need focus, keys or clicks call Show first.
class MainWindow : public MainFormTest {
protected:
    // Shows the form and waits until its window is active, since Qt hands out keyboard focus only
    // in an active window. The ASSERT ends only this function, not the test that called it.
    void Show()
    {
        Form1->Show();
        testing_support::ActivateWindow(Form1->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
    }
};

TEST_F(MainWindow, EveryComponentHasItsStoredValues)
{
    EXPECT_EQ(Form1->Name, "Form1");
    // The 23 controls of the table and the four series of the chart.
    EXPECT_EQ(Form1->ComponentCount(), 27);
    for (std::size_t i = 0; i < std::size(kComponents); ++i) {
        const ComponentRow& row = kComponents[i];
        SCOPED_TRACE(row.name);
        auto* control = dynamic_cast<TWinControl*>(Form1->FindComponent(row.name));
        // Ends the whole test, as every check below reads through this pointer.
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(ClassOf(control), row.className);
        EXPECT_EQ(control->Parent()->Name, row.parent);
        EXPECT_EQ(control->TabOrder, row.tabOrder);
        EXPECT_EQ(control->Left, row.left);
        EXPECT_EQ(control->Top, row.top);
        EXPECT_EQ(control->Width, row.width);
        EXPECT_EQ(control->Height, row.height);
        EXPECT_EQ(static_cast<const String&>(control->Caption), row.caption);
        EXPECT_TRUE(control->Visible);
        EXPECT_TRUE(control->Enabled);
        EXPECT_FALSE(control->ShowHint);
        // The fields above belong to the component; this asks the Qt widget itself, so a value
        // that is stored but not passed on to the screen fails here. Both count from the parent's
        // corner, so the same row serves for the children of Panel1.
        const QRect geometry = control->Widget()->geometry();
        EXPECT_EQ(geometry, QRect(row.left, row.top, row.width, row.height));
    }
    // Creation order is the order of the layout.
    const char* order[] = {"Chart1", "Series1", "Series2", "Series3", "Series4", "Button2", "CheckBox1", "CheckBox2",
        "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8", "RadioButton1", "RadioButton2",
        "RadioButton3", "RadioButton4", "RadioButton5", "RadioButton6", "RadioButton7", "RadioButton8", "Button3",
        "Panel1", "CheckBox9", "CheckBox10", "Button1"};
    // The list has the same 27 names as the count above. The series follow Chart1 directly, before
    // Button2, and the two boxes of Panel1 come between the panel and Button1.
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(Form1->Components(i)->Name, order[i]);
}

TEST_F(MainWindow, WithTheLayoutsFaceEveryCaptionFitsInTheFormsFont)
{
    // Only where the system lacks the layout's face does a control take a narrower one.
    ASSERT_EQ(QFontInfo(Form1->Button3->Widget()->font()).family(), "Tahoma");
    // Checks that no caption was narrowed. Controls whose widget is not a QAbstractButton, such as
    // the chart, are passed over.
    for (TWinControl* control : Form1->TabOrderList()) {
        auto* button = qobject_cast<QAbstractButton*>(control->Widget());
        if (!button)
            continue;
        // Qt sets WA_SetFont on a widget that was given a font of its own. While it is clear, the
        // font comes from the parent, which is what a control with a fitting caption must have.
        EXPECT_FALSE(button->testAttribute(Qt::WA_SetFont)) << control->Name;
        EXPECT_EQ(button->font(), Form1->Button3->Widget()->font()) << control->Name;
    }
}

TEST_F(MainWindow, ACaptionTooWideForItsPlaceTakesANarrowerFont)
{
    // As a wider face than the layout's would make it: the place shrinks instead.
    const int fullWidth = Form1->CheckBox10->Width;
    // The box is 145 wide, so 145 * 3 / 4 leaves 108, and the caption must then fit into 108 - 20
    // = 88 pixels. The height stays at 41, so only the width can force the change of font.
    Form1->CheckBox10->SetBounds(Form1->CheckBox10->Left, Form1->CheckBox10->Top, fullWidth * 3 / 4, 41);
    Form1->FitCaptions();
    auto* box = qobject_cast<QAbstractButton*>(Form1->CheckBox10->Widget());
    EXPECT_TRUE(box->testAttribute(Qt::WA_SetFont));
    const int text = QFontMetrics(box->font()).horizontalAdvance(box->text());
    EXPECT_LE(text, box->width() - 20);  // less the box and its spacing
    EXPECT_NE(box->font(), Form1->CheckBox9->Widget()->font());
    // The others keep the form's font; with room again, so does this one.
    EXPECT_FALSE(Form1->CheckBox9->Widget()->testAttribute(Qt::WA_SetFont));
    // FitCaptions must work both ways: with the full width back it has to take its own font off
    // the box again, not just leave the narrow one in place.
    Form1->CheckBox10->SetBounds(Form1->CheckBox10->Left, Form1->CheckBox10->Top, fullWidth, 41);
    Form1->FitCaptions();
    EXPECT_FALSE(box->testAttribute(Qt::WA_SetFont));
}

TEST_F(MainWindow, TheWindowAndItsFont)
{
    EXPECT_EQ(static_cast<const String&>(Form1->Caption), "рисовалка карт лабиринта");
    EXPECT_EQ(Form1->Left, 255);
    EXPECT_EQ(Form1->Top, 175);
    EXPECT_EQ(Form1->Width, 1031);
    EXPECT_EQ(Form1->Height, 541);
    EXPECT_EQ(Form1->Color, clBtnFace);
    EXPECT_EQ(Form1->Font.Name, "Tahoma");
    // The layout's height of -11 has to reach the widgets as a font of 11 pixels, which is checked
    // on Button3 below. The sign belongs to the stored form only.
    EXPECT_EQ(Form1->Font.Height, -11);
    EXPECT_EQ(Form1->Font.Style, 0);
    EXPECT_EQ(Form1->Font.Color, clWindowText);
    EXPECT_EQ(Form1->PixelsPerInch, 96);
    EXPECT_EQ(Form1->TextHeight, 13);
    EXPECT_FALSE(Form1->OldCreateOrder);
    EXPECT_EQ(Form1->Widget()->windowTitle().toStdString(), "рисовалка карт лабиринта");
    const QFont font = Form1->Button3->Widget()->font();
    EXPECT_EQ(font.family(), "Tahoma");
    EXPECT_EQ(font.pixelSize(), 11);
    // Building the form must not show it; the tests that need it on screen do that themselves.
    EXPECT_FALSE(Form1->Widget()->isVisible());
}

TEST_F(MainWindow, ChartAndSeriesSettings)
{
    TChart* chart = Form1->Chart1;
    EXPECT_FALSE(chart->View3D);
    EXPECT_EQ(chart->Chart3DPercent, 1);
    EXPECT_FALSE(chart->Legend.Visible);
    EXPECT_FALSE(chart->Title.Visible);
    EXPECT_EQ(chart->BackWall.Brush.Color, clWhite);
    EXPECT_EQ(chart->BackWall.Brush.Style, bsClear);
    EXPECT_FALSE(chart->TabStop);
    // An ASSERT, since the lines below ask for series 0 to 3 by index.
    ASSERT_EQ(chart->SeriesCount(), 4);
    EXPECT_EQ(chart->Series(0), Form1->Series1);
    EXPECT_EQ(chart->Series(1), Form1->Series2);
    EXPECT_EQ(chart->Series(2), Form1->Series3);
    EXPECT_EQ(chart->Series(3), Form1->Series4);

    TPointSeries* s1 = Form1->Series1;
    EXPECT_EQ(s1->Pointer.Style, TSeriesPointer::psRectangle);
    EXPECT_EQ(s1->Pointer.HorizSize, 20);
    EXPECT_EQ(s1->Pointer.VertSize, 20);
    EXPECT_TRUE(s1->Pointer.Visible);
    EXPECT_FALSE(s1->Pointer.InflateMargins);
    EXPECT_FALSE(s1->Pointer.Draw3D);
    EXPECT_FALSE(s1->Pointer.Dark3D);
    EXPECT_EQ(s1->SeriesColor, clRed);
    EXPECT_FALSE(s1->Marks.Visible);
    EXPECT_FALSE(s1->XValues.DateTime);
    EXPECT_FALSE(s1->YValues.DateTime);

    TArrowSeries* s2 = Form1->Series2;
    EXPECT_EQ(s2->ArrowWidth(), 10);
    EXPECT_EQ(s2->ArrowHeight(), 10);
    EXPECT_EQ(s2->Pointer.Pen.Width, 4);
    EXPECT_FALSE(s2->Pointer.InflateMargins);
    EXPECT_EQ(s2->SeriesColor, clGreen);
    EXPECT_FALSE(s2->Marks.Visible);
    EXPECT_TRUE(s2->Marks.Transparent);
    EXPECT_FALSE(s2->Marks.Frame.Visible);
    EXPECT_TRUE(s2->XValues.DateTime);
    EXPECT_TRUE(s2->EndXValues.DateTime);
    // Compares addresses: the start of an arrow in X is the X list itself under a second name, not
    // a copy, so a change through one name shows through the other. The ends have lists of their
    // own.
    EXPECT_EQ(&s2->StartXValues, &s2->XValues);
    EXPECT_EQ(s2->EndXValues.Name, "EndX");
    EXPECT_EQ(s2->EndYValues.Name, "EndY");

    // Series3 and Series4 have neither line nor points to show. Of the settings checked here, they
    // differ only in ShowInLegend.
    for (TLineSeries* s : {Form1->Series3, Form1->Series4}) {
        EXPECT_FALSE(s->LinePen.Visible);
        EXPECT_FALSE(s->Pointer.Visible);
        EXPECT_TRUE(s->Pointer.InflateMargins);
        EXPECT_EQ(s->SeriesColor, clWhite);
        EXPECT_FALSE(s->Marks.Visible);
    }
    EXPECT_TRUE(Form1->Series3->ShowInLegend);
    EXPECT_FALSE(Form1->Series4->ShowInLegend);
    for (int i = 0; i < 4; ++i) {
        TChartSeries* s = chart->Series(i);
        EXPECT_TRUE(s->Active);
        // Points are ordered by X and not by Y, so a point's index can differ from the order in
        // which it was added.
        EXPECT_EQ(s->XValues.Order, loAscending);
        EXPECT_EQ(s->YValues.Order, loNone);
        EXPECT_EQ(s->XValues.Name, "X");
        EXPECT_EQ(s->YValues.Name, "Y");
        EXPECT_EQ(s->XValues.Multiplier, 1);
    }
}

TEST_F(MainWindow, StartsWithNothingTickedAndTheFocusOnExit)
{
    for (TCheckBox* box : CheckBoxes())
        EXPECT_FALSE(box->Checked);
    // A radio button that is not picked is no tab stop either. This is what makes Tab pass over
    // all eight in the next test.
    for (TRadioButton* radio : RadioButtons()) {
        EXPECT_FALSE(radio->Checked);
        EXPECT_FALSE(radio->TabStop);
    }
    Show();
    // Chart1 comes first in the tab order but has TabStop off, so the focus falls to Button2,
    // which is next with 1.
    EXPECT_EQ(Form1->ActiveControl(), Form1->Button2);
    EXPECT_TRUE(Form1->Button2->Focused());
}

TEST_F(MainWindow, TabFollowsTheTabOrderAndSkipsUnpickedRadioButtons)
{
    Show();
    // One full round from Button2, which has the focus once the window is shown: eight boxes,
    // Button3, the two boxes of Panel1, Button1, and Button2 again, 13 steps in all. The panel's
    // boxes take the panel's place, 19, and so come before Button1 at 20.
    const std::vector<std::string> cycle = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5",
        "CheckBox6", "CheckBox7", "CheckBox8", "Button3", "CheckBox9", "CheckBox10", "Button1", "Button2"};
    EXPECT_EQ(TabWalk(true, 13), cycle);
    // The forward walk ended on Button2, so Shift+Tab first reaches Button1. Reversing the cycle
    // without its last name and putting Button2 at the end gives that order.
    std::vector<std::string> back(cycle.rbegin() + 1, cycle.rend());
    back.push_back("Button2");
    EXPECT_EQ(TabWalk(false, 13), back);

    // The click both picks the button and moves the focus to it, so the focus is put back on
    // Button2 to start the next walk from the same place.
    QTest::mouseClick(Form1->RadioButton5->Widget(), Qt::LeftButton);
    Form1->Button2->SetFocus();
    // Ten steps reach just past the picked button. Steps 0 to 7 are CheckBox1 to CheckBox8;
    // RadioButton5 has tab order 14 and so comes between CheckBox8 at 9 and Button3 at 18.
    const auto withPick = TabWalk(true, 10);
    EXPECT_EQ(withPick[7], "CheckBox8");
    EXPECT_EQ(withPick[8], "RadioButton5");
    EXPECT_EQ(withPick[9], "Button3");

    // Once unpicked by code it is no stop again.
    Form1->RadioButton5->Checked = false;
    Form1->Button2->SetFocus();
    EXPECT_EQ(TabWalk(true, 13), cycle);
}

TEST_F(MainWindow, OneTunnelAtMostAndTheUserCannotClearIt)
{
    Show();
    QTest::mouseClick(Form1->RadioButton3->Widget(), Qt::LeftButton);
    QTest::mouseClick(Form1->RadioButton7->Widget(), Qt::LeftButton);
    // All eight are checked, not just the two clicked: picking the seventh must have cleared the
    // third and touched no other.
    for (TRadioButton* radio : RadioButtons())
        EXPECT_EQ(radio->Checked, radio == Form1->RadioButton7) << radio->Name;
    // A second click on the picked button must leave it picked. The component's property and the
    // Qt button are read separately, since the two states could drift apart.
    QTest::mouseClick(Form1->RadioButton7->Widget(), Qt::LeftButton);
    EXPECT_TRUE(Form1->RadioButton7->Checked);
    EXPECT_TRUE(static_cast<QAbstractButton*>(Form1->RadioButton7->Widget())->isChecked());
    // Code unpicks one button alone.
    Form1->RadioButton7->Checked = false;
    for (TRadioButton* radio : RadioButtons()) {
        EXPECT_FALSE(radio->Checked);
        // Qt refuses to uncheck the checked button of an exclusive group through
        // setChecked(false). Reading the property alone would miss a button that still looks
        // picked on the screen.
        EXPECT_FALSE(static_cast<QAbstractButton*>(radio->Widget())->isChecked());
    }
}

TEST_F(MainWindow, CheckBoxesAreIndependentAndReactAnywhereInTheirPlace)
{
    Show();
    // Far right of the 41-pixel-high feature box, away from its caption.
    QTest::mouseClick(Form1->CheckBox9->Widget(), Qt::LeftButton, {}, QPoint(78, 38));
    // The box is 145 by 41, so this point lies in its top right corner, as the one above lies near
    // the bottom right corner of an 81 by 41 box.
    QTest::mouseClick(Form1->CheckBox10->Widget(), Qt::LeftButton, {}, QPoint(140, 2));
    EXPECT_TRUE(Form1->CheckBox9->Checked);
    EXPECT_TRUE(Form1->CheckBox10->Checked);
    // Without a point, mouseClick aims at the middle of the widget. This second click clears
    // CheckBox9 and must leave CheckBox10 ticked.
    QTest::mouseClick(Form1->CheckBox9->Widget(), Qt::LeftButton);
    EXPECT_FALSE(Form1->CheckBox9->Checked);
    EXPECT_TRUE(Form1->CheckBox10->Checked);
    // Space toggles the focused box; Enter and Esc do nothing to it.
    Form1->CheckBox4->SetFocus();
    QTest::keyClick(Form1->CheckBox4->Widget(), Qt::Key_Space);
    EXPECT_TRUE(Form1->CheckBox4->Checked);
    // Sent inside AnswerBoxes so that a box opened by mistake would be closed and reported.
    // Without it, a modal box would stop the test here.
    const auto boxes = AnswerBoxes([] {
        QTest::keyClick(Form1->CheckBox4->Widget(), Qt::Key_Return);
        QTest::keyClick(Form1->CheckBox4->Widget(), Qt::Key_Escape);
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Form1->CheckBox4->Checked);
    // Esc must not close the main window either.
    EXPECT_TRUE(Form1->Widget()->isVisible());
}

TEST_F(MainWindow, EnterPressesOnlyTheFocusedButton)
{
    Show();
    Form1->Button3->SetFocus();
    // With nothing picked, pressing Button3 answers with a single message. That message is the
    // sign that the key really pressed the button.
    const auto boxes = AnswerBoxes([] { QTest::keyClick(Form1->Button3->Widget(), Qt::Key_Return); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Невыбрали тунель");
    const auto spaceBoxes = AnswerBoxes([] { QTest::keyClick(Form1->Button3->Widget(), Qt::Key_Space); });
    EXPECT_EQ(spaceBoxes.size(), 1u);
    // Esc in the main window presses nothing.
    const auto escBoxes = AnswerBoxes([] { QTest::keyClick(Form1->Button3->Widget(), Qt::Key_Escape); });
    EXPECT_TRUE(escBoxes.empty());
}

// One way for the user to close a message box, with the name it gives to its test.
struct ClosingCase {
    const char* name;
    CloseBy how;
};

// MainFormTest is already a Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class MessageBoxClosing : public MainFormTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(MessageBoxClosing, ShowsTextWithTitleAndNoIconAndCloses)
{
    // Whether the box is modal can be seen only while it is open, so the callback notes it here
    // and the check follows after AnswerBoxes has closed the box.
    bool modal = false;
    const auto boxes = AnswerBoxes([] { ShowMessage("Вы переместилися по Южному тунелю."); },
        [&](const testing_support::ShownBox&) {
            QWidget* box = QApplication::activeModalWidget();
            modal = box && box->isModal();
        },
        GetParam().how);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Вы переместилися по Южному тунелю.");
    EXPECT_EQ(boxes[0].caption, Application->Title());
    EXPECT_FALSE(boxes[0].errorIcon);
    EXPECT_TRUE(modal);
    // Whichever way was used, no modal window may be left behind to block the main window.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The last argument names each test after its case, so a failure shows Enter or CloseBox instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Ways, MessageBoxClosing,
    ::testing::Values(ClosingCase{"Ok", CloseBy::Ok}, ClosingCase{"Enter", CloseBy::Enter},
        ClosingCase{"Escape", CloseBy::Escape}, ClosingCase{"CloseBox", CloseBy::CloseBox}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, MessageBoxWrapsAtHalfTheScreenAndIsCentred)
{
    const std::string longText(400, 'a');
    std::string words;
    // 80 words of seven characters with the space make 560 characters, far too many for one line,
    // and the spaces give places to break.
    for (int i = 0; i < 80; ++i)
        words += "тунель ";
    QRect labelRect;
    QRect boxRect;
    AnswerBoxes([&] { ShowMessage(words); },
        [&](const testing_support::ShownBox&) {
            QWidget* box = QApplication::activeModalWidget();
            // Both rectangles are copied while the box is open, since it is closed by the time the
            // checks run. The label is found by its Qt object name, text, which the message box
            // must keep.
            labelRect = box->findChild<QWidget*>("text")->geometry();
            boxRect = box->geometry();
        });
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(labelRect.width(), screen.width() / 2);
    // A line of the form's font is 13 high, so this asks for more than two lines: the text was
    // wrapped and not cut off.
    EXPECT_GT(labelRect.height(), 13 * 2);
    // The tolerance of two pixels leaves room for rounding when the sizes are odd.
    EXPECT_NEAR(boxRect.center().x(), screen.center().x(), 2);
    EXPECT_NEAR(boxRect.center().y(), screen.center().y(), 2);
}

TEST_F(MainWindow, AnExceptionInAHandlerIsDisplayedAndTheNextClickWorks)
{
    int calls = 0;
    Form1->Button1->OnClick = [&](TObject*) {
        ++calls;
        throw EFCreateError("Cannot create file 1.bmp");
    };
    auto boxes = AnswerBoxes([] { QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    // The text was thrown without a full stop and is shown with one. A std::runtime_error, in the
    // last test of this suite, is shown as it was thrown.
    EXPECT_EQ(boxes[0].text, "Cannot create file 1.bmp.");
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_EQ(boxes[0].caption, Application->Title());
    // An EAbort is dropped without a box.
    Form1->Button1->OnClick = [&](TObject*) {
        ++calls;
        Abort();
    };
    boxes = AnswerBoxes([] { QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton); });
    EXPECT_TRUE(boxes.empty());
    // The program goes on: the move step still answers.
    boxes = AnswerBoxes([] { QTest::mouseClick(Form1->Button3->Widget(), Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Невыбрали тунель");
    // Shows that both handlers ran, so the missing box after Abort is not just a click that got
    // lost.
    EXPECT_EQ(calls, 2);
}

TEST_F(MainWindow, ResizingMovesNothingAndScrollBarsFollowTheClientArea)
{
    Show();
    QScrollArea* scroll = Form1->ScrollArea();
    Form1->Widget()->resize(1400, 900);
    // The resize takes effect on the layout and the scroll bars only once its events are handled,
    // so each step does this before it looks.
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(Form1->Chart1->Widget()->geometry(), QRect(0, 0, 641, 505));
    EXPECT_EQ(Form1->Button2->Widget()->geometry(), QRect(768, 448, 75, 25));

    Form1->Widget()->resize(900, 900);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // The content ends at 1017, the right edge of CheckBox3 (904 + 113), and the bar covers what
    // the viewport cannot show: 117 if the viewport is 900 wide.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 1017 - scroll->viewport()->width());

    Form1->Widget()->resize(1400, 400);
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // Here the chart sets the limit: it starts at 0, is 505 high, and reaches lower than any other
    // control.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 505 - scroll->viewport()->height());

    Form1->Widget()->resize(1400, 900);
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(Form1->CheckBox3->Widget()->geometry(), QRect(904, 16, 113, 17));
}

TEST_F(MainWindow, ScalingForAnotherScreenResolution)
{
    Form1->ScaleForScreen(192);
    // Twice the 96 dots per inch of the layout, so the font height of -11 doubles to -22.
    EXPECT_EQ(Form1->Font.Height, -22);
    EXPECT_EQ(Form1->PixelsPerInch, 192);
    const int line = Form1->TextHeight;
    EXPECT_GT(line, 13);
    // Controls grow with the measured height of a text line, not with the dots per inch. If the
    // line came out at 26, Left 736 would become 1472 and Top 56 would become 112. The line
    // depends on the font, so the test reads it from the form instead of assuming a double.
    auto scaled = [&](int v) { return static_cast<int>(std::lround(static_cast<double>(v) * line / 13)); };
    EXPECT_EQ(Form1->Button3->Left, scaled(736));
    EXPECT_EQ(Form1->Button3->Width, scaled(161));
    EXPECT_EQ(Form1->CheckBox10->Top, scaled(56));
    // The form's own size is left as it was; only what lies inside it is scaled.
    EXPECT_EQ(Form1->Width, 1031);
    EXPECT_EQ(Form1->Height, 541);
}

TEST_F(MainWindow, SomethingThatIsNoExceptionGetsTheGenericErrorBox)
{
    // A thrown int derives from no exception class, so only a handler that catches everything can
    // stop it. The box still has the error icon and the program's title, and the next click works.
    Form1->Button1->OnClick = [](TObject*) { throw 42; };
    auto boxes = AnswerBoxes([] { QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].errorIcon);
    EXPECT_EQ(boxes[0].text, "");
    EXPECT_EQ(boxes[0].caption, Application->Title());
    Form1->Button1->OnClick = [](TObject*) { throw std::runtime_error("out of order"); };
    boxes = AnswerBoxes([] { QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "out of order");
}
