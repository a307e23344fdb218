// The end of the user's session on Windows. Log-off and shut-down reach the
// program's windows as WM_QUERYENDSESSION, which it answers yes (it holds
// nothing unsaved that a close would keep), and WM_ENDSESSION, after which
// Windows may end the process at any time: the program ends there as a close
// of its main window does, with the usual clean-up and status 0. A console's
// close, Ctrl+C, Ctrl+Break, log-off and shut-down events come on a thread of
// their own; they end the program the same way, from its loop.

#include "SessionEnd.h"

#include "Forms.h"
#include "System.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#if defined(Q_OS_WIN)
#include <windows.h>

namespace {

void EndAsAClose()
{
    if (Application && !Application->Terminated())
        Application->Terminate();
}

class SessionEndFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            *result = TRUE;
            return true;
        }
        if (msg->message == WM_ENDSESSION) {
            *result = 0;
            if (msg->wParam)
                Ended();
            return true;
        }
        return false;
    }

private:
    // Windows may end the process as soon as WM_ENDSESSION is answered, so the
    // program ends before answering, with the clean-up that follows a close;
    // nothing returns into the loop after it.
    [[noreturn]] static void Ended()
    {
        EndAsAClose();
        Halt(0);
    }
};

BOOL WINAPI ConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        QMetaObject::invokeMethod(QCoreApplication::instance(), EndAsAClose, Qt::QueuedConnection);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Returning would end the process at once; the loop ends it instead.
        QMetaObject::invokeMethod(QCoreApplication::instance(), EndAsAClose, Qt::QueuedConnection);
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void EndWithTheSession()
{
    static SessionEndFilter filter;
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    SetConsoleCtrlHandler(ConsoleEvent, TRUE);
}
#endif
