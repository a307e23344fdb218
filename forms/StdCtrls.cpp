#include "StdCtrls.h"

#include "Dispatch.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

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
class CheckBoxWidget : public QCheckBox {
public:
    explicit CheckBoxWidget(TCheckBox* owner) : owner_(owner)
    {
        connect(this, &QAbstractButton::clicked, this, [this] { owner_->UserToggled(); });
    }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    TCheckBox* owner_;
};

// A click on the picked button leaves it picked; the group's rules live in TRadioButton.
class RadioButtonWidget : public QRadioButton {
public:
    explicit RadioButtonWidget(TRadioButton* owner) : owner_(owner)
    {
        setAutoExclusive(false);
        connect(this, &QAbstractButton::clicked, this, [this] { owner_->UserClicked(); });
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
// each, read as the button's description; the name on screen stays.
class RadioButtonAccessible : public QAccessibleWidget {
public:
    explicit RadioButtonAccessible(RadioButtonWidget* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return Button()->text();
        if (t == QAccessible::Description && Button()->accessibleDescription().isEmpty())
            if (const TCheckBox* box = CheckBoxAbove(*Button()->Owner()))
                return ToQt(box->GetCaption());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            Button()->click();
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
    const QSignalBlocker quiet(widget);
    widget->setChecked(value);
}

void TCheckBox::UserToggled()
{
    // Qt has already flipped its box; ours follows, then the click is reported.
    checked_ = static_cast<QCheckBox*>(Widget())->isChecked();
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
    checked_ = value;
    SetTabStop(value);
    {
        auto* widget = static_cast<QRadioButton*>(Widget());
        const QSignalBlocker quiet(widget);
        widget->setChecked(value);
    }
    if (value && Parent())
        for (TControl* sibling : Parent()->Controls())
            if (auto* radio = dynamic_cast<TRadioButton*>(sibling); radio && radio != this)
                radio->SetChecked(false);
}

void TRadioButton::FocusedByArrowKey()
{
    if (!checked_)
        UserClicked();
}

void TRadioButton::UserClicked()
{
    if (!checked_)
        SetChecked(true);
    Click();
}

void TRadioButton::CaptionChanged() { static_cast<QRadioButton*>(Widget())->setText(ToQt(GetCaption())); }
