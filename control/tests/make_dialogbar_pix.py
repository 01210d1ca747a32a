#!/usr/bin/env python3
"""Writes the expected picture of the docked dialog bar (pix/dialogbar_*.pix).

A bar of 101 by 30 without border lines on the button face: its own
button at 0, section A (two buttons, sharing the line between them) at
26, section B (a button without a bitmap) at 76, buttons 24 by 22 at
y 4. Left of each section a highlight line 3 pixels left of it (28 high)
and a frame line just left of it (29 high), drawn before the buttons. A
button: a frame ring without its corners, inside it a raised ring
(highlight, shadow), a second shadow line inside the bottom and right, the
16 by 15 image at 3, 3. Run it again after changing the description.
"""
import pix_picture
from pix_picture import Picture

pix_picture.COLOURS.update({"r": "FF0000"})


def button(p, x, y, image):
    p.toolbar_button(x, y)
    if image:
        p.rect(x + 3, y + 3, x + 19, y + 18, image)


p = Picture(101, 30, "f")
for left in (26, 76):
    p.rect(left - 3, 0, left - 2, 28, ".")
    p.rect(left - 1, 0, left, 29, "#")
button(p, 0, 4, "r")
button(p, 26, 4, "r")
button(p, 49, 4, "r")
button(p, 76, 4, None)
p.write("dialogbar_docked.pix", "own button, section A of two, section B without image")
