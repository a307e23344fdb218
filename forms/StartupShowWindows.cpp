// The start-up show request on Windows: the process's STARTUPINFO. Only the
// first window takes it, as Windows does for a program's first ShowWindow.

#include "StartupShow.h"

#include <QWidget>

#if defined(Q_OS_WIN)
#include <windows.h>

namespace {

enum class Request { None, Maximized, Minimized, MinimizedInactive };

Request StartupRequest()
{
    STARTUPINFOW info = {};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    // wShowWindow holds a request only when this flag is set; without it the field is not to be
    // read.
    if (!(info.dwFlags & STARTF_USESHOWWINDOW))
        return Request::None;
    switch (info.wShowWindow) {
    case SW_SHOWMAXIMIZED:
        return Request::Maximized;
    case SW_SHOWMINIMIZED:
        return Request::Minimized;
    // Both of these minimise without activating the window, unlike SW_SHOWMINIMIZED.
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        return Request::MinimizedInactive;
    default:
        return Request::None;
    }
}

// Taken by the first window only.
Request pending = StartupRequest();
// Set by whichever function runs first, so that a second window is not prepared even while the
// request is still pending.
bool prepared = false;

}  // namespace

void PrepareStartupShow(QWidget* window)
{
    if (prepared)
        return;
    prepared = true;
    if (pending == Request::MinimizedInactive)
        window->setAttribute(Qt::WA_ShowWithoutActivating);
}

void ApplyStartupShow(QWidget* window)
{
    // Taking the request and clearing it makes a later call find None and change nothing.
    const Request request = pending;
    pending = Request::None;
    prepared = true;
    // The OR keeps the window's other state flags.
    if (request == Request::Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else if (request == Request::Minimized || request == Request::MinimizedInactive)
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
    // The attribute served the first show only; left set, it would keep later shows from
    // activating the window.
    if (request == Request::MinimizedInactive)
        window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

#else

void PrepareStartupShow(QWidget*) {}
void ApplyStartupShow(QWidget*) {}

#endif
