// The variable-distance offset's internal parts: the tangent-continuity
// move at smooth multiple knots, and the law offset of a curve over any
// parameter range (the transition elements of compound chains).
#include "offset/variable_offset.h"
#include "support/alloc_runs.h"
#include "support/offset_checks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace splinemath_test;
using splinemath::detail::offset::offset_law_any_range;
using splinemath::detail::offset::smooth_corners;

namespace {

const double kUp[3] = {0, 0, 1};

TEST(SmoothCorners, PoleBetweenCoincidingNeighboursStays) {
    // A straight quadratic with a smooth double knot at 0.5 whose pole
    // there and both its neighbours coincide: la + lb is 0, and the move
    // divided by it into NaN poles. The pole must stay where it is.
    OwnedCurve cv(3, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {0, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 4, 0, 0});
    int32_t count = 0, rc = 0, first[4];
    double params[4];
    BScvktncsp(cv.get(), &count, params, first, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 1) << "the knot must count as smooth for the move to apply";
    const std::vector<double> before(cv.get()->poles, cv.get()->poles + 15);
    ASSERT_EQ(smooth_corners(cv.get()), 0);
    EXPECT_EQ(std::vector<double>(cv.get()->poles, cv.get()->poles + 15), before);
}

// The L from (0, 0) over (4, 0) to (4, 3), over t0 to t1.
std::unique_ptr<OwnedCurve> ell(double t0, double t1) {
    return std::make_unique<OwnedCurve>(2, std::vector<double>{t0, t0, 0.5 * (t0 + t1), t1, t1},
                                        std::vector<double>{0, 0, 0, 4, 0, 0, 4, 3, 0});
}

TEST(LawOffsetAnyRange, TransitionRangeIsMappedForTheLawAndBack) {
    // Over [2, 5] the law refuses the parameters; mapped, it is the offset
    // of the same curve over [0, 1], carried back onto [2, 5].
    auto wide = ell(2, 5), unit = ell(0, 1);
    BScurve* out = nullptr;
    int32_t rc = 0;
    BSxycvoffwl(wide->get(), 1, 3, 1, nullptr, 0, 1, 1, kUp, -1, &out, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out, nullptr);
    const auto tol = tolerance_table();
    ASSERT_EQ(offset_law_any_range(wide->get(), 1, 3, 1, nullptr, 0, 1, 1, kUp, -1, &out), 0);
    EXPECT_EQ(tol, tolerance_table());
    OffsetResult mapped, direct;
    mapped.out = out;
    BSxycvoffwl(unit->get(), 1, 3, 1, nullptr, 0, 1, 1, kUp, -1, &direct.out, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(out->knots[out->order - 1], 2.0, 1e-12);
    EXPECT_NEAR(out->knots[out->num_poles], 5.0, 1e-12);
    for (double s : {0.0, 0.2, 0.5, 0.7, 1.0}) {
        const auto p = point_of(out, 2 + 3 * s), q = point_of(direct.out, s);
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(p[d], q[d], 1e-9) << s;
    }
    // The input keeps its range.
    EXPECT_EQ(wide->get()->knots[0], 2.0);
    EXPECT_EQ(wide->get()->knots[4], 5.0);
}

} // namespace
