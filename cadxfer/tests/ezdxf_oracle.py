#!/usr/bin/python3
"""ezdxf as an independent reader and writer of DXF files.

  ezdxf_oracle.py make OUTDIR   writes R12, R2000 and R2018 drawings with every
                                entity kind and table type cadxfer reads, and
                                beside each NAME.dxf the report NAME.txt; and
                                R12 drawings of attributed INSERTs and of
                                sequences in every space and in blocks
  ezdxf_oracle.py seeds OUTDIR  writes only the drawings (ASCII and binary)
  ezdxf_oracle.py report FILE   reads FILE, audits it and prints its report
  ezdxf_oracle.py own-audit FILE  the audit line of ezdxf's own file of FILE's
                                drawing (read and written again by ezdxf)

A report has one line a record, fields split by "|":
  A|errors|fixes                 audit of the file (report only)
  H|handles unique|all below $HANDSEED|ENDTAB count|TABLE count|SEQEND count
  Q|sequences|closed by their SEQEND|SEQENDs closing none|VERTEXes and ATTRIBs outside one
  V|name|value                   a header variable
  T|table type|name|values       one a table entry
  B|name|entity lines            a block definition, its entities follow
  E|space|code|layer|colour|numbers|text   one an entity; space m, p or b
  X|code|value                   extended data of the entity before
Numbers are printed with 17 digits; which ones each kind gives is the
table in number_list().
"""
import math
import os
import sys

import ezdxf
from ezdxf.tools import crypt

TABLE_TYPES = {"appids": 0, "dimstyles": 1, "linetypes": 2, "layers": 3, "styles": 4, "ucs": 5,
               "views": 6, "viewports": 7}
CODES = {"LINE": 1, "POINT": 2, "CIRCLE": 3, "SHAPE": 4, "ELLIPSE": 5, "SPLINE": 6, "TEXT": 7, "ARC": 8,
         "TRACE": 9, "REGION": 10, "SOLID": 11, "INSERT": 14, "ATTDEF": 15, "ATTRIB": 16, "POLYLINE": 19,
         "VERTEX": 20, "3DFACE": 22, "DIMENSION": 23, "VIEWPORT": 24, "3DSOLID": 25, "RAY": 26, "XLINE": 27,
         "MTEXT": 28, "LEADER": 29, "TOLERANCE": 30, "MLINE": 31, "LWPOLYLINE": 19}

LONG_TEXT = ("This MTEXT runs past one record of the kit, so it comes in continuation records. " * 5).strip()


def v3(p):
    p = tuple(p)
    return [float(p[0]), float(p[1]), float(p[2]) if len(p) > 2 else 0.0]


def number_list(e):
    """The numbers of an entity, in the order the C++ test takes them from
    the records."""
    t, d = e.dxftype(), e.dxf
    if t == "LINE":
        return v3(d.start) + v3(d.end)
    if t == "POINT":
        return v3(d.location)
    if t == "CIRCLE":
        return v3(d.center) + [d.radius]
    if t == "ARC":
        return v3(d.center) + [d.radius, d.start_angle, d.end_angle]
    if t == "SHAPE":
        return v3(d.insert) + [d.size]
    if t == "ELLIPSE":
        return v3(d.center) + v3(d.major_axis) + [d.ratio, d.start_param, d.end_param]
    if t == "SPLINE":
        knots = list(e.knots)
        ctrl = [c for p in e.control_points for c in v3(p)]
        weights = list(e.weights)
        fit = [c for p in e.fit_points for c in v3(p)] if not ctrl else []
        return [d.degree, len(knots)] + knots + [len(ctrl) // 3] + ctrl + [len(weights)] + weights + \
            [len(fit) // 3] + fit
    if t in ("TEXT", "ATTDEF", "ATTRIB"):
        h, v = d.get("halign", 0), d.get("valign", 0)
        return v3(d.insert) + [d.height, d.get("rotation", 0.0), h, v] + (v3(d.align_point) if h or v else [])
    if t in ("TRACE", "SOLID", "3DFACE"):
        return [c for k in ("vtx0", "vtx1", "vtx2", "vtx3") for c in v3(d.get(k, (0, 0, 0)))]
    if t == "INSERT":
        return v3(d.insert) + [d.get("xscale", 1.0), d.get("yscale", 1.0), d.get("zscale", 1.0),
                               d.get("rotation", 0.0), d.get("column_count", 1), d.get("row_count", 1),
                               d.get("column_spacing", 0.0), d.get("row_spacing", 0.0)]
    if t in ("POLYLINE", "LWPOLYLINE"):
        return [d.get("flags", 0) & 0xFF if t == "POLYLINE" else (d.get("flags", 0) & 1)]
    if t == "VERTEX":
        return v3(d.location) + [d.get("bulge", 0.0)]
    if t == "DIMENSION":
        return v3(d.defpoint) + v3(d.text_midpoint) + [d.dimtype & 7]
    if t == "VIEWPORT":
        return v3(d.center) + [d.width, d.height]
    if t in ("RAY", "XLINE"):
        return v3(d.start) + v3(d.unit_vector)
    if t == "MTEXT":
        return v3(d.insert) + [d.char_height]
    if t == "LEADER":
        pts = [c for p in e.vertices for c in v3(p)]
        return [len(pts) // 3] + pts
    if t == "TOLERANCE":
        return v3(d.insert)
    if t == "MLINE":
        pts = [c for v in e.vertices for c in v3(v.location)]
        return [len(pts) // 3] + pts
    return []


def text_of(e):
    t, d = e.dxftype(), e.dxf
    if t == "TEXT":
        return d.text
    if t in ("ATTDEF", "ATTRIB"):
        return d.tag + "=" + d.text
    if t == "INSERT":
        return d.name
    if t == "MTEXT":
        return e.text
    if t == "DIMENSION":
        return d.get("geometry", "")
    if t == "TOLERANCE":
        return d.get("content", "")
    if t == "SHAPE":
        return d.name
    if t == "3DSOLID" and not e.has_binary_data:
        return "\n".join(crypt.encode(e.sat))  # the lines as the file holds them
    return ""


def in_codepage(text):
    """Text as the records hold it: ANSI 1252, other characters as \\U+XXXX."""
    out = []
    for c in text:
        try:
            c.encode("cp1252")
            out.append(c)
        except UnicodeEncodeError:
            out.append("\\U+%04X" % ord(c))
    return "".join(out)


def fmt(x):
    return "%.17g" % x


def entity_lines(e, space):
    t = e.dxftype()
    code = CODES.get(t)
    if code is None:
        return []
    d = e.dxf
    numbers = number_list(e)
    if t not in ("VERTEX", "SEQEND", "ATTDEF", "VIEWPORT", "LEADER", "MTEXT", "ELLIPSE", "SPLINE", "RAY", "XLINE",
                 "TOLERANCE", "MLINE", "3DSOLID", "REGION", "3DFACE", "DIMENSION"):
        numbers = numbers + v3(d.get("extrusion", (0, 0, 1)))  # of the kinds whose extrusion the kit keeps as is
    if t in ("LINE", "POINT", "CIRCLE", "ARC", "TEXT", "TRACE", "SOLID", "SHAPE", "POLYLINE", "LWPOLYLINE"):
        numbers = numbers + [d.get("thickness", 0.0)]
    lines = ["E|%s|%d|%s|%d|%s|%s" % (space, code, d.layer, d.get("color", 256),
                                      " ".join(fmt(x) for x in numbers),
                                      in_codepage(text_of(e)).replace("\n", "\\n"))]
    if e.xdata:
        for app, tags in e.xdata.data.items():
            for tag in tags:  # the first is the application's 1001
                v = tag.value
                if isinstance(v, (tuple, list)) or hasattr(v, "x"):
                    v = " ".join(fmt(c) for c in v3(v))
                elif isinstance(v, float):
                    v = fmt(v)
                elif isinstance(v, bytes):
                    v = v.hex().upper()
                lines.append("X|%d|%s" % (tag.code, v))
    if t == "POLYLINE":
        for v in e.vertices:
            lines += entity_lines(v, space)
    elif t == "LWPOLYLINE":
        elev = d.get("elevation", 0.0)
        for x, y, sw, ew, b in e.get_points("xyseb"):
            lines.append("E|%s|20|%s|%d|%s|" % (space, d.layer, d.get("color", 256),
                                                 " ".join(fmt(c) for c in (x, y, elev, b))))
    elif t == "INSERT":
        for a in e.attribs:
            lines += entity_lines(a, space)
    return lines


def raw_counts(path):
    """Counts in the file's own groups, independent of ezdxf's model."""
    with open(path, "rb") as f:
        raw = f.read().decode("cp1252", errors="replace").splitlines()
    pairs = [(raw[i].strip(), raw[i + 1]) for i in range(0, len(raw) - 1, 2)]
    counts = {"ENDTAB": 0, "TABLE": 0, "SEQEND": 0}
    handles = []
    seed = None
    var = section = table = None
    for k, (code, value) in enumerate(pairs):
        value = value.strip()
        if code == "0" and value in counts:
            counts[value] += 1
        if code == "2" and k > 0 and pairs[k - 1] == ("0", "SECTION"):
            section = value
        if code == "2" and k > 0 and pairs[k - 1] == ("0", "TABLE"):
            table = value
        if code == "9":
            var = value
        elif code == "5" and section == "HEADER" and var == "$HANDSEED":
            seed = int(value, 16)
        elif (code == "5" and section in ("BLOCKS", "ENTITIES")) or (code == "105" and section == "TABLES"):
            handles.append(int(value, 16))
        elif code == "5" and section == "TABLES" and table != "DIMSTYLE":
            handles.append(int(value, 16))
    unique = len(handles) == len(set(handles))
    below = seed is not None and all(h < seed for h in handles)
    return "H|%d|%d|%d|%d|%d" % (unique, below, counts["ENDTAB"], counts["TABLE"], counts["SEQEND"])


def raw_sequences(path):
    """From the file's own groups: the sequences (POLYLINEs, INSERTs whose
    attributes follow), those a SEQEND closes right after their VERTEXes or
    ATTRIBs, SEQENDs that close none, and VERTEXes and ATTRIBs outside one."""
    with open(path, "rb") as f:
        raw = f.read().decode("cp1252", errors="replace").splitlines()
    pairs = [(raw[i].strip(), raw[i + 1].strip()) for i in range(0, len(raw) - 1, 2)]
    records, section = [], None
    for k, (code, value) in enumerate(pairs):
        if code == "2" and k > 0 and pairs[k - 1] == ("0", "SECTION"):
            section = value
        elif code == "0" and section in ("BLOCKS", "ENTITIES"):
            records.append([value, {}])
        elif records and section in ("BLOCKS", "ENTITIES"):
            records[-1][1].setdefault(code, value)
    sequences = closed = stray = loose = 0
    member = None
    for kind, groups in records:
        if member and kind == member:
            continue
        if member and kind == "SEQEND":
            closed += 1
            member = None
            continue
        member = None
        if kind == "SEQEND":
            stray += 1
        elif kind in ("VERTEX", "ATTRIB"):
            loose += 1
        elif kind == "POLYLINE" or (kind == "INSERT" and groups.get("66") == "1"):
            sequences += 1
            member = "VERTEX" if kind == "POLYLINE" else "ATTRIB"
    return "Q|%d|%d|%d|%d" % (sequences, closed, stray, loose)


def table_values(ttype, e):
    """What the report compares of an entry beyond its name."""
    d = e.dxf
    if ttype == 3:  # LAYER
        return "|%d|%s" % (d.color, d.get("linetype", "Continuous"))
    if ttype == 2:  # LTYPE
        pattern = e.pattern_tags.tags if hasattr(e, "pattern_tags") else []
        dashes = [t.value for t in pattern if t.code == 49]
        return "|%d|%s" % (len(dashes), " ".join(fmt(x) for x in dashes))
    if ttype == 4:  # STYLE
        return "|%s|%s" % (fmt(d.get("width", 1.0)), d.get("font", ""))
    return ""


HEADER_VARS = ("$INSBASE", "$LIMMIN", "$LIMMAX", "$LTSCALE", "$TEXTSIZE", "$CLAYER", "$CECOLOR", "$PDMODE",
               "$TEXTSTYLE")


def report(doc):
    lines = []
    for name in HEADER_VARS:
        v = doc.header.get(name)
        if isinstance(v, (tuple, list)) or hasattr(v, "x"):
            v = " ".join(fmt(c) for c in tuple(v))
        elif isinstance(v, float):
            v = fmt(v)
        lines.append("V|%s|%s" % (name, v))
    for attr, ttype in TABLE_TYPES.items():
        for entry in getattr(doc, attr):
            lines.append("T|%d|%s%s" % (ttype, entry.dxf.name, table_values(ttype, entry)))
    if doc.dxfversion > "AC1009":
        for name, style in doc.mline_styles:
            lines.append("T|8|%s" % style.dxf.name)
    for block in doc.blocks:
        if block.is_any_layout:
            continue
        ents = [l for e in block for l in entity_lines(e, "b")]
        lines.append("B|%s|%d" % (block.name, len(ents)))
        lines += ents
    for e in doc.modelspace():
        lines += entity_lines(e, "m")
    for e in doc.layout("Layout1"):
        lines += entity_lines(e, "p")
    return lines


def make(version, path):
    doc = ezdxf.new(version, setup=True)
    r12 = version == "R12"
    doc.header["$INSBASE"] = (1.5, -2.25, 3)
    doc.header["$LIMMAX"] = (420, 297)
    doc.header["$LTSCALE"] = 2.5
    doc.header["$CLAYER"] = "WALLS"
    doc.header["$CECOLOR"] = 3
    doc.header["$PDMODE"] = 34
    msp = doc.modelspace()
    doc.appids.new("SORRELIN")
    doc.layers.add("WALLS", color=3, linetype="DASHED")
    doc.layers.add("TEXTS", color=5)
    doc.ucs.new("TILTED", dxfattribs={"origin": (1, 2, 3), "xaxis": (0, 1, 0), "yaxis": (-1, 0, 0)})
    doc.views.new("TOP", dxfattribs={"height": 50.0, "width": 80.0, "center": (5, 6)})
    doc.styles.new("NARROW", dxfattribs={"font": "txt.shx", "width": 0.8})

    block = doc.blocks.new("BOX", base_point=(1, 1, 0))
    block.add_line((0, 0), (2, 0), dxfattribs={"layer": "WALLS"})
    block.add_line((2, 0), (2, 2))
    block.add_attdef("ROOM", (0.5, 0.5), dxfattribs={"height": 0.25, "prompt": "Room name"})

    line = msp.add_line((1.5, 2.25, 0), (10.125, -3.5, 4), dxfattribs={"layer": "WALLS", "color": 1})
    line.set_xdata("SORRELIN", [(1000, "first wall"), (1040, 3.5), (1070, 7), (1071, 123456),
                                (1010, (1, 2, 3)), (1005, "1F")])
    msp.add_point((3, 4, 5), dxfattribs={"color": 2, "thickness": -0.5})
    msp.add_circle((0, 0, 1), 7.25, dxfattribs={"layer": "WALLS"})
    msp.add_circle((1, 2, 3), 0.5, dxfattribs={"extrusion": (0.6, 0, 0.8)})
    msp.add_arc((5, 5), 2.5, 30, 290.5, dxfattribs={"thickness": 1.75})
    msp.add_shape("CIRCLE", (12, 12), 1.5)
    msp.add_text("Hello DXF", dxfattribs={"insert": (1, 2), "height": 0.5, "rotation": 15, "layer": "TEXTS"})
    msp.add_text("tab\there", dxfattribs={"insert": (1, 3), "height": 0.5})
    msp.add_text("Grüße \u03a9", dxfattribs={"insert": (1, 4), "height": 0.5})
    msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_solid([(2, 0), (3, 0), (2, 1), (3, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 3)])
    ins = msp.add_blockref("BOX", (20, 5), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 45})
    ins.add_attrib("ROOM", "Kitchen", (20.5, 5.5), dxfattribs={"height": 0.25})
    ins.add_attrib("AREA", "12 m2", (20.5, 5.0), dxfattribs={"height": 0.25})
    msp.add_blockref("BOX", (30, 5), dxfattribs={"column_count": 2, "row_count": 3, "column_spacing": 4,
                                                 "row_spacing": 5})
    msp.add_text("centred", dxfattribs={"insert": (0, 0), "halign": 1, "valign": 2, "align_point": (6, 7),
                                        "height": 0.5})
    if version == "R2018":
        # a multi-line attribute: its embedded MTEXT has groups of its own
        note = msp.add_blockref("BOX", (40, 5)).add_attrib("NOTE", "two lines", (40.5, 5.5),
                                                          dxfattribs={"height": 0.25})
        note.embed_mtext(ezdxf.entities.MText.new(dxfattribs={"insert": (99, 99), "char_height": 9}))
    msp.add_polyline2d([(0, 0), (5, 0), (5, 5)], dxfattribs={"layer": "WALLS"})
    pl = msp.add_polyline2d([(0, 10), (4, 10), (4, 14)], close=True)
    pl.vertices[0].dxf.bulge = 0.5
    msp.add_polyline3d([(0, 0, 0), (1, 2, 3), (4, 5, 6), (7, 8, 9)])
    msp.add_polymesh((2, 3)).set_mesh_vertex((1, 2), (9, 9, 9))
    dim = msp.add_linear_dim(base=(0, -3), p1=(0, -1), p2=(6, -1))
    dim.render()
    if not r12:
        msp.add_hatch(color=4).paths.add_polyline_path([(0, 0), (1, 0), (1, 1)])  # not delivered: counted
        msp.add_lwpolyline([(0, 0, 0, 0, 0.25), (3, 0), (3, 3)], format="xyseb", dxfattribs={"elevation": 2.5})
        msp.add_ellipse((1, 1, 0), major_axis=(4, 1, 0), ratio=0.5, start_param=0.25, end_param=4.0)
        msp.add_spline(fit_points=[(0, 0), (1, 2), (3, 1), (5, 4)])
        msp.add_rational_spline([(0, 0), (1, 3), (4, 3), (5, 0)], [1, 0.5, 0.5, 1], degree=3)
        msp.add_open_spline([(0, 0, 0), (1, 1, 1), (2, 0, 2), (3, 1, 0), (4, 0, 1)], degree=2)
        msp.add_ray((1, 1), (1, 0))
        msp.add_xline((2, 2), (0, 1))
        msp.add_mtext(LONG_TEXT, dxfattribs={"insert": (0, 40), "char_height": 0.7})
        msp.add_mtext("short one", dxfattribs={"insert": (0, 45)})
        msp.add_leader([(0, 0), (2, 2), (5, 2)])
        msp.new_entity("TOLERANCE", {"insert": (3, 3), "content": "{\\Fgdt;j}%%v0.1", "dimstyle": "Standard"})
        msp.add_mline([(0, 0), (10, 0), (10, 10)])
        solid = msp.add_3dsolid()
        solid.sat = ["400 0 1 0", "body $-1 -1 $-1 $1 #", "lump $-1 -1 $-1 $2 #"]
        msp.add_region()
    psp = doc.layout("Layout1")
    psp.add_line((0, 0), (1, 1), dxfattribs={"color": 6})
    if not r12:  # ezdxf reads its own R12 viewports back into the wrong space
        psp.add_viewport(center=(5, 5), size=(8, 6), view_center_point=(0, 0), view_height=20)
    doc.saveas(path)


def make_attributes(path):
    """Three INSERTs with their attributes, and their block."""
    doc = ezdxf.new("R12")
    tag = doc.blocks.new("TAG", base_point=(0, 0))
    tag.add_attdef("NAME", (0, 0), dxfattribs={"height": 0.25, "prompt": "Name"})
    tag.add_attdef("SIZE", (0, -0.5), dxfattribs={"height": 0.25})
    tag.add_line((0, 0), (2, 0))
    msp = doc.modelspace()
    for k in range(3):
        ins = msp.add_blockref("TAG", (5 * k, 1), dxfattribs={"rotation": 10 * k})
        ins.add_attrib("NAME", "room %d" % (k + 1), (5 * k, 1))
        ins.add_attrib("SIZE", "%d m2" % (12 + k), (5 * k, 0.5), dxfattribs={"color": 3})
    doc.saveas(path)


def make_sequences(path):
    """POLYLINEs and attributed INSERTs in model space, in paper space and
    in blocks, one block inserted in another."""
    doc = ezdxf.new("R12")
    tag = doc.blocks.new("TAG")
    tag.add_attdef("NAME", (0, 0), dxfattribs={"height": 0.25})
    frame = doc.blocks.new("FRAME")
    frame.add_polyline2d([(0, 0), (10, 0), (10, 5)], close=True)
    frame.add_blockref("TAG", (1, 1)).add_attrib("NAME", "in a block", (1, 1))
    frame.add_polyline3d([(0, 0, 0), (1, 2, 3)])
    msp = doc.modelspace()
    msp.add_blockref("TAG", (0, 0)).add_attrib("NAME", "in model space", (0, 0))
    msp.add_blockref("TAG", (3, 0))  # no attributes
    msp.add_polyline2d([(0, 0), (1, 1), (2, 0)])
    msp.add_blockref("FRAME", (0, 20))
    msp.add_polymesh((2, 2))
    doc.layout("Layout1").add_polyline2d([(0, 0), (4, 4)])
    doc.saveas(path)


def main():
    if sys.argv[1] in ("make", "seeds"):
        out = sys.argv[2]
        os.makedirs(out, exist_ok=True)
        for version in ("R12", "R2000", "R2018"):
            path = os.path.join(out, "ezdxf_%s.dxf" % version)
            make(version, path)
            # the same drawing as binary DXF
            ezdxf.readfile(path).saveas(os.path.join(out, "ezdxf_%s_bin.dxf" % version), fmt="bin")
            if sys.argv[1] == "seeds":
                continue
            doc = ezdxf.readfile(path)
            with open(os.path.join(out, "ezdxf_%s.txt" % version), "w", encoding="cp1252") as f:
                f.write("\n".join(report(doc)) + "\n")
        if sys.argv[1] == "make":
            make_attributes(os.path.join(out, "ezdxf_attributes.dxf"))
            make_sequences(os.path.join(out, "ezdxf_sequences.dxf"))
    elif sys.argv[1] == "own-audit":
        # the audit of ezdxf's own file of the drawing: what its writer and
        # reader make of it without any other program's part
        path = sys.argv[2]
        own = path + ".ezdxf.dxf"
        ezdxf.readfile(path).saveas(own)
        auditor = ezdxf.readfile(own).audit()
        os.remove(own)
        print("A|%d|%d" % (len(auditor.errors), len(auditor.fixes)))
    else:
        path = sys.argv[2]
        doc = ezdxf.readfile(path)
        auditor = doc.audit()
        lines = ["A|%d|%d" % (len(auditor.errors), len(auditor.fixes)), raw_counts(path),
                 raw_sequences(path)] + report(doc)
        for err in auditor.errors + auditor.fixes:
            lines.append("#|%s" % err.message)
        sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("cp1252"))


main()
