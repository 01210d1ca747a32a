# Seeds of the recent-values target: stored lists as the target reads its
# input (a type byte, a 16-bit length, the bytes; the count first), written
# into the directory given.
import struct
import sys

REG_SZ, REG_DWORD = 1, 4


def value(kind, data):
    return bytes([kind]) + struct.pack("<H", len(data)) + data


def text(s, terminator=True):
    return value(REG_SZ, s.encode("latin-1") + (b"\0" if terminator else b""))


def count(n):
    return value(REG_DWORD, struct.pack("<I", n & 0xFFFFFFFF))


seeds = {
    "three": count(3) + text("1.000 m") + text("2.000 m") + text("3.000 m"),
    "empty": count(0),
    "short_count": value(REG_DWORD, b"\3\0") + text("1 m"),
    "huge_count": count(0x7FFFFFFF) + text("1 m"),
    "negative_count": count(-1) + text("1 m"),
    "unterminated": count(2) + text("12 ft", False) + text("3 in"),
    "long": count(3) + text("a" * 255) + text("b" * 256, False) + text("c" * 300),
    "wrong_type": count(2) + value(REG_DWORD, b"\1\0\0\0") + text("1 m"),
    "duplicates": count(3) + text("1 m") + text("1 M") + text(""),
}
for name, data in seeds.items():
    with open(f"{sys.argv[1]}/{name}", "wb") as f:
        f.write(data)
