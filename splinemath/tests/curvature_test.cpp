// Curvature, centres of curvature and principal normals against closed
// forms and SISL (s2550 curvature, s2559 Frenet frame).
#include "support/analysis_curves.h"
#include "support/random_curve.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

struct Curvature {
    BSboolean ok, two;
    double k1, k2, r1, r2;
    V3 c1, c2;
    int32_t rc;
};

Curvature curvature(BScurve* cv, double u) {
    Curvature c{};
    c.ok = BSrdcencrcv(&c.rc, cv, &u, &c.two, &c.k1, &c.k2, &c.r1, &c.r2, c.c1.data(), c.c2.data());
    return c;
}

// Circles of several radii as rational quadratics: k = 1/R and the centre,
// the same on both sides at the segment knots (relative 1e-12: the form is
// exact up to rounding).
TEST(Curvature, CirclesGiveInverseRadiusAndCentreOnBothSides) {
    for (double R : {0.01, 1.0, 250.0}) {
        const V3 centre = {1.0, -2.0, 0.5};
        Curve c = circle(centre, R, {0.3, -0.2, 1.0});
        for (double u : {0.0, 0.1, 1.0 / 3, 0.5, 2.0 / 3, 0.9, 1.0}) {
            const Curvature k = curvature(c.get(), u);
            ASSERT_TRUE(k.ok) << R << " " << u;
            EXPECT_EQ(k.rc, 0);
            EXPECT_NEAR(k.k1 * R, 1.0, 1e-12);
            EXPECT_NEAR(k.k2 * R, 1.0, 1e-12);
            EXPECT_NEAR(k.r1 / R, 1.0, 1e-12);
            EXPECT_LT(dist(k.c1, centre), 1e-12 * (R + 3));
            EXPECT_LT(dist(k.c2, centre), 1e-12 * (R + 3));
        }
    }
}

// y = x^2 as a quadratic Bezier: k = 2 / (1 + 4x^2)^1.5, centre
// (x - 2x(1 + 4x^2)/2, x^2 + (1 + 4x^2)/2).
TEST(Curvature, ParabolaMatchesClosedForm) {
    Curve c(3, {0, 0, 0, 1, 1, 1}, {-1, 1, 0, 0, -1, 0, 1, 1, 0});
    for (double t : {0.0, 0.2, 0.5, 0.85, 1.0}) {
        const double x = 2 * t - 1, s = 1 + 4 * x * x;
        const Curvature k = curvature(c.get(), t);
        ASSERT_TRUE(k.ok);
        EXPECT_NEAR(k.k1, 2 / std::pow(s, 1.5), 1e-12);
        EXPECT_LT(dist(k.c1, {x - x * s, x * x + s / 2, 0}), 1e-11);
        EXPECT_EQ(k.two, 0);
    }
}

// Random curves (a helix-like cubic among them): curvature against s2550,
// the principal normal against s2559 and the centre P + N / k.
TEST(Curvature, RandomCurvesAgreeWithSisl) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 12; ++trial) {
        const int k = 3 + trial % 4;
        RandomCurve rc(rng, k, k + 6, trial % 2 == 1, 1);
        std::uniform_real_distribution<double> pick(rc.start(), rc.end());
        for (int i = 0; i < 10; ++i) {
            double u = pick(rng);
            double kap = 0, p[3], t[3], n[3], b[3];
            int stat = 0;
            s2550(rc.sisl(), &u, 1, &kap, &stat);
            ASSERT_GE(stat, 0);
            s2559(rc.sisl(), &u, 1, p, t, n, b, &stat);
            ASSERT_GE(stat, 0);
            const Curvature c = curvature(rc.curve(), u);
            if (kap < 1e-6) continue;
            ASSERT_TRUE(c.ok) << c.rc;
            EXPECT_NEAR(c.k1 / kap, 1.0, 1e-9);
            const V3 expect = {p[0] + n[0] / kap, p[1] + n[1] / kap, p[2] + n[2] / kap};
            EXPECT_LT(dist(c.c1, expect), 1e-8 * (1 + 1 / kap));
            double N1[3], N2[3];
            BSboolean two = 0;
            int32_t code = 0;
            ASSERT_TRUE(BSprncp_nor(&code, rc.curve(), &u, N1, N2, &two));
            EXPECT_LT(dist(at(N1), at(n)), 1e-9);
        }
    }
}

// A degenerate curve has no curvature: FALSE with -6, outputs filled as
// documented; a straight curve fails with -6 too.
TEST(Curvature, DegenerateAndStraightCurvesFail) {
    Curve point(3, {0, 0, 0, 1, 1, 1}, {2, 3, 4, 2, 3, 4, 2, 3, 4});
    Curvature k = curvature(point.get(), 0.5);
    EXPECT_FALSE(k.ok);
    EXPECT_EQ(k.rc, -6);
    EXPECT_EQ(k.two, 0);
    EXPECT_EQ(k.k1, 0.0);
    EXPECT_EQ(k.r2, 0.0);
    EXPECT_EQ(k.c1, (V3{2, 3, 4}));
    EXPECT_EQ(k.c2, (V3{0, 0, 0}));
    EXPECT_EQ(trace_names().back(), "BSrdcencrcv");
    Curve line(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 2, 0});
    k = curvature(line.get(), 0.3);
    EXPECT_FALSE(k.ok);
    EXPECT_EQ(k.rc, -6);
}

TEST(PrincipalNormal, SegmentFailsAndBendGivesTwoNormalsInItsPlane) {
    Curve seg(2, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0});
    double u = 0.5, N1[3], N2[3];
    BSboolean two = 7;
    int32_t rc = 0;
    EXPECT_FALSE(BSprncp_nor(&rc, seg.get(), &u, N1, N2, &two));
    EXPECT_EQ(rc, -12);
    // A bend at the knot 1 of a straight polyline in the xy plane.
    Curve bend(2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 0, 0, 1, 1, 0});
    u = 1.0;
    ASSERT_TRUE(BSprncp_nor(&rc, bend.get(), &u, N1, N2, &two));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(two, 1);
    EXPECT_NEAR(N1[2], 0.0, 1e-15);
    EXPECT_NEAR(N2[2], 0.0, 1e-15);
    EXPECT_NEAR(norm(at(N1)), 1.0, 1e-15);
    EXPECT_NEAR(std::fabs(N1[0]), 0.0, 1e-15); // perpendicular to the first leg
    EXPECT_NEAR(std::fabs(N2[1]), 0.0, 1e-15); // perpendicular to the second
    // Away from the knot a straight polyline has no normal.
    u = 0.5;
    EXPECT_FALSE(BSprncp_nor(&rc, bend.get(), &u, N1, N2, &two));
    EXPECT_EQ(rc, -12);
    // On a circle the normal points to the centre.
    Curve c = circle({0, 0, 0}, 2.0);
    u = 0.2;
    ASSERT_TRUE(BSprncp_nor(&rc, c.get(), &u, N1, N2, &two));
    const V3 p = c.point(0.2);
    EXPECT_NEAR(dot(at(N1), p) / norm(p), -1.0, 1e-12);
}

// A straight cubic polygon with a corner at its triple knot 2 (pole 4) and
// a smooth triple knot 4 (pole 8).
Curve corner_and_smooth_knot() {
    std::vector<double> cart;
    for (int i = 0; i < 12; ++i)
        cart.insert(cart.end(), {double(i), i <= 4 ? 0.0 : i - 4.0, 0.0});
    return Curve(4, {0, 0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 5, 5, 5}, cart);
}

TEST(SmoothKnots, CuspsLeftOutSmoothC0KnotsKept) {
    Curve c = corner_and_smooth_knot();
    double params[4] = {-1, -1, -1, -1};
    int32_t idx[4] = {-1, -1, -1, -1}, count = -1, rc = 0;
    BScvktncsp(c.get(), &count, params, idx, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(params[0], 4.0);
    EXPECT_EQ(idx[0], 9);
    Curve poly(2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 0, 0, 1, 1, 0});
    BScvktncsp(poly.get(), &count, params, idx, &rc);
    EXPECT_EQ(count, 0);
}

// The normal of a circle's projection is perpendicular to x where the
// tangent runs along x: at (0, 1), the point nearest the origin given.
TEST(PerpendicularNormal, CircleProjectedIntoItsPlane) {
    Curve c = circle({0, 0, 0}, 1.0);
    const double origin[3] = {0.1, 3, 0}, v[3] = {1, 0, 0}, n[3] = {0, 0, 1};
    BSboolean found = 0;
    double u = -1, p[3];
    int32_t rc = 0;
    BScvnrpervc(c.get(), origin, v, n, &found, &u, p, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(found, 1);
    EXPECT_LT(dist(at(p), {0, 1, 0}), 1e-7);
    EXPECT_LT(std::fabs(c.deriv(u)[1]) / norm(c.deriv(u)), 1e-6);
    // A tilted plane: the tangent of the projection along the projected v.
    const double n2[3] = {0, 1, 1}, v2[3] = {1, 0, 0};
    BScvnrpervc(c.get(), origin, v2, n2, &found, &u, p, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(found, 1);
    EXPECT_NEAR(std::fabs(p[1]), 1.0, 1e-7);
}

TEST(PerpendicularTangent, FoundFromNearbyStartAndRefusedOutsideRange) {
    Curve c = circle({0, 0, 0}, 2.0);
    const double v[3] = {0, 1, 0};
    BSboolean found = 0;
    double u = -1, p[3];
    int32_t rc = 0;
    BScvtnpervc(c.get(), 0.05, v, &found, &u, p, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(found, 1);
    EXPECT_LT(std::fabs(c.deriv(u)[1]), 1e-6);
    EXPECT_LT(dist(at(p), c.point(u)), 1e-14);
    BScvtnpervc(c.get(), 3.0, v, &found, &u, p, &rc);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(found, 0);
}

// Surfaces: a ruled surface over the corner curve has a u cusp line at 2
// and none in v; a surface whose first pole row collapses (a cone's apex)
// has its v_min flag set.
TEST(SurfaceCusps, CuspLinesAndCollapsedRows) {
    Curve c = corner_and_smooth_knot();
    std::vector<double> poles;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 12; ++i)
            poles.insert(poles.end(), {c.poles[3 * i], c.poles[3 * i + 1], 3.0 * j});
    std::vector<double> vk = {0, 0, 1, 1};
    BSsurface sf{};
    sf.u_order = 4, sf.v_order = 2, sf.u_num_poles = 12, sf.v_num_poles = 2;
    sf.u_num_knots = 16, sf.v_num_knots = 4;
    sf.u_knots = c.knots.data(), sf.v_knots = vk.data(), sf.poles = poles.data();
    double up[4], vp[4];
    int32_t nu = -1, nv = -1, rc = 0;
    BSfndsfcsp(&sf, &nu, up, &nv, vp, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(nu, 1);
    EXPECT_EQ(up[0], 2.0);
    EXPECT_EQ(nv, 0);
    BStstsfcspd(&sf, 1e-9, 2, &nu, up, &rc);
    EXPECT_EQ(rc, -2);
    BSboolean cusp = 0;
    BStstsfcusp(&rc, &sf, 0, 0, &cusp);
    EXPECT_EQ(rc, -2); // an end of an open direction
    BSboolean umin = 9, umax = 9, vmin = 9, vmax = 9;
    BStstsfdegn(&sf, &umin, &umax, &vmin, &vmax, &rc);
    EXPECT_EQ(umin + umax + vmin + vmax, 0);
    // Collapse the first row onto one point.
    for (int i = 0; i < 12; ++i)
        poles[3 * i] = poles[3 * i + 1] = 0.0;
    BStstsfdegn(&sf, &umin, &umax, &vmin, &vmax, &rc);
    EXPECT_EQ(vmin, 1);
    EXPECT_EQ(vmax, 0);
    EXPECT_EQ(umin, 0);
}

} // namespace
