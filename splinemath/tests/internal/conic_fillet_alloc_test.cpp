// Exhaustion in the surfaces of revolution, the fillets and the conic
// extensions: every failing allocation gives its code and leaves no block
// behind, the tolerance table and the inputs as they were, and a call that
// still succeeds gives the undisturbed result. Curves of more than 100 poles
// take the working records into scratch memory. The ruled and projected
// surfaces need no memory of their own: a failure inside their planarity
// test leaves a complete surface with planar 0 and code 0.
#include "support/alloc_runs.h"
#include "support/construct_curves.h"
#include "support/owned_surface.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

// The surface's u knots and poles, read as one long curve for comparison.
Values surface_values(const BSsurface* sf) {
    BScurve view{};
    view.order = sf->v_num_poles;
    view.num_poles = sf->u_num_poles * sf->v_num_poles;
    view.num_knots = sf->u_num_knots;
    view.knots = sf->u_knots;
    view.poles = sf->poles;
    view.rational = sf->rational;
    view.weights = sf->weights;
    return Values(&view);
}

// A conic curve of many spans: the arc P0, T, P1 of middle weight w (an
// ellipse below 1, a hyperbola above) with double knots inserted at count
// places.
std::unique_ptr<OwnedCurve> many_spans(int count, double w) {
    auto cv = std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 1, 1, 1},
                                           std::vector<double>{0, 0, 0, 2, 3, 0, 5, 0, 0},
                                           std::vector<double>{1, w, 1});
    for (int i = 1; i <= count; ++i) {
        double u = static_cast<double>(i) / (count + 1);
        int32_t mult = 2, rc = 0;
        BSadd_kt(&rc, cv->get(), &u, &mult);
    }
    return cv;
}

TEST(SweepAllocation, RevolvedProfiles) {
    std::mt19937 rng(1);
    for (int n : {6, 140}) {
        const CurveData d = random_curve_data(rng, 3, n, true, 2);
        OwnedCurve cv(d.order, d.knots, d.cartesian, d.weights);
        const double p0[3] = {0, 0, -1}, p1[3] = {1, 2, 4}, start = 30.0, sweep = 200.0;
        const int16_t full = 0;
        SurfaceRoom out(3, 3, n, 5, true);
        each_allocation_fails({33, -13}, {cv.get()}, [&](std::vector<Values>& got) {
            int32_t rc = 0;
            BSsf_rev(&rc, p0, p1, cv.get(), &full, &start, &sweep, out.get());
            if (rc == 0) got.push_back(surface_values(out.get()));
            return rc;
        });
    }
}

TEST(SweepAllocation, PlanarityTestFailuresLeaveCompleteSurfaces) {
    std::mt19937 rng(2);
    const int n = 400;
    const CurveData a = random_curve_data(rng, 4, n, true, 1);
    CurveData b = random_curve_data(rng, 4, n, false, 1);
    b.knots = a.knots;
    OwnedCurve ca(4, a.knots, a.cartesian, a.weights), cb(4, b.knots, b.cartesian);
    const double p[3] = {0, 0, 0}, q[3] = {1, 2, 3};
    SurfaceRoom ruled(4, 2, n, 2, true), proj(4, 2, n, 2, true);
    InjectionOff off;
    for (int routine = 0; routine < 2; ++routine) {
        fail_allocation_at(0);
        int32_t rc = -1;
        BSsurface* sf = routine ? proj.get() : ruled.get();
        ASSERT_TRUE(routine ? BSsf_proj(&rc, ca.get(), p, q, sf) : BSruled_sf1(&rc, ca.get(), cb.get(), sf));
        const Values reference = surface_values(sf);
        const long needed = allocation_requests();
        ASSERT_GT(needed, 0);
        for (long k = 1; k <= needed; ++k) {
            fail_allocation_at(k);
            rc = -1;
            const BSboolean ok =
                routine ? BSsf_proj(&rc, ca.get(), p, q, sf) : BSruled_sf1(&rc, ca.get(), cb.get(), sf);
            fail_allocation_at(0);
            EXPECT_TRUE(ok);
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(sf->planar, 0);
            EXPECT_TRUE(surface_values(sf) == reference);
        }
    }
}

TEST(FilletAllocation, PlanarAndSpatialFillets) {
    // A cubic and a circular arc in the xy plane, and the same lifted off
    // it: their general fillet and the 3-D fillet along a tilted direction.
    OwnedCurve c1(4, {0, 0, 0, 0, 2, 2, 2, 2}, {-5, -1, 0, -1, 1, 0, 2, -1, 0, 6, 1, 0});
    OwnedCurve s1(4, {0, 0, 0, 0, 2, 2, 2, 2}, {-5, -1, 0.3, -1, 1, -0.2, 2, -1, 0.4, 6, 1, 0.1});
    ResultRoom c2(3, 7, true), s2(3, 7, true);
    const double a0[3] = {-2, -5, 0}, am[3] = {1, 0, 0}, a1[3] = {-2, 5, 0};
    int32_t rc0 = 0;
    ASSERT_TRUE(BSarc3pts(&rc0, a0, am, a1, c2.get()));
    ASSERT_TRUE(BSarc3pts(&rc0, a0, am, a1, s2.get()));
    for (int i = 0; i < s2->num_poles; ++i)
        s2->poles[3 * i + 2] = 0.2 * (i - 2) * s2->weights[i];
    const double g1[3] = {-1, -0.2, 0}, g2[3] = {0.5, -1, 0}, ref[3] = {-2, -2, 0}, r = 0.3;
    ResultRoom arc(3, 5, true), out(3, 5, true);
    each_allocation_fails({33, -13}, {c1.get(), c2.get()}, [&](std::vector<Values>& got) {
        int32_t rc = 0;
        double centre[3], params[2];
        BSfillet(&rc, c1.get(), c2.get(), g1, g2, ref, &r, arc.get(), centre, params);
        if (rc == 0) got.emplace_back(arc.get());
        return rc;
    });
    const double n[3] = {0.1, -0.2, 1.0};
    each_allocation_fails({33, -13}, {s1.get(), s2.get()}, [&](std::vector<Values>& got) {
        int32_t rc = 0;
        BSfillet3d(s1.get(), s2.get(), r, g1, g2, ref, n, out.get(), &rc);
        if (rc == 0) got.emplace_back(out.get());
        return rc;
    });
}

TEST(ConicAllocation, ExtendedConicsAndArcLengths) {
    for (int count : {1, 55}) {
        for (int16_t kind : {8, 7}) {
            auto cv = many_spans(count, kind == 8 ? 0.6 : 1.8);
            const int n = cv->get()->num_poles;
            ResultRoom full(3, n + 6, true), out(3, n + 12, true);
            each_allocation_fails({33, -13}, {cv->get()}, [&](std::vector<Values>& got) {
                int32_t rc = 0;
                BSconextend(&rc, &kind, cv->get(), full.get());
                if (rc == 0) got.emplace_back(full.get());
                return rc;
            });
            for (double dist : {0.3, -2.0})
                each_allocation_fails(
                    {33, -13}, {cv->get()},
                    [&](std::vector<Values>& got) {
                        int32_t rc = 0;
                        BScncxtdst(kind, cv->get(), dist, 0.2, out.get(), &rc);
                        if (rc == 0) got.emplace_back(out.get());
                        return rc;
                    },
                    1);
        }
    }
}

} // namespace
