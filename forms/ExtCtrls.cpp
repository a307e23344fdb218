/*
 * Paints a panel from the fields of its TPanel, read afresh at each paint through a pointer back
 * to it.
 */
#include "ExtCtrls.h"
#include "QtColor.h"

#include <QPainter>
#include <QWidget>

namespace {

class PanelWidget : public QWidget {
public:
    // Without a focus policy CanFocus is false, so the focus keys pass over the panel to its
    // children.
    explicit PanelWidget(const TPanel* owner) : owner_(owner) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ToQColor(owner_->Color));
        if (owner_->BevelOuter == bvNone)
            return;
        const bool raised = owner_->BevelOuter == bvRaised;
        const QColor topLeft = ToQColor(raised ? clBtnHighlight : clBtnShadow);
        const QColor bottomRight = ToQColor(raised ? clBtnShadow : clBtnHighlight);
        const int w = width();
        const int h = height();
        // Each pass draws a ring one pixel further in: at 10 x 6 with i = 1, the top line starts
        // at (1, 1) and is 8 long, and the bottom one lies at y = 4.
        for (int i = 0; i < owner_->BevelWidth; ++i) {
            painter.fillRect(i, i, w - 2 * i, 1, topLeft);
            painter.fillRect(i, i, 1, h - 2 * i, topLeft);
            painter.fillRect(i, h - 1 - i, w - 2 * i, 1, bottomRight);
            painter.fillRect(w - 1 - i, i, 1, h - 2 * i, bottomRight);
        }
    }

private:
    const TPanel* owner_;
};

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner) { AttachWidget(new PanelWidget(this)); }
