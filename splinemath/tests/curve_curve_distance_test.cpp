// Closest points of two curves (against SISL's s1955), parameter-list
// neighbours, common normals and the deviation of a curve from a coarser
// one.
#include "support/owned_curves.h"
#include "support/random_curve.h"
#include "support/sisl_closest.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::RandomCurve;

using splinemath_test::sisl_min_distance;

TEST(CurveCurveDistance, NestedSamplingAndRefinementAgreeWithSisl) {
    // A helix-like arch over a bowl: one clear closest pair.
    OwnedCurve arch(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 3, 1, 1, 2, 2, 0, 1.5, 3, -1, 2, 4, 0, 3});
    OwnedCurve bowl(3, {0, 0, 0, 1, 1, 1}, {0, 0, -1, 2, 0.2, 1, 4, 0, -1}, {1, 2, 1});
    SISLCurve* sa = splinemath_test::to_sisl(arch.get());
    SISLCurve* sb = splinemath_test::to_sisl(bowl.get());
    const double ref = sisl_min_distance(sa, sb, arch.get(), bowl.get());
    freeCurve(sa);
    freeCurve(sb);
    const double r1[2] = {0, 2}, r2[2] = {0, 1};
    double u1 = -5, u2 = -5, p1[3], p2[3], d = -1;
    int32_t rc = 0;
    BSmdstccgtc(arch.get(), bowl.get(), r1, r2, 1e-10, 1e-10, &u1, &u2, p1, p2, &d, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(d, ref, 1e-7);
    EXPECT_NEAR(std::hypot(p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]), d, 1e-12);
    // Refined from a nearby start pair, and a start that is already best.
    double v1 = 0, v2 = 0, q1[3], q2[3], e = -1;
    BSmdstbzbz(arch.get(), bowl.get(), u1 + 1e-3, u2 - 1e-3, 1e-6, 1e-6, &v1, &v2, q1, q2, &e, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(e, ref, 1e-6);
    BSmdstbzbz(arch.get(), bowl.get(), u1, u2, 1e-2, 1e-2, &v1, &v2, q1, q2, &e, &rc);
    EXPECT_NEAR(v1, u1, 1e-6);
    EXPECT_NEAR(v2, u2, 1e-6);
    EXPECT_NEAR(e, d, 1e-12);
    BSmdstbzbz(arch.get(), bowl.get(), 2 + 1e-6, 0.5, 1e-6, 1e-6, &v1, &v2, q1, q2, &e, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(CurveCurveDistance, RandomPairsNeverBeatSislAndRefinementHolds) {
    std::mt19937 rng(21);
    auto dist = [](BScurve* a, BScurve* b, double u, double v) {
        double p[3], q[3];
        int32_t rc = 0;
        BScveval(a, u, 0, p, &rc);
        BScveval(b, v, 0, q, &rc);
        return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
    };
    for (int trial = 0; trial < 12; ++trial) {
        RandomCurve a(rng, 3 + trial % 3, 6, trial % 2 == 0, 1), b(rng, 4, 5 + trial % 3, trial % 3 == 0, 1);
        const double ref = sisl_min_distance(a.sisl(), b.sisl(), a.curve(), b.curve());
        const double r1[2] = {a.start(), a.end()}, r2[2] = {b.start(), b.end()};
        double u1, u2, p1[3], p2[3], d = -1;
        int32_t rc = 0;
        BSmdstccgtc(a.curve(), b.curve(), r1, r2, 1e-10, 1e-10, &u1, &u2, p1, p2, &d, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_GE(d, ref - 1e-7) << trial;
        // Refining the sampled pair never loses ground and stays above SISL.
        double v1, v2, q1[3], q2[3], e = -1;
        BSmdstbzbz(a.curve(), b.curve(), u1, u2, 1e-7, 1e-7, &v1, &v2, q1, q2, &e, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_LE(e, d + 1e-12) << trial;
        EXPECT_GE(e, ref - 1e-7) << trial;
        EXPECT_NEAR(dist(a.curve(), b.curve(), v1, v2), e, 1e-12);
    }
}

TEST(CurveCurveDistance, ClosedRangeAcrossTheSeam) {
    // Unit circle starting at (1, 0); a range from 0.9 round to 0.1 holds
    // the point nearest to (3, 0.1, 0).
    BScurve* circle = nullptr;
    int32_t rc = 0;
    BSalloccv(3, 7, TRUE, 0, &circle, &rc);
    const double c[3] = {0, 0, 0}, on[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_TRUE(BSprepcircp(&rc, c, on, z, circle, nullptr, nullptr));
    OwnedCurve line(2, {0, 0, 1, 1}, {3, 0.1, -1, 3, 0.1, 1});
    const double r1[2] = {0.9, 0.1}, r2[2] = {0, 1};
    double u1, u2, p1[3], p2[3], d = -1;
    BSmdstccgtc(circle, line.get(), r1, r2, 1e-9, 1e-9, &u1, &u2, p1, p2, &d, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(d, std::hypot(3.0, 0.1) - 1.0, 1e-7);
    EXPECT_NEAR(u2, 0.5, 1e-6);
    // The search stops once neither best sample moves: to the sample step.
    EXPECT_LT(std::fabs(p1[1] - 0.1 / std::hypot(3.0, 0.1)), 1e-3);
    BSfreecv(&rc, circle);
}

TEST(CurveCurveDistance, NeighboursOfAListEntry) {
    const double list[5] = {0, 1, 2, 3, 4};
    struct Case {
        double u;
        int32_t k;
        BSboolean closed;
        double lo, hi;
    } cases[] = {{2, 2, 0, 1, 3},    {0, 0, 0, 0, 1},  {0, 0, 1, 3, 1},
                 {4, 4, 0, 3, 4},    {4, 4, 1, 3, 1},  {0.5, 1, 0, 0, 0.5}};
    for (const Case& c : cases) {
        double out[2];
        int32_t rc = 9;
        BSfndneighb(c.u, 5, list, c.k, 0.5, c.closed, out, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(out[0], c.lo) << c.u << " " << c.closed;
        EXPECT_EQ(out[1], c.hi) << c.u << " " << c.closed;
    }
}

TEST(CurveCurveDistance, CommonNormalOfTwoCurves) {
    // A line along x at z = 0 and a cubic over it: the normal is vertical.
    OwnedCurve line(2, {0, 0, 4, 4}, {0, 0, 0, 4, 0, 0});
    OwnedCurve arch(4, {0, 0, 0, 0, 1, 1, 1, 1}, {1, -1, 2, 1.5, 0, 1, 2.5, 0, 1, 3, 1, 2});
    BScurve* seg = nullptr;
    int32_t rc = 0;
    BSalloccv(2, 2, FALSE, 0, &seg, &rc);
    const double near1[3] = {2, 0, 0}, near2[3] = {2, 0, 1};
    double u1 = 0, u2 = 0;
    EXPECT_TRUE(BSlnn2cvs(&rc, line.get(), arch.get(), near1, near2, seg, &u1, &u2));
    EXPECT_EQ(rc, 0);
    double d1[6], d2[6];
    BScveval(line.get(), u1, 1, d1, &rc);
    BScveval(arch.get(), u2, 1, d2, &rc);
    const double D[3] = {d2[0] - d1[0], d2[1] - d1[1], d2[2] - d1[2]};
    EXPECT_NEAR(D[0] * d1[3] + D[1] * d1[4] + D[2] * d1[5], 0.0, 1e-5);
    EXPECT_NEAR((D[0] * d2[3] + D[1] * d2[4] + D[2] * d2[5]) / std::hypot(d2[3], d2[4], d2[5]), 0.0, 1e-5);
    EXPECT_EQ(seg->poles[0], d1[0]);
    EXPECT_EQ(seg->poles[5], d2[2]);
    BSfreecv(&rc, seg);
}

TEST(CurveCurveDistance, DeviationFromACoarserCurve) {
    const std::vector<double> knots{0, 0, 0, 0, 1, 2, 2, 2, 2};
    const std::vector<double> poles{0, 0, 0, 1, 2, 0, 2, -1, 0, 3, 2, 0, 4, 0, 0};
    OwnedCurve b(4, knots, poles);
    OwnedCurve a(4, knots, poles);
    double largest = -1, rms = -1, ua = -1, ub = -1, pa[3], pb[3];
    int32_t rc = 0;
    BSnrm_2_cvs(a.get(), b.get(), &largest, &rms, &ua, pa, &ub, pb, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(largest, 0.0);
    EXPECT_EQ(rms, 0.0);
    EXPECT_EQ(ua, 0.0);
    EXPECT_EQ(pa[0], 0.0);
    // Lift A's middle pole off the plane: B is measured below it.
    a->poles[8] = 0.3;
    BSnrm_2_cvs(a.get(), b.get(), &largest, &rms, &ua, pa, &ub, pb, &rc);
    EXPECT_EQ(rc, 0);
    double on_a[3];
    BScveval(a.get(), 1.0, 0, on_a, &rc);
    EXPECT_GT(largest, 0.5 * on_a[2]);
    EXPECT_LE(largest, 0.3);
    EXPECT_LE(rms, largest);
    EXPECT_NEAR(ub, 1.0, 1e-12); // the node of pole 2
    EXPECT_NEAR(std::hypot(pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]), largest, 1e-12);
    // B cannot be written on the knots of an A of another order.
    OwnedCurve quadratic(3, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0});
    BSnrm_2_cvs(quadratic.get(), b.get(), &largest, &rms, &ua, pa, &ub, pb, &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
