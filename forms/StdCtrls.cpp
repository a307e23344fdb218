#include "StdCtrls.h"

#include "Dispatch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

namespace {

QString ToQt(const String& text) { return QString::fromStdString(text); }

// The keypad's Enter comes with the keypad modifier; it counts as a plain Enter.
bool IsPlainEnter(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// Enter presses the focused button, as Space does. The button is Qt's auto
// default, so that the focused one looks like the button Enter presses; Qt's
// own Enter of an auto default button (any modifiers, auto-repeat) is left out.
class ButtonWidget : public QPushButton {
public:
    ButtonWidget() { setAutoDefault(true); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
            QPushButton::keyPressEvent(event);
            return;
        }
        if (IsPlainEnter(event) && !event->isAutoRepeat())
            click();
        else
            event->ignore();
    }
};

}  // namespace

// The whole rectangle reacts to the mouse, not only the box and its caption.
// Every change of Qt's box reaches the owner, whatever made it: a click, a
// key, an assistive tool's Toggle action.
class CheckBoxWidget : public QCheckBox {
public:
    explicit CheckBoxWidget(TCheckBox* owner) : owner_(owner)
    {
        connect(this, &QAbstractButton::toggled, this, [this](bool checked) { owner_->WidgetToggled(checked); });
    }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    TCheckBox* owner_;
};

// A click on the picked button leaves it picked; the group's rules live in
// TRadioButton, which hears of every change of Qt's button as well as of clicks.
class RadioButtonWidget : public QRadioButton {
public:
    explicit RadioButtonWidget(TRadioButton* owner) : owner_(owner)
    {
        setAutoExclusive(false);
        connect(this, &QAbstractButton::toggled, this, [this](bool checked) { owner_->WidgetToggled(checked); });
        connect(this, &QAbstractButton::clicked, this, [this] { owner_->Click(); });
    }

    const TRadioButton* Owner() const { return owner_; }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void nextCheckState() override
    {
        if (!isChecked())
            setChecked(true);
    }

private:
    TRadioButton* owner_;
};

namespace {

// The check box that stands right above the radio button, at the same left
// edge and with no row between them, or nullptr.
const TCheckBox* CheckBoxAbove(const TRadioButton& radio)
{
    if (!radio.Parent())
        return nullptr;
    const TCheckBox* found = nullptr;
    for (const TControl* sibling : radio.Parent()->Controls()) {
        const auto* box = dynamic_cast<const TCheckBox*>(sibling);
        if (!box || box->GetLeft() != radio.GetLeft() || box->GetTop() >= radio.GetTop())
            continue;
        const int gap = radio.GetTop() - (box->GetTop() + box->GetHeight());
        if (gap < radio.GetHeight() && (!found || box->GetTop() > found->GetTop()))
            found = box;
    }
    return found;
}

// Qt calls a radio button that is not auto-exclusive a check box; a screen
// reader should announce a radio button, picked or not. Radio buttons that
// share one caption are told apart by the caption of the check box above
// each: the name is that caption and then the button's own ("северный
// тунель"), so that a braille line, flat review and a voice command tell
// them apart, while the caption on screen stays and speech says the
// direction once. Press and Toggle pick the button as a click does.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(RadioButtonWidget* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!Button()->accessibleName().isEmpty())
                return Button()->accessibleName();
            if (const TCheckBox* box = CheckBoxAbove(*Button()->Owner()))
                return ToQt(box->GetCaption()) + QLatin1Char(' ') + Button()->text();
            return Button()->text();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (Button()->isEnabled())
            names << pressAction() << toggleAction();
        return names << QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (!Button()->isEnabled())
            return;
        if (name == pressAction() || name == toggleAction())
            Button()->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    RadioButtonWidget* Button() const { return static_cast<RadioButtonWidget*>(widget()); }
};

QAccessibleInterface* AccessibleRadioButton(const QString&, QObject* object)
{
    if (auto* radio = dynamic_cast<RadioButtonWidget*>(object))
        return new RadioButtonAccessible(radio);
    return nullptr;
}

}  // namespace

TButton::TButton(TComponent* owner) : TWinControl(owner)
{
    auto* widget = new ButtonWidget();
    widget->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(widget, &QAbstractButton::clicked, widget, [this] { Click(); });
    AttachWidget(widget);
    SetTabStop(true);
}

void TButton::CaptionChanged() { static_cast<QPushButton*>(Widget())->setText(ToQt(GetCaption())); }

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner)
{
    auto* widget = new CheckBoxWidget(this);
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setTristate(false);
    AttachWidget(widget);
    SetTabStop(true);
}

void TCheckBox::SetChecked(bool value)
{
    if (value == checked_)
        return;
    checked_ = value;
    auto* widget = static_cast<QCheckBox*>(Widget());
    if (!widget)
        return;
    // Qt's box shows the value at once; its toggled signal comes back here
    // while pushing_ is set, and is not taken for the user's.
    const bool wasPushing = std::exchange(pushing_, true);
    widget->setChecked(value);
    pushing_ = wasPushing;
}

void TCheckBox::WidgetToggled(bool checked)
{
    if (pushing_)
        return;
    // Qt has changed its box by itself (a click, Space, an accessibility
    // action): ours follows, and the change is the user's click.
    checked_ = checked;
    Click();
}

void TCheckBox::CaptionChanged() { static_cast<QCheckBox*>(Widget())->setText(ToQt(GetCaption())); }

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner)
{
    static const bool accessibleRadio = (QAccessible::installFactory(AccessibleRadioButton), true);
    (void)accessibleRadio;
    auto* widget = new RadioButtonWidget(this);
    widget->setFocusPolicy(Qt::StrongFocus);
    AttachWidget(widget);
    SetTabStop(false);
}

void TRadioButton::SetChecked(bool value)
{
    if (value == checked_)
        return;
    if (auto* widget = static_cast<QRadioButton*>(Widget())) {
        const bool wasPushing = std::exchange(pushing_, true);
        widget->setChecked(value);
        pushing_ = wasPushing;
    }
    Follow(value);
}

void TRadioButton::WidgetToggled(bool checked)
{
    // Whatever changed Qt's button (a click, an accessibility action, a call
    // that went past Checked), the button is picked or not as it shows.
    if (!pushing_)
        Follow(checked);
}

void TRadioButton::Follow(bool checked)
{
    if (checked == checked_)
        return;
    checked_ = checked;
    SetTabStop(checked);
    if (checked && Parent())
        for (TControl* sibling : Parent()->Controls())
            if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this)
                radio->SetChecked(false);
}

void TRadioButton::FocusedByArrowKey()
{
    if (checked_)
        return;
    SetChecked(true);
    Click();
}

void TRadioButton::CaptionChanged() { static_cast<QRadioButton*>(Widget())->setText(ToQt(GetCaption())); }
