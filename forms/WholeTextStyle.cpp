/*
 * Supplies a Fusion-based style that draws item text in a detour when the target is a 16-bit
 * image. The text is first drawn into a transparent 32-bit picture, which is then blended onto the
 * target in one step; other targets get the text directly.
 */
#include "WholeTextStyle.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

bool PaintsInto16BitRgb(QPainter* painter)
{
    const QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice* device = engine->paintDevice();
    // The device type must be checked before the cast, which is valid only for a QImage.
    return device && device->devType() == QInternal::Image
        && static_cast<QImage*>(device)->format() == QImage::Format_RGB16;
}

class WholeTextStyle : public QProxyStyle {
public:
    explicit WholeTextStyle(QStyle* base) : QProxyStyle(base) {}

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
        const QString& text, QPalette::ColorRole textRole) const override
    {
        if (text.isEmpty() || rect.isEmpty() || !PaintsInto16BitRgb(painter)) {
            QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
            return;
        }
        const qreal ratio = painter->device()->devicePixelRatioF();
        // Sized in device pixels: a 100 by 20 rect at ratio 2 needs 200 by 40.
        QImage picture(rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter inPicture(&picture);
        inPicture.setFont(painter->font());
        inPicture.setPen(painter->pen());
        inPicture.setRenderHints(painter->renderHints());
        QProxyStyle::drawItemText(
            &inPicture, QRect(QPoint(0, 0), rect.size()), flags, palette, enabled, text, textRole);
        // Painting must end before the picture is drawn elsewhere.
        inPicture.end();
        painter->drawImage(rect.topLeft(), picture);
    }
};

}  // namespace

QStyle* CreateWholeTextStyle() { return new WholeTextStyle(QStyleFactory::create("Fusion")); }
