// Test support for the internal suite: a call run once undisturbed, then
// with each of its allocations failing in turn, checking that every failure
// gives one of the expected codes and leaves no block, tolerance or watched
// input changed, and that a call that still succeeds gives the undisturbed
// result.
#pragma once

#include "core/alloc_hooks.h"
#include "support/curve_snapshot.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <set>
#include <vector>

namespace splinemath_test {

struct InjectionOff {
    ~InjectionOff() { splinemath::detail::fail_allocation_at(0); }
};

// A curve's values, to compare results.
struct Values {
    int order = 0, poles = 0;
    std::vector<double> knots, cart;
    Values() = default;
    explicit Values(const BScurve* cv) : order(cv->order), poles(cv->num_poles) {
        knots.assign(cv->knots, cv->knots + cv->num_knots);
        for (int i = 0; i < cv->num_poles; ++i)
            for (int c = 0; c < 3; ++c)
                cart.push_back(cv->poles[3 * i + c] / (cv->rational ? cv->weights[i] : 1.0));
    }
    bool operator==(const Values&) const = default;
};

// call(out) runs once undisturbed, then with allocation 1, 2, ... failing
// (every stride-th past the first 100) until it needs no more; it stores
// what it made in out and releases its own results. Each failure must give
// one of codes, leave the block count, the tolerance table and the watched
// inputs as they were, and a success must give the undisturbed values.
template <class Call>
void each_allocation_fails(const std::set<int32_t>& codes, std::vector<BScurve*> watched, Call call,
                           long stride = 1) {
    InjectionOff off;
    std::vector<CurveSnapshot> before;
    for (BScurve* w : watched)
        before.emplace_back(w);
    std::vector<Values> reference;
    splinemath::detail::fail_allocation_at(0);
    ASSERT_EQ(call(reference), 0);
    const long needed = splinemath::detail::allocation_requests();
    ASSERT_GT(needed, 0);
    int failures = 0;
    for (long k = 1; k <= needed; k += k < 100 ? 1 : stride) {
        const int32_t blocks = BSlist_al.count;
        const auto tol = tolerance_table();
        splinemath::detail::fail_allocation_at(k);
        std::vector<Values> got;
        const int32_t rc = call(got);
        splinemath::detail::fail_allocation_at(0);
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
        EXPECT_EQ(tol, tolerance_table()) << "tolerances changed by failing allocation " << k;
        for (size_t i = 0; i < watched.size(); ++i)
            before[i].expect_same(watched[i]);
        if (rc == 0) {
            EXPECT_TRUE(got == reference) << "a changed result with code 0 at allocation " << k;
        } else {
            ++failures;
            EXPECT_TRUE(codes.count(rc)) << "code " << rc << " at allocation " << k;
        }
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(failures, 0);
}

} // namespace splinemath_test
