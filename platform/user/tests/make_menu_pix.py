#!/usr/bin/env python3
"""Writes the expected pictures of the menu bar and of a pop-up with a
key column (pix/menu_*.pix), laid out by hand from the menus' rules.

Bar: a row 19 high on the menu colour (button face) under the caption's
last line (3-D face) and above the client area (white); each item 6
pixels of space, its text in the 6x13 face 3 below the bar's top, 6
pixels of space; an "&" underlines the next letter on the cell's last
row; a greyed item in grey; the open item on the highlight colour in
white.

Pop-up: a one-pixel black frame, items 18 high, text 16 from the left and
2 below the item's top; the text after a tab right-aligned 16 pixels in
from the right edge, its column as wide as the widest such text, 12 right
of the widest text before a tab; a pop-up item's 4 by 7 arrow 12 left of
the inside's right edge, 5 below the item's top; a separator 8 high with
a shadow line at 3 and a highlight line at 4. Run it again after changing
a picture.
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / "control/tests"))
import pix_picture  # noqa: E402
from pix_picture import Picture  # noqa: E402

pix_picture.HERE = HERE  # the pictures go to this folder's pix/

ARROW = ["#...", "##..", "###.", "####", "###.", "##..", "#..."]


def shown(text):
    return text.replace("&", "")


def label(p, x, y, text, ink):
    p.text(x, y, shown(text), ink)
    if "&" in text:
        at = text.index("&")
        p.rect(x + 6 * at, y + 12, x + 6 * at + 6, y + 13, ink)


# (text, greyed)
BAR = [("&File", False), ("&Edit", False), ("&View", True), ("&Help", False)]
BAR_WIDTH = 200


def bar(name, comment, lit):
    p = Picture(BAR_WIDTH, 21, "f")
    p.rect(0, 20, BAR_WIDTH, 21, ".")
    if lit >= 0:
        p.rect(0, 20, POPUP_WIDTH, 21, "#")  # the open pop-up's top edge
    x = 0
    for n, (text, greyed) in enumerate(BAR):
        w = 6 * len(shown(text)) + 12
        ink = "s" if greyed else "#"
        if n == lit:
            p.rect(x, 1, x + w, 20, "h")
            ink = "."
        label(p, x + 6, 1 + 3, text, ink)
        x += w
    p.write(name, comment)


POPUP_WIDTH = 142  # File's pop-up, the one below

bar("menu_bar.pix", "a bar of four items, the third greyed, under the caption's last line", -1)
bar("menu_bar_open.pix", "the same bar with File open", 0)

# (text, pop-up); None a separator.
ITEMS = [("&Open\tCtrl+O", False), ("Save &As...", False), ("&Recent", True), None, ("E&xit\tAlt+F4", False)]
LIT = 2


def parts(text):
    left, _, right = text.partition("\t")
    return left, right


left_width = max(6 * len(shown(parts(t)[0])) for t, _ in filter(None, ITEMS))
column = max(6 * len(parts(t)[1]) for t, _ in filter(None, ITEMS))
width = 2 + 16 + left_width + 12 + column + 16
height = 2 + sum(8 if i is None else 18 for i in ITEMS)
p = Picture(width, height, "f")
p.ring(0, 0, width, height, "#", "#")
top = 1
for n, item in enumerate(ITEMS):
    if item is None:
        p.rect(1, top + 3, width - 1, top + 4, "s")
        p.rect(1, top + 4, width - 1, top + 5, ".")
        top += 8
        continue
    text, popup = item
    left, right = parts(text)
    ink = "#"
    if n == LIT:
        p.rect(1, top, width - 1, top + 18, "h")
        ink = "."
    label(p, 16, top + 2, left, ink)
    if right:
        label(p, width - 1 - 16 - 6 * len(right), top + 2, right, ink)
    if popup:
        for y, row in enumerate(ARROW):
            for x, c in enumerate(row):
                if c == "#":
                    p.rect(width - 1 - 12 + x, top + 5 + y, width - 12 + x, top + 6 + y, ink)
    top += 18
p.write("menu_keys.pix", "a pop-up with a key column and a sub-menu, Recent lit")
