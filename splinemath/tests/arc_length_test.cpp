// Arc length against closed forms, dense quadrature and SISL's s1240; its
// inverse, points at a distance along open and closed curves, midpoints and
// the reparametrisation of C0 pieces.
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"
#include "support/random_curve.h"
#include "support/split_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::RandomCurve;

// arclen_tol, the accuracy every length promises.
const double kTol = 1e-3;

using Record = splinemath_test::split::OwnedCurve;

double arclen(BScurve* cv, double u0, double u1, double through = 0.5, int32_t* code = nullptr) {
    int32_t rc = 0;
    BSboolean ok = FALSE;
    double L = -1;
    const double r = BSarclen(&rc, &ok, cv, &u0, &u1, &through, &L);
    EXPECT_EQ(r, L);
    if (code)
        *code = rc;
    else
        EXPECT_EQ(rc, 0);
    EXPECT_EQ(ok, rc == 0);
    return L;
}

double simpson_length(BScurve* cv, double a, double b, int n = 20000) {
    auto speed = [&](double u) {
        double d[6];
        int32_t rc = 0;
        BScveval(cv, u, 1, d, &rc);
        return std::hypot(d[3], d[4], d[5]);
    };
    double s = speed(a) + speed(b);
    for (int i = 1; i < n; ++i)
        s += (i % 2 ? 4 : 2) * speed(a + (b - a) * i / n);
    return s * (b - a) / (3 * n);
}

TEST(ArcLength, ClosedFormsOfLinesAndCircles) {
    OwnedCurve line(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3});
    EXPECT_NEAR(arclen(line.get(), 0, 1), 3 * std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(arclen(line.get(), 0.5, 0.5), 0.0, 0.0);
    Record circle(3, 7, true);
    const double c[3] = {1, 2, 3}, p[3] = {1, 2, 5.5}, n[3] = {1, 1, 0};
    int32_t rc = 0;
    ASSERT_TRUE(BSprepcircp(&rc, c, p, n, circle.cv, nullptr, nullptr));
    EXPECT_NEAR(arclen(circle.cv, 0, 1), 2 * M_PI * 2.5, kTol);
    double L = 0;
    const double u0 = 0, u1 = 1;
    EXPECT_TRUE(BSarclength(&rc, circle.cv, &u0, &u1, &L));
    EXPECT_NEAR(L, 2 * M_PI * 2.5, kTol);
    // Through the seam: the third from 2/3 to 1 and on to 1/3 is 2/3 of it.
    EXPECT_NEAR(arclen(circle.cv, 1.0 / 3, 2.0 / 3, 0.9), 2 * M_PI * 2.5 * 2 / 3, kTol);
    EXPECT_EQ(circle.cv->phy_closed, 1);
    Record arc(3, 7, true);
    const double s[3] = {3, 0, 0}, o[3] = {0, 0, 0}, e[3] = {std::cos(1.75), std::sin(1.75), 0}, z[3] = {0, 0, 1};
    double un[3];
    ASSERT_TRUE(BSprepcarc(&rc, s, o, e, z, arc.cv, un, nullptr));
    EXPECT_NEAR(arclen(arc.cv, 0, 1), 3 * 1.75, kTol);
}

TEST(ArcLength, CollinearPolesThatTurnBackAreMeasured) {
    // x(t) = 4t - 3t^2 runs out to 4/3 and back to 1: length 5/3, not 1.
    OwnedCurve back(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 0, 0, 1, 0, 0});
    EXPECT_NEAR(arclen(back.get(), 0, 1), 5.0 / 3, kTol);
    int32_t rc = 0;
    double L = 0;
    BSarclg3ds(back.get(), 1e-6, &L, &rc);
    EXPECT_NEAR(L, 5.0 / 3, 1e-6);
    // Running one way, the chord is exact.
    OwnedCurve ahead(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0.2, 0, 0, 1, 0, 0});
    BSarclg3ds(ahead.get(), 1e-6, &L, &rc);
    EXPECT_EQ(L, 1.0);
    // A polygon that turns back by rounding (0.5e-6, under dist_tol) still
    // runs one way: the chord, in either pole order.
    for (bool reversed : {false, true}) {
        std::vector<double> x = {0, 2, 2 - 0.5e-6, 3}, poles;
        if (reversed) std::reverse(x.begin(), x.end());
        for (double v : x)
            poles.insert(poles.end(), {v, 0, 0});
        OwnedCurve cubic(4, {0, 0, 0, 0, 1, 1, 1, 1}, poles);
        BSarclg3ds(cubic.get(), 1e-6, &L, &rc);
        EXPECT_EQ(L, 3.0) << "reversed " << reversed;
    }
    OwnedCurve point(3, {0, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    BSarclg3ds(point.get(), 1e-6, &L, &rc);
    EXPECT_EQ(L, 0.0);
    BSarclg3ds(point.get(), 0.0, &L, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(ArcLength, HelixLikeCubicAgainstDenseQuadrature) {
    std::vector<double> poles, knots{0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        poles.insert(poles.end(), {3 * std::cos(0.8 * i), 3 * std::sin(0.8 * i), 0.7 * i});
    for (int i = 1; i <= 8; ++i)
        knots.push_back(i * 0.5 + (i % 3) * 0.1);
    knots.insert(knots.end(), {5, 5, 5, 5});
    OwnedCurve helix(4, knots, poles);
    const double ref = simpson_length(helix.get(), 0, 5);
    EXPECT_NEAR(arclen(helix.get(), 0, 5), ref, kTol);
    EXPECT_NEAR(arclen(helix.get(), 0.7, 3.3), simpson_length(helix.get(), 0.7, 3.3), kTol);
    int32_t rc = 0;
    double L = 0;
    const double u0 = 0, u1 = 5;
    EXPECT_TRUE(BSarclength(&rc, helix.get(), &u0, &u1, &L));
    EXPECT_NEAR(L, ref, kTol);
    // Without a basis tolerance the adaptive recursion still ends, with the
    // length or a code.
    const double basis = BSparameters[BSTOLBASIS];
    int32_t rc2 = 0;
    BSchangepar(&rc2, BSTOLBASIS, 0.0);
    const BSboolean ok = BSarclength(&rc, helix.get(), &u0, &u1, &L);
    BSchangepar(&rc2, BSTOLBASIS, basis);
    EXPECT_TRUE(ok ? std::fabs(L - ref) < kTol : rc != 0);
    BSdbginit();
}

TEST(ArcLength, AgreesWithSislOnRandomCurves) {
    // Orders 2 to 8, multiple knots up to C0; SISL to 1e-7 of the length.
    std::mt19937 rng(5);
    for (int trial = 0; trial < 21; ++trial) {
        const int order = 2 + trial % 7;
        RandomCurve rcv(rng, order, order + 3 + trial % 9, trial % 2 == 1, order - 1);
        double sisl_len = 0;
        int stat = 0;
        s1240(rcv.sisl(), 1e-7, &sisl_len, &stat);
        ASSERT_GE(stat, 0);
        EXPECT_NEAR(arclen(rcv.curve(), rcv.start(), rcv.end()), sisl_len, kTol) << "trial " << trial;
    }
}

TEST(ArcLength, SimpsonMeasureAgreesWithSislOnSmoothCurves) {
    // Adaptive Simpson trusts its error estimate: smooth speeds only.
    std::mt19937 rng(8);
    for (int trial = 0; trial < 10; ++trial) {
        const int order = 4 + trial % 4;
        RandomCurve rcv(rng, order, order + 2 + trial % 5, trial % 2 == 1, 1);
        double sisl_len = 0;
        int stat = 0;
        s1240(rcv.sisl(), 1e-7, &sisl_len, &stat);
        int32_t rc = 0;
        double L = 0, a = rcv.start(), b = rcv.end();
        EXPECT_TRUE(BSarclength(&rc, rcv.curve(), &a, &b, &L));
        EXPECT_NEAR(L, sisl_len, kTol) << "trial " << trial;
    }
}

TEST(InverseArcLength, InvertsTheLengthOverTheWholeCurve) {
    std::mt19937 rng(17);
    for (int trial = 0; trial < 6; ++trial) {
        const int order = 3 + trial % 3;
        RandomCurve rcv(rng, order, order + 5, trial % 2 == 0, 2);
        BScurve* cv = rcv.curve();
        const double a = rcv.start(), b = rcv.end();
        std::vector<double> targets{a, b};
        for (auto& [k, m] : rcv.distinct_knots())
            targets.push_back(k);
        for (int i = 1; i < 7; ++i)
            targets.push_back(a + (b - a) * i / 7);
        for (double u0 : {a, 0.5 * (a + b), b}) {
            for (double t : targets) {
                const double d = arclen(cv, u0, t);
                int32_t rc = 0;
                double u = -99;
                const double dir = t >= u0 ? b : a;
                ASSERT_TRUE(BSiarcln(&rc, cv, &u0, &d, &dir, &u)) << rc;
                EXPECT_NEAR(arclen(cv, u0, u), d, 2 * kTol) << "u0 " << u0 << " target " << t;
            }
        }
    }
}

TEST(InverseArcLength, DistanceAtAndBeyondTheEnd) {
    OwnedCurve cv(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 1, 4, 0, 0});
    const double u0 = 0.3, e = 2;
    const double L = arclen(cv.get(), u0, e);
    int32_t rc = 0;
    double u = 0;
    double d = L + 0.5 * kTol;
    EXPECT_TRUE(BSiarcln2(&rc, cv.get(), &L, &u0, &d, &e, &u));
    EXPECT_NEAR(u, 2.0, 1e-5);
    d = L + 2 * kTol;
    EXPECT_FALSE(BSiarcln2(&rc, cv.get(), &L, &u0, &d, &e, &u));
    EXPECT_EQ(rc, 9);
    // A curve of no length: the bracket ends agree, so u0 itself.
    OwnedCurve point(3, {0, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    const double zero = 0, p0 = 0.25, p1 = 1;
    EXPECT_TRUE(BSiarcln2(&rc, point.get(), &zero, &p0, &zero, &p1, &u));
    EXPECT_EQ(u, 0.25);
    // Polylines walk the poles: 2.5 along (0,0)-(2,0)-(2,2) from the start.
    OwnedCurve poly(2, {0, 0, 1, 2, 2}, {0, 0, 0, 2, 0, 0, 2, 2, 0});
    const double L2 = 4, s0 = 0, dd = 2.5, end = 2;
    EXPECT_TRUE(BSiarcln2(&rc, poly.get(), &L2, &s0, &dd, &end, &u));
    EXPECT_NEAR(u, 1.25, 1e-14);
}

TEST(InverseArcLength, RationalPolylinesReachThePointAtTheDistance) {
    // (0,0)-(2,0)-(2,2) with unequal weights: the points along the polygon
    // are not at the linear share of the knots. 1e-12: the walk sums exact
    // lengths and inverts the segment's map in closed form.
    OwnedCurve poly(2, {0, 0, 1, 2, 2}, {0, 0, 0, 2, 0, 0, 2, 2, 0}, {1, 3, 0.5});
    struct Case {
        double u0, e, d, x, y;
    } cases[] = {{0, 2, 0.5, 0.5, 0}, {0, 2, 2.5, 2, 0.5}, {2, 0, 1, 2, 1}, {2, 0, 3, 1, 0}};
    const double L = 4;
    for (const Case& c : cases) {
        int32_t rc = -1;
        double u = -1, p[3];
        ASSERT_TRUE(BSiarcln2(&rc, poly.get(), &L, &c.u0, &c.d, &c.e, &u));
        BScveval(poly.get(), u, 0, p, &rc);
        EXPECT_NEAR(p[0], c.x, 1e-12) << "from " << c.u0 << " by " << c.d;
        EXPECT_NEAR(p[1], c.y, 1e-12) << "from " << c.u0 << " by " << c.d;
    }
}

TEST(PointAtDistance, OpenCurvesExtendAndClosedCurvesWrap) {
    // A line of order 3 from 0 to 4 along x: the extension continues it.
    OwnedCurve line(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 0, 0, 4, 0, 0});
    const double u0 = 0.5, ahead[3] = {10, 0, 0}, behind[3] = {-10, 0, 0};
    int32_t rc = 0;
    double p[3];
    double d = 1.0;
    EXPECT_TRUE(BSptsdlcv(&rc, line.get(), &u0, ahead, &d, p));
    EXPECT_NEAR(p[0], 3.0, 2 * kTol);
    d = 3.5;
    EXPECT_TRUE(BSptsdlcv(&rc, line.get(), &u0, ahead, &d, p));
    EXPECT_NEAR(p[0], 5.5, 2 * kTol);
    EXPECT_NEAR(p[1], 0.0, 1e-12);
    EXPECT_TRUE(BSptsdlcv(&rc, line.get(), &u0, behind, &d, p));
    EXPECT_NEAR(p[0], -1.5, 2 * kTol);
    d = 100;
    EXPECT_FALSE(BSptsdlcv(&rc, line.get(), &u0, ahead, &d, p));
    EXPECT_EQ(rc, -2);

    Record circle(3, 7, true);
    const double c[3] = {0, 0, 0}, on[3] = {1, 0, 0}, z[3] = {0, 0, 1}, toward[3] = {0, 5, 0};
    ASSERT_TRUE(BSprepcircp(&rc, c, on, z, circle.cv, nullptr, nullptr));
    const double s0 = 0;
    d = 3 * 2 * M_PI + M_PI / 2; // three turns and a quarter
    EXPECT_TRUE(BSptsdlcv(&rc, circle.cv, &s0, toward, &d, p));
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(p[0], 0.0, 2 * kTol);
    EXPECT_NEAR(p[1], 1.0, 2 * kTol);
}

TEST(Midpoint, SymmetricCurveAndClosedCurveOffTheUnitRange) {
    OwnedCurve arch(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 3, 0, 5, 3, 0, 6, 0, 0});
    int32_t rc = 0;
    double u = 0, p[3];
    const std::vector<double> before = splinemath_test::tolerance_table();
    // Unequal pole spacing in parameter, yet a symmetric shape: x = 3.
    arch->poles[3] = 0.2, arch->poles[6] = 5.8;
    BScvmidpt(arch.get(), &u, p, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(p[0], 3.0, 1e-3);
    EXPECT_EQ(splinemath_test::tolerance_table(), before);
    Record circle(3, 7, true);
    const double c[3] = {0, 0, 0}, on[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_TRUE(BSprepcircp(&rc, c, on, z, circle.cv, nullptr, nullptr));
    for (int i = 0; i < 10; ++i)
        circle.cv->knots[i] = 2 + 3 * circle.cv->knots[i]; // range [2, 5]
    BScvmidpt(circle.cv, &u, p, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_NEAR(u, 3.5, 1e-3);
    EXPECT_NEAR(p[0], -1.0, 1e-3);
}

TEST(Reparametrise, PiecesGetTheirPolygonShare) {
    // Order 3 with a double knot at 1: pieces of polygon lengths 2 and 6.
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 3, 3, 3}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 3, 0, 2, 6, 0});
    int32_t rc = 0;
    BSarclnparc(&rc, cv.get());
    EXPECT_EQ(rc, 0);
    const std::vector<double> want{0, 0, 0, 0.25, 0.25, 1, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(cv->knots[i], want[i], 1e-15) << i;
}

} // namespace
