# Seeds of the toolbar registry target: stored toolbar sets as the target
# reads its input (key, name, index and type bytes, a 16-bit length, the
# bytes), written into the directory given.
import struct
import sys

REG_SZ, REG_BINARY, REG_DWORD = 1, 3, 4
NAMES = ["ToolTips", "LargeButtons", "ColorButtons", "Number", "TBar", "Name", "FloatPosX", "FloatPosY",
         "DockPosX", "DockPosY", "DockID", "Default", "DefaultIDs", "DefaultID#", "IDs", "ID#", "Flyout",
         "FlyoutID#", "Index"]
ROOT, BAR, BAR2, FLY0, FLY1 = range(5)


def value(key, name, data, kind=REG_DWORD, index=0):
    return bytes([key, NAMES.index(name), index, kind]) + struct.pack("<H", len(data)) + data


def dword(key, name, n, index=0):
    return value(key, name, struct.pack("<I", n & 0xFFFFFFFF), REG_DWORD, index)


def text(key, name, s, terminator=True):
    return value(key, name, s.encode("latin-1") + (b"\0" if terminator else b""), REG_SZ)


def toolbar(key, name, ids):
    out = text(key, "Name", name) + dword(key, "IDs", len(ids)) + dword(key, "Default", 0)
    for i, c in enumerate(ids):
        out += dword(key, "ID#", c, i)
    return out


two = (dword(ROOT, "Number", 2) + dword(ROOT, "TBar", 0xE820, 0) + dword(ROOT, "TBar", 0xE821, 1)
       + toolbar(BAR, "Lines", [101, 0, 102]) + toolbar(BAR2, "Shapes", [104, 105]))
flyouts = (two + dword(BAR, "Flyout", 2) + dword(BAR, "FlyoutID#", 0, 0) + dword(BAR, "FlyoutID#", 1, 1)
           + dword(FLY0, "Index", 2) + dword(FLY0, "IDs", 2) + dword(FLY0, "ID#", 102, 0) + dword(FLY0, "ID#", 103, 1)
           + dword(FLY1, "Index", 2) + dword(FLY1, "IDs", 1) + dword(FLY1, "ID#", 104, 0))
seeds = {
    "two": two,
    "flyouts": flyouts,
    "huge_counts": dword(ROOT, "Number", 0xFFFFFFFF) + dword(ROOT, "TBar", 0xE820, 0)
    + dword(BAR, "IDs", 0x7FFFFFFF) + dword(BAR, "Flyout", 0xFFFFFFFF) + dword(FLY0, "IDs", 0xFFFFFFFF),
    "wrong_types": value(ROOT, "Number", b"\2\0", REG_BINARY) + value(ROOT, "TBar", b"\x20\xE8\0\0\0\0", REG_BINARY)
    + text(BAR, "IDs", "3"),
    "framework_ids": dword(ROOT, "Number", 4) + dword(ROOT, "TBar", 0xE801, 0) + dword(ROOT, "TBar", 0xE81B, 1)
    + dword(ROOT, "TBar", 0xE820, 2) + dword(ROOT, "TBar", 0xE820, 3) + toolbar(BAR, "Twice", [101]),
    "long_name": dword(ROOT, "Number", 1) + dword(ROOT, "TBar", 0xE820, 0) + toolbar(BAR, "x", [101])
    + text(BAR, "Name", "n" * 300, False),
    "positions": two + dword(BAR, "DockID", 0xE81C) + dword(BAR, "DockPosX", 0xFFFFFFFF)
    + dword(BAR2, "FloatPosX", 0x7FFFFFFF) + dword(BAR2, "DockID", 0xE81F),
    "empty": b"",
}
for name, data in seeds.items():
    with open(f"{sys.argv[1]}/{name}", "wb") as f:
        f.write(data)
