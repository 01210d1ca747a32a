// Range trees over polyline segments, curve spans and grid cells: every
// query returns exactly the pieces a brute-force box scan finds.
#include "support/random_curve.h"
#include "support/range_trees.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using splinemath_test::HeldTree;
using splinemath_test::query_all;

namespace {

// Boxes are six doubles, the minimum x, y, z and then the maximum. The comparisons are strict, so
// boxes that share just a face, an edge or a corner still meet: a maximum x of 3 meets a minimum x
// of 3.
bool meet(const double* a, const double* b) {
    for (int k = 0; k < 3; ++k)
        if (a[3 + k] < b[k] || b[3 + k] < a[k]) return false;
    return true;
}

// The first point seeds both corners, so p must not be empty. Widening comes after the extremes
// are known and moves each of the six sides outwards by the same amount.
void box_of(const std::vector<const double*>& p, double widen, double* box) {
    for (int k = 0; k < 3; ++k) {
        box[k] = box[3 + k] = p[0][k];
        for (const double* q : p) {
            box[k] = std::min(box[k], q[k]);
            box[3 + k] = std::max(box[3 + k], q[k]);
        }
        box[k] -= widen;
        box[3 + k] += widen;
    }
}

// Returns n points packed as x, y, z. The generator is passed by reference, so successive calls
// give different points while the fixed seed in each test keeps a run repeatable.
std::vector<double> random_points(std::mt19937& rng, int n, double scale) {
    std::uniform_real_distribution<double> d(-scale, scale);
    std::vector<double> p(3 * n);
    for (double& c : p)
        c = d(rng);
    return p;
}

TEST(RangeTrees, PolylineQueriesMatchBruteForce) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 30; ++trial) {
        // The product is taken before the remainder: trial 0 gives 2 points and so a single
        // segment, trial 17 gives 291, and trial 18 wraps round to 8.
        const int n = 2 + trial * 17 % 300;
        const std::vector<double> pts = random_points(rng, n, 10.0);
        // One point per segment, drawn without regard to the segment's ends, so the widening is
        // usually large.
        const std::vector<double> mids = random_points(rng, n - 1, 10.0);
        const double limit[6] = {-6, -6, -6, 6, 6, 6};
        // Odd trials switch the widening off, even trials keep it.
        const int16_t no_widen = trial % 2;
        HeldTree t;
        int32_t rc = 0;
        BScvrngtree(n, pts.data(), mids.data(), limit, limit + 3, no_widen, &t.num_levels, t.counts, t.levels, &rc);
        ASSERT_EQ(rc, 0);
        for (int q = 0; q < 5; ++q) {
            const std::vector<double> c = random_points(rng, 2, 8.0);
            double qbox[6];
            box_of({c.data(), c.data() + 3}, 1.0, qbox);
            std::vector<int32_t> expect;
            // Segment j joins points j and j + 1, so a[3] to a[5] below are the coordinates of its
            // far end.
            for (int j = 0; j < n - 1; ++j) {
                const double* a = &pts[3 * j];
                double widen = 0.0;
                if (!no_widen) {
                    const double m[3] = {(a[0] + a[3]) / 2, (a[1] + a[4]) / 2, (a[2] + a[5]) / 2};
                    // The margin is 0.85 times the distance from the middle of the chord to the
                    // point supplied for the segment. A distance of 2 widens each side by 1.7.
                    widen = 0.85 * std::sqrt(std::pow(m[0] - mids[3 * j], 2) + std::pow(m[1] - mids[3 * j + 1], 2) +
                                             std::pow(m[2] - mids[3 * j + 2], 2));
                }
                double lb[6];
                box_of({a, a + 3}, widen, lb);
                // A piece must meet both the limit box given when the tree was built and the query
                // box. The two boxes need not meet each other.
                if (meet(lb, limit) && meet(lb, qbox)) expect.push_back(j);
            }
            auto got = query_all(t, qbox);
            ASSERT_EQ(got.rc, 0);
            // The brute-force list is in ascending order, while the order of the tree's answer is
            // not part of the test. A segment reported twice would still fail, because the whole
            // vectors are compared.
            std::sort(got.first.begin(), got.first.end());
            EXPECT_EQ(got.first, expect) << "trial " << trial;
        }
    }
}

TEST(RangeTrees, SpanQueriesMatchBruteForceAndSkipShortSpans) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 20; ++trial) {
        // k runs through 2 to 6 and serves below as the order: each span depends on k consecutive
        // poles.
        const int k = 2 + trial % 5;
        splinemath_test::RandomCurve rc_curve(rng, k, k + 3 + trial * 7, trial % 3 == 0, k - 1);
        BScurve* cv = rc_curve.curve();
        const double other[6] = {-3, -3, -3, 2, 2, 2};
        HeldTree t;
        int32_t rc = 0;
        BScvspnrgtr(cv, other, other + 3, &t.num_levels, t.counts, t.levels, &rc);
        ASSERT_EQ(rc, 0);
        double kt = 0;
        // The knot tolerance belongs to this particular curve, as it is worked out from its knots,
        // poles and weights. Spans shorter than it are left out of the expected list.
        BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->weights, &kt, &rc);
        const double widen = 10 * BSparameters[BSTOLDIST];
        const double qbox[6] = {-4, -1, -5, 0, 3, 5};
        std::vector<int32_t> expect;
        // Span i lies between knots k - 1 + i and k + i and uses poles i to i + k - 1. With k = 4
        // and 7 poles, i runs from 0 to 3 and the first span is between knots 3 and 4.
        for (int i = 0; i <= cv->num_poles - k; ++i) {
            if (cv->knots[k + i] - cv->knots[k - 1 + i] < kt) continue;
            std::vector<const double*> p;
            std::vector<double> cart(3 * k);
            // Rational poles are stored multiplied by their weights, so they are divided here to
            // get real positions before a box is taken.
            for (int j = 0; j < k; ++j)
                for (int c = 0; c < 3; ++c)
                    cart[3 * j + c] = cv->poles[3 * (i + j) + c] / (cv->rational ? cv->weights[i + j] : 1.0);
            // These pointers stay valid because cart got its full size at the start and does not
            // grow.
            for (int j = 0; j < k; ++j)
                p.push_back(&cart[3 * j]);
            double lb[6];
            box_of(p, widen, lb);
            if (meet(lb, other) && meet(lb, qbox)) expect.push_back(i);
        }
        auto got = query_all(t, qbox);
        std::sort(got.first.begin(), got.first.end());
        EXPECT_EQ(got.first, expect) << "trial " << trial;
    }
}

TEST(RangeTrees, GridQueriesMatchBruteForce) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 10; ++trial) {
        const int nu = 2 + trial * 3, nv = 2 + (trial * 5) % 13;
        const std::vector<double> grid = random_points(rng, nu * nv, 5.0);
        const std::vector<double> centres = random_points(rng, (nu - 1) * (nv - 1), 5.0);
        const double limit[6] = {-4, -4, -4, 4, 4, 4};
        HeldTree t;
        int32_t rc = 0;
        BSrng_tree(nu, nv, grid.data(), centres.data(), limit, limit + 3, &t.num_levels, t.counts, t.levels, &rc);
        ASSERT_EQ(rc, 0);
        const double qbox[6] = {-1, -2, -3, 1, 2, 0};
        std::set<std::pair<int, int>> expect, got_set;
        for (int j = 0; j + 1 < nv; ++j)
            for (int k = 0; k + 1 < nu; ++k) {
                // Points lie row by row with k running fastest, and the centres use the shorter
                // row length nu - 1. With nu = 5, cell k = 1, j = 2 has corners 11, 12, 16 and 17
                // and centre 9.
                const double* p0 = &grid[3 * (j * nu + k)];
                const double* p2 = &grid[3 * ((j + 1) * nu + k)];
                double avg[3], d2 = 0;
                for (int c = 0; c < 3; ++c) {
                    avg[c] = (p0[c] + p0[3 + c] + p2[c] + p2[3 + c]) / 4;
                    d2 += std::pow(avg[c] - centres[3 * (j * (nu - 1) + k) + c], 2);
                }
                double lb[6];
                // The margin is 1.2 times the distance from the average of the four corners to the
                // supplied centre.
                box_of({p0, p0 + 3, p2, p2 + 3}, 1.2 * std::sqrt(d2), lb);
                if (meet(lb, limit) && meet(lb, qbox)) expect.insert({k, j});
            }
        auto got = query_all(t, qbox, true);
        for (size_t i = 0; i < got.first.size(); ++i)
            got_set.insert({got.first[i], got.second[i]});
        EXPECT_EQ(got_set, expect) << "trial " << trial;
        // The set would hide repeated cells, so its size is also held against the length of the
        // raw answer.
        EXPECT_EQ(got_set.size(), got.first.size()) << "a cell reported twice";
    }
}

TEST(RangeTrees, LevelShapesTouchingBoxesAndInactiveLeaves) {
    const double big[6] = {-100, -100, -100, 100, 100, 100};
    // Three segments: levels of 3, 2 and 1 nodes; the last middle node has one child.
    const double pts[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    HeldTree t;
    int32_t rc = 0;
    // With the flag at 1 the mid points may be null and the boxes are the exact extents of the
    // segments, which the touching test below relies on.
    BScvrngtree(4, pts, nullptr, big, big + 3, 1, &t.num_levels, t.counts, t.levels, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(t.num_levels, 3);
    // Level 0 holds the leaves and the last level the root. Nodes are paired going up, with the
    // half rounded up: 3, 2, 1.
    EXPECT_EQ(t.counts[0], 3);
    EXPECT_EQ(t.counts[1], 2);
    EXPECT_EQ(t.counts[2], 1);
    EXPECT_EQ(t.levels[1][1].num_children, 1);
    // A box whose min equals a leaf's max meets it.
    const double touch[6] = {3, 0, 0, 4, 1, 1};
    // Segment 2 covers x from 2 to 3 and the box starts at x = 3. Segment 1 ends at x = 2 and must
    // stay out.
    EXPECT_EQ(query_all(t, touch).first, std::vector<int32_t>{2});

    // One segment, two points: one leaf, level count 1; an inactive leaf is never reported.
    const double far[6] = {50, 50, 50, 60, 60, 60};
    HeldTree one;
    // The limit box lies far from the segment, so the leaf is inactive even though the query box
    // used next contains it.
    BScvrngtree(2, pts, nullptr, far, far + 3, 1, &one.num_levels, one.counts, one.levels, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(one.num_levels, 1);
    EXPECT_TRUE(query_all(one, big).first.empty());
    // An inner node over inactive children is inactive.
    HeldTree pruned;
    BScvrngtree(4, pts, nullptr, far, far + 3, 1, &pruned.num_levels, pruned.counts, pruned.levels, &rc);
    EXPECT_EQ(pruned.levels[2][0].active, 0);

    // A 2 x 2 grid: one cell, one level.
    const double g[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const double c[3] = {0.5, 0.5, 0};
    HeldTree cell;
    // The centre equals the average of the corners, so the cell's box gets no margin.
    BSrng_tree(2, 2, g, c, big, big + 3, &cell.num_levels, cell.counts, cell.levels, &rc);
    EXPECT_EQ(cell.num_levels, 1);
    auto r = query_all(cell, big, true);
    EXPECT_EQ(r.first, std::vector<int32_t>{0});
    EXPECT_EQ(r.second, std::vector<int32_t>{0});
}

TEST(RangeTrees, ListGrowsPast200) {
    std::vector<double> pts;
    // 451 points make 450 segments of length 1 along x.
    for (int i = 0; i <= 450; ++i)
        pts.insert(pts.end(), {double(i), 0, 0});
    const double big[6] = {-1e3, -1, -1, 1e3, 1, 1};
    HeldTree t;
    int32_t rc = 0;
    BScvrngtree(451, pts.data(), nullptr, big, big + 3, 1, &t.num_levels, t.counts, t.levels, &rc);
    auto got = query_all(t, big);
    EXPECT_EQ(got.rc, 0);
    // This has to stop the test on a mismatch, since the loop below indexes 450 entries.
    ASSERT_EQ(got.first.size(), 450u);
    std::sort(got.first.begin(), got.first.end());
    for (int i = 0; i < 450; ++i)
        EXPECT_EQ(got.first[i], i);
}

TEST(RangeTrees, CountsBelowTwoAreRefusedAndTwentyOneLevelsGive44) {
    const double big[6] = {-1, -1, -1, 1, 1, 1};
    for (int32_t n : {1, 0, -1, -65537}) {
        HeldTree t;
        int32_t rc = 0;
        // The point array is null, so the count has to be refused before a point is read.
        BScvrngtree(n, nullptr, nullptr, big, big + 3, 1, &t.num_levels, t.counts, t.levels, &rc);
        EXPECT_EQ(rc, -13) << n;
        EXPECT_EQ(t.num_levels, -1);
        // The second count is the negated first. For -65537 it is 65537, so one bad count is
        // enough for a refusal.
        BSrng_tree(n, -n, nullptr, nullptr, big, big + 3, &t.num_levels, t.counts, t.levels, &rc);
        EXPECT_EQ(rc, -13) << n;
    }
    // 2^20 + 1 segments need a 21st level.
    const int32_t n = (1 << 20) + 2;
    // All points coincide at the origin, as just their number matters here.
    std::vector<double> pts(3 * static_cast<size_t>(n), 0.0);
    HeldTree t;
    int32_t rc = 0;
    // Starts the error trace afresh, so the last name in it comes from the call below.
    BSdbginit();
    BScvrngtree(n, pts.data(), nullptr, big, big + 3, 1, &t.num_levels, t.counts, t.levels, &rc);
    EXPECT_EQ(rc, 44);
    EXPECT_EQ(t.num_levels, -1);
    EXPECT_EQ(splinemath_test::trace_names().back(), "BScvrngtree");
}

TEST(RangeTrees, OneLeafTreeTestsTheLeafsFlagAndBox) {
    // A tree of one level, as left by a curve whose spans are all too short
    // (a cleared, inactive node) or by one span pruned away.
    HeldTree t;
    t.levels[0] = static_cast<BSrangenode*>(BSdbgalloc(sizeof(BSrangenode)));
    BSrangenode& leaf = t.levels[0][0];
    // Clears the flag, the box and the child indices. The first query must find nothing although
    // its box contains the origin, because the leaf is inactive.
    leaf = BSrangenode{};
    t.num_levels = 1;
    const double big[6] = {-10, -10, -10, 10, 10, 10}, away[6] = {20, 20, 20, 30, 30, 30};
    EXPECT_TRUE(query_all(t, big).first.empty());
    leaf.active = 1;
    // A leaf carries its own index in its child entries. Both hold 7, and the query must report 7
    // once.
    leaf.child[0] = leaf.child[1] = 7;
    // The leaf's box is still all zeros, a single point at the origin, so an active leaf is also
    // rejected by its box.
    EXPECT_TRUE(query_all(t, away).first.empty());
    EXPECT_EQ(query_all(t, big).first, std::vector<int32_t>{7});
    // The test leaves num_children at 0, so the 1 is written during the queries.
    EXPECT_EQ(leaf.num_children, 1);
}

} // namespace
