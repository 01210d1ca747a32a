// Allocation failure while handing out arc/arc results: -13, the arrays
// allocated before the failure already stored with their flag set. The
// coincident circles are reported by BSxarcarc (46), which logs its code.
#include "core/alloc_hooks.h"

#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <vector>

using namespace splinemath::detail;

namespace {

struct Circle {
    double poles[21], knots[10] = {0, 0, 0, 1. / 3, 1. / 3, 2. / 3, 2. / 3, 1, 1, 1}, weights[7];
    BScurve cv{};
    BSgeomcarc g{};
    // Unit circle about the origin in the xy plane with its seam at angle a.
    explicit Circle(double a) {
        cv.order = 3;
        cv.rational = TRUE;
        cv.num_poles = 7;
        cv.num_knots = 10;
        cv.poles = poles;
        cv.knots = knots;
        cv.weights = weights;
        const double c[3] = {0, 0, 0}, p[3] = {std::cos(a), std::sin(a), 0}, n[3] = {0, 0, 1};
        int32_t rc = 0;
        EXPECT_TRUE(BSprepcircp(&rc, c, p, n, &cv, nullptr, nullptr));
        g.type = 2;
        for (int k = 0; k < 3; ++k) {
            g.start_pt[k] = g.end_pt[k] = g.start_dir[k] = g.end_dir[k] = p[k];
            g.normal[k] = n[k];
        }
        g.radius = 1;
        g.sweep = 2 * M_PI;
        g.curve = &cv;
    }
};

TEST(ArcArcResults, EachAllocationFailsWithMinus13AndKeepsEarlierArrays) {
    struct Off {
        ~Off() { fail_allocation_at(0); }
    } off;
    Circle a(0), b(M_PI / 2); // two overlaps, three arrays when there is no room
    for (long k = 1; k <= 4; ++k) {
        double* arr[6] = {};
        int32_t n_int = -1, n_over = -1, rc = 0;
        int16_t f_int = 7, f_over = 7;
        BSdbginit();
        fail_allocation_at(k);
        BSx2gmcarcs(&a.g, &b.g, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n_int, &n_over, &f_int,
                    &f_over, &arr[0], &arr[1], &arr[2], &arr[3], &arr[4], &arr[5], &rc);
        EXPECT_EQ(rc, k <= 3 ? -13 : 0);
        EXPECT_EQ(n_over, k <= 3 ? 0 : 2);
        EXPECT_EQ(f_over, 1);
        EXPECT_EQ(f_int, 7);
        for (long i = 0; i < 3; ++i)
            EXPECT_EQ(arr[3 + i] != nullptr, i < k - 1) << k << " " << i;
        if (k <= 3) {
            EXPECT_EQ(splinemath_test::trace_names(), (std::vector<std::string>{"BSxarcarc", "BSx2gmcarcs"}));
        }
        for (double* p : arr)
            if (p) BSdbgfree(p);
    }
}

} // namespace
