// Bezier and power forms: conversions checked against closed forms, the
// curve itself (BScveval) and SISL's Bezier conversion.
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Values are of order 1 to 10 and the conversions are short sums of
// products: 1e-12 is far above their rounding and far below any real fault.
constexpr double kTol = 1e-12;

// Evaluates a polynomial with the constant term first. The loop tests i before decrementing it, so
// the unsigned index stops at zero, and an empty list gives 0. For {1, 3, -12, 12} at t = 1 the
// value runs 12, 0, 3, 4.
double horner(const std::vector<double>& a, double t) {
    double v = 0.0;
    for (size_t i = a.size(); i-- > 0;)
        v = v * t + a[i];
    return v;
}

TEST(BezierToPower, ScalarClosedForms) {
    struct Case {
        // power lists coefficients from the constant term up. For the cubic 1, 2, -1, 4 they are
        // 1, then 3 * (2 - 1) = 3, then 3 * (1 - 4 - 1) = -12, then -1 + 6 + 3 + 4 = 12.
        std::vector<double> bez, power;
    } cases[] = {{{0, 0, 1}, {0, 0, 1}},
                 {{1, 1, 1}, {1, 0, 0}},
                 {{5}, {5}},
                 {{0, 1}, {0, 1}},
                 // (1 - t)^3 + 2 * 3t(1 - t)^2 ... expanded by hand
                 {{1, 2, -1, 4}, {1, 3, -12, 12}}};
    for (const Case& c : cases) {
        std::vector<double> out(c.bez.size());
        // The first argument is the degree, one less than the number of coefficients, so the
        // single value 5 is converted as degree 0.
        BSbeztocan(static_cast<int32_t>(c.bez.size()) - 1, c.bez.data(), out.data());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.power[i], kTol) << i;
    }
    // Two polynomials converted independently, in place.
    std::vector<double> two{0, 0, 1, 1, 1, 1};
    // The six values are two quadratics back to back: t^2 and the constant 1. Input and output are
    // the same buffer, so a coefficient overwritten too early would show up here.
    BSbeztocan1(2, 2, two.data(), two.data());
    EXPECT_EQ(two, (std::vector<double>{0, 0, 1, 1, 0, 0}));
}

TEST(BezierToPower, HomogeneousPointsMatchTheScalarForm) {
    std::mt19937 rng(60);
    std::uniform_real_distribution<double> v(-3, 3);
    for (int16_t n : {1, 3, 6}) {
        // Points are interleaved, four doubles each, and degree n has n + 1 of them.
        std::vector<double> bez(4 * (n + 1)), power(4 * (n + 1));
        for (double& x : bez)
            x = v(rng);
        int32_t rc = 0;
        EXPECT_TRUE(BScbzpr(&rc, &n, bez.data(), power.data()));
        // Pulls one coordinate out of the interleaved points and converts it with the scalar
        // routine, which the test above checks against closed forms.
        for (int c = 0; c < 4; ++c) {
            std::vector<double> b, a(n + 1);
            for (int i = 0; i <= n; ++i)
                b.push_back(bez[4 * i + c]);
            BSbeztocan(n, b.data(), a.data());
            for (int i = 0; i <= n; ++i)
                EXPECT_NEAR(power[4 * i + c], a[i], kTol);
        }
    }
    // Degree 0 is refused here with an error code, although the scalar routine accepts it.
    const int16_t zero = 0;
    double dummy[4] = {};
    int32_t rc = 0;
    EXPECT_FALSE(BScbzpr(&rc, &zero, dummy, dummy));
    EXPECT_EQ(rc, BSINVORDER);
}

// The power form of every span, evaluated by Horner, is the curve.
TEST(SpanPower, HornerOfEverySpanEqualsTheCurve) {
    for (bool rational : {false, true}) {
        for (int order : {2, 4, 7}) {
            std::mt19937 rng(61 + order + rational);
            const CurveData d = random_curve_data(rng, order, order + 4, rational, order - 1);
            OwnedCurve cv(order, d.knots, d.cartesian, d.weights);
            // With order + 4 poles the spans that carry the curve start at knots order - 1 to
            // order + 3.
            for (int32_t s = order - 1; s < order + 4; ++s) {
                // A repeated knot gives a span of zero length, which has no power form to compare.
                if (cv->knots[s + 1] == cv->knots[s]) continue;
                // The outputs start with values the checks below reject, so a call that leaves
                // them unwritten fails.
                BSboolean degenerate = TRUE;
                int16_t count = -1;
                double coefs[4 * 16];
                int32_t rc = 0;
                ASSERT_TRUE(BSspnpow01(&rc, cv.get(), &s, &degenerate, &count, coefs));
                EXPECT_FALSE(degenerate);
                ASSERT_EQ(count, order);
                std::vector<double> a[4];
                for (int i = 0; i < order; ++i)
                    for (int c = 0; c < 4; ++c)
                        a[c].push_back(coefs[4 * i + c]);
                // The power form runs over a local parameter from 0 to 1, mapped onto the span for
                // BScveval. On a span from 2 to 4, t = 0.5 is parameter 3.
                const double t0 = cv->knots[s], t1 = cv->knots[s + 1];
                for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
                    double p[3];
                    BScveval(cv.get(), t0 + t * (t1 - t0), 0, p, &rc);
                    // The coordinates are homogeneous, so the three sums are divided by the
                    // fourth, for polynomial curves too.
                    const double w = horner(a[3], t);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_NEAR(horner(a[c], t) / w, p[c], kTol) << s << " " << t;
                }
            }
        }
    }
}

TEST(SpanPower, DegenerateAndOutOfRangeSpans) {
    // Knots 3 and 4 differ by 1e-15: unequal as doubles, yet close enough for the span between
    // them to count as degenerate.
    const std::vector<double> knots{0, 0, 0, 1, 1 + 1e-15, 2, 2, 2};
    const std::vector<double> poles{0, 0, 0, 1, 1, 0, 2, 0, 1, 3, 1, 1, 4, 0, 0};
    OwnedCurve cv(3, knots, poles);
    int32_t rc = 0, s = 3;
    BSboolean degenerate = FALSE;
    int16_t count = 9;
    double coefs[12];
    // A degenerate span is not an error: the call succeeds, sets the flag and reports no
    // coefficients.
    EXPECT_TRUE(BSspnpow01(&rc, cv.get(), &s, &degenerate, &count, coefs));
    EXPECT_TRUE(degenerate);
    EXPECT_EQ(count, 0);
    // Order 3 with five poles has spans 2 to 4, so 1 and 5 lie just outside on either side.
    for (int32_t bad : {1, 5}) {
        EXPECT_FALSE(BSspnpow01(&rc, cv.get(), &bad, &degenerate, &count, coefs));
        EXPECT_EQ(rc, BSINARG);
    }
}

// The diagonal and the last row of the triangle are the two halves: each
// traces the original span on its own piece.
TEST(DeCasteljau, HalvesTraceTheOriginalSpan) {
    for (bool rational : {false, true}) {
        std::mt19937 rng(70 + rational);
        // Five poles of order 5 form a single Bezier span.
        CurveData d = random_curve_data(rng, 5, 5, rational);
        // Moves the span away from a start at 0 and doubles its length, so using u directly as a
        // ratio would give wrong halves.
        for (double& t : d.knots)
            t = t * 2 + 1; // span [1, 1 + 2 * length]
        OwnedCurve cv(5, d.knots, d.cartesian, d.weights);
        const double a = cv->knots[4], b = cv->knots[5], u = a + 0.3 * (b - a);
        double P[16][16][3], W[16][16];
        int32_t rc = 0;
        ASSERT_TRUE(BSdcastelj(&rc, cv.get(), &u, P, W));
        std::vector<double> left, right, lw, rw;
        for (int i = 0; i < 5; ++i) {
            // The diagonal gives the left half from its start up to u. The last row, read
            // backwards from P[4][4], gives the right half from u to the end, so both halves share
            // the point at u.
            left.insert(left.end(), P[i][i], P[i][i] + 3);
            right.insert(right.end(), P[4][4 - i], P[4][4 - i] + 3);
            lw.push_back(W[i][i]);
            rw.push_back(W[4][4 - i]);
        }
        // Both pieces as weighted Bezier curves on their own ranges.
        auto piece = [&](std::vector<double> p, const std::vector<double>& w, double lo, double hi) {
            std::vector<double> cart(p), knots(5, lo);
            knots.insert(knots.end(), 5, hi);
            // The triangle holds weighted points in the rational case, while OwnedCurve is given
            // Cartesian poles as elsewhere in these tests. Entry i belongs to pole i / 3, so entry
            // 7 is divided by weight 2.
            if (rational)
                for (int i = 0; i < 15; ++i)
                    cart[i] /= w[i / 3];
            return std::make_unique<OwnedCurve>(5, knots, cart, rational ? w : std::vector<double>{});
        };
        auto l = piece(left, lw, a, u);
        auto r = piece(right, rw, u, b);
        // Each half keeps the parameter range of its piece, so both curves can be sampled at the
        // same parameters without remapping.
        EXPECT_LE(max_abs_diff(curve_samples(l->get(), a, u), curve_samples(cv.get(), a, u)), kTol);
        EXPECT_LE(max_abs_diff(curve_samples(r->get(), u, b), curve_samples(cv.get(), u, b)), kTol);
    }
}

TEST(DeCasteljau, QuadraticMidpointAndRefusals) {
    const std::vector<double> knots{0, 0, 0, 2, 2, 2};
    const std::vector<double> poles{0, 0, 0, 1, 2, 0, 2, 0, 0};
    OwnedCurve quad(3, knots, poles);
    const double mid = 1.0;
    double P[16][16][3];
    int32_t rc = 0;
    // A polynomial curve needs no weight triangle, so null is accepted for it. Parameter 1 is the
    // middle of [0, 2], where y is 0.5 * 2 = 1 and x is 0.25 * 0 + 0.5 * 1 + 0.25 * 2 = 1.
    ASSERT_TRUE(BSdcastelj(&rc, quad.get(), &mid, P, nullptr));
    EXPECT_NEAR(P[2][2][0], 1.0, kTol);
    EXPECT_NEAR(P[2][2][1], 1.0, kTol);

    const std::vector<double> two_spans{0, 0, 0, 1, 2, 2, 2};
    OwnedCurve cv(3, two_spans, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0});
    // An interior knot makes two spans, and the subdivision takes curves of exactly one.
    EXPECT_FALSE(BSdcastelj(&rc, cv.get(), &mid, P, nullptr));
    EXPECT_EQ(rc, BSINARG);

    // A zero-length span has no parameter ratio: refused, no NaN.
    OwnedCurve flat(3, {1, 1, 1, 1, 1, 1}, poles);
    EXPECT_FALSE(BSdcastelj(&rc, flat.get(), &mid, P, nullptr));
    EXPECT_EQ(rc, BSINARG);

    // A weight that drops below the knot tolerance on the way.
    OwnedCurve low(3, knots, poles, {1.0, -1.0, 1.0});
    double W[16][16];
    // At the middle the first step blends the weights 1 and -1 to 0, so the points of that level
    // cannot be divided by their weight.
    EXPECT_FALSE(BSdcastelj(&rc, low.get(), &mid, P, W));
    EXPECT_EQ(rc, BSFAIL);
}

// Coordinate-major arrays of a curve's Cartesian poles.
std::vector<double> by_coordinate(const CurveData& d) {
    // Entry c * n + i is coordinate c of pole i: the poles (1, 2, 3) and (4, 5, 6) become 1, 4, 2,
    // 5, 3, 6.
    const size_t n = d.cartesian.size() / 3;
    std::vector<double> out(3 * n);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            out[c * n + i] = d.cartesian[3 * i + c];
    return out;
}

TEST(PiecewiseBezier, AgreesWithSisl) {
    for (int order : {2, 3, 4, 6}) {
        std::mt19937 rng(80 + order);
        const CurveData d = random_curve_data(rng, order, order + 6, false, order - 1);
        OwnedCurve cv(order, d.knots, d.cartesian);
        SISLCurve* s = to_sisl(cv.get());
        SISLCurve* bez = nullptr;
        int stat = 0;
        s1730(s, &bez, &stat);
        ASSERT_GE(stat, 0);
        // SISL stores every segment with its own full set of poles, so its pole count divided by
        // the order is the number of segments.
        const int p = order - 1, segments = bez->in / order;
        // order + 6 poles leave six interior knots, hence at most seven segments and 7 * p + 1
        // poles for each coordinate.
        std::vector<double> out(3 * (6 * p + p + 1));
        int32_t count = 0, rc = 0;
        const std::vector<double> poles = by_coordinate(d);
        BSbstobez(p, 3, static_cast<int32_t>(d.knots.size()), d.knots.data(), poles.data(), &count,
                  out.data(), &rc);
        ASSERT_EQ(rc, 0);
        // Neighbouring segments share their joint pole here, while SISL stores it twice. That is
        // why segment g starts at g * p in out but at g * order in ecoef.
        ASSERT_EQ(count, segments * p + 1);
        for (int g = 0; g < segments; ++g)
            for (int i = 0; i <= p; ++i)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(out[c * count + g * p + i], bez->ecoef[3 * (g * order + i) + c], kTol);
        freeCurve(bez);
        freeCurve(s);
    }
}

TEST(PiecewiseBezier, SimpleTripleAndQuadrupleInteriorKnots) {
    std::vector<double> coords(3 * 7);
    for (int i = 0; i < 21; ++i)
        coords[i] = std::sin(1.7 * i);
    // Nine knots of degree 3 mean five poles for each coordinate, and the two segments come out as
    // 2 * 3 + 1 = 7.
    const std::vector<double> simple{0, 0, 0, 0, 1, 2, 2, 2, 2};
    std::vector<double> out(3 * 7);
    int32_t count = 0, rc = 0;
    BSbstobez(3, 3, 9, simple.data(), coords.data(), &count, out.data(), &rc); // 5 poles a coordinate
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(count, 7);

    // A triple knot already splits a cubic into Bezier pieces, so the poles must pass through
    // unchanged.
    const std::vector<double> triple{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    BSbstobez(3, 3, 11, triple.data(), coords.data(), &count, out.data(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(out, coords);

    // With four equal interior knots the two pieces need not meet, so there is no joint pole to
    // share and the call is refused.
    const std::vector<double> quadruple{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    std::vector<double> eight(3 * 8, 1.0), room(3 * 13, 0.0);
    BSdbginit();
    BSbstobez(3, 3, 12, quadruple.data(), eight.data(), &count, room.data(), &rc);
    EXPECT_EQ(rc, BSINARG);
    // The refusal must leave exactly one entry in the trace, under the routine's own name.
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSbstobez"});
}

} // namespace
