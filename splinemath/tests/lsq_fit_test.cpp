// The least-squares curve fit: the refit call of the variable-distance
// offset, the span-count search against a tolerance on smooth, noisy,
// planar, rational, periodic and degenerate data (every point's distance
// measured independently by BSmdstptcv and SISL's s1957), and its special
// inputs.
#include "support/fit_checks.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

struct Fit {
    CurvePtr cv;
    double mean = -1, max = -1, nearest[3] = {-1, -1, -1};
    int32_t worst = -1, rc = -99;
};

struct Input {
    std::vector<double> points, weights, params, knots;
    std::vector<int32_t> spans;
    int order = 4;
    bool periodic = false;
    int ec = 2, c0 = 0, c1 = 0;
    std::vector<double> v0 = {0, 0, 0}, v1 = {0, 0, 0};
    int mode = 0;
    double tol = 1e-3;
};

Fit run(Input& in) {
    Fit f;
    BScurve* cv = nullptr;
    const int32_t n = static_cast<int32_t>(in.points.size() / 3);
    BSfitratcv(n, in.points.data(), in.weights.empty() ? nullptr : in.weights.data(),
               in.params.empty() ? nullptr : in.params.data(), in.spans.empty() ? nullptr : in.spans.data(),
               static_cast<int16_t>(in.order), static_cast<int32_t>(in.knots.size()),
               in.knots.empty() ? nullptr : in.knots.data(), in.periodic ? 1 : 0, in.ec, in.c0, in.c1, in.v0.data(),
               in.v1.data(), nullptr, nullptr, 0.0, 0.0, 0.0, 0.0, static_cast<int16_t>(in.mode), in.tol, &cv, &f.mean,
               &f.max, &f.worst, f.nearest, &f.rc);
    f.cv.reset(cv);
    return f;
}

// n samples of a space curve, with noise of the given amplitude.
std::vector<double> samples(int n, double noise, bool flat = false, unsigned seed = 3) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> e(-noise, noise);
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        const double s = 6.0 * i / (n - 1);
        p.insert(p.end(), {s + e(rng), std::sin(s) + e(rng), flat ? 0.0 : 0.3 * std::cos(1.7 * s) + e(rng)});
    }
    return p;
}

// The largest distance of the (unweighted) points from the curve, by
// BSmdstptcv and by SISL; both must agree.
double independent_max(const BScurve* cv, const Input& in) {
    double worst = 0.0;
    for (size_t i = 0; i < in.points.size() / 3; ++i) {
        double p[3];
        const double w = in.weights.empty() ? 1.0 : in.weights[i];
        for (int c = 0; c < 3; ++c)
            p[c] = in.points[3 * i + c] / w;
        double u = 0, foot[3], d = 0;
        int32_t rc = 0;
        BSmdstptcv(const_cast<BScurve*>(cv), p, &u, foot, &d, &rc);
        const double ds = sisl_curve_distance(cv, p);
        EXPECT_NEAR(d, ds, 1e-9) << "point " << i;
        worst = std::max(worst, std::min(d, ds));
    }
    return worst;
}

// Poles SISL's s1961 needs for the same tolerance (reported only).
int sisl_pole_count(const Input& in) {
    const int n = static_cast<int>(in.points.size() / 3);
    std::vector<double> p(in.points), eps(3, in.tol);
    for (int i = 0; i < n && !in.weights.empty(); ++i)
        for (int c = 0; c < 3; ++c)
            p[static_cast<size_t>(3 * i + c)] /= in.weights[static_cast<size_t>(i)];
    SISLCurve* sc = nullptr;
    double maxerr[3];
    int stat = 0;
    s1961(p.data(), n, 3, 2, nullptr, eps.data(), 1, 1, in.periodic ? 0 : 1, 0.0, 10, in.order, &sc, maxerr, &stat);
    const int count = sc && stat >= 0 ? sc->in : -1;
    if (sc) freeCurve(sc);
    return count;
}

TEST(LeastSquaresFit, VariableOffsetRefitInterpolatesOrFitsWithFixedEnds) {
    // The call of the variable-distance offset: end condition 1, codes 0
    // and 0, pole weights 0.0, mode 1, tolerance 0, parameters, spans and
    // knots given (a rational knot vector's nodes here). With as many points
    // as poles the fit interpolates; with more it is the least-squares fit
    // with the end poles at the end points, so the residual is orthogonal
    // to every free basis function (1e-10).
    for (bool rational : {false, true})
        for (int extra : {0, 1}) {
            SCOPED_TRACE(testing::Message() << (rational ? "rational" : "plain") << " density " << extra);
            Input in;
            in.knots = {0, 0, 0, 0, 0.2, 0.35, 0.5, 0.8, 1, 1, 1, 1};
            const int np = 8;
            int32_t count = 0, rc = 0;
            std::vector<double> nodes(200);
            BSnodevals(4, 12, in.knots.data(), extra, &count, nodes.data(), &rc);
            ASSERT_EQ(rc, 0);
            nodes.resize(static_cast<size_t>(count));
            in.params = nodes;
            in.spans.assign(nodes.size(), 0);
            BSfndspnarr(4, np, count, nodes.data(), in.knots.data(), in.spans.data(), &rc);
            for (double u : nodes) {
                const double w = rational ? 1.0 + 0.4 * std::sin(5 * u) : 1.0;
                in.points.insert(in.points.end(), {u * w, std::sin(3 * u) * w, u * u * w});
                if (rational) in.weights.push_back(w);
            }
            in.ec = 1;
            in.mode = 1;
            in.tol = 0.0;
            Fit f = run(in);
            ASSERT_EQ(f.rc, 0);
            ASSERT_TRUE(f.cv);
            EXPECT_EQ(f.cv->num_poles, np);
            EXPECT_EQ(f.cv->rational, rational ? 1 : 0);
            EXPECT_EQ(f.max, 0.0);
            EXPECT_EQ(f.mean, 0.0);
            if (extra == 0) {
                EXPECT_LT(independent_max(f.cv.get(), in), 1e-12);
            } else if (!rational) {
                std::vector<int> rows;
                for (int i = 1; i + 1 < count; ++i)
                    rows.push_back(i);
                std::vector<std::vector<double>> dirs;
                for (int j = 1; j < np - 1; ++j)
                    dirs.push_back(unit_direction(np, j));
                EXPECT_LT(normal_equation_error(*f.cv, 3, 3, rows, in.points.data(), in.params.data(), dirs), 1e-10);
            }
        }
}

TEST(LeastSquaresFit, ToleranceSearchMeetsTheToleranceItReports) {
    // The largest distance measured independently is within the tolerance
    // and equals the reported one (1e-9); SISL's s1961 pole count is printed
    // beside ours.
    struct Case {
        const char* what;
        int n;
        double noise, tol;
        bool flat, rational, periodic, line;
        int order;
    } cases[] = {{"smooth", 60, 0.0, 1e-4, false, false, false, false, 4},
                 {"noisy", 150, 0.01, 0.03, false, false, false, false, 4},
                 {"planar", 80, 0.0, 1e-4, true, false, false, false, 4},
                 {"rational", 70, 0.0, 1e-4, false, true, false, false, 4},
                 {"periodic", 61, 0.0, 1e-3, false, false, true, false, 4},
                 {"periodic odd", 45, 0.0, 1e-3, false, false, true, false, 3},
                 {"collinear", 30, 0.0, 1e-6, false, false, false, true, 4},
                 {"order 6", 50, 0.0, 1e-5, false, false, false, false, 6},
                 {"order 5 noisy", 120, 0.005, 0.02, false, false, false, false, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input in;
        in.order = c.order;
        in.tol = c.tol;
        in.periodic = c.periodic;
        if (c.periodic) {
            for (int i = 0; i < c.n; ++i) {
                const double a = 2.0 * M_PI * (i == c.n - 1 ? 0 : i) / (c.n - 1);
                in.points.insert(in.points.end(), {3 * std::cos(a), 2 * std::sin(a), 0.4 * std::sin(3 * a)});
            }
        } else if (c.line) {
            for (int i = 0; i < c.n; ++i) {
                const double s = std::pow(i / (c.n - 1.0), 1.5);
                in.points.insert(in.points.end(), {1 + 2 * s, -1 + s, 3 * s});
            }
        } else {
            in.points = samples(c.n, c.noise, c.flat);
        }
        if (c.rational)
            for (int i = 0; i < c.n; ++i) {
                const double w = 1.0 + 0.5 * std::sin(0.1 * i);
                in.weights.push_back(w);
                for (int k = 0; k < 3; ++k)
                    in.points[static_cast<size_t>(3 * i + k)] *= w;
            }
        Fit f = run(in);
        ASSERT_EQ(f.rc, 0);
        ASSERT_TRUE(f.cv);
        const double measured = independent_max(f.cv.get(), in);
        EXPECT_LE(measured, c.tol);
        EXPECT_NEAR(f.max, measured, 1e-9);
        EXPECT_GE(f.worst, 0);
        EXPECT_GT(f.mean, -1e-300);
        if (c.flat) {
            EXPECT_EQ(f.cv->planar, 1);
            for (int j = 0; j < f.cv->num_poles; ++j)
                EXPECT_NEAR(f.cv->poles[3 * j + 2], 0.0, 1e-12);
        }
        std::printf("[ %s ] %d poles, SISL s1961 %d\n", c.what, f.cv->num_poles, sisl_pole_count(in));
    }
}

TEST(LeastSquaresFit, SpecialInputs) {
    // Coincident points: a point curve on the given knots with the point in
    // the nearest-point output.
    {
        Input in;
        in.points = {1, 2, 3, 1, 2, 3, 1, 2, 3};
        in.knots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
        in.params = {0, 0.5, 1};
        in.spans = {3, 3, 4};
        in.ec = 1;
        Fit f = run(in);
        ASSERT_EQ(f.rc, 0);
        EXPECT_EQ(f.cv->num_poles, 5);
        EXPECT_EQ(f.cv->poles[3 * 4 + 1], 2.0);
        EXPECT_EQ(f.nearest[2], 3.0);
    }
    // Mode 1, order 2, rational points: the polyline through the points
    // divided by their weights; a knot count other than n + 2 is refused.
    {
        Input in;
        in.points = {0, 0, 0, 2, 2, 0, 6, 0, 0};
        in.weights = {1, 2, 3};
        in.order = 2;
        in.mode = 1;
        Fit f = run(in);
        ASSERT_EQ(f.rc, 0);
        EXPECT_EQ(f.cv->rational, 0);
        EXPECT_EQ(f.cv->num_poles, 3);
        EXPECT_DOUBLE_EQ(f.cv->poles[3], 1.0);
        EXPECT_DOUBLE_EQ(f.cv->poles[6], 2.0);
        in.knots = {0, 0, 0.5, 1, 1, 1};
        in.params = {0, 0.5, 1};
        in.spans = {1, 2, 2};
        EXPECT_EQ(run(in).rc, -2);
    }
    // Mode 2 with a given knot vector: fitted once, nothing measured.
    {
        Input in;
        in.points = samples(20, 0.0);
        in.knots = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
        in.mode = 2;
        Fit f = run(in);
        ASSERT_EQ(f.rc, 0);
        EXPECT_EQ(f.max, 0.0);
        EXPECT_EQ(f.mean, 0.0);
        EXPECT_EQ(f.worst, 0);
        EXPECT_EQ(f.nearest[0], 0.0);
    }
    // A periodic set whose ends are 1e-5 apart.
    {
        Input in;
        for (int i = 0; i < 12; ++i) {
            const double a = 2.0 * M_PI * i / 11;
            in.points.insert(in.points.end(), {std::cos(a), std::sin(a), 0.0});
        }
        in.points[33] += 1e-5;
        in.periodic = true;
        EXPECT_EQ(run(in).rc, -2);
    }
    // Refused arguments.
    struct Bad {
        const char* what;
        int ec, order, mode, c0;
        int32_t code;
    } bad[] = {{"end condition 1 without knots", 1, 4, 0, 0, -2}, {"order 1", 2, 1, 0, 0, -2},
               {"order 17", 2, 17, 0, 0, 2},                     {"end condition 3", 3, 4, 0, 0, -2},
               {"mode 3", 2, 4, 3, 0, -2},                       {"tangent code 2", 2, 4, 0, 2, -2}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        Input in;
        in.points = samples(10, 0.0);
        in.ec = b.ec;
        in.order = b.order;
        in.mode = b.mode;
        in.c0 = b.c0;
        Fit f = run(in);
        EXPECT_EQ(f.rc, b.code);
        EXPECT_FALSE(f.cv);
    }
}

TEST(LeastSquaresFit, PeriodicSearchesStopAboveOneSpan) {
    // A loose tolerance drives the search down; a periodic fit cannot have
    // one span, so it stops at two instead of failing. (Two distinct poles
    // make a doubled segment: SISL's closest point stops at a local minimum
    // there, so only BSmdstptcv measures.)
    Input in;
    for (int i = 0; i < 9; ++i) {
        const double a = 2.0 * M_PI * (i == 8 ? 0 : i) / 8;
        in.points.insert(in.points.end(), {std::cos(a), std::sin(a), 0.0});
    }
    in.periodic = true;
    in.order = 3;
    in.tol = 10.0;
    Fit f = run(in);
    ASSERT_EQ(f.rc, 0);
    EXPECT_EQ(f.cv->num_poles - f.cv->order + 1, 2);
    double worst = 0.0;
    for (int i = 0; i < 9; ++i) {
        double u = 0, foot[3], d = 0;
        int32_t rc = 0;
        BSmdstptcv(f.cv.get(), in.points.data() + 3 * i, &u, foot, &d, &rc);
        worst = std::max(worst, d);
    }
    EXPECT_NEAR(f.max, worst, 1e-9);
    EXPECT_LE(worst, in.tol);
}

TEST(LeastSquaresFit, PlanarPointsStayInTheirPlaneUnlessAnEndDirectionLeavesIt) {
    // A code 1 start vector tilted out of the plane by more than angle_tol
    // makes the fit spatial; tilted less, the fit stays planar and the given
    // vector comes back normalised.
    for (double tilt : {1e-3, 1e-8}) {
        SCOPED_TRACE(tilt);
        Input in;
        in.points = samples(25, 0.0, true);
        in.c0 = 1;
        in.v0 = {2.0, 2.0, 2.0 * tilt};
        Fit f = run(in);
        ASSERT_EQ(f.rc, 0);
        EXPECT_EQ(f.cv->planar, tilt < 5e-7 ? 1 : 0);
        EXPECT_NEAR(std::hypot(in.v0[0], in.v0[1], in.v0[2]), 1.0, 1e-15);
    }
}

TEST(LeastSquaresFit, ModeOneLeavesOutThePointsNextToGivenTangents) {
    // Knot vector given with as many poles as points, end condition 2,
    // codes 1 at both ends, order 4: the second and the second-to-last
    // points make way for the tangent poles, every other point is
    // interpolated; in mode 0 all points count.
    Input in;
    in.points = samples(8, 0.0);
    in.knots = {0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1};
    in.c0 = in.c1 = 1;
    in.v0 = {1, 1, 0};
    in.v1 = {1, -1, 0};
    in.mode = 1;
    Fit f = run(in);
    ASSERT_EQ(f.rc, 0);
    for (int i = 0; i < 8; ++i) {
        const double d = sisl_curve_distance(f.cv.get(), in.points.data() + 3 * i);
        if (i == 1 || i == 6)
            EXPECT_GT(d, 1e-6) << "point " << i;
        else
            EXPECT_LT(d, 1e-10) << "point " << i;
    }
    in.mode = 0;
    in.v0 = {1, 1, 0};
    in.v1 = {1, -1, 0};
    Fit g = run(in);
    EXPECT_EQ(g.rc, 0);
    EXPECT_GT(g.max, 0.0);
}

} // namespace
