#include "X11Platform.h"

#ifdef MAZEMAP_HAVE_X11

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

namespace {

// The Xlib display that Qt's xcb platform runs on, or null elsewhere.
Display* QtDisplay()
{
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

void WriteLegacyName(Display* display, QWidget* window)
{
    if (!window->internalWinId())
        return;
    QByteArray title = window->windowTitle().toUtf8();
    char* list[] = {title.data()};
    XTextProperty property{};
    // Converts from UTF-8 whatever the locale: STRING where Latin-1 holds the
    // text, compound text otherwise.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) < 0)
        return;
    XSetWMName(display, static_cast<Window>(window->internalWinId()), &property);
    XFree(property.value);
    XFlush(display);
}

// Qt has written its own name by the time either event arrives.
class LegacyNameWriter : public QObject {
public:
    // Owned by the application object, so it goes with it.
    LegacyNameWriter(QObject* owner, Display* display) : QObject(owner), display_(display) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange)
            if (auto* widget = qobject_cast<QWidget*>(object); widget && widget->isWindow())
                WriteLegacyName(display_, widget);
        return false;
    }

private:
    Display* display_;
};

// Kept from the start: once the server is gone, no question to Qt is needed.
xcb_connection_t* qtConnection = nullptr;
void (*endOnBrokenConnection)() = nullptr;

int EndOnIOError(Display*)
{
    endOnBrokenConnection();
    return 0;
}

}  // namespace

bool X11ScreenFormat(int& depth, int& bitsPerPixel)
{
    Display* display = QtDisplay();
    if (!display)
        return false;
    depth = DefaultDepth(display, DefaultScreen(display));
    bitsPerPixel = 0;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth)
            bitsPerPixel = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    return true;
}

void KeepX11LegacyNamesReadable()
{
    if (Display* display = QtDisplay())
        qApp->installEventFilter(new LegacyNameWriter(qApp, display));
}

bool X11ConnectionBroken() { return qtConnection && xcb_connection_has_error(qtConnection) != 0; }

void OnX11ConnectionBroken(void (*end)())
{
    if (!QtDisplay())
        return;
    qtConnection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    endOnBrokenConnection = end;
    XSetIOErrorHandler(EndOnIOError);
}

#else

bool X11ScreenFormat(int&, int&) { return false; }

bool X11ConnectionBroken() { return false; }

void OnX11ConnectionBroken(void (*)()) {}

void KeepX11LegacyNamesReadable() {}

#endif
