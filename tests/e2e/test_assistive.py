"""The real window as assistive tools use it, through the accessibility bus
alone: a move made by at-spi's Toggle and Press actions, as switch access and
voice control make it; the map read as a screen reader reads it after moves,
a zoom and a scroll; the tunnels on a braille line; the window as a frame."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import BUTTON, GREEN, RED, YELLOW  # noqa: E402

NAME = harness.ACCESSIBLE_NAMES
BLUE = (0, 0, 255)
NORTH_MESSAGE = "Вы переместилися по Северому тунелю."
START_VIEW = "Видимая часть: x от -300 до 300, y от -300 до 300."


def states_by_name(tree, origin):
    return {name: node["states"] for name, node in harness.controls_by_place(tree, origin).items()}


def checked(tree, origin):
    return sorted(name for name, states in states_by_name(tree, origin).items() if "checked" in states)


def map_lines(session):
    return [line for line, _ in harness.chart_node(session.accessible_tree())["lines"]]


def wait_for_map_lines(session, check, what):
    """The map's lines once check(lines) holds: the reading follows a change a moment later."""
    return harness.poll(what, lambda: (lambda lines: lines if check(lines) else None)(map_lines(session)),
                        harness.WINDOW_TIMEOUT, interval=0.3)


def braille(node):
    """A control on a braille line as Orca builds it: the name (the description
    where there is none) and the role."""
    return "%s %s" % (node["name"] or node["description"], node["role"])


def speech(node):
    """What Orca says of a control: its name, its role and, after them, its description."""
    return " ".join(part for part in (node["name"], node["role"], node["description"]) if part)


class AssistiveTest(unittest.TestCase):
    def test_a_move_made_by_actions_is_the_move_the_screen_shows(self):
        with harness.Session(accessibility=True) as session:
            session.start_program()
            window = session.wait_for_main_window()
            origin = session.client_rect(window).as_tuple()[:2]

            # A refusal first: Toggle on "южный" and Press on the north tunnel do not match.
            session.do_action("check box", NAME["CheckBox7"], "Toggle")
            session.do_action("radio button", NAME["RadioButton2"], "Press")
            session.do_action(BUTTON, NAME["Button3"], "Press")
            session.wait_for_dialog()
            self.assertEqual(harness.dialog_texts(harness.wait_for_dialog_tree(session)),
                             ["Тунель несовпадает с направлением"])
            session.do_action(BUTTON, "OK", "Press")
            session.wait_for_no_dialog()
            session.do_action("check box", NAME["CheckBox7"], "Toggle")

            # The typical move: north and east, the north tunnel, and a fountain, by actions only.
            for name in ("CheckBox2", "CheckBox5", "CheckBox9"):
                session.do_action("check box", NAME[name], "Toggle")
            expected = ["CheckBox2", "CheckBox5", "CheckBox9", "RadioButton2"]
            harness.poll("the ticks to show", lambda: checked(session.accessible_tree(), origin) == expected,
                         harness.WINDOW_TIMEOUT, interval=0.3)
            session.do_action(BUTTON, NAME["Button3"], "Press")

            session.wait_for_dialog()
            tree = harness.wait_for_dialog_tree(session)
            self.assertEqual(harness.dialog_texts(tree), [NORTH_MESSAGE])
            # The program used the ticks: they are cleared, the tunnel still picked while the box is open.
            self.assertEqual(checked(tree, origin), ["RadioButton2"])
            chart = session.wait_for_image(
                "the fountain and both arrows", window, harness.CHART,
                lambda image: all(harness.colour_box(image, c) is not None for c in (BLUE, GREEN, RED, YELLOW)))
            chart.save(os.path.join(harness.artefact_dir(), "assistive-move.png"))
            blue = harness.colour_box(chart, BLUE)
            green = harness.colour_box(chart, GREEN)
            red = harness.colour_box(chart, RED)
            yellow = harness.colour_box(chart, YELLOW)
            self.assertLess(yellow[3], blue[1] + 5, "the new room lies above the fountain")
            self.assertLess(green[1], blue[1] + 20, "the green arrow points up from the fountain")
            self.assertGreater(red[2], blue[2] - 20, "the red arrow points right")

            session.do_action(BUTTON, "OK", "Press")
            session.wait_for_no_dialog()
            self.assertEqual(checked(session.accessible_tree(), origin), [])
            lines = wait_for_map_lines(session, lambda lines: lines[0].startswith("Текущая комната: x 0, y 53"),
                                       "the map read after the move")
            self.assertIn("На юге: синяя комната, фонтан.", lines)
            self.assertTrue(session.is_running())

    def test_the_map_is_read_after_moves_a_zoom_and_a_scroll(self):
        # At scale 1 and at Qt's scale 2, where the map is drawn at twice the pixels.
        for scale in (None, 2):
            with self.subTest(scale=scale):
                self.read_the_map_after_moves_a_zoom_and_a_scroll(scale)

    def read_the_map_after_moves_a_zoom_and_a_scroll(self, scale):
        with harness.Session(accessibility=True, scale=scale) as session:
            session.start_program()
            window = session.wait_for_main_window()
            tree = session.accessible_tree()
            chart = harness.chart_node(tree)
            self.assertEqual(chart["name"], harness.CHART_NAME)
            lines = [line for line, _ in chart["lines"]]
            self.assertEqual(lines[0], "Текущая комната: x 0, y 0, жёлтая комната.")
            self.assertEqual(lines[-1], START_VIEW)
            self.assertEqual(chart["description"], " ".join(lines))
            # Flat review finds the lines inside the map, one under the other.
            x, y, width, height = chart["extents"]
            tops = [box[1] for _, box in chart["lines"]]
            self.assertEqual(tops, sorted(tops))
            for line, box in chart["lines"]:
                self.assertTrue(x <= box[0] and box[0] + box[2] <= x + width and y <= box[1] < y + height, line)

            # Two moves: north, then east from there; the first room is a neighbour, with its passages.
            for clicks, message in ((["CheckBox2", "CheckBox5", "RadioButton2"], NORTH_MESSAGE),
                                    (["CheckBox5", "RadioButton5"], "Вы переместилися по Восточному тунелю.")):
                dialog, _ = harness.make_move(session, window, clicks)
                self.assertEqual(harness.dialog_texts(harness.wait_for_dialog_tree(session)), [message])
                session.key(dialog, "Return")
                session.wait_for_no_dialog()
            lines = wait_for_map_lines(session, lambda lines: lines[0].startswith("Текущая комната: x 42, y 53"),
                                       "the map read after two moves")
            self.assertIn("На юго-западе: белая комната.", lines)
            self.assertIn("На западе: белая комната.", lines)
            self.assertIn("Ходы из текущей комнаты не нарисованы.", lines)
            self.assertEqual(lines[-1], START_VIEW)

            # A zoom round the current room, then a scroll that takes it out of view.
            drag(session, window, 1, [(330, 180), (400, 230), (450, 260)])
            zoomed = wait_for_map_lines(session, lambda lines: lines[-1] != START_VIEW, "the map read after a zoom")
            self.assertTrue(zoomed[0].startswith("Текущая комната: x 42, y 53"))
            self.assertNotIn("Текущая комната за краем видимой части.", zoomed)
            drag(session, window, 3, [(160, 140), (360, 140), (560, 140)])
            scrolled = wait_for_map_lines(session, lambda lines: lines[-1] not in (START_VIEW, zoomed[-1]),
                                          "the map read after a scroll")
            self.assertIn("Текущая комната за краем видимой части.", scrolled)

            # A click gives the map the focus, where a screen reader's where-am-I reads it;
            # Tab goes on to "выход", and the click zoomed nothing.
            session.click(window, int(300 * session.ratio), int(300 * session.ratio))
            focused = harness.wait_for_focused(session, harness.CHART_NAME)
            self.assertEqual(focused["role"], "chart")
            self.assertEqual(map_lines(session)[-1], scrolled[-1])
            session.key(window, "Tab")
            harness.wait_for_focused(session, NAME["Button2"])

    def test_tunnels_differ_on_a_braille_line_and_the_window_is_a_frame(self):
        with harness.Session(accessibility=True) as session:
            session.start_program()
            window = session.wait_for_main_window()
            tree = session.accessible_tree()
            found = harness.controls_by_place(tree, session.client_rect(window).as_tuple()[:2])
            tunnels = [found["RadioButton%d" % k] for k in range(1, 9)]
            lines = [braille(node) for node in tunnels]
            self.assertEqual(len(set(lines)), 8, lines)
            for k, node in enumerate(tunnels, 1):
                direction = harness.CONTROLS["CheckBox%d" % k][0]
                with self.subTest(direction):
                    self.assertEqual(braille(node), direction + " тунель radio button")
                    # Speech says the direction once; the caption on screen is the tunnel's own.
                    self.assertEqual(speech(node).split().count(direction), 1, speech(node))
                    self.assertIn("Press", node["actions"])

            # As dogtail finds a program's window: a frame child of the application, by its name.
            frames = [node for node in tree if node["depth"] == 1]
            self.assertEqual([(n["role"], n["name"]) for n in frames], [("frame", harness.CAPTION)])
            self.assertIn("active", frames[0]["states"])


def drag(session, window, button, points):
    """Drags with a mouse button through points of the client area in the layout's
    pixels, as a person does; at a scale, through where they are on the screen."""
    client = session.client_rect(window)
    steps = []
    ratio = session.ratio
    for i, (x, y) in enumerate(points):
        steps += ["mousemove", "--sync", str(client.x + int(x * ratio)), str(client.y + int(y * ratio))]
        if i == 0:
            steps += ["mousedown", str(button)]
    session.run(["xdotool", *steps, "mouseup", str(button)])


if __name__ == "__main__":
    harness.main()
