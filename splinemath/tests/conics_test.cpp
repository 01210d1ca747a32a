// Circles through three points, conics of rational quadratic segments, arc
// and line tests, and angles and parameters on arcs.
#include "support/analysis_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>

namespace {

using namespace splinemath_test;

TEST(CircleThroughPoints, CentreRadiusAndNormal) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ang(0, 6.28), coord(-3, 3);
    for (int i = 0; i < 10; ++i) {
        const V3 c = {coord(rng), coord(rng), coord(rng)};
        const double r = 0.5 + i;
        V3 p[3];
        double a[3] = {ang(rng), ang(rng), ang(rng)};
        std::sort(a, a + 3);
        for (int j = 0; j < 3; ++j)
            p[j] = {c[0] + r * std::cos(a[j]), c[1] + r * std::sin(a[j]), c[2]};
        double centre[3], radius = 0, normal[3];
        int32_t rc = 0;
        ASSERT_TRUE(BScircprop(&rc, p[0].data(), p[1].data(), p[2].data(), centre, &radius, normal));
        EXPECT_LT(dist(at(centre), c), 1e-10 * r);
        EXPECT_NEAR(radius, r, 1e-10 * r);
        EXPECT_NEAR(normal[2], 1.0, 1e-12); // counter-clockwise points
    }
    double p[3] = {1, 1, 1}, q[3] = {2, 2, 2}, centre[3], radius, normal[3];
    int32_t rc = 0;
    EXPECT_FALSE(BScircprop(&rc, p, p, p, centre, &radius, normal));
    EXPECT_EQ(rc, -2);
    double m[3] = {3, 3, 3};
    EXPECT_FALSE(BScircprop(&rc, p, q, m, centre, &radius, normal));
    EXPECT_EQ(rc, -2);
}

struct Conic {
    int32_t type = 0, rc = 0;
    BSboolean ok = 0;
    double a = 0, b = 0;
    V3 centre{}, f1{}, f2{}, v1{}, v2{}, m1{}, m2{};
};

Conic conic(const V3& P0, const V3& P1, const V3& P2, double w0, double w1, double w2) {
    Conic c;
    const double n[3] = {0, 0, 1};
    c.ok = BScncprop(&c.rc, n, P0.data(), P1.data(), P2.data(), &w0, &w1, &w2, &c.type, c.centre.data(), &c.a,
                     &c.b, c.f1.data(), c.f2.data(), c.v1.data(), c.v2.data(), c.m1.data(), c.m2.data());
    return c;
}

// Closed forms: the ellipse x^2/A^2 + y^2/B^2 = 1 and the hyperbola
// x^2/A^2 - y^2/B^2 = 1 written as rational quadratics through the tangent
// construction: a segment from angle -t to t has the middle pole at the
// tangents' meeting point and middle weight cos t (ellipse) or 1/cosh
// (hyperbola), end weights 1.
TEST(ConicProperties, EllipseParabolaHyperbolaCircleMatchClosedForms) {
    // Ellipse A = 3, B = 1 from parametric angle -0.6 to 0.6 (w1 < 1).
    {
        const double A = 3, B = 1, t = 0.6;
        const Conic c = conic({A * std::cos(t), -B * std::sin(t), 0}, {A / std::cos(t), 0, 0},
                              {A * std::cos(t), B * std::sin(t), 0}, 1, std::cos(t), 1);
        ASSERT_TRUE(c.ok) << c.rc;
        EXPECT_EQ(c.type, 8);
        EXPECT_LT(norm(c.centre), 1e-12);
        EXPECT_NEAR(c.a, A, 1e-12);
        EXPECT_NEAR(c.b, B, 1e-12);
        const double f = std::sqrt(A * A - B * B);
        EXPECT_NEAR(std::fabs(c.f1[0]), f, 1e-11);
        EXPECT_NEAR(c.f1[0] + c.f2[0], 0.0, 1e-11);
        EXPECT_NEAR(std::fabs(c.v1[0]), A, 1e-12);
        EXPECT_NEAR(std::fabs(c.m1[1]), B, 1e-12);
        EXPECT_NEAR(c.m1[0], 0.0, 1e-12);
    }
    // Parabola y = x^2 / 4 ... with weights 1 (the Part's example).
    {
        const Conic c = conic({-1, 1, 0}, {0, -1, 0}, {1, 1, 0}, 1, 1, 1);
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.type, 6);
        EXPECT_LT(dist(c.v1, {0, 0, 0}), 1e-15);
        EXPECT_LT(dist(c.f1, {0, 0.25, 0}), 1e-15);
    }
    // Hyperbola A = 2, B = 1, hyperbolic angle -0.8 to 0.8 (w1 > 1).
    {
        const double A = 2, B = 1, s = 0.8;
        const Conic c = conic({A * std::cosh(s), -B * std::sinh(s), 0}, {A / std::cosh(s), 0, 0},
                              {A * std::cosh(s), B * std::sinh(s), 0}, 1, std::cosh(s), 1);
        ASSERT_TRUE(c.ok) << c.rc;
        EXPECT_EQ(c.type, 7);
        EXPECT_LT(norm(c.centre), 1e-11);
        EXPECT_NEAR(c.a, A, 1e-11);
        EXPECT_LT(dist(c.v1, {A, 0, 0}), 1e-11);
        EXPECT_LT(dist(c.f1, {std::sqrt(A * A + B * B), 0, 0}), 1e-10);
        EXPECT_NEAR(std::fabs(c.m1[1]), B, 1e-10);
        EXPECT_NEAR(c.m1[0], A, 1e-11);
    }
    // The quarter circle of the Part.
    {
        const Conic c = conic({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, 1, std::sqrt(0.5), 1);
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.type, 9);
        EXPECT_LT(norm(c.centre), 1e-12);
        EXPECT_NEAR(c.a, 1.0, 1e-12);
    }
    EXPECT_EQ(conic({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1, 1, 1).rc, -7);
    EXPECT_EQ(conic({0, 0, 0}, {1, 1, 0}, {2, 0, 0}, 0, 1, 1).rc, -2);
    EXPECT_EQ(conic({0, 0, 0}, {1, 1, 0}, {2, 0, 0}, 1, 0, 1).rc, -6);
}

// Segments placed off the axes (asymmetric ellipse and hyperbola arcs, a
// parabola segment beside its vertex), each alone and as a whole curve of
// two segments: the same closed forms.
TEST(ConicProperties, AsymmetricSegmentsAndWholeCurves) {
    struct Case {
        int type;
        double A, B, from, to;
    } cases[] = {{8, 3.0, 1.2, 0.3, 1.4}, {8, 2.0, 0.5, -2.0, -1.1}, {7, 2.0, 1.5, 0.2, 1.1}, {7, 1.0, 3.0, -1.3, -0.2}};
    for (const Case& k : cases) {
        const bool ell = k.type == 8;
        auto P = [&](double t) {
            return ell ? V3{k.A * std::cos(t), k.B * std::sin(t), 0} : V3{k.A * std::cosh(t), k.B * std::sinh(t), 0};
        };
        auto mid = [&](double t0, double t1, double* w) {
            const double m = 0.5 * (t0 + t1), h = 0.5 * (t1 - t0);
            *w = ell ? std::cos(h) : std::cosh(h);
            return ell ? V3{k.A * std::cos(m) / *w, k.B * std::sin(m) / *w, 0}
                       : V3{k.A * std::cosh(m) / *w, k.B * std::sinh(m) / *w, 0};
        };
        double w = 0;
        const V3 M = mid(k.from, k.to, &w);
        const Conic c = conic(P(k.from), M, P(k.to), 1, w, 1);
        ASSERT_TRUE(c.ok) << c.rc;
        EXPECT_EQ(c.type, k.type);
        EXPECT_LT(norm(c.centre), 1e-10);
        EXPECT_NEAR(c.a, k.A, 1e-10);
        const double f = ell ? std::sqrt(k.A * k.A - k.B * k.B) : std::sqrt(k.A * k.A + k.B * k.B);
        EXPECT_NEAR(std::fabs(c.f1[0]), f, 1e-9);
        EXPECT_NEAR(c.f1[1], 0.0, 1e-9);
        EXPECT_NEAR(std::fabs(c.v1[0]), k.A, 1e-10);
        if (ell) {
            EXPECT_NEAR(c.b, k.B, 1e-10);
            EXPECT_NEAR(std::fabs(c.m1[1]), k.B, 1e-10);
            EXPECT_LT(dist(c.f2, {-c.f1[0], 0, 0}), 1e-9);
        } else {
            EXPECT_GT(c.v1[0], 0.0); // the branch that holds the segment
            EXPECT_NEAR(std::fabs(c.m1[1]), k.B, 1e-9);
            EXPECT_NEAR(c.m1[0], k.A, 1e-10);
        }
        // The same conic as a curve of two segments (5 poles).
        const double t1 = 0.5 * (k.from + k.to);
        double wa = 0, wb = 0;
        const V3 Ma = mid(k.from, t1, &wa), Mb = mid(t1, k.to, &wb);
        std::vector<double> cart;
        for (const V3& q : {P(k.from), Ma, P(t1), Mb, P(k.to)})
            cart.insert(cart.end(), q.begin(), q.end());
        Curve cv(3, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, cart, {1, wa, 1, wb, 1});
        int32_t type = 0, rc = 0;
        double a = 0, b = 0;
        V3 ce, f1, f2, v1, v2, m1, m2;
        BSconicprp(cv.get(), &type, ce.data(), &a, &b, f1.data(), f2.data(), v1.data(), v2.data(), m1.data(),
                   m2.data(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(type, k.type);
        EXPECT_LT(norm(ce), 1e-10);
        EXPECT_NEAR(a, k.A, 1e-10);
        if (ell) {
            EXPECT_NEAR(b, k.B, 1e-10);
            const V3 first = P(k.from);
            EXPECT_LE(dist(first, v1), dist(first, v2));
        }
    }
    // y = x^2 between x = -0.5 and 1.5, weights 1: vertex (0, 0), focus
    // (0, 1/4), away from the segment's middle.
    const Conic c = conic({-0.5, 0.25, 0}, {0.5, -0.75, 0}, {1.5, 2.25, 0}, 1, 1, 1);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.type, 6);
    EXPECT_LT(dist(c.v1, {0, 0, 0}), 1e-14);
    EXPECT_LT(dist(c.f1, {0, 0.25, 0}), 1e-14);
}

struct ArcTest {
    int16_t kind = -1;
    V3 centre{};
    double radius = -1;
    int32_t rc = 0;
};

ArcTest carc(Curve& c) {
    ArcTest t;
    BStstcvcarc(c.get(), &t.kind, t.centre.data(), &t.radius, &t.rc);
    return t;
}

ArcTest farc(Curve& c, Curve& out) {
    ArcTest t;
    BStstcvfarc(c.get(), &t.kind, t.centre.data(), &t.radius, out.get(), &t.rc);
    return t;
}

TEST(ArcTests, TrueArcsAndCirclesAcceptedPerturbedRefused) {
    const V3 centre = {1, 2, 0};
    for (double sweep : {1.0, 2.5, 4.0}) {
        Curve a = arc({3, 2, 0}, centre, {1 + 2 * std::cos(sweep), 2 + 2 * std::sin(sweep), 0});
        ArcTest t = carc(a);
        EXPECT_EQ(t.rc, 0);
        EXPECT_EQ(t.kind, 1) << sweep;
        EXPECT_LT(dist(t.centre, centre), 1e-9);
        EXPECT_NEAR(t.radius, 2.0, 1e-9);
        // A pole moved by 100 dist_tol in the plane is no longer an arc.
        a.cv.poles[3] += 1e-4 * a.cv.weights[1];
        EXPECT_EQ(carc(a).kind, 0) << sweep;
        EXPECT_EQ(carc(a).rc, 0);
    }
    Curve c = circle(centre, 2.0);
    EXPECT_EQ(carc(c).kind, 2);
    // Knots 0.3 in place of 1/3: not the library's circle.
    Curve k = c;
    k.cv.knots[3] = k.cv.knots[4] = 0.3;
    EXPECT_EQ(carc(k).kind, 0);
    // A full circle whose closed flag is not set is still a full circle.
    Curve open = c;
    open.cv.phy_closed = 0;
    Curve out(7);
    out.cv.rational = TRUE;
    out.bind();
    const ArcTest t = farc(open, out);
    EXPECT_EQ(t.rc, 0);
    EXPECT_EQ(t.kind, 2);
    EXPECT_EQ(out.cv.num_poles, 7);
    for (double u : even(0, 1, 16))
        EXPECT_NEAR(dist(out.point(u), centre), 2.0, 1e-12);
    // Not rational, or order 2: not an arc, rc 0.
    Curve line(2, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0});
    EXPECT_EQ(farc(line, out).kind, 0);
}

TEST(ArcTests, ThreePolesOfAnArc) {
    const double w = std::sqrt(0.5);
    double P0[3] = {1, 0, 0}, P1[3] = {w, w, 0}, P2[3] = {0, 1, 0}, centre[3], normal[3];
    int16_t kind = -1;
    int32_t rc = 0;
    BSt3polcarc(P0, P1, P2, 1.0, w, 1.0, centre, normal, &kind, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(kind, 0);
    EXPECT_LT(norm(at(centre)), 1e-12);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-12);
    double L[3] = {2, 0, 0};
    BSt3polcarc(P0, L, L, 1.0, 1.0, 1.0, centre, normal, &kind, &rc);
    EXPECT_EQ(kind, 2);
    BSt3polcarc(P0, P0, P0, 1.0, 1.0, 1.0, centre, normal, &kind, &rc);
    EXPECT_EQ(kind, 1);
}

struct Line {
    int16_t kind = -1;
    V3 start{}, end{};
    int32_t rc = 0;
};

Line line(Curve& c) {
    Line l;
    BStstcvfln(c.get(), &l.kind, l.start.data(), l.end.data(), &l.rc);
    return l;
}

TEST(LineTest, LinesPointsAndCurves) {
    Curve seg(2, {0, 0, 1, 1}, {0, 0, 0, 1, 2, 3});
    Line l = line(seg);
    EXPECT_EQ(l.kind, 1);
    EXPECT_EQ(l.start, (V3{0, 0, 0}));
    EXPECT_EQ(l.end, (V3{1, 2, 3}));
    Curve pt(3, {0, 0, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    EXPECT_EQ(line(pt).kind, 2);
    Curve bent(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0});
    EXPECT_EQ(line(bent).kind, 0);
    // A straight cubic whose extreme poles are inside its polygon: the ends
    // are the curve's turning points, the first one reached first.
    Curve over(4, {0, 0, 0, 0, 1, 1, 1, 1}, {4, 0, 0, 2, 0, 0, 6, 0, 0, 5, 0, 0});
    l = line(over);
    EXPECT_EQ(l.kind, 1);
    double xmin = 10, xmax = 0;
    for (double u : even(0, 1, 20000)) {
        xmin = std::min(xmin, over.point(u)[0]);
        xmax = std::max(xmax, over.point(u)[0]);
    }
    EXPECT_NEAR(l.start[0], xmin, 1e-7);
    EXPECT_NEAR(l.end[0], xmax, 1e-7);
    // An end pole at an extreme orients the ends: start at the beginning.
    Curve rev(4, {0, 0, 0, 0, 1, 1, 1, 1}, {6, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0});
    l = line(rev);
    EXPECT_EQ(l.start, (V3{6, 0, 0}));
    xmin = 10;
    for (double u : even(0, 1, 20000))
        xmin = std::min(xmin, rev.point(u)[0]);
    EXPECT_NEAR(l.end[0], xmin, 1e-7);
}

TEST(ArcAngles, ParameterOfAngleClosedFormsAndInverse) {
    const double pi = 3.14159265358979323846;
    double u = -1;
    int32_t rc = 0;
    BSangarctou(2 * pi, 2 * pi / 3, &u, &rc);
    EXPECT_EQ(u, 1.0 / 3);
    BSangarctou(2 * pi, 0.0, &u, &rc);
    EXPECT_EQ(u, 0.0);
    BSangarctou(1.0, 1.5, &u, &rc);
    EXPECT_EQ(u, 1.0);
    BSangarctou(0.0, 1.0, &u, &rc);
    EXPECT_EQ(rc, -2);
    // On the library's arcs the parameter of an angle gives the point at
    // that angle, and BSarcangpar measures it back.
    for (double sweep : {0.7, 2.0, 3.5, 2 * pi}) {
        Curve a = sweep < 2 * pi ? arc({1, 0, 0}, {0, 0, 0}, {std::cos(sweep), std::sin(sweep), 0}) : circle({0, 0, 0}, 1);
        const V3 p0 = a.point(0);
        const double N[3] = {0, 0, 1}, X[3] = {p0[0], p0[1], 0};
        for (double f : {0.0, 0.13, 0.5, 0.77, 1.0}) {
            const double ang = f * sweep;
            BSangarctou(sweep, ang, &u, &rc);
            ASSERT_EQ(rc, 0);
            const V3 p = a.point(u);
            const double c = p[0] * X[0] + p[1] * X[1], s = -p[0] * X[1] + p[1] * X[0];
            double got = std::atan2(s, c);
            if (got < -1e-12) got += 2 * pi;
            if (f == 1.0 && sweep == 2 * pi) got = 2 * pi;
            EXPECT_NEAR(got, ang, 1e-12) << sweep << " " << f;
            double u2 = -1, ang2 = -1;
            int16_t on = -1;
            BSarcangpar(N, X, sweep, p.data(), &u2, &ang2, &on, &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(on, 1);
            if (!(sweep == 2 * pi && f == 1.0)) {
                EXPECT_NEAR(ang2, ang, 1e-12);
                EXPECT_NEAR(u2, u, 1e-12);
            }
        }
    }
    // Beyond the sweep by more than angle_tol: off the arc, u untouched.
    const double N[3] = {0, 0, 1}, X[3] = {1, 0, 0}, P[3] = {0, 1, 0};
    double u2 = -5, ang2 = 0;
    int16_t on = -1;
    BSarcangpar(N, X, 1.0, P, &u2, &ang2, &on, &rc);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(u2, -5);
    EXPECT_NEAR(ang2, pi / 2, 1e-15);
}

TEST(ConicOfCurve, EllipseOrientedCircleFoundBadInputRefused) {
    const double A = 3, B = 1, t = 0.6;
    Curve e(3, {0, 0, 0, 1, 1, 1},
            {A * std::cos(t), -B * std::sin(t), 0, A / std::cos(t), 0, 0, A * std::cos(t), B * std::sin(t), 0},
            {1, std::cos(t), 1});
    int32_t type = 0, rc = 0;
    double a = 0, b = 0;
    V3 c, f1, f2, v1, v2, m1, m2;
    BSconicprp(e.get(), &type, c.data(), &a, &b, f1.data(), f2.data(), v1.data(), v2.data(), m1.data(), m2.data(),
               &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(type, 8);
    EXPECT_NEAR(a, A, 1e-12);
    EXPECT_NEAR(b, B, 1e-12);
    EXPECT_LT(dist(v1, {A, 0, 0}), 1e-11); // nearer the first pole
    EXPECT_LT(dist(f1, {std::sqrt(A * A - B * B), 0, 0}), 1e-10);
    // minor1 on the side that makes (v1 - c) x (m1 - c) run along the
    // plane normal found from the poles (+z or -z).
    const V3 x = {0, 0, (v1[0] - c[0]) * (m1[1] - c[1]) - (v1[1] - c[1]) * (m1[0] - c[0])};
    double cls_normal[3];
    int32_t cls = 0;
    BSplanar2(3, e.cv.poles, e.cv.weights, &cls, cls_normal, &rc);
    EXPECT_GT(x[2] * cls_normal[2], 0.0);
    Curve circ = circle({1, 1, 1}, 2.5);
    BSconicprp(circ.get(), &type, c.data(), &a, &b, f1.data(), f2.data(), v1.data(), v2.data(), m1.data(),
               m2.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(type, 9);
    EXPECT_LT(dist(c, {1, 1, 1}), 1e-12);
    EXPECT_NEAR(a, 2.5, 1e-12);
    Curve cubic(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0});
    BSconicprp(cubic.get(), &type, c.data(), &a, &b, f1.data(), f2.data(), v1.data(), v2.data(), m1.data(),
               m2.data(), &rc);
    EXPECT_EQ(rc, -2);
    Curve straight(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {1, 1, 1});
    BSconicprp(straight.get(), &type, c.data(), &a, &b, f1.data(), f2.data(), v1.data(), v2.data(), m1.data(),
               m2.data(), &rc);
    EXPECT_EQ(rc, -1);
}

} // namespace
