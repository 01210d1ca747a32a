// Fitting parameters, knots, work-array sizes and the common knot vector of
// several curves (each curve's shape kept, measured by SISL).
#include "support/curve_snapshot.h"
#include "support/fit_checks.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

TEST(FitKnots, ChordParametersChooseTheirModeAndSkipDegenerateRows) {
    int32_t rc = 0;
    double L = 0, u[4];
    // One degenerate row: uniform parameters.
    const double flat[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    BSavgprsfft(1, 4, flat, nullptr, 3, 3, 4, &L, u, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_DOUBLE_EQ(u[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(u[2], 2.0 / 3);
    // Chords 1, 4, 4 (all at least 1): square roots 1, 2, 2; one chord of
    // 0.5 switches the row to chord lengths.
    const double wide[12] = {0, 0, 0, 1, 0, 0, 5, 0, 0, 9, 0, 0};
    BSavgprsfft(1, 4, wide, nullptr, 3, 3, 4, &L, u, &rc);
    EXPECT_DOUBLE_EQ(u[1], 0.2);
    const double mixed[24] = {0, 0, 0, 1, 0, 0, 5, 0, 0, 9, 0, 0, 0, 1, 0, 0.5, 1, 0, 4.5, 1, 0, 9, 1, 0};
    BSavgprsfft(2, 4, mixed, nullptr, 3, 3, 4, &L, u, &rc);
    EXPECT_DOUBLE_EQ(u[1], (1.0 / 9 + 0.5 / 9) / 2); // chord lengths in both rows
    // Two rows, one degenerate: the other row's parameters (in chord
    // lengths, which the degenerate row's short chords choose for all).
    double two[24];
    std::copy(wide, wide + 12, two);
    std::copy(flat, flat + 12, two + 12);
    BSavgprsfft(2, 4, two, nullptr, 3, 3, 4, &L, u, &rc);
    EXPECT_DOUBLE_EQ(u[1], 1.0 / 9);
    EXPECT_DOUBLE_EQ(L, 9.0);
    // Every row degenerate: uniform, length 0.
    double dd[24];
    std::copy(flat, flat + 12, dd);
    std::copy(flat, flat + 12, dd + 12);
    BSavgprsfft(2, 4, dd, nullptr, 3, 3, 4, &L, u, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(L, 0.0);
    EXPECT_DOUBLE_EQ(u[2], 2.0 / 3);
    // Refused: one point, more coordinates than the stride.
    BSavgprsfft(1, 1, flat, nullptr, 3, 3, 4, &L, u, &rc);
    EXPECT_EQ(rc, -2);
    BSavgprsfft(1, 4, flat, nullptr, 2, 3, 4, &L, u, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(FitKnots, PlacementForSpanCounts) {
    const double u[5] = {0, 0.1, 0.45, 0.7, 1};
    double t[20];
    int32_t s[5], nk = 0, rc = 0;
    BSkts_f_fit(4, 0, 4, 1e-9, 4, 5, u, &nk, t, s, &rc); // open cubic, interpolating
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(nk, 11);
    EXPECT_EQ(t[4], 0.1);
    EXPECT_EQ(t[5], 0.45);
    EXPECT_EQ(t[6], 0.7);
    BSkts_f_fit(3, 0, 4, 1e-9, 4, 4, u, &nk, t, s, &rc); // open quadratic through four points
    ASSERT_EQ(rc, 0);
    EXPECT_DOUBLE_EQ(t[3], (0 + 2 * 0.1) / 3);
    EXPECT_DOUBLE_EQ(t[4], (0.1 + 0.45) / 2);
    EXPECT_DOUBLE_EQ(t[5], (2 * 0.45 + 0.7) / 3);
    BSkts_f_fit(4, 0, 4, 1e-9, 1, 5, u, &nk, t, s, &rc); // Bezier
    EXPECT_EQ(nk, 8);
    EXPECT_EQ(s[4], 3);
    struct Bad {
        int16_t order, periodic;
        int32_t method, m;
        double tol;
        int32_t code;
    } bad[] = {{4, 1, 4, 1, 1e-9, -2}, {4, 0, 3, 4, 1e-9, -2}, {4, 0, 4, 0, 1e-9, -2}, {4, 0, 4, 4, 0.2, -1}};
    for (const Bad& b : bad) {
        BSkts_f_fit(b.order, b.periodic, b.method, b.tol, b.m, 5, u, &nk, t, s, &rc);
        EXPECT_EQ(rc, b.code);
    }
    // Sizes: an end condition outside 0 to 4 writes zeros and refuses.
    int32_t rows = 7, cols = 7;
    BSftmatsz(0, 10, 12, 4, 0, 5, &rows, &cols, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 0);
    BSftmatsz(0, 10, 12, 4, 0, 2, &rows, &cols, &rc);
    EXPECT_EQ(rows, 8);
    BSftmatsz(0, 10, 12, 4, 1, 2, &rows, &cols, &rc);
    EXPECT_EQ(cols, 9);
}

TEST(FitKnots, CommonKnotVectorKeepsEveryCurve) {
    // Random rational cubics with their own knots (two of them 1e-7 apart,
    // more than the merge tolerance of these long polygons): afterwards they share one knot vector and
    // one pole count, and each is its old curve to 1e-12 of its size
    // (SISL's evaluation on both); knot_tol is as it was.
    std::mt19937 rng(9);
    std::vector<CurveData> data;
    for (int c = 0; c < 4; ++c)
        data.push_back(random_curve_data(rng, 4, 7 + c, true, 2));
    // Same range for all: map the knots onto [0, 1].
    for (CurveData& d : data) {
        const double a = d.knots[3], b = d.knots[d.knots.size() - 4];
        for (double& t : d.knots)
            t = (t - a) / (b - a);
    }
    data[1].knots[4] = data[0].knots[4] + 1e-7;
    std::vector<double*> P, W, T, NP(4), NW(4);
    std::vector<int32_t> np;
    std::vector<std::vector<double>> weighted(4);
    for (size_t c = 0; c < 4; ++c) {
        CurveData& d = data[c];
        const int n = static_cast<int>(d.weights.size());
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                weighted[c].push_back(d.cartesian[static_cast<size_t>(3 * i + k)] * d.weights[static_cast<size_t>(i)]);
        P.push_back(weighted[c].data());
        W.push_back(d.weights.data());
        T.push_back(d.knots.data());
        np.push_back(n);
    }
    const double knot_tol = BSparameters[BSTOLKNOT];
    double* common = nullptr;
    int32_t count = 0, rc = 0;
    BSrefktspol(4, P.data(), 1, W.data(), T.data(), 4, np.data(), NP.data(), NW.data(), &common, &count, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(BSparameters[BSTOLKNOT], knot_tol);
    for (size_t c = 0; c < 4; ++c) {
        BScurve before{}, after{};
        before.order = after.order = 4;
        before.rational = after.rational = 1;
        before.num_poles = np[c];
        before.num_knots = np[c] + 4;
        before.poles = P[c];
        before.weights = W[c];
        before.knots = T[c];
        after.num_poles = count;
        after.num_knots = count + 4;
        after.poles = NP[c];
        after.weights = NW[c];
        after.knots = common;
        double size = 1.0;
        for (double v : data[c].cartesian)
            size = std::max(size, std::fabs(v));
        EXPECT_LT(max_abs_diff(curve_samples(&before, 0, 1), curve_samples(&after, 0, 1)), 1e-12 * size);
        for (int i = 0; i < 50; ++i) {
            const std::vector<double> p = sisl_point(&before, i / 49.0), q = sisl_point(&after, i / 49.0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[static_cast<size_t>(k)], q[static_cast<size_t>(k)], 1e-12 * size);
        }
        BSdbgfree(NP[c]);
        BSdbgfree(NW[c]);
    }
    BSdbgfree(common);
    // Curves of different ranges are refused before anything is handed out.
    data[2].knots.back() = 2.0;
    for (int k = 1; k <= 4; ++k)
        data[2].knots[data[2].knots.size() - static_cast<size_t>(k)] = 2.0;
    BSrefktspol(4, P.data(), 1, W.data(), T.data(), 4, np.data(), NP.data(), NW.data(), &common, &count, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(common, nullptr);
    EXPECT_EQ(NP[0], nullptr);
    EXPECT_EQ(BSparameters[BSTOLKNOT], knot_tol);
}

TEST(FitKnots, CommonKnotVectorMergesCloseKnotsAtTheirMean) {
    // Curves of polygons shorter than 1 on [0, 1] have the merge tolerance
    // basis_tol (1e-6), so knots 0.5 and 0.5 + 1e-7 form one cluster. Each
    // curve takes the mean in place of its own knot where that keeps it
    // within dist_tol (measured by SISL against the input), and keeps its
    // knot otherwise; a curve whose knot stays or moves exactly is its old
    // curve to 1e-12.
    struct Curve {
        std::vector<double> knots, cartesian, weights;
    };
    const double v = 0.5, w = 0.5 + 1e-7, a = 0.5 + 0.5e-7;
    struct Case {
        const char* what;
        int order;
        double dist_tol;
        std::vector<Curve> curves;
        std::vector<double> interior; // the common interior knots
        std::vector<double> tol;      // per curve
    } cases[] = {
        {"cubics",
         4,
         1e-6,
         {{{0, 0, 0, 0, v, 1, 1, 1, 1}, {0, 0, 0, .1, .05, 0, .2, .1, .05, .25, 0, .1, .3, .1, 0}, {}},
          {{0, 0, 0, 0, w, 1, 1, 1, 1}, {0, .1, 0, .05, .2, 0, .1, 0, .1, .2, .15, 0, .3, 0, .05}, {}}},
         {a},
         {1e-6, 1e-6}},
        {"rational quadratics, a double knot beside a single one",
         3,
         1e-6,
         {{{0, 0, 0, v, v, 1, 1, 1}, {0, 0, 0, .1, .05, 0, .2, .1, .05, .25, 0, .1, .3, .1, 0}, {1, 1.5, .8, 1.2, 1}},
          {{0, 0, 0, w, 1, 1, 1}, {0, .1, 0, .05, .2, 0, .1, 0, .1, .2, .15, 0}, {1, .7, 1.3, 1}}},
         {a, a},
         {1e-6, 1e-6}},
        {"polylines with dist_tol 1e-12: the straight one moves, the corner stays",
         2,
         1e-12,
         {{{0, 0, v, 1, 1}, {0, 0, 0, .1, .1, 0, .2, .2, 0}, {}}, {{0, 0, w, 1, 1}, {0, 0, 0, .1, .2, 0, .2, 0, 0}, {}}},
         {a, w},
         {1e-12, 1e-12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int k = c.order, N = static_cast<int>(c.curves.size());
        const bool rational = !c.curves[0].weights.empty();
        std::vector<std::vector<double>> poles(static_cast<size_t>(N)), weights(static_cast<size_t>(N));
        std::vector<double*> P, W, T, NP(static_cast<size_t>(N)), NW(static_cast<size_t>(N));
        std::vector<int32_t> np;
        for (int i = 0; i < N; ++i) {
            const Curve& cv = c.curves[static_cast<size_t>(i)];
            const int n = static_cast<int>(cv.cartesian.size() / 3);
            for (int j = 0; j < 3 * n; ++j)
                poles[static_cast<size_t>(i)].push_back(cv.cartesian[static_cast<size_t>(j)] *
                                                        (rational ? cv.weights[static_cast<size_t>(j / 3)] : 1.0));
            weights[static_cast<size_t>(i)] = cv.weights;
            P.push_back(poles[static_cast<size_t>(i)].data());
            W.push_back(rational ? weights[static_cast<size_t>(i)].data() : nullptr);
            T.push_back(const_cast<double*>(cv.knots.data()));
            np.push_back(n);
        }
        const std::vector<double> table = tolerance_table();
        const double saved = BSparameters[BSTOLDIST];
        BSparameters[BSTOLDIST] = c.dist_tol;
        double* common = nullptr;
        int32_t count = 0, rc = 0;
        BSrefktspol(N, P.data(), rational, W.data(), T.data(), static_cast<int16_t>(k), np.data(), NP.data(),
                    rational ? NW.data() : nullptr, &common, &count, &rc);
        BSparameters[BSTOLDIST] = saved;
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(tolerance_table(), table);
        ASSERT_EQ(count, k + static_cast<int>(c.interior.size()));
        for (size_t i = 0; i < c.interior.size(); ++i)
            EXPECT_NEAR(common[static_cast<size_t>(k) + i], c.interior[i], 1e-15);
        for (int i = 0; i < N; ++i) {
            BScurve before{}, after{};
            before.order = after.order = static_cast<int16_t>(k);
            before.rational = after.rational = rational;
            before.num_poles = np[static_cast<size_t>(i)];
            before.num_knots = before.num_poles + k;
            before.poles = P[static_cast<size_t>(i)];
            before.weights = W[static_cast<size_t>(i)];
            before.knots = T[static_cast<size_t>(i)];
            after.num_poles = count;
            after.num_knots = count + k;
            after.poles = NP[static_cast<size_t>(i)];
            after.weights = rational ? NW[static_cast<size_t>(i)] : nullptr;
            after.knots = common;
            double worst = 0.0;
            for (int j = 0; j <= 400; ++j) {
                const std::vector<double> p = sisl_point(&before, j / 400.0), q = sisl_point(&after, j / 400.0);
                worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
            }
            EXPECT_LE(worst, c.tol[static_cast<size_t>(i)]) << "curve " << i;
            BSdbgfree(NP[static_cast<size_t>(i)]);
            if (rational) BSdbgfree(NW[static_cast<size_t>(i)]);
        }
        BSdbgfree(common);
    }
}

} // namespace
