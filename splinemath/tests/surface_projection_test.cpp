// Newton refinement of curve/surface intersections on lines through known
// surface points.
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>

namespace {

using namespace splinemath_test;

SurfaceData wavy() {
    SurfaceData d{4, 4, 5, 5, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {}, {}};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            d.cartesian.insert(d.cartesian.end(), {double(i), double(j), 0.5 * std::cos(0.9 * i - 0.4 * j)});
    return d;
}

// The line P + (2t - 1) h d, t from 0 to 1, crossing the surface at t = 1/2.
OwnedCurve line_through(const std::vector<double>& P, const double* d, double h) {
    return OwnedCurve(2, {0, 0, 1, 1},
                      {P[0] - h * d[0], P[1] - h * d[1], P[2] - h * d[2], P[0] + h * d[0], P[1] + h * d[1],
                       P[2] + h * d[2]});
}

struct Iter {
    double t = -1, u = -1, v = -1, point[3] = {9, 9, 9};
    int16_t converged = -1;
    int32_t rc = -99;
};

Iter iterate(BScurve* cv, BSsurface* sf, double t0, double u0, double v0) {
    Iter r;
    BScvsf_iter(cv, sf, t0, u0, v0, 1e-10, 1e-10, &r.t, &r.u, &r.v, r.point, &r.converged, &r.rc);
    return r;
}

TEST(CurveSurfaceIteration, ConvergesOnTheCrossing) {
    DataSurface sf(wavy());
    const double d[3] = {0.2, -0.1, 1.0};
    for (double u0 : {0.2, 0.55, 0.9})
        for (double v0 : {0.1, 0.5, 0.8}) {
            const auto P = eval_point(sf.get(), u0, v0);
            OwnedCurve line = line_through(P, d, 1.0);
            const Iter r = iterate(line.get(), sf.get(), 0.53, u0 + 0.02, v0 - 0.02);
            ASSERT_EQ(r.rc, 0);
            ASSERT_EQ(r.converged, 1);
            // It stops once |S - Q| < dist_tol / 10; the derivatives are
            // of order 1, so the parameters agree to about 1e-7.
            EXPECT_NEAR(r.t, 0.5, 1e-7);
            EXPECT_NEAR(r.u, u0, 1e-7);
            EXPECT_NEAR(r.v, v0, 1e-7);
            EXPECT_LT(distance(r.point, P.data()), 1e-7);
            // Started on the crossing: nothing moves.
            const Iter s = iterate(line.get(), sf.get(), 0.5, u0, v0);
            ASSERT_EQ(s.converged, 1);
            EXPECT_EQ(s.t, 0.5);
            EXPECT_EQ(s.u, u0);
            EXPECT_EQ(s.v, v0);
            EXPECT_LT(distance(s.point, P.data()), 1e-9);
        }
}

TEST(CurveSurfaceIteration, TangentLinesAndLongStepsDoNotConverge) {
    SurfaceData flat{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {}};
    DataSurface plane(flat);
    OwnedCurve above(2, {0, 0, 1, 1}, {0, 0.5, 1, 1, 0.5, 1}); // parallel to the plane
    Iter r = iterate(above.get(), plane.get(), 0.5, 0.5, 0.5);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.converged, 0);
    // A short steep line whose crossing lies far beyond a third of its range.
    DataSurface sf(wavy());
    const auto P = eval_point(sf.get(), 0.5, 0.5);
    OwnedCurve shortl(2, {0, 0, 1, 1}, {P[0], P[1], P[2] + 1.0, P[0], P[1], P[2] + 1.01});
    r = iterate(shortl.get(), sf.get(), 0.5, 0.5, 0.5);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.converged, 0);
    EXPECT_EQ(r.t, 0.5);
    EXPECT_EQ(r.u, 0.5);
}

TEST(CurveSurfaceIteration, CollapsedSideUsesDerivativesInside) {
    // A sphere's pole row: S_u vanishes there; a line through the pole.
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    DataSurface sph(revolve(arc_profile(o, z, x, 2.0, M_PI), o, z, 2 * M_PI, true));
    const auto P = eval_point(sph.get(), 0.3, 0.0); // the north pole
    const double d[3] = {0.1, 0.05, 1.0};
    OwnedCurve line = line_through(P, d, 1.0);
    const Iter r = iterate(line.get(), sph.get(), 0.52, 0.3, 0.0);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.converged, 1);
    EXPECT_LT(distance(r.point, P.data()), 1e-6);
}

} // namespace
