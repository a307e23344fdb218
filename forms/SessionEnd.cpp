#include "SessionEnd.h"

#include "Forms.h"

#include <QCoreApplication>

#if defined(Q_OS_UNIX)

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may do almost nothing safely, so it only writes a byte into
// this pipe; the loop reads it. The pipe stays open until the process ends:
// a signal during the clean-up writes a byte that no one reads any more.
int wakeFds[2] = {-1, -1};

void WakeTheLoop(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // Non-blocking: when the pipe is full, a wake-up is already waiting.
    [[maybe_unused]] const ssize_t written = write(wakeFds[1], &byte, 1);
    errno = savedErrno;
}

void DrainWakeUps()
{
    char bytes[64];
    while (read(wakeFds[0], bytes, sizeof bytes) > 0) {}
}

bool StartedIgnored(int signal)
{
    struct sigaction current = {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void Catch(int signal)
{
    if (StartedIgnored(signal))
        return;
    struct sigaction action = {};
    action.sa_handler = WakeTheLoop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void EndWithTheSession()
{
    if (wakeFds[0] >= 0 || pipe(wakeFds) != 0)
        return;
    for (int fd : wakeFds) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // Owned by Qt's application object, so it goes before the loop's machinery does.
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        DrainWakeUps();
        if (Application && !Application->Terminated())
            Application->Terminate();
    });
    Catch(SIGTERM);
    Catch(SIGHUP);
}

#elif !defined(Q_OS_WIN)

void EndWithTheSession() {}

#endif
