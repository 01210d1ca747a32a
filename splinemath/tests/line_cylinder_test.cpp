// Lines against whole, bounded and partial cylinders.
#include <gtest/gtest.h>
#include <splinemath.h>

#include "support/sisl_intersections.h"

// OpenCASCADE's quadric header needs the gp types declared first.
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <IntAna_IntConicQuad.hxx>
#include <IntAna_Quadric.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using V3 = std::array<double, 3>;

double dist(const V3& a, const V3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
double dot(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
V3 unit(V3 v) {
    const double l = std::sqrt(dot(v, v));
    return {v[0] / l, v[1] / l, v[2] / l};
}
V3 cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

struct Cylinder {
    V3 P0{0, 0, 0}, N{0, 0, 1};
    double r = 1.0;
    V3 X{1, 0, 0};
    int16_t bounded = 0;
    V3 P1{0, 0, 2};
    int16_t partial = 0;
    double sweep = 0.0;
};

struct Result {
    int16_t kind = -1;
    int32_t count = -1;
    std::array<V3, 2> points{};
    int32_t rc = -99;
};

Result xcylln(const Cylinder& c, const V3& p0, const V3& dir) {
    Result res;
    BSxcylln(c.P0.data(), c.N.data(), c.r, c.X.data(), c.bounded, c.P1.data(), c.partial, c.sweep, p0.data(),
             dir.data(), &res.kind, &res.count, res.points[0].data(), &res.rc);
    return res;
}

// Whether a point on the infinite cylinder lies on the bounded and partial
// one, by height and sweep.
bool in_bounds(const Cylinder& c, const V3& q) {
    const V3 Y = cross(c.N, c.X), w{q[0] - c.P0[0], q[1] - c.P0[1], q[2] - c.P0[2]};
    const double h = dot(w, c.N);
    if (c.bounded && (h < 0 || h > dist(c.P1, c.P0))) return false;
    double theta = std::atan2(dot(w, Y), dot(w, c.X));
    if (theta < 0) theta += 2 * M_PI;
    return !(c.partial && theta > c.sweep);
}

// The hits OpenCASCADE finds on the infinite cylinder, filtered by the bounds.
std::vector<V3> occt_hits(const Cylinder& c, const V3& p0, const V3& dir) {
    const gp_Ax3 frame(gp_Pnt(c.P0[0], c.P0[1], c.P0[2]), gp_Dir(c.N[0], c.N[1], c.N[2]),
                       gp_Dir(c.X[0], c.X[1], c.X[2]));
    IntAna_IntConicQuad inter(gp_Lin(gp_Pnt(p0[0], p0[1], p0[2]), gp_Dir(dir[0], dir[1], dir[2])),
                              IntAna_Quadric(gp_Cylinder(frame, c.r)));
    std::vector<V3> out;
    if (!inter.IsDone() || inter.IsInQuadric() || inter.IsParallel()) return out;
    for (int i = 1; i <= inter.NbPoints(); ++i) {
        const V3 q{inter.Point(i).X(), inter.Point(i).Y(), inter.Point(i).Z()};
        if (in_bounds(c, q)) out.push_back(q);
    }
    return out;
}

// SISL's hits (s1372 on the line as a segment of half-length kReach) on its
// unbounded cylinder, filtered by the same bounds.
constexpr double kReach = 100.0;
std::vector<V3> sisl_hits(const Cylinder& c, const V3& p0, const V3& dir) {
    const auto r = splinemath_test::sisl_line_cylinder(p0.data(), dir.data(), kReach, c.P0.data(), c.N.data(), c.r);
    EXPECT_GE(r.stat, 0);
    EXPECT_EQ(r.stretches, 0);
    std::vector<V3> out;
    for (const auto& q : r.points)
        if (in_bounds(c, q)) out.push_back(q);
    return out;
}

// How many of the points a have none of b within tol.
int unmatched(const std::vector<V3>& a, const std::vector<V3>& b, double tol) {
    return static_cast<int>(std::count_if(a.begin(), a.end(), [&](const V3& p) {
        return std::none_of(b.begin(), b.end(), [&](const V3& q) { return dist(p, q) < tol; });
    }));
}

// Random lines through random whole, bounded and partial cylinders against
// OpenCASCADE's line/quadric intersection (1e-8: both are closed forms) and
// SISL's curve/cylinder intersection (1e-6: SISL iterates to its own
// resolution), both oracles filtered by our bounds. The lines stay well away
// from tangency, the edges of the sweep and the end planes (where the
// tolerance decides, which the fixtures below cover) and have their hits
// within the segment given to SISL.
TEST(LineCylinder, RandomLinesAgreeWithOpenCascadeAndSisl) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int compared = 0, hits = 0;
    for (int trial = 0; trial < 600; ++trial) {
        Cylinder c;
        c.P0 = {u(gen), u(gen), u(gen)};
        c.N = unit({u(gen), u(gen), u(gen)});
        c.X = unit(cross(c.N, unit({u(gen), u(gen), u(gen)})));
        c.r = 0.5 + std::fabs(u(gen));
        c.bounded = trial % 3 == 1;
        c.partial = trial % 3 == 2;
        const double height = 1.0 + std::fabs(u(gen));
        c.P1 = {c.P0[0] + height * c.N[0], c.P0[1] + height * c.N[1], c.P0[2] + height * c.N[2]};
        c.sweep = 0.5 + 2.5 * std::fabs(u(gen));
        const V3 p0{c.P0[0] + 2 * u(gen), c.P0[1] + 2 * u(gen), c.P0[2] + 2 * u(gen)};
        const V3 dir = unit({u(gen), u(gen), u(gen)});
        // Skip lines within 1e-4 of a decision the tolerance makes.
        const V3 Y = cross(c.N, c.X);
        bool near_edge = false;
        {
            const gp_Ax3 frame(gp_Pnt(c.P0[0], c.P0[1], c.P0[2]), gp_Dir(c.N[0], c.N[1], c.N[2]),
                               gp_Dir(c.X[0], c.X[1], c.X[2]));
            IntAna_IntConicQuad all(gp_Lin(gp_Pnt(p0[0], p0[1], p0[2]), gp_Dir(dir[0], dir[1], dir[2])),
                                    IntAna_Quadric(gp_Cylinder(frame, c.r)));
            for (int i = 1; all.IsDone() && i <= all.NbPoints(); ++i) {
                const gp_Pnt p = all.Point(i);
                const V3 w{p.X() - c.P0[0], p.Y() - c.P0[1], p.Z() - c.P0[2]};
                const double h = dot(w, c.N);
                double theta = std::atan2(dot(w, Y), dot(w, c.X));
                if (theta < 0) theta += 2 * M_PI;
                near_edge |= std::fabs(h) < 1e-4 || std::fabs(h - height) < 1e-4 || theta < 1e-4 ||
                             std::fabs(theta - c.sweep) < 1e-4 || 2 * M_PI - theta < 1e-4 ||
                             std::fabs(all.ParamOnConic(i)) > 0.9 * kReach;
            }
            if (all.IsDone() && all.NbPoints() == 2 && dist({all.Point(1).X(), all.Point(1).Y(), all.Point(1).Z()},
                                                            {all.Point(2).X(), all.Point(2).Y(), all.Point(2).Z()}) < 1e-3)
                near_edge = true;
        }
        if (near_edge) continue;
        const Result res = xcylln(c, p0, dir);
        ASSERT_EQ(res.rc, 0);
        const std::vector<V3> ours(res.points.begin(), res.points.begin() + std::clamp(res.count, 0, 2));
        const struct {
            const char* name;
            std::vector<V3> hits;
            double tol;
        } oracles[] = {{"OpenCASCADE", occt_hits(c, p0, dir), 1e-8}, {"SISL", sisl_hits(c, p0, dir), 1e-6}};
        for (const auto& o : oracles) {
            ASSERT_EQ(res.kind, static_cast<int16_t>(o.hits.size())) << o.name << " trial " << trial;
            ASSERT_EQ(res.count, static_cast<int32_t>(o.hits.size())) << o.name << " trial " << trial;
            EXPECT_EQ(unmatched(o.hits, ours, o.tol), 0) << o.name << " trial " << trial;
            EXPECT_EQ(unmatched(ours, o.hits, o.tol), 0) << o.name << " trial " << trial;
        }
        ++compared;
        hits += res.count;
    }
    EXPECT_GT(compared, 400);
    EXPECT_GT(hits, 300);
}

// Lines parallel to the axis: on the surface (kind 3) or not (kind 0).
TEST(LineCylinder, LinesAlongTheAxisLieOnItOrMiss) {
    const double tol = BSparameters[BSTOLDIST];
    Cylinder c;
    Result res = xcylln(c, {1, 0, 5}, {0, 0, -1});
    ASSERT_EQ(res.rc, 0);
    EXPECT_EQ(res.kind, 3);
    EXPECT_EQ(res.count, 2);
    EXPECT_EQ(res.points[0], (V3{1, 0, 5}));
    EXPECT_EQ(res.points[1], (V3{0, 0, -1}));
    c.bounded = 1;
    res = xcylln(c, {0, 1, 5}, {0, 0, 1});
    EXPECT_EQ(res.kind, 3);
    EXPECT_LT(dist(res.points[0], {0, 1, 0}), 1e-15);
    EXPECT_LT(dist(res.points[1], {0, 1, 2}), 1e-15);
    res = xcylln(c, {1 + 2 * tol, 0, 0}, {0, 0, 1});
    EXPECT_EQ(res.kind, 0);
    EXPECT_EQ(res.count, -1);
}

// A line on the surface of a partial cylinder lies on it only inside the
// sweep, the edge generators' dist_tol included.
TEST(LineCylinder, LineOnPartialCylinderOutsideTheSweepMisses) {
    const double tol = BSparameters[BSTOLDIST];
    Cylinder c;
    c.partial = 1;
    c.sweep = M_PI / 2;
    struct Case {
        double angle;
        int16_t kind;
    };
    const Case cases[] = {{M_PI / 4, 3}, {M_PI, 0}, {3 * M_PI / 2, 0}, {M_PI / 2 + 0.5 * tol, 3},
                          {M_PI / 2 + 3 * tol, 0}, {2 * M_PI - 0.5 * tol, 3}, {0.0, 3}};
    for (int16_t bounded : {0, 1}) {
        c.bounded = bounded;
        for (const Case& k : cases) {
            const Result res = xcylln(c, {std::cos(k.angle), std::sin(k.angle), 1}, {0, 0, 1});
            EXPECT_EQ(res.rc, 0);
            EXPECT_EQ(res.kind, k.kind) << "angle " << k.angle << " bounded " << bounded;
        }
    }
}

TEST(LineCylinder, ClosedFormCrossingsTangentsAndSweeps) {
    Cylinder c;
    // Through the axis along X: +-r.
    Result res = xcylln(c, {-5, 0, 1}, {1, 0, 0});
    ASSERT_EQ(res.kind, 2);
    EXPECT_NEAR(std::fabs(res.points[0][0]), 1.0, 1e-15);
    EXPECT_NEAR(res.points[0][0] + res.points[1][0], 0.0, 1e-15);
    // Above the top of the bounded cylinder: none.
    c.bounded = 1;
    res = xcylln(c, {-5, 0, 2.5}, {1, 0, 0});
    EXPECT_EQ(res.kind, 0);
    EXPECT_EQ(res.count, 0);
    // Tangent at angle pi/2: one point; a sweep ending before it drops it.
    c.bounded = 0;
    res = xcylln(c, {-3, 1, 0.5}, {1, 0, 0});
    ASSERT_EQ(res.kind, 1);
    EXPECT_LT(dist(res.points[0], {0, 1, 0.5}), 1e-12);
    c.partial = 1;
    c.sweep = M_PI / 3;
    res = xcylln(c, {-3, 1, 0.5}, {1, 0, 0});
    EXPECT_EQ(res.kind, 0);
    EXPECT_EQ(res.count, 0);
    // A sweep of pi/2 through the axis along X: only the point at angle 0,
    // exactly on the seam.
    c.sweep = M_PI / 2;
    res = xcylln(c, {-5, 0, 1}, {1, 0, 0});
    ASSERT_EQ(res.kind, 1);
    EXPECT_EQ(res.points[0], (V3{1, 0, 1}));
}

// Hits within dist_tol of the seam or far edge generator come back exactly
// on it.
TEST(LineCylinder, HitsNearTheSeamAndTheFarEdgeAreSnappedOntoThem) {
    const double tol = BSparameters[BSTOLDIST];
    Cylinder c;
    c.partial = 1;
    c.sweep = M_PI / 2;
    // The line x = 1 - 1e-13 meets the cylinder at y = +-4.5e-7.
    Result res = xcylln(c, {1 - 1e-13, -3, 0.25}, {0, 1, 0});
    ASSERT_EQ(res.rc, 0);
    ASSERT_GE(res.count, 1);
    EXPECT_EQ(res.points[0][0], 1.0);
    EXPECT_EQ(res.points[0][1], 0.0);
    EXPECT_EQ(res.points[0][2], 0.25);
    // Along the far edge (angle pi/2): x = 0.3 tol.
    res = xcylln(c, {0.3 * tol, -3, 0.75}, {0, 1, 0});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 1);
    EXPECT_NEAR(res.points[0][0], 0.0, 1e-15);
    EXPECT_NEAR(res.points[0][1], 1.0, 1e-15);
}

TEST(LineCylinder, LineParallelToTheAxisIsRefusedBelowTheDispatcher) {
    Cylinder c;
    const V3 p0{0.5, 0, 0}, dir{0, 0, 1};
    int32_t count = -1, rc = 0;
    double pts[6];
    BSxbdcylln(c.P0.data(), c.N.data(), c.r, c.X.data(), 0, c.P1.data(), 0, 0.0, p0.data(), dir.data(), 0,
               nullptr, &count, pts, &rc);
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(count, 0);
}

// The segment flag keeps only hits between p0 and p1.
TEST(LineCylinder, SegmentKeepsOnlyHitsBetweenItsEnds) {
    Cylinder c;
    const V3 p0{-0.5, 0, 1}, dir{1, 0, 0}, p1{3, 0, 1};
    int32_t count = -1, rc = 0;
    double pts[6];
    BSxbdcylln(c.P0.data(), c.N.data(), c.r, c.X.data(), 0, c.P1.data(), 0, 0.0, p0.data(), dir.data(), 1,
               p1.data(), &count, pts, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(pts[0], 1.0, 1e-15);
}

} // namespace
