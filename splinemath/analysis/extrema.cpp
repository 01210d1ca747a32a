// Extrema of a curve along a direction.
//
// Each span is taken as a Bezier curve. The tangent along the direction is,
// up to a positive factor, the polynomial h = (A' w - A w') . d of degree
// 2 order - 3 (order - 2 without weights), A the weighted poles and w the
// weight function. Its Bernstein coefficients bound it: no sign change and
// a margin above angle_tol means no extremum in the span, and subdivision
// isolates every root, so two extrema between neighbouring nodes are found
// and each is found once.
#include "analysis/span_bounds.h"
#include "core/detail.h"
#include "core/eval.h" // kMaxOrder
#include "core/vec.h"
#include "splinemath/bs_curvature.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_knots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

constexpr int kMaxCoef = 32; // degree 2 * 16 - 3 plus one, rounded up

struct Poly {
    int deg = 0;
    double c[kMaxCoef];
};

// h with the Bernstein coefficients of the vector V (3 per coefficient).
struct TangentPoly {
    Poly h;
    double V[3 * kMaxCoef];
    double vmax = 0.0;
};

// Bernstein coefficients of h on the span and of the vector V = A' w - A w'
// whose length bounds the speed. Returns false for an order above 16.
bool tangent_poly(const BScurve& span, const double* d, TangentPoly* tp) {
    Poly* h = &tp->h;
    double* vmax = &tp->vmax;
    const int p = span.order - 1;
    if (p < 1 || span.order > 16) return false;
    const double* P = span.poles;
    *vmax = 0.0;
    if (!span.rational) {
        h->deg = p - 1;
        for (int i = 0; i < p; ++i) {
            double v[3];
            sub3(v, P + 3 * i, P + 3 * (i + 1));
            for (int c = 0; c < 3; ++c)
                tp->V[3 * i + c] = p * v[c];
            h->c[i] = p * dot3(v, d);
            *vmax = std::max(*vmax, p * len3(v));
        }
        return true;
    }
    const double* w = span.weights;
    const int q = 2 * p - 1;
    h->deg = q;
    double cq[kMaxCoef], cp[kMaxCoef], cp1[kMaxCoef];
    auto binom_row = [](int n, double* row) {
        row[0] = 1.0;
        for (int k = 1; k <= n; ++k)
            row[k] = row[k - 1] * (n - k + 1) / k;
    };
    binom_row(q, cq);
    binom_row(p, cp);
    binom_row(p - 1, cp1);
    for (int k = 0; k <= q; ++k) {
        double V[3] = {0.0, 0.0, 0.0};
        for (int i = std::max(0, k - p); i <= std::min(p - 1, k); ++i) {
            const int j = k - i;
            const double f = cp1[i] * cp[j] / cq[k] * p;
            const double dw = w[i + 1] - w[i];
            for (int c = 0; c < 3; ++c) {
                const double dA = P[3 * (i + 1) + c] - P[3 * i + c];
                V[c] += f * (dA * w[j] - dw * P[3 * j + c]);
            }
        }
        std::memcpy(tp->V + 3 * k, V, sizeof V);
        h->c[k] = dot3(V, d);
        *vmax = std::max(*vmax, len3(V));
    }
    return true;
}

double bern_eval(const Poly& h, double t) {
    double b[kMaxCoef];
    std::memcpy(b, h.c, sizeof(double) * (h.deg + 1));
    for (int r = 1; r <= h.deg; ++r)
        for (int i = 0; i <= h.deg - r; ++i)
            b[i] = (1.0 - t) * b[i] + t * b[i + 1];
    return b[0];
}

void bern_split(const Poly& h, Poly* left, Poly* right) {
    double b[kMaxCoef];
    std::memcpy(b, h.c, sizeof(double) * (h.deg + 1));
    left->deg = right->deg = h.deg;
    left->c[0] = b[0];
    right->c[h.deg] = b[h.deg];
    for (int r = 1; r <= h.deg; ++r) {
        for (int i = 0; i <= h.deg - r; ++i)
            b[i] = 0.5 * (b[i] + b[i + 1]);
        left->c[r] = b[0];
        right->c[h.deg - r] = b[h.deg - r];
    }
}

int sign_changes(const Poly& h, double zero) {
    int changes = 0, last = 0;
    for (int i = 0; i <= h.deg; ++i) {
        const int s = h.c[i] > zero ? 1 : (h.c[i] < -zero ? -1 : 0);
        if (s == 0) continue;
        if (last != 0 && s != last) ++changes;
        last = s;
    }
    return changes;
}

struct Roots {
    double t[64];
    int n = 0;
    int cap = 64;
    void add(double x) {
        if (n < cap) t[n++] = x;
    }
};

// The single root of the whole polynomial h in [l, r], where h(l) and h(r)
// have opposite signs: Illinois steps, bisection when they stall.
double bracketed_root(const Poly& h, double l, double r, double fl, double fr, double eps) {
    int side = 0;
    for (int it = 0; it < 200 && r - l > eps; ++it) {
        double m = (l * fr - r * fl) / (fr - fl);
        if (!(m > l && m < r) || it % 8 == 7) m = 0.5 * (l + r);
        const double fm = bern_eval(h, m);
        if (fm == 0.0) return m;
        if ((fm < 0.0) == (fl < 0.0)) {
            l = m, fl = fm;
            if (side == -1) fr *= 0.5;
            side = -1;
        } else {
            r = m, fr = fm;
            if (side == 1) fl *= 0.5;
            side = 1;
        }
    }
    return 0.5 * (l + r);
}

// Roots of h (the whole span polynomial) in [l, r] whose restriction there
// is piece; eps is the knot tolerance in the span's own parameter.
void isolate(const Poly& whole, const Poly& piece, double l, double r, double zero, double eps, int depth,
             Roots* out) {
    const int changes = sign_changes(piece, zero);
    if (changes == 0) return;
    const double fl = piece.c[0], fr = piece.c[piece.deg];
    if (changes == 1 && fl * fr < 0.0) {
        out->add(bracketed_root(whole, l, r, fl, fr, 0.01 * eps));
        return;
    }
    if (r - l < eps || depth > 60) {
        out->add(0.5 * (l + r));
        return;
    }
    Poly a, b;
    bern_split(piece, &a, &b);
    const double m = 0.5 * (l + r);
    isolate(whole, a, l, m, zero, eps, depth + 1, out);
    isolate(whole, b, m, r, zero, eps, depth + 1, out);
}

// The centre of curvature at t (false on a straight or stopped stretch).
bool curvature_centre(const BScurve* cv, double t, double* K, int32_t* rc) {
    double d[9];
    BScveval(cv, t, 2, d, rc);
    if (*rc != 0) return false;
    double b[3], n[3];
    cross3(d + 3, d + 6, b);
    const double speed = len3(d + 3);
    if (speed < BSparameters[BSTOLZERO]) return false;
    const double kappa = len3(b) / (speed * speed * speed);
    if (!(kappa > BSparameters[BSTOLZERO])) return false;
    cross3(b, d + 3, n);
    if (!normalize3(n)) return false;
    for (int c = 0; c < 3; ++c)
        K[c] = d[c] + n[c] / kappa;
    return true;
}

// unit(P - K(t)) . d, 0 where the centre does not exist.
double concavity(const BScurve* cv, const double* P, double t, const double* d, int32_t* rc) {
    double K[3];
    if (!curvature_centre(cv, t, K, rc)) return 0.0;
    double v[3];
    sub3(v, K, P);
    if (!normalize3(v)) return 0.0;
    return dot3(v, d);
}

struct Out {
    int32_t* count;
    int16_t* A;
    int16_t* B;
    double* params;
    double* points;
    void add(int16_t a, int16_t b, double u, const double* p) {
        const int32_t i = (*count)++;
        A[i] = a, B[i] = b, params[i] = u;
        std::memcpy(points + 3 * i, p, 3 * sizeof(double));
    }
    int32_t last() const { return *count - 1; }
    void set_last(int16_t b, double u, const double* p) {
        const int32_t i = last();
        B[i] = b, params[i] = u;
        std::memcpy(points + 3 * i, p, 3 * sizeof(double));
    }
};

// Span s of the curve as a Bezier curve into span's arrays. False for a
// span too short.
bool bezier_span(const BScurve* cv, int32_t s, BScurve* span) {
    const int k = cv->order;
    double hp[kMaxOrder][4];
    if (!bezier_hpoles(cv, s, hp)) return false;
    for (int i = 0; i < k; ++i) {
        std::memcpy(span->poles + 3 * i, hp[i], 3 * sizeof(double));
        if (cv->rational) span->weights[i] = hp[i][3];
    }
    const double a = cv->knots[s], b = cv->knots[s + 1];
    for (int i = 0; i < k; ++i)
        span->knots[i] = a, span->knots[k + i] = b;
    span->order = static_cast<int16_t>(k);
    span->num_poles = k;
    span->num_knots = 2 * k;
    span->rational = cv->rational;
    if (!cv->rational) span->weights = nullptr;
    return true;
}

// V(t) from its Bernstein coefficients.
void vector_at(const TangentPoly& tp, double t, double* out) {
    double b[3 * kMaxCoef];
    const int n = tp.h.deg;
    std::memcpy(b, tp.V, sizeof(double) * 3 * (n + 1));
    for (int r = 1; r <= n; ++r)
        for (int i = 0; i <= n - r; ++i)
            for (int c = 0; c < 3; ++c)
                b[3 * i + c] = (1.0 - t) * b[3 * i + c] + t * b[3 * (i + 1) + c];
    out[0] = b[0], out[1] = b[1], out[2] = b[2];
}

// True when some pole of the span lies too far from the chord line of its
// end poles for all poles to be within dist_tol of any line: then the
// span is not straight and the classifier need not be asked.
bool clearly_curved(const BScurve& span) {
    const int k = span.order;
    double p0[3], p1[3], q[3], v[3], w[3];
    point_at(span.poles, span.weights, 0, p0);
    point_at(span.poles, span.weights, k - 1, p1);
    sub3(v, p0, p1);
    const double vv = lensq3(v), dt = BSparameters[BSTOLDIST];
    if (!(vv > 1e6 * dt * dt)) return false;
    for (int i = 1; i < k - 1; ++i) {
        point_at(span.poles, span.weights, i, q);
        sub3(w, p0, q);
        const double lam = dot3(w, v) / vv;
        double off[3];
        for (int c = 0; c < 3; ++c)
            off[c] = w[c] - lam * v[c];
        if (len3(off) > 1.01 * dt * (2.0 + 2.0 * std::fabs(lam))) return true;
    }
    return false;
}

// For a curve without weights: whether the hodograph's B-spline
// coefficients of span s keep |T . d| above angle_tol (so the span has no
// extremum), by the convex hull of the derivative.
bool hodograph_rejects(const BScurve* cv, int32_t s, const double* d, double at) {
    const int p = cv->order - 1;
    const double* t = cv->knots;
    double lo = INFINITY, hi = -INFINITY, vmax = 0.0;
    for (int32_t i = s - p; i < s; ++i) {
        double q[3];
        sub3(q, cv->poles + 3 * i, cv->poles + 3 * (i + 1));
        const double f = p / (t[i + p + 1] - t[i + 1]);
        const double g = f * dot3(q, d);
        lo = std::min(lo, g), hi = std::max(hi, g);
        vmax = std::max(vmax, f * len3(q));
    }
    return lo > at * vmax || hi < -at * vmax;
}

} // namespace

extern "C" {

void BScvextrema(BScurve* curve, const double* dir, int32_t* count, int16_t* A, int16_t* B, double* params,
                 double* points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvextrema");
    *count = 0;
    if (!curve->rational) curve->weights = nullptr;
    double d[3] = {dir[0], dir[1], dir[2]};
    if (!normalize3(d)) {
        *rc = BSDEGEN;
        return;
    }
    const int16_t k = curve->order;
    if (k < 2 || k > 16 || curve->num_poles < k) {
        *rc = k < 2 || k > 16 ? BSINVORDER : BSINARG;
        return;
    }
    double kt = 0.0;
    BScvkttol2(k, curve->knots, curve->num_poles, curve->poles, curve->weights, &kt, rc);
    if (*rc != 0) return;
    const double at = BSparameters[BSTOLANGLE];
    const double u_start = curve->knots[k - 1], u_end = curve->knots[curve->num_poles];
    Out out{count, A, B, params, points};

    double sp_poles[48], sp_knots[32], sp_weights[16];
    BScurve span{};
    span.poles = sp_poles;
    span.knots = sp_knots;
    span.weights = curve->rational ? sp_weights : nullptr;
    const int cap = std::max<int>(2, k);

    for (int32_t s = k - 1; s < curve->num_poles; ++s) {
        if (std::fabs(curve->knots[s + 1] - curve->knots[s]) <= kt) continue;
        if (!curve->rational && hodograph_rejects(curve, s, d, at)) continue;
        span.weights = curve->rational ? sp_weights : nullptr;
        if (!bezier_span(curve, s, &span)) {
            *rc = BSINARG;
            return;
        }
        const double a = span.knots[k - 1], b = span.knots[k];
        TangentPoly tp;
        if (!tangent_poly(span, d, &tp)) {
            *rc = BSINVORDER;
            return;
        }
        const Poly& h = tp.h;
        const double vmax = tp.vmax;
        // Quick rejection: h keeps one sign with |T . d| above angle_tol.
        double cmin = INFINITY, cmax = -INFINITY;
        for (int i = 0; i <= h.deg; ++i)
            cmin = std::min(cmin, h.c[i]), cmax = std::max(cmax, h.c[i]);
        const double margin = at * vmax;
        if (cmin > margin || cmax < -margin) continue;

        int32_t cls = 3;
        double cpt[3], L[3] = {0, 0, 0}, dev = 0.0;
        if (!clearly_curved(span)) {
            BSlsqptlnpl(k, span.poles, span.weights, 2, &cls, cpt, L, &dev, rc);
            if (*rc != 0) return;
        }
        if (cls == 1) continue;
        if (cls == 2) {
            if (std::fabs(dot3(L, d)) >= at) continue;
            double p0[3], p1[3];
            point_at(span.poles, span.weights, 0, p0);
            point_at(span.poles, span.weights, k - 1, p1);
            const int16_t b_code = b <= u_end - kt ? 3 : 2;
            if (*count == 0 || std::fabs(params[out.last()] - a) >= kt) {
                out.add(a >= u_start + kt ? 3 : 2, 0, a, p0);
                out.add(0, b_code, b, p1);
            } else if (A[out.last()] != 0) {
                B[out.last()] = 0;
                out.add(0, b_code, b, p1);
            } else {
                out.set_last(b_code, b, p1);
            }
            continue;
        }

        // Candidates: nodes where the tangent is perpendicular within
        // angle_tol, and the isolated roots of h.
        Roots roots;
        // The span's nodes (Greville values of a Bezier span) are j / p.
        for (int j = 0; j < k; ++j) {
            const double t = static_cast<double>(j) / (k - 1);
            double T[3];
            vector_at(tp, t, T);
            if (!normalize3(T) || std::fabs(dot3(T, d)) < at) roots.add(t);
        }
        const double scale = std::max(std::fabs(cmin), std::fabs(cmax));
        if (scale > 1e-12 * vmax && scale > 0.0)
            isolate(h, h, 0.0, 1.0, 1e-15 * scale, kt / (b - a), 0, &roots);
        std::sort(roots.t, roots.t + roots.n);
        double us[64];
        int nu = 0;
        for (int i = 0; i < roots.n && nu < cap; ++i) {
            const double u = std::clamp(a + roots.t[i] * (b - a), a, b);
            if (nu > 0 && u - us[nu - 1] < kt) continue;
            us[nu++] = u;
        }

        for (int i = 0; i < nu; ++i) {
            const double u = us[i];
            double P[3];
            BScveval(curve, u, 0, P, rc);
            if (*rc != 0) return;
            const bool near_a = std::fabs(u - a) < kt, near_b = std::fabs(u - b) < kt;
            if (!near_a && !near_b) {
                const double q1 = concavity(curve, P, u - 100.0 * kt, d, rc);
                const double q2 = concavity(curve, P, u + 100.0 * kt, d, rc);
                if (*rc != 0) return;
                const int16_t ca = q1 <= 0.0 ? -1 : 1;
                const int16_t cb = ((q2 >= 0.0 && ca == -1) || (q2 > 0.0 && ca == 1)) ? -1 : 1;
                out.add(ca, cb, u, P);
            } else if (near_a) {
                const double q = concavity(curve, P, u + 100.0 * kt, d, rc);
                if (*rc != 0) return;
                const int16_t cb = q <= 0.0 ? 1 : -1;
                if (*count > 0 && std::fabs(params[out.last()] - u) < kt)
                    out.set_last(cb, u, P);
                else
                    out.add(u >= u_start + kt ? 3 : 2, cb, u, P);
            } else {
                const double q = concavity(curve, P, u - 100.0 * kt, d, rc);
                if (*rc != 0) return;
                out.add(q <= 0.0 ? -1 : 1, u <= u_end - kt ? 3 : 2, u, P);
            }
        }
    }
    if (curve->phy_closed && *count > 1 && std::fabs(params[0] - u_start) < kt &&
        std::fabs(params[out.last()] - u_end) < kt) {
        A[0] = A[out.last()];
        --*count;
    }
}

} // extern "C"
