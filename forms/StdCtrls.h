#pragma once
// Buttons, check boxes and radio buttons.
//
// Set by a stored layout and read by nothing: TButton's Default, Cancel and
// ModalResult; TCheckBox's AllowGrayed.

#include "Controls.h"

class TButton : public TWinControl {
public:
    explicit TButton(TComponent* owner);
    static const TClassInfo& StaticClass();
    bool Default = false;
    bool Cancel = false;
    int ModalResult = 0;

protected:
    void CaptionChanged() override;
};

// Two states only: ticked or not. Checked is what Qt's box shows, whichever
// way it changed: a write of Checked, or a change Qt made by itself (a click,
// Space, an assistive tool's Toggle action), which is the user's and fires
// OnClick. A write of Checked fires nothing.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* owner);
    static const TClassInfo& StaticClass();

    bool GetChecked() const { return checked_; }
    // Ticks or unticks the box; runs no handler.
    void SetChecked(bool value);
    TProperty<TCheckBox, bool, &TCheckBox::GetChecked, &TCheckBox::SetChecked> Checked{this};
    bool AllowGrayed = false;

protected:
    void CaptionChanged() override;

private:
    friend class CheckBoxWidget;
    void WidgetToggled(bool checked);
    bool checked_ = false;
    // Set while Checked pushes its value to Qt's box.
    bool pushing_ = false;
};

// One of the radio buttons that share a parent. It is a tab stop only while
// picked. A screen reader hears it named by the caption of the check box
// right above it, if there is one, and its own. Checked is what Qt's button
// shows, whichever way it changed; a pick made by Qt (a click, Space, an
// assistive tool's Press or Toggle action) unpicks the siblings as a write
// of True does. OnClick fires for a click, never for a write of Checked.
class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* owner);
    static const TClassInfo& StaticClass();

    bool GetChecked() const { return checked_; }
    // True picks this button and unpicks its siblings; False unpicks this one alone.
    // Neither runs a handler.
    void SetChecked(bool value);
    TProperty<TRadioButton, bool, &TRadioButton::GetChecked, &TRadioButton::SetChecked> Checked{this};
    // Picks the button as a click on it would.
    void FocusedByArrowKey() override;

protected:
    void CaptionChanged() override;

private:
    friend class RadioButtonWidget;
    void WidgetToggled(bool checked);
    // Takes on a state that Qt's button already shows.
    void Follow(bool checked);
    bool checked_ = false;
    bool pushing_ = false;
};
