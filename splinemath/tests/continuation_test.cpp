// Continuation of a curve's end span to a parameter: against SISL's s1233
// on polynomial curves, on the circle of a rational arc, the weight guard
// and the turn-back check.
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Both continue the same polynomial; far out a polynomial of degree 7 grows
// large and both roundings grow with it, so the comparison is relative to
// the size of the points (1e-10 of it, where about 1e-13 is seen).
constexpr double kSame = 1e-10;

struct Continued {
    BScurve* cv = nullptr;
    double reached = NAN;
    int16_t check = 0;
    int32_t rc = -1;
    Continued() = default;
    Continued(BScurve* in, double u, int16_t check_flag) : check(check_flag) {
        BSextpolcv0(in, u, &check, &cv, &reached, &rc);
    }
    Continued(const Continued&) = delete;
    Continued& operator=(const Continued&) = delete;
    ~Continued() {
        int32_t rc2 = 0;
        if (cv) BSfreecv(&rc2, cv);
    }
};

// Largest distance between a and b at count parameters of [u0, u1], each
// relative to the size of the point (at least 1).
double apart(const BScurve* a, const BScurve* b, double u0, double u1, int count = 101) {
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        const double u = u0 + (u1 - u0) * i / (count - 1);
        const std::vector<double> p = point_of(a, u);
        worst = std::max(worst, gap(p, point_of(b, u)) / std::max(1.0, std::hypot(p[0], p[1], p[2])));
    }
    return worst;
}

struct SislCase {
    int order;
    int poles;
    bool at_end;
    bool clamped;
};

class ContinueLikeSisl : public testing::TestWithParam<SislCase> {};

// Polynomial curves: the continuation is the curve SISL's s1233 continues,
// on the whole new range; the input's range keeps the input's points; the
// parameter is reached and the counts and flags are the input's. An input
// whose end knots are not clamped is continued as its clamped twin.
TEST_P(ContinueLikeSisl, SameCurveAsS1233) {
    const SislCase c = GetParam();
    std::mt19937 rng(100 * c.order + c.poles + c.at_end);
    for (int trial = 0; trial < 4; ++trial) {
        CurveData d = random_curve_data(rng, c.order, c.poles, false, c.order - 1);
        if (!c.clamped)
            for (int i = 0; i < c.order - 1; ++i) {
                d.knots[i] -= 0.3 * (c.order - 1 - i);
                d.knots[c.poles + 1 + i] += 0.2 * (i + 1);
            }
        OwnedCurve in(c.order, d.knots, d.cartesian);
        OwnedCurve twin(c.order, d.knots, d.cartesian);
        int32_t rc = 0;
        ASSERT_TRUE(BScnvtomkt(&rc, twin.get()));
        const CurveSnapshot before(in.get());
        const double u0 = start_of(in.get()), u1 = end_of(in.get()), grow = 0.4 + 0.3 * trial;
        SISLCurve* s = to_sisl(twin.get());
        SISLCurve* theirs = nullptr;
        int stat = 0;
        s1233(s, c.at_end ? 0.0 : grow, c.at_end ? grow : 0.0, &theirs, &stat);
        ASSERT_GE(stat, 0);
        OwnedCurve ref = from_sisl(theirs);
        const double u = c.at_end ? end_of(ref.get()) : start_of(ref.get());
        Continued ours(in.get(), u, 0);
        ASSERT_EQ(ours.rc, 0);
        before.expect_same(in.get());
        EXPECT_EQ(ours.reached, u);
        EXPECT_EQ(ours.cv->num_poles, in->num_poles);
        EXPECT_EQ(ours.cv->num_knots, in->num_knots);
        EXPECT_EQ(c.at_end ? end_of(ours.cv) : start_of(ours.cv), u);
        EXPECT_LT(apart(ours.cv, ref.get(), start_of(ref.get()), end_of(ref.get())), kSame) << trial;
        EXPECT_LT(apart(ours.cv, in.get(), u0, u1), kSame) << trial;
        freeCurve(theirs);
        freeCurve(s);
    }
}

INSTANTIATE_TEST_SUITE_P(Continuation, ContinueLikeSisl,
                         testing::Values(SislCase{2, 5, true, true}, SislCase{3, 3, false, true},
                                         SislCase{4, 9, true, true}, SislCase{4, 9, false, true},
                                         SislCase{6, 12, true, true}, SislCase{8, 11, false, true},
                                         SislCase{4, 8, true, false}, SislCase{5, 9, false, false}));

// The quarter of the unit circle from angle 0 to angle as a rational
// quadratic.
OwnedCurve arc(double angle) {
    const double h = 0.5 * angle;
    return OwnedCurve(3, {0, 0, 0, 1, 1, 1},
                      {1, 0, 0, 1, std::tan(h), 0, std::cos(angle), std::sin(angle), 0}, {1, std::cos(h), 1});
}

// A continued rational arc stays on its circle at both ends.
TEST(Continuation, RationalArcStaysOnItsCircle) {
    OwnedCurve a = arc(M_PI / 3);
    for (double u : {1.6, -0.5}) {
        Continued c(a.get(), u, 0);
        ASSERT_EQ(c.rc, 0);
        EXPECT_EQ(c.reached, u);
        for (int i = 0; i <= 50; ++i) {
            const std::vector<double> p =
                point_of(c.cv, start_of(c.cv) + (end_of(c.cv) - start_of(c.cv)) * i / 50);
            EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), 1.0, 1e-13) << u;
        }
    }
}

// Weights (1, 0.4, 0.0083) give a weight function that falls below zero
// just beyond the end: the continuation is shortened to where it is 0.004.
TEST(Continuation, WeightGuardStopsWhereTheWeightFunctionIs0004) {
    const std::vector<double> w = {1.0, 0.4, 0.0083};
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0}, w);
    auto weight = [&](double t) { return (1 - t) * (1 - t) * w[0] + 2 * t * (1 - t) * w[1] + t * t * w[2]; };
    Continued c(cv.get(), 2.0, 0);
    ASSERT_EQ(c.rc, 0);
    EXPECT_GT(c.reached, 1.0);
    EXPECT_LT(c.reached, 2.0);
    EXPECT_EQ(end_of(c.cv), c.reached);
    // BSbzur1pls finds the root to the tolerance 0.0004 of the function.
    EXPECT_NEAR(weight(c.reached), 0.004, 4e-4);
    for (int i = 0; i < c.cv->num_poles; ++i)
        EXPECT_GE(c.cv->weights[i], 0.002);
    EXPECT_LT(apart(c.cv, cv.get(), 0.0, 1.0), 1e-12);
}

// A low weight inside the end span (0.003, the input itself is fine) puts
// a control weight of every continuation past t = 1.0015 below 0.002 while
// the weight function only falls to 0.004 at t = 1.002: the retry there
// asks for the same parameter again. The guard ends with 50, the reached
// parameter saying where it stood.
TEST(Continuation, RetryThatCannotShortenEndsWith50) {
    OwnedCurve cv(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0}, {1, 0.003, 1, 0.01});
    BSdbginit();
    Continued c(cv.get(), 2.0, 0);
    EXPECT_EQ(c.rc, 50);
    EXPECT_EQ(trace_names().back(), "BSextpolcv0");
    EXPECT_GT(c.reached, 1.0);
    EXPECT_LT(c.reached, 1.01);
    ASSERT_NE(c.cv, nullptr); // the caller's to release
}

// x = t^3 / 3 - 2 t^2 + 3 t runs forward to t = 1, back to t = 3 and forward
// again, y = 0.001 t keeps the return within 0.01 of the way out; on
// [0.5, b].
OwnedCurve z_curve(double b) {
    const double x[4] = {0, 3, -2, 1.0 / 3}, y[4] = {0, 0.001, 0, 0};
    return OwnedCurve(4, {0.5, 0.5, 0.5, 0.5, b, b, b, b}, cubic_poles(x, y, 0.5, b));
}

// On [0.5, 1.5] the curve holds the first turn; continued to 3.8 the end
// plane cuts the continuation at about 1.87 and at the end. The turning
// point to cut at is the continuation's (t = 3), not the input's (t = 1,
// which a search from the old end would find).
TEST(Continuation, CurlingContinuationIsCutAtItsTurningPoint) {
    OwnedCurve cv = z_curve(1.5);
    Continued c(cv.get(), 3.8, 1);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.check, 1);
    // Moved inwards by the knot tolerance (about 1e-6 here).
    EXPECT_LT(c.reached, 3.0);
    EXPECT_GT(c.reached, 3.0 - 1e-5);
    EXPECT_EQ(end_of(c.cv), c.reached);
    Continued plain(cv.get(), 3.8, 0);
    ASSERT_EQ(plain.rc, 0);
    EXPECT_EQ(plain.check, 0);
    EXPECT_EQ(plain.reached, 3.8);
}

// The same curve on [0.5, 3.2] holds both turns: the turning point of the
// curl (t = 3) lies on the input's own range, so the input comes back, with
// its end as the reached parameter.
TEST(Continuation, TurnOnTheInputRefusesTheContinuation) {
    OwnedCurve cv = z_curve(3.2);
    Continued c(cv.get(), 3.8, 1);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.check, 1);
    EXPECT_EQ(c.reached, 3.2);
    expect_same_curve(cv.get(), c.cv);
}

// A continuation that runs back across the curve is refused; crossings
// within the input itself (a curve that already loops) do not count. The
// curve x = t^2 - 1, y = t^3 - t has its node at t = -1 and t = 1; the end
// planes of both continuations below cut them once.
TEST(Continuation, SelfCrossingCountsOnlyOnTheContinuation) {
    const double x[4] = {-1, 0, 1, 0}, y[4] = {0, -1, 0, 1};
    // [-1.5, 1.3] holds the node; its continuation to 2 stays clear.
    OwnedCurve looping(4, {-1.5, -1.5, -1.5, -1.5, 1.3, 1.3, 1.3, 1.3}, cubic_poles(x, y, -1.5, 1.3));
    Continued free_end(looping.get(), 2.0, 1);
    ASSERT_EQ(free_end.rc, 0);
    EXPECT_EQ(free_end.check, 0);
    EXPECT_EQ(free_end.reached, 2.0);
    // [0.2, 1.5] continued back to -1.5 makes the node: refused.
    OwnedCurve open(4, {0.2, 0.2, 0.2, 0.2, 1.5, 1.5, 1.5, 1.5}, cubic_poles(x, y, 0.2, 1.5));
    Continued back(open.get(), -1.5, 1);
    ASSERT_EQ(back.rc, 0);
    EXPECT_EQ(back.check, 1);
    EXPECT_EQ(back.reached, 0.2);
    expect_same_curve(open.get(), back.cv);
}

// Refusals: a parameter inside or at an end of the range, an order above
// 16; each gives -2, is logged, allocates nothing for the inside case and
// leaves the tolerance table as it was.
TEST(Continuation, ParametersOnTheRangeAndHighOrdersAreRefused) {
    OwnedCurve a = arc(1.0);
    const auto tol = tolerance_table();
    for (double u : {0.5, 0.0, 1.0}) {
        BSdbginit();
        Continued c(a.get(), u, 1);
        EXPECT_EQ(c.rc, -2) << u;
        EXPECT_EQ(trace_names().back(), "BSextpolcv0");
        if (u == 0.5)
            EXPECT_EQ(c.cv, nullptr);
        else
            EXPECT_EQ(trace_names().front(), "BSextpolcv1");
    }
    OwnedCurve high(17, std::vector<double>(34, 0.0), std::vector<double>(51, 1.0));
    for (int i = 17; i < 34; ++i)
        high->knots[i] = 1.0;
    Continued c(high.get(), 2.0, 0);
    EXPECT_EQ(c.rc, -2);
    EXPECT_EQ(c.cv, nullptr);
    EXPECT_EQ(tol, tolerance_table());
}

} // namespace
