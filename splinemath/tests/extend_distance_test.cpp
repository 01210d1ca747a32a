// Lengthening and shortening by an arc length: the length added or removed,
// measured by SISL (s1712, s1240), on every path; the faults of folded
// collinear poles, rational straight pieces and whole-length cuts.
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Lengths are accurate to arclen_tol (0.001) by contract; SISL measures to
// 1e-9.
constexpr double kArc = 1e-3;

// The end point of a curve's range.
std::vector<double> end_point(const BScurve* cv, bool at_end) {
    return point_of(cv, at_end ? end_of(cv) : start_of(cv));
}

// A result record with exactly the room the callers allocate.
struct Extension {
    ResultRoom out;
    int32_t rc = -1;
    double reached = NAN;
    explicit Extension(BScurve* in) : out(in->order, in->num_poles + in->order - 1, in->rational != 0) {}
};

enum class Call { Extend, Worker, Bezier };

void run(Call call, BScurve* in, const std::vector<double>& selector, double distance, Extension& e) {
    switch (call) {
    case Call::Extend:
        BSpolyxtdst(in, selector.data(), distance, e.out.get(), &e.rc);
        break;
    case Call::Worker:
        BSpolxtdst0(in, selector.data(), distance, e.out.get(), &e.reached, &e.rc);
        break;
    case Call::Bezier:
        BSpolyxd0(in, selector.data(), distance, e.out.get(), &e.rc);
        break;
    }
}

struct LengthCase {
    const char* name;
    Call call;
    int order, poles;
    bool rational;
    double fraction; // of the curve's length; negative shortens
};

class LengthChange : public testing::TestWithParam<LengthCase> {};

// Random curves (clamped, interior knots up to multiplicity order - 1),
// both ends: the result is longer (shorter) by |distance| to arclen_tol,
// ends beyond (before) the old end, keeps the other end, fits the room the
// callers allocate, and leaves the input and the tolerance table alone.
TEST_P(LengthChange, IsTheDistance) {
    const LengthCase c = GetParam();
    std::mt19937 rng(31 * c.order + c.poles);
    for (int trial = 0; trial < 6; ++trial) {
        const CurveData d = random_curve_data(rng, c.order, c.poles, c.rational, c.order - 1);
        OwnedCurve in(c.order, d.knots, d.cartesian, d.weights);
        const bool at_end = trial % 2 == 0;
        const double length = sisl_length(in.get()), distance = c.fraction * length;
        const CurveSnapshot before(in.get());
        const auto tol = tolerance_table();
        Extension e(in.get());
        run(c.call, in.get(), end_point(in.get(), at_end), distance, e);
        ASSERT_EQ(e.rc, 0) << trial;
        before.expect_same(in.get());
        EXPECT_EQ(tol, tolerance_table());
        BScurve* r = e.out.get();
        EXPECT_LE(r->num_poles, in->num_poles + in->order - 1);
        EXPECT_EQ(r->num_knots, r->num_poles + r->order);
        EXPECT_EQ(r->num_boundaries, 0);
        EXPECT_NEAR(sisl_length(r) - length, distance, kArc) << trial;
        EXPECT_LT(gap(end_point(r, !at_end), end_point(in.get(), !at_end)), 1e-12);
        if (distance < 0) {
            EXPECT_LT(deviation(r, in.get()), 1e-9) << trial;
        } else {
            EXPECT_LT(deviation(in.get(), r), 1e-9) << trial;
        }
        if (r->rational) {
            EXPECT_NEAR(r->weights[at_end ? r->num_poles - 1 : 0], 1.0, 1e-14);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Extend, LengthChange,
                         testing::Values(LengthCase{"ContinueCubic", Call::Extend, 4, 9, false, 0.3},
                                         LengthCase{"ContinueRationalQuintic", Call::Worker, 5, 8, true, 0.2},
                                         LengthCase{"ContinueQuadratic", Call::Extend, 3, 6, false, 0.5},
                                         LengthCase{"ShortenCubic", Call::Extend, 4, 9, false, -0.4},
                                         LengthCase{"ShortenRational", Call::Worker, 6, 10, true, -0.25},
                                         LengthCase{"BezierSpanCubic", Call::Bezier, 4, 9, false, 0.2},
                                         LengthCase{"BezierSpanRational", Call::Bezier, 4, 7, true, 0.1},
                                         LengthCase{"BezierSpanSingle", Call::Bezier, 5, 5, false, 0.3},
                                         LengthCase{"BezierSpanShorten", Call::Bezier, 3, 7, true, -0.3}),
                         [](const testing::TestParamInfo<LengthCase>& i) {
                             return std::string(i.param.name);
                         });

OwnedCurve on_x_axis(int order, const std::vector<double>& xs, const std::vector<double>& weights = {}) {
    std::vector<double> knots(order, 0.0), cart;
    const int n = static_cast<int>(xs.size());
    for (int i = 1; i < n - order + 1; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), order, static_cast<double>(n - order + 1));
    for (double x : xs)
        cart.insert(cart.end(), {x, 0.0, 0.0});
    return OwnedCurve(order, knots, cart, weights);
}

double largest_x(const BScurve* cv) {
    double m = -INFINITY;
    for (int i = 0; i <= 400; ++i)
        m = std::max(m, point_of(cv, start_of(cv) + (end_of(cv) - start_of(cv)) * i / 400)[0]);
    return m;
}

// Poles on a line that run one way: a straight piece along the line, the
// new end parameter end + distance / length; shortening and order 2 give
// one line of the curve's order from the far end pole.
TEST(ExtendStraight, CollinearPolesRunningOneWay) {
    OwnedCurve cubic = on_x_axis(4, {0, 1, 1.5, 2.5, 4});
    Extension e(cubic.get());
    run(Call::Extend, cubic.get(), {4, 0, 0}, 1.0, e);
    ASSERT_EQ(e.rc, 0);
    EXPECT_EQ(e.out->num_poles, 8);
    EXPECT_EQ(end_of(e.out.get()), 2.0 + 1.0 / 4.0);
    EXPECT_EQ(e.out->knots[5], 2.0);
    EXPECT_EQ(e.out->knots[7], 2.0); // the old end, multiplicity order - 1
    EXPECT_EQ(end_point(e.out.get(), true)[0], 5.0);

    Extension s(cubic.get());
    run(Call::Extend, cubic.get(), {0, 0, 0}, -1.0, s);
    ASSERT_EQ(s.rc, 0);
    EXPECT_EQ(s.out->num_poles, 4);
    EXPECT_NEAR(end_point(s.out.get(), false)[0], 1.0, 1e-15);
    EXPECT_NEAR(end_point(s.out.get(), true)[0], 4.0, 1e-15);
    // The kept three quarters of the range [0, 2].
    EXPECT_EQ(start_of(s.out.get()), 0.5);
    EXPECT_EQ(end_of(s.out.get()), 2.0);

    OwnedCurve polyline = on_x_axis(2, {0, 1, 3});
    Extension p(polyline.get());
    run(Call::Extend, polyline.get(), {3, 0, 0}, 1.5, p);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.out->num_poles, 2);
    EXPECT_EQ(end_point(p.out.get(), true)[0], 4.5);
}

// Collinear poles that fold back: x = 0.5 (1 - t)^2 + 4 t (1 - t) (poles
// 0.5, 2, 0) runs from 0.5 out to 8/7 and back to 0; worked at its start.
// Shortening keeps the fold (one line from the far end pole would drop
// it), lengthening runs on along the start leg (-x), not along the chord
// from the last pole to the first back over the curve.
TEST(ExtendStraight, FoldedCollinearPolesKeepTheirFold) {
    OwnedCurve fold = on_x_axis(3, {0.5, 2, 0});
    const double length = sisl_length(fold.get());
    for (Call call : {Call::Extend, Call::Bezier}) {
        Extension s(fold.get());
        run(call, fold.get(), {0.5, 0, 0}, -0.2, s);
        ASSERT_EQ(s.rc, 0);
        EXPECT_NEAR(largest_x(s.out.get()), 8.0 / 7.0, 1e-5);
        EXPECT_NEAR(end_point(s.out.get(), false)[0], 0.7, kArc);
        EXPECT_NEAR(sisl_length(s.out.get()), length - 0.2, kArc);

        Extension l(fold.get());
        run(call, fold.get(), {0.5, 0, 0}, 0.3, l);
        ASSERT_EQ(l.rc, 0);
        EXPECT_NEAR(end_point(l.out.get(), false)[0], 0.2, 1e-12);
        EXPECT_NEAR(largest_x(l.out.get()), 8.0 / 7.0, 1e-5);
        EXPECT_NEAR(sisl_length(l.out.get()), length + 0.3, kArc);
    }
    // A folded polyline of order 2 is lengthened by a spliced segment.
    OwnedCurve polyline = on_x_axis(2, {0.5, 2, 0});
    Extension p(polyline.get());
    run(Call::Extend, polyline.get(), {0.5, 0, 0}, 0.3, p);
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.out->num_poles, 4);
    EXPECT_NEAR(end_point(p.out.get(), false)[0], 0.2, 1e-15);
    EXPECT_EQ(p.out->poles[3], 0.5);
    EXPECT_EQ(p.out->poles[6], 2.0);
}

// A rational straight piece carries the end pole's weight: the input's
// last span keeps its points at its parameters.
TEST(ExtendStraight, RationalPieceKeepsTheLastSpan) {
    OwnedCurve cv = on_x_axis(4, {0, 1, 1.5, 2.5, 4}, {1, 0.5, 2, 1.5, 3});
    Extension e(cv.get());
    run(Call::Extend, cv.get(), {4, 0, 0}, 1.0, e);
    ASSERT_EQ(e.rc, 0);
    for (int i = 0; i <= 40; ++i) {
        const double u = 2.0 * i / 40;
        EXPECT_LT(gap(point_of(e.out.get(), u), point_of(cv.get(), u)), 1e-14) << u;
    }
    EXPECT_EQ(e.out->weights[e.out->num_poles - 1], 1.0);
    EXPECT_NEAR(end_point(e.out.get(), true)[0], 5.0, 1e-14);
}

// x = t^2 - 1, y = t^3 - t on [0.2, 1.5] (its node at t = -1 and 1 lies
// beyond the start): continued back past t = -1 it would cross itself, so
// the trial continuations are refused before they are long enough and the
// curve is lengthened by a straight piece along its start leg.
TEST(ExtendStraight, ContinuationThatTurnsBackGivesTheStraightPiece) {
    const double x[4] = {-1, 0, 1, 0}, y[4] = {0, -1, 0, 1};
    OwnedCurve cv(4, {0.2, 0.2, 0.2, 0.2, 1.5, 1.5, 1.5, 1.5}, cubic_poles(x, y, 0.2, 1.5));
    const std::vector<double> start = end_point(cv.get(), false);
    std::vector<double> leg(3);
    for (int c = 0; c < 3; ++c)
        leg[c] = cv->poles[c] - cv->poles[3 + c];
    const double norm = std::hypot(leg[0], leg[1], leg[2]);
    Extension e(cv.get());
    run(Call::Worker, cv.get(), start, 2.0, e);
    ASSERT_EQ(e.rc, 0);
    EXPECT_EQ(e.reached, 2.0);
    EXPECT_EQ(e.out->num_poles, 7);
    const std::vector<double> s = end_point(e.out.get(), false);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(s[c], start[c] + 2.0 * leg[c] / norm, 1e-12);
    EXPECT_NEAR(sisl_length(e.out.get()) - sisl_length(cv.get()), 2.0, kArc);
}

// A polyline whose parameter runs 1000 times faster than its length: 11
// continuations reach 0.2047, so the end span's extrapolation takes over
// (ten times the span: up to 9 more), and beyond that the longest
// continuation comes back with code 5 and its length.
TEST(ExtendByLength, SlowParametersFallBackToTheEndSpan) {
    OwnedCurve cv(2, {0, 0, 1000, 2000, 2000}, {0, 0, 0, 1, 0, 0, 1, 1, 0});
    Extension e(cv.get());
    run(Call::Worker, cv.get(), {1, 1, 0}, 0.5, e);
    ASSERT_EQ(e.rc, 0);
    EXPECT_EQ(e.reached, 0.5);
    EXPECT_NEAR(end_point(e.out.get(), true)[1], 1.5, 1e-12);

    Extension limited(cv.get());
    BSdbginit();
    run(Call::Extend, cv.get(), {1, 1, 0}, 20.0, limited);
    EXPECT_EQ(limited.rc, 5);
    EXPECT_EQ(trace_names().back(), "BSpolyxtdst");
    Extension worker(cv.get());
    run(Call::Worker, cv.get(), {1, 1, 0}, 20.0, worker);
    EXPECT_EQ(worker.rc, 5);
    EXPECT_NEAR(worker.reached, 0.1 * 2047 / 1000, 1e-9);
    EXPECT_NEAR(sisl_length(worker.out.get()) - 2.0, worker.reached, kArc);
    for (BScurve* r : {limited.out.get(), worker.out.get()})
        EXPECT_NEAR(end_point(r, true)[1], 1.0 + 0.2047, 1e-9);
}

// Weights (1, 0.4, 0.0083) stop the continuation where the weight function
// is 0.004: the result ends there with code 0 and the length it reached.
TEST(ExtendByLength, WeightGuardLimitsTheLength) {
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0}, {1.0, 0.4, 0.0083});
    Extension e(cv.get());
    run(Call::Worker, cv.get(), {2, 0, 0}, 50.0, e);
    ASSERT_EQ(e.rc, 0);
    EXPECT_LT(e.reached, 50.0);
    EXPECT_NEAR(sisl_length(e.out.get()) - sisl_length(cv.get()), e.reached, kArc);
}

// Knots without full multiplicity at the ends: worked on as the clamped
// twin, the input's points kept.
TEST(ExtendByLength, UnclampedCurveIsExtendedLikeItsClampedTwin) {
    std::mt19937 rng(77);
    CurveData d = random_curve_data(rng, 4, 8, false, 1);
    for (int i = 0; i < 3; ++i) {
        d.knots[i] -= 0.5 * (3 - i);
        d.knots[9 + i] += 0.4 * (i + 1);
    }
    OwnedCurve cv(4, d.knots, d.cartesian), twin(4, d.knots, d.cartesian);
    // SISL measures clamped curves only.
    int32_t rc = 0;
    ASSERT_TRUE(BScnvtomkt(&rc, twin.get()));
    const double length = sisl_length(twin.get());
    for (bool at_end : {true, false}) {
        Extension e(cv.get());
        run(Call::Extend, cv.get(), end_point(cv.get(), at_end), 0.25 * length, e);
        ASSERT_EQ(e.rc, 0);
        EXPECT_NEAR(sisl_length(e.out.get()) - length, 0.25 * length, kArc);
        EXPECT_LT(deviation(cv.get(), e.out.get()), 1e-9);
    }
}

// A distance of zero gives a copy; a closed curve can only be shortened; a
// cut of the whole length (within dist_tol) leaves nothing and gives -2
// instead of an unwritten result with code 0.
TEST(ExtendByLength, ZeroClosedAndWholeLength) {
    OwnedCurve cv(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 2, 0, 2, -1, 0, 3, 1, 0, 4, 0, 0});
    Extension zero(cv.get());
    run(Call::Extend, cv.get(), {4, 0, 0}, 0.0, zero);
    ASSERT_EQ(zero.rc, 0);
    expect_same_curve(cv.get(), zero.out.get());

    // The routines' own length decides what "the whole length" is.
    double length = 0.0;
    int32_t rc = 0;
    const double u0 = 0.0, u1 = 2.0;
    ASSERT_TRUE(BSarclength(&rc, cv.get(), &u0, &u1, &length));
    for (Call call : {Call::Extend, Call::Worker, Call::Bezier})
        for (double cut : {length, length - 0.5e-6, 2 * length}) {
            Extension e(cv.get());
            BSdbginit();
            run(call, cv.get(), {4, 0, 0}, -cut, e);
            EXPECT_EQ(e.rc, -2) << cut;
        }

    // The unit circle (7 poles, 3 arcs of 120 degrees).
    const double r3 = std::sqrt(3.0);
    OwnedCurve closed(3, {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1},
                      {1, 0, 0, 1, r3, 0, -0.5, r3 / 2, 0, -2, 0, 0, -0.5, -r3 / 2, 0, 1, -r3, 0, 1, 0, 0},
                      {1, 0.5, 1, 0.5, 1, 0.5, 1});
    closed->phy_closed = TRUE;
    const double around = 2 * M_PI;
    Extension longer(closed.get());
    run(Call::Extend, closed.get(), {1, 0, 0}, 0.5, longer);
    EXPECT_EQ(longer.rc, -2);
    Extension bezier(closed.get());
    run(Call::Bezier, closed.get(), {1, 0, 0}, -0.5, bezier);
    EXPECT_EQ(bezier.rc, -2);
    Extension shorter(closed.get());
    run(Call::Extend, closed.get(), {1, 0, 0}, -0.5, shorter);
    ASSERT_EQ(shorter.rc, 0);
    EXPECT_EQ(shorter.out->phy_closed, 0);
    EXPECT_NEAR(sisl_length(shorter.out.get()), around - 0.5, kArc);
}

} // namespace
