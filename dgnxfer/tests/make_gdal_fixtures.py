#!/usr/bin/python3
"""Writes design files with GDAL's DGN driver from its own seed files, and
beside each file a report of what was written ("W", "T" lines, in creation
order; a geometry of several parts becomes a cell) and of what GDAL's reader
finds in it ("R", "RT" lines, by element number).
Usage: make_gdal_fixtures.py OUTPUT_DIR"""
import json
import os
import subprocess
import sys

from osgeo import gdal, ogr

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
from gdal_points import coords, fmt_points  # noqa: E402

gdal.UseExceptions()

# (level, graphic group, colour, weight, style, geometry WKT or text)
FEATURES_3D = [
    (5, 7, 3, 2, 1, "LINESTRING (1 2 3, 4 5 6)"),
    (5, 7, 12, 0, 0, "LINESTRING (-12.345 6.5 0.25, 7.75 -3.125 1.5, 100 200 -300)"),
    (6, 0, 1, 4, 2, "LINESTRING (" + ",".join("%d %d %d" % (i, (i * i) % 17, i % 5) for i in range(300)) + ")"),
    (2, 0, 5, 1, 0, "POINT (10 20 30)"),
    (3, 9, 4, 3, 3, "POLYGON ((0 0 0, 10 0 1, 10 10 2, 0 10 3, 0 0 0))"),
    (4, 0, 6, 1, 0, "POLYGON ((0 0 0, 50 0 0, 50 50 0, 0 0 0), (10 5 0, 20 5 0, 20 15 0, 10 5 0))"),
    (9, 0, 2, 0, 0, ("Hello", "LABEL(t:\"Hello\",s:2.5g,a:30,c:#ff0000)", "POINT (10 20 0)")),
    (8, 0, 7, 0, 0, ("DGN text", "LABEL(t:\"DGN text\",s:1g)", "POINT (-5 7.5 2)")),
]

FEATURES_2D = [
    (1, 3, 9, 5, 4, "LINESTRING (1.5 2.5, 4 5, -7 8)"),
    (7, 3, 10, 2, 1, "LINESTRING (" + ",".join("%d %d" % (i, 3 * i % 11) for i in range(200)) + ")"),
    (2, 0, 11, 0, 0, "POINT (-3 4)"),
    (3, 0, 13, 6, 2, "POLYGON ((0 0, 30 0, 30 20, 0 0))"),
    (4, 5, 14, 1, 0, "POLYGON ((0 0, 40 0, 40 40, 0 40, 0 0), (5 5, 10 5, 10 10, 5 5))"),
    (9, 0, 15, 0, 0, ("Flat", "LABEL(t:\"Flat\",s:3g,a:45)", "POINT (12 -4)")),
]


def written_lines(features, geometry_of):
    """The "W" and "T" lines of the features, in creation order."""
    lines = []
    for k, (level, group, color, weight, style, what) in enumerate(features):
        if isinstance(what, tuple):
            lines.append("T %d %s" % (k, what[0]))
        g = geometry_of(what)
        pts = coords(g)
        parts = g.GetGeometryCount() if g.GetGeometryType() != ogr.wkbLineString else 1
        lines.append("W %d %d %d %d %d %d %d %d %s" % (k, level, group, color, weight, style, max(parts, 1),
                                                      len(pts), fmt_points(pts)))
    return lines


def wkt_of(what):
    return ogr.CreateGeometryFromWkt(what[2] if isinstance(what, tuple) else what)


def write(path, seed, three_d, features):
    drv = ogr.GetDriverByName("DGN")
    ds = drv.CreateDataSource(path, options=["SEED=" + seed, "3D=" + ("YES" if three_d else "NO")])
    layer = ds.CreateLayer("elements")
    for level, group, color, weight, style, what in features:
        f = ogr.Feature(layer.GetLayerDefn())
        f.SetField("Level", level)
        f.SetField("GraphicGroup", group)
        f.SetField("ColorIndex", color)
        f.SetField("Weight", weight)
        f.SetField("Style", style)
        if isinstance(what, tuple):
            f.SetStyleString(what[1])
        f.SetGeometry(wkt_of(what))
        layer.CreateFeature(f)
    ds = None
    report(path, written_lines(features, wkt_of))


def write_with_ogr2ogr(path, features):
    """A 2-D file as the ogr2ogr program writes one from other data, with
    the header's origins it chooses (a z origin too)."""
    source = path[:-4] + ".geojson"
    collection = {"type": "FeatureCollection", "features": []}
    for level, group, color, weight, style, what in features:
        props = {"Level": level, "GraphicGroup": group, "ColorIndex": color, "Weight": weight, "Style": style}
        collection["features"].append({"type": "Feature", "properties": props,
                                       "geometry": json.loads(wkt_of(what).ExportToJson())})
    with open(source, "w") as out:
        json.dump(collection, out)
    if os.path.exists(path):
        os.remove(path)
    subprocess.run(["ogr2ogr", "-f", "DGN", "-dsco", "3D=NO", path, source], check=True,
                   stderr=subprocess.DEVNULL)
    report(path, written_lines(features, wkt_of))


def report(path, lines):
    ds = ogr.Open(path)
    layer = ds.GetLayer(0)
    for f in layer:
        g = f.GetGeometryRef()
        pts = coords(g) if g else []
        parts = g.GetGeometryCount() if g and g.GetGeometryCount() else 1
        lines.append("R %d %d %d %d %d %d %d %d %d %s" % (
            f.GetFID(), f.GetField("Type"), f.GetField("Level"), f.GetField("GraphicGroup"),
            f.GetField("ColorIndex"), f.GetField("Weight"), f.GetField("Style"), parts, len(pts),
            fmt_points(pts)))
        if f.GetField("Text") is not None:
            lines.append("RT %d %s" % (f.GetFID(), f.GetField("Text")))
    with open(path[:-4] + ".txt", "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "gdal3d.dgn"), "/usr/share/gdal/seed_3d.dgn", True, FEATURES_3D)
    write(os.path.join(out, "gdal2d.dgn"), "/usr/share/gdal/seed_2d.dgn", False, FEATURES_2D)
    write_with_ogr2ogr(os.path.join(out, "ogr2d.dgn"), [f for f in FEATURES_2D if not isinstance(f[5], tuple)])


if __name__ == "__main__":
    main()
