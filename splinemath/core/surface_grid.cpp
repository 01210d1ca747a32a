// Surface evaluation at many parameters: a list of parameter pairs, grids of
// points (and first derivatives), and the node-parameter grid.
#include "splinemath/bs_knots.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/eval.h"
#include "core/surface_eval.h"

#include <cstdint>

using namespace splinemath::detail;

namespace {

// Span of x for the point list: the span of the previous pair when x is
// still inside it (ends included), otherwise the walk from the start: the
// last span at or beyond the end, else the first span that ends at or after
// x (from below at a knot; a parameter below the start gets the first span).
inline int32_t list_span(int32_t k, int32_t n, const double* t, double x, int32_t prev) {
    if (prev >= 0 && t[prev] <= x && x <= t[prev + 1]) return prev;
    if (x >= t[n]) return n - 1;
    int32_t s = k - 1;
    while (s < n - 1 && !(x <= t[s + 1]))
        ++s;
    return s;
}

// One direction of a grid: the spans of its ascending parameters (one
// forward walk, as BSfndspnarr) and the basis values of each parameter,
// order entries a parameter (first derivatives too when D = 1).
template <int D> class GridAxis {
  public:
    GridAxis(int k, int32_t n, const double* t, int32_t m, const double* x)
        : k_(k), n_(n), t_(t), m_(m), x_(x), span_(static_cast<std::size_t>(m)),
          b0_(static_cast<std::size_t>(m) * k), b1_(D == 1 ? static_cast<std::size_t>(m) * k : 0) {}

    bool ok() const { return span_.ok() && b0_.ok() && b1_.ok(); }

    // 0, or the code of the basis routine.
    int32_t fill() {
        const double zt = zero_tol();
        const double lim = D == 0 ? zt * zt : zt;
        int32_t s = first_span_right(k_, n_, t_, x_[0]);
        for (int32_t a = 0; a < m_; ++a) {
            if (a > 0) s = next_span_left(n_, t_, s, x_[a]);
            span_[a] = s;
            double* N0 = &b0_[static_cast<std::size_t>(a) * k_];
            double* N1 = D == 1 ? &b1_[static_cast<std::size_t>(a) * k_] : nullptr;
            const int32_t r = with_order(k_, [&](auto K) {
                return basis<decltype(K)::value, D>(k_, t_, s, x_[a], lim, N0, N1, nullptr);
            });
            if (r != 0) return r;
        }
        return 0;
    }

    int32_t first_pole(int32_t a) const { return span_[a] - (k_ - 1); }
    const double* N0(int32_t a) const { return &b0_[static_cast<std::size_t>(a) * k_]; }
    const double* N1(int32_t a) const { return &b1_[static_cast<std::size_t>(a) * k_]; }
    int order() const { return k_; }
    int32_t count() const { return m_; }

  private:
    int k_;
    int32_t n_;
    const double* t_;
    int32_t m_;
    const double* x_;
    WorkArray<int32_t, 100> span_;
    WorkArray<double, 1600> b0_;
    WorkArray<double, 1600> b1_;
};

// The two index rules of a grid. The first pass runs over the direction with
// more poles; SWAP says that this is v. Pole (k of the first direction, r of
// the second) and the output of (first parameter a, second parameter b)
// keep the surface's and the grid's u-fastest layout either way.
template <bool SWAP> inline long pole_index(int32_t k, int32_t r, int32_t u_poles) {
    return SWAP ? r + static_cast<long>(k) * u_poles : k + static_cast<long>(r) * u_poles;
}
template <bool SWAP> inline long out_index(int32_t a, int32_t b, int32_t nu) {
    return SWAP ? b + static_cast<long>(a) * nu : a + static_cast<long>(b) * nu;
}

// Row sums of every pole row of the second direction at each parameter of
// the first, contracted with the basis of each parameter of the second.
// D = 1 also writes the first derivatives (d_first along the first
// direction, d_second along the second).
template <int D, bool SWAP>
int32_t grid_contract(const BSsurface* sf, const GridAxis<D>& f, const GridAxis<D>& g, int32_t nu,
                      double* pts, double* d_first, double* d_second) {
    const int32_t rows = SWAP ? sf->u_num_poles : sf->v_num_poles;
    const bool rat = sf->rational != 0;
    WorkArray<double, 400> r0(static_cast<std::size_t>(rows) * 4);
    WorkArray<double, 400> r1(D == 1 ? static_cast<std::size_t>(rows) * 4 : 0);
    if (!r0.ok() || !r1.ok()) return 33;
    const int32_t up = sf->u_num_poles;
    const int kf = f.order(), kg = g.order();
    for (int32_t a = 0; a < f.count(); ++a) {
        const int32_t first = f.first_pole(a);
        const double* N = f.N0(a);
        const double* N1 = D == 1 ? f.N1(a) : nullptr;
        for (int32_t r = 0; r < rows; ++r) {
            double q0[4] = {}, q1[4] = {};
            for (int k = 0; k < kf; ++k) {
                const long pi = pole_index<SWAP>(first + k, r, up);
                const double* P = sf->poles + 3 * pi;
                const double w = rat ? sf->weights[pi] : 0.0;
                q0[0] += N[k] * P[0], q0[1] += N[k] * P[1], q0[2] += N[k] * P[2], q0[3] += N[k] * w;
                if constexpr (D == 1)
                    q1[0] += N1[k] * P[0], q1[1] += N1[k] * P[1], q1[2] += N1[k] * P[2], q1[3] += N1[k] * w;
            }
            for (int c = 0; c < 4; ++c) {
                r0[4 * r + c] = q0[c];
                if constexpr (D == 1) r1[4 * r + c] = q1[c];
            }
        }
        for (int32_t b = 0; b < g.count(); ++b) {
            const int32_t gfirst = g.first_pole(b);
            const double* M = g.N0(b);
            const double* M1 = D == 1 ? g.N1(b) : nullptr;
            double s[4] = {}, sf1[4] = {}, sg1[4] = {};
            for (int l = 0; l < kg; ++l) {
                const double* q = &r0[4 * (gfirst + l)];
                for (int c = 0; c < 4; ++c)
                    s[c] += M[l] * q[c];
                if constexpr (D == 1) {
                    const double* q1 = &r1[4 * (gfirst + l)];
                    for (int c = 0; c < 4; ++c)
                        sf1[c] += M[l] * q1[c], sg1[c] += M1[l] * q[c];
                }
            }
            const long o = 3 * out_index<SWAP>(a, b, nu);
            if (!rat) {
                for (int c = 0; c < 3; ++c) {
                    pts[o + c] = s[c];
                    if constexpr (D == 1) d_first[o + c] = sf1[c], d_second[o + c] = sg1[c];
                }
            } else {
                const double iw = 1.0 / s[3];
                for (int c = 0; c < 3; ++c) {
                    const double S = s[c] * iw;
                    pts[o + c] = S;
                    if constexpr (D == 1) {
                        d_first[o + c] = (sf1[c] - sf1[3] * S) * iw;
                        d_second[o + c] = (sg1[c] - sg1[3] * S) * iw;
                    }
                }
            }
        }
    }
    return 0;
}

// BSsfarrev0 (D = 0) and BSsfarrev1 (D = 1); logs the basis routine, not
// itself.
template <int D>
int32_t grid_eval(const BSsurface* sf, int32_t nu, const double* us, int32_t nv, const double* vs,
                  double* pts, double* du, double* dv) {
    if (nu < 0 || nv < 0) return -2;
    if (int32_t r = check_surface(sf, D == 0 ? kMaxPointOrder : kMaxOrder)) return r;
    if (nu == 0 || nv == 0) return 0;
    if (D == 1 && (sf->u_order == 1 || sf->v_order == 1)) {
        BSdbgrc(-5, "BSmansf1");
        return -5;
    }
    const bool swap = sf->u_num_poles < sf->v_num_poles;
    GridAxis<D> ua(sf->u_order, sf->u_num_poles, sf->u_knots, nu, us);
    GridAxis<D> va(sf->v_order, sf->v_num_poles, sf->v_knots, nv, vs);
    if (!ua.ok() || !va.ok()) return 33;
    for (GridAxis<D>* axis : {&ua, &va}) {
        if (int32_t r = axis->fill()) {
            BSdbgrc(r, D == 0 ? "BSmansf0" : "BSmansf1");
            return r;
        }
    }
    if (swap) return grid_contract<D, true>(sf, va, ua, nu, pts, dv, du);
    return grid_contract<D, false>(sf, ua, va, nu, pts, du, dv);
}

} // namespace

extern "C" {

void BSsfptseval(const BSsurface* surface, int32_t count, const double* uv, double* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfptseval");
    if (count < 0) {
        *rc = -2;
        return;
    }
    if (count == 0) return;
    if ((*rc = check_surface(surface, kMaxPointOrder)) != 0) return;
    const int ku = surface->u_order, kv = surface->v_order;
    const int32_t nu = surface->u_num_poles, nv = surface->v_num_poles;
    int32_t su = -1, sv = -1;
    for (int32_t p = 0; p < count; ++p) {
        const double u = uv[2 * p], v = uv[2 * p + 1];
        su = list_span(ku, nu, surface->u_knots, u, su);
        sv = list_span(kv, nv, surface->v_knots, v, sv);
        if ((*rc = sfeval_span(0, surface, u, v, su, sv, out + 3 * static_cast<long>(p))) != 0) return;
    }
}

void BSsfarrev0(int32_t* rc, const BSsurface* surface, int32_t nu, const double* us, int32_t nv,
                const double* vs, double* points) {
    *rc = 0;
    RcLog log(rc, "BSsfarrev0");
    *rc = grid_eval<0>(surface, nu, us, nv, vs, points, nullptr, nullptr);
}

void BSsfarrev1(int32_t* rc, const BSsurface* surface, int32_t nu, const double* us, int32_t nv,
                const double* vs, double* points, double* du, double* dv) {
    *rc = 0;
    RcLog log(rc, "BSsfarrev1");
    *rc = grid_eval<1>(surface, nu, us, nv, vs, points, du, dv);
}

void BSsfnodptrg(const BSsurface* surface, int32_t u_inserts, int32_t v_inserts, BSboolean use_range,
                 const double* u_range, const double* v_range, int32_t* nu, int32_t* nv, double* u_values,
                 double* v_values, int32_t* count, double* points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfnodptrg");
    double tol = 0.0;
    BSsfkttol2(surface->u_order, surface->v_order, surface->u_knots, surface->v_knots, surface->u_num_poles,
               surface->v_num_poles, surface->poles, surface->rational ? surface->weights : nullptr, &tol,
               rc);
    if (*rc) return;
    BSnodvalrg(surface->u_order, surface->u_periodic, surface->u_num_knots, surface->u_knots, u_inserts, tol,
               use_range, u_range, nu, u_values, rc);
    if (*rc) return;
    BSnodvalrg(surface->v_order, surface->v_periodic, surface->v_num_knots, surface->v_knots, v_inserts, tol,
               use_range, v_range, nv, v_values, rc);
    if (*rc) return;
    *count = *nu * *nv;
    BSsfarrev0(rc, surface, *nu, u_values, *nv, v_values, points);
}

} // extern "C"
