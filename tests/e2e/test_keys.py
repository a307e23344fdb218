"""The real window with the keyboard alone: a refusal, a whole move, a save that
fails and one that works, and the exit, each step read as a screen reader reads
it (name, role, state, each box's text, each tunnel's direction); and the focus
drawn after each Tab."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import BUTTON, GREEN  # noqa: E402

# What the screen reader names each control; a tunnel's name holds its direction.
CAPTION = harness.ACCESSIBLE_NAMES
ROLES = {"Button": (BUTTON,), "CheckBox": ("check box",), "RadioButton": ("radio button",)}
# Tab from "выход": the ten boxes and three buttons; no tunnel is picked yet.
TAB_CYCLE = ["CheckBox%d" % k for k in range(1, 9)] + ["Button3", "CheckBox9", "CheckBox10", "Button1", "Button2"]
SOUTH_EAST_MESSAGE = "Вы переместилися по Юго-восточному тунелю."
NO_TUNNEL = "Невыбрали тунель"
SAVE_ERROR = "Cannot create file 1.bmp."


def kind(name):
    return name.rstrip("0123456789")


def bitmap_size(path):
    """The size of the picture in the file once it can be read whole, else None."""
    try:
        with harness.Image.open(path) as image:
            image.load()
            return image.size
    except (OSError, SyntaxError):
        return None


def region(image, name, without=None, ratio=1):
    """The picture of a control's place on a screen of that ratio; with without, the
    part that the other control's place covers is blanked (the compass's rows overlap
    by a pixel, and a control shows through where its neighbour draws nothing)."""
    left, top, right, bottom = harness.on_screen(harness.CONTROLS[name][1], ratio)
    picture = image.crop((left, top, right, bottom))
    if without:
        o_left, o_top, o_right, o_bottom = harness.on_screen(harness.CONTROLS[without][1], ratio)
        box = (max(o_left, left) - left, max(o_top, top) - top, min(o_right, right) - left, min(o_bottom, bottom) - top)
        if box[0] < box[2] and box[1] < box[3]:
            picture.paste((255, 0, 255), box)
    return picture


class KeyboardTest(unittest.TestCase):
    def test_every_control_is_read_with_its_role_and_every_tunnel_with_its_direction(self):
        with harness.Session(accessibility=True) as session:
            session.start_program()
            window = session.wait_for_main_window()
            tree = session.accessible_tree()
            found = harness.controls_by_place(tree, session.client_rect(window).as_tuple()[:2])
            self.assertEqual(sorted(found), sorted(harness.CONTROLS))
            for name, node in found.items():
                with self.subTest(name):
                    self.assertIn(node["role"], ROLES[kind(name)])
                    self.assertEqual(node["name"], CAPTION[name])
                    if kind(name) == "RadioButton":
                        self.assertTrue(node["name"].startswith(CAPTION[name.replace("RadioButton", "CheckBox")]))
                        self.assertEqual(node["description"], "")
                        self.assertNotIn("checked", node["states"])
                    if kind(name) != "Button":
                        self.assertIn("focusable", node["states"])
            self.assertIn(harness.wait_for_focused(session, CAPTION["Button2"])["role"], (BUTTON,))

    def test_refusal_move_saves_and_exit_from_the_keyboard_alone(self):
        # At scale 1, and at Qt's scale 2 on a screen that the window fits at that scale.
        for scale, screen in ((None, (harness.SCREEN_WIDTH, harness.SCREEN_HEIGHT)), (2, (2560, 1440))):
            with self.subTest(scale=scale):
                self.refusal_move_saves_and_exit_from_the_keyboard_alone(scale, screen)

    def refusal_move_saves_and_exit_from_the_keyboard_alone(self, scale, screen):
        with harness.Session(accessibility=True, scale=scale, screen=screen) as session:
            session.start_program()
            window = session.wait_for_main_window()
            harness.wait_for_focused(session, CAPTION["Button2"])

            # Tab along the boxes to "перейти"; the tunnels are no stops yet.
            for name in TAB_CYCLE[:9]:
                session.key(window, "Tab")
                node = harness.wait_for_focused(session, CAPTION[name])
                self.assertIn(node["role"], ROLES[kind(name)])
            # Space presses the focused button as Enter does.
            self.expect_box(session, window, NO_TUNNEL, key="space")
            harness.wait_for_focused(session, CAPTION["Button3"])

            # Back to "юго-восточный", tick it, and Up from "перейти" onto its tunnel.
            session.key(window, "shift+Tab")
            harness.wait_for_focused(session, CAPTION["CheckBox8"])
            session.key(window, "space")
            harness.poll("the box to be ticked", lambda: "checked" in harness.wait_for_focused(
                session, CAPTION["CheckBox8"])["states"], 10, interval=0.2)
            session.key(window, "Tab")
            harness.wait_for_focused(session, CAPTION["Button3"])
            before = session.client_image(window)
            session.key(window, "Up")
            tunnel = harness.wait_for_focused(session, CAPTION["RadioButton8"])
            self.assertEqual(tunnel["role"], "radio button")
            self.assertEqual(tunnel["name"], "юго-восточный тунель")
            self.assertIn("checked", tunnel["states"])
            ratio = session.ratio
            tunnel_box = harness.on_screen(harness.CONTROLS["RadioButton8"][1], ratio)
            picked = session.wait_for_image(
                "the tunnel picked and focused", window,
                (tunnel_box[0], tunnel_box[1], tunnel_box[2] - tunnel_box[0], tunnel_box[3] - tunnel_box[1]),
                lambda image: image.tobytes() != region(before, "RadioButton8", ratio=ratio).tobytes())
            picked.save(os.path.join(harness.artefact_dir(), "keys-tunnel-picked.png"))

            session.key(window, "Tab")
            harness.wait_for_focused(session, CAPTION["Button3"])
            self.expect_box(session, window, SOUTH_EAST_MESSAGE)
            harness.wait_for_focused(session, CAPTION["Button3"])
            tree = session.accessible_tree()
            self.assertEqual([n["name"] for n in tree if "checked" in n["states"]], [],
                             "after the move nothing is ticked or picked")
            chart = harness.on_screen(harness.CHART, session.ratio)
            session.wait_for_image("the green arrow of the move", window, (0, 0, chart[2], chart[3]),
                                   lambda chart: harness.colour_box(chart, GREEN) is not None)
            session.client_image(window, "keys-after-move")

            # On to "сохранить карту" past the feature boxes. With a folder in
            # the way Enter shows the error box; without it Enter saves.
            for name in ("CheckBox9", "CheckBox10", "Button1"):
                session.key(window, "Tab")
                harness.wait_for_focused(session, CAPTION[name])
            path = os.path.join(session.workdir, "1.bmp")
            os.mkdir(path)
            self.expect_box(session, window, SAVE_ERROR)
            harness.wait_for_focused(session, CAPTION["Button1"])
            os.rmdir(path)
            session.key(window, "Return")
            self.assertEqual(harness.poll("1.bmp to be written", lambda: bitmap_size(path), 20), (641, 505))

            session.key(window, "Tab")
            harness.wait_for_focused(session, CAPTION["Button2"])
            session.key(window, "Return")
            self.assertEqual(session.wait_for_exit(), 0)

    def expect_box(self, session, window, text, key="Return"):
        """Enter (or the key given) on the focused button opens an alert with the text; Enter closes it."""
        session.key(window, key)
        dialog, _ = session.wait_for_dialog()
        tree = harness.wait_for_dialog_tree(session)
        alerts = [n for n in tree if n["role"] == "alert"]
        self.assertEqual(len(alerts), 1, "the box is no alert: %r" % [n["role"] for n in tree if n["depth"] == 1])
        self.assertEqual(harness.dialog_texts(tree), [text])
        ok = [n for n in tree if n["role"] == BUTTON and n["name"] == "OK"]
        self.assertEqual(len(ok), 1)
        self.assertIn("focused", ok[0]["states"])
        session.key(dialog, "Return")
        session.wait_for_no_dialog()
        self.assertTrue(session.is_running())

    def test_the_focus_is_drawn_after_each_tab(self):
        with harness.Session() as session:
            session.start_program()
            window = session.wait_for_main_window()
            # Every control as it looks without the focus; "выход" has it at start.
            unfocused = session.client_image(window, "keys-focus-start")
            previous = "Button2"
            for step, name in enumerate(TAB_CYCLE, 1):
                with self.subTest(step=step, focus=name):
                    session.key(window, "Tab")
                    picture = self.wait_for_focus_picture(session, window, name, unfocused, step)
                    if step == 1:
                        self.assertNotEqual(region(picture, "Button2").tobytes(),
                                            region(unfocused, "Button2").tobytes(),
                                            "at start nothing marks the button that Enter presses")
                        # Its look without the focus is known only now.
                        left, top, _, _ = harness.CONTROLS["Button2"][1]
                        unfocused.paste(region(picture, "Button2"), (left, top))
                    self.assertNotEqual(region(picture, name).tobytes(), region(unfocused, name).tobytes(),
                                        "no focus drawn")
                    self.assertEqual(changed_besides(picture, unfocused, name), [],
                                     "still drawn as focused after the focus left " + previous)
                    previous = name

    def wait_for_focus_picture(self, session, window, name, unfocused, step):
        """The window once it shows the focus on this control alone (repainting
        comes a moment after the key), or as it was when the wait ran out."""
        last = []

        def settled():
            picture = session.client_image(window)
            last[:] = [picture]
            if region(picture, name).tobytes() == region(unfocused, name).tobytes():
                return None
            # At the first Tab "выход" changes too: it leaves the look it has at start.
            expected = ["Button2"] if step == 1 else []
            return picture if changed_besides(picture, unfocused, name) == expected else None
        try:
            harness.poll("the focus on " + name, settled, 10, interval=0.1)
        except harness.HarnessError:
            pass
        last[0].save(os.path.join(harness.artefact_dir(), "keys-focus-%02d.png" % step))
        return last[0]


def changed_besides(picture, unfocused, name):
    """The controls other than name that do not look as they do unfocused."""
    return [other for other in harness.CONTROLS if other != name
            and region(picture, other, name).tobytes() != region(unfocused, other, name).tobytes()]


if __name__ == "__main__":
    harness.main()
