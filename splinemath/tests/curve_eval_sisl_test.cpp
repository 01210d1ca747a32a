// Curve evaluation against SISL on random non-rational and rational curves
// of orders 2 to 16 with multiple knots: at random parameters and exactly at
// every knot, for every derivative count below 16.
#include "support/random_curve.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::RandomCurve;

// SISL's point and n derivatives: right-hand values (s1221) or left-hand
// values (s1227).
std::vector<double> sisl_eval(SISLCurve* c, int n, double u, bool left) {
    // The point comes first and then each derivative, three coordinates apiece, so n = 2 fills 9
    // doubles and derivative d starts at index 3 * d.
    std::vector<double> out(3 * (n + 1));
    // SISL uses leftknot as a hint for its knot search and updates it; starting from 0 on each
    // call keeps results independent of earlier calls.
    int leftknot = 0, stat = 0;
    if (left)
        s1227(c, n, u, &leftknot, out.data(), &stat);
    else
        s1221(c, n, u, &leftknot, out.data(), &stat);
    // A failure is recorded but does not stop the caller, which still receives a vector of full
    // length to compare against.
    EXPECT_GE(stat, 0) << "SISL failed at u = " << u;
    return out;
}

// Agreement to 1e-12 relative to each derivative's size (at least 1): both
// sides sum the same basis with rounding errors near 1e-15 of the terms, and
// the derivative sizes of these curves keep cancellation well below 1e3.
void expect_agree(const double* ours, const std::vector<double>& ref, int n, const std::string& where) {
    for (int d = 0; d <= n; ++d) {
        const double* r = ref.data() + 3 * d;
        // The length of the whole vector sets the tolerance for its three coordinates: a
        // derivative of length 5000 may differ by 5e-9, while one of length 0.01 is still held to
        // 1e-12. A small coordinate of a long vector is therefore not held to its own size.
        const double scale = std::max(1.0, std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]));
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(ours[3 * d + c], r[c], 1e-12 * scale)
                << where << " derivative " << d << " coordinate " << c;
    }
}

// A test parameter with what is needed to pick the reference side. Interior knots and the end are
// compared with left-hand values; the start and the random parameters have both flags false and
// use right-hand values, as there is no span to the left of the start.
struct Sample {
    double u;
    int mult;      // multiplicity of the knot at u, 0 when u is not a knot
    bool interior; // u is an interior knot
    bool at_end;   // u is the end of the range
};

// Builds the random curves once and shares them between the tests of the suite, which read them
// through curves_. Each test seeds its own generator for the sample parameters, so its samples do
// not depend on which other tests ran.
class CurveSet : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The seed is fixed and one generator feeds all the curves, so adding or reordering a draw
        // changes every curve built after it.
        std::mt19937 rng(20261221);
        curves_ = new std::vector<std::unique_ptr<RandomCurve>>;
        // Orders 2 to 16, both kinds and three repetitions give 90 curves.
        for (int k = 2; k <= 16; ++k)
            for (int rational = 0; rational <= 1; ++rational)
                for (int rep = 0; rep < 3; ++rep) {
                    // The pole count is never below the order: order 4 gets 4 to 14 poles.
                    const int n = k + std::uniform_int_distribution<int>(0, 10)(rng);
                    curves_->push_back(std::make_unique<RandomCurve>(rng, k, n, rational != 0, k - 1));
                }
    }
    static void TearDownTestSuite() {
        // Frees the vector and, through its unique_ptrs, the curves.
        delete curves_;
        curves_ = nullptr;
    }

    // Takes four random parameters followed by each distinct knot once, so the result is not
    // sorted. It advances rng, and a second call on the same curve gives other random parameters.
    static std::vector<Sample> samples(RandomCurve& c, std::mt19937& rng) {
        std::vector<Sample> out;
        std::uniform_real_distribution<double> pick(c.start(), c.end());
        for (int i = 0; i < 4; ++i)
            out.push_back({pick(rng), 0, false, false});
        const auto ks = c.distinct_knots();
        // With three distinct knots, i = 0 sets neither flag, i = 1 is interior and i = 2 is
        // at_end. A curve with only its two end knots yields no interior sample.
        for (std::size_t i = 0; i < ks.size(); ++i)
            out.push_back({ks[i].first, ks[i].second, i > 0 && i + 1 < ks.size(), i + 1 == ks.size()});
        return out;
    }

    // Owned by the suite and valid only between SetUpTestSuite and TearDownTestSuite.
    static std::vector<std::unique_ptr<RandomCurve>>* curves_;
};

std::vector<std::unique_ptr<RandomCurve>>* CurveSet::curves_ = nullptr;

std::string describe(const BScurve* cv, const Sample& s, int n) {
    return "order " + std::to_string(cv->order) + (cv->rational ? " rational" : "") + " poles " +
           std::to_string(cv->num_poles) + " u " + std::to_string(s.u) + " n " + std::to_string(n);
}

TEST_F(CurveSet, CvevalAgreesWithSislLeftOfInteriorKnotsAndEverywhereElse) {
    std::mt19937 rng(7);
    for (auto& c : *curves_) {
        BScurve* cv = c->curve();
        for (const Sample& s : samples(*c, rng)) {
            // The count runs past the degree on purpose: a non-rational curve must then give
            // zeros, while a rational one generally still has nonzero derivatives.
            for (int n = 0; n <= 15; ++n) {
                std::vector<double> out(3 * (n + 1));
                // A start value no successful call leaves behind, so a call that never sets rc
                // fails the next check.
                int32_t rc = -99;
                BScveval(cv, s.u, n, out.data(), &rc);
                ASSERT_EQ(rc, 0) << describe(cv, s, n);
                expect_agree(out.data(), sisl_eval(c->sisl(), n, s.u, s.interior || s.at_end), n,
                             describe(cv, s, n));
            }
        }
    }
}

TEST_F(CurveSet, CvevalBGivesBothSidesWhereTheCurveIsNotSmoothEnough) {
    std::mt19937 rng(8);
    int two_sided_seen = 0;
    for (auto& c : *curves_) {
        BScurve* cv = c->curve();
        const int p = cv->order - 1;
        for (const Sample& s : samples(*c, rng)) {
            for (int32_t n = 0; n <= 15; ++n) {
                // The right-hand buffer is filled with 1e300 so that a write to it can be noticed
                // when only one side is expected.
                std::vector<double> left(3 * (n + 1)), right(3 * (n + 1), 1e300);
                // Neither TRUE nor FALSE, so the flag must really be written.
                BSboolean flag = -1;
                int32_t rc = -99;
                ASSERT_TRUE(BScveval_b(&rc, cv, &s.u, &n, nullptr, &flag, left.data(), right.data()));
                ASSERT_EQ(rc, 0);
                // At a knot of multiplicity mult, derivatives up to p - mult are continuous, and
                // two sides are due only when a higher one is requested. For order 4 (p = 3) and a
                // simple knot, n = 2 gives 2 < 2, one side, and n = 3 gives 2 < 3, two sides; with
                // a triple knot n = 1 already needs both.
                const bool expect_two = s.interior && p - s.mult < std::min<int>(n, p);
                ASSERT_EQ(flag, expect_two ? TRUE : FALSE) << describe(cv, s, n) << " mult " << s.mult;
                expect_agree(left.data(), sisl_eval(c->sisl(), n, s.u, s.interior || s.at_end), n,
                             describe(cv, s, n));
                if (expect_two) {
                    ++two_sided_seen;
                    expect_agree(right.data(), sisl_eval(c->sisl(), n, s.u, false), n,
                                 describe(cv, s, n) + " right");
                } else {
                    EXPECT_EQ(right[0], 1e300) << "right-hand output written for a one-sided evaluation";
                }
            }
        }
    }
    // Keeps the test from passing without having exercised the two-sided branch.
    EXPECT_GT(two_sided_seen, 100);
}

TEST_F(CurveSet, ArrayEvaluatorsEqualPointByPointEvaluation) {
    std::mt19937 rng(9);
    for (auto& c : *curves_) {
        BScurve* cv = c->curve();
        std::vector<double> u;
        for (const Sample& s : samples(*c, rng))
            u.push_back(s.u);
        // Puts the random parameters in between the knots, giving one ascending array.
        std::sort(u.begin(), u.end());
        const int32_t m = static_cast<int32_t>(u.size());
        std::vector<double> pts(3 * m), hom(4 * m);
        int32_t rc = -99;
        BScvarrev0(&rc, cv, u.data(), m, pts.data());
        ASSERT_EQ(rc, 0);
        BScvarrev0w(cv, m, u.data(), hom.data(), &rc);
        ASSERT_EQ(rc, 0);
        for (int32_t i = 0; i < m; ++i) {
            double ref[3];
            BScveval(cv, u[i], 0, ref, &rc);
            ASSERT_EQ(rc, 0);
            // Same arithmetic in both paths; 1e-14 leaves room for a
            // different summation order only.
            for (int d = 0; d < 3; ++d) {
                EXPECT_NEAR(pts[3 * i + d], ref[d], 1e-14 * (1 + std::fabs(ref[d])));
                // The fourth value is the weight, and dividing by it gives the Cartesian point;
                // the extra division gets a tolerance ten times wider.
                EXPECT_NEAR(hom[4 * i + d] / hom[4 * i + 3], ref[d], 1e-13 * (1 + std::fabs(ref[d])));
            }
            if (!cv->rational) {
                EXPECT_NEAR(hom[4 * i + 3], 1.0, 1e-14);
            }
        }
    }
}

// The first parameter of BScvarreval takes the span on the right of a knot,
// the later ones the span on the left.
TEST_F(CurveSet, CvarrevalTakesTheFirstParameterOnTheRightAndLaterOnesOnTheLeft) {
    std::mt19937 rng(10);
    for (auto& c : *curves_) {
        BScurve* cv = c->curve();
        const auto ks = c->distinct_knots();
        // The first parameter below is the second distinct knot, which is interior only if there
        // are at least three; otherwise it would be the curve's end, with no span on its right.
        if (ks.size() < 3) continue;
        std::vector<double> u;
        for (std::size_t i = 1; i < ks.size(); ++i)
            u.push_back(ks[i].first);
        u.push_back(ks.back().first + 0.25); // past the end: the last span, extended
        const int32_t m = static_cast<int32_t>(u.size());
        for (int32_t nder = 0; nder <= 2; ++nder) {
            std::vector<double> out(3 * (nder + 1) * m);
            int32_t rc = -99;
            BScvarreval(&rc, cv, u.data(), m, nder, out.data());
            ASSERT_EQ(rc, 0);
            for (int32_t i = 0; i < m; ++i) {
                // Only describe reads this sample, so its multiplicity and flags are left unset.
                const Sample s{u[i], 0, false, false};
                std::vector<double> ref;
                // BScveval takes the left side at an interior knot, so it cannot supply the
                // right-hand reference for the first parameter; SISL does. For the later ones its
                // left-hand values are what is wanted, also past the end.
                if (i == 0) {
                    ref = sisl_eval(c->sisl(), nder, u[0], false);
                } else {
                    ref.resize(3 * (nder + 1));
                    BScveval(cv, u[i], nder, ref.data(), &rc);
                    ASSERT_EQ(rc, 0);
                }
                expect_agree(out.data() + 3 * (nder + 1) * i, ref, nder, describe(cv, s, nder));
            }
        }
    }
}

TEST_F(CurveSet, BasisFunctionsSumToOneAndTheirDerivativesToZero) {
    std::mt19937 rng(11);
    for (auto& c : *curves_) {
        BScurve* cv = c->curve();
        const int32_t k = cv->order;
        for (const Sample& s : samples(*c, rng)) {
            int32_t span = 0, rc = -99;
            ASSERT_TRUE(BSfindspn(&rc, &cv->order, &cv->num_poles, cv->knots, &s.u, &span));
            // Sixteen entries hold the k nonzero functions of the span for the largest order in
            // the set.
            double N0[16], N[16], N1[16], M[16], M1[16], M2[16];
            BSmansf0(&rc, k, cv->knots, span, s.u, N0);
            ASSERT_EQ(rc, 0);
            BSmansf1(&rc, k, cv->knots, span, s.u, N, N1);
            ASSERT_EQ(rc, 0);
            BSmansf2(&rc, k, cv->knots, span, s.u, M, M1, M2);
            ASSERT_EQ(rc, 0);
            double sum = 0, sum1 = 0, sum2 = 0, mag1 = 0, mag2 = 0;
            for (int i = 0; i < k; ++i) {
                EXPECT_GE(N0[i], -1e-15);
                EXPECT_NEAR(N[i], N0[i], 1e-15);
                EXPECT_NEAR(M[i], N0[i], 1e-15);
                EXPECT_NEAR(M1[i], N1[i], 1e-13 * (1 + std::fabs(N1[i])));
                // The functions sum to the constant 1, so their first and second derivatives must
                // cancel. M2 is checked through this sum alone, whereas the values and first
                // derivatives are also compared between the routines.
                sum += N0[i], sum1 += N1[i], sum2 += M2[i];
                mag1 += std::fabs(N1[i]), mag2 += std::fabs(M2[i]);
            }
            // Rounding of k terms of size at most the magnitude sums.
            EXPECT_NEAR(sum, 1.0, 1e-14);
            // The tolerance follows the size of the cancelling terms: magnitudes adding up to 2e6
            // allow a residue of about 2e-8.
            EXPECT_NEAR(sum1, 0.0, 1e-14 * (1 + mag1));
            EXPECT_NEAR(sum2, 0.0, 1e-14 * (1 + mag2));
        }
    }
}

} // namespace

namespace {

// Points of orders above 16 (up to the 100 of the value basis) through the
// run-time order path; derivatives stop at order 16.
TEST(HighOrderCurves, PointsAgreeWithSislAndDerivativesAreRefused) {
    std::mt19937 rng(12);
    for (int k : {17, 25, 40}) {
        for (bool rational : {false, true}) {
            splinemath_test::RandomCurve c(rng, k, k + 6, rational, 3);
            BScurve* cv = c.curve();
            std::vector<double> u;
            for (const auto& [value, mult] : c.distinct_knots())
                u.push_back(value);
            for (int i = 0; i < 5; ++i)
                u.push_back(std::uniform_real_distribution<double>(c.start(), c.end())(rng));
            // After sorting, u[0] is the start of the range, and the array evaluator gets
            // ascending parameters.
            std::sort(u.begin(), u.end());
            std::vector<double> arr(3 * u.size());
            int32_t rc = -99;
            BScvarrev0(&rc, cv, u.data(), static_cast<int32_t>(u.size()), arr.data());
            ASSERT_EQ(rc, 0);
            for (std::size_t i = 0; i < u.size(); ++i) {
                double p[3];
                BScveval(cv, u[i], 0, p, &rc);
                ASSERT_EQ(rc, 0);
                // Only the start is read from the right; later parameters, the end included, are
                // read from the left. For points the side makes no difference at interior knots,
                // where the curve is continuous.
                const std::vector<double> ref = sisl_eval(c.sisl(), 0, u[i], u[i] > c.start());
                expect_agree(p, ref, 0, "order " + std::to_string(k));
                expect_agree(arr.data() + 3 * i, ref, 0, "array, order " + std::to_string(k));
            }
            // Room for a point and one derivative, although the call is expected to refuse the
            // request with rc 2.
            double d[6];
            BScveval(cv, u[1], 1, d, &rc);
            EXPECT_EQ(rc, 2);
        }
    }
}

} // namespace
