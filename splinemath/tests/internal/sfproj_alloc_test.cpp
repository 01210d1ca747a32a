// Memory exhaustion at every allocation of the projection of points onto a
// surface: one code, nothing left allocated, the tolerance table, the
// surface and the points as they were.
#include "core/alloc_hooks.h"
#include "support/owned_surface.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

TEST(PointProjectionExhaustion, EveryFailedAllocationGivesMinus13AndLeavesNothing) {
    InjectionOff off;
    // A wavy 9 x 9 bicubic (its node grid above the local room) and 260
    // points (above the local candidate list) on a tilted direction, so the
    // work surface, the store growth and the result arrays all allocate.
    SurfaceData d{4, 4, 9, 9, {}, {}, {}, {}};
    for (int k = 0; k < 13; ++k)
        d.u_knots.push_back(std::clamp(k - 3, 0, 6)), d.v_knots.push_back(std::clamp(k - 3, 0, 6));
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i)
            d.cartesian.insert(d.cartesian.end(), {double(i), double(j), 0.4 * std::sin(1.7 * i + 0.9 * j)});
    DataSurface sf(d);
    std::vector<double> P;
    for (int k = 0; k < 260; ++k)
        P.insert(P.end(), {0.5 + 0.02 * k, 0.3 + 0.0195 * k, 3.0});
    const double w[3] = {0.05, 0.02, -1.0}, ur[2] = {0, 6}, vr[2] = {0, 6};
    const std::vector<double> poles(sf->poles, sf->poles + 3 * 81), points = P;
    const std::vector<double> table(BSparameters, BSparameters + BSNUMTOLS);
    const int32_t before = BSlist_al.count;
    std::vector<double> op(3 * 100), oq(2 * 100);
    for (int step = 1;; ++step) {
        std::vector<int32_t> counts(260, -1);
        int16_t allocated = -1;
        double *np = nullptr, *nq = nullptr;
        int32_t rc = 0;
        fail_allocation_at(step);
        BSpjmptssf(sf.get(), 260, P.data(), 1, w, ur, vr, 0, 100, op.data(), oq.data(), &allocated, counts.data(),
                   &np, &nq, &rc);
        fail_allocation_at(0);
        EXPECT_EQ(std::vector<double>(BSparameters, BSparameters + BSNUMTOLS), table);
        EXPECT_EQ(std::vector<double>(sf->poles, sf->poles + 3 * 81), poles);
        EXPECT_EQ(P, points);
        if (rc == 0) {
            ASSERT_GT(step, 5) << "too few allocations";
            ASSERT_EQ(allocated, 1);
            int32_t total = 0;
            for (int32_t c : counts)
                total += c;
            EXPECT_GT(total, 200);
            BSdbgfree(np);
            BSdbgfree(nq);
            break;
        }
        EXPECT_EQ(rc, -13) << "step " << step;
        EXPECT_EQ(allocated, 0);
        ASSERT_EQ(BSlist_al.count, before) << "step " << step;
    }
}

} // namespace
