#!/usr/bin/env python3
"""Writes the expected pictures of the live colour and style boxes
(pix/combo_*.pix).

Laid out by hand from the combo box's drawing rules: a 120 by 25 box
(sunken 2-pixel edge, the field 19 high inside a 3-pixel frame, the 16-pixel
drop button with its 7, 5, 3, 1 arrow), the dialog's 6x13 face, and the
style box's dropped list (1-pixel frame, items 13 high, text 2 pixels in).
Only the glyph shapes are read, from the face's table. Run it again after
changing a picture's description below.
"""
from pix_picture import COLOURS, Picture

COLOURS.setdefault("r", "FF0000")

W, H = 120, 25
STYLES = ["Solid", "Dashed", "Dotted", "Dash Dot", "Dash Dot Dot", "Long Dash", "Long Dash Dot",
          "Short Dash", "Centre", "Hidden", "Phantom"]


def box():
    p = Picture(W, H)
    p.ring(0, 0, W, H, "s", ".")
    p.ring(1, 1, W - 1, H - 1, "#", "l")
    x0, x1 = W - 2 - 16, W - 2
    p.ring(x0, 2, x1, H - 2, "l", "#")
    p.ring(x0 + 1, 3, x1 - 1, H - 3, ".", "s")
    p.rect(x0 + 2, 4, x1 - 2, H - 4, "f")
    ax, ay = (x0 + x1) // 2 - 3, (2 + H - 2) // 2 - 2
    for i in range(4):
        p.rect(ax + i, ay + i, ax + 7 - i, ay + i + 1, "#")
    return p


# The colour box with red chosen: the owner draws the field's item
# (3, 3)-(101, 22); its sample square grown by one, the name 5 pixels
# right of it and 3 in, 1 down.
p = box()
p.ring(2, 2, 23, 23, "#", "#")
p.rect(3, 3, 22, 22, "r")
p.text(28 + 3, 3 + 1 + 3, "Red", "#", (28, 3, 101, 22))
p.write("combo_colour_field.pix", "colour box, red chosen, owner-drawn field")

# The style box with "Dashed" chosen: its own field, the text 2 in and
# centred in the field's 19 rows.
p = box()
p.text(3 + 2, 3 + 3, "Dashed", "#", (3, 3, 101, 22))
p.write("combo_style_field.pix", "style box, Dashed chosen, plain field")

# Its dropped list: every style on one 13-pixel row, "Dashed" highlighted.
p = Picture(W, 190)
p.ring(0, 0, W, 190, "#", "#")
for i, name in enumerate(STYLES):
    top = 1 + 13 * i
    ink = "#"
    if i == 1:
        p.rect(1, top, W - 1, top + 13, "h")
        ink = "."
    p.text(3, top, name, ink, (1, top, W - 1, top + 13))
p.write("combo_style_list.pix", "style box's dropped list, Dashed selected")
