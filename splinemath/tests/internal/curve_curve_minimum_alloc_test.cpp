// Exhaustion in the minimum distance of two curves: every failing
// allocation gives -13 or 33, hands the caller no array, leaves no block
// behind and changes neither curve.
#include "core/alloc_hooks.h"
#include "support/curve_snapshot.h"
#include "support/split_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace splinemath::detail;
using splinemath_test::CurveSnapshot;
using splinemath_test::split::OwnedCurve;

namespace {

// n poles along x with a wave in y (amplitude amp, phase ph, offset y0)
// at height z (varying a little unless flat): order 4 with a double knot
// every fifth interval, or a flat polyline.
OwnedCurve wave(int32_t n, int16_t order, double amp, double ph, double y0, double z, bool rational,
                bool flat = false) {
    std::vector<double> knots(order, 0.0), poles, weights;
    double x = 0.0;
    while (static_cast<int32_t>(knots.size()) < n) {
        x += 1.0;
        knots.push_back(x);
        if (order > 2 && static_cast<int>(x) % 5 == 0 && static_cast<int32_t>(knots.size()) < n)
            knots.push_back(x);
    }
    knots.insert(knots.end(), order, x + 1.0);
    for (int32_t i = 0; i < n; ++i) {
        poles.insert(poles.end(), {0.5 * i, y0 + amp * std::sin(0.9 * i + ph), z + 0.1 * std::cos(0.3 * i)});
        if (rational) weights.push_back(1.0 + 0.3 * std::sin(1.3 * i));
    }
    if (order == 2 || flat)
        for (int32_t i = 0; i < n; ++i)
            poles[3 * i + 2] = z;
    return OwnedCurve(order, knots, poles, weights);
}

// Fails allocation 1, 2, ... until the call succeeds; each failure must
// give -13 or 33 with no arrays handed out, and leave no block, both
// curves and the tolerance table as they were. Returns the number of allocations a call makes;
// entries: the count of the call that succeeds.
long each_allocation_fails(BScurve* a, BScurve* b, int32_t* entries) {
    const CurveSnapshot sa(a), sb(b);
    const std::vector<double> tolerances = splinemath_test::tolerance_table();
    for (long k = 1; k < 400; ++k) {
        const int32_t blocks = BSlist_al.count;
        int32_t count = -1, rc = 0;
        double *u1 = nullptr, *u2 = nullptr, *p1 = nullptr, *p2 = nullptr, d = 0.0;
        fail_allocation_at(k);
        BSmdistcvcv(a, b, &count, &u1, &u2, &p1, &p2, &d, &rc);
        fail_allocation_at(0);
        sa.expect_same(a);
        sb.expect_same(b);
        EXPECT_EQ(splinemath_test::tolerance_table(), tolerances) << "allocation " << k;
        if (rc == 0) {
            *entries = count;
            for (double* p : {u1, u2, p1, p2})
                BSdbgfree(p);
            EXPECT_EQ(BSlist_al.count, blocks);
            return k - 1;
        }
        EXPECT_TRUE(rc == -13 || rc == 33) << "code " << rc << " at allocation " << k;
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(!u1 && !u2 && !p1 && !p2) << "arrays handed out at allocation " << k;
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

TEST(CurveCurveMinimumAllocation, EveryAllocationOfEveryPath) {
    // Point curve, spatial curves with more than 100 spans (cusps, samples
    // and pieces in scratch memory), polylines of 120 vertices in parallel
    // planes (the projections beyond the 300-double pool, the vertex arrays
    // beyond 100 points), polylines in one plane, and curves that cross
    // (the intersection's own allocations, results of many entries), also
    // in parallel planes.
    OwnedCurve dot(3, {0, 0, 0, 1, 1, 1}, {2, 9, 1, 2, 9, 1, 2, 9, 1});
    OwnedCurve c1 = wave(130, 4, 1.0, 0.0, 0.0, 0.0, true), c2 = wave(110, 4, 1.0, 0.4, 0.0, 3.0, false);
    OwnedCurve l1 = wave(120, 2, 1.0, 0.0, 0.0, 0.0, false), l2 = wave(120, 2, 1.0, 0.0, 3.0, 2.0, true);
    OwnedCurve l3 = wave(120, 2, 1.0, 0.0, 3.0, 0.0, true);
    OwnedCurve f1 = wave(60, 4, 1.0, 0.0, 0.0, 0.0, true, true),
               f2 = wave(50, 4, 1.5, 0.4, 0.0, 0.0, false, true);
    OwnedCurve l4 = wave(120, 2, 1.5, 0.4, 0.0, 2.0, true);
    struct Case {
        const char* what;
        BScurve *a, *b;
        long at_least;
        int32_t entries;
    } cases[] = {
        {"point curve", dot.cv, c1.cv, 2, 1},    {"spatial", c1.cv, c2.cv, 3, 1},
        {"parallel planes", l1.cv, l2.cv, 4, 1}, {"one plane", l1.cv, l3.cv, 4, 1},
        {"crossing", f1.cv, f2.cv, 4, 10},       {"crossing in parallel planes", l1.cv, l4.cv, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t entries = 0;
        EXPECT_GE(each_allocation_fails(c.a, c.b, &entries), c.at_least);
        if (c.entries == 1)
            EXPECT_EQ(entries, 1);
        else
            EXPECT_GE(entries, c.entries);
    }
}

} // namespace
