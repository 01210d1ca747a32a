// Vector kernels, distances, weighting and the small numeric helpers.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using splinemath_test::trace_names;

struct TolerancesRestored {
    double saved[19];
    TolerancesRestored() { std::memcpy(saved, BSparameters, sizeof saved); }
    ~TolerancesRestored() { std::memcpy(BSparameters, saved, sizeof saved); }
};

TEST(VectorKernels, NorvecRejectsVectorsWhoseSquareIsNotANormalDouble) {
    // 2^-511 squared is exactly the smallest normal double: still rejected.
    const double h = std::ldexp(1.0, -511);
    const double rejected[][3] = {{0, 0, 0}, {1e-160, 0, 0}, {0, -1e-170, 1e-170}, {h, 0, 0}};
    for (const auto& r : rejected) {
        BSdbginit();
        double v[3] = {r[0], r[1], r[2]};
        int32_t rc = 0;
        EXPECT_FALSE(BSnorvec(&rc, v));
        EXPECT_EQ(rc, -6);
        EXPECT_EQ(0, std::memcmp(v, r, sizeof v));
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSnorvec"});
    }
    int32_t rc = 0;
    double v[3] = {3, 0, 4};
    EXPECT_TRUE(BSnorvec(&rc, v));
    EXPECT_EQ(rc, 0);
    // 3/5 and 4/5 are single correctly rounded divisions.
    EXPECT_EQ(v[0], 0.6);
    EXPECT_EQ(v[1], 0.0);
    EXPECT_EQ(v[2], 0.8);
    double tiny[3] = {h, h, 0}; // square 2^-1021, just above the limit
    EXPECT_TRUE(BSnorvec(&rc, tiny));
    EXPECT_NEAR(tiny[0], std::sqrt(0.5), 2.3e-16); // two roundings: sqrt and the division
}

TEST(VectorKernels, DotSumsYThenZThenX) {
    // In the order y, z, x the large terms cancel before x is added; any
    // other order loses the 1 to rounding.
    const double a[3] = {1, 1e16, 1}, b[3] = {1, 1, -1e16};
    int32_t rc = 7;
    EXPECT_EQ(BSdotp(&rc, a, b), 1.0);
    EXPECT_EQ(rc, 0);
}

TEST(VectorKernels, CrossLengthsAndDifferences) {
    int32_t rc = 7;
    const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    double z[3];
    EXPECT_TRUE(BScrossp(&rc, x, y, z));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(z[0], 0.0);
    EXPECT_EQ(z[1], 0.0);
    EXPECT_EQ(z[2], 1.0);
    const double a[3] = {2, -3, 5}, b[3] = {-1, 4, 7};
    double c[3];
    BScrossp(&rc, a, b, c);
    EXPECT_EQ(BSdotp(&rc, c, a), 0.0); // small integers: exact
    EXPECT_EQ(BSdotp(&rc, c, b), 0.0);
    EXPECT_EQ(c[0], -41.0);
    EXPECT_EQ(c[1], -19.0);
    EXPECT_EQ(c[2], 5.0);
    double alias[3] = {2, -3, 5};
    BScrossp(&rc, alias, b, alias);
    EXPECT_EQ(0, std::memcmp(alias, c, sizeof c));

    const double p[3] = {1, 2, 3}, q[3] = {4, 6, 3};
    double d[3];
    EXPECT_TRUE(BSmkvec(&rc, d, p, q));
    EXPECT_EQ(d[0], 3.0);
    EXPECT_EQ(d[1], 4.0);
    EXPECT_EQ(d[2], 0.0);
    EXPECT_EQ(BSlenvec(&rc, d), 5.0);
    EXPECT_EQ(BSlenvecsq(&rc, d), 25.0);
    EXPECT_EQ(BSdistptpt(&rc, p, q), 5.0);
    EXPECT_EQ(BSdistptpts(&rc, p, q), 25.0);
    // Weighted poles are divided by their weights: (2,4,6)/2 = (1,2,3).
    const double wp[3] = {2, 4, 6}, w2 = 2.0, zero[3] = {0, 0, 0}, w1 = 4.0;
    EXPECT_EQ(BSdistwpwps(&rc, wp, &w2, zero, &w1), 14.0);
    EXPECT_DOUBLE_EQ(BSdistwpwp(&rc, wp, &w2, zero, &w1), std::sqrt(14.0));
    EXPECT_EQ(rc, 0);
}

TEST(VectorKernels, DistinctMeansFartherThanTheSquaredTolerance) {
    TolerancesRestored restore;
    BSparameters[BSTOLSQDIST] = 0.25; // a square that 0.5 reaches exactly
    int32_t rc = 7;
    const double p[3] = {1, 1, 1}, on[3] = {1.5, 1, 1}, beyond[3] = {1, 1.5000001, 1};
    EXPECT_FALSE(BSdistnct2(&rc, p, on));
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(BSdistnct2(&rc, p, beyond));
    EXPECT_FALSE(BSdistnct2(&rc, p, p));
}

TEST(VectorKernels, DistanceFromALine) {
    int32_t rc = 7;
    const double p0[3] = {1, 1, 1}, p1[3] = {3, 1, 1}, pt[3] = {-7, 4, 5};
    double dist = -1;
    EXPECT_TRUE(BSdistptli(&rc, pt, p0, p1, &dist));
    EXPECT_EQ(rc, 0);
    EXPECT_DOUBLE_EQ(dist, 5.0);

    BSdbginit();
    const double near[3] = {1 + 5e-7, 1, 1}; // closer than dist_tol 1e-6
    dist = -1;
    EXPECT_FALSE(BSdistptli(&rc, pt, p0, near, &dist));
    EXPECT_EQ(rc, 8);
    EXPECT_EQ(dist, -1.0);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSdistptli"});
}

TEST(VectorKernels, WeightingRoundTripsInPlace) {
    double poles[6] = {1, 2, 3, -4, 5, -6};
    const double orig[6] = {1, 2, 3, -4, 5, -6};
    const double w[2] = {0.5, 4.0}; // powers of two: exact both ways
    const int32_t n = 2;
    int32_t rc = 7;
    EXPECT_TRUE(BSwght_p(&rc, poles, w, &n, poles));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(poles[0], 0.5);
    EXPECT_EQ(poles[5], -24.0);
    rc = 7;
    EXPECT_TRUE(BSunwght_p(&rc, poles, w, &n, poles));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(0, std::memcmp(poles, orig, sizeof orig));
}

TEST(Numbers, DmodKeepsTheSignOfTheDividend) {
    struct Case {
        double a, b, r;
    };
    const Case cases[] = {
        {5.5, 2, 1.5},
        {-5.5, 2, -1.5},
        {4, -2, 0},
        {-4, 2, 0},
        {7.25, -2, 1.25},
        {0.3, 0.1, 0}, // 2.9999999999999996 - 2 = 0.0999...96: within 2.2e-15 of |b|
        {2147483647.5, 1, 0.5},
        // Quotients beyond the 32-bit range: fmod, still with the sign of a.
        {1099511627776.5, 1, 0.5},
        {-1099511627776.25, 1, -0.25},
        {1e300, 3, std::fmod(1e300, 3.0)},
    };
    for (const auto& c : cases) {
        int32_t rc = 7;
        EXPECT_EQ(BSdmod(c.a, c.b, &rc), c.r) << c.a << " mod " << c.b;
        EXPECT_EQ(rc, 0);
    }
    BSdbginit();
    int32_t rc = 0;
    EXPECT_EQ(BSdmod(3.7, 0.0, &rc), 3.7);
    EXPECT_EQ(rc, -5);
    EXPECT_EQ(BSdmod(-3.7, 2e-15, &rc), -3.7);
    EXPECT_EQ(rc, -5);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSdmod", "BSdmod"}));
}

TEST(Numbers, IntegerAndRealPowers) {
    int32_t rc = 7;
    EXPECT_EQ(BSpower(&rc, 0.0, 0), 1.0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(BSpower(&rc, 2.0, -3), 0.125);
    EXPECT_EQ(BSpower(&rc, -3.0, 3), -27.0);
    EXPECT_EQ(BSpower(&rc, 1.5, 9), 38.443359375); // exact in binary
    // Through 2^(n log2 |x|): log2 2 = 1 exactly, so these are exact too.
    EXPECT_EQ(BSpower(&rc, -2.0, 11), -2048.0);
    EXPECT_EQ(BSpower(&rc, -2.0, -11), -1.0 / 2048.0);
    EXPECT_EQ(BSpower(&rc, -2.0, 10), 1024.0);
    // The exponential form rounds log2 and exp2: a few ulps of pow.
    EXPECT_NEAR(BSpower(&rc, 1.1, 25), std::pow(1.1, 25), 1e-14 * std::pow(1.1, 25));
    EXPECT_NEAR(BSpower(&rc, -0.7, -13), std::pow(-0.7, -13), 1e-14 * std::fabs(std::pow(-0.7, -13)));

    EXPECT_EQ(BSrpower(5.0, 0.0, &rc), 1.0);
    EXPECT_EQ(BSrpower(5.0, -0.0, &rc), 1.0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(BSrpower(4.0, 0.5, &rc), 2.0);
    EXPECT_NEAR(BSrpower(8.0, 1.0 / 3.0, &rc), 2.0, 4e-16); // 1/3 is rounded
    EXPECT_NEAR(BSrpower(2.5, 1.7, &rc), std::pow(2.5, 1.7), 1e-15 * std::pow(2.5, 1.7));
}

} // namespace
