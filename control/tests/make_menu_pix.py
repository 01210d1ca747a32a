#!/usr/bin/env python3
"""Writes the expected picture of the toolbar menu (pix/frame_menu.pix).

Laid out by hand from the pop-up menu's rules: a one-pixel black frame on
the menu colour (button face), items 18 high with their text in the 6x13
face 16 from the left and 2 below the item's top (an "&" underlines the
next letter on the cell's last row), 16 pixels right of the widest text; a
checked item's 7 by 7 mark at (4, 5) of the item; a separator 8 high with
a shadow line at 3 and a highlight line at 4; the item under the mouse on
the highlight colour in white. Run it again after changing the picture.
"""
from pix_picture import Picture

CHECK = ["......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."]
# (text, checked); None a separator.
ITEMS = [("Lines", True), ("Shapes", False), None, ("&Toolbars...", False), ("&Customize...", False)]
LIT = 1


def shown(text):
    return text.replace("&", "")


width = max(6 * len(shown(t)) for t, _ in filter(None, ITEMS)) + 16 + 16 + 2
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
    text, checked = item
    ink = "#"
    if n == LIT:
        p.rect(1, top, width - 1, top + 18, "h")
        ink = "."
    if checked:
        for y, row in enumerate(CHECK):
            for x, c in enumerate(row):
                if c == "#":
                    p.rect(4 + x, top + 5 + y, 5 + x, top + 6 + y, ink)
    p.text(16, top + 2, shown(text), ink)
    if "&" in text:
        at = text.index("&")
        p.rect(16 + 6 * at, top + 2 + 12, 16 + 6 * at + 6, top + 2 + 13, ink)
    top += 18
p.write("frame_menu.pix", "the toolbar menu, Shapes under the mouse")
