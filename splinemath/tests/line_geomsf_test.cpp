// Lines and segments against surfaces described by geometric surface
// records: the closed forms against OpenCASCADE's analytic intersections,
// the buffer and range rules, and the line cut to a surface's box.
#include "support/geom_primitives.h"
#include "support/result_convention.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>
// After the gp types it declares constructors for.
#include <IntAna_IntConicQuad.hxx>
#include <IntAna_IntLinTorus.hxx>
#include <IntAna_Quadric.hxx>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace splinemath_test;

constexpr double kUnset = -777.0;

struct Hits {
    int32_t rc = -99, count = -1;
    int16_t alloc = -1;
    std::vector<Vec3> pts;
    std::vector<std::array<double, 2>> uv;
    bool uv_written = false; // some (u, v) slot of the buffer or array was written
    bool uv_array = false;   // an allocated (u, v) array came back
    int32_t pts_room = 0, uv_room = 0;
};

// One call with buffers of `size` entries; allocated arrays are read and
// freed here.
Hits xlngmsf(BSgeomsf* g, const Vec3& p0, const Vec3& second, int16_t dir_flag, int32_t size) {
    std::vector<double> pb(3 * size + 3, kUnset), ub(2 * size + 2, kUnset);
    double *pa = nullptr, *ua = nullptr;
    Hits h;
    BSxlngmsf(g, p0.data(), second.data(), dir_flag, size, pb.data(), ub.data(), &h.alloc, &h.count, &pa, &ua,
              &h.rc);
    const double* P = h.alloc ? pa : pb.data();
    const double* U = h.alloc ? ua : ub.data();
    for (int32_t k = 0; P && k < h.count; ++k) {
        h.pts.push_back({P[3 * k], P[3 * k + 1], P[3 * k + 2]});
        if (U) h.uv.push_back({U[2 * k], U[2 * k + 1]});
    }
    for (double x : ub)
        h.uv_written |= x != kUnset;
    h.uv_array = ua != nullptr;
    if (pa) h.pts_room = guarded_size(pa) / 24, BSdbgfree(pa);
    if (ua) h.uv_room = guarded_size(ua) / 16, BSdbgfree(ua);
    return h;
}

double dist(const Vec3& a, const Vec3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Every expected point matched by one hit within tol, and no hit more.
void expect_same_points(const std::vector<Vec3>& got, const std::vector<Vec3>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    std::vector<bool> used(got.size(), false);
    for (const Vec3& w : want) {
        int best = -1;
        for (size_t k = 0; k < got.size(); ++k)
            if (!used[k] && (best < 0 || dist(got[k], w) < dist(got[best], w))) best = static_cast<int>(k);
        ASSERT_GE(best, 0);
        EXPECT_LT(dist(got[best], w), tol) << "expected (" << w[0] << ", " << w[1] << ", " << w[2] << ")";
        used[best] = true;
    }
}

// OpenCASCADE's points of the unbounded line on the primitive's surface;
// false when the line lies in it or is parallel to a plane.
bool occ_hits(const GeomPrimitive& p, const Vec3& p0, const Vec3& dir, std::vector<Vec3>* out) {
    const PrimFrame f;
    const gp_Ax3 ax(gp_Pnt(f.O[0], f.O[1], f.O[2]), gp_Dir(f.A[0], f.A[1], f.A[2]),
                    gp_Dir(f.X[0], f.X[1], f.X[2]));
    const gp_Lin line(gp_Pnt(p0[0], p0[1], p0[2]), gp_Dir(dir[0], dir[1], dir[2]));
    out->clear();
    if (p.kind == PrimKind::torus) {
        IntAna_IntLinTorus t(line, gp_Torus(ax, p.R, p.rho));
        if (!t.IsDone()) return false;
        for (int i = 1; i <= t.NbPoints(); ++i)
            out->push_back({t.Value(i).X(), t.Value(i).Y(), t.Value(i).Z()});
        return true;
    }
    IntAna_Quadric q;
    switch (p.kind) {
    case PrimKind::plane:
        q = IntAna_Quadric(gp_Pln(ax));
        break;
    case PrimKind::cylinder:
        q = IntAna_Quadric(gp_Cylinder(ax, p.r0));
        break;
    case PrimKind::cone:
        q = IntAna_Quadric(gp_Cone(ax, std::atan((p.r1 - p.r0) / p.h), p.r0));
        break;
    default:
        q = IntAna_Quadric(gp_Sphere(ax, p.R));
        break;
    }
    IntAna_IntConicQuad c(line, q);
    if (!c.IsDone() || c.IsParallel() || c.IsInQuadric()) return false;
    for (int i = 1; i <= c.NbPoints(); ++i)
        out->push_back({c.Point(i).X(), c.Point(i).Y(), c.Point(i).Z()});
    return true;
}

// Lines through random points of every primitive, unbounded and as
// segments that may stop short, on bounded records and (where the record
// then means the infinite surface) unbounded ones: the hits are
// OpenCASCADE's points of the line that lie on the described patch and on
// the segment, each (u, v) a parameter of the hit. Lines nearer than 1e-4
// to an edge of the patch or the segment, or with two hits nearer than 1e-2
// (nearly tangent), are left out: there the tolerances decide.
TEST(LineGeomSurface, PrimitivesAgreeWithOpenCascade) {
    const PrimFrame f;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> par(0.02, 0.98), back(0.5, 5.0), reach(0.3, 2.5), any(-1.0, 1.0);
    for (const GeomPrimitive& p : geom_primitives()) {
        DataSurface sf(p.data);
        const bool partial = p.sweep < 2 * M_PI;
        for (int16_t bounded : {1, 0}) {
            // Unbounded, a cylinder or cone record is the infinite surface;
            // a partial one is then not compared here.
            const bool infinite = !bounded && (p.kind == PrimKind::cylinder || p.kind == PrimKind::cone);
            if (infinite && partial) continue;
            for (int16_t dir_flag : {1, 0}) {
                SCOPED_TRACE(p.name + (bounded ? ", bounded" : ", not bounded") +
                             (dir_flag ? ", line" : ", segment"));
                BSgeomsf g = geom_record(p, sf.get(), bounded);
                int compared = 0, with_hits = 0;
                for (int trial = 0; trial < 60; ++trial) {
                    const auto target = eval_point(sf.get(), par(rng), par(rng));
                    Vec3 dir;
                    if (p.kind == PrimKind::torus && trial % 3 == 0) {
                        dir = f.A;
                    } else if (p.kind == PrimKind::torus) {
                        const double a = 2 * M_PI * par(rng);
                        dir = unit({std::cos(a) * f.X[0] + std::sin(a) * f.Y[0],
                                    std::cos(a) * f.X[1] + std::sin(a) * f.Y[1],
                                    std::cos(a) * f.X[2] + std::sin(a) * f.Y[2]});
                    } else {
                        dir = unit({any(rng), any(rng), any(rng)});
                    }
                    const double t = back(rng), len = t * reach(rng);
                    const Vec3 p0{target[0] - t * dir[0], target[1] - t * dir[1], target[2] - t * dir[2]};
                    const Vec3 p1{p0[0] + len * dir[0], p0[1] + len * dir[1], p0[2] + len * dir[2]};
                    std::vector<Vec3> all, want;
                    if (!occ_hits(p, p0, dir, &all)) continue;
                    bool unclear = false;
                    for (size_t a = 0; a < all.size(); ++a) {
                        const double m = p.margin(all[a].data(), infinite);
                        const double s = (all[a][0] - p0[0]) * dir[0] + (all[a][1] - p0[1]) * dir[1] +
                                         (all[a][2] - p0[2]) * dir[2];
                        unclear |= std::fabs(m) < 1e-4 ||
                                   (!dir_flag && (std::fabs(s) < 1e-4 || std::fabs(s - len) < 1e-4));
                        for (size_t b = 0; b < a; ++b)
                            unclear |= dist(all[a], all[b]) < 1e-2;
                        if (m > 0 && (dir_flag || (s > 0 && s < len))) want.push_back(all[a]);
                    }
                    if (unclear) continue;
                    ++compared;
                    const Hits h = xlngmsf(&g, p0, dir_flag ? dir : p1, dir_flag, 4);
                    if (want.empty()) {
                        EXPECT_EQ(h.rc, -12) << "trial " << trial;
                        EXPECT_EQ(h.count, 0);
                        continue;
                    }
                    ++with_hits;
                    ASSERT_EQ(h.rc, 0) << "trial " << trial;
                    EXPECT_EQ(h.alloc, 0);
                    // Closed forms against closed forms: 1e-6 is dist_tol,
                    // the most that snapping onto an edge may move a hit.
                    expect_same_points(h.pts, want, 1e-6);
                    if (!bounded || p.type == -1) {
                        EXPECT_FALSE(h.uv_written);
                        continue;
                    }
                    for (int32_t k = 0; k < h.count; ++k) {
                        const auto q = eval_point(sf.get(), h.uv[k][0], h.uv[k][1]);
                        EXPECT_LT(dist({q[0], q[1], q[2]}, h.pts[k]), 1e-6) << "(u, v) of hit " << k;
                    }
                }
                EXPECT_GT(compared, 40);
                EXPECT_GT(with_hits, 15);
            }
        }
    }
}

Vec3 neg(const Vec3& v) {
    return {-v[0], -v[1], -v[2]};
}

// A plane of the caller's has no parameters: bounded or not, its hit is
// neither held against the record's range nor given a (u, v). The same line
// misses the rectangle that the record's surface is.
TEST(LineGeomSurface, CallersPlaneIsUnboundedWhateverTheFlag) {
    const PrimFrame f;
    const Vec3 p0 = f.at(10, -7, 2), hit = f.at(10, -7, 0);
    for (int16_t bounded : {1, 0}) {
        DataSurface sf(geom_primitive("caller's plane").data);
        BSgeomsf g = geom_record(geom_primitive("caller's plane"), sf.get(), bounded);
        g.u_min = g.v_min = 5.0; // a range no (u, v) could meet
        g.u_max = g.v_max = 6.0;
        for (int32_t size : {1, 0}) {
            SCOPED_TRACE("bounded " + std::to_string(bounded) + ", size " + std::to_string(size));
            const Hits h = xlngmsf(&g, p0, neg(f.A), 1, size);
            ASSERT_EQ(h.rc, 0);
            ASSERT_EQ(h.count, 1);
            EXPECT_LT(dist(h.pts[0], hit), 1e-12);
            EXPECT_FALSE(h.uv_written);
            EXPECT_FALSE(h.uv_array);
            EXPECT_EQ(h.alloc, size == 0 ? 1 : 0);
            EXPECT_EQ(h.pts_room, size == 0 ? 1 : 0);
        }
        DataSurface rect_sf(geom_primitive("rectangle").data);
        BSgeomsf rect = geom_record(geom_primitive("rectangle"), rect_sf.get(), bounded);
        BSdbginit();
        const Hits h = xlngmsf(&rect, p0, neg(f.A), 1, 1);
        EXPECT_EQ(h.rc, -12);
        EXPECT_EQ(h.count, 0);
        EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSxlngmpl", "BSxlngmsf"}));
    }
}

// Two hits on a partial cylinder, one outside the record's v range: a
// bounded record returns the one inside, in the caller's buffers when it
// fits them (even when both hits would not), else in arrays with room for
// both; an unbounded one returns both, points only.
TEST(LineGeomSurface, RangeFilterAndBufferRules) {
    const PrimFrame f;
    const GeomPrimitive& p = geom_primitive("partial cylinder, circles in v");
    DataSurface sf(p.data);
    const double x = std::sqrt(3.75);
    const Vec3 p0 = f.at(-5, 0.5, 1.5), inside = f.at(x, 0.5, 1.5), outside = f.at(-x, 0.5, 1.5);
    BSgeomsf g = geom_record(p, sf.get(), 1);
    g.v_max = 0.5; // the rotation's parameter: the hits lie at 14.5 and 165.5 of 200 degrees
    struct Case {
        int16_t bounded;
        int32_t size;
        int16_t alloc;
        int32_t count, pts_room, uv_room;
    };
    for (const Case& c : {Case{1, 2, 0, 1, 0, 0}, Case{1, 1, 0, 1, 0, 0}, Case{1, 0, 1, 1, 2, 2},
                          Case{0, 2, 0, 2, 0, 0}, Case{0, 1, 1, 2, 2, 0}}) {
        SCOPED_TRACE("bounded " + std::to_string(c.bounded) + ", size " + std::to_string(c.size));
        g.bounded = c.bounded;
        const Hits h = xlngmsf(&g, p0, f.X, 1, c.size);
        ASSERT_EQ(h.rc, 0);
        EXPECT_EQ(h.alloc, c.alloc);
        ASSERT_EQ(h.count, c.count);
        EXPECT_EQ(h.pts_room, c.pts_room);
        EXPECT_EQ(h.uv_room, c.uv_room);
        EXPECT_EQ(h.uv_array, c.uv_room > 0);
        expect_same_points(
            h.pts, c.count == 1 ? std::vector<Vec3>{inside} : std::vector<Vec3>{inside, outside}, 1e-9);
        if (c.bounded) {
            const auto q = eval_point(sf.get(), h.uv[0][0], h.uv[0][1]);
            EXPECT_LT(dist({q[0], q[1], q[2]}, inside), 1e-9);
        } else {
            EXPECT_FALSE(h.uv_written);
        }
    }
}

// Misses, lines lying on a surface, bad records: each with its code, count
// and trace.
TEST(LineGeomSurface, MissesLinesOnSurfacesAndBadRecords) {
    const PrimFrame f;
    struct Case {
        const char* what;
        const char* prim;
        Vec3 p0, second;
        int16_t dir_flag;
        int32_t rc, count;
        std::vector<std::string> trace;
    };
    const double c1 = std::cos(1.0), s1 = std::sin(1.0);
    const Vec3 a_bit{1e-7 * f.A[0], 1e-7 * f.A[1], 1e-7 * f.A[2]};
    const Case cases[] = {
        {"segment stopping short of a sphere",
         "sphere",
         f.at(-5, 0, 0),
         f.at(-3, 0, 0),
         0,
         -12,
         0,
         {"BSxlngmsph", "BSxlngmsf"}},
        {"the unbounded line through it", "sphere", f.at(-5, 0, 0), f.X, 1, 0, 2, {}},
        {"line on a cylinder",
         "cylinder",
         f.at(2 * c1, 2 * s1, 1),
         f.A,
         1,
         46,
         0,
         {"BSxlngmcyl", "BSxlngmsf"}},
        {"generator of a cone",
         "cone",
         f.at(c1, s1, 0),
         f.at(2.5 * c1, 2.5 * s1, 3),
         0,
         46,
         0,
         {"BSxlncone", "BSxlngmcon", "BSxlngmsf"}},
        {"axis of a torus through its hole", "torus", f.at(0, 0, -5), f.A, 1, -12, 0, {"BSxlngmsf"}},
        {"torus line points closer than dist_tol",
         "torus",
         f.at(0, 0, -5),
         a_bit,
         1,
         8,
         0,
         {"BSxlngmtor", "BSxlngmsf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataSurface sf(geom_primitive(c.prim).data);
        BSgeomsf g = geom_record(geom_primitive(c.prim), sf.get(), 1);
        BSdbginit();
        const Hits h = xlngmsf(&g, c.p0, c.second, c.dir_flag, 4);
        EXPECT_EQ(h.rc, c.rc);
        EXPECT_EQ(h.count, c.count);
        EXPECT_EQ(h.alloc, 0);
        EXPECT_EQ(trace_names(), c.trace);
        EXPECT_EQ(g.props_done, 1);
    }
    // A sphere hit at the radius on each side, the farther one first.
    DataSurface sph(geom_primitive("sphere").data);
    BSgeomsf g = geom_record(geom_primitive("sphere"), sph.get(), 1);
    Hits h = xlngmsf(&g, f.at(-5, 0, 0), f.X, 1, 4);
    ASSERT_EQ(h.count, 2);
    EXPECT_LT(dist(h.pts[0], f.at(1.5, 0, 0)), 1e-12);
    EXPECT_LT(dist(h.pts[1], f.at(-1.5, 0, 0)), 1e-12);

    // A record without a surface, none at all, and a routine of another kind.
    BSgeomsf empty{};
    empty.type = 2;
    h = xlngmsf(&empty, f.O, f.X, 1, 4);
    EXPECT_EQ(h.rc, 3);
    int16_t alloc = -1;
    int32_t count = -1, rc = 0;
    double *pa = nullptr, *ua = nullptr, pts[12], uv[8];
    BSxlngmsf(nullptr, f.O.data(), f.X.data(), 1, 4, pts, uv, &alloc, &count, &pa, &ua, &rc);
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(count, 0);
    BSxlngmsf(&g, f.O.data(), f.X.data(), 1, 4, nullptr, uv, &alloc, &count, &pa, &ua, &rc);
    EXPECT_EQ(rc, -2);
    BSxlngmcyl(f.O.data(), f.X.data(), 1, &g, pts, uv, &count, &rc);
    EXPECT_EQ(rc, -2);
}

struct LineCurve {
    double poles[6] = {}, knots[4] = {};
    BScurve cv{};
    LineCurve() {
        cv.poles = poles;
        cv.knots = knots;
    }
    Vec3 pole(int k) const { return {poles[3 * k], poles[3 * k + 1], poles[3 * k + 2]}; }
};

// The box [0, 2] x [0, 1] x [0, 1] grows 1.1 times about its centre (1,
// 0.5, 0.5) along its diagonal to [-0.1, 2.1] x [-0.05, 1.05]^2; a line
// through the centre runs from foot to foot of its corners, one away from
// it is lengthened by 100 times its distance, given points beyond the box
// reach further, and the curve runs the way of the given points.
TEST(LineGeomSurface, LineCutToTheBoxOfCurvesAndSurfaces) {
    SurfaceData d{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 2, 0, 0, 0, 0.6, 0.4, 2, 0.6, 0.4}, {}};
    DataSurface sf(d);
    // The rest of the box from a rational curve (weights divided out).
    OwnedCurve cv(2, {0, 0, 1, 1}, {1, 1, 1, 0.5, 0.5, 0.5}, {2.0, 0.5});
    struct Case {
        Vec3 a, b, first, last;
    };
    const Case cases[] = {
        {{1, 0.5, 0.5}, {1.5, 0.5, 0.5}, {-0.1, 0.5, 0.5}, {2.1, 0.5, 0.5}},
        {{1.5, 0.5, 0.5}, {1, 0.5, 0.5}, {2.1, 0.5, 0.5}, {-0.1, 0.5, 0.5}},
        {{0, 3, 0.5}, {1, 3, 0.5}, {-250.1, 3, 0.5}, {252.1, 3, 0.5}},
        {{10, 0.5, 0.5}, {11, 0.5, 0.5}, {-0.1, 0.5, 0.5}, {11, 0.5, 0.5}},
    };
    BSsurface* sfs[1] = {sf.get()};
    BScurve* cvs[1] = {cv.get()};
    for (const Case& c : cases) {
        LineCurve out;
        const double* line[2] = {c.a.data(), c.b.data()};
        int32_t rc = -99;
        BSxtlntcsbx(line, 1, cvs, 1, sfs, &out.cv, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_LT(dist(out.pole(0), c.first), 1e-12);
        EXPECT_LT(dist(out.pole(1), c.last), 1e-12);
        EXPECT_EQ(out.cv.order, 2);
        EXPECT_EQ(out.cv.num_poles, 2);
        EXPECT_EQ(out.cv.num_knots, 4);
        EXPECT_EQ(out.cv.rational, 0);
        EXPECT_EQ(out.cv.weights, nullptr);
        EXPECT_EQ(std::vector<double>(out.knots, out.knots + 4), (std::vector<double>{0, 0, 1, 1}));
    }
    LineCurve out;
    const Vec3 a{1, 1, 1};
    const double* same[2] = {a.data(), a.data()};
    int32_t rc = 0;
    BSdbginit();
    BSxtlntcsbx(same, 0, nullptr, 1, sfs, &out.cv, &rc);
    EXPECT_EQ(rc, -15);
    EXPECT_EQ(trace_names().back(), "BSxtlntcsbx");
    BSxtlntcsbx(same, 0, nullptr, 0, nullptr, &out.cv, &rc);
    EXPECT_EQ(rc, -2);
}

// BScvsfintrg on the two-pole line p0-p1 inside the given ranges.
Hits cvsfintrg(BSsurface* sf, const Vec3& p0, const Vec3& p1, const double* ur, const double* vr) {
    double poles[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]}, knots[4] = {0, 0, 1, 1};
    BScurve cv{};
    cv.order = 2, cv.num_poles = 2, cv.num_knots = 4, cv.poles = poles, cv.knots = knots;
    const double cr[2] = {0, 1};
    double pb[30], tb[10], ub[20];
    double *pa = nullptr, *ta = nullptr, *ua = nullptr;
    int32_t n_over = -1;
    int16_t over_alloc = -1;
    Hits h;
    BScvsfintrg(&cv, sf, cr, ur, vr, 10, pb, tb, ub, 0, nullptr, nullptr, nullptr, 1, &h.count, &n_over,
                &h.alloc, &over_alloc, &pa, &ta, &ua, nullptr, nullptr, nullptr, &h.rc);
    const double *P = h.alloc ? pa : pb, *UV = h.alloc ? ua : ub;
    for (int32_t k = 0; h.rc == 0 && k < h.count; ++k) {
        h.pts.push_back({P[3 * k], P[3 * k + 1], P[3 * k + 2]});
        h.uv.push_back({UV[2 * k], UV[2 * k + 1]});
    }
    for (double* q : {pa, ta, ua})
        if (q) BSdbgfree(q);
    return h;
}

double along(const Vec3& q, const Vec3& p0, const Vec3& d) {
    return (q[0] - p0[0]) * d[0] + (q[1] - p0[1]) * d[1] + (q[2] - p0[2]) * d[2];
}

Vec3 moved(const Vec3& p, const Vec3& d, double t) {
    return {p[0] + t * d[0], p[1] + t * d[1], p[2] + t * d[2]};
}

// Cosine of the angle between d and the surface normal at uv.
double cos_to_normal(BSsurface* sf, const std::array<double, 2>& uv, const Vec3& d) {
    double e[9];
    int32_t rc = 0;
    BSsfeval(sf, uv[0], uv[1], 1, e, &rc);
    const Vec3 n = unit({e[4] * e[8] - e[5] * e[7], e[5] * e[6] - e[3] * e[8], e[3] * e[7] - e[4] * e[6]});
    return n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
}

// For every kind, whole and partial, bounded (over the whole knot range and
// a part of it) and not, unbounded lines and segments: the hits of the
// record are those of the curve/surface intersection of the surface it
// describes (inside the record's range when bounded), within 1e-6, with the
// same (u, v). The lines run through two points of the patch (so that an
// unbounded cylinder or cone, whose hits then all lie on it, is compared
// too) or, on bounded records, along random directions through one; torus
// lines are also perpendicular and parallel to the axis. Hits within 1e-4
// of an edge of the patch, of the range or of the segment, and lines nearly
// tangent (two hits within 1e-2, or less than 3 degrees from the tangent
// plane at a hit), are left out.
TEST(LineGeomSurface, SameHitsAsTheCurveSurfaceIntersection) {
    const PrimFrame f;
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> par(0.03, 0.97), u01(0.0, 1.0), any(-1.0, 1.0);
    for (const GeomPrimitive& p : geom_primitives()) {
        DataSurface sf(p.data);
        const bool quadric = p.kind == PrimKind::cylinder || p.kind == PrimKind::cone;
        for (int range = 0; range < 3; ++range) {
            const int16_t bounded = range < 2 ? 1 : 0;
            for (int16_t dir_flag : {1, 0}) {
                SCOPED_TRACE(p.name +
                             (range == 0   ? ", bounded"
                              : range == 1 ? ", part of the range"
                                           : ", not bounded") +
                             (dir_flag ? ", line" : ", segment"));
                BSgeomsf g = geom_record(p, sf.get(), bounded);
                if (range == 1) g.u_min = 0.1, g.u_max = 0.8, g.v_min = 0.15, g.v_max = 0.9;
                const bool ranged = bounded && p.type != -1;
                const double ur[2] = {ranged ? g.u_min : 0.0, ranged ? g.u_max : 1.0};
                const double vr[2] = {ranged ? g.v_min : 0.0, ranged ? g.v_max : 1.0};
                int compared = 0, with_hits = 0;
                for (int trial = 0; trial < 16; ++trial) {
                    // Two points apart in both parameters: not along a
                    // generator.
                    const double ua = par(rng), va = par(rng);
                    const double ub = std::fmod(ua + 0.25 + 0.5 * u01(rng), 1.0),
                                 vb = std::fmod(va + 0.25 + 0.5 * u01(rng), 1.0);
                    const auto a = eval_point(sf.get(), ua, va);
                    const auto b = eval_point(sf.get(), ub, vb);
                    Vec3 d = unit({b[0] - a[0], b[1] - a[1], b[2] - a[2]});
                    const bool random_dir = p.kind == PrimKind::plane || (bounded && trial % 2 == 1) ||
                                            (!quadric && trial % 2 == 1);
                    if (random_dir) d = unit({any(rng), any(rng), any(rng)});
                    if (p.kind == PrimKind::torus && trial % 4 == 1) d = f.A;
                    if (p.kind == PrimKind::torus && trial % 4 == 3) {
                        const double t = 2 * M_PI * u01(rng);
                        d = unit({std::cos(t) * f.X[0] + std::sin(t) * f.Y[0],
                                  std::cos(t) * f.X[1] + std::sin(t) * f.Y[1],
                                  std::cos(t) * f.X[2] + std::sin(t) * f.Y[2]});
                    }
                    if (quadric && !bounded && random_dir) continue;
                    const Vec3 av{a[0], a[1], a[2]};
                    const Vec3 p0 = moved(av, d, -(0.2 + 2 * u01(rng))), p1 = moved(av, d, 4 * u01(rng));
                    const Hits ref = dir_flag
                                         ? cvsfintrg(sf.get(), moved(p0, d, -40), moved(p0, d, 40), ur, vr)
                                         : cvsfintrg(sf.get(), p0, p1, ur, vr);
                    ASSERT_EQ(ref.rc, 0);
                    const Hits h = xlngmsf(&g, p0, dir_flag ? d : p1, dir_flag, 4);
                    bool unclear = false;
                    for (const Hits* set : {&ref, &h})
                        for (int32_t k = 0; k < set->count; ++k) {
                            const Vec3& q = set->pts[k];
                            const double s = along(q, p0, d);
                            unclear |= std::fabs(p.margin(q.data())) < 1e-4;
                            unclear |=
                                !dir_flag && (std::fabs(s) < 1e-4 || std::fabs(s - dist(p0, p1)) < 1e-4);
                            if (set == &ref || ranged)
                                unclear |= std::min({set->uv[k][0] - ur[0], ur[1] - set->uv[k][0],
                                                     set->uv[k][1] - vr[0], vr[1] - set->uv[k][1]}) < 1e-4;
                            for (int32_t j = 0; j < k; ++j)
                                unclear |= dist(set->pts[j], q) < 1e-2;
                        }
                    for (int32_t k = 0; k < ref.count; ++k)
                        unclear |= std::fabs(cos_to_normal(sf.get(), ref.uv[k], d)) < 0.05;
                    if (unclear) continue;
                    ++compared;
                    if (ref.count == 0) {
                        EXPECT_EQ(h.rc, -12) << "trial " << trial;
                        EXPECT_EQ(h.count, 0);
                        continue;
                    }
                    ++with_hits;
                    ASSERT_EQ(h.rc, 0) << "trial " << trial;
                    expect_same_points(h.pts, ref.pts, 1e-6);
                    if (!ranged) continue;
                    for (int32_t k = 0; k < h.count; ++k)
                        for (int32_t j = 0; j < ref.count; ++j)
                            if (dist(h.pts[k], ref.pts[j]) < 1e-6) {
                                EXPECT_NEAR(h.uv[k][0], ref.uv[j][0], 1e-6);
                                EXPECT_NEAR(h.uv[k][1], ref.uv[j][1], 1e-6);
                            }
                }
                EXPECT_GT(compared, 6);
                EXPECT_GT(with_hits, 3);
            }
        }
    }
}

// Surfaces without a closed form, and a torus line oblique to the axis, go
// to the curve/surface intersection over the whole knot ranges: the same
// hits, (u, v) included, unfiltered by the record's range, sorted along
// the line, in allocated arrays when they do not fit.
TEST(LineGeomSurface, GeneralSurfacesAndObliqueTorusLines) {
    const PrimFrame f;
    const double ur[2] = {0, 1}, vr[2] = {0, 1};
    struct Case {
        const char* prim;
        int16_t type;
        Vec3 p0, dir;
        int32_t hits; // closed form
    };
    const Vec3 oblique = unit({f.X[0] + 0.05 * f.A[0], f.X[1] + 0.05 * f.A[1], f.X[2] + 0.05 * f.A[2]});
    // Out of the hole at rotation 1.2 and rising slightly: of its six
    // crossings with the whole torus only the outer one at rotation 1.2
    // and profile angle 0.5 lies on the partial torus.
    const double cs = std::cos(1.2), sn = std::sin(1.2), rad = 4 + std::cos(0.5);
    const Vec3 hit = f.at(rad * cs, rad * sn, std::sin(0.5)),
               rising = unit(moved(f.at(cs, sn, 0.05), f.O, -1));
    const Case cases[] = {
        {"torus", 6, f.at(-7, 0.2, -0.6), oblique, 4},
        {"partial torus, rotation in u", 7, moved(hit, rising, -6), rising, 1},
        {"torus", 98, f.at(-7, 0.2, 0.3), f.X, 4},
        {"cylinder", 97, f.at(-5, 0.5, 1.5), f.X, 2},
        {"cone", 99, f.at(-5, 0.5, 1.5), f.X, 2},
        {"sphere", 50, f.at(-5, 0.5, 0.5), f.X, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prim) + ", type " + std::to_string(c.type));
        DataSurface sf(geom_primitive(c.prim).data);
        const Hits ref = cvsfintrg(sf.get(), moved(c.p0, c.dir, -40), moved(c.p0, c.dir, 40), ur, vr);
        ASSERT_EQ(ref.rc, 0);
        ASSERT_EQ(ref.count, c.hits);
        for (int32_t size : {4, 1, 0}) {
            BSgeomsf g = geom_record(geom_primitive(c.prim), sf.get(), 1);
            g.type = c.type;
            g.u_max = g.v_max = 0.01; // not applied to the general case
            BSdbginit();
            const Hits h = xlngmsf(&g, c.p0, c.dir, 1, size);
            int32_t rc = 0;
            if (g.profile) BSfreecv(&rc, g.profile);
            ASSERT_EQ(h.rc, 0);
            EXPECT_EQ(h.alloc, ref.count > size ? 1 : 0);
            expect_same_points(h.pts, ref.pts, 1e-6);
            ASSERT_EQ(h.uv.size(), ref.uv.size());
            for (int32_t k = 0; k < h.count; ++k) {
                const auto q = eval_point(sf.get(), h.uv[k][0], h.uv[k][1]);
                EXPECT_LT(dist({q[0], q[1], q[2]}, h.pts[k]), 1e-6);
                if (k > 0) {
                    EXPECT_LT(along(h.pts[k - 1], c.p0, c.dir), along(h.pts[k], c.p0, c.dir));
                }
            }
            if (c.type == 6 || c.type == 7) {
                EXPECT_EQ(trace_names(), std::vector<std::string>{"BSxlngmtor"});
            }
        }
    }
}

} // namespace
