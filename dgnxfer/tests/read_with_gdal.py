#!/usr/bin/python3
"""Prints what GDAL's DGN reader finds in a design file, one feature a line
group, by element number:
  F fid type level group colour weight style point_count x y z ...
  C fid rrggbb        (the pen or label colour of the feature's style)
  B fid rrggbb        (the fill colour of its brush)
  T fid text
  U fid word word ... (the words of its user linkages, in hexadecimal)
Usage: read_with_gdal.py FILE"""
import json
import re
import sys

from osgeo import gdal, ogr

sys.dont_write_bytecode = True  # nothing written beside the sources
from make_gdal_fixtures import coords  # noqa: E402

gdal.UseExceptions()


def main():
    ds = ogr.Open(sys.argv[1])
    layer = ds.GetLayer(0)
    out = []
    for f in layer:
        g = f.GetGeometryRef()
        pts = coords(g) if g else []
        fid = f.GetFID()
        out.append("F %d %d %d %d %d %d %d %d %s" % (
            fid, f.GetField("Type"), f.GetField("Level"), f.GetField("GraphicGroup"), f.GetField("ColorIndex"),
            f.GetField("Weight"), f.GetField("Style"), len(pts),
            " ".join("%.17g %.17g %.17g" % p for p in pts)))
        style = f.GetStyleString() or ""
        m = re.search(r"(?:PEN|LABEL)\([^)]*?\bc:#([0-9a-fA-F]{6})", style)
        if m:
            out.append("C %d %s" % (fid, m.group(1).lower()))
        m = re.search(r"BRUSH\([^)]*?\bfc:#([0-9a-fA-F]{6})", style)
        if m:
            out.append("B %d %s" % (fid, m.group(1).lower()))
        if f.GetField("Text") is not None:
            out.append("T %d %s" % (fid, f.GetField("Text")))
        ulink = f.GetField("ULink")
        if ulink:
            words = []
            for links in json.loads(ulink).values():
                for link in links:
                    words.extend(link.get("raw", []))
            out.append("U %d %s" % (fid, " ".join(w.lower() for w in words)))
    print("\n".join(out))


if __name__ == "__main__":
    main()
