#!/usr/bin/python3
"""How long the program takes from its start to a mapped window, in a private
X server with a window manager as the end-to-end tests use. A measurement, run
by hand, not a test:

    bench/startup_time.py build/mazemap [runs]

The first run fills the caches (libraries, fonts); the median of the others is
the usual start. Pin it to a core with taskset for figures to compare."""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402


def time_to_window(session):
    """Seconds from starting the process to its main window being viewable."""
    session.start_program()
    deadline = session.program_started_at + harness.WINDOW_TIMEOUT
    # Poll without a pause: one xdotool call takes a few milliseconds.
    while session.find_visible_window(harness.CAPTION) is None:
        if time.monotonic() > deadline:
            raise harness.HarnessError("no window within %.0f s" % harness.WINDOW_TIMEOUT)
        if not session.is_running():
            raise harness.HarnessError("the program ended before its window appeared")
    return time.monotonic() - session.program_started_at


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: %s PROGRAM [RUNS]" % sys.argv[0])
    os.environ["MAZEMAP_PROGRAM"] = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 6
    times = []
    for _ in range(runs):
        with harness.Session() as session:
            times.append(time_to_window(session))
            window = session.wait_for_main_window()
            session.key(window, "Return")
            session.wait_for_exit()
    warm = statistics.median(times[1:]) if len(times) > 1 else times[0]
    print("start-up to mapped window: runs %s ms; median after the first run %.0f ms"
          % (", ".join("%.0f" % (t * 1000) for t in times), warm * 1000))


if __name__ == "__main__":
    main()
