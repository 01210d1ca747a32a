// Surface evaluation: output layouts, span conventions at knots and outside
// the range, the point list and grids, refused arguments and the trace.
#include "support/random_surface.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::random_surface;
using splinemath_test::TestSurface;
using splinemath_test::trace_names;
using splinemath_test::uniform_values;

constexpr double kUntouched = 12345.0;

// Bicubic Bezier patch with poles (i/3, j/3, (i/3)(j/3)): by linear
// precision of the Bernstein basis it is S(u, v) = (u, v, uv) everywhere,
// also outside [0, 1]^2.
std::unique_ptr<TestSurface> saddle() {
    std::vector<double> t = {0, 0, 0, 0, 1, 1, 1, 1}, p;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            p.insert(p.end(), {i / 3.0, j / 3.0, (i / 3.0) * (j / 3.0)});
    return std::make_unique<TestSurface>(4, 4, 4, 4, t, t, p);
}

// Bicubic with an interior knot of multiplicity mult at 1 in both
// directions (span 3 below it, span 3 + mult above).
std::unique_ptr<TestSurface> bicubic_with_knot(bool rational, int mult = 1) {
    std::mt19937 rng(3);
    std::vector<double> t = {0, 0, 0, 0};
    t.insert(t.end(), mult, 1.0);
    t.insert(t.end(), 4, 2.0);
    const int n = 4 + mult;
    std::vector<double> p = uniform_values(rng, 3 * n * n, -2.0, 2.0);
    std::vector<double> w = rational ? uniform_values(rng, n * n, 0.5, 2.0) : std::vector<double>{};
    return std::make_unique<TestSurface>(4, 4, n, n, t, t, p, w);
}

// (u, v, uv) at (0.25, 0.5): n = 1 writes exactly slots 0 to 2 (nine
// doubles); n = 2 writes slots 0 S, 1 S_u, 2 S_uu, 3 S_v, 4 S_uv, 6 S_vv and
// leaves 5, 7 and 8.
TEST(SurfaceEval, DerivativeLayoutWritesOnlyTheSlotsUpToTotalOrderN) {
    auto s = saddle();
    const double x = kUntouched;
    const std::vector<std::vector<double>> want = {
        {0.25, 0.5, 0.125, 1, 0, 0.5, 0, 1, 0.25, x, x, x},
        {0.25, 0.5, 0.125, 1, 0, 0.5, 0, 0, 0, 0, 1, 0.25, 0, 0, 1, x, x, x, 0, 0, 0, x, x, x, x, x, x}};
    for (int n = 1; n <= 2; ++n) {
        std::vector<double> out(want[n - 1].size(), kUntouched);
        int32_t rc = 0;
        BSsfeval(s->sf(), 0.25, 0.5, n, out.data(), &rc);
        ASSERT_EQ(rc, 0);
        for (std::size_t k = 0; k < out.size(); ++k)
            EXPECT_NEAR(out[k], want[n - 1][k], 1e-14) << "n " << n << " double " << k;
    }
}

TEST(SurfaceEval, SingleSpanSurfaceExtrapolatesItsPolynomialOutsideTheRange) {
    auto s = saddle();
    for (int n : {0, 1, 2, 3}) {
        std::vector<double> out(3 * (n + 1) * (n + 1));
        int32_t rc = 0;
        BSsfeval(s->sf(), 1.5, -0.5, n, out.data(), &rc);
        ASSERT_EQ(rc, 0);
        // (u, v, uv) at (1.5, -0.5); cancellation of the Bernstein sums
        // outside [0, 1] costs a few units of 1e-15.
        EXPECT_NEAR(out[0], 1.5, 1e-13) << n;
        EXPECT_NEAR(out[1], -0.5, 1e-13) << n;
        EXPECT_NEAR(out[2], -0.75, 1e-13) << n;
    }
}

// At a triple knot of a bicubic the first derivatives jump, so the two
// sides are told apart.
TEST(SurfaceEval, InteriorKnotTakesTheSpanBelowAndTheStartTheFirstSpan) {
    for (bool rational : {false, true}) {
        auto s = bicubic_with_knot(rational, 3);
        double at_knot[9], below[9], above[9];
        int32_t rc = 0;
        BSsfeval(s->sf(), 1.0, 1.0, 1, at_knot, &rc);
        ASSERT_EQ(rc, 0);
        BSsfeval1(s->sf(), 1.0, 1.0, 3, 3, below, &rc);
        ASSERT_EQ(rc, 0);
        BSsfeval1(s->sf(), 1.0, 1.0, 6, 6, above, &rc);
        ASSERT_EQ(rc, 0);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(at_knot[k], below[k]) << k;
        EXPECT_GT(std::fabs(above[3] - below[3]) + std::fabs(above[4] - below[4]), 1e-6);
        BSsfeval(s->sf(), 0.0, 0.0, 1, at_knot, &rc);
        BSsfeval1(s->sf(), 0.0, 0.0, 3, 3, below, &rc);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(at_knot[k], below[k]) << k;
    }
}

TEST(SurfaceEval, ThirdDerivativesAtASimpleKnotComeFromBelowAndOnlyTheLowerSideIsWritten) {
    auto s = bicubic_with_knot(false);
    const int n = 3;
    const double u = 1.0, v = 0.5;
    std::vector<double> out(48, kUntouched), ll(48), hl(48, kUntouched), lh(48, kUntouched),
        hh(48, kUntouched);
    int32_t rc = 0;
    BSsfeval(s->sf(), u, v, n, out.data(), &rc);
    ASSERT_EQ(rc, 0);
    BSboolean two_u = 0, two_v = 0;
    BSsfeval_b(&rc, s->sf(), &u, &v, &n, &two_u, &two_v, ll.data(), hl.data(), lh.data(), hh.data());
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(two_u, TRUE);
    EXPECT_EQ(two_v, FALSE);
    EXPECT_NE(hl[3 * 3], kUntouched);
    EXPECT_EQ(lh[0], kUntouched);
    EXPECT_EQ(hh[0], kUntouched);
    // The third u-derivative jumps at the knot; BSsfeval gives the lower one.
    EXPECT_GT(std::fabs(ll[9] - hl[9]) + std::fabs(ll[10] - hl[10]) + std::fabs(ll[11] - hl[11]), 1e-6);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i + j <= n; ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(out[3 * (4 * j + i) + c], ll[3 * (4 * j + i) + c]);
    EXPECT_EQ(out[3 * 15], kUntouched);
}

TEST(SurfaceEval, OrderTwoDirectionHasAnExactlyZeroSecondDerivative) {
    std::mt19937 rng(5);
    std::unique_ptr<TestSurface> s(random_surface(rng, 2, 4, 5, 6, false, 1));
    double out[27];
    int32_t rc = 0;
    BSsfeval(s->sf(), 0.7, 0.9, 2, out, &rc);
    ASSERT_EQ(rc, 0);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(out[6 + c], 0.0);
}

TEST(SurfaceEval, EqualWeightsGiveTheNonRationalDerivativesForEveryCount) {
    std::mt19937 rng(9);
    std::unique_ptr<TestSurface> plain(random_surface(rng, 5, 4, 8, 7, false, 2));
    const BSsurface* p = plain->sf();
    std::vector<double> w(p->u_num_poles * p->v_num_poles, 2.5), cart(p->poles, p->poles + 3 * w.size());
    TestSurface weighted(p->u_order, p->v_order, p->u_num_poles, p->v_num_poles, plain->u_knots(),
                         plain->v_knots(), cart, w);
    for (int n = 0; n <= 15; ++n) {
        std::vector<double> a(3 * (n + 1) * (n + 1)), b(a.size());
        int32_t rc = 0;
        BSsfeval(p, 1.3, 0.8, n, a.data(), &rc);
        ASSERT_EQ(rc, 0);
        BSsfeval(weighted.sf(), 1.3, 0.8, n, b.data(), &rc);
        ASSERT_EQ(rc, 0);
        // The quotient rule forms S(i, j) from sums of up to 2^(i + j)
        // binomially weighted products of lower derivatives that cancel
        // exactly here; what is left is their rounding, 1e-14 of the
        // largest derivative up to that order times 2^(i + j).
        double largest = 1.0;
        for (int d = 0; d <= n; ++d) {
            for (int j = 0; j <= d; ++j)
                for (int c = 0; c < 3; ++c)
                    largest = std::max(largest, std::fabs(a[3 * ((n + 1) * j + d - j) + c]));
            for (int j = 0; j <= d; ++j)
                for (int c = 0; c < 3; ++c) {
                    const int k = 3 * ((n + 1) * j + d - j) + c;
                    EXPECT_NEAR(b[k], a[k], 1e-14 * std::ldexp(largest, d))
                        << "n " << n << " (" << d - j << ", " << j << ")";
                }
        }
    }
}

TEST(SurfaceEval, PointListGoingBackAndForthAcrossAKnotMatchesSinglePoints) {
    auto s = bicubic_with_knot(true);
    const std::vector<double> uv = {0.2, 0.3, 1.0, 1.0, 1.7,  1.2, 1.0, 0.4,
                                    0.5, 1.0, 1.9, 2.0, -0.5, 2.5, 1.0, 1.0};
    const int32_t count = static_cast<int32_t>(uv.size() / 2);
    std::vector<double> out(3 * count);
    int32_t rc = 0;
    BSsfptseval(s->sf(), count, uv.data(), out.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int32_t p = 0; p < count; ++p) {
        double one[3];
        BSsfeval(s->sf(), uv[2 * p], uv[2 * p + 1], 0, one, &rc);
        ASSERT_EQ(rc, 0);
        // A knot approached from the other span gives the same point up to
        // rounding of the two basis sums.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[3 * p + c], one[c], 1e-13) << "pair " << p;
    }
}

TEST(SurfaceEval, PointListOfNoPairsWritesNothing) {
    auto s = saddle();
    const double uv[2] = {0.5, 0.5};
    double out[3] = {kUntouched, kUntouched, kUntouched};
    int32_t rc = 1;
    BSsfptseval(s->sf(), 0, uv, out, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out[0], kUntouched);
    BSsfptseval(s->sf(), -1, uv, out, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(out[0], kUntouched);
}

// (us[2], vs[1]) lands at index 5 of a 3 x 2 grid, and du holds S_u, dv S_v,
// whichever direction has more poles.
TEST(SurfaceGrid, GridLayoutIsUFastestInBothContractionOrders) {
    std::mt19937 rng(21);
    for (auto [nu_p, nv_p] : {std::pair{7, 4}, std::pair{4, 7}}) {
        std::unique_ptr<TestSurface> s(random_surface(rng, 3, 4, nu_p, nv_p, true, 1));
        const double us[3] = {s->u_start(), 0.5 * (s->u_start() + s->u_end()), s->u_end() - 0.01};
        const double vs[2] = {s->v_start() + 0.1, s->v_end()};
        double pts[18], du[18], dv[18], single[9];
        int32_t rc = 0;
        BSsfarrev1(&rc, s->sf(), 3, us, 2, vs, pts, du, dv);
        ASSERT_EQ(rc, 0);
        BSsfeval(s->sf(), us[2], vs[1], 1, single, &rc);
        ASSERT_EQ(rc, 0);
        for (int c = 0; c < 3; ++c) {
            // Same basis products, grouped differently.
            EXPECT_NEAR(pts[15 + c], single[c], 1e-12);
            EXPECT_NEAR(du[15 + c], single[3 + c], 1e-11);
            EXPECT_NEAR(dv[15 + c], single[6 + c], 1e-11);
        }
    }
}

TEST(SurfaceEval, RefusesCountsAndOrdersBeyondItsArrays) {
    std::mt19937 rng(23);
    std::unique_ptr<TestSurface> big(random_surface(rng, 17, 4, 17, 4, false, 1));
    std::unique_ptr<TestSurface> ok(random_surface(rng, 4, 4, 5, 5, false, 1));
    std::vector<double> out(3 * 17 * 17, kUntouched);
    int32_t rc = 0;
    struct Case {
        const char* what;
        BSsurface* sf;
        int n;
        int32_t code;
    };
    for (const Case& c : {Case{"n = -1", ok->sf(), -1, -2}, Case{"n = 16", ok->sf(), 16, -2},
                          Case{"order 17, n = 1", big->sf(), 1, 2}, Case{"order 17, n = 2", big->sf(), 2, 2},
                          Case{"order 17, n = 3", big->sf(), 3, 2}}) {
        BSdbginit();
        BSsfeval(c.sf, 0.5, 0.5, c.n, out.data(), &rc);
        EXPECT_EQ(rc, c.code) << c.what;
        EXPECT_EQ(out[0], kUntouched) << c.what;
        ASSERT_FALSE(trace_names().empty());
        EXPECT_EQ(trace_names().back(), "BSsfeval") << c.what;
    }
    // The point kernel's arrays hold order 100.
    BSsfeval(big->sf(), 0.5, 0.5, 0, out.data(), &rc);
    EXPECT_EQ(rc, 0);

    const double u = 0.5, v = 0.5;
    const int32_t n16 = 16;
    BSboolean a = 0, b = 0;
    EXPECT_EQ(BSsfeval_b(&rc, ok->sf(), &u, &v, &n16, &a, &b, out.data(), out.data(), out.data(), out.data()),
              FALSE);
    EXPECT_EQ(rc, -2);
    const int16_t deg3 = 3, deg16 = 16, rat = 0;
    const int32_t n2 = 2;
    EXPECT_EQ(BSsf(&rc, &deg16, ok->sf()->u_knots, &u, &deg3, ok->sf()->v_knots, &v, &rat, ok->sf()->poles,
                   nullptr, &n2, out.data()),
              FALSE);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(BSsf(&rc, &deg3, ok->sf()->u_knots, &u, &deg3, ok->sf()->v_knots, &v, &rat, ok->sf()->poles,
                   nullptr, &n16, out.data()),
              FALSE);
    EXPECT_EQ(rc, -2);
    // A span outside the poles would read past them.
    out[0] = kUntouched;
    BSsfeval1(ok->sf(), 0.5, 0.5, 5, 3, out.data(), &rc);
    EXPECT_EQ(rc, -2);
    BSsfeval0(ok->sf(), 0.5, 0.5, 3, 2, out.data(), &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(out[0], kUntouched);
}

// A span shorter than zero_tol fails in the basis; each level logs once.
TEST(SurfaceEval, FailureDeepInTheEvaluatorsLeavesOneTraceEntryPerLevel) {
    std::vector<double> t = {0, 0, 0, 0, 0.5, 0.5 + 1e-15, 1, 1, 1, 1}, p(3 * 36, 1.0);
    TestSurface s(4, 4, 6, 6, t, t, p);
    const double u = 0.5 + 5e-16;
    std::vector<double> out(3 * 16);
    struct Case {
        int n;
        int32_t code;
        std::vector<std::string> trace;
    };
    for (const Case& c : {Case{1, -2, {"BSmansf1", "BSsfeval1", "BSsfeval"}},
                          Case{2, -2, {"BSmansf2", "BSsfeval2", "BSsfeval"}},
                          Case{3, -6, {"BSbspl", "BSsf", "BSsfeval_b", "BSsfeval"}}}) {
        BSdbginit();
        int32_t rc = 0;
        BSsfeval(s.sf(), u, 0.3, c.n, out.data(), &rc);
        EXPECT_EQ(rc, c.code) << c.n;
        EXPECT_EQ(trace_names(), c.trace) << c.n;
    }
    // A decreasing knot range fails in the span search, called directly.
    TestSurface bad(4, 4, 5, 6, {2, 2, 2, 2, 1, 0, 0, 0, 0}, t, std::vector<double>(3 * 30, 1.0));
    BSdbginit();
    int32_t rc = 0;
    BSsfeval(bad.sf(), 1.0, 0.3, 1, out.data(), &rc);
    EXPECT_EQ(rc, -11);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSfindspn", "BSsfeval"}));
}

} // namespace

// Bicubic on knots 0 0 0 0 1 2 2 2 2: the nodes (Greville abscissae) are 0,
// 1/3, 1, 5/3, 2; inserts add equally spaced values between them, a range
// keeps the values strictly inside it with its ends in front and behind.
TEST(SurfaceGrid, NodeGridHoldsTheNodeParametersAndTheirPoints) {
    auto s = bicubic_with_knot(true);
    struct Case {
        int inserts;
        bool use_range;
        std::vector<double> values;
    };
    const double range[2] = {0.5, 1.5};
    for (const Case& c : {Case{0, false, {0, 1.0 / 3, 1, 5.0 / 3, 2}},
                          Case{1, false, {0, 1.0 / 6, 1.0 / 3, 2.0 / 3, 1, 4.0 / 3, 5.0 / 3, 11.0 / 6, 2}},
                          Case{0, true, {0.5, 1, 1.5}}}) {
        std::vector<double> us(40), vs(40), pts(3 * 1600);
        int32_t nu = 0, nv = 0, count = 0, rc = 0;
        BSsfnodptrg(s->sf(), c.inserts, c.inserts, c.use_range ? TRUE : FALSE, range, range, &nu, &nv,
                    us.data(), vs.data(), &count, pts.data(), &rc);
        ASSERT_EQ(rc, 0);
        const int32_t m = static_cast<int32_t>(c.values.size());
        ASSERT_EQ(nu, m);
        ASSERT_EQ(nv, m);
        ASSERT_EQ(count, m * m);
        for (int32_t i = 0; i < m; ++i) {
            // Node averages of three knots: rounding only.
            EXPECT_NEAR(us[i], c.values[i], 1e-15);
            EXPECT_NEAR(vs[i], c.values[i], 1e-15);
        }
        for (int32_t b = 0; b < m; ++b)
            for (int32_t a = 0; a < m; ++a) {
                double one[3];
                BSsfeval(s->sf(), us[a], vs[b], 0, one, &rc);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(pts[3 * (b * m + a) + k], one[k], 1e-13);
            }
    }
}
