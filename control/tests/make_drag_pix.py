#!/usr/bin/env python3
"""Writes the expected picture of the button drag's frame (pix/drag_frame.pix).

The dragged rectangle (24 x 22, its top-left at the screen point 160, 100)
seen with 2 pixels around it over the desktop colour: a frame 3 pixels
wide inverted through the halftone brush, whose set bits are the screen
pixels with x + y odd (the brush is aligned to the screen), so every other
pixel of the frame is inverted and the others stay.
"""
from pathlib import Path

HERE = Path(__file__).resolve().parent
LEFT, TOP, W, H, FRAME, MARGIN = 160, 100, 24, 22, 3, 2
DESKTOP, INVERTED = "008080", "FF7F7F"


def main():
    rows = []
    for y in range(TOP - MARGIN, TOP + H + MARGIN):
        row = ""
        for x in range(LEFT - MARGIN, LEFT + W + MARGIN):
            inside = LEFT <= x < LEFT + W and TOP <= y < TOP + H
            core = LEFT + FRAME <= x < LEFT + W - FRAME and TOP + FRAME <= y < TOP + H - FRAME
            row += "i" if inside and not core and (x + y) % 2 else "d"
        rows.append(row)
    lines = [f"pix {W + 2 * MARGIN} {H + 2 * MARGIN}", f"d {DESKTOP}", f"i {INVERTED}"] + rows
    (HERE / "pix" / "drag_frame.pix").write_text("\n".join(lines) + "\n")
    print("drag_frame.pix - the drag frame over the desktop")


if __name__ == "__main__":
    main()
