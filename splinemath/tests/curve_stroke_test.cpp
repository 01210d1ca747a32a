// Chord-height stroking: chords within chrdht_tol of the curve by dense
// sampling, rising parameters, kept breaks and cusps, dropped doubles and
// the interval counts.
#include "support/analysis_curves.h"
#include "support/curve_snapshot.h"
#include "support/random_curve.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

struct Stroke {
    int32_t n = -1, rc = -99;
    std::vector<double> pts, par;
};

Stroke stroke(BScurve* cv) {
    Stroke s;
    double *p = nullptr, *t = nullptr;
    BSchtptstcv(cv, &s.n, &p, &t, &s.rc);
    if (p) {
        s.pts.assign(p, p + 3 * s.n);
        s.par.assign(t, t + s.n);
        BSdbgfree(p);
        BSdbgfree(t);
    }
    return s;
}

// Largest distance of the curve between the ends of each chord from the
// chord's segment, by 40 samples per chord.
double worst_chord_height(BScurve* cv, const Stroke& s) {
    double worst = 0;
    for (int i = 0; i + 1 < s.n; ++i) {
        const V3 a = at(&s.pts[3 * i]), b = at(&s.pts[3 * i + 3]);
        const V3 ab = sub(b, a);
        const double l2 = dot(ab, ab);
        for (int j = 1; j < 40; ++j) {
            double p[3];
            int32_t rc = 0;
            BScveval(cv, s.par[i] + (s.par[i + 1] - s.par[i]) * j / 40, 0, p, &rc);
            const V3 ap = sub(at(p), a);
            const double f = l2 > 0 ? std::clamp(dot(ap, ab) / l2, 0.0, 1.0) : 0.0;
            const V3 foot = {a[0] + f * ab[0], a[1] + f * ab[1], a[2] + f * ab[2]};
            worst = std::max(worst, dist(at(p), foot));
        }
    }
    return worst;
}

// Random curves of orders 3 to 5 with double knots (C0 points) among them:
// every chord within chrdht_tol, parameters rising strictly, ends and every
// knot of multiplicity order - 1 present, points on the curve.
TEST(Stroking, ChordsWithinChordHeightOnRandomCurves) {
    std::mt19937 rng(5);
    const double ch = BSparameters[BSTOLCHRDHT];
    for (int trial = 0; trial < 12; ++trial) {
        const int k = 3 + trial % 3;
        RandomCurve rc(rng, k, 12, trial % 2 == 1, k - 1);
        const CurveSnapshot before(rc.curve());
        Stroke s = stroke(rc.curve());
        before.expect_same(rc.curve());
        ASSERT_TRUE(s.rc == 0) << s.rc;
        ASSERT_GE(s.n, 2);
        EXPECT_EQ(s.par.front(), rc.start());
        EXPECT_EQ(s.par.back(), rc.end());
        for (int i = 1; i < s.n; ++i)
            EXPECT_GT(s.par[i], s.par[i - 1]);
        EXPECT_LE(worst_chord_height(rc.curve(), s), ch * 1.0001) << trial;
        for (const auto& [u, m] : rc.distinct_knots()) {
            if (m != k - 1) continue;
            bool found = false;
            for (double p : s.par)
                found |= std::fabs(p - u) < 1e-12;
            EXPECT_TRUE(found) << "break at " << u << " skipped";
        }
        for (int i = 0; i < s.n; i += 7) {
            double p[3];
            int32_t code = 0;
            BScveval(rc.curve(), s.par[i], 0, p, &code);
            EXPECT_LT(dist(at(p), at(&s.pts[3 * i])), 1e-12);
        }
    }
}

TEST(Stroking, LinesPolylinesAndClosedCurves) {
    Curve line(2, {0, 0, 1, 1}, {0, 0, 0, 3, 4, 0});
    Stroke s = stroke(line.get());
    EXPECT_EQ(s.rc, 0);
    ASSERT_EQ(s.n, 2);
    EXPECT_EQ(at(&s.pts[3]), (V3{3, 4, 0}));
    // Collinear vertices of a polyline stay; a doubled vertex is dropped.
    Curve poly(2, {0, 0, 1, 2, 3, 3, 4, 4}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 1, 0, 3, 1, 0, 4, 4, 0});
    s = stroke(poly.get());
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(s.n, 5);
    EXPECT_EQ(s.par, (std::vector<double>{0, 1, 2, 3, 4}));
    // A closed circle: both ends stay and coincide.
    Curve c = circle({0, 0, 0}, 10.0);
    s = stroke(c.get());
    EXPECT_EQ(s.rc, 0);
    EXPECT_LT(dist(at(&s.pts[0]), at(&s.pts[3 * (s.n - 1)])), 1e-12);
    EXPECT_LE(worst_chord_height(c.get(), s), BSparameters[BSTOLCHRDHT] * 1.0001);
}

// A corner tighter than the knot tolerance in parameter: the results are
// complete and the warning 55 is given and logged.
TEST(Stroking, UnreachableToleranceGivesWarning55) {
    Curve sharp(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0}, {1, 1e14, 1});
    Stroke s = stroke(sharp.get());
    EXPECT_EQ(s.rc, 55);
    EXPECT_GT(s.n, 2);
    for (int i = 1; i < s.n; ++i)
        EXPECT_GT(s.par[i], s.par[i - 1]);
    EXPECT_EQ(trace_names().back(), "BSchtptstcv");
}

// The counts of BSspnnumins on a circle, whose arcs meet their chords at
// half their angle: int(1.1 (phi/2 / acos(1 - ch/R) + 1)); skipped
// intervals stay -1; a loop doubles its count.
TEST(Stroking, IntervalCountsFollowTheFormula) {
    const double R = 5.0, ch = BSparameters[BSTOLCHRDHT];
    Curve c = circle({0, 0, 0}, R);
    // Parameters inside the first segment (u in [0, 1/3], 120 degrees).
    const double params[4] = {0.0, 0.05, 0.2, 1.0 / 3};
    int32_t counts[3] = {0, -1, 0}, mx = -1, rc = 0;
    BSspnnumins(c.get(), 4, params, counts, &mx, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(counts[1], -1);
    auto angle = [&](double u0, double u1) {
        const V3 a = c.point(u0), b = c.point(u1);
        return 2 * std::asin(dist(a, b) / (2 * R));
    };
    for (int i : {0, 2}) {
        const double phi = angle(params[i], params[i + 1]);
        EXPECT_EQ(counts[i], static_cast<int32_t>(1.1 * (phi / 2 / std::acos(1 - ch / R) + 1))) << i;
    }
    EXPECT_EQ(mx, std::max(counts[0], counts[2]));
    int32_t skip[3] = {-1, -1, -1};
    BSspnnumins(c.get(), 4, params, skip, &mx, &rc);
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(skip[0], -1);
    // A loop: a cubic whose end tangents point back against its chord.
    Curve loop(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, -2, 3, 0, 3, 3, 0, 1, 0, 0});
    const double lp[2] = {0.0, 1.0};
    int32_t one[1] = {0};
    BSspnnumins(loop.get(), 2, lp, one, &mx, &rc);
    const V3 e = sub(loop.point(1), loop.point(0));
    const V3 d0 = loop.deriv(0), d1 = loop.deriv(1);
    const double c0 = dot(e, d0) / norm(e) / norm(d0), c1 = dot(e, d1) / norm(e) / norm(d1);
    const double a = std::fabs(std::min(c0, c1));
    ASSERT_LT(std::min(c0, c1), 0.0);
    const double theta = (3.14159265358979323846 - std::acos(a)) / 2;
    const double L = norm(e) / (2 * std::cos(theta)), Rl = L / (2 * std::sin(theta));
    EXPECT_EQ(one[0], 2 * static_cast<int32_t>(1.1 * (theta / std::acos(1 - ch / Rl) + 1)));
}

// Node thinning: mode 1 keeps knots of multiplicity order - 1, mode 2 only
// the cusps, however flat the curve; a range reaching past the curve is
// clamped to it and fits the documented room.
TEST(Stroking, NodeThinningKeepsBreaksAndClampsRanges) {
    // A straight cubic polygon with a corner at pole 4 (triple knot 2) and a
    // smooth triple knot 4 (pole 8).
    const std::vector<double> knots = {0, 0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 5, 5, 5};
    std::vector<double> cart;
    for (int i = 0; i < 12; ++i)
        cart.insert(cart.end(), {double(i), i <= 4 ? 0.0 : i - 4.0, 0.0});
    Curve c(4, knots, cart);
    const int room = (12 - 1) * (0 + 1) + 3 + 2;
    for (int16_t mode : {1, 2}) {
        std::vector<double> par(room, -7), pts(3 * room, -7);
        int32_t n = 0, rc = 0;
        BScvndpchrg(c.get(), 0, mode, FALSE, nullptr, TRUE, 0.25, &n, par.data(), pts.data(), &rc);
        ASSERT_EQ(rc, 0) << mode;
        std::vector<double> got(par.begin(), par.begin() + n);
        std::vector<double> kept;
        for (double u : got)
            if (u == 0.0 || u == 2.0 || u == 4.0 || u == 5.0) kept.push_back(u);
        EXPECT_EQ(kept, mode == 1 ? (std::vector<double>{0, 2, 4, 5}) : (std::vector<double>{0, 2, 5})) << mode;
        EXPECT_EQ(n, static_cast<int32_t>(kept.size()) + 2) << "the flat nodes are thinned away";
        EXPECT_NEAR(got[1], 0.25 * got[2], 1e-15);
        EXPECT_NEAR(got[n - 2], 0.25 * got[n - 3] + 0.75 * 5.0, 1e-15);
        for (int i = 0; i < n; ++i)
            EXPECT_LT(dist(at(&pts[3 * i]), c.point(got[i])), 1e-12);
    }
    // Range beyond the curve without added ends, in the documented room.
    const int room0 = (12 - 1) + 3;
    std::vector<double> par(room0), pts(3 * room0);
    const double range[2] = {-3.0, 9.0};
    int32_t n = 0, rc = 0;
    BScvndpchrg(c.get(), 0, 0, TRUE, range, FALSE, 0.0, &n, par.data(), pts.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(par[0], 0.0);
    EXPECT_EQ(par[n - 1], 5.0);
    EXPECT_LE(n, room0);
    BScvndpchrg(c.get(), 0, 0, FALSE, nullptr, TRUE, 1.0, &n, par.data(), nullptr, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(Stroking, DoubledPointIndices) {
    // 0, 0', 1, 2, 2', 2'': drop 1, 4; the last double keeps the last point
    // and lists its reference 3 instead.
    const double pts[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0};
    int32_t idx[6], count = 0, rc = 0;
    BSdblptind(6, pts, nullptr, &count, idx, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 3);
    EXPECT_EQ(idx[2], 4);
    // Weighted points compare unweighted.
    const double wp[] = {0, 0, 0, 2, 2, 2, 1, 1, 1}, w[] = {1, 2, 1};
    BSdblptind(3, wp, w, &count, idx, &rc);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(idx[0], 1);
    BSdblptind(1, wp, nullptr, &count, idx, &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
