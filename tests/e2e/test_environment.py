"""The program starts cleanly wherever it is started from, or says in one line why it cannot."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def free_display():
    """A display number on which no X server listens."""
    for number in range(90, 400):
        if not any(os.path.exists(p % number) for p in ("/tmp/.X11-unix/X%d", "/tmp/.X%d-lock")):
            return ":%d" % number
    raise unittest.SkipTest("no free display number")


class NoDisplayTest(unittest.TestCase):
    def test_says_what_it_tried_and_ends_with_one(self):
        nowhere = free_display()
        # What the environment gives, and what the one line must say.
        cases = [
            ("DISPLAY unset", {}, "could not open a display: DISPLAY is not set"),
            ("DISPLAY empty", {"DISPLAY": ""}, "could not open a display: DISPLAY is empty"),
            ("DISPLAY names no server", {"DISPLAY": nowhere}, 'could not open the display "%s"' % nowhere),
            ("no such platform", {"DISPLAY": nowhere, "QT_QPA_PLATFORM": "nosuch"},
             'could not start the window system "nosuch"'),
        ]
        for name, given, said in cases:
            with self.subTest(name):
                env = dict(os.environ)
                for variable in ("DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"):
                    env.pop(variable, None)
                env.update(given)
                result = subprocess.run([harness.program_path()], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                lines = result.stderr.decode(errors="replace").splitlines()
                # A signal would show as a negative status: the abort was 134.
                self.assertEqual(result.returncode, 1, lines)
                self.assertEqual(lines, ["mazemap: " + said])
                self.assertEqual(result.stdout, b"")


class DisplayGoneTest(unittest.TestCase):
    def test_ends_with_one_when_the_x_server_goes_away(self):
        with harness.Session() as session:
            session.start_program()
            session.wait_for_main_window()
            x_server = session._children[0]
            x_server.terminate()
            x_server.wait(30)
            self.assertEqual(session.wait_for_exit(), 1, session.program_output())
            # One line of ours, in place of Qt's and Xlib's own about the same loss.
            lines = session.program_output().strip().splitlines()
            self.assertEqual(lines, ['mazemap: lost the connection to the display "%s"' % session.display])


class ClosedDescriptorTest(unittest.TestCase):
    def test_window_appears_with_any_standard_descriptor_closed(self):
        for fd in (0, 1, 2):
            for runtime_dir in (True, False):
                with self.subTest(fd=fd, runtime_dir=runtime_dir), harness.Session() as session:
                    if not runtime_dir:
                        session.env.pop("XDG_RUNTIME_DIR")
                    session.start_program(closed_fd=fd)
                    window = session.wait_for_main_window()
                    session.click_named(window, "Button2")
                    self.assertEqual(session.wait_for_exit(), 0, session.program_output())


class LegacyNameTest(unittest.TestCase):
    def test_window_name_reads_right_in_the_c_locale(self):
        with harness.Session() as session:
            for variable in ("LANGUAGE", "LC_CTYPE", "LC_MESSAGES"):
                session.env.pop(variable, None)
            session.env["LANG"] = session.env["LC_ALL"] = "C"
            session.start_program()
            # The harness finds the window by its name with xdotool, here in the C locale.
            window = session.wait_for_main_window()
            # Read back in a locale that holds Cyrillic, both names say the caption.
            for name, kind in (("WM_NAME", "COMPOUND_TEXT"), ("_NET_WM_NAME", "UTF8_STRING")):
                out = session.run(["env", "LC_ALL=C.UTF-8", "xprop", "-id", str(window), name])
                self.assertEqual(out.strip(), '%s(%s) = "%s"' % (name, kind, harness.CAPTION))
            session.screenshot("c-locale")
            session.click_named(window, "Button2")
            self.assertEqual(session.wait_for_exit(), 0)


if __name__ == "__main__":
    harness.main()
