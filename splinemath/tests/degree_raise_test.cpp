// Degree raising: the point set is kept, every multiplicity grows by the
// raise, the knots and poles agree with SISL's s1750, and a refused or
// equal degree leaves the record alone.
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <random>
#include <string>
#include <vector>

using namespace splinemath_test;

namespace {

// The curves span a few units with weights in [0.3, 3]; the polar form sums
// at most 16 terms of that size, so rounding stays a few hundred ulps.
constexpr double kTol = 1e-12;

// Run-length encodes the knot vector as (value, count) pairs, so {0,0,0,1,2,2,2} gives (0,3),
// (1,1), (2,3). Values are compared exactly: a knot that moved by a single rounding would start a
// run of its own.
std::vector<std::pair<double, int>> multiplicities(const BScurve* cv) {
    std::vector<std::pair<double, int>> out;
    for (int i = 0; i < cv->num_knots; ++i) {
        if (!out.empty() && out.back().first == cv->knots[i])
            ++out.back().second;
        else
            out.push_back({cv->knots[i], 1});
    }
    return out;
}

// The order is the degree plus one, and raise counts the degrees added to it, not the target
// degree.
struct RaiseCase {
    int order, poles, max_mult;
    bool rational;
    int raise;
};

// Instantiated tests register as Curves/DegreeRaise, so this fixture does not clash with the plain
// TEST cases below that use the bare name.
class DegreeRaise : public ::testing::TestWithParam<RaiseCase> {};

TEST_P(DegreeRaise, KeepsThePointsRaisesMultiplicitiesAndAgreesWithSisl) {
    const RaiseCase c = GetParam();
    // The seed depends on the case, which keeps each curve reproducible: {2, 5, 1, false, 1} gives
    // 500 + 34 + 5 + 1 = 540.
    std::mt19937 rng(500 + c.order * 17 + c.poles + c.raise);
    const CurveData d = random_curve_data(rng, c.order, c.poles, c.rational, c.max_mult);
    OwnedCurve cv(c.order, d.knots, d.cartesian, d.weights);
    // The active range runs from knot order - 1 to the knot indexed by the pole count, e.g.
    // knots[3] to knots[12] for order 4 with 12 poles. It is read from the input data because the
    // raise rewrites the record's own knots.
    const double a = d.knots[c.order - 1], b = d.knots[c.poles];
    const std::vector<double> before = curve_samples(cv.get(), a, b);
    const auto mult_before = multiplicities(cv.get());
    // The SISL copy has to be taken before the raise, which changes the record in place.
    SISLCurve* s = to_sisl(cv.get());
    SISLCurve* raised = nullptr;
    int stat = 0;
    // SISL takes the target order while BSupthe_deg takes the target degree: for order 4 raised by
    // 2 they receive 6 and 5.
    s1750(s, c.order + c.raise, &raised, &stat);
    ASSERT_GE(stat, 0);
    const auto tols = tolerance_table();

    // A start value that is not an expected code shows that the call really writes its result.
    int32_t rc = -99;
    const int16_t q = static_cast<int16_t>(c.order - 1 + c.raise);
    ASSERT_TRUE(BSupthe_deg(&rc, cv.get(), &q));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(tolerance_table(), tols);
    EXPECT_EQ(cv->order, q + 1);
    EXPECT_EQ(cv->num_knots, cv->order + cv->num_poles);
    EXPECT_EQ(cv->non_uniform, TRUE);
    EXPECT_LT(max_abs_diff(curve_samples(cv.get(), a, b), before), kTol);

    const auto mult_after = multiplicities(cv.get());
    // Fatal on mismatch, since the loop below indexes both lists by the old size.
    ASSERT_EQ(mult_after.size(), mult_before.size());
    for (size_t i = 0; i < mult_before.size(); ++i) {
        EXPECT_EQ(mult_after[i].first, mult_before[i].first);
        // Degree p with multiplicity m is C^(p-m) at a knot, so both must grow together. A simple
        // knot of a cubic raised by 2 has multiplicity 3 in degree 5 and stays C2.
        EXPECT_EQ(mult_after[i].second, mult_before[i].second + c.raise) << "value " << mult_before[i].first;
    }

    ASSERT_EQ(cv->num_poles, raised->in);
    ASSERT_EQ(cv->order, raised->ik);
    for (int i = 0; i < cv->num_knots; ++i)
        EXPECT_NEAR(cv->knots[i], raised->et[i], kTol) << i;
    // SISL stores rational coefficients as (wx, wy, wz, w) with stride 4. The poles are compared
    // without dividing by w, so the record's poles must be premultiplied by their weights too.
    const int dim = c.rational ? 4 : 3;
    const double* coef = c.rational ? raised->rcoef : raised->ecoef;
    for (int i = 0; i < cv->num_poles; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(cv->poles[3 * i + k], coef[dim * i + k], kTol) << i;
        if (c.rational) {
            EXPECT_NEAR(cv->weights[i], coef[dim * i + 3], kTol) << i;
        }
    }
    freeCurve(raised);
    freeCurve(s);
}

INSTANTIATE_TEST_SUITE_P(Curves, DegreeRaise,
                         ::testing::Values(RaiseCase{2, 5, 1, false, 1}, RaiseCase{3, 8, 2, false, 2},
                                           RaiseCase{4, 12, 3, false, 1}, RaiseCase{4, 12, 2, true, 2},
                                           RaiseCase{3, 6, 1, true, 4}, RaiseCase{5, 9, 4, true, 1},
                                           RaiseCase{4, 50, 1, false, 2}, RaiseCase{6, 10, 2, true, 9}),
                         [](const ::testing::TestParamInfo<RaiseCase>& i) {
                             const RaiseCase& c = i.param;
                             // GoogleTest needs unique names of letters, digits and underscores;
                             // the two cases with order 4 and 12 poles differ here by
                             // multiplicity, weights and raise.
                             return "order" + std::to_string(c.order) + "_poles" + std::to_string(c.poles) +
                                    "_mult" + std::to_string(c.max_mult) + (c.rational ? "_rational" : "") +
                                    "_up" + std::to_string(c.raise);
                         });

TEST(DegreeRaise, LineBecomesTheQuadraticThroughItsMidpoint) {
    OwnedCurve cv(2, {0, 0, 1, 1}, {1, 2, 3, 5, -2, 7});
    int32_t rc = 0;
    const int16_t q = 2;
    ASSERT_TRUE(BSupthe_deg(&rc, cv.get(), &q));
    EXPECT_EQ(std::vector<double>(cv->knots, cv->knots + cv->num_knots),
              (std::vector<double>{0, 0, 0, 1, 1, 1}));
    // The midpoint of 1 and 5 and of the other pairs is exact in binary.
    EXPECT_EQ(std::vector<double>(cv->poles, cv->poles + 3 * cv->num_poles),
              (std::vector<double>{1, 2, 3, 3, 0, 5, 5, -2, 7}));
}

TEST(DegreeRaise, CubicWithOneSimpleKnotGainsTwoPoles) {
    OwnedCurve cv(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 2, 0, 2, 2, 1, 3, 0, 0, 4, 1, 1});
    int32_t rc = 0;
    const int16_t q = 4;
    ASSERT_TRUE(BSupthe_deg(&rc, cv.get(), &q));
    // Three distinct knots gain one each, so 9 knots become 12, and 12 minus the new order 5
    // leaves 7 poles. Each of the two spans adds one pole.
    EXPECT_EQ(cv->num_poles, 7);
    EXPECT_EQ(std::vector<double>(cv->knots, cv->knots + cv->num_knots),
              (std::vector<double>{0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2}));
}

TEST(DegreeRaise, RationalCurveKeepsItsEndWeights) {
    std::mt19937 rng(77);
    const CurveData d = random_curve_data(rng, 3, 7, true, 2);
    OwnedCurve cv(3, d.knots, d.cartesian, d.weights);
    // Both end weights are saved first, because after the raise index 6 is no longer the last
    // pole.
    const double w0 = cv->weights[0], wn = cv->weights[6];
    int32_t rc = 0;
    const int16_t q = 5;
    ASSERT_TRUE(BSupthe_deg(&rc, cv.get(), &q));
    EXPECT_EQ(cv->weights[cv->num_poles - 1], wn); // copied
    EXPECT_NEAR(cv->weights[0], w0, kTol);         // recomputed from the polar form
    EXPECT_EQ(cv->poles[0], d.cartesian[0] * w0);  // the clamped curve's first pole
}

TEST(DegreeRaise, UnclampedCurveIsClampedFirst) {
    // Uniform knots: the active range [3, 5] of a periodic-looking cubic.
    OwnedCurve cv(4, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 1, 3, 0, 3, 4, 1, 5, 1, 2, 6, -1, 0});
    cv->periodic = TRUE;
    // With order 4 and 5 poles the active range is knots[3] to knots[5]; clamping cuts the curve
    // to it, so only this range can be compared.
    const std::vector<double> before = curve_samples(cv.get(), 3, 5);
    int32_t rc = 0;
    const int16_t q = 4;
    ASSERT_TRUE(BSupthe_deg(&rc, cv.get(), &q));
    EXPECT_EQ(cv->periodic, FALSE);
    EXPECT_EQ(cv->knots[0], 3.0);
    EXPECT_EQ(cv->knots[cv->num_knots - 1], 5.0);
    EXPECT_LT(max_abs_diff(curve_samples(cv.get(), 3, 5), before), kTol);
}

TEST(DegreeRaise, RoomGivenKeepsTheArrays) {
    std::mt19937 rng(5);
    const CurveData d = random_curve_data(rng, 4, 9, true, 2);
    // Six spans at most, raised by 3, need up to 9 + 18 = 27 poles and 27 + 7 = 34 knots, which
    // fits in 40.
    OwnedCurve cv(4, d.knots, d.cartesian, d.weights, 40);
    // The addresses are kept to show that the raise worked within the existing arrays instead of
    // replacing them.
    const double *poles = cv->poles, *knots = cv->knots, *weights = cv->weights;
    const std::vector<double> before = curve_samples(cv.get(), d.knots[3], d.knots[9]);
    int32_t rc = 0;
    const int16_t q = 6, room = 1;
    ASSERT_TRUE(BSupthedegr(&rc, cv.get(), &q, &room));
    EXPECT_EQ(cv->poles, poles);
    EXPECT_EQ(cv->knots, knots);
    EXPECT_EQ(cv->weights, weights);
    EXPECT_LT(max_abs_diff(curve_samples(cv.get(), d.knots[3], d.knots[9]), before), kTol);
}

TEST(DegreeRaise, EqualOrRefusedDegreeLeavesTheRecordAlone) {
    // Unclamped, so that any clamping would show.
    OwnedCurve cv(3, {0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 1, 2, 0, 3, 1, 1, 4, 0, 2});
    const CurveSnapshot snap(cv.get());
    const auto tols = tolerance_table();
    struct Case {
        int16_t degree;
        BSboolean result;
        int32_t code;
    };
    // The curve has degree 2, so 2 succeeds with nothing to do and 1 would lower it. Degree 15 is
    // accepted in ToDegreeFifteen, which makes 16 the first one too high.
    for (const Case& c : {Case{2, TRUE, 0}, Case{1, FALSE, -2}, Case{16, FALSE, 2}, Case{300, FALSE, 2}}) {
        BSdbginit();
        int32_t rc = -99;
        EXPECT_EQ(BSupthe_deg(&rc, cv.get(), &c.degree), c.result) << c.degree;
        EXPECT_EQ(rc, c.code) << c.degree;
        snap.expect_same(cv.get());
        EXPECT_EQ(tolerance_table(), tols);
        // A refusal is traced from the inner routine outwards, while success leaves the trace
        // empty.
        const std::vector<std::string> trace =
            c.code ? std::vector<std::string>{"BSupthedegr", "BSupthe_deg"} : std::vector<std::string>{};
        EXPECT_EQ(trace_names(), trace) << c.degree;
    }
}

TEST(DegreeRaise, ToDegreeFifteen) {
    std::mt19937 rng(15);
    const CurveData d = random_curve_data(rng, 3, 5, true, 2);
    OwnedCurve cv(3, d.knots, d.cartesian, d.weights);
    const std::vector<double> before = curve_samples(cv.get(), d.knots[2], d.knots[5]);
    int32_t rc = 0;
    const int16_t q = 15;
    ASSERT_TRUE(BSupthe_deg(&rc, cv.get(), &q));
    EXPECT_EQ(cv->order, 16);
    EXPECT_LT(max_abs_diff(curve_samples(cv.get(), d.knots[2], d.knots[5]), before), kTol);
}

TEST(SymmetricFunctions, RowsHoldTheCoefficientsOfTheProducts) {
    const double v[4] = {0.5, -2.0, 3.0, 0.25};
    double table[25];
    // The filler makes entries that the routine never writes recognisable.
    std::fill(table, table + 25, -7.0);
    int32_t rc = -99;
    const int16_t n = 4;
    EXPECT_TRUE(BSgensym(&rc, &n, v, table));
    EXPECT_EQ(rc, 0);
    // Row i: the coefficients of (1 + v0 x) .. (1 + v(i-1) x), all exact in
    // binary; above entry i + 1 nothing is written.
    std::vector<double> poly{1.0};
    for (int i = 0; i <= 4; ++i) {
        for (int k = 0; k <= i; ++k)
            EXPECT_EQ(table[5 * i + k], poly[k]) << i << "," << k;
        if (i < 4) {
            // One zero follows the diagonal in every row but the last, which has no column left
            // for it.
            EXPECT_EQ(table[5 * i + i + 1], 0.0);
        }
        for (int k = i + 2; k <= 4; ++k)
            EXPECT_EQ(table[5 * i + k], -7.0);
        if (i < 4) {
            poly.push_back(0.0);
            // Runs downwards so that poly[k - 1] still holds the previous product's coefficient.
            // After 0.5 the row is {1, 0.5}, and after -2 it is {1, -1.5, -1}.
            for (int k = i + 1; k >= 1; --k)
                poly[k] += v[i] * poly[k - 1];
        }
    }
}

} // namespace
