// Exhaustion paths of the surface check above 600 poles: the work arrays
// give -13, scratch memory 33, nothing is left allocated, and no failure
// passes as a checked surface.
#include "core/alloc_hooks.h"
#include "support/owned_surface.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <random>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

// Fails allocation 1, 2, ... until the check succeeds; every failure must
// give -13 or 33, leave no block and never pass as success. Returns whether
// some failure gave -13.
bool each_allocation_fails(const SurfaceData& d, int16_t level) {
    DataSurface in(d);
    SurfaceRoom out(in.get());
    int16_t want = -1;
    int32_t rc = 0;
    BSchkfxsf(in.get(), level, out.get(), &want, &rc);
    EXPECT_EQ(rc, 0);
    bool minus13 = false;
    long ok_at = 0;
    for (long n = 1; n < 3000 && !ok_at; ++n) {
        SurfaceRoom room(in.get());
        const int32_t blocks = BSlist_al.count;
        int16_t status = -1;
        fail_allocation_at(n);
        BSchkfxsf(in.get(), level, room.get(), &status, &rc);
        const long used = allocation_requests();
        fail_allocation_at(0);
        if (rc == 0) {
            EXPECT_LT(used, n) << "a failed allocation " << n << " passed as success";
            EXPECT_EQ(status, want);
            ok_at = n;
        } else {
            EXPECT_TRUE(rc == -13 || rc == 33) << "code " << rc << " at allocation " << n;
            minus13 |= rc == -13;
        }
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << n;
    }
    EXPECT_GT(ok_at, 2);
    return minus13;
}

TEST(SurfaceCheckAllocation, WorkArraysAboveSixHundredPoles) {
    // 26 x 25 poles with a repeated first column and two knots swapped, so
    // that the repairs and the sorting or the chord-length knots run.
    std::mt19937 rng(5);
    SurfaceData bad = random_surface_data(rng, 3, 4, 26, 25, true);
    std::swap(bad.u_knots[5], bad.u_knots[6]);
    for (int j = 0; j < bad.nv; ++j)
        for (int c = 0; c < 3; ++c)
            bad.cartesian[3 * (1 + j * bad.nu) + c] = bad.cartesian[3 * (j * bad.nu) + c];
    for (int16_t level : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        EXPECT_TRUE(each_allocation_fails(bad, level)) << "the work arrays";
    }
}

TEST(SurfaceCheckAllocation, BoundarySelfIntersection) {
    // A sound bicubic patch: nothing but the four boundary tests allocate.
    std::mt19937 rng(8);
    const SurfaceData sound = random_surface_data(rng, 4, 4, 4, 4, true);
    each_allocation_fails(sound, 1);
}

} // namespace
