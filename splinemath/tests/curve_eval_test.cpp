// Curve evaluation against closed forms, its codes and trace entries, the
// array evaluators' displays, the polar form and binomial coefficients.
#include "support/random_curve.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Collects the routine names in the library's error trace, in the order they were logged. The
// trace keeps growing until BSdbginit is called, so a test that compares it must call BSdbginit
// just before the call it examines. The bound of 100 keeps the loop within the first hundred
// entries however large the count becomes.
std::vector<std::string> trace() {
    std::vector<std::string> out;
    for (int i = 0; i < BSerrcount && i < 100; ++i)
        out.push_back(BSfile_name[i].name);
    return out;
}

// A curve over caller vectors.
BScurve make_curve(int k, std::vector<double>& knots, std::vector<double>& poles,
                   std::vector<double>* weights) {
    // The record starts zeroed, so fields not set below hold zero. It borrows the vectors'
    // storage: they must outlive it and must not be resized while it is in use.
    BScurve cv{};
    cv.order = static_cast<int16_t>(k);
    cv.num_poles = static_cast<int32_t>(poles.size() / 3);
    // Derived from the pole count, not from knots.size(). The caller has to pass exactly poles +
    // order knots, for example 9 poles of order 4 with 13 knots.
    cv.num_knots = cv.num_poles + k;
    cv.knots = knots.data();
    cv.poles = poles.data();
    cv.rational = weights ? TRUE : FALSE;
    cv.weights = weights ? weights->data() : nullptr;
    return cv;
}

// The cubic (u^3, u^2, u) has the blossom poles (t1 t2 t3, (t1 t2 + t1 t3 +
// t2 t3)/3, (t1 + t2 + t3)/3) on any knot vector, so every span is the same
// polynomial: evaluation anywhere, inside or outside the range, must give it.
TEST(CurveEval, CubicPolynomialIsExactInsideAndOutsideTheRange) {
    // Thirteen knots give 9 cubic poles. The vector mixes simple knots (0.7, 1.8, 2.5) with a
    // double knot at 1 and full end knots, so the spans differ in length and some are empty.
    std::vector<double> knots = {0, 0, 0, 0, 0.7, 1, 1, 1.8, 2.5, 3, 3, 3, 3};
    std::vector<double> poles;
    for (int i = 0; i + 4 < static_cast<int>(knots.size()); ++i) {
        // Pole i is the blossom at the three knots after knot i. For i = 3 these are 0.7, 1, 1,
        // which give the pole (0.7, 2.4 / 3, 2.7 / 3) = (0.7, 0.8, 0.9).
        const double a = knots[i + 1], b = knots[i + 2], c = knots[i + 3];
        poles.insert(poles.end(), {a * b * c, (a * b + a * c + b * c) / 3, (a + b + c) / 3});
    }
    BScurve cv = make_curve(4, knots, poles, nullptr);
    // The list covers both sides of the range [0, 3], both of its ends, a span interior, the
    // double knot 1 and the simple knot 1.8.
    for (double u : {-0.5, 0.0, 0.3, 1.0, 1.8, 2.2, 3.0, 3.5}) {
        double out[3 * 6];
        // The start value is no code expected here, so the check for 0 passes only if the
        // evaluator writes rc itself.
        int32_t rc = -99;
        BScveval(&cv, u, 5, out, &rc);
        ASSERT_EQ(rc, 0);
        // Row d holds the d-th derivative. Rows 4 and 5 lie above the degree of the cubic and must
        // come back as zeros, not be left unwritten.
        const double expect[6][3] = {
            {u * u * u, u * u, u}, {3 * u * u, 2 * u, 1}, {6 * u, 2, 0}, {6, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (int d = 0; d < 6; ++d)
            for (int c = 0; c < 3; ++c)
                // Rounding of sums of a few terms of size up to 40 (3.5^3).
                EXPECT_NEAR(out[3 * d + c], expect[d][c], 1e-12) << "u " << u << " derivative " << d;
        // Counts 0 to 2 are served by other evaluators than the count of 5 above, which goes
        // through BScveval_b. Their rows must agree with the leading rows of the longer result.
        for (int32_t n = 0; n <= 2; ++n) {
            double low[9];
            BScveval(&cv, u, n, low, &rc);
            ASSERT_EQ(rc, 0);
            for (int i = 0; i < 3 * (n + 1); ++i)
                EXPECT_NEAR(low[i], out[i], 1e-12);
        }
    }
}

// A Bezier curve is evaluated in its only span without a span search, so a
// parameter outside the range extends the polynomial.
TEST(CurveEval, BezierCurveOutsideItsRangeFollowsTheBernsteinPolynomial) {
    std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<double> poles = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 2};
    BScurve cv = make_curve(4, knots, poles, nullptr);
    for (double u : {-0.5, 1.5}) {
        double out[3];
        int32_t rc = -99;
        BScveval(&cv, u, 0, out, &rc);
        ASSERT_EQ(rc, 0);
        // The weights still sum to 1 outside the range but change sign: at u = -0.5 they are
        // 3.375, -3.375, 1.125 and -0.125, which puts the point at (-0.5, -4.5, 0.875).
        const double b[4] = {std::pow(1 - u, 3), 3 * u * std::pow(1 - u, 2), 3 * u * u * (1 - u), u * u * u};
        for (int c = 0; c < 3; ++c) {
            double x = 0;
            for (int i = 0; i < 4; ++i)
                x += b[i] * poles[3 * i + c];
            EXPECT_NEAR(out[c], x, 1e-12);
        }
    }
}

// Derivatives of a rational curve above its degree follow the quotient rule:
// the third derivative of a rational quadratic arc is not zero.
TEST(CurveEval, RationalArcHasDerivativesAboveItsDegree) {
    const double w = std::sqrt(0.5);
    std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    // Poles of a rational curve are stored multiplied by their weights, so the corner (1, 1, 0) of
    // the arc appears as (w, w, 0). Storing it unweighted would take the curve off the unit
    // circle.
    std::vector<double> poles = {1, 0, 0, w, w, 0, 0, 1, 0};
    std::vector<double> weights = {1, w, 1};
    BScurve cv = make_curve(3, knots, poles, &weights);
    // SISL wants the same homogeneous poles with the weight interleaved as a fourth coordinate.
    // Kind 2 marks a rational B-spline and the last argument asks for a copy of the arrays, so sc
    // owns its data and has to be freed.
    std::vector<double> coef = {1, 0, 0, 1, w, w, 0, w, 0, 1, 0, 1};
    SISLCurve* sc = newCurve(3, 3, knots.data(), coef.data(), 2, 3, 1);
    for (double u : {0.0, 0.25, 0.5, 1.0}) {
        double out[3 * 6];
        int32_t rc = -99;
        BScveval(&cv, u, 5, out, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_NEAR(std::hypot(out[0], out[1]), 1.0, 1e-14) << "on the unit circle";
        // Entries 9 and 10 are x and y of the third derivative. An evaluator that stopped at
        // degree 2 would leave zeros there.
        EXPECT_GT(std::hypot(out[9], out[10]), 0.1) << "third derivative at " << u;
        double ref[3 * 6];
        int left = 0, stat = 0;
        s1221(sc, 5, u, &left, ref, &stat);
        // The tolerance grows with the reference value, because high derivatives of the arc are
        // large enough that a fixed bound would test rounding instead of the formula.
        for (int i = 0; i < 18; ++i)
            EXPECT_NEAR(out[i], ref[i], 1e-12 * (1 + std::fabs(ref[i])));
    }
    freeCurve(sc);
}

// Checks the second derivative of a polyline, where it must vanish exactly, and of the same shape
// with weights, where the quotient rule gives a value although the order is only 2.
TEST(CurveEval, OrderTwoHasAZeroSecondDerivativeUnlessRational) {
    std::vector<double> knots = {0, 0, 1, 2, 2};
    std::vector<double> poles = {0, 0, 0, 1, 1, 0, 3, 1, 2};
    BScurve cv = make_curve(2, knots, poles, nullptr);
    double out[9];
    int32_t rc = -99;
    BScveval(&cv, 0.5, 2, out, &rc);
    ASSERT_EQ(rc, 0);
    // At u = 0.5 the curve is halfway from (0, 0, 0) to (1, 1, 0). The values involved are exact
    // in binary, so they are compared for equality.
    const double line[9] = {0.5, 0.5, 0, 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(out[i], line[i]);
    // Weights 1, 2, 1: on [0, 1] w = 1 + u and A = 2u (1, 1, 0), so at u = 0.5
    // X = 2/3, X' = 8/9 and X'' = -2 w' X' / w = -32/27 in x and y.
    std::vector<double> weights = {1, 2, 1};
    // Only the middle pole changes, from (1, 1, 0) to (2, 2, 0), because it is stored multiplied
    // by its weight 2.
    std::vector<double> wpoles = {0, 0, 0, 2, 2, 0, 3, 1, 2};
    BScurve rat = make_curve(2, knots, wpoles, &weights);
    BScveval(&rat, 0.5, 2, out, &rc);
    ASSERT_EQ(rc, 0);
    const double arc[9] = {2.0 / 3, 2.0 / 3, 0, 8.0 / 9, 8.0 / 9, 0, -32.0 / 27, -32.0 / 27, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(out[i], arc[i], 1e-15);
}

// At an interior knot of multiplicity mu, BScveval_b evaluates both sides
// when the degree minus mu is below the derivative count (capped at the
// degree): a cubic at a simple knot is two-sided for three derivatives.
TEST(CurveEval, TwoSidedFlagFollowsTheKnotMultiplicity) {
    // With degree 3, a simple knot leaves 3 - 1 = 2, which is below 3 derivatives but not below 2.
    // A double knot leaves 1, which is below 2 but not below 1. For n = 5 the cap turns the
    // comparison into 1 < 3, so the flag is still set.
    struct Case {
        std::vector<double> knots;
        int32_t n;
        BSboolean two_sided;
    } cases[] = {
        {{0, 0, 0, 0, 1, 2, 2, 2, 2}, 3, TRUE},    {{0, 0, 0, 0, 1, 2, 2, 2, 2}, 2, FALSE},
        {{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 2, TRUE}, {{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 1, FALSE},
        {{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, 5, TRUE},
    };
    for (auto& c : cases) {
        std::vector<double> poles;
        // Nine knots give 5 poles and ten give 6. The pole values are arbitrary: the flag is
        // expected to depend on the knots and n alone, and no point is compared.
        for (std::size_t i = 0; i + 4 < c.knots.size(); ++i)
            poles.insert(poles.end(), {double(i), double(i * i % 5), 1.0});
        BScurve cv = make_curve(4, c.knots, poles, nullptr);
        const double u = 1.0;
        // The start value matches neither expected flag, so a flag that was not written fails the
        // comparison.
        BSboolean flag = -1;
        // Both sides get room for the point and n derivatives, since which of them is filled is
        // decided only inside the call.
        std::vector<double> left(3 * (c.n + 1)), right(3 * (c.n + 1));
        int32_t rc = -99;
        EXPECT_TRUE(BScveval_b(&rc, &cv, &u, &c.n, nullptr, &flag, left.data(), right.data()));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(flag, c.two_sided) << "poles " << cv.num_poles << " n " << c.n;
    }
}

TEST(CurveEval, SpanSearchFailuresAreTracedUnderBSfindspnOnEveryPath) {
    // A NaN parameter (-2) and an active range that runs backwards (-11):
    // the span search fails in the low-derivative evaluators, in BScveval_b
    // and in BScveval's path through it for three derivatives or more.
    std::vector<double> knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    // With order 4 and 5 poles the active range goes from knot 3 to knot 5, here from 3 down to 1.
    std::vector<double> backwards = {0, 0, 0, 3, 1, 1, 1, 1, 1};
    std::vector<double> poles(15, 1.0);
    const struct {
        std::vector<double>* knots;
        double u;
        int32_t rc;
    } searches[] = {{&knots, std::nan(""), -2}, {&backwards, 0.5, -11}};
    double out[3 * 16], right[3 * 16];
    for (const auto& c : searches) {
        BScurve cv = make_curve(4, *c.knots, poles, nullptr);
        // Counts 0 and 2 stay in the low-derivative evaluators, while 3 and 7 pass through
        // BScveval_b. Each pair exercises one path.
        for (int32_t n : {0, 2, 3, 7}) {
            int32_t rc = 0;
            // Empties the trace so that only the next call's entries are compared.
            BSdbginit();
            BScveval(&cv, c.u, n, out, &rc);
            EXPECT_EQ(rc, c.rc) << n;
            // The routine that detects the failure logs first and each caller adds its own name on
            // the way out. The detour through BScveval_b therefore shows as one extra name in the
            // middle.
            EXPECT_EQ(trace(), n >= 3 ? (std::vector<std::string>{"BSfindspn", "BScveval_b", "BScveval"})
                                      : (std::vector<std::string>{"BSfindspn", "BScveval"}))
                << n;
            BSboolean two_sided = FALSE;
            BSdbginit();
            // Called directly, BScveval_b leaves the same two names for each count, because no
            // outer evaluator adds to the trace.
            EXPECT_FALSE(BScveval_b(&rc, &cv, &c.u, &n, nullptr, &two_sided, out, right));
            EXPECT_EQ(rc, c.rc) << n;
            EXPECT_EQ(trace(), (std::vector<std::string>{"BSfindspn", "BScveval_b"})) << n;
        }
    }
    // Leaves an empty trace behind, so that the deliberate failures do not reach a later test.
    BSdbginit();
}

TEST(CurveEval, BadDerivativeCountsAndVanishingDenominatorsAreLoggedPerLevel) {
    std::vector<double> knots = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    std::vector<double> poles(15, 1.0);
    BScurve cv = make_curve(4, knots, poles, nullptr);
    // Has room for 17 rows, enough for the count of 16 that is to be refused.
    double out[3 * 17];
    int32_t rc = 0;
    BSdbginit();
    BScveval(&cv, 0.5, 16, out, &rc);
    EXPECT_EQ(rc, -2);
    // A count that is too high is passed down and refused in BScveval_b, so two levels log it. The
    // negative count below is stopped in BScveval itself and leaves one entry.
    EXPECT_EQ(trace(), (std::vector<std::string>{"BScveval_b", "BScveval"}));
    BSdbginit();
    BScveval(&cv, 0.5, -1, out, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(trace(), (std::vector<std::string>{"BScveval"}));
    BSdbginit();
    BScveval(&cv, std::nan(""), 1, out, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(trace(), (std::vector<std::string>{"BSfindspn", "BScveval"}));
    // A single span whose knots run backwards beyond it: t[4] - t[2] is zero.
    std::vector<double> bad = {0, 0, 0, 1, 0, 1};
    std::vector<double> three(9, 1.0);
    // Three poles of order 3 make a single span, so no span search runs. The trace below therefore
    // starts at the basis function routine and not at BSfindspn.
    BScurve bz = make_curve(3, bad, three, nullptr);
    BSdbginit();
    BScveval(&bz, 0.5, 1, out, &rc);
    EXPECT_EQ(rc, -5);
    EXPECT_EQ(trace(), (std::vector<std::string>{"BSmansf1", "BScveval1", "BScveval"}));
    BSdbginit();
    int32_t n = 3;
    const double u = 0.5;
    BSboolean flag = 0;
    // For n = 3 each side takes 12 doubles, so the right side starts at out + 12. The same zero
    // denominator is reported as -6 on this path, against -5 from the low-derivative evaluators.
    EXPECT_FALSE(BScveval_b(&rc, &bz, &u, &n, nullptr, &flag, out, out + 12));
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(trace(), (std::vector<std::string>{"BSbspl", "BScveval_b"}));
    double N[16];
    // The second argument is the order. Order 1 is refused with the code that the vanishing
    // denominator gave above, while BSmansf0 on the same knots succeeds with order 4.
    BSmansf1(&rc, 1, knots.data(), 3, 0.5, N, N + 1);
    EXPECT_EQ(rc, -5);
    BSmansf0(&rc, 4, knots.data(), 3, 0.5, N);
    EXPECT_EQ(rc, 0);
    std::vector<double> flat = {0, 0, 0, 1, 1, 1, 1, 2};
    BSmansf0(&rc, 4, flat.data(), 3, 1.0, N); // span [t3, t4] is empty
    EXPECT_EQ(rc, -2);
}

// Accepted orders run from 2 to 16 and derivative counts go up to 15. A bad order returns the
// positive code 2, a bad count -2, so the two can be told apart.
TEST(CurveEval, BsplAndBsrsplRejectOrdersAndCountsOutsideTheirArrays) {
    std::vector<double> knots = {0, 0, 1, 1};
    std::vector<double> poles = {0, 0, 0, 1, 0, 0};
    // Rows here have four doubles, x, y, z and a weight slot, unlike the three per row of
    // BScveval.
    double work[4 * 17];
    int16_t order = 1, rational = 0;
    int32_t span = 1, n = 0, rc = 0;
    const double u = 0.5;
    EXPECT_FALSE(BSbspl(&rc, poles.data(), nullptr, knots.data(), &order, &rational, &span, &n, &u, work));
    EXPECT_EQ(rc, 2);
    order = 17;
    EXPECT_FALSE(BSbspl(&rc, poles.data(), nullptr, knots.data(), &order, &rational, &span, &n, &u, work));
    EXPECT_EQ(rc, 2);
    order = 2;
    // The order is valid again before the count is spoiled, so the refusal can only come from the
    // count.
    n = 16;
    EXPECT_FALSE(BSbspl(&rc, poles.data(), nullptr, knots.data(), &order, &rational, &span, &n, &u, work));
    EXPECT_EQ(rc, -2);
    EXPECT_FALSE(BSrspl(&rc, &n, nullptr, work));
    EXPECT_EQ(rc, -2);
    n = 2;
    EXPECT_TRUE(BSbspl(&rc, poles.data(), nullptr, knots.data(), &order, &rational, &span, &n, &u, work));
    // The point (0.5, 0, 0), the first derivative (1, 0, 0) and a zero second derivative, each
    // followed by a zero weight slot because the curve is not rational.
    const double expect[12] = {0.5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_DOUBLE_EQ(work[i], expect[i]);
}

// The polar form at consecutive knots gives the poles; on the diagonal it is
// the curve.
TEST(CurveEval, PolarFormAtConsecutiveKnotsGivesThePoles) {
    std::mt19937 rng(5);
    for (int k : {2, 3, 4, 7, 16}) {
        splinemath_test::RandomCurve c(rng, k, k + 5, false, k - 1);
        BScurve* cv = c.curve();
        const int p = k - 1;
        for (int32_t s = p; s < cv->num_poles; ++s) {
            // A repeated knot makes an empty span, where the differences the polar form divides by
            // can vanish.
            if (cv->knots[s + 1] == cv->knots[s]) continue;
            for (int32_t i = s - p; i <= s; ++i) {
                double out[3];
                int32_t rc = -99;
                // The p arguments are the knots that follow knot i. For order 4 and span 3, i = 0
                // passes knots 1 to 3 and must return pole 0, and i = 3 passes knots 4 to 6 and
                // must return pole 3.
                BScvevpgbnd(3, k, cv->poles, cv->knots, cv->knots + i + 1, s, out, &rc);
                ASSERT_EQ(rc, 0);
                for (int d = 0; d < 3; ++d)
                    EXPECT_NEAR(out[d], cv->poles[3 * i + d], 1e-12) << k << " " << s << " " << i;
            }
            const double u = 0.5 * (cv->knots[s] + cv->knots[s + 1]);
            // With all p arguments equal the polar form lies on its diagonal, so its pole
            // coefficients must match the ordinary basis functions from BSmansf0.
            std::vector<double> args(p, u);
            double N[16], M[16];
            int32_t rc = 0;
            BSpolarnif(k, cv->knots, s, args.data(), N, &rc);
            ASSERT_EQ(rc, 0);
            BSmansf0(&rc, k, cv->knots, s, u, M);
            for (int i = 0; i < k; ++i)
                EXPECT_NEAR(N[i], M[i], 1e-15);
        }
    }
    double N[17];
    int32_t rc = 0;
    // The arrays are long enough for order 17, so the refusal concerns the order and not the data.
    std::vector<double> knots(34, 0.0), args(16, 0.0);
    BSpolarnif(17, knots.data(), 16, args.data(), N, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(CurveEval, BinomialCoefficients) {
    // A refused pair returns the value -1 with code -2. That covers negative input, k > n and
    // results that do not fit in 32 bits: C(33, 16) = 1166803110 fits, whereas C(34, 17) =
    // 2333606220 exceeds 2147483647. C(65536, 2) and C(65537, 2) sit on either side of the same
    // limit.
    struct Case {
        int32_t n, k, value, rc;
    } cases[] = {{20, 3, 1140, 0},
                 {3, 5, -1, -2},
                 {15, 7, 6435, 0},
                 {16, 8, 12870, 0},
                 {33, 16, 1166803110, 0},
                 {34, 17, -1, -2},
                 {100, 50, -1, -2},
                 {2000000000, 1, 2000000000, 0},
                 {2000000000, 1999999999, 2000000000, 0},
                 {-1, 0, -1, -2},
                 {5, -1, -1, -2},
                 {60, 0, 1, 0},
                 {60, 60, 1, 0},
                 {65536, 2, 2147450880, 0},
                 {65537, 2, -1, -2},
                 {120, 5, 190578024, 0},
                 {1000, 3, 166167000, 0}};
    for (const Case& c : cases) {
        int32_t rc = 99;
        EXPECT_EQ(BScomb(&rc, &c.n, &c.k), c.value) << c.n << " " << c.k;
        EXPECT_EQ(rc, c.rc) << c.n << " " << c.k;
    }
    // Compares three sources for rows 0 to 15: the row routine, the table BScnp and BScomb. The
    // table is symmetric, so the larger index acts as n whichever position it takes.
    for (int32_t k = 0; k <= 15; ++k) {
        double row[16];
        int32_t rc = 99;
        ASSERT_TRUE(BSbinomcoef(&rc, &k, row));
        for (int32_t i = 0; i <= k; ++i) {
            EXPECT_EQ(row[i], BScnp[k][i]);
            EXPECT_EQ(BScnp[i][k], BScnp[k][i]);
            int32_t rc2 = 0;
            EXPECT_EQ(BScomb(&rc2, &k, &i), static_cast<int32_t>(row[i]));
        }
    }
    // Row 16 is one past the last row the routine accepts. The buffer still has its 17 entries.
    int32_t k = 16, rc = 0;
    double row[17];
    EXPECT_FALSE(BSbinomcoef(&rc, &k, row));
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(BScnp[3][10], 120.0); // C(10, 3) beyond the diagonal
    BScnptab();
}

TEST(CurveEval, CurvatureDisplayOfASegmentAndOfACircle) {
    // A straight segment of order 3: no curvature, no second points.
    std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    // Evenly spaced collinear poles give the point (2u, 2u, 0), whose second derivative is zero,
    // so the curvature can be compared with exactly 0.
    std::vector<double> seg = {0, 0, 0, 1, 1, 0, 2, 2, 0};
    BScurve line = make_curve(3, knots, seg, nullptr);
    const double u[3] = {0.0, 0.4, 1.0};
    double curv[3], radii[3], pairs[18];
    // A marker value shows which entries the call leaves alone.
    for (double& p : pairs)
        p = 77.0;
    int32_t rc = -99;
    BScvarrevc(&line, 3, u, 5.0, curv, radii, pairs, &rc);
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(curv[i], 0.0);
        // A radius of -1 stands for a straight spot with no centre. Each pair is six doubles, the
        // curve point and then the second point, and here only the first half is written.
        EXPECT_EQ(radii[i], -1.0);
        EXPECT_EQ(pairs[6 * i + 3], 77.0) << "second point written";
        EXPECT_NEAR(pairs[6 * i], 2 * u[i], 1e-15);
    }
    // A quarter circle of radius 2 about (1, 1, 0).
    const double w = std::sqrt(0.5);
    // The unweighted poles are (3, 1), (3, 3) and (1, 3). The middle one is stored multiplied by
    // w.
    std::vector<double> arc = {3, 1, 0, 3 * w, 3 * w, 0, 1, 3, 0};
    std::vector<double> weights = {1, w, 1};
    BScurve circle = make_curve(3, knots, arc, &weights);
    // The length 10 exceeds the radius and is cut to 2, so the second point lands on the centre.
    // The length 1 goes halfway: from (3, 1) at u = 0 to (2, 1).
    for (double len : {10.0, 1.0}) {
        BScvarrevc(&circle, 3, u, len, curv, radii, pairs, &rc);
        ASSERT_EQ(rc, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(curv[i], 0.5, 1e-12);
            EXPECT_NEAR(radii[i], 2.0, 1e-12);
            // The second point moves towards the centre by min(len, R).
            const double f = std::min(len, 2.0) / 2.0;
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(pairs[6 * i + 3 + c], pairs[6 * i + c] + f * (1.0 - pairs[6 * i + c]), 1e-12);
        }
    }
    std::vector<double> two = {0, 0, 0, 1, 0, 0};
    std::vector<double> k2 = {0, 0, 1, 1};
    BScurve lin = make_curve(2, k2, two, nullptr);
    // A curve of order 2 is refused for this display.
    BScvarrevc(&lin, 3, u, 1.0, curv, radii, pairs, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(CurveEval, TangentDisplayAndWeightsOfNonRationalCurves) {
    std::vector<double> knots = {0, 0, 1, 1};
    std::vector<double> seg = {1, 1, 1, 4, 5, 1};
    std::vector<double> junk = {9, 9};
    BScurve cv = make_curve(2, knots, seg, nullptr);
    cv.weights = junk.data(); // a stale array on a non-rational curve is dropped
    const double u[2] = {0.0, 0.5};
    double pairs[12];
    int32_t rc = -99;
    BScvarrevt(&cv, u, 2, 2.0, pairs, &rc);
    ASSERT_EQ(rc, 0);
    // The evaluator changes the caller's record: the stale pointer is cleared, not merely ignored.
    EXPECT_EQ(cv.weights, nullptr);
    // The direction (3, 4, 0) has length 5, so a tangent of length 2 adds (1.2, 1.6, 0) to the
    // curve point. The points are (1, 1, 1) at u = 0 and (2.5, 3, 1) at u = 0.5.
    const double expect[12] = {1, 1, 1, 1 + 1.2, 1 + 1.6, 1, 2.5, 3, 1, 2.5 + 1.2, 3 + 1.6, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(pairs[i], expect[i], 1e-14);
    double out[9];
    BScvarreval(&rc, &cv, u, 2, 3, out);
    EXPECT_EQ(rc, -2);
}

TEST(CurveEval, NodePointsAreTheCurveAtTheNodes) {
    std::vector<double> knots = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    std::vector<double> poles = {0, 0, 0, 1, 2, 0, 2, 2, 1, 3, 0, 1, 4, 1, 0, 5, 0, 0};
    BScurve cv = make_curve(4, knots, poles, nullptr);
    int32_t count = 0, rc = -99;
    double params[16], points[48];
    BScvnodpts(&cv, 1, &count, params, points, &rc);
    ASSERT_EQ(rc, 0);
    // A node is the mean of the three knots after knot i: 0, 1/3, 1, 2, 8/3 and 3. The argument 1
    // adds one point midway between neighbours, such as 1/6 and 1.5, which makes 6 + 5 = 11.
    const double nodes[11] = {0, 1.0 / 6, 1.0 / 3, 2.0 / 3, 1, 1.5, 2, 7.0 / 3, 8.0 / 3, 17.0 / 6, 3};
    ASSERT_EQ(count, 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_NEAR(params[i], nodes[i], 1e-15);
        double p[3];
        BScveval(&cv, params[i], 0, p, &rc);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(points[3 * i + c], p[c], 1e-14);
    }
    // The record is spoiled only after the good result has been checked. Order 1 returns the
    // positive code 2.
    cv.order = 1;
    BScvnodpts(&cv, 1, &count, params, points, &rc);
    EXPECT_EQ(rc, 2);
}

} // namespace
