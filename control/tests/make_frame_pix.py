#!/usr/bin/env python3
"""Writes the expected pictures of main frames made again from the
registry (pix/frame_reloaded_*.pix): a frame's docked toolbars and the
floating one in its floating frame; a captioned frame's toolbars.

Laid out by hand from the frame's rules. The frame: a 400 by 200 pop-up
without border; its children take their sides of what is left in the
order they were made: the top, bottom, left and right dock bars (made when
the frame is), then the status bar. A dock bar on the button face is as
thick as its rows of shown bars (none: 0); a bar stands where it was
docked, in its row. The status bar: 23 high, a groove on top (shadow,
highlight), inside borders of 2 a sunken pane (shadow top and left,
highlight bottom and right). What the frame leaves to a view is not
drawn by it ("?").

A toolbar (made as CBRS_TOP: a groove below it, whichever side it docks
on): borders of 6 along it and 3 across it, buttons of 24 by 22 sharing
their edges (in a column their heights, in a row their widths), a
separator 6 (less the shared line); buttons drawn as in the toolbar's
pictures. The test strips: image k of 16 by 15 a bar of the mark
colour over columns 3k + 1 to 3k + 3 and rows 2 to 12. A command's image
is its index among the non-zero ids of the category that knows it, the
categories searched from the last, and the one found is then searched
first ("Lines" 101, 102, -, 103; "Shapes" 104, 105, 101). A flyout marks
its button: three black pixels along 6 in from the bottom right corner,
the arrow's point below them.

The floating frame: a thick frame of 4 (3-D light and dark shadow,
highlight and shadow, two of border colour), the small caption (14 of
inactive caption, a face line below) with the bar's name in the bold
6x13 face 2 from the left, clipped 2 from the right, and the bar at the
top left of its client area; a captioned frame likewise, with the
caption 18 high and its text 2 below the caption's top. Run it again after
changing the pictures.
"""
import pix_picture
from pix_picture import Picture

LINES = [101, 102, 0, 103]
SHAPES = [104, 105, 101]


class Categories:
    """The frame's category table, searched from the last."""

    def __init__(self):
        self.table = [LINES, SHAPES]

    def image(self, command):
        for c in reversed(self.table):
            if command in c:
                self.table.remove(c)
                self.table.append(c)
                return [i for i in c if i].index(command)
        return None


def button(p, x, y, image):
    """A raised button at x, y with image k of the strip."""
    p.toolbar_button(x, y)
    if image is not None:
        gx, gy = x + 3, y + 3
        p.rect(gx + 3 * image + 1, gy + 2, gx + 3 * image + 4, gy + 13, "r")


def flyout_mark(p, x, y):
    """The mark of a flyout on the button at x, y of a top or floating bar."""
    px, py = x + 24 - 6, y + 22 - 6
    p.rect(px, py, px + 3, py + 1, "#")
    p.rect(px, py + 1, px + 3, py + 2, "s")
    p.rect(px + 1, py + 1, px + 2, py + 3, "#")


def toolbar(p, x, y, ids, images, vertical=False, flyout=None):
    """A toolbar at x, y; its size (width, height)."""
    along = 6
    for n, command in enumerate(ids):
        bx, by = (x + 3, y + along) if vertical else (x + along, y + 3)
        if command == 0:
            along += 6 - 1
            continue
        button(p, bx, by, images.image(command))
        if n == flyout:
            flyout_mark(p, bx, by)
        along += (22 if vertical else 24) - 1
    length = along + 1 + 6
    w, h = (30, length + 2) if vertical else (length, 30)
    # The groove below the bar.
    p.rect(x, y + h - 2, x + w, y + h - 1, "s")
    p.rect(x, y + h - 1, x + w, y + h, ".")
    return w, h


def docked(images):
    """Made again in the order saved: "Top" (its flyout on the second
    button holding 102 and 104, their images looked up after the bar's),
    "Beside" just right of it, "Left" on the left dock bar; "Hidden" in the
    bottom one is not shown."""
    p = Picture(400, 200, "f")
    w, top = toolbar(p, 0, 0, [101, 102, 0, 103], images, flyout=1)
    for command in (102, 104):
        images.image(command)
    toolbar(p, w, 0, [104, 105], images)
    left, _ = toolbar(p, 0, top, [105, 0, 104], images, vertical=True)
    status = 200 - 23
    p.rect(left, top, 400, status, "?")
    p.rect(left, status, 400, status + 1, "s")
    p.rect(left, status + 1, 400, status + 2, ".")
    p.ring(left + 2, status + 4, 400 - 2, 200 - 2, "s", ".")
    return p


def floating(images):
    """ "Floating", made after the docked ones."""
    w, h = 4 + 59 + 4, 4 + 15 + 30 + 4
    p = Picture(w, h, "f")
    p.ring(0, 0, w, h, "l", "#")
    p.ring(1, 1, w - 1, h - 1, ".", "s")
    p.rect(4, 4, w - 4, 4 + 14, "s")
    p.text(6, 4, "Floating", "f", clip=(6, 4, w - 4 - 2, 4 + 14), bold=True)
    toolbar(p, 4, 4 + 15, [103, 101], images)
    return p


def framed(images):
    """A frame with a thick frame and an inactive caption ("frame"): "First"
    and "Second" just right of it on top, "Right" on the right, inside the
    client area."""
    w, h, bar = 400, 200, 18
    p = Picture(w, h, "f")
    p.ring(0, 0, w, h, "l", "#")
    p.ring(1, 1, w - 1, h - 1, ".", "s")
    p.rect(4, 4, w - 4, 4 + bar - 1, "s")
    p.text(6, 4 + 2, "frame", "f", clip=(6, 4, w - 4 - 2, 4 + bar - 1), bold=True)
    x0, y0, x1, y1 = 4, 4 + bar, w - 4, h - 4
    first, top = toolbar(p, x0, y0, [104, 105], images)
    toolbar(p, x0 + first, y0, [102, 0, 103], images)
    right = x1 - 30
    _, length = toolbar(p, right, y0 + top, [101], images, vertical=True)
    p.rect(x0, y0 + top, right, y1, "?")
    p.rect(right, y0 + top + length, x1, y1, "f")
    return p


pix_picture.COLOURS.update({"r": "FF0000"})
images = Categories()
docked(images).write("frame_reloaded_docked.pix", "the frame made again: two toolbars on top, one on the left")
floating(images).write("frame_reloaded_floating.pix", "the frame made again: its floating toolbar")
framed(Categories()).write("frame_reloaded_framed.pix", "a captioned frame made again: toolbars on top and right")
