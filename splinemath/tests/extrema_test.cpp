// Extrema along a direction against SISL (s1920) and dense sampling, the
// codes of extrema and flat stretches, turning points of control polygons
// and pieces without turn-over.
#include "support/analysis_curves.h"
#include "support/random_curve.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

struct Extrema {
    std::vector<int16_t> A, B;
    std::vector<double> u, p;
    int32_t count = 0, rc = 0;
};

Extrema extrema(BScurve* cv, V3 d) {
    Extrema e;
    const size_t room = std::max(2, int(cv->order)) * static_cast<size_t>(cv->num_poles) + 1;
    e.A.assign(room, 99), e.B.assign(room, 99), e.u.assign(room, -1), e.p.assign(3 * room, 0);
    BScvextrema(cv, d.data(), &e.count, e.A.data(), e.B.data(), e.u.data(), e.p.data(), &e.rc);
    return e;
}

// 50-pole cubics, plain and rational, random directions: every extremum
// SISL finds is listed, every local extremum of a dense sampling of C . d
// is listed, entries ascend without doubles, and every listed inner
// extremum has a tangent perpendicular to d.
TEST(Extrema, RandomCubicsAgreeWithSislAndSampling) {
    std::mt19937 rng(11);
    std::normal_distribution<double> g;
    for (int trial = 0; trial < 16; ++trial) {
        RandomCurve rc(rng, 4, 50, trial % 4 == 3, trial % 3 == 2 ? 2 : 1);
        V3 d = {g(rng), g(rng), g(rng)};
        const double dl = norm(d);
        const V3 du = {d[0] / dl, d[1] / dl, d[2] / dl};
        Extrema e = extrema(rc.curve(), d);
        ASSERT_EQ(e.rc, 0);
        ASSERT_GT(e.count, 0);
        for (int i = 1; i < e.count; ++i)
            EXPECT_GT(e.u[i] - e.u[i - 1], 1e-7) << trial << " " << i;
        auto listed = [&](double u, double tol) {
            for (int i = 0; i < e.count; ++i)
                if (std::fabs(e.u[i] - u) < tol) return true;
            return false;
        };
        // SISL: every extremal point.
        int jpt = 0, jcrv = 0, stat = 0;
        double* gpar = nullptr;
        SISLIntcurve** wcurve = nullptr;
        double dd[3] = {d[0], d[1], d[2]};
        s1920(rc.sisl(), dd, 3, 1e-9, 1e-9, &jpt, &gpar, &jcrv, &wcurve, &stat);
        ASSERT_GE(stat, 0);
        for (int i = 0; i < jpt; ++i)
            EXPECT_TRUE(listed(gpar[i], 1e-5)) << trial << " SISL extremum at " << gpar[i];
        if (gpar) free(gpar);
        if (wcurve) freeIntcrvlist(wcurve, jcrv);
        // Dense sampling.
        const int N = 20000;
        std::vector<double> h(N + 1);
        const double a = rc.start(), b = rc.end();
        for (int i = 0; i <= N; ++i) {
            double p[3];
            int32_t code = 0;
            BScveval(rc.curve(), a + (b - a) * i / N, 0, p, &code);
            h[i] = dot(at(p), du);
        }
        for (int i = 1; i < N; ++i)
            if ((h[i] > h[i - 1] && h[i] > h[i + 1]) || (h[i] < h[i - 1] && h[i] < h[i + 1])) {
                EXPECT_TRUE(listed(a + (b - a) * i / N, 2.0 * (b - a) / N)) << trial << " sample " << i;
            }
        for (int i = 0; i < e.count; ++i) {
            if (std::abs(e.A[i]) != 1 || std::abs(e.B[i]) != 1) continue;
            double out[6];
            int32_t code = 0;
            BScveval(rc.curve(), e.u[i], 1, out, &code);
            V3 t = at(out + 3);
            EXPECT_LT(std::fabs(dot(t, du)) / norm(t), 1e-6) << trial << " " << e.u[i];
            // A maximum has A = 1, B = -1, a minimum A = -1, B = 1.
            const double u = e.u[i], step = 1e-3 * (b - a);
            if (u - step > a && u + step < b) {
                double q[3], r[3], m[3];
                BScveval(rc.curve(), u - step, 0, q, &code);
                BScveval(rc.curve(), u + step, 0, r, &code);
                BScveval(rc.curve(), u, 0, m, &code);
                const double hl = dot(at(q), du), hr = dot(at(r), du), hm = dot(at(m), du);
                if (hm > hl && hm > hr) {
                    EXPECT_TRUE(e.A[i] == 1 && e.B[i] == -1) << trial << " max at " << u;
                }
                if (hm < hl && hm < hr) {
                    EXPECT_TRUE(e.A[i] == -1 && e.B[i] == 1) << trial << " min at " << u;
                }
            }
        }
    }
}

// An S-shaped cubic across x: a maximum and a minimum of y with the codes
// of concavity, and the curve's ends marked 2.
TEST(Extrema, SCurveCodes) {
    Curve s(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 3, 0, 2, -3, 0, 3, 0, 0});
    Extrema e = extrema(s.get(), {0, 1, 0});
    ASSERT_EQ(e.rc, 0);
    ASSERT_EQ(e.count, 2);
    EXPECT_EQ(e.A[0], 1);
    EXPECT_EQ(e.B[0], -1);
    EXPECT_EQ(e.A[1], -1);
    EXPECT_EQ(e.B[1], 1);
    // y(t) = 9t(1-t)^2 - 9t^2(1-t): y' = 9(1 - 6t + 6t^2) = 0.
    EXPECT_NEAR(e.u[0], 0.5 - std::sqrt(3.0) / 6, 1e-9);
    EXPECT_NEAR(e.u[1], 0.5 + std::sqrt(3.0) / 6, 1e-9);
    EXPECT_NEAR(e.p[1], s.point(e.u[0])[1], 1e-12);
}

// A stationary point where the concavity turns (x = t, y = (t - t0)^3):
// the codes before and after differ, inside a span and at the knot between
// two spans, so each side is sampled on its own side.
TEST(Extrema, InflectionWithAPerpendicularTangentHasBothSidesCodes) {
    // One cubic span scaled by 27, t0 = 1/3; two spans with t0 at the knot.
    Curve inside(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, -1, 0, 9, 2, 0, 18, -4, 0, 27, 8, 0});
    Curve at_knot(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, -1, 0, 1.0 / 3, 0, 0, 1, 0, 0, 5.0 / 3, 0, 0, 2, 1, 0});
    const std::pair<Curve*, double> cases[] = {{&inside, 1.0 / 3}, {&at_knot, 1.0}};
    for (const auto& [cv, u] : cases) {
        SCOPED_TRACE(testing::Message() << "stationary at " << u);
        Extrema e = extrema(cv->get(), {0, 1, 0});
        ASSERT_EQ(e.rc, 0);
        ASSERT_EQ(e.count, 1);
        EXPECT_NEAR(e.u[0], u, 1e-9);
        // Bending down before (the centre below: 1), up after (1 as well,
        // where a maximum or a minimum gives the opposite of A).
        EXPECT_EQ(e.A[0], 1);
        EXPECT_EQ(e.B[0], 1);
    }
}

// Flat stretches: a polyline whose middle legs are perpendicular to d gives
// one stretch (0 on its inner sides, 3 at span boundaries inside the curve).
TEST(Extrema, FlatStretchesOfPolylines) {
    Curve one(2, {0, 0, 1, 2, 3, 3}, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0});
    Extrema e = extrema(one.get(), {0, 1, 0});
    ASSERT_EQ(e.count, 2);
    EXPECT_EQ(e.A[0], 3);
    EXPECT_EQ(e.B[0], 0);
    EXPECT_EQ(e.A[1], 0);
    EXPECT_EQ(e.B[1], 3);
    EXPECT_DOUBLE_EQ(e.u[0], 1.0);
    EXPECT_DOUBLE_EQ(e.u[1], 2.0);
    Curve two(2, {0, 0, 1, 2, 3, 4, 4}, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 1, 0, 4, 0, 0});
    e = extrema(two.get(), {0, 1, 0});
    ASSERT_EQ(e.count, 2);
    EXPECT_DOUBLE_EQ(e.u[0], 1.0);
    EXPECT_DOUBLE_EQ(e.u[1], 3.0);
    EXPECT_EQ(e.B[0], 0);
    EXPECT_EQ(e.A[1], 0);
}

// A closed circle: the extremum on its seam is reported once.
TEST(Extrema, ClosedCurveSeamReportedOnce) {
    Curve c = circle({0, 0, 0}, 1.0);
    const V3 p0 = c.point(0.0);
    const V3 across = {-p0[1], p0[0], 0.0}; // tangent at the seam
    Extrema e = extrema(c.get(), {p0[0], p0[1], 0.0});
    ASSERT_EQ(e.rc, 0);
    ASSERT_EQ(e.count, 2) << "seam maximum and opposite minimum";
    EXPECT_NEAR(e.u[0], 0.0, 1e-9);
    EXPECT_NEAR(e.u[1], 0.5, 1e-9);
    (void)across;
    int16_t cnt = 0;
    for (int i = 0; i < e.count; ++i)
        cnt += std::fabs(e.u[i] - 1.0) < 1e-9;
    EXPECT_EQ(cnt, 0);
}

TEST(Extrema, ZeroDirectionRefused) {
    Curve s(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 3, 0, 2, -3, 0, 3, 0, 0});
    Extrema e = extrema(s.get(), {0, 0, 0});
    EXPECT_EQ(e.rc, -6);
    EXPECT_EQ(e.count, 0);
}

// Turning points of a control polygon that runs back: the tangent there is
// perpendicular to the incoming leg.
TEST(TurningPoints, PolygonWithReversalsGivesPerpendicularTangents) {
    Curve z(4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3},
            {0, 0, 0, 3, 0.5, 0, 4, 1, 0, 1, 1.5, 0, 0, 2, 0, 3, 3, 0});
    std::vector<double> pts(3 * 4, -9), par(4, -9);
    int32_t count = 0, rc = 0;
    BSfndcvtrns(z.get(), &count, pts.data(), par.data(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 2); // at poles 2 and 4 the polygon turns back
    const V3 legs[2] = {{1, 0.5, 0}, {-1, 0.5, 0}};
    for (int i = 0; i < count; ++i) {
        EXPECT_LT(std::fabs(dot(z.deriv(par[i]), legs[i])), 1e-6);
        EXPECT_LT(dist(at(&pts[3 * i]), z.point(par[i])), 1e-12);
    }
    EXPECT_LT(par[0], par[1]);
}

// A straight curve that runs out and back is cut at its turn: along each
// piece the coordinate moves one way.
TEST(TurnOver, CollinearCurveSplitsAtItsTurn) {
    Curve c(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 2, 0, 0, 4, 0, 0, 1, 0, 0, -1, 0, 0});
    std::vector<double> pp(12 * 5), pr(4 * 5), cr(10), ce(10);
    int32_t pieces = 0, coll = 0, rc = 0;
    BSfndturovr(c.get(), &pieces, pp.data(), pr.data(), &coll, cr.data(), ce.data(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(pieces, 2);
    EXPECT_EQ(coll, 0);
    EXPECT_DOUBLE_EQ(pr[0], 0.0);
    EXPECT_DOUBLE_EQ(pr[3], 2.0);
    EXPECT_DOUBLE_EQ(pr[1], pr[2]);
    EXPECT_NEAR(c.deriv(pr[1])[0], 0.0, 1e-6);
    for (int p = 0; p < 2; ++p) {
        double last = c.point(pr[2 * p])[0];
        const double sign = p == 0 ? 1 : -1;
        for (double u : even(pr[2 * p], pr[2 * p + 1], 50)) {
            const double x = c.point(u)[0];
            EXPECT_GE(sign * (x - last), -1e-9);
            last = x;
        }
    }
    // A run of order - 1 coincident legs before the reversal is a collapse:
    // the first piece ends at its start, the next starts at its end.
    Curve col(3, {0, 0, 0, 1, 2, 3, 4, 5, 5, 5}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0});
    BSfndturovr(col.get(), &pieces, pp.data(), pr.data(), &coll, cr.data(), ce.data(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(pieces, 2);
    ASSERT_EQ(coll, 1);
    EXPECT_DOUBLE_EQ(cr[0], 1.5); // node values 0 .5 1.5 2.5 3.5 4.5 5
    EXPECT_DOUBLE_EQ(cr[1], 3.5);
    EXPECT_DOUBLE_EQ(ce[0], 3.5);
    EXPECT_DOUBLE_EQ(ce[1], 3.5);
    EXPECT_EQ((std::vector<double>{pr[0], pr[1], pr[2], pr[3]}), (std::vector<double>{0, 1.5, 3.5, 5}));
    // Without reversal no piece is reported.
    Curve s(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
    BSfndturovr(s.get(), &pieces, pp.data(), pr.data(), &coll, cr.data(), ce.data(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(pieces, 0);
}

} // namespace
