// The root finder's working memory: a failure at any of its allocations gives
// -13, logged once, and releases what was already taken.
#include "core/alloc_hooks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cstring>

using namespace splinemath::detail;

TEST(LegendreRootsMemory, EveryAllocationFailureGivesMinus13) {
    // P_1: stack, coefficient arrays, work array, then the centre test's
    // quotients.
    const double a[2] = {0.0, 1.0};
    for (int step = 1; step <= 4; ++step) {
        const int32_t before = BSlist_al.count;
        BSdbginit();
        fail_allocation_at(step);
        int32_t count = -1, rc = 0;
        double roots[1] = {99.0};
        BSfndrtlgd1(1, a, 1e-12, &count, roots, &rc);
        fail_allocation_at(0);
        EXPECT_EQ(rc, -13) << "step " << step;
        EXPECT_EQ(count, 0) << "step " << step;
        ASSERT_EQ(BSerrcount, 1) << "step " << step;
        EXPECT_STREQ(BSfile_name[0].name, "BSfndrtlgd1");
        EXPECT_EQ(BSlist_al.count, before) << "step " << step;
    }
    // With a fifth allocation allowed the search completes.
    fail_allocation_at(5);
    int32_t count = -1, rc = 0;
    double roots[1];
    BSfndrtlgd1(1, a, 1e-12, &count, roots, &rc);
    fail_allocation_at(0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(count, 1);
}

TEST(LegendreRootsMemory, BezierEntryGives33ForItsOwnArrays) {
    const double b[2] = {1.0, -1.0};
    const double range[2] = {2.0, 4.0};
    for (int step = 1; step <= 2; ++step) {
        const int32_t before = BSlist_al.count;
        BSdbginit();
        fail_allocation_at(step);
        int32_t count = -1, rc = 0;
        double roots[1];
        BSbzur1pls(1, b, range, 1e-12, &count, roots, &rc);
        fail_allocation_at(0);
        EXPECT_EQ(rc, 33) << "step " << step;
        EXPECT_EQ(count, 0);
        EXPECT_STREQ(BSfile_name[BSerrcount - 1].name, "BSbzur1pls");
        EXPECT_EQ(BSlist_al.count, before);
    }
}
