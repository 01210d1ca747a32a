// Zeros of scalar B-spline functions: the crossings of a curve with a plane
// against SISL's curve/plane intersection, overlaps, the quick exit and the
// entry checks.
#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Zeros {
    int32_t rc = 0;
    BSboolean ok = FALSE;
    std::vector<double> roots, starts, ends;
};

Zeros zeros(int16_t degree, std::vector<double>& values, std::vector<double> knots) {
    Zeros z;
    int32_t last = static_cast<int32_t>(values.size()) - 1;
    int32_t spans = last + 1 - degree, nroots = -1, noverlaps = -1;
    std::vector<double> roots(spans * std::max<int>(degree, 1) + 1), s(spans + 1), e(spans + 1);
    z.ok = BSbzeroes(&z.rc, &degree, &spans, values.data(), &last, knots.data(), &nroots, roots.data(),
                     &noverlaps, s.data(), e.data());
    if (z.ok) {
        z.roots.assign(roots.begin(), roots.begin() + nroots);
        z.starts.assign(s.begin(), s.begin() + noverlaps);
        z.ends.assign(e.begin(), e.begin() + noverlaps);
    }
    return z;
}

// Sorted, with the copies at shared knots merged.
std::vector<double> distinct(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    t.erase(std::unique(t.begin(), t.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }),
            t.end());
    return t;
}

// A cubic space curve of 10 poles (7 spans, one of zero length at the double
// knot 3) winding through planes, one of which it meets at that knot; the
// signed distances of its poles from a plane are the B-spline coefficients
// of the curve's distance function.
TEST(SplineZeros, FindsEveryCrossingOfACurveWithAPlane) {
    const std::vector<double> knots = {0, 0, 0, 0, 1, 2, 3, 3, 4, 5.5, 7, 7, 7, 7};
    const std::vector<double> poles = {0, 0, -1, 1, 0.5, 2,    2, 1, -1.5, 3, 0.5, 1.8,  4, 0,   -1.2,
                                       5, 1, 2,  6, 1.5, -0.5, 7, 1, 0.9,  8, 0.5, -0.3, 9, 0.2, 1.1};
    const int n = 10;
    const int16_t degree = 3;
    ASSERT_EQ(poles.size(), 3u * n);
    ASSERT_EQ(knots.size(), static_cast<size_t>(n + degree + 1));
    struct Plane {
        double point[3], normal[3];
    };
    const std::vector<Plane> planes = {{{0, 0, 0}, {0, 0, 1}},
                                       {{0, 0, 0.4}, {0.1, -0.2, 1}},
                                       {{4.5, 0, 0}, {1, 0, 0}},
                                       {{0, 0.7, 0}, {0, 1, 0.3}}};
    std::vector<double> coef(poles);
    std::vector<double> kn(knots);
    std::unique_ptr<SISLCurve, void (*)(SISLCurve*)> owned(
        newCurve(n, degree + 1, kn.data(), coef.data(), 1, 3, 1), freeCurve);
    SISLCurve* sc = owned.get();
    ASSERT_NE(sc, nullptr);
    for (const Plane& pl : planes) {
        const double len = std::sqrt(pl.normal[0] * pl.normal[0] + pl.normal[1] * pl.normal[1] +
                                     pl.normal[2] * pl.normal[2]);
        std::vector<double> values(n);
        for (int i = 0; i < n; ++i) {
            double d = 0;
            for (int c = 0; c < 3; ++c)
                d += (poles[3 * i + c] - pl.point[c]) * pl.normal[c] / len;
            values[i] = d;
        }
        Zeros z = zeros(degree, values, knots);
        ASSERT_EQ(z.ok, TRUE);
        EXPECT_EQ(z.rc, 0);
        EXPECT_TRUE(z.starts.empty());

        double point[3] = {pl.point[0], pl.point[1], pl.point[2]};
        double normal[3] = {pl.normal[0], pl.normal[1], pl.normal[2]};
        int npt = 0, ncu = 0, stat = 0;
        double* par = nullptr;
        SISLIntcurve** cu = nullptr;
        s1850(sc, point, normal, 3, 1e-12, 1e-10, &npt, &par, &ncu, &cu, &stat);
        ASSERT_GE(stat, 0);
        std::vector<double> want(par, par + npt);
        if (par) free(par);
        if (cu) freeIntcrvlist(cu, ncu);
        ASSERT_FALSE(want.empty()) << "the plane must cut the curve";

        std::vector<double> got = distinct(z.roots);
        want = distinct(want);
        ASSERT_EQ(got.size(), want.size());
        // Simple crossings from cubic closed forms: about 1e-12 in the span
        // parameter; SISL iterates to its geometric tolerance 1e-10.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-8);
    }
}

TEST(SplineZeros, RootsAtKnotsAndInsideSpansInSpanOrder) {
    // Degree 1: the zeros of a polyline are exact. The zero at knot 2 is
    // found by both spans that share it.
    std::vector<double> values = {-1, 1, 0, 2, -2};
    const std::vector<double> knots = {0, 0, 1, 2, 3, 4, 4};
    Zeros z = zeros(1, values, knots);
    ASSERT_EQ(z.ok, TRUE);
    const std::vector<double> want = {0.5, 2, 2, 3.5};
    ASSERT_EQ(z.roots.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(z.roots[i], want[i], 1e-15);
}

TEST(SplineZeros, VanishingSpansBecomeOneOverlap) {
    struct Case {
        const char* name;
        std::vector<double> values, knots;
        std::vector<double> starts, ends;
    };
    const std::vector<Case> cases = {
        {"three vanishing spans", {1, 0, 0, 0, 0, 1}, {0, 0, 1, 2, 3, 4, 5, 5}, {1}, {4}},
        {"a zero-length span between", {1, 0, 0, 0, 0, 1}, {0, 0, 1, 2, 2, 3, 5, 5}, {1}, {3}},
        {"a live span between", {0, 0, 1, 0, 0}, {0, 0, 1, 2, 3, 4, 4}, {0, 3}, {1, 4}},
        {"values below 1e-12 count as zero", {1, 1e-13, -5e-13, 1e-14, 1}, {0, 0, 1, 2, 3, 4, 4}, {1}, {3}},
    };
    for (const auto& k : cases) {
        std::vector<double> values = k.values;
        Zeros z = zeros(1, values, k.knots);
        ASSERT_EQ(z.ok, TRUE) << k.name;
        EXPECT_EQ(z.starts, k.starts) << k.name;
        EXPECT_EQ(z.ends, k.ends) << k.name;
    }
    std::vector<double> values = {1, 1e-13, -5e-13, 1e-14, 1};
    zeros(1, values, {0, 0, 1, 2, 3, 4, 4});
    EXPECT_EQ(values, (std::vector<double>{1, 0, 0, 0, 1})) << "small values are set to 0 in place";
}

TEST(SplineZeros, QuickExitAndEntryChecks) {
    // Every value above dist_tol and no sign change: nothing examined.
    std::vector<double> values = {1, 2, 3, 2};
    Zeros z = zeros(3, values, {0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_EQ(z.ok, TRUE);
    EXPECT_TRUE(z.roots.empty());

    // Close to zero without a sign change: examined, a double root near 0.5.
    values = {1, -0.99999, 1};
    z = zeros(2, values, {0, 0, 0, 1, 1, 1});
    ASSERT_EQ(z.ok, TRUE);
    for (double t : z.roots)
        EXPECT_NEAR(t, 0.5, 1e-2);

    BSdbginit();
    int16_t degree = 16;
    int32_t spans = 1, last = 16, nroots = 0, nover = 0, rc = 0;
    std::vector<double> v(17, 1.0), kn(34, 0.0), r(16), s(1), e(1);
    EXPECT_EQ(BSbzeroes(&rc, &degree, &spans, v.data(), &last, kn.data(), &nroots, r.data(), &nover, s.data(),
                        e.data()),
              FALSE);
    EXPECT_EQ(rc, 2);
    degree = 3;
    spans = 15; // more spans than 17 coefficients of a cubic have
    EXPECT_EQ(BSbzeroes(&rc, &degree, &spans, v.data(), &last, kn.data(), &nroots, r.data(), &nover, s.data(),
                        e.data()),
              FALSE);
    EXPECT_EQ(rc, -2);
    ASSERT_EQ(BSerrcount, 2);
    EXPECT_STREQ(BSfile_name[1].name, "BSbzeroes");
}

} // namespace
