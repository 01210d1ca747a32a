#!/usr/bin/env python3
"""Writes the expected pictures of the selection bar tests (pix/select_*.pix).

A bar along the top of its frame, 10 buttons, 6 drawn: 132 by 42 (borders
6 left and right, 3 top and bottom, and the 2-pixel groove of
CBRS_BORDER_BOTTOM at rows 40 and 41). Buttons of 20 by 21 (digits of 6 by
13) from (6, 3), touching. A button: a sunken double ring (shadow and
highlight, frame and face), white inside, its number centred in the
button less 4, on the highlight when selected. A torn button keeps the
part right (first drawn) or left (last drawn) of a jagged black line of
3-pixel dashes at c + 0, -1, 0, +1 (c = centre - 2) or c + 0, +1, 0, -1
(c = centre + 2), the rest button face. The arrows: one 24 by 10 frame of
resources/arrows138.pix at (55, 28), the bar's inside
less a pixel, centred under the row. Run it again after changing a
picture's description.
"""
import pix_picture
from pix_picture import Picture

pix_picture.COLOURS.update({"w": "FFFFFF"})

BW, BH, LEFT, TOP = 20, 21, 6, 3
ARROWS_TOP = 28


def arrow_frames():
    path = pix_picture.HERE.parent / "resources" / "arrows138.pix"
    lines = [l for l in path.read_text().splitlines() if not l.startswith("//")]
    w, h = map(int, lines[0].split()[1:])
    names = {"000000": "#", "C0C0C0": "f", "808080": "s", "FFFFFF": "."}
    palette, rows = {}, []
    for l in lines[1:]:
        if len(l) == w:
            rows.append([palette[c] for c in l])
        else:
            key, value = l.split()
            palette[key] = names[value]
    return rows, w // 5, h


def button(p, x0, b, selected):
    y0, x1, y1 = TOP, x0 + BW, TOP + BH
    p.ring(x0, y0, x1, y1, "s", ".")
    p.ring(x0 + 1, y0 + 1, x1 - 1, y1 - 1, "#", "f")
    p.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, ".")
    label = str(b + 1)
    clip = (x0 + 4, y0 + 4, x1 - 4, y1 - 4)
    tx = clip[0] + (clip[2] - clip[0] - 6 * len(label)) // 2
    ty = clip[1] + (clip[3] - clip[1] - 13) // 2
    if selected:
        p.rect(max(tx, clip[0]), max(ty, clip[1]), min(tx + 6 * len(label), clip[2]), min(ty + 13, clip[3]), "h")
    p.text(tx, ty, label, "." if selected else "#", clip)


def tear(p, x0, left):
    c = BW // 2 + (-2 if left else 2)
    steps = [0, -1, 0, 1] if left else [0, 1, 0, -1]
    for k, y in enumerate(range(0, BH, 3)):
        x = c + steps[k % 4]
        for row in range(y, min(y + 3, BH)):
            cols = range(0, x) if left else range(x + 1, BW)
            for col in cols:
                p.rows[TOP + row][x0 + col] = "f"
            p.rows[TOP + row][x0 + x] = "#"


def bar(name, comment, first, selected, frame, visible=6):
    p = Picture(LEFT * 2 + BW * visible, 42, "f")
    p.rect(0, p.h - 2, p.w, p.h - 1, "s")
    p.rect(0, p.h - 1, p.w, p.h, ".")
    end = min(first + visible, 10)
    for b in range(first, end):
        x0 = LEFT + (b - first) * BW
        button(p, x0, b, b == selected)
        if b == first and first > 0:
            tear(p, x0, True)
        elif b == end - 1 and end < 10:
            tear(p, x0, False)
    if frame is not None:
        rows, fw, fh = arrow_frames()
        ax = LEFT + 1 + (visible * BW - fw) // 2
        for y in range(fh):
            for x in range(fw):
                p.rows[ARROWS_TOP + y][ax + x] = rows[y][frame * fw + x]
    p.write(name, comment)


bar("select_first.pix", "after construction: button 1 selected, the left end reached, button 6 torn", 0, 0, 2)
bar("select_middle.pix", "button 8 selected: buttons 3 to 8, both ends torn, both arrows usable", 2, 7, 0)
bar("select_last.pix", "button 10 selected: the right end reached, button 5 torn", 4, 9, 4)
bar("select_left_pressed.pix", "the left arrow held after scrolling from the middle", 1, 6, 1)
bar("select_right_pressed.pix", "the right arrow held from the start", 1, 1, 3)
bar("select_pressed_left.pix", "the right arrow held but the mouse off it", 1, 1, 0)
