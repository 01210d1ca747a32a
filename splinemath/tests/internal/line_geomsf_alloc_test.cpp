// Exhaustion in the line/geometric surface intersection: each failing
// allocation gives its code, and the blocks left are exactly the arrays that
// the allocated flag and the pointers announce.
#include "core/alloc_hooks.h"
#include "support/geom_primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// Fails allocation 1, 2, ... of one BSxlngmsf call (a fresh record each
// time, so that its property routine runs too) until the call succeeds.
// Returns the number of allocations the call needs.
long each_allocation_fails(const GeomPrimitive& p, const Vec3& p0, const Vec3& dir, int32_t size,
                           const std::set<int32_t>& codes, int16_t type = 0) {
    InjectionOff off;
    DataSurface sf(p.data);
    std::vector<double> pb(3 * size + 3), ub(2 * size + 2);
    for (long k = 1; k < 400; ++k) {
        BSgeomsf g = geom_record(p, sf.get(), 1);
        if (type) g.type = type;
        const int32_t blocks = BSlist_al.count;
        int16_t alloc = -1;
        int32_t count = -1, rc = -99;
        double *pa = nullptr, *ua = nullptr;
        fail_allocation_at(k);
        BSxlngmsf(&g, p0.data(), dir.data(), 1, size, pb.data(), ub.data(), &alloc, &count, &pa, &ua, &rc);
        fail_allocation_at(0);
        const int32_t announced = alloc == 1 ? (pa != nullptr) + (ua != nullptr) : 0;
        EXPECT_EQ(BSlist_al.count, blocks + announced) << "allocation " << k;
        if (alloc == 1) {
            if (pa) BSdbgfree(pa);
            if (ua) BSdbgfree(ua);
        }
        int32_t rc2 = 0;
        if (g.profile) BSfreecv(&rc2, g.profile);
        EXPECT_EQ(BSlist_al.count, blocks) << "allocation " << k;
        if (rc == 0) {
            EXPECT_GT(count, 0);
            return k - 1;
        }
        EXPECT_TRUE(codes.count(rc)) << "code " << rc << " at allocation " << k;
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

// Closed forms with no room: the point and (u, v) arrays for the caller,
// after whatever the property and parameter routines need.
TEST(LineGeomSurfaceAllocation, ClosedFormResultArrays) {
    const PrimFrame f;
    for (const char* name :
         {"partial cylinder, circles in v", "partial cone, circles in v", "sphere", "torus"}) {
        SCOPED_TRACE(name);
        const Vec3 p0 = f.at(-6, 0.3, 0.5);
        const long needed = each_allocation_fails(geom_primitive(name), p0, f.X, 0, {-13, 33});
        EXPECT_GE(needed, 2);
    }
}

// The general case: the curve parameters' scratch above 10 hits, the
// curve/surface intersection's own memory, and its result arrays, of which
// the curve parameters are released here.
TEST(LineGeomSurfaceAllocation, GeneralCase) {
    const PrimFrame f;
    const Vec3 oblique = unit({f.X[0] + 0.05 * f.A[0], f.X[1] + 0.05 * f.A[1], f.X[2] + 0.05 * f.A[2]});
    for (int32_t size : {0, 12}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const long needed =
            each_allocation_fails(geom_primitive("torus"), f.at(-7, 0.2, -0.6), oblique, size, {-13, 33});
        EXPECT_GE(needed, size == 0 ? 3 : 1);
        // A surface of 2 x 2 poles is not projected onto: the frame copies
        // and the candidate search of the curve/surface intersection.
        const Vec3 q = f.at(0.1, 0.2, -1), down = unit({q[0] - f.O[0], q[1] - f.O[1], q[2] - f.O[2]});
        EXPECT_GE(
            each_allocation_fails(geom_primitive("rectangle"), f.at(1, 1, 2), down, size, {-13, 33}, 99),
            size == 0 ? 3 : 1);
    }
}

} // namespace
