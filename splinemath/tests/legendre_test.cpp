// Routines on Legendre series: conversion, halving, division, truncation,
// bounds, quadrature and symmetric evaluation.
#include <gtest/gtest.h>
#include <splinemath.h>

#include "support/legendre_eval.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using splinemath_test::legendre_at;

// Placed in outputs ahead of a call that must not write them. An exact comparison afterwards then
// shows that the routine left them alone.
constexpr double kSentinel = 12345.0;

// Horner's scheme from the highest coefficient down, accumulated in long double. `n` is the
// degree, so `c` must hold n + 1 values.
long double power_at(const double* c, int n, long double x) {
    long double s = 0.0L;
    for (int k = n; k >= 0; --k)
        s = s * x + c[k];
    return s;
}

// Fixed series of mixed signs with |a[k]| <= 1 / (1 + 0.1 k). The error bounds that assume terms
// of size up to 1 rest on this.
std::vector<double> sample_coefficients(int n) {
    std::vector<double> a(n + 1);
    for (int k = 0; k <= n; ++k)
        a[k] = std::sin(0.4 + 1.3 * k) / (1.0 + 0.1 * k);
    return a;
}

// Looks at the newest log entry alone, so it has to run before another routine can log. The count
// is tested first because an empty log would otherwise be indexed at -1.
bool last_logged(const char* name, int32_t code) {
    return BSerrcount > 0 && std::strcmp(BSfile_name[BSerrcount - 1].name, name) == 0 &&
           BSfile_name[BSerrcount - 1].code == code;
}

} // namespace

TEST(LegendreConversion, SmallCasesAndInPlace) {
    double p[3] = {0.0, 0.0, 1.0}, l[3];
    int32_t rc = 0;
    BScantlgd(2, p, l, &rc);
    EXPECT_EQ(rc, 0);
    // x^2 = 1/3 P_0 + 2/3 P_2. The odd coefficient has the wrong parity and must be exactly zero.
    EXPECT_DOUBLE_EQ(l[0], 1.0 / 3.0);
    EXPECT_EQ(l[1], 0.0);
    EXPECT_DOUBLE_EQ(l[2], 2.0 / 3.0);
    // rc is left alone on success, so a caller's earlier code survives.
    double q[4] = {1.0, 2.0, 0.0, 4.0};
    rc = 7;
    // Input and output are the same array. q[1] becomes 2 + 4 * 0.6 = 4.4 and so depends on the
    // old q[3], which must not be overwritten before it is used.
    BScantlgd(3, q, q, &rc);
    EXPECT_EQ(rc, 7);
    const double expect[4] = {1.0, 2.0 + 4.0 * 0.6, 0.0, 4.0 * 0.4}; // x^3 = 3/5 P_1 + 2/5 P_3
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(q[k], expect[k]) << k;
    double c0 = 5.0, l0 = 0.0;
    rc = 0;
    BScantlgd(0, &c0, &l0, &rc);
    EXPECT_EQ(l0, 5.0);
}

TEST(LegendreConversion, MonomialsUpToDegree127EvaluateBack) {
    // Every coefficient of x^p is positive and they sum to 1, so the Legendre
    // sum at |x| <= 1 carries at most about 128 roundings of size 2^-53: 2e-14.
    for (int p : {1, 2, 50, 99, 100, 126, 127}) {
        std::vector<double> c(p + 1, 0.0), l(p + 1);
        c[p] = 1.0;
        int32_t rc = 0;
        BScantlgd(p, c.data(), l.data(), &rc);
        ASSERT_EQ(rc, 0);
        // At x = -1 and 1 each P_k is +-1, so the coefficients add up at full size there, with
        // nothing damped.
        for (long double x : {-1.0L, -0.95L, -0.3L, 0.0L, 0.5L, 0.99L, 1.0L})
            EXPECT_NEAR(static_cast<double>(legendre_at(l.data(), p, x)), std::pow(static_cast<double>(x), p),
                        2e-14)
                << "x^" << p << " at " << static_cast<double>(x);
    }
}

TEST(LegendreConversion, DegreesBeyondTheTableAreRefused) {
    // 130 entries are enough for degree 129, the largest one tried, so the arrays cover every
    // degree passed in. Degree 128 is the first one past the accepted 127.
    std::vector<double> c(130, 1.0), out(130, kSentinel);
    for (int n : {128, 129, -1}) {
        BSdbginit();
        int32_t rc = 0;
        BScantlgd(n, c.data(), out.data(), &rc);
        EXPECT_EQ(rc, -2) << n;
        EXPECT_TRUE(last_logged("BScantlgd", -2)) << n;
        // This variant has no status argument, so the untouched output is what shows the refusal.
        BScantlgdp(n, c.data(), out.data());
        for (double v : out)
            ASSERT_EQ(v, kSentinel) << n;
    }
}

TEST(LegendreHalving, SecondDegreeAndDegreeZero) {
    double a[3] = {0.0, 0.0, 1.0}, left[3], right[3];
    int32_t rc = -99;
    // P_2((x + 1)/2) = (3x^2 + 6x - 1)/8 = 0.75 P_1 + 0.25 P_2, and the left half flips the sign
    // of the odd term. Unlike BScantlgd, this routine does store 0 on success, replacing the -99.
    BShlfcpolgd(2, a, left, right, &rc);
    EXPECT_EQ(rc, 0);
    const double r[3] = {0.0, 0.75, 0.25}, l[3] = {0.0, -0.75, 0.25};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(right[k], r[k]) << k;
        EXPECT_EQ(left[k], l[k]) << k;
    }
    // Results may overwrite the input.
    double b[1] = {3.0}, other[1];
    BShlfcpolgd(0, b, b, other, &rc);
    EXPECT_EQ(b[0], 3.0);
    EXPECT_EQ(other[0], 3.0);
    // The parity parts of P_1: same = 0.5 P_1, cross = 0.5 P_0.
    double s1[2] = {0.0, 1.0}, same[2], cross[2];
    // (x + 1)/2 is same + cross and (x - 1)/2 is same - cross, so one pair of parts yields both
    // halves.
    BScastblgd(1, s1, same, cross);
    EXPECT_EQ(same[0], 0.0);
    EXPECT_EQ(same[1], 0.5);
    EXPECT_EQ(cross[0], 0.5);
    EXPECT_EQ(cross[1], 0.0);
}

TEST(LegendreHalving, DegreesBeyondTheTableAreRefused) {
    // Sized for degree 130. The limit for halving is one higher than for conversion: 128 is still
    // accepted.
    std::vector<double> a(131, 1.0), left(131, kSentinel), right(131, kSentinel), same(131, kSentinel),
        cross(131, kSentinel);
    for (int n : {129, 130, -1}) {
        BSdbginit();
        int32_t rc = 0;
        BShlfcpolgd(n, a.data(), left.data(), right.data(), &rc);
        EXPECT_EQ(rc, -2) << n;
        EXPECT_TRUE(last_logged("BShlfcpolgd", -2)) << n;
        BScastblgd(n, a.data(), same.data(), cross.data());
        for (std::size_t k = 0; k < 131; ++k) {
            ASSERT_EQ(left[k], kSentinel);
            ASSERT_EQ(right[k], kSentinel);
            ASSERT_EQ(same[k], kSentinel);
            ASSERT_EQ(cross[k], kSentinel);
        }
    }
}

TEST(PowerHalving, HalvesOfXAndOfAQuintic) {
    double x[2] = {0.0, 1.0}, left[2], right[2];
    // x becomes (x - 1)/2 on the left and (x + 1)/2 on the right. These values are exact in
    // binary, hence the exact comparisons.
    BShlfcpocan(1, x, left, right);
    EXPECT_EQ(left[0], -0.5);
    EXPECT_EQ(left[1], 0.5);
    EXPECT_EQ(right[0], 0.5);
    EXPECT_EQ(right[1], 0.5);
    // Coefficients of size 1 and arguments in [-1, 1]: 1e-14 covers the
    // rounding of the shifts.
    const double c[6] = {0.3, -1.0, 0.7, 2.0, -0.4, 1.1};
    double l6[6], r6[6];
    BShlfcpocan(5, c, l6, r6);
    // The end points matter: t = 1 on the left and t = -1 on the right both map to 0, where the
    // halves meet.
    for (long double t : {-1.0L, -0.4L, 0.25L, 1.0L}) {
        EXPECT_NEAR(static_cast<double>(power_at(l6, 5, t)), static_cast<double>(power_at(c, 5, (t - 1) / 2)),
                    1e-14);
        EXPECT_NEAR(static_cast<double>(power_at(r6, 5, t)), static_cast<double>(power_at(c, 5, (t + 1) / 2)),
                    1e-14);
    }
}

TEST(BezierHalving, RightHalfControlPoints) {
    double b[3] = {0.0, 0.0, 1.0}, out[3];
    // Averaging 0, 0, 1 gives 0, 0.5 and then 0.25. The last point of each level, read from the
    // final average back, forms the result 0.25, 0.5, 1.
    BScastdbez(2, b, out);
    EXPECT_EQ(out[0], 0.25);
    EXPECT_EQ(out[1], 0.5);
    EXPECT_EQ(out[2], 1.0);
    // The right half at s equals the whole at (1 + s)/2 (Bernstein sums by de
    // Casteljau in long double); in place. Averages only: 1e-15.
    double c[6] = {1.0, -2.0, 0.5, 3.0, -1.0, 0.25}, orig[6];
    // The in-place call below overwrites `c`, so the reference needs its own copy.
    std::memcpy(orig, c, sizeof c);
    BScastdbez(5, c, c);
    // Fixed to six control points. Going up in `i` lets one array serve all levels, since w[i + 1]
    // still holds the previous level when w[i] is replaced.
    auto bez = [](const double* p, long double s) {
        long double w[6];
        for (int i = 0; i < 6; ++i)
            w[i] = p[i];
        for (int r = 1; r < 6; ++r)
            for (int i = 0; i < 6 - r; ++i)
                w[i] = (1 - s) * w[i] + s * w[i + 1];
        return static_cast<double>(w[0]);
    };
    for (long double s : {0.0L, 0.3L, 0.8L, 1.0L})
        EXPECT_NEAR(bez(c, s), bez(orig, (1 + s) / 2), 1e-15);
}

TEST(LegendreValueAtZero, MatchesEvaluationAndStopsAtDegree63) {
    double p2[3] = {0.0, 0.0, 1.0}, v = 0.0;
    BSzerlgd1(2, p2, &v);
    EXPECT_EQ(v, -0.5);
    // |P_k(0)| <= 1 and 32 terms: 1e-14.
    std::vector<double> a = sample_coefficients(64);
    // Odd P_k vanish at 0, so of the 64 coefficients just the 32 even ones contribute.
    BSzerlgd1(63, a.data(), &v);
    EXPECT_NEAR(v, static_cast<double>(legendre_at(a.data(), 63, 0.0L)), 1e-14);
    v = kSentinel;
    BSzerlgd1(64, a.data(), &v);
    EXPECT_EQ(v, kSentinel);
}

TEST(LegendreDivision, ByXAndByXMinusC) {
    double p2[3] = {0.0, 0.0, 1.0}, q[2];
    // The remainder f(0) = -0.5 is dropped: (P_2 + 0.5)/x = 1.5 x, which is 1.5 P_1. A quotient
    // has one coefficient fewer than its input.
    BSlgddivx0(2, p2, q);
    EXPECT_EQ(q[0], 0.0);
    EXPECT_EQ(q[1], 1.5);
    double lin[2] = {0.7, -2.0}, q1[1];
    BSlgddivxa(1, lin, 0.4, q1);
    EXPECT_EQ(q1[0], -2.0);
    // f(x) = f(c) + (x - c) q(x) at sample points; degree 30 with terms of
    // size up to 1: 1e-12 covers the recurrence's growth (factors up to 2).
    const int n = 30;
    for (double c : {0.0, 0.37, -0.9, 1.0}) {
        // `q30` starts as a copy so that the division can run in place while `a` stays intact for
        // the reference. Its last entry is not part of the quotient, which is why it is evaluated
        // at degree n - 1.
        std::vector<double> a = sample_coefficients(n), q30 = a;
        if (c == 0.0)
            BSlgddivx0(n, a.data(), q30.data());
        else
            BSlgddivxa(n, q30.data(), c, q30.data()); // in place
        const long double fc = legendre_at(a.data(), n, c);
        for (long double x : {-1.0L, -0.5L, 0.1L, 0.66L, 1.0L})
            EXPECT_NEAR(static_cast<double>(legendre_at(a.data(), n, x)),
                        static_cast<double>(fc + (x - c) * legendre_at(q30.data(), n - 1, x)), 1e-12)
                << "c " << c << " x " << static_cast<double>(x);
    }
    // A constant has an empty quotient, so neither routine may write an output.
    double one[1] = {2.0}, out[1] = {kSentinel};
    BSlgddivx0(0, one, out);
    BSlgddivxa(0, one, 0.5, out);
    EXPECT_EQ(out[0], kSentinel);
}

TEST(LegendreTruncation, DegreeAfterDroppingASmallTail) {
    const double a[3] = {1.0, 0.001, 0.0001};
    struct Case {
        double tol;
        // Expected degree after truncation. Tolerance 0.0005 drops 0.0001 but keeps 0.001, giving
        // 1. A tail equal to the tolerance is kept, so 0.0001 gives 2. -1 means that even the
        // constant was dropped, and a zero or negative tolerance gives n + 1 = 3, which is past
        // the last coefficient.
        int32_t m;
    } cases[] = {{0.01, 0}, {0.0005, 1}, {0.0001, 2}, {2.0, -1}, {0.0, 3}, {-1.0, 3}};
    for (const Case& c : cases) {
        int32_t m = -99;
        BStrunclgd(2, a, c.tol, &m);
        EXPECT_EQ(m, c.m) << "tol " << c.tol;
    }
}

TEST(LegendreBound, MayVanishExactlyWhenTheConstantIsNotDominant) {
    const double a[3] = {2.0, 0.5, -0.5};
    struct Case {
        int32_t n;
        double tol;
        // The other coefficients count by magnitude: 0.5 + 0.5 = 1. With tolerance 0.5 the
        // constant 2 exceeds 1 + 0.5, so the answer is FALSE; with tolerance 1.0 it equals 1 + 1,
        // and equality already gives TRUE.
        BSboolean expect;
    } cases[] = {{2, 0.5, FALSE}, {2, 1.0, TRUE}, {2, 1.5, TRUE}, {0, 1.9, FALSE}, {0, 2.0, TRUE}};
    for (const Case& c : cases) {
        BSboolean v = -1;
        BSboxlgd1(c.n, a, c.tol, &v);
        EXPECT_EQ(v, c.expect) << c.n << " " << c.tol;
    }
}

TEST(GaussLegendre, NodesAndSums) {
    double* nodes = nullptr;
    int32_t rc = -99;
    for (int n : {2, 4, 10}) {
        BSextrclgs(n, &nodes, &rc);
        EXPECT_EQ(rc, 0);
        ASSERT_NE(nodes, nullptr);
        // The result points into the shared table and is not a copy. The rules lie one after
        // another, so the 4-point nodes start at 2 and the 10-point nodes at 2 + 4 = 6.
        EXPECT_EQ(nodes, BSrtlgdtab + (n == 2 ? 0 : n == 4 ? 2 : 6));
        // An n-point rule integrates x^(2n-2) and x^(2n-1) exactly; nodes and
        // weights have ten significant digits, so 1e-9 is the attainable bound.
        for (int p : {0, 1, 2 * n - 2, 2 * n - 1}) {
            double s[10], integral = kSentinel;
            for (int i = 0; i < n; ++i)
                s[i] = std::pow(nodes[i], p);
            BSinteglgs(n, s, &integral, &rc);
            EXPECT_EQ(rc, 0);
            // Over [-1, 1] odd powers integrate to 0 and even ones to 2 / (p + 1), for example 2/3
            // for x^2.
            EXPECT_NEAR(integral, p % 2 ? 0.0 : 2.0 / (p + 1), 1e-9) << n << " points, x^" << p;
        }
    }
    double ones[2] = {1.0, 1.0}, integral = 0.0;
    BSinteglgs(2, ones, &integral, &rc);
    EXPECT_EQ(integral, 2.0);
    // `ones` holds just two samples, so counts 3 and 11 have to be refused before any sample is
    // read.
    for (int n : {3, 0, -4, 11}) {
        BSdbginit();
        nodes = nullptr;
        BSextrclgs(n, &nodes, &rc);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(nodes, nullptr);
        EXPECT_TRUE(last_logged("BSextrclgs", -2));
        integral = kSentinel;
        BSinteglgs(n, ones, &integral, &rc);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(integral, kSentinel);
        EXPECT_TRUE(last_logged("BSinteglgs", -2));
    }
}

TEST(SymmetricHorner, ValuesAtXAndMinusX) {
    const double c[7] = {0.5, -1.0, 2.0, 0.25, -3.0, 1.5, 0.75};
    // Raising the degree one at a time makes the leading term alternate between even and odd, and
    // n = 0 covers the lone constant.
    for (int n = 0; n <= 6; ++n) {
        double px = 0.0, pm = 0.0;
        BShorncansy(n, c, 0.6, &px, &pm);
        // Seven terms of size up to 3: 1e-14.
        EXPECT_NEAR(px, static_cast<double>(power_at(c, n, 0.6L)), 1e-14) << n;
        EXPECT_NEAR(pm, static_cast<double>(power_at(c, n, -0.6L)), 1e-14) << n;
    }
    double px = 1.0, pm = 1.0;
    // Degree -1 is the empty polynomial: both outputs are set to 0, whereas the Legendre routines
    // above leave theirs untouched for that degree.
    BShorncansy(-1, c, 0.6, &px, &pm);
    EXPECT_EQ(px, 0.0);
    EXPECT_EQ(pm, 0.0);
}
