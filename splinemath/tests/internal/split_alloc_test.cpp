// Exhaustion paths of splitting, breaking and restarting curves: every
// failing allocation gives its code and leaves nothing allocated and no
// half-made result with the caller.
#include "core/alloc_hooks.h"
#include "support/split_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;
using namespace splinemath_test::split;

namespace {

// Runs four curve operations against failing allocations through fail_each_allocation. Each test
// passes a lambda that makes the call, inspects or frees what came back and returns the code, and
// a second one that judges the code of a failure. The helper returns the number of the first run
// that succeeded, one more than the failures before it, and two tests use it as a lower bound on
// the allocations. InjectionOff disarms the hook on the way out.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// Runs call with the n-th allocation failing, n = 1, 2, ... until it
// succeeds; check sees each failure's code. setup runs before each call,
// with every allocation allowed.
template <class Call, class Check, class Setup>
int fail_each_allocation(Call call, Check check, Setup setup) {
    InjectionOff off;
    // The limit ends the loop when a call keeps failing for a reason other than the armed
    // allocation.
    for (int n = 1; n < 100; ++n) {
        setup();
        // Counted after setup, so blocks that setup allocates or releases are not charged to the
        // call.
        const int32_t before = BSlist_al.count;
        fail_allocation_at(n);
        const int32_t rc = call();
        fail_allocation_at(0);
        if (rc == 0) return n;
        check(rc, n);
        EXPECT_EQ(BSlist_al.count, before) << "blocks left after failing allocation " << n;
    }
    // The fatal macros need a function returning void, so the failure is recorded here and 0
    // returned.
    ADD_FAILURE() << "never succeeded";
    return 0;
}

// For calls that leave their input as it was, so nothing has to be rebuilt between runs.
template <class Call, class Check> int fail_each_allocation(Call call, Check check) {
    return fail_each_allocation(call, check, [] {});
}

TEST(SplitAllocation, SplitReleasesTheArraysItAllocated) {
    OwnedCurve cv(4, kCubicKnots, kCubicPoles, kCubicWeights);
    const int runs = fail_each_allocation(
        [&] {
            BScurve left{}, right{};
            int32_t rc = 0;
            const double u = 1.5;
            const BSboolean planar = FALSE;
            BScvsplit(&rc, cv.get(), &u, &left, &right, &planar);
            if (rc == 0)
                for (double* p :
                     {left.poles, left.knots, left.weights, right.poles, right.knots, right.weights})
                    BSdbgfree(p);
            else
                for (double* p :
                     {left.poles, left.knots, left.weights, right.poles, right.knots, right.weights})
                    EXPECT_EQ(p, nullptr);
            return rc;
        },
        [](int32_t rc, int) { EXPECT_TRUE(rc == -13 || rc == 33) << rc; });
    EXPECT_GE(runs, 7); // six arrays, then success
}

TEST(SplitAllocation, BreakLeavesNoPiecesAfterAFailure) {
    // The double knot at 1 in this order 3 curve leaves only positional continuity, and the poles
    // around (2, 0, 0) form a corner there, which gives the routine a place to break.
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 2.5, 4, 4, 4}, {0, 0, 0, 1, 2, 0, 2, 0, 0, 3, -1, 0, 4, 1, 1, 5, 0, 0});
    fail_each_allocation(
        [&] {
            int32_t rc = 0, count = -1;
            // Starting pieces at a non-null address means that the null expected after a failure
            // must come from the call.
            BScurve* unset = nullptr;
            BScurve** pieces = &unset;
            const BSboolean planar = TRUE;
            BSbreakcv(&rc, cv.get(), &count, &pieces, &planar);
            if (rc == 0) {
                for (int32_t i = 0; i < count; ++i)
                    BSfreecv(&rc, pieces[i]);
                BSdbgfree(pieces);
                // BSfreecv has been given rc as well, so the success of the break itself is
                // returned.
                return 0;
            }
            EXPECT_EQ(pieces, nullptr);
            EXPECT_EQ(count, 0);
            return rc;
        },
        [](int32_t rc, int) { EXPECT_TRUE(rc == -13 || rc == 33) << rc; });
}

TEST(SplitAllocation, RestartOfAClosedCurveFailsCleanlyAtEveryStep) {
    const std::vector<double> knots{0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    const std::vector<double> poles{1, 0, 0, 0.5, 2, 0, -1.5, 0.5, 1, 0, -2, 0, 1, 0, 0};
    OwnedCurve cv;
    const int runs = fail_each_allocation(
        [&] {
            int32_t rc = 0;
            // Cutting at 0.2 leaves 5 poles after the cut and 4 before it; joined at the old seam
            // they share one, which makes the 8 expected below.
            const double u = 0.2;
            const BSboolean forward = TRUE;
            BSclcvshffl(&rc, cv.get(), &u, &forward, cv.get());
            // A failure leaves the input's counts; its arrays may have grown.
            EXPECT_EQ(cv->num_poles, rc == 0 ? 8 : 5);
            return rc;
        },
        [](int32_t rc, int) { EXPECT_TRUE(rc == -13 || rc == 33) << rc; },
        [&] {
            // The call writes its result over its input, so each run needs the original curve
            // again.
            cv = OwnedCurve(4, knots, poles);
            cv->phy_closed = 1;
        });
    EXPECT_GE(runs, 5); // records, three scratch arrays, the grown poles
}

TEST(SplitAllocation, LargePartsTakeScratchAndReportItsExhaustion) {
    // 150 poles: the working copy no longer fits the local arrays.
    const int n = 150;
    std::vector<double> knots(n + 4), poles(3 * n);
    // Four zeros, 1 to 146, then four times 147: a clamped cubic knot vector with unit spans.
    for (int i = 0; i < n + 4; ++i)
        knots[i] = i < 4 ? 0 : (i >= n ? n - 3 : i - 3);
    for (int i = 0; i < n; ++i) {
        poles[3 * i] = i;
        poles[3 * i + 1] = (i % 3) - 1;
    }
    OwnedCurve cv(4, knots, poles);
    // The caller supplies the result room, so only scratch can run out and 33 is the one code
    // accepted. The part from 10.5 to 100.25 has 90 inner knots and so 94 poles, which fit in 150.
    OwnedCurve out(4, n, false);
    fail_each_allocation(
        [&] {
            int32_t rc = 0;
            const double u0 = 10.5, u1 = 100.25;
            const BSboolean planar = FALSE;
            BSactivsplt(&rc, cv.get(), &u0, &u1, out.get(), &planar);
            return rc;
        },
        [](int32_t rc, int) { EXPECT_EQ(rc, 33); });
}

} // namespace
