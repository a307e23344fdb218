/*
 * Keeps a maze map that grows one move at a time. FormCreate draws the axes and the starting room,
 * and each accepted click handled by Button3Click recolours the room being left, adds an arrow for
 * each ticked passage and steps to the next room. The position lives in the globals CurrentX and
 * CurrentY, while the drawn map lives only in the chart series. The controls must be bound through
 * FormClass before any handler runs, since the handlers use them without null checks.
 */
#include "Unit1.h"

#include "forms/Dialogs.h"
#include "forms/Streaming.h"

extern const char Unit1Layout[];

TForm1* Form1 = nullptr;

// The start room is the origin. Button3Click moves the position in steps of 42 across and 53 up or
// down, so three moves north-east lead to (126, 159).
std::int32_t CurrentX = 0;
std::int32_t CurrentY = 0;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {}

const TFormClass& TForm1::FormClass()
{
    // Built on the first call and reused afterwards. The strings are the lookup keys, so renaming
    // a component or handler means changing its entry here and the layout together.
    static const TFormClass formClass = TFormClass("TForm1", Unit1Layout)
                                            .Field("Chart1", &TForm1::Chart1)
                                            .Field("Series1", &TForm1::Series1)
                                            .Field("Series2", &TForm1::Series2)
                                            .Field("Series3", &TForm1::Series3)
                                            .Field("Series4", &TForm1::Series4)
                                            .Field("Button2", &TForm1::Button2)
                                            .Field("CheckBox1", &TForm1::CheckBox1)
                                            .Field("CheckBox2", &TForm1::CheckBox2)
                                            .Field("CheckBox3", &TForm1::CheckBox3)
                                            .Field("CheckBox4", &TForm1::CheckBox4)
                                            .Field("CheckBox5", &TForm1::CheckBox5)
                                            .Field("CheckBox6", &TForm1::CheckBox6)
                                            .Field("CheckBox7", &TForm1::CheckBox7)
                                            .Field("CheckBox8", &TForm1::CheckBox8)
                                            .Field("RadioButton1", &TForm1::RadioButton1)
                                            .Field("RadioButton2", &TForm1::RadioButton2)
                                            .Field("RadioButton3", &TForm1::RadioButton3)
                                            .Field("RadioButton4", &TForm1::RadioButton4)
                                            .Field("RadioButton5", &TForm1::RadioButton5)
                                            .Field("RadioButton6", &TForm1::RadioButton6)
                                            .Field("RadioButton7", &TForm1::RadioButton7)
                                            .Field("RadioButton8", &TForm1::RadioButton8)
                                            .Field("Button3", &TForm1::Button3)
                                            .Field("Panel1", &TForm1::Panel1)
                                            .Field("CheckBox9", &TForm1::CheckBox9)
                                            .Field("CheckBox10", &TForm1::CheckBox10)
                                            .Field("Button1", &TForm1::Button1)
                                            .Method("FormCreate", &TForm1::FormCreate)
                                            .Method("Button2Click", &TForm1::Button2Click)
                                            .Method("Button3Click", &TForm1::Button3Click)
                                            .Method("Button1Click", &TForm1::Button1Click);
    return formClass;
}

void TForm1::FormCreate(TObject*)
{
    // Two points per series make a cross through the origin, 300 units each way.
    Series3->AddXY(-300, 0, "", clTeeColor);
    Series3->AddXY(300, 0, "", clTeeColor);
    Series4->AddXY(0, -300, "", clTeeColor);
    Series4->AddXY(0, 300, "", clTeeColor);
    // The start room is yellow, the colour of the current room, until the first move marks it
    // again.
    Series1->AddXY(CurrentX, CurrentY, "", clYellow);
}

void TForm1::Button2Click(TObject*) { Halt(0); }

void TForm1::Button3Click(TObject*)
{
    // All three checks come before any change, so a refused click leaves the map, the position and
    // the ticks as they were.
    if (!RadioButton1->Checked && !RadioButton2->Checked && !RadioButton3->Checked && !RadioButton4->Checked
        && !RadioButton5->Checked && !RadioButton6->Checked && !RadioButton7->Checked && !RadioButton8->Checked) {
        ShowMessage("Невыбрали тунель");
        return;
    }
    if (!CheckBox1->Checked && !CheckBox2->Checked && !CheckBox3->Checked && !CheckBox4->Checked && !CheckBox5->Checked
        && !CheckBox6->Checked && !CheckBox7->Checked && !CheckBox8->Checked) {
        ShowMessage("Невыбрали ниодного напраления");
        return;
    }
    // At least one pair with the same number must be set together. Further ticked directions are
    // allowed and become the red arrows.
    if (!(RadioButton1->Checked && CheckBox1->Checked) && !(RadioButton2->Checked && CheckBox2->Checked)
        && !(RadioButton3->Checked && CheckBox3->Checked) && !(RadioButton4->Checked && CheckBox4->Checked)
        && !(RadioButton5->Checked && CheckBox5->Checked) && !(RadioButton6->Checked && CheckBox6->Checked)
        && !(RadioButton7->Checked && CheckBox7->Checked) && !(RadioButton8->Checked && CheckBox8->Checked)) {
        ShowMessage("Тунель несовпадает с направлением");
        return;
    }

    // The room being left gets its final colour.
    if (CheckBox9->Checked || CheckBox10->Checked) {
        // Both boxes may be ticked: blue is then added first and black after it at the same point.
        if (CheckBox9->Checked) {
            Series1->AddXY(CurrentX, CurrentY, "", clBlue);
            CheckBox9->Checked = false;
        }
        if (CheckBox10->Checked) {
            Series1->AddXY(CurrentX, CurrentY, "", clBlack);
            CheckBox10->Checked = false;
        }
    } else {
        Series1->AddXY(CurrentX, CurrentY, "", clWhite);
    }

    // One arrow per passage: green for the tunnel taken, red for the others.
    TCheckBox* const directions[8] = {
        CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8};
    // The index k means the same direction in every table here, from north-west (0) to south-east
    // (7), so reordering one means reordering all.
    TRadioButton* const tunnels[8] = {
        RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6, RadioButton7, RadioButton8};
    // Arrows stop short of halfway to the next room: two facing ones cover 20 + 20 of 42 across,
    // or 25 + 25 of 53 up.
    const int arrowX[8] = {-20, 0, 20, -20, 20, -20, 0, 20};
    const int arrowY[8] = {25, 25, 25, 0, 0, -25, -25, -25};
    for (int k = 0; k < 8; ++k)
        if (directions[k]->Checked) {
            // CurrentX and CurrentY must still be those of the room being left, so this loop runs
            // before the move. From (0, 0), direction 2 gives an arrow to (20, 25).
            Series2->AddArrow(CurrentX, CurrentY, CurrentX + arrowX[k], CurrentY + arrowY[k], "",
                tunnels[k]->Checked ? clGreen : clRed);
            // Clears the tick for the next room; the tunnel choice stays set because the loop
            // below still needs it.
            directions[k]->Checked = false;
        }

    // The move through the tunnel taken.
    const int stepX[8] = {-42, 0, 42, -42, 42, -42, 0, 42};
    const int stepY[8] = {53, 53, 53, 0, 0, -53, -53, -53};
    const char* const messages[8] = {
        "Вы переместилися по Северо-западному тунелю.",
        "Вы переместилися по Северому тунелю.",
        "Вы переместилися по Северо-восточному тунелю.",
        "Вы переместилися по Западному тунелю.",
        "Вы переместилися по Восточному тунелю.",
        "Вы переместилися по Юго-западному тунелю.",
        "Вы переместилися по Южному тунелю.",
        "Вы переместилися по Юго-восточному тунелю.",
    };
    for (int k = 0; k < 8; ++k)
        if (tunnels[k]->Checked) {
            CurrentX += stepX[k];
            CurrentY += stepY[k];
            // The new room is marked before the message appears, using the position already moved.
            Series1->AddXY(CurrentX, CurrentY, "", clYellow);
            ShowMessage(messages[k]);
            tunnels[k]->Checked = false;
        }
}

// The relative name puts the picture in the current working directory, under the same name on
// every click.
void TForm1::Button1Click(TObject*) { Chart1->SaveToBitmapFile("1.bmp"); }
