// Newton refinement of curve/surface intersections on lines through known
// surface points, and projection of points along directions against SISL's
// line/surface intersection (s1856).
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>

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

// A bicubic sheet whose x runs forth, back and forth again with u, so a line
// along z (or near it) meets it up to three times.
SurfaceData folded() {
    const double x[7] = {0, 3, 3.2, -0.2, 0, 3.2, 3};
    SurfaceData d{4, 4, 7, 5, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {}, {}};
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 7; ++i)
            d.cartesian.insert(d.cartesian.end(), {x[i] + 0.1 * j, double(j), 0.6 * i + 0.3 * std::sin(1.1 * j + i)});
    return d;
}

struct Projection {
    int32_t rc = -99;
    int16_t allocated = -1;
    std::vector<int32_t> counts;
    std::vector<double> pts, uv;
};

Projection project(BSsurface* sf, const std::vector<double>& P, const std::vector<double>& W, int16_t both,
                   int32_t capacity = 200) {
    Projection r;
    const int32_t n = int32_t(P.size() / 3);
    r.counts.assign(std::max(n, 1), -1);
    std::vector<double> op(3 * std::max(capacity, 1)), oq(2 * std::max(capacity, 1));
    const double ur[2] = {sf->u_knots[sf->u_order - 1], sf->u_knots[sf->u_num_poles]};
    const double vr[2] = {sf->v_knots[sf->v_order - 1], sf->v_knots[sf->v_num_poles]};
    double *np = nullptr, *nq = nullptr;
    BSpjmptssf(sf, n, P.data(), int32_t(W.size() / 3), W.data(), ur, vr, both, capacity, op.data(), oq.data(),
               &r.allocated, r.counts.data(), &np, &nq, &r.rc);
    int32_t total = 0;
    for (int32_t c : r.counts)
        total += std::max(c, 0);
    const double* sp = r.allocated ? np : op.data();
    const double* sq = r.allocated ? nq : oq.data();
    if (r.rc == 0) r.pts.assign(sp, sp + 3 * total), r.uv.assign(sq, sq + 2 * total);
    if (r.allocated) BSdbgfree(np), BSdbgfree(nq);
    return r;
}

// SISL's hits of the line through p along w inside the parameter ranges.
std::vector<std::array<double, 2>> sisl_hits(SISLSurf* s, const double* p, const double* w) {
    int jpt = 0, jcrv = 0, stat = 0;
    double* par = nullptr;
    SISLIntcurve** curves = nullptr;
    double q[3] = {p[0], p[1], p[2]}, d[3] = {w[0], w[1], w[2]};
    s1856(s, q, d, 3, 1e-12, 1e-10, &jpt, &par, &jcrv, &curves, &stat);
    EXPECT_GE(stat, 0);
    EXPECT_EQ(jcrv, 0);
    std::vector<std::array<double, 2>> hits;
    for (int k = 0; k < jpt; ++k)
        hits.push_back({par[2 * k], par[2 * k + 1]});
    std::free(par);
    if (curves) freeIntcrvlist(curves, jcrv);
    return hits;
}

std::array<double, BSNUMTOLS> tolerances() {
    std::array<double, BSNUMTOLS> t;
    std::copy(BSparameters, BSparameters + BSNUMTOLS, t.begin());
    return t;
}

TEST(PointProjection, FindsEveryHitOfSislOnAFoldedSurface) {
    DataSurface sf(folded());
    SISLSurf* ss = to_sisl(sf.get());
    std::mt19937 rng(16);
    std::uniform_real_distribution<double> x(0.3, 3.0), y(0.1, 1.9), z(0.5, 3.0), tilt(-0.25, 0.25);
    std::vector<double> P;
    for (int k = 0; k < 40; ++k)
        P.insert(P.end(), {x(rng), y(rng), z(rng)});
    std::vector<double> each;
    for (int k = 0; k < 40; ++k)
        each.insert(each.end(), {tilt(rng), tilt(rng), k % 2 ? 1.0 : -0.7});
    // Up (no frame), a non-unit tilted direction (framed), one per point.
    const std::vector<std::vector<double>> directions = {{0, 0, 1}, {0.2, -0.1, 2.0}, each};
    const auto table = tolerances();
    const double dt = BSparameters[BSTOLDIST];
    size_t sisl_total = 0;
    for (size_t c = 0; c < directions.size(); ++c)
        for (int16_t both : {int16_t(0), int16_t(1)}) {
            SCOPED_TRACE(testing::Message() << "directions " << c << " both_ways " << both);
            const Projection r = project(sf.get(), P, directions[c], both);
            ASSERT_EQ(r.rc, 0);
            EXPECT_EQ(r.allocated, 0);
            EXPECT_EQ(tolerances(), table);
            size_t first = 0;
            for (int k = 0; k < 40; ++k) {
                const double* p = &P[3 * k];
                const double* w = directions[c].size() == 3 ? directions[c].data() : &directions[c][3 * k];
                const double wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
                const size_t end = first + r.counts[k];
                // Ours lie on the line and the surface, each once.
                for (size_t h = first; h < end; ++h) {
                    const auto s = eval_point(sf.get(), r.uv[2 * h], r.uv[2 * h + 1]);
                    EXPECT_LT(distance(s.data(), &r.pts[3 * h]), 1e-7);
                    double e[3], cr[3];
                    for (int i = 0; i < 3; ++i)
                        e[i] = r.pts[3 * h + i] - p[i];
                    cr[0] = e[1] * w[2] - e[2] * w[1], cr[1] = e[2] * w[0] - e[0] * w[2], cr[2] = e[0] * w[1] - e[1] * w[0];
                    EXPECT_LT(std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]) / wl, 1e-7);
                    if (!both) {
                        EXPECT_GE((e[0] * w[0] + e[1] * w[1] + e[2] * w[2]) / wl, -dt);
                    }
                    for (size_t g = first; g < h; ++g)
                        EXPECT_GT(distance(&r.pts[3 * g], &r.pts[3 * h]), dt);
                }
                for (const auto& hit : sisl_hits(ss, p, w)) {
                    const auto s = eval_point(sf.get(), hit[0], hit[1]);
                    double ahead = 0;
                    for (int i = 0; i < 3; ++i)
                        ahead += (s[i] - p[i]) * w[i] / wl;
                    if (!both && ahead < -dt) continue;
                    ++sisl_total;
                    // The refinement stops at |S - Q| below a hundredth of
                    // dist_tol (1e-8), which leaves (u, v) some 5e-9 off.
                    bool seen = false;
                    for (size_t h = first; h < end && !seen; ++h)
                        seen = std::fabs(r.uv[2 * h] - hit[0]) <= 1e-8 && std::fabs(r.uv[2 * h + 1] - hit[1]) <= 1e-8;
                    EXPECT_TRUE(seen) << "point " << k << " misses SISL's hit (" << hit[0] << ", " << hit[1] << ")";
                }
                first = end;
            }
        }
    // The lines do meet the sheet several times.
    EXPECT_GT(sisl_total, 2u * 6 * 40);
    freeSurf(ss);
}

TEST(PointProjection, CountsAndCapacity) {
    DataSurface sf(folded());
    const std::vector<double> up = {0, 0, 1};
    // A wrong number of directions does nothing.
    const Projection bad = project(sf.get(), {1, 1, 1, 2, 1, 1, 1, 0.5, 1}, {0, 0, 1, 0, 0, 1}, 1);
    EXPECT_EQ(bad.rc, -2);
    EXPECT_EQ(bad.counts, std::vector<int32_t>(3, -1));
    EXPECT_EQ(bad.allocated, 0);
    // No points: counts[0] is still written.
    EXPECT_EQ(project(sf.get(), {}, up, 1).counts, std::vector<int32_t>{0});
    // Three hits of one vertical line: into the caller's arrays while they
    // fit, into new arrays beyond.
    const std::vector<double> P = {1.5, 1.0, 2.0};
    const Projection all = project(sf.get(), P, up, 1);
    ASSERT_EQ(all.rc, 0);
    ASSERT_EQ(all.counts[0], 3);
    for (int32_t cap : {3, 2}) {
        const Projection r = project(sf.get(), P, up, 1, cap);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.allocated, cap < 3 ? 1 : 0);
        EXPECT_EQ(r.uv, all.uv);
    }
    // Only what lies ahead with both_ways 0, the surface wholly behind: none.
    const Projection ahead = project(sf.get(), P, up, 0);
    const Projection below = project(sf.get(), {1.5, 1.0, 9.0}, up, 0);
    int32_t want = 0;
    for (int h = 0; h < 3; ++h)
        want += all.pts[3 * h + 2] >= 2.0;
    EXPECT_EQ(ahead.counts[0], want);
    EXPECT_EQ(below.counts[0], 0);
    EXPECT_EQ(project(sf.get(), {1.5, 1.0, 9.0}, {0, 0, -1}, 0).counts[0], 3);
}
