"""The expected pictures' canvas: rectangles, rings and text in the 6x13
built-in face (its glyph shapes read from the face's table), written as
.pix files into pix/."""
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
GLYPHS = HERE.parents[1] / "platform/gdi/src/builtin_face_glyphs.inc"

COLOURS = {
    ".": "FFFFFF",  # window, highlight text, 3-D highlight
    "#": "000000",  # window text, frame, dark shadow, button text
    "h": "000080",  # highlight
    "f": "C0C0C0",  # button face
    "s": "808080",  # button shadow
    "l": "DFDFDF",  # 3-D light
}


def glyphs():
    table = {}
    code = 0x20
    for line in GLYPHS.read_text().splitlines():
        m = re.match(r"\s*\{([^}]*)\}", line)
        if not m:
            continue
        table[chr(code)] = [int(v, 16) for v in m.group(1).split(",")]
        code += 1
    return table


GLYPH = glyphs()


class Picture:
    def __init__(self, w, h, fill="."):
        self.w, self.h = w, h
        self.rows = [[fill] * w for _ in range(h)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.rows[y][x] = c

    def ring(self, x0, y0, x1, y1, tl, br):
        """One pixel ring: top and left less their last pixel in tl."""
        self.rect(x0, y0, x1 - 1, y0 + 1, tl)
        self.rect(x0, y0, x0 + 1, y1 - 1, tl)
        self.rect(x0, y1 - 1, x1, y1, br)
        self.rect(x1 - 1, y0, x1, y1, br)

    def text(self, x, y, s, ink, clip=None, bold=False):
        """Bold glyphs are 7 apart, every ink pixel doubled to its right."""
        cx0, cy0, cx1, cy1 = clip or (0, 0, self.w, self.h)
        advance = 7 if bold else 6
        for i, ch in enumerate(s):
            for row, bits in enumerate(GLYPH[ch]):
                for col in range(6):
                    if bits & (0x20 >> col):
                        for dx in (0, 1) if bold else (0,):
                            px, py = x + advance * i + col + dx, y + row
                            if cx0 <= px < cx1 and cy0 <= py < cy1:
                                self.rows[py][px] = ink

    def arrow_button(self, x0, y0, x1, y1, up, pressed):
        if pressed:
            self.ring(x0, y0, x1, y1, "s", "s")
            x0, y0, x1, y1 = x0 + 1, y0 + 1, x1 - 1, y1 - 1
        else:
            self.ring(x0, y0, x1, y1, "l", "#")
            self.ring(x0 + 1, y0 + 1, x1 - 1, y1 - 1, ".", "s")
            x0, y0, x1, y1 = x0 + 2, y0 + 2, x1 - 2, y1 - 2
        self.rect(x0, y0, x1, y1, "f")
        shift = 1 if pressed else 0
        cx, top = (x0 + x1 - 1) // 2 + shift, (y0 + y1 - 3) // 2 + shift
        for row in range(3):
            half = row if up else 2 - row
            self.rect(cx - half, top + row, cx + half + 1, top + row + 1, "#")

    def vscroll_bar(self, x, y, h, total, shown, top):
        """The list's 16-pixel vertical bar at x, y of height h: raised
        arrow boxes with 7-pixel heads and, when total passes shown, a
        thumb for the first shown item top."""
        x1, y1 = x + 16, y + h
        self.rect(x, y, x1, y1, "f")

        def raised(a, b):
            self.rect(x, a, x1, b, "f")
            self.rect(x, a, x1, a + 1, ".")
            self.rect(x, a, x + 1, b, ".")
            self.rect(x, b - 1, x1, b, "s")
            self.rect(x1 - 1, a, x1, b, "s")

        arrow = min(16, h // 2)
        raised(y, y + arrow)
        raised(y1 - arrow, y1)
        mx = x + 8
        for i in range(4):
            self.rect(mx - i, y + arrow // 2 - 2 + i, mx + i + 1, y + arrow // 2 - 1 + i, "#")
            self.rect(mx - i, y1 - arrow // 2 + 1 - i, mx + i + 1, y1 - arrow // 2 + 2 - i, "#")
        track = h - 2 * arrow
        if track > 8 and total > shown:
            thumb = max(8, track * shown // total)
            at = y + arrow + (track - thumb) * top // max(1, total - shown)
            raised(at, at + thumb)

    def spin(self, x, y, h, pressed=None):
        """The 19-pixel spin button at x, y of height h."""
        half = h // 2
        self.arrow_button(x, y, x + 19, y + half, True, pressed == "up")
        self.arrow_button(x, y + half, x + 19, y + h, False, pressed == "down")

    def toolbar_button(self, x, y):
        """A raised 24 by 22 toolbar button at x, y without its image: a
        frame ring without corners, a raised ring inside it and a second
        shadow line inside the bottom and right."""
        self.rect(x + 1, y, x + 23, y + 1, "#")
        self.rect(x + 1, y + 21, x + 23, y + 22, "#")
        self.rect(x, y + 1, x + 1, y + 21, "#")
        self.rect(x + 23, y + 1, x + 24, y + 21, "#")
        self.rect(x + 1, y + 1, x + 23, y + 21, "f")
        self.ring(x + 1, y + 1, x + 23, y + 21, ".", "s")
        self.rect(x + 2, y + 19, x + 22, y + 20, "s")
        self.rect(x + 21, y + 2, x + 22, y + 20, "s")

    def write(self, name, comment, folder=None):
        """Into folder (a pathlib.Path), by default pix/ beside this file.
        "?" (any pixel) takes no palette line."""
        used = sorted({c for r in self.rows for c in r} - {"?"}, key=list(COLOURS).index)
        lines = [f"pix {self.w} {self.h}"] + [f"{c} {COLOURS[c]}" for c in used]
        lines += ["".join(r) for r in self.rows]
        ((folder or HERE / "pix") / name).write_text(f"{chr(10).join(lines)}\n")
        print(name, "-", comment)
