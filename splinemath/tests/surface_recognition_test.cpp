// Surfaces of projection and of revolution are recognised exactly when their
// poles say so, and their records describe how they were built.
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>

namespace {

using namespace splinemath_test;

constexpr double kTol = 1e-9; // exact construction, rounding only

// With kZ this fixes the rotation axis x = 1, y = -2. The z of 0.5 only picks a point on it, so
// the tests compare a returned axis point in x and y alone.
const double kO[3] = {1, -2, 0.5};
const double kZ[3] = {0, 0, 1};

// A wavy cubic of 5 poles swept along V; the sweep runs in u or in v.
SurfaceData extrusion(const double* V, bool line_in_u) {
    // The last pole has z = 2 and the first is the origin; the record checks below rely on both
    // values.
    const double q[5][3] = {{0, 0, 0}, {1, 2, 0.5}, {2, -1, 1}, {3, 1, 0}, {4, 0, 2}};
    SurfaceData d;
    d.u_order = line_in_u ? 2 : 4;
    d.v_order = line_in_u ? 4 : 2;
    d.nu = line_in_u ? 2 : 5;
    d.nv = line_in_u ? 5 : 2;
    // Each knot vector holds poles plus order entries: 5 + 4 = 9 for the cubic and 2 + 2 = 4 for
    // the line. The weights stay empty.
    const std::vector<double> cubic = {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, line = {0, 0, 1, 1};
    d.u_knots = line_in_u ? line : cubic;
    d.v_knots = line_in_u ? cubic : line;
    d.cartesian.assign(3 * 10, 0.0);
    for (int k = 0; k < 5; ++k)
        for (int e = 0; e < 2; ++e) {
            // Poles are stored with u running fastest, so the index is i + nu * j. For k = 3, e =
            // 1 that gives 1 + 2 * 3 = 7 with the line in u, and 3 + 5 * 1 = 8 with the line in v.
            const int idx = line_in_u ? e + 2 * k : k + 5 * e;
            for (int c = 0; c < 3; ++c)
                d.cartesian[3 * idx + c] = q[k][c] + e * V[c];
        }
    return d;
}

// Null is accepted, so callers can pass the profile of a refused surface without checking it.
void free_curve(BScurve* cv) {
    int32_t rc = 0;
    if (cv) BSfreecv(&rc, cv);
}

TEST(ProjectionTest, RecognisesSweepsInEitherDirection) {
    const double V[3] = {0.5, -1, 2};
    const double len = std::sqrt(0.25 + 1 + 4);
    for (bool line_in_u : {true, false}) {
        SCOPED_TRACE(line_in_u ? "line in u" : "line in v");
        DataSurface sf(extrusion(V, line_in_u));
        // The outputs start at values no successful call gives, so one left unwritten fails the
        // checks.
        int16_t yes = -1, which = -1;
        double length = 0, dir[3];
        BScurve* profile = nullptr;
        int32_t rc = -99;
        BSsfprjtest(sf.get(), &yes, &which, &length, dir, &profile, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(yes, 1);
        EXPECT_EQ(which, line_in_u ? 1 : 0);
        EXPECT_NEAR(length, len, kTol);
        // The sign counts as well: the direction must point from the start line (e = 0) to the far
        // one.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(dir[c], V[c] / len, kTol);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->num_poles, 5);
        // The same pole on the far line would have z = 2 + 2 = 4, so this also tells which of the
        // two lines was returned.
        EXPECT_NEAR(profile->poles[3 * 4 + 2], 2.0, kTol); // the start line's last pole
        free_curve(profile);

        BSgeomsf g{};
        g.type = 97;
        g.surf = sf.get();
        BSgmsfprop(&g, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(g.props_done, 1);
        EXPECT_EQ(g.uv_swapped, line_in_u ? 1 : 0);
        EXPECT_NEAR(g.dim[0], len, kTol);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(g.axis[c], V[c] / len, kTol);
            // The record's first point is the profile's start, the pole q[0] at the origin.
            EXPECT_NEAR(g.pnt[0][c], 0.0, kTol);
        }
        ASSERT_NE(g.profile, nullptr);
        // Keeping the pointer shows whether the second call replaces the curve. As both are the
        // same object, it is freed only once.
        BScurve* made = g.profile;
        BSsfprjprop(&g, &rc); // an existing profile is reused
        EXPECT_EQ(g.profile, made);
        free_curve(g.profile);
    }
}

TEST(ProjectionTest, RefusesWhatIsNoSweep) {
    const double V[3] = {0, 0, 1};
    SurfaceData bent = extrusion(V, false);
    // Index 7 is k = 2, e = 1, so this pole's offset from the start line becomes (0, 2e-6, 1)
    // while the other four keep (0, 0, 1).
    bent.cartesian[3 * 7 + 1] += 2e-6; // one pole of the far line, just over dist_tol
    // This one is straight in one direction too, but its lines turn with the rotation, so no
    // single vector carries one edge onto the other.
    SurfaceData ruled = revolve(line_profile({1, 0, 0}, {2, 0, 1}), kO, kZ, M_PI / 2);
    for (SurfaceData* d : {&bent, &ruled}) {
        DataSurface sf(*d);
        int16_t yes = -1, which = -1;
        double length = 0, dir[3];
        BScurve* profile = nullptr;
        int32_t rc = -99;
        BSsfprjtest(sf.get(), &yes, &which, &length, dir, &profile, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(yes, 0);
        EXPECT_EQ(profile, nullptr);
    }
    // Within dist_tol the sweep stands.
    SurfaceData near = extrusion(V, false);
    // The same coordinate as in the refused case, moved by half of dist_tol instead of twice.
    near.cartesian[3 * 7 + 1] += 5e-7;
    DataSurface sf(near);
    int16_t yes = 0, which = 0;
    double length = 0, dir[3];
    BScurve* profile = nullptr;
    int32_t rc = 0;
    BSsfprjtest(sf.get(), &yes, &which, &length, dir, &profile, &rc);
    EXPECT_EQ(yes, 1);
    free_curve(profile);
}

// A non-rational quadratic profile of 4 poles in the xz plane.
Profile bulge() {
    // All poles have y = -2 like kO, so the profile's plane contains the axis. Their distances
    // from it, x - 1, are 1, 2, 2 and 1.5, so none touches it.
    return Profile{3, {0, 0, 0, 0.5, 1, 1, 1}, {2, -2, 0.5, 3, -2, 1, 3, -2, 2, 2.5, -2, 3}, {1, 1, 1, 1}};
}

TEST(RevolutionTest, RecognisesRevolvedProfiles) {
    for (bool rot_in_u : {false, true})
        for (double sweep : {2 * M_PI, 1.5 * M_PI, M_PI / 3}) {
            SCOPED_TRACE(testing::Message() << "rotation in u " << rot_in_u << " sweep " << sweep);
            DataSurface sf(revolve(bulge(), kO, kZ, sweep, rot_in_u));
            int16_t yes = -1, which = -1;
            double dir[3], pt[3], sw = 0;
            BScurve* profile = nullptr;
            int32_t rc = -99;
            BSsfrevtest(sf.get(), &yes, &which, dir, pt, &sw, &profile, &rc);
            ASSERT_EQ(rc, 0);
            ASSERT_EQ(yes, 1);
            EXPECT_EQ(which, rot_in_u ? 1 : 0);
            // The sense of rotation settles the sign here, whereas the record's axis below is
            // accepted with either sign.
            EXPECT_NEAR(dir[2], 1.0, kTol); // counter-clockwise about +z
            EXPECT_NEAR(pt[0], kO[0], kTol);
            EXPECT_NEAR(pt[1], kO[1], kTol);
            EXPECT_NEAR(sw, sweep, kTol);
            ASSERT_NE(profile, nullptr);
            EXPECT_EQ(profile->num_poles, 4);
            free_curve(profile);

            BSgeomsf g{};
            g.type = 98;
            g.surf = sf.get();
            BSgmsfprop(&g, &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(g.props_done, 1);
            EXPECT_EQ(g.uv_swapped, rot_in_u ? 1 : 0);
            EXPECT_NEAR(g.dim[0], sweep, kTol);
            EXPECT_NEAR(g.pnt[1][0], 2.0, kTol); // first pole
            EXPECT_NEAR(std::fabs(g.axis[2]), 1.0, kTol);
            free_curve(g.profile);
        }
}

TEST(RevolutionTest, RefusesBrokenCirclesAndWeights) {
    SurfaceData off = revolve(bulge(), kO, kZ, 2 * M_PI);
    off.cartesian[3 * (4 * 3 + 1) + 0] += 1e-3; // a pole of the fourth circle
    SurfaceData weights = revolve(bulge(), kO, kZ, 2 * M_PI);
    // Scaling all weights by one factor would leave a rational surface unchanged; doubling only
    // the first nu of them alters their ratios to the rest.
    for (int i = 0; i < weights.nu; ++i)
        weights.weights[i] *= 2.0; // the first circle's weights no longer 1, cos 60
    SurfaceData plain = revolve(bulge(), kO, kZ, 2 * M_PI);
    // Without weights the surface is polynomial, and polynomial splines cannot trace an exact
    // circle.
    plain.weights.clear();
    for (SurfaceData* d : {&off, &weights, &plain}) {
        DataSurface sf(*d);
        int16_t yes = -1, which = -1;
        double dir[3], pt[3], sw = 0;
        BScurve* profile = nullptr;
        int32_t rc = -99;
        BSsfrevtest(sf.get(), &yes, &which, dir, pt, &sw, &profile, &rc);
        // A refusal is a valid answer, not an error: rc stays 0, yes is 0 and no profile is handed
        // out.
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(yes, 0);
        EXPECT_EQ(profile, nullptr);
    }
}

TEST(RevolutionTest, FlatAnnulusOnlyWhenMarkedPlanar) {
    // Both profile ends lie at z = 0.5, at distances 1 and 3 from the axis, so the surface is a
    // flat ring.
    DataSurface sf(revolve(line_profile({2, -2, 0.5}, {4, -2, 0.5}), kO, kZ, 2 * M_PI));
    for (int16_t planar : {0, 1}) {
        // Only the flag differs between the two passes; the poles stay the same, so the flag alone
        // decides the answer.
        sf->planar = planar;
        int16_t yes = -1, which = -1;
        double dir[3], pt[3], sw = 0;
        BScurve* profile = nullptr;
        int32_t rc = -99;
        BSsfrevtest(sf.get(), &yes, &which, dir, pt, &sw, &profile, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(yes, planar);
        if (yes) {
            EXPECT_NEAR(std::fabs(dir[2]), 1.0, kTol);
            EXPECT_NEAR(sw, 2 * M_PI, kTol);
        }
        free_curve(profile);
    }
}

TEST(RevolutionProperties, ProfileStartingOnTheAxisIsRefused) {
    // The profile's first span runs along the axis.
    Profile p{2, {0, 0, 0.5, 1, 1}, {1, -2, 0.5, 1, -2, 1.5, 3, -2, 1.5}, {1, 1, 1}};
    // The first two poles share the axis's x and y and so have radius 0; only the third, at radius
    // 2, leaves it.
    DataSurface sf(revolve(p, kO, kZ, 2 * M_PI));
    BSgeomsf g{};
    g.type = 98;
    g.surf = sf.get();
    // Set beforehand, so that the 0 expected below shows the failing call clears the flag.
    g.props_done = 1;
    int32_t rc = 0;
    BSsfrevprop(&g, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(g.props_done, 0);
    free_curve(g.profile);
}

TEST(GeometricSurfaceDispatch, TypesWithoutPropertiesAndNullSurfaces) {
    DataSurface sf(revolve(bulge(), kO, kZ, 2 * M_PI));
    for (int16_t type : {-1, 99, 42}) {
        BSgeomsf g{};
        g.type = type;
        g.surf = sf.get();
        int32_t rc = 0;
        BSgmsfprop(&g, &rc);
        // An unsupported type has its own code, distinct from the 3 given for a missing surface.
        EXPECT_EQ(rc, 48);
        EXPECT_EQ(g.props_done, 0);
    }
    // Zero initialisation leaves surf null, which both the dispatcher and the direct call must
    // report as 3.
    BSgeomsf g{};
    g.type = 2;
    int32_t rc = 0;
    BSgmsfprop(&g, &rc);
    EXPECT_EQ(rc, 3);
    BSsfrevprop(&g, &rc);
    EXPECT_EQ(rc, 3);
}

} // namespace
