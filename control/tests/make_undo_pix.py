#!/usr/bin/env python3
"""Writes the expected pictures of the undo list tests (pix/undo_*.pix).

Every picture is laid out here by hand from the pop-up's layout rules: a
one-pixel black border on button face, margins of 2, the list (one-pixel
black border, 140 wide, rows of 13 in the bold 8-point face: 7 apart,
each ink pixel doubled) with the items at x 2, the selected ones white on
the highlight, then 3 pixels and the caption (142 by 26, sunken edge), its
text bold and centred on one line. When the items pass the rows, the
list's vertical bar takes the right 16 pixels of those 140. Only the glyph shapes are read, from
the face's table. Run it again after changing a picture's description.
"""
from pix_picture import Picture

STEPS = ["Move", "Rotate", "Scale", "Delete", "Copy", "Mirror"]
ROW, WIDTH = 13, 140


def undo_picture(name, comment, selected, caption, rows=4, steps=STEPS):
    list_h = rows * ROW + 2
    caption_top = 2 + list_h + 3
    p = Picture(1 + 2 + WIDTH + 2 + 2 + 1, 1 + caption_top + 2 * ROW + 2 + 1, "f")
    p.ring(0, 0, p.w, p.h, "#", "#")
    # The list: client from (4, 4) in the window's pixels.
    lx, ly = 1 + 2, 1 + 2
    p.ring(lx, ly, lx + WIDTH + 2, ly + list_h, "#", "#")
    cx, cy = lx + 1, ly + 1
    bar = len(steps) > rows
    inside = WIDTH - 16 if bar else WIDTH
    p.rect(cx, cy, cx + inside, cy + rows * ROW, ".")
    for row, step in enumerate(steps[:rows]):
        top = cy + row * ROW
        ink = "#"
        if row < selected:
            p.rect(cx, top, cx + inside, top + ROW, "h")
            ink = "."
        p.text(cx + 2, top, step, ink, (cx, top, cx + inside, top + ROW), bold=True)
    if bar:
        p.vscroll_bar(cx + inside, cy, rows * ROW, len(steps), rows, 0)
    # The caption: sunken edge, text centred in the whole rectangle.
    x0, y0 = 1 + 2, 1 + caption_top
    x1, y1 = x0 + WIDTH + 2, y0 + 2 * ROW
    p.ring(x0, y0, x1, y1, "s", ".")
    width = 7 * len(caption)
    p.text(x0 + (x1 - x0 - width) // 2, y0 + (y1 - y0 - ROW) // 2, caption, "#", (x0, y0, x1, y1), bold=True)
    p.write(name, comment)


undo_picture("undo_empty.pix", "an empty list of one row", 0, "None", rows=1, steps=[])
undo_picture("undo_none.pix", "nothing selected, the bar for six steps in four rows", 0, "None")
undo_picture("undo_one.pix", "the most recent step selected, undo texts", 1, "Undo 1 action")
undo_picture("undo_several.pix", "three steps selected, undo texts", 3, "Undo 3 actions")
undo_picture("redo_one.pix", "the most recent step selected, redo texts", 1, "Redo 1 action")
undo_picture("redo_several.pix", "three steps selected, redo texts", 3, "Redo 3 actions")
