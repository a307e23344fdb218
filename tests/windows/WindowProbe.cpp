// What Windows itself says of a program's window, for the shell tests under
// Wine: its outer rectangle (GetWindowRect), whether it is minimised and
// whether it is the foreground window. It also starts a program as a
// shortcut set to "minimised" does (SW_SHOWMINNOACTIVE), and waits for it.
//
//     window_probe.exe CAPTION
//     outer 255,175 1031x541 minimised 0 foreground 1
//     window_probe.exe --start-minimised-inactive PROGRAM   (its exit status)

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

namespace {

int StartMinimisedInactive(wchar_t* program)
{
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESHOWWINDOW;
    start.wShowWindow = SW_SHOWMINNOACTIVE;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process)) {
        std::fprintf(stderr, "cannot start the program\n");
        return 127;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}

}  // namespace

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments && count == 3 && lstrcmpW(arguments[1], L"--start-minimised-inactive") == 0)
        return StartMinimisedInactive(arguments[2]);
    if (!arguments || count != 2) {
        std::fprintf(stderr, "usage: window_probe CAPTION | --start-minimised-inactive PROGRAM\n");
        return 2;
    }
    const HWND window = FindWindowW(nullptr, arguments[1]);
    RECT outer = {};
    if (!window || !GetWindowRect(window, &outer)) {
        std::fprintf(stderr, "no window of that caption\n");
        return 1;
    }
    std::printf("outer %ld,%ld %ldx%ld minimised %d foreground %d\n", outer.left, outer.top, outer.right - outer.left,
        outer.bottom - outer.top, IsIconic(window) ? 1 : 0, GetForegroundWindow() == window ? 1 : 0);
    return 0;
}
