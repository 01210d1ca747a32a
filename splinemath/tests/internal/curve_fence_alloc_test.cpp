// Exhaustion in the curve-in-fence tests: every failing allocation gives 33
// (or the callee's code) and leaves no block, and the position of a call that
// succeeds is the one found without failures.
#include "core/alloc_hooks.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <set>
#include <vector>

using namespace splinemath::detail;
using splinemath_test::OwnedCurve;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// Fails allocation 1, 2, ... until the call succeeds; returns the number of
// allocations the call makes.
template <class Call> long each_allocation_fails(Call call, int32_t want) {
    InjectionOff off;
    for (long k = 1; k < 200; ++k) {
        const int32_t blocks = BSlist_al.count;
        int32_t pos = -1, rc = -1;
        fail_allocation_at(k);
        call(&pos, &rc);
        fail_allocation_at(0);
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
        if (rc == 0) {
            EXPECT_EQ(pos, want);
            return k - 1;
        }
        EXPECT_TRUE(rc == 33 || rc == -13) << "code " << rc << " at allocation " << k;
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

// 150 poles (above every local array) on a line that passes the planes of a
// triangle fence's walls and faces beside it, and then turns into it.
OwnedCurve zigzag(bool enter) {
    std::vector<double> knots{0, 0}, pts;
    for (int i = 0; i < 150; ++i) {
        const double t = i / 149.0;
        pts.insert(pts.end(), {-1 + 6.5 * t, 5.5 - 6.5 * t, -1 + 4 * t});
        knots.push_back(i + 1);
    }
    if (enter) {
        pts.insert(pts.end(), {1, 1, 0.5});
        knots.push_back(151);
    }
    knots.back() = knots[knots.size() - 2];
    return OwnedCurve(2, knots, pts);
}

TEST(CurveFenceAllocation, EachFailureGivesItsCodeAndLeavesNothing) {
    std::vector<double> v = {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0};
    BSplfence fence{};
    fence.matrix[0] = fence.matrix[5] = fence.matrix[10] = fence.matrix[15] = 1;
    fence.num_vertices = 4;
    fence.vertices = v.data();
    fence.depth = 1;
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "entering at the end" : "beside the fence");
        OwnedCurve c = zigzag(enter);
        const long allocations = each_allocation_fails(
            [&](int32_t* pos, int32_t* rc) { BScv_in_fnc(&fence, c.get(), pos, rc); }, enter ? 2 : 0);
        EXPECT_GT(allocations, 5);
    }
}

// The same line lifted above a circle's prism: it crosses the circle in the
// plan (so that BScvcvint hands out result arrays) and comes down beside the
// prism or, entering, through the far face.
OwnedCurve lifted(bool enter) {
    std::vector<double> knots{0, 0}, pts;
    for (int i = 0; i < 150; ++i) {
        pts.insert(pts.end(), {-3 + 6 * i / 149.0, 0.5, 3});
        knots.push_back(i + 1);
    }
    // Down into the prism's height, inside the circle or beside it.
    pts.insert(pts.end(), {enter ? 0.0 : 4.0, 0.5, 0.5});
    knots.push_back(151);
    knots.back() = knots[knots.size() - 2];
    return OwnedCurve(2, knots, pts);
}

TEST(CurveFenceAllocation, CurveFenceFailuresGiveTheirCodeAndLeaveNothing) {
    const double h = std::sqrt(0.5), dx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1},
                 dy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<double> pts, w;
    for (int i = 0; i < 9; ++i) {
        pts.insert(pts.end(), {2 * dx[i], 2 * dy[i], 0});
        w.push_back(i % 2 ? h : 1);
    }
    OwnedCurve circle(3, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, pts, w);
    circle->planar = circle->phy_closed = TRUE;
    BScvfence fence{};
    fence.matrix[0] = fence.matrix[5] = fence.matrix[10] = fence.matrix[15] = 1;
    fence.boundary = *circle.get();
    fence.depth = 1;
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "entering at the end" : "coming down beside the prism");
        OwnedCurve c = lifted(enter);
        const long allocations = each_allocation_fails(
            [&](int32_t* pos, int32_t* rc) { BScvincvfnc(&fence, c.get(), pos, rc); }, enter ? 2 : 0);
        EXPECT_GT(allocations, 5);
    }
}

} // namespace
