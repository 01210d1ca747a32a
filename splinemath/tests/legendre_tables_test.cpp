// The exported Legendre tables against independent long double derivations
// (three-term recurrences and Newton-refined Gauss nodes), over every entry,
// degrees 100 to 128 included.
#include <gtest/gtest.h>
#include <splinemath.h>

#include "support/legendre_eval.h"

#include <cmath>
#include <vector>

namespace {

using splinemath_test::legendre_at;

using Series = std::vector<long double>;

int tri64(int row, int col) {
    return 64 * row - row * (row - 1) / 2 + (col - row);
}
int tri32(int row, int col) {
    return 32 * row - row * (row - 1) / 2 + (col - row);
}

double ulp(double v) {
    v = std::fabs(v);
    return std::nextafter(v, INFINITY) - v;
}

// The exact value is within half an ulp of the table entry; the reference
// carries its own small error on top.
::testing::AssertionResult near_rounded(double table, long double ref, long double ref_error) {
    long double err = std::fabs(static_cast<long double>(table) - ref);
    if (err <= 0.5L * ulp(table) + ref_error) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "table " << table << " reference " << static_cast<double>(ref)
                                         << " differs by " << static_cast<double>(err);
}

// Multiply a Legendre series by t: t P_l = ((l + 1) P_l+1 + l P_l-1) / (2l + 1).
Series times_t(const Series& a) {
    Series r(a.size() + 1, 0.0L);
    for (std::size_t l = 0; l < a.size(); ++l) {
        long double s = a[l] / (2.0L * l + 1.0L);
        r[l + 1] += s * (l + 1);
        if (l > 0) r[l - 1] += s * l;
    }
    return r;
}

} // namespace

TEST(LegendreTables, PowerToLegendreEntriesAreNearestDoubles) {
    // Legendre coefficients of x^p for p = 0..127 by x^(p+1) = t * x^p; all
    // terms are positive, so the long double values carry only rounding of
    // relative size 128 * 2^-64 (< 1e-17).
    std::vector<Series> pw(128);
    pw[0] = {1.0L};
    for (int p = 1; p < 128; ++p)
        pw[p] = times_t(pw[p - 1]);
    for (int parity = 0; parity < 2; ++parity)
        for (int i = 0; i < 64; ++i)
            for (int m = i; m < 64; ++m) {
                int l = 2 * i + parity, p = 2 * m + parity;
                long double ref = pw[p][l];
                EXPECT_TRUE(near_rounded(BScan_to_lgd[2080 * parity + tri64(i, m)], ref, 1e-17L * ref))
                    << "P_" << l << " in x^" << p;
            }
    EXPECT_EQ(BScan_to_lgd[2080], 1.0);
    EXPECT_EQ(BScan_to_lgd[2081], 0.6);
}

TEST(LegendreTables, LegendreToPowerEntriesAreNearestDoubles) {
    // Power coefficients of P_k by the recurrence; the two terms of each new
    // coefficient have opposite signs before the subtraction, so magnitudes
    // add and the relative error stays below 64 * 2^-64.
    std::vector<Series> p(64);
    p[0] = {1.0L};
    p[1] = {0.0L, 1.0L};
    for (int k = 1; k < 63; ++k) {
        Series r(k + 2, 0.0L);
        for (int j = 0; j <= k; ++j)
            r[j + 1] += (2.0L * k + 1.0L) * p[k][j];
        for (int j = 0; j < k; ++j)
            r[j] -= k * p[k - 1][j];
        for (auto& v : r)
            v /= k + 1;
        p[k + 1] = r;
    }
    for (int parity = 0; parity < 2; ++parity)
        for (int j = 0; j < 32; ++j)
            for (int k = j; k < 32; ++k) {
                long double ref = p[2 * k + parity][2 * j + parity];
                EXPECT_TRUE(
                    near_rounded(BSlgd_to_can[528 * parity + tri32(j, k)], ref, 1e-17L * std::fabs(ref)))
                    << "x^" << 2 * j + parity << " in P_" << 2 * k + parity;
            }
    EXPECT_EQ(BSlgd_to_can[3], -0.3125);
    EXPECT_EQ(BSlgd_to_can[530], 1.875);
}

TEST(LegendreTables, HalfIntervalEntriesAreNearestDoubles) {
    // Series of P_k((t + 1)/2) up to k = 128 by the recurrence of P_k in
    // y = (t + 1)/2. The recurrence cancels, but its absolute error measured
    // against the exact tables stays below 1e-18; 4e-18 leaves room.
    std::vector<Series> g(129);
    g[0] = {1.0L};
    g[1] = {0.5L, 0.5L};
    for (int k = 1; k < 128; ++k) {
        Series y = times_t(g[k]);
        for (std::size_t l = 0; l < g[k].size(); ++l)
            y[l] += g[k][l];
        Series r(k + 2, 0.0L);
        for (int l = 0; l <= k + 1; ++l) {
            r[l] = (2.0L * k + 1.0L) * y[l] / 2.0L;
            if (l <= k - 1) r[l] -= k * g[k - 1][l];
            r[l] /= k + 1;
        }
        g[k + 1] = r;
    }
    auto M = [&](int l, int k) { return g[k][l]; };
    for (int j = 0; j < 64; ++j)
        for (int m = j; m < 64; ++m) {
            const int e = tri64(j, m);
            EXPECT_TRUE(near_rounded(BShlf_cut_lgd[e], M(2 * j + 2, 2 * m + 2), 4e-18L))
                << "Q0 " << j << " " << m;
            EXPECT_TRUE(near_rounded(BShlf_cut_lgd[2080 + e], M(2 * j + 1, 2 * m + 1), 4e-18L)) << "Q1 " << j;
            EXPECT_TRUE(near_rounded(BShlf_cut_lgd[4160 + e], M(2 * j + 1, 2 * m + 2), 4e-18L)) << "Q2 " << j;
            EXPECT_TRUE(near_rounded(BShlf_cut_lgd[6240 + e], M(2 * j, 2 * m + 1), 4e-18L)) << "Q3 " << j;
        }
    // The leading coefficient of P_k((t + 1)/2) is 2^-k times that of P_k.
    for (int i = 1; i <= 64; ++i)
        EXPECT_EQ(BShlf_cut_lgd[tri64(i - 1, i - 1)], std::ldexp(1.0, -2 * i));
    for (int j = 0; j < 64; ++j)
        EXPECT_EQ(BShlf_cut_lgd[2080 + tri64(j, j)], std::ldexp(1.0, -(2 * j + 1)));
    const double firsts[4][3] = {
        {0.25, 0.625, -0.234375}, {0.5, 0.375, -0.1875}, {0.75, -0.125, 0.046875}, {0.5, -0.125, 0.0625}};
    for (int b = 0; b < 4; ++b)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(BShlf_cut_lgd[2080 * b + c], firsts[b][c]);
}

TEST(LegendreTables, GaussNodesAndWeightsHoldToTenDigits) {
    // Ten significant digits: nodes and half weights within 5e-10 of the true
    // values (refined here by Newton's method on P_n in long double).
    const int counts[3] = {2, 4, 10};
    int node = 0, weight = 0;
    for (int n : counts) {
        long double half_sum = 0.0L;
        for (int i = 0; i < n; ++i) {
            long double x = BSrtlgdtab[node + i], dp = 0.0L;
            for (int it = 0; it < 8; ++it) {
                long double p0 = 1.0L, p1 = x;
                for (int k = 2; k <= n; ++k) {
                    long double p2 = ((2.0L * k - 1.0L) * x * p1 - (k - 1.0L) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = n * (x * p1 - p0) / (x * x - 1.0L);
                x -= p1 / dp;
            }
            EXPECT_NEAR(BSrtlgdtab[node + i], static_cast<double>(x), 5e-10) << n << " points, node " << i;
            if (i >= n / 2) {
                long double w = 2.0L / ((1.0L - x * x) * dp * dp);
                EXPECT_NEAR(BShitlgtab[weight + i - n / 2], static_cast<double>(w / 2), 5e-10)
                    << n << " points, weight " << i;
                half_sum += BShitlgtab[weight + i - n / 2];
            }
        }
        for (int i = 1; i < n; ++i)
            EXPECT_LT(BSrtlgdtab[node + i - 1], BSrtlgdtab[node + i]);
        for (int i = 0; i < n / 2; ++i)
            EXPECT_EQ(BSrtlgdtab[node + i], -BSrtlgdtab[node + n - 1 - i]);
        // The weights of the rule sum to 2, i.e. the half weights to 1/2.
        EXPECT_NEAR(static_cast<double>(half_sum), 0.5, 5e-10) << n << " points";
        node += n;
        weight += n / 2;
    }
}

TEST(LegendreTables, HalvedSeriesAgreeWithTheSeriesOnEachHalf) {
    // A degree-128 series with coefficients of size up to 1 (summed
    // magnitudes about 65): evaluation of left/right at x must give f at
    // (x -+ 1)/2. The table entries are rounded to half an ulp and every sum
    // has at most 65 terms, so 1e-13 bounds the error with a wide margin.
    for (int n : {128, 127, 57, 2, 1, 0}) {
        std::vector<double> a(n + 1), left(n + 1), right(n + 1);
        for (int k = 0; k <= n; ++k)
            a[k] = std::cos(1.0 + 0.7 * k) / (1.0 + 0.02 * k);
        int32_t rc = -99;
        BShlfcpolgd(n, a.data(), left.data(), right.data(), &rc);
        ASSERT_EQ(rc, 0);
        for (long double x : {-1.0L, -0.83L, -0.2L, 0.0L, 0.31L, 0.9L, 1.0L}) {
            EXPECT_NEAR(static_cast<double>(legendre_at(right.data(), n, x)),
                        static_cast<double>(legendre_at(a.data(), n, (x + 1.0L) / 2.0L)), 1e-13)
                << "degree " << n << " right half at " << static_cast<double>(x);
            EXPECT_NEAR(static_cast<double>(legendre_at(left.data(), n, x)),
                        static_cast<double>(legendre_at(a.data(), n, (x - 1.0L) / 2.0L)), 1e-13)
                << "degree " << n << " left half at " << static_cast<double>(x);
        }
    }
}
