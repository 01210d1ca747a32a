// General span intersection: constructed crossings and touches, entry checks,
// and SISL's s1857 on random planar Bezier spans.
#include "support/owned_curves.h"
#include "support/sisl_intersections.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::bezier;

struct Hits {
    int32_t n = 0, rc = 0;
    int16_t loose = 0;
    double pts[3 * 256], p1[256], p2[256];
};

Hits run(BScurve* a, BScurve* b) {
    Hits h;
    BSxbzs4(a, b, &h.n, h.pts, h.p1, h.p2, &h.loose, &h.rc);
    return h;
}

double dist_to(const BScurve* c, double u, const double* p) {
    double q[3];
    int32_t rc = 0;
    BScveval(c, u, 0, q, &rc);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

// Each hit's point lies within dist_tol of both spans at its parameters.
void expect_on_both(const Hits& h, const BScurve* a, const BScurve* b) {
    for (int i = 0; i < h.n; ++i) {
        EXPECT_LT(dist_to(a, h.p1[i], h.pts + 3 * i), BSparameters[BSTOLDIST]) << "hit " << i;
        EXPECT_LT(dist_to(b, h.p2[i], h.pts + 3 * i), BSparameters[BSTOLDIST]) << "hit " << i;
    }
}

TEST(SpanIntersect, RightAngleCrossingGivesOneHit) {
    // Cubic arcs crossing at (0.5, 0.5) at a right angle, on shifted ranges.
    OwnedCurve a = bezier({0, 0, 0, 1.0 / 3, 1.0 / 3, 0, 2.0 / 3, 2.0 / 3, 0, 1, 1, 0}, 2, 5);
    OwnedCurve b = bezier({0, 1, 0, 1.0 / 3, 2.0 / 3, 0, 2.0 / 3, 1.0 / 3, 0, 1, 0, 0}, -1, 0);
    Hits h = run(a.get(), b.get());
    ASSERT_EQ(h.rc, 0);
    ASSERT_EQ(h.n, 1);
    EXPECT_EQ(h.loose, 0);
    EXPECT_NEAR(h.p1[0], 3.5, 1e-8); // straight spans, uniform parameters
    EXPECT_NEAR(h.p2[0], -0.5, 1e-8);
    expect_on_both(h, a.get(), b.get());
}

TEST(SpanIntersect, TangentialTouchGivesOneLooseHit) {
    // The parabola y = x^2 - 1 on [-1, 1] touches y = -1 at its vertex; the
    // line as a straight cubic and as a two-pole span (the one-variable path).
    OwnedCurve par = bezier({-1, 0, 0, 0, -2, 0, 1, 0, 0});
    OwnedCurve cubic = bezier({-2, -1, 0, -1, -1, 0, 1, -1, 0, 2, -1, 0});
    OwnedCurve seg = bezier({-2, -1, 0, 2, -1, 0});
    for (BScurve* line : {cubic.get(), seg.get()}) {
        SCOPED_TRACE(line->order);
        Hits h = run(par.get(), line);
        ASSERT_EQ(h.rc, 0);
        ASSERT_EQ(h.n, 1);
        EXPECT_EQ(h.loose, 1);
        EXPECT_NEAR(h.pts[0], 0.0, 1e-4); // a touch is fixed to about sqrt(dist_tol)
        EXPECT_NEAR(h.pts[1], -1.0, 1e-6);
        EXPECT_NEAR(h.p1[0], 0.5, 1e-4);
    }
}

TEST(SpanIntersect, SpansApartGiveNothing) {
    OwnedCurve a = bezier({0, 0, 0, 1, 2, 0, 2, 0, 0});
    OwnedCurve b = bezier({0, 3, 0, 1, 5, 0, 2, 3, 1});
    Hits h = run(a.get(), b.get());
    EXPECT_EQ(h.rc, 0);
    EXPECT_EQ(h.n, 0);
}

TEST(SpanIntersect, EntryChecksProtectTheNodePolygon) {
    std::vector<double> c17;
    for (int i = 0; i < 17; ++i)
        c17.insert(c17.end(), {double(i), double(i % 2), 0});
    OwnedCurve big = bezier(c17);
    OwnedCurve ok = bezier({0, 0, 0, 1, 1, 0, 2, 0, 0});
    // Five poles of order 3: more poles than the order.
    OwnedCurve spline(3, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0});
    EXPECT_EQ(run(big.get(), ok.get()).rc, 2);
    EXPECT_EQ(run(ok.get(), spline.get()).rc, -2);
    int32_t n = 0, rc = 0;
    double pts[3 * 76], prm[76], dev = 0;
    BSspnndptpr(spline.get(), &n, pts, prm, &dev, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(SpanIntersect, SpanOfNoLengthFailsAtItsMidPoints) {
    // The nodes of an empty range evaluate; the basis at the mid points
    // refuses a knot difference below zero_tol squared (-2).
    for (double len : {0.0, 1e-40}) {
        SCOPED_TRACE(len);
        OwnedCurve empty = bezier({0, 0, 0, 1, 1, 0, 2, 0, 0}, 1, 1 + len);
        OwnedCurve other = bezier({0, 1, 0, 1, -1, 0, 2, 1, 0});
        int32_t n = 0, rc = 0;
        double pts[3 * 76], prm[76], dev = -1;
        BSspnndptpr(empty.get(), &n, pts, prm, &dev, &rc);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(dev, 0.0);
        EXPECT_EQ(run(empty.get(), other.get()).rc, -2);
    }
}

TEST(SpanIntersect, NearCoincidentZigzagsGiveHitsOnBoth) {
    // Order 16 zigzags a hair apart, sharing no end: very many seeds converge.
    std::vector<double> c1, c2;
    for (int i = 0; i < 16; ++i) {
        c1.insert(c1.end(), {0.1 * i, (i % 2) ? 1.0 : -1.0, 0});
        c2.insert(c2.end(), {0.1 * i, (i % 2) ? 1.0 : -1.0, 2e-7});
    }
    OwnedCurve a = bezier(c1, 0, 1);
    OwnedCurve b = bezier(c2, 0.01, 0.99);
    // b's range differs, so b is a reparametrised neighbour, not a copy.
    Hits h = run(a.get(), b.get());
    EXPECT_EQ(h.rc, 0);
    EXPECT_GT(h.n, 1);
    expect_on_both(h, a.get(), b.get());
}

TEST(SpanIntersect, NewtonParametersStayInRange) {
    struct Case {
        double u;
        int16_t closed;
        double want;
        int32_t status;
    } cases[] = {
        {-0.5, 0, 1.0, 0}, {7.0, 0, 3.0, 0},   // open: clamped to [1, 3]
        {3.5, 1, 1.5, 0},  {-2.5, 1, 1.5, 0},  // closed: moved by the length 2
        {2.0, 1, 2.0, 0},  {12.5, 1, 12.5, 5}, // five wraps fail, u untouched
    };
    for (const Case& c : cases) {
        double u = c.u;
        int32_t status = -1;
        BSitfoldpar(1.0, 3.0, c.closed, &u, &status);
        EXPECT_EQ(status, c.status) << c.u;
        EXPECT_DOUBLE_EQ(u, c.want) << c.u;
    }
}

TEST(SpanIntersect, NewtonOnParallelLinesDoesNotConverge) {
    // Parallel straight spans one apart: the step system is singular, the
    // start values stay and the point is the mid point of the two curves.
    OwnedCurve a = bezier({0, 0, 0, 1, 0, 0, 2, 0, 0});
    OwnedCurve b = bezier({0, 1, 0, 1, 1, 0, 2, 1, 0});
    double u1 = 0.25, u2 = 0.75, pt[3];
    int16_t conv = 1;
    int32_t rc = 0;
    BScvcviter(a.get(), b.get(), 0, 0, 1e-9, 1e-9, &u1, &u2, pt, &conv, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(conv, 0);
    EXPECT_EQ(u1, 0.25);
    EXPECT_EQ(u2, 0.75);
    EXPECT_NEAR(pt[0], 1.0, 1e-12);
    EXPECT_NEAR(pt[1], 0.5, 1e-12);
}

TEST(SpanIntersect, PlanarRandomSpansMatchSisl) {
    std::mt19937 rng(7);
    int compared = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int k1 = 2 + trial % 7, k2 = 2 + (trial / 7) % 7;
        const bool rat = trial % 3 == 0;
        auto d1 = splinemath_test::random_curve_data(rng, k1, k1, rat);
        auto d2 = splinemath_test::random_curve_data(rng, k2, k2, rat);
        for (int i = 0; i < k1; ++i)
            d1.cartesian[3 * i + 2] = 0;
        for (int i = 0; i < k2; ++i)
            d2.cartesian[3 * i + 2] = 0;
        OwnedCurve a(k1, d1.knots, d1.cartesian, d1.weights);
        OwnedCurve b(k2, d2.knots, d2.cartesian, d2.weights);
        auto sisl = splinemath_test::sisl_curve_curve(a.get(), b.get(), BSparameters[BSTOLDIST]);
        if (sisl.stat < 0 || !sisl.overs.empty()) continue;
        // End-to-end hits belong to the end-point pass of the span intersector.
        Hits h = run(a.get(), b.get());
        SCOPED_TRACE(testing::Message() << "trial " << trial << " orders " << k1 << "," << k2);
        ASSERT_EQ(h.rc, 0);
        expect_on_both(h, a.get(), b.get());
        // Every SISL hit found (1e-6 in both parameters, scaled by the range).
        for (auto& s : sisl.hits) {
            bool found = false;
            for (int i = 0; i < h.n; ++i)
                found = found || (std::fabs(h.p1[i] - s[0]) < 1e-5 && std::fabs(h.p2[i] - s[1]) < 1e-5);
            EXPECT_TRUE(found) << "SISL hit " << s[0] << ", " << s[1] << " missed";
        }
        // A hit SISL does not list must still be a crossing: s1857 misses a
        // few on these looping spans, and the curves meet there to 1e-7.
        for (int i = 0; i < h.n; ++i) {
            bool listed = false;
            for (auto& s : sisl.hits)
                listed = listed || (std::fabs(h.p1[i] - s[0]) < 1e-5 && std::fabs(h.p2[i] - s[1]) < 1e-5);
            if (listed) continue;
            double P[3], Q[3];
            int32_t r = 0;
            BScveval(a.get(), h.p1[i], 0, P, &r);
            BScveval(b.get(), h.p2[i], 0, Q, &r);
            EXPECT_LT(std::hypot(P[0] - Q[0], P[1] - Q[1]), 1e-7)
                << "extra hit " << h.p1[i] << ", " << h.p2[i];
        }
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

} // namespace
