// Minimum distance between two curves: random pairs against SISL's s1955
// and OpenCASCADE's extrema (end points included), and constructed cases
// whose answer is known in closed form.
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"
#include "support/random_curve.h"
#include "support/sisl_closest.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using splinemath_test::CurveSnapshot;
using splinemath_test::OwnedCurve;
using splinemath_test::RandomCurve;

struct Result {
    int32_t rc = -99, count = 0;
    std::vector<double> u1, u2, p1, p2;
    double distance = -1;
};

// Runs BSmdistcvcv and takes its arrays over (freeing them).
Result closest(BScurve* a, BScurve* b) {
    Result r;
    double *u1 = nullptr, *u2 = nullptr, *p1 = nullptr, *p2 = nullptr;
    BSmdistcvcv(a, b, &r.count, &u1, &u2, &p1, &p2, &r.distance, &r.rc);
    if (r.rc == 0) {
        r.u1.assign(u1, u1 + r.count);
        r.u2.assign(u2, u2 + r.count);
        r.p1.assign(p1, p1 + 3 * r.count);
        r.p2.assign(p2, p2 + 3 * r.count);
        for (double* p : {u1, u2, p1, p2})
            BSdbgfree(p);
    } else {
        EXPECT_EQ(r.count, 0);
        EXPECT_TRUE(!u1 && !u2 && !p1 && !p2) << "a failed call hands out arrays";
    }
    return r;
}

double dist(const double* p, const double* q) {
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Every entry's points lie on their curves at their parameters and are
// `distance` apart: within 1e-9 (the same parameter evaluated twice), or
// within dist_tol for meeting points (one point stands for both curves).
void expect_on_curves(BScurve* a, BScurve* b, const Result& r, double tol = 1e-9) {
    for (int32_t k = 0; k < r.count; ++k) {
        double P[3], Q[3];
        int32_t rc = 0;
        BScveval(a, r.u1[k], 0, P, &rc);
        BScveval(b, r.u2[k], 0, Q, &rc);
        EXPECT_LT(dist(P, &r.p1[3 * k]), tol) << "entry " << k;
        EXPECT_LT(dist(Q, &r.p2[3 * k]), tol) << "entry " << k;
        EXPECT_NEAR(dist(&r.p1[3 * k], &r.p2[3 * k]), r.distance, tol) << "entry " << k;
    }
}

double sisl_distance(BScurve* a, BScurve* b) {
    SISLCurve* sa = splinemath_test::to_sisl(a);
    SISLCurve* sb = splinemath_test::to_sisl(b);
    const double d = splinemath_test::sisl_min_distance(sa, sb, a, b, 1e-13);
    freeCurve(sa);
    freeCurve(sb);
    return d;
}

Handle(Geom_BSplineCurve) to_occt(const BScurve* cv) {
    const int n = cv->num_poles, k = cv->order;
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        const double w = cv->rational ? cv->weights[i] : 1.0;
        poles.SetValue(i + 1,
                       gp_Pnt(cv->poles[3 * i] / w, cv->poles[3 * i + 1] / w, cv->poles[3 * i + 2] / w));
        weights.SetValue(i + 1, w);
    }
    std::vector<double> values;
    std::vector<int> mults;
    for (int i = 0; i < n + k; ++i) {
        if (!values.empty() && cv->knots[i] == values.back())
            ++mults.back();
        else
            values.push_back(cv->knots[i]), mults.push_back(1);
    }
    TColStd_Array1OfReal knots(1, static_cast<int>(values.size()));
    TColStd_Array1OfInteger m(1, static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        knots.SetValue(static_cast<int>(i) + 1, values[i]);
        m.SetValue(static_cast<int>(i) + 1, mults[i]);
    }
    if (cv->rational) return new Geom_BSplineCurve(poles, weights, knots, m, k - 1);
    return new Geom_BSplineCurve(poles, knots, m, k - 1);
}

double occt_distance(BScurve* a, BScurve* b) {
    GeomAPI_ExtremaCurveCurve ex(to_occt(a), to_occt(b));
    return ex.TotalLowerDistance();
}

OwnedCurve polyline(const std::vector<double>& pts, double t0 = 0.0) {
    std::vector<double> knots{t0};
    const int n = static_cast<int>(pts.size() / 3);
    for (int i = 0; i < n; ++i)
        knots.push_back(t0 + i);
    knots.push_back(t0 + n - 1);
    return OwnedCurve(2, knots, pts);
}

TEST(CurveCurveMinimum, RandomPairsAgreeWithSislAndOpenCascade) {
    // Random space curves of orders 2 to 6, rational or not, with multiple
    // knots: they do not meet, so each gives one pair. The reference is the
    // smaller of the two peers' distances; 1e-9 relative is what the Newton
    // step and the re-sampling reach, well above the peers' own tolerances.
    std::mt19937 rng(1955);
    int occt_misses = 0, sisl_misses = 0;
    for (int trial = 0; trial < 40; ++trial) {
        const int k1 = 2 + trial % 5, k2 = 2 + (trial / 5) % 5;
        RandomCurve a(rng, k1, k1 + 1 + trial % 6, trial % 3 == 1 && k1 > 2, 1 + trial % 2);
        RandomCurve b(rng, k2, k2 + 2 + trial % 4, trial % 4 == 2 && k2 > 2, 1 + trial % 3);
        const double s = sisl_distance(a.curve(), b.curve());
        const double o = occt_distance(a.curve(), b.curve());
        const double ref = std::min(s, o);
        const Result r = closest(a.curve(), b.curve());
        ASSERT_EQ(r.rc, 0) << trial;
        ASSERT_EQ(r.count, 1) << trial;
        EXPECT_NEAR(r.distance, ref, 1e-9 * std::max(1.0, ref)) << trial << " sisl " << s << " occt " << o;
        expect_on_curves(a.curve(), b.curve(), r);
        sisl_misses += s > ref + 1e-9;
        occt_misses += o > ref + 1e-9;
    }
    // The peers themselves agree on most pairs (a sanity check of the harness).
    EXPECT_LT(sisl_misses + occt_misses, 10);
}

TEST(CurveCurveMinimum, PointCurves) {
    // Both points: their averages; one point: its foot on the other curve.
    OwnedCurve p(3, {0, 0, 0, 4, 4, 4}, {1, 2, 3, 1, 2, 3, 1, 2, 3}, {1, 2, 0.5});
    OwnedCurve q(2, {0, 0, 2, 2}, {4, 6, 3, 4, 6, 3});
    Result r = closest(p.get(), q.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.distance, 5.0, 1e-12);
    EXPECT_EQ(r.u1[0], 2.0);
    EXPECT_EQ(r.u2[0], 1.0);
    EXPECT_NEAR(r.p1[0], 1, 1e-12);
    EXPECT_NEAR(r.p2[1], 6, 1e-12);

    OwnedCurve line(2, {0, 0, 10, 10}, {-5, 0, 0, 5, 0, 0});
    r = closest(line.get(), p.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.distance, std::hypot(2.0, 3.0), 1e-9);
    EXPECT_NEAR(r.u1[0], 6.0, 1e-9);
    EXPECT_EQ(r.u2[0], 2.0);
    expect_on_curves(line.get(), p.get(), r);
}

TEST(CurveCurveMinimum, MeetingCurvesGiveEveryPointAtDistanceZero) {
    // y = x^2 - 1 against the x axis: crossings at x = -1 and 1.
    OwnedCurve parabola(3, {0, 0, 0, 1, 1, 1}, {-2, 3, 0, 0, -5, 0, 2, 3, 0});
    OwnedCurve axis(2, {0, 0, 1, 1}, {-3, 0, 0, 3, 0, 0});
    Result r = closest(parabola.get(), axis.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.distance, 0.0);
    EXPECT_NEAR(r.u1[0], 0.25, 1e-6);
    EXPECT_NEAR(r.u2[0], 1.0 / 3, 1e-6);
    EXPECT_NEAR(r.u1[1], 0.75, 1e-6);
    EXPECT_NEAR(r.u2[1], 2.0 / 3, 1e-6);
    EXPECT_EQ(r.p1, r.p2);
    expect_on_curves(parabola.get(), axis.get(), r, 1e-6);

    // A cubic against its own part over [0.5, 1.5]: one overlap, both ends.
    OwnedCurve cubic(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 2, 0, 3, -1, 1, 4, 1, 0, 5, 0, 2});
    BScurve* part = nullptr;
    int32_t rc = 0;
    BSalloccv(4, 5 + 6, FALSE, 0, &part, &rc);
    double u0 = 0.5, u1 = 1.5;
    BSboolean no = FALSE;
    ASSERT_TRUE(BSactivsplt(&rc, cubic.get(), &u0, &u1, part, &no));
    r = closest(cubic.get(), part);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.distance, 0.0);
    EXPECT_NEAR(r.u1[0], 0.5, 1e-6);
    EXPECT_NEAR(r.u1[1], 1.5, 1e-6);
    expect_on_curves(cubic.get(), part, r, 1e-6);
    BSfreecv(&rc, part);

    // Zigzags in the planes z = 0 and z = 3 whose plans cross at (1, 1) and
    // (3, 1): one entry at the distance of the planes, evaluated in space.
    OwnedCurve low = polyline({0, 0, 0, 2, 2, 0, 4, 0, 0}), high = polyline({0, 2, 3, 2, 0, 3, 4, 2, 3});
    r = closest(low.get(), high.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.distance, 3.0, 1e-9);
    EXPECT_NEAR(r.p1[1], 1.0, 1e-6);
    EXPECT_EQ(r.p1[2], 0.0);
    EXPECT_EQ(r.p2[2], 3.0);
    expect_on_curves(low.get(), high.get(), r);
}

TEST(CurveCurveMinimum, ParallelSegmentsKeepTheirParameterRange) {
    // Two parallel segments of range 2..5, one unit apart, overlapping
    // along x from 1 to 3.
    OwnedCurve a(2, {2, 2, 5, 5}, {0, 0, 0, 3, 0, 0});
    OwnedCurve b(2, {2, 2, 5, 5}, {1, 1, 0, 5, 1, 0});
    const Result r = closest(a.get(), b.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.distance, 1.0, 1e-12);
    EXPECT_GE(r.u1[0], 2.0);
    EXPECT_LE(r.u1[0], 5.0);
    EXPECT_GE(r.u2[0], 2.0);
    EXPECT_LE(r.u2[0], 5.0);
    expect_on_curves(a.get(), b.get(), r);
}

TEST(CurveCurveMinimum, SkewRationalSegmentsGiveTheParametersOfTheirClosestPoints) {
    // Closest points (2, 0, 0) and (2, 0, 1), half-way along both segments,
    // which the unequal weights put away from the middle parameters.
    OwnedCurve a(2, {2, 2, 5, 5}, {0, 0, 0, 4, 0, 0}, {1, 3});
    OwnedCurve b(2, {0, 0, 1, 1}, {1, -2, 1, 3, 2, 1}, {2, 0.5});
    const Result r = closest(a.get(), b.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.distance, 1.0, 1e-12);
    EXPECT_NEAR(r.p1[0], 2.0, 1e-12);
    EXPECT_NEAR(r.p2[0], 2.0, 1e-12);
    expect_on_curves(a.get(), b.get(), r);
}

TEST(CurveCurveMinimum, PolylinesInOnePlaneAndInParallelPlanes) {
    struct Case {
        const char* what;
        std::vector<double> a, b;
        double expected;
    } cases[] = {
        // Coplanar zigzags: the vertex (2, 1) against the leg at y = 1.5.
        {"coplanar", {0, 0, 0, 2, 1, 0, 4, 0, 0}, {0, 2.5, 0, 1, 1.5, 0, 3, 1.5, 0, 4, 3, 0}, 0.5},
        // Same plan in planes z = 0 and z = 2 (and 300 doubles of poles
        // projected with room to spare).
        {"parallel planes",
         {0, 0, 0, 2, 1, 0, 4, 0, 0},
         {0, 2.5, 2, 1, 1.5, 2, 3, 1.5, 2, 4, 3, 2},
         std::hypot(0.5, 2.0)},
        // Tilted planes x + z = c, 1 and 3: the plane distance is sqrt 2.
        {"tilted parallel planes", {0, 0, 1, 0, 3, 1, 1, 3, 0}, {2, -1, 1, 2, 5, 1, 3, 2, 0}, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        OwnedCurve a = polyline(c.a), b = polyline(c.b, 1.0);
        const Result r = closest(a.get(), b.get());
        ASSERT_EQ(r.rc, 0) << c.what;
        ASSERT_EQ(r.count, 1) << c.what;
        EXPECT_NEAR(r.distance, c.expected, 1e-9) << c.what;
        EXPECT_NEAR(r.distance, std::min(sisl_distance(a.get(), b.get()), occt_distance(a.get(), b.get())),
                    1e-9)
            << c.what;
        expect_on_curves(a.get(), b.get(), r);
    }
}

TEST(CurveCurveMinimum, EndsAndCuspsWithoutCommonNormal) {
    // A cubic that ends at the origin heading along +x, against a bow
    // x = 2 + y^2 / 10 at height z = 1: the end point and its foot.
    OwnedCurve tail(4, {0, 0, 0, 0, 1, 1, 1, 1}, {-6, -3, 0, -4, -1, 0, -2, 0, 0, 0, 0, 0});
    OwnedCurve bow(3, {0, 0, 0, 1, 1, 1}, {4.5, -5, 1, -0.5, 0, 1, 4.5, 5, 1});
    // A V whose tip (0, 1) is a cusp (double knot of a quadratic) over a
    // wavy cubic along y = 0, z = 0 whose top is at (0, 0.2).
    OwnedCurve vee(3, {0, 0, 0, 1, 1, 2, 2, 2}, {-3, 4, 0, -1.5, 2.5, 0, 0, 1, 0, 1.5, 2.5, 0, 3, 4, 0});
    OwnedCurve wave(4, {-1, -1, -1, -1, 1, 1, 1, 1}, {-4, -1, 0, -1.3, 0.6, 0, 1.3, 0.6, 0, 4, -1, 0});
    // A unit circle whose seam at (1, 0) faces a cubic bent round it.
    BScurve* circle = nullptr;
    int32_t rc = 0;
    BSalloccv(3, 7, TRUE, 0, &circle, &rc);
    const double centre[3] = {0, 0, 0}, start[3] = {1, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_TRUE(BSprepcircp(&rc, centre, start, up, circle, nullptr, nullptr));
    OwnedCurve hook(4, {0, 0, 0, 0, 1, 1, 1, 1}, {4, -3, 0.5, 2, -1, 0.5, 2, 1, 0.5, 4, 3, 0.5});
    struct Case {
        const char* what;
        BScurve *a, *b;
    } cases[] = {{"open end", tail.get(), bow.get()}, {"open end, swapped", bow.get(), tail.get()},
                 {"cusp", vee.get(), wave.get()},     {"cusp, swapped", wave.get(), vee.get()},
                 {"seam", circle, hook.get()},        {"seam, swapped", hook.get(), circle}};
    for (const Case& c : cases) {
        const Result r = closest(c.a, c.b);
        ASSERT_EQ(r.rc, 0) << c.what;
        ASSERT_EQ(r.count, 1) << c.what;
        const double ref = std::min(sisl_distance(c.a, c.b), occt_distance(c.a, c.b));
        EXPECT_NEAR(r.distance, ref, 1e-9) << c.what;
        expect_on_curves(c.a, c.b, r);
    }
    // The V's pair is at its tip.
    const Result v = closest(vee.get(), wave.get());
    EXPECT_NEAR(v.u1[0], 1.0, 1e-9);
    EXPECT_NEAR(v.u2[0], 0.0, 1e-6);
    EXPECT_NEAR(v.distance, 0.8, 1e-9);
    const Result c = closest(circle, hook.get());
    EXPECT_NEAR(c.p1[0], 1.0, 1e-9);
    EXPECT_NEAR(c.p1[1], 0.0, 1e-6);
    BSfreecv(&rc, circle);
}

TEST(CurveCurveMinimum, StraightCurveWithARepeatedFirstPoleOverAPlaneCurve) {
    // A straight cubic at height 1 whose first two poles coincide (no first
    // leg to take a direction from) over an arch in the plane z = 0: the
    // two lie in parallel planes and are measured through projections,
    // which cross: the distance of the planes.
    OwnedCurve line(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0.5, 1, 0, 0.5, 1, 2, 0.5, 1, 4, 0.5, 1});
    OwnedCurve arch(3, {0, 0, 0, 1, 1, 1}, {0, -2, 0, 2, 4, 0, 4, -2, 0});
    const Result r = closest(line.get(), arch.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_NEAR(r.distance, 1.0, 1e-9);
    expect_on_curves(line.get(), arch.get(), r);
}

TEST(CurveCurveMinimum, RefusedInputChangesNothing) {
    std::mt19937 rng(7);
    RandomCurve a(rng, 4, 6, true, 1), b(rng, 3, 5, false, 1);
    BScurve big = *a.curve();
    big.order = 17;
    BScurve few = *b.curve();
    few.num_poles = 2;
    BScurve no_poles = *b.curve();
    no_poles.poles = nullptr;
    struct Case {
        BScurve *x, *y;
        int32_t rc;
    } cases[] = {
        {&big, b.curve(), 2}, {a.curve(), &big, 2}, {&few, a.curve(), -2}, {a.curve(), &no_poles, 3}};
    const CurveSnapshot sa(a.curve()), sb(b.curve());
    for (const Case& c : cases) {
        BSerrcount = 0;
        const Result r = closest(c.x, c.y);
        EXPECT_EQ(r.rc, c.rc);
        sa.expect_same(a.curve());
        sb.expect_same(b.curve());
        const auto names = splinemath_test::trace_names();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "BSmdistcvcv");
    }
}

} // namespace
