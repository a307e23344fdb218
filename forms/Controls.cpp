/*
 * Keeps place, size, caption and flags of controls in plain fields and copies them to Qt widgets
 * once there is a widget and, for place and visibility, a parent. SetParent is the hinge: it takes
 * the control out of the old parent's list, moves the widget, applies the stored state and enters
 * the new list. The parent keeps that list sorted by tab order and hears of geometry changes
 * through ChildGeometryChanged. Tab and arrow keys are caught by an event filter on the widget and
 * passed to the form at the top of the parent chain.
 */
#include "Controls.h"

#include "Dispatch.h"
#include "Forms.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// The keys that move the focus, read before the focused control sees them:
// Tab and Shift+Tab go to the next tab stop, the arrow keys to the next
// control of the tab-order list, tab stop or not. A plain arrow key moves;
// with a modifier it does nothing. No control of ours needs the arrow keys
// for itself; one that did (an edit, a list) would have to keep them.
class FocusKeys : public QObject {
public:
    FocusKeys(TWinControl* control, QObject* parent) : QObject(parent), control_(control) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys on the numeric keypad carry KeypadModifier; without masking it they would
        // count as modified and not move.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Ctrl+Tab and Alt+Tab are not ours, as Qt has it.
            if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            // Shift+Tab may arrive as Key_Backtab or as Key_Tab with Shift; both go backward.
            Move(key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier), true);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Left:
        case Qt::Key_Down:
        case Qt::Key_Right:
            if (modifiers == Qt::NoModifier)
                Move(key->key() == Qt::Key_Down || key->key() == Qt::Key_Right, false);
            // Swallowed even with a modifier, so Qt's own arrow-key handling never sees it.
            return true;
        default:
            return false;
        }
    }

private:
    void Move(bool forward, bool tabStopsOnly)
    {
        if (TForm* form = control_->ParentForm())
            form->SelectNextByKey(forward, tabStopsOnly);
    }

    TWinControl* control_;
};

}  // namespace

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl()
{
    // Leaves the parent's list before the widget goes, so the parent keeps no dangling pointer.
    SetParent(nullptr);
    delete widget_;
}

void TControl::AttachWidget(QWidget* widget)
{
    widget_ = widget;
    // Also runs during the delete in the destructor, while this object is still there.
    QObject::connect(widget_, &QObject::destroyed, [this] { widget_ = nullptr; });
    widget_->hide();
    PushGeometry();
}

void TControl::ChangeScale(int multiplier, int divider)
{
    // Works in double, so the product can't overflow int; halves round away from zero: 75 at 120 /
    // 96 is 93.75, giving 94.
    auto scale = [&](int v) { return static_cast<int>(std::lround(static_cast<double>(v) * multiplier / divider)); };
    SetBounds(scale(left_), scale(top_), scale(width_), scale(height_));
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    PushGeometry();
}

void TControl::PushGeometry()
{
    // A window places itself (its frame counts); see TForm.
    if (widget_ && parent_)
        widget_->setGeometry(left_, top_, width_, height_);
    if (parent_)
        parent_->ChildGeometryChanged();
}

void TControl::SetCaption(const String& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    CaptionChanged();
}

void TControl::SetVisible(bool value)
{
    visible_ = value;
    // Without a parent the value is only stored, since Qt would show a parentless widget as a
    // window of its own; SetParent applies it later.
    if (widget_ && parent_)
        widget_->setVisible(value);
}

void TControl::SetEnabled(bool value)
{
    enabled_ = value;
    if (widget_)
        widget_->setEnabled(value);
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return;
    if (parent_)
        parent_->RemoveControl(this);
    parent_ = parent;
    if (widget_) {
        widget_->setParent(parent_ ? parent_->ClientWidget() : nullptr);
        PushGeometry();
        // QWidget::setParent hides the widget, so visibility has to be set again after it.
        widget_->setVisible(parent_ && visible_);
    }
    if (parent_)
        parent_->InsertControl(this);
}

TForm* TControl::ParentForm() const
{
    const TControl* control = this;
    while (control->Parent())
        control = control->Parent();
    // Null when the topmost control is no form; a form asked about itself returns itself.
    return dynamic_cast<TForm*>(const_cast<TControl*>(control));
}

void TControl::SetParentComponent(TComponent* parent)
{
    // An owner that can't hold controls, or null, leaves the present parent as it is.
    if (auto* container = dynamic_cast<TWinControl*>(parent))
        SetParent(container);
}

void TControl::Click() { DispatchEvent(OnClick, this); }

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

void TWinControl::AttachWidget(QWidget* widget)
{
    TControl::AttachWidget(widget);
    widget->installEventFilter(new FocusKeys(this, widget));
}

TWinControl::~TWinControl()
{
    // Children that belong to another owner stay alive but lose their place.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
}

void TWinControl::InsertControl(TControl* control)
{
    controls_.push_back(control);
    if (auto* win = dynamic_cast<TWinControl*>(control); win && win->tabOrder_ < 0) {
        int count = 0;
        for (TControl* c : controls_)
            if (dynamic_cast<TWinControl*>(c))
                ++count;
        // The count includes the new control: after two windowed children and a label, the next
        // gets 2. A number already set, by a layout or an earlier parent, is kept.
        win->tabOrder_ = count - 1;
    }
    SortByTabOrder();
    ChildGeometryChanged();
}

void TWinControl::RemoveControl(TControl* control)
{
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    ChildGeometryChanged();
}

void TWinControl::SortByTabOrder()
{
    auto order = [](TControl* c) {
        auto* win = dynamic_cast<TWinControl*>(c);
        // Controls that take no focus sort first; equal numbers keep their present order, as the
        // sort is stable.
        return win ? win->tabOrder_ : -1;
    };
    std::stable_sort(controls_.begin(), controls_.end(), [&](TControl* a, TControl* b) { return order(a) < order(b); });
}

void TWinControl::SetTabOrder(int value)
{
    tabOrder_ = value;
    if (Parent())
        Parent()->SortByTabOrder();
}

void TWinControl::SetTabStop(bool value) { tabStop_ = value; }

bool TWinControl::CanFocus() const
{
    // A hidden or disabled ancestor rules out focus too; the stored flags are asked, not Qt's.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->GetVisible() || !c->GetEnabled())
            return false;
    return Widget() && Widget()->focusPolicy() != Qt::NoFocus;
}

bool TWinControl::Focused() const { return Widget() && Widget()->hasFocus(); }

void TWinControl::SetFocus()
{
    if (Widget())
        Widget()->setFocus(Qt::OtherFocusReason);
}
