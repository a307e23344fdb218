"""The window as it opens: caption, place and size, focus; arguments change nothing."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# Options that Qt or X11 programs usually honour; the program must ignore all of them.
ARGUMENT_CASES = [
    ("geometry-style-reverse", ["-geometry", "100x100+0+0", "-style", "windows", "-reverse", "--help", "foo"]),
    ("qt-window-options", ["-qwindowgeometry", "200x150+10+10", "-qwindowtitle", "другое", "-title", "x"]),
    ("other-platform", ["-platform", "offscreen"]),
    ("other-display", ["-display", ":12345", "-name", "other", "-session", "abc"]),
    ("plain-words", ["1.bmp", "карта", "--", "-"]),
]

# The 16 x 16 picture that the program carries as its icon; the window shows
# it alone, in ARGB, after its width and height.
ICON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "icons", "mazemap-16.png")



class StartTest(unittest.TestCase):
    def open_window(self, session, args=()):
        session.start_program(args)
        return session.wait_for_main_window()

    def test_opens_with_caption_place_and_size(self):
        with harness.Session() as session:
            window = self.open_window(session)
            self.assertEqual(session.window_title(window), harness.CAPTION)
            outer = session.outer_rect(window)
            self.assertEqual(outer.as_tuple(), harness.MAIN_OUTER,
                             "outer frame at %r, frame extents %r" % (outer, session.frame_extents(window)))
            self.assertTrue(session.is_running())

    def test_window_icon_is_the_program_icon(self):
        with harness.Session() as session:
            window = self.open_window(session)
            out = session.run(["xprop", "-id", str(window), "-f", "_NET_WM_ICON", "32x", " = $0+", "_NET_WM_ICON"])
            self.assertIn("=", out, "the window has no icon: %s" % out.strip())
            numbers = [int(n, 16) for n in out.split("=", 1)[1].replace(",", " ").split()]
            with harness.Image.open(ICON) as picture:
                rgba = picture.convert("RGBA")
            expected = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in rgba.getdata()]
            self.assertEqual(numbers, [rgba.width, rgba.height, *expected])

    def test_focus_at_start_is_on_exit_button(self):
        with harness.Session(accessibility=True) as session:
            self.open_window(session)
            tree = session.accessible_tree()
            focused = [node for node in tree if "focused" in node["states"]]
            self.assertEqual([(node["role"], node["name"]) for node in focused], [(harness.BUTTON, "выход")])
            # Nothing is ticked or picked yet.
            self.assertEqual([node["name"] for node in tree if "checked" in node["states"]], [])
            # A screen reader hears eight radio buttons and ten check boxes.
            roles = [node["role"] for node in tree]
            self.assertEqual(roles.count("radio button"), 8)
            self.assertEqual(roles.count("check box"), 10)
            self.assertEqual(sorted(node["name"] for node in tree if node["role"] == "radio button"),
                             sorted(harness.ACCESSIBLE_NAMES["RadioButton%d" % k] for k in range(1, 9)))

    def test_arguments_change_nothing(self):
        # The picture of the window without arguments is the reference for every case.
        with harness.Session() as session:
            window = self.open_window(session)
            reference = session.client_image(window, "start-no-arguments")

        for name, args in ARGUMENT_CASES:
            with self.subTest(name, args=args), harness.Session() as session:
                window = self.open_window(session, args)
                self.assertEqual(session.window_title(window), harness.CAPTION)
                self.assertEqual(session.outer_rect(window).as_tuple(), harness.MAIN_OUTER)
                image = session.client_image(window, "start-" + name)
                self.assertEqual(image.size, reference.size)
                self.assertIsNone(_difference_box(image, reference),
                                  "the window looks different with %r" % (args,))
                session.key(window, "Return")
                self.assertEqual(session.wait_for_exit(), 0)
                self.assertEqual(os.listdir(session.workdir), [])


def _difference_box(a, b):
    from PIL import ImageChops
    return ImageChops.difference(a, b).getbbox()


if __name__ == "__main__":
    harness.main()
