#include "Platform.h"

#include "Forms.h"
#include "ProgramPalette.h"
#include "SessionEnd.h"
#include "WholeTextStyle.h"
#include "X11Platform.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

std::vector<void (*)()>& ExitProcs()
{
    static std::vector<void (*)()> procs;
    return procs;
}

int qtArgc = 1;
char* qtArgv[2] = {nullptr, nullptr};
QApplication* qtApplication = nullptr;

// Qt's messages while it starts its platform. They are held back: when the
// start fails, one line of ours replaces Qt's advice; when it succeeds, they
// are passed on as they came.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::mutex heldMutex;
std::vector<HeldMessage> heldMessages;
QtMessageHandler qtHandler = nullptr;
std::string programName = "mazemap";

[[maybe_unused]] bool HeldMessageFrom(const char* category)
{
    for (const HeldMessage& message : heldMessages)
        if (message.category == category)
            return true;
    return false;
}

// What the line says was tried: the X display when Qt's X11 platform could
// not reach it, else the platform that was asked for.
std::string StartFailureLine()
{
    std::string line = programName;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (HeldMessageFrom("qt.qpa.xcb")) {
        const QByteArray display = qgetenv("DISPLAY");
        if (!qEnvironmentVariableIsSet("DISPLAY"))
            line.append(": could not open a display: DISPLAY is not set");
        else if (display.isEmpty())
            line.append(": could not open a display: DISPLAY is empty");
        else
            line.append(": could not open the display \"").append(display.constData()).append("\"");
        return line;
    }
#endif
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty())
        line.append(": could not start a window system");
    else
        line.append(": could not start the window system \"").append(platform.constData()).append("\"");
    return line;
}

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::lock_guard<std::mutex> lock(heldMutex);
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", StartFailureLine().c_str());
        std::fflush(stderr);
        // Qt would abort next; this is no crash but a start that cannot happen.
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.category ? context.category : "", text});
}

bool halting = false;

// The display went away under the running program (its X server ended, or
// the session that ran it). Nothing of the window system can be used any
// more, so no clean-up can run: one line, and the status of a display that
// cannot be opened.
[[noreturn]] void EndForLostDisplay()
{
    std::fprintf(
        stderr, "%s: lost the connection to the display \"%s\"\n", programName.c_str(), qgetenv("DISPLAY").constData());
    std::fflush(nullptr);
    std::_Exit(1);
}

// Qt reports a broken X connection in its own words and then exits; ours
// comes in their place.
void PassMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (X11ConnectionBroken())
        EndForLostDisplay();
    qtHandler(type, context, text);
}

// Should the toolkit end the process without a word about a broken connection.
void EndAtExitForLostDisplay()
{
    if (!halting && X11ConnectionBroken())
        EndForLostDisplay();
}

// Qt draws only in true colour. On a screen of fewer bits (a colour-mapped
// 8-bit display, for one) the window would stay black and every click would
// go blind, so the program does not start there, as without a display.
void RefuseScreenWithoutTrueColour()
{
    constexpr int fewestBits = 15;
    const int depth = ScreenPixelFormat().depth;
    if (depth <= 0 || depth >= fewestBits)
        return;
    std::string line = programName + ": cannot draw on ";
    const QByteArray display = qgetenv("DISPLAY");
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !display.isEmpty())
        line.append("the display \"").append(display.constData()).append("\"");
    else
        line.append("this screen");
    line.append(": its colour depth is ").append(std::to_string(depth)).append(" bits, and at least ");
    line.append(std::to_string(fewestBits)).append(" are needed");
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

void PassHeldMessages()
{
    qInstallMessageHandler(PassMessage);
    std::lock_guard<std::mutex> lock(heldMutex);
    for (const HeldMessage& message : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
        qtHandler(message.type, context, message.text);
    }
    heldMessages.clear();
}

void StopPlatform()
{
    delete Application;
    Application = nullptr;
    delete qtApplication;
    qtApplication = nullptr;
}

}  // namespace

void StartPlatform(const char* programPath)
{
    static std::string path;
    path = programPath ? programPath : "mazemap";
    qtArgv[0] = path.data();
    const std::string::size_type slash = path.find_last_of('/');
    programName = slash == std::string::npos ? path : path.substr(slash + 1);
    qtHandler = qInstallMessageHandler(HoldStartMessage);
    qtApplication = new QApplication(qtArgc, qtArgv);
    PassHeldMessages();
    RefuseScreenWithoutTrueColour();
    OnX11ConnectionBroken(EndForLostDisplay);
    std::atexit(EndAtExitForLostDisplay);
    KeepX11LegacyNamesReadable();
    QApplication::setStyle(CreateWholeTextStyle());
    UseProgramPalette();
    QApplication::setQuitOnLastWindowClosed(false);
    LoadSystemFonts();
    Application = new TApplication();
    EndWithTheSession();
    KeepReserve();
}

namespace {

#if defined(Q_OS_UNIX)
// Enough for a box's window and what the window system opens for it.
int spareDescriptors[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
// Address space only: never touched, so it costs no memory.
constexpr std::size_t kSpareBytes = 8 << 20;
void* spareMemory = MAP_FAILED;
#endif

}  // namespace

void KeepReserve()
{
#if defined(Q_OS_UNIX)
    for (int& fd : spareDescriptors)
        if (fd < 0)
            fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (spareMemory == MAP_FAILED)
        spareMemory = mmap(nullptr, kSpareBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
#endif
}

ReserveReleased::ReserveReleased()
{
#if defined(Q_OS_UNIX)
    for (int& fd : spareDescriptors)
        if (fd >= 0)
            close(std::exchange(fd, -1));
    if (spareMemory != MAP_FAILED)
        munmap(std::exchange(spareMemory, MAP_FAILED), kSpareBytes);
#endif
}

ReserveReleased::~ReserveReleased() { KeepReserve(); }

void OpenStandardDescriptors()
{
#if defined(Q_OS_UNIX)
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free descriptor, which is this one.
        const int opened = open("/dev/null", O_RDWR);
        if (opened != fd && opened >= 0)
            close(opened);
    }
#endif
}

ScreenFormat ScreenPixelFormat()
{
    ScreenFormat format;
    if (X11ScreenFormat(format.depth, format.bitsPerPixel))
        return format;
    // Elsewhere Qt's depth is what the platform reports as bits per pixel.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        format.depth = format.bitsPerPixel = screen->depth();
    return format;
}

void AddExitProc(void (*procedure)()) { ExitProcs().push_back(procedure); }

void Halt(int exitCode)
{
    halting = true;
    auto& procs = ExitProcs();
    while (!procs.empty()) {
        void (*procedure)() = procs.back();
        procs.pop_back();
        procedure();
    }
    StopPlatform();
    std::fflush(nullptr);
    std::exit(exitCode);
}
