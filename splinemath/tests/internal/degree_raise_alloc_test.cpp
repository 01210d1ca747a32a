// Exhaustion while raising a degree: every allocation the call makes is made
// to fail in turn; each gives 33 (scratch) or -13 (the new arrays), leaves
// the caller's record exactly as it was and releases everything it took.
#include "core/alloc_hooks.h"

#include "support/curve_snapshot.h"
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <random>
#include <string>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

TEST(DegreeRaiseExhaustion, EveryFailedAllocationLeavesTheRecordAsItWas) {
    InjectionOff off;
    // 130 poles: the knot copy and the pole blocks are past their local
    // arrays, so scratch is taken as well as the new arrays.
    std::mt19937 rng(3);
    const CurveData d = random_curve_data(rng, 4, 130, true, 2);
    for (int16_t mode : {0, 1}) {
        OwnedCurve cv(4, d.knots, d.cartesian, d.weights, mode ? 400 : 0);
        const CurveSnapshot snap(cv.get());
        const auto tols = tolerance_table();
        const int16_t q = 6;
        long total = 0;
        {
            OwnedCurve probe(4, d.knots, d.cartesian, d.weights, mode ? 400 : 0);
            fail_allocation_at(0);
            int32_t rc = 0;
            ASSERT_TRUE(BSupthedegr(&rc, probe.get(), &q, &mode));
            total = allocation_requests();
        }
        ASSERT_GE(total, mode ? 4 : 7) << "scratch blocks and, without room, the three new arrays";
        bool saw_scratch = false, saw_arrays = false;
        for (long step = 1; step <= total; ++step) {
            BSdbginit();
            const int32_t blocks = BSlist_al.count;
            fail_allocation_at(step);
            int32_t rc = 0;
            EXPECT_FALSE(BSupthedegr(&rc, cv.get(), &q, &mode)) << "step " << step;
            fail_allocation_at(0);
            EXPECT_TRUE(rc == 33 || rc == -13) << "step " << step << " rc " << rc;
            saw_scratch |= rc == 33;
            saw_arrays |= rc == -13;
            snap.expect_same(cv.get());
            EXPECT_EQ(tolerance_table(), tols);
            EXPECT_EQ(BSlist_al.count, blocks);
            ASSERT_FALSE(trace_names().empty());
            EXPECT_EQ(trace_names().back(), "BSupthedegr");
        }
        EXPECT_TRUE(saw_scratch);
        EXPECT_EQ(saw_arrays, mode == 0);
    }
}

} // namespace
