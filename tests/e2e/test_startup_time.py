"""How long the program takes from its start to a mapped window. Measured and
printed only: timing belongs to no assertion, a loaded machine is slower."""

import os
import statistics
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

RUNS = 5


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


class StartupTimeTest(unittest.TestCase):
    def test_startup_time(self):
        times = []
        for _ in range(RUNS):
            with harness.Session() as session:
                times.append(time_to_window(session))
                window = session.wait_for_main_window()
                session.key(window, "Return")
                self.assertEqual(session.wait_for_exit(), 0)
        # The first run fills the caches (libraries, fonts); the others show the usual start.
        warm = statistics.median(times[1:])
        report = ("start-up to mapped window: runs %s ms; median after the first run %.0f ms"
                  % (", ".join("%.0f" % (t * 1000) for t in times), warm * 1000))
        print("\n" + report)
        with open(os.path.join(harness.artefact_dir(), "startup-time.txt"), "w") as f:
            f.write(report + "\n")


if __name__ == "__main__":
    harness.main()
