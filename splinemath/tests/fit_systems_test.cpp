// The fitting systems and the fit driver: the normal equations hold on
// every solver path (residual orthogonal to every free basis function, by
// an independent Cox-de Boor basis), natural ends have zero second
// derivative, periodic fits repeat their poles and are smooth across the
// seam, and the refused layouts give -2 before anything is written.
#include "support/fit_checks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using namespace splinemath_test;

struct Data {
    std::vector<double> points, params, knots;
    std::vector<int32_t> spans;
    int order, np;
};

// n points on a space curve at chord-like parameters, a clamped knot vector
// of np poles with uniform inner knots, and the spans.
Data open_data(int n, int order, int np) {
    Data d{{}, {}, {}, {}, order, np};
    for (int i = 0; i < n; ++i) {
        const double u = std::pow(i / (n - 1.0), 1.2);
        d.params.push_back(u);
        d.points.insert(d.points.end(), {std::cos(4 * u), std::sin(3 * u), u * u});
    }
    d.knots.assign(static_cast<size_t>(order), 0.0);
    for (int j = 1; j <= np - order; ++j)
        d.knots.push_back(static_cast<double>(j) / (np - order + 1));
    d.knots.insert(d.knots.end(), static_cast<size_t>(order), 1.0);
    d.spans.resize(static_cast<size_t>(n));
    int32_t rc = 0;
    BSfndspnarr(static_cast<int16_t>(order), np, n, d.params.data(), d.knots.data(), d.spans.data(), &rc);
    return d;
}

BScurve as_curve(Data& d, std::vector<double>& poles) {
    BScurve cv{};
    cv.order = static_cast<int16_t>(d.order);
    cv.num_poles = d.np;
    cv.num_knots = d.np + d.order;
    cv.knots = d.knots.data();
    cv.poles = poles.data();
    return cv;
}

TEST(FitSystems, OpenTypesSatisfyTheNormalEquations) {
    // Every type on a cubic and a quintic with more rows than free poles
    // (block arrays above 200 rows too): the fixed poles stay, the solved
    // ones make the residual of rows 1 .. n - 2 (all rows for type 0)
    // orthogonal to each free basis function; a tied pole adds its share to
    // its partner's.
    for (int order : {4, 6})
        for (int n : {40, 230})
            for (int type = 0; type <= 7; ++type) {
                if (order != 4 && type > 4) continue;
                SCOPED_TRACE(testing::Message() << "order " << order << " n " << n << " type " << type);
                Data d = open_data(n, order, 14);
                const int m = d.np;
                std::vector<double> poles(3 * static_cast<size_t>(m), 0.0);
                const int fixed = type == 0 ? 0 : type <= 3 ? type : type == 4 ? (order - 1) / 2 + 1 : 2;
                for (int j = 0; j < fixed; ++j)
                    for (int c = 0; c < 3; ++c) {
                        poles[static_cast<size_t>(3 * j + c)] = 0.1 * (j + 1) + c;
                        poles[static_cast<size_t>(3 * (m - 1 - j) + c)] = -0.2 * (j + 1) + c;
                    }
                const int rows = type == 0 ? n : n - 2;
                std::vector<double> matrix(static_cast<size_t>(rows * order)), rhs(static_cast<size_t>(rows * 3));
                int32_t rc = 0;
                BSnpftwcns2(n, d.points.data(), d.params.data(), d.spans.data(), static_cast<int16_t>(order), m,
                            d.knots.data(), 3, 3, type, matrix.data(), rhs.data(), poles.data(), &rc);
                ASSERT_EQ(rc, 0);
                EXPECT_EQ(poles[0], type == 0 ? poles[0] : 0.0 + 0.1);
                const bool t0 = type == 5 || type == 7, t1 = type == 6 || type == 7;
                double r0 = 0, r1 = 0;
                const double* t = d.knots.data();
                r0 = (t[4] - t[3]) / (t[5] - t[2] + t[4] - t[3]);
                r1 = (t[m] - t[m - 1]) / (t[m + 1] - t[m - 2] + t[m] - t[m - 1]);
                std::vector<std::vector<double>> dirs;
                for (int j = fixed; j < m - fixed; ++j) {
                    std::vector<double> a = unit_direction(m, j);
                    if (t0 && j == 2) a[1] = r0;
                    if (t1 && j == m - 3) a[static_cast<size_t>(m - 2)] = r1;
                    dirs.push_back(a);
                }
                std::vector<int> used(static_cast<size_t>(rows));
                std::iota(used.begin(), used.end(), type == 0 ? 0 : 1);
                // The fixed poles' contribution is part of the model, so
                // the curve as a whole is what the residual compares with.
                BScurve cv = as_curve(d, poles);
                EXPECT_LT(normal_equation_error(cv, 3, 3, used, d.points.data(), d.params.data(), dirs), 1e-10);
                if (t0) {
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(poles[static_cast<size_t>(3 + c)],
                                    (1 - r0) * poles[static_cast<size_t>(c)] + r0 * poles[static_cast<size_t>(6 + c)],
                                    1e-13);
                    // A natural end of a cubic: no second derivative there.
                    double dv[9];
                    BScveval(&cv, 0.0, 2, dv, &rc);
                    EXPECT_LT(std::hypot(dv[6], dv[7], dv[8]), 1e-9 * std::hypot(dv[3], dv[4], dv[5]));
                }
            }
}

TEST(FitSystems, FittedCoordinatesAndRefusedLayouts) {
    // ncoords 2 of dim 3: every solved pole has z = 0.
    Data d = open_data(30, 4, 10);
    std::vector<double> poles(30, 7.0), matrix(30 * 4), rhs(30 * 3);
    int32_t rc = 0;
    BSnpftwcns2(30, d.points.data(), d.params.data(), d.spans.data(), 4, 10, d.knots.data(), 3, 2, 0, matrix.data(),
                rhs.data(), poles.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(poles[static_cast<size_t>(3 * j + 2)], 0.0);
    // Type 1 with as many inner points as free poles interpolates them; one
    // point fewer is refused.
    for (int n : {12, 11}) {
        Data e = open_data(n, 2, 12);
        std::vector<double> p12(36, 0.0), m12(static_cast<size_t>(2 * n)), r12(static_cast<size_t>(3 * n));
        for (int c = 0; c < 3; ++c) {
            p12[static_cast<size_t>(c)] = e.points[static_cast<size_t>(c)];
            p12[static_cast<size_t>(33 + c)] = e.points[static_cast<size_t>(3 * (n - 1) + c)];
        }
        BSnpftwcns2(n, e.points.data(), e.params.data(), e.spans.data(), 2, 12, e.knots.data(), 3, 3, 1, m12.data(),
                    r12.data(), p12.data(), &rc);
        if (n == 11) {
            EXPECT_EQ(rc, -2);
            continue;
        }
        ASSERT_EQ(rc, 0);
        BScurve cv = as_curve(e, p12);
        for (int i = 1; i < n - 1; ++i) {
            double q[3];
            BScveval(&cv, e.params[static_cast<size_t>(i)], 0, q, &rc);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(q[c], e.points[static_cast<size_t>(3 * i + c)], 1e-12);
        }
    }
    // Layouts refused before anything is written.
    struct Bad {
        const char* what;
        int n, np, ncoords, type;
        bool bad_span;
    } bad[] = {{"type 8", 30, 10, 3, 8, false},     {"type -1", 30, 10, 3, -1, false},
               {"more fixed than poles", 30, 5, 3, 3, false}, {"fewer rows than free poles", 6, 10, 3, 0, false},
               {"ncoords 0", 30, 10, 0, 0, false},   {"ncoords 4", 30, 10, 4, 0, false},
               {"span outside", 30, 10, 3, 0, true}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        Data f = open_data(b.n, 4, b.np);
        if (b.bad_span) f.spans[5] = 10;
        std::vector<double> pl(3 * static_cast<size_t>(b.np), 5.0), mt(static_cast<size_t>(b.n * 4)),
            rh(static_cast<size_t>(b.n * 3));
        const std::vector<double> before = pl;
        BSnpftwcns2(b.n, f.points.data(), f.params.data(), f.spans.data(), 4, b.np, f.knots.data(), 3, b.ncoords,
                    b.type, mt.data(), rh.data(), pl.data(), &rc);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(pl, before);
    }
}

// n points of one closed turn (the last repeats the first), its periodic
// knots for m spans from BSkts_f_fit, and the spans.
Data periodic_data(int n, int order, int m) {
    Data d{{}, {}, {}, {}, order, m + order - 1};
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * (i == n - 1 ? 0 : i + 0.2 * std::sin(i)) / (n - 1);
        d.points.insert(d.points.end(), {2 * std::cos(a), std::sin(a), 0.3 * std::sin(2 * a)});
    }
    d.params.resize(static_cast<size_t>(n));
    d.knots.resize(static_cast<size_t>(m + 2 * order - 1));
    d.spans.resize(static_cast<size_t>(n));
    int32_t rc = 0, nk = 0;
    double L = 0;
    BSavgprsfft(1, n, d.points.data(), nullptr, 3, 3, static_cast<int16_t>(order), &L, d.params.data(), &rc);
    BSkts_f_fit(static_cast<int16_t>(order), 1, 4, 1e-9, m, n, d.params.data(), &nk, d.knots.data(), d.spans.data(),
                &rc);
    EXPECT_EQ(rc, 0);
    return d;
}

TEST(FitSystems, PeriodicFitsRepeatPolesAndSatisfyTheNormalEquations) {
    // Dense (BSperiodfit) and banded with wrap columns (BSprftwbsol), even
    // and odd orders, as many rows as distinct poles and more (block arrays
    // above 100 rows): pole j equals pole j - u, the residual is orthogonal
    // to each distinct pole's basis (all its periodic copies together), the
    // curve is smooth to order - 2 across the seam, and both solvers agree.
    for (int order : {3, 4, 5, 6})
        for (int n : {25, 130})
            for (int m : {n - 1, 3 * order + 2}) {
                SCOPED_TRACE(testing::Message() << "order " << order << " n " << n << " spans " << m);
                Data d = periodic_data(n, order, m);
                const int np = d.np, u = m;
                std::vector<double> pa(3 * static_cast<size_t>(np)), pb(3 * static_cast<size_t>(np));
                std::vector<double> mat(static_cast<size_t>((n - 1) * std::max(u, order))),
                    rhs(static_cast<size_t>((n - 1) * (order + 2))), sol(3 * static_cast<size_t>(u));
                int32_t rc = 0;
                BSperiodfit(n, d.points.data(), d.params.data(), d.spans.data(), static_cast<int16_t>(order), np,
                            d.knots.data(), 3, 3, mat.data(), rhs.data(), sol.data(), pa.data(), &rc);
                ASSERT_EQ(rc, 0);
                BSprftwbsol(n, d.points.data(), d.params.data(), d.spans.data(), static_cast<int16_t>(order), np,
                            d.knots.data(), 3, 3, mat.data(), rhs.data(), sol.data(), pb.data(), &rc);
                ASSERT_EQ(rc, 0);
                for (size_t i = 0; i < pa.size(); ++i)
                    EXPECT_NEAR(pa[i], pb[i], 1e-10);
                for (int j = u; j < np; ++j)
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(pb[static_cast<size_t>(3 * j + c)], pb[static_cast<size_t>(3 * (j - u) + c)]);
                std::vector<std::vector<double>> dirs;
                for (int c = 0; c < u; ++c) {
                    std::vector<double> a(static_cast<size_t>(np), 0.0);
                    for (int j = c; j < np; j += u)
                        a[static_cast<size_t>(j)] = 1.0;
                    dirs.push_back(a);
                }
                std::vector<int> rows(static_cast<size_t>(n - 1));
                std::iota(rows.begin(), rows.end(), order % 2 == 0 ? 1 : 0);
                BScurve cv = as_curve(d, pb);
                cv.periodic = 1;
                EXPECT_LT(normal_equation_error(cv, 3, 3, rows, d.points.data(), d.params.data(), dirs), 1e-10);
                const double a = d.knots[static_cast<size_t>(order - 1)], b = d.knots[static_cast<size_t>(np)];
                std::vector<double> da(3 * static_cast<size_t>(order - 1)), db(da.size());
                BScveval(&cv, a, order - 2, da.data(), &rc);
                BScveval(&cv, b, order - 2, db.data(), &rc);
                for (size_t i = 0; i < da.size(); ++i)
                    EXPECT_NEAR(da[i], db[i], 1e-8 * (1 + std::fabs(da[i])));
            }
}

TEST(FitDriver, EndConditionsAndTheirFaults) {
    Data d = open_data(9, 4, 4);
    std::vector<double> poles(12), mat(9 * 4), rhs(27), sol(12);
    int32_t rc = 0;
    const double T0[3] = {0, 3, 0}, T1[3] = {1, 0, 0};
    auto fit = [&](Data& x, int ec, int c0, int c1, const double* v0, const double* v1) {
        poles.assign(3 * static_cast<size_t>(x.np), 0.0);
        mat.assign(static_cast<size_t>(x.points.size() / 3 * x.order), 0.0);
        rhs.assign(x.points.size(), 0.0);
        sol.assign(3 * static_cast<size_t>(x.np), 0.0);
        BSfitratpts(static_cast<int32_t>(x.points.size() / 3), x.points.data(), nullptr, x.params.data(),
                    x.spans.data(), static_cast<int16_t>(x.order), x.np, x.knots.data(), 3, 3, 0, ec, c0, c1, v0, v1, 0,
                    0, 0.0, 0.0, 0.0, 0.0, mat.data(), rhs.data(), sol.data(), poles.data(), nullptr, &rc);
    };
    // Small system, code 1: the tangent pole keeps its fitted distance but
    // along the unit direction (a vector of length 3 must not triple it).
    fit(d, 2, 0, 0, T0, T1);
    ASSERT_EQ(rc, 0);
    const double L = std::hypot(poles[3] - poles[0], poles[4] - poles[1], poles[5] - poles[2]);
    fit(d, 2, 1, 0, T0, T1);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(poles[3], poles[0], 1e-15);
    EXPECT_NEAR(poles[4] - poles[1], L, 1e-12);
    // Refused: end condition 3, code 2, a zero code 1 vector, fewer than 4
    // poles, two points with more poles than the ends can set.
    const double zero[3] = {0, 0, 0};
    fit(d, 3, 0, 0, T0, T1);
    EXPECT_EQ(rc, -2);
    fit(d, 2, 2, 0, T0, T1);
    EXPECT_EQ(rc, -2);
    fit(d, 2, 1, 0, zero, T1);
    EXPECT_EQ(rc, -2);
    Data three = open_data(9, 3, 3);
    fit(three, 2, 0, 0, T0, T1);
    EXPECT_EQ(rc, -2);
    Data two = open_data(2, 4, 6);
    fit(two, 2, 0, 0, T0, T1);
    EXPECT_EQ(rc, -2);
    // Two points of a cubic with natural ends: poles at thirds of the chord.
    Data cubic2 = open_data(2, 4, 4);
    fit(cubic2, 2, 3, 0, T0, T1);
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(poles[static_cast<size_t>(3 * i + c)],
                        cubic2.points[static_cast<size_t>(c)] +
                            i / 3.0 * (cubic2.points[static_cast<size_t>(3 + c)] - cubic2.points[static_cast<size_t>(c)]),
                        1e-14);
}

TEST(FitDriver, RationalWeightsAreFittedFirstAndMustStayPositive) {
    // Weights that vary are fitted as one-dimensional data, so a rational
    // interpolation passes through the points; weights dipping to about
    // 0.0009 give 49.
    for (double low : {0.9, 0.0009}) {
        SCOPED_TRACE(low);
        Data d = open_data(10, 4, 10);
        int32_t nk = 0, krc = 0;
        BSkts_f_fit(4, 0, 4, 1e-9, 7, 10, d.params.data(), &nk, d.knots.data(), d.spans.data(), &krc);
        ASSERT_EQ(krc, 0);
        std::vector<double> w(10), pts = d.points;
        for (int i = 0; i < 10; ++i) {
            w[static_cast<size_t>(i)] = i == 5 ? low : 1.0 + 0.3 * std::sin(i);
            for (int c = 0; c < 3; ++c)
                pts[static_cast<size_t>(3 * i + c)] *= w[static_cast<size_t>(i)];
        }
        std::vector<double> poles(30), weights(10), mat(40), rhs(30), sol(30);
        int32_t rc = 0;
        BSfitratpts(10, pts.data(), w.data(), d.params.data(), d.spans.data(), 4, 10, d.knots.data(), 3, 3, 0, 0, 0, 0,
                    nullptr, nullptr, 0, 0, 0.0, 0.0, 0.0, 0.0, mat.data(), rhs.data(), sol.data(), poles.data(),
                    weights.data(), &rc);
        if (low < 0.001) {
            EXPECT_EQ(rc, 49);
            continue;
        }
        ASSERT_EQ(rc, 0);
        BScurve cv = as_curve(d, poles);
        cv.rational = 1;
        cv.weights = weights.data();
        for (int i = 0; i < 10; ++i) {
            double p[3];
            BScveval(&cv, d.params[static_cast<size_t>(i)], 0, p, &rc);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], d.points[static_cast<size_t>(3 * i + c)], 1e-12);
        }
    }
}

} // namespace
