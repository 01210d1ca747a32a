// Exhaustion paths of the geometric surface routines: each failing
// allocation gives its code, leaves no block behind, leaves the caller's
// surface as it was and the tolerance table unchanged.
#include "core/alloc_hooks.h"
#include "support/curve_snapshot.h"
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <random>
#include <set>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

// Makes the surface routines run out of memory at each of their allocations in turn and checks
// what they leave behind. Each test builds its surface once, before any failure is armed, and
// wraps one library call in a lambda that returns its code; each_allocation_fails repeats that
// lambda with a later failure point until it succeeds. poles_of supplies the images compared
// before and after, with the weights appended for a rational surface. The tests then put a lower
// bound on the returned number, so a routine that stops allocating is noticed.
std::vector<double> poles_of(const BSsurface* sf) {
    std::vector<double> v(sf->poles, sf->poles + 3 * sf->u_num_poles * sf->v_num_poles);
    if (sf->rational) v.insert(v.end(), sf->weights, sf->weights + sf->u_num_poles * sf->v_num_poles);
    return v;
}

// Fails allocation 1, 2, ... until call returns 0; returns the first
// allocation that was not needed.
template <class Call>
long each_allocation_fails(const std::set<int32_t>& codes, const BSsurface* watched, Call call) {
    const std::vector<double> before = poles_of(watched), tolerances = tolerance_table();
    // The limit only ends the search for a call that never returns 0; the 0 returned then also
    // misses the lower bounds in the tests.
    for (long k = 1; k < 200; ++k) {
        const int32_t blocks = BSlist_al.count;
        fail_allocation_at(k);
        const int32_t rc = call();
        // Disarmed before the checks, so that the pending failure cannot strike outside the call
        // under test.
        fail_allocation_at(0);
        EXPECT_EQ(tolerance_table(), tolerances) << "allocation " << k;
        EXPECT_EQ(poles_of(watched), before) << "allocation " << k;
        // Success leaves before the block count is compared. A call that needs two allocations
        // fails at k = 1 and 2 and returns 3 here.
        if (rc == 0) return k;
        EXPECT_TRUE(codes.count(rc)) << "code " << rc << " at allocation " << k;
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

const double kO[3] = {0, 0, 0}, kZ[3] = {0, 0, 1};

TEST(GeomSurfaceAllocation, ProfilesOfProjectionAndRevolution) {
    DataSurface rev(revolve(line_profile({1, 0, 0}, {2, 0, 1}), kO, kZ, 2 * M_PI));
    long runs = each_allocation_fails({-13, 33}, rev.get(), [&] {
        int16_t yes = -1, which = 0;
        double dir[3], pt[3], sw = 0;
        BScurve* profile = nullptr;
        int32_t rc = 0;
        BSsfrevtest(rev.get(), &yes, &which, dir, pt, &sw, &profile, &rc);
        if (rc == 0) {
            EXPECT_EQ(yes, 1);
            // A separate code for the release keeps it from overwriting rc, which the loop judges.
            int32_t rc2 = 0;
            BSfreecv(&rc2, profile);
        } else {
            // yes starts at -1, so 0 shows that the routine wrote its answer even though it
            // failed.
            EXPECT_EQ(yes, 0);
            EXPECT_EQ(profile, nullptr);
        }
        return rc;
    });
    EXPECT_GE(runs, 3);
    runs = each_allocation_fails({-13}, rev.get(), [&] {
        // A zeroed record for each try: props_done must start at 0 for the check below to tell a
        // finished run from a failed one.
        BSgeomsf g{};
        g.type = 98;
        g.surf = rev.get();
        int32_t rc = 0;
        BSgmsfprop(&g, &rc);
        EXPECT_EQ(g.props_done, rc == 0 ? 1 : 0);
        if (rc != 0) {
            EXPECT_EQ(g.profile, nullptr);
        }
        int32_t rc2 = 0;
        if (g.profile) BSfreecv(&rc2, g.profile);
        return rc;
    });
    EXPECT_GE(runs, 3);

    // A cylinder is also a surface of projection (its line direction v).
    DataSurface prj(revolve(line_profile({1, 0, 0}, {1, 0, 2}), kO, kZ, 2 * M_PI, true));
    runs = each_allocation_fails({-13}, prj.get(), [&] {
        int16_t yes = -1, which = 0;
        double len = 0, dir[3];
        BScurve* profile = nullptr;
        int32_t rc = 0;
        BSsfprjtest(prj.get(), &yes, &which, &len, dir, &profile, &rc);
        EXPECT_EQ(yes, rc == 0 ? 1 : 0);
        int32_t rc2 = 0;
        if (profile) BSfreecv(&rc2, profile);
        return rc;
    });
    EXPECT_GE(runs, 3);
}

TEST(GeomSurfaceAllocation, FlatnessCountsOnLargeGrids) {
    const double pc[3] = {4, 0, 0}, x[3] = {1, 0, 0};
    DataSurface sf(revolve(arc_profile(pc, x, kZ, 1.0, 2 * M_PI), kO, kZ, 2 * M_PI));
    std::vector<double> u(40), v(30);
    // Even steps from 0 to 1 with both ends included: 40 values divide by 39.
    for (size_t i = 0; i < u.size(); ++i)
        u[i] = double(i) / (u.size() - 1);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(i) / (v.size() - 1);
    // One count per interval between neighbouring parameters, hence 39 and 29 for 40 and 30
    // values.
    std::vector<int32_t> cu(39), cv(29);
    const long runs = each_allocation_fails({33}, sf.get(), [&] {
        int32_t rc = 0;
        BSpchnminpl(sf.get(), 40, 30, u.data(), v.data(), cu.data(), cv.data(), &rc);
        return rc;
    });
    EXPECT_GE(runs, 2);
}

TEST(GeomSurfaceAllocation, StrokingASurface) {
    std::mt19937 rng(9);
    SurfaceData d = random_surface_data(rng, 4, 3, 12, 5, true);
    for (double& c : d.cartesian)
        c *= 0.1;
    DataSurface sf(d);
    for (int16_t mode : {0, -1}) {
        const long runs = each_allocation_fails({33, -13}, sf.get(), [&] {
            int32_t nu = -1, nv = -1, rc = 0;
            double *u = nullptr, *v = nullptr, *p = nullptr;
            BSchtptsfsz(sf.get(), 9, 1, mode, 0, nullptr, nullptr, 1, 0.1, -1.0, &nu, &u, &nv, &v, &p, &rc);
            if (rc == 0) {
                // Guards the test itself: the sampling has to be this fine for the run to be a
                // large one.
                EXPECT_GT(nu, 100);
                BSdbgfree(u), BSdbgfree(v), BSdbgfree(p);
            } else {
                // Null pointers and a zero count tell the caller that there is nothing to release.
                EXPECT_EQ(u, nullptr);
                EXPECT_EQ(p, nullptr);
                EXPECT_EQ(nu, 0);
            }
            return rc;
        });
        // At least three allocations were made to fail in each mode.
        EXPECT_GE(runs, 4);
    }
}

TEST(GeomSurfaceAllocation, PointToSurfaceDistance) {
    std::mt19937 rng(3);
    SurfaceData d = random_surface_data(rng, 4, 4, 7, 6, true);
    DataSurface sf(d);
    const double p[3] = {0.3, -0.2, 0.4};
    const long runs = each_allocation_fails({33}, sf.get(), [&] {
        double u = 0, v = 0, base[3], dist = 0;
        int32_t rc = 0;
        BSmdistptsf(&rc, sf.get(), p, &u, &v, base, &dist);
        return rc;
    });
    EXPECT_GE(runs, 3);
}

} // namespace
