"""1.bmp has the bits per pixel of the screen it was saved on, and its pixels are the screen's."""

import os
import struct
import sys
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

MAP_FILE = "1.bmp"

# The X server's depth, the bits per pixel of its pixmap format for it, the file's
# length, and whether the screen can be trusted to show the map. Qt 6.4 blends
# text wrongly into a 16-bit picture (QTBUG-109169): at depth 16 the controls'
# captions show a second time, smudged, over the map on screen. The file does
# not have them; there it is compared with the true-colour file instead.
SCREENS = [
    ("depth 24 at 32 bits per pixel", 24, 32, 54 + 2564 * 505, True),
    ("depth 15 at 16 bits per pixel", 15, 16, 54 + 1284 * 505, True),
    ("depth 16 at 16 bits per pixel", 16, 16, 54 + 1284 * 505, False),
]


def top_bits(image):
    """A 16-bit pixel keeps 5 or 6 bits per channel, the file 5: compare those."""
    return image.point(lambda v: v >> 3 << 3)


def read_complete(path, size):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    return data if len(data) == size else None


class ScreenDepthTest(unittest.TestCase):
    def test_file_takes_the_screens_bits_per_pixel(self):
        true_colour = None
        for name, depth, bits, size, screen_is_right in SCREENS:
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
                if bits == 32:
                    true_colour = saved
                if not screen_is_right:
                    shown = true_colour
                if bits == 16:
                    saved, shown = top_bits(saved), top_bits(shown)
                if saved.tobytes() != shown.tobytes():
                    saved.save(os.path.join(harness.artefact_dir(), "depth-%d-file.png" % depth))
                    shown.save(os.path.join(harness.artefact_dir(), "depth-%d-screen.png" % depth))
                    self.fail("1.bmp differs from the screen at depth %d" % depth)
                session.screenshot("depth-%d" % depth)
                session.click_named(window, "Button2")
                self.assertEqual(session.wait_for_exit(), 0)


if __name__ == "__main__":
    harness.main()
