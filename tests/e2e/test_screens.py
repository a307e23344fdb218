"""The window on the screens people have: small ones at a scale, tiling window managers."""

import os
import subprocess
import sys
import unittest

from PIL import Image, ImageChops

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
        # (screen, how it scales, the outer frame expected in the screen's pixels or None
        # for "the whole screen"): a laptop's screen at scale 1, a full HD one at scale 2,
        # and a desktop's font resolution in the X resources, which Qt 6 takes as a
        # scale of dpi / 96 (the stored 255,175 and 1031 x 541 times 1.25 where they fit).
        cases = [
            ("1024x768", (1024, 768), {}, (0, 175, 1024, 541)),
            ("1920x1080 at scale 2", (1920, 1080), {"scale": 2}, None),
            ("1024x768 at Xft.dpi 100", (1024, 768), {"xft_dpi": 100}, (0, 182, 1024, 564)),
            ("1920x1080 at Xft.dpi 120", (1920, 1080), {"xft_dpi": 120}, (319, 219, 1288, 676)),
        ]
        for name, screen, scaling, expected in cases:
            with self.subTest(name), harness.Session(screen=screen, **scaling) as session:
                session.start_program()
                window = session.wait_for_main_window()
                outer = session.outer_rect(window)
                session.screenshot("small-screen-" + name.replace(" ", "-").replace(".", "-"))
                if expected is None:
                    # The window is the whole screen: the stored 1031 x 541 are 2062 x 1082 here.
                    # Qt places in whole logical pixels, the frame is in the screen's.
                    scale = session.ratio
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


# Two moves, as clicked and as the plain drawing is told them: the tunnel
# taken (0..7), the bit mask of the passages ticked, and the message.
MOVES = [(["CheckBox2", "CheckBox5", "RadioButton2"], (1, 0b10010), "Вы переместилися по Северому тунелю."),
         (["CheckBox5", "CheckBox7", "RadioButton5"], (4, 0b1010000), "Вы переместилися по Восточному тунелю.")]


def plain_picture(ratio, size, name):
    """The map after MOVES drawn the plain way at a ratio, by the test's own tool."""
    tool = os.environ.get("MAZEMAP_MAP_PICTURE", "")
    if not tool:
        raise unittest.SkipTest("MAZEMAP_MAP_PICTURE is not set (CMake sets it)")
    path = os.path.join(harness.artefact_dir(), name + "-plain.png")
    moves = ["%d:%d" % taken for _, taken, _ in MOVES]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run([tool, repr(ratio), str(size[0]), str(size[1]), path, *moves], check=True, env=env, timeout=60)
    with Image.open(path) as image:
        return image.convert("RGB")


def walk_and_save(session, window, moves):
    """Makes the moves, waits for the map to settle, saves it; returns the screen and 1.bmp's bytes.
    Without moves the save goes by the keyboard, which reaches it on any screen."""
    for clicks, _, message in moves:
        dialog, _ = harness.make_move(session, window, clicks)
        session.key(dialog, "Return")
        session.wait_for_no_dialog()
    harness.poll("the map to settle", lambda: session.client_image(window).tobytes()
                 == session.client_image(window).tobytes(), 10)
    screen = session.client_image(window)
    path = os.path.join(session.workdir, "1.bmp")
    if moves:
        session.click_named(window, "Button1")
    else:
        session.key(window, "shift+Tab")
        session.key(window, "Return")
    harness.poll("1.bmp", lambda: os.path.exists(path) and os.path.getsize(path) > 0, 20)

    def complete():
        with open(path, "rb") as f:
            data = f.read()
        return data if len(data) >= 54 and len(data) >= int.from_bytes(data[2:6], "little") else None
    return screen, harness.poll("1.bmp to be complete", complete, 20)


# The bevel's dark side.
SHADOW = (160, 160, 160)


class ScaledMapTest(unittest.TestCase):
    def session_at(self, env=None, moves=MOVES, **scaling):
        """The screen after the moves, 1.bmp's bytes and the ratio the screen has."""
        with harness.Session(**scaling) as session:
            session.env.update(env or {})
            session.start_program()
            window = session.wait_for_main_window()
            screen, saved = walk_and_save(session, window, moves)
            session.close_window(window)
            self.assertEqual(session.wait_for_exit(), 0)
            return screen, saved, session.ratio

    def test_the_map_is_drawn_at_the_screens_pixels_and_saved_at_ratio_1(self):
        at_one = None
        # Qt's scale factors, and a desktop's font resolution set in the X resources as
        # desktops set it for 104 % and 125 %, which Qt 6 takes as a ratio of dpi / 96.
        cases = [("scale-1", {"scale": 1}), ("scale-1.25", {"scale": 1.25}), ("scale-2", {"scale": 2}),
                 ("xft-dpi-100", {"xft_dpi": 100}), ("xft-dpi-120", {"xft_dpi": 120})]
        for case, scaling in cases:
            name = "map-at-" + case
            with self.subTest(case):
                screen, saved, ratio = self.session_at(**scaling)
                screen.save(os.path.join(harness.artefact_dir(), name + ".png"))
                # The chart at the client's top-left, its edges each rounded to a device pixel.
                size = (round(harness.CHART[2] * ratio), round(harness.CHART[3] * ratio))
                shown = screen.crop((0, 0) + size)
                plain = plain_picture(ratio, size, name)
                box = ImageChops.difference(shown, plain).getbbox()
                if box is not None:
                    shown.save(os.path.join(harness.artefact_dir(), name + "-screen.png"))
                self.assertIsNone(box, "the screen differs from the plain drawing in %r" % (box,))
                # The file is the picture at ratio 1 on every screen.
                if at_one is None:
                    at_one = saved
                self.assertEqual(saved, at_one)

    def test_a_desktops_font_resolution_scales_the_map_and_leaves_the_file_alone(self):
        # A desktop's 120 dots per inch without Qt's own scaling: the form scales
        # itself by its font's line height. The east column lies beyond the
        # window then, so the start's map is saved by the keyboard.
        _, at_one, _ = self.session_at(moves=[])
        screen, saved, _ = self.session_at(env={"QT_FONT_DPI": "120", "QT_ENABLE_HIGHDPI_SCALING": "0"}, moves=[])
        screen.save(os.path.join(harness.artefact_dir(), "map-at-font-dpi-120.png"))
        # The form grew with its font, the map with it: its bevel's dark right
        # column, and the plot's black frame before it, lie past the layout's 641 pixels.
        row = [screen.getpixel((x, 300))[:3] for x in range(screen.width)]
        self.assertEqual(row[harness.CHART[2] - 1], harness.BUTTON_FACE)
        bevel = row.index(SHADOW, harness.CHART[2])
        self.assertIn((0, 0, 0), row[harness.CHART[2]:bevel])
        self.assertEqual(saved, at_one)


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
