// Intersection of geometric arcs: coincident circles decided from end points,
// crossings on both curves, and the result-buffer convention.
#include "support/analysis_curves.h"
#include "support/sisl_intersections.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

using splinemath_test::Curve;
using splinemath_test::V3;

constexpr double kR = 2.0;

// An arc of the circle of radius 2 about the origin in the xy plane from the
// angle `from` (degrees) through `sweep` degrees, counter-clockwise about +z
// (up) or -z; a sweep of 360 is a full circle with its seam at `from`.
struct GeomArc {
    std::unique_ptr<Curve> curve;
    BSgeomcarc g{};
    GeomArc(double from, double sweep, bool up, V3 centre = {0, 0, 0}, V3 normal = {0, 0, 0}) {
        const double s = from * M_PI / 180, e = s + (up ? 1 : -1) * sweep * M_PI / 180;
        if (normal == V3{0, 0, 0}) normal = {0, 0, up ? 1.0 : -1.0};
        const V3 sd = {std::cos(s), std::sin(s), 0}, ed = {std::cos(e), std::sin(e), 0};
        const V3 sp = {centre[0] + kR * sd[0], centre[1] + kR * sd[1], centre[2]};
        const V3 ep = {centre[0] + kR * ed[0], centre[1] + kR * ed[1], centre[2]};
        if (sweep == 360) {
            curve = std::make_unique<Curve>(7);
            curve->cv.rational = TRUE;
            curve->bind();
            int32_t rc = 0;
            EXPECT_TRUE(BSprepcircp(&rc, centre.data(), sp.data(), normal.data(), curve->get(), nullptr, nullptr));
        } else {
            curve = std::make_unique<Curve>(splinemath_test::arc(sp, centre, ep, normal));
        }
        fill(sweep == 360 ? 2 : 1, centre, sp, ep, normal, sd, ed, kR, sweep * M_PI / 180);
    }
    // An arc of the circle about c of radius r in the plane of the unit
    // vectors e1 and n x e1, from angle `from` through `sweep` (radians)
    // counter-clockwise about the unit normal n.
    GeomArc(V3 c, V3 e1, V3 n, double r, double from, double sweep) {
        const V3 e2 = {n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]};
        auto dir = [&](double t) {
            return V3{std::cos(t) * e1[0] + std::sin(t) * e2[0], std::cos(t) * e1[1] + std::sin(t) * e2[1],
                      std::cos(t) * e1[2] + std::sin(t) * e2[2]};
        };
        const V3 sd = dir(from), ed = dir(from + sweep);
        const V3 sp = {c[0] + r * sd[0], c[1] + r * sd[1], c[2] + r * sd[2]};
        const V3 ep = {c[0] + r * ed[0], c[1] + r * ed[1], c[2] + r * ed[2]};
        curve = std::make_unique<Curve>(splinemath_test::arc(sp, c, ep, n));
        fill(1, c, sp, ep, n, sd, ed, r, sweep);
    }
    void fill(int16_t type, V3 c, V3 sp, V3 ep, V3 n, V3 sd, V3 ed, double r, double sweep) {
        g.type = type;
        for (int k = 0; k < 3; ++k) {
            g.center[k] = c[k];
            g.start_pt[k] = sp[k];
            g.end_pt[k] = ep[k];
            g.normal[k] = n[k];
            g.start_dir[k] = sd[k];
            g.end_dir[k] = ed[k];
        }
        g.radius = r;
        g.sweep = sweep;
        g.curve = curve->get();
    }
};

struct Out {
    int32_t n_int = -1, n_over = -1, rc = -1;
    int16_t all_int = 7, all_over = 7;
    double pts[6], p1[2], p2[2], opts[12], o1[4], o2[4];
    double *a_pts = nullptr, *a_p1 = nullptr, *a_p2 = nullptr, *a_opts = nullptr, *a_o1 = nullptr, *a_o2 = nullptr;
    void run(const GeomArc& a, const GeomArc& b, int32_t room_int = 2, int32_t room_over = 2) {
        BSx2gmcarcs(&a.g, &b.g, room_int, room_over, pts, p1, p2, opts, o1, o2, &n_int, &n_over, &all_int, &all_over,
                    &a_pts, &a_p1, &a_p2, &a_opts, &a_o1, &a_o2, &rc);
    }
    ~Out() {
        for (double* p : {a_pts, a_p1, a_p2, a_opts, a_o1, a_o2})
            if (p) BSdbgfree(p);
    }
};

void expect_at(const BScurve* cv, double u, const double* p, const char* what) {
    double q[3];
    int32_t rc = 0;
    BScveval(cv, u, 0, q, &rc);
    ASSERT_EQ(rc, 0);
    // The curves are exact arcs; parameters come from exact angles.
    EXPECT_NEAR(std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]), 0.0, 1e-9) << what << " u " << u;
}

// Every reported parameter gives the reported point on its curve.
void expect_consistent(const GeomArc& a, const GeomArc& b, const Out& o) {
    for (int i = 0; i < o.n_int; ++i) {
        expect_at(a.g.curve, o.p1[i], o.pts + 3 * i, "point on 1");
        expect_at(b.g.curve, o.p2[i], o.pts + 3 * i, "point on 2");
    }
    for (int i = 0; i < o.n_over; ++i)
        for (int e = 0; e < 2; ++e) {
            expect_at(a.g.curve, o.o1[2 * i + e], o.opts + 6 * i + 3 * e, "overlap on 1");
            expect_at(b.g.curve, o.o2[2 * i + e], o.opts + 6 * i + 3 * e, "overlap on 2");
        }
}

TEST(GeomArcArc, CoincidentCirclesGiveTheCommonPieces) {
    struct Case {
        double from1, sweep1;
        bool up1;
        double from2, sweep2;
        bool up2;
        int n_int, n_over;
        double over_len; // total overlap angle along arc 1, degrees
    } cases[] = {
        {0, 360, true, 0, 360, true, 0, 1, 360},      {0, 360, true, 0, 360, false, 0, 1, 360},
        {0, 360, true, 90, 360, true, 0, 2, 360},     {0, 360, true, 90, 360, false, 0, 2, 360},
        {0, 360, true, 30, 60, true, 0, 1, 60},       {0, 360, true, 90, 60, false, 0, 1, 60},
        {0, 360, true, 300, 120, true, 0, 2, 120},    {0, 360, true, 60, 120, false, 0, 2, 120},
        {0, 360, true, 0, 90, true, 0, 1, 90},        {0, 360, true, 0, 90, false, 0, 1, 90},
        {30, 60, true, 0, 360, true, 0, 1, 60},       {30, 60, true, 45, 360, false, 0, 2, 60},
        {0, 180, true, 180, 180, true, 2, 0, 0},      {0, 180, true, 0, 180, false, 2, 0, 0},
        {0, 180, true, 180, 180, false, 0, 1, 180},   {0, 90, true, 0, 90, true, 0, 1, 90},
        {0, 90, true, 90, 90, true, 1, 0, 0},         {0, 90, true, 0, 90, false, 1, 0, 0},
        {0, 120, true, 30, 60, true, 0, 1, 60},       {0, 120, true, 90, 60, false, 0, 1, 60},
        {0, 120, true, 90, 90, true, 0, 1, 30},       {0, 120, true, 30, 60, false, 0, 1, 30},
        {0, 300, true, 240, 180, true, 0, 2, 120},    {0, 300, true, 60, 180, false, 0, 2, 120},
        {0, 90, true, 180, 90, true, 0, 0, 0},        {30, 30, true, 0, 120, true, 0, 1, 30},
        {0, 270, true, 0, 90, true, 0, 1, 90},        {0, 270, true, 180, 270, true, 0, 2, 180},
        {0, 270, true, 270, 180, true, 1, 1, 90},     {0, 270, true, 90, 180, false, 1, 1, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from1 << "+" << c.sweep1 << (c.up1 ? "up " : "down ") << c.from2 << "+"
                                        << c.sweep2 << (c.up2 ? "up" : "down"));
        GeomArc a(c.from1, c.sweep1, c.up1), b(c.from2, c.sweep2, c.up2);
        Out o;
        o.run(a, b);
        ASSERT_EQ(o.rc, 0);
        EXPECT_EQ(o.n_int, c.n_int);
        EXPECT_EQ(o.n_over, c.n_over);
        // A flag is written only for a non-zero count.
        EXPECT_EQ(o.all_int, o.n_int > 0 ? 0 : 7);
        EXPECT_EQ(o.all_over, o.n_over > 0 ? 0 : 7);
        expect_consistent(a, b, o);
        // Overlap length from the curve-1 parameters (rational arcs are not
        // linear in the angle, so measure by the end points' angles).
        double len = 0;
        for (int i = 0; i < o.n_over; ++i) {
            EXPECT_LT(o.o1[2 * i], o.o1[2 * i + 1]);
            const double* p = o.opts + 6 * i;
            double t0 = std::atan2(p[1], p[0]), t1 = std::atan2(p[4], p[3]);
            double d = (c.up1 ? t1 - t0 : t0 - t1) * 180 / M_PI;
            while (d <= 1e-9)
                d += 360;
            len += d;
        }
        EXPECT_NEAR(len, c.over_len, 1e-7);
        for (int i = 0; i + 1 < o.n_int; ++i)
            EXPECT_LE(o.p1[i], o.p1[i + 1]);
    }
}

TEST(GeomArcArc, EndParametersAreTheCurvesOwn) {
    // Touching end to end: E1 = S2, the same way: a1 and b0 exactly.
    GeomArc a(0, 90, true), b(90, 90, true);
    Out o;
    o.run(a, b);
    ASSERT_EQ(o.n_int, 1);
    EXPECT_EQ(o.p1[0], a.curve->cv.knots[a.curve->cv.num_poles]);
    EXPECT_EQ(o.p2[0], b.curve->cv.knots[b.curve->cv.order - 1]);
    // Same seam, opposite normals: one overlap a0, a1 and b1, b0.
    GeomArc c(0, 360, true), d(0, 360, false);
    Out p;
    p.run(c, d);
    ASSERT_EQ(p.n_over, 1);
    const BScurve &cc = c.curve->cv, &dc = d.curve->cv;
    EXPECT_EQ(p.o1[0], cc.knots[cc.order - 1]);
    EXPECT_EQ(p.o1[1], cc.knots[cc.num_poles]);
    EXPECT_EQ(p.o2[0], dc.knots[dc.num_poles]);
    EXPECT_EQ(p.o2[1], dc.knots[dc.order - 1]);
}

TEST(GeomArcArc, CrossingAndParallelPlanes) {
    // A circle in the xz plane through (2,0,0) and (-2,0,0) crosses the
    // xy circle there.
    GeomArc a(0, 360, true);
    GeomArc b(0, 360, true, {0, 0, 0}, {0, 1, 0});
    Out o;
    o.run(a, b);
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.n_int, 2);
    EXPECT_EQ(o.n_over, 0);
    expect_consistent(a, b, o);
    EXPECT_LE(o.p1[0], o.p1[1]);
    // Half of a: only (2,0,0)'s side; the arc of a from -90 to 90.
    GeomArc h(-90, 180, true);
    Out q;
    q.run(h, b);
    EXPECT_EQ(q.n_int, 1);
    expect_consistent(h, b, q);
    // Parallel planes: nothing, flags untouched.
    GeomArc up(0, 360, true, {0, 0, 1});
    Out r;
    r.run(a, up);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.n_int, 0);
    EXPECT_EQ(r.n_over, 0);
    EXPECT_EQ(r.all_int, 7);
    EXPECT_EQ(r.all_over, 7);
}

TEST(GeomArcArc, CrossingsAgreeWithSisl) {
    // Circle 2 lies in a plane through the chord AB of circle 1 (the unit
    // circle about the origin in the xy plane) tilted by a random angle, and
    // passes through A and B; random arcs of both keep none, one or both.
    // Untilted, the circles are coplanar and cross at A and B.
    std::mt19937 gen(118);
    std::uniform_real_distribution<double> ang(0, 2 * M_PI), sweep(0.3, 1.9 * M_PI), tilt(0.3, 2.8), h(-1, 1);
    int hits = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const double ta = ang(gen), tb = ta + 0.5 + 2 * ang(gen) / 3;
        const V3 A = {std::cos(ta), std::sin(ta), 0}, B = {std::cos(tb), std::sin(tb), 0};
        const V3 m = {(A[0] + B[0]) / 2, (A[1] + B[1]) / 2, 0};
        const double half = splinemath_test::dist(A, B) / 2;
        const V3 along = {(B[0] - A[0]) / (2 * half), (B[1] - A[1]) / (2 * half), 0};
        const V3 out = {along[1], -along[0], 0}; // in-plane, across the chord
        const double t = trial % 3 == 0 ? 0.0 : tilt(gen), off = h(gen); // every third coplanar
        const V3 w = {std::cos(t) * out[0], std::cos(t) * out[1], std::sin(t)};
        const V3 c2 = {m[0] + off * w[0], m[1] + off * w[1], m[2] + off * w[2]};
        const V3 n2 = {along[1] * w[2] - along[2] * w[1], along[2] * w[0] - along[0] * w[2],
                       along[0] * w[1] - along[1] * w[0]};
        GeomArc a({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1.0, ang(gen), sweep(gen));
        GeomArc b(c2, along, n2, std::hypot(half, off), ang(gen), sweep(gen));
        Out o;
        o.run(a, b);
        ASSERT_EQ(o.rc, 0);
        EXPECT_EQ(o.n_over, 0);
        expect_consistent(a, b, o);
        const splinemath_test::SislResult s = splinemath_test::sisl_curve_curve(a.g.curve, b.g.curve);
        ASSERT_GE(s.stat, 0);
        ASSERT_EQ(static_cast<std::size_t>(o.n_int), s.hits.size()) << trial;
        std::vector<std::array<double, 2>> sorted = s.hits;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < o.n_int; ++i) {
            // SISL refines to 1e-9 in space; parameters of a unit arc agree
            // to well within 1e-6.
            EXPECT_NEAR(o.p1[i], sorted[i][0], 1e-6) << trial;
            EXPECT_NEAR(o.p2[i], sorted[i][1], 1e-6) << trial;
        }
        hits += o.n_int;
    }
    EXPECT_GT(hits, 15); // the draw exercises crossings, not only misses
}

TEST(GeomArcArc, SmallBuffersGetAllocatedArrays) {
    GeomArc a(0, 360, true), b(90, 360, true);
    Out o;
    o.run(a, b, 0, 1);
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.n_over, 2);
    EXPECT_EQ(o.all_over, 1);
    ASSERT_NE(o.a_opts, nullptr);
    ASSERT_NE(o.a_o1, nullptr);
    ASSERT_NE(o.a_o2, nullptr);
    EXPECT_EQ(o.a_pts, nullptr);
    EXPECT_NEAR(o.a_opts[3], 0.0, 1e-12); // S2 = (0, 2, 0) ends the first overlap
    EXPECT_NEAR(o.a_opts[4], kR, 1e-12);
    int32_t rc = 0;
    GeomArc x(0, 90, true);
    BSx2gmcarcs(&x.g, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &o.n_int, &o.n_over,
                &o.all_int, &o.all_over, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace

namespace {

TEST(GeomArcArc, SeamJustPastANearlyHalfArcIsNotOnIt) {
    // The arcs sweep 180 - 0.06 degrees: their end directions are opposite
    // within dist_tol, so BSptonarc takes them for half circles and finds
    // the seam of the full circle, 0.03 degrees (1e-3) past an end, on them,
    // while the seam's angle lies outside the sweep. The arc is still
    // covered once, by one overlap with its own ends.
    for (bool full_first : {true, false})
        for (bool up : {true, false})
            for (double seam : {179.97, -0.03}) {
                SCOPED_TRACE(testing::Message() << "full first " << full_first << " up " << up << " seam " << seam);
                GeomArc full(up ? seam : -seam, 360, up), arc(0, 179.94, up);
                Out o;
                if (full_first)
                    o.run(full, arc);
                else
                    o.run(arc, full);
                ASSERT_EQ(o.rc, 0);
                EXPECT_EQ(o.n_int, 0);
                ASSERT_EQ(o.n_over, 1);
                const BScurve& cv = arc.curve->cv;
                const double* arc_par = full_first ? o.o2 : o.o1;
                EXPECT_EQ(arc_par[0], cv.knots[cv.order - 1]);
                EXPECT_EQ(arc_par[1], cv.knots[cv.num_poles]);
                if (full_first)
                    expect_consistent(full, arc, o);
                else
                    expect_consistent(arc, full, o);
            }
}

} // namespace
