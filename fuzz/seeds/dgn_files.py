#!/usr/bin/python3
"""Writes the corpora of the design-file and colour-table targets:
  dgn_files.py designs DIR    design files by GDAL's DGN driver and built here
  dgn_files.py seeds DIR      seeds of the write side: designs and cell libraries
  dgn_files.py fonts DIR      font resource files
  dgn_files.py complex DIR    complex elements with their components
  dgn_files.py findings DIR   the inputs of faults found in the reader"""
import os
import shutil
import struct
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


class Element:
    """One element in the stored layout: `words` words before attribute data."""

    def __init__(self, etype, level, words):
        self.b = bytearray(2 * words)
        self.b[0], self.b[1] = level, etype
        self.attrs = []
        for off in range(4, 28, 4):  # an empty range: sign-toggled zeros
            self.hilo(off, 0x80000000)

    def grow(self, n):
        if len(self.b) < n:
            self.b.extend(bytes(n + (n & 1) - len(self.b)))

    def word(self, n, v):
        self.grow(2 * n + 2)
        struct.pack_into("<H", self.b, 2 * n, v & 0xFFFF)
        return self

    def byte(self, off, v):
        self.grow(off + 1)
        self.b[off] = v & 0xFF
        return self

    def hilo(self, off, v):
        self.word(off // 2, (v >> 16) & 0xFFFF)
        return self.word(off // 2 + 1, v & 0xFFFF)

    def le32(self, off, v):
        self.word(off // 2, v & 0xFFFF)
        return self.word(off // 2 + 1, (v >> 16) & 0xFFFF)

    def vaxd_one(self, off):  # 1.0 as VAX D: exponent 129, fraction 0
        return self.word(off // 2, 0x4080)

    def id(self, v):  # element-id linkage
        self.attrs += [0x1003, 0x7D2F, v & 0xFFFF, v >> 16]
        return self

    def bytes(self):
        out = bytearray(self.b)
        body_words = len(self.b) // 2
        for w in self.attrs:
            out += struct.pack("<H", w)
        struct.pack_into("<H", out, 2, len(out) // 2 - 2)
        etype, level = self.b[1] & 0x7F, self.b[0] & 0x3F
        if etype not in (1, 9, 10) and not (etype == 5 and level == 10):
            struct.pack_into("<H", out, 30, body_words - 16)
            if self.attrs:
                out[33] |= 0x08
        return bytes(out)


def header(dim):
    e = Element(9, 0xC0 if dim == 3 else 0, 768)
    return e.hilo(1108, 1).hilo(1112, 10).hilo(1116, 100)


def design(elements, eof=True):
    return b"".join(e.bytes() for e in elements) + (b"\xff\xff" if eof else b"")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def rich(dim):
    """One element of each kind with a body of its own, as GDAL writes none."""
    n = 3 if dim == 3 else 2
    els = [header(dim), Element(10, 0, 78).byte(24, 2), Element(5, 1, 436), Element(66, 9, 600),
           Element(34, 1, 90).byte(164, ord("S"))]
    line = Element(4, 1, 19 + 2 * n * 4 // 2).word(18, 4)
    for i, p in enumerate([(1, 2, 3), (4, 5, 6), (7, 8, 9), (1, 1, 1)]):
        for c in range(n):
            line.hilo(38 + 4 * (n * i + c), p[c])
    els.append(line.id(1))
    els[-1].word(14, 3)
    arc = Element(16, 1, 50).vaxd_one(44).vaxd_one(52).hilo(60, 2147483647)
    els.append(arc.id(2))
    text = Element(17, 1, 41).byte(74, 5).byte(75, 1)
    text.attrs += [0x1007, 0x80D4, 9, 0, 0, 1, 0, 2]
    els.append(text.id(3))
    els.append(Element(33, 1, 90).byte(49, 1).byte(50, 2).word(78, 0x0104).word(82, 0x0B04))
    els.append(Element(36, 1, 120).byte(55, 1).byte(56, 3).byte(57, 2).byte(58, 1).le32(104, 4))
    attr = Element(37, 1, 90).word(37, 1).word(75, 20)
    for i, c in enumerate(b"attribute text"):
        attr.byte(154 + i, c)
    els.append(attr)
    cell = Element(2, 1, 62)
    cell.attrs += [0x7D28, 0x1FFF, 0]
    els.append(cell)
    els.append(Element(90, 0x80, 40).word(18, 4).word(19, 5))
    els.append(Element(5, 10, 40).word(14, 0x1000).word(15, 10))
    els.append(Element(25, 1, 40).word(19, 5))
    els.append(Element(26, 1, 30))
    els.append(Element(66, 6, 200).word(20, 3))
    els.append(Element(66, 5, 300).word(246, 20))
    return design(els)


def designs(out):
    sys.path.insert(0, os.path.join(HERE, "..", "..", "dgnxfer", "tests"))
    import make_gdal_fixtures as gdal_files

    with tempfile.TemporaryDirectory() as tmp:
        gdal_files.write(os.path.join(tmp, "gdal3d.dgn"), "/usr/share/gdal/seed_3d.dgn", True,
                         gdal_files.FEATURES_3D)
        gdal_files.write(os.path.join(tmp, "gdal2d.dgn"), "/usr/share/gdal/seed_2d.dgn", False,
                         gdal_files.FEATURES_2D)
        for name in ("gdal3d.dgn", "gdal2d.dgn"):
            shutil.copy(os.path.join(tmp, name), out)
    for name in ("seed_3d.dgn", "seed_2d.dgn"):
        shutil.copy(os.path.join("/usr/share/gdal", name), os.path.join(out, "gdal-" + name))
    write(os.path.join(out, "rich3d.dgn"), rich(3))
    write(os.path.join(out, "rich2d.dgn"), rich(2))
    write(os.path.join(out, "cut.dgn"), rich(3)[:1600])


def seeds(out):
    designs(out)
    lib = Element(5, 0x80 | 2, 40).byte(40, 7)
    cell = Element(1, 1, 35).byte(30, 9)
    line = Element(4, 1, 31).word(18, 2)
    for i, v in enumerate((1, 2, 3, 4, 5, 6)):
        line.hilo(38 + 4 * i, v)
    write(os.path.join(out, "library.cel"), design([lib, cell, line]))
    write(os.path.join(out, "header-only.cel"), design([lib], eof=False))


def fonts(out):
    """A directory offset at byte 76, a skipped and a wanted directory entry,
    the font table's offset and tagged font entries (number, name)."""
    def le32(b, off, v):
        b.extend(bytes(max(0, off + 4 - len(b))))
        struct.pack_into("<I", b, off, v)

    def tag(b, off):
        b.extend(bytes(max(0, off + 4 - len(b))))
        b[off:off + 4] = b"BLtf"

    for name, fonts in (("fonts.rsc", [(0, "STANDARD"), (1, "WORKING"), (3, ""), (255, "LAST")]),
                        ("one-font.rsc", [(7, "ENGINEERING")])):
        b = bytearray(328)
        le32(b, 76, 128)
        tag(b, 128), le32(b, 132, 0), le32(b, 136, 999)
        tag(b, 144), le32(b, 148, 1), le32(b, 152, 256)
        le32(b, 264, 320)
        b[324] = len(fonts)
        off = 328
        for number, text in fonts:
            b.extend(bytes(off + 16 + len(text) + 1 - len(b)))
            tag(b, off)
            b[off + 4] = number
            b[off + 12] = len(text) + 1 if text else 0
            b[off + 16:off + 16 + len(text)] = text.encode()
            off += 16 + len(text) + 1
        write(os.path.join(out, name), bytes(b))


def findings(out):
    # No header, only an attribute element whose value is text: its text
    # was dropped unfreed by the pre-scan.
    attr = Element(37, 1, 86).word(37, 1).word(75, 12)
    for i, c in enumerate(b"leaked text"):
        attr.byte(154 + i, c)
    write(os.path.join(out, "attribute-text-without-header.dgn"), design([attr], eof=False))
    # Empty shared cell definitions and lines of distinct graphic groups after
    # a header: the pre-scan was quadratic in their count.
    write(os.path.join(out, "many-shared-cells.dgn"),
          design([header(3)]) [:-2] + bytes([1, 34, 0, 0]) * 50000 + b"\xff\xff")
    lines = b"".join(Element(3, 1, 16).word(14, g).bytes() for g in range(1, 65536))
    write(os.path.join(out, "many-groups.dgn"), design([header(3)])[:-2] + lines + b"\xff\xff")


def complex_elements(dim):
    """B-spline curves and surfaces with their components, a solid with
    boundaries and rule lines and a grouped-hole cell, as GDAL writes none."""
    n = 3 if dim == 3 else 2

    def words(els):
        return sum(len(e.bytes()) // 2 for e in els)

    def poles(count):
        e = Element(21, 0x81, 19 + 2 * n * count).word(18, count)
        for i in range(n * count):
            e.hilo(38 + 4 * i, 100 * i)
        return e

    def values(etype, count):
        e = Element(etype, 0x81, 18 + 2 * count)
        for i in range(count):
            e.hilo(36 + 4 * i, 10 + i)
        return e

    def boundary(number, pairs):
        e = Element(25, 0x81, 20 + 4 * pairs).word(18, number).word(19, pairs)
        for i in range(2 * pairs):
            e.hilo(40 + 4 * i, i)
        return e

    def closed(etype, props, count=4):
        return Element(etype, 0x81, 19 + 2 * n * count).word(18, count).word(16, props)

    curve = [values(26, 4), poles(5), values(28, 5)]
    els = [header(dim), Element(27, 1, 23).hilo(36, words(curve) + 3).byte(40, 0x40).word(21, 5).word(22, 4)]
    els += curve
    surface = [values(26, 4), boundary(1, 187), boundary(1, 3), boundary(2, 4), poles(3), values(28, 3),
               poles(3), values(28, 3)]
    els.append(Element(24, 1, 29).hilo(36, words(surface) + 9).word(20, 0x40).word(21, 3).word(22, 2)
               .word(25, 2).word(26, 2).word(28, 2))
    els += surface
    parts = [closed(4, cls, 2) for cls in (0, 0, 4, 4, 0, 0, 6)]
    els.append(Element(19, 1, 21).word(18, words(parts)).word(19, len(parts)).byte(40, 7).byte(41, 1))
    els += parts
    holes = [closed(6, 0), closed(6, 0x8000), closed(15, 0x8000, 0)]
    cell_words = 62 if dim == 3 else 46
    els.append(Element(2, 1, cell_words).word(16, 0x8000).word(18, words(holes) + cell_words - 19))
    els += holes
    els.append(Element(3, 1, 30 if dim == 3 else 26))
    return design(els)


def complex_designs(out):
    write(os.path.join(out, "complex3d.dgn"), complex_elements(3))
    write(os.path.join(out, "complex2d.dgn"), complex_elements(2))


def main():
    kind, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    {"designs": designs, "seeds": seeds, "fonts": fonts, "findings": findings,
     "complex": complex_designs}[kind](out)


if __name__ == "__main__":
    main()
