#pragma once
// The main form: the map view on the left, the control panel on the right.

#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/StdCtrls.h"
#include "mapview/TChart.h"

#include <cstdint>

class TForm1 : public TForm {
public:  // Components and handlers, bound by name through the stored layout.
    TChart* Chart1;
    TPointSeries* Series1;
    TArrowSeries* Series2;
    TLineSeries* Series3;
    TLineSeries* Series4;
    TButton* Button2;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TCheckBox* CheckBox3;
    TCheckBox* CheckBox4;
    TCheckBox* CheckBox5;
    TCheckBox* CheckBox6;
    TCheckBox* CheckBox7;
    TCheckBox* CheckBox8;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;
    TRadioButton* RadioButton4;
    TRadioButton* RadioButton5;
    TRadioButton* RadioButton6;
    TRadioButton* RadioButton7;
    TRadioButton* RadioButton8;
    TButton* Button3;
    TPanel* Panel1;
    TCheckBox* CheckBox9;
    TCheckBox* CheckBox10;
    TButton* Button1;
    void FormCreate(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button1Click(TObject* Sender);

public:
    explicit TForm1(TComponent* Owner);

    // The names above, for the layout loader.
    static const TFormClass& FormClass();
};

extern TForm1* Form1;

// The chart coordinates of the current room.
extern std::int32_t CurrentX;
extern std::int32_t CurrentY;
