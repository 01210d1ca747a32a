// Closed-form line/plane, line/sphere, line/arc and circle/circle
// intersections against OpenCASCADE's analytic intersections and exact cases.
#include "support/trace.h"

// OpenCASCADE's headers need the gp types before the intersectors.
#include <gp_Circ2d.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

#include <IntAna2d_AnaIntersection.hxx>
#include <IntAna2d_IntPoint.hxx>
#include <IntAna_IntConicQuad.hxx>
#include <IntAna_Quadric.hxx>

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The generator is taken by reference, so successive calls continue one sequence and each trial
// gets new numbers, while the fixed seed makes the engine's sequence repeat from run to run.
std::vector<double> rnd(std::mt19937& rng, int n, double s) {
    std::uniform_real_distribution<double> d(-s, s);
    std::vector<double> v(n);
    for (double& x : v)
        x = d(rng);
    return v;
}

// Works in place and needs a nonzero vector; a zero one would divide by zero and fill v with NaN.
void unit(double* v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int c = 0; c < 3; ++c)
        v[c] /= l;
}

// gp_Dir normalizes the direction, so parameters on this line are true distances from p0, positive
// toward p1. The tests rely on that for scaling and ordering. The two points must differ, since
// gp_Dir rejects a zero vector.
gp_Lin occ_line(const double* p0, const double* p1) {
    return gp_Lin(gp_Pnt(p0[0], p0[1], p0[2]), gp_Dir(p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]));
}

TEST(LinePrimitives, LinePlaneAgreesWithOpenCascade) {
    std::mt19937 rng(8);
    for (int trial = 0; trial < 200; ++trial) {
        // One block holds the unit normal, a plane point, p0 and p1, three values each. The
        // pointers below look into v, so it must live for the whole trial.
        auto v = rnd(rng, 12, 5.0);
        double* normal = &v[0];
        unit(normal);
        const double *pp = &v[3], *p0 = &v[6], *p1 = &v[9];
        IntAna_IntConicQuad occ(occ_line(p0, p1), gp_Pln(gp_Pnt(pp[0], pp[1], pp[2]), gp_Dir(normal[0], normal[1], normal[2])),
                                5e-7);
        int32_t rc = -1;
        double q[3];
        BSxlnpl(&rc, normal, pp, p0, p1, q);
        ASSERT_TRUE(occ.IsDone());
        // A line that OpenCASCADE takes as parallel has no reference point to compare with; the
        // parallel outcomes are pinned by the fixed cases after the loop.
        if (occ.IsParallel()) continue;
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(occ.NbPoints(), 1);
        const gp_Pnt o = occ.Point(1);
        // Relative to the hit's distance from p0 (it may lie far behind it).
        const double scale = 1.0 + std::fabs(occ.ParamOnConic(1));
        EXPECT_NEAR(q[0], o.X(), 1e-11 * scale);
        EXPECT_NEAR(q[1], o.Y(), 1e-11 * scale);
        EXPECT_NEAR(q[2], o.Z(), 1e-11 * scale);
    }
    const double n[3] = {0, 0, 1}, o[3] = {0, 0, 0};
    const double in0[3] = {0, 0, 0}, in1[3] = {1, 1, 0}, off0[3] = {0, 0, 2e-6}, off1[3] = {1, 0, 2e-6};
    const double b0[3] = {0, 0, 1}, b1[3] = {0, 0, 2};
    int32_t rc = 0;
    double q[3] = {7, 7, 7};
    BSxlnpl(&rc, n, o, in0, in1, q);
    EXPECT_EQ(rc, 46);
    EXPECT_EQ(q[0], 7.0);
    BSxlnpl(&rc, n, o, off0, off1, q);
    EXPECT_EQ(rc, -12);
    // The points at z = 1 and z = 2 lead away from the plane, but the line is taken as unbounded
    // and still meets z = 0 behind p0. Two equal points give no direction and return -6.
    BSxlnpl(&rc, n, o, b0, b1, q);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(q[2], 0.0) << "behind p0";
    BSxlnpl(&rc, n, o, b0, b0, q);
    EXPECT_EQ(rc, -6);
}

TEST(LinePrimitives, LineSphereAgreesWithOpenCascade) {
    std::mt19937 rng(9);
    int crossings = 0;
    for (int trial = 0; trial < 300; ++trial) {
        auto v = rnd(rng, 9, 3.0);
        const double *c = &v[0], *p0 = &v[3], *p1 = &v[6];
        // The radius reuses the centre's x value, so it lies between 0.5 and 3.5 and is never
        // zero.
        const double r = 0.5 + std::fabs(v[0]);
        int16_t n = -1;
        int32_t rc = -1;
        double q[6];
        BSxlnsph(p0, p1, c, r, &n, q, &rc);
        ASSERT_EQ(rc, 0);
        IntAna_IntConicQuad occ;
        occ.Perform(occ_line(p0, p1), IntAna_Quadric(gp_Sphere(gp_Ax3(gp_Pnt(c[0], c[1], c[2]), gp_Dir(0, 0, 1)), r)));
        ASSERT_TRUE(occ.IsDone());
        // Near-tangent lines are left to the exact cases below.
        double foot[3];
        const double line[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
        // The foot of the centre on the line gives the distance that decides the hit count. Within
        // 1e-4 of the radius the count would hang on each library's tolerance, so such trials are
        // skipped.
        BSproj0(&rc, c, line, foot);
        const double dist = std::sqrt(std::pow(foot[0] - c[0], 2) + std::pow(foot[1] - c[1], 2) + std::pow(foot[2] - c[2], 2));
        if (std::fabs(dist - r) < 1e-4) continue;
        ASSERT_EQ(n, occ.NbPoints());
        if (n < 2) continue;
        ++crossings;
        // Ours: the farther along p0 -> p1 first.
        const bool first_is_2 = occ.ParamOnConic(2) > occ.ParamOnConic(1);
        for (int i = 0; i < 2; ++i) {
            const gp_Pnt o = occ.Point(first_is_2 ? 2 - i : 1 + i);
            EXPECT_NEAR(q[3 * i], o.X(), 1e-9);
            EXPECT_NEAR(q[3 * i + 1], o.Y(), 1e-9);
            EXPECT_NEAR(q[3 * i + 2], o.Z(), 1e-9);
        }
    }
    // Guards against a run in which nearly all lines miss and the point comparison hardly happens.
    EXPECT_GT(crossings, 50);

    // This line passes 0.5e-6 outside the unit sphere and still counts as touching, with one point
    // at x = 0.
    const double c[3] = {0, 0, 0}, a0[3] = {-2, 1 + 0.5e-6, 0}, a1[3] = {2, 1 + 0.5e-6, 0};
    const double t0[3] = {-3, 0, 0}, t1[3] = {-1, 0, 0}, m0[3] = {0, 5, 0}, m1[3] = {1, 5, 0};
    int16_t n = 0;
    int32_t rc = 0;
    double q[6];
    BSxlnsph(a0, a1, c, 1.0, &n, q, &rc);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(q[0], 0.0);
    // The points run from x = -3 to x = -1, so the farther hit, x = 1, comes first although it
    // lies beyond the second point.
    BSxlnsph(t0, t1, c, 1.0, &n, q, &rc);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(q[0], 1.0);
    EXPECT_EQ(q[3], -1.0);
    BSxlnsph(m0, m1, c, 1.0, &n, q, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 0);
    n = 9;
    // Equal points are an error, and n keeps its 9, unlike the plain miss above, which sets n to
    // 0.
    BSxlnsph(m0, m0, c, 1.0, &n, q, &rc);
    EXPECT_EQ(rc, -15);
    EXPECT_EQ(n, 9);
}

TEST(LinePrimitives, LineArcCases) {
    // Seen along nz, the arc from s to e runs counterclockwise over y >= 0, so the missing half is
    // y < 0.
    const double c[3] = {0, 0, 0}, nz[3] = {0, 0, 1}, s[3] = {1, 0, 0}, e[3] = {-1, 0, 0};
    // An end equal to the start s stands for the full circle. A nonzero unbounded takes p0 and p1
    // as a line, zero as a segment; first is the hit expected at the front of q.
    struct Case {
        const char* what;
        double p0[3], p1[3];
        int16_t unbounded;
        const double* end;
        int32_t n;
        double first[3];
    };
    const Case cases[] = {
        {"half circle, line along the chord", {-3, 0, 0}, {3, 0, 0}, 1, e, 2, {1, 0, 0}},
        {"half circle, line crossing the missing half", {0, -3, 0}, {0, 3, 0}, 1, e, 1, {0, 1, 0}},
        {"full circle", {0, -3, 0}, {0, 3, 0}, 1, s, 2, {0, 1, 0}},
        {"segment stopping short", {0, -3, 0}, {0, -2, 0}, 0, s, 0, {}},
        {"segment reaching the circle", {0, 0.5, 0}, {0, 3, 0}, 0, s, 1, {0, 1, 0}},
        {"line off the arc's plane", {0, -3, 0.5}, {0, 3, 0.5}, 1, s, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        int32_t n = -1, rc = -1;
        double q[6];
        BSxlnarc(k.p0, k.p1, k.unbounded, c, s, k.end, nz, 1.0, 0, nullptr, nullptr, &n, q, &rc);
        EXPECT_EQ(rc, 0);
        ASSERT_EQ(n, k.n);
        // With no hit there is nothing to read in q, so the comparison is skipped.
        for (int i = 0; i < 3 && n > 0; ++i)
            EXPECT_NEAR(q[i], k.first[i], 1e-12);
    }
    int32_t n = 0, rc = 0;
    double q[6];
    const double p[3] = {0, 0, 0}, p2[3] = {1e-7, 0, 0};
    // Restarted right before the failing call, because the check below expects exactly two names,
    // the inner routine first and then its caller.
    BSdbginit();
    BSxlnarc(p, p2, 1, c, s, e, nz, 1.0, 0, nullptr, nullptr, &n, q, &rc);
    EXPECT_EQ(rc, 8);
    const auto names = splinemath_test::trace_names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "xlnarc");
    EXPECT_EQ(names[1], "BSxlnarc");
    const double far[3] = {2, 0, 0};
    // Here the line is sound and the arc is not: its start point equals its centre, so no start
    // direction exists.
    BSxlnarc(far, s, 1, c, c, e, nz, 1.0, 0, nullptr, nullptr, &n, q, &rc);
    EXPECT_EQ(rc, -6);
}

TEST(LinePrimitives, CircleCircleAgreesWithOpenCascadeAndExactCases) {
    std::mt19937 rng(4);
    const double nz[3] = {0, 0, 1}, nzm[3] = {0, 0, -1};
    int twos = 0;
    for (int trial = 0; trial < 300; ++trial) {
        auto v = rnd(rng, 6, 2.0);
        const double c1[3] = {v[0], v[1], 0}, c2[3] = {v[2], v[3], 0};
        const double r1 = 0.3 + std::fabs(v[4]), r2 = 0.3 + std::fabs(v[5]);
        const double d = std::hypot(c2[0] - c1[0], c2[1] - c1[1]);
        // Leaves out near-touching circles, both from outside (d = r1 + r2) and from inside (d =
        // |r1 - r2|), where the count depends on tolerances.
        if (std::fabs(d - r1 - r2) < 1e-4 || std::fabs(d - std::fabs(r1 - r2)) < 1e-4) continue;
        int16_t n = -1;
        int32_t rc = -1;
        double q[6];
        // The second normal flips on every even trial; the points must not depend on which way a
        // circle is traversed.
        BSxarcarc(c1, r1, nz, c2, r2, trial % 2 ? nz : nzm, &n, q, &rc);
        ASSERT_EQ(rc, 0);
        IntAna2d_AnaIntersection occ(gp_Circ2d(gp_Ax2d(gp_Pnt2d(c1[0], c1[1]), gp_Dir2d(1, 0)), r1),
                                     gp_Circ2d(gp_Ax2d(gp_Pnt2d(c2[0], c2[1]), gp_Dir2d(1, 0)), r2));
        ASSERT_TRUE(occ.IsDone());
        ASSERT_EQ(n, occ.NbPoints());
        twos += n == 2;
        // Neither library's order is assumed, so each of our points is measured against the
        // nearest reference point.
        for (int i = 0; i < n; ++i) {
            double best = 1e9;
            for (int j = 1; j <= occ.NbPoints(); ++j) {
                const gp_Pnt2d o = occ.Point(j).Value();
                best = std::min(best, std::hypot(q[3 * i] - o.X(), q[3 * i + 1] - o.Y()));
            }
            EXPECT_LT(best, 1e-9);
        }
    }
    EXPECT_GT(twos, 50);

    const double o[3] = {0, 0, 0}, two[3] = {2, 0, 0}, one[3] = {1, 0, 0}, tiny[3] = {1e-7, 0, 0};
    const double nx[3] = {1, 0, 0};
    int16_t n = -1;
    int32_t rc = 0;
    double q[6];
    // The same circle with opposite normals is still coincident and gives 46, whereas concentric
    // circles of radii 1 and 2 are an ordinary miss.
    BSxarcarc(o, 1, nz, o, 1, nzm, &n, q, &rc);
    EXPECT_EQ(rc, 46);
    BSxarcarc(o, 1, nz, o, 2, nz, &n, q, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 0);
    BSxarcarc(o, 1, nz, two, 1, nz, &n, q, &rc);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(q[0], 1.0);
    BSxarcarc(o, 1, nz, one, 1, nz, &n, q, &rc);
    ASSERT_EQ(n, 2);
    // Unit circles with centres 1 apart meet at x = 0.5, y = +-sqrt(3)/2. Which one comes first is
    // left open, so only the size of y and the zero sum of both are checked.
    EXPECT_NEAR(q[0], 0.5, 1e-15);
    EXPECT_NEAR(std::fabs(q[1]), std::sqrt(3.0) / 2, 1e-15);
    EXPECT_NEAR(q[1] + q[4], 0.0, 1e-15);
    // Concentric within dist_tol, equal radii, different planes: no point
    // (and no NaN), not coincident.
    BSxarcarc(o, 1, nz, tiny, 1, nx, &n, q, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 0);
}

} // namespace
