#!/usr/bin/env python3
"""Writes the expected pictures of the value set tests (pix/valueset_*.pix).

A 41 by 20 set without a border holding two 4 by 3 images (red, blue) in
2 columns with the default margins (2) and spacings (3): cells of 17 by 16
at (2, 2) and (22, 2), on the button face. A cell: window colour, a sunken
ring (shadow, highlight), a ring inside it (frame, face), the image centred
in the cell less 2. The selection: a 2-pixel highlight frame inside the
cell less 4 and, when focused, the inverted dots of the focus frame on the
cell less 3. Run it again after changing a picture's description.
"""
import pix_picture
from pix_picture import Picture

pix_picture.COLOURS.update({"r": "FF0000", "b": "0000FF"})
INVERTED = {".": "#", "#": "."}
CELLS = [(2, 2, 19, 18), (22, 2, 39, 18)]
IMAGES = ["r", "b"]


def cell(p, i):
    x0, y0, x1, y1 = CELLS[i]
    p.rect(x0, y0, x1, y1, ".")
    p.ring(x0, y0, x1, y1, "s", ".")
    p.ring(x0 + 1, y0 + 1, x1 - 1, y1 - 1, "#", "f")
    ix = x0 + 2 + (x1 - x0 - 4 - 4) // 2
    iy = y0 + 2 + (y1 - y0 - 4 - 3) // 2
    p.rect(ix, iy, ix + 4, iy + 3, IMAGES[i])


def marks(p, i, focused):
    x0, y0, x1, y1 = CELLS[i]
    if focused:
        l, t, r, b = x0 + 3, y0 + 3, x1 - 3, y1 - 3
        dots = [(x, t) for x in range(l, r, 2)] + [(x, b - 1) for x in range(l, r, 2)]
        dots += [(l, y) for y in range(t + 2, b - 1, 2)] + [(r - 1, y) for y in range(t + 2, b - 1, 2)]
        for x, y in dots:
            p.rows[y][x] = INVERTED[p.rows[y][x]]
    l, t, r, b = x0 + 4, y0 + 4, x1 - 4, y1 - 4
    for bar in ((l, t, r, t + 2), (l, b - 2, r, b), (l, t, l + 2, b), (r - 2, t, r, b)):
        p.rect(*bar, "h")


def picture(name, comment, selected=None, focused=False):
    p = Picture(41, 20, "f")
    for i in range(2):
        cell(p, i)
    if selected is not None:
        marks(p, selected, focused)
    p.write(name, comment)


picture("valueset_plain.pix", "two cells, nothing selected")
picture("valueset_unfocused.pix", "the first cell selected, not focused", 0)
picture("valueset_focused.pix", "the first cell selected and focused", 0, True)
picture("valueset_moved.pix", "the selection moved to the second cell, focused", 1, True)
