#include "Dialogs.h"

#include "Forms.h"
#include "OuterFrame.h"
#include "Platform.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Keeps its outer frame in the middle of the screen: the frame is known only
// once a window manager has put it around the box, so the box moves again then.
class MessageDialog : public QDialog {
public:
    explicit MessageDialog(QRect screen) : screen_(screen) {}

    void Centre()
    {
        // The outer rectangle as the system counts it, where it keeps its own.
        const QRect frame = OuterFrame(this).value_or(frameGeometry());
        const QRect inner = geometry();
        const QPoint corner = screen_.center() - QPoint((frame.width() - 1) / 2, (frame.height() - 1) / 2);
        framed_ = frame != inner;
        // QWidget::move places Qt's frame corner, which moves as far as the outer one.
        if (frame.topLeft() != corner)
            move(pos() + corner - frame.topLeft());
    }

protected:
    void moveEvent(QMoveEvent* event) override
    {
        QDialog::moveEvent(event);
        if (!framed_)
            Centre();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        if (!framed_)
            Centre();
    }

private:
    QRect screen_;
    bool framed_ = false;
};

// A box that only tells something is an alert to a screen reader, which then
// reads its text whole as it opens; a dialog's loose texts it may pass over.
QAccessibleInterface* AccessibleMessageBox(const QString&, QObject* object)
{
    if (auto* box = dynamic_cast<MessageDialog*>(object))
        return new QAccessibleWidget(box, QAccessible::AlertMessage);
    return nullptr;
}

void RunMessageBox(const String& caption, const String& text, bool errorIcon)
{
    static const bool accessibleBox = (QAccessible::installFactory(AccessibleMessageBox), true);
    (void)accessibleBox;

    // Once the application is terminating no box waits for an answer.
    if (Application && Application->Terminated())
        return;
    const ReserveReleased reserve;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);

    MessageDialog dialog(screenRect);
    dialog.setObjectName("messageBox");
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* label = new QLabel(QString::fromStdString(text));
    label->setObjectName("text");
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Break at word boundaries so that no line is wider than half the screen.
    const int maxWidth = screenRect.width() / 2;
    const QRect textRect = label->fontMetrics().boundingRect(
        QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft, label->text());
    label->setWordWrap(textRect.width() >= maxWidth || label->text().contains('\n'));
    label->setFixedSize(std::max(textRect.width(), 1), std::max(textRect.height(), label->fontMetrics().height()));

    auto* textRow = new QHBoxLayout;
    textRow->setSpacing(12);
    if (errorIcon) {
        auto* icon = new QLabel;
        icon->setObjectName("icon");
        const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
        textRow->addWidget(icon, 0, Qt::AlignTop);
    }
    textRow->addWidget(label);

    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    ok->setMinimumWidth(75);
    // The button ends the box; Esc and the close box end it as well, as a
    // dialog's own rejection, which answers the same: the box only tells.
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addLayout(textRow);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Wide enough for the window manager to show the whole caption.
    const int captionWidth = dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 120;
    if (dialog.sizeHint().width() < captionWidth)
        column->setContentsMargins(12 + (captionWidth - dialog.sizeHint().width()) / 2, 12,
            12 + (captionWidth - dialog.sizeHint().width() + 1) / 2, 12);
    dialog.adjustSize();
    dialog.Centre();
    ok->setFocus();
    dialog.exec();
}

}  // namespace

void ShowMessage(const String& text) { RunMessageBox(Application ? Application->Title() : String(), text, false); }

void ShowErrorBox(const String& caption, const String& text) { RunMessageBox(caption, text, true); }
