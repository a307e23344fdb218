// The property tables of the form layer's classes: what a stored layout may set.

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Streaming.h"

namespace {

const std::map<String, int>& CharsetNames()
{
    // Built on the first call and kept until exit, so the returned reference stays valid and later
    // calls share the one map.
    static const std::map<String, int> names = {{"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"RUSSIAN_CHARSET", 204}};
    return names;
}

const std::map<String, int>& FontStyleNames()
{
    // TForm::ApplyFont tests Font.Style against each of these with &, so they act as bits and a
    // style can hold several at once, such as bold with italic.
    static const std::map<String, int> names = {
        {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
    return names;
}

}  // namespace

const std::map<String, int>& BevelNames()
{
    static const std::map<String, int> names = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};
    return names;
}

const TClassInfo& TControl::StaticClass()
{
    // The lambda fills the table once, on the first call, so the table does not depend on the
    // order in which source files initialise their globals.
    static TClassInfo info = [] {
        // The root of the chain, with no parent table. The last argument is null here, where the
        // concrete controls give MakeComponent for their type.
        TClassInfo i("TControl", nullptr, nullptr);
        // Left, Top, Width and Height are tied to setters that each call SetBounds with the other
        // three values as they stand, so a layout may store the four in any order.
        i.Property("Left", SetInt(&TControl::Left))
            .Property("Top", SetInt(&TControl::Top))
            .Property("Width", SetInt(&TControl::Width))
            .Property("Height", SetInt(&TControl::Height))
            .Property("Caption", SetText(&TControl::Caption))
            .Property("Visible", SetBool(&TControl::Visible))
            .Property("Enabled", SetBool(&TControl::Enabled))
            .Property("ShowHint", SetBool(&TControl::ShowHint))
            .Property("ParentShowHint", SetBool(&TControl::ParentShowHint))
            .Event("OnClick", SetHandler(&TControl::OnClick));
        return i;
    }();
    return info;
}

const TClassInfo& TWinControl::StaticClass()
{
    static TClassInfo info = [] {
        // Calling the parent's StaticClass here builds its table first, whichever class is asked
        // for first.
        TClassInfo i("TWinControl", &TControl::StaticClass(), nullptr);
        // A stored order of 0 or more is kept when the control gets its parent: InsertControl
        // numbers only those still below 0.
        i.Property("TabOrder", SetInt(&TWinControl::TabOrder)).Property("TabStop", SetBool(&TWinControl::TabStop));
        return i;
    }();
    return info;
}

const TClassInfo& TButton::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TButton", &TWinControl::StaticClass(), &MakeComponent<TButton>);
        i.Property("Default", SetBool(&TButton::Default))
            .Property("Cancel", SetBool(&TButton::Cancel))
            .Property("ModalResult", SetInt(&TButton::ModalResult));
        return i;
    }();
    return info;
}

const TClassInfo& TCheckBox::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TCheckBox", &TWinControl::StaticClass(), &MakeComponent<TCheckBox>);
        i.Property("Checked", SetBool(&TCheckBox::Checked)).Property("AllowGrayed", SetBool(&TCheckBox::AllowGrayed));
        return i;
    }();
    return info;
}

const TClassInfo& TRadioButton::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TRadioButton", &TWinControl::StaticClass(), &MakeComponent<TRadioButton>);
        i.Property("Checked", SetBool(&TRadioButton::Checked));
        return i;
    }();
    return info;
}

const TClassInfo& TPanel::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TPanel", &TWinControl::StaticClass(), &MakeComponent<TPanel>);
        // The bevels are plain fields, so setting one repaints nothing; PanelWidget reads
        // BevelOuter when it paints.
        i.Property("BevelOuter", SetSymbol<TPanelBevel>(BevelNames(), &TPanel::BevelOuter))
            .Property("BevelInner", SetSymbol<TPanelBevel>(BevelNames(), &TPanel::BevelInner))
            .Property("BevelWidth", SetInt(&TPanel::BevelWidth))
            .Property("Color", SetColor(&TPanel::Color));
        return i;
    }();
    return info;
}

const TClassInfo& TForm::StaticClass()
{
    static TClassInfo info = [] {
        // No maker is given: LoadFormLayout fills a form that already exists.
        TClassInfo i("TForm", &TWinControl::StaticClass(), nullptr);
        // The dotted names reach through TForm::Font to one of its fields. LoadLayout calls
        // ApplyFont once the layout is read, and that carries the font and colours to the window.
        i.Property("Color", SetColor(&TForm::Color))
            .Property("Font.Name", SetText(&TForm::Font, &TFont::Name))
            .Property("Font.Height", SetInt(&TForm::Font, &TFont::Height))
            .Property("Font.Color", SetColor(&TForm::Font, &TFont::Color))
            .Property("Font.Charset", SetSymbol<int>(CharsetNames(), &TForm::Font, &TFont::Charset))
            .Property("Font.Style", SetSymbols(FontStyleNames(), &TForm::Font, &TFont::Style))
            .Property("PixelsPerInch", SetInt(&TForm::PixelsPerInch))
            .Property("TextHeight", SetInt(&TForm::TextHeight))
            .Property("OldCreateOrder", SetBool(&TForm::OldCreateOrder))
            .Property("AutoScroll", SetBool(&TForm::AutoScroll))
            .Property("Scaled", SetBool(&TForm::Scaled))
            .Event("OnCreate", SetHandler(&TForm::OnCreate));
        return i;
    }();
    return info;
}
