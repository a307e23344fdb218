"""Every way out ends the process with status 0 and writes nothing."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def press_enter(session, window):
    session.key(window, "Return")


def press_keypad_enter(session, window):
    session.key(window, "KP_Enter")


def click_exit_button(session, window):
    session.click_named(window, "Button2")


def close_box(session, window):
    session.close_window(window)


def start_and_move_north(session):
    """Starts the program and moves north; returns the window and the box that tells so."""
    session.start_program()
    window = session.wait_for_main_window()
    for name in ("CheckBox2", "RadioButton2", "Button3"):
        session.click_named(window, name)
    dialog, _ = session.wait_for_dialog()
    return window, dialog


EXIT_WAYS = [
    ("Enter at once", press_enter),
    ("keypad Enter at once", press_keypad_enter),
    ("click on выход", click_exit_button),
    ("close through the window manager", close_box),
]


class ExitTest(unittest.TestCase):
    def test_every_way_out_ends_with_status_zero(self):
        for name, way_out in EXIT_WAYS:
            with self.subTest(name), harness.Session() as session:
                session.start_program()
                window = session.wait_for_main_window()
                way_out(session, window)
                status = session.wait_for_exit()
                self.assertEqual(status, 0, "status %d; the program said:\n%s" % (status, session.program_output()))
                self.assertEqual(os.listdir(session.workdir), [], "no file may be written")

    def test_exit_button_ends_even_after_a_move(self):
        # The map was changed and never saved: still no question and no file.
        with harness.Session() as session:
            window, dialog = start_and_move_north(session)
            session.key(dialog, "Return")
            session.wait_for_no_dialog()
            click_exit_button(session, window)
            self.assertEqual(session.wait_for_exit(), 0)
            self.assertEqual(os.listdir(session.workdir), [])

    @harness.linux_only("Wine hands a key's release to the window that had the X focus when the key was "
                        "sent: a box that closes on the press never passes it on, and Qt's Windows platform "
                        "then takes the next press of that key for a repeat")
    def test_keypad_enter_closes_the_box_and_presses_the_focused_button(self):
        with harness.Session() as session:
            window, dialog = start_and_move_north(session)
            session.key(dialog, "KP_Enter")
            session.wait_for_no_dialog()
            # The focus is back on "перейти", and nothing is picked: it answers with a refusal.
            session.key(window, "KP_Enter")
            dialog, _ = session.wait_for_dialog()
            session.screenshot("keypad-enter-refusal")
            session.key(dialog, "KP_Enter")
            session.wait_for_no_dialog()
            self.assertTrue(session.is_running())
            click_exit_button(session, window)
            self.assertEqual(session.wait_for_exit(), 0)


if __name__ == "__main__":
    harness.main()
