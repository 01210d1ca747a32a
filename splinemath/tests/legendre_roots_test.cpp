// Roots of Legendre series by interval halving, and the quadratic solver.
#include <gtest/gtest.h>
#include <splinemath.h>

#include "support/legendre_eval.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Legendre series of the monic polynomial with the given roots.
std::vector<double> series_with_roots(const std::vector<double>& r) {
    std::vector<double> p{1.0};
    for (double x : r) {
        std::vector<double> next(p.size() + 1, 0.0);
        for (std::size_t k = 0; k < p.size(); ++k) {
            next[k + 1] += p[k];
            next[k] -= x * p[k];
        }
        p = next;
    }
    std::vector<double> l(p.size());
    int32_t rc = 0;
    BScantlgd(static_cast<int32_t>(p.size()) - 1, p.data(), l.data(), &rc);
    EXPECT_EQ(rc, 0);
    return l;
}

struct Found {
    int32_t rc = -99;
    std::vector<double> roots;
};

Found find_roots(const std::vector<double>& a, double tol) {
    const int32_t n = static_cast<int32_t>(a.size()) - 1;
    std::vector<double> room(n > 0 ? n : 1, 99.0), copy = a;
    int32_t count = -1;
    Found f;
    BSfndrtlgd1(n, a.data(), tol, &count, room.data(), &f.rc);
    EXPECT_TRUE(copy == a) << "the caller's series changed";
    EXPECT_GE(count, 0);
    f.roots.assign(room.begin(), room.begin() + count);
    return f;
}

bool last_logged(const char* name, int32_t code) {
    return BSerrcount > 0 && std::strcmp(BSfile_name[BSerrcount - 1].name, name) == 0 &&
           BSfile_name[BSerrcount - 1].code == code;
}

} // namespace

TEST(LegendreRoots, SeriesWithKnownRoots) {
    // With tol 1e-12 a simple root is off by at most about tol / |f'(r)|, and
    // |f'| >= 0.0195 at every simple root below: 1e-9 leaves a margin. The
    // double root sits at a piece's centre and the triple root is found by
    // its closed form, both to the same accuracy.
    struct Case {
        const char* what;
        std::vector<double> series;
        std::vector<double> roots;
    };
    const double s = 1.0 / std::sqrt(3.0);
    std::vector<double> ten;
    for (int k = 1; k <= 10; ++k)
        ten.push_back(std::cos((2 * k - 1) * M_PI / 20.0));
    std::vector<double> ten_sorted(ten.rbegin(), ten.rend());
    const Case cases[] = {
        {"P_1, by the centre test", {0.0, 1.0}, {0.0}},
        {"P_2", {0.0, 0.0, 1.0}, {-s, s}},
        {"root at 1 on the whole interval", series_with_roots({1.0, 0.3, -0.6}), {-0.6, 0.3, 1.0}},
        {"root at -1 on the whole interval", series_with_roots({-1.0, 0.45}), {-1.0, 0.45}},
        {"double root at a piece's centre", series_with_roots({0.5, 0.5, -0.3}), {-0.3, 0.5, 0.5}},
        {"triple root", series_with_roots({0.3, 0.3, 0.3}), {0.3, 0.3, 0.3}},
        {"roots outside [-1, 1] only", series_with_roots({1.5, -2.0}), {}},
        {"ten simple roots", series_with_roots(ten), ten_sorted},
        {"no root: 2 + P_1", {2.0, 1.0}, {}},
    };
    for (const Case& c : cases) {
        Found f = find_roots(c.series, 1e-12);
        EXPECT_EQ(f.rc, 0) << c.what;
        ASSERT_EQ(f.roots.size(), c.roots.size()) << c.what;
        for (std::size_t i = 0; i < c.roots.size(); ++i)
            EXPECT_NEAR(f.roots[i], c.roots[i], 1e-9) << c.what << " " << i;
    }
}

TEST(LegendreRoots, NegligibleAndTooSmallSeries) {
    BSdbginit();
    Found f = find_roots({1e-13}, 1e-12);
    EXPECT_EQ(f.rc, -1);
    EXPECT_TRUE(last_logged("BSfndrtlgd1", -1));
    // Above tol but below 10 tol in total: the roots cannot be separated.
    f = find_roots({2e-12, 3e-12}, 1e-12);
    EXPECT_EQ(f.rc, 35);
    EXPECT_TRUE(last_logged("BSfndrtlgd1", 35));
}

TEST(LegendreRoots, DegreeAndToleranceOutsideTheSupportedRange) {
    const std::vector<double> p1{0.0, 1.0};
    std::vector<double> deg64 = std::vector<double>(65, 0.0);
    deg64[64] = 1.0;
    deg64[1] = 0.5;
    struct Case {
        const char* what;
        const std::vector<double>* a;
        int32_t n;
        double tol;
    } cases[] = {
        {"tol 0", &p1, 1, 0.0},
        {"negative tol", &p1, 1, -1e-12},
        {"NaN tol", &p1, 1, std::nan("")},
        {"degree 64", &deg64, 64, 1e-12},
        {"negative degree", &p1, -1, 1e-12},
    };
    for (const Case& c : cases) {
        BSdbginit();
        std::vector<double> room(70, 99.0);
        int32_t count = -1, rc = 0;
        BSfndrtlgd1(c.n, c.a->data(), c.tol, &count, room.data(), &rc);
        EXPECT_EQ(rc, -2) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(room[0], 99.0) << c.what;
        EXPECT_TRUE(last_logged("BSfndrtlgd1", -2)) << c.what;
    }
    // Degree 63 is still inside.
    std::vector<double> deg63(64, 0.0);
    deg63[63] = 1.0;
    Found f = find_roots(deg63, 1e-12);
    EXPECT_EQ(f.rc, 0);
    ASSERT_EQ(f.roots.size(), 63u);
    // Ascending, distinct, and P_63 vanishes there to within what a root
    // error of tol / |P_63'| allows (|P_63| <= 1, slopes up to 63^2): 1e-10.
    for (std::size_t i = 0; i < 63; ++i) {
        if (i > 0) {
            EXPECT_LT(f.roots[i - 1], f.roots[i]);
        }
        EXPECT_LT(std::fabs(static_cast<double>(splinemath_test::legendre_at(deg63.data(), 63, f.roots[i]))),
                  1e-10)
            << i;
    }
}

TEST(LegendreQuadratic, EndsDoubleRootsAndTheGeneralCase) {
    struct Case {
        double a[3];
        int32_t count;
        double roots[2];
    };
    const double s = 1.0 / std::sqrt(3.0);
    const Case cases[] = {
        {{-2.0 / 3.0, 0.0, 2.0 / 3.0}, 2, {-1.0, 1.0}},  // x^2 - 1
        {{0.0, 0.0, 1.0}, 2, {s, -s}},                   // 1.5 x^2 - 0.5
        {{1.0 / 3.0, 0.0, 2.0 / 3.0}, 2, {0.0, 0.0}},    // x^2
        {{1.0, 0.0, 2.0 / 3.0}, 0, {}},                  // x^2 + 2/3
        {{1.0 / 3.0, 1.0, 2.0 / 3.0}, 2, {-1.0, 0.0}},   // x^2 + x
        {{1.0 / 3.0, -1.0, 2.0 / 3.0}, 2, {0.0, 1.0}},   // x^2 - x
        {{1.0 / 3.0 - 2.0, -1.0, 2.0 / 3.0}, 1, {-1.0}}, // x^2 - x - 2, the other root 2
    };
    for (const Case& c : cases) {
        int32_t count = -1;
        double roots[2] = {99.0, 99.0};
        BSrtlgd2(c.a, 1e-12, &count, roots);
        ASSERT_EQ(count, c.count) << c.a[0] << " " << c.a[1] << " " << c.a[2];
        // Closed forms: a few roundings, 1e-15.
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(roots[i], c.roots[i], 1e-15) << i;
    }
}

// Bezier coefficients of prod (t - r_i) on [0, 1], by de Casteljau's blossom:
// b_k is the average of the products over k of the factors taken at 1.
std::vector<double> bezier_of_roots(const std::vector<double>& r) {
    const size_t n = r.size();
    std::vector<double> b(n + 1, 0.0);
    for (size_t k = 0; k <= n; ++k) {
        // Symmetric blossom of prod (t_i - r_i) with k arguments 1 and n - k
        // arguments 0, summed over the choices.
        double sum = 0.0;
        size_t count = 0;
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            if (static_cast<size_t>(__builtin_popcount(mask)) != k) continue;
            double prod = 1.0;
            for (size_t i = 0; i < n; ++i) prod *= ((mask >> i) & 1u ? 1.0 : 0.0) - r[i];
            sum += prod;
            ++count;
        }
        b[k] = sum / static_cast<double>(count);
    }
    return b;
}

TEST(BezierRoots, RootsMappedToTheRange) {
    struct Case {
        std::vector<double> bezier;
        double u0, u1;
        std::vector<double> roots;
    } cases[] = {
        {{1.0, -1.0}, 2.0, 4.0, {3.0}},
        {bezier_of_roots({0.2, 0.5, 0.9}), 10.0, 20.0, {12.0, 15.0, 19.0}},
        {bezier_of_roots({0.1, 0.35, 0.6, 0.75, 0.95}), -1.0, 1.0, {-0.8, -0.3, 0.2, 0.5, 0.9}},
        {{1.0, 2.0, 1.0}, 0.0, 1.0, {}},
    };
    for (const Case& c : cases) {
        int32_t n = static_cast<int32_t>(c.bezier.size()) - 1, count = -1, rc = -7;
        double roots[8];
        const double range[2] = {c.u0, c.u1};
        BSbzur1pls(n, c.bezier.data(), range, 1e-12, &count, roots, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(count, static_cast<int32_t>(c.roots.size()));
        // Simple, well separated roots: a few ulps of the range.
        for (int32_t i = 0; i < count; ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-10);
    }
}

TEST(BezierRoots, DegreeOutsideTheTablesIsRefused) {
    BSdbginit();
    std::vector<double> b(65, 1.0);
    const double range[2] = {0.0, 1.0};
    int32_t count = -1, rc = 0;
    double roots[64];
    BSbzur1pls(64, b.data(), range, 1e-12, &count, roots, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[0].name, "BSbzur1pls");
}
