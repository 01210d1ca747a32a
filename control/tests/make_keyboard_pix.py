#!/usr/bin/env python3
"""Writes the expected pictures of the keyboard page (pix/keyboard_*.pix).

Laid out by hand from template 101 of widgetres.rc, its controls drawn
as pix_dialog.py draws them, on the button face: the sheet takes the
page's caption and border away, so the page is 375 by 227.
- The hot-key field: a black border, white inside, the combination as
  the keys' names joined by " + " at (2, 1), "None" when empty; focused,
  the caret (one inverted column of 13 from y 1) right after the text.
Run it again after changing a picture's description.
"""
from pix_dialog import ROW, button, du, invert, label, list_box
from pix_picture import Picture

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
