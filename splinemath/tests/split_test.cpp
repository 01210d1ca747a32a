// Parts, splits, deletion, breaks, spans, Bezier pieces, restart, reversal,
// reparametrisation and closure of curves.
#include "support/split_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace splinemath_test;
using namespace splinemath_test::split;

namespace {

// Pieces are exact copies of the input's polynomials; knot insertion and
// the blending of a few poles round at the level of 1e-15 for coordinates
// of order 1, so 1e-12 leaves ample margin while any wrong pole shows.
constexpr double kTol = 1e-12;

// A closed loop of four spans (first pole = last pole).
const std::vector<double> kLoopKnots{0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
// Seven poles of three coordinates. The last one starts at index 18 and repeats the first, (1, 0,
// 0), which is what closes the loop.
const std::vector<double> kLoopPoles{1, 0,    0,  1,   1,   0,  -0.2, 1.3, 0.5, -1, 0.2,
                                     0, -0.5, -1, 0.3, 0.8, -1, 0,    1,   0,   0};
// The first and last weights are equal, so the end poles agree whether or not they are multiplied
// by their weights.
const std::vector<double> kLoopWeights{1, 0.7, 1.2, 1, 0.9, 1.4, 1};

// A closed loop of two spans: a part through its seam inside one span
// needs num_poles + order - 1 poles.
const std::vector<double> kShortLoopKnots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
// Five poles, the first and last equal. With order 4, a part that starts and ends in the same span
// but runs over the seam needs 5 + 4 - 1 = 8 poles.
const std::vector<double> kShortLoopPoles{1, 0, 0, 0.5, 2, 0, -1.5, 0.5, 1, 0, -2, 0, 1, 0, 0};

// The tests below rely on this curve having six poles, the range [0, 3] and simple interior knots
// at 1 and 2. Their expected knot vectors and pole counts follow from that.
OwnedCurve cubic(bool rational) {
    return rational ? OwnedCurve(4, kCubicKnots, kCubicPoles, kCubicWeights)
                    : OwnedCurve(4, kCubicKnots, kCubicPoles);
}

// Equal end poles alone do not set the flag here, so it is set by hand. The functions under test
// choose between their open and closed behaviour on such input.
OwnedCurve loop(bool rational) {
    OwnedCurve c = rational ? OwnedCurve(4, kLoopKnots, kLoopPoles, kLoopWeights)
                            : OwnedCurve(4, kLoopKnots, kLoopPoles);
    c->phy_closed = 1;
    return c;
}

// piece(s) equals input(map(s)) at 41 parameters of [s0, s1].
void expect_follows(const BScurve* piece, double s0, double s1, const BScurve* input,
                    const std::function<double(double)>& map) {
    // Both ends of the range are sampled, so a piece that is right inside but starts or stops at
    // the wrong parameter fails too.
    for (int i = 0; i <= 40; ++i) {
        const double s = s0 + (s1 - s0) * i / 40.0;
        EXPECT_LT(distance(point_at(piece, s), point_at(input, map(s))), kTol) << "at s = " << s;
    }
}

// Linear map of [s0, s1] onto [x0, x1].
std::function<double(double)> linear(double s0, double s1, double x0, double x1) {
    // linear(-1, 5, 0, 3) sends s = 2 to 0 + 3 * 3 / 6 = 1.5. s0 and s1 must differ, since their
    // difference is the divisor.
    return [=](double s) { return x0 + (s - s0) * (x1 - x0) / (s1 - s0); };
}

// The parameter of a closed curve on [0, 1] at x taken modulo 1.
std::function<double(double)> around(double from, double length) {
    // around(0.8, 0.4) at s = 0.75 gives 1.1 and so 0.1. One turn at most is taken off, so from +
    // length must not exceed 2. A value of exactly 1 stays at the curve's end, which is the same
    // point as its start.
    return [=](double s) {
        double x = from + length * s;
        return x > 1.0 ? x - 1.0 : x;
    };
}

// The parameter selects the weighted form of the input curve and of the outputs. The tests of this
// suite therefore hold plain and rational curves to the same expectations.
class Rationality : public testing::TestWithParam<bool> {};

// Checks the part against the curve itself by points, then against SISL by poles. Pole comparison
// is possible because a clamped knot vector with the same knots fixes the poles uniquely.
TEST_P(Rationality, PartBetweenTwoParametersMatchesTheCurveAndSisl) {
    OwnedCurve cv = cubic(GetParam());
    OwnedCurve out(4, 6, GetParam());
    int32_t rc = -1;
    const double u0 = 2.5, u1 = 0.5; // reversed order gives the same part
    const BSboolean planar = TRUE;
    // The table is copied before the call and compared after it, so a tolerance that the call
    // changes for its own use must be back in place on return.
    const std::vector<double> tols = tolerance_table();
    ASSERT_TRUE(BSactivsplt(&rc, cv.get(), &u0, &u1, out.get(), &planar));
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(tolerance_table(), tols);
    EXPECT_EQ(out->num_poles, 6);
    // The interior knots 1 and 2 survive and each end is repeated four times: ten knots less order
    // 4 gives the six poles expected above.
    EXPECT_EQ(knots_of(out.get()), (std::vector<double>{0.5, 0.5, 0.5, 0.5, 1, 2, 2.5, 2.5, 2.5, 2.5}));
    // The spans have lengths 0.5, 1 and 0.5, so the part counts as non-uniform although the
    // interior knots of the input are evenly spaced.
    EXPECT_EQ(out->non_uniform, 1);
    EXPECT_EQ(out->phy_closed, 0);
    EXPECT_EQ(out->planar, 0); // the poles span space
    expect_follows(out.get(), 0.5, 2.5, cv.get(), [](double s) { return s; });

    SislCurve twin(cv.get());
    SISLCurve* part = nullptr;
    int stat = 0;
    s1712(twin.sc, 0.5, 2.5, &part, &stat);
    // SISL reports errors as negative status and warnings as positive, so a warning does not fail
    // the test.
    ASSERT_GE(stat, 0);
    SislCurve owned(part);
    // Must stop the test on a mismatch, because the loop below indexes SISL's poles by the length
    // of ours.
    ASSERT_EQ(part->in, out->num_poles);
    std::vector<double> ours = poles_of(out.get()), theirs = sisl_poles(part);
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_NEAR(ours[i], theirs[i], kTol) << i;
}

// Splitting at 1.5 leaves one interior knot on each side, 1 on the left and 2 on the right. Each
// piece thus has nine knots and 4 + 1 = 5 poles.
TEST_P(Rationality, SplitAtOneParameterMatchesTheCurveAndSisl) {
    OwnedCurve cv = cubic(GetParam());
    OwnedCurve left(4, 6, GetParam()), right(4, 6, GetParam());
    int32_t rc = -1;
    const double u = 1.5;
    const BSboolean planar = FALSE;
    ASSERT_TRUE(BScvsplit(&rc, cv.get(), &u, left.get(), right.get(), &planar));
    EXPECT_EQ(left->num_poles, 5);
    EXPECT_EQ(right->num_poles, 5);
    EXPECT_EQ(knots_of(left.get()), (std::vector<double>{0, 0, 0, 0, 1, 1.5, 1.5, 1.5, 1.5}));
    EXPECT_EQ(knots_of(right.get()), (std::vector<double>{1.5, 1.5, 1.5, 1.5, 2, 3, 3, 3, 3}));
    // Index 12 is the left piece's fifth and last pole. It must equal the right piece's first pole
    // bit for bit, not just within kTol, so that the pieces meet without a gap.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(left->poles[12 + c], right->poles[c]);
    expect_follows(left.get(), 0, 1.5, cv.get(), [](double s) { return s; });
    expect_follows(right.get(), 1.5, 3, cv.get(), [](double s) { return s; });

    SislCurve twin(cv.get());
    SISLCurve *l = nullptr, *r = nullptr;
    int stat = 0;
    s1710(twin.sc, 1.5, &l, &r, &stat);
    ASSERT_GE(stat, 0);
    SislCurve lo(l), hi(r);
    for (auto [ours, theirs] : {std::pair{left.get(), l}, std::pair{right.get(), r}}) {
        ASSERT_EQ(theirs->in, ours->num_poles);
        std::vector<double> a = poles_of(ours), b = sisl_poles(theirs);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], kTol) << i;
    }
}

// Seven poles are enough room here: the part covers some of the last span and some of the first,
// and two cubic pieces of four poles share the one at the seam.
TEST_P(Rationality, PartThroughTheSeamFollowsTheClosedCurveAndSisl) {
    OwnedCurve cv = loop(GetParam());
    OwnedCurve out(4, 7, GetParam());
    int32_t rc = -1;
    // The third argument picks the side of the loop: 0.1 lies on the way from 0.8 over the seam to
    // 0.2. A value such as 0.5 lies on the other side.
    ASSERT_TRUE(BSpartofcv(&rc, cv.get(), 0.8, 0.1, 0.2, out.get()));
    // The result is reparametrised to [0, 1], whatever range was cut out. With order 4 the range
    // runs from knots[3] to knots[num_poles].
    EXPECT_EQ(out->knots[3], 0.0);
    EXPECT_EQ(out->knots[out->num_poles], 1.0);
    expect_follows(out.get(), 0, 1, cv.get(), around(0.8, 0.4));

    // SISL's part of a closed curve from 0.8 over the seam to 0.2.
    SislCurve twin(cv.get());
    SISLCurve* part = nullptr;
    int stat = 0;
    s1713(twin.sc, 0.8, 0.2, &part, &stat);
    ASSERT_GE(stat, 0);
    SislCurve owned(part);
    // SISL keeps a parameter range of its own for the part, so s in [0, 1] is mapped linearly onto
    // it. Points are compared rather than poles, which does not require both results to have the
    // same knots.
    const double t0 = part->et[part->ik - 1], t1 = part->et[part->in];
    for (int i = 0; i <= 20; ++i) {
        const double s = i / 20.0;
        EXPECT_LT(distance(point_at(out.get(), s), sisl_point(part, t0 + s * (t1 - t0))), kTol) << s;
    }
}

TEST_P(Rationality, RestartOfAClosedCurveKeepsItsPointsForwardAndBackward) {
    OwnedCurve cv = loop(GetParam());
    for (BSboolean forward : {TRUE, FALSE}) {
        // Starting inside a span may take order - 1 poles more than the input has: 7 + 4 - 1 = 10.
        OwnedCurve out(4, 10, GetParam());
        int32_t rc = -1;
        const double u = 0.3;
        ASSERT_TRUE(BSclcvshffl(&rc, cv.get(), &u, &forward, out.get()));
        EXPECT_EQ(out->phy_closed, 1);
        expect_follows(out.get(), 0, 1, cv.get(), [&](double s) {
            // Backward, s = 0.5 gives 0.3 - 0.5 = -0.2 and so 0.8. In both directions s = 0 and s
            // = 1 land on the new start, 0.3.
            double x = forward ? 0.3 + s : 0.3 - s;
            return x > 1 ? x - 1 : (x < 0 ? x + 1 : x);
        });
    }
}

// testing::Bool() runs each test of the suite with false and with true.
INSTANTIATE_TEST_SUITE_P(Split, Rationality, testing::Bool());

// With order 3 and five poles the valid range is knots[2] to knots[5], here [2, 5]. Asking for
// just that range must still replace the outer knots 0, 1, 6 and 7 by repeated end knots.
TEST(Split, PartOfTheWholeRangeIsAClampedCopy) {
    // Uniform knots: the ends are not clamped.
    OwnedCurve cv(3, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 0, 1, 2, 0, 2, 0, 1, 3, 1, 0, 4, 0, 0});
    OwnedCurve out(3, 5, false);
    int32_t rc = -1;
    const double u0 = 2, u1 = 5;
    const BSboolean planar = FALSE;
    ASSERT_TRUE(BSactivsplt(&rc, cv.get(), &u0, &u1, out.get(), &planar));
    EXPECT_EQ(out->num_poles, 5);
    EXPECT_EQ(out->knots[0], 2.0);
    EXPECT_EQ(out->knots[2], 2.0);
    EXPECT_EQ(out->knots[5], 5.0);
    EXPECT_EQ(out->knots[7], 5.0);
    expect_follows(out.get(), 2, 5, cv.get(), [](double s) { return s; });
}

// The expected count is the order plus the interior knots left in the part: [0, 1.5] keeps knot 1
// and has 4 + 1 = 5 poles, while [1.2, 1.7] keeps none and has 4.
TEST(Split, PartsInsideOneSpanAndAtKnotsFollowTheCurve) {
    OwnedCurve cv = cubic(true);
    struct Case {
        double u0, u1;
        int32_t poles;
    };
    // Inside one span; from the start; to the end; at interior knots (snapped
    // within the knot tolerance).
    for (Case c : {Case{1.2, 1.7, 4}, Case{0, 1.5, 5}, Case{2.2, 3, 4}, Case{1 + 1e-9, 2, 4}}) {
        OwnedCurve out(4, 6, true);
        int32_t rc = -1;
        const BSboolean planar = TRUE;
        ASSERT_TRUE(BSactivsplt(&rc, cv.get(), &c.u0, &c.u1, out.get(), &planar)) << c.u0;
        EXPECT_EQ(out->num_poles, c.poles) << c.u0;
        // The range is read from the result, because a parameter snapped to a knot moves the
        // start: 1 + 1e-9 may become 1.
        expect_follows(out.get(), out->knots[3], out->knots[out->num_poles], cv.get(),
                       [](double s) { return s; });
    }
}

// A part with j interior knots has k + j poles. These curves have n - k = 3 interior knots, so no
// part can need more than k + 3 = n.
TEST(Split, PartsNeverNeedMorePolesThanTheInput) {
    // Orders 2 to 5 on uniform clamped knots, parameters anywhere, on knots
    // or close to them: every part fits the input's counts and follows it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-3, 3);
    for (int16_t k = 2; k <= 5; ++k) {
        const int32_t n = k + 3;
        std::vector<double> knots(n + k), poles(3 * n);
        // For k = 3 and n = 6 this gives 0, 0, 0, 1, 2, 3, 4, 4, 4: clamped ends and four unit
        // spans.
        for (int32_t i = 0; i < n + k; ++i)
            knots[i] = std::clamp(i - k + 1, 0, n - k + 1);
        for (double& c : poles)
            c = coord(rng);
        OwnedCurve cv(k, knots, poles);
        const double range = n - k + 1;
        std::uniform_real_distribution<double> param(0, range);
        for (int trial = 0; trial < 30; ++trial) {
            double u0 = param(rng), u1 = param(rng);
            if (trial % 3 == 0) u0 = std::round(u0);
            // This can put u1 at 4 + 1e-9, just beyond the range. The call must accept that as the
            // end itself.
            if (trial % 5 == 0) u1 = std::round(u1) + 1e-9;
            // Parameters that nearly coincide may be refused as an empty part, which the next test
            // covers, so such pairs are skipped.
            if (std::fabs(u0 - u1) < 1e-3) continue;
            OwnedCurve out(k, n, false);
            int32_t rc = -1;
            const BSboolean planar = FALSE;
            ASSERT_TRUE(BSactivsplt(&rc, cv.get(), &u0, &u1, out.get(), &planar)) << u0 << " " << u1;
            EXPECT_LE(out->num_poles, n);
            expect_follows(out.get(), out->knots[k - 1], out->knots[out->num_poles], cv.get(),
                           [](double s) { return s; });
        }
    }
}

// Two codes are told apart: -2 for a part that vanishes within the knot tolerance, -1 for a
// parameter outside [0, 3]. A refusal must leave the output curve as it was.
TEST(Split, RefusedPartsLogAndKeepTheKnotTolerance) {
    OwnedCurve cv = cubic(false), out = cubic(false);
    Snapshot before(out.get());
    const std::vector<double> tols = tolerance_table();
    struct Case {
        double u0, u1;
        int32_t code;
    };
    for (Case c : {Case{1, 1 + 1e-9, -2}, Case{-0.5, 2, -1}, Case{1, 3.01, -1}}) {
        // Clears the trace, so that the list of names compared below holds the entry of this one
        // call.
        BSdbginit();
        int32_t rc = 0;
        const BSboolean planar = TRUE;
        EXPECT_FALSE(BSactivsplt(&rc, cv.get(), &c.u0, &c.u1, out.get(), &planar));
        EXPECT_EQ(rc, c.code);
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSactivsplt"});
        before.expect_same(out.get());
    }
    EXPECT_EQ(tolerance_table(), tols);
}

// At a knot of multiplicity equal to the degree the curve passes through a pole, here pole 2 at
// (2, 0, 0). No knot has to be inserted, so both pieces must carry that pole unchanged and exact
// comparison is right.
TEST(Split, SplitAtAKnotOfMultiplicityDegreeSharesTheKnotPole) {
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 1, 4, 0, 0});
    OwnedCurve left(3, 5, false), right(3, 5, false);
    int32_t rc = -1;
    const double u = 1.0;
    const BSboolean planar = TRUE;
    ASSERT_TRUE(BScvsplit(&rc, cv.get(), &u, left.get(), right.get(), &planar));
    EXPECT_EQ(left->num_poles, 3);
    EXPECT_EQ(right->num_poles, 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(left->poles[6 + c], cv->poles[6 + c]);
        EXPECT_EQ(right->poles[c], cv->poles[6 + c]);
    }
    EXPECT_EQ(left->planar, 1);      // three poles in z = 0
    EXPECT_EQ(left->non_uniform, 0); // a single span
}

// The result records start with null arrays, and the call allocates those of the piece that holds
// the copy. The caller then owns them and frees them below. The empty piece has no poles array.
TEST(Split, SplitAtTheEndsLeavesOnePieceEmptyAndAllocatesWhatIsNull) {
    OwnedCurve cv = cubic(true);
    for (double u : {0.0, 3.0}) {
        BScurve left{}, right{};
        int32_t rc = -1;
        const BSboolean planar = FALSE;
        ASSERT_TRUE(BScvsplit(&rc, cv.get(), &u, &left, &right, &planar));
        BScurve& empty = u == 0 ? left : right;
        BScurve& copy = u == 0 ? right : left;
        EXPECT_EQ(empty.num_poles, 0);
        EXPECT_EQ(empty.poles, nullptr);
        EXPECT_EQ(copy.num_poles, 6);
        EXPECT_EQ(poles_of(&copy), poles_of(cv.get()));
        BSdbgfree(copy.poles);
        BSdbgfree(copy.knots);
        BSdbgfree(copy.weights);
    }
}

// At a knot of multiplicity equal to the order the curve may jump. Here it ends at (2, 0, 0) from
// the left and goes on from (3, 1, 0), so there is no common pole for the two pieces to share.
TEST(Split, SplitAtAFullMultiplicityKnotIsRefused) {
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0, 5, 1, 0});
    OwnedCurve left(3, 6, false), right(3, 6, false);
    int32_t rc = 0;
    const double u = 1.0;
    const BSboolean planar = FALSE;
    EXPECT_FALSE(BScvsplit(&rc, cv.get(), &u, left.get(), right.get(), &planar));
    EXPECT_EQ(rc, -2);
}

TEST(Split, SplitThenJoinGivesThePointSetBack) {
    OwnedCurve cv = cubic(true);
    // The left piece keeps knots 1 and 2 and has 6 poles, the right one has 4. Sharing the joint
    // gives 6 + 4 - 1 = 9.
    OwnedCurve left(4, 6, true), right(4, 6, true), joined(4, 9, true);
    int32_t rc = -1;
    const double u = 2.25;
    const BSboolean planar = FALSE;
    ASSERT_TRUE(BScvsplit(&rc, cv.get(), &u, left.get(), right.get(), &planar));
    ASSERT_TRUE(BS2cvsto1(&rc, left.get(), right.get(), joined.get()));
    // The joined curve runs over [0, 1] with the proportions of the original kept: the joint, 2.25
    // before, lies at 2.25 / 3 = 0.75.
    expect_follows(joined.get(), 0, 1, cv.get(), linear(0, 1, 0, 3));
}

TEST(Split, PartOfAClosedCurveInsideOneSpanAcrossTheSeamGrowsTheResult) {
    OwnedCurve cv(4, kShortLoopKnots, kShortLoopPoles);
    cv->phy_closed = 1;
    OwnedCurve out(4, 5, false); // the room the input's counts suggest
    int32_t rc = -1;
    ASSERT_TRUE(BSpartofcv(&rc, cv.get(), 0.3, 0.7, 0.1, out.get()));
    // The stretch from 0.3 to the seam contains knot 0.5 and takes 5 poles, the one from the seam
    // to 0.1 takes 4, and they share the seam pole: 8 in all. The call has to enlarge the arrays
    // given for 5.
    EXPECT_EQ(out->num_poles, 5 + 4 - 1);
    EXPECT_EQ(out->num_knots, 12);
    expect_follows(out.get(), 0, 1, cv.get(), around(0.3, 0.8));

    // Deleting [0.1, 0.3] leaves the same seam part.
    OwnedCurve out1(4, 5, false), out2(4, 5, false);
    int32_t count = 0;
    // 0.2 lies inside the range to delete, so what remains runs from 0.3 over the seam to 0.1.
    BSpardelcv(cv.get(), 0.1, 0.2, 0.3, &count, out1.get(), out2.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out1->num_poles, 8);
    expect_follows(out1.get(), 0, 1, cv.get(), around(0.3, 0.8));
}

// The output arrays are on the stack with room for 5 poles and cannot be reallocated, while 8 are
// needed. The call must refuse before it touches the record.
TEST(Split, PartAcrossTheSeamIntoArraysThatCannotGrowIsRefused) {
    OwnedCurve cv(4, kShortLoopKnots, kShortLoopPoles);
    cv->phy_closed = 1;
    double poles[15], knots[9];
    BScurve out{};
    out.poles = poles;
    out.knots = knots;
    Snapshot before(&out);
    int32_t rc = 0;
    EXPECT_FALSE(BSpartofcv(&rc, cv.get(), 0.3, 0.7, 0.1, &out));
    EXPECT_EQ(rc, -2);
    // Compares the whole record, pointers included, so out must still refer to the caller's
    // arrays.
    EXPECT_EQ(std::memcmp(&before.record, &out, sizeof out), 0);
}

// On a closed curve equal end parameters mean one full turn from 0.3 back to 0.3, not an empty
// part. On an open curve they give a single point, as the next test shows.
TEST(Split, PartOfAClosedCurveBetweenEqualParametersIsTheCurveRestarted) {
    OwnedCurve cv = loop(false);
    OwnedCurve out(4, 10, false);
    int32_t rc = -1;
    ASSERT_TRUE(BSpartofcv(&rc, cv.get(), 0.3, 0.7, 0.3, out.get()));
    EXPECT_EQ(out->phy_closed, 1);
    expect_follows(out.get(), 0, 1, cv.get(), around(0.3, 1.0));
}

TEST(Split, PartBetweenEqualParametersIsAPointCurve) {
    OwnedCurve cv = cubic(false);
    OwnedCurve out(4, 6, false);
    int32_t rc = -1;
    ASSERT_TRUE(BSpartofcv(&rc, cv.get(), 1.25, 0, 1.25, out.get()));
    // The point curve keeps the order of the input and therefore has four poles, so it can be
    // evaluated like any other cubic.
    EXPECT_EQ(out->num_poles, 4);
    const Point p = point_at(cv.get(), 1.25);
    for (double s : {0.0, 0.5, 1.0})
        EXPECT_LT(distance(point_at(out.get(), s), p), kTol);
}

TEST(Split, DeletionOfARangeLeavesTheRestNormalised) {
    OwnedCurve cv = cubic(false);
    OwnedCurve out1(4, 6, false), out2(4, 6, false);
    int32_t count = 0, rc = -1;
    // The limits come in reverse order, and 0 as the middle parameter lies outside them. For this
    // open curve the range between the limits, [0.5, 2], is deleted all the same.
    BSpardelcv(cv.get(), 2.0, 0, 0.5, &count, out1.get(), out2.get(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 2);
    expect_follows(out1.get(), 0, 1, cv.get(), linear(0, 1, 0, 0.5));
    expect_follows(out2.get(), 0, 1, cv.get(), linear(0, 1, 2, 3));

    // A deleted range that begins at the curve's start leaves nothing before it, so the single
    // remaining part goes into the first output.
    BSpardelcv(cv.get(), 0, 0, 1.0, &count, out1.get(), out2.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(count, 1);
    expect_follows(out1.get(), 0, 1, cv.get(), linear(0, 1, 1, 3));
}

// Cutting one range out of a loop leaves one connected rest, hence a count of 1 in each case.
// Deleting 0.2 to 0.7 through 0.5 leaves 0.7 over the seam to 0.2, which has length 0.5.
TEST(Split, DeletionFromAClosedCurveKeepsTheOtherSide) {
    OwnedCurve cv = loop(true);
    OwnedCurve out1(4, 10, true), out2(4, 7, true);
    struct Case {
        double u0, u_mid, u1, from, length;
    };
    // u_mid inside: the rest runs through the seam; outside: the rest is
    // between u0 and u1; a deleted range ending at the curve's end or start
    // leaves the single part on the other side.
    for (Case c :
         {Case{0.2, 0.5, 0.7, 0.7, 0.5}, Case{0.8, 0.5, 0.2, 0.8, 0.4}, Case{0.2, 0.9, 0.8, 0.2, 0.6},
          Case{0.4, 0.7, 1.0, 0.0, 0.4}, Case{0.0, 0.2, 0.4, 0.4, 0.6}}) {
        int32_t count = 0, rc = -1;
        BSpardelcv(cv.get(), c.u0, c.u_mid, c.u1, &count, out1.get(), out2.get(), &rc);
        ASSERT_EQ(rc, 0) << c.u0 << " " << c.u1;
        EXPECT_EQ(count, 1);
        expect_follows(out1.get(), 0, 1, cv.get(), around(c.from, c.length));
    }

    // SISL's two parts of the closed curve between 0.2 and 0.7: the second
    // runs over the seam, as the rest after deleting [0.2, 0.7] does.
    int32_t count = 0, rc = -1;
    // Run again because the loop above left the result of its last case in out1.
    BSpardelcv(cv.get(), 0.2, 0.5, 0.7, &count, out1.get(), out2.get(), &rc);
    ASSERT_EQ(rc, 0);
    SislCurve twin(cv.get());
    SISLCurve *first = nullptr, *second = nullptr;
    int stat = 0;
    s1714(twin.sc, 0.2, 0.7, &first, &second, &stat);
    ASSERT_GE(stat, 0);
    SislCurve a(first), b(second);
    const double t0 = second->et[second->ik - 1], t1 = second->et[second->in];
    for (int i = 0; i <= 20; ++i) {
        const double s = i / 20.0;
        EXPECT_LT(distance(point_at(out1.get(), s), sisl_point(second, t0 + s * (t1 - t0))), kTol) << s;
    }
}

// Refused with -2 are an empty range, the whole curve in either direction, and a middle parameter
// equal to a limit, which does not say which side of the loop is meant. A limit outside the curve
// gives -1.
TEST(Split, RefusedDeletions) {
    OwnedCurve open = cubic(false), closed = loop(false);
    OwnedCurve out1(4, 10, false), out2(4, 10, false);
    struct Case {
        BScurve* cv;
        double u0, u_mid, u1;
        int32_t code;
    };
    for (Case c :
         {Case{open.get(), 1, 0, 1, -2}, Case{open.get(), 0, 0, 3, -2}, Case{open.get(), 3, 0, 0, -2},
          Case{closed.get(), 0.2, 0.2, 0.6, -2}, Case{open.get(), -1, 0, 2, -1}}) {
        BSdbginit();
        int32_t count = 0, rc = 0;
        BSpardelcv(c.cv, c.u0, c.u_mid, c.u1, &count, out1.get(), out2.get(), &rc);
        EXPECT_EQ(rc, c.code);
        EXPECT_EQ(trace_names().back(), "BSpardelcv");
    }
}

TEST(Split, BreakAtDoubleKnotsGivesContinuousPiecesThatTheCallerFrees) {
    // Order 3: the knot 1 of multiplicity 2 is a C0 point; 2.5 is simple.
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 2.5, 4, 4, 4}, {0, 0, 0, 1, 2, 0, 2, 0, 0, 3, -1, 0, 4, 1, 1, 5, 0, 0});
    int32_t count = 0, rc = -1;
    BScurve** pieces = nullptr;
    const BSboolean planar = TRUE;
    // The call allocates both the array and the curves in it. Each piece is released with BSfreecv
    // and the array afterwards, since its pointers are needed to reach the pieces.
    ASSERT_TRUE(BSbreakcv(&rc, cv.get(), &count, &pieces, &planar));
    ASSERT_EQ(count, 2);
    expect_follows(pieces[0], 0, 1, cv.get(), [](double s) { return s; });
    expect_follows(pieces[1], 1, 4, cv.get(), [](double s) { return s; });
    EXPECT_EQ(pieces[0]->num_poles, 3);
    EXPECT_EQ(pieces[0]->planar, 1);
    for (int32_t i = 0; i < count; ++i)
        BSfreecv(&rc, pieces[i]);
    BSdbgfree(pieces);

    OwnedCurve smooth = cubic(false);
    // A curve without a break still comes back as an allocated copy in an allocated array, so the
    // caller frees it in the same way.
    ASSERT_TRUE(BSbreakcv(&rc, smooth.get(), &count, &pieces, &planar));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(poles_of(pieces[0]), poles_of(smooth.get()));
    BSfreecv(&rc, pieces[0]);
    BSdbgfree(pieces);
}

TEST(Spans, OneSpanKeepsItsPolynomialAndBezierFormMatchesSisl) {
    OwnedCurve cv = cubic(true);
    // A span is named by the index of its left knot. With order 4 and six poles the indices 3, 4
    // and 5 stand for [0, 1], [1, 2] and [2, 3].
    for (int32_t s = 3; s <= 5; ++s) {
        OwnedCurve span(4, 4, true), bez(4, 4, true);
        int32_t rc = -1;
        const BSboolean planar = TRUE, closure = TRUE;
        ASSERT_TRUE(BSextrcvspn(&rc, &s, cv.get(), span.get(), &planar, &closure));
        EXPECT_EQ(span->num_knots, 8);
        // The extracted span takes the eight knots from s - 3 to s + 4 as they are. For s = 4 they
        // are 0, 0, 0, 1, 2, 3, 3, 3, whereas the Bezier form repeats 1 and 2 four times each.
        EXPECT_EQ(span->knots[0], cv->knots[s - 3]); // not clamped
        expect_follows(span.get(), cv->knots[s], cv->knots[s + 1], cv.get(), [](double x) { return x; });
        ASSERT_TRUE(BSspn_t_bz(&rc, s, cv.get(), bez.get(), TRUE, TRUE));
        EXPECT_EQ(bez->knots[0], cv->knots[s]);
        EXPECT_EQ(bez->knots[7], cv->knots[s + 1]);
        expect_follows(bez.get(), cv->knots[s], cv->knots[s + 1], cv.get(), [](double x) { return x; });
    }

    std::vector<OwnedCurve> store;
    for (int i = 0; i < 3; ++i)
        store.emplace_back(4, 4, true);
    // The pointers are taken once the vector is full, because adding an element may move the
    // earlier ones. Here the caller supplies the curves, unlike with BSbreakcv.
    BScurve* pieces[3] = {store[0].get(), store[1].get(), store[2].get()};
    int32_t count = 0, rc = -1;
    ASSERT_TRUE(BScvtobz(&rc, cv.get(), &count, pieces));
    ASSERT_EQ(count, 3);
    SislCurve twin(cv.get());
    SISLCurve* bez = nullptr;
    int stat = 0;
    s1730(twin.sc, &bez, &stat);
    ASSERT_GE(stat, 0);
    SislCurve owned(bez);
    const std::vector<double> theirs = sisl_poles(bez);
    // SISL returns one curve holding the three Bezier pieces in a row, four poles of three
    // coordinates each, so piece i starts at 12 * i.
    ASSERT_EQ(theirs.size(), 3u * 12);
    for (int i = 0; i < 3; ++i) {
        const std::vector<double> ours = poles_of(pieces[i]);
        for (int j = 0; j < 12; ++j)
            EXPECT_NEAR(ours[j], theirs[12 * i + j], kTol) << i << " " << j;
    }
}

// The double knot 1 encloses a span of zero length, which must yield no piece: the count is 2, for
// [0, 1] and [1, 2].
TEST(Spans, RepeatedKnotsGiveOneBezierCurvePerNonEmptySpan) {
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0});
    std::vector<OwnedCurve> store;
    for (int i = 0; i < 2; ++i)
        store.emplace_back(3, 3, false);
    BScurve* pieces[2] = {store[0].get(), store[1].get()};
    int32_t count = 0, rc = -1;
    ASSERT_TRUE(BScvtobz(&rc, cv.get(), &count, pieces));
    EXPECT_EQ(count, 2);
    expect_follows(pieces[1], 1, 2, cv.get(), [](double x) { return x; });
}

TEST(Spans, SpanOutsideTheCurveIsRefused) {
    OwnedCurve cv = cubic(false);
    OwnedCurve out(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
    Snapshot before(out.get());
    // 2 and 6 are the nearest indices on either side of the valid 3 to 5. The other two would read
    // far outside the knot array if they were used unchecked.
    for (int32_t s : {2, 6, -1, 1000}) {
        int32_t rc = 0;
        const BSboolean planar = TRUE, closure = TRUE;
        EXPECT_FALSE(BSextrcvspn(&rc, &s, cv.get(), out.get(), &planar, &closure));
        EXPECT_EQ(rc, -2);
        before.expect_same(out.get());
    }
    BSdbginit();
    int32_t rc = 0;
    EXPECT_FALSE(BSspn_t_bz(&rc, 6, cv.get(), out.get(), TRUE, TRUE));
    EXPECT_EQ(rc, -2);
    // The failure is logged from the inside out: the extraction reports first, then the conversion
    // that called it.
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSextrcvspn", "BSspn_t_bz"}));
}

TEST(Reparam, LinearMapKeepsTheGeometryAndMapsBoundaries) {
    OwnedCurve cv = cubic(true);
    OwnedCurve out(4, 6, true);
    double* out_bounds = static_cast<double*>(BSdbgalloc(4 * sizeof(double)));
    out->boundaries = out_bounds; // freed with out
    double src_bounds[4] = {0.5, 1.0, 2.0, 3.0};
    // A shallow copy: src shares the poles and knots of cv, while the stack array of boundaries
    // hangs on src alone and so is never freed with cv.
    BScurve src = *cv.get();
    src.boundaries = src_bounds;
    src.num_boundaries = 2;
    int32_t rc = -1;
    BSreparmcv(&src, -1.0, 5.0, out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out->knots[3], -1.0);
    EXPECT_EQ(out->knots[6], 5.0);
    EXPECT_EQ(out->boundaries, out_bounds);
    EXPECT_EQ(out->num_boundaries, 2);
    // The map is x -> -1 + 2x, so the boundary pairs (0.5, 1) and (2, 3) become (0, 1) and (3, 5).
    // They are written into the array that out already had.
    EXPECT_EQ(std::vector<double>(out_bounds, out_bounds + 4), (std::vector<double>{0, 1, 3, 5}));
    expect_follows(out.get(), -1, 5, cv.get(), linear(-1, 5, 0, 3));

    Snapshot before(out.get());
    // The new end lies before the new start. That is refused, and the result of the previous call
    // must remain in out.
    BSreparmcv(cv.get(), 5.0, 1.0, out.get(), &rc);
    EXPECT_EQ(rc, -2);
    before.expect_same(out.get());
}

TEST(Reparam, ReversalMirrorsTheParameterAndTwiceRestores) {
    OwnedCurve cv = cubic(true), copy = cubic(true);
    int32_t rc = -1;
    ASSERT_TRUE(BSrev_cv(&rc, copy.get()));
    EXPECT_EQ(rc, 0);
    for (double u : {0.0, 0.4, 1.0, 2.2, 3.0})
        EXPECT_LT(distance(point_at(copy.get(), 3.0 - u), point_at(cv.get(), u)), kTol) << u;
    ASSERT_TRUE(BSrev_cv(&rc, copy.get()));
    // Reversal only reorders the poles, and the whole-number knots mirror without rounding, so the
    // second reversal must restore the curve exactly.
    EXPECT_EQ(poles_of(copy.get()), poles_of(cv.get()));
    EXPECT_EQ(knots_of(copy.get()), knots_of(cv.get()));
}

TEST(Reparam, RestartOfAnOpenCurveCopiesOrReverses) {
    OwnedCurve cv = cubic(false);
    OwnedCurve out(4, 6, false);
    int32_t rc = -1;
    const BSboolean forward = TRUE;
    double u = 1.5;
    // An open curve cannot start in its middle, so for 1.5 the result is a plain copy. For its
    // end, 3, the result is reversed and begins there.
    ASSERT_TRUE(BScv_shffl(&rc, cv.get(), &u, &forward, out.get()));
    EXPECT_EQ(poles_of(out.get()), poles_of(cv.get()));
    EXPECT_EQ(knots_of(out.get()), knots_of(cv.get()));
    u = 3.0;
    ASSERT_TRUE(BScv_shffl(&rc, cv.get(), &u, &forward, out.get()));
    EXPECT_LT(distance(point_at(out.get(), 0), point_at(cv.get(), 3)), kTol);
}

TEST(Reparam, RestartOfAClosedCurveInPlaceGrowsItsArrays) {
    OwnedCurve cv(4, kShortLoopKnots, kShortLoopPoles), ref(4, kShortLoopKnots, kShortLoopPoles);
    cv->phy_closed = 1;
    int32_t rc = -1;
    const BSboolean forward = TRUE;
    const double u = 0.2;
    // Input and output are the same curve, and the result needs 5 + 4 - 1 = 8 poles, so the arrays
    // must grow while their old contents are still being read. ref keeps the original for
    // comparison.
    ASSERT_TRUE(BScv_shffl(&rc, cv.get(), &u, &forward, cv.get()));
    EXPECT_EQ(cv->num_poles, 8);
    expect_follows(cv.get(), 0, 1, ref.get(), around(0.2, 1.0));
}

TEST(Closure, SplitPiecesCloseByTheSquaredDistanceTolerance) {
    // A polyline split where it has come back near its start: the left
    // piece's ends 1e-4 apart (squared 1e-8, between dist_sqtol 1e-12 and
    // dist_tol 1e-6) stay open; 1e-7 apart (squared 1e-14) close.
    for (auto [gap, closed] : {std::pair{1e-4, 0}, std::pair{1e-7, 1}}) {
        // In a polyline of order 2 the curve passes through its fourth pole, (gap, 0, 0), at knot
        // 3. The left piece therefore runs from the origin to a point at distance gap from it.
        OwnedCurve cv(2, {0, 0, 1, 2, 3, 4, 4}, {0, 0, 0, 1, 0, 0, 1, 1, 0, gap, 0, 0, 5, 5, 5});
        OwnedCurve left(2, 5, false), right(2, 5, false);
        int32_t rc = -1;
        const double u = 3.0;
        const BSboolean planar = FALSE;
        ASSERT_TRUE(BScvsplit(&rc, cv.get(), &u, left.get(), right.get(), &planar)) << gap;
        ASSERT_EQ(left->num_poles, 4) << gap;
        EXPECT_EQ(left->phy_closed, closed) << gap;
        EXPECT_EQ(right->phy_closed, 0) << gap;
        const Point first = point_at(left.get(), 0), last = point_at(left.get(), 3);
        EXPECT_EQ(distance(first, last) == 0.0, closed == 1) << gap; // closed means made exact
    }
}

TEST(Closure, NearlyMeetingEndsAreClosedAndMadeExact) {
    struct Case {
        double offset;
        BSboolean closed;
    };
    // dist_sqtol is 1e-12: an offset of 1e-7 closes, 1e-3 does not.
    for (Case c : {Case{1e-7, 1}, Case{1e-3, 0}}) {
        std::vector<double> poles = kLoopPoles;
        // Moves the x coordinate of the last pole. The squared gap is 1e-14 in the first case,
        // below the tolerance, and 1e-6 in the second, above it.
        poles[18] += c.offset;
        OwnedCurve cv(4, kLoopKnots, poles, kLoopWeights);
        int32_t rc = -1;
        // The flag is not set beforehand as in loop(): this call decides it from the distance of
        // the ends. The next call then makes the ends equal if they count as closed, and otherwise
        // leaves them apart.
        BScvtstclsd(cv.get(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(cv->phy_closed, c.closed);
        BScvsetclsd(cv.get(), &rc);
        ASSERT_EQ(rc, 0);
        const Point first = point_at(cv.get(), 0), last = point_at(cv.get(), 1);
        // Exact closure: both ends at the mean, up to the rounding of one
        // multiplication and division by the end weight.
        EXPECT_NEAR(first[0], c.closed ? 1 + 0.5 * c.offset : 1.0, 1e-15);
        EXPECT_NEAR(last[0], c.closed ? 1 + 0.5 * c.offset : 1 + c.offset, 1e-15);
    }
}

} // namespace
