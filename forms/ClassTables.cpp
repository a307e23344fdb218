// The property tables of the form layer's classes: what a stored layout may set.

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "Streaming.h"

namespace {

const std::map<String, int>& CharsetNames()
{
    static const std::map<String, int> names = {{"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"RUSSIAN_CHARSET", 204}};
    return names;
}

const std::map<String, int>& FontStyleNames()
{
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
    static TClassInfo info = [] {
        TClassInfo i("TControl", nullptr, nullptr);
        i.Property("Left", [](TComponent& c, const LayoutValue& v) { As<TControl>(c).Left = LayoutInt(v); })
            .Property("Top", [](TComponent& c, const LayoutValue& v) { As<TControl>(c).Top = LayoutInt(v); })
            .Property("Width", [](TComponent& c, const LayoutValue& v) { As<TControl>(c).Width = LayoutInt(v); })
            .Property("Height", [](TComponent& c, const LayoutValue& v) { As<TControl>(c).Height = LayoutInt(v); })
            .Property("Caption", [](TComponent& c, const LayoutValue& v) { As<TControl>(c).Caption = LayoutText(v); })
            .Property("Visible", [](TComponent& c, const LayoutValue& v) { As<TControl>(c).Visible = LayoutBool(v); })
            .Property("Enabled", [](TComponent& c, const LayoutValue& v) { As<TControl>(c).Enabled = LayoutBool(v); })
            .Property("ShowHint", [](TComponent& c, const LayoutValue& v) { As<TControl>(c).ShowHint = LayoutBool(v); })
            .Property("ParentShowHint",
                [](TComponent& c, const LayoutValue& v) { As<TControl>(c).ParentShowHint = LayoutBool(v); })
            .Event("OnClick", [](TComponent& c, TNotifyEvent e) { As<TControl>(c).OnClick = std::move(e); });
        return i;
    }();
    return info;
}

const TClassInfo& TWinControl::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TWinControl", &TControl::StaticClass(), nullptr);
        i.Property("TabOrder", [](TComponent& c, const LayoutValue& v) {
             As<TWinControl>(c).TabOrder = LayoutInt(v);
         }).Property("TabStop", [](TComponent& c, const LayoutValue& v) {
            As<TWinControl>(c).TabStop = LayoutBool(v);
        });
        return i;
    }();
    return info;
}

const TClassInfo& TButton::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TButton", &TWinControl::StaticClass(), [](TComponent* owner) { return new TButton(owner); });
        i.Property("Default", [](TComponent& c, const LayoutValue& v) { As<TButton>(c).Default = LayoutBool(v); })
            .Property("Cancel", [](TComponent& c, const LayoutValue& v) { As<TButton>(c).Cancel = LayoutBool(v); })
            .Property(
                "ModalResult", [](TComponent& c, const LayoutValue& v) { As<TButton>(c).ModalResult = LayoutInt(v); });
        return i;
    }();
    return info;
}

const TClassInfo& TCheckBox::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TCheckBox", &TWinControl::StaticClass(), [](TComponent* owner) { return new TCheckBox(owner); });
        i.Property("Checked", [](TComponent& c, const LayoutValue& v) {
             As<TCheckBox>(c).Checked = LayoutBool(v);
         }).Property("AllowGrayed", [](TComponent& c, const LayoutValue& v) {
            As<TCheckBox>(c).AllowGrayed = LayoutBool(v);
        });
        return i;
    }();
    return info;
}

const TClassInfo& TRadioButton::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i(
            "TRadioButton", &TWinControl::StaticClass(), [](TComponent* owner) { return new TRadioButton(owner); });
        i.Property("Checked", [](TComponent& c, const LayoutValue& v) { As<TRadioButton>(c).Checked = LayoutBool(v); });
        return i;
    }();
    return info;
}

const TClassInfo& TPanel::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TPanel", &TWinControl::StaticClass(), [](TComponent* owner) { return new TPanel(owner); });
        i.Property("BevelOuter",
             [](TComponent& c, const LayoutValue& v) {
                 As<TPanel>(c).BevelOuter = static_cast<TPanelBevel>(LayoutSymbol(v, BevelNames()));
             })
            .Property("BevelInner",
                [](TComponent& c, const LayoutValue& v) {
                    As<TPanel>(c).BevelInner = static_cast<TPanelBevel>(LayoutSymbol(v, BevelNames()));
                })
            .Property(
                "BevelWidth", [](TComponent& c, const LayoutValue& v) { As<TPanel>(c).BevelWidth = LayoutInt(v); })
            .Property("Color", [](TComponent& c, const LayoutValue& v) { As<TPanel>(c).Color = LayoutColor(v); });
        return i;
    }();
    return info;
}

const TClassInfo& TForm::StaticClass()
{
    static TClassInfo info = [] {
        TClassInfo i("TForm", &TWinControl::StaticClass(), nullptr);
        i.Property("Color", [](TComponent& c, const LayoutValue& v) { As<TForm>(c).Color = LayoutColor(v); })
            .Property("Font.Name", [](TComponent& c, const LayoutValue& v) { As<TForm>(c).Font.Name = LayoutText(v); })
            .Property(
                "Font.Height", [](TComponent& c, const LayoutValue& v) { As<TForm>(c).Font.Height = LayoutInt(v); })
            .Property(
                "Font.Color", [](TComponent& c, const LayoutValue& v) { As<TForm>(c).Font.Color = LayoutColor(v); })
            .Property("Font.Charset",
                [](TComponent& c, const LayoutValue& v) {
                    As<TForm>(c).Font.Charset = LayoutSymbol(v, CharsetNames());
                })
            .Property("Font.Style",
                [](TComponent& c, const LayoutValue& v) { As<TForm>(c).Font.Style = LayoutSet(v, FontStyleNames()); })
            .Property(
                "PixelsPerInch", [](TComponent& c, const LayoutValue& v) { As<TForm>(c).PixelsPerInch = LayoutInt(v); })
            .Property("TextHeight", [](TComponent& c, const LayoutValue& v) { As<TForm>(c).TextHeight = LayoutInt(v); })
            .Property("OldCreateOrder",
                [](TComponent& c, const LayoutValue& v) { As<TForm>(c).OldCreateOrder = LayoutBool(v); })
            .Property(
                "AutoScroll", [](TComponent& c, const LayoutValue& v) { As<TForm>(c).AutoScroll = LayoutBool(v); })
            .Property("Scaled", [](TComponent& c, const LayoutValue& v) { As<TForm>(c).Scaled = LayoutBool(v); })
            .Event("OnCreate", [](TComponent& c, TNotifyEvent e) { As<TForm>(c).OnCreate = std::move(e); });
        return i;
    }();
    return info;
}
