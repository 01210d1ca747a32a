// Test support for circles, conics and fillets: the implicit equation of a
// conic given by its end points, end tangents and one further point, the
// distance of a point from it, OpenCASCADE curves as our records, and
// samples of a curve.
#pragma once

#include "support/analysis_curves.h"
#include "support/construct_curves.h"
#include "support/owned_curves.h"

#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <splinemath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace splinemath_test {

using P3 = V3;

inline P3 add(const P3& a, const P3& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline P3 scale(const P3& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
inline P3 cross(const P3& a, const P3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline P3 unit(const P3& a) {
    return scale(a, 1.0 / norm(a));
}

// Cartesian pole i of a curve.
inline P3 cart_pole(const BScurve* cv, int i) {
    const double w = cv->rational ? cv->weights[i] : 1.0;
    return {cv->poles[3 * i] / w, cv->poles[3 * i + 1] / w, cv->poles[3 * i + 2] / w};
}

inline P3 eval(const BScurve* cv, double u) {
    double p[3] = {0, 0, 0};
    int32_t rc = 0;
    BScveval(cv, u, 0, p, &rc);
    return at(p);
}

// count samples over the active range, its ends included.
inline std::vector<P3> samples(const BScurve* cv, int count = 101) {
    const double a = cv->knots[cv->order - 1], b = cv->knots[cv->num_poles];
    std::vector<P3> out;
    for (int i = 0; i < count; ++i)
        out.push_back(eval(cv, a + (b - a) * i / (count - 1)));
    return out;
}

// The conic through P0 and P1 with the tangent directions d0 and d1 there
// that passes through Q: in its plane F = L0 L1 - mu C^2 = 0, L0 and L1
// the tangent lines, C the chord. This pencil covers every kind, parallel
// tangents included, and both arcs of an ellipse. dist() is the first-order
// distance |F| / |grad F|; off_plane() the distance from the plane.
struct Conic {
    P3 o, e1, e2, n;
    double p0[2], p1[2], d0[2], d1[2], mu = 0.0;

    Conic(const P3& P0, const P3& P1, const P3& t0dir, const P3& t1dir, const P3& Q) {
        o = P0;
        n = unit(cross(sub(P1, P0), sub(Q, P0)));
        e1 = unit(sub(P1, P0));
        e2 = cross(n, e1);
        plane(P0, p0);
        plane(P1, p1);
        d0[0] = dot(t0dir, e1), d0[1] = dot(t0dir, e2);
        d1[0] = dot(t1dir, e1), d1[1] = dot(t1dir, e2);
        double q[2];
        plane(Q, q);
        const double c = C(q);
        mu = L0(q) * L1(q) / (c * c);
    }
    // The conic of the rational quadratic segment P0, T, P2 of weights w.
    static Conic of_segment(const P3& P0, const P3& T, const P3& P2, const double* w) {
        const double d = 0.25 * w[0] + 0.5 * w[1] + 0.25 * w[2];
        P3 Q;
        for (int k = 0; k < 3; ++k)
            Q[k] = (0.25 * w[0] * P0[k] + 0.5 * w[1] * T[k] + 0.25 * w[2] * P2[k]) / d;
        return Conic(P0, P2, sub(T, P0), sub(T, P2), Q);
    }
    // The conic of the first span of an order-3 curve with double interior
    // knots (every span of such a curve lies on it).
    static Conic of_curve(const BScurve* cv) {
        double w[3];
        for (int i = 0; i < 3; ++i)
            w[i] = cv->rational ? cv->weights[i] : 1.0;
        return of_segment(cart_pole(cv, 0), cart_pole(cv, 1), cart_pole(cv, 2), w);
    }

    void plane(const P3& X, double* x) const {
        const P3 d = sub(X, o);
        x[0] = dot(d, e1);
        x[1] = dot(d, e2);
    }
    static double cross2(const double* a, const double* b) { return a[0] * b[1] - a[1] * b[0]; }
    double L0(const double* x) const {
        const double r[2] = {x[0] - p0[0], x[1] - p0[1]};
        return cross2(d0, r);
    }
    double L1(const double* x) const {
        const double r[2] = {x[0] - p1[0], x[1] - p1[1]};
        return cross2(d1, r);
    }
    double C(const double* x) const {
        const double c[2] = {p1[0] - p0[0], p1[1] - p0[1]}, r[2] = {x[0] - p0[0], x[1] - p0[1]};
        return cross2(c, r);
    }
    double dist(const P3& X) const {
        double x[2];
        plane(X, x);
        const double l0 = L0(x), l1 = L1(x), c = C(x);
        const double g0[2] = {-d0[1], d0[0]}, g1[2] = {-d1[1], d1[0]};
        const double gc[2] = {-(p1[1] - p0[1]), p1[0] - p0[0]};
        double grad[2];
        for (int k = 0; k < 2; ++k)
            grad[k] = l1 * g0[k] + l0 * g1[k] - 2.0 * mu * c * gc[k];
        return std::fabs(l0 * l1 - mu * c * c) / std::hypot(grad[0], grad[1]);
    }
    double off_plane(const P3& X) const { return std::fabs(dot(sub(X, o), n)); }
    // Largest distance of count samples of cv from the conic and its plane.
    double worst(const BScurve* cv, int count = 101) const {
        double m = 0.0;
        for (const P3& p : samples(cv, count))
            m = std::max({m, dist(p), off_plane(p)});
        return m;
    }
};

// A conic arc in a random plane: ends P0, P1, tangent intersection T,
// shoulder rho (the weights (1 - rho, rho, 1 - rho)).
struct Arc {
    P3 P0, T, P1;
    double rho;
    P3 point(double t) const {
        const double w0 = (1 - rho) * (1 - t) * (1 - t), w1 = rho * 2 * t * (1 - t), w2 = (1 - rho) * t * t;
        return scale(add(add(scale(P0, w0), scale(T, w1)), scale(P1, w2)), 1.0 / (w0 + w1 + w2));
    }
    // The complementary arc of an ellipse: the middle weight negated.
    P3 far_point(double t) const {
        Arc c = *this;
        const double w = -rho / (1 - rho);
        c.rho = w / (1 + w);
        return c.point(t);
    }
    // The derivative at t, in closed form.
    P3 tangent(double t) const {
        const double w[3] = {1 - rho, rho, 1 - rho};
        const double b[3] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t},
                     db[3] = {-2 * (1 - t), 2 - 4 * t, 2 * t};
        const P3* Q[3] = {&P0, &T, &P1};
        P3 N{0, 0, 0}, dN{0, 0, 0};
        double D = 0, dD = 0;
        for (int i = 0; i < 3; ++i) {
            N = add(N, scale(*Q[i], w[i] * b[i]));
            dN = add(dN, scale(*Q[i], w[i] * db[i]));
            D += w[i] * b[i];
            dD += w[i] * db[i];
        }
        return scale(sub(scale(dN, D), scale(N, dD)), 1.0 / (D * D));
    }
    Conic conic() const { return Conic(P0, P1, sub(T, P0), sub(T, P1), point(0.5)); }
    // The arc as one segment with end weights 1 (rational), or as the
    // polynomial parabola of rho 0.5.
    OwnedCurve curve(bool rational = true, int room = 0) const {
        const std::vector<double> cart = {P0[0], P0[1], P0[2], T[0], T[1], T[2], P1[0], P1[1], P1[2]};
        if (!rational) return OwnedCurve(3, {0, 0, 0, 1, 1, 1}, cart, {}, room);
        return OwnedCurve(3, {0, 0, 0, 1, 1, 1}, cart, {1.0, rho / (1 - rho), 1.0}, room);
    }
};

struct Frame {
    P3 o, e1, e2;
    P3 at(double x, double y) const { return add(o, add(scale(e1, x), scale(e2, y))); }
};

inline Frame random_frame(std::mt19937& rng) {
    std::uniform_real_distribution<double> x(-3, 3);
    const P3 a = unit({x(rng), x(rng), x(rng)});
    P3 b = {x(rng), x(rng), x(rng)};
    b = unit(sub(b, scale(a, dot(a, b))));
    return {{x(rng), x(rng), x(rng)}, a, b};
}

// kind 6, 7, 8 or 9 (9: T on the chord's bisector, the circle's shoulder).
inline Arc random_arc(std::mt19937& rng, int kind) {
    std::uniform_real_distribution<double> len(2, 8), off(-1.5, 1.5), height(1.5, 5), ell(0.15, 0.45),
        hyp(0.55, 0.85);
    const Frame f = random_frame(rng);
    const double L = len(rng), h = height(rng), s = kind == 9 ? 0.0 : off(rng) * L / 2;
    Arc a{f.at(0, 0), f.at(L / 2 + s, h), f.at(L, 0), 0.5};
    if (kind == 7) a.rho = hyp(rng);
    if (kind == 8) a.rho = ell(rng);
    if (kind == 9) {
        const double w = (L / 2) / std::hypot(L / 2, h);
        a.rho = w / (1 + w);
    }
    return a;
}

// The routine that logged last, "" for an empty trace.
inline std::string last_logged() {
    return BSerrcount > 0 ? std::string(BSfile_name[std::min(BSerrcount, 100) - 1].name) : std::string();
}

// An OpenCASCADE curve as our record (through its B-spline form).
inline OwnedCurve from_occt(const Handle(Geom_Curve) & c) {
    Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(c);
    const int n = b->NbPoles(), k = b->Degree() + 1;
    std::vector<double> knots, cart, w;
    for (int i = 1; i <= b->NbKnots(); ++i)
        for (int m = 0; m < b->Multiplicity(i); ++m)
            knots.push_back(b->Knot(i));
    for (int i = 1; i <= n; ++i) {
        const gp_Pnt p = b->Pole(i);
        cart.insert(cart.end(), {p.X(), p.Y(), p.Z()});
        if (b->IsRational()) w.push_back(b->Weight(i));
    }
    return OwnedCurve(k, knots, cart, w);
}

// A result record whose weights array is released with it also when the
// result came out non-rational and a later library call, reading it as an
// input, nulled its weights pointer.
class ConicRoom : public ResultRoom {
  public:
    ConicRoom(int order, int poles) : ResultRoom(order, poles, true), weights_(get()->weights) {}
    ~ConicRoom() {
        if (!get()->weights) get()->weights = weights_;
    }

  private:
    double* weights_;
};

} // namespace splinemath_test
