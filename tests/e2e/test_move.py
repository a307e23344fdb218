"""One move through the real window: the user ticks north and east, picks the
north tunnel and presses "перейти"."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import GREEN, RED, WHITE, YELLOW  # noqa: E402

NORTH_AND_EAST_BY_NORTH = ["CheckBox2", "CheckBox5", "RadioButton2"]
NORTH_MESSAGE = "Вы переместилися по Северому тунелю."
SQUARE_INSIDE = 39  # a room marker is 41 x 41 pixels with a one pixel black border


def start_room_problems(chart):
    problems = []
    yellow = harness.colour_box(chart, YELLOW)
    if yellow is None:
        return ["no yellow room"]
    if (yellow[2] - yellow[0], yellow[3] - yellow[1]) != (SQUARE_INSIDE, SQUARE_INSIDE):
        problems.append("yellow room is %r, not %d x %d inside" % (yellow, SQUARE_INSIDE, SQUARE_INSIDE))
    for name, colour in (("green", GREEN), ("red", RED)):
        if harness.colour_box(chart, colour) is not None:
            problems.append("a %s arrow before any move" % name)
    return problems


def north_move_problems(chart):
    """What is wrong with the map after the first move; empty when it looks right:
    a white room with a green arrow up and a red arrow to the right, and the
    yellow room one grid step (about 40 pixels) above it."""
    problems = []
    yellow = harness.colour_box(chart, YELLOW)
    if yellow is None:
        return ["no yellow room"]
    if (yellow[2] - yellow[0], yellow[3] - yellow[1]) != (SQUARE_INSIDE, SQUARE_INSIDE):
        problems.append("yellow room is %r" % (yellow,))
    cx, cy = (yellow[0] + yellow[2]) // 2, (yellow[1] + yellow[3]) // 2
    # The white room lies below; look only there, away from the chart's light bevel.
    below = chart.crop((cx - 30, cy + 10, cx + 31, cy + 80))
    white = harness.colour_box(below, WHITE)
    if white is None:
        return problems + ["no white room below the yellow one"]
    white = (white[0] + cx - 30, white[1] + cy + 10, white[2] + cx - 30, white[3] + cy + 10)
    # The yellow room was added later and lies on top, so it may hide the white
    # room's top row or two; its centre follows from its bottom edge.
    if white[2] - white[0] != SQUARE_INSIDE or not SQUARE_INSIDE - 3 <= white[3] - white[1] <= SQUARE_INSIDE:
        problems.append("white room is %r" % (white,))
    wx, wy = (white[0] + white[2]) // 2, white[3] - 1 - SQUARE_INSIDE // 2
    if abs(wx - cx) > 1 or not 36 <= wy - cy <= 44:
        problems.append("white room centre %r is not one step below the yellow one %r" % ((wx, wy), (cx, cy)))

    green = harness.colour_box(chart, GREEN)
    if green is None:
        problems.append("no green arrow")
    else:
        # From the white room's centre 25 units up: about 18 pixels, lines 4 wide, head 10 wide.
        if not (green[0] >= wx - 8 and green[2] <= wx + 9 and green[1] <= wy - 14 and green[3] <= wy + 4):
            problems.append("green arrow %r does not point up from %r" % (green, (wx, wy)))
    red = harness.colour_box(chart, RED)
    if red is None:
        problems.append("no red arrow")
    else:
        # From the centre 20 units to the right: about 19 pixels.
        if not (red[0] >= wx - 4 and red[2] >= wx + 15 and red[1] >= wy - 8 and red[3] <= wy + 9):
            problems.append("red arrow %r does not point right from %r" % (red, (wx, wy)))
    return problems


class MoveTest(unittest.TestCase):
    def test_typical_move(self):
        # Under Wine the map is looked at and what a screen reader hears is skipped.
        with harness.Session(accessibility=not harness.under_wine()) as session:
            session.start_program()
            window = session.wait_for_main_window()
            origin = session.client_rect(window).as_tuple()[:2]
            title = harness.application_title(harness.program_path())

            with self.subTest("the start map"):
                self.check_map(session, window, "start", start_room_problems)

            dialog, dialog_title = harness.make_move(session, window, NORTH_AND_EAST_BY_NORTH)
            self.assertEqual(dialog_title, title)
            self.assertEqual(session.window_title(dialog), title)

            with self.subTest("the box and the controls as a screen reader hears them"):
                tree = harness.wait_for_dialog_tree(session)
                self.assertEqual(harness.dialog_texts(tree), [NORTH_MESSAGE])
                captions = [caption for caption, _ in harness.CONTROLS.values()]
                buttons = [n["name"] for n in tree if n["role"] == harness.BUTTON and n["name"] not in captions]
                self.assertEqual(buttons, ["OK"])
                # While the box is open the boxes are already unticked, the tunnel still picked.
                states = {name: node["states"] for name, node in harness.controls_by_place(tree, origin).items()}
                self.assertEqual(sorted(name for name, st in states.items() if "checked" in st), ["RadioButton2"])
            session.screenshot("move-message-box")

            with self.subTest("the map repaints while the box is open"):
                # The centred box hides part of the map; the user moves it aside to look.
                session.run(["xdotool", "windowmove", str(dialog), "960", "760"])
                self.check_map(session, window, "under-box", north_move_problems)

            session.key(dialog, "Return")
            session.wait_for_no_dialog()
            self.assertTrue(session.is_running())

            with self.subTest("the controls after the box, as a screen reader hears them"):
                tree = session.accessible_tree()
                self.assertEqual([n["name"] for n in tree if "checked" in n["states"]], [],
                                 "after the box is closed nothing is ticked or picked")
                self.assertEqual([n["name"] for n in tree if "focused" in n["states"]], ["перейти"])

            with self.subTest("the map after the move"):
                self.check_map(session, window, "after", north_move_problems)

    def check_map(self, session, window, name, problems_of):
        """Waits for the chart to look right; keeps its picture either way."""
        last = []

        def right(chart):
            last[:] = [chart]
            return not problems_of(chart)
        try:
            session.wait_for_image("the map (%s)" % name, window, harness.CHART, right)
        except harness.HarnessError:
            pass
        finally:
            if last:
                last[0].save(os.path.join(harness.artefact_dir(), "move-%s-map.png" % name))
        self.assertEqual(problems_of(last[0]), [])

    def test_message_box_is_modal(self):
        with harness.Session() as session:
            session.start_program()
            window = session.wait_for_main_window()
            dialog, _ = harness.make_move(session, window, NORTH_AND_EAST_BY_NORTH)
            # Only the box takes input: a click on "выход" does nothing while it is open.
            session.click_named(window, "Button2")
            session.key(dialog, "Return")
            session.wait_for_no_dialog()
            self.assertTrue(session.is_running(), "a click on the main window went through the modal box")

    # The outer frame, title bar included, is what stands in the middle.
    def test_message_box_is_centred_on_the_screen(self):
        with harness.Session() as session:
            session.start_program()
            window = session.wait_for_main_window()
            dialog, _ = harness.make_move(session, window, NORTH_AND_EAST_BY_NORTH)
            screen_centre = (harness.SCREEN_WIDTH / 2, harness.SCREEN_HEIGHT / 2)
            last = []

            # The box centres itself again once the window manager has framed it,
            # which on a busy machine can come a moment after it shows.
            def centred():
                outer = session.outer_rect(dialog)
                last[:] = [outer]
                centre = (outer.x + outer.width / 2, outer.y + outer.height / 2)
                return abs(centre[0] - screen_centre[0]) <= 1 and abs(centre[1] - screen_centre[1]) <= 1
            try:
                harness.poll("the box centred on the screen", centred, harness.WINDOW_TIMEOUT)
            except harness.HarnessError:
                self.fail("outer box %r, not centred on the screen" % (last[0],))


if __name__ == "__main__":
    harness.main()
