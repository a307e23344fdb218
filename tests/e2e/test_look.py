"""What a person sees of the control panel, and where the controls take clicks."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# Caption text is drawn in the window-text colour; box frames, bevels and the
# button faces are all much lighter.
DARK_LIMIT = 90
MIN_TEXT_PIXELS = 40  # the shortest caption, "южный", has about twice as many


def dark_pixels(image):
    pixels = image.load()
    width, height = image.size
    return [(x, y) for y in range(height) for x in range(width) if max(pixels[x, y]) < DARK_LIMIT]


DEJAVU = "/usr/share/fonts/truetype/dejavu/"


class LookTest(unittest.TestCase):
    def test_every_caption_is_whole_in_its_place(self):
        # At 96 dots per inch, and at a desktop's font resolution set in the X
        # resources as desktops set it for 104 % and 125 %.
        for dpi in (None, 100, 120):
            with self.subTest(xft_dpi=dpi):
                name = "look" if dpi is None else "look-xft-dpi-%d" % dpi
                self.check_captions_whole(harness.Session(xft_dpi=dpi), name)

    def test_every_caption_is_whole_with_only_dejavu(self):
        # A system without the layout's Tahoma: DejaVu Sans alone, as fonts-dejavu-core
        # gives it, and with its condensed cut from fonts-dejavu-extra.
        cases = [
            ("core", ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf"]),
            ("with condensed", ["DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf"]),
        ]
        for name, files in cases:
            with self.subTest(name):
                self.check_captions_whole(harness.Session(fonts=[DEJAVU + f for f in files]),
                                          "look-dejavu-" + name.replace(" ", "-"))

    def check_captions_whole(self, session, name="look"):
        with session:
            session.start_program()
            window = session.wait_for_main_window()
            screen = session.screenshot(name + "-screen")
            client = session.client_image(window, name + "-window", screen=screen)
            ratio = session.ratio
            for name, (caption, rect) in harness.CONTROLS.items():
                with self.subTest(name, caption=caption):
                    left, top, right, bottom = harness.on_screen(rect, ratio)
                    width, height = right - left, bottom - top
                    area = client.crop((left, top, right, bottom))
                    dark = dark_pixels(area)
                    self.assertGreaterEqual(len(dark), MIN_TEXT_PIXELS, "no caption to be seen")
                    xs = [x for x, _ in dark]
                    ys = [y for _, y in dark]
                    # A caption cut by its control's edge reaches that edge.
                    self.assertGreater(min(xs), 0)
                    self.assertLess(max(xs), width - 1, "caption runs into the right edge")
                    self.assertGreater(min(ys), 0)
                    self.assertLess(max(ys), height - 1, "caption runs into the bottom edge")
            # Beside the controls the panel is empty: no text spills out of a control.
            visible_width = min(client.width, harness.SCREEN_WIDTH - session.client_rect(window).x)
            covered = [harness.on_screen(rect, ratio) for _, rect in harness.CONTROLS.values()]
            covered.append(harness.on_screen((744, 272, 161, 113), ratio))
            panel = harness.on_screen(harness.CHART, ratio)[2]
            stray = [(x, y) for x, y in dark_pixels(client.crop((panel, 0, visible_width, client.height)))
                     if not any(l <= x + panel < r and t <= y < b for l, t, r, b in covered)]
            self.assertEqual(stray[:10], [], "dark pixels outside every control")

    def test_check_boxes_take_clicks_anywhere_in_their_place(self):
        # Points far from the box and its caption, inside the place of the control.
        cases = [
            ("CheckBox5", "восточный", (904 + 95, 104 + 8)),
            ("CheckBox3", "северо-восточный", (904 + 111, 16 + 15)),
            ("CheckBox9", "фонтан", (752 + 78, 288 + 38)),
            ("CheckBox10", "выход на поверхность", (752 + 140, 328 + 2)),
            ("CheckBox6", "юго-западный", (656 + 95, 193 + 14)),
        ]
        with harness.Session(accessibility=True) as session:
            session.start_program()
            window = session.wait_for_main_window()
            for _, _, (x, y) in cases:
                session.click(window, x, y)
            expected = sorted(caption for _, caption, _ in cases)

            def ticked():
                names = sorted(node["name"] for node in session.accessible_tree()
                               if "checked" in node["states"])
                return names if names == expected else None
            try:
                harness.poll("the clicked boxes to be ticked", ticked, 10, interval=0.5)
            except harness.HarnessError:
                pass
            names = sorted(node["name"] for node in session.accessible_tree() if "checked" in node["states"])
            session.client_image(window, "look-clicked-boxes")
            self.assertEqual(names, expected)


if __name__ == "__main__":
    harness.main()
