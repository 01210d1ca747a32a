// Exhaustion in the Bezier span intersection: every failing allocation gives
// its code with no hit, no overlap and no block left, and the hit area of one
// span pair is never overrun.
#include "core/alloc_hooks.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <vector>

using namespace splinemath::detail;
using splinemath_test::OwnedCurve;
using splinemath_test::bezier;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// A rational quadratic arc of the unit circle about c from angle t0 to t1.
OwnedCurve arc(double cx, double cy, double t0, double t1) {
    const double h = 0.5 * (t1 - t0), w = std::cos(h);
    return bezier({cx + std::cos(t0), cy + std::sin(t0), 0, cx + std::cos(t0 + h) / w,
                   cy + std::sin(t0 + h) / w, 0, cx + std::cos(t1), cy + std::sin(t1), 0},
                  0, 1, {1, w, 1});
}

TEST(BezierSpanAllocation, SpanPathsAllocateNothingAndFailCleanly) {
    // A rational cubic against its own part raised in order (cut, degree
    // raising, end weights), a cubic through an arc, two crossing arcs, a
    // straight span through an arc. Spans hold at most 16 poles, so these
    // paths work in local arrays; any allocation that does happen is failed
    // in turn.
    OwnedCurve rat = bezier({0, 0, 0, 1, 2, 0, 3, 1, 0, 4, -1, 0}, 0, 1, {1, 2, 0.5, 1.5});
    OwnedCurve part = bezier({0, 0, 0, 1, 2, 0, 3, 1, 0, 4, -1, 0}, 0, 1, {1, 2, 0.5, 1.5}, 8);
    {
        int32_t rc = 0;
        const double u0 = 0.2, u1 = 0.9;
        const BSboolean no = FALSE;
        const int16_t deg = 5, in_place = 1;
        BSactivsplt(&rc, rat.get(), &u0, &u1, part.get(), &no);
        BSupthedegr(&rc, part.get(), &deg, &in_place);
        ASSERT_EQ(rc, 0);
    }
    OwnedCurve bent = bezier({0, 0, 0, 1, 0.2, 0, 0.6, 1.5, 0, 2, 2, 0});
    OwnedCurve arc1 = arc(0, 0, 0, 1.4), arc2 = arc(1.2, 0.9, 2.5, 4.0);
    OwnedCurve line = bezier({0, 0, 0, 2, 2, 0});
    struct Pair {
        BScurve *a, *b;
        int16_t overlap;
    } pairs[] = {{rat.get(), part.get(), 1},
                 {bent.get(), arc1.get(), 0},
                 {arc1.get(), arc2.get(), 0},
                 {line.get(), arc1.get(), 0}};
    InjectionOff off;
    for (const Pair& p : pairs) {
        const std::vector<double> tols(BSparameters, BSparameters + BSNUMTOLS);
        int32_t n = -1, rc = -1;
        int16_t overlap = -1;
        double pts[3 * 256], p1[256], p2[256];
        fail_allocation_at(1000000);
        BSbzbz_int(p.a, p.b, &n, pts, p1, p2, &overlap, &rc);
        const long requests = allocation_requests();
        fail_allocation_at(0);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(overlap, p.overlap);
        EXPECT_GT(n, 0);
        EXPECT_EQ(requests, 0) << "the span paths allocate nothing";
        for (long k = 1; k <= requests; ++k) {
            const int32_t blocks = BSlist_al.count;
            fail_allocation_at(k);
            BSbzbz_int(p.a, p.b, &n, pts, p1, p2, &overlap, &rc);
            fail_allocation_at(0);
            EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
            EXPECT_EQ(std::vector<double>(BSparameters, BSparameters + BSNUMTOLS), tols);
            EXPECT_TRUE(rc == 33 || rc == -13) << "code " << rc << " at allocation " << k;
            EXPECT_EQ(n, 0);
            EXPECT_EQ(overlap, 0);
        }
    }
}

TEST(BezierSpanAllocation, TheHitAreaIsNeverOverrun) {
    // Near-coincident order-16 zigzags sharing no end seed more hits than
    // one span pair's area holds.
    std::vector<double> c1, c2;
    for (int i = 0; i < 16; ++i) {
        c1.insert(c1.end(), {0.1 * i, (i % 2) ? 1.0 : -1.0, 0});
        c2.insert(c2.end(), {0.1 * i, (i % 2) ? 1.0 : -1.0, 2e-7});
    }
    OwnedCurve a = bezier(c1, 0, 1), b = bezier(c2, 0.01, 0.99);
    std::vector<double> pts(3 * 257, -7), p1(257, -7), p2(257, -7);
    int32_t n = -1, rc = -1;
    int16_t overlap = -1;
    BSbzbz_int(a.get(), b.get(), &n, pts.data(), p1.data(), p2.data(), &overlap, &rc);
    EXPECT_TRUE(rc == 0 || rc == 44) << rc;
    EXPECT_LE(n, 256);
    if (rc != 0) {
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(p1[256], -7);
    EXPECT_EQ(p2[256], -7);
    EXPECT_EQ(pts[3 * 256], -7);
}

} // namespace
