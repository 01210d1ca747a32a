// Fillets against SISL's s1015 and OpenCASCADE's Geom2dGcc_Circ2d2TanRad on
// lines, arcs and cubics, the closed-form fillet of two lines, the 3-D
// fillet as the fillet of the projected curves, and the normals, offset
// points and start values the fillet rests on.
#include "support/conic_checks.h"
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"
#include "support/occt_curves.h"

#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dGcc_Circ2d2TanRad.hxx>
#include <Geom2dGcc_QualifiedCurve.hxx>
#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

struct Fillet {
    int32_t rc = -99;
    P3 centre{0, 0, 0};
    double u1 = 0, u2 = 0;
};

Fillet fillet(BScurve* c1, BScurve* c2, const P3& g1, const P3& g2, const P3& ref, double r, BScurve* arc) {
    Fillet f;
    double params[2] = {0, 0};
    BSfillet(&f.rc, c1, c2, g1.data(), g2.data(), ref.data(), &r, arc, f.centre.data(), params);
    f.u1 = params[0], f.u2 = params[1];
    return f;
}

// The arc is the fillet: every sample at r from the centre, its ends on the
// curves at the parameters reported, tangent to them there, and the centre
// at r from each curve.
// tol bounds the distances, angle the directions of the tangents (a
// distance over the radius).
void expect_fillet(BScurve* c1, BScurve* c2, const BScurve* arc, const Fillet& f, double r, double tol,
                   double angle = 1e-8) {
    for (const P3& p : samples(arc))
        EXPECT_NEAR(dist(p, f.centre), r, tol);
    const P3 a0 = eval(arc, start_of(arc)), a1 = eval(arc, end_of(arc));
    EXPECT_LT(dist(a0, eval(c1, f.u1)), tol);
    EXPECT_LT(dist(a1, eval(c2, f.u2)), tol);
    double d[6];
    int32_t rc = 0;
    for (int s = 0; s < 2; ++s) {
        const BScurve* cv = s ? c2 : c1;
        const double u = s ? f.u2 : f.u1;
        BScveval(cv, u, 1, d, &rc);
        double e[6];
        BScveval(arc, s ? end_of(arc) : start_of(arc), 1, e, &rc);
        EXPECT_LT(norm(cross(unit(at(d + 3)), unit(at(e + 3)))), angle) << "not tangent at end " << s;
        double foot[3], dd = 0, uu = 0;
        BSmdstptcv(const_cast<BScurve*>(cv), f.centre.data(), &uu, foot, &dd, &rc);
        EXPECT_NEAR(dd, r, tol) << "centre off the offset of curve " << s;
    }
}

// Our curve in the xy plane as SISL's 2-D curve.
SISLCurve* sisl2d(const BScurve* cv) {
    std::vector<double> coef;
    for (int i = 0; i < cv->num_poles; ++i) {
        coef.push_back(cv->poles[3 * i]);
        coef.push_back(cv->poles[3 * i + 1]);
        if (cv->rational) coef.push_back(cv->weights[i]);
    }
    return newCurve(cv->num_poles, cv->order, cv->knots, coef.data(), cv->rational ? 2 : 1, 2, 1);
}

// SISL's fillet centre from points off the curves on the fillet's side.
bool sisl_centre(const BScurve* c1, const BScurve* c2, const P3& g1, const P3& g2, const P3& ref, double r,
                 P3* centre) {
    SISLCurve *a = sisl2d(c1), *b = sisl2d(c2);
    double e1[2] = {g1[0] + 0.2 * (ref[0] - g1[0]), g1[1] + 0.2 * (ref[1] - g1[1])};
    double e2[2] = {g2[0] + 0.2 * (ref[0] - g2[0]), g2[1] + 0.2 * (ref[1] - g2[1])};
    double p1 = 0, p2 = 0, c[2] = {0, 0};
    int stat = 0;
    s1015(a, b, 1e-12, e1, e2, r, &p1, &p2, c, &stat);
    freeCurve(a);
    freeCurve(b);
    *centre = {c[0], c[1], 0};
    return stat == 0 || stat == 1;
}

// OpenCASCADE's solution nearest to a point, as its centre.
bool occt_centre(const BScurve* c1, const BScurve* c2, double r, const P3& near, P3* centre) {
    Geom2dAdaptor_Curve a(to_occt2d(c1)), b(to_occt2d(c2));
    Geom2dGcc_Circ2d2TanRad sol(Geom2dGcc_QualifiedCurve(a, GccEnt_unqualified),
                                Geom2dGcc_QualifiedCurve(b, GccEnt_unqualified), r, 1e-12);
    if (!sol.IsDone() || sol.NbSolutions() == 0) return false;
    double best = INFINITY;
    for (int i = 1; i <= sol.NbSolutions(); ++i) {
        const gp_Pnt2d p = sol.ThisSolution(i).Location();
        const double d = std::hypot(p.X() - near[0], p.Y() - near[1]);
        if (d < best) best = d, *centre = {p.X(), p.Y(), 0};
    }
    return true;
}

std::unique_ptr<OwnedCurve> line(const P3& a, const P3& b) {
    return std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 1, 1},
                                        std::vector<double>{a[0], a[1], a[2], b[0], b[1], b[2]});
}
std::unique_ptr<OwnedCurve> cubic(const P3& a, const P3& b, const P3& c, const P3& d) {
    return std::make_unique<OwnedCurve>(
        4, std::vector<double>{0, 0, 0, 0, 2, 2, 2, 2},
        std::vector<double>{a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2]});
}
// The arc from a through m to b (BSarc3pts) as a curve of our own records.
std::unique_ptr<OwnedCurve> arc3(const P3& a, const P3& m, const P3& b) {
    ResultRoom tmp(3, 7, true);
    int32_t rc = 0;
    BSarc3pts(&rc, a.data(), m.data(), b.data(), tmp.get());
    const BScurve* t = tmp.get();
    std::vector<double> knots(t->knots, t->knots + t->num_knots), cart,
        w(t->weights, t->weights + t->num_poles);
    for (int i = 0; i < t->num_poles; ++i) {
        const P3 p = cart_pole(t, i);
        cart.insert(cart.end(), p.begin(), p.end());
    }
    return std::make_unique<OwnedCurve>(3, knots, cart, w);
}

// Lines, arcs and cubics crossing near the origin in the xy plane, the
// fillet in the quadrant of ref: the arc touches both curves, and its
// centre is SISL's and OpenCASCADE's to 1e-9.
TEST(Fillet, AgreesWithSislAndOpenCascadeOnLinesArcsAndCubics) {
    struct Case {
        const char* what;
        std::unique_ptr<OwnedCurve> c1, c2;
        P3 g1, g2, ref;
        double r;
    };
    std::vector<Case> cases;
    cases.push_back({"lines",
                     line({-4, -1, 0}, {6, 1, 0}),
                     line({0.5, -5, 0}, {-1, 6, 0}),
                     {2, 0.2, 0},
                     {-0.5, 2, 0},
                     {2, 2, 0},
                     0.7});
    cases.push_back({"line and arc",
                     line({-4, -1, 0}, {6, 1, 0}),
                     arc3({2, -4, 0}, {-1, 1, 0}, {2, 6, 0}),
                     {2, 0.4, 0},
                     {-0.8, 2, 0},
                     {2, 2, 0},
                     0.6});
    cases.push_back({"arcs",
                     arc3({-5, 0, 0}, {0, 1.5, 0}, {5, 0, 0}),
                     arc3({1, -5, 0}, {-1, 0, 0}, {1, 5, 0}),
                     {2, 1.2, 0},
                     {-0.7, 2, 0},
                     {2, 3, 0},
                     0.5});
    cases.push_back({"cubics",
                     cubic({-5, -1, 0}, {-1, 1, 0}, {2, -1, 0}, {6, 1, 0}),
                     cubic({0, -5, 0}, {1, -1, 0}, {-1, 2, 0}, {0.5, 6, 0}),
                     {2, 0, 0},
                     {0, 2, 0},
                     {2, 2, 0},
                     0.4});
    cases.push_back({"cubic and rational arc",
                     cubic({-5, -1, 0}, {-1, 1, 0}, {2, -1, 0}, {6, 1, 0}),
                     arc3({-2, -5, 0}, {1, 0, 0}, {-2, 5, 0}),
                     {-1, -0.2, 0},
                     {0.5, -1, 0},
                     {-2, -2, 0},
                     0.3});
    for (Case& t : cases) {
        const CurveSnapshot s1(t.c1->get()), s2(t.c2->get());
        const auto tol = tolerance_table();
        ResultRoom arc(3, 5, true);
        const Fillet f = fillet(t.c1->get(), t.c2->get(), t.g1, t.g2, t.ref, t.r, arc.get());
        ASSERT_EQ(f.rc, 0) << t.what;
        s1.expect_same(t.c1->get());
        s2.expect_same(t.c2->get());
        EXPECT_EQ(tol, tolerance_table());
        expect_fillet(t.c1->get(), t.c2->get(), arc.get(), f, t.r, 1e-9);
        P3 theirs;
        ASSERT_TRUE(occt_centre(t.c1->get(), t.c2->get(), t.r, f.centre, &theirs)) << t.what;
        EXPECT_LT(dist(theirs, f.centre), 1e-9) << t.what;
        ASSERT_TRUE(sisl_centre(t.c1->get(), t.c2->get(), t.g1, t.g2, t.ref, t.r, &theirs)) << t.what;
        EXPECT_LT(dist(theirs, f.centre), 1e-9) << t.what;
    }
}

// The edge case of the two perpendicular lines, in closed form, and the
// same curves carried into a random plane (the fillet carried with them).
TEST(Fillet, PerpendicularLinesInAnyPlane) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 6; ++trial) {
        const Frame f = trial == 0 ? Frame{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}} : random_frame(rng);
        auto c1 = line(f.at(0, 0), f.at(10, 0)), c2 = line(f.at(0, 0), f.at(0, 10));
        ResultRoom arc(3, 5, true);
        const Fillet r = fillet(c1->get(), c2->get(), f.at(5, 0), f.at(0, 5), f.at(5, 5), 1.0, arc.get());
        ASSERT_EQ(r.rc, 0);
        EXPECT_LT(dist(r.centre, f.at(1, 1)), 1e-14);
        EXPECT_NEAR(r.u1, 0.1, 1e-15);
        EXPECT_NEAR(r.u2, 0.1, 1e-15);
        EXPECT_EQ(arc->num_poles, 3);
        EXPECT_LT(dist(cart_pole(arc.get(), 0), f.at(1, 0)), 1e-14);
        EXPECT_LT(dist(cart_pole(arc.get(), 2), f.at(0, 1)), 1e-14);
        EXPECT_NEAR(arc->weights[1], std::cos(M_PI / 4), 1e-14);
    }
    // Planar curves in another plane take the general path: the same
    // fillet of two arcs in a random plane as in the xy plane.
    const Frame f = random_frame(rng);
    auto a1 = arc3({-5, 0, 0}, {0, 1.5, 0}, {5, 0, 0}), a2 = arc3({1, -5, 0}, {-1, 0, 0}, {1, 5, 0});
    auto b1 = arc3(f.at(-5, 0), f.at(0, 1.5), f.at(5, 0)), b2 = arc3(f.at(1, -5), f.at(-1, 0), f.at(1, 5));
    ResultRoom arc_a(3, 5, true), arc_b(3, 5, true);
    const Fillet ra = fillet(a1->get(), a2->get(), {2, 1.2, 0}, {-0.7, 2, 0}, {2, 3, 0}, 0.5, arc_a.get());
    const Fillet rb = fillet(b1->get(), b2->get(), f.at(2, 1.2), f.at(-0.7, 2), f.at(2, 3), 0.5, arc_b.get());
    ASSERT_EQ(ra.rc, 0);
    ASSERT_EQ(rb.rc, 0);
    EXPECT_LT(dist(rb.centre, f.at(ra.centre[0], ra.centre[1])), 1e-9);
    EXPECT_NEAR(ra.u1, rb.u1, 1e-9);
    EXPECT_NEAR(ra.u2, rb.u2, 1e-9);
}

TEST(Fillet, RefusedCurvesAndRadii) {
    auto l1 = line({0, 0, 0}, {10, 0, 0}), l2 = line({0, 0, 0}, {0, 10, 0});
    auto par = line({5, 5, 0}, {15, 5, 0});
    auto skew = line({0, 0, 1}, {0, 10, 1});
    // Two arcs in parallel planes 0.5 apart: their normals agree.
    auto a1 = arc3({-5, 0, 0}, {0, 1.5, 0}, {5, 0, 0}), a2 = arc3({1, -5, 0.5}, {-1, 0, 0.5}, {1, 5, 0.5});
    auto spatial = cubic({0, 0, 0}, {1, 0, 1}, {2, 1, -1}, {3, 0, 0});
    auto point = line({1, 1, 0}, {1, 1, 0});
    // Short curves and a radius that no fillet within them has: the solver
    // stops at a bound, short of a solution.
    auto s1 = cubic({0, 0, 0}, {0.3, 0.05, 0}, {0.6, 0.05, 0}, {1, 0, 0});
    auto s2 = cubic({0, 0, 0}, {0.05, 0.3, 0}, {0.05, 0.6, 0}, {0, 1, 0});
    struct Case {
        const char* what;
        BScurve *c1, *c2;
        double r;
        int32_t rc;
    } cases[] = {{"radius 0", l1->get(), l2->get(), 0.0, -2},
                 {"negative radius", l1->get(), l2->get(), -1.0, -2},
                 {"parallel lines", l1->get(), par->get(), 1.0, -1},
                 {"lines that do not meet", l1->get(), skew->get(), 1.0, -1},
                 {"arcs in parallel planes", a1->get(), a2->get(), 0.5, -1},
                 {"spatial poles", spatial->get(), l2->get(), 0.5, -1},
                 {"coincident poles", point->get(), l2->get(), 0.5, -1},
                 {"no fillet within the curves", s1->get(), s2->get(), 5.0, -6}};
    for (const Case& t : cases) {
        const auto tol = tolerance_table();
        ResultRoom arc(3, 5, true);
        BSdbginit();
        const Fillet f = fillet(t.c1, t.c2, {2, 0.5, 0}, {0.5, 2, 0}, {2, 2, 0}, t.r, arc.get());
        EXPECT_EQ(f.rc, t.rc) << t.what;
        EXPECT_EQ(last_logged(), "BSfillet") << t.what;
        EXPECT_EQ(tol, tolerance_table()) << t.what;
    }
}

// A radius below basis_tol runs with the tolerances scaled to it and puts
// back every entry as it was, a client's own dist_tol included.
TEST(Fillet, SmallRadiusRestoresEveryTolerance) {
    auto c1 = arc3({-5, 0, 0}, {0, 1.5, 0}, {5, 0, 0}), c2 = line({0.1, -3, 0}, {0.3, 4, 0});
    int32_t rc = 0;
    const double own = 3e-6;
    BSchangepar(&rc, BSTOLDIST, own);
    const auto tol = tolerance_table();
    for (double r : {5e-7, 0.5}) {
        ResultRoom arc(3, 5, true);
        const P3 x = {0.2, 1.5, 0};
        const Fillet f =
            fillet(c1->get(), c2->get(), add(x, {0.5, 0, 0}), add(x, {0, -0.5, 0}), {1, 0, 0}, r, arc.get());
        EXPECT_EQ(f.rc, 0) << r;
        EXPECT_EQ(tol, tolerance_table()) << r;
        EXPECT_EQ(BSparameters[BSTOLDIST], own);
        // Positions to rounding (1e-14), directions to that over the radius.
        expect_fillet(c1->get(), c2->get(), arc.get(), f, r, r * 1e-3, std::max(1e-8, 1e-13 / r));
    }
    BSchangepar(&rc, BSTOLDIST, 1e-6);
}

// The 3-D fillet: the same lines, guides and reference raised to z = 1
// give the same arc at z = 1 with 5 poles; random spatial cubics seen along
// random directions give the fillet of their projections, lifted onto
// their own tangent lines.
TEST(Fillet3d, IsTheFilletOfTheProjectionsLiftedOntoTheTangentLines) {
    {
        auto c1 = line({0, 0, 1}, {10, 0, 1}), c2 = line({0, 0, 1}, {0, 10, 1});
        ResultRoom out(3, 5, true);
        const double g1[3] = {5, 0, 1}, g2[3] = {0, 5, 1}, ref[3] = {5, 5, 1}, n[3] = {0, 0, 1};
        int32_t rc = -1;
        BSfillet3d(c1->get(), c2->get(), 1.0, g1, g2, ref, n, out.get(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(out->num_poles, 5);
        for (const P3& p : samples(out.get())) {
            EXPECT_NEAR(p[2], 1.0, 1e-14);
            EXPECT_NEAR(std::hypot(p[0] - 1, p[1] - 1), 1.0, 1e-14);
        }
        EXPECT_LT(dist(eval(out.get(), 0.0), {1, 0, 1}), 1e-14);
        EXPECT_LT(dist(eval(out.get(), 1.0), {0, 1, 1}), 1e-14);
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> z(-1, 1), tilt(-0.4, 0.4);
    for (int trial = 0; trial < 8; ++trial) {
        auto c1 = cubic({-5, -1, z(rng)}, {-1, 1, z(rng)}, {2, -1, z(rng)}, {6, 1, z(rng)});
        auto c2 = cubic({0, -5, z(rng)}, {1, -1, z(rng)}, {-1, 2, z(rng)}, {0.5, 6, z(rng)});
        const P3 n = unit({tilt(rng), tilt(rng), 1.0});
        const P3 g1{2, 0, 0}, g2{0, 2, 0}, ref{2, 2, 0};
        const auto tol = tolerance_table();
        ResultRoom out(3, 5, true);
        int32_t rc = -1;
        BSfillet3d(c1->get(), c2->get(), 0.4, g1.data(), g2.data(), ref.data(), n.data(), out.get(), &rc);
        ASSERT_EQ(rc, 0) << trial;
        EXPECT_EQ(tol, tolerance_table());
        ASSERT_EQ(out->num_poles, 5);
        // The planar fillet of the projections onto the plane through the
        // first pole of c1.
        const P3 P = cart_pole(c1->get(), 0);
        auto project = [&](const P3& p) { return sub(p, scale(n, dot(sub(p, P), n))); };
        ResultRoom p1(4, 4, false), p2(4, 4, false), arc(3, 5, true);
        double pn[3] = {n[0], n[1], n[2]};
        ASSERT_TRUE(BSprj_cv_pl(&rc, c1->get(), P.data(), pn, n.data(), p1.get()));
        ASSERT_TRUE(BSprj_cv_pl(&rc, c2->get(), P.data(), pn, n.data(), p2.get()));
        const Fillet f = fillet(p1.get(), p2.get(), project(g1), project(g2), project(ref), 0.4, arc.get());
        ASSERT_EQ(f.rc, 0);
        std::vector<double> flat;
        for (int i = 0; i < 5; ++i) {
            const P3 q = project(cart_pole(out.get(), i));
            flat.insert(flat.end(), q.begin(), q.end());
        }
        OwnedCurve shadow(3, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, flat,
                          std::vector<double>(out->weights, out->weights + 5));
        EXPECT_LT(deviation(shadow.get(), arc.get()), 1e-9) << trial;
        EXPECT_LT(deviation(arc.get(), shadow.get()), 1e-9) << trial;
        // The lifted poles: the ends on the curves, the next poles on their
        // tangent lines there.
        for (int s = 0; s < 2; ++s) {
            BScurve* cv = s ? c2->get() : c1->get();
            const double u = s ? f.u2 : f.u1;
            double d[6];
            BScveval(cv, u, 1, d, &rc);
            const P3 end = cart_pole(out.get(), s ? 4 : 0), next = cart_pole(out.get(), s ? 3 : 1);
            EXPECT_LT(dist(end, at(d)), 1e-9) << trial;
            EXPECT_LT(norm(cross(sub(next, at(d)), unit(at(d + 3)))), 1e-9) << trial;
        }
    }
}

// Refused 3-D fillets: lines parallel in the view (the planar fillet's -1),
// lines seen end-on (a point in the view) and a zero direction; each logged
// under BSfillet3d last, the tolerance table as it was.
TEST(Fillet3d, RefusedViewsLeaveTheTolerancesAsTheyWere) {
    auto l1 = line({0, 0, 0}, {10, 0, 0}), l2 = line({0, 5, 3}, {10, 5, 3}), l3 = line({0, 1, 0}, {0, 1, 10});
    const double g1[3] = {5, 0, 0}, g2[3] = {5, 5, 3}, ref[3] = {5, 2, 1};
    const double up[3] = {0, 0, 1}, along[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    struct Case {
        const char* what;
        BScurve* c2;
        const double* normal;
        int32_t rc;
    } cases[] = {{"parallel in the view", l2->get(), up, -1},
                 {"a line seen end-on", l3->get(), along, -1},
                 {"no direction", l2->get(), zero, -6}};
    for (const Case& t : cases) {
        const auto tol = tolerance_table();
        ResultRoom out(3, 5, true);
        int32_t rc = 0;
        BSdbginit();
        BSfillet3d(l1->get(), t.c2, 1.0, g1, g2, ref, t.normal, out.get(), &rc);
        EXPECT_EQ(rc, t.rc) << t.what;
        EXPECT_EQ(last_logged(), "BSfillet3d") << t.what;
        EXPECT_EQ(tol, tolerance_table()) << t.what;
    }
}

// The services: the normal towards ref (refused for ref on the curve), the
// offset point, and the start window (a third of the way towards the nearer
// end, a quarter towards the other).
TEST(FilletServices, NormalOffsetPointAndStartWindow) {
    auto l1 = line({0, 0, 0}, {10, 0, 0}), l2 = line({0, 0, 0}, {0, 10, 0});
    auto a = arc3({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    a->get()->planar = 1; // the normal is taken for planar curves or lines only
    const double u = 0.3, ref[3] = {3, 4, 0}, r = 0.25;
    double n[3], o[3];
    int32_t rc = -1;
    ASSERT_TRUE(BSget_u_nor(&rc, l1->get(), &u, ref, n));
    EXPECT_LT(dist(at(n), {0, 1, 0}), 1e-15);
    ASSERT_TRUE(BSoffsetpt(&rc, a->get(), &u, ref, &r, o));
    const P3 p = eval(a->get(), u);
    EXPECT_LT(dist(at(o), scale(p, 1.25)), 1e-14); // outwards, towards ref beyond the circle
    const double on[3] = {4, 0, 0};
    BSdbginit();
    EXPECT_FALSE(BSget_u_nor(&rc, l1->get(), &u, on, n));
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(last_logged(), "BSget_u_nor");

    // The fillet of the two lines at radius 5 touches them at parameter
    // 0.5; guides far from it leave the best grid point (of 4 x 4) at the
    // window's edge towards it: from 0, a quarter of the way to the far end
    // ([0, 0.25], best 0.2); from 0.8, a third of the way to the nearer end
    // 1 and a quarter towards 0 ([0.6, 0.8667], best 0.6533).
    const double far = 0.6 + (2.6 / 3 - 0.6) * 0.2;
    struct Case {
        double g1, g2, want1, want2;
    } cases[] = {{0.0, 0.0, 0.2, 0.2}, {0.8, 0.8, far, far}, {0.0, 0.8, 0.2, far}};
    for (const Case& t : cases) {
        const double g1[3] = {10 * t.g1, 0, 0}, g2[3] = {0, 10 * t.g2, 0}, rf[3] = {8, 8, 0}, rad = 5.0;
        const int32_t grid = 4;
        double out[2] = {-1, -1};
        ASSERT_TRUE(BSgoodstart(&rc, &grid, l1->get(), l2->get(), g1, g2, rf, &rad, out));
        EXPECT_NEAR(out[0], t.want1, 1e-14) << t.g1;
        EXPECT_NEAR(out[1], t.want2, 1e-14) << t.g2;
    }
}

} // namespace
