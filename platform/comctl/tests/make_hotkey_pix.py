#!/usr/bin/env python3
"""Writes the expected pictures of the hot-key control (pix/hotkey_*.pix).

A 140 by 16 field without border in the 6x13 face: white inside, the
combination as the keys' names joined by " + " in black at (2, 1) ("None"
when empty); focused, the caret (one inverted column of 13 from y 1)
right after the text; disabled, the button face with the text in grey.
The canvas and the face's glyphs come from control/tests/pix_picture.py.
Run it again after changing a picture's description.
"""
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / "control/tests"))
from pix_picture import Picture  # noqa: E402


def field(name, comment, text, focused=True, enabled=True):
    p = Picture(140, 16, "." if enabled else "f")
    p.text(2, 1, text, "#" if enabled else "s")
    if focused:
        p.rect(2 + 6 * len(text), 1, 3 + 6 * len(text), 14, "#")
    p.write(name, comment, HERE / "pix")


field("hotkey_none.pix", "empty, focused", "None")
field("hotkey_ctrl_shift_x.pix", "Shift+X typed under the rule that adds Ctrl", "Ctrl + Shift + X")
field("hotkey_alt_held.pix", "Alt held alone, waiting for its key", "Alt + ")
field("hotkey_alt_num_divide.pix", "Alt with the number pad's extended /", "Alt + Num /")
field("hotkey_unnamed.pix", "Ctrl with a key the layout does not name", "Ctrl + 0xE8")
field("hotkey_unfocused.pix", "the same without the focus: no caret", "Ctrl + 0xE8", focused=False)
field("hotkey_disabled.pix", "disabled: grey on the button face", "Ctrl + 0xE8", False, False)
