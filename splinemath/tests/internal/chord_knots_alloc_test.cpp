// Scratch exhaustion in the chord-length knots: code 33 and no block left
// behind, at every request.
#include "core/alloc_hooks.h"

#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <string>
#include <vector>

using namespace splinemath::detail;

namespace {

// Switches the injection off when a test ends, also when an ASSERT returns early; otherwise an
// armed failure could reach into later tests.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

using splinemath_test::trace_names;

TEST(ChordKnotsScratch, CurveKnotsGive33) {
    InjectionOff off;
    const double pts[] = {0, 0, 0, 1, 0, 0, 3, 0, 0, 6, 0, 0};
    const int32_t n = 4;
    const int16_t order = 2;
    const BSboolean periodic = 0;
    // Four points of order 2 need six knots. The -99 fill shows whether the failed call wrote the
    // first one.
    double knots[6] = {-99, -99, -99, -99, -99, -99};
    BSdbginit();
    fail_allocation_at(1);
    int32_t rc = 0;
    EXPECT_FALSE(BSchrdlkts(&rc, &n, pts, &order, &periodic, knots));
    EXPECT_EQ(rc, 33);
    EXPECT_EQ(knots[0], -99);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSchrdlkts"});
}

TEST(ChordKnotsScratch, GridKnotsGive33AtEveryRequest) {
    InjectionOff off;
    // 3 x 3 grid: rows of 3 points, columns of 3 points, order 2.
    std::vector<double> grid;
    // The rows differ in spacing: x runs 0, 1, 4 for j = 0 but 0, 3, 8 for j = 2.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            grid.insert(grid.end(), {double(i * (i + j)), double(j * j), 0.0});
    std::vector<double> uk(5), vk(5);
    int32_t rc = 0;
    // An undisturbed call counts the requests, which bounds the loop below so that each is failed
    // once.
    fail_allocation_at(0);
    BSchrdlskts(2, 2, 3, 3, 0, 0, grid.data(), uk.data(), vk.data(), &rc);
    ASSERT_EQ(rc, 0);
    const long requests = allocation_requests();
    ASSERT_GT(requests, 3);
    for (long k = 1; k <= requests; ++k) {
        BSdbginit();
        fail_allocation_at(k);
        BSchrdlskts(2, 2, 3, 3, 0, 0, grid.data(), uk.data(), vk.data(), &rc);
        EXPECT_EQ(rc, 33) << k;
        // Only the last name is compared, which leaves room for names logged by inner calls.
        EXPECT_EQ(trace_names().back(), "BSchrdlskts");
    }
}

} // namespace
