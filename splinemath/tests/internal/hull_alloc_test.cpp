// Scratch exhaustion in the hull and its angular sort: code 33, no block
// left behind, the input unchanged.
#include "core/alloc_hooks.h"

#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <string>
#include <vector>

using namespace splinemath::detail;

namespace {

// Starves the convex hull and the angular sort beneath it of scratch, using points for which the
// result is known. ring supplies points on the unit circle, so all of them belong to the hull. The
// first test fixes the size at which the sort starts to allocate; the second relies on being above
// it, so that failures reach both routines. The destructor disarms the injection at the end of
// each test.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

using splinemath_test::trace_names;

std::vector<double> ring(int n) {
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        const double t = 6.283185307179586 * i / n;
        p.insert(p.end(), {std::cos(t), std::sin(t), 0.1 * i});
    }
    return p;
}

TEST(HullScratch, SortAllocatesOnlyAbove100Points) {
    InjectionOff off;
    const double centre[3] = {0, 0, 0};
    // The two sides of the threshold: 100 points make no request, 101 make three.
    for (int n : {100, 101}) {
        const auto pts = ring(n);
        std::vector<double> out(pts.size());
        int32_t count = 0, rc = 0;
        fail_allocation_at(0);
        BSpolarsrt2(0, 1, n, pts.data(), centre, &count, out.data(), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(count, n);
        EXPECT_EQ(allocation_requests(), n > 100 ? 3 : 0);
    }
}

TEST(HullScratch, EveryScratchFailureGives33) {
    InjectionOff off;
    const auto pts = ring(120);
    const int32_t n = 120, ix = 0, iy = 1;
    // Each of the hull's block and the sort's three arrays in turn.
    for (long k = 1; k <= 4; ++k) {
        BSdbginit();
        std::vector<double> hull(3 * (n + 1), 0.0);
        const auto before = pts;
        fail_allocation_at(k);
        int32_t rc = 0, m = -1;
        EXPECT_FALSE(BSgraham(&rc, &ix, &iy, &n, pts.data(), &m, hull.data()));
        EXPECT_EQ(rc, 33) << k;
        EXPECT_EQ(m, -1);
        EXPECT_EQ(pts, before);
        EXPECT_EQ(trace_names().back(), "BSgraham");
        // The first allocation is the hull's own, before the sort runs; from the second on the
        // sort fails and is named first.
        if (k > 1) {
            EXPECT_EQ(trace_names().front(), "BSpolarsrt2");
        }
    }
    fail_allocation_at(0);
    std::vector<double> hull(3 * (n + 1));
    int32_t rc = 0, m = 0;
    EXPECT_TRUE(BSgraham(&rc, &ix, &iy, &n, pts.data(), &m, hull.data()));
    // 120 points give 121 entries, which is why the output is sized for n + 1.
    EXPECT_EQ(m, n + 1);
}

} // namespace
