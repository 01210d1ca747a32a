// Stroked surfaces: every grid line's chords stay within chrdht_tol of the
// surface, measured by dense sampling between the grid points.
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>

namespace {

using namespace splinemath_test;

// Strokes surfaces into grids of parameters and points and measures how far the surface strays
// from the chords between neighbouring points. Most tests hand the members of a Stroke to a
// library call that allocates the arrays, and the destructor releases them. worst_chord then
// evaluates the surface again between the grid points, independently of the stored ones. The node
// parameter test differs: there the caller supplies the buffers and must size them beforehand. kO
// and kZ are the centre and axis of the revolved surfaces.
const double kO[3] = {0, 0, 0}, kZ[3] = {0, 0, 1};

struct Stroke {
    int32_t nu = -1, nv = -1, rc = -99;
    double *u = nullptr, *v = nullptr, *pts = nullptr;
    Stroke() = default;
    // The destructor frees three arrays, so a copy would free them a second time.
    Stroke(const Stroke&) = delete;
    ~Stroke() {
        for (double* p : {u, v, pts})
            if (p) BSdbgfree(p);
    }
};

// Largest distance of the surface between neighbouring grid points from
// their chord, over every grid line, 8 samples per chord.
double worst_chord(BSsurface* sf, const Stroke& s) {
    double worst = 0.0;
    for (int dir = 0; dir < 2; ++dir) {
        const int32_t n = dir == 0 ? s.nu : s.nv, lines = dir == 0 ? s.nv : s.nu;
        const double* t = dir == 0 ? s.u : s.v;
        for (int32_t m = 0; m < lines; ++m)
            for (int32_t i = 0; i + 1 < n; ++i) {
                // Points are stored with u running fastest: grid point (i, j) starts at 3 * (j *
                // nu + i). Along v with nu = 5, line m = 2 and step i = 1, a starts at 3 * (1 * 5
                // + 2) = 21 and b one row later at 36.
                const double* a = s.pts + 3 * (dir == 0 ? m * s.nu + i : i * s.nu + m);
                const double* b = s.pts + 3 * (dir == 0 ? m * s.nu + i + 1 : (i + 1) * s.nu + m);
                // k = 0 and k = 8 would be the grid points themselves, where the distance is zero.
                for (int k = 1; k < 8; ++k) {
                    const double x = t[i] + (t[i + 1] - t[i]) * k / 8;
                    const auto p = dir == 0 ? eval_point(sf, x, s.v[m]) : eval_point(sf, s.u[m], x);
                    double d[3], w[3];
                    for (int c = 0; c < 3; ++c)
                        d[c] = b[c] - a[c], w[c] = p[c] - a[c];
                    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                    // Measures to the segment and not to its endless line: f is clamped to 0 to 1,
                    // so a point beyond an end is measured to that end. For d = (2, 0, 0) and w =
                    // (3, 0, 0), f = 1.5 becomes 1 and the distance is 1. Where both grid points
                    // coincide dd is 0, and f = 0 avoids the division.
                    const double f = dd > 0 ? std::clamp((w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd, 0.0, 1.0) : 0;
                    double e = 0;
                    for (int c = 0; c < 3; ++c)
                        e += (w[c] - f * d[c]) * (w[c] - f * d[c]);
                    worst = std::max(worst, std::sqrt(e));
                }
            }
    }
    return worst;
}

// The default size of -1 goes with the chord height in BSparameters, which the first test measures
// against. A size of 0 is refused.
void stroke(BSsurface* sf, Stroke& s, int16_t mode = 1, double size = -1.0) {
    BSchtptsfsz(sf, 0, 0, mode, 0, nullptr, nullptr, 0, 0.0, size, &s.nu, &s.u, &s.nv, &s.v, &s.pts, &s.rc);
}

TEST(SurfaceStroke, ChordsStayWithinTheChordHeight) {
    std::mt19937 rng(5);
    const double pc[3] = {4, 0, 0}, x[3] = {1, 0, 0};
    std::vector<SurfaceData> cases = {random_surface_data(rng, 4, 4, 6, 5, false),
                                      random_surface_data(rng, 3, 4, 5, 6, true),
                                      revolve(arc_profile(pc, x, kZ, 1.0, 2 * M_PI), kO, kZ, 2 * M_PI)};
    for (int k = 0; k < 2; ++k)
        for (double& c : cases[k].cartesian)
            c *= 0.2; // keeps the grids small enough to sample densely
    const double ch = BSparameters[BSTOLCHRDHT];
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        DataSurface sf(cases[k]);
        for (int16_t mode : {0, 1, -1}) {
            Stroke s;
            stroke(sf.get(), s, mode);
            ASSERT_EQ(s.rc, 0) << "mode " << mode;
            // Parameters must rise strictly; a repeated one would give a chord of zero length.
            for (int32_t i = 0; i + 1 < s.nu; ++i)
                ASSERT_LT(s.u[i], s.u[i + 1]);
            for (int32_t j = 0; j + 1 < s.nv; ++j)
                ASSERT_LT(s.v[j], s.v[j + 1]);
            EXPECT_EQ(s.u[s.nu - 1], sf->u_knots[sf->u_num_poles]);
            EXPECT_EQ(s.v[s.nv - 1], sf->v_knots[sf->v_num_poles]);
            // Grid lines are refined at their chord midpoints; between
            // samples the deviation may exceed that by a small fraction.
            EXPECT_LT(worst_chord(sf.get(), s), 1.2 * ch) << "mode " << mode;
        }
    }
}

TEST(SurfaceStroke, StraightDirectionsGetNothing) {
    // The four corners do not lie in one plane, but every line of constant u or v is straight, so
    // two points per direction are enough. pts[9] is the x of the fourth point.
    SurfaceData bilinear{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0.3, 0, 1, 0.5, 1, 1, 0}, {}};
    DataSurface plane(bilinear);
    Stroke s;
    BSchtptstsf(plane.get(), &s.nu, &s.u, &s.nv, &s.v, &s.pts, &s.rc);
    ASSERT_EQ(s.rc, 0);
    EXPECT_EQ(s.nu, 2);
    EXPECT_EQ(s.nv, 2);
    EXPECT_EQ(s.pts[9], 1.0);
    // A half cylinder: curved in u, straight in v.
    DataSurface cyl(revolve(line_profile({5, 0, 0}, {5, 0, 3}), kO, kZ, M_PI, true));
    Stroke c;
    BSchtptstsf(cyl.get(), &c.nu, &c.u, &c.nv, &c.v, &c.pts, &c.rc);
    ASSERT_EQ(c.rc, 0);
    EXPECT_GT(c.nu, 20);
    EXPECT_EQ(c.nv, 2);
}

TEST(SurfaceStroke, NodeParametersWithRangesAndEnds) {
    const double pc[3] = {4, 0, 0}, x[3] = {1, 0, 0};
    DataSurface tor(revolve(arc_profile(pc, x, kZ, 1.0, 2 * M_PI), kO, kZ, 2 * M_PI));
    // Room for two extra points in each gap between neighbouring poles, plus one at each end when
    // ends are added. For 7 poles that is 6 * 3 + 1 + 2 = 21.
    const int32_t room_u = (tor->u_num_poles - 1) * 3 + 1 + 2, room_v = (tor->v_num_poles - 1) * 3 + 1 + 2;
    std::vector<double> u(room_u, -9), v(room_v, -9);
    int32_t nu = 0, nv = 0, count = 0, rc = -99;
    BSsfndpchrg(tor.get(), 2, 2, 0, 0, nullptr, nullptr, 0, 0.0, &nu, &nv, u.data(), v.data(), &count, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    const int32_t plain_u = nu, plain_v = nv;
    EXPECT_EQ(count, nu * nv);
    tor->u_phy_closed = 1;
    // The added ends sit at the fraction 0.25 of the outer intervals. As u starts at 0, u[1] must
    // be a quarter of u[2], the former second parameter.
    BSsfndpchrg(tor.get(), 2, 2, 0, 0, nullptr, nullptr, 1, 0.25, &nu, &nv, u.data(), v.data(), &count, nullptr, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(nu, plain_u + 1); // closed in u: one more only
    EXPECT_EQ(nv, plain_v + 2);
    EXPECT_NEAR(u[1], 0.25 * u[2], 1e-15);
    // A range reaching beyond the surface, no ends added: clamped to the
    // surface and within the documented room.
    std::vector<double> ur(room_u - 2, -9), vr(room_v - 2, -9);
    // The surface covers 0 to 1 in both directions, so u is cut back to 0 to 1 and v to 0.25 to 1.
    const double lo[2] = {-5, 0.25}, hi[2] = {7, 9};
    std::vector<double> pts(3 * ur.size() * vr.size());
    BSsfndpchrg(tor.get(), 2, 2, 0, 1, const_cast<double*>(lo), const_cast<double*>(hi), 0, 0.0, &nu, &nv, ur.data(),
                vr.data(), &count, pts.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_LE(nu, room_u - 2);
    EXPECT_EQ(ur[0], 0.0);
    EXPECT_EQ(ur[nu - 1], 1.0);
    EXPECT_EQ(vr[0], 0.25);
    EXPECT_EQ(vr[nv - 1], 1.0);
    // A fraction of 1.0 would put the added point on its neighbour, so it is refused.
    BSsfndpchrg(tor.get(), 2, 2, 0, 0, nullptr, nullptr, 1, 1.0, &nu, &nv, u.data(), v.data(), &count, nullptr, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(SurfaceStroke, SizeZeroIsRefused) {
    DataSurface cyl(revolve(line_profile({5, 0, 0}, {5, 0, 3}), kO, kZ, M_PI, true));
    Stroke s;
    // nu starts at -1 in Stroke, so the 0 checked below shows that the refused call still sets its
    // counts.
    BSchtptsfsz(cyl.get(), 0, 0, 0, 0, nullptr, nullptr, 0, 0.0, 0.0, &s.nu, &s.u, &s.nv, &s.v, &s.pts, &s.rc);
    EXPECT_EQ(s.rc, -2);
    EXPECT_EQ(s.pts, nullptr);
    EXPECT_EQ(s.nu, 0);
}

} // namespace
