#!/usr/bin/env python3
"""Writes the expected pictures of the keyboard page (pix/keyboard_*.pix).

Laid out by hand from template 101 of widgetres.rc in the 8-point face's
dialog units (x * 6 / 4, y * 13 / 8, each truncated; sizes converted on
their own), on the button face: the sheet takes the page's caption and
border away, so the page is 375 by 227.
- Static texts at their control's top left in black, an "&" underlining the
  next letter on the cell's last row.
- List boxes: a black border, white inside, rows of 13 with their text at
  2; the selected row on the highlight in white; in a focused list the
  dots of the focus frame inverted on that row (every second pixel from
  each side's start, the sides from 2 below the top).
- Push buttons: raised by two rings (white and black, then light and
  shadow), the label centred in what the rings leave (grey when
  disabled); the focused one has the focus dots 4 inside its edge.
- The hot-key field: a black border, white inside, the combination as
  the keys' names joined by " + " at (2, 1), "None" when empty; focused,
  the caret (one inverted column of 13 from y 1) right after the text.
Run it again after changing a picture's description.
"""
import pix_picture
from pix_picture import Picture

pix_picture.COLOURS.update({"y": "FFFF7F", "d": "3F3F3F"})
INVERTED = {".": "#", "#": ".", "h": "y", "f": "d"}
ROW = 13


def du(x, y, cx, cy):
    """A template rectangle (dialog units) as x0, y0, x1, y1 in pixels."""
    px, py = x * 6 // 4, y * 13 // 8
    return px, py, px + cx * 6 // 4, py + cy * 13 // 8


STATICS = [
    ((6, 4, 80, 10), "C&ategories:"),
    ((92, 4, 80, 10), "C&ommands:"),
    ((178, 4, 66, 10), "Current &keys:"),
    ((6, 78, 120, 10), "&Press new shortcut key:"),
    ((6, 116, 60, 10), "Description:"),
]
CATEGORIES, COMMANDS, KEYS = (6, 14, 80, 58), (92, 14, 80, 58), (178, 14, 66, 40)
REMOVE, ASSIGN, RESET = (178, 58, 66, 14), (132, 87, 40, 14), (178, 87, 66, 14)
HOTKEY = (6, 88, 120, 12)
ASSIGNED_LABEL, ASSIGNED_TO, DESCRIPTION = (6, 104, 60, 10), (66, 104, 178, 10), (6, 126, 238, 10)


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


def hot_key(p, ox, oy, text, focused):
    """The field with its border at ox, oy of p."""
    x0, y0, x1, y1 = du(*HOTKEY)
    x0, y0, x1, y1 = ox, oy, ox + x1 - x0, oy + y1 - y0
    p.ring(x0, y0, x1, y1, "#", "#")
    p.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, ".")
    p.text(x0 + 1 + 2, y0 + 1 + 1, text, "#", (x0 + 1, y0 + 1, x1 - 1, y1 - 1))
    if focused:
        x = x0 + 1 + 2 + 6 * len(text)
        invert(p, [(x, y) for y in range(y0 + 2, y0 + 2 + ROW)])


def page(name, comment, hot, taken=None, assign_focused=False):
    p = Picture(375, 227, "f")
    for where, text in STATICS:
        label(p, *du(*where)[:2], text)
    list_box(p, CATEGORIES, ["File", "Edit"], 0)
    list_box(p, COMMANDS, ["New", "Open"], 0, focused=not assign_focused)
    list_box(p, KEYS, ["Ctrl+N", "F2"])
    button(p, REMOVE, "&Remove", enabled=False)
    button(p, ASSIGN, "A&ssign", focused=assign_focused)
    button(p, RESET, "Reset A&ll")
    hot_key(p, *du(*HOTKEY)[:2], hot, False)
    if taken:
        label(p, *du(*ASSIGNED_LABEL)[:2], "Assigned to:")
        label(p, *du(*ASSIGNED_TO)[:2], taken)
    label(p, *du(*DESCRIPTION)[:2], "Starts a drawing")
    p.write(name, comment)


page("keyboard_command.pix", "File and its command New chosen, New's two keys listed", "None")
page("keyboard_taken.pix", "Ctrl+N typed and assigned: New has it, Assign focused", "Ctrl + N", "New", True)

x0, y0, x1, y1 = du(*HOTKEY)
field = Picture(x1 - x0, y1 - y0)
hot_key(field, 0, 0, "Ctrl + N", True)
field.write("keyboard_hotkey_typed.pix", "the page's field focused with Ctrl+N typed")
