"""The window on the screens people have: small ones at a scale, tiling window managers."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# How far right and down the controls reach; beyond, the window shows its face.
CONTROLS_RIGHT = 1017
CONTROLS_BOTTOM = 505


def unpainted(image, left, top):
    """The pixels right of left or below top that are not the window's face: a
    window that is not painted there shows black (or whatever lay beneath)."""
    pixels = image.load()
    width, height = image.size
    return [(x, y) for y in range(0, height, 3) for x in range(0, width, 3)
            if (x >= left or y >= top) and pixels[x, y][:3] != harness.BUTTON_FACE]


class SmallScreenTest(unittest.TestCase):
    def test_window_comes_in_whole_where_it_does_not_fit(self):
        # (screen, scale, the outer frame expected in the screen's pixels or None for
        # "the whole screen"): a laptop's screen at scale 1, a full HD one at scale 2.
        cases = [
            ("1024x768", (1024, 768), None, (0, 175, 1024, 541)),
            ("1920x1080 at scale 2", (1920, 1080), 2, None),
        ]
        for name, screen, scale, expected in cases:
            with self.subTest(name), harness.Session(screen=screen, scale=scale) as session:
                session.start_program()
                window = session.wait_for_main_window()
                outer = session.outer_rect(window)
                session.screenshot("small-screen-" + name.replace(" ", "-"))
                if expected is None:
                    # The window is the whole screen: the stored 1031 x 541 are 2062 x 1082 here.
                    # Qt places in whole logical pixels, the frame is in the screen's.
                    self.assertLess(outer.x, scale)
                    self.assertLess(outer.y, scale)
                    self.assertGreaterEqual(outer.x, 0)
                    self.assertGreaterEqual(outer.y, 0)
                    self.assertLessEqual(screen[0] - outer.width, scale)
                    self.assertLessEqual(screen[1] - outer.height, scale)
                    self.assertLessEqual(outer.x + outer.width, screen[0])
                    self.assertLessEqual(outer.y + outer.height, screen[1])
                else:
                    self.assertEqual(outer.as_tuple(), expected)
                # What does not fit is reached by scrolling: Tab to "сохранить карту" brings
                # it into view, and Enter presses it.
                session.key(window, "shift+Tab")
                session.key(window, "Return")
                harness.poll("1.bmp", lambda: os.path.exists(os.path.join(session.workdir, "1.bmp")), 20)
                session.close_window(window)
                self.assertEqual(session.wait_for_exit(), 0)


# A dark colour scheme as a KDE desktop keeps it, which Qt's own KDE theme reads:
# no theme plugin needed, on Debian 12 and 13 alike.
DARK_KDEGLOBALS = """\
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=255,255,255

[Colors:View]
BackgroundNormal=27,30,32
ForegroundNormal=239,240,241

[Colors:Window]
BackgroundNormal=42,46,50
ForegroundNormal=239,240,241
"""


class ColourSchemeTest(unittest.TestCase):
    def window_with_a_tunnel_picked(self, dark):
        with harness.Session() as session:
            if dark:
                config = os.path.join(session.workdir, "config")
                os.makedirs(config)
                with open(os.path.join(config, "kdeglobals"), "w") as f:
                    f.write(DARK_KDEGLOBALS)
                session.env.update({"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5",
                                    "XDG_CONFIG_HOME": config})
            session.start_program()
            window = session.wait_for_main_window()
            session.click_named(window, "CheckBox2")
            session.click_named(window, "RadioButton2")
            area = harness.CONTROLS["RadioButton2"][1]
            session.wait_for_image("the tunnel picked", window, area,
                                   lambda image: any(max(p[:3]) < 90 for p in image.getdata()))
            harness.poll("the picture to settle", lambda: session.client_image(window).tobytes()
                         == session.client_image(window).tobytes(), 10)
            image = session.client_image(window, "scheme-" + ("dark" if dark else "default"))
            session.click_named(window, "Button2")
            self.assertEqual(session.wait_for_exit(), 0)
            return image

    def test_a_dark_scheme_changes_nothing(self):
        default = self.window_with_a_tunnel_picked(dark=False)
        dark = self.window_with_a_tunnel_picked(dark=True)
        from PIL import ImageChops
        self.assertIsNone(ImageChops.difference(default, dark).getbbox())
        # The picked tunnel is a dark dot in a white circle.
        left, top, _, height = harness.CONTROLS["RadioButton2"][1]
        column = [dark.getpixel((left + x, top + height // 2))[:3] for x in range(14)]
        self.assertIn((255, 255, 255), column)


class TilingWindowManagerTest(unittest.TestCase):
    def test_the_whole_tile_is_painted_at_first_show(self):
        with harness.Session(window_manager="i3") as session:
            session.start_program()
            window = session.wait_for_main_window()
            client = session.client_rect(window)
            # i3 gives the one window the whole screen less its title bar.
            self.assertGreater(client.width, harness.SCREEN_WIDTH - 10)
            self.assertGreater(client.height, harness.SCREEN_HEIGHT - 40)
            image = session.client_image(window, "i3-first-show")
            self.assertEqual(unpainted(image, CONTROLS_RIGHT + 2, CONTROLS_BOTTOM + 2)[:10], [])
            # The map and the controls are there too.
            self.assertIsNotNone(harness.colour_box(image.crop(harness.CHART), harness.YELLOW))
            session.click_named(window, "Button2")
            self.assertEqual(session.wait_for_exit(), 0)

    def test_an_x11_program_under_sway_paints_its_whole_tile(self):
        with harness.WaylandSession(xwayland=True) as session:
            session.start_program(x11=True)
            session.wait_for_window(lambda node: node["rect"]["width"] > 0 and node.get("visible"))
            last = []

            def painted():
                # Sway's view and the picture, read again until they agree: sway tiles
                # the one window over the whole output, maybe after it first maps.
                node = session.window()
                rect, inner = node["rect"], node["window_rect"]
                if inner["width"] < harness.WAYLAND_SCREEN[0] - 10:
                    return None
                left, top = rect["x"] + inner["x"], rect["y"] + inner["y"]
                # Inside sway's border, which may overlap the window's outermost pixels.
                screen = session.screenshot()
                image = screen.crop((left, top, left + inner["width"] - 2, top + inner["height"] - 2))
                last[:] = [node, screen]
                if harness.colour_box(image.crop(harness.CHART), harness.YELLOW) is None:
                    return None
                return image if not unpainted(image, CONTROLS_RIGHT + 2, CONTROLS_BOTTOM + 2) else None
            try:
                harness.poll("the whole tile to be painted", painted, harness.WINDOW_TIMEOUT, 0.2)
            except harness.HarnessError as error:
                if last:
                    last[1].save(os.path.join(harness.artefact_dir(), "sway-x11-failed.png"))
                self.fail("%s; sway's window last seen: %r" % (error, last[0] if last else None))
            finally:
                session.screenshot("sway-x11-first-show")
            session.command("kill")
            self.assertEqual(session.wait_for_exit(), 0, session.program_output())


if __name__ == "__main__":
    harness.main()
