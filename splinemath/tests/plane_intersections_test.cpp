// Curve/plane intersection against SISL's s1850 and exact cases, and the
// line of two planes.
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"
#include "support/sisl_intersections.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// params[i] goes with the three doubles of points from 3 * i, and starts[i] with ends[i], the two
// ends of one stretch lying in the plane.
struct PlaneHits {
    bool ok = false;
    int32_t rc = 0;
    std::vector<double> params, points, starts, ends;
};

PlaneHits plane_hits(BScurve* cv, const double* B, const double* N_in) {
    // num_poles - order + 1 counts the knot spans of the range, so this is order hits per span
    // plus two: a cubic with 7 poles gets 4 * 4 + 2 = 18.
    const int32_t room = (cv->num_poles - cv->order + 1) * cv->order + 2;
    // One more than the stated room, filled with a marker that must survive.
    std::vector<double> pts(3 * (room + 1), 7e77), par(room + 1, 7e77), os(room + 1, 7e77), oe(room + 1, 7e77);
    // The call works on its own copy, so callers can go on using their normal at its given length.
    double N[3] = {N_in[0], N_in[1], N_in[2]};
    // The counts start at zero, so a call that fails before setting them yields empty vectors
    // below.
    int32_t n = 0, m = 0;
    PlaneHits r;
    r.ok = BSpl_cv_int(&r.rc, cv, B, N, &n, pts.data(), par.data(), &m, os.data(), oe.data()) != 0;
    EXPECT_EQ(par[room], 7e77);
    EXPECT_EQ(pts[3 * room], 7e77);
    EXPECT_EQ(os[room], 7e77);
    EXPECT_EQ(oe[room], 7e77);
    r.params.assign(par.begin(), par.begin() + n);
    r.points.assign(pts.begin(), pts.begin() + 3 * n);
    r.starts.assign(os.begin(), os.begin() + m);
    r.ends.assign(oe.begin(), oe.begin() + m);
    return r;
}

// Random curve data of order k: clamped open, clamped closed (last pole on
// the first) or periodic (uniform unclamped knots, poles wrapped).
CurveData random_case(std::mt19937& rng, int k, int n, bool rational, int shape) {
    CurveData d = random_curve_data(rng, k, n, rational);
    // Weights need no matching here: a clamped end lies on its Cartesian pole whatever the weight.
    if (shape == 1)
        for (int c = 0; c < 3; ++c)
            d.cartesian[3 * (n - 1) + c] = d.cartesian[c];
    if (shape == 2) {
        for (int i = 0; i < n + k; ++i)
            d.knots[i] = i;
        // The last k - 1 poles repeat the first k - 1, a shift of n - k + 1, which is also the
        // length of the range [k - 1, n]. For k = 3 and n = 7, poles 5 and 6 become poles 0 and 1.
        // Going upwards keeps this right even if the shift is shorter than k - 1 and a source pole
        // is itself a repeat.
        for (int i = 0; i < k - 1; ++i)
            for (int c = 0; c < 3; ++c)
                d.cartesian[3 * (n - k + 1 + i) + c] = d.cartesian[3 * i + c];
        // Wrapped poles with other weights would blend differently, and the two ends of the range
        // would no longer meet.
        if (rational)
            for (int i = 0; i < k - 1; ++i)
                d.weights[n - k + 1 + i] = d.weights[i];
    }
    return d;
}

TEST(PlaneIntersections, RandomCurvesAgreeWithSisl) {
    std::mt19937 rng(17);
    int total = 0;
    for (int trial = 0; trial < 120; ++trial) {
        // The order runs through 2 to 8 and the shape changes every 7 trials. With rational
        // alternating, 42 trials cover each combination, so 120 trials meet each at least twice.
        const int k = 2 + trial % 7, shape = (trial / 7) % 3;
        const bool rational = trial % 2;
        const CurveData data = random_case(rng, k, k + 4 + trial % 9, rational, shape);
        OwnedCurve cv(k, data.knots, data.cartesian, data.weights);
        cv->phy_closed = shape != 0;
        cv->periodic = shape == 2;
        std::uniform_real_distribution<double> d(-1, 1);
        const double B[3] = {d(rng), d(rng), d(rng)};
        double N[3] = {d(rng), d(rng), d(rng)};
        const PlaneHits r = plane_hits(cv.get(), B, N);
        ASSERT_TRUE(r.ok) << r.rc;
        // SISL gets the unit normal while plane_hits got the raw one, so agreement also shows that
        // the normal's length does not matter.
        double unit[3] = {N[0], N[1], N[2]};
        const double l = std::sqrt(unit[0] * unit[0] + unit[1] * unit[1] + unit[2] * unit[2]);
        for (double& c : unit)
            c /= l;
        const SislResult s = sisl_curve_plane(cv.get(), B, unit, 1e-9);
        ASSERT_GE(s.stat, 0);
        std::vector<double> sp;
        for (const auto& h : s.hits)
            sp.push_back(h[0]);
        // Hits are compared index by index, so this also requires BSpl_cv_int to return its
        // parameters in ascending order.
        std::sort(sp.begin(), sp.end());
        // SISL may report a closed curve's seam crossing at both ends.
        const double u0 = cv->knots[k - 1], u1 = cv->knots[cv->num_poles];
        // The entry at the end of the range is the one dropped, since a seam crossing is expected
        // once, at the start parameter.
        if (shape != 0 && sp.size() > 1 && std::fabs(sp.front() - u0) < 1e-9 && std::fabs(sp.back() - u1) < 1e-9)
            sp.pop_back();
        ASSERT_EQ(r.params.size(), sp.size()) << "trial " << trial;
        EXPECT_TRUE(r.starts.empty());
        for (size_t i = 0; i < sp.size(); ++i)
            EXPECT_NEAR(r.params[i], sp[i], 1e-6 * (u1 - u0)) << "trial " << trial;
        // Each returned point must be the curve's point at its own parameter, a check that does
        // not depend on SISL.
        for (size_t i = 0; i < r.params.size(); ++i) {
            double p[3];
            int32_t rc = 0;
            BScveval(cv.get(), r.params[i], 0, p, &rc);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], r.points[3 * i + c], 1e-12);
        }
        total += static_cast<int>(sp.size());
    }
    // Guards against passing emptily: planes that mostly missed the curves would leave little to
    // compare.
    EXPECT_GT(total, 150);
}

TEST(PlaneIntersections, StretchesInThePlaneAsSislFinds) {
    // A cubic whose middle span has all four poles in z = 0.
    std::vector<double> knots{0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    // The pole heights are 1, 2, 0, 0, 0, 0, -1. Span [2, 3] is shaped by poles 2 to 5 alone, so
    // it is flat; before 2 the curve is above the plane and after 3 below it.
    OwnedCurve cv(4, knots, {0, 0, 1, 1, 0, 2, 2, 1, 0, 3, 0, 0, 4, 1, 0, 5, 0, 0, 6, 0, -1});
    const double B[3] = {0, 0, 0}, N[3] = {0, 0, 1};
    const PlaneHits r = plane_hits(cv.get(), B, N);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.starts.size(), 1u);
    EXPECT_EQ(r.starts[0], 2.0);
    EXPECT_EQ(r.ends[0], 3.0);
    // SISL marks the stretch by a point in it.
    const SislResult s = sisl_curve_plane(cv.get(), B, N);
    // Either form of answer from SISL is accepted, a point or an interval, but it must give at
    // least one.
    ASSERT_FALSE(s.hits.empty() && s.overs.empty());
    for (const auto& h : s.hits) {
        EXPECT_GE(h[0], 2.0 - 1e-9);
        EXPECT_LE(h[0], 3.0 + 1e-9);
    }
    for (const auto& o : s.overs) {
        EXPECT_NEAR(std::min(o[0], o[1]), 2.0, 1e-9);
        EXPECT_NEAR(std::max(o[0], o[1]), 3.0, 1e-9);
    }
    // The contacts at 2 and 3 belong to the stretch and must not be repeated as single hits.
    EXPECT_TRUE(r.params.empty());
}

TEST(PlaneIntersections, ExactCases) {
    const double B[3] = {0, 0, 0}, Nz[3] = {0, 0, 1}, Nbig[3] = {0, 0, 25};
    {
        OwnedCurve line(2, {0, 0, 3, 3}, {0, 0, 0, 1, 1, 0});
        const PlaneHits r = plane_hits(line.get(), B, Nz);
        ASSERT_EQ(r.starts.size(), 1u);
        EXPECT_EQ(r.starts[0], 0.0);
        EXPECT_EQ(r.ends[0], 3.0);
        EXPECT_TRUE(r.params.empty());
    }
    {
        // A planar quadratic: one stretch over its range, no end hits.
        OwnedCurve flat(3, {1, 1, 1, 2, 3, 3, 3}, {0, 0, 0, 1, 2, 0, 3, 0, 0, 4, 1, 0});
        const PlaneHits r = plane_hits(flat.get(), B, Nz);
        ASSERT_EQ(r.starts.size(), 1u);
        EXPECT_EQ(r.starts[0], 1.0);
        EXPECT_EQ(r.ends[0], 3.0);
        EXPECT_TRUE(r.params.empty());
    }
    {
        // A closed cubic crossing z = 0 at its seam: one hit there (and
        // the one crossing that a closed curve must have besides).
        OwnedCurve loop(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 1, -1, 0, 0, 0});
        // Heights 0, 1, 1, -1, 0 make the curve leave the seam upwards and return to it from
        // below, so it must cross once in between.
        loop->phy_closed = 1;
        const PlaneHits r = plane_hits(loop.get(), B, Nz);
        ASSERT_EQ(r.params.size(), 2u);
        EXPECT_EQ(r.params.front(), 0.0);
        // On [1, 2] the height has Bezier coefficients 0.5, 0, -1, 0. Away from the seam it
        // vanishes where (1 - s)^2 = 6 s^2, so s = 1 / (1 + sqrt(6)) and u = 1 + s.
        EXPECT_NEAR(r.params.back(), 1.2898979485566355, 1e-12);
    }
    {
        // An end touching the plane: its exact parameter, also unclamped.
        OwnedCurve touch(3, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 1, 1, 0, 2, 2, 0, 1, 3, 0, 0});
        const PlaneHits r = plane_hits(touch.get(), B, Nz);
        ASSERT_FALSE(r.params.empty());
        EXPECT_EQ(r.params.back(), 2.0);
        // The same plane with a normal 25 times as long must give identical parameters, not merely
        // close ones.
        const PlaneHits big = plane_hits(touch.get(), B, Nbig);
        EXPECT_EQ(big.params, r.params);
        // Unclamped: the curve's ends are not its first and last poles.
        OwnedCurve open(3, {0, 1, 2, 3, 4, 5, 6}, {0, 0, 1, 1, 0, -1, 2, 0, 1, 3, 0, -1});
        const PlaneHits u = plane_hits(open.get(), B, Nz);
        // The range is [2, 4], and at a knot this uniform quadratic is the mean of two
        // neighbouring poles. Heights 1, -1, 1, -1 therefore give zero at 2, 3 and 4, so both ends
        // count as hits.
        ASSERT_EQ(u.params.size(), 3u);
        for (double p : u.params) {
            double q[3];
            int32_t rc = 0;
            BScveval(open.get(), p, 0, q, &rc);
            EXPECT_NEAR(q[2], 0.0, 1e-9);
        }
    }
    {
        // fine_tol is back afterwards, also after a failing call.
        OwnedCurve line(2, {0, 0, 3, 3}, {0, 0, 0, 1, 1, 1});
        const auto before = tolerance_table();
        plane_hits(line.get(), B, Nz);
        EXPECT_EQ(tolerance_table(), before);
        const double zero[3] = {0, 0, 0};
        // A zero normal defines no plane, so the call must refuse it with -6.
        const PlaneHits bad = plane_hits(line.get(), B, zero);
        EXPECT_FALSE(bad.ok);
        EXPECT_EQ(bad.rc, -6);
        EXPECT_EQ(tolerance_table(), before);
    }
}

TEST(PlaneIntersections, TwoPlanes) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> d(-3, 3);
    for (int trial = 0; trial < 50; ++trial) {
        double N1[3] = {d(rng), d(rng), d(rng)}, N2[3] = {d(rng), d(rng), d(rng)};
        const double P1[3] = {d(rng), d(rng), d(rng)}, P2[3] = {d(rng), d(rng), d(rng)};
        int32_t rc = 0, kind = 0;
        // Both normals are brought to unit length in place before BSpl_pl sees them.
        BSnorvec(&rc, N1);
        BSnorvec(&rc, N2);
        double pt[3], dir[3];
        BSpl_pl(P1, N1, P2, N2, &kind, pt, dir, &rc);
        ASSERT_EQ(kind, 5);
        EXPECT_NEAR(std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]), 1.0, 1e-15);
        // Two distinct points of the line, at t = 0 and t = 10, lying in a plane put the whole
        // line in it; this is checked for both planes.
        for (const double* P : {P1, P2}) {
            const double* N = P == P1 ? N1 : N2;
            for (double t : {0.0, 10.0}) {
                double q[3];
                for (int c = 0; c < 3; ++c)
                    q[c] = pt[c] + t * dir[c] - P[c];
                EXPECT_NEAR(q[0] * N[0] + q[1] * N[1] + q[2] * N[2], 0.0, 1e-9);
            }
        }
    }
    // With normal up, lift is 2 off the plane through o, giving kind 3 (parallel and apart). side
    // is only 1e-9 off, which counts as the same plane, kind 4; its x and y play no part.
    const double o[3] = {0, 0, 0}, up[3] = {0, 0, 1}, lift[3] = {5, 5, 2}, side[3] = {1, 5, 1e-9}, nx[3] = {1, 0, 0};
    int32_t rc = 0, kind = 0;
    double pt[3], dir[3];
    BSpl_pl(o, up, lift, up, &kind, pt, dir, &rc);
    EXPECT_EQ(kind, 3);
    BSpl_pl(o, up, side, up, &kind, pt, dir, &rc);
    EXPECT_EQ(kind, 4);
    BSpl_pl(o, up, lift, nx, &kind, pt, dir, &rc);
    ASSERT_EQ(kind, 5);
    // The planes z = 0 and x = 5 meet in a line along y. The point's y and the sign of the
    // direction are free, so neither is checked.
    EXPECT_NEAR(pt[0], 5.0, 1e-15);
    EXPECT_NEAR(pt[2], 0.0, 1e-15);
    EXPECT_NEAR(std::fabs(dir[1]), 1.0, 1e-15);
}

} // namespace
