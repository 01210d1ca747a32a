// Test support for the internal suite: drive the allocation-failure
// injection through every allocation of a call.
#pragma once

#include "core/alloc_hooks.h"
#include "support/curve_snapshot.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <functional>
#include <set>

namespace splinemath_test {

// Runs call with allocation k failing for k = 1, 2, ... until it succeeds.
// call returns its rc after releasing what it was handed. Every failing run
// must give one of codes, leave no block behind and the tolerance table as
// it was, and the first success must come only once no allocation failed.
// Returns the number of allocations of the successful call (-1 on a wrong
// code).
inline long each_allocation_fails(const std::function<int32_t()>& call,
                                  const std::set<int32_t>& codes = {33, -13}) {
    const std::vector<double> tol = tolerance_table();
    for (long k = 1; k < 20000; ++k) {
        const int32_t blocks = BSlist_al.count;
        splinemath::detail::fail_allocation_at(k);
        const int32_t rc = call();
        splinemath::detail::fail_allocation_at(0);
        EXPECT_EQ(tolerance_table(), tol) << "allocation " << k;
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
        if (rc == 0) {
            // A run that lost an allocation never reports success: the clean
            // run asks for exactly the allocations that were let through.
            splinemath::detail::fail_allocation_at(0);
            EXPECT_EQ(call(), 0);
            EXPECT_EQ(splinemath::detail::allocation_requests(), k - 1)
                << "a failed allocation went unreported";
            return k - 1;
        }
        EXPECT_TRUE(codes.count(rc)) << "code " << rc << " at allocation " << k;
        if (!codes.count(rc)) return -1;
    }
    ADD_FAILURE() << "never succeeded";
    return -1;
}

} // namespace splinemath_test
