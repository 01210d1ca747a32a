// Curve approximation and data reduction, measured independently: every
// result stays within chrdht_tol of its target by dense sampling both ways
// with BSmdstptcv, beside SISL's knot removal (s1940) at the same tolerance;
// compatible sets keep one knot vector, held tangents and end points stay,
// and straight, short and degenerate curves take their own ways.
#include "support/curve_snapshot.h"
#include "support/fit_checks.h"
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

// The largest distance from 600 points of a to b and from 600 points of b
// to a (closest points by BSmdstptcv).
double deviation(BScurve* a, BScurve* b) {
    double worst = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        BScurve* from = pass ? b : a;
        BScurve* to = pass ? a : b;
        const double u0 = from->knots[from->order - 1], u1 = from->knots[from->num_poles];
        for (int i = 0; i <= 600; ++i) {
            double p[3], foot[3], u = 0.0, d = 0.0;
            int32_t rc = 0;
            BScveval(from, u0 + (u1 - u0) * i / 600.0, 0, p, &rc);
            BSmdstptcv(to, p, &u, foot, &d, &rc);
            EXPECT_EQ(rc, 0);
            worst = std::max(worst, d);
        }
    }
    return worst;
}

// A smooth curve of few poles written on many knots, its poles then moved
// by up to noise: a dense curve that reduces well but not exactly.
CurvePtr dense_curve(std::mt19937& rng, int order, int poles, int extra, bool rational, double noise,
                     const std::vector<double>& base_knots = {}) {
    CurveData d = random_curve_data(rng, order, poles, rational);
    if (!base_knots.empty()) d.knots = base_knots;
    OwnedCurve base(order, d.knots, d.cartesian, d.weights);
    std::vector<double> knots = d.knots;
    const double a = d.knots[static_cast<size_t>(order - 1)], b = d.knots[static_cast<size_t>(poles)];
    for (int i = 1; i <= extra; ++i)
        knots.push_back(a + (b - a) * (i - 0.37) / extra);
    std::sort(knots.begin(), knots.end());
    const int n = static_cast<int>(knots.size()) - order;
    BScurve* fine = nullptr;
    int32_t rc = 0;
    BSalloccv(static_cast<int16_t>(order), n, rational ? TRUE : FALSE, 0, &fine, &rc);
    CurvePtr owner(fine);
    BSadd_kts(base.get(), n, knots.data(), fine, &rc);
    EXPECT_EQ(rc, 0);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    for (int i = 0; i < 3 * n; ++i)
        fine->poles[i] += jitter(rng) * (rational ? fine->weights[i / 3] : 1.0);
    return owner;
}

// SISL's pole count for the same reduction: s1940 with the tolerance split
// over the three coordinates, ends kept.
int sisl_poles(const BScurve* cv, double tol) {
    SISLCurve* s = to_sisl(cv);
    SISLCurve* out = nullptr;
    double eps[3] = {tol / std::sqrt(3.0), tol / std::sqrt(3.0), tol / std::sqrt(3.0)}, err[3];
    int stat = 0;
    s1940(s, eps, 1, 1, 1, 10, &out, err, &stat);
    const int n = stat >= 0 && out ? out->in : -1;
    freeCurve(s);
    if (out) freeCurve(out);
    return n;
}

TEST(CurveApproximation, DataReductionStaysWithinChordHeight) {
    std::mt19937 rng(2024);
    const double tol = BSparameters[BSTOLCHRDHT];
    struct Case {
        const char* what;
        int order, poles, extra;
        bool rational;
        double noise;
        int32_t start_mode, end_mode;
    } cases[] = {{"cubic of 250 poles", 4, 9, 241, false, 2e-4, 0, 0},
                 {"rational quadratic, own end tangents", 3, 8, 150, true, 1e-4, 1, 1},
                 {"quintic, start tangent given", 6, 10, 120, false, 1e-4, 2, 0},
                 {"polyline of 300 points", 2, 12, 288, false, 1e-4, 0, 0},
                 {"cubic of 60 poles, end tangent kept", 4, 8, 52, false, 0.0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurvePtr cv = dense_curve(rng, c.order, c.poles, c.extra, c.rational, c.noise);
        const CurveSnapshot before(cv.get());
        const std::vector<double> table = tolerance_table();
        double dir[3] = {1, 0.5, -0.25};
        if (c.start_mode == 2) {
            // The curve's own start direction, given scaled.
            double d[6];
            int32_t rc = 0;
            BScveval(cv.get(), cv->knots[c.order - 1], 1, d, &rc);
            for (int k = 0; k < 3; ++k)
                dir[k] = 3 * d[3 + k];
        }
        double largest = -1, mean = -1, ui = 0, ur = 0, pi[3], pr[3];
        BScurve* out = nullptr;
        int32_t rc = 0;
        BSdta_rducv(cv.get(), c.start_mode, c.end_mode, dir, dir, 1, &largest, &mean, &ui, pi, &ur, pr, &out,
                    &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_NE(out, nullptr);
        CurvePtr owner(out);
        before.expect_same(cv.get());
        EXPECT_EQ(tolerance_table(), table);
        const double measured = deviation(cv.get(), out);
        EXPECT_LE(measured, tol);
        EXPECT_LE(largest, tol);
        EXPECT_LE(mean, largest);
        EXPECT_LT(out->num_poles, cv->num_poles / 2);
        // SISL's s1940 takes non-rational curves only.
        std::printf("[ reduction ] %s: %d poles to %d (SISL s1940: %d), deviation %.3g (reported %.3g)\n",
                    c.what, cv->num_poles, out->num_poles, c.rational ? -1 : sisl_poles(cv.get(), tol),
                    measured, largest);
        // The reported places lie on their curves at their parameters.
        double q[3];
        BScveval(cv.get(), ui, 0, q, &rc);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(q[k], pi[k], 1e-9);
        BScveval(out, ur, 0, q, &rc);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(q[k], pr[k], 1e-9);
        // End points stay; a held end keeps its tangent direction.
        for (int e = 0; e < 2; ++e) {
            const double u_in = cv->knots[e ? cv->num_poles : c.order - 1];
            const double u_out = out->knots[e ? out->num_poles : c.order - 1];
            double a[6], b[6];
            BScveval(cv.get(), u_in, 1, a, &rc);
            BScveval(out, u_out, 1, b, &rc);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[k], b[k], 1e-9);
            if ((e ? c.end_mode : c.start_mode) != 0) {
                const double na = std::hypot(a[3], a[4], a[5]), nb = std::hypot(b[3], b[4], b[5]);
                double cr[3] = {a[4] * b[5] - a[5] * b[4], a[5] * b[3] - a[3] * b[5],
                                a[3] * b[4] - a[4] * b[3]};
                EXPECT_LT(std::hypot(cr[0], cr[1], cr[2]) / (na * nb), BSparameters[BSTOLANGLE])
                    << "end " << e;
                EXPECT_GT(a[3] * b[3] + a[4] * b[4] + a[5] * b[5], 0.0);
            }
        }
        if (c.rational) {
            EXPECT_EQ(out->weights[0], 1.0);
            EXPECT_EQ(out->weights[out->num_poles - 1], 1.0);
        }
    }
}

TEST(CurveApproximation, StraightShortAndRefusedCurves) {
    const double tol = BSparameters[BSTOLCHRDHT];
    // A straight polyline whose points run one way: its chord.
    std::vector<double> pts, knots = {0, 0};
    for (int i = 0; i < 8; ++i) {
        const double s = (i * i) / 49.0;
        pts.insert(pts.end(), {1 + 2 * s, -1 + s, 0.5 * s});
        if (i > 0 && i < 7) knots.push_back(i / 7.0);
    }
    knots.insert(knots.end(), {1, 1});
    OwnedCurve line(2, knots, pts);
    BScurve* out = nullptr;
    int32_t rc = 0;
    BSdta_rducv(line.get(), 0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                &out, &rc);
    ASSERT_EQ(rc, 0);
    {
        CurvePtr owner(out);
        ASSERT_EQ(out->num_poles, 2);
        EXPECT_EQ(std::vector<double>(out->poles, out->poles + 3),
                  std::vector<double>(pts.begin(), pts.begin() + 3));
        EXPECT_EQ(std::vector<double>(out->poles + 3, out->poles + 6),
                  std::vector<double>(pts.end() - 3, pts.end()));
    }
    // Collinear poles that run back over themselves: the line between the
    // ends BStstcvfln reports ((0, 0) and the turning point) would cover the
    // same points but end elsewhere; the result keeps the curve's ends.
    OwnedCurve back(2, {0, 0, 0.5, 1, 1}, {0, 0, 0, 2, 0, 0, 1, 0, 0});
    OwnedCurve turn(3, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 2, 0, 0, 3, 0, 0, 1, 0, 0});
    for (BScurve* cv : {back.get(), turn.get()}) {
        BSdta_rducv(cv, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &out,
                    &rc);
        ASSERT_EQ(rc, 0);
        CurvePtr owner(out);
        EXPECT_LE(deviation(cv, out), tol);
        for (int e = 0; e < 2; ++e) {
            double p[3], q[3];
            BScveval(cv, cv->knots[e ? cv->num_poles : cv->order - 1], 0, p, &rc);
            BScveval(out, out->knots[e ? out->num_poles : out->order - 1], 0, q, &rc);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], q[k], 1e-12) << "order " << cv->order << " end " << e;
        }
    }
    // Fewer than 4 poles with both tangent modes: returned unchanged.
    OwnedCurve three(2, {0, 0, 0.5, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 1});
    const double t[3] = {1, 0, 0};
    BSdta_rducv(three.get(), 1, 2, t, t, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &out, &rc);
    ASSERT_EQ(rc, 0);
    {
        CurvePtr owner(out);
        ASSERT_EQ(out->num_poles, 3);
        EXPECT_EQ(std::vector<double>(out->poles, out->poles + 9),
                  std::vector<double>(three->poles, three->poles + 9));
    }
    // chrdht_tol not above 0: 44 from both, nothing handed out.
    const double saved = BSparameters[BSTOLCHRDHT];
    BSparameters[BSTOLCHRDHT] = 0.0;
    out = reinterpret_cast<BScurve*>(0x1);
    BSdta_rducv(turn.get(), 0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                &out, &rc);
    EXPECT_EQ(rc, 44);
    EXPECT_EQ(out, nullptr);
    BScurve* cur[1] = {turn.get()};
    CurveRoom room(4, 7);
    BScurve* res[1] = {&room.cv};
    const int16_t no = 0;
    BSapproxcvs(1, cur, cur, 1, &no, &no, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, res, &rc);
    EXPECT_EQ(rc, 44);
    EXPECT_EQ(trace_names().back(), "BSapproxcvs");
    BSparameters[BSTOLCHRDHT] = saved;
}

TEST(CurveApproximation, CompatibleSetsShareTheirKnots) {
    std::mt19937 rng(77);
    const double tol = BSparameters[BSTOLCHRDHT];
    // Three compatible dense cubics (one knot vector), a degenerate one among
    // them, both end tangents held at given directions.
    std::vector<double> base = random_curve_data(rng, 4, 9, false).knots;
    CurvePtr c0 = dense_curve(rng, 4, 9, 80, false, 1e-4, base);
    const int n = c0->num_poles, k = 4;
    std::vector<double> knots(c0->knots, c0->knots + c0->num_knots);
    std::vector<CurvePtr> owned;
    for (int j = 0; j < 2; ++j)
        owned.push_back(dense_curve(rng, 4, 9, 80, false, 1e-4, base));
    CurvePtr point = dense_curve(rng, 4, 9, 80, false, 0.0, base);
    for (int i = 0; i < 3 * n; ++i)
        point->poles[i] = 2.5;
    owned.push_back(std::move(point));
    std::vector<BScurve*> cur = {c0.get()};
    for (auto& o : owned)
        cur.push_back(o.get());
    const int N = static_cast<int>(cur.size());
    std::vector<double> t0, t1;
    for (int j = 0; j < N; ++j) {
        double d0[6], d1[6];
        int32_t rc = 0;
        BScveval(cur[static_cast<size_t>(j)], knots[k - 1], 1, d0, &rc);
        BScveval(cur[static_cast<size_t>(j)], knots[static_cast<size_t>(n)], 1, d1, &rc);
        const double l0 = std::max(1e-300, std::hypot(d0[3], d0[4], d0[5])),
                     l1 = std::max(1e-300, std::hypot(d1[3], d1[4], d1[5]));
        // Held directions: the curve's own.
        t0.insert(t0.end(), {d0[3] / l0, d0[4] / l0, d0[5] / l0});
        t1.insert(t1.end(), {d1[3] / l1, d1[4] / l1, d1[5] / l1});
    }
    std::vector<CurveRoom> rooms;
    rooms.reserve(static_cast<size_t>(N));
    std::vector<BScurve*> res;
    for (int j = 0; j < N; ++j) {
        rooms.emplace_back(n, n + k);
        res.push_back(&rooms.back().cv);
    }
    const std::vector<double> table = tolerance_table();
    const int16_t yes = 1;
    double largest = -1, mean = -1, ut = 0, ua = 0, pt[3], pa[3];
    int32_t worst = -1, rc = 0;
    BSapproxcvs(N, cur.data(), cur.data(), 1, &yes, &yes, t0.data(), t1.data(), 1, &largest, &mean, &worst,
                &ut, pt, &ua, pa, res.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(tolerance_table(), table);
    // One search: downwards from half the knots while passes fail.
    const int m = res[0]->num_poles;
    EXPECT_LT(m, n);
    std::printf("[ reduction ] compatible set: %d poles to %d, reported deviation %.3g (worst curve %d)\n", n,
                m, largest, worst);
    EXPECT_LE(largest, tol);
    EXPECT_GE(worst, 0);
    EXPECT_LT(worst, N - 1);
    for (int j = 0; j < N; ++j) {
        SCOPED_TRACE(j);
        BScurve* r = res[static_cast<size_t>(j)];
        ASSERT_EQ(r->num_poles, m);
        EXPECT_EQ(std::vector<double>(r->knots, r->knots + m + k),
                  std::vector<double>(res[0]->knots, res[0]->knots + m + k));
        EXPECT_LE(deviation(cur[static_cast<size_t>(j)], r), tol);
        if (j == N - 1) {
            EXPECT_EQ(r->phy_closed, 1) << "a degenerate curve is rebuilt as a point";
            continue;
        }
        // Held tangents: the second and last-but-one poles on the given lines.
        for (int e = 0; e < 2; ++e) {
            const double* P = r->poles + (e ? 3 * (m - 1) : 0);
            const double* Q = r->poles + (e ? 3 * (m - 2) : 3);
            const double* T = (e ? t1.data() : t0.data()) + 3 * j;
            double v[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
            const double l = std::hypot(v[0], v[1], v[2]);
            const double s = e ? -1 : 1;
            double cr[3] = {v[1] * T[2] - v[2] * T[1], v[2] * T[0] - v[0] * T[2], v[0] * T[1] - v[1] * T[0]};
            EXPECT_LT(std::hypot(cr[0], cr[1], cr[2]) / l, 1e-12);
            EXPECT_GT(s * (v[0] * T[0] + v[1] * T[1] + v[2] * T[2]), 0.0);
        }
    }
    // No interior knot: copies.
    OwnedCurve span = bezier({0, 0, 0, 1, 2, 0, 3, 1, 0, 4, 0, 0});
    BScurve* one[1] = {span.get()};
    CurveRoom room(4, 8);
    BScurve* out[1] = {&room.cv};
    BSapproxcvs(1, one, one, 1, &yes, &yes, t0.data(), t1.data(), 0, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, out, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::vector<double>(room.cv.poles, room.cv.poles + 12),
              std::vector<double>(span->poles, span->poles + 12));
}

TEST(CurveApproximation, WeightsForbiddingAnExactRemovalAreMeasured) {
    // Weighted poles that are an exact refinement with weights that are not:
    // dropping the knot in the exact pass would move the curve by far more
    // than the tolerance.
    std::mt19937 rng(31);
    CurveData d = random_curve_data(rng, 4, 7, false);
    OwnedCurve base(4, d.knots, d.cartesian);
    std::vector<double> knots = d.knots, poles(24), weights = {1, 1.4, 0.7, 1.2, 0.9, 1.3, 0.8, 1};
    knots.push_back(0.5 * (d.knots[4] + d.knots[5]));
    std::sort(knots.begin(), knots.end());
    BScurve fine{};
    fine.poles = poles.data();
    fine.knots = knots.data();
    int32_t rc = 0;
    BSadd_kts(base.get(), 8, knots.data(), &fine, &rc);
    ASSERT_EQ(rc, 0);
    fine.rational = TRUE;
    fine.weights = weights.data();
    const double saved = BSparameters[BSTOLCHRDHT];
    BSparameters[BSTOLCHRDHT] = 1e-6;
    BScurve* cur[1] = {&fine};
    CurveRoom room(8, 12);
    std::vector<double> rw(8);
    room.cv.weights = rw.data();
    BScurve* out[1] = {&room.cv};
    const int16_t no = 0;
    BSapproxcvs(1, cur, cur, 1, &no, &no, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, out, &rc);
    BSparameters[BSTOLCHRDHT] = saved;
    ASSERT_EQ(rc, 0);
    EXPECT_LE(deviation(&fine, &room.cv), 1e-6);
}

} // namespace
