#pragma once
// Controls: components with a place, a size and a caption, drawn inside a
// parent. The control keeps its state here and pushes it to its Qt widget;
// Qt never owns the truth.
//
// Set by a stored layout and read by nothing: ShowHint, ParentShowHint.

#include "Classes.h"
#include "Graphics.h"

#include <vector>

class QWidget;
class TWinControl;
class TForm;
class TClassInfo;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;
    static const TClassInfo& StaticClass();
    void SetParentComponent(TComponent* parent) override;

    int GetLeft() const { return left_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    int GetTop() const { return top_; }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    int GetWidth() const { return width_; }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    int GetHeight() const { return height_; }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    const String& GetCaption() const { return caption_; }
    void SetCaption(const String& value);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool value);
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool value);

    TProperty<TControl, int, &TControl::GetLeft, &TControl::SetLeft> Left{this};
    TProperty<TControl, int, &TControl::GetTop, &TControl::SetTop> Top{this};
    TProperty<TControl, int, &TControl::GetWidth, &TControl::SetWidth> Width{this};
    TProperty<TControl, int, &TControl::GetHeight, &TControl::SetHeight> Height{this};
    TRefProperty<TControl, String, &TControl::GetCaption, &TControl::SetCaption> Caption{this};
    TProperty<TControl, bool, &TControl::GetVisible, &TControl::SetVisible> Visible{this};
    TProperty<TControl, bool, &TControl::GetEnabled, &TControl::SetEnabled> Enabled{this};

    TNotifyEvent OnClick;
    bool ShowHint = false;
    bool ParentShowHint = true;

    virtual void SetBounds(int left, int top, int width, int height);
    // The form scales its controls by multiplier / divider for a screen
    // other than its layout's: the place and size, each rounded.
    virtual void ChangeScale(int multiplier, int divider);

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    // The form this control is drawn on, or nullptr.
    TForm* ParentForm() const;

    QWidget* Widget() const { return widget_; }

    // Fires OnClick through the one dispatch point.
    void Click();

protected:
    // Each concrete control makes its widget in its constructor and hands it over here.
    void AttachWidget(QWidget* widget);
    virtual void CaptionChanged() {}

private:
    void PushGeometry();

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    String caption_;
    bool visible_ = true;
    bool enabled_ = true;
    TWinControl* parent_ = nullptr;
    // Cleared if Qt deletes the widget with its parent first.
    QWidget* widget_ = nullptr;
};

// A control that can hold other controls and take the focus.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;
    static const TClassInfo& StaticClass();

    int GetTabOrder() const { return tabOrder_; }
    void SetTabOrder(int value);
    bool GetTabStop() const { return tabStop_; }
    void SetTabStop(bool value);

    TProperty<TWinControl, int, &TWinControl::GetTabOrder, &TWinControl::SetTabOrder> TabOrder{this};
    TProperty<TWinControl, bool, &TWinControl::GetTabStop, &TWinControl::SetTabStop> TabStop{this};

    // The children, in tab order.
    const std::vector<TControl*>& Controls() const { return controls_; }
    int ControlCount() const { return static_cast<int>(controls_.size()); }

    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();
    // The arrow keys have moved the focus here. A radio button picks itself, as a click would.
    virtual void FocusedByArrowKey() {}

    // Where children's widgets go.
    virtual QWidget* ClientWidget() const { return Widget(); }

protected:
    // As TControl's, and the keys that move the focus go to the form from here.
    void AttachWidget(QWidget* widget);
    // A child was added, removed, moved or resized.
    virtual void ChildGeometryChanged() {}

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void SortByTabOrder();

    int tabOrder_ = -1;
    bool tabStop_ = false;
    std::vector<TControl*> controls_;
};
