// The offset piece utilities keep shapes while they change orders and
// ranges, and join only curves that meet.
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <vector>

using namespace splinemath_test;

namespace {

TEST(OffsetPieceUtils, CommonOrderRaisesTheLowerCurveAndKeepsItsShape) {
    // The quadratic is rational on 0 to 1 and the cubic plain on 1 to 2, so the common form has to
    // be order 4 and rational.
    OwnedCurve quad(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 2, 0, 0}, {1, 0.5, 1});
    OwnedCurve cubic(4, {1, 1, 1, 1, 2, 2, 2, 2}, {2, 0, 0, 3, -1, 0, 4, 1, 0, 5, 0, 0});
    const auto before = curve_samples(quad.get(), 0, 1);
    int16_t order = 0, rational = 0;
    int32_t poles = 0, rc = 0;
    // Both curves are built once, before the loop. The first pass raises quad from order 3 to 4;
    // the second swaps the arguments with the orders already equal and expects the same results
    // and shape.
    for (int swap = 0; swap < 2; ++swap) {
        BScurve* a = swap ? cubic.get() : quad.get();
        BScurve* b = swap ? quad.get() : cubic.get();
        BSofupdeg(a, b, &order, &rational, &poles, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(order, 4);
        EXPECT_EQ(rational, 1);
        EXPECT_EQ(quad->order, 4);
        // At order 4 each curve has 4 poles, and a joined curve would share the pole at the joint:
        // 4 + 4 - 1 = 7.
        EXPECT_EQ(poles, 4 + 4 - 1);
        EXPECT_LT(max_abs_diff(curve_samples(quad.get(), 0, 1), before), 1e-12);
    }
}

TEST(OffsetPieceUtils, ReparametrisingKeepsTheShape) {
    OwnedCurve cv(4, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 2, -1, 0, 3, 1, 0, 4, 0, 0},
                  {1, 2, 1, 0.5, 1});
    const auto before = curve_samples(cv.get(), 0, 1);
    int32_t rc = 0;
    BSofrparcv(cv.get(), 3, 7, &rc);
    ASSERT_EQ(rc, 0);
    // With order 4 and 5 poles the range runs from knots[3] to knots[5], so these two entries are
    // the new ends 3 and 7.
    EXPECT_DOUBLE_EQ(cv->knots[3], 3);
    EXPECT_DOUBLE_EQ(cv->knots[5], 7);
    EXPECT_LT(max_abs_diff(curve_samples(cv.get(), 3, 7), before), 1e-12);
    // An empty range fails with -1 and leaves the curve.
    BSofrparcv(cv.get(), 2, 2, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_DOUBLE_EQ(cv->knots[3], 3);
}

TEST(OffsetPieceUtils, JoinsAtNineDistTolAndRefusesAtEleven) {
    const double tol = BSparameters[BSTOLDIST];
    for (double gap : {9.0, 11.0}) {
        OwnedCurve a(2, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0});
        OwnedCurve b(2, {0, 0, 1, 1}, {1 + gap * tol, 0, 0, 1, 1, 0});
        // Room for the joined curve: two lines sharing a pole give 3 poles, hence 3 + 2 = 5 knots
        // and 9 coordinates.
        OwnedCurve out(2, {0, 0, 0, 0, 0}, std::vector<double>(9, 0.0));
        int32_t rc = 0;
        BSofcvjoin(a.get(), b.get(), out.get(), &rc);
        if (gap < 10) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(out->num_poles, 3);
            EXPECT_DOUBLE_EQ(out->knots[out->num_poles], 1.0);
            // Index 7 is the y of the third pole, the far end of b.
            EXPECT_DOUBLE_EQ(out->poles[6 + 1], 1.0);
        } else {
            EXPECT_EQ(rc, -1);
        }
    }
}

} // namespace
