#!/usr/bin/env python3
"""Writes the expected pictures of the menu page at opening, File
expanded in its tree: the tree alone (pix/menu_tree.pix) and the whole page
(pix/menu_page.pix).

The tree shows File(Open, Save, separator, Exit) expanded, Edit with its
two commands collapsed, nothing selected.

Laid out by hand from the tree's rules: a one-pixel black frame round a
white client; rows 16 high (the 6x13 face's 13 + 2, made even); an item
of depth d (lines at the root) has its 10 by 10 image at x = (d + 1) * 19,
3 below the row's top, and its text 13 further right, 1 below the top; the
dotted grey lines (pixels whose x + y is even) run down the column
x - 9 (from the row's middle for the first top-level item, to the middle
for a last child) and across from there to the image at the middle; an
item with children has its 9 by 9 grey box on that column with a black
minus, and a plus while collapsed. The images are the page's bitmaps 164
to 166, read from the resource pictures.

The page is laid out from template 135 of widgetres.rc, its controls
drawn as pix_dialog.py draws them, on the button face (375 by 227 without
the caption and border the sheet takes away): the categories' drop-down
list with File chosen, the commands of File after the
separator entry with none chosen, Add, New Menu and Delete disabled, the
tree, the switch for adding into pop-ups unchecked and the description
empty. Run it again after changing a picture.
"""
from pix_dialog import button, check_box, combo, du, label, list_box
from pix_picture import HERE, Picture

RESOURCES = HERE.parent / "resources"
# The resource pictures' letters in the canvas's: white, black, the
# highlight blue, the face grey and the shadow grey.
LETTERS = {"FFFFFF": ".", "000000": "#", "000080": "h", "C0C0C0": "f", "808080": "s"}


def image(name):
    lines = [l for l in (RESOURCES / name).read_text().splitlines() if l and not l.startswith("//")]
    palette = {}
    rows = []
    for l in lines[1:]:
        parts = l.split()
        if len(parts) == 2 and len(parts[0]) == 1:
            palette[parts[0]] = LETTERS[parts[1]]
        else:
            rows.append([palette[c] for c in l])
    return rows


POPUP, COMMAND, SEPARATOR = image("menu_popup.pix"), image("menu_command.pix"), image("menu_separator.pix")

# (depth, text, image, children, expanded, has next sibling)
ITEMS = [
    (0, "File", POPUP, True, True, True),
    (1, "Open", COMMAND, False, False, True),
    (1, "Save", COMMAND, False, False, True),
    (1, "-", SEPARATOR, False, False, True),
    (1, "Exit", COMMAND, False, False, False),
    (0, "Edit", POPUP, True, False, False),
]
W, H, ROW, INDENT = 132, 136, 16, 19


def tree(p, ox, oy):
    """The tree with its window's top left at ox, oy of p."""
    p.ring(ox, oy, ox + W, oy + H, "#", "#")
    p.rect(ox + 1, oy + 1, ox + W - 1, oy + H - 1, ".")

    def put(x, y, c):
        # Client to window: the frame.
        p.rect(ox + x + 1, oy + y + 1, ox + x + 2, oy + y + 2, c)

    def dotted(x0, y0, x1, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                if (x + y) % 2 == 0:
                    put(x, y, "s")

    for n, (d, text, img, children, expanded, following) in enumerate(ITEMS):
        top = n * ROW
        mid = top + ROW // 2
        x = (d + 1) * INDENT
        col = x - INDENT // 2
        from_top = n > 0
        dotted(col, top if from_top else mid, col + 1, top + ROW if following else mid + 1)
        dotted(col + 1, mid, x, mid + 1)
        if d == 1:  # File's column runs on to Edit
            dotted(INDENT - INDENT // 2, top, INDENT - INDENT // 2 + 1, top + ROW)
        if children:
            for yy in range(mid - 4, mid + 5):
                for xx in range(col - 4, col + 5):
                    put(xx, yy, "s")
            for yy in range(mid - 3, mid + 4):
                for xx in range(col - 3, col + 4):
                    put(xx, yy, ".")
            for xx in range(col - 2, col + 3):
                put(xx, mid, "#")
            if not expanded:
                for yy in range(mid - 2, mid + 3):
                    put(col, yy, "#")
        for yy, row in enumerate(img):
            for xx, c in enumerate(row):
                put(x + xx, top + 3 + yy, c)
        p.text(ox + x + 13 + 1, oy + top + 1 + 1, text, "#")


p = Picture(W, H, ".")
tree(p, 0, 0)
p.write("menu_tree.pix", "the menu page's tree at opening, File expanded")

STATICS = [((6, 4), "C&ategories:"), ((6, 30), "C&ommands:"), ((156, 4), "&Menu:"), ((6, 116), "Description:")]
p = Picture(375, 227, "f")
for (x, y), text in STATICS:
    label(p, *du(x, y, 0, 0)[:2], text)
combo(p, (6, 14, 96, 80), "File")
list_box(p, (6, 40, 96, 70), ["--- Separator ---", "Open", "Save", "Exit"])
for y, text in ((40, "&Add >>"), (58, "&New Menu"), (76, "&Delete")):
    button(p, (108, y, 42, 14), text, enabled=False)
tree(p, *du(156, 14, 0, 0)[:2])
check_box(p, (156, 100, 88, 10), "&Insert into menus")
p.write("menu_page.pix", "the whole menu page at opening, File expanded in the tree")
