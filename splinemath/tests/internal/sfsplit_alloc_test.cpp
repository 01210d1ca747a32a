// Memory exhaustion at every allocation of the subdivision of a surface and
// of a compatible curve set: the failure code, nothing left allocated, no
// half-made result with the caller, knot_tol as it was.
#include "core/alloc_hooks.h"
#include "support/owned_surface.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <memory>
#include <random>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

// Puts three routines through running out of memory. The subdivision and compatible-curve tests
// let allocation 1, 2, 3 and so on fail, repeating the call until it returns 0, and after each
// failure the block count must be back at its starting value. The surface part test fails only the
// first allocation, then repeats the call with memory available. A failed ASSERT returns from a
// test at once, so each test holds an InjectionOff, whose destructor disarms the hook before the
// next test runs.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// Which of the two codes comes back depends on the allocation that failed, so either one counts as
// exhaustion.
bool memory_code(int32_t rc) {
    return rc == -13 || rc == 33;
}

TEST(SurfaceSubdivisionExhaustion, EveryFailedAllocationLeavesNothingWithTheCaller) {
    InjectionOff off;
    std::mt19937 rng(31);
    for (bool unclamped : {false, true}) {
        SurfaceData d = random_surface_data(rng, 3, 4, 9, 11, true);
        // Nine poles of order 3 have 12 u knots; they become 0 to 11, so no end knot repeats and
        // the u range is 2 to 9.
        if (unclamped)
            for (size_t i = 0; i < d.u_knots.size(); ++i)
                d.u_knots[i] = i;
        DataSurface sf(d);
        const int32_t before = BSlist_al.count;
        const double tol = BSparameters[BSTOLKNOT];
        for (int step = 1;; ++step) {
            // The counts start at -1, so the zeros expected after a failure must have been written
            // by the call.
            int32_t nu = -1, nv = -1, rc = 0;
            BSsurface** patches = nullptr;
            double *us = nullptr, *vs = nullptr;
            fail_allocation_at(step);
            BSsubdivsf(sf.get(), 5, 6, &nu, &nv, &patches, &us, &vs, &rc);
            fail_allocation_at(0);
            EXPECT_EQ(BSparameters[BSTOLKNOT], tol);
            if (rc == 0) {
                // Steps 1 to step - 1 have all failed by now, so this asks for at least ten
                // failing allocations.
                ASSERT_GT(step, 10) << "too few allocations to have subdivided in both directions";
                for (int i = 0; i < nu * nv; ++i)
                    BSfreesf(&rc, patches[i]);
                BSdbgfree(patches);
                BSdbgfree(us);
                BSdbgfree(vs);
                break;
            }
            EXPECT_TRUE(memory_code(rc)) << "step " << step << " rc " << rc;
            EXPECT_EQ(nu, 0);
            EXPECT_EQ(nv, 0);
            EXPECT_EQ(patches, nullptr);
            EXPECT_EQ(us, nullptr);
            EXPECT_EQ(vs, nullptr);
            // The starting count is taken once per surface, so a leaked block would spoil each
            // later step too; ASSERT stops at the first.
            ASSERT_EQ(BSlist_al.count, before) << "step " << step;
        }
    }
}

TEST(SurfacePartExhaustion, AWorkingCopyAboveTheLocalArraysGives33) {
    InjectionOff off;
    std::mt19937 rng(32);
    DataSurface sf(random_surface_data(rng, 3, 3, 120, 90, false));
    SurfaceRoom out(sf.get());
    const int32_t before = BSlist_al.count;
    fail_allocation_at(1);
    int32_t rc = 0;
    BSactvsplsf(sf.get(), 0.1, 0.5, out.get(), &rc);
    EXPECT_EQ(rc, 33);
    EXPECT_EQ(BSlist_al.count, before);
    // The same input and output room must serve a second call after the failed one.
    fail_allocation_at(0);
    BSactvsplsf(sf.get(), 0.1, 0.5, out.get(), &rc);
    EXPECT_EQ(rc, 0);
}

TEST(CompatibleCurvesExhaustion, EveryFailedAllocationFreesTheResultsAndNullsThem) {
    InjectionOff off;
    // Same structure with insertion (the first pair) and the general merge
    // (the second), one rational input in each.
    struct Input {
        int order;
        std::vector<double> knots, poles, weights;
    };
    const std::vector<double> p5 = {0, 0, 0, 1, 2, 0, 2, 3, 1, 3, 1, 0, 4, 0, 1};
    const std::vector<double> p6 = {0, 0, 0, 1, 1, 0, 2, 0, 1, 3, 1, 1, 4, 0, 0, 5, 1, 0};
    const std::vector<std::vector<Input>> sets = {
        {{4, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, p5, {1, 2, 1, 3, 2}}, {3, {0, 0, 0, 0.4, 0.4, 1, 1, 1}, p5, {}}},
        {{4, {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1}, p6, {}}, {3, {0, 0, 0, 0.5, 1, 1, 1}, p5, {1, 1, 2, 1, 1}}}};
    for (const auto& set : sets) {
        // Holding the curves by pointer keeps the addresses collected in the raw list valid while
        // this vector grows.
        std::vector<std::unique_ptr<OwnedCurve>> owned;
        std::vector<BScurve*> in;
        for (const Input& i : set) {
            // The knots decide how many poles are used: 7 knots of order 3 leave 4 poles, so the
            // last curve takes the first 12 of the 15 values in p5 and the first 4 of its 5
            // weights.
            const std::vector<double> poles(i.poles.begin(),
                                            i.poles.begin() + 3 * (i.knots.size() - i.order));
            const std::vector<double> w(
                i.weights.begin(), i.weights.begin() + (i.weights.empty() ? 0 : i.knots.size() - i.order));
            owned.push_back(std::make_unique<OwnedCurve>(i.order, i.knots, poles, w));
            in.push_back(owned.back()->get());
        }
        const int32_t before = BSlist_al.count;
        const double tol = BSparameters[BSTOLKNOT];
        for (int step = 1;; ++step) {
            std::vector<BScurve*> out(in.size(), nullptr);
            int32_t rc = 0;
            fail_allocation_at(step);
            BSmkcvscp(static_cast<int32_t>(in.size()), in.data(), out.data(), &rc);
            fail_allocation_at(0);
            EXPECT_EQ(BSparameters[BSTOLKNOT], tol);
            if (rc == 0) {
                ASSERT_GT(step, 6);
                for (BScurve* c : out)
                    BSfreecv(&rc, c);
                break;
            }
            EXPECT_TRUE(memory_code(rc)) << "step " << step << " rc " << rc;
            for (BScurve* c : out)
                EXPECT_EQ(c, nullptr) << "step " << step;
            ASSERT_EQ(BSlist_al.count, before) << "step " << step;
        }
    }
}

} // namespace
