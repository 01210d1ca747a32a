// Exhaustion during knot operations: a regrowth that cannot get all of its
// blocks gives -13, releases what it took and leaves the caller's record as
// it was; scratch exhaustion gives 33 without a leak.
#include "core/alloc_hooks.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <random>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

// Lets knot insertion and knot refinement run out of memory and checks the code, the block count
// and the caller's data. The insertion tests fail each of the three blocks of a regrowth in turn,
// on a newly built curve or surface each time, and compare pointers as well as contents. The last
// test fails the first scratch request of three routines, with inputs chosen to be larger than
// their local arrays. InjectionOff disarms the injection when a test ends.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// Keeps the addresses along with copies of the data, so that a block swapped for an equal copy is
// noticed too. The curve must be rational, because the weights are read unconditionally. n and nk
// are declared ahead of the vectors, whose initialisers use them.
struct CurveState {
    double *poles, *weights, *knots;
    int32_t n, nk;
    std::vector<double> p, w, t;
    explicit CurveState(const BScurve* cv)
        : poles(cv->poles), weights(cv->weights), knots(cv->knots), n(cv->num_poles), nk(cv->num_knots),
          p(cv->poles, cv->poles + 3 * n), w(cv->weights, cv->weights + n), t(cv->knots, cv->knots + nk) {}
    void expect_same(const BScurve* cv) const {
        EXPECT_EQ(cv->poles, poles);
        EXPECT_EQ(cv->weights, weights);
        EXPECT_EQ(cv->knots, knots);
        EXPECT_EQ(cv->num_poles, n);
        EXPECT_EQ(cv->num_knots, nk);
        EXPECT_EQ(std::vector<double>(cv->poles, cv->poles + 3 * n), p);
        EXPECT_EQ(std::vector<double>(cv->weights, cv->weights + n), w);
        EXPECT_EQ(std::vector<double>(cv->knots, cv->knots + nk), t);
    }
};

TEST(KnotAllocation, CurveRegrowthFailureLeavesTheRecord) {
    InjectionOff off;
    std::mt19937 rng(90);
    const CurveData d = random_curve_data(rng, 4, 8, true);
    for (int step = 1; step <= 3; ++step) {
        OwnedCurve cv(4, d.knots, d.cartesian, d.weights);
        const CurveState before(cv.get());
        // Counted once the curve exists, so that only blocks left by the insertion make a
        // difference.
        const int32_t blocks = BSlist_al.count;
        // Midway between two neighbouring knots, so that the insertion adds a new value with
        // multiplicity 2.
        const double u = 0.5 * (d.knots[5] + d.knots[6]);
        const int32_t mult = 2;
        fail_allocation_at(step);
        int32_t rc = 0;
        EXPECT_FALSE(BSadd_kt(&rc, cv.get(), &u, &mult));
        fail_allocation_at(0);
        EXPECT_EQ(rc, BSNOMEMORY) << step;
        EXPECT_EQ(BSlist_al.count, blocks) << step;
        before.expect_same(cv.get());
    }
}

TEST(KnotAllocation, SurfaceRegrowthFailureLeavesTheRecord) {
    InjectionOff off;
    for (bool in_u : {true, false}) {
        for (int step = 1; step <= 3; ++step) {
            // Seeded again for each step, so that all steps work on the same surface.
            std::mt19937 rng(91);
            OwnedSurface sf(rng, 3, 4, 5, 6, true);
            // 5 x 6 poles; the knot vectors have 5 + 3 = 8 and 6 + 4 = 10 entries.
            const int32_t n = 30;
            const std::vector<double> poles(sf->poles, sf->poles + 3 * n), uk(sf->u_knots, sf->u_knots + 8),
                vk(sf->v_knots, sf->v_knots + 10);
            double* pp = sf->poles;
            const int32_t blocks = BSlist_al.count;
            const double* t = in_u ? sf->u_knots : sf->v_knots;
            // The span from index 3 to 4 lies inside the domain in both directions: that begins at
            // index 2 for order 3 and at index 3 for order 4.
            const double u = 0.5 * (t[3] + t[4]);
            const int32_t one = 1;
            // With FALSE here the insertion has to allocate, which the three failing steps depend
            // on.
            const BSboolean room = FALSE;
            fail_allocation_at(step);
            int32_t rc = 0;
            EXPECT_FALSE(in_u ? BSadd_uktr(&rc, sf.get(), &u, &one, &room)
                              : BSadd_vktr(&rc, sf.get(), &u, &one, &room));
            fail_allocation_at(0);
            EXPECT_EQ(rc, BSNOMEMORY);
            EXPECT_EQ(BSlist_al.count, blocks);
            // The record must still point to its old block, not to a partly filled new one.
            EXPECT_EQ(sf->poles, pp);
            EXPECT_EQ(sf->u_num_poles * sf->v_num_poles, n);
            EXPECT_EQ(std::vector<double>(sf->poles, sf->poles + 3 * n), poles);
            EXPECT_EQ(std::vector<double>(sf->u_knots, sf->u_knots + 8), uk);
            EXPECT_EQ(std::vector<double>(sf->v_knots, sf->v_knots + 10), vk);
        }
    }
}

TEST(KnotAllocation, ScratchExhaustionGives33) {
    InjectionOff off;
    // 60 simple interior knots of a cubic: 2 * 4 + 60 * 3 = 188 new knots,
    // above the local array of 120.
    std::mt19937 rng(92);
    const CurveData d = random_curve_data(rng, 4, 64, false);
    OwnedCurve cv(4, d.knots, d.cartesian);
    BScurve* out = nullptr;
    int32_t rc = 0;
    // The target is allocated before the failure is armed. Its 184 poles are the 188 knots less
    // the order 4.
    BSalloccv(4, 184, FALSE, 0, &out, &rc);
    const int32_t blocks = BSlist_al.count;
    fail_allocation_at(1);
    BScvincktm(cv.get(), out, &rc);
    EXPECT_EQ(rc, BSNOSTKMEMORY);
    EXPECT_EQ(BSlist_al.count, blocks);
    BSfreecv(&rc, out);

    // 250 interior knots to choose from: above the local arrays of 200.
    std::vector<double> knots(254);
    std::vector<int32_t> keys(250, 0);
    for (int i = 0; i < 254; ++i)
        knots[i] = i;
    // A single group holds all 250 candidates, so they have to be handled together.
    const int32_t group = 250;
    double chosen[10];
    fail_allocation_at(1);
    BSknot_rem2(knots.data(), 2, 252, keys.data(), &group, 1, 10, chosen, &rc);
    EXPECT_EQ(rc, BSNOSTKMEMORY);

    const std::vector<double> coords(3 * 64, 1.0);
    std::vector<double> bez(3 * (60 * 3 + 1));
    int32_t count = 0;
    // Armed anew for this call, since the position is counted from the moment it is set.
    fail_allocation_at(1);
    BSbstobez(3, 3, 68, d.knots.data(), coords.data(), &count, bez.data(), &rc);
    EXPECT_EQ(rc, BSNOSTKMEMORY);
}

} // namespace
