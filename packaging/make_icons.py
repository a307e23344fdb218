#!/usr/bin/python3
"""Draws the program's icons: app/icons/mazemap-16.png, -48.png and -256.png.

The picture is a small piece of maze map as the program draws it: white rooms,
a blue fountain room, a black exit room and the yellow current room, joined by
green passages (the way taken) and red ones (passages left behind). Every size
is drawn from the same plan on a 16-unit grid, in the 16 colours of the classic
VGA palette, so the large icons match the 16 x 16 one pixel for unit.

Run it from anywhere: /usr/bin/python3 packaging/make_icons.py
"""

import os
import sys

from PIL import Image

# The classic 16-colour VGA palette, in its usual order.
VGA = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x00, 0x00, 0xAA),  # 1 blue
    (0x00, 0xAA, 0x00),  # 2 green
    (0x00, 0xAA, 0xAA),  # 3 cyan
    (0xAA, 0x00, 0x00),  # 4 red
    (0xAA, 0x00, 0xAA),  # 5 magenta
    (0xAA, 0x55, 0x00),  # 6 brown
    (0xAA, 0xAA, 0xAA),  # 7 light grey
    (0x55, 0x55, 0x55),  # 8 dark grey
    (0x55, 0x55, 0xFF),  # 9 light blue
    (0x55, 0xFF, 0x55),  # 10 light green
    (0x55, 0xFF, 0xFF),  # 11 light cyan
    (0xFF, 0x55, 0x55),  # 12 light red
    (0xFF, 0x55, 0xFF),  # 13 light magenta
    (0xFF, 0xFF, 0x55),  # 14 yellow
    (0xFF, 0xFF, 0xFF),  # 15 white
]
BLACK, GREEN, RED, LIGHT_GREY, DARK_GREY, LIGHT_BLUE, YELLOW, WHITE = 0, 2, 4, 7, 8, 9, 14, 15

# Rooms are 3 x 3 units with their top-left corner at 1, 6 or 11 on each axis,
# so two neighbouring rooms leave a 2-unit gap for the passage between them.
ROOM_ORIGIN = (1, 6, 11)

# (column, row, colour) with row 0 at the top.
ROOMS = [
    (0, 0, WHITE),
    (1, 0, WHITE),
    (1, 1, LIGHT_BLUE),
    (2, 1, WHITE),
    (2, 2, YELLOW),
    (0, 2, BLACK),
]

# (from room, to room, colour); the green ones are the way walked so far.
PASSAGES = [
    ((0, 0), (1, 0), GREEN),
    ((1, 0), (1, 1), GREEN),
    ((1, 1), (2, 1), GREEN),
    ((2, 1), (2, 2), GREEN),
    ((0, 0), (0, 1), RED),
    ((1, 1), (0, 2), RED),
    ((2, 1), (2, 0), RED),
]


def room_centre(column, row):
    """The unit at the middle of a room's place, whether a room is there or not."""
    return ROOM_ORIGIN[column] + 1, ROOM_ORIGIN[row] + 1


def draw(size):
    scale = size // 16
    assert scale * 16 == size, "sizes are multiples of 16"
    image = Image.new("P", (size, size), LIGHT_GREY)
    image.putpalette([c for rgb in VGA for c in rgb])
    pixels = image.load()

    def fill(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(size, y1)):
            for x in range(max(0, x0), min(size, x1)):
                pixels[x, y] = colour

    # A dark frame so the light icon keeps its edge on a light panel.
    fill(0, 0, size, scale, DARK_GREY)
    fill(0, size - scale, size, size, DARK_GREY)
    fill(0, 0, scale, size, DARK_GREY)
    fill(size - scale, 0, size, size, DARK_GREY)

    # Passages first, so the rooms cover their ends. A passage is a square brush
    # dragged from one room's centre to the other's: one unit wide on the small
    # icons, half a unit on the large one.
    width = scale if scale <= 4 else scale // 2
    for a, b, colour in PASSAGES:
        (ux0, uy0), (ux1, uy1) = room_centre(*a), room_centre(*b)
        if b not in [(c, r) for c, r, _ in ROOMS]:
            # A passage into the unknown stops where the next room would begin.
            ux1 = ux0 + (ux1 - ux0) * 3 // 5
            uy1 = uy0 + (uy1 - uy0) * 3 // 5
        # The pixels at the middle of the two end units.
        x0, y0 = ux0 * scale + scale // 2, uy0 * scale + scale // 2
        x1, y1 = ux1 * scale + scale // 2, uy1 * scale + scale // 2
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            cx = x0 + (x1 - x0) * i // steps
            cy = y0 + (y1 - y0) * i // steps
            fill(cx - width // 2, cy - width // 2, cx - width // 2 + width, cy - width // 2 + width, colour)

    for column, row, colour in ROOMS:
        x0, y0 = ROOM_ORIGIN[column] * scale, ROOM_ORIGIN[row] * scale
        x1, y1 = x0 + 3 * scale, y0 + 3 * scale
        fill(x0, y0, x1, y1, colour)
        if scale > 1:
            # Large rooms get a dark outline, as a marker square has on the map.
            edge = max(1, scale // 8)
            fill(x0, y0, x1, y0 + edge, BLACK)
            fill(x0, y1 - edge, x1, y1, BLACK)
            fill(x0, y0, x0 + edge, y1, BLACK)
            fill(x1 - edge, y0, x1, y1, BLACK)
    return image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "app", "icons")
    os.makedirs(out, exist_ok=True)
    for size in (16, 48, 256):
        path = os.path.normpath(os.path.join(out, "mazemap-%d.png" % size))
        # bits=4 keeps the palette at 16 entries.
        draw(size).save(path, optimize=False, bits=4)
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
