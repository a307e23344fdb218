// How long a program takes from its start to its first mapped window: starts
// it, waits for the X server to map a window at the top of the tree (the
// program's own one, or the frame a window manager puts round it), prints the
// microseconds in between and ends the program with SIGTERM.
//
//     start_to_map PROGRAM [ARGUMENT...]
//
// The X connection is made and the events are asked for before the clock
// starts, so that only the program's own start is measured.

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long NowMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// The root's substructure events tell of every window mapped just under it.
bool WatchTopWindows(xcb_connection_t* connection)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(xcb_request_check(connection, cookie), &std::free);
    return !error;
}

bool MapEventCame(xcb_connection_t* connection)
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped)
            return true;
    }
    return false;
}

// Waits for the first map event; false when the program ended first, the
// connection broke or the time ran out.
bool WaitForMap(xcb_connection_t* connection, pid_t child, int& status)
{
    constexpr int kStepMilliseconds = 50;
    constexpr int kSteps = 30000 / kStepMilliseconds;
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (int step = 0; step < kSteps; ++step) {
        if (MapEventCame(connection))
            return true;
        if (xcb_connection_has_error(connection) || waitpid(child, &status, WNOHANG) == child)
            return false;
        poll(&watched, 1, kStepMilliseconds);
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()) || !WatchTopWindows(connection.get())) {
        std::fprintf(stderr, "%s: cannot watch the display\n", argv[0]);
        return 2;
    }
    const long long start = NowMicroseconds();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        std::_Exit(127);
    }
    if (child < 0)
        return 2;
    int status = 0;
    const bool mapped = WaitForMap(connection.get(), child, status);
    const long long elapsed = NowMicroseconds() - start;
    if (mapped || waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
    }
    if (!mapped) {
        std::fprintf(stderr, "%s: no window was mapped\n", argv[0]);
        return 1;
    }
    std::printf("%lld\n", elapsed);
    return 0;
}
