"""The vertices of a GDAL geometry, shared by the GDAL oracle scripts."""


def coords(geom):
    """Every vertex of geom and of its parts, in order, as (x, y, z)."""
    pts = []
    for i in range(geom.GetPointCount()):
        p = geom.GetPoint(i)
        pts.append((p[0], p[1], p[2] if len(p) > 2 else 0.0))
    for j in range(geom.GetGeometryCount()):
        pts.extend(coords(geom.GetGeometryRef(j)))
    return pts


def fmt_points(pts):
    return " ".join("%.17g %.17g %.17g" % p for p in pts)
