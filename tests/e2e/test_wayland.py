"""On native Wayland the window takes the size its compositor gives it.

The program runs on Qt's Wayland platform under a headless sway. Tiled, the
window fills its tile; full screen, the whole screen; floating and smaller
than its controls, it stays inside its frame and shows scroll bars, as on
X11. Closed by the compositor, it ends with status 0.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def client_area(node):
    """The window's own pixels on the screen, without sway's title bar and border: (left, top, right, bottom)."""
    rect, inner = node["rect"], node["window_rect"]
    left, top = rect["x"] + inner["x"], rect["y"] + inner["y"]
    return (left, top, left + inner["width"], top + inner["height"])


def corners(box, inset=3):
    left, top, right, bottom = box
    return [(left + inset, top + inset), (right - 1 - inset, top + inset),
            (left + inset, bottom - 1 - inset), (right - 1 - inset, bottom - 1 - inset)]


def tiled(session):
    pass


def full_screen(session):
    session.command("fullscreen enable")


def floating_small(session):
    session.command("floating enable, resize set 700 400, move position 40 40")


# How the window is put, what sway must then report, and whether its controls fit.
LAYOUTS = [
    ("tiled", tiled, lambda node: node["type"] == "con", True),
    ("full screen", full_screen, lambda node: node.get("fullscreen_mode") == 1, True),
    ("floating at 700 x 400", floating_small,
     lambda node: node["type"] == "floating_con" and node["rect"]["width"] == 700, False),
]


def showing_scroll_bars(tree):
    return [node for node in tree if node["role"] == "scroll bar" and "showing" in node["states"]]


class WaylandWindowTest(unittest.TestCase):
    def test_the_window_takes_the_size_it_is_given(self):
        for name, put, settled, fits in LAYOUTS:
            with self.subTest(name), harness.WaylandSession() as session:
                session.start_program()
                session.wait_for_window(lambda node: node["rect"]["width"] > 0 and node.get("visible"))
                last = []

                def drawn():
                    # Sway's view and the picture, read again until they agree: the
                    # compositor may report a size before the program has drawn it,
                    # and a slow start may still map the window after the command.
                    node = session.window()
                    if not node or not settled(node):
                        put(session)
                        return None
                    screen = session.screenshot()
                    seen = [screen.getpixel(point) for point in corners(client_area(node))]
                    last[:] = [node, seen]
                    # The panel's face in each corner where the window fills its place;
                    # where it does not fit, the scroll bars take all corners but the first.
                    if all(p == harness.BUTTON_FACE for p in (seen if fits else seen[:1])):
                        return node, screen
                    return None
                try:
                    node, screen = harness.poll("the window to fill its place when " + name, drawn,
                                                harness.WINDOW_TIMEOUT, 0.2)
                except harness.HarnessError as error:
                    self.fail("%s; sway's window and the corners last seen: %r" % (error, last))
                finally:
                    session.screenshot("wayland-" + name.replace(" ", "-"))
                if not fits:
                    # Nothing of the window spills past its frame: the compositor's background is there.
                    background = screen.getpixel((harness.WAYLAND_SCREEN[0] - 1, harness.WAYLAND_SCREEN[1] - 1))
                    frame = node["rect"]
                    right, below = frame["x"] + frame["width"] + 10, frame["y"] + frame["height"] + 10
                    self.assertEqual(screen.getpixel((right, frame["y"] + 100)), background)
                    self.assertEqual(screen.getpixel((frame["x"] + 100, below)), background)
                bars = showing_scroll_bars(session.accessible_tree())
                self.assertEqual(len(bars), 0 if fits else 2, "scroll bars showing: %r" % bars)
                session.command("kill")
                self.assertEqual(session.wait_for_exit(), 0, session.program_output())


if __name__ == "__main__":
    harness.main()
