#pragma once
// The main form: the map view on the left, the control panel on the right.

#include "forms/ExtCtrls.h"
#include "forms/Forms.h"
#include "forms/StdCtrls.h"
#include "mapview/TChart.h"

#include <cstdint>

class TForm1 : public TForm {
public:  // Components and handlers, bound by name through the stored layout.
    TChart* Chart1 = nullptr;
    TPointSeries* Series1 = nullptr;
    TArrowSeries* Series2 = nullptr;
    TLineSeries* Series3 = nullptr;
    TLineSeries* Series4 = nullptr;
    TButton* Button2 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TCheckBox* CheckBox2 = nullptr;
    TCheckBox* CheckBox3 = nullptr;
    TCheckBox* CheckBox4 = nullptr;
    TCheckBox* CheckBox5 = nullptr;
    TCheckBox* CheckBox6 = nullptr;
    TCheckBox* CheckBox7 = nullptr;
    TCheckBox* CheckBox8 = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TRadioButton* RadioButton3 = nullptr;
    TRadioButton* RadioButton4 = nullptr;
    TRadioButton* RadioButton5 = nullptr;
    TRadioButton* RadioButton6 = nullptr;
    TRadioButton* RadioButton7 = nullptr;
    TRadioButton* RadioButton8 = nullptr;
    TButton* Button3 = nullptr;
    TPanel* Panel1 = nullptr;
    TCheckBox* CheckBox9 = nullptr;
    TCheckBox* CheckBox10 = nullptr;
    TButton* Button1 = nullptr;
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
