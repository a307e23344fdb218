"""1.bmp has the bits per pixel of the screen it was saved on, and its pixels are the screen's."""

import os
import struct
import sys
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

MAP_FILE = "1.bmp"

# The X server's depth, the bits per pixel of its pixmap format for it, and the file's length.
SCREENS = [
    ("depth 24 at 32 bits per pixel", 24, 32, 54 + 2564 * 505),
    ("depth 15 at 16 bits per pixel", 15, 16, 54 + 1284 * 505),
    ("depth 16 at 16 bits per pixel", 16, 16, 54 + 1284 * 505),
]
# The control panel: the client area right of the map.
PANEL = (harness.CHART[2], 0, 1017, 505)


def top_bits(image):
    """A 16-bit pixel keeps 5 or 6 bits per channel, the file 5: compare those."""
    return image.point(lambda v: v >> 3 << 3)


def ink(image):
    """Where the captions' black ink is, which every depth holds exactly: a
    picture of 0 (ink) and 255. The style's shading differs with the depth."""
    return top_bits(image).convert("L").point(lambda v: 0 if v == 0 else 255)


def minimise_and_restore(session, window):
    session.run(["xdotool", "windowminimize", "--sync", str(window)])
    session.run(["wmctrl", "-i", "-a", "0x%x" % window])
    harness.poll("the window to be shown again", lambda: session._is_viewable(window), harness.WINDOW_TIMEOUT)
    harness.poll("the window to be drawn again", lambda: session._drawn(window), harness.WINDOW_TIMEOUT)


def read_complete(path, size):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    return data if len(data) == size else None


class ScreenDepthTest(unittest.TestCase):
    def test_file_takes_the_screens_bits_per_pixel(self):
        for name, depth, bits, size in SCREENS:
            with self.subTest(name), harness.Session(depth=depth) as session:
                session.start_program()
                window = session.wait_for_main_window()
                session.click_named(window, "Button1")
                path = os.path.join(session.workdir, MAP_FILE)
                data = harness.poll("1.bmp of %d bytes" % size, lambda: read_complete(path, size), 30, 0.1)
                shown = session.client_image(window).crop(harness.CHART)
                self.assertEqual(struct.unpack_from("<I", data, 2)[0], size, "bfSize")
                self.assertEqual(struct.unpack_from("<H", data, 28)[0], bits, "biBitCount")
                self.assertEqual(struct.unpack_from("<I", data, 34)[0], size - 54, "biSizeImage")
                with Image.open(path) as image:
                    saved = image.convert("RGB")
                self.assertEqual(saved.size, (641, 505))
                if bits == 16:
                    saved, shown = top_bits(saved), top_bits(shown)
                if saved.tobytes() != shown.tobytes():
                    saved.save(os.path.join(harness.artefact_dir(), "depth-%d-file.png" % depth))
                    shown.save(os.path.join(harness.artefact_dir(), "depth-%d-screen.png" % depth))
                    self.fail("1.bmp differs from the screen at depth %d" % depth)
                session.screenshot("depth-%d" % depth)
                session.click_named(window, "Button2")
                self.assertEqual(session.wait_for_exit(), 0)

    def test_captions_are_whole_and_stay_out_of_the_map_at_every_depth(self):
        # The panel's ink at true colour is what every other depth must show, at
        # first and after the window was minimised and shown again; the map
        # stays as it was.
        true_colour_panel = None
        for name, depth, _, _ in SCREENS:
            with self.subTest(name), harness.Session(depth=depth) as session:
                session.start_program()
                window = session.wait_for_main_window()
                first = session.client_image(window)
                minimise_and_restore(session, window)
                again = session.client_image(window)
                true_colour_panel = true_colour_panel or ink(first.crop(PANEL))
                for when, picture in (("at first", first), ("after minimising", again)):
                    if ink(picture.crop(PANEL)).tobytes() != true_colour_panel.tobytes():
                        picture.save(os.path.join(harness.artefact_dir(), "depth-%d-captions.png" % depth))
                        self.fail("the captions at depth %d %s differ from those at depth 24" % (depth, when))
                self.assertEqual(top_bits(again.crop(harness.CHART)).tobytes(),
                                 top_bits(first.crop(harness.CHART)).tobytes(), "the map after minimising")
                session.click_named(window, "Button2")
                self.assertEqual(session.wait_for_exit(), 0)

    def test_a_screen_of_256_colours_is_refused_in_one_line(self):
        # Qt draws nothing on a colour-mapped screen; the program says so and ends as without a display.
        with harness.Session(depth=8) as session:
            session.start_program()
            status = session.wait_for_exit()
            self.assertEqual(status, 1)
            self.assertEqual(session.program_output(),
                             'mazemap: cannot draw on the display "%s": its colour depth is 8 bits, '
                             "and at least 15 are needed\n" % session.display)


if __name__ == "__main__":
    harness.main()
