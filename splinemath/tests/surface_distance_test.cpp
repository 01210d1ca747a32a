// Point-to-surface distance against SISL's global closest point search
// (s1954) and its Newton iteration (s1958), and the on-surface test.
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

using namespace splinemath_test;

// Checks closest-point results in three ways: against SISL on a twin of the same surface, against
// feet known by construction, and for agreement among the returned values. SislSurf holds the twin
// for the length of a scope, and sisl_closest reduces SISL's list of answers to the nearest one.
// The global search is tested on random points, the Newton iteration from starts close to a known
// foot. Small exact shapes then cover corners, collapsed sides, the on-surface test and the search
// over boundary curves.
struct SislSurf {
    explicit SislSurf(const BSsurface* sf) : s(to_sisl(sf)) {}
    ~SislSurf() { freeSurf(s); }
    SISLSurf* s;
};

// Closest distance by SISL's global search.
double sisl_closest(SISLSurf* s, const double* p, double* uv) {
    int jpt = 0, jcrv = 0, stat = 0;
    double* par = nullptr;
    SISLIntcurve** curves = nullptr;
    // The call takes a pointer to non-const, so the point is copied first.
    double q[3] = {p[0], p[1], p[2]};
    s1954(s, q, 3, 1e-12, 1e-9, &jpt, &par, &jcrv, &curves, &stat);
    // Stays at 1e300, with uv unwritten, when SISL lists no single closest point; closest curves
    // are released but not measured.
    double best = 1e300;
    for (int k = 0; k < jpt; ++k) {
        // par holds (u, v) pairs, so point k sits at 2k and 2k + 1. The distance is measured again
        // here and not taken from SISL.
        const auto pt = sisl_point(s, par[2 * k], par[2 * k + 1]);
        const double d = distance(pt.data(), p);
        if (d < best) best = d, uv[0] = par[2 * k], uv[1] = par[2 * k + 1];
    }
    if (par) std::free(par);
    for (int k = 0; k < jcrv; ++k)
        freeIntcurve(curves[k]);
    if (curves) std::free(curves);
    return best;
}

TEST(SurfaceDistance, AgreesWithSislGlobalSearch) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> t(0.0, 1.0), off(-0.5, 0.5);
    for (bool rational : {false, true}) {
        SCOPED_TRACE(rational ? "rational" : "polynomial");
        SurfaceData d = random_surface_data(rng, 4, 4, 6, 6, rational);
        // A gentle surface: poles on a wavy grid.
        for (int j = 0; j < d.nv; ++j)
            for (int i = 0; i < d.nu; ++i) {
                // Only the poles are replaced. The weights stay random, so the rational run keeps
                // a true rational surface.
                double* p = &d.cartesian[3 * (j * d.nu + i)];
                p[0] = i, p[1] = j, p[2] = 0.8 * std::sin(1.3 * i + 0.7 * j);
            }
        DataSurface sf(d);
        SislSurf ss(sf.get());
        for (int k = 0; k < 40; ++k) {
            // Interior points, and points beyond the sides and corners.
            const double u = k < 20 ? 0.2 + 1.6 * t(rng) : -0.5 + 3.0 * t(rng);
            const double v = k < 20 ? -0.5 + 3.0 * t(rng) : -2.0 + 6.0 * t(rng);
            const auto on = eval_point(sf.get(), std::clamp(u, 0.0, 2.0), std::clamp(v, -1.0, 3.0));
            // The random shift is not along the normal, so the foot is unknown here and SISL has
            // to supply the distance.
            const double p[3] = {on[0] + off(rng), on[1] + off(rng), on[2] + 1.5 * off(rng)};
            double uv[2];
            const double want = sisl_closest(ss.s, p, uv);
            double bu = 0, bv = 0, base[3], dist = -1;
            int32_t rc = -99;
            EXPECT_TRUE(BSmdistptsf(&rc, sf.get(), p, &bu, &bv, base, &dist));
            ASSERT_EQ(rc, 0);
            // The outputs must fit together: (bu, bv) evaluates to base, and base lies dist away
            // from p.
            const auto at = eval_point(sf.get(), bu, bv);
            EXPECT_LT(distance(at.data(), base), 1e-9);
            EXPECT_NEAR(distance(base, p), dist, 1e-9);
            // Never farther than SISL's closest point (1e-7: SISL's own
            // geometric tolerance).
            EXPECT_LT(dist, want + 1e-7) << "point " << k;
        }
    }
}

// Points off a surface along its normal at (u, v): the foot is (u, v).
TEST(SurfaceDistance, NewtonFootAgreesWithSislAndTheConstruction) {
    std::mt19937 rng(4);
    // Keeps the feet at least a tenth of the range from every side, so the start, moved by a
    // hundredth, is still inside.
    std::uniform_real_distribution<double> t(0.1, 0.9);
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, pc[3] = {4, 0, 0}, x[3] = {1, 0, 0};
    SurfaceData wavy = random_surface_data(rng, 4, 4, 5, 5, false);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            double* p = &wavy.cartesian[3 * (j * 5 + i)];
            p[0] = i, p[1] = j, p[2] = 0.5 * std::cos(0.9 * i - 0.4 * j);
        }
    // A ring surface made by turning a full unit circle, centred 4 from the z axis, and the wavy
    // patch.
    std::vector<SurfaceData> cases = {revolve(arc_profile(pc, x, z, 1.0, 2 * M_PI), o, z, 2 * M_PI), wavy};
    for (size_t c = 0; c < cases.size(); ++c) {
        DataSurface sf(cases[c]);
        SislSurf ss(sf.get());
        const double ur0 = sf->u_knots[sf->u_order - 1], ur1 = sf->u_knots[sf->u_num_poles];
        const double vr0 = sf->v_knots[sf->v_order - 1], vr1 = sf->v_knots[sf->v_num_poles];
        for (int k = 0; k < 20; ++k) {
            const double u = ur0 + (ur1 - ur0) * t(rng), v = vr0 + (vr1 - vr0) * t(rng);
            double d[9];
            int32_t rc = 0;
            BSsfeval(sf.get(), u, v, 1, d, &rc);
            // Cross product of the u derivative d[3..5] and the v derivative d[6..8]; d[0..2] is
            // the point itself.
            double n[3] = {d[4] * d[8] - d[5] * d[7], d[5] * d[6] - d[3] * d[8], d[3] * d[7] - d[4] * d[6]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // The offset has to stay below the surface's radius of curvature, or (u, v) would stop
            // being a local minimum. The ring's tube has radius 1, so 0.3 fits; the wavy patch
            // gets a smaller step.
            const double h = c == 0 ? 0.3 : 0.05;
            const double p[3] = {d[0] + h * n[0] / len, d[1] + h * n[1] / len, d[2] + h * n[2] / len};
            double start[2] = {u + 0.01 * (ur1 - ur0), v - 0.01 * (vr1 - vr0)};
            int32_t found = 0;
            double dist = 0, fu = 0, fv = 0, base[3];
            BSptnorpch(p, sf.get(), start, &found, &dist, &fu, &fv, base, &rc);
            ASSERT_EQ(rc, 0);
            ASSERT_EQ(found, 1);
            EXPECT_NEAR(dist, h, 1e-8);
            EXPECT_NEAR(fu, u, 1e-6);
            EXPECT_NEAR(fv, v, 1e-6);
            // SISL's iteration is compared on the wavy patch only; the ring is checked by its
            // construction.
            if (c == 1) {
                double par[2] = {start[0], start[1]}, sdist = 0;
                int stat = 0;
                double q[3] = {p[0], p[1], p[2]};
                s1958(ss.s, q, 3, 1e-12, 1e-9, par, &sdist, &stat); // par: start in, foot out
                ASSERT_GE(stat, 0);
                EXPECT_NEAR(dist, sdist, 1e-8);
                EXPECT_NEAR(fu, par[0], 1e-6);
                EXPECT_NEAR(fv, par[1], 1e-6);
            }
        }
    }
}

TEST(SurfaceDistance, CornersCollapsedSidesAndOnSurface) {
    // Beyond a corner of a bilinear patch: the corner.
    SurfaceData bil{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5}, {}};
    // The corner poles give z = 0.5 u v, so the far corner is (1, 1, 0.5) and the patch passes
    // through (0.5, 0.5, 0.125).
    DataSurface plane(bil);
    const double p[3] = {1.5, 1.7, 0.9};
    double u = 0, v = 0, base[3], dist = 0;
    int32_t rc = 0;
    BSmdistptsf(&rc, plane.get(), p, &u, &v, base, &dist);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(u, 1.0, 1e-9);
    EXPECT_NEAR(v, 1.0, 1e-9);
    // A point on the patch is on it; one above it is not.
    const double q[3] = {0.5, 0.5, 0.125};
    int16_t on = -1;
    EXPECT_TRUE(BSprptonsf(&rc, plane.get(), q, &u, &v, &on));
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(on, 1);
    EXPECT_NEAR(u, 0.5, 1e-9);
    // Straight above the middle of the patch by 0.3 - 0.125 = 0.175, far more than rounding could
    // explain.
    const double above[3] = {0.5, 0.5, 0.3};
    BSprptonsf(&rc, plane.get(), above, &u, &v, &on);
    EXPECT_EQ(on, 0);
    // A sphere's collapsed meridian ends: points near the poles.
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    DataSurface sph(revolve(arc_profile(o, z, x, 2.0, M_PI), o, z, 2 * M_PI));
    // One point beyond each pole of the sphere, slightly off the axis, where a whole side of the
    // patch shrinks to a point.
    for (double zz : {3.0, -2.5}) {
        const double r[3] = {0.01, 0.02, zz};
        BSmdistptsf(&rc, sph.get(), r, &u, &v, base, &dist);
        ASSERT_EQ(rc, 0);
        // Distance from the centre minus the radius 2, with 0.01² + 0.02² = 0.0005. For zz = -2.5
        // that is about 0.5001. The parameters are not compared.
        EXPECT_NEAR(dist, std::sqrt(0.0005 + zz * zz) - 2.0, 1e-7);
    }
}

TEST(SurfaceDistance, BoundaryCurveSearchFindsFarCurves) {
    // The point lies in the pole box of a half circle of radius 5 but 4.5
    // from the curve: the search must still answer with that curve.
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    DataSurface cyl(revolve(line_profile({5, 0, 0}, {5, 0, 3}), o, z, M_PI, true));
    const double p[3] = {0, 0.5, 0}, vs[1] = {0};
    double u = -1, v = -1, base[3], dist = 0;
    int32_t rc = -99;
    // No u curves and one v curve, the half circle at z = 0. Its nearest point is (0, 5, 0),
    // halfway round, hence u = 0.5 and 5 - 0.5 = 4.5; v must be the listed value exactly.
    BSmdstbdcsi(cyl.get(), p, 0, nullptr, 1, vs, &u, &v, base, &dist, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(dist, 4.5, 1e-9);
    EXPECT_NEAR(u, 0.5, 1e-9);
    EXPECT_EQ(v, 0.0);
    // With both counts zero there is no curve to search, which gives -12 even though vs is passed.
    BSmdstbdcsi(cyl.get(), p, 0, nullptr, 0, vs, &u, &v, base, &dist, &rc);
    EXPECT_EQ(rc, -12);
}

} // namespace
