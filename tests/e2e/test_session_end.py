"""The end of the user's session ends the program as a close does.

SIGTERM (a session or service manager) and SIGHUP (the terminal went away)
end it with status 0, from any state: idle, after a move, with a message box
or the error box open. A signal that the program was started with ignored
stays ignored, and SIGINT keeps its default. When the X server goes away
under it, the program says so in one line and ends with status 1. The
sanitized build runs the same ways out and checks its clean-up
(tests/sanitize/test_clean_exit.py).
"""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def idle(session, window):
    pass


def move_north(session, window):
    harness.make_move(session, window, ("CheckBox2", "RadioButton2"))


def move_north_and_answer(session, window):
    dialog, _ = harness.make_move(session, window, ("CheckBox2", "RadioButton2"))
    session.key(dialog, "Return")
    session.wait_for_no_dialog()


def refused_move(session, window):
    # Nothing picked: "Невыбрали тунель".
    session.click_named(window, "Button3")
    session.wait_for_dialog()


def failed_save(session, window):
    # A folder in the way of the map file: refused as root too.
    os.mkdir(os.path.join(session.workdir, "1.bmp"))
    session.click_named(window, "Button1")
    session.wait_for_dialog()


# What the user did before the session ended, and the files left afterwards.
STATES = [
    ("idle", idle, []),
    ("with the move's box open", move_north, []),
    ("after a move", move_north_and_answer, []),
    ("with a refusal open", refused_move, []),
    ("with the error box open", failed_save, ["1.bmp"]),
]
# The signal that ends the session, and one that lands during the clean-up or none.
# The clean-up closes the connection to the X server once, when the form and the
# application are gone: the second signal arrives at that call.
SESSION_END = [("SIGTERM", signal.SIGTERM, None), ("SIGHUP", signal.SIGHUP, None),
               ("SIGTERM, SIGHUP during the clean-up", signal.SIGTERM, signal.SIGHUP),
               ("SIGHUP, SIGTERM during the clean-up", signal.SIGHUP, signal.SIGTERM)]
CLEAN_UP_CALL = "shutdown"
SIGNALS_ARE_LINUX = ("a Windows program hears of the session's end through WM_QUERYENDSESSION and "
                     "WM_ENDSESSION (tests/windows/test_session_end_windows.py), not through signals")
DISPLAY_IS_LINUX = "the connection to the X server is Wine's, not the Windows program's"


def end_session(session, first, second):
    """Ends the session with the first signal; the second, if any, lands in the clean-up."""
    if second is None:
        session.send_signal(first)
        return session.wait_for_exit()
    with harness.signal_at_call(session, CLEAN_UP_CALL, second) as sent:
        session.send_signal(first)
        status = session.wait_for_exit()
    if not sent():
        raise AssertionError("the second signal never came: no %s in the clean-up" % CLEAN_UP_CALL)
    return status


class SessionEndTest(unittest.TestCase):
    @harness.linux_only(SIGNALS_ARE_LINUX)
    def test_each_signal_in_each_state_ends_with_status_zero(self):
        cases = [(state, sig) for state in STATES for sig in SESSION_END]
        for (state, use, files), (sig_name, first, second) in cases:
            with self.subTest("%s %s" % (sig_name, state)), harness.Session() as session:
                if second is not None:
                    harness.leaks_unchecked(session)
                session.start_program()
                window = session.wait_for_main_window()
                use(session, window)
                status = end_session(session, first, second)
                self.assertEqual(status, 0, "the program said:\n" + session.program_output())
                self.assertEqual(sorted(os.listdir(session.workdir)), files, "nothing is saved at the end")

    @harness.linux_only(SIGNALS_ARE_LINUX)
    def test_a_signal_ignored_at_start_stays_ignored(self):
        # Started with nohup: the terminal's end must not end the program.
        with harness.Session() as session:
            session.start_program(ignored_signals=(signal.SIGHUP,))
            window = session.wait_for_main_window()
            session.send_signal(signal.SIGHUP)
            move_north_and_answer(session, window)
            self.assertTrue(session.is_running())
            session.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)

    @harness.linux_only("Ctrl+C reaches a Windows program as a console event, and a GUI-subsystem "
                        "program has no console")
    def test_ctrl_c_keeps_its_default(self):
        with harness.Session() as session:
            session.start_program()
            session.wait_for_main_window()
            session.send_signal(signal.SIGINT)
            self.assertEqual(session.wait_for_exit(), -signal.SIGINT)


class LostDisplayTest(unittest.TestCase):
    # Where the server ends, Xlib finds the broken connection first here and
    # calls the program's handler; where only the connection breaks, Qt finds
    # it at its next turn of the loop and reports it through the message
    # handler. Both end with the same line.
    @harness.linux_only(DISPLAY_IS_LINUX)
    def test_the_end_of_the_x_server_is_told_in_one_line(self):
        for state, use, _ in STATES[:3]:
            with self.subTest(state), harness.Session() as session:
                session.start_program()
                window = session.wait_for_main_window()
                use(session, window)
                session.stop_display()
                status = session.wait_for_exit()
                # Both at once, so that a failure shows how the program ended too.
                self.assertEqual((session.program_output(), status),
                                 ('mazemap: lost the connection to the display "%s"\n' % session.display, 1))

    @harness.linux_only(DISPLAY_IS_LINUX)
    def test_a_broken_connection_found_by_qt_is_told_in_one_line(self):
        # The X server stays; the program's first write to it fails, as when the
        # connection breaks. Qt finds the error at its next turn of the loop and
        # reports it, and the report is replaced by the line.
        with harness.Session() as session:
            session.start_program()
            window = session.wait_for_main_window()
            with harness.fault_at_call(session, "writev", "EPIPE") as failed:
                # The box's new look is written to the server.
                session.click_named(window, "CheckBox2")
                status = session.wait_for_exit()
            self.assertTrue(failed(), "no write to the X server failed")
            self.assertEqual(session.program_output(),
                             'mazemap: lost the connection to the display "%s"\n' % session.display)
            self.assertEqual(status, 1)


if __name__ == "__main__":
    harness.main()
