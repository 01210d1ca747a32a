// Curve/surface intersection under memory exhaustion at each of its
// allocations (driver, frame copies, candidate search, refinement), and the
// tangency and merge rules of the refinement.
#include "core/alloc_hooks.h"
#include "intersect/curve_surface.h"
#include "support/owned_curves.h"
#include "support/owned_surface.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// A bicubic height field of nu x nv unit-spaced poles, heights h * [-1, 1].
SurfaceData field(std::mt19937& rng, int nu, int nv, double h) {
    std::uniform_real_distribution<double> z(-h, h);
    SurfaceData d{4, 4, nu, nv, {}, {}, {}, {}};
    for (int k = 0; k < nu + 4; ++k)
        d.u_knots.push_back(std::clamp(k - 3, 0, nu - 3));
    for (int k = 0; k < nv + 4; ++k)
        d.v_knots.push_back(std::clamp(k - 3, 0, nv - 3));
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            d.cartesian.insert(d.cartesian.end(), {double(i), double(j), z(rng)});
    return d;
}

// A cubic (or, order 2, a polyline) of n poles from (x0, y0) to (x1, y1)
// with heights alternating +-h.
CurveData wave(int order, int n, double x0, double y0, double x1, double y1, double h) {
    CurveData c{order, {}, {}, {}};
    for (int k = 0; k < n + order; ++k)
        c.knots.push_back(std::clamp(k - order + 1, 0, n - order + 1));
    for (int i = 0; i < n; ++i) {
        const double f = double(i) / (n - 1);
        c.cartesian.insert(c.cartesian.end(), {x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, i % 2 ? h : -h});
    }
    return c;
}

std::vector<double> turned(const std::vector<double>& p, const double* M) {
    std::vector<double> out(p.size());
    for (size_t i = 0; i < p.size(); i += 3)
        for (int r = 0; r < 3; ++r)
            out[i + r] = M[3 * r] * p[i] + M[3 * r + 1] * p[i + 1] + M[3 * r + 2] * p[i + 2];
    return out;
}

// Fails allocation 1, 2, ... of one BScvsfintrg call until it succeeds:
// each failure gives 33 or -13, leaves the tolerance table and the inputs as
// they were, announces by its flag exactly the arrays it hands over, and
// once those are freed no block is left. Returns the number of allocations.
long exhaust(BScurve* cv, BSsurface* sf, int32_t size, bool both_kinds = true) {
    InjectionOff off;
    const double tr[2] = {cv->knots[cv->order - 1], cv->knots[cv->num_poles]};
    const double ur[2] = {sf->u_knots[sf->u_order - 1], sf->u_knots[sf->u_num_poles]};
    const double vr[2] = {sf->v_knots[sf->v_order - 1], sf->v_knots[sf->v_num_poles]};
    const std::vector<double> table(BSparameters, BSparameters + BSNUMTOLS);
    const std::vector<double> cpoles(cv->poles, cv->poles + 3 * cv->num_poles);
    const std::vector<double> spoles(sf->poles, sf->poles + 3 * sf->u_num_poles * sf->v_num_poles);
    std::vector<double> pb(3 * size + 3), tb(size + 1), uvb(2 * size + 2);
    bool saw33 = false, saw13 = false;
    int32_t expect_hits = -1;
    for (long k = 0; k < 2000; ++k) {
        const int32_t blocks = BSlist_al.count;
        int32_t n = -1, no = -1, rc = 0;
        int16_t alloc = -1, oalloc = -1;
        double *p = nullptr, *t = nullptr, *uv = nullptr, *o1 = nullptr, *o2 = nullptr, *o3 = nullptr;
        fail_allocation_at(k);
        BScvsfintrg(cv, sf, tr, ur, vr, size, pb.data(), tb.data(), uvb.data(), 0, nullptr, nullptr, nullptr,
                    1, &n, &no, &alloc, &oalloc, &p, &t, &uv, &o1, &o2, &o3, &rc);
        const bool failed_one = k > 0 && allocation_requests() >= k;
        fail_allocation_at(0);
        SCOPED_TRACE("allocation " + std::to_string(k));
        EXPECT_EQ(std::vector<double>(BSparameters, BSparameters + BSNUMTOLS), table);
        EXPECT_EQ(std::vector<double>(cv->poles, cv->poles + 3 * cv->num_poles), cpoles);
        EXPECT_EQ(std::vector<double>(sf->poles, sf->poles + spoles.size()), spoles);
        EXPECT_TRUE(!o1 && !o2 && !o3);
        EXPECT_EQ(oalloc, 0);
        if (alloc == 1) {
            for (double* q : {p, t, uv})
                if (q) BSdbgfree(q);
        } else {
            EXPECT_EQ(alloc, 0);
            EXPECT_TRUE(!p && !t && !uv);
        }
        EXPECT_EQ(BSlist_al.count, blocks);
        if (k == 0) { // the reference run
            EXPECT_EQ(rc, 0);
            EXPECT_GT(n, size);
            expect_hits = n;
            continue;
        }
        if (!failed_one) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(n, expect_hits);
            if (both_kinds) {
                EXPECT_TRUE(saw33 && saw13) << "both kinds of exhaustion";
            }
            return k - 1;
        }
        EXPECT_TRUE(rc == BSNOSTKMEMORY || rc == BSNOMEMORY) << "code " << rc;
        saw33 |= rc == BSNOSTKMEMORY;
        saw13 |= rc == BSNOMEMORY;
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

TEST(CurveSurfaceExhaustion, GeneralPathInATurnedFrame) {
    // A flattened field and a 120-pole wave turned off every axis: frame
    // copies, curve nodes above the local room, more than 100 candidates
    // (working hits in scratch) and results beyond the caller's 4.
    std::mt19937 rng(4);
    double M[9];
    int32_t rc = 0;
    const double axis[3] = {0.48, -0.36, 0.8};
    BStrans2(axis, 1, M, &rc);
    SurfaceData d = field(rng, 9, 9, 0.15);
    d.cartesian = turned(d.cartesian, M);
    DataSurface sf(d);
    const CurveData c = wave(4, 120, 0.5, 0.7, 7.5, 7.3, 1.0);
    OwnedCurve cv(c.order, c.knots, turned(c.cartesian, M));
    int16_t rotate = 0;
    double F[9];
    BSfxcvsfdir(cv.get(), sf.get(), &rotate, F, &rc);
    ASSERT_EQ(rotate, 1);
    EXPECT_GT(exhaust(cv.get(), sf.get(), 4), 8);
}

TEST(CurveSurfaceExhaustion, GeneralPathOverALargeGrid) {
    // 101 x 100 grid points (scratch) and a short wave.
    std::mt19937 rng(6);
    DataSurface sf(field(rng, 101, 100, 0.1));
    const CurveData c = wave(2, 6, 40.2, 50.3, 41.9, 51.1, 1.0);
    OwnedCurve cv(c.order, c.knots, c.cartesian);
    EXPECT_GT(exhaust(cv.get(), sf.get(), 2), 5);
}

TEST(CurveSurfaceExhaustion, PlanarAndProjectionPaths) {
    std::mt19937 rng(9);
    SurfaceData flat = field(rng, 5, 5, 0.0);
    DataSurface plane(flat);
    plane->planar = TRUE;
    // 60 poles: the plane intersection's room (2 a span and 2) is above the
    // local 100.
    const CurveData zig = wave(2, 60, 0.2, 0.3, 3.8, 3.7, 1.0);
    OwnedCurve cv(zig.order, zig.knots, zig.cartesian);
    EXPECT_GT(exhaust(cv.get(), plane.get(), 10), 2);
    // A line through a folded surface, more hits than the caller's one.
    SurfaceData d = field(rng, 8, 8, 0.0);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            d.cartesian[3 * (i + 8 * j) + 2] = std::sin(2.2 * i);
    DataSurface folded(d);
    OwnedCurve line(2, {0, 0, 1, 1}, {0.1, 3.3, 0.05, 6.9, 3.6, -0.05});
    EXPECT_GT(exhaust(line.get(), folded.get(), 1, false), 2);
}

// Refinement rules on a quarter cylinder x^2 + z^2 = 1, 0 <= y <= 1 (a
// rational quadratic in u, linear in v).
TEST(CurveSurfaceRefinement, TangentHitsAreFlaggedAndMergedLoosely) {
    const double c45 = std::sqrt(0.5);
    SurfaceData sd{3, 2, 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {}, {1, c45, 1, 1, c45, 1}};
    sd.cartesian = {1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1};
    DataSurface sf(sd);
    // Through (c45, 0.5, c45) at t = 0.5: along the normal, and in the
    // tangent plane.
    OwnedCurve across(2, {0, 0, 1, 1}, {0, 0.5, 0, 2 * c45, 0.5, 2 * c45});
    OwnedCurve tangent(2, {0, 0, 1, 1},
                       {c45 + 0.5 * c45, 0.3, c45 - 0.5 * c45, c45 - 0.5 * c45, 0.7, c45 + 0.5 * c45});
    const CvsfRanges r{{0, 1}, {0, 1}, {0, 1}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k ? "tangent" : "across");
        int32_t rc = 0;
        double t = 0, uv[2] = {0, 0}, p[3], cosine = 0.5;
        int16_t ok = 0;
        BSspnpchitr(k ? tangent.get() : across.get(), sf.get(), r, 0.45, 0.45, 0.55, 1e-7, 1e-7, 1, 0,
                    nullptr, &t, uv, p, &cosine, &ok, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(ok, 1);
        // Along the tangent the parameter is only known to about
        // sqrt(dist_tol).
        EXPECT_NEAR(t, 0.5, k ? 2e-3 : 1e-6);
        if (k)
            EXPECT_LT(std::fabs(cosine), 0.175);
        else
            EXPECT_GT(std::fabs(cosine), 0.99);
        // A second start at the same hit is a repeat.
        double t2 = 0, uv2[2], p2[3];
        BSspnpchitr(k ? tangent.get() : across.get(), sf.get(), r, t, uv[0], uv[1], 1e-7, 1e-7, 0, t, uv, &t2,
                    uv2, p2, &cosine, &ok, &rc);
        EXPECT_EQ(ok, 0);
    }
    // Sorting: tangential pairs merge within 1000 knot tolerances, others
    // only within one.
    double par[4] = {0.5 + 5e-6, 0.2, 0.5, 0.9};
    double uvs[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    double pts[12] = {0, 0, 0, 1, 1, 1, 0, 0, 1e-3, 3, 3, 3};
    int16_t flags[4] = {1, 0, 1, 0};
    int32_t n = 4, rc = 0;
    BSspnpchsrt(par, uvs, pts, 1e-7, 0, flags, &n, &rc);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::vector<double>(par, par + 3), (std::vector<double>{0.2, 0.5 + 5e-6, 0.9}));
    int16_t plain[2] = {0, 1};
    double par2[2] = {0.5, 0.5 + 5e-6}, uv2[4] = {0, 0, 0, 0}, pts2[6] = {0, 0, 0, 0, 0, 0};
    n = 2;
    BSspnpchsrt(par2, uv2, pts2, 1e-7, 0, plain, &n, &rc);
    EXPECT_EQ(n, 2);
    n = 2;
    BSspnpchsrt(par2, uv2, pts2, 1e-7, 1, plain, &n, &rc);
    EXPECT_EQ(n, 1) << "the same point merges by distance";
    (void)rc;
}

} // namespace
