// Exhaustion in the compound offsets: every failing allocation of the
// chain offset, the walk, the seam and the three corner treatments gives
// its code, leaves no block behind once the caller releases its non-null
// slots, changes no input and keeps the tolerance table; a call that still
// succeeds gives the undisturbed result.
#include "support/alloc_runs.h"
#include "support/chain_profiles.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <vector>

using namespace splinemath_test;

namespace {

// Codes a disturbed run may end with, shared by both tests; -1 is accepted here beside the
// allocation codes -13 and 33.
const std::set<int32_t> kCodes{-13, 33, -1};

// Collects and releases what a call returned.
int32_t take(std::vector<Values>& got, BScurve** slots, int n, int32_t rc) {
    // Slots are released whatever rc is, since a failed call may still hand out curves that the
    // caller owns. Nulling each slot keeps a second pass from freeing a curve twice, which matters
    // where the array outlives one run, as the corner fixture's r does.
    for (int i = 0; i < n; ++i)
        if (slots[i]) {
            // The values are read before the release below, and only after success, as a failed
            // call has no result to compare.
            if (rc == 0) got.emplace_back(slots[i]);
            int32_t r = 0;
            BSfreecv(&r, slots[i]);
            slots[i] = nullptr;
        }
    return rc;
}

// Closed zigzag ring with vertices alternately at radius 4.4 (even) and 4.0 (odd). n must be even:
// with 110 the last line ends at vertex 110, radius 4.4, where the first line starts; an odd n
// would end it at 4.0 and leave the ring open.
Chain polygon(int n) {
    Chain ch;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
        const double rad = i % 2 ? 4.0 : 4.4;
        const double rb = (i + 1) % 2 ? 4.0 : 4.4;
        const double p[3] = {rad * std::cos(a), rad * std::sin(a), 0},
                     q[3] = {rb * std::cos(b), rb * std::sin(b), 0};
        ch.add_line(p, q);
    }
    return ch;
}

TEST(ChainOffsetAllocation, ChainOffset) {
    const double start[2] = {1, 0};
    const Chain rounded(start, rounded_rectangle(0, 0, 5, 3, 1));
    const Chain many = polygon(110);
    const Chain d = d_shape(1.0, 0.2, true);
    // Two 3 by 3 squares joined by a channel from y = 1.3 to 1.7. Its half width of 0.2 is less
    // than the 0.3 offset used below, so walls moved towards each other pass one another.
    const double v[12][2] = {{3, 1.3}, {4, 1.3}, {4, 0}, {7, 0}, {7, 3}, {4, 3},
                             {4, 1.7}, {3, 1.7}, {3, 3}, {0, 3}, {0, 0}, {3, 0}};
    Chain neck;
    for (int i = 0; i < 12; ++i) {
        const double p[3] = {v[i][0], v[i][1], 0}, q[3] = {v[(i + 1) % 12][0], v[(i + 1) % 12][1], 0};
        neck.add_line(p, q);
    }
    struct Case {
        const char* what;
        const Chain* ch;
        std::vector<int32_t> kinds;
        double d;
        int16_t side, mode, loops;
        long stride;
    } cases[] = {
        {"rounded rectangle, arcs, loops cut", &rounded, {51}, 0.4, 1, 1, 2, 1},
        {"rounded rectangle, fillets", &rounded, {51, 52, 51, 52, 51, 52, 51, 52}, 0.4, 1, 0, 0, 1},
        {"neck, restarted, inner loops", &neck, {51}, 0.3, 0, 0, 1, 3},
        {"110 elements", &many, {51}, 0.2, 1, 1, 2, 97},
        {"fillets beside an arc of order 4", &d, {51, 52, 51, 52}, 0.6, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = c.ch->size();
        std::vector<BScurve*> watched = c.ch->pointers();
        each_allocation_fails(
            kCodes, watched,
            [&](std::vector<Values>& got) {
                ChainCall call;
                call.kinds = c.kinds;
                // One equal distance per entry of kinds keeps the two lists the same length,
                // whether a case gives one kind or eight.
                call.distances.assign(c.kinds.size(), c.d);
                call.side = c.side;
                call.corner_mode = c.mode;
                call.loop_mode = c.loops;
                ChainResult r(n);
                offset_chain(c.ch->pointers(), call, r);
                const int32_t rc = r.rc;
                // Both slot arrays are emptied even after a failure, each over 2n + 1 slots; a
                // curve skipped here would count as a block left behind.
                take(got, r.out.data(), 2 * n + 1, rc);
                take(got, r.loops.data(), 2 * n + 1, rc);
                return rc;
            },
            c.stride);
    }
}

TEST(ChainOffsetAllocation, CornersAndSeam) {
    const double up[3] = {0, 0, 1};
    for (int turn : {0, 1, -1}) {
        // Of the three corner routines only BScmpextoff takes mode, so for turns 0 and -1 it
        // affects just the seam call.
        for (int16_t mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "turn " << turn << " mode " << mode);
            CornerFixture f(turn, 0.5);
            each_allocation_fails(kCodes, f.offsets.pointers(), [&](std::vector<Values>& got) {
                int32_t rc = 0, count = 1;
                // The flag is passed by address and the fixture outlives the run, so it is reset
                // to give each run the same start.
                f.pending_trim = 0;
                if (turn == 0)
                    BScmpmrgoff(f.offsets[0], f.offsets[1], 1.0, 1.5, 1, &f.pending_trim, f.pending_point,
                                &count, f.src.data(), f.dist.data(), &f.r[0], &f.r[1], &f.r[2], &rc);
                else if (turn < 0)
                    BScmpintoff(nullptr, f.offsets[0], f.offsets[1], 1, 0.0, 1.0, 1.0, 1, &count,
                                f.src.data(), f.dist.data(), &f.pending_trim, f.pending_point, &f.r[0],
                                &f.r[1], &f.r[2], &f.r[3], &rc);
                else
                    BScmpextoff(f.elements[0], f.elements[1], f.offsets[0], f.offsets[1], mode, 1.0, 1.0, up,
                                1, 1, &f.pending_trim, f.pending_point, &count, f.src.data(), f.dist.data(),
                                &f.r[0], &f.r[1], &f.r[2], &rc);
                // Five slots are scanned though these calls are given at most four; take skips
                // null ones.
                return take(got, f.r, 5, rc);
            });
            // The same corner as a seam: the last element before the first.
            each_allocation_fails(kCodes, f.offsets.pointers(), [&](std::vector<Values>& got) {
                int32_t rc = 0, count = 2;
                f.pending_trim = 0;
                BScmpoffcls(f.elements[0], f.elements[1], nullptr, f.offsets[0], f.offsets[1], nullptr, 0.0,
                            1.0, 1.0, 0.0, 2, mode, up, 1, &count, f.src.data(), f.dist.data(),
                            &f.pending_trim, f.pending_point, &f.r[0], &f.r[1], &f.r[2], &f.r[3], &f.r[4],
                            &rc);
                return take(got, f.r, 5, rc);
            });
        }
    }
}

} // namespace
