// Exhaustion paths of surface typing: each failing allocation gives its code,
// leaves no block behind and never passes as a typed record; once every
// allocation succeeds the record is typed as without injection.
#include "core/alloc_hooks.h"
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

const double kO[3] = {0, 0, 0}, kZ[3] = {0, 0, 1}, kX[3] = {1, 0, 0};

// The profile curve has to go before the block count is compared, or it would count as a leftover.
// A run that failed before it had a profile leaves the pointer null, and there is nothing to free.
void release(BSgeomsf& g) {
    int32_t rc = 0;
    if (g.profile) BSfreecv(&rc, g.profile);
    g.profile = nullptr;
}

TEST(SurfaceTypingAllocation, EveryFailureIsReportedAndLeavesNothing) {
    const double pc[3] = {3, 0, 0};
    // The parallel segment's radius grows by 9e-7 over a height of 2, and it must still come out
    // as type 2, not as the cone's 3.
    struct Case {
        const char* name;
        SurfaceData d;
        int16_t type;
    } cases[] = {
        {"cylinder", revolve(line_profile({1, 0, 0}, {1, 0, 2}), kO, kZ, M_PI / 2), 4},
        {"cone", revolve(line_profile({1, 0, 0}, {2, 0, 1}), kO, kZ, 2 * M_PI), 3},
        {"parallel segment", revolve(line_profile({1, 0, 0}, {1 + 9e-7, 0, 2}), kO, kZ, 2 * M_PI), 2},
        {"sphere", revolve(arc_profile(kO, kZ, kX, 1.0, M_PI), kO, kZ, 2 * M_PI / 3), 8},
        {"torus", revolve(arc_profile(pc, kX, kZ, 1.0, 2 * M_PI), kO, kZ, 2 * M_PI, true), 6},
        {"hyperboloid", revolve(line_profile({1, -1, 0}, {1, 1, 1}), kO, kZ, 2 * M_PI), 98},
        {"parallelogram",
         {2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 2, 0, 0, 1, 1, 0, 3, 1, 0}, {}},
         97},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        DataSurface sf(k.d);
        BSgeomsf g{};
        int32_t rc = 0;
        long k_ok = 0;
        // Fails request 1, then 2 and so on until a run succeeds. If none does before 300, k_ok
        // stays 0 and the check after the loop fails.
        for (long n = 1; n < 300 && !k_ok; ++n) {
            g = BSgeomsf{};
            g.surf = sf.get();
            const int32_t blocks = BSlist_al.count;
            fail_allocation_at(n);
            BSsftgeomsf(&g, 0.0, &rc);
            const long used = allocation_requests();
            fail_allocation_at(0);
            if (rc == 0) {
                // Success counts only if the typing finished before request n. With four requests
                // the first success is n = 5 with used = 4; a count of 5 would mean the failed
                // request was swallowed.
                EXPECT_LT(used, n) << "a failed allocation " << n << " passed as success";
                EXPECT_EQ(g.type, k.type);
                if (k.type != 99) {
                    EXPECT_EQ(g.props_done, 1);
                }
                k_ok = n;
            } else {
                EXPECT_TRUE(rc == -13 || rc == 33) << "code " << rc << " at allocation " << n;
                EXPECT_EQ(g.props_done, 0) << "allocation " << n;
            }
            release(g);
            EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << n;
        }
        EXPECT_GT(k_ok, 2) << "the typing allocates";
    }
}

} // namespace
