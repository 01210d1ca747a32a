// Extension of curves beyond an end.
#include "support/split_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <vector>

using namespace splinemath_test;
using namespace splinemath_test::split;

namespace {

// Continuing a polynomial is exact up to the rounding of the polar forms and
// of the extrapolated de Casteljau steps; with parameters up to 10 and
// coordinates of order 1..100 that stays far below 1e-10, which still shows
// any wrong pole.
constexpr double kTol = 1e-10;

// The arc of the unit circle from angle 0 to angle as a rational quadratic.
OwnedCurve arc(double angle) {
    // The middle pole is where the end tangents meet, (1, tan h), with weight cos h, so the angle
    // must stay below pi. For pi/2 it is (1, 1) with weight about 0.7071.
    const double h = 0.5 * angle;
    return OwnedCurve(3, {0, 0, 0, 1, 1, 1},
                      {1, 0, 0, 1, std::tan(h), 0, std::cos(angle), std::sin(angle), 0}, {1, std::cos(h), 1});
}

// A negative u extends the start and a u above 3 the end, as the input runs over [0, 3].
struct ArrayCase {
    bool rational;
    bool in_place;
    double u;
};

class ExtendArrays : public testing::TestWithParam<ArrayCase> {};

// The extended end span is the input's end polynomial: the evaluator
// continues the end span beyond the range, an independent way to the same
// polynomial.
TEST_P(ExtendArrays, ExtendedEndFollowsTheEndSpanPolynomial) {
    const ArrayCase c = GetParam();
    OwnedCurve cv = c.rational ? OwnedCurve(4, kCubicKnots, kCubicPoles, kCubicWeights)
                               : OwnedCurve(4, kCubicKnots, kCubicPoles);
    const int16_t dim = c.rational ? 4 : 3;
    // BSextpolcv1 takes one packed array, so poles and weights are interleaved with stride dim: x,
    // y, z and, for a rational curve, w. Pole i starts at dim * i.
    std::vector<double> poles;
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 3; ++k)
            poles.push_back(cv->poles[3 * i + k]);
        if (c.rational) poles.push_back(cv->weights[i]);
    }
    std::vector<double> knots = kCubicKnots, poles_out(poles.size()), knots_out(knots.size());
    // In place, the call overwrites its own input arrays. They are copies, so cv still holds the
    // original curve for the comparisons below.
    double* po = c.in_place ? poles.data() : poles_out.data();
    double* ko = c.in_place ? knots.data() : knots_out.data();
    int32_t rc = -1;
    BSextpolcv1(dim, 4, 6, poles.data(), knots.data(), 0.0, 3.0, c.u, po, ko, &rc);
    ASSERT_EQ(rc, 0);
    // A BScurve keeps weights apart from poles, so the packed result is split again before it can
    // be evaluated.
    std::vector<double> p3, w;
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 3; ++k)
            p3.push_back(po[dim * i + k]);
        if (c.rational) w.push_back(po[dim * i + 3]);
    }
    // A shallow copy: order and counts come from cv, while the arrays are borrowed from the local
    // vectors, which must outlive the view.
    BScurve view = *cv.get();
    view.poles = p3.data();
    view.knots = ko;
    view.weights = c.rational ? w.data() : nullptr;
    const bool start = c.u < 0;
    // With 6 poles of order 4 there are 10 knots. The extended end must be clamped at u exactly:
    // knots 0 to 3 at the start, 6 to 9 at the end.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ko[start ? i : 6 + i], c.u);
    const Point end = point_at(cv.get(), c.u);
    EXPECT_LT(distance(point_at(&view, c.u), end), kTol);
    // The samples cover the whole new range, so the part that was there before is checked too. For
    // u = -1 they run from -1 to 3 in steps of 0.1.
    const double a = start ? c.u : 0.0, b = start ? 3.0 : c.u;
    for (int i = 0; i <= 40; ++i) {
        const double u = a + (b - a) * i / 40.0;
        EXPECT_LT(distance(point_at(&view, u), point_at(cv.get(), u)), kTol) << u;
    }
}

// Each end is extended once plain and once rational, and once in place and once into separate
// arrays.
INSTANTIATE_TEST_SUITE_P(Extend, ExtendArrays,
                         testing::Values(ArrayCase{false, false, -1.0}, ArrayCase{false, true, 4.5},
                                         ArrayCase{true, true, -0.75}, ArrayCase{true, false, 4.0}));

TEST(Extend, RefusedArrayExtensionsChangeNothing) {
    std::vector<double> poles = kCubicPoles, knots = kCubicKnots;
    const std::vector<double> p0 = poles, k0 = knots;
    struct Case {
        int16_t dim;
        int32_t order, num_poles;
        double u;
    };
    // In turn: u inside the range, u on its end, order 17, dimension 0, dimension 5, and fewer
    // poles than the order. Order 17 with 6 poles would need 23 knots where the array has 10, so
    // the refusal has to come before the arrays are read.
    for (Case c : {Case{3, 4, 6, 1.5}, Case{3, 4, 6, 3.0}, Case{3, 17, 6, -1}, Case{0, 4, 6, -1},
                   Case{5, 4, 6, -1}, Case{3, 4, 3, -1}}) {
        BSdbginit();
        int32_t rc = 0;
        // Output and input are the same arrays, so even a partial write before the refusal shows
        // in the comparisons with p0 and k0.
        BSextpolcv1(c.dim, c.order, c.num_poles, poles.data(), knots.data(), 0.0, 3.0, c.u, poles.data(),
                    knots.data(), &rc);
        EXPECT_EQ(rc, -2) << c.dim << " " << c.order << " " << c.u;
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSextpolcv1"});
        EXPECT_EQ(poles, p0);
        EXPECT_EQ(knots, k0);
    }
}

TEST(Extend, CubicSpanAtTheEndDoublesAndKeepsTheInput) {
    OwnedCurve in(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 1, 0});
    OwnedCurve out(4, 4, false);
    int32_t rc = -1;
    const int16_t at_end = 1;
    ASSERT_TRUE(BSpoly_ext(&rc, in.get(), &at_end, out.get()));
    // The span [0, 1] grows by its own length to [0, 2], and its parameters keep their meaning, so
    // both curves can be compared at the same u.
    EXPECT_EQ(knots_of(out.get()), (std::vector<double>{0, 0, 0, 0, 2, 2, 2, 2}));
    for (int i = 0; i <= 40; ++i) {
        const double u = 2.0 * i / 40;
        EXPECT_LT(distance(point_at(out.get(), u), point_at(in.get(), u)), kTol) << u;
    }
}

TEST(Extend, CubicSpanAtTheStartRunsTheSameWay) {
    OwnedCurve in(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 1, 0});
    OwnedCurve out(4, 4, false);
    int32_t rc = -1;
    const int16_t at_end = 0;
    ASSERT_TRUE(BSpoly_ext(&rc, in.get(), &at_end, out.get()));
    EXPECT_EQ(knots_of(out.get()), (std::vector<double>{-1, -1, -1, -1, 1, 1, 1, 1}));
    for (int i = 0; i <= 40; ++i) {
        const double u = -1.0 + 2.0 * i / 40;
        EXPECT_LT(distance(point_at(out.get(), u), point_at(in.get(), u)), kTol) << u;
    }
}

TEST(Extend, SpanOnUnclampedKnotsFollowsItsPolynomial) {
    // For order 3 with 3 poles the range runs from knots[2] = 0 to knots[3] = 1; the outer knots
    // only shape the basis.
    OwnedCurve in(3, {-2, -1, 0, 1, 2, 3}, {0, 0, 0, 1, 2, 0, 3, 1, 1});
    OwnedCurve out(3, 3, false);
    int32_t rc = -1;
    const int16_t at_end = 1;
    ASSERT_TRUE(BSpoly_ext(&rc, in.get(), &at_end, out.get()));
    // The first and last knots of the result are the ends of its range, so it comes back clamped
    // although the input was not.
    EXPECT_EQ(out->knots[0], 0.0);
    EXPECT_EQ(out->knots[5], 2.0);
    for (int i = 0; i <= 40; ++i) {
        const double u = 2.0 * i / 40;
        EXPECT_LT(distance(point_at(out.get(), u), point_at(in.get(), u)), kTol) << u;
    }
}

TEST(Extend, LineGrowsTenTimesAndFactorIsTheCallers) {
    OwnedCurve in(2, {0, 0, 1, 1}, {1, 1, 0, 2, 3, 0});
    OwnedCurve out(2, 2, false);
    int32_t rc = -1;
    const int16_t at_end = 1;
    ASSERT_TRUE(BSpoly_ext(&rc, in.get(), &at_end, out.get()));
    EXPECT_EQ(out->knots[3], 10.0);
    // The line is (1 + u, 1 + 2u, 0), which gives (11, 21, 0) at u = 10.
    EXPECT_LT(distance(point_at(out.get(), 10), Point{11, 21, 0}), kTol);

    OwnedCurve cubic(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 1, 0});
    OwnedCurve out3(4, 4, false);
    BSpolyextfc(cubic.get(), 1, 3, out3.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out3->knots[4], 3.0);
    EXPECT_LT(distance(point_at(out3.get(), 2.5), point_at(cubic.get(), 2.5)), kTol);
    // Factor 1 would leave the length as it is, and it is refused.
    BSpolyextfc(cubic.get(), 1, 1, out3.get(), &rc);
    EXPECT_EQ(rc, -2);
}

struct ArcCase {
    double angle;
    int16_t at_end;
    int32_t poles; // 3: one span, 5: shortened to two spans
};

class ExtendArc : public testing::TestWithParam<ArcCase> {};

// A rational arc's extension stays on its circle: radius 1 within rounding.
TEST_P(ExtendArc, ExtensionStaysOnTheCircle) {
    const ArcCase c = GetParam();
    OwnedCurve in = arc(c.angle);
    // Room for the larger result of 5 poles; the call sets the counts actually used, which the
    // checks below read.
    OwnedCurve out(3, 5, true);
    int32_t rc = -1;
    ASSERT_TRUE(BSpoly_ext(&rc, in.get(), &c.at_end, out.get()));
    EXPECT_EQ(out->num_poles, c.poles);
    EXPECT_EQ(out->num_knots, c.poles + 3);
    // For order 3 the range lies between knots[2] and knots[num_poles], whether the result has one
    // span or two.
    const double lo = out->knots[2], hi = out->knots[out->num_poles];
    // The end that was not extended must stay exactly where it was.
    EXPECT_EQ(c.at_end ? lo : hi, c.at_end ? 0.0 : 1.0);
    // The input has length 1, so even the shortened extensions must add more than half of it.
    EXPECT_GT(hi - lo, 1.5);
    for (int i = 0; i <= 60; ++i) {
        const Point p = point_at(out.get(), lo + (hi - lo) * i / 60);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-12);
        EXPECT_EQ(p[2], 0.0);
    }
    // The input keeps its parameters.
    for (double u : {0.0, 0.3, 1.0})
        EXPECT_LT(distance(point_at(out.get(), u), point_at(in.get(), u)), 1e-12);
    // Positive weights keep the denominator of the rational curve above zero over its whole range.
    for (int i = 0; i < out->num_poles; ++i)
        EXPECT_GT(out->weights[i], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Extend, ExtendArc,
                         testing::Values(ArcCase{M_PI / 6, 1, 3}, ArcCase{M_PI / 6, 0, 3},
                                         ArcCase{M_PI / 2, 1, 5}, ArcCase{M_PI / 2, 0, 5}));

TEST(Extend, RefusedSpansLeaveTheResultUntouched) {
    OwnedCurve two_spans(3, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0});
    OwnedCurve closed(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 0, 0});
    closed->phy_closed = 1;
    // One clamped span of order 17: 34 knots, 17 zeros then 17 ones, and 17 poles along the x
    // axis.
    std::vector<double> knots17(34), poles17(51, 0.0);
    for (int i = 0; i < 17; ++i) {
        knots17[17 + i] = 1.0;
        poles17[3 * i] = i;
    }
    OwnedCurve order17(17, knots17, poles17);
    // The result starts as a filled curve, so the snapshot has real values that a stray write
    // would change.
    OwnedCurve out(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 0, 2, 0, 0});
    Snapshot before(out.get());
    for (BScurve* in : {two_spans.get(), closed.get(), order17.get()}) {
        int32_t rc = 0;
        const int16_t at_end = 1;
        EXPECT_FALSE(BSpoly_ext(&rc, in, &at_end, out.get()));
        EXPECT_EQ(rc, -2);
        before.expect_same(out.get());
        // Reset after BSpoly_ext, so that the trace compared below holds the BSpolyextfc call
        // alone.
        BSdbginit();
        // This call asks for the start and a factor of 4, so the refusal is checked at the other
        // end as well.
        BSpolyextfc(in, 0, 4, out.get(), &rc);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSpolyextfc"});
        before.expect_same(out.get());
    }
}

} // namespace
