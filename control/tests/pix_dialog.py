"""Dialog controls on the expected pictures' canvas, laid out from a
template in the 8-point face's dialog units (x * 6 / 4, y * 13 / 8, each
truncated; sizes converted on their own):
- static texts at their control's top left in black, an "&" underlining the
  next letter on the cell's last row;
- list boxes: a black border, white inside, rows of 13 with their text at
  2; the selected row on the highlight in white; in a focused list the
  dots of the focus frame inverted on that row (every second pixel from
  each side's start, the sides from 2 below the top);
- push buttons: raised by two rings (white and black, then light and
  shadow), the label centred in what the rings leave (grey when
  disabled); the focused one has the focus dots 4 inside its edge.
"""
import pix_picture

pix_picture.COLOURS.update({"y": "FFFF7F", "d": "3F3F3F"})
INVERTED = {".": "#", "#": ".", "h": "y", "f": "d"}
ROW = 13


def du(x, y, cx, cy):
    """A template rectangle (dialog units) as x0, y0, x1, y1 in pixels."""
    px, py = x * 6 // 4, y * 13 // 8
    return px, py, px + cx * 6 // 4, py + cy * 13 // 8


def invert(p, dots):
    for x, y in dots:
        p.rows[y][x] = INVERTED[p.rows[y][x]]


def focus_dots(p, l, t, r, b):
    dots = [(x, t) for x in range(l, r, 2)] + [(x, b - 1) for x in range(l, r, 2)]
    dots += [(l, y) for y in range(t + 2, b - 1, 2)] + [(r - 1, y) for y in range(t + 2, b - 1, 2)]
    invert(p, dots)


def label(p, x, y, text, ink="#"):
    shown = text.replace("&", "")
    p.text(x, y, shown, ink)
    if "&" in text:
        at = text.index("&")
        p.rect(x + 6 * at, y + 12, x + 6 * at + 6, y + 13, ink)


def list_box(p, where, items, selected=None, focused=False):
    x0, y0, x1, y1 = du(*where)
    p.ring(x0, y0, x1, y1, "#", "#")
    cx0, cy0, cx1, cy1 = x0 + 1, y0 + 1, x1 - 1, y1 - 1
    p.rect(cx0, cy0, cx1, cy1, ".")
    for i, item in enumerate(items):
        top = cy0 + i * ROW
        ink = "#"
        if i == selected:
            p.rect(cx0, top, cx1, top + ROW, "h")
            ink = "."
        p.text(cx0 + 2, top, item, ink, (cx0, top, cx1, top + ROW))
        if i == selected and focused:
            focus_dots(p, cx0, top, cx1, top + ROW)


def button(p, where, text, enabled=True, focused=False):
    x0, y0, x1, y1 = du(*where)
    p.rect(x0, y0, x1, y1, "f")
    p.ring(x0, y0, x1, y1, ".", "#")
    p.ring(x0 + 1, y0 + 1, x1 - 1, y1 - 1, "l", "s")
    ix0, iy0, ix1, iy1 = x0 + 2, y0 + 2, x1 - 2, y1 - 2
    width = 6 * len(text.replace("&", ""))
    label(p, ix0 + (ix1 - ix0 - width) // 2, iy0 + (iy1 - iy0 - ROW) // 2, text, "#" if enabled else "s")
    if focused:
        focus_dots(p, x0 + 4, y0 + 4, x1 - 4, y1 - 4)


def combo(p, where, text, focused=False):
    """A drop-down list (only its field's height of the template's) with
    text in its field: the sunken 2-pixel edge, the field 13 high inside a
    3-pixel frame, the 16-pixel raised drop button with its 7, 5, 3, 1
    arrow; focused, the field on the highlight with the focus dots."""
    x0, y0, x1, _ = du(*where)
    y1 = y0 + ROW + 6
    p.rect(x0, y0, x1, y1, ".")
    p.ring(x0, y0, x1, y1, "s", ".")
    p.ring(x0 + 1, y0 + 1, x1 - 1, y1 - 1, "#", "l")
    bx0, bx1 = x1 - 2 - 16, x1 - 2
    p.rect(bx0, y0 + 2, bx1, y1 - 2, "f")
    p.ring(bx0, y0 + 2, bx1, y1 - 2, "l", "#")
    p.ring(bx0 + 1, y0 + 3, bx1 - 1, y1 - 3, ".", "s")
    ax, ay = (bx0 + bx1) // 2 - 3, (y0 + y1) // 2 - 2
    for i in range(4):
        p.rect(ax + i, ay + i, ax + 7 - i, ay + i + 1, "#")
    field = (x0 + 3, y0 + 3, bx0 - 1, y0 + 3 + ROW)
    if focused:
        p.rect(*field, "h")
    p.text(field[0] + 2, field[1], text, "." if focused else "#", field)
    if focused:
        focus_dots(p, *field)


def check_box(p, where, text):
    """An unchecked check box: its 12-pixel sunken white box centred on
    the left, the label 16 in, centred too."""
    x0, y0, x1, y1 = du(*where)
    p.rect(x0, y0, x1, y1, "f")
    top = y0 + (y1 - y0 - 12) // 2
    p.ring(x0, top, x0 + 12, top + 12, "s", ".")
    p.ring(x0 + 1, top + 1, x0 + 11, top + 11, "#", "l")
    p.rect(x0 + 2, top + 2, x0 + 10, top + 10, ".")
    label(p, x0 + 16, y0 + (y1 - y0 - ROW) // 2, text)
