#!/usr/bin/python3
"""GDAL's DXF driver as an independent reader and writer.

  gdal_oracle.py report FILE   one line a feature: G|handle|x y z x y z ...
                               (every vertex of its geometry, in order)
  gdal_oracle.py make OUTDIR   writes gdal.dxf with GDAL's writer and
                               gdal.txt: W|geometry kind|x y z ... a feature
"""
import os
import sys

from osgeo import gdal, ogr

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testsupport"))
from gdal_points import coords, fmt_points  # noqa: E402

gdal.UseExceptions()
gdal.SetConfigOption("DXF_INLINE_BLOCKS", "FALSE")
gdal.SetConfigOption("DXF_MERGE_BLOCK_GEOMETRIES", "FALSE")

WRITTEN = [
    "LINESTRING (1.5 2.25 0, 10.125 -3.5 4)",
    "POINT (3 4 5)",
    "LINESTRING (0 0 1, 5 0 1, 5 5 1, 0 5 1)",
    "POINT (-7.25 8.5 0)",
]


def report(path):
    ds = ogr.Open(path)
    for li in range(ds.GetLayerCount()):
        layer = ds.GetLayer(li)
        for f in layer:
            g = f.GetGeometryRef()
            if g is None:
                continue
            print("G|%s|%s|%s" % (f.GetField("EntityHandle"), g.GetGeometryName(), fmt_points(coords(g))))


def make(out):
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "gdal.dxf")
    ds = ogr.GetDriverByName("DXF").CreateDataSource(path)
    layer = ds.CreateLayer("entities")
    with open(os.path.join(out, "gdal.txt"), "w") as rep:
        for wkt in WRITTEN:
            f = ogr.Feature(layer.GetLayerDefn())
            g = ogr.CreateGeometryFromWkt(wkt)
            f.SetGeometry(g)
            layer.CreateFeature(f)
            rep.write("W|%s|%s\n" % (g.GetGeometryName(), fmt_points(coords(g))))
    ds = None


if sys.argv[1] == "make":
    make(sys.argv[2])
else:
    report(sys.argv[2])
