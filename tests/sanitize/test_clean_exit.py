"""The program built with the sanitizers ends cleanly on every way out.

Each case starts the real program in a private X server, uses it a little and
ends it by "выход", by closing the window or as the end of the session does
(SIGTERM, SIGHUP), also with a message box open and with a second signal
during the clean-up. The exit status must be 0 and the
program's output must hold no sanitizer report: no leak, no use after free in
the clean-up, no undefined behaviour.
"""

import os
import signal
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

REPORT_MARKERS = ("ERROR: AddressSanitizer", "LeakSanitizer", "runtime error:")


def nothing(session, window):
    pass


def answer_box(session):
    dialog, _ = session.wait_for_dialog()
    session.wait_for_focus(dialog)
    # A real key press, as from the keyboard, to the window that has the focus.
    session.run(["xdotool", "key", "Return"])
    session.wait_for_no_dialog()


def move_save_and_refuse(session, window):
    # An accepted move with a fountain, a save, then a press that is refused.
    for name in ("CheckBox2", "CheckBox5", "RadioButton2", "CheckBox9", "Button3"):
        session.click_named(window, name)
    answer_box(session)
    session.click_named(window, "Button1")
    harness.poll("1.bmp", lambda: os.path.exists(os.path.join(session.workdir, "1.bmp")), harness.WINDOW_TIMEOUT)
    session.click_named(window, "Button3")
    answer_box(session)


def open_move_box(session, window):
    harness.make_move(session, window, ("CheckBox2", "RadioButton2"))


def open_error_box(session, window):
    os.mkdir(os.path.join(session.workdir, "1.bmp"))
    session.click_named(window, "Button1")
    session.wait_for_dialog()


def send_signal(number):
    def send(session, window):
        session.send_signal(number)
    return send


def second_signal_in_clean_up(first, second):
    # The clean-up closes the connection to the X server once: the second signal lands there.
    def send(session, window):
        with harness.signal_at_call(session, "shutdown", second) as sent:
            session.send_signal(first)
            session.wait_for_exit()
        if not sent():
            raise AssertionError("the second signal never came during the clean-up")
    # Watched by strace, the program can look for no leaks; the other ways out do.
    send.traced = True
    return send


def exit_button(session, window):
    session.click_named(window, "Button2")


def close_box(session, window):
    session.close_window(window)


CASES = [
    ("выход at once", nothing, exit_button),
    ("window closed at once", nothing, close_box),
    ("выход after a move, a save and a refusal", move_save_and_refuse, exit_button),
    ("window closed after a move, a save and a refusal", move_save_and_refuse, close_box),
    ("SIGTERM at once", nothing, send_signal(signal.SIGTERM)),
    ("SIGHUP with the move's box open", open_move_box, send_signal(signal.SIGHUP)),
    ("SIGTERM with the error box open", open_error_box, send_signal(signal.SIGTERM)),
    ("SIGTERM, then SIGHUP during the clean-up, after a move, a save and a refusal", move_save_and_refuse,
     second_signal_in_clean_up(signal.SIGTERM, signal.SIGHUP)),
    ("SIGHUP, then SIGTERM during the clean-up, with the move's box open", open_move_box,
     second_signal_in_clean_up(signal.SIGHUP, signal.SIGTERM)),
]


class CleanExitTest(unittest.TestCase):
    def test_program_is_built_with_the_sanitizers(self):
        # Without them every other case here would pass and prove nothing.
        with open(harness.program_path(), "rb") as program:
            self.assertIn(b"__asan_init", program.read())

    def test_every_way_out_is_clean(self):
        for name, use, way_out in CASES:
            with self.subTest(name), harness.Session() as session:
                if getattr(way_out, "traced", False):
                    harness.leaks_unchecked(session)
                session.start_program()
                window = session.wait_for_main_window()
                use(session, window)
                way_out(session, window)
                status = session.wait_for_exit()
                output = session.program_output()
                reports = [line for line in output.splitlines() if any(m in line for m in REPORT_MARKERS)]
                self.assertEqual(reports, [], "the program said:\n" + output)
                self.assertEqual(status, 0, "the program said:\n" + output)


if __name__ == "__main__":
    harness.main()
