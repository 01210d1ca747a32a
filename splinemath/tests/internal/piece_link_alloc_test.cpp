// Scratch exhaustion while linking pieces: above 50 pieces each of the two
// work arrays can fail with 33 and no chain reported.
#include "core/alloc_hooks.h"

#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <vector>

using namespace splinemath::detail;

namespace {

TEST(PieceLinkScratch, EachWorkArrayFailsWithCode33AboveFiftyPieces) {
    struct Off {
        ~Off() { fail_allocation_at(0); }
    } off;
    // The two counts straddle the limit: 50 pieces must request nothing and skip the failing runs,
    // 51 must request two arrays.
    for (int32_t n : {50, 51}) {
        // One open chain along x.
        std::vector<double> pts;
        // Six numbers per piece, start and end. Piece i ends at x = i + 1, where the next one
        // starts, so all n form a single chain.
        for (int32_t i = 0; i < n; ++i)
            pts.insert(pts.end(), {double(i), 0, 0, double(i + 1), 0, 0});
        std::vector<int16_t> flags(2 * n, 1), rev(n);
        std::vector<int32_t> sizes(n), pieces(n);
        BSlinkin in{0, n, pts.data(), 1, nullptr, nullptr, flags.data(), 0, 0, 1e-9};
        const long allocations = n > 50 ? 2 : 0;
        for (long k = 1; k <= allocations; ++k) {
            // Starting from -1 shows that the call itself writes the 0 expected after a failure.
            BSlinkout out{-1, sizes.data(), pieces.data(), rev.data()};
            BSdbginit();
            fail_allocation_at(k);
            int32_t rc = 0;
            BSgen_link(&in, &out, &rc);
            EXPECT_EQ(rc, 33);
            EXPECT_EQ(out.num_chains, 0);
            EXPECT_EQ(splinemath_test::trace_names(), std::vector<std::string>{"BSgen_link"});
        }
        // This also restarts the request count: the number read below belongs to this run alone,
        // not to the failing runs before it.
        fail_allocation_at(0);
        BSlinkout out{-1, sizes.data(), pieces.data(), rev.data()};
        int32_t rc = 0;
        BSgen_link(&in, &out, &rc);
        EXPECT_EQ(allocation_requests(), allocations);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(out.num_chains, 1);
        EXPECT_EQ(sizes[0], n);
    }
}

} // namespace
