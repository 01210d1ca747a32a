// Clamping by end insertion, refinement by a whole knot vector, interior
// knots raised to order - 1, and the choice of knots to keep.
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Shapes span a few units; end insertion and refinement are short chains of
// convex combinations, so 1e-12 leaves three orders of magnitude to rounding.
constexpr double kTol = 1e-12;

// Uniform periodic-style cubic: knots 0 .. n + 3, poles on a closed polygon.
CurveData uniform_cubic(int n, bool rational) {
    CurveData d{4, {}, {}, {}};
    // Poles + order knots: for n = 9 they are 0 to 12, the active range is 3 to 9, and neither end
    // is clamped.
    for (int i = 0; i < n + 4; ++i)
        d.knots.push_back(i);
    // The poles go once round an ellipse with half axes 3 and 2 while z climbs 0.3 per pole, so
    // the curve has distinct ends. The weights stay between 0.6 and 1.4, hence positive.
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        d.cartesian.insert(d.cartesian.end(), {3 * std::cos(a), 2 * std::sin(a), 0.3 * i});
        if (rational) d.weights.push_back(1.0 + 0.4 * std::sin(3.0 * i));
    }
    return d;
}

TEST(Clamping, PeriodicCubicIsClampedAndUnchangedOnItsRange) {
    for (bool rational : {false, true}) {
        const CurveData d = uniform_cubic(9, rational);
        OwnedCurve cv(4, d.knots, d.cartesian, d.weights);
        cv->periodic = TRUE;
        const double a = d.knots[3], b = d.knots[9];
        const std::vector<double> before = curve_samples(cv.get(), a, b);
        double* poles = cv->poles;
        int32_t rc = 0;
        EXPECT_TRUE(BScnvtomkt(&rc, cv.get()));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(cv->periodic, FALSE);
        EXPECT_EQ(cv->num_poles, 9);
        EXPECT_EQ(cv->poles, poles);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cv->knots[i], a);
            EXPECT_EQ(cv->knots[9 + i], b);
        }
        EXPECT_LE(max_abs_diff(curve_samples(cv.get(), a, b), before), kTol);
        // Clamped ends: the end poles are the end points.
        for (int c = 0; c < 3; ++c) {
            // The poles are stored weighted, so a rational end pole is divided by its weight. Pole
            // 8 starts at double 24, and 597 is the first coordinate of the last of 200 sample
            // points.
            EXPECT_NEAR(cv->poles[c] / (rational ? cv->weights[0] : 1.0), before[c], kTol);
            EXPECT_NEAR(cv->poles[24 + c] / (rational ? cv->weights[8] : 1.0), before[597 + c], kTol);
        }
    }
}

TEST(Clamping, AlreadyClampedCurveChangesOnlyPeriodic) {
    std::mt19937 rng(20);
    const CurveData d = random_curve_data(rng, 4, 8, true);
    OwnedCurve cv(4, d.knots, d.cartesian, d.weights);
    cv->periodic = TRUE;
    const std::vector<double> poles(cv->poles, cv->poles + 24), knots(cv->knots, cv->knots + 12);
    int32_t rc = 0;
    EXPECT_TRUE(BScnvtomkt(&rc, cv.get()));
    EXPECT_EQ(cv->periodic, FALSE);
    // Equality is exact here: poles that went through even a neutral convex combination could
    // differ in the last bit.
    EXPECT_EQ(std::vector<double>(cv->poles, cv->poles + 24), poles);
    EXPECT_EQ(std::vector<double>(cv->knots, cv->knots + 12), knots);
}

TEST(Clamping, OneEndAtATime) {
    const CurveData d = uniform_cubic(7, false);
    for (int16_t at_end : {0, 1}) {
        OwnedCurve cv(4, d.knots, d.cartesian);
        const std::vector<double> before = curve_samples(cv.get(), 3, 7);
        int32_t rc = 0;
        BScnvtmekt(at_end, cv.get(), &rc);
        EXPECT_EQ(rc, 0);
        const double* t = cv->knots;
        // The input knots t[0] = 0 and t[3] = 3 differ, as do t[7] and t[10], so each equality
        // holds just when that end was clamped; the other end must stay open.
        EXPECT_EQ(t[0] == t[3], at_end == 0);
        EXPECT_EQ(t[7] == t[10], at_end == 1);
        EXPECT_LE(max_abs_diff(curve_samples(cv.get(), 3, 7), before), kTol);
    }
}

TEST(Clamping, EndInsertionOutsideTheEndPositionsDoesNothing) {
    const CurveData d = uniform_cubic(7, false);
    OwnedCurve cv(4, d.knots, d.cartesian);
    const std::vector<double> knots(cv->knots, cv->knots + 11), poles(cv->poles, cv->poles + 21);
    const double u = 5.0;
    // The array has indices 0 to 10: -1 and 11 lie off it, and 3, 5 and 10 are not end positions
    // for insertion either. These calls still return TRUE with rc 0, so a caller sees the no-op
    // only in the data.
    for (int32_t index : {-1, 3, 5, 10, 11}) {
        int32_t rc = 0;
        EXPECT_TRUE(BSadd_ekt(&rc, cv.get(), &u, &index));
        EXPECT_EQ(rc, 0);
    }
    EXPECT_EQ(std::vector<double>(cv->knots, cv->knots + 11), knots);
    EXPECT_EQ(std::vector<double>(cv->poles, cv->poles + 21), poles);
}

TEST(Clamping, SurfaceEndsAreClampedWithoutChangingIt) {
    for (bool rational : {false, true}) {
        std::mt19937 rng(21 + rational);
        OwnedSurface sf(rng, 4, 3, 7, 6, rational);
        // The knots are replaced by strictly increasing ones so that neither direction starts out
        // clamped. The reference samples must be taken after this, as the same poles over other
        // knots give another surface.
        for (int i = 0; i < sf->u_num_knots; ++i)
            sf->u_knots[i] = 0.5 * i;
        for (int i = 0; i < sf->v_num_knots; ++i)
            sf->v_knots[i] = i * i * 0.1 + i;
        sf->u_periodic = sf->v_periodic = TRUE;
        const std::vector<double> before = surface_samples(sf.get());
        int32_t rc = 0;
        if (rational) {
            // The flags stand for u start, u end, v start and v end, as the checks below show:
            // this call clamps the u start and the v end only.
            BSscnvtmekt(TRUE, FALSE, FALSE, TRUE, sf.get(), &rc);
            EXPECT_EQ(sf->u_knots[0], sf->u_knots[3]);
            EXPECT_NE(sf->u_knots[7], sf->u_knots[10]);
            EXPECT_NE(sf->v_knots[0], sf->v_knots[2]);
            EXPECT_EQ(sf->v_knots[6], sf->v_knots[8]);
        } else {
            EXPECT_TRUE(BSscnvtomkt(&rc, sf.get()));
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(sf->u_knots[i], sf->u_knots[3]);
                EXPECT_EQ(sf->u_knots[10 - i], sf->u_knots[7]);
            }
            EXPECT_EQ(sf->v_knots[0], sf->v_knots[2]);
            EXPECT_EQ(sf->v_knots[8], sf->v_knots[6]);
        }
        EXPECT_EQ(rc, 0);
        // Both flags are expected to be cleared even in the rational round, where each direction
        // had just one end clamped.
        EXPECT_EQ(sf->u_periodic, FALSE);
        EXPECT_EQ(sf->v_periodic, FALSE);
        EXPECT_LE(max_abs_diff(surface_samples(sf.get()), before), kTol);
    }
}

// Out record of the right size, from the library's allocator.
struct OutCurve {
    BScurve* cv = nullptr;
    OutCurve(int order, int n, bool rational) {
        int32_t rc = 0;
        BSalloccv(static_cast<int16_t>(order), n, rational ? TRUE : FALSE, 0, &cv, &rc);
    }
    // The destructor frees the record also when an ASSERT leaves the test early. Do not copy an
    // OutCurve: both copies would free the same record.
    ~OutCurve() {
        int32_t rc = 0;
        BSfreecv(&rc, cv);
    }
};

TEST(Refinement, AgreesWithSislOnARefinedVector) {
    for (bool rational : {false, true}) {
        for (int order : {2, 3, 4, 7}) {
            std::mt19937 rng(30 + order + rational);
            const CurveData d = random_curve_data(rng, order, order + 5, rational, order - 1);
            OwnedCurve cv(order, d.knots, d.cartesian, d.weights);
            const double a = d.knots[order - 1], b = d.knots[order + 5];
            std::vector<double> add;
            std::uniform_real_distribution<double> where(a, b);
            for (int i = 0; i < 9; ++i)
                add.push_back(where(rng));
            add.push_back(d.knots[order]); // raise an existing knot too
            std::sort(add.begin(), add.end());
            // BSadd_kts needs the complete new knot vector, old knots included, while s1018 gets
            // only the added values. With 10 additions to order + 5 poles, n is order + 15, which
            // is 19 for order 4.
            std::vector<double> tau(d.knots);
            tau.insert(tau.end(), add.begin(), add.end());
            std::sort(tau.begin(), tau.end());
            const int n = static_cast<int>(tau.size()) - order;
            SISLCurve* s = to_sisl(cv.get());
            SISLCurve* refined = nullptr;
            int stat = 0;
            s1018(s, add.data(), static_cast<int>(add.size()), &refined, &stat);
            ASSERT_GE(stat, 0);
            OutCurve out(order, n, rational);
            int32_t rc = 0;
            BSadd_kts(cv.get(), n, tau.data(), out.cv, &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(out.cv->num_poles, n);
            EXPECT_EQ(out.cv->num_knots, n + order);
            EXPECT_EQ(out.cv->rational, rational ? TRUE : FALSE);
            EXPECT_EQ(out.cv->num_boundaries, 0);
            ASSERT_EQ(refined->in, n);
            const int dim = rational ? 4 : 3;
            const double* coef = rational ? refined->rcoef : refined->ecoef;
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(out.cv->poles[3 * i + c], coef[dim * i + c], kTol);
                if (rational) {
                    EXPECT_NEAR(out.cv->weights[i], coef[dim * i + 3], kTol);
                }
            }
            EXPECT_LE(max_abs_diff(curve_samples(out.cv, a, b), curve_samples(cv.get(), a, b)), kTol);
            freeCurve(refined);
            freeCurve(s);
        }
    }
}

TEST(Refinement, RefinesAnUnclampedVectorOnItsActiveRange) {
    const CurveData d = uniform_cubic(8, true);
    OwnedCurve cv(4, d.knots, d.cartesian, d.weights);
    std::vector<double> tau(d.knots);
    // 6.0 is a knot already and becomes double; the other three are new. Four additions to 8 poles
    // give the 12 for which out is sized.
    for (double u : {3.5, 4.25, 6.0, 6.5})
        tau.push_back(u);
    std::sort(tau.begin(), tau.end());
    OutCurve out(4, 12, true);
    int32_t rc = 0;
    BSadd_kts(cv.get(), 12, tau.data(), out.cv, &rc);
    ASSERT_EQ(rc, 0);
    // Only 3 to 8 is compared: outside the active range fewer than four basis functions are
    // nonzero and their sum is not one.
    EXPECT_LE(max_abs_diff(curve_samples(out.cv, 3, 8), curve_samples(cv.get(), 3, 8)), kTol);
}

TEST(Refinement, RefusesOrdersAboveSixteen) {
    // 17 poles at order 17 need 34 knots and 51 coordinates, one Bezier span. Passing the curve's
    // own knots as the new vector leaves the order as the only reason to refuse.
    std::vector<double> knots(34), poles(51, 1.0);
    for (int i = 0; i < 34; ++i)
        knots[i] = i < 17 ? 0.0 : 1.0;
    OwnedCurve cv(17, knots, poles);
    OutCurve out(17, 17, false);
    int32_t rc = 0;
    BSdbginit();
    BSadd_kts(cv.get(), 17, knots.data(), out.cv, &rc);
    EXPECT_EQ(rc, BSINVORDER);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSadd_kts"});
}

TEST(InteriorMultiplicity, TwoSimpleKnotsOfACubicBecomeTriple) {
    std::mt19937 rng(40);
    const CurveData d = random_curve_data(rng, 4, 6, true);
    OwnedCurve cv(4, d.knots, d.cartesian, d.weights);
    // Two simple interior knots raised from 1 to 3 copies add 2 + 2 poles to the 6, hence 10 poles
    // and 14 knots.
    OutCurve out(4, 10, true);
    int32_t rc = 0;
    BScvincktm(cv.get(), out.cv, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out.cv->num_poles, 10);
    EXPECT_EQ(out.cv->num_knots, 14);
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(out.cv->knots[i], d.knots[4]);
    for (int i = 7; i < 10; ++i)
        EXPECT_EQ(out.cv->knots[i], d.knots[5]);
    EXPECT_LE(max_abs_diff(curve_samples(out.cv, d.knots[3], d.knots[6]),
                           curve_samples(cv.get(), d.knots[3], d.knots[6])),
              kTol);
}

// A knot of multiplicity order (a possible break) keeps its four copies; the
// out record is sized from the runs, so nothing is written past it.
TEST(InteriorMultiplicity, KnotOfMultiplicityOrderKeepsItsLength) {
    const std::vector<double> knots{0, 0, 0, 0, 1, 2, 2, 2, 2, 3, 4, 4, 4, 4};
    std::vector<double> poles;
    for (int i = 0; i < 10; ++i)
        poles.insert(poles.end(), {1.0 * i, std::sin(i), 0.0});
    OwnedCurve cv(4, knots, poles);
    // Runs 1 | 2 2 2 2 | 3: 3 + 4 + 3 = 10 interior knots, 14 poles.
    OutCurve out(4, 14, false);
    int32_t rc = 0;
    BScvincktm(cv.get(), out.cv, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out.cv->num_knots, 18);
    // The knots 1 and 3 gain two copies each and the run of four 2s stays, so 14 knots become 18.
    // Cutting that run to three would join the two sides of a possible jump.
    const std::vector<double> expect{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4};
    EXPECT_EQ(std::vector<double>(out.cv->knots, out.cv->knots + 18), expect);
    EXPECT_LE(max_abs_diff(curve_samples(out.cv, 0, 4), curve_samples(cv.get(), 0, 4)), kTol);
}

TEST(InteriorMultiplicity, CopiesWhenEveryKnotIsAlreadyThere) {
    const std::vector<double> knots{0, 0, 0, 1, 1, 2, 2, 2};
    const std::vector<double> poles{0, 0, 0, 1, 2, 0, 2, 2, 1, 3, 0, 1, 4, 1, 0};
    OwnedCurve cv(3, knots, poles);
    OutCurve out(3, 5, false);
    int32_t rc = 0;
    BScvincktm(cv.get(), out.cv, &rc);
    ASSERT_EQ(rc, 0);
    // At order 3 the double knot 1 already has order - 1 copies, so input poles and knots must
    // come through exactly, with no rounding.
    EXPECT_EQ(std::vector<double>(out.cv->poles, out.cv->poles + 15), poles);
    EXPECT_EQ(std::vector<double>(out.cv->knots, out.cv->knots + 8), knots);
}

TEST(KnotChoice, SpreadsTheLastGroupAndTakesWholeGroups) {
    // order 2, 9 poles: interior knots 2 .. 8 (values 10 .. 16).
    std::vector<double> knots{0, 0, 10, 11, 12, 13, 14, 15, 16, 20, 20};
    const std::vector<int32_t> same(7, 0);
    double out[7] = {};
    int32_t rc = 0;
    const int32_t seven[] = {7};
    // Equal keys keep the knots in their own order. Three picks spread over the seven cover both
    // ends: positions 0, 3 and 6, values 10, 13 and 16.
    BSknot_rem2(knots.data(), 2, 9, same.data(), seven, 1, 3, out, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{10, 13, 16}));

    // Keys order the knots (stably); whole groups of 3 and 4.
    const std::vector<int32_t> keys{2, 1, 2, 0, 1, 0, 2};
    const int32_t groups[] = {3, 4};
    // Asking for 7 takes both groups whole, and the values come out in knot order, unlike the
    // shorter requests below, which come out in key order.
    BSknot_rem2(knots.data(), 2, 9, keys.data(), groups, 2, 7, out, &rc);
    EXPECT_EQ(std::vector<double>(out, out + 7), (std::vector<double>{10, 11, 12, 13, 14, 15, 16}));
    BSknot_rem2(knots.data(), 2, 9, keys.data(), groups, 2, 5, out, &rc);
    // Key order 13 15 11 14 10 12 16: the group {13 15 11} whole, then 2
    // spread over {14 10 12 16}: positions 0 and 3.
    EXPECT_EQ(std::vector<double>(out, out + 5), (std::vector<double>{13, 15, 11, 14, 16}));
    // Groups of size 0 or below count for nothing, so the group of 2 takes the first two knots in
    // key order.
    const int32_t skip[] = {0, -1, 2};
    double two[2] = {};
    BSknot_rem2(knots.data(), 2, 9, keys.data(), skip, 3, 2, two, &rc);
    EXPECT_EQ(std::vector<double>(two, two + 2), (std::vector<double>{13, 15}));
}

TEST(KnotChoice, GroupsLongerThanTheKnotsStopAtTheLastKnot) {
    const std::vector<double> knots{0, 0, 0, 1, 2, 3, 4, 4, 4};
    const std::vector<int32_t> keys{1, 0, 1};
    const int32_t groups[] = {1, 50};
    // The -1 marks places the call leaves unwritten. Key order is 2 1 3: the first group takes 2,
    // the second pick falls past the end and out[1] stays -1 although rc is 0, so success does not
    // promise a full out array.
    double out[2] = {-1, -1};
    int32_t rc = 0;
    // The spread position 25 of the second group lies past the knots.
    BSknot_rem2(knots.data(), 3, 6, keys.data(), groups, 2, 2, out, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::vector<double>(out, out + 2), (std::vector<double>{2, -1}));
}

} // namespace
