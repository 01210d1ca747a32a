// Scratch exhaustion in the sorts: code 33, the caller's data unchanged, no
// block left behind.
#include "core/alloc_hooks.h"

#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <string>
#include <vector>

using namespace splinemath::detail;

namespace {

// Lets the first scratch request of a sort fail and compares the caller's array, pointers or tags
// with their values before the call. The order matters: BSdbginit clears the trace of earlier
// calls, then the failure is armed, then the sort runs, and only then are the traced names read.
// InjectionOff disarms the hook at the end of each test, including one cut short by an ASSERT.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

using splinemath_test::trace_names;

TEST(SortScratch, MergeSortLeavesTheValuesWhenScratchFails) {
    InjectionOff off;
    for (int32_t n : {2, 13, 64}) {
        std::vector<double> v(n);
        // The values start -3.5, 1.5, -0.5, -2.5 and repeat after seven, so the two longer arrays
        // hold duplicates.
        for (int32_t i = 0; i < n; ++i)
            v[i] = (i * 5) % 7 - 3.5;
        const auto before = v;
        BSdbginit();
        fail_allocation_at(1);
        int32_t rc = 0;
        BSmergesort(v.data(), n, &rc);
        EXPECT_EQ(rc, 33);
        EXPECT_EQ(v, before);
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSmergesort"});
        // This also restarts the request count, so the 1 expected below belongs to the second call
        // alone.
        fail_allocation_at(0);
        BSmergesort(v.data(), n, &rc); // one scratch array and nothing more
        EXPECT_EQ(allocation_requests(), 1);
        EXPECT_EQ(rc, 0);
    }
}

TEST(SortScratch, TripleSortLeavesThePointersWhenScratchFails) {
    InjectionOff off;
    double t[3][3] = {{3, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    double* p[3] = {t[0], t[1], t[2]};
    BSdbginit();
    fail_allocation_at(1);
    int32_t rc = 0;
    BSsorttrpls(3, p, &rc);
    EXPECT_EQ(rc, 33);
    EXPECT_EQ(p[0], t[0]);
    EXPECT_EQ(p[1], t[1]);
    EXPECT_EQ(p[2], t[2]);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSsorttrpls"});
}

TEST(SortScratch, PointOrderAllocatesOnlyAbove500Points) {
    InjectionOff off;
    for (int32_t n : {500, 501}) {
        std::vector<double> pts(3 * n);
        // x falls from n to 1, so along direction (1, 0, 0) the last point comes first and tags[0]
        // becomes n - 1.
        for (int32_t i = 0; i < n; ++i)
            pts[3 * i] = n - i;
        std::vector<int32_t> tags(n, -1);
        const double dir[3] = {1, 0, 0};
        BSdbginit();
        // With 500 points the armed failure is not reached, as no request is made; with 501 the
        // first request meets it.
        fail_allocation_at(1);
        int32_t rc = 0;
        BSsrtptslnv(n, pts.data(), FALSE, nullptr, dir, tags.data(), &rc);
        if (n == 500) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(allocation_requests(), 0);
            EXPECT_EQ(tags[0], n - 1);
        } else {
            EXPECT_EQ(rc, 33);
            EXPECT_EQ(tags[0], -1);
            EXPECT_EQ(trace_names(), std::vector<std::string>{"BSsrtptslnv"});
            BSdbginit();
            BSsortptsln(n, FALSE, pts.data(), nullptr, tags.data(), &rc);
            EXPECT_EQ(rc, 0); // the injection fired once; this one succeeds
        }
    }
    std::vector<double> pts(3 * 600, 0.0);
    for (int i = 0; i < 600; ++i)
        pts[3 * i + 1] = i;
    std::vector<int32_t> tags(600);
    BSdbginit();
    fail_allocation_at(1);
    int32_t rc = 0;
    BSsortptsln(600, FALSE, pts.data(), nullptr, tags.data(), &rc);
    EXPECT_EQ(rc, 33);
    // The inner routine is traced before its caller, which passes the failure on.
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSsrtptslnv", "BSsortptsln"}));
}

} // namespace
