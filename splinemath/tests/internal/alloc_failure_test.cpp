// Exhaustion paths: a failure at each allocation step leaves a partial record
// that frees cleanly, and the internal helpers restore what they change.
#include "core/alloc_hooks.h"
#include "core/detail.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Disarms the injection when the test body is left, also by a failing ASSERT, so that an armed
// failure cannot reach the next test.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

TEST(AllocationFailure, CurveFreesCleanlyAfterAFailureAtEveryStep) {
    InjectionOff off;
    for (BSboolean rational : {0, 1}) {
        const int steps = 4 + rational;  // record, poles, (weights), knots, boundaries
        for (int step = 1; step <= steps; ++step) {
            int32_t before = BSlist_al.count;
            // Starts the error record afresh for each step, as BSerrcount is expected to be 1 and
            // not a running total.
            BSdbginit();
            fail_allocation_at(step);
            BScurve* cv = nullptr;
            int32_t rc = 0;
            BSalloccv(4, 6, rational, 2, &cv, &rc);
            EXPECT_EQ(rc, -13) << "step " << step;
            EXPECT_EQ(BSerrcount, 1);
            // A failure at step 1 leaves no record to hand out. From step 2 on the caller gets a
            // partial record that it must free: at step 3 it owns two blocks, the record and the
            // poles.
            if (step == 1) {
                EXPECT_EQ(cv, nullptr);
            } else {
                ASSERT_NE(cv, nullptr);
                EXPECT_EQ(BSlist_al.count - before, step - 1);
                BSfreecv(&rc, cv);
            }
            EXPECT_EQ(BSlist_al.count, before);
        }
    }
}

TEST(AllocationFailure, SurfaceFreesCleanlyAfterAFailureAtEveryStep) {
    InjectionOff off;
    for (int step = 1; step <= 5; ++step) {
        int32_t before = BSlist_al.count;
        fail_allocation_at(step);
        BSsurface* sf = nullptr;
        int32_t rc = 0;
        BSallocsf(3, 3, 4, 5, TRUE, 0, &sf, &rc);
        EXPECT_EQ(rc, -13);
        // Step 1 leaves sf null, so there is nothing to free.
        if (sf) BSfreesf(&rc, sf);
        EXPECT_EQ(BSlist_al.count, before) << "step " << step;
    }
}

TEST(AllocationFailure, ScratchTwinsGive33AndEmptyCleanly) {
    InjectionOff off;
    for (int step = 1; step <= 4; ++step) {
        int32_t before = BSlist_al.count;
        int32_t rc = 0;
        // The record itself lives on the stack and starts zeroed, so an array that was not reached
        // stays null and the release below can tell it from an allocated one.
        BScurve cv{};
        fail_allocation_at(step);
        bool ok = BSstallcvfl(5, TRUE, 9, &cv, &rc);
        // The curve is required to fail at steps 1 to 3 only, whereas the surface further down
        // must fail at all four.
        if (step <= 3) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(rc, 33);
        }
        BSstfrecvfl(&rc, &cv);
        EXPECT_EQ(BSlist_al.count, before);

        BSsurface sf{};
        // Arms the failure anew, because the count starts from this call and not from the curve's
        // allocations.
        fail_allocation_at(step);
        EXPECT_FALSE(BSstallsffl(3, 3, TRUE, 6, 6, &sf, &rc));
        EXPECT_EQ(rc, 33);
        BSstfresffl(&rc, &sf);
        EXPECT_EQ(BSlist_al.count, before);
    }
}

TEST(AllocationFailure, ReallocFailureKeepsTheOldBlock) {
    InjectionOff off;
    auto* p = static_cast<double*>(BSdbgalloc(2 * sizeof(double)));
    p[1] = 42.0;
    fail_allocation_at(1);
    EXPECT_EQ(BSdbgralloc(p, 1000), nullptr);
    EXPECT_EQ(p[1], 42.0);
    // The block must also stay registered under its old address, or BSdbgfree could not account
    // for it. It is the last entry because nothing was allocated after it.
    EXPECT_EQ(BSlist_al.pointers[BSlist_al.count - 1], p);
    BSdbgfree(p);
}

TEST(TolGuard, RestoresTheEntryAndKeepsTheFirstFailure) {
    std::array<double, 19> saved;
    std::memcpy(saved.data(), BSparameters, sizeof BSparameters);
    int32_t rc = 0;
    {
        TolGuard g(&rc, BSTOLKNOT, 1e-3);
        EXPECT_TRUE(g.ok());
        EXPECT_EQ(BSparameters[BSTOLKNOT], 1e-3);
        // Set while the guard is alive: its destructor has to put the entry back without replacing
        // this code.
        rc = -2;  // a failure inside the computation
    }
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(0, std::memcmp(saved.data(), BSparameters, sizeof BSparameters));
    {
        // rc still holds -2 here, and the refused entry replaces it with 27. The destructor of a
        // guard that changed nothing must leave the table alone.
        TolGuard g(&rc, 40, 1.0);
        EXPECT_FALSE(g.ok());
        EXPECT_EQ(rc, 27);
    }
    EXPECT_EQ(0, std::memcmp(saved.data(), BSparameters, sizeof BSparameters));
}

TEST(WorkArray, LocalBelowCapacityScratchAbove) {
    InjectionOff off;
    int32_t before = BSlist_al.count;
    {
        WorkArray<double, 100> small(100);
        EXPECT_TRUE(small.ok());
        EXPECT_EQ(BSlist_al.count, before);
        // One element over the capacity of 100 moves the array to a tracked block, which makes
        // index 100 valid and raises the count by one.
        WorkArray<double, 100> big(101);
        EXPECT_TRUE(big.ok());
        big[100] = 1.0;
        EXPECT_EQ(BSlist_al.count, before + 1);
        fail_allocation_at(1);
        WorkArray<int, 4> failed(5);
        EXPECT_FALSE(failed.ok());
    }
    EXPECT_EQ(BSlist_al.count, before);
}

} // namespace
