// Swept surfaces against OpenCASCADE (GeomFill::Surface for ruled surfaces,
// Geom_SurfaceOfRevolution) and SISL (s1332 for surfaces of projection,
// s1302 for surfaces of revolution), sampled on grids, with the rows and
// flags of the results.
#include "support/conic_checks.h"
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"
#include "support/curve_surface.h"
#include "support/owned_surface.h"

#include <GeomFill.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <gp_Ax1.hxx>
#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

std::unique_ptr<OwnedCurve> curve_of(const CurveData& d) {
    return std::make_unique<OwnedCurve>(d.order, d.knots, d.cartesian, d.weights);
}

// Points of a surface record at (u, v) by SISL's evaluator (an exact copy).
struct Grid {
    SISLSurf* s;
    explicit Grid(const BSsurface* sf) : s(to_sisl(sf)) {}
    ~Grid() { freeSurf(s); }
    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;
    P3 at(double u, double v) const {
        const std::vector<double> p = sisl_point(s, u, v);
        return {p[0], p[1], p[2]};
    }
};

// Everything of a surface record a caller can see, to show that a refused
// call wrote nothing.
struct SurfaceSnapshot {
    BSsurface record;
    std::vector<double> poles;
    explicit SurfaceSnapshot(const BSsurface* sf, int room_poles)
        : record(*sf), poles(sf->poles, sf->poles + 3 * room_poles) {}
    void expect_same(const BSsurface* sf) const {
        EXPECT_EQ(std::memcmp(&record, sf, sizeof(BSsurface)), 0);
        EXPECT_EQ(poles, std::vector<double>(sf->poles, sf->poles + poles.size()));
    }
};

// Distance of p from the segment a-b (beyond an end: from that end).
double segment_gap(const P3& p, const P3& a, const P3& b) {
    const P3 d = sub(b, a);
    const double t = std::clamp(dot(sub(p, a), d) / dot(d, d), 0.0, 1.0);
    return dist(p, add(a, scale(d, t)));
}

// Pairs of random curves on one knot vector, rational or not in any mix:
// GeomFill::Surface's ruled surface. Both surfaces join the points of the
// two curves at one parameter by a straight segment, but a rational
// surface may run along it at another pace: the boundary rows agree (1e-12
// for coordinates up to 5) and every point of either surface lies on the
// other's segment at its parameter; without weights the points agree.
TEST(RuledSurface, MatchesGeomFillSurface) {
    std::mt19937 rng(19);
    std::uniform_int_distribution<int> order(2, 6), extra(0, 5), flag(0, 1);
    for (int trial = 0; trial < 16; ++trial) {
        const int k = order(rng), n = k + extra(rng);
        CurveData d1 = random_curve_data(rng, k, n, flag(rng), k - 1);
        CurveData d2 = random_curve_data(rng, k, n, flag(rng), k - 1);
        d2.knots = d1.knots;
        auto c1 = curve_of(d1), c2 = curve_of(d2);
        const bool rational = !d1.weights.empty() || !d2.weights.empty();
        const CurveSnapshot s1(c1->get()), s2(c2->get());
        SurfaceRoom out(k, 2, n, 2, rational);
        int32_t rc = -1;
        ASSERT_TRUE(BSruled_sf1(&rc, c1->get(), c2->get(), out.get())) << trial;
        EXPECT_EQ(rc, 0);
        s1.expect_same(c1->get());
        s2.expect_same(c2->get());
        const BSsurface* sf = out.get();
        EXPECT_EQ(sf->v_num_poles, 2);
        EXPECT_EQ(sf->v_order, 2);
        EXPECT_EQ(sf->rational, rational ? 1 : 0);
        EXPECT_EQ(std::vector<double>(sf->v_knots, sf->v_knots + 4), (std::vector<double>{0, 0, 1, 1}));
        for (int j = 0; rational && j < 2; ++j) {
            if (!(j ? d2 : d1).weights.empty()) continue;
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(sf->weights[i + n * j], 1.0);
        }
        Handle(Geom_Surface) theirs = GeomFill::Surface(to_occt(c1->get()), to_occt(c2->get()));
        auto occt = [&](double u, double v) {
            const gp_Pnt p = theirs->Value(u, v);
            return P3{p.X(), p.Y(), p.Z()};
        };
        const Grid ours(sf);
        const double u0 = start_of(c1->get()), u1 = end_of(c1->get());
        for (int i = 0; i <= 10; ++i) {
            const double u = u0 + (u1 - u0) * i / 10;
            const P3 a = ours.at(u, 0.0), b = ours.at(u, 1.0), ta = occt(u, 0.0), tb = occt(u, 1.0);
            EXPECT_LT(dist(a, ta), 1e-12) << trial;
            EXPECT_LT(dist(b, tb), 1e-12) << trial;
            for (int j = 1; j < 6; ++j) {
                const double v = j / 6.0;
                EXPECT_LT(segment_gap(ours.at(u, v), ta, tb), 1e-12) << trial;
                EXPECT_LT(segment_gap(occt(u, v), a, b), 1e-12) << trial;
                if (!rational) {
                    EXPECT_LT(dist(ours.at(u, v), occt(u, v)), 1e-12) << trial;
                }
            }
        }
    }
}

TEST(RuledSurface, FlagsAndCurvesThatDoNotMatch) {
    // A periodic and a non-periodic curve: u_periodic 0; two straight
    // parallel lines: planar 1, rc 0.
    OwnedCurve a(2, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0}), b(2, {0, 0, 1, 1}, {0, 1, 0, 1, 1, 0});
    a->periodic = 1;
    SurfaceRoom out(2, 2, 2, 2, false);
    int32_t rc = -1;
    ASSERT_TRUE(BSruled_sf1(&rc, a.get(), b.get(), out.get()));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out->u_periodic, 0);
    EXPECT_EQ(out->planar, 1);
    b->periodic = 1;
    ASSERT_TRUE(BSruled_sf1(&rc, a.get(), b.get(), out.get()));
    EXPECT_EQ(out->u_periodic, 1);
    // Knots within the knot tolerance count as the same.
    OwnedCurve near(2, {0, 0, 1 + 1e-9, 1 + 1e-9}, {0, 2, 0, 1, 2, 0});
    ASSERT_TRUE(BSruled_sf1(&rc, a.get(), near.get(), out.get()));

    // Another pole count (room for 2 x 3 poles, written past 2 x 2 before)
    // or other knots: -2 and nothing written.
    OwnedCurve three(2, {0, 0, 0.5, 1, 1}, {0, 3, 0, 0.5, 3, 0, 1, 3, 0});
    OwnedCurve other(2, {0, 0, 2, 2}, {0, 4, 0, 1, 4, 0});
    OwnedCurve quad(3, {0, 0, 0, 1, 1, 1}, {0, 5, 0, 0.5, 5, 1, 1, 5, 0});
    for (BScurve* second : {three.get(), other.get(), quad.get()}) {
        const SurfaceSnapshot before(out.get(), 4);
        BSdbginit();
        EXPECT_FALSE(BSruled_sf1(&rc, a.get(), second, out.get()));
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(last_logged(), "BSruled_sf1");
        before.expect_same(out.get());
    }
}

// Random curves swept along random vectors: SISL's linear swept surface of
// the curve and the line p-q through p (s1332) at every grid point.
TEST(ProjectedSurface, MatchesSislsSweepAlongTheLine) {
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> order(2, 6), extra(0, 5), flag(0, 1);
    std::uniform_real_distribution<double> x(-5, 5);
    for (int trial = 0; trial < 16; ++trial) {
        const int k = order(rng), n = k + extra(rng);
        const CurveData d = random_curve_data(rng, k, n, flag(rng), k - 1);
        auto cv = curve_of(d);
        const P3 p{x(rng), x(rng), x(rng)}, q{x(rng), x(rng), x(rng)};
        const CurveSnapshot before(cv->get());
        SurfaceRoom out(k, 2, n, 2, !d.weights.empty());
        int32_t rc = -1;
        ASSERT_TRUE(BSsf_proj(&rc, cv->get(), p.data(), q.data(), out.get())) << trial;
        EXPECT_EQ(rc, 0);
        before.expect_same(cv->get());
        OwnedCurve line(2, {0, 0, 1, 1}, {p[0], p[1], p[2], q[0], q[1], q[2]});
        SISLCurve *sc = to_sisl(cv->get()), *sl = to_sisl(line.get());
        SISLSurf* theirs = nullptr;
        int stat = 0;
        double point[3] = {p[0], p[1], p[2]};
        s1332(sc, sl, 1e-12, point, &theirs, &stat);
        ASSERT_GE(stat, 0);
        const Grid ours(out.get());
        const double u0 = start_of(cv->get()), u1 = end_of(cv->get());
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 4; ++j) {
                const double u = u0 + (u1 - u0) * i / 10, v = j / 4.0;
                const std::vector<double> t = sisl_point(theirs, u, v);
                EXPECT_LT(dist(ours.at(u, v), {t[0], t[1], t[2]}), 1e-12) << trial;
            }
        freeSurf(theirs);
        freeCurve(sc);
        freeCurve(sl);
    }
}

// The parallel test of linear curves is relative to the lengths, works on
// the Cartesian poles, and a sweep vector of no length is refused.
TEST(ProjectedSurface, ParallelLegsAndZeroVectors) {
    const double w = 3.0;
    struct Case {
        const char* what;
        int order;
        std::vector<double> cart, weights;
        P3 p, q;
        bool ok;
    } cases[] = {
        {"line along its own direction", 2, {0, 0, 0, 2, 1, 0}, {}, {0, 0, 0}, {4, 2, 0}, false},
        {"polyline with one leg along the sweep",
         2,
         {0, 0, 0, 1, 0, 0, 1, 1, 0},
         {},
         {0, 0, 0},
         {0, 3, 0},
         false},
        {"cubic along its chord", 4, {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 0}, {}, {0, 0, 0}, {3, 0, 0}, true},
        {"a tiny line across the sweep", 2, {0, 0, 0, 1e-4, 0, 0}, {}, {0, 0, 0}, {0, 1e-3, 0}, true},
        {"a long line 1e-7 from the sweep's direction",
         2,
         {0, 0, 0, 1000, 0, 0},
         {},
         {0, 0, 0},
         {1000, 1e-4, 0},
         false},
        {"a rational line along the sweep", 2, {0, 0, 0, 2, 1, 0}, {1.0, w}, {1, 1, 1}, {3, 2, 1}, false},
        {"no sweep vector", 4, {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 0}, {}, {1, 1, 1}, {1, 1, 1}, false},
    };
    for (const Case& t : cases) {
        const int n = static_cast<int>(t.cart.size() / 3);
        std::vector<double> knots(t.order, 0.0);
        for (int i = 1; i <= n - t.order; ++i)
            knots.push_back(i);
        knots.insert(knots.end(), t.order, n - t.order + 1.0);
        OwnedCurve cv(t.order, knots, t.cart, t.weights);
        SurfaceRoom out(t.order, 2, n, 2, !t.weights.empty());
        int32_t rc = -1;
        BSdbginit();
        EXPECT_EQ(BSsf_proj(&rc, cv.get(), t.p.data(), t.q.data(), out.get()), t.ok ? 1 : 0) << t.what;
        EXPECT_EQ(rc, t.ok ? 0 : -2) << t.what;
        EXPECT_EQ(last_logged(), t.ok ? "" : "BSsf_proj") << t.what;
        if (t.ok) {
            EXPECT_EQ(out->v_order, 2);
            EXPECT_EQ(out->u_order, t.order);
            EXPECT_EQ(out->rational, t.weights.empty() ? 0 : 1);
            EXPECT_EQ(out->pos_orient, 1);
            EXPECT_EQ(out->on_off, 1);
            EXPECT_EQ(out->num_boundaries, 0);
        }
    }
}

// Distance from the axis through A along the unit a, and the angle about it
// from the direction of r0 (both off the axis).
double radius_of(const P3& p, const P3& A, const P3& a) {
    const P3 d = sub(p, A);
    return norm(sub(d, scale(a, dot(d, a))));
}
double angle_of(const P3& p, const P3& ref, const P3& A, const P3& a) {
    const P3 d = sub(p, A), e = sub(ref, A);
    const P3 x = unit(sub(e, scale(a, dot(e, a)))), y = cross(a, x);
    const P3 r = sub(d, scale(a, dot(d, a)));
    double t = std::atan2(dot(r, y), dot(r, x));
    if (t < -1e-9) t += 2 * M_PI;
    return t;
}

// Random profiles turned about random axes, whole or over random angles:
// every sample of the surface is its profile point turned about the axis
// (at that point's distance from the axis, 1e-12 relative; at the point of
// Geom_SurfaceOfRevolution for the same angle), over the asked angles; and
// SISL's rotational surface (s1302) carries the same rows.
TEST(RevolvedSurface, IsTheProfileTurnedAboutTheAxis) {
    std::mt19937 rng(37);
    std::uniform_int_distribution<int> order(2, 5), extra(0, 4), flag(0, 1);
    std::uniform_real_distribution<double> x(-5, 5), deg(-200, 400), sw(10, 350);
    for (int trial = 0; trial < 12; ++trial) {
        const int k = order(rng), n = k + extra(rng);
        const CurveData d = random_curve_data(rng, k, n, flag(rng), k - 1);
        auto cv = curve_of(d);
        auto profile = curve_of(d);
        const P3 p0{x(rng), x(rng), x(rng)}, p1{x(rng), x(rng), x(rng)}, a = unit(sub(p1, p0));
        const bool whole = trial % 4 == 0;
        const int16_t full = whole ? 1 : 0;
        const double start = deg(rng), sweep = whole ? 360.0 : sw(rng);
        SurfaceRoom out(k, 3, n, 7, true);
        const auto tol = tolerance_table();
        int32_t rc = -1;
        ASSERT_TRUE(BSsf_rev(&rc, p0.data(), p1.data(), cv->get(), &full, &start, &sweep, out.get()))
            << trial;
        EXPECT_EQ(tol, tolerance_table());
        const BSsurface* sf = out.get();
        EXPECT_EQ(sf->v_num_poles, whole ? 7 : (sweep <= 120 ? 3 : sweep <= 240 ? 5 : 7)) << sweep;
        EXPECT_EQ(sf->v_phy_closed, whole ? 1 : 0);
        EXPECT_EQ(sf->rational, 1);
        Handle(Geom_SurfaceOfRevolution) theirs = new Geom_SurfaceOfRevolution(
            to_occt(profile->get()), gp_Ax1(gp_Pnt(p0[0], p0[1], p0[2]), gp_Dir(a[0], a[1], a[2])));
        const Grid ours(sf);
        const double u0 = start_of(profile->get()), u1 = end_of(profile->get());
        const double s0 = whole ? 0.0 : std::fmod(std::fmod(start, 360.0) + 360.0, 360.0) * M_PI / 180;
        for (int i = 0; i <= 8; ++i) {
            const double u = u0 + (u1 - u0) * i / 8;
            const P3 c = eval(profile->get(), u);
            const double r = radius_of(c, p0, a);
            if (r < 1e-3) continue;
            for (int j = 0; j <= 12; ++j) {
                const P3 s = ours.at(u, j / 12.0);
                EXPECT_NEAR(radius_of(s, p0, a), r, 1e-12 * (r + 5)) << trial;
                EXPECT_NEAR(dot(sub(s, p0), a), dot(sub(c, p0), a), 1e-12 * 10) << trial;
                double t = angle_of(s, c, p0, a) - s0;
                while (t < -1e-9)
                    t += 2 * M_PI;
                if (!whole) {
                    EXPECT_LT(t, sweep * M_PI / 180 + 1e-9) << trial;
                }
                const gp_Pnt g = theirs->Value(s0 + t, u);
                EXPECT_LT(dist(s, {g.X(), g.Y(), g.Z()}), 1e-12 * 10) << trial;
            }
            // The first and last rows: the profile turned by start and by
            // start + sweep.
            const gp_Pnt f = theirs->Value(s0, u), l = theirs->Value(s0 + sweep * M_PI / 180, u);
            EXPECT_LT(dist(ours.at(u, 0.0), {f.X(), f.Y(), f.Z()}), 1e-11);
            EXPECT_LT(dist(ours.at(u, 1.0), {l.X(), l.Y(), l.Z()}), 1e-11);
        }
        // SISL turns from the profile itself (compare with start 0), and
        // approximates the turn by a cubic spline, of a polynomial profile
        // only.
        if (whole || !d.weights.empty()) continue;
        auto again = curve_of(d);
        const double zero = 0.0;
        SurfaceRoom out0(k, 3, n, 7, true);
        ASSERT_TRUE(BSsf_rev(&rc, p0.data(), p1.data(), again->get(), &full, &zero, &sweep, out0.get()));
        SISLCurve* sc = to_sisl(profile->get());
        SISLSurf* ss = nullptr;
        int stat = 0;
        double point[3] = {p0[0], p0[1], p0[2]}, axis[3] = {a[0], a[1], a[2]};
        s1302(sc, 1e-12, sweep * M_PI / 180, point, axis, &ss, &stat);
        ASSERT_GE(stat, 0);
        const Grid ours0(out0.get());
        // SISL's first parameter turns, its second follows the profile.
        const double w0 = ss->et1[ss->ik1 - 1], w1 = ss->et1[ss->in1];
        auto theirs0 = [&](double u, double w) { return sisl_point(ss, w, u); };
        for (int i = 0; i <= 8; ++i) {
            const double u = u0 + (u1 - u0) * i / 8;
            const std::vector<double> t0 = theirs0(u, w0), t1 = theirs0(u, w1);
            EXPECT_LT(dist(ours0.at(u, 0.0), {t0[0], t0[1], t0[2]}), 1e-11) << trial;
            EXPECT_LT(dist(ours0.at(u, 1.0), {t1[0], t1[1], t1[2]}), 1e-11) << trial;
            const P3 c = eval(profile->get(), u);
            for (int j = 0; j <= 6; ++j) {
                const std::vector<double> t = theirs0(u, w0 + (w1 - w0) * j / 6);
                EXPECT_NEAR(radius_of({t[0], t[1], t[2]}, p0, a), radius_of(c, p0, a), 1e-11) << trial;
            }
        }
        freeSurf(ss);
        freeCurve(sc);
    }
}

// Rows and exact quarter turns, the nearly whole and the negative sweep, a
// pole on the axis, the axis turned round, and sweeps of 120 and 240
// degrees whose single arcs might round to different pole counts.
TEST(RevolvedSurface, RowsFlagsAndEdgeCases) {
    const P3 p0{0, 0, -1}, p1{0, 0, 4};
    auto profile = [] {
        return std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 1, 1, 1},
                                            std::vector<double>{0.7, 0.3, 0, 1.3, -0.4, 1, 0.9, 1.7, 2});
    };
    for (double sweep : {90.0, 180.0, 270.0}) {
        auto cv = profile();
        const int16_t full = 0;
        const double start = 0.0;
        SurfaceRoom out(3, 3, 3, 7, true);
        out->pos_orient = out->on_off = 0; // the caller's, not touched
        int32_t rc = -1;
        ASSERT_TRUE(BSsf_rev(&rc, p0.data(), p1.data(), cv->get(), &full, &start, &sweep, out.get()));
        EXPECT_EQ(out->v_num_poles, sweep == 90 ? 3 : sweep == 180 ? 5 : 7);
        EXPECT_EQ(out->pos_orient, 0);
        EXPECT_EQ(out->on_off, 0);
        EXPECT_EQ(out->v_order, 3);
        EXPECT_EQ(out->v_non_uniform, 1);
        EXPECT_EQ(out->v_phy_closed, 0);
        EXPECT_EQ(out->u_num_poles, 3);
        if (sweep != 90.0) continue;
        // The end circle of the quarter turn by cross products: (-y, x, z).
        for (int i = 0; i < 3; ++i) {
            const double* X = cv->get()->poles + 3 * i;
            const double* E = out->poles + 3 * (i + 3 * 2);
            EXPECT_EQ(E[0], -X[1]);
            EXPECT_EQ(E[1], X[0]);
            EXPECT_EQ(E[2], X[2]);
        }
    }
    {
        // 359.9995 with full 0 is whole: the start is not read.
        auto cv = profile();
        const int16_t full = 0;
        const double start = 77.0, sweep = 359.9995;
        SurfaceRoom out(3, 3, 3, 7, true);
        int32_t rc = -1;
        ASSERT_TRUE(BSsf_rev(&rc, p0.data(), p1.data(), cv->get(), &full, &start, &sweep, out.get()));
        EXPECT_EQ(out->v_num_poles, 7);
        EXPECT_EQ(out->v_phy_closed, 1);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(out->poles[i], cv->get()->poles[i], 1e-15);
    }
    {
        // -90 from 0 is the 270-degree surface, turning counter-clockwise;
        // the axis turned round turns the other way, by the same angles.
        auto a = profile(), b = profile(), c = profile();
        const int16_t full = 0;
        const double start = 0.0, neg = -90.0, pos = 270.0;
        SurfaceRoom sa(3, 3, 3, 7, true), sb(3, 3, 3, 7, true), sc(3, 3, 3, 7, true);
        int32_t rc = -1;
        ASSERT_TRUE(BSsf_rev(&rc, p0.data(), p1.data(), a->get(), &full, &start, &neg, sa.get()));
        ASSERT_TRUE(BSsf_rev(&rc, p0.data(), p1.data(), b->get(), &full, &start, &pos, sb.get()));
        ASSERT_TRUE(BSsf_rev(&rc, p1.data(), p0.data(), c->get(), &full, &start, &pos, sc.get()));
        ASSERT_EQ(sa->v_num_poles, 7);
        const Grid ga(sa.get()), gb(sb.get()), gc(sc.get());
        const P3 up = unit(sub(p1, p0));
        auto prof = profile();
        for (double u : {0.0, 0.4, 1.0}) {
            const P3 x = eval(prof->get(), u);
            for (double v : {0.2, 0.5, 0.8}) {
                EXPECT_LT(dist(ga.at(u, v), gb.at(u, v)), 1e-12);
                const double tb = angle_of(gb.at(u, v), x, p0, up), tc = angle_of(gc.at(u, v), x, p0, up);
                EXPECT_GT(tb, 0.0);
                EXPECT_NEAR(tc, 2 * M_PI - tb, 1e-12) << u << " " << v;
            }
        }
    }
    {
        // A pole on the axis: its column is the centre in every row, with
        // the arcs' weights.
        OwnedCurve cv(2, {0, 0, 0.5, 1, 1}, {0, 0, 0, 1, 0, 1, 1, 0, 2}, {2.0, 1.0, 1.0});
        const int16_t full = 0;
        const double start = 10.0, sweep = 200.0;
        SurfaceRoom out(2, 3, 3, 7, true);
        int32_t rc = -1;
        ASSERT_TRUE(BSsf_rev(&rc, p0.data(), p1.data(), cv.get(), &full, &start, &sweep, out.get()));
        for (int j = 0; j < out->v_num_poles; ++j) {
            const int at = 3 * j;
            EXPECT_NEAR(out->weights[at], 2.0 * out->weights[at + 1], 1e-15);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out->poles[3 * at + k] / out->weights[at], 0.0, 1e-15);
        }
    }
    // Sweeps of 120 and 240 degrees from odd starts: poles close to an axis
    // far from the origin turn with rounding of 1e-10 of their radius, so
    // each pole's own arc may see the sweep on either side of the threshold;
    // yet every column has the rows of the sweep.
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> rad(1e-3, 1e-2), ang(0, 6.28), along(0, 5);
    const P3 q0{1e3, -2e3, -1}, q1{1e3, -2e3, 4};
    for (double sweep : {120.0, 240.0}) {
        for (double start : {17.0, 33.3, -61.7}) {
            std::vector<double> cart;
            for (int i = 0; i < 40; ++i) {
                const double r = rad(rng), t = ang(rng);
                cart.insert(cart.end(), {q0[0] + r * std::cos(t), q0[1] + r * std::sin(t), along(rng)});
            }
            std::vector<double> knots(3, 0.0);
            for (int i = 1; i <= 37; ++i)
                knots.push_back(i);
            knots.insert(knots.end(), 3, 38.0);
            OwnedCurve cv(3, knots, cart);
            const int16_t full = 0;
            SurfaceRoom out(3, 3, 40, 5, true);
            int32_t rc = -1;
            ASSERT_TRUE(BSsf_rev(&rc, q0.data(), q1.data(), cv.get(), &full, &start, &sweep, out.get()))
                << sweep << " " << start << " rc " << rc;
            EXPECT_EQ(out->v_num_poles, sweep == 120 ? 3 : 5);
            // Columns rebuilt on the fixed count stay on their circles: to
            // the rounding of coordinates of 2e3 about a radius of 1e-3.
            const Grid g(out.get());
            const P3 a = unit(sub(q1, q0));
            for (int i = 0; i <= 20; ++i) {
                const double u = 38.0 * i / 20;
                const double r = radius_of(eval(cv.get(), u), q0, a);
                for (int j = 0; j <= 10; ++j)
                    EXPECT_NEAR(radius_of(g.at(u, j / 10.0), q0, a), r, 1e-9);
            }
        }
    }
    // Refused: a sweep of 0, axis points within dist_tol, a profile on the
    // axis.
    struct Case {
        const char* what;
        P3 p1;
        double sweep;
        std::vector<double> cart;
    } cases[] = {{"sweep 0", p1, 0.0, {1, 0, 0, 0, 1, 1}},
                 {"axis of no length", {0, 0, -1 + 5e-7}, 90.0, {1, 0, 0, 0, 1, 1}},
                 {"profile on the axis", p1, 90.0, {0, 0, 0, 0, 0, 1}}};
    for (const Case& t : cases) {
        OwnedCurve cv(2, {0, 0, 1, 1}, t.cart);
        const int16_t full = 0;
        const double start = 0.0;
        SurfaceRoom out(2, 3, 2, 7, true);
        int32_t rc = 0;
        BSdbginit();
        EXPECT_FALSE(BSsf_rev(&rc, p0.data(), t.p1.data(), cv.get(), &full, &start, &t.sweep, out.get()))
            << t.what;
        EXPECT_EQ(rc, -2) << t.what;
        EXPECT_EQ(last_logged(), "BSsf_rev") << t.what;
    }
}

} // namespace
