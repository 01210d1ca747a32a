// Unit normals of surfaces, with the repairs for degenerate points (a
// vanishing partial derivative) and for parallel tangents.
#include "splinemath/bs_normals.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/eval.h"
#include "core/surface_eval.h"
#include "core/vec.h"

#include <cmath>
#include <cstdint>

using namespace splinemath::detail;

namespace {

inline double tol(int index) {
    return BSparameters[index];
}

inline int32_t logged(int32_t r, const char* name) {
    if (r != 0) BSdbgrc(r, name);
    return r;
}

// Step into the surface from a parameter of one direction: forwards by a
// thousandth of the first interval at the start, otherwise backwards by a
// thousandth of the last interval (as from the end).
inline double step(int k, int32_t n, const double* t, double x) {
    if (std::fabs(x - t[k - 1]) <= tol(BSTOLFINE)) return 0.001 * (t[k] - t[k - 1]);
    return -0.001 * (t[n] - t[n - 1]);
}

// One-sided spans: the span that ends at x (lower) or starts at x (upper)
// when x is an interior knot; the first span below the start, the last at or
// beyond the end.
inline int32_t lower_span(int k, int32_t n, const double* t, double x) {
    if (x >= t[n]) return n - 1;
    const double y = x < t[k - 1] ? t[k - 1] : x;
    int32_t s = k - 1;
    while (s < n - 1 && !(y <= t[s + 1]))
        ++s;
    return s;
}
inline int32_t upper_span(int k, int32_t n, const double* t, double x) {
    if (x >= t[n]) return n - 1;
    int32_t s = k - 1;
    while (s < n - 1 && !(x < t[s + 1]))
        ++s;
    return s;
}

// Unit cross product of the unit vectors along a and b; its length before
// normalising in *len (the sine of their angle).
inline void unit_cross(const double* a, double la, const double* b, double lb, double* n, double* len) {
    const double x[3] = {a[0] / la, a[1] / la, a[2] / la};
    const double y[3] = {b[0] / lb, b[1] / lb, b[2] / lb};
    cross3(x, y, n);
    *len = len3(n);
}

int32_t eval1nz(const BSsurface* sf, double u, double v, int32_t su, int32_t sv, double* out) {
    if (int32_t r = check_surface(sf, kMaxOrder)) return logged(r, "BSsfeval1nz");
    if (int32_t r = sfeval_span(1, sf, u, v, su, sv, out)) return logged(r, "BSsfeval1nz");
    const double sq = tol(BSTOLSQDIST);
    int slot = 0;
    double du = 0.0, dv = 0.0;
    if (lensq3(out + 3) < sq) {
        slot = 1;
        dv = step(sf->v_order, sf->v_num_poles, sf->v_knots, v);
    } else if (lensq3(out + 6) < sq) {
        slot = 2;
        du = step(sf->u_order, sf->u_num_poles, sf->u_knots, u);
    } else {
        return 0;
    }
    double* d = out + 3 * slot;
    for (int i = 1; i <= 4; ++i) {
        double trial[9];
        if (int32_t r = sfeval_span(1, sf, u + i * du, v + i * dv, su, sv, trial, KernelLog::none))
            return logged(r, "BSsfeval1nz");
        d[0] = trial[3 * slot], d[1] = trial[3 * slot + 1], d[2] = trial[3 * slot + 2];
        if (lensq3(d) > sq) break;
    }
    // Only the direction carries information: the repaired derivative gets
    // the length basis_tol, not its true magnitude.
    if (!(lensq3(d) > sq)) return logged(-6, "BSsfeval1nz");
    int32_t r = 0;
    if (!norvec(&r, d)) return logged(r, "BSsfeval1nz");
    const double b = tol(BSTOLBASIS);
    d[0] *= b, d[1] *= b, d[2] *= b;
    return 0;
}

int32_t ncoltan(const BSsurface* sf, double u, double v, int32_t su, int32_t sv, BSboolean* found,
                double* out) {
    *found = FALSE;
    if (int32_t r = check_surface(sf, kMaxOrder)) return logged(r, "BSsfncoltan");
    const double du = step(sf->u_order, sf->u_num_poles, sf->u_knots, u);
    const double dv = step(sf->v_order, sf->v_num_poles, sf->v_knots, v);
    const double lim = tol(BSTOLSQANGLE);
    for (int i = 1; i <= 5; ++i) {
        if (int32_t r = sfeval_span(1, sf, u + i * du, v + i * dv, su, sv, out))
            return logged(r, "BSsfncoltan");
        double n[3];
        cross3(out + 3, out + 6, n);
        if (lensq3(n) > lim) {
            *found = TRUE;
            break;
        }
    }
    return 0;
}

int32_t fndnor(const BSsurface* sf, double len_u, double len_v, double u, double v, int32_t su, int32_t sv,
               double tl, double ptol, BSboolean* undetermined, double* normal) {
    if (len_u < tl && len_v < tl) {
        *undetermined = TRUE;
        return 0;
    }
    if (int32_t r = check_surface(sf, kMaxOrder)) return logged(r, "BSsffndnor");
    if (!spans_valid(sf, su, sv)) return logged(-2, "BSsffndnor");
    double a[9], b[9];
    const double *X, *Y;
    if (len_u < tl) {
        // S_u vanishes: the v-tangents at the two ends of the u-interval.
        const double* t = sf->u_knots;
        if (int32_t r = sfeval_span(1, sf, t[su], v, su, sv, a)) return logged(r, "BSsffndnor");
        if (int32_t r = sfeval_span(1, sf, t[su + 1], v, su, sv, b)) return logged(r, "BSsffndnor");
        X = a + 6, Y = b + 6;
    } else {
        const double* t = sf->v_knots;
        if (int32_t r = sfeval_span(1, sf, u, t[sv], su, sv, a)) return logged(r, "BSsffndnor");
        if (int32_t r = sfeval_span(1, sf, u, t[sv + 1], su, sv, b)) return logged(r, "BSsffndnor");
        X = a + 3, Y = b + 3;
    }
    const double lx = len3(X), ly = len3(Y);
    if (lx <= tl || ly <= tl) {
        *undetermined = TRUE;
        return 0;
    }
    double len = 0.0;
    unit_cross(X, lx, Y, ly, normal, &len);
    if (len >= ptol) {
        *undetermined = FALSE;
        normal[0] /= len, normal[1] /= len, normal[2] /= len;
    } else {
        *undetermined = TRUE;
    }
    return 0;
}

// Thresholds of one normal: derivatives not longer than regular count as
// vanishing; tol and ptol go to the end-tangent rule; repaired tangents not
// longer than repaired still vanish.
struct Limits {
    double regular, tol, ptol, repaired;
};

// The unit normal at (u, v) in the spans (su, sv) from d = S, S_u, S_v
// there: the cross product of the unit tangents, stepped into the surface
// when they are parallel; at a degenerate point the end-tangent normal,
// oriented by the repaired tangents (which win where the two disagree).
// Logs the inner routines, not itself.
int32_t point_normal(const BSsurface* sf, double u, double v, int32_t su, int32_t sv, const double* d,
                     const Limits& lim, double* normal) {
    const double lu = len3(d + 3), lv = len3(d + 6);
    if (lu > lim.regular && lv > lim.regular) {
        double len = 0.0;
        unit_cross(d + 3, lu, d + 6, lv, normal, &len);
        if (len > lim.ptol) {
            normal[0] /= len, normal[1] /= len, normal[2] /= len;
            return 0;
        }
        BSboolean found = FALSE;
        double t[9];
        if (int32_t r = ncoltan(sf, u, v, su, sv, &found, t)) return r;
        if (!found) return -15;
        cross3(t + 3, t + 6, normal);
        int32_t r = 0;
        norvec(&r, normal);
        return r;
    }
    BSboolean undetermined = TRUE;
    double g[3] = {};
    if (int32_t r = fndnor(sf, lu, lv, u, v, su, sv, lim.tol, lim.ptol, &undetermined, g)) return r;
    double t[9];
    if (int32_t r = eval1nz(sf, u, v, su, sv, t)) return r;
    const double tu = len3(t + 3), tv = len3(t + 6);
    if (tu <= lim.repaired || tv <= lim.repaired) return -15;
    double n[3], len = 0.0;
    unit_cross(t + 3, tu, t + 6, tv, n, &len);
    if (len <= lim.ptol) return -15;
    n[0] /= len, n[1] /= len, n[2] /= len;
    const double dd = dot3(g, n);
    if (undetermined || std::fabs(dd) < 0.999) {
        normal[0] = n[0], normal[1] = n[1], normal[2] = n[2];
    } else {
        const double sgn = dd < 0.0 ? -1.0 : 1.0;
        normal[0] = sgn * g[0], normal[1] = sgn * g[1], normal[2] = sgn * g[2];
    }
    return 0;
}

// The one normal of a planar surface, from a point stepped into it from (u,
// v).
int32_t planar_normal(const BSsurface* sf, double u, double v, double* normal) {
    int32_t su = 0, sv = 0;
    if (int32_t r = sf_find_span(sf->u_order, sf->u_num_poles, sf->u_knots, u, &su)) return r;
    if (int32_t r = sf_find_span(sf->v_order, sf->v_num_poles, sf->v_knots, v, &sv)) return r;
    BSboolean found = FALSE;
    double t[9];
    if (int32_t r = ncoltan(sf, u, v, su, sv, &found, t)) return r;
    cross3(t + 3, t + 6, normal);
    int32_t r = 0;
    norvec(&r, normal);
    return r;
}

// A parameter moved off the boundary of its range by a hundredth of the
// end interval, so that the planar normal comes from inside the surface.
inline double off_boundary(int k, int32_t n, const double* t, double x) {
    const double zt = tol(BSTOLZERO);
    if (std::fabs(x - t[k - 1]) < zt) return x + 0.01 * (t[k] - t[k - 1]);
    if (std::fabs(x - t[n]) < zt) return x - 0.01 * (t[n] - t[n - 1]);
    return x;
}

} // namespace

extern "C" {

void BSsfeval1nz(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v, double* out,
                 int32_t* rc) {
    *rc = eval1nz(surface, u, v, span_u, span_v, out);
}

void BSsffndnor(const BSsurface* surface, double len_u, double len_v, double u, double v, int32_t span_u,
                int32_t span_v, double tol, double ptol, BSboolean* undetermined, double* normal,
                int32_t* rc) {
    *rc = fndnor(surface, len_u, len_v, u, v, span_u, span_v, tol, ptol, undetermined, normal);
}

void BSsfncoltan(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v,
                 BSboolean* found, double* out, int32_t* rc) {
    *rc = ncoltan(surface, u, v, span_u, span_v, found, out);
}

void BSsfevaln(const BSsurface* surface, double u, double v, int32_t side, int32_t* count, double* point,
               double* normals, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSsfevaln");
    if (side < 0 || side > 4) {
        *rc = -2;
        return;
    }
    if ((*rc = check_surface(surface, kMaxOrder)) != 0) return;
    const int ku = surface->u_order, kv = surface->v_order;
    const int32_t nu = surface->u_num_poles, nv = surface->v_num_poles;
    const double *tu = surface->u_knots, *tv = surface->v_knots;
    if (surface->planar) {
        const double u1 = off_boundary(ku, nu, tu, u), v1 = off_boundary(kv, nv, tv, v);
        if ((*rc = planar_normal(surface, u1, v1, normals)) != 0) return;
        BSsfarrev0(rc, surface, 1, &u, 1, &v, point);
        if (*rc == 0) *count = 1;
        return;
    }
    const int32_t lu = lower_span(ku, nu, tu, u), hu = upper_span(ku, nu, tu, u);
    const int32_t lv = lower_span(kv, nv, tv, v), hv = upper_span(kv, nv, tv, v);
    int32_t spans[4][2] = {{lu, lv}, {hu, lv}, {lu, hv}, {hu, hv}};
    int32_t pick[4] = {0, 0, 0, 0};
    int32_t n = 1;
    if (side > 0) {
        pick[0] = side - 1;
    } else if (hu != lu && hv != lv) {
        pick[1] = 1, pick[2] = 2, pick[3] = 3;
        n = 4;
    } else if (hu != lu) {
        pick[1] = 1;
        n = 2;
    } else if (hv != lv) {
        pick[1] = 2;
        n = 2;
    }
    const Limits lim{0.1 * tol(BSTOLDIST), 10.0 * tol(BSTOLDIST), tol(BSTOLPARALLEL), 0.1 * tol(BSTOLDIST)};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t su = spans[pick[i]][0], sv = spans[pick[i]][1];
        double d[9];
        // The one-sided rule forms its sums from BSmansf1 itself.
        if ((*rc = sfeval_span(1, surface, u, v, su, sv, d, KernelLog::basis_only)) != 0) return;
        point[0] = d[0], point[1] = d[1], point[2] = d[2];
        if ((*rc = point_normal(surface, u, v, su, sv, d, lim, normals + 3 * i)) != 0) return;
    }
    *count = n;
}

void BSsfarrevn(int32_t* rc, const BSsurface* surface, int32_t nu, const double* us, int32_t nv,
                const double* vs, double* points, double* normals) {
    *rc = 0;
    RcLog log(rc, "BSsfarrevn");
    if (nu < 0 || nv < 0) {
        *rc = -2;
        return;
    }
    if ((*rc = check_surface(surface, kMaxOrder)) != 0) return;
    if (nu == 0 || nv == 0) return;
    const std::size_t m = static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv);
    if (surface->planar) {
        const double* tu = surface->u_knots;
        const double* tv = surface->v_knots;
        const double um = 0.5 * (tu[surface->u_order - 1] + tu[surface->u_num_poles]);
        const double vm = 0.5 * (tv[surface->v_order - 1] + tv[surface->v_num_poles]);
        double n[3];
        if ((*rc = planar_normal(surface, um, vm, n)) != 0) return;
        BSsfarrev0(rc, surface, nu, us, nv, vs, points);
        if (*rc) return;
        for (std::size_t i = 0; i < m; ++i)
            normals[3 * i] = n[0], normals[3 * i + 1] = n[1], normals[3 * i + 2] = n[2];
        return;
    }
    WorkArray<double, 300> du(3 * m), dv(3 * m);
    if (!du.ok() || !dv.ok()) {
        *rc = 33;
        return;
    }
    BSsfarrev1(rc, surface, nu, us, nv, vs, points, du.data(), dv.data());
    if (*rc) return;
    // The grid uses one threshold for the regular test and the end-tangent
    // rule; a repaired tangent fails only when it is exactly zero.
    const double tl = 10.0 * tol(BSTOLDIST);
    const Limits lim{tl, tl, tol(BSTOLPARALLEL), 0.0};
    for (int32_t b = 0; b < nv; ++b) {
        for (int32_t a = 0; a < nu; ++a) {
            const std::size_t o = 3 * (static_cast<std::size_t>(b) * nu + a);
            double d[9];
            for (int c = 0; c < 3; ++c)
                d[c] = points[o + c], d[3 + c] = du[o + c], d[6 + c] = dv[o + c];
            double* normal = normals + o;
            const double lu = len3(d + 3), lv = len3(d + 6);
            if (lu > tl && lv > tl) {
                double len = 0.0;
                unit_cross(d + 3, lu, d + 6, lv, normal, &len);
                if (len > lim.ptol) {
                    normal[0] /= len, normal[1] /= len, normal[2] /= len;
                    continue;
                }
            }
            int32_t su = 0, sv = 0;
            if ((*rc = sf_find_span(surface->u_order, surface->u_num_poles, surface->u_knots, us[a], &su)) !=
                0)
                return;
            if ((*rc = sf_find_span(surface->v_order, surface->v_num_poles, surface->v_knots, vs[b], &sv)) !=
                0)
                return;
            if ((*rc = point_normal(surface, us[a], vs[b], su, sv, d, lim, normal)) != 0) return;
        }
    }
}

} // extern "C"
