// Rational end weights: the normalised end weights become exactly 1, every
// point of the new curve lies on the old one (closest points by SISL's
// s1957), the tolerance table is unchanged afterwards, and refused inputs
// change nothing.
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace splinemath_test;

namespace {

// The curves span a few units with weights in [0.3, 3]; unweighting,
// reweighting and one real power per weight move a point by a few ulps, and
// the closest-point search converges to well below that.
constexpr double kOnCurve = 1e-12;

enum class Routine { Span, SpanLR, Curve, CurveLR };

void call(Routine r, BScurve* in, BScurve* out, int32_t side, int32_t* rc) {
    switch (r) {
    case Routine::Span:
        BSchgewts(in, out, rc);
        break;
    case Routine::SpanLR:
        BSchgewtlr(in, out, side, rc);
        break;
    case Routine::Curve:
        BSchgcvewts(in, out, rc);
        break;
    case Routine::CurveLR:
        BSchgcvewlr(in, out, side, rc);
        break;
    }
}

const char* name_of(Routine r) {
    static const char* const names[] = {"BSchgewts", "BSchgewtlr", "BSchgcvewts", "BSchgcvewlr"};
    return names[static_cast<int>(r)];
}

// Largest distance of 200 samples of cv (over [a, b]) from the curve old.
// s1957 alone may settle on a local minimum of the distance, so the search
// starts from the nearest of 4000 points of old and is refined by SISL's
// Newton iteration (s1774) between its neighbours.
double max_distance(SISLCurve* old, const BScurve* cv, double a, double b) {
    constexpr int kDense = 4000;
    std::vector<double> params(kDense), dense(3 * kDense);
    int left = 0, stat = 0;
    for (int i = 0; i < kDense; ++i) {
        params[i] = a + (b - a) * i / (kDense - 1);
        s1221(old, 0, params[i], &left, &dense[3 * i], &stat);
    }
    const std::vector<double> pts = curve_samples(cv, a, b);
    double worst = 0.0;
    for (size_t i = 0; i < pts.size(); i += 3) {
        double p[3] = {pts[i], pts[i + 1], pts[i + 2]};
        int near = 0;
        double best = INFINITY;
        for (int j = 0; j < kDense; ++j) {
            const double dx = dense[3 * j] - p[0], dy = dense[3 * j + 1] - p[1], dz = dense[3 * j + 2] - p[2];
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < best) best = d2, near = j;
        }
        const double lo = params[std::max(near - 1, 0)], hi = params[std::min(near + 1, kDense - 1)];
        double par = 0.0, q[9];
        s1774(old, p, 3, 1e-15, lo, hi, params[near], &par, &stat);
        EXPECT_GE(stat, 0);
        // The distance grows linearly with the parameter error on the
        // curve: a few more Newton steps take it to rounding.
        for (int it = 0; it < 3; ++it) {
            s1221(old, 2, par, &left, q, &stat);
            double g = 0.0, h = 0.0;
            for (int k = 0; k < 3; ++k) {
                g += (q[k] - p[k]) * q[3 + k];
                h += q[3 + k] * q[3 + k] + (q[k] - p[k]) * q[6 + k];
            }
            if (h > 0.0) par = std::clamp(par - g / h, lo, hi);
        }
        s1221(old, 0, par, &left, q, &stat);
        worst = std::max(worst, std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                          (q[2] - p[2]) * (q[2] - p[2])));
    }
    return worst;
}

struct WeightCase {
    Routine routine;
    int32_t side;
    int order, poles, max_mult;
};

class EndWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(EndWeights, NormalisedEndsBecomeOneAndThePointsStayOnTheCurve) {
    const WeightCase c = GetParam();
    std::mt19937 rng(900 + c.order * 13 + c.poles + c.side);
    const CurveData d = random_curve_data(rng, c.order, c.poles, true, c.max_mult);
    OwnedCurve in(c.order, d.knots, d.cartesian, d.weights);
    OwnedCurve out(c.order, d.knots, d.cartesian, d.weights);
    for (int i = 0; i < 3 * c.poles; ++i)
        out->poles[i] = 0.0;
    const CurveSnapshot snap(in.get());
    const auto tols = tolerance_table();
    SISLCurve* old = to_sisl(in.get());
    const double a = d.knots[c.order - 1], b = d.knots[c.poles];
    const double w0 = d.weights.front(), wn = d.weights.back();

    int32_t rc = -99;
    call(c.routine, in.get(), out.get(), c.side, &rc);
    ASSERT_EQ(rc, 0);
    snap.expect_same(in.get());
    EXPECT_EQ(tolerance_table(), tols);
    const int32_t N = out->num_poles - 1;
    EXPECT_EQ(out->knots[out->order - 1], a);
    EXPECT_EQ(out->knots[N + 1], b);
    const bool is_lr = c.routine == Routine::SpanLR || c.routine == Routine::CurveLR;
    const bool first = !is_lr || c.side == 0 || (c.routine == Routine::CurveLR && c.side == 2);
    const bool last = !is_lr || c.side != 0;
    if (first) {
        EXPECT_EQ(out->weights[0], 1.0);
        for (int k = 0; k < 3; ++k) // the Cartesian start point, to rounding
            EXPECT_NEAR(out->poles[k], d.cartesian[k], 1e-14);
    } else {
        EXPECT_EQ(out->weights[0], w0);
    }
    if (last) {
        EXPECT_EQ(out->weights[N], 1.0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out->poles[3 * N + k], d.cartesian[3 * (c.poles - 1) + k], 1e-14);
    } else {
        EXPECT_EQ(out->weights[N], wn);
    }
    EXPECT_LT(max_distance(old, out.get(), a, b), kOnCurve);
    freeCurve(old);
}

INSTANTIATE_TEST_SUITE_P(
    SpansAndCurves, EndWeights,
    ::testing::Values(WeightCase{Routine::Span, 0, 2, 2, 1}, WeightCase{Routine::Span, 0, 3, 3, 1},
                      WeightCase{Routine::Span, 0, 6, 6, 1}, WeightCase{Routine::SpanLR, 0, 4, 4, 1},
                      WeightCase{Routine::SpanLR, 1, 5, 5, 1}, WeightCase{Routine::Curve, 0, 3, 9, 1},
                      WeightCase{Routine::Curve, 0, 4, 12, 3}, WeightCase{Routine::Curve, 0, 5, 6, 2},
                      WeightCase{Routine::CurveLR, 0, 4, 10, 2}, WeightCase{Routine::CurveLR, 1, 4, 10, 2},
                      WeightCase{Routine::CurveLR, 2, 3, 8, 1}, WeightCase{Routine::CurveLR, 0, 2, 4, 1}),
    [](const ::testing::TestParamInfo<WeightCase>& i) {
        const WeightCase& c = i.param;
        return std::string(name_of(c.routine)) + "_side" + std::to_string(c.side) + "_order" +
               std::to_string(c.order) + "_poles" + std::to_string(c.poles) + "_mult" +
               std::to_string(c.max_mult);
    });

// A rational quadratic Bezier span with the given weights (Cartesian poles
// fixed), with room for no more.
OwnedCurve quadratic_span(double w0, double w1, double w2) {
    return OwnedCurve(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 3, 0, 1}, {w0, w1, w2});
}

TEST(EndWeights, QuadraticWithFirstWeightFourHalvesTheMiddleWeight) {
    OwnedCurve cv = quadratic_span(4.0, 3.0, 1.0);
    SISLCurve* old = to_sisl(cv.get());
    int32_t rc = 0;
    BSchgewts(cv.get(), nullptr, &rc); // in place
    ASSERT_EQ(rc, 0);
    // (4 * 1)^(1/2) is exactly 2 through BSrpower.
    EXPECT_EQ(cv->weights[0], 1.0);
    EXPECT_EQ(cv->weights[1], 1.5);
    EXPECT_EQ(cv->weights[2], 1.0);
    EXPECT_LT(max_distance(old, cv.get(), 0.0, 1.0), kOnCurve);
    freeCurve(old);
}

TEST(EndWeights, SpanWithUnitEndWeightsIsLeftBitForBit) {
    OwnedCurve cv = quadratic_span(1.0, 0.7, 1.0);
    const CurveSnapshot snap(cv.get());
    int32_t rc = 0;
    BSchgewts(cv.get(), cv.get(), &rc);
    EXPECT_EQ(rc, 0);
    snap.expect_same(cv.get());
}

// Order 4, two or three spans; weights 2 at both ends unless given.
OwnedCurve cubic_curve(double w0, double wn, bool two_spans = false) {
    if (two_spans)
        return OwnedCurve(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0, 5, 1, 1},
                          {w0, 0.5, 1.5, 0.8, wn});
    return OwnedCurve(4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3},
                      {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0, 5, 1, 1, 6, 2, 0}, {w0, 0.5, 1.5, 0.8, 1.2, wn});
}

TEST(EndWeights, CloseEndWeightsScaleTheCurveInsteadOfInsertingKnots) {
    OwnedCurve in = cubic_curve(2.0, 2.0);
    OwnedCurve out = cubic_curve(1.0, 1.0);
    int32_t rc = 0;
    BSchgcvewts(in.get(), out.get(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(out->num_poles, 6);
    // Division by 2 is exact.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out->weights[i], i == 0 || i == 5 ? 1.0 : in->weights[i] / 2) << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(out->poles[3 * i + k], in->poles[3 * i + k] / 2);
    }
}

TEST(EndWeights, OnlySideTwoTakesTheWiderShortcut) {
    // End weights 1e-8 apart: inside basis_tol, outside 1e-10.
    OwnedCurve in = cubic_curve(2.0, 2.0 + 1e-8);
    SISLCurve* old = to_sisl(in.get());
    struct Case {
        Routine routine;
        int32_t side, poles;
    };
    // Each insertion of a simple knot to multiplicity 2 adds two poles.
    for (const Case& c : {Case{Routine::CurveLR, 2, 6}, Case{Routine::Curve, 0, 10},
                          Case{Routine::CurveLR, 0, 8}, Case{Routine::CurveLR, 1, 8}}) {
        OwnedCurve out = cubic_curve(1.0, 1.0);
        int32_t rc = 0;
        call(c.routine, in.get(), out.get(), c.side, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(out->num_poles, c.poles) << name_of(c.routine) << " side " << c.side;
        // The shortcut moves points by the relative difference of the end
        // weights (1e-8 here) times the size of the curve.
        EXPECT_LT(max_distance(old, out.get(), 0.0, 3.0), c.poles == 6 ? 1e-7 : kOnCurve);
    }
    freeCurve(old);
}

TEST(EndWeights, OneSidedInsertsEvenWhenTheEndWeightIsOne) {
    OwnedCurve in = cubic_curve(1.0, 1.0);
    OwnedCurve out = cubic_curve(1.0, 1.0);
    int32_t rc = 0;
    BSchgcvewlr(in.get(), out.get(), 0, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out->num_poles, 8);
}

TEST(EndWeights, TwoSpansShareTheirInsertedKnot) {
    OwnedCurve in = cubic_curve(2.5, 0.4, true);
    SISLCurve* old = to_sisl(in.get());
    int32_t rc = 0;
    BSchgcvewts(in.get(), in.get(), &rc); // in place
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(in->num_poles, 7); // one insertion of two copies
    EXPECT_EQ(in->weights[0], 1.0);
    EXPECT_EQ(in->weights[6], 1.0);
    EXPECT_LT(max_distance(old, in.get(), 0.0, 2.0), kOnCurve);
    freeCurve(old);
}

TEST(EndWeights, RefusedInputsChangeNothing) {
    struct Case {
        const char* what;
        Routine routine;
        int32_t side;
        int32_t code;
        bool null_out;
        std::vector<double> knots, weights;
        const char* inner = nullptr; // logged before the routine itself
    };
    const std::vector<double> clamped{0, 0, 0, 0, 1, 2, 3, 3, 3, 3},
        unclamped{0, 0, 0, 0.5, 1, 2, 3, 3, 3, 3};
    const std::vector<double> good{2, 0.5, 1.5, 0.8, 1.2, 3};
    const std::vector<Case> cases = {
        {"not rational", Routine::Curve, 0, -2, false, clamped, {}},
        {"not rational", Routine::Span, 0, -2, false, clamped, {}},
        {"out null", Routine::Curve, 0, 3, true, clamped, good, "BScv_copy"},
        {"out null", Routine::CurveLR, 1, 3, true, clamped, good, "BScv_copy"},
        {"start not clamped", Routine::Curve, 0, -2, false, unclamped, good},
        {"start not clamped", Routine::CurveLR, 0, -2, false, unclamped, good},
        {"first weight zero", Routine::Curve, 0, -2, false, clamped, {0, 0.5, 1.5, 0.8, 1.2, 3}},
        {"last weight negative", Routine::CurveLR, 2, -2, false, clamped, {2, 0.5, 1.5, 0.8, 1.2, -1}},
        {"last weight negative", Routine::CurveLR, 1, -2, false, clamped, {2, 0.5, 1.5, 0.8, 1.2, -1}},
        {"side 3", Routine::CurveLR, 3, -2, false, clamped, good},
        {"several spans", Routine::Span, 0, -2, false, clamped, good},
    };
    const std::vector<double> cartesian{0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 0, 5, 1, 1, 6, 2, 0};
    for (const Case& c : cases) {
        OwnedCurve in(4, c.knots, cartesian, c.weights);
        OwnedCurve out(4, clamped, cartesian, good);
        const CurveSnapshot in_snap(in.get()), out_snap(out.get());
        const auto tols = tolerance_table();
        BSdbginit();
        int32_t rc = -99;
        call(c.routine, in.get(), c.null_out ? nullptr : out.get(), c.side, &rc);
        EXPECT_EQ(rc, c.code) << c.what << " " << name_of(c.routine);
        in_snap.expect_same(in.get());
        // A single-span routine has copied a curve of several spans before
        // it finds that out.
        if (std::string(c.what) != "several spans") out_snap.expect_same(out.get());
        EXPECT_EQ(tolerance_table(), tols);
        std::vector<std::string> trace{name_of(c.routine)};
        if (c.inner) trace.insert(trace.begin(), c.inner);
        EXPECT_EQ(trace_names(), trace) << c.what;
    }
}

TEST(EndWeights, SingleSpanHandedOnIsLoggedByBoth) {
    // Clamped at the start only: the curve routine's own check for side 0
    // passes, the span routine needs both ends.
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 2}, {0, 0, 0, 1, 2, 0, 3, 0, 1}, {2.0, 1.0, 1.0});
    const CurveSnapshot snap(cv.get());
    BSdbginit();
    int32_t rc = 0;
    BSchgcvewlr(cv.get(), nullptr, 0, &rc);
    EXPECT_EQ(rc, -2);
    snap.expect_same(cv.get());
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSchgewtlr", "BSchgcvewlr"}));
}

} // namespace
