// Loop removal of offset curves: crossings cut out with the kept parts
// exactly on the curve, touches and seam hits left, the nesting of hits
// into inner loops, reversed overlaps (spikes) cut, the loop list, and the
// tolerance table put back bit for bit.
#include "support/offset_checks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace splinemath_test;

namespace {

// Removes the loops of cv with BSofrmlp3, checking that the tolerance
// table comes back exactly.
void remove_loops(BScurve* cv, int16_t mode, OffsetResult& r) {
    const auto tol = tolerance_table();
    BSofrmlp3(cv, mode, &r.num_loops, &r.loops, &r.out, &r.rc);
    EXPECT_EQ(tol, tolerance_table());
}

// A polyline with one crossing: the loop (3,0) -> (4,0) -> (3,1) -> (3,0).
std::unique_ptr<OwnedCurve> swallowtail() {
    return polyline({0, 0, 0, 4, 0, 0, 3, 1, 0, 3, -1, 0, 6, -1, 0});
}

TEST(LoopRemoval, SwallowtailIsCutAndTheRestStaysOnTheCurve) {
    for (int16_t mode : {1, 2}) {
        auto cv = swallowtail();
        OffsetResult r;
        remove_loops(cv->get(), mode, r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.num_loops, 0) << "a swallowtail has no inner loop";
        EXPECT_EQ(r.loops, nullptr);
        EXPECT_DOUBLE_EQ(start_of(r.out), 0.0);
        EXPECT_DOUBLE_EQ(end_of(r.out), 4.0);
        EXPECT_EQ(crossings(r.out), 0);
        // What is kept runs through the crossing, never round the loop, and
        // lies on the curve.
        for (const auto& p : offset_samples(r.out)) {
            EXPECT_LT(distance_to(cv->get(), p.data()), 1e-12);
            EXPECT_FALSE(p[0] > 3.0 + 1e-12 && p[1] > -1e-12) << p[0] << " " << p[1];
        }
    }
}

TEST(LoopRemoval, CurveWithoutCrossingsComesBackAsACopy) {
    auto cv = polyline({0, 0, 0, 1, 0, 0, 1, 1, 0});
    BScurve** stale = reinterpret_cast<BScurve**>(cv->get()); // never written through
    OffsetResult r;
    r.loops = stale;
    remove_loops(cv->get(), 1, r);
    r.loops = nullptr;
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.num_loops, 0);
    expect_same_curve(cv->get(), r.out);
}

// A closed dumbbell whose neck crosses itself twice, at (2.5, 0) and (3.5,
// 0): the hits nest, and the lobe right of the second is an inner loop.
std::unique_ptr<OwnedCurve> dumbbell() {
    return polyline({0, 0,  0, 0, 1,  0, 2, 1,    0, 2, 0.5, 0, 3, -0.5, 0, 4, 0.5, 0, 4, 1,  0, 6, 1, 0,
                     6, -1, 0, 4, -1, 0, 4, -0.5, 0, 3, 0.5, 0, 2, -0.5, 0, 2, -1,  0, 0, -1, 0, 0, 0, 0});
}

TEST(LoopRemoval, NestedCrossingGivesAClosedInnerLoopInModeOneOnly) {
    auto cv = dumbbell();
    for (int16_t mode : {1, 2}) {
        // A list pointer left over from elsewhere with no entries counted is
        // never written through: a new list is made.
        OffsetResult r;
        BScurve* stale[1] = {nullptr};
        r.loops = stale;
        remove_loops(cv->get(), mode, r);
        if (r.loops == stale) r.loops = nullptr;
        EXPECT_EQ(stale[0], nullptr);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(crossings(r.out), 0);
        EXPECT_EQ(r.out->phy_closed, TRUE);
        if (mode == 2) {
            EXPECT_EQ(r.num_loops, 0);
            continue;
        }
        ASSERT_EQ(r.num_loops, 1);
        BScurve* loop = r.loops[0];
        EXPECT_EQ(loop->phy_closed, TRUE);
        EXPECT_DOUBLE_EQ(start_of(loop), 0.0);
        EXPECT_DOUBLE_EQ(end_of(loop), 1.0);
        EXPECT_EQ(point_of(loop, 0.0), point_of(loop, 1.0)) << "exactly closed";
        for (const auto& p : offset_samples(loop)) {
            EXPECT_LT(distance_to(cv->get(), p.data()), 1e-12);
            EXPECT_GT(p[0], 3.5 - 1e-12) << "the lobe right of the neck";
        }
        for (const auto& p : offset_samples(r.out))
            EXPECT_LT(p[0], 2.5 + 1e-12) << "the main part left of the neck";
    }
}

TEST(LoopRemoval, LoopsAreAppendedToAListThatHasEntries) {
    auto cv = dumbbell();
    OffsetResult r;
    remove_loops(cv->get(), 1, r);
    ASSERT_EQ(r.num_loops, 1);
    BScurve* first = r.loops[0];
    BScurve* out2 = nullptr;
    BSofrmlp3(cv->get(), 1, &r.num_loops, &r.loops, &out2, &r.rc);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.num_loops, 2);
    EXPECT_EQ(r.loops[0], first);
    expect_same_curve(r.loops[0], r.loops[1]);
    int32_t rc = 0;
    BSfreecv(&rc, out2);
}

TEST(LoopRemoval, ToleranceTableComesBackBitForBit) {
    // A dist_tol set apart from the derivation rule, and a basis whose tenth
    // and back is not exact.
    TolScope keep;
    BSparameters[BSTOLDIST] = 3e-6;
    BSparameters[BSTOLBASIS] = 0.7e-6;
    const auto before = tolerance_table();
    auto cv = swallowtail();
    OffsetResult r;
    BSofrmlp3(cv->get(), 1, &r.num_loops, &r.loops, &r.out, &r.rc);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(before, tolerance_table());
}

// The full circle of radius 1: no two of the parameters used below have
// parallel tangents, so no hit counts as a touch.
TEST(LoopPreparation, NestedHitsPairOnlyWhenOneLiesInsideTheOther) {
    auto cv = circle(1.0);
    struct Case {
        std::vector<double> a, b;
        int cuts;
        std::vector<int> kinds;
        std::vector<double> params;
    } cases[] = {
        // Siblings inside one outer hit: two one-piece loops.
        {{0.05, 0.2, 0.5}, {0.9, 0.3, 0.6}, 1, {2, 2}, {0.2, 0.3, 0.5, 0.6}},
        // One inside the other: a two-piece loop between them.
        {{0.05, 0.2, 0.3}, {0.9, 0.7, 0.6}, 1, {4}, {0.2, 0.3, 0.6, 0.7}},
        // A hit crossing the outer one is dropped; one after it is outer.
        {{0.05, 0.2, 0.35}, {0.3, 0.4, 0.45}, 2, {}, {}},
        // The seam first: dropped, and the two after it still examined.
        {{0.0, 0.1, 0.5}, {1.0, 0.3, 0.7}, 2, {}, {}},
    };
    for (const Case& c : cases) {
        const int32_t nh = static_cast<int32_t>(c.a.size()), no = 0;
        int32_t rc = -9, nc = 0, ni = 0;
        double *cuts = nullptr, *params = nullptr;
        int32_t* kinds = nullptr;
        BSpreploop(&rc, cv->get(), &nh, c.a.data(), c.b.data(), &no, nullptr, nullptr, nullptr, nullptr, &nc,
                   &cuts, &ni, &kinds, &params);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(nc, c.cuts) << c.a[1];
        ASSERT_EQ(ni, static_cast<int32_t>(c.kinds.size())) << c.a[1];
        std::vector<double> got;
        for (int i = 0, np = 0; i < ni; np += kinds[i], ++i) {
            EXPECT_EQ(kinds[i], c.kinds[i]);
            got.insert(got.end(), params + np, params + np + kinds[i]);
        }
        EXPECT_EQ(got, c.params);
        for (int i = 1; i < nc; ++i)
            EXPECT_LE(cuts[2 * i - 1], cuts[2 * i]) << "cuts sorted and apart";
        BSdbgfree(cuts);
        BSdbgfree(kinds);
        BSdbgfree(params);
    }
}

TEST(LoopPreparation, TouchesAreNotCut) {
    // At parameter 4 the path comes down onto the first leg at (2, 0) and
    // leaves it again upwards (a touch) or downwards (a crossing).
    for (double leave : {2.0, -2.0}) {
        auto cv = polyline({0, 0, 0, 4, 0, 0, 4, 2, 0, 2, 2, 0, 2, 0, 0, 1, leave, 0});
        const double a = 0.5, b = 4.0; // (2, 0) on the first leg, the vertex
        const int32_t nh = 1, no = 0;
        int32_t rc = -9, nc = 0, ni = 0;
        double *cuts = nullptr, *params = nullptr;
        int32_t* kinds = nullptr;
        BSpreploop(&rc, cv->get(), &nh, &a, &b, &no, nullptr, nullptr, nullptr, nullptr, &nc, &cuts, &ni,
                   &kinds, &params);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(nc, leave > 0 ? 0 : 1) << leave;
        BSdbgfree(cuts);
        BSdbgfree(kinds);
        BSdbgfree(params);
    }
    // Two smooth branches that touch: a circle and the line tangent to it.
    auto cv = circle(1.0);
    const double a = 0.0, b = 0.5; // tangents at opposite points are parallel
    const int32_t nh = 1, no = 0;
    int32_t rc = -9, nc = 0, ni = 0;
    double *cuts = nullptr, *params = nullptr;
    int32_t* kinds = nullptr;
    BSpreploop(&rc, cv->get(), &nh, &a, &b, &no, nullptr, nullptr, nullptr, nullptr, &nc, &cuts, &ni, &kinds,
               &params);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(nc, 0);
    BSdbgfree(cuts);
    BSdbgfree(kinds);
    BSdbgfree(params);
}

TEST(LoopRemoval, SpikeWhereTheCurveDoublesBackIsCut) {
    // Out along y = 0 to x = 4, back to x = 2, then up: the stretch from 2 to
    // 4 is covered twice in opposite directions.
    auto cv = polyline({0, 0, 0, 4, 0, 0, 2, 0, 0, 2, 3, 0});
    OffsetResult r;
    remove_loops(cv->get(), 1, r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.num_loops, 0);
    for (const auto& p : offset_samples(r.out)) {
        EXPECT_LT(p[0], 2.0 + 1e-9) << "the spike is gone";
        EXPECT_LT(distance_to(cv->get(), p.data()), 1e-12);
    }
    EXPECT_EQ(point_of(r.out, end_of(r.out)), (std::vector<double>{2, 3, 0}));
}

TEST(LoopRemoval, SmoothLoopIsCutAndTheKeptPartsStayExact) {
    // A cubic whose polygon winds once: its loop is cut between the two
    // parameters of the crossing, and the parts on either side keep their
    // spans.
    auto cv = std::make_unique<OwnedCurve>(
        4, std::vector<double>{0, 0, 0, 0, 1, 2, 3, 3, 3, 3},
        std::vector<double>{0, 0, 0, 6, 0, 0, 6, 3, 0, 3, 3, 0, 3, -2, 0, 8, -2, 0});
    ASSERT_GE(crossings(cv->get()), 1);
    OffsetResult r;
    remove_loops(cv->get(), 1, r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(crossings(r.out), 0);
    EXPECT_EQ(r.num_loops, 0);
    double worst = 0.0;
    for (const auto& p : offset_samples(r.out, 400))
        worst = std::max(worst, distance_to(cv->get(), p.data()));
    EXPECT_LT(worst, 1e-12);
    EXPECT_EQ(point_of(r.out, end_of(r.out)), (std::vector<double>{8, -2, 0}));
}

} // namespace
