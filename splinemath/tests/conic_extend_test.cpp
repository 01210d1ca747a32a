// Conic arcs continued along their conic and cut by arc length (SISL's
// s1240 for the lengths, the implicit equation of the conic for the
// points), and elliptic arcs from their axes (SISL's ellipse s1522 and
// OpenCASCADE's GC_MakeArcOfEllipse).
#include "support/conic_checks.h"
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"

#include <GC_MakeArcOfEllipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Elips.hxx>
#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Coordinates up to about 10: points of every construction here lie on the
// conic to the rounding of a few frames and eigenvectors.
constexpr double kOnConic = 1e-9;

// A second span on the same conic: a double knot inserted at 0.4.
void split(BScurve* cv) {
    double u = 0.4;
    int32_t mult = 2, rc = 0;
    ASSERT_TRUE(BSadd_kt(&rc, cv, &u, &mult));
}

// Lengths here are of size 10 and checked to 1e-3 or less of the asked
// distance: SISL's 1e-7 relative is far inside that.
double length(const BScurve* cv) {
    return sisl_length(cv, 1e-7);
}

// Bezier blossom of the parabola P0 P1 P2 (polynomial, weights 1).
P3 blossom(const P3* P, double x, double y) {
    return add(add(scale(P[0], (1 - x) * (1 - y)), scale(P[1], x * (1 - y) + y * (1 - x))),
               scale(P[2], x * y));
}

TEST(ConicExtension, ParabolaContinuesItsPolynomialToSpanParameters) {
    const P3 P[3] = {{0, 0, 0}, {1, 2, 0.5}, {3, 1, 1}};
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 2, 0.5, 3, 1, 1});
    ResultRoom before(3, 3, false), after(3, 3, false);
    const int16_t kind = 6;
    int32_t rc = -1;
    ASSERT_TRUE(BSphypxtnd(&rc, &kind, cv.get(), before.get(), after.get()));
    // After the end the span parameter runs from 1 to 5.5, before the start
    // from -4.5 to 0: the Bezier poles of those stretches.
    const P3 want_after[3] = {blossom(P, 1, 1), blossom(P, 1, 5.5), blossom(P, 5.5, 5.5)};
    const P3 want_before[3] = {blossom(P, -4.5, -4.5), blossom(P, -4.5, 0), blossom(P, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(dist(cart_pole(after.get(), i), want_after[i]), 1e-12) << i;
        EXPECT_LT(dist(cart_pole(before.get(), i), want_before[i]), 1e-12) << i;
    }
    for (BScurve* seg : {before.get(), after.get()}) {
        EXPECT_EQ(seg->rational, 0);
        EXPECT_EQ(seg->num_poles, 3);
        EXPECT_EQ(seg->num_knots, 6);
        EXPECT_EQ(seg->phy_closed, 0);
        EXPECT_EQ(seg->planar, 1);
    }
}

// Arcs of every kind, of one span or two, rational or not: the extended
// curve carries the input, lies on its conic, runs on [0, 1], and for an
// ellipse or circle is the whole closed conic starting where the arc does.
TEST(ConicExtension, FullExtentLiesOnTheInputsConic) {
    std::mt19937 rng(31);
    for (int kind : {6, 7, 8, 9}) {
        for (int trial = 0; trial < 6; ++trial) {
            const Arc a = random_arc(rng, kind);
            OwnedCurve cv = a.curve(kind != 6 || trial % 2 == 0, 2);
            if (trial % 3 == 0) split(cv.get());
            const CurveSnapshot before(cv.get());
            const Conic exact = a.conic();
            const auto tol = tolerance_table();
            ConicRoom out(3, cv->num_poles + 6);
            const int16_t k = static_cast<int16_t>(kind);
            int32_t rc = -1;
            ASSERT_TRUE(BSconextend(&rc, &k, cv.get(), out.get())) << kind << " " << trial << " rc " << rc;
            before.expect_same(cv.get());
            EXPECT_EQ(tol, tolerance_table());
            EXPECT_LT(exact.worst(out.get(), 401), kOnConic) << kind << " " << trial;
            EXPECT_LT(deviation(cv.get(), out.get()), kOnConic) << kind << " " << trial;
            EXPECT_EQ(start_of(out.get()), 0.0);
            EXPECT_EQ(end_of(out.get()), 1.0);
            if (kind >= 8) {
                EXPECT_EQ(out->phy_closed, 1);
                EXPECT_LT(dist(eval(out.get(), 0.0), a.P0), 1e-12);
            } else {
                // Longer at both ends.
                EXPECT_GT(dist(eval(out.get(), 0.0), a.P0), 0.1);
                EXPECT_GT(dist(eval(out.get(), 1.0), a.P1), 0.1);
            }
        }
    }
}

TEST(ConicExtension, ClosedOrWrongKindsAndEllipticSegments) {
    // An ellipse whose ends meet within dist_tol comes back as a copy
    // marked closed.
    ConicRoom circle(3, 7);
    const double r = 2.0, c[3] = {1, 2, 3};
    int32_t rc = -1;
    ASSERT_TRUE(BScirrdcr(&rc, &r, c, circle.get()));
    circle->phy_closed = 0;
    ConicRoom out(3, 13);
    const int16_t nine = 9, five = 5, six = 6, seven = 7;
    ASSERT_TRUE(BSconextend(&rc, &nine, circle.get(), out.get()));
    EXPECT_EQ(out->phy_closed, 1);
    EXPECT_EQ(out->rational, 1);
    EXPECT_EQ(out->num_poles, 7);
    EXPECT_LT(deviation(out.get(), circle.get()), 1e-12);
    BSdbginit();
    EXPECT_FALSE(BSconextend(&rc, &five, circle.get(), out.get()));
    EXPECT_EQ(rc, 16);
    EXPECT_EQ(last_logged(), "BSconextend");
    // Kind 6 or 7 for an elliptic segment has nothing to run off to.
    std::mt19937 rng(4);
    const Arc e = random_arc(rng, 8);
    OwnedCurve ell = e.curve();
    ConicRoom before(3, 3), after(3, 3);
    for (const int16_t* k : {&six, &seven}) {
        BSdbginit();
        EXPECT_FALSE(BSphypxtnd(&rc, k, ell.get(), before.get(), after.get()));
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(last_logged(), "BSphypxtnd");
        EXPECT_FALSE(BSconextend(&rc, k, ell.get(), out.get()));
        EXPECT_EQ(rc, -2);
    }
}

// A quarter circle of radius 1 lengthened by pi / 2 at its end is the half
// circle from the same start.
TEST(ConicDistance, QuarterCircleByHalfPiIsAHalfCircle) {
    const double w = std::cos(M_PI / 4);
    OwnedCurve q(3, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, w, 1});
    ConicRoom out(3, 15);
    int32_t rc = -1;
    BScncxtdst(9, q.get(), M_PI / 2, 1.0, out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_LT(dist(eval(out.get(), start_of(out.get())), {1, 0, 0}), 1e-12);
    EXPECT_LT(dist(eval(out.get(), end_of(out.get())), {-1, 0, 0}), 2e-3);
    for (const P3& p : samples(out.get(), 201))
        EXPECT_NEAR(norm(p), 1.0, 1e-12);
    EXPECT_NEAR(length(out.get()), M_PI, 2e-3);
    EXPECT_GT(eval(out.get(), 0.5 * (start_of(out.get()) + end_of(out.get())))[1], 0.9);
}

// Random arcs of every kind lengthened and shortened at either end: the
// asked arc length is added or removed (SISL's length, to the arclen_tol of
// the call, min(0.001, 0.01 |dist|), twice for the two lengths that decide
// the cut), the result lies on the conic, keeps the far end and the
// direction of the input, and has end weights 1.
TEST(ConicDistance, AddsOrRemovesTheAskedArcLength) {
    std::mt19937 rng(41);
    for (int kind : {6, 7, 8, 9}) {
        for (int trial = 0; trial < 8; ++trial) {
            const Arc a = random_arc(rng, kind);
            OwnedCurve cv = a.curve(kind != 6 || trial % 2 == 0, 2);
            if (trial % 4 == 1) split(cv.get());
            const double L1 = length(cv.get());
            const double f[4] = {0.35, -0.4, 0.8, -0.7};
            const double dist_ = f[trial % 4] * L1;
            const bool at_start = trial % 3 == 0;
            const double u = at_start ? 0.1 : 0.9;
            const CurveSnapshot before(cv.get());
            const auto tol = tolerance_table();
            ConicRoom out(3, cv->num_poles + 12);
            int32_t rc = -1;
            BScncxtdst(static_cast<int16_t>(kind), cv.get(), dist_, u, out.get(), &rc);
            ASSERT_EQ(rc, 0) << kind << " " << trial;
            before.expect_same(cv.get());
            EXPECT_EQ(tol, tolerance_table());
            const double acc = 2 * std::min(0.001, 0.01 * std::fabs(dist_)) + 1e-9;
            EXPECT_NEAR(length(out.get()), L1 + dist_, acc) << kind << " " << trial;
            EXPECT_LT(a.conic().worst(out.get(), 201), kOnConic) << kind << " " << trial;
            const P3 s = eval(out.get(), start_of(out.get())), e = eval(out.get(), end_of(out.get()));
            if (at_start) {
                EXPECT_LT(dist(e, a.P1), 1e-9) << kind << " " << trial;
            } else {
                EXPECT_LT(dist(s, a.P0), 1e-9) << kind << " " << trial;
            }
            // The same direction: the tangent at the kept end as the input's.
            double d_in[6], d_out[6];
            BScveval(cv.get(), at_start ? 1.0 : 0.0, 1, d_in, &rc);
            BScveval(out.get(), at_start ? end_of(out.get()) : start_of(out.get()), 1, d_out, &rc);
            EXPECT_GT(dot(unit(at(d_in + 3)), unit(at(d_out + 3))), 1 - 1e-9) << kind << " " << trial;
            if (out->rational) {
                EXPECT_NEAR(out->weights[0], 1.0, 1e-14);
                EXPECT_NEAR(out->weights[out->num_poles - 1], 1.0, 1e-14);
            }
            EXPECT_EQ(start_of(out.get()), 0.0);
            EXPECT_EQ(end_of(out.get()), 1.0);
        }
    }
}

// An elliptic arc of most of its ellipse shortened by more than the gap to
// the whole ellipse is cut, not returned as the whole closed conic.
TEST(ConicDistance, ShorteningALongEllipticArcKeepsAnArc) {
    std::mt19937 rng(6);
    const Arc a = random_arc(rng, 8);
    ConicRoom arc(3, 7);
    const P3 q = a.far_point(0.5);
    double normal[3];
    int32_t kind = 0, rc = -1;
    ASSERT_TRUE(BSconicgen3(&rc, a.P0.data(), a.P1.data(), a.T.data(), a.T.data(), q.data(), arc.get(),
                            normal, &kind));
    ConicRoom whole(3, 13);
    const int16_t k = 8;
    ASSERT_TRUE(BSconextend(&rc, &k, arc.get(), whole.get()));
    const double L1 = length(arc.get()), L2 = length(whole.get()), d = 0.5 * L2;
    ASSERT_GT(L1, 0.55 * L2);
    ASSERT_GT(L1 + d, L2);
    ConicRoom out(3, arc->num_poles + 12);
    BScncxtdst(8, arc.get(), -d, end_of(arc.get()), out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out->phy_closed, 0);
    EXPECT_NEAR(length(out.get()), L1 - d, 2e-3);
}

// Requests beyond the extended conic give the longest result with code 5:
// the whole circle for a circular arc, the whole extended part for a
// parabola.
TEST(ConicDistance, BeyondTheConicGivesTheLimitedResultWithCode5) {
    const double w = std::cos(M_PI / 4);
    OwnedCurve q(3, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, w, 1});
    ConicRoom out(3, 15);
    int32_t rc = -1;
    BScncxtdst(9, q.get(), 10.0, 1.0, out.get(), &rc);
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(out->phy_closed, 1);
    EXPECT_NEAR(length(out.get()), 2 * M_PI, 1e-6);
    // The full circle asked for exactly is no excess.
    BScncxtdst(9, q.get(), 1.5 * M_PI, 1.0, out.get(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out->phy_closed, 1);

    // A polynomial parabola: a non-rational result that keeps the weights
    // array of the caller's record (released with it).
    OwnedCurve p(3, {0, 0, 0, 1, 1, 1}, {-1, 1, 0, 0, -1, 0, 1, 1, 0});
    ResultRoom pout(3, 15, true);
    double* held = pout->weights;
    BScncxtdst(6, p.get(), 1e4, 1.0, pout.get(), &rc);
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(pout->rational, 0);
    EXPECT_EQ(pout->weights, held);
    EXPECT_LT(dist(eval(pout.get(), 0.0), {-1, 1, 0}), 1e-12);
    EXPECT_GT(length(pout.get()), 20.0);
    const Conic exact({-1, 1, 0}, {1, 1, 0}, {1, -2, 0}, {-1, -2, 0}, {0, 0, 0});
    EXPECT_LT(exact.worst(pout.get()), 1e-9);
}

TEST(ConicDistance, RefusedArgumentsLeaveTheTableAsItWas) {
    const double w = std::cos(M_PI / 4);
    OwnedCurve q(3, {0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, w, 1});
    OwnedCurve cubic(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0});
    ConicRoom out(3, 16);
    struct Case {
        const char* what;
        BScurve* cv;
        int16_t kind;
        double dist, u;
        bool closed;
    } cases[] = {{"order 4", cubic.get(), 9, 1.0, 1.0, false},
                 {"distance below dist_tol", q.get(), 9, 5e-7, 1.0, false},
                 {"u outside", q.get(), 9, 1.0, 1.5, false},
                 {"closed", q.get(), 9, 1.0, 1.0, true},
                 {"kind 5", q.get(), 5, 1.0, 1.0, false},
                 {"kind 10", q.get(), 10, 1.0, 1.0, false},
                 {"shortened to nothing", q.get(), 9, -2.0, 1.0, false}};
    for (const Case& t : cases) {
        t.cv->phy_closed = t.closed ? 1 : 0;
        const auto tol = tolerance_table();
        int32_t rc = 0;
        BSdbginit();
        BScncxtdst(t.kind, t.cv, t.dist, t.u, out.get(), &rc);
        EXPECT_EQ(rc, -2) << t.what;
        EXPECT_EQ(last_logged(), "BScncxtdst") << t.what;
        EXPECT_EQ(tol, tolerance_table()) << t.what;
        t.cv->phy_closed = 0;
    }
}

// The ellipse about centre with semi-axes a along da and b along db, as
// SISL builds it (s1522) and as OpenCASCADE trims it between parametric
// angles (GC_MakeArcOfEllipse; its major axis must be the longer one).
SISLCurve* sisl_ellipse(const P3& c, const P3& da, const P3& db, double a, double b) {
    double n[3], centre[3], axis[3];
    const P3 N = cross(da, db);
    for (int k = 0; k < 3; ++k)
        n[k] = N[k], centre[k] = c[k], axis[k] = a * da[k];
    SISLCurve* s = nullptr;
    int stat = 0;
    s1522(n, centre, axis, a / b, 3, &s, &stat);
    EXPECT_GE(stat, 0);
    return s;
}

OwnedCurve occt_arc(const P3& c, const P3& da, const P3& db, double a, double b, double t0, double t1) {
    const P3 N = cross(da, db);
    const bool swap = a < b;
    const P3 x = swap ? db : da;
    if (swap) t0 -= M_PI / 2, t1 -= M_PI / 2;
    gp_Elips el(gp_Ax2(gp_Pnt(c[0], c[1], c[2]), gp_Dir(N[0], N[1], N[2]), gp_Dir(x[0], x[1], x[2])),
                std::max(a, b), std::min(a, b));
    GC_MakeArcOfEllipse mk(el, t0, t1, true);
    EXPECT_TRUE(mk.IsDone());
    return from_occt(mk.Value());
}

TEST(EllipticArc, MatchesSislsEllipseAndOpenCascadesArc) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> ax(0.5, 6), ang(-7, 7), sw(0.05, 6.2);
    for (int trial = 0; trial < 24; ++trial) {
        const Frame f = random_frame(rng);
        const double a = ax(rng), b = ax(rng), angle = ang(rng), sweep = sw(rng);
        const bool parametric = trial % 2 == 0;
        const P3 pa = f.at(a, 0), pb = f.at(0, b);
        ConicRoom out(3, 7);
        int16_t circle = -1;
        int32_t rc = -1;
        BSelarptang(f.o.data(), pa.data(), pb.data(), angle, sweep, parametric ? 1 : 0, nullptr, nullptr,
                    nullptr, nullptr, nullptr, &circle, out.get(), &rc);
        ASSERT_EQ(rc, 0) << trial;
        EXPECT_EQ(circle, 0);
        SISLCurve* s = sisl_ellipse(f.o, f.e1, f.e2, a, b);
        OwnedCurve whole = from_sisl(s);
        freeCurve(s);
        EXPECT_LT(deviation(out.get(), whole.get()), 1e-9) << trial;
        // Polar angles: the point at polar angle p is at parametric angle
        // atan2(a sin p, b cos p).
        auto param = [&](double p) { return parametric ? p : std::atan2(a * std::sin(p), b * std::cos(p)); };
        double t0 = param(angle), t1 = param(angle + sweep);
        while (t1 <= t0)
            t1 += 2 * M_PI;
        while (t1 - t0 > 2 * M_PI)
            t1 -= 2 * M_PI;
        OwnedCurve theirs = occt_arc(f.o, f.e1, f.e2, a, b, t0, t1);
        EXPECT_LT(deviation(out.get(), theirs.get()), 1e-9) << trial;
        EXPECT_LT(deviation(theirs.get(), out.get()), 1e-9) << trial;
        EXPECT_NEAR(out->weights[0], 1.0, 1e-14);
        EXPECT_NEAR(out->weights[out->num_poles - 1], 1.0, 1e-14);
    }
}

TEST(EllipticArc, CircleFlagWholeEllipseLimitingPointsAndRefusals) {
    const P3 c{1, 1, 0}, pa{4, 1, 0}, pb{1, 3, 0}, qb{1, 4, 0};
    int16_t circle = -1;
    int32_t rc = -1;
    {
        ConicRoom out(3, 7);
        BSelarptang(c.data(), pa.data(), qb.data(), 0.3, 1.0, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                    &circle, out.get(), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(circle, 1);
    }
    for (double start : {0.0, 1.3}) {
        // A sweep of 2 pi: the closed 7-pole ellipse whatever the points.
        ConicRoom out(3, 7);
        const P3 s{0, 5, 0}, e{7, 7, 0};
        BSelarptang(c.data(), pa.data(), pb.data(), start, 2 * M_PI, 1, nullptr, nullptr, nullptr, s.data(),
                    e.data(), &circle, out.get(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(out->num_poles, 7);
        EXPECT_EQ(out->phy_closed, 1);
        for (const P3& p : samples(out.get()))
            EXPECT_NEAR(std::pow((p[0] - 1) / 3, 2) + std::pow((p[1] - 1) / 2, 2), 1.0, 1e-13);
    }
    {
        // Limiting points: the arc from the direction of startpt to that
        // of endpt (polar), counter-clockwise.
        ConicRoom out(3, 7);
        const P3 s{2, 2, 0}, e{0, 0, 0};
        BSelarptang(c.data(), pa.data(), pb.data(), 0.0, 1.0, 1, nullptr, nullptr, nullptr, s.data(),
                    e.data(), &circle, out.get(), &rc);
        ASSERT_EQ(rc, 0);
        const P3 first = eval(out.get(), 0.0), last = eval(out.get(), 1.0);
        EXPECT_LT(norm(cross(unit(sub(first, c)), unit({1, 1, 0}))), 1e-12);
        EXPECT_GT(dot(unit(sub(first, c)), unit({1, 1, 0})), 0.0);
        EXPECT_LT(norm(cross(unit(sub(last, c)), unit({-1, -1, 0}))), 1e-12);
        EXPECT_GT(dot(unit(sub(last, c)), unit({-1, -1, 0})), 0.0);
    }
    const P3 oblique{1 + 2 * std::cos(M_PI / 6), 1 + 2 * std::sin(M_PI / 6), 0};
    struct Case {
        const char* what;
        P3 pa, pb;
        double sweep;
    } cases[] = {{"axes 30 degrees apart", pa, oblique, 1.0},
                 {"an axis below dist_tol", pa, {1, 1 + 5e-7, 0}, 1.0},
                 // A sweep whose part of the quarter segment is shorter
                 // than its knot tolerance: no part to cut.
                 {"arc below the knot tolerance", pa, pb, 1e-9}};
    for (const Case& t : cases) {
        OwnedCurve cv(3, {0, 0, 0, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 0.5, 1}, 4);
        const CurveSnapshot before(cv.get());
        BSdbginit();
        BSelarptang(c.data(), t.pa.data(), t.pb.data(), 0.2, t.sweep, 1, nullptr, nullptr, nullptr, nullptr,
                    nullptr, &circle, cv.get(), &rc);
        EXPECT_EQ(rc, -2) << t.what;
        EXPECT_EQ(last_logged(), "BSelarptang") << t.what;
        before.expect_same(cv.get());
    }
}

TEST(PolarAngle, QuadrantsQuarterTurnsAndNegativeAngles) {
    struct Case {
        double a, b, angle;
        int32_t dir;
        double want;
    } cases[] = {
        {2, 1, M_PI / 2, 1, M_PI / 2},
        {2, 1, M_PI / 4, 1, std::atan(2.0)},
        {2, 1, 3 * M_PI / 4, 1, M_PI - std::atan(2.0)},
        {2, 1, 5 * M_PI / 4, 1, M_PI + std::atan(2.0)},
        {2, 1, 7 * M_PI / 4, 1, 2 * M_PI - std::atan(2.0)},
        // Negative angles are reduced first: -pi/4 is 7 pi/4.
        {2, 1, -M_PI / 4, 1, 2 * M_PI - std::atan(2.0)},
        {2, 1, -M_PI, 1, M_PI},
        {2, 1, std::atan(2.0), 0, M_PI / 4},
        {3, 1, M_PI / 3 + 2 * M_PI, 1, std::atan(3 * std::tan(M_PI / 3))},
    };
    for (const Case& t : cases) {
        double out = -1;
        int32_t rc = -1;
        BSphyparang(t.a, t.b, t.angle, t.dir, &out, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_NEAR(out, t.want, 1e-14) << t.angle;
    }
}

} // namespace
