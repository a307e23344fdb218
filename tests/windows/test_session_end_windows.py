"""The Windows session's end (a log-off, a shut-down: WM_QUERYENDSESSION, then
WM_ENDSESSION) ends the Windows program under Wine as a close does, with
status 0, from the states in which the Linux program meets the signals of its
session's end (tests/e2e/test_session_end.py)."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from test_session_end import STATES  # noqa: E402


class WindowsSessionEndTest(unittest.TestCase):
    def test_the_sessions_end_in_each_state_ends_with_status_zero(self):
        if not harness.under_wine():
            self.skipTest("the Windows program's session end, run under Wine (--wine)")
        for state, use, files in STATES:
            with self.subTest(state), harness.Session() as session:
                session.start_program()
                window = session.wait_for_main_window()
                use(session, window)
                session.end_windows_session()
                status = session.wait_for_exit()
                self.assertEqual(status, 0, "the program said:\n" + session.program_output())
                self.assertEqual(sorted(os.listdir(session.workdir)), files, "nothing is saved at the end")


if __name__ == "__main__":
    harness.main()
