// The outer rectangle on Windows: SetWindowPos and GetWindowRect, in the
// screen's pixels, which are Qt's times the window's device pixel ratio.

#include "OuterFrame.h"

#include <QWidget>

#include <cmath>

#if defined(Q_OS_WIN)
#include <windows.h>

namespace {

HWND NativeWindow(const QWidget* window)
{
    // winId() would create a missing native window, so the attribute is tested first and a mere
    // query creates nothing.
    return window->testAttribute(Qt::WA_WState_Created) ? reinterpret_cast<HWND>(window->winId()) : nullptr;
}

// Rounds to the nearest pixel: 101 at a ratio of 1.25 is 126.25, giving 126.
int ToNative(int value, qreal ratio) { return static_cast<int>(std::lround(value * ratio)); }
int FromNative(LONG value, qreal ratio) { return static_cast<int>(std::lround(value / ratio)); }

}  // namespace

// Called for its side effect: winId() creates the native window, without which PlaceOuterFrame
// returns false before the first show.
void PrepareOuterFrame(QWidget* window) { (void)window->winId(); }

std::optional<QRect> OuterFrame(const QWidget* window)
{
    const HWND handle = NativeWindow(window);
    RECT outer = {};
    if (!handle || !GetWindowRect(handle, &outer))
        return std::nullopt;
    const qreal ratio = window->devicePixelRatioF();
    // Width and height are converted as differences, so the size does not vary with position:
    // edges 2 and 4 at 1.5 give 1, where rounding each edge would give 2.
    return QRect(FromNative(outer.left, ratio), FromNative(outer.top, ratio),
        FromNative(outer.right - outer.left, ratio), FromNative(outer.bottom - outer.top, ratio));
}

bool PlaceOuterFrame(QWidget* window, const QRect& outer, QSize& client)
{
    const HWND handle = NativeWindow(window);
    // A maximised or minimised window keeps its normal place for later.
    if (!handle || IsZoomed(handle) || IsIconic(handle))
        return false;
    const qreal ratio = window->devicePixelRatioF();
    if (!SetWindowPos(handle, nullptr, ToNative(outer.x(), ratio), ToNative(outer.y(), ratio),
            ToNative(outer.width(), ratio), ToNative(outer.height(), ratio),
            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER))
        return false;
    // A client rectangle starts at 0,0, so right and bottom are its size. If the call fails,
    // client keeps its old value.
    RECT inner = {};
    if (GetClientRect(handle, &inner))
        client = QSize(FromNative(inner.right, ratio), FromNative(inner.bottom, ratio));
    return true;
}

#else

void PrepareOuterFrame(QWidget*) {}
std::optional<QRect> OuterFrame(const QWidget*) { return std::nullopt; }
// False sends the form on to place the window by Qt's frame geometry.
bool PlaceOuterFrame(QWidget*, const QRect&, QSize&) { return false; }

#endif
